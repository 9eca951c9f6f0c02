// The classic meter: its controls for one- and multi-channel sources, the
// single value text against per-channel texts, the name label, the
// container's layout ratio, the ranges written by a refresh and the
// colours a painted bar shows at 0.95.
#include "meters/MMeterClassic.h"

#include <gtest/gtest.h>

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
    FedLevel(int channels, float value)
    {
        Initialize(channels, 48000.0);
        std::vector<float> block(64, value);
        std::vector<float*> data(std::size_t(channels), block.data());
        ProcessChannels(data.data(), 64, channels);
    }
};

MControl* Child(MControl& parent, char const* id)
{
    for (int i = 0; i < parent.SubControls.GetCount(); ++i)
        if (Str(parent.SubControls[i]->ID) == id)
            return parent.SubControls[i];
    return nullptr;
}

bool IsShown(MControl const& control)
{
    return control.Has(MControl::ControlFlag::Visible);
}

class ClassicMeter : public ::testing::Test
{
protected:
    ClassicMeter() : window(root, MStringT<60>("Window")) {}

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
    MControl window;
    MMeters panel;
    std::vector<std::unique_ptr<MMeters::MMeterClassic>> meters;
};

TEST_F(ClassicMeter, BarsPerSource)
{
    FedLevel mono(1, 0.5f), stereo(2, 0.5f);
    MMeters::MMeterClassic& one = Make(mono, 1);
    ASSERT_EQ(one.barMeters.size(), 1u);
    EXPECT_EQ(Str(one.barMeters[0]->ID), "Channel0");
    MMeters::MMeterClassic& two = Make(stereo, 2);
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
        panel.meterDisplayFlags = c.flags;
        FedLevel source(c.channels, 0.5f);
        MMeters::MMeterClassic& meter = Make(source, c.channels, c.name);
        std::string const where = std::to_string(c.flags) + "/" + std::to_string(c.channels);
        EXPECT_EQ(meter.valueButton != nullptr, c.button) << where;
        EXPECT_EQ(Child(*meter.container, "Content") != nullptr, c.button) << where;
        EXPECT_EQ(meter.barMeters[0]->Text != nullptr, c.channelTexts) << where;
        EXPECT_EQ(Child(*meter.container, "name") != nullptr, c.label) << where;
        if (meter.valueButton != nullptr)
        {
            EXPECT_EQ(meter.valueButton->MinimalClientSize.x, 40);
            EXPECT_EQ(meter.valueButton->MinimalClientSize.y, 16);
        }
        meter.source = nullptr;
    }
}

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
    EXPECT_DOUBLE_EQ(meter.topRanges2[0].Value, source.GetTopValue() + 1e-5);
    EXPECT_DOUBLE_EQ(meter.levelRanges2[0].Threshold, 8.0 / 9.0);
    EXPECT_EQ(Str(meter.valueButton->Content.GetText()), Str(meter.GetString(source.GetTextValue(), 0)));
}

// Fixed "shape" and "red" so that the painted colours name their band.
class Drawer : public MRecordingDrawer
{
public:
    Drawer(MStyle& style, MControl* control) : MRecordingDrawer(style, control, MControlState::Enabled) {}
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
    meter.UpdateMeter(0, 0.95, 0.95);
    MBarMeter& bar = *meter.barMeters[0];
    bar.ClientRect = MRectT<int>(0, 0, 9, 89);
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
    meter.topRanges2[0].Enabled = 0;
    std::vector<MRectT<int>> const shapeLevel = paint(shape);
    ASSERT_FALSE(shapeLevel.empty());
    EXPECT_EQ(shapeLevel.back(), MRectT<int>(0, 89 - 79, 9, 89));
    std::vector<MRectT<int>> const redLevel = paint(red);
    ASSERT_EQ(redLevel.size(), 1u);
    EXPECT_EQ(redLevel[0], MRectT<int>(0, 89 - 85, 9, 89 - 79));

    meter.topRanges2[0].Enabled = 1;
    meter.levelRanges2[0].Enabled = 0;
    std::vector<MRectT<int>> const redTop = paint(red);
    ASSERT_EQ(redTop.size(), 1u);
    EXPECT_EQ(redTop[0], MRectT<int>(0, 89 - 85, 9, 89 - 85));
}

} // namespace MMeterClassicTest
