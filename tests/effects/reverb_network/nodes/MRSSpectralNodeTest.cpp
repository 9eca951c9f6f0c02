#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

#include "EffectsTestEngines.h"
#include "NodeTestSupport.h"
#include "reverb_network/nodes/MRSSpectral.h"
#include "support/audio/MRandSeedGuard.h"

// This file's helpers, apart from its neighbours' in a unity build.
namespace MRSSpectralNodeTestFile
{

namespace
{
using namespace NodeTest;
constexpr double Db60 = -6.907755278982137;

MRS::GeneratorSettings Long(double length, double highGain = 0)
{
    MRS::GeneratorSettings g = Generator(48000, 1, length);
    if (highGain != 0)
    {
        g.dampEnabled[1] = true;
        g.dampFrequency[1] = 2000;
        g.dampQ[1] = 0.7;
        g.dampGain[1] = highGain;
    }
    return g;
}

TEST(SpectralNode, SizesAndCoefficientsFollowTheText)
{
    struct Case
    {
        char const* text;
        int size;
        double attack, hold;
    };
    for (Case const& test : {Case{"spectral(1000)", 1024, 0.1, 0}, Case{"spectral(2)", 64, 0.1, 0},
                             Case{"spectral(100000)", 16384, 0.1, 0}, Case{"spectral(1024;0.01)", 1024, 0.1, 0},
                             Case{"spectral(1024;20;0.05)", 1024, 100, 0.5}, Case{"spectral(1024;0)", 1024, 0, 0}})
    {
        Rig rig(test.text, Long(2));
        ASSERT_TRUE(rig.ok) << test.text;
        auto& node = rig.As<MRS::Spectral>();
        EXPECT_EQ(node.fftProcessors[0]->frameSize, test.size) << test.text;
        EXPECT_EQ(node.fftProcessors[0]->hop, test.size / 4) << test.text;
        ASSERT_EQ(node.binDetectors.GetCount(), test.size / 2) << test.text;
        double const frames = 48000.0 / (test.size / 4);
        MRS::Spectral::BinDetector const& b = node.binDetectors[7];
        EXPECT_NEAR(b.attack, test.attack > 0 ? std::exp(Db60 / (test.attack * frames)) : 0, 1e-12) << test.text;
        EXPECT_NEAR(b.hold, test.hold > 0 ? std::exp(Db60 / (test.hold * frames)) : 0, 1e-12) << test.text;
        EXPECT_NEAR(b.release, std::exp(Db60 / (2 * frames)), 1e-12) << test.text;
        EXPECT_EQ(rig.Root().GetDelay(0), 0);
    }
    Rig plain("spectral", Long(2));
    EXPECT_NEAR(plain.As<MRS::Spectral>().binDetectors[100].release, 0.9817, 0.00005);
    Rig fast("spectral", Generator(96000, 1, 2));
    EXPECT_EQ(fast.As<MRS::Spectral>().fftProcessors[0]->frameSize, 2048);

    // A high shelf of -6 dB counts -18 dB: bins far above it decay in about
    // 0.126 times the time.
    Rig damped("spectral", Long(2, -6));
    auto& node = damped.As<MRS::Spectral>();
    double const frames = 187.5;
    double const lowT = Db60 / (frames * std::log(node.binDetectors[2].release));
    double const highT = Db60 / (frames * std::log(node.binDetectors[400].release));
    EXPECT_NEAR(lowT, 2.0, 0.02);
    EXPECT_NEAR(highT / 2.0, std::pow(10.0, -18.0 / 20), 0.01);
}

double Rms(Signal const& y, std::size_t from, std::size_t count)
{
    double sum = 0;
    for (std::size_t i = from; i < from + count; ++i)
        sum += static_cast<double>(y[i]) * y[i];
    return std::sqrt(sum / count);
}

TEST(SpectralNode, ASteadySineKeepsItsBandAndDecaysAtTheReleaseRate)
{
    // The bins take random phases from the shared generator: one fixed
    // sequence, so the band's measured share does not wander between runs.
    MRandSeedGuard seed(0x5eed);
    for (bool inPlace : {false, true})
    {
        Rig rig("spectral", Long(2));
        Signal x(48000 * 3, 0.0f);
        for (std::size_t i = 0; i < 48000; ++i)
            x[i] = static_cast<float>(0.5 * std::sin(2 * std::numbers::pi * 1000 * i / 48000.0));
        Signal const y = rig.Run(x, 256, inPlace);
        for (float v : y)
            ASSERT_TRUE(std::isfinite(v));
        // In the steady part, the energy stays in the 1 kHz octave.
        double const inside = EffectsTest::HannBandPower(y, 30000, 707, 1414);
        double const all = EffectsTest::HannBandPower(y, 30000, 0, 24000);
        EXPECT_GT(inside / all, 0.95) << inPlace;
        EXPECT_GT(Rms(y, 30000, 4800), 0.05) << inPlace;
        // After the tone stops the level falls by 60 dB in 2 s: 30 dB from
        // one half second to the next but one (random phases make the narrow
        // band's level wander a little).
        double const early = Rms(y, 48000 + 9600, 24000), late = Rms(y, 48000 + 9600 + 48000, 24000);
        EXPECT_NEAR(20 * std::log10(early / late), 30, 2.5) << inPlace;
        // Each bin's own envelope falls exactly by the release per frame.
        auto& node = rig.As<MRS::Spectral>();
        double const expected = std::pow(node.binDetectors[21].release, 4);
        double const before = (*node.envelopeStates[0])[21].envelope;
        rig.Run(Signal(1024, 0.0f), 1024, inPlace);
        EXPECT_NEAR((*node.envelopeStates[0])[21].envelope / before, expected, 1e-9) << inPlace;
    }
}

TEST(SpectralNode, AttackZeroFollowsTheInputAtOnceAndResetClears)
{
    Rig rig("spectral(1024;0)", Long(0.001));
    Signal const x = Noise(20000, 3);
    Signal const y = rig.Run(x, 500, false);
    // Every bin takes the input's magnitude at once and forgets it at once.
    // Four frames overlap with unrelated phases, so their powers add: each
    // frame at half scale with the Hann window's mean square 3/8 gives
    // 4 x 1/4 x 3/8 of the input's power.
    EXPECT_NEAR(Rms(y, 8000, 10000) / Rms(x, 8000, 10000), std::sqrt(0.375), 0.03);
    rig.Root().Reset();
    auto& node = rig.As<MRS::Spectral>();
    for (int i = 0; i < node.envelopeStates[0]->GetCount(); ++i)
        ASSERT_EQ((*node.envelopeStates[0])[i].envelope, 0.0);
    Signal const silent = rig.Run(Signal(4096, 0.0f), 4096, false);
    EXPECT_EQ(Rms(silent, 0, 4096), 0.0);
}
} // namespace

} // namespace MRSSpectralNodeTestFile
