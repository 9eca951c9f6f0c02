#include "kernels/MVectorize.h"

#include <gtest/gtest.h>

#include <vector>

using MSimd::MFloat4;

namespace
{
// Marks which operation produced each output: the four-lane one adds 1000,
// the single-element one 2000.
struct MarkingProcessor
{
    MFloat4 Process4(MFloat4 x) const { return x + 1000.0f; }
    float Process1(float x) const { return x + 2000.0f; }
};

// out + in1 * in2, marked the same way.
struct MarkingTwoSourceProcessor
{
    MFloat4 Process4(MFloat4 out, MFloat4 a, MFloat4 b) const { return out + a * b + 1000.0f; }
    float Process1(float out, float a, float b) const { return out + a * b + 2000.0f; }
};

// index + fraction of each fixed-point item, marked.
struct MarkingItemProcessor
{
    static float Value(std::int64_t item)
    {
        return static_cast<float>(MFixedPointIndex(item)) + static_cast<float>(MFixedPointFraction(item)) * 0x1p-32f;
    }
    MFloat4 Process4(const std::int64_t* items) const
    {
        return MFloat4::Lanes(Value(items[0]), Value(items[1]), Value(items[2]), Value(items[3])) + 1000.0f;
    }
    float Process1(std::int64_t item) const { return Value(item) + 2000.0f; }
};

constexpr float untouched = -1.0f;
} // namespace

// Full groups of four go through the four-lane operation, the rest through
// the single-element one, and nothing past the count is written.
TEST(Vectorize, OneToOneSplitsIntoGroupsOfFourAndATail)
{
    const float in[12] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11};
    for (int count : {-2, 0, 1, 3, 4, 5, 7, 8})
    {
        std::vector<float> out(12, untouched);
        MVectorize1to1(MarkingProcessor{}, out.data(), in, count);
        const int vector = count > 0 ? count / 4 * 4 : 0;
        for (int i = 0; i < 12; ++i)
        {
            const float expected = i < vector ? in[i] + 1000.0f : i < count ? in[i] + 2000.0f : untouched;
            EXPECT_EQ(out[i], expected) << "count " << count << " element " << i;
        }
    }
}

TEST(Vectorize, OneToOneWorksInPlace)
{
    std::vector<float> v = {1, 2, 3, 4, 5};
    MVectorize1to1(MarkingProcessor{}, v.data(), v.data(), 5);
    EXPECT_EQ(v, (std::vector<float>{1001, 1002, 1003, 1004, 2005}));
}

TEST(Vectorize, TwoSourcesReadTheSecondByShiftedIndex)
{
    const float ones[9] = {1, 1, 1, 1, 1, 1, 1, 1, 1};
    float second[16];
    for (int k = 0; k < 16; ++k)
        second[k] = static_cast<float>(k);
    struct Row
    {
        int start, shift;
        int (*index)(int i);
    };
    const Row rows[] = {
        {0, 30,
         [](int)
         {
             return 0;
         }}, // one value for the whole block
        {5, 0,
         [](int i)
         {
             return 5 + i;
         }}, // one value per element
        {3, 1,
         [](int i)
         {
             return (3 + i) >> 1;
         }}, // every value twice
        {5, 32,
         [](int i)
         {
             return 5 + i;
         }}, // shift 32 is shift 0
    };
    for (const Row& row : rows)
    {
        std::vector<float> out(10, 0.5f);
        MVectorize2Sto1(MarkingTwoSourceProcessor{}, out.data(), ones, second, row.start, row.shift, 9);
        for (int i = 0; i < 9; ++i)
            EXPECT_EQ(out[i], 0.5f + second[row.index(i)] + (i < 8 ? 1000.0f : 2000.0f))
                << "shift " << row.shift << " element " << i;
        EXPECT_EQ(out[9], 0.5f);
    }
}

// An item is a 32.32 fixed-point value: floor in the high half, the
// fraction in the low half, also for negative positions.
TEST(Vectorize, ManualItemsCarryIndexAndFraction)
{
    const std::int64_t items[5] = {0, 3ll << 31, -(3ll << 31), 5ll << 32, (7ll << 32) + (1ll << 30)};
    std::vector<float> out(6, untouched);
    MVectorizeManualto1(MarkingItemProcessor{}, out.data(), items, 5);
    EXPECT_EQ(out, (std::vector<float>{1000.0f, 1001.5f, 998.5f, 1005.0f, 2007.25f, untouched}));
    EXPECT_EQ(MFixedPointIndex(-(3ll << 31)), -2);
    EXPECT_EQ(MFixedPointFraction(-(3ll << 31)), 1u << 31);
}
