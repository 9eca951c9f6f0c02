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

TEST(ArrayStretchKernels, StretchUsesTheHeapOnlyBeyond1024Outputs)
{
    std::vector<float> source(1200, 0.5f);
    std::vector<float> d(1025);
    const long allocated = arrayAllocations, released = arrayReleases;
    MArrayStretch_CubicFastPtr(d.data(), 1024, source.data() + 1, 1100, 1.0, 1.0);
    EXPECT_EQ(arrayAllocations - allocated, 0);
    MArrayStretch_CubicFastPtr(d.data(), 1025, source.data() + 1, 1100, 1.0, 1.0);
    EXPECT_EQ(arrayAllocations - allocated, 1);
    EXPECT_EQ(arrayReleases - released, 1);
    EXPECT_EQ(d[1024], 0.5f);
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
