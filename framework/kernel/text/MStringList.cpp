#include "text/MStringList.h"

#include "runtime/MException.h"
#include "text/MStringCompare.h"

#include <climits>
#include <cstdlib>
#include <cstring>

const MCharFilter::AllFilter MCharFilter::All;
const MCharFilter::AlphaStrictFilter MCharFilter::AlphaStrict;
const MCharFilter::IntegerFilter MCharFilter::Integer;
const MCharFilter::FloatFilter MCharFilter::Float;

// ---------------------------------------------------------------------------
// String list

int MStringList::Comparator::Compare(MStringT<60> const& a, MStringT<60> const& b) const
{
    return MStringCompare::CompareStrings(a, 0, b, 0, MStringCompare::MaximumCount);
}

int MStringList::AlphaNumComparator::Compare(MStringT<60> const& a, MStringT<60> const& b) const
{
    return MStringCompare::CompareStringsAlphaNum(a, 0, b, 0, MStringCompare::MaximumCount);
}

MStringT<60> MStringList::GetString() const
{
    return GetString(MStringT<60>());
}

MStringT<60> MStringList::GetString(MStringT<60> const& separator) const
{
    int n = GetCount();
    if (n == 0)
        return MStringT<60>();
    if (n == 1)
        return ElementAt(0);
    long long total = (long long)separator.GetLength() * (n - 1);
    for (int i = 0; i < n; ++i)
        total += ElementAt(i).GetLength();
    MStringT<60> result;
    if (total == 0)
        return result;
    if (total > INT_MAX - 1)
        total = INT_MAX - 1;
    result.PrepareToModifyAndResize(int(total));
    MChar* out = result.GetBuffer();
    int at = 0;
    auto put = [&](MStringT<60> const& t)
    {
        for (int k = 0, m = t.GetLength(); k < m && at < total; ++k)
            out[at++] = t[k];
    };
    for (int i = 0; i < n; ++i)
    {
        if (i > 0)
            put(separator);
        put(ElementAt(i));
    }
    result.SetLength(at);
    return result;
}

int MStringList::GetSimilarity_Words(MStringList const& other) const
{
    int a = GetCount();
    int b = other.GetCount();
    // Words of this list that occur exactly in the other.
    int m = 0;
    for (int i = 0; i < a; ++i)
    {
        for (int j = 0; j < b; ++j)
        {
            if (MStringCompare::CompareStringsCS(ElementAt(i), 0, other.ElementAt(j), 0,
                                                 MStringCompare::MaximumCount) == 0)
            {
                ++m;
                break;
            }
        }
    }
    if (m >= a || m >= b)
    {
        int da = std::abs(m - a);
        int db = std::abs(m - b);
        return INT_MAX - (da > db ? da : db);
    }
    auto same = [](MStringT<60> const& x, MStringT<60> const& y)
    {
        return MStringCompare::CompareStrings(x, 0, y, 0, MStringCompare::MaximumCount) == 0;
    };
    // The sum wraps in 32 bits, as the score always has.
    uint32_t sum = 0;
    for (int i = 0; i < a; ++i)
    {
        MStringT<60> const& word = ElementAt(i);
        for (int j = 0; j < b;)
        {
            MStringT<60> const& theirs = other.ElementAt(j);
            if (!same(word, theirs))
            {
                int k = 0;
                while (word[k] != 0 && word[k] == theirs[k])
                    ++k;
                sum += uint32_t(k);
                ++j;
                continue;
            }
            int r = 1;
            while (i + r < a && j + r < b && same(ElementAt(i + r), other.ElementAt(j + r)))
                ++r;
            sum += 16384u * uint32_t(r) * uint32_t(r);
            j += r;
        }
    }
    return int(sum);
}

// ---------------------------------------------------------------------------
// String search

MStringSearch::MStringSearch(MStringSearch const& other) : caseSensitive(other.caseSensitive), pattern(other.pattern)
{
    std::memcpy(shift, other.shift, sizeof(shift));
}

MStringSearch& MStringSearch::operator=(MStringSearch const& other)
{
    if (this != &other)
    {
        caseSensitive = other.caseSensitive;
        pattern = other.pattern;
        std::memcpy(shift, other.shift, sizeof(shift));
    }
    return *this;
}

void MStringSearch::Initialize(MStringT<60> text, char sensitive)
{
    caseSensitive = sensitive;
    text.RemoveDiacritics();
    if (!caseSensitive)
        text.LowerCase();
    int n = text.GetLength();
    pattern.Clear();
    if (n > 0)
    {
        pattern.Allocate(n);
        for (int i = 0; i < n; ++i)
            pattern.GetData()[i] = uint8_t(text[i].GetWithoutDiacritics() & 0xFF);
    }
    for (auto& s : shift)
        s = n + 1;
    for (int i = 0; i < n; ++i)
        shift[pattern.GetData()[i]] = n - i;
}

namespace
{

struct ProcessBytes
{
    char16_t operator()(char c) const { return char16_t(uint8_t(c)); }
};
struct ProcessBytesLowerCase
{
    char16_t operator()(char c) const
    {
        uint8_t b = uint8_t(c);
        return (b >= 'A' && b <= 'Z') ? char16_t(b + 0x20) : char16_t(b);
    }
};

} // namespace

int MStringSearch::Search(MStringT<60> const& text, int start) const
{
    int n = text.GetLength();
    if (char const* bytes = text.GetLiteralText())
    {
        // Literal bytes from 0x80 up never match (pattern bytes are compared
        // as values 0 to 127 only).
        return caseSensitive ? SearchT(bytes, n, start, ProcessBytes())
                             : SearchT(bytes, n, start, ProcessBytesLowerCase());
    }
    MChar const* units = text.GetUnits();
    return caseSensitive ? SearchT(units, n, start, ProcessorRemoveDiacritics())
                         : SearchT(units, n, start, ProcessorRemoveDiacriticsLowerCase());
}

// ---------------------------------------------------------------------------
// Keyword filter

void MKeywordFilter::Initialize(MStringT<60> const& text)
{
    alternatives.Clear();
    MStringList pieces;
    text.SplitT(MStringT<60>::CutOffClassificators::SpecificCharacter{MChar(u'|')}, pieces, MStringT<60>());
    for (int i = 0; i < pieces.GetCount(); ++i)
    {
        MStringList terms;
        pieces[i].SplitT(MStringT<60>::CutOffClassificators::SpecificCharacter{MChar(u'&')}, terms, MStringT<60>());
        if (terms.IsEmpty())
            continue;
        auto* item = new Item();
        alternatives.Add(item);
        for (int k = 0; k < terms.GetCount(); ++k)
        {
            auto* search = new MStringSearch();
            item->terms.Add(search);
            search->Initialize(terms[k], 0);
        }
    }
}

bool MKeywordFilter::Is(MStringT<60> const& text) const
{
    if (alternatives.IsEmpty())
        return true;
    for (int i = 0; i < alternatives.GetCount(); ++i)
    {
        Item const& item = alternatives.ElementAt(i);
        bool all = true;
        for (int k = 0; k < item.terms.GetCount() && all; ++k)
            all = item.terms.ElementAt(k).Search(text, 0) >= 0;
        if (all)
            return true;
    }
    return false;
}

// ---------------------------------------------------------------------------
// String set

MStringSet::~MStringSet()
{
    for (int i = 0; i < blocks.GetCount(); ++i)
        std::free(blocks[i]);
}

const char* MStringSet::Add(MStringT<60> const& text)
{
    if (char const* literal = text.GetLiteralText())
        return literal;
    int n = text.GetLength();
    if (n >= BlockSize)
        throw MException("MStringSet failure");
    if (n + used + 1 > BlockSize)
    {
        auto* block = static_cast<char*>(std::malloc(BlockSize));
        if (!block)
            throw MException("MStringSet failure");
        try
        {
            blocks.Add(block);
        }
        catch (...)
        {
            std::free(block);
            throw;
        }
        used = 0;
    }
    char* out = blocks[blocks.GetCount() - 1] + used;
    for (int i = 0; i < n; ++i)
        out[i] = char(text[i].GetWithoutDiacritics() & 0xFF);
    out[n] = 0;
    used += n + 1;
    return out;
}
