#include "text/MCharFilter.h"

#include <gtest/gtest.h>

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
