// The line stretch's wide builds on the line lengths the reverbs automate
// (up to 200,000 samples, changed by one sample and by about 1 % both ways,
// and a run of such changes in turn, as block-by-block automation makes
// them): each build, called by its own name in place, gives the portable
// build's bits. The harness rules cover short lines at every offset.

#include "kernels/MDelayLineKernels.h"
#include "kernels/wide/WideTestSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <vector>

namespace WideLineStretchTestFile
{
using Stretch = void (*)(float*, int, int);

// Runs every change of lengths in turn on one line per build; the first
// disagreement with the portable build, or -1.
long FirstDifference(Stretch wide, const std::vector<int>& lengths, unsigned seed)
{
    int longest = 0;
    for (const int n : lengths)
        longest = n > longest ? n : longest;
    std::mt19937 random(seed);
    std::uniform_real_distribution<float> sample(-1.0f, 1.0f);
    std::vector<float> portable(static_cast<std::size_t>(longest)), line;
    for (float& x : portable)
        x = sample(random);
    line = portable;
    for (std::size_t c = 1; c < lengths.size(); ++c)
    {
        MDelayLines_Stretch_Float_Default(portable.data(), lengths[c - 1], lengths[c]);
        wide(line.data(), lengths[c - 1], lengths[c]);
        if (std::memcmp(portable.data(), line.data(), portable.size() * sizeof(float)) != 0)
            for (std::size_t e = 0; e < portable.size(); ++e)
                if (std::memcmp(&portable[e], &line[e], sizeof(float)) != 0)
                    return static_cast<long>(e);
    }
    return -1;
}
} // namespace WideLineStretchTestFile

TEST(WideLineStretch, LongLinesGiveThePortableBits)
{
    DRIFT_WIDE_REQUIRE_AVX2();
    using namespace WideLineStretchTestFile;
    const std::vector<std::vector<int>> runs = {
        {1000, 1010, 1000, 990, 1000, 1001, 1000, 999},
        {24000, 24240, 24000, 23760, 24000, 24001, 24000},
        {200000, 202000, 200000, 198000, 200000},
        // Block-by-block automation: a line growing, then shrinking, a few samples a block.
        {4800, 4803, 4807, 4812, 4818, 4825, 4819, 4814, 4810, 4807, 4805},
        // Large factors: groups whose reads leave the window fall back to single outputs.
        {30000, 12000, 5000, 30000, 29999, 15000, 15001},
        // Stretches by 5 % to 90 %, whose groups read fewer samples than they
        // make, and the squeezes back by the same factors.
        {6000, 6300, 7600, 9500, 18000, 18050, 9500, 7600, 6300, 6000},
        // Short lines by a few samples and by up to 54 % both ways.
        {1037, 1040, 1301, 1300, 1999, 1037},
    };
    for (const Stretch wide : {&MDelayLines_Stretch_Float_AVX2, &MDelayLines_Stretch_Float_AVX512})
        for (std::size_t r = 0; r < runs.size(); ++r)
            EXPECT_EQ(FirstDifference(wide, runs[r], 7u + static_cast<unsigned>(r)), -1)
                << (wide == &MDelayLines_Stretch_Float_AVX2 ? "AVX2" : "AVX512") << " run " << r;
}
