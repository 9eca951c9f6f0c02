/*
 * Checks a text search that ignores diacritics and, on request, case. A search object is first
 * given its pattern by Initialize; Search then looks through a text from a start index and returns
 * the index of the match or -1. Fixed rows cover the edge cases, and a comparison with
 * std::string::find covers many generated texts.
 */
#include "text/MStringSearch.h"

#include "text/MStringTestSupport.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
using S = MStringT<60>;
} // namespace

TEST(StringSearch, SundaySearchRows)
{
    struct Case
    {
        S text;
        const char* pattern;
        char caseSensitive;
        int start;
        int expected;
    } cases[] = {
        {S("abcabc"), "abc", 0, 1, 3},
        {S("abcabc"), "abc", 0, 4, -1},
        {S("abcabc"), "", 0, 6, 6},
        {S("abcabc"), "", 0, 7, -1},
        {S("ab"), "abc", 0, 0, -1},
        {Wide(u"CAF\u00C9 noir"), "Cafe", 0, 0, 0},
        {Wide(u"le caf\u00E9"), "Cafe", 0, 0, 3},
        {Wide(u"Caf\u00E9"), "Cafe", 1, 0, 0},
        {Wide(u"CAFE"), "Cafe", 1, 0, -1},
        {S("xxCAFE"), "cafe", 0, 0, 2}, // literal text, case folded
        {S("xxCAFE"), "cafe", 1, 0, -1},
        {Wide(u"\u00C9t\u00E9"), "\xC3\xA9", 0, 0, -1}, // 8-bit pattern bytes above 127 never match
        {Wide(u"a\u0416b"), "\x16", 0, 0, -1},          // a unit above 127 never matches its low byte
        {S("aXbXc"), "x", 0, -5, 1},
    };
    for (auto const& c : cases)
    {
        MStringSearch search;
        search.Initialize(c.pattern, c.caseSensitive);
        EXPECT_EQ(search.Search(c.text, c.start), c.expected) << c.pattern << " from " << c.start;
    }
    // The pattern itself loses its diacritics.
    MStringSearch accented;
    accented.Initialize(Wide(u"CAF\u00C9"), 0);
    EXPECT_EQ(accented.Search(S("un cafe"), 0), 3);
    // A copy searches on its own.
    MStringSearch copy(accented);
    // Giving the original a new pattern must leave the copy's pattern alone.
    accented.Initialize("zzz", 0);
    EXPECT_EQ(copy.Search(S("cafe"), 0), 0);
}

TEST(StringSearch, MatchesANaiveSearchOnManyTexts)
{
    // Few letters, in both cases, make matches and near misses frequent. The fixed seed repeats
    // the same texts in each run.
    const char* alphabet = "abAB ";
    uint32_t seed = 12345;
    auto next = [&]
    {
        seed = seed * 1103515245u + 12345u;
        return (seed >> 16) & 0x7FFF;
    };
    for (int round = 0; round < 2000; ++round)
    {
        std::string text, pattern;
        for (int i = int(next() % 12); i > 0; --i)
            text.push_back(alphabet[next() % 5]);
        for (int i = int(next() % 4) + 1; i > 0; --i)
            pattern.push_back(alphabet[next() % 5]);
        int start = int(next() % 5);
        // Naive case-insensitive reference.
        auto lower = [](std::string s)
        {
            for (char& c : s)
                if (c >= 'A' && c <= 'Z')
                    c = char(c + 32);
            return s;
        };
        // The start can lie past the end of a short text, where the expected result is -1.
        size_t ref = start <= int(text.size()) ? lower(text).find(lower(pattern), size_t(start)) : std::string::npos;
        int expected = ref == std::string::npos ? -1 : int(ref);
        MStringSearch search;
        search.Initialize(pattern.c_str(), 0);
        ASSERT_EQ(search.Search(S(text.c_str()), start), expected) << text << " / " << pattern;
    }
}
