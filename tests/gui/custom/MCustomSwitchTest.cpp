// The skinned switch: its definition on top of the knob's, the rectangle
// segments it paints, its hit test on the second frame's alpha, and the
// click rules (toggles, arrows halves with wrap, click switching, position
// picks, items hit in design pixels, right clicks, presses handed to the
// control below). Expected numbers are worked out by hand.
#include "custom/MCustomSwitch.h"

#include "core/MWindows.h"
#include "gui/custom/MSkinFixtures.h"
#include "runtime/MException.h"
#include "core/MStyleEnums.h"
#include "support/gui/MControlTestRig.h"
#include "support/gui/MRecordingDrawer.h"
#include "support/gui/MStandInValue.h"
#include "support/gui/MTestText.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace MCustomSwitchTest
{
using Ev = MSystemEventParams;
using R = MRectT<int>;
using MSkinFixtures::Frames;

// The order x1, y1, x2, y2 is also the order in the expected strings of the segment test, which
// are built with this helper.
std::string Str(R const& r)
{
    return std::to_string(r.x1) + " " + std::to_string(r.y1) + " " + std::to_string(r.x2) + " " + std::to_string(r.y2);
}

// A strip of frames whose second frame is transparent in its left half.
MBitmap HalfClear(int width, int height, int frames)
{
    // Needs at least two frames. They are stacked downwards, so rows height to 2 * height - 1 are
    // the second one. For 40 x 40 frames that clears x 0 to 19 in rows 40 to 79, leaving the first
    // frame and the right half as Frames made them.
    MBitmap bitmap = Frames(width, height, frames);
    for (int y = height; y < 2 * height; ++y)
        for (int x = 0; x < width / 2; ++x)
            bitmap.PixelAt(x, y).A = 0;
    return bitmap;
}

// Builds an event for a direct call of the switch's Event method. Positions passed this way are
// the control's own; the rig test at the end passes window positions instead.
Ev Event(Ev::Type type, MVector2DT<int> pos, std::uint8_t flags = 0)
{
    Ev event;
    event.type = type;
    event.pos = pos;
    event.flags = flags;
    return event;
}

// The switches are declared last and so destroyed first, while the skins, the window and the root
// they were built with still exist.
class Switch : public ::testing::Test
{
protected:
    Switch() : window(root, MStringT<60>("Window"))
    {
        // "link" and "four" share a 40 x 20 frame and differ in frame count, and "holey" is the
        // strip with the half clear second frame for the hit tests.
        skins.Add("link", Frames(40, 20, 2));
        skins.Add("four", Frames(40, 20, 4));
        skins.Add("holey", HalfClear(40, 40, 2));
    }
    // The right click setting is global and one test turns it on. Resetting it here, not at the
    // end of that test, also covers a test that stops early at a failed ASSERT.
    ~Switch() override { MWindows::RightClickDefault = false; }
    MCustomSwitch& Make(std::string const& xml, double ratio = 0.0)
    {
        // The member follows the newest switch: after a second Make in the same test, value
        // belongs to that one and the earlier switch's value can no longer be read through the
        // fixture.
        value = new MStandInValue(0, false, ratio);
        switches.push_back(std::make_unique<MCustomSwitch>(window, MStringT<60>("Switch"), value, 1));
        switches.back()->LoadCustomDefinition(skins.Element(xml), &skins.repository);
        return *switches.back();
    }
    std::vector<MRecordedCall> Paint(MControl& control)
    {
        MRecordingDrawer drawer(style, &control, MControlState::Enabled);
        drawer.recordShapes = true;
        EXPECT_FALSE(control.PaintBackground(drawer));
        return drawer.calls;
    }

    MControlTestRig::FontSystem fonts;
    MTestTexturedStyle style;
    MControl root;
    MControl window;
    MSkinFixtures::Skins skins;
    MStandInValue* value = nullptr;
    std::vector<std::unique_ptr<MCustomSwitch>> switches;
};

TEST_F(Switch, TheDefinitionReadsTheSwitchAfterTheKnob)
{
    // A bare switch shows the constructor's defaults, before a definition has been read. The click
    // tests rely on ToggleOnPress being 1 and ToggleOnRelease being 0 unless they set them.
    MCustomSwitch fresh(window, MStringT<60>("Switch"), nullptr, 0);
    EXPECT_EQ(fresh.SquareFrames, 0);
    EXPECT_EQ(fresh.ClickSwitch, 1);
    EXPECT_EQ(fresh.ToggleOnPress, 1);
    EXPECT_EQ(fresh.ToggleOnRelease, 0);
    EXPECT_EQ(fresh.PressedStateDisplay, 0);

    // A two-frame strip without "count" or "height": two frames.
    MCustomSwitch& link = Make("<control image='link'/>");
    EXPECT_EQ(link.FrameCount, 2);
    EXPECT_EQ(link.FrameHeight, 20);
    EXPECT_EQ(link.Size, MVector2DT<int>(40, 20));
    // "size" changes the control, not the frames: with four frames in the strip the frame height
    // stays 20 while the control becomes 80 x 30.
    MCustomSwitch& four = Make("<control image='four' count='4' size='80,30'/>");
    EXPECT_EQ(four.FrameHeight, 20);
    EXPECT_EQ(four.Size, MVector2DT<int>(80, 30));

    MCustomSwitch& rect = Make("<control size='100,20' count='3' rectenable='1' rectcolor1='FF000080' "
                               "rectround='3' spacing='4' arrows='1' vertical='1' clickswitch='0' alpha0='7' "
                               "alpha1='8' minclickalpha='300' blend='1' bitmapalpha='9'/>");
    EXPECT_EQ(rect.RectangleMode, 1);
    // "rectcolor0" is not given here, so the first state keeps opaque black while the second takes
    // its colour and its alpha 0x80 = 128 from the attribute.
    EXPECT_EQ(rect.RectangleColor[0], MColor(0, 0, 0, 255));
    EXPECT_EQ(rect.RectangleColor[1], MColor(255, 0, 0, 128));
    // A loaded definition fills both states fully.
    EXPECT_EQ(rect.RectangleFilled[0], 255);
    EXPECT_EQ(rect.RectangleFilled[1], 255);
    EXPECT_EQ(rect.RectangleRound, 3);
    EXPECT_EQ(rect.Spacing, 4);
    EXPECT_EQ(rect.Arrows, 1);
    EXPECT_EQ(rect.Vertical, 1);
    EXPECT_EQ(rect.ClickSwitch, 0);
    EXPECT_EQ(rect.StateAlpha[0], 7);
    EXPECT_EQ(rect.StateAlpha[1], 8);
    // The threshold is held in eight bits, so 300 wraps to 300 - 256 = 44 and is not limited to
    // 255.
    EXPECT_EQ(rect.MinClickAlpha, 44);
    EXPECT_EQ(rect.Blend, 1);
    EXPECT_EQ(rect.BitmapAlpha, 9);

    // The unknown element between the two items is passed over without an error. Areas have
    // inclusive ends, so position 10 with width 20 ends at 10 + 20 - 1 = 29, and height 5 from 10
    // ends at 14.
    MCustomSwitch& items = Make("<control image='four' count='4'><item value='2' pos='10,10' size='20;5'/>"
                                "<other/><item value='0.5' pos='1,2' size='3,4'/></control>");
    ASSERT_EQ(items.Items.size(), 2u);
    EXPECT_EQ(items.Items[0].value, 2.0);
    EXPECT_EQ(Str(items.Items[0].area), Str(R(10, 10, 29, 14)));
    EXPECT_EQ(Str(items.Items[1].area), Str(R(1, 2, 3, 5)));
    // Each entry lacks one of the three attributes, which shows that value, position and size are
    // all required.
    for (char const* broken :
         {"<item pos='1,1' size='2,2'/>", "<item value='1' size='2,2'/>", "<item value='1' pos='1,1'/>"})
    {
        // Declared inside the loop so that a message cannot carry over. If loading raises nothing,
        // the text stays empty, the search finds nothing and the check fails.
        std::string error;
        try
        {
            Make(std::string("<control image='four' count='4'>") + broken + "</control>");
        }
        catch (MException const& e)
        {
            error = MTestText::Str(e.GetMessage());
        }
        EXPECT_NE(error.find("Could not find required attribute"), std::string::npos) << broken;
    }
}

TEST_F(Switch, RectangleSegmentsShowTheSelectedState)
{
    // Ratio 0.5 of three states selects the middle one. Two gaps of 4 leave 92 pixels for three
    // segments, about 30.67 each, which gives left edges 0, 34 and 69 once the fractions are
    // dropped.
    MCustomSwitch& s = Make("<control size='100,20' count='3' rectenable='1' spacing='4' rectcolor0='00FF00' "
                            "rectcolor1='FF000080' alpha1='128' rectfilled0='64'/>",
                            0.5);
    std::vector<MRecordedCall> const calls = Paint(s);
    // State 0 and 2 off (fill at ((255 + 1) * 64) >> 8 = 64 and an outline),
    // state 1 on: a = (129 * 128) >> 8 = 64, fill ((64 + 1) * 255) >> 8.
    std::vector<std::string> const expected = {"fillround 0 0 29 19 64", "round 0 0 29 19 255",
                                               "fillround 34 0 64 19 64", "fillround 69 0 99 19 64",
                                               "round 69 0 99 19 255"};
    // Kind, rectangle and alpha go into one string per call, so a single comparison checks the
    // number of calls, their order and their contents. A partly filled segment paints its fill
    // before its outline.
    std::vector<std::string> seen;
    for (MRecordedCall const& call : calls)
        seen.push_back(call.kind + " " + Str(call.dest) + " " + std::to_string(call.colour.A));
    EXPECT_EQ(seen, expected);
    // The strings hold the alpha but not the colour, so the selected segment, third in the list,
    // is checked for red separately.
    EXPECT_EQ(calls[2].colour, MColor(255, 0, 0, 64));

    // "rectfilled1" 0: the selected segment as an outline only.
    MCustomSwitch& outline = Make("<control size='100,20' count='3' rectenable='1' rectfilled1='0'/>", 1.0);
    std::vector<MRecordedCall> const lines = Paint(outline);
    // Three calls for three segments: the two unselected ones are filled completely and need no
    // outline, and the selected one at fill 0 gives the outline alone. Without spacing a segment
    // is 33.33 wide, so the third starts at 66.
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[2].kind, "round");
    EXPECT_EQ(Str(lines[2].dest), Str(R(66, 0, 99, 19)));

    // One state: the whole control, on from ratio 0.5.
    MCustomSwitch& single = Make("<control size='50,20' count='1' rectenable='1' rectcolor1='FFFFFF'/>", 0.5);
    std::vector<MRecordedCall> const whole = Paint(single);
    ASSERT_EQ(whole.size(), 1u);
    EXPECT_EQ(Str(whole[0].dest), Str(R(0, 0, 49, 19)));
    EXPECT_EQ(whole[0].colour, MColor(255, 255, 255, 255));
}

TEST_F(Switch, ClicksFollowTheirTable)
{
    // Each step's ratio is the expected value after the event. The value is not reset between
    // steps, so the order inside a case matters.
    struct Step
    {
        Ev::Type type;
        int x, y;
        std::uint8_t flags;
        double ratio;
    };
    struct Case
    {
        std::string xml;
        double start;
        std::vector<Step> steps;
    };
    // Four frames are states 0 to 3, so one step forward from 0 gives 1 / 3. In the arrows case
    // the press at x = 20 is exactly half of the width 40 and counts as the right half.
    double const third = 1.0 / 3.0;
    std::vector<Case> const cases = {
        // Two frames: presses toggle; a right release steps back (wraps).
        {"<control image='link'/>",
         0.0,
         {{Ev::LeftPress, 5, 5, 0, 1.0}, {Ev::LeftPress, 5, 5, 0, 0.0}, {Ev::RightRelease, 5, 5, 0, 1.0}}},
        // Arrows: left half back, right half forward, wrapping.
        {"<control image='four' count='4' arrows='1'/>",
         0.0,
         {{Ev::LeftPress, 10, 5, 0, 1.0}, {Ev::LeftPress, 30, 5, 0, 0.0}, {Ev::LeftPress, 20, 5, 0, third}}},
        // Position picks on a 90 wide switch.
        {"<control image='four' count='3' clickswitch='0' size='90,20'/>",
         0.0,
         {{Ev::LeftPress, 10, 5, 0, 0.0},
          {Ev::LeftPress, 40, 5, 0, 0.5},
          {Ev::LeftPress, 89, 5, 0, 1.0},
          {Ev::LeftPress, 0, 5, 0, 0.0},
          {Ev::LeftPress, 90, 5, 0, 1.0}}},
        {"<control image='four' count='3' clickswitch='0' vertical='1' size='20,90'/>",
         0.0,
         {{Ev::LeftPress, 5, 45, 0, 0.5}}},
        // Items at scale 2: design 10..29 is control 19..58.
        {"<control image='four' count='5'><item value='2' pos='10,10' size='20,20'/></control>",
         0.0,
         {{Ev::LeftPress, 18, 30, 0, 0.0},
          {Ev::LeftPress, 30, 59, 0, 0.0},
          {Ev::LeftPress, 19, 19, 0, 0.5},
          {Ev::LeftPress, 0, 0, 0, 0.5},
          {Ev::LeftPress, 58, 58, 0, 0.5}}},
    };
    // Position picks divide the length by the state count: 90 / 3 = 30 pixels each, so x = 40
    // falls in state 1, ratio 0.5. A press at 90, just past the last pixel, still gives the last
    // state. In the items case, value 2 of the states 0 to 4 becomes 2 / 4 = 0.5.
    for (Case const& c : cases)
    {
        SCOPED_TRACE(c.xml);
        MCustomSwitch& s = Make(c.xml, c.start);
        // Scale 2 is meant for the item rows; rows without items go back to scale 1 so their
        // pixels can be read off the definition. The choice is made by looking for "item" in the
        // text, so a new row containing that word is run at scale 2.
        s.ScalePair = {2.0, 2.0};
        if (c.xml.find("item") == std::string::npos)
            s.ScalePair = {1.0, 1.0};
        for (Step const& step : c.steps)
        {
            SCOPED_TRACE(std::to_string(step.type) + " at " + std::to_string(step.x) + "," + std::to_string(step.y));
            // Presses that miss the items also return 1: the switch handles them without changing
            // the value.
            EXPECT_EQ(s.Event(Event(step.type, {step.x, step.y}, step.flags)), 1);
            EXPECT_NEAR(value->ratio, step.ratio, 1e-12);
        }
    }
}

TEST_F(Switch, RightClicksResetByTheGlobalSetting)
{
    MCustomSwitch& s = Make("<control image='four' count='4' arrows='1'/>", 1.0);
    value->changes = false;
    EXPECT_NE(s.Event(Event(Ev::RightRelease, {5, 5})), 1) << "to MControl::Event";
    EXPECT_EQ(value->defaults, 0);
    EXPECT_EQ(s.Event(Event(Ev::RightRelease, {5, 5}, Ev::FlagCommand)), 1);
    EXPECT_EQ(value->defaults, 1);
    // With the setting on, the roles are swapped: a plain right click now resets and Command alone
    // no longer does. Command with Shift is not Command alone, so it resets like the plain click.
    MWindows::RightClickDefault = true;
    EXPECT_EQ(s.Event(Event(Ev::RightRelease, {5, 5})), 1);
    EXPECT_EQ(value->defaults, 2);
    EXPECT_EQ(s.Event(Event(Ev::RightRelease, {5, 5}, Ev::FlagCommand | Ev::FlagShift)), 1);
    EXPECT_EQ(value->defaults, 3);
    EXPECT_NE(s.Event(Event(Ev::RightRelease, {5, 5}, Ev::FlagCommand)), 1);
    EXPECT_EQ(value->defaults, 3);
}

TEST_F(Switch, ASingleStateTogglesOnPressAndRelease)
{
    // "count" overrides the two frames of the strip, which leaves a single state that is either
    // off or on. With both toggles active a press turns it on and the release turns it off again.
    MCustomSwitch& s = Make("<control image='link' count='1'/>", 0.0);
    s.ToggleOnRelease = 1;
    s.Event(Event(Ev::LeftPress, {5, 5}));
    EXPECT_EQ(value->ratio, 1.0);
    s.Event(Event(Ev::LeftRelease, {5, 5}));
    EXPECT_EQ(value->ratio, 0.0);
    // With the press toggle off, the press is still handled and returns 1, but the value stays
    // where the release left it.
    s.ToggleOnPress = 0;
    EXPECT_EQ(s.Event(Event(Ev::LeftPress, {5, 5})), 1);
    EXPECT_EQ(value->ratio, 0.0);
    // Right press: the default for Command alone, else swallowed.
    EXPECT_EQ(s.Event(Event(Ev::RightPress, {5, 5}, Ev::FlagCommand | Ev::FlagOption)), 1);
    EXPECT_EQ(value->defaults, 0);
    EXPECT_EQ(s.Event(Event(Ev::RightPress, {5, 5}, Ev::FlagCommand)), 1);
    EXPECT_EQ(value->defaults, 1);

    // Two states: the release goes to MControl::Event, the value stays.
    MCustomSwitch& two = Make("<control image='link'/>", 1.0);
    // Setting the release toggle has no effect once there are two states. From here on value
    // belongs to this second switch.
    two.ToggleOnRelease = 1;
    EXPECT_NE(two.Event(Event(Ev::LeftRelease, {5, 5})), 1);
    EXPECT_EQ(value->ratio, 1.0);

    // Without a value presses are swallowed.
    MCustomSwitch bare(window, MStringT<60>("Bare"), nullptr, 0);
    EXPECT_EQ(bare.Event(Event(Ev::LeftPress, {5, 5})), 1);
    EXPECT_EQ(bare.Event(Event(Ev::RightPress, {5, 5})), 1);
}

TEST_F(Switch, TheHitTestReadsTheSecondFrame)
{
    // The strip has 40 x 40 frames and the switch takes that size, so x = 5 reads alpha 0 and x =
    // 25 lies in the untouched half.
    MCustomSwitch& s = Make("<control image='holey' minclickalpha='128'/>");
    EXPECT_FALSE(s.IsClickable({5, 20}));
    EXPECT_TRUE(s.IsClickable({25, 20}));
    // Outside the bitmap: clamped to its edge.
    EXPECT_FALSE(s.IsClickable({-50, 500}));
    EXPECT_TRUE(s.IsClickable({500, -50}));
    // A clear pixel gives -1 here, whereas a point between items gives the arrow further down: the
    // two kinds of miss have different answers.
    EXPECT_EQ(s.GetCursor({5, 20}, nullptr), -1);
    EXPECT_EQ(s.GetCursor({25, 20}, nullptr), MStdCursor::Link);
    // Without "minclickalpha" the same clear pixel is clickable, so the alpha check takes effect
    // through that attribute.
    EXPECT_TRUE(Make("<control image='holey'/>").IsClickable({5, 20}));

    MCustomSwitch& items = Make("<control image='four' count='4'><item value='1' pos='10,10' size='5,5'/></control>");
    EXPECT_EQ(items.GetCursor({12, 12}, nullptr), MStdCursor::Link);
    EXPECT_EQ(items.GetCursor({2, 2}, nullptr), MStdCursor::Arrow);
}

// A control under the switch that counts the presses it gets.
class Below : public MControl
{
public:
    using MControl::MControl;
    // Returns 1 for every event but counts left presses alone, so the releases sent by the test do
    // not disturb the count.
    int Event(MSystemEventParams const& event) override
    {
        if (event.type == MSystemEventParams::LeftPress)
            ++presses;
        return 1;
    }
    int presses = 0;
};

TEST(CustomSwitch, AMissedPressReachesTheControlBelow)
{
    MControlTestRig rig({120, 80});
    MSkinFixtures::Skins skins;
    skins.Add("holey", HalfClear(40, 40, 2));
    auto* value = new MStandInValue(0, false, 0.0);
    // The switch is created before the other control, and the expected results rely on it being
    // asked first. With the order turned round, the counting control would take the presses
    // itself.
    auto& s = *new MCustomSwitch(*rig.Window, MStringT<60>("Switch"), value, 1);
    s.LoadCustomDefinition(skins.Element("<control image='holey' minclickalpha='128'/>"), &skins.repository);
    auto& below = *new Below(*rig.Window, MStringT<60>("Below"));
    // Both controls get the same rectangle, so the alpha under the pointer alone decides which one
    // receives a press. The casts give the two pointers one common type for the list.
    for (MControl* c : {static_cast<MControl*>(&s), static_cast<MControl*>(&below)})
    {
        c->Set(MControl::ControlFlag::AutoSize, false);
        c->Position = {10, 10};
        c->Size = {40, 40};
    }
    rig.Initialize();
    // Window (15, 30) is (5, 20) inside the switch, in the clear half: the press passes through
    // and the value stays. The later press at (45, 30) is (35, 20) inside, in the other half, and
    // toggles 0 to 1.
    rig.Inject(MSystemEventParams::LeftPress, {15, 30});
    rig.Inject(MSystemEventParams::LeftRelease, {15, 30});
    EXPECT_EQ(below.presses, 1);
    EXPECT_EQ(value->ratio, 0.0);
    rig.Inject(MSystemEventParams::LeftPress, {45, 30});
    rig.Inject(MSystemEventParams::LeftRelease, {45, 30});
    EXPECT_EQ(below.presses, 1);
    EXPECT_EQ(value->ratio, 1.0);
}
} // namespace MCustomSwitchTest
