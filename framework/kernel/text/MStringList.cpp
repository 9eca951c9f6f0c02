/*
 * Joins the strings of a list, supplies two orderings for them and scores how alike two word lists
 * are. The comparators and the score rest on MStringCompare, while joining measures first and then
 * fills one buffer.
 */
#include "text/MStringList.h"

#include "text/MStringCompare.h"

#include <climits>
#include <cstdlib>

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
    // Summed in 64 bits, since the joined length can pass the int range. "a" and "b" with ", "
    // give 2 + 1 + 1 = 4.
    long long total = (long long)separator.GetLength() * (n - 1);
    for (int i = 0; i < n; ++i)
        total += ElementAt(i).GetLength();
    MStringT<60> result;
    if (total == 0)
        return result;
    // A longer result is cut off: put stops at total, which keeps its writes within the requested
    // size.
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
    // Repeated words each count, so m can exceed b: "a", "a" against "a" gives m = 2.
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
    // One list is fully covered, which scores near INT_MAX: equal lists give INT_MAX itself, and
    // otherwise the larger difference from m is taken off.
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
                // Different words still add the length of their common beginning: "form" and
                // "fort" add 3.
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
            // The square favours unbroken runs: two matching words in a row add 65536, two
            // separate ones 32768 together.
            sum += 16384u * uint32_t(r) * uint32_t(r);
            j += r;
        }
    }
    return int(sum);
}
