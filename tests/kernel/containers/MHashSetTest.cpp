/*
 * Checks that MHashSet keeps values in a fixed number of slots of its own: Add returns a key's
 * slot, existing or new, and null when other keys fill them.
 */
#include "containers/MHashSet.h"

#include <gtest/gtest.h>

#include <string>

TEST(HashSet, ValuesLiveInTheirSlots)
{
    MHashSet<std::string, 64> set;
    EXPECT_EQ(set.Get(7), nullptr);
    *set.Add(7) = "seven";
    *set.Add(71) = "seventy-one";
    EXPECT_EQ(*set.Get(7), "seven");
    EXPECT_EQ(set.Add(7), set.Get(7));
    EXPECT_EQ(*set.Get(71), "seventy-one");
    EXPECT_EQ(set.Get(-1), nullptr);
    MHashSet<int, 4> small;
    for (int k = 0; k < 4; ++k)
        *small.Add(k * 4) = k; // all start at slot 0
    EXPECT_EQ(small.Add(99), nullptr);
    for (int k = 0; k < 4; ++k)
        EXPECT_EQ(*small.Get(k * 4), k);
}
