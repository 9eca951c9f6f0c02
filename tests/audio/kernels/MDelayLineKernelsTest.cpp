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
    };
    return runners;
}

// Every build gives the reference's bits: the same products and sums in the
// same order, nothing fused.
TEST(DelayLineKernels, MatchIndependentReference)
{
    RunGoldenCases(DelayLineKernelRunners());
}

TEST(DelayLineKernels, CountOfZeroOrLessTouchesNothing)
{
    RunWithCountsOfZeroOrLess(DelayLineKernelRunners());
}
