/*
 * Keeps an index into a list and converts it to text, content or ratio and back. MValueListBaseT
 * does the index arithmetic from itemCount alone, while the derived templates look up entries and
 * search them with Find when text is entered. Steps, ratios and the default go through
 * AssignIndex, which ends in EnsureRange; SetText_ and SetAvailableValue write the index directly.
 * Text, content and ratio of the current value are read through ItemIndex, so a stale index still
 * yields an entry. The lists are referenced through pointers, so they must outlive the value and
 * stay in step with itemCount.
 */
#include "values/MValueList.h"

#include "values/MValueCurve.h"

#include <algorithm>
#include <climits>

// ---------------------------------------------------------------------------
// MValueListBaseT

template <class Index>
MValueListBaseT<Index>::MValueListBaseT(Storage const& storage)
    : index(storage.IsBound() ? storage.GetVariable() : &ownIndex), ownIndex(storage.GetValue())
{
    discrete = true;
}

// The stored index limited for reading, without changing it. The lower bound is applied last, so
// an empty list, whose upper bound is -1, gives 0.
template <class Index>
int MValueListBaseT<Index>::ItemIndex() const
{
    long long const i = *index;
    return static_cast<int>(std::max(0LL, std::min(i, static_cast<long long>(itemCount) - 1)));
}

template <class Index>
int MValueListBaseT<Index>::IndexOfRatio(double ratio) const
{
    // Each item owns an equal share of 0..1. With 5 items, 0.5 gives 2.0 and so item 2; with 4
    // items, 1.0 gives 3.5, rounds to 4 and is limited to 3.
    long long const j = MValueCurve::RoundEven(itemCount * ratio - 0.5);
    return static_cast<int>(std::max(0LL, std::min(j, static_cast<long long>(itemCount) - 1)));
}

template <class Index>
double MValueListBaseT<Index>::RatioOfIndex(int k) const
{
    // Spreads the items so that the first is at 0 and the last at 1: item 1 of 5 is at 0.25, which
    // IndexOfRatio maps back to 1.
    return itemCount > 1 ? static_cast<double>(k) / static_cast<double>(itemCount - 1) : 0.0;
}

template <class Index>
bool MValueListBaseT<Index>::AssignIndex(long long value)
{
    // The comparison follows EnsureRange, so a step past the end reports no change: index 2 of 3
    // plus 1 becomes 3, is pulled back to 2 and returns false.
    Index const old = *index;
    *index = static_cast<Index>(std::clamp<long long>(value, INT_MIN, INT_MAX));
    EnsureRange();
    return *index != old;
}

template <class Index>
MStringT<60> MValueListBaseT<Index>::GetString() const
{
    return this->GetText_();
}

template <class Index>
void MValueListBaseT<Index>::ParseString(MStringT<60> const& text)
{
    // An unknown text leaves the index as it was, but the range is still enforced afterwards.
    this->SetText_(text);
    EnsureRange();
}

template <class Index>
bool MValueListBaseT<Index>::SetDefault()
{
    return AssignIndex(defaultIndex);
}

template <class Index>
bool MValueListBaseT<Index>::IsDefault() const
{
    return *index == defaultIndex;
}

template <class Index>
void MValueListBaseT<Index>::EnsureRange()
{
    // The empty list is tested first, since the last branch would otherwise store -1.
    if (itemCount <= 0 || *index < 0)
        *index = 0;
    else if (*index >= itemCount)
        *index = itemCount - 1;
}

template <class Index>
bool MValueListBaseT<Index>::UpDown(int delta, int)
{
    return AssignIndex(static_cast<long long>(*index) + delta);
}

template <class Index>
bool MValueListBaseT<Index>::Increase(int amount)
{
    long long const magnitude = amount < 0 ? -static_cast<long long>(amount) : amount;
    // A quarter of the amount, but at least one item: 9 moves 2 items and -3 moves one back.
    long long steps = amount == 0 ? 0 : std::max(1LL, magnitude / 4);
    if (amount < 0)
        steps = -steps;
    return AssignIndex(static_cast<long long>(*index) + steps);
}

template <class Index>
double MValueListBaseT<Index>::GetRatio() const
{
    return RatioOfIndex(ItemIndex());
}

template <class Index>
bool MValueListBaseT<Index>::SetRatio(double ratio)
{
    return AssignIndex(IndexOfRatio(ratio));
}

template <class Index>
int MValueListBaseT<Index>::GetAvailableValueCount()
{
    return itemCount;
}

template <class Index>
bool MValueListBaseT<Index>::SetAvailableValue(int k)
{
    // k is stored as given; ItemIndex limits it on reading, and a later EnsureRange corrects the
    // stored index.
    Index const old = *index;
    *index = static_cast<Index>(k);
    return *index != old;
}

// ---------------------------------------------------------------------------
// MValueList

template <class Item, class Table, class Index>
MValueList<Item, Table, Index>::MValueList(typename MValueListBaseT<Index>::Storage const& storage,
                                           Table const* tableVariable)
    : MValueListBaseT<Index>(storage), list(tableVariable)
{
}

// list points at the variable that holds the table, not at the table, so a table swapped in that
// variable is seen on the next read. The checks run from the outer pointer inwards, each guarding
// the next dereference. The table's own length is unknown here, so itemCount must not exceed it.
template <class Item, class Table, class Index>
MStringT<60> MValueList<Item, Table, Index>::ItemText(int k) const
{
    if (list == nullptr || *list == nullptr || k < 0 || k >= this->itemCount || (*list)[k] == nullptr)
        return MStringT<60>();
    return MStringT<60>((*list)[k]);
}

// Returns the first match, so of two equal texts the later one cannot be reached by typing. A null
// entry compares as an empty text.
template <class Item, class Table, class Index>
int MValueList<Item, Table, Index>::Find(MStringT<60> const& text) const
{
    for (int k = 0; k < this->itemCount; ++k)
        if (MStringBase::CompareStrings(ItemText(k), 0, text, 0, INT_MAX) == 0)
            return k;
    return -1;
}

template <class Item, class Table, class Index>
MStringT<60> MValueList<Item, Table, Index>::GetText_() const
{
    return ItemText(this->ItemIndex());
}

template <class Item, class Table, class Index>
bool MValueList<Item, Table, Index>::SetText_(MStringT<60> const& text)
{
    int const k = Find(text);
    // False covers both an unknown text and a text that names the current item.
    if (k < 0)
        return false;
    Index const old = *this->index;
    *this->index = static_cast<Index>(k);
    return *this->index != old;
}

template <class Item, class Table, class Index>
MStringT<60> MValueList<Item, Table, Index>::GetRatioText(double ratio) const
{
    return ItemText(this->IndexOfRatio(ratio));
}

template <class Item, class Table, class Index>
double MValueList<Item, Table, Index>::ParseRatioText(MStringT<60> const& text) const
{
    int const k = Find(text);
    // An unknown text gives 0.0, the same ratio as the first item.
    return k < 0 ? 0.0 : this->RatioOfIndex(k);
}

template <class Item, class Table, class Index>
MContent MValueList<Item, Table, Index>::GetAvailableValueContent(int k)
{
    return MContent(ItemText(k), MValue::ContentFlags);
}

// The base is constructed before names, which works because it merely keeps the address of that
// member.
MValueStaticStringList::MValueStaticStringList(Storage const& storage, char const* const* table, int count)
    : MValueList(storage, &names), names(table)
{
    itemCount = count;
}

MValueStaticStringList::~MValueStaticStringList() = default;

// The base already points at names, so replacing the pointer is enough. The array is not copied
// and must stay alive. The index is left alone; call EnsureRange if the new list may be shorter.
void MValueStaticStringList::SetNames(char const* const* table, int count)
{
    names = table;
    itemCount = count;
}

// ---------------------------------------------------------------------------
// MValueContentListT

template <class ListPointer, class Index>
MValueContentListT<ListPointer, Index>::MValueContentListT(typename MValueListBaseT<Index>::Storage const& storage,
                                                           ListPointer items)
    : MValueListBaseT<Index>(storage), list(items)
{
}

template <class ListPointer, class Index>
MValueContentListT<ListPointer, Index>::~MValueContentListT() = default;

// itemCount is kept apart from the list's own count, so both limits are checked. A missing list,
// index or entry gives an empty content; otherwise a copy is returned.
template <class ListPointer, class Index>
MContent MValueContentListT<ListPointer, Index>::ItemContent(int k) const
{
    if (list == nullptr || k < 0 || k >= this->itemCount || k >= list->GetCount() || (*list)[k] == nullptr)
        return MContent();
    return *(*list)[k];
}

// Compares just the text part of each content, and the first match wins.
template <class ListPointer, class Index>
int MValueContentListT<ListPointer, Index>::Find(MStringT<60> const& text) const
{
    for (int k = 0; k < this->itemCount; ++k)
        if (MStringBase::CompareStrings(ItemContent(k).GetText(), 0, text, 0, INT_MAX) == 0)
            return k;
    return -1;
}

template <class ListPointer, class Index>
MStringT<60> MValueContentListT<ListPointer, Index>::GetText_() const
{
    return ItemContent(this->ItemIndex()).GetText();
}

template <class ListPointer, class Index>
MContent MValueContentListT<ListPointer, Index>::GetContent()
{
    return ItemContent(this->ItemIndex());
}

template <class ListPointer, class Index>
bool MValueContentListT<ListPointer, Index>::SetText_(MStringT<60> const& text)
{
    int const k = Find(text);
    if (k < 0)
        return false;
    Index const old = *this->index;
    *this->index = static_cast<Index>(k);
    return *this->index != old;
}

template <class ListPointer, class Index>
MContent MValueContentListT<ListPointer, Index>::GetRatioContent(double ratio) const
{
    // IndexOfRatio gives 0 for an empty list, which ItemContent then turns into an empty content.
    return ItemContent(this->IndexOfRatio(ratio));
}

template <class ListPointer, class Index>
MStringT<60> MValueContentListT<ListPointer, Index>::GetRatioText(double ratio) const
{
    return GetRatioContent(ratio).GetText();
}

template <class ListPointer, class Index>
double MValueContentListT<ListPointer, Index>::ParseRatioText(MStringT<60> const& text) const
{
    int const k = Find(text);
    return k < 0 ? 0.0 : this->RatioOfIndex(k);
}

template <class ListPointer, class Index>
MContent MValueContentListT<ListPointer, Index>::GetAvailableValueContent(int k)
{
    // Hands out the stored content itself, whereas MValueList builds one from the text.
    return ItemContent(k);
}

// The template bodies live in this source file, so a further combination of types has to be
// instantiated here before other sources can link against it.
template class MValueListBaseT<int>;
template class MValueList<char const*, char const* const*, int>;
template class MValueContentListT<MPtr<MList<MContent, 0> const, false>, int>;
