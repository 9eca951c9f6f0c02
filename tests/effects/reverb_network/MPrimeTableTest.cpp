#include <gtest/gtest.h>

#include "reverb_network/MPrimeTable.h"

namespace
{
bool IsPrime(int n)
{
    if (n < 2)
        return false;
    for (int d = 2; d * d <= n; ++d)
        if (n % d == 0)
            return false;
    return true;
}

TEST(MPrimeTable, HoldsTheFirstTenThousandPrimesInOrder)
{
    ASSERT_EQ(MPrimeTable::Count, 10000);
    EXPECT_EQ(MPrimeTable::Values[0], 2);
    EXPECT_EQ(MPrimeTable::Values[1228], 9973);
    EXPECT_EQ(MPrimeTable::Values[1229], 10007);
    EXPECT_EQ(MPrimeTable::Values[9999], 104729);
    // Every number up to the last entry is in the table exactly when it is
    // prime, so nothing is missing and nothing is extra.
    int next = 0;
    for (int n = 2; n <= 104729; ++n)
        if (IsPrime(n))
        {
            ASSERT_LT(next, MPrimeTable::Count);
            ASSERT_EQ(MPrimeTable::Values[next], n);
            ++next;
        }
    EXPECT_EQ(next, MPrimeTable::Count);
}
} // namespace
