#include "containers/MSet.h"

#include <gtest/gtest.h>

// Value n is bit n of the byte, in both byte types; the byte goes in and
// comes back unchanged, bit 7 included.
TEST(Set, ValueNIsBitNOfTheByte)
{
    constexpr MSet<char> flags(char(8 | 16));
    static_assert(flags.Contains(3) && flags.Contains(4) && !flags.Contains(0));
    EXPECT_EQ(MSet<unsigned char>::Of({1, 2}).GetBits(), 6);
    MSet<char> const top(static_cast<char>(0x80));
    EXPECT_TRUE(top.Contains(7));
    EXPECT_EQ(static_cast<unsigned char>(top.GetBits()), 0x80);
    EXPECT_TRUE(MSet<unsigned char>().IsEmpty());
}

TEST(Set, IncludeAndExcludeTouchOneValueAndIgnoreValuesOutsideTheByte)
{
    MSet<unsigned char> set;
    set.Include(0).Include(7).Include(8).Include(-1);
    EXPECT_EQ(set.GetBits(), 0x81);
    EXPECT_FALSE(set.Contains(8));
    EXPECT_FALSE(set.Contains(-1));
    set.Exclude(7).Exclude(9);
    EXPECT_EQ(set, MSet<unsigned char>(1));
    EXPECT_EQ(MSet<char>::Of({0, 8}), MSet<char>(1));
}
