#pragma once

#include "data/MBuffer.h"
#include "containers/MList.h"
#include "text/MString.h"

#include <cstdint>
#include <type_traits>

// Character filters: which characters a text entry accepts. The four filters
// are constant global objects, never deleted; any thread may use them.
struct MCharFilter
{
    class Interface
    {
    public:
        virtual bool IsGoodCharacter(MChar c) const = 0;
        // Groups of characters the filter lets through: bit 0 letters, bit 1
        // digits, bit 2 decimal separators, bit 4 everything else.
        virtual unsigned char GetCharacterMask() const = 0;

    protected:
        constexpr Interface() = default;
        ~Interface() = default;
    };

    class AllFilter final : public Interface
    {
    public:
        constexpr AllFilter() = default;
        bool IsGoodCharacter(MChar) const override { return true; }
        unsigned char GetCharacterMask() const override { return 0x17; }
    };

    // ASCII letters and digits only.
    class AlphaStrictFilter final : public Interface
    {
    public:
        constexpr AlphaStrictFilter() = default;
        bool IsGoodCharacter(MChar c) const override
        {
            return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9');
        }
        unsigned char GetCharacterMask() const override { return 3; }
    };

    class IntegerFilter final : public Interface
    {
    public:
        constexpr IntegerFilter() = default;
        bool IsGoodCharacter(MChar c) const override { return (c >= u'0' && c <= u'9') || c == u'-'; }
        unsigned char GetCharacterMask() const override { return 2; }
    };

    class FloatFilter final : public Interface
    {
    public:
        constexpr FloatFilter() = default;
        bool IsGoodCharacter(MChar c) const override
        {
            return (c >= u'0' && c <= u'9') || c == u'-' || c == u',' || c == u'.';
        }
        unsigned char GetCharacterMask() const override { return 6; }
    };

    static const AllFilter All;
    static const AlphaStrictFilter AlphaStrict;
    static const IntegerFilter Integer;
    static const FloatFilter Float;
};

// The classifier of the units that a character filter rejects.
template <int N>
struct MStringT<N>::CutOffClassificators::Filter
{
    MCharFilter::Interface const& filter;
    bool operator()(MChar u) const { return !filter.IsGoodCharacter(u); }
};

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
    int length = GetLength();
    int s = 0;
    while (s < length)
    {
        if (separator((*this)[s]))
        {
            list.Add(emptyItem);
            ++s;
            continue;
        }
        int e = s + 1;
        while (e < length && !separator((*this)[e]))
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

// A pattern prepared for a substring search that ignores diacritics and,
// unless asked otherwise, the case of ASCII letters (Sunday's quick search
// over 8-bit pattern bytes). Owned by its user; one thread at a time.
class MStringSearch
{
public:
    MStringSearch() = default;
    MStringSearch(MStringSearch const& other);
    MStringSearch& operator=(MStringSearch const& other);

    void Initialize(MStringT<60> pattern, char caseSensitive);
    // The first occurrence at or after start, or -1; an empty pattern is
    // found at start unless start lies beyond the text.
    int Search(MStringT<60> const& text, int start) const;

    // The text processors of 16-bit text: base letter, and base letter with
    // "A" to "Z" lowered.
    struct ProcessorRemoveDiacritics
    {
        char16_t operator()(MChar u) const { return u.GetWithoutDiacritics(); }
    };
    struct ProcessorRemoveDiacriticsLowerCase
    {
        char16_t operator()(MChar u) const
        {
            char16_t c = u.GetWithoutDiacritics();
            return (c >= u'A' && c <= u'Z') ? char16_t(c + 0x20) : c;
        }
    };

    // The search over count units (and the terminator after them).
    template <class Unit, class Processor>
    int SearchT(Unit const* units, int count, int start, Processor const& process) const;

private:
    char caseSensitive = 0;
    MBuffer pattern;
    int32_t shift[256] = {};
};

template <class Unit, class Processor>
int MStringSearch::SearchT(Unit const* units, int count, int start, Processor const& process) const
{
    int n = int(pattern.GetSize());
    unsigned char const* p = pattern.GetData();
    if (start < 0)
        start = 0;
    if (start > count - n)
        return -1;
    if (n == 0)
        return start;
    for (int w = start; w <= count - n;)
    {
        int j = 0;
        while (j < n)
        {
            char16_t c = process(units[w + j]);
            if (c > 127 || c != p[j])
                break;
            ++j;
        }
        if (j == n)
            return w;
        // The unit after the window, the terminator at the end of the text.
        w += shift[process(units[w + n]) & 0xFF];
    }
    return -1;
}

// The preset browser's search filter: alternatives separated by "|", each a
// set of terms joined by "&"; a text passes when every term of at least one
// alternative occurs in it (case- and diacritics-insensitively). An empty
// filter passes everything. Owned by its user; one thread at a time.
class MKeywordFilter
{
public:
    struct Item
    {
        MListT<MStringSearch, MItemType::Owned, 0, 0> terms;
    };

    MKeywordFilter() = default;
    explicit MKeywordFilter(MStringT<60> const& text) { Initialize(text); }

    void Initialize(MStringT<60> const& text);
    bool Is(MStringT<60> const& text) const;

private:
    MListT<Item, MItemType::Owned, 0, 0> alternatives;
};

// Stable zero-terminated 8-bit copies of texts (diacritics removed), in
// blocks of 8192 bytes that never move; pointers stay valid as long as the
// set. Literal texts are handed back as they are. One thread at a time.
class MStringSet
{
public:
    static constexpr int BlockSize = 8192;

    MStringSet() = default;
    ~MStringSet();
    MStringSet(MStringSet const&) = delete;
    MStringSet& operator=(MStringSet const&) = delete;

    // Throws "MStringSet failure" for a text of BlockSize units or more.
    const char* Add(MStringT<60> const& text);

    int GetBlockCount() const { return blocks.GetCount(); }

private:
    MListT<char*, MItemType::Value, 1, 0> blocks;
    int32_t used = BlockSize;
};
