#include "convolution/MDeconvolution.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "AudioTestSupport.h"

TEST(Deconvolution, LevelGainByPeakOrEnergy)
{
    struct Case
    {
        std::vector<float> left;
        std::vector<float> right;
        float expected;
    } cases[] = {
        {{0, 2, 0}, {0, 0, 0}, 0.25f},   // the peak goes to 0.5
        {{0.8f, 0, 0}, {0, 0, 0}, 0.5f}, // sqrt(energy) / peak = 1 exceeds the peak
        {std::vector<float>(10000, 0.01f), std::vector<float>(10000, 0.0f), 0.005f},
        {{0, 0, 0}, {0, 0, 0}, 1.0f},                          // silence
        {{0.1f, 0, 0}, {0.5f, 0.5f, 0.5f}, 0.5f / 1.7320508f}, // the louder channel's energy
    };
    for (const Case& c : cases)
    {
        const float* channels[2] = {c.left.data(), c.right.data()};
        EXPECT_NEAR(c.expected, MDeconvolution::GetAdjustLevelGain(channels, int(c.left.size()), 2), 1e-6);
    }
    EXPECT_EQ(1.0f, MDeconvolution::GetAdjustLevelGain(nullptr, 3, 2));
}

// Closed cases: a unit impulse returns the noise itself, half of one needs
// 2, silence gives 1; the gain does not change between calls.
TEST(Deconvolution, LoudnessGainOfImpulses)
{
    const float one = 1, half = 0.5f;
    const std::vector<float> silence(100, 0.0f);
    for (auto type : {MDeconvolution::PinkKWeighted, MDeconvolution::White})
    {
        EXPECT_NEAR(1.0, MDeconvolution::GetAdjustLoudnessGain(48000, &one, 1, type), 1e-5);
        EXPECT_NEAR(2.0, MDeconvolution::GetAdjustLoudnessGain(48000, &half, 1, type), 2e-5);
        EXPECT_EQ(1.0, MDeconvolution::GetAdjustLoudnessGain(48000, silence.data(), 100, type));
    }
}

// Decaying, short and alternating responses against the gains that the
// fixture script computes in double precision with numpy and scipy.
TEST(Deconvolution, LoudnessGainMatchesTheReference)
{
    std::vector<std::vector<float>> responses(3);
    for (int i = 0; i < 3000; ++i)
        responses[0].push_back(float(std::exp(-i / 300.0) * std::cos(0.05 * i)));
    responses[1] = {0.5f, 0.25f};
    for (int i = 0; i < 64; ++i)
        responses[2].push_back(float(std::pow(-0.9, i)));
    const auto lines = AudioTest::ReadNumberLines("convolution/fixtures/loudness.txt");
    ASSERT_EQ(9u, lines.size());
    for (const auto& line : lines)
    {
        const auto& h = responses[size_t(line[0])];
        const double gain = MDeconvolution::GetAdjustLoudnessGain(line[1], h.data(), int(h.size()),
                                                                  MDeconvolution::LoudnessType(int(line[2])));
        EXPECT_NEAR(line[3], gain, 2e-4 * line[3]) << line[0] << " " << line[1] << " " << line[2];
    }
}
