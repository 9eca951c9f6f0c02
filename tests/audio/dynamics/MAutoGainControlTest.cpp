#include "dynamics/MAutoGainControl.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <numbers>
#include <random>
#include <vector>

namespace
{

// A plug-in stand-in: input noise x per channel, output k * x, processed in
// blocks through ProcessIn and ProcessOut. Returns the last output block.
struct Session
{
    MAutoGainControl agc;
    std::mt19937 random{11};
    int channels;

    Session(int channelCount, double rate, int delay = 0, bool weighting = true) : channels(channelCount)
    {
        agc.measurementDelay = delay;
        agc.weightingOn = weighting;
        agc.Initialize(channelCount, rate);
    }

    std::vector<std::vector<float>> Block(int n, double k)
    {
        std::normal_distribution<float> noise(0.0f, 0.1f);
        std::vector<std::vector<float>> in(static_cast<size_t>(channels), std::vector<float>(static_cast<size_t>(n)));
        for (auto& channel : in)
            for (float& v : channel)
                v = noise(random);
        std::vector<std::vector<float>> out = in;
        for (auto& channel : out)
            for (float& v : channel)
                v = static_cast<float>(v * k);
        std::vector<float*> inPointers, outPointers;
        for (int c = 0; c < channels; ++c)
        {
            inPointers.push_back(in[static_cast<size_t>(c)].data());
            outPointers.push_back(out[static_cast<size_t>(c)].data());
        }
        agc.ProcessIn(inPointers.data(), n, channels);
        agc.ProcessOut(outPointers.data(), n, channels);
        return out;
    }

    void Run(double seconds, int n, double k)
    {
        const int blocks = static_cast<int>(seconds * agc.GetSampleRate() / n);
        for (int b = 0; b < blocks; ++b)
            Block(n, k);
    }
};
} // namespace

// Right after Initialize the block is multiplied by 0, g/n, 2g/n, ...; equal
// input and output give g = 1.
TEST(AutoGainControl, FirstBlockFadesInFromSilence)
{
    MAutoGainControl agc;
    agc.Initialize(2, 48000.0);
    const int n = 256;
    std::vector<float> left(n), right(n);
    for (int i = 0; i < n; ++i)
    {
        left[static_cast<size_t>(i)] = static_cast<float>(std::sin(0.05 * i));
        right[static_cast<size_t>(i)] = static_cast<float>(0.5 * std::cos(0.03 * i));
    }
    std::vector<float> outLeft = left, outRight = right;
    float* in[2] = {left.data(), right.data()};
    float* out[2] = {outLeft.data(), outRight.data()};
    agc.ProcessIn(in, n, 2);
    agc.ProcessOut(out, n, 2);
    EXPECT_EQ(1.0, agc.GetPreviousGain());
    const double step = static_cast<float>(1.0 / n);
    for (int i = 0; i < n; ++i)
    {
        const float gain = static_cast<float>(i * step);
        EXPECT_EQ(left[static_cast<size_t>(i)] * gain, outLeft[static_cast<size_t>(i)]) << i;
        EXPECT_EQ(right[static_cast<size_t>(i)] * gain, outRight[static_cast<size_t>(i)]) << i;
    }
    EXPECT_EQ(96000 - n, agc.GetStartupCounter());
}

// After the start-up the gain is the ratio of the levels, within +-40 dB.
TEST(AutoGainControl, GainFollowsTheLevelRatioWithinFortyDecibels)
{
    struct Case
    {
        double outputScale, gain;
        int channels, block;
        double rate;
    };
    const Case cases[] = {{0.01, 100.0, 2, 512, 48000.0},
                          {0.001, 100.0, 1, 256, 44100.0},
                          {1000.0, 0.01, 2, 2048, 48000.0},
                          {0.5, 2.0, 3, 1000, 96000.0},
                          {4.0, 0.25, 1, 64, 22050.0}};
    for (const Case& c : cases)
    {
        Session s(c.channels, c.rate);
        s.Run(2.5, c.block, c.outputScale);
        EXPECT_EQ(0, std::max(0, s.agc.GetStartupCounter())) << c.outputScale;
        EXPECT_NEAR(c.gain, s.agc.GetPreviousGain(), 1e-3 * c.gain) << c.outputScale;
    }
}

// During the first two seconds a quieter output is not boosted, a louder one
// is attenuated.
TEST(AutoGainControl, StartUpOnlyAttenuates)
{
    Session quiet(2, 48000.0), loud(2, 48000.0);
    quiet.Run(1.0, 480, 0.5);
    loud.Run(1.0, 480, 2.0);
    EXPECT_GT(quiet.agc.GetStartupCounter(), 0);
    EXPECT_EQ(1.0, quiet.agc.GetPreviousGain());
    EXPECT_NEAR(0.5, loud.agc.GetPreviousGain(), 1e-4);
    quiet.Run(1.5, 480, 0.5);
    EXPECT_NEAR(2.0, quiet.agc.GetPreviousGain(), 2e-3);
}

TEST(AutoGainControl, SilentOutputKeepsUnityGain)
{
    Session s(2, 48000.0);
    s.Run(0.5, 512, 0.0);
    EXPECT_EQ(1.0, s.agc.GetPreviousGain());
    s.Run(2.0, 512, 0.0);
    EXPECT_EQ(1.0, s.agc.GetPreviousGain());
}

// For plug-ins without inputs the core fixes the input level at a mean
// square of 0.05: a steady output of mean square 0.2 gets 0.5.
TEST(AutoGainControl, WithoutInputsDrivesTowardsTheFixedLevel)
{
    MAutoGainControl agc;
    agc.weightingOn = false;
    agc.Initialize(1, 48000.0);
    agc.inputLevel.sum = 0.05;
    agc.inputLevel.scale = 1.0;
    const float a = static_cast<float>(std::sqrt(0.2));
    std::vector<float> block(480);
    for (int b = 0; b < 100; ++b)
    {
        for (size_t i = 0; i < block.size(); ++i)
            block[i] = i % 2 ? a : -a;
        float* out[1] = {block.data()};
        agc.ProcessOut(out, 480, 1);
    }
    EXPECT_NEAR(0.5, agc.GetPreviousGain(), 1e-6);
    EXPECT_NEAR(0.5 * a, std::fabs(block.back()), 1e-6);
}

// With a measurement delay d an input impulse reaches the input window d
// samples later.
TEST(AutoGainControl, MeasurementDelayAlignsTheInput)
{
    for (int d : {1, 100, 777})
    {
        MAutoGainControl agc;
        agc.weightingOn = false;
        agc.measurementDelay = d;
        agc.windowLength = 1.0;
        agc.Initialize(2, 2000.0);
        std::vector<float> a(1000, 0.0f), b(1000, 0.0f);
        a[0] = 2.0f;
        for (int i = 0; i < 1000; i += 10)
        {
            float* in[2] = {a.data() + i, b.data() + i};
            agc.ProcessIn(in, 10, 2);
            const double expected = i + 10 > d ? 2.0 : 0.0; // 2^2 / 2 channels
            ASSERT_EQ(expected, agc.inputLevel.sum) << d << " " << i;
        }
    }
}

// The weighting is within 0.05 dB of the K-weighting filter that ITU-R
// BS.1770 publishes for 48 kHz, from 20 Hz to 20 kHz.
TEST(AutoGainControl, WeightingFollowsTheKWeightingCurve)
{
    MAutoGainControl agc;
    agc.Initialize(1, 48000.0);
    auto response = [](const double* b, const double* a, double w)
    {
        const std::complex<double> z = std::polar(1.0, -w);
        return (b[0] + z * (b[1] + z * b[2])) / (a[0] + z * (a[1] + z * a[2]));
    };
    const double b1[3] = {1.53512485958697, -2.69169618940638, 1.19839281085285};
    const double a1[3] = {1.0, -1.69065929318241, 0.73248077421585};
    const double b2[3] = {1.0, -2.0, 1.0};
    const double a2[3] = {1.0, -1.99004745483398, 0.99007225036621};
    for (double f = 20.0; f <= 20000.0; f *= 1.1)
    {
        const double w = 2.0 * std::numbers::pi * f / 48000.0;
        double ours = 1.0;
        for (const MFilter& s : agc.weighting.sections)
        {
            const double b[3] = {s.b0, s.b1, s.b2};
            const double a[3] = {1.0, -s.f1, -s.f2};
            ours *= std::abs(response(b, a, w));
        }
        const double standard = std::abs(response(b1, a1, w) * response(b2, a2, w));
        EXPECT_NEAR(0.0, 20.0 * std::log10(ours / standard), 0.05) << f;
    }
}

// Channel counts beyond those prepared and blocks beyond the stack scratch
// are handled; every channel is scaled.
TEST(AutoGainControl, ExtraChannelsAndLongBlocksAreSafe)
{
    MAutoGainControl agc;
    agc.measurementDelay = 64;
    agc.Initialize(1, 48000.0);
    std::vector<float> a(3000, 0.5f), b(3000, 0.25f), c(3000, -0.5f);
    float* channels[3] = {a.data(), b.data(), c.data()};
    agc.ProcessIn(channels, 3000, 3);
    agc.ProcessOut(channels, 3000, 3);
    EXPECT_EQ(0.0f, a[0]);
    EXPECT_GT(std::fabs(c[2999]), 0.0f);
    EXPECT_NEAR(b[2999] * -2.0f, c[2999], 1e-7f);
}
