// The square-root meter objects: the maximising source's signed block
// maximum over the channels and its rest value for missing channels, the
// square-root transforms, and the square-root waveform view's drawing
// values and inactivity until it is added.
#include "meters/MMeterSqrViews.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "meters/MMeterViews.h"
#include "meters/MMeters.h"

namespace MMeterSqrViewsTest
{
using Maximize = MMeters::MSourceSingleValueMaximize;
using SqrLevel = MMeters::MSourceTransformSqr<MMeters::MSourceSingleValueMaximize>;

TEST(MeterSqrViews, MaximizeTakesTheSignedMaximumOfAllChannels)
{
    MMeters panel;
    panel.Initialize(2, 48000.0);
    struct Case
    {
        std::vector<float> left, right;
        double expected;
    } const cases[] = {
        {{0.1f, -0.9f, 0.3f}, {0.2f, 0.25f, -1.0f}, 0.3},
        // All below zero: the maximum starts from 0.
        {{-0.1f, -0.2f}, {-0.5f, -0.3f}, 0.0},
        {{0.5f}, {0.75f}, 0.75},
    };
    for (Case const& c : cases)
    {
        Maximize source(0, 0.0f);
        source.panel = &panel;
        source.Initialize(2, 48000.0);
        std::vector<float> l = c.left, r = c.right;
        float* channels[] = {l.data(), r.data()};
        source.ProcessBlock(channels, int(l.size()), 2);
        EXPECT_FLOAT_EQ(float(source.GetValue()), float(c.expected)) << c.expected;
        EXPECT_FLOAT_EQ(float(source.GetBlockValue(1, r.data(), int(r.size()))), *std::max_element(r.begin(), r.end()));
    }
    // Missing channels read as the rest value; no channels give 0.
    Maximize resting(0, 0.4f);
    resting.panel = &panel;
    resting.Initialize(2, 48000.0);
    resting.ProcessBlock(nullptr, 16, 2);
    EXPECT_FLOAT_EQ(float(resting.GetValue()), 0.4f);
    float* none[] = {nullptr, nullptr};
    resting.ProcessBlock(none, 16, 2);
    EXPECT_FLOAT_EQ(float(resting.GetValue()), 0.4f);
    resting.ProcessBlock(none, 16, 0);
    EXPECT_FLOAT_EQ(float(resting.GetValue()), 0.0f);
}

TEST(MeterSqrViews, TransformsTakeTheSquareRoot)
{
    SqrLevel level(0, 0.0f);
    MMeters::MSourceTransformSqr<MMeters::MSourceWaveformAbs> wave(0, 0.0f);
    double const values[][2] = {{0.0, 0.0}, {0.25, 0.5}, {1.0, 1.0}, {2.0, std::sqrt(2.0)}, {-0.5, 0.0}};
    for (auto const& v : values)
    {
        EXPECT_DOUBLE_EQ(level.ConvertMeterValue(v[0]), v[1]) << v[0];
        EXPECT_DOUBLE_EQ(level.ConvertTimeGraphValue(v[0]), v[1]) << v[0];
        EXPECT_DOUBLE_EQ(wave.ConvertMeterValue(v[0]), v[1]) << v[0];
        EXPECT_DOUBLE_EQ(wave.ConvertTimeGraphValue(v[0]), v[1]) << v[0];
    }
}

TEST(MeterSqrViews, WaveformViewIsInertUntilAdded)
{
    MMeters panel;
    MMeters::MViewWaveformAbsSqr view;
    std::vector<float> block(64, 0.5f);
    float* channels[] = {block.data()};
    // Neither created nor added: every operation is ignored.
    view.ProcessChannels(channels, 64, 1);
    view.SetColor(MColor(1, 2, 3, 255));
    view.SetVisible(0);
    EXPECT_EQ(view.timeGraph, nullptr);
    view.CreateObjects(MStringT<60>("unused"), MStringT<60>("Input"));
    ASSERT_NE(view.timeGraph, nullptr);
    EXPECT_FLOAT_EQ(view.timeGraph->fillAlpha, 0.8f);
    EXPECT_FLOAT_EQ(view.timeGraph->lineAlpha, 1.0f);
    EXPECT_EQ(view.timeGraph->lineWidth, 1);
    EXPECT_EQ(view.timeGraph->dotSize, 0);
    // Created but not added: still inactive.
    view.SetColor(MColor(1, 2, 3, 255));
    EXPECT_NE(view.timeGraph->color, MColor(1, 2, 3, 255));
    view.AddObjects(panel);
    view.SetColor(MColor(1, 2, 3, 255));
    EXPECT_EQ(view.timeGraph->color, MColor(1, 2, 3, 255));
    view.Clear();
    EXPECT_EQ(view.created, 0);
    view.SetColor(MColor(4, 5, 6, 255));
    view.ProcessChannels(channels, 64, 1);
}
} // namespace MMeterSqrViewsTest
