#include "kernels/MDelayLineKernels.h"

#include "kernels/KernelGolden.h"
#include "kernels/KernelTables.h"

#include <gtest/gtest.h>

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
    };
    return runners;
}

// Every build gives the reference's bits: the same conversions, products and
// sums in the same order, nothing fused; the vibrato's wide build also where
// it stores runs of inputs ahead of their reads, the stretch's where it reads
// a group of outputs' inputs before it stores them in place.
TEST(DelayLineKernels, MatchIndependentReference)
{
    RunGoldenCases(DelayLineKernelRunners());
}

TEST(DelayLineKernels, CountOfZeroOrLessTouchesNothing)
{
    RunWithCountsOfZeroOrLess(DelayLineKernelRunners());
}
