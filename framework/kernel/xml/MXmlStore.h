#pragma once

#include <memory>
#include <type_traits>

#include "text/MString.h"
#include "data/MVariant.h"
#include "xml/MXmlItem.h"
#include "text/MStringAndHash.h"

// The two-way settings archive. A class that keeps settings has one
// Store(MXmlStore&) that runs the same code to save and to load: each
// member is passed to the matching Store call, which writes it as an
// attribute while saving and reads it back while loading.
//
//   void MyEffect::Store(MXmlStore& store)
//   {
//     store.Store("Mix", m_Mix, 1.0);        // default: omitted when equal
//     store.Store("Name", name);           // missing on load: unchanged
//     MXmlStore band(store, "Band");         // nested archive on a child
//     m_Band.Store(band);
//     store.StoreList(m_Points, "Point", 1); // one child per element
//   }
//
// Without a default, a missing attribute leaves the member unchanged on
// load; with a default, saving writes only values that differ from it and
// loading gives the default to a missing attribute. Booleans are stored as
// 8-bit integers. Keys are hashed names: pass constants (their hash is made
// once) or MStringAndHashT<24> objects kept by the caller.
//
// The archive is a small value (mode byte and current element) that lives on
// the caller's stack; it does not own the element. One thread at a time.
class MXmlStore
{
public:
    enum : unsigned char
    {
        ModeSaving = 1,         // bit 0: saving (clear: loading)
        ModeNewParameterIDs = 2 // bit 1: parameter attributes use the current names
    };

    MXmlStore(MXmlItem& theItem, bool saving) : mode(saving ? ModeSaving : 0), item(&theItem) {}
    // A nested archive over the child of that name (created when missing),
    // with the parent's mode bits.
    MXmlStore(const MXmlStore& parent, const MStringT<60>& child)
        : mode(parent.mode & 3), item(parent.item->GetSubItem(child))
    {
    }
    // A nested archive over a given element, with the parent's mode bits.
    MXmlStore(const MXmlStore& parent, MXmlItem& theItem) : mode(parent.mode & 3), item(&theItem) {}

    bool IsSaving() const { return (mode & ModeSaving) != 0; }
    bool IsLoading() const { return (mode & ModeSaving) == 0; }
    unsigned char GetMode() const { return mode; }
    void SetMode(unsigned char theMode) { mode = theMode; }
    MXmlItem& GetItem() const { return *item; }
    MXmlItem* operator->() const { return item; }

    // Whether the document's root carries the preset-load mark.
    bool IsPreset() const { return item->GetRoot()->HasPresetMark(); }

    // Saving writes the marker "#" = "1"; loading sets ModeNewParameterIDs
    // from it (clear when it is missing or even).
    void StoreNewParameterIDs();
    bool HasNewParameterIDs() const { return (mode & ModeNewParameterIDs) != 0; }

    // --- attributes; a missing attribute leaves the member unchanged
    void Store(const MStringAndHashT<24>& key, bool& value);
    void Store(const MStringAndHashT<24>& key, char& value);
    void Store(const MStringAndHashT<24>& key, signed char& value);
    void Store(const MStringAndHashT<24>& key, unsigned char& value);
    void Store(const MStringAndHashT<24>& key, short& value);
    void Store(const MStringAndHashT<24>& key, unsigned short& value);
    void Store(const MStringAndHashT<24>& key, int& value);
    void Store(const MStringAndHashT<24>& key, unsigned int& value);
    void Store(const MStringAndHashT<24>& key, long& value);
    void Store(const MStringAndHashT<24>& key, long long& value);
    void Store(const MStringAndHashT<24>& key, float& value);
    void Store(const MStringAndHashT<24>& key, double& value);
    void Store(const MStringAndHashT<24>& key, MStringT<4>& value);
    void Store(const MStringAndHashT<24>& key, MStringT<24>& value);
    void Store(const MStringAndHashT<24>& key, MStringT<60>& value);
    void Store(const MStringAndHashT<24>& key, MVariant& value);

    // --- attributes with a default: saved only when different (numbers with
    // floating values by more than 1e-10), loaded as the default when missing
    void Store(const MStringAndHashT<24>& key, bool& value, bool defaultValue);
    void Store(const MStringAndHashT<24>& key, char& value, char defaultValue);
    void Store(const MStringAndHashT<24>& key, int& value, int defaultValue);
    void Store(const MStringAndHashT<24>& key, long long& value, long long defaultValue);
    void Store(const MStringAndHashT<24>& key, float& value, float defaultValue);
    void Store(const MStringAndHashT<24>& key, double& value, double defaultValue);
    void Store(const MStringAndHashT<24>& key, MStringT<60>& value, const MStringT<60>& defaultValue);

    // Constant keys written as literals: store.Store("Mix", m_Mix, 1.0). The
    // compiler works out the key's hash.
    template <class T, class... D>
    void Store(MStringKey key, T& value, const D&... defaultValue)
    {
        Store(MStringAndHashT<24>(key), value, defaultValue...);
    }

    // Enumerations and other integer-like types go through int.
    template <class E, std::enable_if_t<std::is_enum_v<E>, int> = 0>
    void Store(const MStringAndHashT<24>& key, E& value)
    {
        int v = (int)value;
        Store(key, v);
        value = (E)v;
    }
    template <class E, std::enable_if_t<std::is_enum_v<E>, int> = 0>
    void Store(const MStringAndHashT<24>& key, E& value, E defaultValue)
    {
        int v = (int)value;
        Store(key, v, (int)defaultValue);
        value = (E)v;
    }

    // --- the element's own value as bytes: saving stores size bytes (deflated
    // when compress is set); loading reads back at most size bytes and returns
    // how many came (the rest of data is zeroed).
    int StoreBinary(void* data, int size, char compress);

    // --- children
    bool HasChild(const MStringT<60>& name) const { return item->GetExistingSubItem(name) != nullptr; }
    // Deletes the child of that name when it holds neither attributes nor
    // children (for groups that turned out empty).
    void RemoveChildIfEmpty(const MStringT<60>& name);
    // object.Store(nested archive over the child of that name).
    template <class T>
    void StoreObject(const MStringT<60>& name, T& object)
    {
        MXmlStore nested(*this, name);
        object.Store(nested);
    }

    // --- lists of owned objects (MListT of owned pointers or similar)
    // Saving appends one child named name per element; loading (after
    // deleting every element when replace is set) makes one new element per
    // child of that name, in document order.
    template <class List>
    void StoreList(List& list, const MStringT<60>& name, char replace);
    // Saving replaces every child with one per element and returns the count;
    // loading fills the existing elements in order from the children of that
    // name and returns how many were loaded. The count never changes.
    template <class List>
    int StoreListConstantCount(List& list, const MStringT<60>& name);
    // As StoreList, constructing new elements with an argument and passing
    // param to each element's Store(MXmlStore&, param).
    template <class List, class Argument, class Param>
    void StoreListWithParamForConstructor(List& list, const MStringT<60>& name, char clearFirst, Argument argument,
                                          Param param);
    // Saving stores each element whose IsDefined() holds into the child
    // stem + (first + i); loading loads elements that have such a child and
    // calls SetUndefined() on the others.
    template <class List>
    void StoreArrayIfDefined(List& list, const MStringT<60>& stem, int first);

    // --- arrays of numbers as numbered attributes: name + (first + i)
    // Saving writes entries that differ from the default; loading reads the
    // child of that name's "value" attribute, else the attribute, else the
    // default.
    template <class Array, class V>
    void StoreArrayOfTypes(Array& array, const MStringT<60>& name, int first, V defaultValue)
    {
        StoreArrayOfTypesWithCount(array, (int)array.GetCount(), name, first, defaultValue);
    }
    template <class Array, class V>
    void StoreArrayOfTypesWithCount(Array& array, int count, const MStringT<60>& name, int first, V defaultValue)
    {
        for (int i = 0; i < count; ++i)
            StoreArrayEntry(EntryKey(name, first + i), array[i],
                            static_cast<std::remove_reference_t<decltype(array[i])>>(defaultValue));
    }
    // Without a default every entry is written, and a missing entry loads 0.
    template <class Array>
    void StoreArrayOfTypesWithCount(Array& array, int count, const MStringT<60>& name, int first)
    {
        for (int i = 0; i < count; ++i)
            StoreArrayEntryAlways(EntryKey(name, first + i), array[i]);
    }

private:
    static MStringT<60> EntryKey(const MStringT<60>& name, int index);
    // One array entry; see StoreArrayOfTypes.
    void StoreArrayEntry(const MStringT<60>& key, double& value, double defaultValue);
    void StoreArrayEntry(const MStringT<60>& key, float& value, float defaultValue);
    void StoreArrayEntry(const MStringT<60>& key, int& value, int defaultValue);
    void StoreArrayEntry(const MStringT<60>& key, char& value, char defaultValue);
    void StoreArrayEntry(const MStringT<60>& key, bool& value, bool defaultValue);
    void StoreArrayEntryAlways(const MStringT<60>& key, double& value);
    void StoreArrayEntryAlways(const MStringT<60>& key, float& value);
    void StoreArrayEntryAlways(const MStringT<60>& key, int& value);
    // The text of an entry: the child's "value" attribute, else the attribute;
    // false when neither exists.
    bool FindEntry(const MStringT<60>& key, MVariant& value) const;

    template <class X>
    static X& Element(X& x)
    {
        return x;
    }
    template <class X>
    static X& Element(X* x)
    {
        return *x;
    }

    unsigned char mode;
    MXmlItem* item;
};

// ---------------------------------------------------------------------------
// list templates

template <class List>
void MXmlStore::StoreList(List& list, const MStringT<60>& name, char replace)
{
    using Type = std::remove_reference_t<decltype(Element(list[0]))>;
    if (IsSaving())
    {
        for (int i = 0; i < (int)list.GetCount(); ++i)
        {
            MXmlStore nested(*this, *item->AddSubItem(name));
            Element(list[i]).Store(nested);
        }
        return;
    }
    if (replace)
        list.Clear();
    MXmlItem::IteratorName children;
    children.Reset(*item, name);
    while (++children)
    {
        std::unique_ptr<Type> element(new Type());
        MXmlStore nested(*this, *children);
        element->Store(nested);
        list.Add(element.get());
        element.release();
    }
}

template <class List>
int MXmlStore::StoreListConstantCount(List& list, const MStringT<60>& name)
{
    const int count = (int)list.GetCount();
    if (IsSaving())
    {
        item->DeleteAllSubItems();
        for (int i = 0; i < count; ++i)
        {
            MXmlStore nested(*this, *item->AddSubItem(name));
            Element(list[i]).Store(nested);
        }
        return count;
    }
    int loaded = 0;
    MXmlItem::IteratorName children;
    children.Reset(*item, name);
    while (loaded < count && ++children)
    {
        MXmlStore nested(*this, *children);
        Element(list[loaded]).Store(nested);
        ++loaded;
    }
    return loaded;
}

template <class List, class Argument, class Param>
void MXmlStore::StoreListWithParamForConstructor(List& list, const MStringT<60>& name, char clearFirst,
                                                 Argument argument, Param param)
{
    using Type = std::remove_reference_t<decltype(Element(list[0]))>;
    if (IsSaving())
    {
        for (int i = 0; i < (int)list.GetCount(); ++i)
        {
            MXmlStore nested(*this, *item->AddSubItem(name));
            Element(list[i]).Store(nested, param);
        }
        return;
    }
    if (clearFirst)
        list.Clear();
    MXmlItem::IteratorName children;
    children.Reset(*item, name);
    while (++children)
    {
        std::unique_ptr<Type> element(new Type(argument));
        MXmlStore nested(*this, *children);
        element->Store(nested, param);
        list.Add(element.get());
        element.release();
    }
}

template <class List>
void MXmlStore::StoreArrayIfDefined(List& list, const MStringT<60>& stem, int first)
{
    for (int i = 0; i < (int)list.GetCount(); ++i)
    {
        auto& element = Element(list[i]);
        MStringT<60> key = EntryKey(stem, first + i);
        if (IsSaving())
        {
            if (element.IsDefined())
            {
                MXmlStore nested(*this, key);
                element.Store(nested);
            }
        }
        else if (MXmlItem* child = item->GetExistingSubItem(key))
        {
            MXmlStore nested(*this, *child);
            element.Store(nested);
        }
        else
            element.SetUndefined();
    }
}
