#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "NodeTestSupport.h"
#include "reverb_network/nodes/MRSConvolutionNoise.h"
#include "support/threads/MAwait.h"

// This file's helpers, apart from its neighbours' in a unity build.
namespace MRSConvolutionNoiseTestFile
{

namespace
{
using namespace NodeTest;
using Response = MRS::ConvolutionNoise::Response;

double Rms(std::vector<float> const& y, std::size_t from, std::size_t count)
{
    double sum = 0;
    for (std::size_t i = from; i < from + count; ++i)
        sum += static_cast<double>(y[i]) * y[i];
    return std::sqrt(sum / static_cast<double>(count));
}

TEST(ConvolutionNoiseNode, ResponsesMatchTheIndependentModel)
{
    std::ifstream file("reverb_network/nodes/fixtures/convonoise_responses.txt");
    ASSERT_TRUE(file.good());
    std::string head, values;
    int cases = 0;
    while (std::getline(file, head) && std::getline(file, values))
    {
        std::istringstream h(head);
        std::string key;
        Response r;
        h >> key >> r.lengthSamples >> r.sampleRate >> r.shape >> r.seed >> r.highFrequency >> r.highQ >> r.highCurve >>
            r.lowFrequency >> r.lowQ >> r.lowCurve;
        std::vector<double> expected;
        std::istringstream v(values);
        for (double x; v >> x;)
            expected.push_back(x);
        ASSERT_EQ(static_cast<int>(expected.size()), r.lengthSamples);
        std::vector<float> b(expected.size());
        MRS::ConvolutionNoise::Synthesize(r, b.data());
        // One level gain apart: find it where the model is largest.
        std::size_t peak = 1;
        for (std::size_t i = 1; i < expected.size(); ++i)
            if (std::fabs(expected[i]) > std::fabs(expected[peak]))
                peak = i;
        double const g = b[peak] / expected[peak];
        EXPECT_GT(g, 0) << head;
        double worst = 0, top = 0;
        for (std::size_t i = 0; i < expected.size(); ++i)
        {
            worst = std::max(worst, std::fabs(b[i] - g * expected[i]));
            top = std::max(top, std::fabs(static_cast<double>(b[i])));
        }
        EXPECT_LT(worst, 2e-5 * top) << head;
        ++cases;
    }
    EXPECT_EQ(cases, 4);
}

TEST(ConvolutionNoiseNode, LengthsAndDecayFollowTheTextAndGenerator)
{
    struct Case
    {
        char const* text;
        int samples;
    };
    for (Case const& test :
         {Case{"convonoise", 96000}, Case{"convonoise(0;0.5)", 24000}, Case{"convonoise(0;0)", 96000},
          Case{"convonoise(0;-1)", 96000}, Case{"convonoise(0;90)", 2880000}})
    {
        Rig rig(test.text, Generator(48000, 1, 2.0));
        ASSERT_TRUE(rig.ok) << test.text;
        auto& node = rig.As<MRS::ConvolutionNoise>();
        EXPECT_EQ(node.lengthSamples, test.samples) << test.text;
        Response const r = node.processors[0]->GetParameters();
        EXPECT_EQ(r.lengthSamples, test.samples) << test.text;
        EXPECT_EQ(r.highFrequency, 100000.0); // both dampening sides off: no glide
        EXPECT_EQ(r.lowFrequency, 0.0);
    }

    // The envelope ends 60 dB down, exponentially for shape 0; shape 1
    // holds longer, shape -1 drops sooner.
    Response r;
    r.sampleRate = 48000;
    r.lengthSamples = 96000;
    r.seed = 5;
    std::vector<float> b(96000);
    MRS::ConvolutionNoise::Synthesize(r, b.data());
    double const start = Rms(b, 1, 4800), end = Rms(b, 96000 - 4801, 4800);
    EXPECT_NEAR(20 * std::log10(end / start), -60 * 0.95, 1.0); // window centres 0.95 apart
    for (double shape : {1.0, -1.0})
    {
        Response s = r;
        s.shape = shape;
        std::vector<float> c(96000);
        MRS::ConvolutionNoise::Synthesize(s, c.data());
        // From a quarter to half the length: -3.5 dB for k = 4, -8.1 dB for
        // k = 1/4 (-15 dB for the plain exponential).
        double const fall = 20 * std::log10(Rms(c, 47000, 2000) / Rms(c, 23000, 2000));
        double const k = std::pow(2.0, 2 * shape);
        EXPECT_NEAR(fall, -60 * (std::pow(0.5, k) - std::pow(0.25, k)), 1.0) << shape;
    }

    // A length that rounds to no sample still makes one.
    MRS::ConvolutionNoise node;
    MRS::Settings settings;
    settings.sampleRate = 48000;
    settings.length = 0;
    node.Initialize(0, settings);
    EXPECT_EQ(node.lengthSamples, 1);
    Signal x = Impulse(100);
    node.ProcessChannel(0, x.data(), x.data(), 100);
    for (float v : x)
        ASSERT_TRUE(std::isfinite(v));
}

TEST(ConvolutionNoiseNode, ConvolvesEachChannelWithItsOwnResponse)
{
    MRS::GeneratorSettings g = Generator(48000, 2, 0.1);
    g.dampEnabled[1] = true;
    g.dampFrequency[1] = 4000;
    g.dampQ[1] = 0.7;
    Rig rig("convonoise", g);
    auto& node = rig.As<MRS::ConvolutionNoise>();
    Response const r0 = node.processors[0]->GetParameters(), r1 = node.processors[1]->GetParameters();
    EXPECT_EQ(r0.highFrequency, 4000);
    EXPECT_EQ(r0.highQ, 0.7);
    EXPECT_NE(r0.seed, r1.seed);
    std::vector<float> b0(4800), b1(4800);
    MRS::ConvolutionNoise::Synthesize(r0, b0.data());
    MRS::ConvolutionNoise::Synthesize(r1, b1.data());
    // The impulse response of each channel is its response, at no latency,
    // in place and not, all channels at once or one by one.
    std::vector<Signal> const y = rig.RunAll({Impulse(4800), Impulse(4800, 0.5f)}, 128, true);
    for (std::size_t i = 0; i < 4800; ++i)
    {
        ASSERT_NEAR(y[0][i], b0[i], 2e-5) << i;
        ASSERT_NEAR(y[1][i], 0.5f * b1[i], 2e-5) << i;
    }
    rig.Root().Reset();
    rig.Reinitialize();
    Signal const again = rig.Run(Impulse(4800), 100, false, 1);
    for (std::size_t i = 0; i < 4800; ++i)
        ASSERT_NEAR(again[i], b1[i], 2e-5) << i;
}

TEST(ConvolutionNoiseNode, ANewResponseIsCrossFadedInAfterItsTask)
{
    MRS::GeneratorSettings g = Generator(48000, 1, 0.2);
    g.dampEnabled[1] = true;
    g.dampFrequency[1] = 8000;
    g.dampQ[1] = 0.7;
    Rig rig("convonoise", g);
    auto& node = rig.As<MRS::ConvolutionNoise>();
    auto& p = *node.processors[0];
    Response const old = p.GetParameters();

    // Only the dampening frequency changes: the response is made on the
    // pool while the old one keeps playing.
    MRS::GeneratorSettings changed = g;
    changed.dampFrequency[1] = 2000;
    rig.driver.Generate(changed, false);
    Response const next = p.GetParameters();
    EXPECT_EQ(next.highFrequency, 2000);
    EXPECT_EQ(next.seed, old.seed);
    EXPECT_TRUE(p.regenerationRequest.load());

    Signal silence(128, 0.0f);
    MAwait(
        [&]
        {
            if (p.IsFading())
                return true;
            rig.Run(silence, 128, false);
            return false;
        });
    ASSERT_TRUE(p.IsFading());
    // The fade runs 50 ms (2400 samples) from its first block.
    int faded = 128;
    while (p.IsFading() && faded < 10000)
    {
        rig.Run(silence, 128, false);
        faded += 128;
    }
    EXPECT_EQ(faded, 2432); // the block in which the fade ends
    std::vector<float> b(9600);
    MRS::ConvolutionNoise::Synthesize(next, b.data());
    Signal const y = rig.Run(Impulse(9600), 128, false);
    for (std::size_t i = 0; i < 9600; ++i)
        ASSERT_NEAR(y[i], b[i], 2e-5) << i;

    // A new sample rate makes the response at once.
    MRS::GeneratorSettings faster = changed;
    faster.sampleRate = 96000;
    rig.driver.Generate(faster, false);
    EXPECT_FALSE(p.regenerationRequest.load());
    EXPECT_EQ(p.GetGeneratedRate(), 96000);
}
} // namespace

} // namespace MRSConvolutionNoiseTestFile
