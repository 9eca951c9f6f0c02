/*
 * Builds reverb nodes from short text descriptions and checks the filter sections they design and
 * the audio they produce. A Rig parses the text, optionally with generator settings, and the tests
 * then read the node's coefficients, frequency and Q directly or run noise through it. Expected
 * values come either from the transfer function computed from the coefficients, or from a
 * reference section run by hand over the same signal. The cases move from a fixed section, through
 * dampening shelves and drawn all-passes, to an all-pass swept by an oscillator. Randomly drawn
 * values are mostly checked by range, and by comparing two rigs where the draw order matters.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <vector>

#include "NodeTestSupport.h"
#include "kernels/MFilterRunners.h"
#include "reverb_network/nodes/MRSFilter.h"

// This file's helpers, apart from its neighbours' in a unity build.
namespace MRSFilterNodesTestFile
{

namespace
{
using namespace NodeTest;
constexpr double TwoPi = 6.283185307179586;

// The response of a section at a frequency, from its coefficients.
std::complex<double> Response(MFilter const& f, double frequency)
{
    // One sample of delay at this frequency, as a point on the unit circle. The denominator below
    // subtracts f1 and f2, so these feedback coefficients are the ones added in the difference
    // equation; flipping their sign convention would invalidate all the gain checks.
    std::complex<double> const z1 = std::polar(1.0, -TwoPi * frequency / f.sampleRate);
    return (f.b0 + f.b1 * z1 + f.b2 * z1 * z1) / (1.0 - f.f1 * z1 - f.f2 * z1 * z1);
}

// A frequency of 0 switches that shelf off, since the enable flags are derived from the
// frequencies. Index 0 is the low shelf with -9 dB and index 1 the high shelf with -12 dB.
MRS::GeneratorSettings Damped(double low, double high, int channels = 2)
{
    MRS::GeneratorSettings g = Generator(48000, channels);
    g.channelSeedsUnrelated = true;
    g.dampEnabled[0] = low > 0;
    g.dampEnabled[1] = high > 0;
    g.dampFrequency[0] = low;
    g.dampFrequency[1] = high;
    g.dampQ[0] = g.dampQ[1] = 0.8;
    g.dampGain[0] = -9;
    g.dampGain[1] = -12;
    return g;
}

TEST(FilterNodes, FixedSectionReadsItsTable)
{
    // A description and the settings expected after defaults and limits. Q is held to 0.01..100,
    // gain to -100..100 and frequency to 1..23952, which is 0.499 x 48000. With no type argument
    // the section is LowPass6, but an empty or unknown type word gives Peak.
    struct Case
    {
        char const* text;
        int type;
        double frequency, q, gain;
    };
    Case const cases[] = {
        {"f(1000)", MFilterType::LowPass6, 1000, 0.7071067811865476, -6},
        {"f(1000;HighPass;2)", MFilterType::HighPass, 1000, 2, -6},
        {"f(1000;highpass;2)", MFilterType::HighPass, 1000, 2, -6},
        {"f(1000;AllPass)", MFilterType::Peak, 1000, 0.7071067811865476, -6},
        {"f(1000;;2)", MFilterType::Peak, 1000, 2, -6},
        {"f(1000;LOWSHELF;0.001;500)", MFilterType::LowShelf, 1000, 0.01, 100},
        {"f(1000;Notch;900;-500)", MFilterType::Notch, 1000, 100, -100},
        {"f(30000)", MFilterType::LowPass6, 23952, 0.7071067811865476, -6},
        {"f(0)", MFilterType::LowPass6, 1, 0.7071067811865476, -6},
        {"f(-5)", MFilterType::LowPass6, 1, 0.7071067811865476, -6},
        {"f(;bandpass)", MFilterType::BandPass, 1, 0.7071067811865476, -6},
    };
    for (Case const& test : cases)
    {
        Rig rig(test.text);
        ASSERT_TRUE(rig.ok) << test.text;
        auto const& node = rig.As<MRS::Filter>();
        ASSERT_EQ(node.filters.GetCount(), 1);
        MFilter const& f = node.filters[0];
        EXPECT_EQ(f.type, test.type) << test.text;
        EXPECT_DOUBLE_EQ(f.frequency, test.frequency) << test.text;
        EXPECT_DOUBLE_EQ(node.q, test.q) << test.text;
        EXPECT_DOUBLE_EQ(node.gain, test.gain) << test.text;
        EXPECT_EQ(rig.Root().GetDelay(0), 0);
    }
    // Every one of the ten words, in any letter case.
    char const* const words[] = {"peak",     "PEAKANALOG", "lowshelf",  "HighShelf", "lowpass",
                                 "HIGHPASS", "lowpass6",   "HighPass6", "bandpass",  "NOTCH"};
    // The position in the list is the expected type number, so the words must stay in the order of
    // the MFilterType values.
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(MRS::Filter::TypeOf(MStringT<60>(words[i])), i) << words[i];
    // Unknown words fall back to 0, the same number as "peak"; the match must cover the whole
    // word, as "LowPass7" shows.
    EXPECT_EQ(MRS::Filter::TypeOf(MStringT<60>("AllPass")), 0);
    EXPECT_EQ(MRS::Filter::TypeOf(MStringT<60>("LowPass7")), 0);
}

TEST(FilterNodes, FixedSectionFiltersAsDesigned)
{
    // The high-pass of Q 2 has gain Q at its corner and passes high
    // frequencies; a peak's gain at its centre is its gain.
    Rig hp("f(1000;HighPass;2)");
    // This refers into the node owned by hp, so hp has to outlive its uses.
    MFilter const& h = hp.As<MRS::Filter>().filters[0];
    EXPECT_NEAR(std::abs(Response(h, 1000)), 2.0, 1e-9);
    EXPECT_NEAR(std::abs(Response(h, 20000)), 1.0, 0.01);
    // Far below the corner a second-order high-pass falls with the square of the frequency: (50 /
    // 1000)^2 = 0.0025, just under the limit.
    EXPECT_LT(std::abs(Response(h, 50)), 0.003);
    Rig peak("f(2000;peak;1;-6)");
    EXPECT_NEAR(20 * std::log10(std::abs(Response(peak.As<MRS::Filter>().filters[0], 2000))), -6, 1e-9);

    // The node's output is the section run over the signal, in blocks and
    // in place alike.
    Signal const x = Noise(3000, 2);
    MFilter reference = h;
    MFilterState state;
    Signal expected(x.size());
    MFilterProcessSamplesFloatPtr(reference, state, x.data(), expected.data(), static_cast<int>(x.size()));
    for (bool inPlace : {false, true})
    {
        Rig rig("f(1000;HighPass;2)");
        // 3000 is not a multiple of 77, so the signal does not divide into equal blocks. The
        // section's memories must carry over from block to block to match the single reference
        // pass.
        EXPECT_LT(MaxDifference(rig.Run(x, 77, inPlace), expected), 1e-6) << inPlace;
    }
    // Reset restarts the memories.
    Rig rig("f(1000;HighPass;2)");
    Signal const first = rig.Run(x, 500, false);
    rig.Root().Reset();
    // Exact equality is fair here: the same operations are repeated from the same cleared state.
    EXPECT_EQ(rig.Run(x, 500, false), first);
}

TEST(FilterNodes, DampeningShelvesFollowTheGenerator)
{
    Signal const noise = Noise(2000, 9);
    // Off: a copy, and no channel state.
    Rig off("s[fl;fh]", Damped(0, 0));
    EXPECT_EQ(off.Run(noise, 100, false), noise);
    auto& offRoot = dynamic_cast<MRS::MultiProcessor<MRS::Processor>&>(off.Root());
    EXPECT_EQ(dynamic_cast<MRS::FilterL&>(*offRoot.processors[0]).filters.GetCount(), 0);

    Rig plain("fl", Damped(300, 0));
    auto const& low = plain.As<MRS::FilterL>();
    ASSERT_EQ(low.filters.GetCount(), 2);
    for (int ch = 0; ch < 2; ++ch)
    {
        MFilter const& f = low.filters[ch];
        EXPECT_EQ(f.type, MFilterType::LowShelf);
        EXPECT_DOUBLE_EQ(f.frequency, 300);
        EXPECT_DOUBLE_EQ(f.q, 0.8);
        // A shelf is at half its gain at its frequency.
        EXPECT_NEAR(20 * std::log10(std::abs(Response(f, 300))), -4.5, 1e-6);
        // At 5 Hz, far below the 300 Hz corner, the shelf has practically reached its full -9 dB.
        EXPECT_NEAR(20 * std::log10(std::abs(Response(f, 5))), -9, 0.01);
    }

    Rig high("fh", Damped(0, 30000));
    MFilter const& hf = high.As<MRS::FilterH>().filters[0];
    EXPECT_EQ(hf.type, MFilterType::HighShelf);
    // Asked for at 0.49999 x 48000 Hz; the section itself stops at 0.499.
    EXPECT_DOUBLE_EQ(hf.frequency, 0.499 * 48000);

    // Spreads: per channel somewhere within one octave either way, drawn
    // even while switched off.
    for (char const* text : {"fl(1)", "fl(0.5)"})
    {
        // One octave around 300 Hz gives the range 150 to 600. The spread concerns the frequency
        // alone, so Q stays at the generator's 0.8.
        MRS::GeneratorSettings g = Damped(300, 0, 8);
        Rig rig(text, g);
        auto const& node = rig.As<MRS::FilterL>();
        ASSERT_EQ(node.filters.GetCount(), 8);
        for (int ch = 0; ch < 8; ++ch)
        {
            EXPECT_GE(node.filters[ch].frequency, 150) << text;
            EXPECT_LT(node.filters[ch].frequency, 600) << text;
            EXPECT_DOUBLE_EQ(node.filters[ch].q, 0.8) << text;
        }
        EXPECT_NE(node.filters[0].frequency, node.filters[1].frequency);
    }
    // An octave below 25 Hz is 12.5 Hz, under the 20 Hz floor, so low draws end at exactly 20. The
    // flag proves that at least one channel hit the floor; without it the range check could pass
    // with the limit never reached. It depends on the values drawn for these eight channels.
    Rig floor("fl(10)", Damped(25, 0, 8));
    bool raised = false;
    for (int ch = 0; ch < 8; ++ch)
    {
        EXPECT_GE(floor.As<MRS::FilterL>().filters[ch].frequency, 20);
        raised = raised || floor.As<MRS::FilterL>().filters[ch].frequency == 20;
    }
    EXPECT_TRUE(raised);

    // The draws of an "fl" that is switched off still move the sequence:
    // the all-pass after it sees the same values either way.
    Rig withOff("s[fl(1;1);fa]", Damped(0, 0));
    Rig withOn("s[fl(1;1);fa]", Damped(300, 0));
    // Fetches the second child of the serial root. The reference points into the rig, and a child
    // of another type makes the cast throw instead of reading the wrong object.
    auto allPassOf = [](Rig& rig) -> MRS::FilterA&
    {
        return dynamic_cast<MRS::FilterA&>(
            *dynamic_cast<MRS::MultiProcessor<MRS::Processor>&>(rig.Root()).processors[1]);
    };
    EXPECT_EQ(allPassOf(withOff).filters[0].frequency, allPassOf(withOn).filters[0].frequency);
    EXPECT_EQ(allPassOf(withOff).filters[1].q, allPassOf(withOn).filters[1].q);
}

TEST(FilterNodes, AllPassDrawsFrequencyAndQ)
{
    MRS::GeneratorSettings g = Generator(48000, 16);
    g.channelSeedsUnrelated = true;
    Rig rig("fa", g);
    auto const& node = rig.As<MRS::FilterA>();
    ASSERT_EQ(node.filters.GetCount(), 16);
    for (int ch = 0; ch < 16; ++ch)
    {
        MFilter const& f = node.filters[ch];
        EXPECT_EQ(f.type, MFilterType::AllPass);
        EXPECT_GE(f.frequency, 20);
        EXPECT_LT(f.frequency, 20000);
        EXPECT_GE(f.q, 0.05);
        EXPECT_LT(f.q, 1);
        // An all-pass has unit magnitude at all frequencies, so any test frequency would do.
        EXPECT_NEAR(std::abs(Response(f, 1234)), 1.0, 1e-9);
    }
    Rig fixed("fa(0)");
    EXPECT_DOUBLE_EQ(fixed.As<MRS::FilterA>().filters[0].frequency, 1);
    Rig given("fa(30000;3)");
    EXPECT_DOUBLE_EQ(given.As<MRS::FilterA>().filters[0].frequency, 0.499 * 48000);
    // The second argument is the upper bound of the Q draw, not the Q itself.
    EXPECT_LT(given.As<MRS::FilterA>().filters[0].q, 3);

    // Three input coefficients counted for each all-pass.
    Rig without("s[d;d]"), with("s[d;fa;d;fam]");
    EXPECT_EQ(with.SettingsOf(0).requirements.inputCount, without.SettingsOf(0).requirements.inputCount + 6);
}

TEST(FilterNodes, ModulatedAllPassFollowsItsOscillator)
{
    EXPECT_FALSE(Rig("fam[d]").ok); // no children

    // The arguments are the frequency swing in octaves, the Q swing, the rate in Hz, the base
    // frequency and the upper bound of the drawn Q.
    Rig rig("fam(1;0.5;2;1000;0.8)");
    ASSERT_TRUE(rig.ok);
    auto& node = rig.As<MRS::FilterAMod>();
    EXPECT_TRUE(node.fixedRate);
    EXPECT_DOUBLE_EQ(node.baseFrequencies[0], 1000);
    EXPECT_GE(node.baseQs[0], 0.05);
    EXPECT_LT(node.baseQs[0], 0.8);
    EXPECT_DOUBLE_EQ(node.phaseSteps[0], 2 * TwoPi / 48000);

    // A block of 100 samples designs at samples 0, 32, 64 and 96: the last
    // design is the one at phase 96 x step.
    Signal const x = Noise(100, 1);
    Signal const y = rig.Run(x, 100, false);
    // The factor is ln 2, so exp(e) is 2 to the power of the sine and a swing of 1 means one
    // octave. Here the phase is 96 x 0.0002618 = 0.02513, e is about 0.01742, and the frequency
    // about 1017.6 Hz.
    double const e = std::sin(96 * node.phaseSteps[0]) * 0.6931471805599453;
    EXPECT_NEAR(node.filters[0].frequency, 1000 * std::exp(e), 1e-9);
    EXPECT_NEAR(node.filters[0].q, node.baseQs[0] * std::exp(0.5 * e), 1e-12);
    // The output is the section run chunk by chunk.
    MFilter reference;
    MFilterState state;
    Signal expected(100);
    // The chunks are 32, 32, 32 and 4 samples long. Only the coefficients are redesigned between
    // them; state is kept, since clearing it would break the match at the chunk borders.
    for (int at = 0; at < 100; at += 32)
    {
        double const s = std::sin(at * node.phaseSteps[0]) * 0.6931471805599453;
        reference.Initialize(MFilterType::AllPass, 0, 1000 * std::exp(s), 48000, node.baseQs[0] * std::exp(0.5 * s));
        MFilterProcessSamplesFloatPtr(reference, state, x.data() + at, expected.data() + at, std::min(32, 100 - at));
    }
    EXPECT_LT(MaxDifference(y, expected), 1e-6);

    // Drawn rate and frequency; swing limits.
    Rig drawn("fam");
    auto& d = drawn.As<MRS::FilterAMod>();
    // Inverts step = rate x 2 pi / 48000 to recover the drawn rate in Hz.
    double const rate = d.phaseSteps[0] * 48000 / TwoPi;
    EXPECT_GE(rate, 0.1);
    EXPECT_LT(rate, 1.1);
    EXPECT_GE(d.baseFrequencies[0], 20);
    EXPECT_LT(d.baseFrequencies[0], 20000);
    // Extreme swings of both frequency and Q, run over 48000 samples in place: the output must
    // stay finite, and the Q of the last design must not exceed 10.
    Rig wide("fam(10;10;1000;20000;100)");
    Signal const z = wide.Run(Noise(48000, 3), 1000, true);
    for (float v : z)
        ASSERT_TRUE(std::isfinite(v));
    EXPECT_LE(wide.As<MRS::FilterAMod>().filters[0].q, 10);
}

TEST(FilterNodes, ModulatedAllPassPhaseIsContinuous)
{
    // A negative rate must wrap up into 0..2 pi rather than leave a negative phase. At 30000 Hz a
    // step would be 3.93 radians, passing a full turn within two samples.
    for (char const* text : {"fam(1;0;3)", "fam(1;0;-3)", "fam(1;0;30000)"})
    {
        Rig a(text), b(text);
        Signal const x = Noise(100, 6);
        a.Run(x, 50, false);
        b.Run(x, 100, false);
        double const pa = a.As<MRS::FilterAMod>().phases[0];
        double const pb = b.As<MRS::FilterAMod>().phases[0];
        // The tolerance allows for rounding, as the two rigs reach the same phase through
        // different block splits.
        EXPECT_NEAR(pa, pb, 1e-9) << text;
        EXPECT_GE(pa, 0) << text;
        EXPECT_LT(pa, TwoPi) << text;
        a.Root().Reset();
        EXPECT_EQ(a.As<MRS::FilterAMod>().phases[0], 0);
    }
    // The phase survives a new Initialize.
    Rig rig("fam(1;0;3)");
    rig.Run(Noise(300, 1), 300, false);
    // After 300 samples at 3 Hz the phase is 300 x 3 / 48000 of a turn, about 0.118 radians. Being
    // nonzero, it can be told apart from a phase that was restarted.
    double const before = rig.As<MRS::FilterAMod>().phases[0];
    rig.Reinitialize();
    EXPECT_EQ(rig.As<MRS::FilterAMod>().phases[0], before);
}
} // namespace

} // namespace MRSFilterNodesTestFile
