#include "xml/MXmlStore.h"
#include "text/MStringAndHash.h"

#include <cmath>
#include <cstring>
#include <functional>

namespace
{

const double kTolerance = 1e-10;

// Saving writes value; loading reads it when the attribute exists. The
// getter turns the stored variant into the member's type.
template <class T, class Get>
void StoreAttribute(MXmlStore& store, const MStringAndHashT<24>& key, T& value, const MVariant& saved, Get get)
{
    MXmlItem& item = store.GetItem();
    if (store.IsSaving())
        item.SetAttribute(key, saved);
    else if (item.HasAttribute(key))
        value = (T)get(item.GetAttribute());
}

// Saving writes the value only when it differs from the default; loading
// starts from the default, so a missing attribute yields it.
template <class T, class Differs>
void StoreWithDefault(MXmlStore& store, const MStringAndHashT<24>& key, T& value, const T& defaultValue,
                      Differs differs)
{
    if (store.IsSaving())
    {
        if (differs(value, defaultValue))
            store.Store(key, value);
        return;
    }
    value = defaultValue;
    store.Store(key, value);
}

bool DiffersBeyondTolerance(double a, double b)
{
    return std::fabs(a - b) > kTolerance;
}
bool TextDiffers(const MStringT<60>& a, const MStringT<60>& b)
{
    return MStringCompare::CompareStringsCS(a, 0, b, 0, MStringCompare::MaximumCount) != 0;
}

} // namespace

void MXmlStore::StoreNewParameterIDs()
{
    static const MStringAndHashT<24> kMarker("#");
    if (IsSaving())
        item->SetAttribute(kMarker, MVariant("1"));
    else if (item->HasAttribute(kMarker) && (item->GetAttribute().GetInt32() & 1))
        mode |= ModeNewParameterIDs;
    else
        mode &= (unsigned char)~ModeNewParameterIDs;
}

// --- plain attributes

void MXmlStore::Store(const MStringAndHashT<24>& key, bool& value)
{
    StoreAttribute(*this, key, value, MVariant((signed char)(value ? 1 : 0)),
                   [](const MVariant& v) { return v.GetInt8() != 0; });
}

void MXmlStore::Store(const MStringAndHashT<24>& key, char& value)
{
    StoreAttribute(*this, key, value, MVariant((signed char)value), [](const MVariant& v) { return v.GetInt8(); });
}

void MXmlStore::Store(const MStringAndHashT<24>& key, signed char& value)
{
    StoreAttribute(*this, key, value, MVariant(value), [](const MVariant& v) { return v.GetInt8(); });
}

void MXmlStore::Store(const MStringAndHashT<24>& key, unsigned char& value)
{
    StoreAttribute(*this, key, value, MVariant((short)value), [](const MVariant& v) { return v.GetInt16(); });
}

void MXmlStore::Store(const MStringAndHashT<24>& key, short& value)
{
    StoreAttribute(*this, key, value, MVariant(value), [](const MVariant& v) { return v.GetInt16(); });
}

void MXmlStore::Store(const MStringAndHashT<24>& key, unsigned short& value)
{
    StoreAttribute(*this, key, value, MVariant((int)value), [](const MVariant& v) { return v.GetInt32(); });
}

void MXmlStore::Store(const MStringAndHashT<24>& key, int& value)
{
    StoreAttribute(*this, key, value, MVariant(value), [](const MVariant& v) { return v.GetInt32(); });
}

void MXmlStore::Store(const MStringAndHashT<24>& key, unsigned int& value)
{
    StoreAttribute(*this, key, value, MVariant((long long)value), [](const MVariant& v) { return v.GetInt64(); });
}

void MXmlStore::Store(const MStringAndHashT<24>& key, long& value)
{
    StoreAttribute(*this, key, value, MVariant((long long)value), [](const MVariant& v) { return v.GetInt64(); });
}

void MXmlStore::Store(const MStringAndHashT<24>& key, long long& value)
{
    StoreAttribute(*this, key, value, MVariant(value), [](const MVariant& v) { return v.GetInt64(); });
}

void MXmlStore::Store(const MStringAndHashT<24>& key, float& value)
{
    StoreAttribute(*this, key, value, MVariant(value), [](const MVariant& v) { return v.GetFloat(); });
}

void MXmlStore::Store(const MStringAndHashT<24>& key, double& value)
{
    StoreAttribute(*this, key, value, MVariant(value), [](const MVariant& v) { return v.GetDouble(); });
}

void MXmlStore::Store(const MStringAndHashT<24>& key, MStringT<4>& value)
{
    MStringT<60> text(value);
    Store(key, text);
    value = text;
}

void MXmlStore::Store(const MStringAndHashT<24>& key, MStringT<24>& value)
{
    MStringT<60> text(value);
    Store(key, text);
    value = text;
}

void MXmlStore::Store(const MStringAndHashT<24>& key, MStringT<60>& value)
{
    if (IsSaving())
        item->SetAttribute(key, MVariant(value));
    else if (item->HasAttribute(key))
        value = item->GetAttribute().GetString();
}

void MXmlStore::Store(const MStringAndHashT<24>& key, MVariant& value)
{
    if (IsSaving())
        item->SetAttribute(key, value);
    else if (item->HasAttribute(key))
        value = item->GetAttribute();
}

// --- attributes with a default

void MXmlStore::Store(const MStringAndHashT<24>& key, bool& value, bool defaultValue)
{
    StoreWithDefault(*this, key, value, defaultValue, std::not_equal_to<>());
}

void MXmlStore::Store(const MStringAndHashT<24>& key, char& value, char defaultValue)
{
    StoreWithDefault(*this, key, value, defaultValue, std::not_equal_to<>());
}

void MXmlStore::Store(const MStringAndHashT<24>& key, int& value, int defaultValue)
{
    StoreWithDefault(*this, key, value, defaultValue, std::not_equal_to<>());
}

void MXmlStore::Store(const MStringAndHashT<24>& key, long long& value, long long defaultValue)
{
    StoreWithDefault(*this, key, value, defaultValue, std::not_equal_to<>());
}

void MXmlStore::Store(const MStringAndHashT<24>& key, float& value, float defaultValue)
{
    StoreWithDefault(*this, key, value, defaultValue, [](float a, float b) { return DiffersBeyondTolerance(a, b); });
}

void MXmlStore::Store(const MStringAndHashT<24>& key, double& value, double defaultValue)
{
    StoreWithDefault(*this, key, value, defaultValue, DiffersBeyondTolerance);
}

void MXmlStore::Store(const MStringAndHashT<24>& key, MStringT<60>& value, const MStringT<60>& defaultValue)
{
    StoreWithDefault(*this, key, value, defaultValue, TextDiffers);
}

// --- binary value

int MXmlStore::StoreBinary(void* data, int size, char compress)
{
    if (IsSaving())
    {
        item->SetValue(data, size, compress);
        return size > 0 ? size : 0;
    }
    return item->GetValue(data, size, compress, 2);
}

// --- children

void MXmlStore::RemoveChildIfEmpty(const MStringT<60>& name)
{
    MXmlItem* child = item->GetExistingSubItem(name);
    if (child && child->GetAttributeCount() == 0 && child->GetSubItemCount() == 0)
        item->DeleteSubItem(*child, 0);
}

// --- arrays

MStringT<60> MXmlStore::EntryKey(const MStringT<60>& name, int index)
{
    MStringT<60> key(name);
    key << MStringT<60>(index);
    return key;
}

bool MXmlStore::FindEntry(const MStringT<60>& key, MVariant& value) const
{
    static const MStringAndHashT<24> kValue("value");
    if (MXmlItem* child = item->GetExistingSubItem(key))
        if (child->HasAttribute(kValue))
        {
            value = child->GetAttribute();
            return true;
        }
    MStringAndHashT<24> attribute(key);
    if (item->HasAttribute(attribute))
    {
        value = item->GetAttribute();
        return true;
    }
    return false;
}

void MXmlStore::StoreArrayEntry(const MStringT<60>& key, double& value, double defaultValue)
{
    if (IsSaving())
    {
        if (std::fabs(value - defaultValue) >= kTolerance)
            item->SetAttribute(MStringAndHashT<24>(key), MVariant(value));
        return;
    }
    MVariant v;
    value = FindEntry(key, v) ? v.GetDouble() : defaultValue;
}

void MXmlStore::StoreArrayEntry(const MStringT<60>& key, float& value, float defaultValue)
{
    if (IsSaving())
    {
        if (std::fabs((double)value - (double)defaultValue) >= kTolerance)
            item->SetAttribute(MStringAndHashT<24>(key), MVariant(value));
        return;
    }
    MVariant v;
    value = FindEntry(key, v) ? v.GetFloat() : defaultValue;
}

void MXmlStore::StoreArrayEntry(const MStringT<60>& key, int& value, int defaultValue)
{
    if (IsSaving())
    {
        if (value != defaultValue)
            item->SetAttribute(MStringAndHashT<24>(key), MVariant(value));
        return;
    }
    MVariant v;
    value = FindEntry(key, v) ? v.GetInt32() : defaultValue;
}

void MXmlStore::StoreArrayEntry(const MStringT<60>& key, char& value, char defaultValue)
{
    if (IsSaving())
    {
        if (value != defaultValue)
            item->SetAttribute(MStringAndHashT<24>(key), MVariant((signed char)value));
        return;
    }
    MVariant v;
    if (!FindEntry(key, v))
    {
        value = defaultValue;
        return;
    }
    // Flags: empty text and text beginning with "0" are off, anything else on.
    MStringT<60> text = v.GetString();
    value = (char)(!(text.IsEmpty() || text[0] == MChar('0')));
}

void MXmlStore::StoreArrayEntry(const MStringT<60>& key, bool& value, bool defaultValue)
{
    char flag = value ? 1 : 0;
    StoreArrayEntry(key, flag, (char)(defaultValue ? 1 : 0));
    value = flag != 0;
}

void MXmlStore::StoreArrayEntryAlways(const MStringT<60>& key, double& value)
{
    if (IsSaving())
    {
        item->SetAttribute(MStringAndHashT<24>(key), MVariant(value));
        return;
    }
    MVariant v;
    value = FindEntry(key, v) ? v.GetDouble() : 0.0;
}

void MXmlStore::StoreArrayEntryAlways(const MStringT<60>& key, float& value)
{
    if (IsSaving())
    {
        item->SetAttribute(MStringAndHashT<24>(key), MVariant(value));
        return;
    }
    MVariant v;
    value = FindEntry(key, v) ? v.GetFloat() : 0.0f;
}

void MXmlStore::StoreArrayEntryAlways(const MStringT<60>& key, int& value)
{
    if (IsSaving())
    {
        item->SetAttribute(MStringAndHashT<24>(key), MVariant(value));
        return;
    }
    MVariant v;
    value = FindEntry(key, v) ? v.GetInt32() : 0;
}
