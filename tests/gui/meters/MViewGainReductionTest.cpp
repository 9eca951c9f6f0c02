#include "meters/MViewGainReduction.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace MViewGainReductionTest
{

// A source that records the pieces the view hands it.
class RecordingSource : public MMeters::MSourceGainReduction
{
public:
    void ProcessChannel(int channel, float const* gains, int count) override
    {
        pieces.push_back(count);
        MSourceGainReduction::ProcessChannel(channel, gains, count);
    }
    std::vector<int> pieces;
};

// A view created and added to a stereo panel at 48 kHz.
struct View
{
    explicit View(MMeters::MSourceGainReduction* source = nullptr)
    {
        panel.Initialize(2, 48000.0);
        view.CreateObjects(MStringT<60>("Gain reduction"), MStringT<60>("Gain reduction graph"), source);
        view.AddObjects(panel);
    }
    MMeters panel;
    MMeters::MViewGainReduction view;
};

double Decibels(double gain)
{
    return -20.0 * std::log10(gain);
}

// Through the meter-source family: one channel at a time, the panel's
// time-graph range, the rest value 1 and no history of its own.
TEST(GainReductionView, ServesAsAMeterSource)
{
    View v;
    MMeters::MSource& s = *v.view.GetSource();
    EXPECT_FLOAT_EQ(s.restValue, 1.0f);
    EXPECT_EQ(s.channelCount, 2);
    std::vector<float> gains(32, 0.25f);
    s.ProcessSamples(0, gains.data(), 32);
    EXPECT_DOUBLE_EQ(s.GetValue(), 0.25);
    EXPECT_NEAR(s.ConvertTimeGraphValue(0.1), 0.5, 1e-12);
    v.panel.timeGraphRange = -20;
    EXPECT_NEAR(s.ConvertTimeGraphValue(0.1), 0.0, 1e-12);
    EXPECT_NEAR(s.ConvertMeterValue(0.1), 0.0, 1e-12);
    s.PrepareTimeGraphs(100);
    MStaticList<float, 0> buffer;
    int start = -1;
    s.GetTimeBuffer(buffer, start);
    EXPECT_EQ(buffer.GetCount(), 0);
    EXPECT_EQ(start, 0);
}

} // namespace MViewGainReductionTest

using namespace MViewGainReductionTest;

// What a channel's gains become: above 0.99999 no reduction, 0 the deepest
// reduction kept (100 dB), the current value never beyond 40 dB.
TEST(GainReductionView, ChannelGainsCountAsTheyAreShown)
{
    struct Case
    {
        float gain;
        double value;   // the current value read back
        double maximum; // the all-time maximum read back
    } const cases[] = {
        {1.0f, 1.0, 1.0},    {0.999995f, 1.0, 1.0}, {0.99998f, 0.99998, 0.99998}, {0.5f, 0.5, 0.5}, {0.0f, 0.01, 1e-5},
        {1e-3f, 0.01, 1e-3}, {1.5f, 1.0, 1.0},
    };
    for (Case const& c : cases)
    {
        SCOPED_TRACE(c.gain);
        View v;
        float block[16];
        std::fill_n(block, 16, c.gain);
        float* channels[] = {block, nullptr};
        v.view.ProcessChannels(channels, 16, 2);
        MMeters::MSourceGainReduction& s = *v.view.GetSource();
        EXPECT_NEAR(s.GetChannelValue(0), c.value, 1e-6 * c.value);
        EXPECT_NEAR(s.GetChannelMaxValue(0), c.maximum, 1e-6 * c.maximum);
        EXPECT_NEAR(s.GetMaxValue(), c.maximum, 1e-6 * c.maximum);
        // The channel without data reads as no reduction.
        EXPECT_EQ(s.GetChannelValue(1), 1.0);
    }
}

// The whole source keeps the deepest reduction over the channels.
TEST(GainReductionView, DeepestReductionOverTheChannels)
{
    View v;
    std::vector<float> left(32, 0.5f), right(32, 0.25f);
    float* channels[] = {left.data(), right.data()};
    v.view.ProcessChannels(channels, 32, 2);
    MMeters::MSourceGainReduction& s = *v.view.GetSource();
    EXPECT_DOUBLE_EQ(s.GetValue(), 0.25);
    EXPECT_NEAR(Decibels(s.GetValue()), 12.04, 0.01);
    EXPECT_DOUBLE_EQ(s.GetTopValue(), 0.25);
    EXPECT_DOUBLE_EQ(s.GetChannelValue(0), 0.5);
    EXPECT_DOUBLE_EQ(s.GetDisplayValue(), 0.25);
    // The meter places 0 dB at 1 and 20 dB at 0; the time graph runs from
    // its top (no reduction) down by the reduction over its range.
    EXPECT_NEAR(v.view.GetMeterPosition(), std::log10(0.25) + 1.0, 1e-12);
    EXPECT_NEAR(v.view.GetTimeGraphPosition(), (20.0 * std::log10(0.25) + 40.0) / 40.0, 1e-12);
}

// Under reduction the time graph's curve lies below its top and never leaves
// the graph.
TEST(GainReductionView, TimeGraphValueStaysWithinTheGraph)
{
    struct Case
    {
        double gain;
        double position;
    } const cases[] = {{1.0, 1.0}, {0.1, 0.5}, {0.01, 0.0}, {1e-4, 0.0}, {0.0, 0.0}, {2.0, 1.0}};
    for (Case const& c : cases)
        EXPECT_NEAR(MMeters::MSourceGainReduction::ConvertTimeGraphValue(c.gain, -40), c.position, 1e-12) << c.gain;
    EXPECT_NEAR(MMeters::MSourceGainReduction::MeterValueOf(0.1), 0.0, 1e-12);
    EXPECT_NEAR(MMeters::MSourceGainReduction::MeterValueOf(1.0), 1.0, 1e-12);
}

// Constant gains go in pieces of at most 64 samples; a cleared view, or one
// never added, does nothing.
TEST(GainReductionView, ConstantGainsInPiecesOf64AndNothingAfterClear)
{
    RecordingSource source;
    View v(&source);
    v.view.ProcessSamplesConst(0, 0.5f, 150);
    EXPECT_EQ(source.pieces, (std::vector<int>{64, 64, 22}));
    EXPECT_DOUBLE_EQ(source.GetChannelValue(0), 0.5);

    source.pieces.clear();
    v.view.SetVisible(0);
    v.view.ProcessSamplesConst(0, 0.25f, 10);
    EXPECT_TRUE(source.pieces.empty());
    v.view.SetVisible(1);

    v.view.Clear();
    EXPECT_FALSE(v.view.IsAdded());
    EXPECT_EQ(v.view.GetSource(), nullptr);
    float gains[4] = {0.1f, 0.1f, 0.1f, 0.1f};
    float* channels[] = {gains, gains};
    v.view.ProcessSamplesConst(0, 0.1f, 100);
    v.view.ProcessSamples(0, gains, 4);
    v.view.ProcessChannels(channels, 4, 2);
    EXPECT_TRUE(source.pieces.empty());
    EXPECT_DOUBLE_EQ(source.GetChannelValue(0), 0.5);
    EXPECT_EQ(v.view.GetMeterPosition(), 1.0);

    MMeters::MViewGainReduction fresh;
    fresh.ProcessSamplesConst(0, 0.1f, 100);
    EXPECT_FALSE(fresh.IsActive());
}

// The display falls back by the release per sample and the top value is
// held for the hold length.
TEST(GainReductionView, DisplayFallsBackAndTopIsHeld)
{
    View v;
    MMeters::MSourceGainReduction& s = *v.view.GetSource();
    s.UpdateChannelValue(0, 0.1, 1);
    EXPECT_DOUBLE_EQ(s.GetChannelValue(0), 0.1);
    // A quarter of a second of no reduction: the squared inverse falls by
    // e^-1, so the inverse by e^-1/2.
    s.UpdateChannelValue(0, 1.0, 12000);
    EXPECT_NEAR(s.GetChannelValue(0), 1.0 / (10.0 * std::exp(-0.5)), 1e-9);
    EXPECT_DOUBLE_EQ(s.GetChannelTopValue(0), 0.1);
    // Two seconds in all: the top takes the current gain.
    s.UpdateChannelValue(0, 1.0, 84000);
    EXPECT_DOUBLE_EQ(s.GetChannelTopValue(0), 1.0);
    EXPECT_DOUBLE_EQ(s.GetChannelMaxValue(0), 0.1);
}
