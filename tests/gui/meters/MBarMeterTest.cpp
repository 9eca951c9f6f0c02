// The bar meter: its segments for pitches 1 to 5 in both orientations
// against the script's expected calls (bar_meter_segments.py), the
// two-colour split, the override colours, the square client, the empty
// scale and the snapshot of every range before the first is drawn.
#if __has_include("DriftBuildPaths.h")
#include "DriftBuildPaths.h"
#endif
#include "meters/MBarMeter.h"

#include "controls/MButton.h"
#include "core/MControlType.h"
#include "support/gui/MRecordingDrawer.h"
#include "support/gui/MTestTexturedStyle.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace MBarMeterTest
{
using R = MRectT<int>;

// Fixed "shape" and "red" colours and standard units as pixels, so that
// the expected calls depend on nothing but the segment rules.
class Drawer : public MRecordingDrawer
{
public:
    // The control state is fixed at Enabled, so no recorded colour can vary with the state of the
    // meter.
    explicit Drawer(MStyle& style, MControl* control) : MRecordingDrawer(style, control, MControlState::Enabled) {}
    // A style colour other than the two gets 1 2 3, so a segment painted with a wrong one matches
    // neither 100 150 200 nor 250 20 10.
    MColor GetColor(MStdColor::Enum color) override
    {
        if (color == MStdColor::Shape)
            return MColor(100, 150, 200, 255);
        if (color == MStdColor::Red)
            return MColor(250, 20, 10, 255);
        return MColor(1, 2, 3, 255);
    }
    int ConvertStandardY(int y) override { return y; }
};

std::string Colour(MColor c)
{
    return std::to_string(c.R) + " " + std::to_string(c.G) + " " + std::to_string(c.B) + " " + std::to_string(c.A);
}

// Writes one call as a line of the expected file: name, kind, x1 y1 x2 y2, then the colour as R G
// B A. Lines are compared as whole strings, so a change of order or spacing here needs the same
// change in that file.
std::string Line(std::string const& name, MRecordedCall const& call)
{
    std::string text = name + " " + call.kind + " " + std::to_string(call.dest.x1) + " " +
                       std::to_string(call.dest.y1) + " " + std::to_string(call.dest.x2) + " " +
                       std::to_string(call.dest.y2) + " " + Colour(call.colour);
    // Lines of other kinds end after the first colour.
    if (call.kind == "gradient")
        text += " " + Colour(call.colour2) + " " + std::to_string(call.flags);
    return text;
}

// Members are built in the order of declaration: window needs root and meter needs window as
// constructor arguments, so the three must stay in this order.
class BarMeter : public ::testing::Test
{
protected:
    BarMeter() : window(root, MStringT<60>("Window")), meter(window, MStringT<60>("Meter")) {}
    // Sets the client rectangle directly, without a layout, and takes a new drawer each time, so
    // the returned list holds the calls of this one paint.
    std::vector<MRecordedCall> Paint(R client)
    {
        meter.ClientRect = client;
        Drawer drawer(style, &meter);
        meter.Paint(drawer);
        return drawer.calls;
    }

    MTestTexturedStyle style;
    MControl root;
    MControl window;
    MBarMeter meter;
};

TEST_F(BarMeter, ConstructionAndSizing)
{
    EXPECT_EQ(meter.ControlType, MControlType::NoBackground);
    EXPECT_FALSE(meter.Has(MControl::ControlFlag::TabStop));
    EXPECT_EQ(meter.Text, nullptr);
    int w = 0, h = 0;
    meter.GetMinimalClientAreaSize(w, h);
    EXPECT_EQ(w, 10);
    EXPECT_EQ(h, 10);
    EXPECT_EQ(meter.DetectResizability(), 3);
    MBarMeter::Range2Colors range;
    EXPECT_EQ(range.Enabled, 1);
    EXPECT_EQ(range.ColorIndex1, MStdColor::Shape);
    EXPECT_EQ(range.ColorIndex2, MStdColor::Red);
    // Alpha 0 leaves the style's colour in force: the split test paints colour 1 with this default
    // and still expects Shape's red of 100.
    EXPECT_EQ(range.OverrideColor1, MColor(255, 255, 255, 0));
    EXPECT_EQ(range.Threshold, 0.5);
    MBarMeter text(window, MStringT<60>("Text"), 1, 1, MStdFont::Normal, 40, 0);
    ASSERT_NE(text.Text, nullptr);
    EXPECT_EQ(text.Text->MinimalClientSize.x, 40);
}

TEST_F(BarMeter, SegmentsFollowThePitchInBothOrientations)
{
    std::vector<std::string> expected;
    {
        std::ifstream in(DRIFT_BAR_METER_SEGMENTS);
        // Stops here with the path in the message; otherwise a missing file would only show up as
        // a wrong number of lines.
        ASSERT_TRUE(in.good()) << DRIFT_BAR_METER_SEGMENTS;
        for (std::string line; std::getline(in, line);)
            if (!line.empty())
                expected.push_back(line);
    }
    double low = 0.5, high = 0.7;
    // The threshold keeps its default of 0.5, so a value of 0.7 gives segments in both colours.
    MBarMeter::Range2Colors range;
    range.StartStorage = MTypeStorage<double, double>(&low);
    range.ValueStorage = MTypeStorage<double, double>(&high);
    range.StartStorage = MTypeStorage<double, double>(0.0);
    meter.Ranges.push_back(&range);
    std::vector<std::string> got;
    // Lines are matched by index, so the expected file must hold pitches 1 to 5 for h first and
    // then for v.
    for (char orientation : {'h', 'v'})
        for (int pitch = 1; pitch <= 5; ++pitch)
        {
            meter.LineSize = pitch;
            R const client = orientation == 'h' ? R(0, 0, 59, 11) : R(0, 0, 11, 59);
            for (MRecordedCall const& call : Paint(client))
                got.push_back(Line(std::string(1, orientation) + std::to_string(pitch), call));
        }
    // Must be an ASSERT: the loop below indexes expected by the size of got.
    ASSERT_EQ(got.size(), expected.size());
    for (std::size_t i = 0; i < got.size(); ++i)
        EXPECT_EQ(got[i], expected[i]) << i;
    // The range read its bound value at the paint.
    EXPECT_EQ(range.Value, 0.7);
}

TEST_F(BarMeter, TheSplitTheOverridesAndTheSquareClient)
{
    MBarMeter::Range2Colors range;
    // Exactly the default threshold, which still belongs to colour 1.
    range.ValueStorage = MTypeStorage<double, double>(0.5);
    range.OverrideColor2 = MColor(0, 0, 255, 127);
    meter.Ranges.push_back(&range);
    meter.LineSize = 3;
    // At the threshold only colour 1 is painted; a square client is a
    // vertical bar (gradients top to bottom).
    std::vector<MRecordedCall> calls = Paint(R(0, 0, 29, 29));
    // Red tells the colours apart: Shape has 100, the override of colour 2 has 0.
    for (MRecordedCall const& call : calls)
    {
        EXPECT_EQ(call.kind, "gradient");
        EXPECT_EQ(call.flags, 2);
        EXPECT_EQ(call.colour.R, 100);
    }
    // The meter holds a pointer to range, so the next paint sees the new value. The last call is
    // now in colour 2, with alpha 255 * 128 >> 8 = 127.
    range.ValueStorage = MTypeStorage<double, double>(0.7);
    calls = Paint(R(0, 0, 29, 29));
    ASSERT_FALSE(calls.empty());
    // The override's channels with the style colour's alpha scaled by it.
    EXPECT_EQ(calls.back().colour, MColor(0, 0, 255, (255 * 128) >> 8));
    // Shade moves the brightest channel by 32 and scales the others with it, keeping alpha. Black
    // becomes 32 32 32; 64 goes up to 96, so 32 becomes 48; 200 goes down to 168, so 100 becomes
    // 84.
    EXPECT_EQ(MBarMeter::Shade(MColor(0, 0, 0, 9)), MColor(32, 32, 32, 9));
    EXPECT_EQ(MBarMeter::Shade(MColor(64, 32, 0, 9)), MColor(96, 48, 0, 9));
    EXPECT_EQ(MBarMeter::Shade(MColor(200, 100, 0, 9)), MColor(168, 84, 0, 9));
}

TEST_F(BarMeter, EmptySpansAndAnEmptyScaleDrawNothing)
{
    MBarMeter::Range2Colors range;
    range.StartStorage = MTypeStorage<double, double>(0.3);
    range.ValueStorage = MTypeStorage<double, double>(0.3);
    meter.Ranges.push_back(&range);
    EXPECT_EQ(Paint(R(0, 0, 59, 11)).size(), 1u) << "only the background";
    range.Enabled = 0;
    // From 0.3 to 0.9 the span is no longer empty, so only Enabled keeps it from being painted.
    range.ValueStorage = MTypeStorage<double, double>(0.9);
    EXPECT_EQ(Paint(R(0, 0, 59, 11)).size(), 1u) << "a disabled range is not painted";
    // Enabled again, so that the missing calls below come from the empty scale alone, which drops
    // even the background.
    range.Enabled = 1;
    meter.Minimum = meter.Maximum = 0.5;
    EXPECT_TRUE(Paint(R(0, 0, 59, 11)).empty());
}
} // namespace MBarMeterTest
