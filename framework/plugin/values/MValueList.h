#pragma once

#include "containers/MList.h"
#include "containers/MPtr.h"
#include "values/MTypeStorage.h"
#include "values/MValue.h"

// A value whose available values are a finite list of named items; the
// stored number is the index of the chosen item (the value's own or an
// outside variable). Reading a ratio puts the items evenly on 0..1 (item k at
// k / (n - 1)); writing one divides 0..1 into n cells of width 1 / n and
// picks the cell (nearest(n r - 0.5), ties to even). A list of one item has
// the ratio 0. The owner sets the item count; valid indices are 0..n - 1,
// and every read of an item limits the index first, so an index written
// through SetAvailableValue never reads past the items. Stored on its own as
// the item's text. Takes no lock; one thread at a time.
template <class Index>
class MValueListBaseT : public MValue
{
public:
    using Storage = MTypeStorage<Index, Index>;

    explicit MValueListBaseT(Storage const& storage);

    MStringT<60> GetString() const override;
    void ParseString(MStringT<60> const& text) override;
    bool SetDefault() override;
    bool IsDefault() const override;
    void EnsureRange() override;
    bool UpDown(int delta, int shift) override;
    bool Increase(int amount) override;
    double GetRatio() const override;
    bool SetRatio(double ratio) override;
    int GetAvailableValueCount() override;
    // Selects index without limiting it; true when the index changed.
    bool SetAvailableValue(int index) override;

    Index GetIndex() const { return *index; }
    Index* GetVariable() const { return index; }
    // Points the value at an outside index of a model (which must outlive
    // it); the value's own index is no longer used.
    void BindVariable(Index* outside) { index = outside != nullptr ? outside : &ownIndex; }
    int GetItemCount() const { return itemCount; }
    void SetItemCount(int count) { itemCount = count; }
    int GetDefaultIndex() const { return defaultIndex; }
    void SetDefaultIndex(int value) { defaultIndex = value; }

protected:
    // The index limited to 0..n - 1 (0 for an empty list), for reading items.
    int ItemIndex() const;
    // The item a ratio selects: nearest(n r - 0.5) limited to 0..n - 1.
    int IndexOfRatio(double ratio) const;
    // The ratio of item k: k / (n - 1), 0 for fewer than two items.
    double RatioOfIndex(int k) const;
    // i := value, then EnsureRange; true when the index changed.
    bool AssignIndex(long long value);

    int itemCount = 0;
    int defaultIndex = 0;
    Index* index;
    Index ownIndex;
};

// A list of 8-bit texts: list points at the variable that holds the item
// table, so the owner can swap the table. The value owns neither the
// variable, nor the table, nor the texts. Items match typed texts without
// regard to letter case and diacritics.
template <class Item, class Table, class Index>
class MValueList : public MValueListBaseT<Index>
{
public:
    MValueList(typename MValueListBaseT<Index>::Storage const& storage, Table const* tableVariable);

    // The item's text itself (not a copy); empty for an empty list.
    MStringT<60> GetText_() const override;
    bool SetText_(MStringT<60> const& text) override;
    MStringT<60> GetRatioText(double ratio) const override;
    double ParseRatioText(MStringT<60> const& text) const override;
    MContent GetAvailableValueContent(int k) override;

    void SetTableVariable(Table const* tableVariable) { list = tableVariable; }

protected:
    // The text of item k; empty outside the table.
    MStringT<60> ItemText(int k) const;
    // The first item equal to text, or -1.
    int Find(MStringT<60> const& text) const;

    Table const* list;
};

// A list whose table is held by the value itself: enumeration parameters
// set the table of their names and the number of names they offer.
class MValueStaticStringList : public MValueList<char const*, char const* const*, int>
{
public:
    explicit MValueStaticStringList(Storage const& storage, char const* const* table = nullptr, int count = 0);
    ~MValueStaticStringList() override;

    void SetNames(char const* const* table, int count);
    char const* const* GetNames() const { return names; }

private:
    char const* const* names;
};

// A list of contents (texts with their flags), borrowed from whoever built
// the list; the owner sets the item count, and items beyond the list's own
// length read as empty contents.
template <class ListPointer, class Index>
class MValueContentListT : public MValueListBaseT<Index>
{
public:
    MValueContentListT(typename MValueListBaseT<Index>::Storage const& storage, ListPointer items);
    ~MValueContentListT() override;

    MStringT<60> GetText_() const override;
    // A handle on the chosen item; an empty content for an empty list.
    MContent GetContent() override;
    bool SetText_(MStringT<60> const& text) override;
    MStringT<60> GetRatioText(double ratio) const override;
    MContent GetRatioContent(double ratio) const override;
    double ParseRatioText(MStringT<60> const& text) const override;
    MContent GetAvailableValueContent(int k) override;

    void SetList(ListPointer items) { list = items; }
    ListPointer GetList() const { return list; }

protected:
    MContent ItemContent(int k) const;
    int Find(MStringT<60> const& text) const;

    ListPointer list;
};

extern template class MValueListBaseT<int>;
extern template class MValueList<char const*, char const* const*, int>;
extern template class MValueContentListT<MPtr<MList<MContent, 0> const, false>, int>;
