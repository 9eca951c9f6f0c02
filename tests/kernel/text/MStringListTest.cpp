#include "text/MStringList.h"

#include "runtime/MException.h"
#include "text/MStringTestSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace
{

using S = MStringT<60>;

MStringList List(std::vector<const char*> const& texts)
{
    MStringList list;
    for (const char* t : texts)
        list.Add(S(t));
    return list;
}

std::vector<std::string> Texts(MStringList const& list)
{
    std::vector<std::string> out;
    for (int i = 0; i < list.GetCount(); ++i)
        out.push_back(Text(list[i]));
    return out;
}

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
    accented.Initialize("zzz", 0);
    EXPECT_EQ(copy.Search(S("cafe"), 0), 0);
}

TEST(StringSearch, MatchesANaiveSearchOnManyTexts)
{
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
        size_t ref = start <= int(text.size()) ? lower(text).find(lower(pattern), size_t(start)) : std::string::npos;
        int expected = ref == std::string::npos ? -1 : int(ref);
        MStringSearch search;
        search.Initialize(pattern.c_str(), 0);
        ASSERT_EQ(search.Search(S(text.c_str()), start), expected) << text << " / " << pattern;
    }
}

TEST(KeywordFilter, AlternativesAndTerms)
{
    struct Case
    {
        const char* filter;
        const char* text;
        bool passes;
    } cases[] = {
        {"bass&drum|piano", "Drum and bass kit", true},
        {"bass&drum|piano", "Grand Piano", true},
        {"bass&drum|piano", "Bass guitar", false},
        {"", "anything", true},
        {"a&&b", "ab", true},
        {"a&&b", "a", false},
        {"a|", "xa", true},
        {"a|", "x", false},
        {"|a", "x", false},
        {"a &b", "a b", true}, // blanks are part of terms
        {"a &b", "ab", false},
        {"&", "x", true}, // one alternative of two empty terms
        {"|", "x", true}, // no alternative at all
        {"caf\xC3\xA9", "x", false},
    };
    for (auto const& c : cases)
    {
        MKeywordFilter filter(c.filter);
        EXPECT_EQ(filter.Is(c.text), c.passes) << c.filter << " on " << c.text;
    }
    MKeywordFilter filter(S("reverb"));
    filter.Initialize(Wide(u"H\u00C4LL"));
    EXPECT_TRUE(filter.Is(S("Large hall")));
    EXPECT_FALSE(filter.Is(S("reverb")));
}

TEST(StringList, JoinsAndSorts)
{
    EXPECT_EQ(Text(List({"a", "b", "c"}).GetString(", ")), "a, b, c");
    EXPECT_EQ(Text(List({"a", "b", "c"}).GetString()), "abc");
    EXPECT_EQ(Text(List({}).GetString(", ")), "");
    EXPECT_EQ(Text(List({"only"}).GetString(", ")), "only");
    EXPECT_EQ(Text(List({"", ""}).GetString("-")), "-");

    MStringList names = List({"beta", "Alpha", "alpha", "Gamma"});
    names.MergeSort();
    EXPECT_EQ(Texts(names), (std::vector<std::string>{"Alpha", "alpha", "beta", "Gamma"}));
    MStringList sorted;
    for (const char* t : {"b", "D", "a", "c"})
        sorted.InsertSorted(S(t));
    EXPECT_EQ(Texts(sorted), (std::vector<std::string>{"a", "b", "c", "D"}));

    // Natural order: a number after white space compares by value; a number
    // inside a word compares unit by unit, so 'a10' sorts before 'a2'.
    MStringList items = List({"Item 10", "Item 9", "item 9", "a10", "a2", "a1"});
    items.SortAlphaNum();
    EXPECT_EQ(Texts(items), (std::vector<std::string>{"a1", "a10", "a2", "Item 9", "item 9", "Item 10"}));
}

TEST(StringList, WordSimilarityRows)
{
    struct Case
    {
        std::vector<const char*> a, b;
        int score;
    } cases[] = {
        {{"Low", "Cut"}, {"Low", "Cut", "Freq"}, 2147483646},
        {{}, {}, 2147483647},
        {{"Low", "Shelf"}, {"Lo", "Shelf", "Gain"}, 16386},
        {{"a", "b", "x"}, {"a", "b", "y", "z"}, 81920},
        {{"low"}, {"Low", "Cut"}, 16384},
        {{"x"}, {}, 2147483646},
        {{"Gain"}, {"Gate", "Mix"}, 2},
    };
    for (auto const& c : cases)
        EXPECT_EQ(List(c.a).GetSimilarity_Words(List(c.b)), c.score);
}

TEST(StringSet, StableCopiesInBlocks)
{
    MStringSet set;
    const char* literal = "Literal";
    EXPECT_EQ(set.Add(S(literal)), literal);
    EXPECT_EQ(set.GetBlockCount(), 0);

    const char* cafe = set.Add(Wide(u"Caf\u00E9"));
    EXPECT_STREQ(cafe, "Cafe");
    EXPECT_EQ(set.GetBlockCount(), 1);

    std::u16string big(4100, u'x');
    const char* first = set.Add(Wide(big));
    const char* second = set.Add(Wide(big));
    EXPECT_EQ(set.GetBlockCount(), 2); // 5 + 4101 fit, the next 4101 does not
    EXPECT_EQ(std::strlen(first), 4100u);
    EXPECT_EQ(std::strlen(second), 4100u);
    EXPECT_STREQ(cafe, "Cafe");

    EXPECT_EQ(std::strlen(set.Add(Wide(std::u16string(8191, u'y')))), 8191u);
    EXPECT_EQ(set.GetBlockCount(), 3);
    try
    {
        set.Add(Wide(std::u16string(8192, u'z')));
        ADD_FAILURE();
    }
    catch (MException const& e)
    {
        EXPECT_EQ(Text(e.GetMessage()), "MStringSet failure");
    }
    EXPECT_EQ(set.GetBlockCount(), 3);
    EXPECT_STREQ(cafe, "Cafe");
}

TEST(CharFilter, GroupsOfCharacters)
{
    struct Case
    {
        MCharFilter::Interface const& filter;
        const char16_t* good;
        const char16_t* bad;
        unsigned char mask;
    } cases[] = {
        {MCharFilter::All, u"aZ9 -+\u00E9_", u"", 0x17},
        {MCharFilter::AlphaStrict, u"azAZ09", u"\u00E9_ -", 3},
        {MCharFilter::Integer, u"0123456789-", u"+.,e ", 2},
        {MCharFilter::Float, u"09-,.", u"+e ", 6},
    };
    for (auto const& c : cases)
    {
        for (const char16_t* p = c.good; *p; ++p)
            EXPECT_TRUE(c.filter.IsGoodCharacter(MChar(*p))) << int(*p);
        for (const char16_t* p = c.bad; *p; ++p)
            EXPECT_FALSE(c.filter.IsGoodCharacter(MChar(*p))) << int(*p);
        EXPECT_EQ(c.filter.GetCharacterMask(), c.mask);
    }
}
