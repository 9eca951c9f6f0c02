// The wide builds of the oscillator table reads against the portable build,
// on guard-filled tables of 8195 entries that repeat the cycle (periodic) or
// do not, and their worked values through every build's own name.

#include "kernels/MOscillatorKernels.h"

#include "kernels/wide/WideTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <random>
#include <string>
#include <vector>

// Named, so that the file-local names stay apart from a unity batch's other files.
namespace WideOscillatorTestFile
{
namespace
{
struct Reads
{
#define DRIFT_WIDE_OSC_MEMBER(name, result, parameters, arguments) result(*name) parameters = nullptr;
    DRIFT_OSCILLATOR_KERNELS(DRIFT_WIDE_OSC_MEMBER)
#undef DRIFT_WIDE_OSC_MEMBER
};

Reads ReadsOf(WideBuild build)
{
    Reads k;
#define DRIFT_WIDE_OSC_SET(name, result, parameters, arguments)                                                        \
    k.name = build == WideBuild::Portable ? &name##_Default : build == WideBuild::AVX2 ? &name##_AVX2 : &name##_AVX512;
    DRIFT_OSCILLATOR_KERNELS(DRIFT_WIDE_OSC_SET)
#undef DRIFT_WIDE_OSC_SET
    return k;
}

// A table of 8192 points with its guards: t[-1], t[8192], t[8193] repeat the
// cycle when periodic and are far from it otherwise.
struct Table
{
    std::vector<float> data = std::vector<float>(8195);
    MOscillatorInterpolator interpolator;

    Table(bool periodic, unsigned seed)
    {
        std::mt19937 random(seed);
        float* t = data.data() + 1;
        for (int k = 0; k < 8192; ++k)
            t[k] = std::sin(6.2831855f * static_cast<float>(k) / 8192.0f) +
                   std::uniform_real_distribution<float>(-0.25f, 0.25f)(random);
        t[-1] = periodic ? t[8191] : 5.0f;
        t[8192] = periodic ? t[0] : -7.0f;
        t[8193] = periodic ? t[1] : 11.0f;
        interpolator.table = t;
    }
};

std::uint32_t Bits(float x)
{
    std::uint32_t b;
    std::memcpy(&b, &x, sizeof b);
    return b;
}

std::uint64_t Bits(double x)
{
    std::uint64_t b;
    std::memcpy(&b, &x, sizeof b);
    return b;
}

// Positions at the switch points (table points, halfway, the wrap, the
// guards' neighbours, one cycle and beyond, NaN and infinities, the valid
// bound and beyond), then seeded ones.
std::vector<float> Positions(unsigned seed)
{
    std::vector<float> p = {0.0f,
                            0.5f,
                            1.0f,
                            -0.25f,
                            1.25f,
                            1.75f,
                            8191.0f / 8192.0f,
                            8191.5f / 8192.0f,
                            0.5f / 8192.0f,
                            1.0f / 8192.0f,
                            8190.5f / 8192.0f,
                            NAN,
                            INFINITY,
                            -INFINITY,
                            1e30f,
                            262144.0f,
                            262143.99f,
                            -0.0f,
                            1e-45f,
                            3.0f};
    std::mt19937 random(seed);
    for (int i = 0; i < 60; ++i)
        p.push_back(std::uniform_real_distribution<float>(0.0f, 4.0f)(random));
    return p;
}

class WideOscillator : public testing::TestWithParam<WideBuild>
{
protected:
    void SetUp() override
    {
        const std::string reason = WideBuildUnavailable(GetParam());
        if (!reason.empty())
            GTEST_SKIP() << reason;
        wide = ReadsOf(GetParam());
        portable = ReadsOf(WideBuild::Portable);
    }
    Reads wide, portable;
};

class WideOscillatorWorked : public testing::TestWithParam<WideBuild>
{
protected:
    void SetUp() override
    {
        if (GetParam() != WideBuild::Portable)
        {
            const std::string reason = WideBuildUnavailable(GetParam());
            if (!reason.empty())
                GTEST_SKIP() << reason;
        }
        k = ReadsOf(GetParam());
    }
    Reads k;
};

const int counts[] = {0, 1, 3, 4, 5, 7, 8, 9, 12, 15, 16, 19, 80};
} // namespace

// Both reads at every position and split (blocks of 8 and 4, a tail of 0 to
// 3, every start offset) give the portable build's bits: the same
// operations, the same wrapped indices in the blocks and guards in the tail.
TEST_P(WideOscillator, PositionReadsGiveThePortableBits)
{
    for (bool periodic : {true, false})
    {
        const Table table(periodic, 3);
        const std::vector<float> positions = Positions(periodic ? 1 : 2);
        for (int count : counts)
            for (int offset : {0, 1, 5, 13})
            {
                if (offset + count > static_cast<int>(positions.size()))
                    continue;
                for (bool cubic : {false, true})
                {
                    auto read = cubic ? wide.MOsc_GetFrom01CubicByIndices : wide.MOsc_GetFrom01ByIndices;
                    auto reference = cubic ? portable.MOsc_GetFrom01CubicByIndices : portable.MOsc_GetFrom01ByIndices;
                    std::vector<float> a(count + 1, 42.0f), b(count + 1, 42.0f);
                    read(table.interpolator, a.data(), positions.data() + offset, count);
                    reference(table.interpolator, b.data(), positions.data() + offset, count);
                    for (int i = 0; i <= count; ++i)
                        ASSERT_EQ(Bits(a[i]), Bits(b[i]))
                            << "cubic " << cubic << " periodic " << periodic << " count " << count << " offset "
                            << offset << " element " << i << ": " << a[i] << " against " << b[i];
                    // In place.
                    std::vector<float> in(positions.begin() + offset, positions.begin() + offset + count);
                    read(table.interpolator, in.data(), in.data(), count);
                    for (int i = 0; i < count; ++i)
                        ASSERT_EQ(Bits(in[i]), Bits(b[i])) << "in place, cubic " << cubic << " element " << i;
                }
            }
    }
}

// The phase reads and the positions along the 32-bit accumulator: the
// portable build's bits and returned phase, for start phases and steps at
// the wrap, negative, beyond a cycle and NaN.
TEST_P(WideOscillator, PhaseReadsAndPositionsGiveThePortableBits)
{
    const double phases[] = {0.0, 0.5, 1.0, -0.25, 0.999, 8190.5 / 8192.0, 3.75, NAN};
    const double steps[] = {1.0 / 8192.0, 0.0123, 1.25, -0.3, 0.7, 0.0, 0.5, NAN};
    for (bool periodic : {true, false})
    {
        const Table table(periodic, 4);
        for (double phase : phases)
            for (double step : steps)
                for (int count : counts)
                {
                    std::vector<float> a(count + 1, 42.0f), b(count + 1, 42.0f);
                    const auto same = [&](double ra, double rb, const char* what)
                    {
                        ASSERT_EQ(Bits(ra), Bits(rb)) << what << " phase " << phase << " step " << step;
                        for (int i = 0; i <= count; ++i)
                            ASSERT_EQ(Bits(a[i]), Bits(b[i])) << what << " phase " << phase << " step " << step
                                                              << " count " << count << " element " << i;
                    };
                    same(wide.MOsc_GetFrom01(table.interpolator, a.data(), phase, step, count),
                         portable.MOsc_GetFrom01(table.interpolator, b.data(), phase, step, count), "linear");
                    same(wide.MOsc_GetFrom01Cubic(table.interpolator, a.data(), phase, step, count),
                         portable.MOsc_GetFrom01Cubic(table.interpolator, b.data(), phase, step, count), "cubic");
                    same(wide.MOsc_GeneratePositions(a.data(), phase, step, count),
                         portable.MOsc_GeneratePositions(b.data(), phase, step, count), "positions");
                }
    }
}

// Reads modulo one cycle, exact at table points; the cubic read halfway is
// (9 t0 + 9 t1 - t[-1] - t2) / 16 with t[-1] the wrapped t8191 in a block
// and the guard in the tail.
TEST_P(WideOscillatorWorked, ReadsAtTablePointsAndHalfway)
{
    const Table table(false, 9);
    const float* t = table.interpolator.table;
    // Eight positions: one 8-lane block, or with four more a 4-lane block and a tail of 3 after it.
    const float same[] = {1.0f, 0.25f, -0.25f, 1.25f, 3.0f / 8192.0f, 0.5f, 2.75f, 4097.0f / 8192.0f};
    const int index[] = {0, 2048, 6144, 2048, 3, 4096, 6144, 4097};
    for (int count : {8, 15})
    {
        std::vector<float> positions(same, same + 8);
        positions.resize(static_cast<std::size_t>(count), 0.5f / 8192.0f);
        std::vector<float> linear(count), cubic(count);
        k.MOsc_GetFrom01ByIndices(table.interpolator, linear.data(), positions.data(), count);
        k.MOsc_GetFrom01CubicByIndices(table.interpolator, cubic.data(), positions.data(), count);
        for (int i = 0; i < 8; ++i)
        {
            EXPECT_EQ(linear[i], t[index[i]]) << i;
            EXPECT_EQ(cubic[i], t[index[i]]) << i;
        }
        for (int i = 8; i < count; ++i)
        {
            // Elements 8 .. 11 are the 4-lane block (t8191 below t0), 12 .. 14 the tail (the guard t[-1]).
            const float below = i < 12 ? t[8191] : t[-1];
            EXPECT_NEAR(cubic[i], (9.0f * t[0] + 9.0f * t[1] - below - t[2]) / 16.0f, 1e-6f) << i;
            EXPECT_NEAR(linear[i], 0.5f * (t[0] + t[1]), 1e-6f) << i;
        }
    }
}

// Along the phase: the positions 0.25, 0.75, 0.25 and the returned 0.75;
// a count of 7 (a group of four and a tail of three) against 8 (one block)
// at the end of the cycle, where the cubic block wraps to t[0] and the tail
// reads the guards (the linear read takes t[8192] at index 8191 in every
// split); the returned phase is the accumulator after the last element.
TEST_P(WideOscillatorWorked, PhaseRampsAndTheCountSplit)
{
    std::vector<float> positions(3);
    EXPECT_EQ(k.MOsc_GeneratePositions(positions.data(), 0.25, 0.5, 3), 0.75);
    EXPECT_EQ(positions, (std::vector<float>{0.25f, 0.75f, 0.25f}));
    EXPECT_EQ(k.MOsc_GeneratePositions(positions.data(), -0.75, 1.5, 0), 0.25);
    // The end phase 4294967292 rounds up to 2^32 in float: 1.0 comes back.
    std::vector<float> quarters(4);
    EXPECT_EQ(k.MOsc_GeneratePositions(quarters.data(), 0.0, 0.25, 4), 1.0);
    EXPECT_EQ(quarters, (std::vector<float>{0.0f, 0.25f, 0.5f, 0.75f}));
    // Start 1 is start 0; a whole increment keeps the phase still.
    std::vector<float> still(9);
    EXPECT_EQ(k.MOsc_GeneratePositions(still.data(), 1.0, 1.0, 9), 0.0);
    EXPECT_EQ(still, std::vector<float>(9, 0.0f));
    EXPECT_EQ(k.MOsc_GeneratePositions(still.data(), 2.5, -3.0, 9), 0.5);
    EXPECT_EQ(still, std::vector<float>(9, 0.5f));
    // A NaN phase and step convert to the indefinite integer, whose low 32 bits are 0: entry 0.
    EXPECT_EQ(k.MOsc_GeneratePositions(still.data(), NAN, NAN, 9), 0.0);
    EXPECT_EQ(still, std::vector<float>(9, 0.0f));

    const Table table(false, 5);
    const float* t = table.interpolator.table;
    // Elements 0 .. 7 at table points 8188 .. 8191, 0 .. 3 (a whole step of 1 / 8192 each).
    const double start = 8188.0 / 8192.0, step = 1.0 / 8192.0;
    for (int count : {7, 8})
    {
        std::vector<float> linear(count), cubic(count);
        std::vector<float> lost(count);
        EXPECT_EQ(k.MOsc_GetFrom01(table.interpolator, lost.data(), NAN, NAN, count), 0.0);
        EXPECT_EQ(lost, std::vector<float>(static_cast<std::size_t>(count), t[0]));
        EXPECT_EQ(k.MOsc_GetFrom01Cubic(table.interpolator, lost.data(), NAN, INFINITY, count), 0.0);
        EXPECT_EQ(lost, std::vector<float>(static_cast<std::size_t>(count), t[0]));
        const double end = k.MOsc_GetFrom01(table.interpolator, linear.data(), start, step, count);
        EXPECT_EQ(k.MOsc_GetFrom01Cubic(table.interpolator, cubic.data(), start, step, count), end);
        const std::uint32_t a = static_cast<std::uint32_t>(start * 4294967295.0) +
                                static_cast<std::uint32_t>(count) * static_cast<std::uint32_t>(step * 4294967295.0);
        EXPECT_EQ(end, static_cast<double>(a) * (1.0 / 4294967295.0)) << count;
        for (int i = 0; i < count; ++i)
        {
            // Element i sits (i + 1) / 2^19 of a point below point 8188 + i (the 2^32 - 1 scale):
            // index 8187 + i, fraction just below 1, so it reads about the next point.
            const int point = (8188 + i) & 8191;
            EXPECT_NEAR(linear[i], i == 4 ? t[8192] : t[point], 2e-3f) << count << " " << i;
            EXPECT_NEAR(cubic[i], i == 4 && count == 7 ? t[8192] : t[point], 2e-3f) << count << " " << i;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Builds, WideOscillator, testing::Values(WideBuild::AVX2, WideBuild::AVX512),
                         [](const testing::TestParamInfo<WideBuild>& info)
                         { return std::string(WideBuildName(info.param)); });
INSTANTIATE_TEST_SUITE_P(Builds, WideOscillatorWorked,
                         testing::Values(WideBuild::Portable, WideBuild::AVX2, WideBuild::AVX512),
                         [](const testing::TestParamInfo<WideBuild>& info)
                         { return std::string(WideBuildName(info.param)); });
} // namespace WideOscillatorTestFile
