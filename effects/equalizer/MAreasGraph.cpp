/*
 * One pass of Store serves both directions: the store object knows whether it is saving or
 * loading, and each step follows it. The graph's Store takes the lock, runs the areas through
 * Item::Store as a list, then handles the graph's own settings. Two small helpers cover values
 * that need more than a plain key: numbers that must be finite, and integers that are written even
 * at their default.
 */
#include "equalizer/MAreasGraph.h"

#include <cmath>

#include "text/MStringAndHash.h"
#include "xml/MXmlItem.h"
#include "xml/MXmlStore.h"

namespace
{

// log10 440: where a new area's ends start.
constexpr double StartFrequencyLog = 2.6434526764861874;

void StoreNumber(MXmlStore& store, MStringKey key, double& value, double absent)
{
    store.Store(key, value, absent);
    // Only a loaded value is checked: a NaN or an infinity becomes the default, just as a missing
    // key does.
    if (store.IsLoading() && !std::isfinite(value))
        value = absent;
}

// Always written; loaded only when present.
void StoreAlways(MXmlStore& store, MStringKey key, int& value)
{
    const MStringAndHashT<24> name(key);
    // HasAttribute also selects the attribute that GetAttribute then reads, so the two calls must
    // stay together.
    if (store.IsSaving())
        store->SetAttribute(name, MVariant(value));
    else if (store->HasAttribute(name))
        value = store->GetAttribute().GetInt32();
}

} // namespace

template <class V>
MAreasGraphT<V>::Item::Item()
    : name("Undefined"), lower(typename V::Storage(StartFrequencyLog), V::DefaultMinimum, V::DefaultMaximum),
      upper(typename V::Storage(StartFrequencyLog), V::DefaultMinimum, V::DefaultMaximum)
{
}

template <class V>
void MAreasGraphT<V>::Item::Store(MXmlStore& store)
{
    {
        // The inner scope ends this child store before the next child is opened on the same
        // parent.
        MXmlStore nested(store, MStringT<60>("Min"));
        lower.Store(nested);
    }
    {
        MXmlStore nested(store, MStringT<60>("Max"));
        upper.Store(nested);
    }

    static constexpr MStringKey ColorKey("Color");
    if (store.IsSaving())
        store->SetAttribute(MStringAndHashT<24>(ColorKey), MVariant(color.GetString()));
    else
    {
        // A missing colour reads as the empty text: opaque black.
        const bool present = store->HasAttribute(MStringAndHashT<24>(ColorKey));
        color.ParseString(present ? store->GetAttribute().GetString() : MStringT<60>());
    }

    static constexpr MStringKey EnabledKey("Enabled");
    if (store.IsSaving())
        store->SetAttribute(MStringAndHashT<24>(EnabledKey), MVariant((int)enabled));
    else
        enabled = store->HasAttribute(MStringAndHashT<24>(EnabledKey)) ? (char)(store->GetAttribute().GetInt32() != 0)
                                                                       : (char)1;

    StoreAlways(store, "Row", row);
    StoreAlways(store, "Height", height);
    store.Store("Name", name);
}

template <class V>
void MAreasGraphT<V>::Store(MXmlStore& store)
{
    // Held to the end, so that a painter taking the same lock never meets a half-loaded list.
    MLockerT<1> locker(lock);
    store.StoreList(areas, MStringT<60>("Item"), 1);
    store.Store("RowHeight", rowHeight, 20);
    store.Store("FromTop", fromTop, (char)0);
    store.Store("InvertRows", invertRows, (char)0);
    store.Store("MaximizeRows", maximizeRows, (char)0);
    StoreNumber(store, "Alpha", alpha, 0.5);
    StoreNumber(store, "BorderAlpha", borderAlpha, 1.0);
}

template class MAreasGraphT<MValueFrequencyLog>;
