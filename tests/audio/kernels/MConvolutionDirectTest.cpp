#include "kernels/MConvolutionDirect.h"

#include "kernels/KernelGolden.h"
#include "kernels/KernelTables.h"

#include <gtest/gtest.h>

#include <vector>

const KernelRunners& ConvolutionKernelRunners()
{
    static const KernelRunners runners = {
        {"MConvolutionDirect",
         [](KernelCall& c)
         {
             MConvolutionDirectPtr(c.F("in") + c.Int("history"), c.F("out"), c.N(), c.F("kernel"),
                                   c.Int("kernelLength"));
         }},
    };
    return runners;
}

TEST(ConvolutionDirect, MatchesIndependentReference)
{
    RunGoldenCases(ConvolutionKernelRunners());
}

TEST(ConvolutionDirect, CountOfZeroOrLessTouchesNothing)
{
    RunWithCountsOfZeroOrLess(ConvolutionKernelRunners());
}

namespace
{
// Input with three samples of history before index 0.
struct Block
{
    std::vector<float> samples{-3.0f, -2.0f, -1.0f, 1.0f, 2.0f, 3.0f, 4.0f, 5.0f, 6.0f, 7.0f};
    float* In() { return samples.data() + 3; }
};
} // namespace

TEST(ConvolutionDirect, ShortKernelsAddTheirTaps)
{
    struct Row
    {
        const char* what;
        std::vector<float> kernel;
        std::vector<float> added; // what each of the seven outputs gains
    };
    const Row rows[] = {
        {"identity", {1, 0, 0, 0}, {1, 2, 3, 4, 5, 6, 7}},
        {"one sample late", {0, 1, 0, 0}, {-1, 1, 2, 3, 4, 5, 6}},
        {"three taps", {1, 0, 0, -2}, {1 + 6, 2 + 4, 3 + 2, 4 - 2, 5 - 4, 6 - 6, 7 - 8}},
        {"no taps", {}, {0, 0, 0, 0, 0, 0, 0}},
        // Outside the contract (a length not a multiple of 4): still the full sum.
        {"three taps unpadded", {1, 0, -2}, {1 + 4, 2 + 2, 3 - 2, 4 - 4, 5 - 6, 6 - 8, 7 - 10}},
    };
    for (const Row& row : rows)
    {
        Block block;
        std::vector<float> out(7, 10.0f);
        std::vector<float> kernel = row.kernel;
        MConvolutionDirectPtr(block.In(), out.data(), 7, kernel.data(), static_cast<int>(kernel.size()));
        for (int j = 0; j < 7; ++j)
            EXPECT_EQ(out[j], 10.0f + row.added[j]) << row.what << " output " << j;
    }
}

// An impulse after silence reads the kernel back, taps in order, for block
// lengths that end inside and after a group of four.
TEST(ConvolutionDirect, ImpulseReadsTheKernelBack)
{
    for (int count : {3, 5, 16, 19})
    {
        std::vector<float> kernel(16);
        for (int k = 0; k < 16; ++k)
            kernel[k] = 0.5f + k;
        std::vector<float> in(15 + count, 0.0f);
        in[15] = 1.0f;
        std::vector<float> out(count, 0.0f);
        MConvolutionDirectPtr(in.data() + 15, out.data(), count, kernel.data(), 16);
        for (int j = 0; j < count; ++j)
            EXPECT_EQ(out[j], j < 16 ? kernel[j] : 0.0f) << count << " " << j;
    }
}
