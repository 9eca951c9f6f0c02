/*
 * Checks a text filter in which | separates alternatives and & separates terms that must all
 * occur, in any order and any letter case.
 */
#include "text/MKeywordFilter.h"

#include "text/MStringTestSupport.h"

#include <gtest/gtest.h>

namespace
{
using S = MStringT<60>;
} // namespace

TEST(KeywordFilter, AlternativesAndTerms)
{
    // Terms match anywhere in the text. An empty term matches everything, so a&&b acts like a&b,
    // but an empty alternative beside a real one is ignored: a| doesn't pass x.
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
    // Initialize replaces the earlier filter instead of adding to it. Case and diacritics are
    // ignored, so the term finds hall.
    filter.Initialize(Wide(u"H\u00C4LL"));
    EXPECT_TRUE(filter.Is(S("Large hall")));
    EXPECT_FALSE(filter.Is(S("reverb")));
}
