#include "saturation/MHarmonicGenerator.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

// This file's helpers, apart from its neighbours' in a unity build.
namespace MHarmonicGeneratorTestFile
{

namespace
{
using Generator = MHarmonicGenerator<5>;

// The closed form: w1 a + w2 2c^2 + w3 (4c^3 - 3c) + w4 (8c^4 - 8c^2) +
// w5 (16c^5 - 20c^3 + 5c), c = a held to [-1, 1].
double Expected(const Generator::Settings& s, double x)
{
    const double a = s.gain * x;
    const double c = a < -1 ? -1 : (a > 1 ? 1 : a);
    return s.weights[0] * a + s.weights[1] * 2 * c * c + s.weights[2] * (4 * c * c * c - 3 * c) +
           s.weights[3] * (8 * c * c * c * c - 8 * c * c) +
           s.weights[4] * (16 * std::pow(c, 5) - 20 * c * c * c + 5 * c);
}

std::vector<float> Signal(int n)
{
    std::vector<float> v(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i)
        v[size_t(i)] = float(1.7 * std::sin(0.05 * i) * std::cos(0.013 * i));
    return v;
}
} // namespace

TEST(HarmonicGenerator, MatchesTheChebyshevSum)
{
    struct
    {
        double gain;
        double w[5];
    } cases[] = {
        {1.0, {1.0, 0.5, 0.0, 0.0, 0.0}}, {0.8, {1.0, 0.0, -0.3, 0.0, 0.0}},  {1.5, {1.0, 0.2, 0.3, 0.4, 0.5}},
        {0.5, {0.0, 0.0, 0.0, 1.0, 0.0}}, {2.0, {0.7, 0.0, 0.0, 0.0, -0.25}},
    };
    // 600 samples: more than one work chunk.
    const std::vector<float> in = Signal(600);
    for (const auto& c : cases)
    {
        Generator::Settings s;
        s.gain = c.gain;
        for (int k = 0; k < 5; ++k)
            s.weights[k] = c.w[k];
        std::vector<float> out = in;
        Generator::Process(s, out.data(), int(out.size()));
        for (size_t i = 0; i < in.size(); ++i)
            ASSERT_NEAR(out[i], Expected(s, in[i]), 2e-5) << "gain " << c.gain << " sample " << i;
    }
}

TEST(HarmonicGenerator, EdgeCases)
{
    Generator::Settings s;
    // No weight above 1e-8: silence whatever the gain.
    s.gain = 3.0;
    s.weights[0] = 1e-8;
    std::vector<float> v = {0.5f, -2.0f, 1.0f};
    Generator::Process(s, v.data(), 3);
    EXPECT_EQ(v, (std::vector<float>{0.0f, 0.0f, 0.0f}));

    // Only the fundamental: scaled, not clamped.
    s.weights[0] = 0.5;
    v = {0.5f, -2.0f, 4.0f};
    Generator::Process(s, v.data(), 3);
    EXPECT_EQ(v, (std::vector<float>{0.75f, -3.0f, 6.0f}));

    // Constant 1: the second harmonic adds 2, the fourth adds 0.
    Generator::Settings h2;
    h2.weights[1] = 1.0;
    v = {1.0f, 0.0f};
    Generator::Process(h2, v.data(), 2);
    EXPECT_EQ(v, (std::vector<float>{3.0f, 0.0f}));
    Generator::Settings h4;
    h4.weights[3] = 1.0;
    v = {1.0f, 0.0f};
    Generator::Process(h4, v.data(), 2);
    EXPECT_EQ(v, (std::vector<float>{1.0f, 0.0f}));

    // Beyond +-1 the harmonic terms hold their values at +-1.
    Generator::Settings h3;
    h3.weights[2] = 1.0;
    v = {3.0f, -3.0f};
    Generator::Process(h3, v.data(), 2);
    EXPECT_FLOAT_EQ(v[0], 3.0f + 1.0f);
    EXPECT_FLOAT_EQ(v[1], -3.0f - 1.0f);

    // A fifth weight of exactly 1e-8 is not an order; 1.1e-8 is.
    Generator::Settings tiny;
    tiny.weights[0] = 0.0;
    tiny.weights[4] = 1e-8;
    v = {0.5f};
    Generator::Process(tiny, v.data(), 1);
    EXPECT_EQ(v[0], 0.0f);
    tiny.weights[4] = 1.1e-8;
    v = {0.5f};
    Generator::Process(tiny, v.data(), 1);
    EXPECT_NEAR(v[0], 1.1e-8 * (16 * std::pow(0.5, 5) - 20 * 0.125 + 2.5), 1e-12);
    EXPECT_NE(v[0], 0.0f);
}

} // namespace MHarmonicGeneratorTestFile
