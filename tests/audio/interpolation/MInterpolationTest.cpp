#include "interpolation/MInterpolation.h"

#include <gtest/gtest.h>

#include <cmath>

TEST(Interpolation, SincTableHoldsTheReferenceValues)
{
    double const* h = MInterpolation::SincCoefficients();
    struct
    {
        int index;
        double value;
    } const cases[] = {{0, 0.8314723729548406},     {64, 0.6124609274882937},   {128, 0.1586992324220288},
                       {256, -0.13174368939679199}, {384, 0.09437042038205042}, {2304, 4.721331043794107e-06}};
    for (auto const& c : cases)
        EXPECT_EQ(h[c.index], c.value) << c.index;
}

TEST(Interpolation, SincTableIsSmoothAndPassesDcAtUnity)
{
    double const* h = MInterpolation::SincCoefficients();
    // The curvature changes steadily from entry to entry: no step where the
    // reference values sit.
    auto curvature = [&](int i)
    {
        return h[i + 1] - 2 * h[i] + h[i - 1];
    };
    for (int i = 1; i + 2 < MInterpolation::SincTableSize; ++i)
        ASSERT_LT(std::fabs(curvature(i + 1) - curvature(i)), 2e-5) << i;
    // The 37 taps of every fraction sum to the DC gain of an interpolator.
    for (double f : {0.0, 0.25, 0.5, 0.9})
    {
        double sum = 0;
        for (int k = 0; k <= 18; ++k)
            sum += MInterpolation::Sinc(k + f);
        for (int k = 1; k <= 18; ++k)
            sum += MInterpolation::Sinc(k - f);
        EXPECT_NEAR(sum, 1.0, 2e-3) << f;
    }
    EXPECT_EQ(MInterpolation::Sinc(19.0), 0.0);
}
