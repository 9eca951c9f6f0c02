#include "kernels/MDelayLineKernels.h"

#include "kernels/KernelGolden.h"
#include "kernels/KernelTables.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

const KernelRunners& DelayLineKernelRunners()
{
    static const KernelRunners runners = {
        {"MDelayLines_FourLineStep_Float",
         [](KernelCall& c)
         {
             MDelayLines_FourLineStep_FloatPtr(
                 c.F("out"), c.F("d0"), c.F("d1"), c.F("d2"), c.F("d3"), c.F("s0"), c.F("s1"), c.F("s2"), c.F("s3"),
                 c.F("in"), c.F("k"), c.N(), static_cast<char>(c.Int("dense")), static_cast<char>(c.Int("accumulate")));
         }},
        {"MDelayLines_FourLineRing_Float",
         [](KernelCall& c)
         {
             // The rows of s and d, `length` samples apart; chained, network
             // b > 0 writes the rows network b - 1 reads.
             const int blocks = c.Int("blocks");
             const int length = c.Int("length");
             std::vector<float*> to;
             std::vector<const float*> from;
             std::vector<const float*> gains;
             for (int b = 0; b < blocks; ++b)
             {
                 for (int j = 0; j < 4; ++j)
                 {
                     const int row = c.Int("chained") != 0 && b > 0 ? 4 * (b - 1) + j : 4 * b + j;
                     to.push_back((c.Int("chained") != 0 && b > 0 ? c.F("s") : c.F("d")) + row * length);
                     from.push_back(c.F("s") + (4 * b + j) * length);
                 }
                 gains.push_back(c.F("k") + 12 * b);
             }
             const std::vector<float*> startTo = to;
             const std::vector<const float*> startFrom = from;
             MDelayLines_FourLineRing_FloatPtr(c.F("out"), c.F("in"), to.data(), from.data(), gains.data(), blocks,
                                               c.N(), static_cast<char>(c.Int("dense")),
                                               static_cast<char>(c.Int("accumulate")));
             // Every cursor moves on by the count (none for no count).
             const int moved = std::max(c.N(), 0);
             for (std::size_t i = 0; i < to.size(); ++i)
             {
                 EXPECT_EQ(to[i], startTo[i] + moved);
                 EXPECT_EQ(from[i], startFrom[i] + moved);
             }
         }},
        {"MDelayLines_CubicVibrato_Float",
         [](KernelCall& c)
         {
             MDelayLines_CubicVibrato_FloatPtr(c.F("out"), c.F("in"), c.F("ring"), c.Int("length"), c.Int("writeIndex"),
                                               c.D("positions"), c.Real("offset"), c.N());
         }},
        {"MDelayLines_Stretch_Float",
         [](KernelCall& c)
         {
             MDelayLines_Stretch_FloatPtr(c.F("p"), c.N(), c.Int("newLength"));
         }},
        {"MDelayLines_TapSum_Float",
         [](KernelCall& c)
         {
             const int taps = c.Int("taps");
             const std::vector<int> delays(c.I("delays"), c.I("delays") + taps);
             MDelayLines_TapSum_FloatPtr(c.F("out"), c.F("ring"), c.Int("length"), c.Int("position"), delays.data(),
                                         c.F("gains"), taps, c.N());
         }},
        {"MDelayLines_CombSeries_Float",
         [](KernelCall& c)
         {
             // The rings lie one after the other in one buffer.
             const int stages = c.Int("stages");
             std::vector<int> lengths(c.I("lengths"), c.I("lengths") + stages);
             std::vector<int> positions(c.I("positions"), c.I("positions") + stages);
             std::vector<float*> rings;
             float* ring = c.F("rings");
             for (const int length : lengths)
             {
                 rings.push_back(ring);
                 ring += length;
             }
             MDelayLines_CombSeries_FloatPtr(c.F("out"), c.F("in"), rings.data(), lengths.data(), positions.data(),
                                             c.F("feedbacks"), c.F("gains"), stages, c.Float("firstGain"), c.N());
             std::copy(positions.begin(), positions.end(), c.I("positions"));
         }},
    };
    return runners;
}

// Every build gives the reference's bits: the same conversions, products and
// sums in the same order, nothing fused; the vibrato's wide build also where
// it stores runs of inputs ahead of their reads, the stretch's where it reads
// a group of outputs' inputs before it stores them in place, the tap sum's
// and the comb series' where they run a tile of 32 samples tap by tap or
// stage by stage.
TEST(DelayLineKernels, MatchIndependentReference)
{
    RunGoldenCases(DelayLineKernelRunners());
}

TEST(DelayLineKernels, CountOfZeroOrLessTouchesNothing)
{
    RunWithCountsOfZeroOrLess(DelayLineKernelRunners());
}
