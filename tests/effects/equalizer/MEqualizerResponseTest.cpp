// The static equalizer's measured response against the product of the
// analytic section responses that make_equalizer_response_fixtures.py
// computes from the band layouts (its own model of the section rules and the
// cookbook designs): an impulse through the processor in blocks, its
// transform at 40 frequencies from 20 Hz to 0.45 of the rate, within 0.05 dB.

#include "equalizer/MEqualizerProcessor.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "EffectsTestEngines.h"
#include "runtime/MModule.h"

namespace
{
struct ResponseBand
{
    int type;
    double hz;
    double gain;
    double q;
    int order;
    double depth;
    int count;
    double semitones;
    int linear;
    unsigned switchesOff;
    int left;
    int right;
    int enabled;
    int mute;
};

struct ResponseCase
{
    const char* name;
    double rate;
    int channel;
    double frequencyFactor;
    double dryWet;
    int solo;
    int listening;
    double listenHz;
    double listenQ;
    int bandCount;
    ResponseBand bands[6];
    int sections;
    double frequencies[40];
    double expected[40];
};

#include "MEqualizerResponseFixtures.inc"

// Long enough for every section of the table to ring down below float
// resolution.
constexpr int ImpulseLength = 1 << 16;
constexpr int Block = 509; // not a power of two: blocks end anywhere in the runners' groups

void Configure(MEqualizerProcessor<0>& eq, const ResponseCase& c)
{
    for (int i = 0; i < c.bandCount; ++i)
    {
        const ResponseBand& b = c.bands[i];
        MEqualizerBandPoint& band = eq.GetBandPoint(i);
        band.type = b.type;
        band.X = std::log10(b.hz);
        band.Y = b.gain;
        band.width = MEqualizerBandPoint::QToWidth(b.q);
        band.order = b.order;
        band.harmonicsDepth = b.depth;
        band.harmonicsMaxCount = b.count;
        band.harmonicsSemitones = b.semitones;
        band.harmonicsLinear = b.linear != 0;
        for (int k = 0; k < MEqualizerBandPoint::HarmonicSwitchCount; ++k)
            band.harmonicsEnabled[k] = (b.switchesOff >> k & 1u) ? 0 : 1;
        band.left = b.left != 0;
        band.right = b.right != 0;
        band.Enabled = b.enabled != 0;
        band.mute = b.mute != 0;
    }
    eq.frequencyFactor = c.frequencyFactor;
    eq.dryWet = static_cast<float>(c.dryWet);
    eq.autoListenEnabled = c.solo >= 0 ? 1 : 0;
    eq.autoListenBand = c.solo;
    eq.listening = static_cast<char>(c.listening);
    eq.listenFrequency = c.listenHz;
    eq.listenWidth = MEqualizerBandPoint::QToWidth(c.listenQ);
    eq.TakeProcessingCopies();
    eq.Initialize();
}

std::vector<float> ImpulseResponse(MEqualizerProcessor<0>& eq, int channel)
{
    MEqualizerProcessor<0>::State state;
    eq.ResetState(state);
    std::vector<float> h(ImpulseLength, 0.0f);
    h[0] = 1.0f;
    for (int first = 0; first < ImpulseLength; first += Block)
    {
        const int n = std::min(Block, ImpulseLength - first);
        eq.ProcessSamples(channel, state, h.data() + first, h.data() + first, n);
    }
    return h;
}

} // namespace

TEST(StaticEqualizerResponse, MatchesTheProductOfTheAnalyticSectionResponses)
{
    MModule module;
    for (const ResponseCase& c : ResponseCases)
    {
        SCOPED_TRACE(c.name);
        MEqualizerProcessor<0> eq;
        eq.Create(module, c.bandCount, 0);
        eq.Setup(2, c.rate);
        Configure(eq, c);

        int runs = 0;
        for (int i = 0; i < eq.GetFilterCount(); ++i)
            runs += (c.channel % 2 == 0 ? eq.GetFilter(i).left : eq.GetFilter(i).right) ? 1 : 0;
        EXPECT_EQ(runs, c.sections);

        const std::vector<float> h = ImpulseResponse(eq, c.channel);
        for (int k = 0; k < ResponsePointCount; ++k)
        {
            const double measured = EffectsTest::TransformMagnitudeDb(h, c.frequencies[k], c.rate);
            // Deep in a stop band the float signal path resolves about
            // -100 dB; there the response only has to stay deep.
            if (c.expected[k] >= -70.0)
                EXPECT_NEAR(measured, c.expected[k], 0.05) << c.frequencies[k] << " Hz";
            else
                EXPECT_LT(measured, -60.0) << c.frequencies[k] << " Hz";
        }
    }
}
