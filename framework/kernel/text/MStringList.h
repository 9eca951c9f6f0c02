#pragma once

#include "containers/MList.h"
#include "text/MString.h"

#include <type_traits>

template <int N>
template <class Classifier, class List>
void MStringT<N>::SplitT(Classifier const& separator, List& list, typename List::Element const& emptyItem) const
{
    using Item = typename List::Element;
    auto add = [&](int from, int count)
    {
        MStringT<60> piece = GetSubString(from, count);
        if constexpr (std::is_constructible_v<Item, MStringT<60> const&>)
            list.Add(Item(piece));
        else
            list.Add(Item(piece.GetInt()));
    };
    int theLength = GetLength();
    int s = 0;
    while (s < theLength)
    {
        if (separator((*this)[s]))
        {
            list.Add(emptyItem);
            ++s;
            continue;
        }
        int e = s + 1;
        while (e < theLength && !separator((*this)[e]))
            ++e;
        add(s, e - s);
        s = e + 1;
    }
}

// A list of texts held by value. Wherever it compares its own elements
// (sorting, sorted insertion, binary search) texts compare case- and
// diacritics-insensitively. Owned by its user; one thread at a time.
class MStringList : public MListT<MStringT<60>, MItemType::Object, 0, 0>
{
public:
    using Base = MListT<MStringT<60>, MItemType::Object, 0, 0>;

    // The order of the list's own comparisons.
    struct Comparator
    {
        int Compare(MStringT<60> const& a, MStringT<60> const& b) const;
    };
    // Natural order: runs of digits after white space compare by value.
    struct AlphaNumComparator
    {
        int Compare(MStringT<60> const& a, MStringT<60> const& b) const;
    };

    MStringList() = default;

    // All texts concatenated, or joined with separator between neighbours.
    MStringT<60> GetString() const;
    MStringT<60> GetString(MStringT<60> const& separator) const;

    template <class C = Comparator>
    void MergeSort(C comparator = C())
    {
        Base::MergeSort(comparator);
    }
    template <class C = Comparator>
    int InsertSorted(MStringT<60> const& text, C comparator = C())
    {
        return Base::InsertSorted(text, comparator);
    }
    // Stable sort in natural order. Only a number at the start or after white
    // space compares by value: 'Item 9' < 'Item 10', but 'a10' < 'a2'.
    void SortAlphaNum() { Base::MergeSort(AlphaNumComparator()); }

    // How well this list of words matches another (higher is closer).
    int GetSimilarity_Words(MStringList const& other) const;
};
