/*
 * Implements sparse storage under a key and the neutral defaults that concrete value kinds
 * override. Store turns the key into an attribute name, then goes through the virtual GetString
 * and ParseString, which in MValue lead to GetText and SetText_. Keys set by SetKey live in one
 * process-wide table indexed by the object's address, and the ownKey flag tells whether an entry
 * exists.
 */
#include "values/MValue.h"

#include "data/MVariant.h"
#include "xml/MXmlItem.h"
#include "xml/MXmlStore.h"
#include "text/MStringAndHash.h"

#include <memory>
#include <mutex>
#include <unordered_map>

namespace MStorableKeys
{
// The keys set otherwise than "value" (GUI values' identifiers), by their
// value: one lock for every thread that stores. Made by the first such key
// and never destroyed, so that a value that goes late (a static one) still
// finds it.
struct Table
{
    std::mutex lock;
    std::unordered_map<MStorable const*, std::unique_ptr<MStringT<4>>> keys;
};

Table& Keys()
{
    static Table* const table = new Table;
    return *table;
}
} // namespace MStorableKeys

MStorable::~MStorable()
{
    if (!ownKey)
        return;
    MStorableKeys::Table& table = MStorableKeys::Keys();
    // Declared outside the locked block so that the text is freed only after the mutex is
    // released.
    std::unique_ptr<MStringT<4>> text;
    {
        std::lock_guard<std::mutex> const guard(table.lock);
        auto const found = table.keys.find(this);
        if (found != table.keys.end())
        {
            text = std::move(found->second);
            table.keys.erase(found);
        }
    }
}

MStringT<4> const& MStorable::DefaultKey() noexcept
{
    static MStringT<4> const text("value");
    return text;
}

MStringT<4> const& MStorable::OwnKey() const
{
    MStorableKeys::Table& table = MStorableKeys::Keys();
    std::lock_guard<std::mutex> const guard(table.lock);
    // The text stays where it is until this value sets another key or goes.
    return *table.keys.at(this);
}

// A first key inserts an empty slot and then fills it; if making the text throws, the slot is
// erased, so no null pointer stays for OwnKey to dereference. ownKey is set last, once the entry
// is complete. A later key is assigned into the same string, so a reference taken from GetKey
// earlier then reads the new text.
void MStorable::SetKey(MStringT<4> const& text)
{
    MStorableKeys::Table& table = MStorableKeys::Keys();
    std::lock_guard<std::mutex> const guard(table.lock);
    auto const [place, made] = table.keys.try_emplace(this);
    if (!made)
    {
        *place->second = text;
        return;
    }
    try
    {
        place->second = std::make_unique<MStringT<4>>(text);
    }
    catch (...)
    {
        table.keys.erase(place);
        throw;
    }
    ownKey = true;
}

MStringT<60> MStorable::GetString() const
{
    return MStringT<60>();
}

void MStorable::ParseString(MStringT<60> const&) {}

bool MStorable::IsDefault() const
{
    return false;
}

void MStorable::Store(MXmlStore& store)
{
    MStringAndHashT<24> const name(GetKey());
    if (store.IsSaving())
    {
        if (!IsDefault())
            store->SetAttribute(name, MVariant(GetString()));
        return;
    }
    // GetAttribute takes no name: it relies on the HasAttribute call just before it, so keep the
    // two together.
    if (store->HasAttribute(name))
        ParseString(store->GetAttribute().GetString());
    else
        SetDefault();
}

MStringT<60> MValue::GetString() const
{
    return GetText();
}

void MValue::ParseString(MStringT<60> const& text)
{
    SetText_(text);
    EnsureRange();
}

void MValue::Store(MXmlStore& store)
{
    MStorable::Store(store);
    // On loading, this also covers a default set for a missing attribute, which does not pass
    // through ParseString.
    EnsureRange();
}

void MValue::LoadDefinition(MXmlItem& element)
{
    static constexpr MStringKey Id("id");
    if (element.HasAttribute(Id))
        SetKey(MStringT<4>(element.GetAttribute().GetString()));
}

MCharFilter::Interface const& MValue::GetCharFilter()
{
    return MCharFilter::All;
}

MStringT<60> MValue::GetText() const
{
    return GetText_();
}

MContent MValue::GetContent()
{
    return MContent(GetText(), ContentFlags);
}

void MValue::CustomizeTextEditor(MEditTextDialog&) {}

bool MValue::SetTime(double)
{
    return false;
}

double MValue::ConvertRatio(double fraction) const
{
    return fraction;
}

double MValue::ConvertRatioBack(double ratio) const
{
    return ratio;
}

// The empty body leaves the array as it is, matching the identity in ConvertRatioBack. A kind that
// overrides the scalar form needs to override both array forms as well, or the two paths disagree.
void MValue::ConvertRatioBackArray(float*, int) const {}

void MValue::ConvertRatioBackArray(double*, int) const {}

double MValue::ValueToRatio(double) const
{
    return 0.0;
}

double MValue::GetRatioVisual()
{
    return GetRatio();
}

MContent MValue::GetRatioContent(double ratio) const
{
    return MContent(GetRatioText(ratio), ContentFlags);
}

double MValue::GetOrigin() const
{
    return 0.0;
}

double MValue::AvailableRatio(int index, int count)
{
    // Index 2 of 5 gives 2 / 4 = 0.5; the test on count avoids dividing by zero for a single
    // value.
    return count > 1 ? static_cast<double>(index) / static_cast<double>(count - 1) : 0.0;
}

MContent MValue::GetAvailableValueContent(int index)
{
    return GetRatioContent(AvailableRatio(index, GetAvailableValueCount()));
}

bool MValue::SetAvailableValue(int index)
{
    return SetRatio(AvailableRatio(index, GetAvailableValueCount()));
}

int MValue::GetOptimalColumnCount()
{
    return 0;
}

int MValue::GetMenuValueCount()
{
    int const count = GetAvailableValueCount();
    // A count of 1000 is still listed, while 1001 gives 0, just as a continuous value does.
    return count > 0 && count <= MaxMenuValueCount ? count : 0;
}
