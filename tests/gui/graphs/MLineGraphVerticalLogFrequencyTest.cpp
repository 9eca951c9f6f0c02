// The frequency marker line's mapping of log10 Hz onto its three decades
// and back, and its value text.
#include "graphs/MLineGraphVerticalLogFrequency.h"

#include "text/MLocale.h"

#include <gtest/gtest.h>

#include <cmath>

// Calls the two conversions directly on a line that is in no editor and has no bound value.
TEST(LineGraphVerticalLogFrequency, MapsTheThreeDecadesOntoTheCoordinateAndBack)
{
    MLineGraphVerticalLogFrequency line;
    struct Case
    {
        // The coordinate is (value - log10 20) / 3: 200 Hz is one decade up, so 1/3, and 632.46 Hz
        // is the geometric middle. The values 0 (1 Hz) and 5 (100 kHz) clamp to the ends.
        double value, coordinate;
    } const cases[] = {{std::log10(20.0), 0.0},
                       {std::log10(20000.0), 1.0},
                       {std::log10(632.4555320336759), 0.5},
                       {std::log10(200.0), 1 / 3.0},
                       {0.0, 0.0},
                       {5.0, 1.0}};
    for (Case const& c : cases)
        EXPECT_NEAR(line.PutValueInto01(c.value), c.coordinate, 1e-12) << c.value;
    EXPECT_NEAR(line.GetValueFrom01(0.0), std::log10(20.0), 1e-12);
    EXPECT_NEAR(line.GetValueFrom01(2.0), std::log10(20000.0), 1e-12) << "clamped to 20 kHz";
    EXPECT_NEAR(line.GetValueFrom01(-1.0), std::log10(20.0), 1e-12) << "clamped to 20 Hz";
    EXPECT_NEAR(line.GetValueFrom01(line.PutValueInto01(3.0)), 3.0, 1e-12);
}
