#include "values/MOrder12.h"

#include "threads/MSynchronizer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <vector>

// This file's helpers, apart from its neighbours' in a unity build.
namespace MOrder12TestFile
{
namespace
{

// Copies just the first Count slots, so whatever lies in the slots past them never affects a
// comparison.
std::vector<int> PositionsOf(MOrder12 const& order)
{
    return std::vector<int>(order.Positions, order.Positions + order.Count);
}

// Takes at most twelve positions: SetCount limits Count, but the copy writes every element given.
MOrder12 WithPositions(std::vector<int> const& positions)
{
    MOrder12 order;
    order.SetCount(int(positions.size()));
    std::copy(positions.begin(), positions.end(), order.Positions);
    order.UpdateOrder();
    return order;
}

// Gives 1 for 0 and 1. The largest argument an int result can hold is 12 (479001600).
int Factorial(int n)
{
    int f = 1;
    for (int k = 2; k <= n; ++k)
        f *= k;
    return f;
}

// A lock that counts how deep it is held and checks that every exit
// matches an exclusive enter.
class CountingLock : public MSynchronizer
{
public:
    bool Enter(bool, int mode, bool) override
    {
        EXPECT_EQ(mode, 1);
        ++enters;
        ++depth;
        // Depth falls back on exit, so the peak is kept apart to show nested holds afterwards.
        deepest = std::max(deepest, depth);
        return true;
    }
    void Exit(int mode) override
    {
        EXPECT_EQ(mode, 1);
        --depth;
    }
    int enters = 0;
    int depth = 0;
    int deepest = 0;
};

} // namespace

TEST(Order12, TheWorkedOrdersAndNumbersGoBothWays)
{
    // The numbers fit a count, for each position, of the smaller ones after it, with the first
    // place weighing least. For {2, 0, 3, 1} the counts are 2, 0, 1 and the weights 1, 4, 12,
    // giving 2 + 0 + 12 = 14.
    struct Case
    {
        std::vector<int> positions;
        int number;
    } const cases[] = {
        {{2, 0, 3, 1}, 14}, {{1, 0, 2}, 1},     {{2, 1, 0}, 5},
        {{0, 1, 2, 3}, 0},  {{3, 2, 1, 0}, 23}, {{11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1, 0}, MOrder12::MaxNumber},
    };
    for (Case const& c : cases)
    {
        EXPECT_EQ(WithPositions(c.positions).Number, c.number);
        MOrder12 order;
        order.SetCount(int(c.positions.size()));
        order.Number = c.number;
        order.UpdateIndices();
        EXPECT_EQ(PositionsOf(order), c.positions) << c.number;
    }
}

TEST(Order12, SetCountGivesTheIdentityAndNumberZero)
{
    MOrder12 order = WithPositions({2, 0, 3, 1});
    order.SetCount(5);
    EXPECT_EQ(PositionsOf(order), (std::vector<int>{0, 1, 2, 3, 4}));
    EXPECT_EQ(order.Number, 0);
    order.SetCount(40);
    EXPECT_EQ(order.Count, 12) << "twelve positions at most";
    order.SetCount(-1);
    EXPECT_EQ(order.Count, 0);
}

TEST(Order12, MoveShiftsTheItemsBetweenAndRecomputesTheNumber)
{
    MOrder12 order;
    order.SetCount(4);
    // Item 0 is taken out and 1 and 2 move one place left. The counts become 1, 1, 0, so the
    // number is 1 + 4 = 5.
    EXPECT_TRUE(order.Move(0, 2));
    EXPECT_EQ(PositionsOf(order), (std::vector<int>{1, 2, 0, 3}));
    EXPECT_EQ(order.Number, 5);
    // Back to the identity, so the second move doesn't build on the first.
    order.SetCount(4);
    EXPECT_TRUE(order.Move(3, 1));
    EXPECT_EQ(PositionsOf(order), (std::vector<int>{0, 3, 1, 2}));
    EXPECT_EQ(order.Number, 8);
}

TEST(Order12, MoveRefusesPositionsOutsideTheCount)
{
    MOrder12 order;
    order.SetCount(12);
    for (auto [from, to] : {std::pair{0, 12}, {12, 0}, {-1, 3}, {3, -1}})
    {
        EXPECT_FALSE(order.Move(from, to)) << from << " " << to;
        EXPECT_EQ(order.Number, 0);
    }
    order.SetCount(3);
    EXPECT_FALSE(order.Move(0, 3)) << "the count bounds it, not the twelve slots";
}

TEST(Order12, RatioOneIsTheReversedOrderForEveryCount)
{
    for (int n = 1; n <= 12; ++n)
    {
        MOrder12 order;
        order.SetCount(n);
        order.Number = MOrder12::NumberFromRatio(1.0);
        order.UpdateIndices();
        for (int p = 0; p < n; ++p)
            EXPECT_EQ(order.Positions[p], n - 1 - p) << n;
        // Number was set beyond n! - 1 for the smaller counts; recomputing it from the positions
        // brings it into range, for example 5 for three items.
        order.UpdateOrder();
        EXPECT_EQ(order.Number, Factorial(n) - 1) << "479001599 acts as N! - 1";
    }
}

TEST(Order12, EveryNumberIsOnePermutationUpToSevenItems)
{
    for (int n = 1; n <= 7; ++n)
    {
        std::set<std::vector<int>> seen;
        MOrder12 order;
        order.SetCount(n);
        for (int number = 0; number < Factorial(n); ++number)
        {
            order.Number = number;
            order.UpdateIndices();
            std::vector<int> positions = PositionsOf(order);
            order.UpdateOrder();
            ASSERT_EQ(order.Number, number) << n;
            // Inserted before the sort below, which would turn every order into the identity. A
            // full set of n! entries then proves that no two numbers share an order.
            seen.insert(positions);
            std::sort(positions.begin(), positions.end());
            for (int p = 0; p < n; ++p)
                ASSERT_EQ(positions[p], p) << "a permutation";
        }
        EXPECT_EQ(int(seen.size()), Factorial(n));
    }
}

TEST(Order12, NumbersRoundTripThroughADoubleRatioButAFloatOnlyUpToTenItems)
{
    // Every twelve-item number, sampled, through the double ratio.
    MOrder12 order;
    order.SetCount(12);
    for (int number = 0; number <= MOrder12::MaxNumber; number += 997)
    {
        order.Number = MOrder12::NumberFromRatio(MOrder12::RatioFromNumber(number));
        ASSERT_EQ(order.Number, number);
        order.UpdateIndices();
        order.UpdateOrder();
        ASSERT_EQ(order.Number, number);
    }
    // The steps of 997 end 925 short of MaxNumber, so the last number needs its own check.
    EXPECT_EQ(MOrder12::NumberFromRatio(MOrder12::RatioFromNumber(MOrder12::MaxNumber)), MOrder12::MaxNumber);
    // Every number of ten items (below 10! the ratio stays under 1/32,
    // where a float still resolves one step).
    for (int number = 0; number < Factorial(10); ++number)
    {
        float const ratio = float(MOrder12::RatioFromNumber(number));
        ASSERT_EQ(MOrder12::NumberFromRatio(ratio), number);
    }
    // Near one half, neighbouring floats lie about 14 to 28 numbers apart, so most of these 64
    // numbers cannot come back.
    int lost = 0;
    for (int number = MOrder12::MaxNumber / 2; number < MOrder12::MaxNumber / 2 + 64; ++number)
        lost += MOrder12::NumberFromRatio(float(MOrder12::RatioFromNumber(number))) != number;
    EXPECT_GT(lost, 0) << "twelve items need the double ratio";
}

TEST(Order12, RatiosOutsideTheRangeAreClamped)
{
    EXPECT_EQ(MOrder12::NumberFromRatio(-0.5), 0);
    EXPECT_EQ(MOrder12::NumberFromRatio(2.0), MOrder12::MaxNumber);
    // NaN fails every ordered comparison, so a plain range clamp could let it through.
    EXPECT_EQ(MOrder12::NumberFromRatio(std::nan("")), 0);
    EXPECT_EQ(MOrder12::RatioFromNumber(-3), 0.0);
    MOrder12 order;
    order.SetCount(4);
    order.Number = -5;
    order.UpdateIndices();
    EXPECT_EQ(PositionsOf(order), (std::vector<int>{0, 1, 2, 3})) << "a negative number acts as 0";
}

TEST(Order12, EveryOperationHoldsTheSynchronizer)
{
    CountingLock lock;
    MOrder12 order;
    order.Synchronizer = &lock;
    order.SetCount(4);
    // Holds nest, so a synchronizer used here must let its holder enter again.
    EXPECT_EQ(lock.deepest, 2) << "SetCount recomputes under its own hold";
    int before = lock.enters;
    order.Move(0, 2);
    EXPECT_EQ(lock.enters, before + 2);
    before = lock.enters;
    order.UpdateIndices();
    order.UpdateOrder();
    EXPECT_EQ(lock.enters, before + 2);
    before = lock.enters;
    EXPECT_FALSE(order.Move(0, 9));
    EXPECT_EQ(lock.enters, before + 1) << "a refused move holds it too";
    EXPECT_EQ(lock.depth, 0);
}

} // namespace MOrder12TestFile
