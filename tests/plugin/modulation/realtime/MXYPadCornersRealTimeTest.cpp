// The corner weights that the multiparameter processing asks for every block
// allocate nothing: positions and weights live on the caller's and the
// function's stack for every count up to the most corners.

#include <gtest/gtest.h>

#include "modulation/MXYPadCorners.h"
#include "support/realtime/MAllocationTrap.h"

TEST(XYPadCornersRealTime, WeightsAllocateNothingForAnyCount)
{
    if (!MAllocationTrap::Available())
        GTEST_SKIP() << "the sanitizer owns the allocator";
    double weights[MXYPadCorners::MaxCorners];
    MVector2DT<double> positions[MXYPadCorners::MaxCorners];
    double sum = 0.0;
    long allocations = 0;
    {
        MAllocationTrap trap;
        for (int n = 1; n <= MXYPadCorners::MaxCorners; ++n)
        {
            MXYPadCorners::GetCornerWeights(n, {0.3, 0.6}, weights);
            MXYPadCorners::GetCornerWeights(n, {0.7, 0.1}, weights, positions);
            sum += weights[0] + positions[n - 1].x;
        }
        allocations = trap.GetCount();
    }
    EXPECT_EQ(allocations, 0);
    EXPECT_GT(sum, 0.0);
}
