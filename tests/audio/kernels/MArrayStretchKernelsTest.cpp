#include "kernels/MArrayStretchKernels.h"

#include "kernels/KernelGolden.h"
#include "kernels/KernelTables.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstdlib>
#include <new>
#include <vector>

// Array allocations of the whole test program are counted, so that a test
// can see whether a kernel call took heap memory.
namespace
{
std::atomic<long> arrayAllocations{0};
std::atomic<long> arrayReleases{0};
} // namespace

void* operator new[](std::size_t size)
{
    ++arrayAllocations;
    if (void* p = std::malloc(size ? size : 1))
        return p;
    throw std::bad_alloc();
}
void operator delete[](void* p) noexcept
{
    if (p)
        ++arrayReleases;
    std::free(p);
}
void operator delete[](void* p, std::size_t) noexcept
{
    operator delete[](p);
}

const KernelRunners& ArrayStretchKernelRunners()
{
    static const KernelRunners runners = {
        {"MArray_CopyIncreasingMaxCntInt64_Int64",
         [](KernelCall& c)
         {
             int written = -99;
             MArray_CopyIncreasingMaxCntInt64_Int64Ptr(c.I("d"), c.N(), c.Integer("start"), c.Integer("step"),
                                                       c.Integer("maximum"), written);
             if (c.N() > 0)
                 *c.I("written") = written;
         }},
        {"MArrayStretch_CubicFast",
         [](KernelCall& c)
         {
             // The fixture's source starts with the element before index 0.
             MArrayStretch_CubicFastPtr(c.F("d"), c.N(), c.F("s") + 1, c.Int("sourceCount"), c.Real("start"),
                                        c.Real("step"));
         }},
        {"MArray_SlopeFFT",
         [](KernelCall& c)
         {
             MArray_SlopeFFTPtr(c.F("d"), c.F("s"), c.N(), c.Real("slope"), c.Real("rate"));
         }},
    };
    return runners;
}

TEST(ArrayStretchKernels, MatchIndependentReference)
{
    RunGoldenCases(ArrayStretchKernelRunners());
}

TEST(ArrayStretchKernels, CountOfZeroOrLessTouchesNothing)
{
    RunWithCountsOfZeroOrLess(ArrayStretchKernelRunners());
}

TEST(ArrayStretchKernels, IntegerRampReportsTheUsableCount)
{
    struct Row
    {
        int n;
        long long start, step, maximum;
        std::vector<long long> stored;
        int written;
    };
    const Row rows[] = {
        {10, 0, 10, 35, {0, 10, 20, 30}, 3},
        {10, 0, 10, 1000, {0, 10, 20, 30, 40, 50, 60, 70, 80, 90}, 10},
        {10, 50, 10, 35, {50}, 0},
        {0, 0, 10, 35, {}, 0},
        {-2, 0, 10, 35, {}, -2},
    };
    for (const Row& row : rows)
    {
        std::vector<std::int64_t> d(12, -1);
        int written = 99;
        MArray_CopyIncreasingMaxCntInt64_Int64Ptr(d.data(), row.n, row.start, row.step, row.maximum, written);
        EXPECT_EQ(written, row.written) << row.n << " " << row.maximum;
        for (std::size_t k = 0; k < d.size(); ++k)
            EXPECT_EQ(d[k], k < row.stored.size() ? row.stored[k] : -1) << k;
    }
}

// Start 1, step 1, eight outputs from five source samples: four usable
// positions return the samples themselves (t = 0), the rest are 0.
TEST(ArrayStretchKernels, StretchStopsBeforeTheSourceEnds)
{
    const float source[] = {-7.0f, 10.0f, 11.0f, 12.0f, 13.0f, 14.0f, 15.0f, 16.0f};
    float d[8];
    MArrayStretch_CubicFastPtr(d, 8, source + 1, 5, 1.0, 1.0);
    EXPECT_EQ(std::vector<float>(d, d + 8), (std::vector<float>{11, 12, 13, 14, 0, 0, 0, 0}));
}

// Over a linear source the spline reproduces the read position, so the
// outputs show where the kernel reads: a hundred thousand steps of 0.1 stay
// within float rounding of start + k * step, where a position accumulated in
// single precision would have drifted by whole samples.
TEST(ArrayStretchKernels, LongStretchDoesNotDrift)
{
    const int n = 100000;
    std::vector<float> source(20003);
    for (std::size_t i = 0; i < source.size(); ++i)
        source[i] = static_cast<float>(i) - 1.0f; // source[1] is sample 0
    std::vector<float> d(n);
    MArrayStretch_CubicFastPtr(d.data(), n, source.data() + 1, 20000, 1.0, 0.1);
    double worst = 0.0;
    for (int k = 0; k < n; ++k)
        worst = std::max(worst, std::fabs(d[k] - (1.0 + 0.1 * k)));
    EXPECT_LT(worst, 1e-3);
}

// The positions run 1024 at a time on the stack, also for longer calls (the
// audio thread stretches): no heap block, and 1025 outputs begin with the
// 1024 samples of a call for 1024.
TEST(ArrayStretchKernels, StretchNeverAllocatesAndChunksSeamlessly)
{
    std::vector<float> source(3000);
    for (std::size_t i = 0; i < source.size(); ++i)
        source[i] = std::sin(0.01f * static_cast<float>(i));
    std::vector<float> shortRun(1024), longRun(2600);
    const long allocated = arrayAllocations;
    MArrayStretch_CubicFastPtr(shortRun.data(), 1024, source.data() + 1, 2990, 1.0, 0.61);
    MArrayStretch_CubicFastPtr(longRun.data(), 1025, source.data() + 1, 2990, 1.0, 0.61);
    EXPECT_EQ(arrayAllocations - allocated, 0);
    EXPECT_EQ(std::vector<float>(longRun.begin(), longRun.begin() + 1024), shortRun);
    // Past a chunk boundary the ramp continues: position 1024 * 0.61 + 1.
    EXPECT_NEAR(longRun[1024], std::sin(0.01 * (1.0 + 1024 * 0.61 + 1.0)), 1e-4);
    // A run that ends in its third chunk: from 1 by 1.1 over a source of
    // 2500, positions up to k = 2270 have a successor within it.
    MArrayStretch_CubicFastPtr(longRun.data(), 2600, source.data() + 1, 2500, 1.0, 1.1);
    EXPECT_EQ(arrayAllocations - allocated, 0);
    EXPECT_NEAR(longRun[2270], std::sin(0.01 * (1.0 + 2270 * 1.1 + 1.0)), 1e-4);
    for (int k = 2271; k < 2600; ++k)
        ASSERT_EQ(longRun[k], 0.0f) << k;
}

// A walk that would read before the source or never stop writes zeros.
TEST(ArrayStretchKernels, StretchWithoutAValidWalkWritesZeros)
{
    const std::vector<float> source(40, 1.0f);
    struct Row
    {
        double start, step;
    };
    const Row rows[] = {{-1.0, 1.0},     {1.0, 0.0},      {1.0, -0.5}, {1.0, NAN}, {NAN, 1.0},
                        {INFINITY, 1.0}, {1.0, INFINITY}, {3e9, 1.0},  {1.0, 3e9}, {-1e-9, 1.0}};
    for (const Row& row : rows)
    {
        std::vector<float> d(20, 7.0f);
        MArrayStretch_CubicFastPtr(d.data(), 20, source.data() + 1, 30, row.start, row.step);
        EXPECT_EQ(d, std::vector<float>(20, 0.0f)) << row.start << " " << row.step;
    }
}

// Source count 10, from 1 by 1 into 20 outputs: 9 positions are counted
// (the last reads source[8] to source[11]) and the other 11 are zeros.
TEST(ArrayStretchKernels, StretchCountsPositionsWhoseSuccessorFits)
{
    std::vector<float> source(14);
    for (std::size_t i = 0; i < source.size(); ++i)
        source[i] = static_cast<float>(i) * 3.0f - 4.0f; // source[1] is sample 0
    std::vector<float> d(20, 7.0f);
    MArrayStretch_CubicFastPtr(d.data(), 20, source.data() + 1, 10, 1.0, 1.0);
    for (int k = 0; k < 20; ++k)
        EXPECT_EQ(d[k], k < 9 ? source[k + 2] : 0.0f) << k;
}

// slope dB per doubling of the ratio i * rate / (40 n): at ratio 2 the gain is
// 10^(6/20); index 0 (ratio 0) keeps its value; element 2500 of 3000 takes its
// ratio from its own index, beyond the first chunks.
TEST(ArrayStretchKernels, SlopeTiltsPerOctave)
{
    const int n = 3000;
    std::vector<float> s(n, 1.0f), d(n);
    s[0] = 0.75f;
    MArray_SlopeFFTPtr(d.data(), s.data(), n, 6.0, 240.0); // ratio i / 500
    EXPECT_EQ(d[0], 0.75f);
    EXPECT_EQ(d[500], 1.0f);
    EXPECT_NEAR(d[1000], std::pow(10.0, 6.0 / 20.0), 2e-6);
    EXPECT_NEAR(d[2500], std::pow(10.0, 6.0 * std::log2(5.0) / 20.0), 1e-5);
    MArray_SlopeFFTPtr(d.data(), s.data(), n, 0.0, 240.0);
    EXPECT_EQ(d, s);
}
