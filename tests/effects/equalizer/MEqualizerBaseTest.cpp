#include "equalizer/MEqualizerBase.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

namespace
{
bool SameBits(double a, double b)
{
    return std::memcmp(&a, &b, sizeof(double)) == 0;
}
} // namespace

// Both equalizer instances see the same range from the start of the module,
// bit for bit the logarithms of 20 Hz and 20 kHz.
TEST(EqualizerRange, BothInstancesHoldTheLogarithmsOf20HzAnd20kHzExactly)
{
    EXPECT_TRUE(SameBits(MParametricEqualizerBase::MINEQFREQUENCYLOG, 1.3010299956639813));
    EXPECT_TRUE(SameBits(MParametricEqualizerBase::MAXEQFREQUENCYLOG, 4.301029995663981));
    EXPECT_TRUE(SameBits(MDynamicEqualizerBase::MINEQFREQUENCYLOG, 1.3010299956639813));
    EXPECT_TRUE(SameBits(MDynamicEqualizerBase::MAXEQFREQUENCYLOG, 4.301029995663981));
    EXPECT_TRUE(SameBits(MParametricEqualizerBase::MINEQFREQUENCYLOG, std::log10(20.0)));
    EXPECT_TRUE(SameBits(MDynamicEqualizerBase::MAXEQFREQUENCYLOG, std::log10(20000.0)));
}
