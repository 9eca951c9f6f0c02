#include "crossovers/MTransientDetector.h"

#include <gtest/gtest.h>

// A power window of 1 (r = sqrt(p)) and an RMS window of 2: the rise is the
// relative growth of the 2-value mean, scaled and limited; worked by hand.
TEST(TransientDetector, RiseOfTheRmsMeanByHand)
{
    const float power[] = {1, 1, 1, 4, 4, 4, 1};
    struct Case
    {
        double scale;
        double limit;
        char multiply;
        float expected[7];
    } cases[] = {
        // means 0.5/0 (floored at 1e-8), 1/0.5, 1/1, 1.5/1, 2/1.5, 2/2, 1.5/2
        {1, 1, 0, {1, 1, 0, 0.5f, 1.0f / 3, 0, 0}},
        {1, 0.25, 0, {1, 1, 0, 1, 1, 0, 0}},
        {0.5, 1, 1, {1, 0.5f, 0, 1, 4 * (1.0f / 6), 0, 0}},
    };
    for (const Case& c : cases)
    {
        MTransientDetector d;
        d.scale = c.scale;
        d.limit = c.limit;
        d.powerWindow.SetWindowSize(1);
        d.rmsWindow.SetWindowSize(2);
        float out[7];
        // In two calls: the windows persist between them.
        d.ProcessSamples<0, float>(power, out, 3, c.multiply);
        d.ProcessSamples<0, float>(power + 3, out + 3, 4, c.multiply);
        for (int i = 0; i < 7; ++i)
            EXPECT_NEAR(c.expected[i], out[i], 1e-6) << c.scale << " " << c.limit << " " << i;
        EXPECT_FLOAT_EQ(1.0f, float(d.lastRms));
    }
}
