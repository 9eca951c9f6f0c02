/*
 * Keeps a choice from a list of names as an integer index and converts it to and from a 0..1
 * ratio, a text and a stored attribute. Edits run through SetParameterEdited, the one place here
 * that queues a change; SetIndex reaches it by way of RatioOf. Store writes a loaded index
 * directly and queues nothing. SetE comes before Store, since it supplies the default that loading
 * falls back on.
 */
#include "parameters/MParameterEnum.h"

#include "text/MStringCompare.h"
#include "values/MValueCurve.h"
#include "xml/MXmlStore.h"
#include "text/MStringAndHash.h"

#include <cmath>

template <class L>
MParameterEnumBaseT<L>::MParameterEnumBaseT(typename L::Storage const& storage, char const* const* names, int count)
    : value(storage, names, count)
{
    SetFlag(FlagStepped, true);
}

template <class L>
MParameterEnumBaseT<L>::~MParameterEnumBaseT() = default;

template <class L>
void MParameterEnumBaseT<L>::SetE(MPlugin* plugin, MStringT<4> const& name_, MStringT<4> const& id,
                                  MStringT<4> const& help_, int defaultIndex)
{
    Initialize(plugin, name_, id, MStringT<60>(help_));
    SetFlag(FlagStepped, true);
    Write(defaultIndex);
    value.EnsureRange();
    value.SetDefaultIndex(defaultIndex);
    SetStoredByName(true);
}

template <class L>
int MParameterEnumBaseT<L>::Limited(long long k) const
{
    // The lower bound is applied last, so an empty list, where last is -1, gives 0 and not -1.
    long long const last = value.GetItemCount() - 1;
    if (k > last)
        k = last;
    if (k < 0)
        k = 0;
    return static_cast<int>(k);
}

template <class L>
double MParameterEnumBaseT<L>::RatioOf(int k) const
{
    int const count = value.GetItemCount();
    // A list of one item (or none) has the ratio 0.
    if (count < 2)
        return 0.0;
    return static_cast<double>(Limited(k)) / (count - 1);
}

template <class L>
double MParameterEnumBaseT<L>::GetParameterEdited()
{
    return RatioOf(value.GetIndex());
}

template <class L>
double MParameterEnumBaseT<L>::GetParameterDefaultValue()
{
    return RatioOf(value.GetDefaultIndex());
}

template <class L>
bool MParameterEnumBaseT<L>::SetParameterEdited(double ratio)
{
    if (std::isnan(ratio))
        return false;
    // Splits 0..1 into equal bands, one per item, and undoes RatioOf. With 4 items, index 1 has
    // the ratio 1/3, and 4/3 - 0.5 = 0.83 rounds to 1. The ratio 1 gives 3.5, which rounds to the
    // even 4, so Limited must bring it back to 3.
    int const next = Limited(MValueCurve::RoundEven(value.GetItemCount() * ratio - 0.5));
    if (next == value.GetIndex())
        return false;
    Write(next);
    value.EnsureRange();
    QueueChange();
    return true;
}

template <class L>
void MParameterEnumBaseT<L>::SetIndex(int index)
{
    SetParameterEdited(RatioOf(index));
}

template <class L>
MStringT<60> MParameterEnumBaseT<L>::GetParameterValueText()
{
    return value.GetText_();
}

template <class L>
MStringT<60> MParameterEnumBaseT<L>::GetParameterValueTextFrom01(double ratio)
{
    return value.GetRatioText(ratio);
}

template <class L>
int MParameterEnumBaseT<L>::ParseEName(MStringT<60> const& text) const
{
    char const* const* names = value.GetNames();
    if (names == nullptr)
        return -1;
    for (int k = 0; k < value.GetItemCount(); ++k)
        if (names[k] != nullptr && text == MStringT<60>(names[k]))
            return k;
    return -1;
}

template <class L>
double MParameterEnumBaseT<L>::ParseParameterValueText(MStringT<60> const& text)
{
    // An unknown text gives the same ratio as the first item; ParseEName tells the two apart.
    int const k = ParseEName(text);
    return k < 0 ? 0.0 : RatioOf(k);
}

template <class L>
void MParameterEnumBaseT<L>::Store(MXmlStore& store, char trimmed)
{
    if (!IsStored())
        return;
    if (store.IsSaving())
    {
        // The index may live in an outside int, so it is limited before its name is looked up.
        value.EnsureRange();
        int const k = value.GetIndex();
        // The default is left out because loading puts it back when the attribute is absent; a
        // trimmed store writes it regardless.
        if (!trimmed && k == value.GetDefaultIndex())
            return;
        MStringAndHashT<24> const key(GetStorageIdentifier(1, trimmed));
        if (IsStoredByName())
            store->SetAttribute(key, MVariant(value.GetText_()));
        else
            store->SetAttribute(key, MVariant(k));
        return;
    }
    bool const newNames = store.HasNewParameterIDs();
    int k = 0;
    bool byName = false;
    if (IsStoredByName())
    {
        if (newNames)
        {
            byName = true;
            MVariant const* const stored = FindStoredValue(store, trimmed);
            k = stored != nullptr ? ParseEName(stored->GetString()) : value.GetDefaultIndex();
        }
        else
        {
            // Older settings kept the name under a key ending in Enum. Without that key byName
            // stays false and the value is read below as an index.
            MStringT<60> legacy(GetStorageIdentifier(0, trimmed));
            legacy << "Enum";
            if (store->HasAttribute(MStringAndHashT<24>(legacy)))
            {
                byName = true;
                k = ParseEName(store->GetAttribute().GetString());
            }
        }
    }
    if (!byName)
    {
        MVariant const* const stored = FindStoredValue(store, trimmed);
        k = Limited(stored != nullptr ? stored->GetInt32() : value.GetDefaultIndex());
    }
    Write(k);
    // A name no longer offered (-1) becomes the first item.
    value.EnsureRange();
}

// The member bodies are in this file, so a further list type needs its own instantiation here.
template class MParameterEnumBaseT<MValueStaticStringList>;
