// The classic meter: its controls for one- and multi-channel sources, the
// single value text against per-channel texts, the name label, the
// container's layout ratio, the ranges written by a refresh and the
// colours a painted bar shows at 0.95.
#include "meters/MMeterClassic.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "controls/MButton.h"
#include "core/MControl.h"
#include "meters/MMeterSources.h"
#include "meters/MMeters.h"
#include "support/gui/MRecordingDrawer.h"
#include "support/gui/MTestText.h"
#include "support/gui/MTestTexturedStyle.h"

namespace MMeterClassicTest
{

using Level = MMeters::MSourceSingleValueMultiChannelMaximize;
using MTestText::Str;

// A level source of a given channel count after one block of a constant.
struct FedLevel : Level
{
    // No panel is attached here. The constructor initialises the source at 48 kHz and feeds it
    // once, so a test can read a settled level straight away.
    FedLevel(int channels, float value)
    {
        Initialize(channels, 48000.0);
        std::vector<float> block(64, value);
        // The channel pointers share one block, so each channel measures the same constant. The
        // block ends with the constructor, after the single call that reads it.
        std::vector<float*> data(std::size_t(channels), block.data());
        ProcessChannels(data.data(), 64, channels);
    }
};

// Searches direct children and returns the first whose ID matches. An absent child gives nullptr,
// which the tests use to check that a control was not created.
MControl* Child(MControl& parent, char const* id)
{
    for (int i = 0; i < parent.SubControls.GetCount(); ++i)
        if (Str(parent.SubControls[i]->ID) == id)
            return parent.SubControls[i];
    return nullptr;
}

// Reads the control's own flag and does not look at its parents.
bool IsShown(MControl const& control)
{
    return control.Has(MControl::ControlFlag::Visible);
}

// Holds what a meter needs to be built and painted. Sources are not kept here: a test declares its
// own and lends it to the meter by pointer.
class ClassicMeter : public ::testing::Test
{
protected:
    ClassicMeter() : window(root, MStringT<60>("Window")) {}

    // Builds a meter in a fixed order: panel and source are attached first, then Initialize sets
    // the channel count, then CreateMeter makes the controls inside window. The returned reference
    // survives later calls, because growing the vector moves the owning pointers and not the
    // meters.
    MMeters::MMeterClassic& Make(MMeters::MSource& source, int meterChannels, char const* name = "Peak")
    {
        meters.push_back(std::make_unique<MMeters::MMeterClassic>(MStringT<60>(name)));
        MMeters::MMeterClassic& meter = *meters.back();
        meter.panel = &panel;
        meter.source = &source;
        meter.Initialize(meterChannels, 48000.0);
        meter.CreateMeter(window);
        return meter;
    }

    MTestTexturedStyle style;
    MControl root;
    // Constructed from root, so root has to be declared before it.
    MControl window;
    MMeters panel;
    // Declared last, so the meters are destroyed before the panel they point to and the window
    // their controls were created in.
    std::vector<std::unique_ptr<MMeters::MMeterClassic>> meters;
};

TEST_F(ClassicMeter, BarsPerSource)
{
    FedLevel mono(1, 0.5f), stereo(2, 0.5f);
    MMeters::MMeterClassic& one = Make(mono, 1);
    ASSERT_EQ(one.barMeters.size(), 1u);
    EXPECT_EQ(Str(one.barMeters[0]->ID), "Channel0");
    MMeters::MMeterClassic& two = Make(stereo, 2);
    // Two channels give eight bars, Channel0 to Channel7, with just the first two visible. A mono
    // source gets a single bar.
    ASSERT_EQ(two.barMeters.size(), 8u);
    for (int i = 0; i < 8; ++i)
    {
        EXPECT_EQ(Str(two.barMeters[std::size_t(i)]->ID), "Channel" + std::to_string(i));
        EXPECT_EQ(IsShown(*two.barMeters[std::size_t(i)]), i < 2) << i;
        EXPECT_EQ(two.barMeters[std::size_t(i)]->Orientation, 2);
        EXPECT_EQ(two.barMeters[std::size_t(i)]->Ranges.size(), 2u);
    }
    EXPECT_EQ(Str(two.container->ID), "Peak");
    EXPECT_TRUE(two.container->Has(MControl::ControlFlag::UseParentHelp));
}

TEST_F(ClassicMeter, ValueTextsAndName)
{
    struct Case
    {
        // The rows show how the flags combine. Value 2 asks for the single value button and 4 for
        // per-channel texts. With 6 the channel texts win for two channels, but one channel falls
        // back to the button.
        unsigned char flags;
        int channels;
        char const* name;
        bool button;
        bool channelTexts;
        bool label;
    };
    Case const cases[] = {
        {2, 2, "Peak", true, false, true}, {6, 2, "Peak", false, true, true}, {6, 1, "Peak", true, false, true},
        {0, 2, "", false, false, false},   {4, 2, "", false, true, false},
    };
    for (Case const& c : cases)
    {
        // The panel is shared by all rows, so the flags are set again before Make creates the
        // controls that depend on them.
        panel.meterDisplayFlags = c.flags;
        FedLevel source(c.channels, 0.5f);
        MMeters::MMeterClassic& meter = Make(source, c.channels, c.name);
        std::string const where = std::to_string(c.flags) + "/" + std::to_string(c.channels);
        EXPECT_EQ(meter.valueButton != nullptr, c.button) << where;
        // The "Content" child is expected exactly when the value button exists, so a row without a
        // button must not leave an empty holder behind.
        EXPECT_EQ(Child(*meter.container, "Content") != nullptr, c.button) << where;
        EXPECT_EQ(meter.barMeters[0]->Text != nullptr, c.channelTexts) << where;
        EXPECT_EQ(Child(*meter.container, "name") != nullptr, c.label) << where;
        if (meter.valueButton != nullptr)
        {
            EXPECT_EQ(meter.valueButton->MinimalClientSize.x, 40);
            EXPECT_EQ(meter.valueButton->MinimalClientSize.y, 16);
        }
        // The source ends with this iteration while the meter lives on in the fixture, so the
        // pointer is cleared first.
        meter.source = nullptr;
    }
}

// The expected ratios fit 50 per channel with a floor of 100: 3 channels give 150 and 8 give 400,
// while 1 channel gives 100 rather than 50.
TEST_F(ClassicMeter, LayoutRatio)
{
    struct Case
    {
        int channels;
        int ratio;
    };
    Case const cases[] = {{1, 100}, {2, 100}, {3, 150}, {8, 400}};
    for (Case const& c : cases)
    {
        FedLevel source(c.channels, 0.5f);
        MMeters::MMeterClassic& meter = Make(source, c.channels);
        // The ratio is checked after this separate call, which Make does not perform.
        meter.InitializeGUI();
        EXPECT_EQ(meter.container->LayoutRatio.x, c.ratio) << c.channels;
        meter.source = nullptr;
    }
}

TEST_F(ClassicMeter, UpdateWritesLevelsTopsAndText)
{
    FedLevel source(1, 0.25f);
    MMeters::MMeterClassic& meter = Make(source, 1);
    meter.Update();
    EXPECT_DOUBLE_EQ(meter.levelRanges2[0].Value, source.GetValue());
    EXPECT_DOUBLE_EQ(meter.topRanges2[0].Start, source.GetTopValue());
    // The top marker is a range only 1e-5 long. Both ends normally round to the same segment, so
    // it paints as a single line.
    EXPECT_DOUBLE_EQ(meter.topRanges2[0].Value, source.GetTopValue() + 1e-5);
    EXPECT_DOUBLE_EQ(meter.levelRanges2[0].Threshold, 8.0 / 9.0);
    // The expected text comes from the meter's own GetString, so this checks which value is shown
    // and not how it is formatted.
    EXPECT_EQ(Str(meter.valueButton->Content.GetText()), Str(meter.GetString(source.GetTextValue(), 0)));
}

// Fixed "shape" and "red" so that the painted colours name their band.
class Drawer : public MRecordingDrawer
{
public:
    Drawer(MStyle& style, MControl* control) : MRecordingDrawer(style, control, MControlState::Enabled) {}
    // The three bands get distinct colours. Anything else returns (1, 2, 3), which matches none of
    // them, so a fill in an unexpected colour drops out of the collected rectangles.
    MColor GetColor(MStdColor::Enum color) override
    {
        if (color == MStdColor::Shape)
            return MColor(100, 150, 200, 255);
        if (color == MStdColor::Red)
            return MColor(250, 20, 10, 255);
        if (color == MStdColor::Green)
            return MColor(30, 200, 40, 255);
        return MColor(1, 2, 3, 255);
    }
    // Leaves heights unscaled, so the expected rows can be worked out in plain pixels.
    int ConvertStandardY(int y) override { return y; }
};

// Alpha is ignored, so a translucent fill still counts as its band's colour. The faint bar
// background therefore matches "shape" as well.
bool SameRgb(MColor a, MColor b)
{
    return a.R == b.R && a.G == b.G && a.B == b.B;
}

// One pixel per segment (no style): a 90-pixel bar has 89 steps, so value
// v ends at row 89 - round(89 v).
TEST_F(ClassicMeter, PaintsShapeToTheThresholdAndRedAbove)
{
    MColor const shape(100, 150, 200, 255), red(250, 20, 10, 255);
    FedLevel source(1, 0.5f);
    MMeters::MMeterClassic& meter = Make(source, 1);
    // Sets level and top directly, so the 0.5 fed to the source plays no part in the painted
    // result.
    meter.UpdateMeter(0, 0.95, 0.95);
    MBarMeter& bar = *meter.barMeters[0];
    // The bottom edge is inclusive: rows 0 to 89 make the 90 pixels.
    bar.ClientRect = MRectT<int>(0, 0, 9, 89);
    // Paints the bar afresh with a new recorder on each call and returns the fills of one colour
    // in painting order.
    auto paint = [&](MColor colour)
    {
        Drawer drawer(style, &bar);
        bar.Paint(drawer);
        std::vector<MRectT<int>> rects;
        for (MRecordedCall const& call : drawer.calls)
            if (call.kind == "fill" && SameRgb(call.colour, colour))
                rects.push_back(call.dest);
        return rects;
    };
    // The marker at 0.95 is red too, so it is switched off to leave the level's red part alone.
    meter.topRanges2[0].Enabled = 0;
    std::vector<MRectT<int>> const shapeLevel = paint(shape);
    ASSERT_FALSE(shapeLevel.empty());
    // The last "shape" fill is the level, as the background comes earlier. The threshold 8/9 gives
    // round(79.1) = 79, so the fill starts at row 10.
    EXPECT_EQ(shapeLevel.back(), MRectT<int>(0, 89 - 79, 9, 89));
    std::vector<MRectT<int>> const redLevel = paint(red);
    ASSERT_EQ(redLevel.size(), 1u);
    // 0.95 gives round(84.55) = 85, so red covers rows 4 to 10, starting where "shape" stops.
    EXPECT_EQ(redLevel[0], MRectT<int>(0, 89 - 85, 9, 89 - 79));

    meter.topRanges2[0].Enabled = 1;
    meter.levelRanges2[0].Enabled = 0;
    std::vector<MRectT<int>> const redTop = paint(red);
    ASSERT_EQ(redTop.size(), 1u);
    // 0.95 and 0.95001 both round to step 85, which leaves a one-row marker at row 4.
    EXPECT_EQ(redTop[0], MRectT<int>(0, 89 - 85, 9, 89 - 85));
}

// Three colours: "shape" below the lower threshold, "green" up to the upper
// one, "red" above; the top marker one segment in its band's colour. A
// 91-pixel bar has 90 steps, so value v ends at row 90 - round(90 v).
TEST_F(ClassicMeter, ThreeColourRanges)
{
    MColor const shape(100, 150, 200, 255), green(30, 200, 40, 255), red(250, 20, 10, 255);
    FedLevel source(1, 0.5f);
    // Built by hand instead of through Make, because the colour choice has to be set before
    // Initialize and CreateMeter.
    meters.push_back(std::make_unique<MMeters::MMeterClassic>(MStringT<60>("Peak")));
    MMeters::MMeterClassic& meter = *meters.back();
    meter.panel = &panel;
    meter.source = &source;
    meter.useTwoColors = 0;
    meter.useThreeColors = 1;
    meter.Initialize(1, 48000.0);
    meter.CreateMeter(window);
    ASSERT_EQ(meter.barMeters.size(), 1u);
    MBarMeter& bar = *meter.barMeters[0];
    ASSERT_EQ(bar.Ranges.size(), 2u);
    // The bar holds pointers into the meter's own range lists, so values written by UpdateMeter
    // reach the bar without being passed on.
    EXPECT_EQ(bar.Ranges[0], &meter.levelRanges3[0]);
    EXPECT_EQ(bar.Ranges[1], &meter.topRanges3[0]);
    for (MBarMeter::Range3Colors const* range : {&meter.levelRanges3[0], &meter.topRanges3[0]})
    {
        EXPECT_EQ(range->ColorIndex[0], MStdColor::Shape);
        EXPECT_EQ(range->ColorIndex[1], MStdColor::Green);
        EXPECT_EQ(range->ColorIndex[2], MStdColor::Red);
        // An override with zero alpha is not in effect; the green and red painted below come from
        // the drawer's GetColor.
        EXPECT_EQ(range->OverrideColor[1].A, 0);
        EXPECT_EQ(range->OverrideColor[2].A, 0);
    }
    EXPECT_TRUE(meter.levelRanges2.size() == 1u && meter.topRanges2.size() == 1u) << "sized, not lent";

    bar.ClientRect = MRectT<int>(0, 0, 9, 90);
    auto paint = [&](MColor colour)
    {
        Drawer drawer(style, &bar);
        bar.Paint(drawer);
        std::vector<MRectT<int>> rects;
        for (MRecordedCall const& call : drawer.calls)
            if (call.kind == "fill" && SameRgb(call.colour, colour))
                rects.push_back(call.dest);
        return rects;
    };
    struct Case
    {
        double level;
        double top;
        // With 90 steps the thresholds fall at 45 and 80. A level of 0.96 ends at round(86.4) =
        // 86, row 4, and so has all three bands. For 0.3 with top 0.4 the level ends at row 63 and
        // the marker sits apart at row 54, both in "shape".
        std::vector<MRectT<int>> shapeRects, greenRects, redRects;
    };
    // Painted: the faint background (in "shape"), then the level range,
    // then the top marker.
    std::vector<Case> const cases = {
        {0.96, 0.96, {{0, 90 - 45, 9, 90}}, {{0, 90 - 80, 9, 90 - 45}}, {{0, 90 - 86, 9, 90 - 80}, {0, 4, 9, 4}}},
        {0.7, 0.7, {{0, 90 - 45, 9, 90}}, {{0, 90 - 63, 9, 90 - 45}, {0, 27, 9, 27}}, {}},
        {0.3, 0.4, {{0, 90 - 27, 9, 90}, {0, 54, 9, 54}}, {}, {}},
    };
    for (Case const& c : cases)
    {
        meter.UpdateMeter(0, c.level, c.top);
        EXPECT_DOUBLE_EQ(meter.levelRanges3[0].Threshold1, 0.5);
        EXPECT_DOUBLE_EQ(meter.topRanges3[0].Threshold2, 8.0 / 9.0);
        EXPECT_DOUBLE_EQ(meter.levelRanges3[0].Value, c.level);
        EXPECT_DOUBLE_EQ(meter.topRanges3[0].Start, c.top);
        EXPECT_DOUBLE_EQ(meter.topRanges3[0].Value, c.top + 1e-5);
        std::vector<MRectT<int>> shapes = paint(shape);
        ASSERT_FALSE(shapes.empty());
        shapes.erase(shapes.begin()); // the background
        EXPECT_EQ(shapes, c.shapeRects) << c.level;
        // Each colour needs its own paint of the same state, so painting must leave the ranges
        // unchanged.
        EXPECT_EQ(paint(green), c.greenRects) << c.level;
        EXPECT_EQ(paint(red), c.redRects) << c.level;
    }
}

} // namespace MMeterClassicTest
