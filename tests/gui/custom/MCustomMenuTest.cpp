// The skinned menu: its definition (size rules, arrows read only when
// shown), its painting (background colour, the text with and without the
// category, the disabled text alpha, the arrows) and its events (arrow
// zones, the choice grid, click switching with wrap, right presses, wheel
// steps, keys) with the cursor over the zones. Expected numbers are worked
// out by hand.
#include "custom/MCustomMenu.h"

#include "core/MControlType.h"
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

namespace MCustomMenuTest
{
using Ev = MSystemEventParams;
using CF = MControl::ControlFlag;
using R = MRectT<int>;

// Comparing rectangles as strings makes a failed expectation print all four edges.
std::string Str(R const& r)
{
    return std::to_string(r.x1) + " " + std::to_string(r.y1) + " " + std::to_string(r.x2) + " " + std::to_string(r.y2);
}

// A value with a text of the test's choosing.
class TextValue : public MStandInValue
{
public:
    using MStandInValue::MStandInValue;
    MStringT<60> GetText_() const override { return MStringT<60>(text.c_str()); }
    // Tests change this after Make and before Paint; GetText_ builds its result from it on each
    // call.
    std::string text = "Hall";
};

// A menu that counts the choice grids it would open.
class Menu : public MCustomMenu
{
public:
    using MCustomMenu::MCustomMenu;
    void ShowValueSetMenu() override { ++grids; }
    int grids = 0;
};

Ev Event(Ev::Type type, MVector2DT<int> pos, std::uint8_t flags = 0)
{
    Ev event;
    event.type = type;
    event.pos = pos;
    event.flags = flags;
    return event;
}

Ev Key(Ev::Type type, int key)
{
    Ev event;
    event.type = type;
    event.key = key;
    return event;
}

class CustomMenu : public ::testing::Test
{
protected:
    // The "field" skin is one frame of 100 x 30, the size a menu takes when its definition names
    // that image.
    CustomMenu() : window(root, MStringT<60>("Window")) { skins.Add("field", MSkinFixtures::Frames(100, 30, 1)); }
    // Each call builds a new menu on a new value and points `value` at that one, so a test reaches
    // only the newest menu's value. Earlier references stay valid when the list grows, because
    // each menu is its own heap object.
    Menu& Make(std::string const& xml, int count = 4, double ratio = 0.0)
    {
        value = new TextValue(count, true, ratio);
        menus.push_back(std::make_unique<Menu>(window, MStringT<60>("Menu"), value, 1));
        menus.back()->LoadCustomDefinition(skins.Element(xml), &skins.repository);
        return *menus.back();
    }
    // The drawer is new for each call, so the result holds one painting. It is built as Enabled
    // even for a disabled menu: the fading comes from the control's own flag.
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
    TextValue* value = nullptr;
    // Kept last so that the menus are destroyed first, while the skins, the windows and the font
    // system they were built on still exist.
    std::vector<std::unique_ptr<Menu>> menus;
};

TEST_F(CustomMenu, TheDefinitionGivesSizeColoursAndArrows)
{
    // The product's field: 128 x 48, right-aligned, no images.
    Menu& field = Make("<control type='menu' size='128,48' fontlayout='right' color='E0E0E0' font='roboto' "
                       "fontheight='-20'/>");
    EXPECT_EQ(field.Size, MVector2DT<int>(128, 48));
    EXPECT_EQ(field.TextLayout, 10);
    // Six hex digits leave the alpha at 255; a fourth pair, as in colorbg below, sets it.
    EXPECT_EQ(field.Color, MColor(0xE0, 0xE0, 0xE0, 255));
    EXPECT_EQ(field.ControlType, MControlType::NoBackground);
    EXPECT_EQ(field.ArrowColor, MColor(255, 255, 255, 255)) << "untouched without arrows";
    EXPECT_EQ(field.DisabledAlpha, 30);

    Menu& imaged = Make("<control image='field' size='10,10' corner='3;4' contentcorner='5,6' colorbg='11223344' "
                        "arrowwidth='7' arrowheight='8' bitmapalpha='9' clickswitch='1' hidecategory='1' "
                        "resize='1.5' disabledalpha='60' arrowx='1'/>");
    EXPECT_EQ(imaged.Size, MVector2DT<int>(100, 30)) << "the image's size wins";
    EXPECT_EQ(imaged.Corner, MVector2DT<int>(3, 4));
    EXPECT_EQ(imaged.ContentCorner, MVector2DT<int>(5, 6));
    EXPECT_EQ(imaged.BackgroundColor, MColor(0x11, 0x22, 0x33, 0x44));
    EXPECT_EQ(imaged.ArrowZoneWidth, 7);
    EXPECT_EQ(imaged.ArrowZoneHeight, 8);
    EXPECT_EQ(imaged.BitmapAlpha, 9);
    EXPECT_EQ(imaged.ClickSwitch, 1);
    EXPECT_EQ(imaged.HideCategory, 1);
    EXPECT_EQ(imaged.Resize, 1.5);
    EXPECT_EQ(imaged.DisabledAlpha, 60);
    EXPECT_EQ(imaged.ArrowInset, 0) << "arrows are read only when shown";

    Menu& arrows = Make("<control size='128,48' showarrows='1' arrowcolor='FF0000' arrowx='2' arroww='10' "
                        "arrowh='5'/>");
    EXPECT_EQ(arrows.ArrowColor, MColor(255, 0, 0, 255));
    EXPECT_EQ(arrows.ArrowFillColor, MColor(0, 0, 0, 0)) << "transparent by default";
    EXPECT_EQ(arrows.ArrowInset, 2);
    EXPECT_EQ(arrows.ArrowWidth, 10);
    // This is half the height: the arrow reaches 5 pixels above its middle and 5 below.
    EXPECT_EQ(arrows.ArrowHalfHeight, 5);

    // Stays empty if nothing is thrown, so the comparison below also catches a missing exception.
    std::string error;
    try
    {
        Make("<control/>");
    }
    catch (MException const& e)
    {
        error = MTestText::Str(e.GetMessage());
    }
    EXPECT_EQ(error, "Could not find required attribute (size).");
}

TEST_F(CustomMenu, TheTextHidesItsCategoryWhenAsked)
{
    struct Case
    {
        std::string text;
        char hide;
        std::string shown;
    };
    // With hide 1 the part before the first " # " is dropped. A later separator, or any separator
    // with hide 0, is shown as one space.
    std::vector<Case> const cases = {
        {"Hall", 1, "Hall"},
        {"Rooms # Studio", 1, "Studio"},
        {"Rooms # Big # Studio", 1, "Big Studio"},
        {"Rooms # Studio", 0, "Rooms Studio"},
    };
    for (Case const& c : cases)
    {
        SCOPED_TRACE(c.text);
        Menu& menu = Make(std::string("<control size='128,48' fontlayout='right' hidecategory='") +
                          static_cast<char>('0' + c.hide) + "' contentcorner='4,9' fontshift='1,2'/>");
        value->text = c.text;
        std::vector<MRecordedCall> const calls = Paint(menu);
        ASSERT_EQ(calls.size(), 1u);
        EXPECT_EQ(calls[0].kind, "text");
        EXPECT_EQ(calls[0].text, c.shown);
        EXPECT_EQ(calls[0].flags, 10);
        // The menu spans 0 to 127 by 0 to 47. The corner's 4 narrows the width to 4..123 and the
        // shift of 1 moves it to 5..124. Vertically only the shift of 2 applies, giving 2..49; the
        // corner's 9 does not.
        EXPECT_EQ(Str(calls[0].dest), Str(R(5, 2, 124, 49)));
    }
    // Empty text: the background alone.
    Menu& empty = Make("<control size='128,48' colorbg='102030' showarrows='1' arrowcolor='FFFFFF'/>");
    value->text = "";
    std::vector<MRecordedCall> const calls = Paint(empty);
    // The arrows go with the text: showarrows is on, yet only the fill is recorded.
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].kind, "fill");
}

TEST_F(CustomMenu, DisabledTextAndArrowsFade)
{
    Menu& menu = Make("<control size='128,48' color='FFFFFF80' showarrows='1' arrowcolor='FF0000' "
                      "arrowfillcolor='00FF00' arrowx='2' arroww='10' arrowh='5'/>");
    std::vector<MRecordedCall> const calls = Paint(menu);
    // Text, then per arrow a triangle and three lines.
    ASSERT_EQ(calls.size(), 9u);
    EXPECT_EQ(calls[0].colour.A, 128);
    EXPECT_EQ(calls[1].kind, "triangle");
    // The tip is at x = arrowx = 2 and y = 47 / 2 = 23, the upper corner at 2 + 10 = 12 and 23 - 5
    // = 18. dest holds these two points and destF the third, at y = 23 + 5 = 28.
    EXPECT_EQ(Str(calls[1].dest), Str(R(2, 23, 12, 18)));
    EXPECT_EQ(calls[1].destF.x1, 12);
    EXPECT_EQ(calls[1].destF.y1, 28);
    EXPECT_EQ(calls[2].kind, "line");
    EXPECT_EQ(Str(calls[2].dest), Str(R(2, 23, 12, 18)));
    // The third line closes the outline, from the lower corner back to the tip.
    EXPECT_EQ(Str(calls[4].dest), Str(R(12, 28, 2, 23)));
    // The right arrow mirrors the left: its tip is at 127 - 2 = 125 and its base at 125 - 10 =
    // 115.
    EXPECT_EQ(Str(calls[5].dest), Str(R(125, 23, 115, 18)));
    menu.Set(CF::Enabled, false);
    std::vector<MRecordedCall> const faded = Paint(menu);
    // The fade multiplies alpha plus one by DisabledAlpha and divides by 256: 129 * 30 = 3870, and
    // 3870 >> 8 = 15. The added one lets a full alpha of 255 fade to exactly 30, as the next line
    // expects.
    EXPECT_EQ(faded[0].colour.A, (129 * 30) >> 8);
    EXPECT_EQ(faded[1].colour.A, (256 * 30) >> 8);
}

TEST_F(CustomMenu, ClicksStepOrOpenTheGrid)
{
    Menu& menu = Make("<control size='128,48' arrowwidth='20'/>");
    struct Case
    {
        int x;
        std::vector<int> upDowns;
        int grids;
    };
    // The cases sit on the zone edges. The left zone is x 0 to 19 and steps by -1; the right one
    // starts past 128 - 20 = 108 and steps by 1. Between them a click opens the grid.
    std::vector<Case> const cases = {{0, {-1}, 0}, {19, {-1}, 0}, {20, {}, 1},
                                     {108, {}, 1}, {109, {1}, 0}, {127, {1}, 0}};
    for (Case const& c : cases)
    {
        SCOPED_TRACE(c.x);
        // One menu and one value serve all the cases, so without this reset the earlier clicks
        // would add up.
        value->upDowns.clear();
        menu.grids = 0;
        EXPECT_EQ(menu.Event(Event(Ev::LeftPress, {c.x, 20})), 1);
        EXPECT_EQ(value->upDowns, c.upDowns);
        EXPECT_EQ(menu.grids, c.grids);
        EXPECT_EQ(menu.GetCursor({c.x, 20}, nullptr), c.grids == 0 ? MStdCursor::Link : MStdCursor::Arrow);
    }
    // A modifier leaves the click to MControl::Event.
    value->upDowns.clear();
    menu.Event(Event(Ev::LeftPress, {5, 20}, Ev::FlagShift));
    EXPECT_TRUE(value->upDowns.empty());

    // "arrowheight" wins: vertical zones only.
    Menu& vertical = Make("<control size='128,48' arrowwidth='20' arrowheight='10'/>");
    // x = 5 would fall in a left zone 20 wide, but arrowwidth is ignored here and the grid opens.
    vertical.Event(Event(Ev::LeftPress, {5, 20}));
    EXPECT_EQ(vertical.grids, 1);
    vertical.Event(Event(Ev::LeftPress, {64, 5}));
    vertical.Event(Event(Ev::LeftPress, {64, 39}));
    // The top zone steps by 1 and the bottom one by -1: y = 5 is below 10, and y = 39 is past 48 -
    // 10 = 38.
    EXPECT_EQ(value->upDowns, (std::vector<int>{1, -1}));
    EXPECT_EQ(vertical.GetCursor({5, 20}, nullptr), MStdCursor::Arrow);
    EXPECT_EQ(vertical.GetCursor({64, 9}, nullptr), MStdCursor::Link);

    Menu& plain = Make("<control size='128,48'/>");
    // A double click acts as a press, and without zones even the corner pixel opens the grid.
    plain.Event(Event(Ev::LeftDoubleClick, {0, 0}));
    EXPECT_EQ(plain.grids, 1);
}

TEST_F(CustomMenu, ClickSwitchWrapsBothWays)
{
    // Four choices lie at the ratios 0, 1/3, 2/3 and 1, so 1.0 starts at choice 3. The clicks at x
    // = 5 are inside the arrow width of 20, yet clickswitch comes first: no up or down step is
    // recorded.
    Menu& menu = Make("<control size='128,48' clickswitch='1' arrowwidth='20'/>", 4, 1.0);
    menu.Event(Event(Ev::LeftPress, {5, 5}));
    EXPECT_EQ(value->ratio, 0.0) << "choice 3 to 0";
    value->ratio = 1.0;
    menu.Event(Event(Ev::RightPress, {5, 5}));
    EXPECT_DOUBLE_EQ(value->ratio, 2.0 / 3.0) << "choice 3 to 2";
    value->ratio = 0.0;
    menu.Event(Event(Ev::RightPress, {5, 5}));
    EXPECT_EQ(value->ratio, 1.0) << "choice 0 back to 3";
    EXPECT_EQ(menu.Event(Event(Ev::RightRelease, {5, 5})), 1);
    EXPECT_EQ(menu.grids, 0);
    EXPECT_TRUE(value->upDowns.empty());
}

TEST_F(CustomMenu, TheWheelStepsByNotchesOrByOne)
{
    Menu& menu = Make("<control size='128,48'/>");
    value->ratio = 0.5;
    // A delta gives delta / 120 whole steps, so 360 gives 3. One smaller than a notch still gives
    // a step in its direction, so 40 gives 1 and -119 gives -1. A delta of 0 reaches the value as
    // a step of 0.
    for (int delta : {40, 120, 360, -40, -240, 0, 119, -119})
    {
        Ev wheel = Event(Ev::Wheel, {5, 5});
        wheel.wheel = delta;
        EXPECT_EQ(menu.Event(wheel), 1);
    }
    EXPECT_EQ(value->increases, (std::vector<int>{1, 1, 3, -1, -2, 0, 1, -1}));
    Ev modified = Event(Ev::Wheel, {5, 5}, Ev::FlagCommand);
    modified.wheel = 120;
    menu.Event(modified);
    // The eight entries are the loop's; the wheel with a modifier added none.
    EXPECT_EQ(value->increases.size(), 8u);
}

TEST_F(CustomMenu, KeysStepAndEnterOpensTheGrid)
{
    Menu& menu = Make("<control size='128,48'/>");
    EXPECT_EQ(menu.Event(Key(Ev::KeyDown, Ev::KeyArrowUp)), 1);
    EXPECT_EQ(menu.Event(Key(Ev::KeyDown, Ev::KeyArrowDown)), 1);
    EXPECT_EQ(value->upDowns, (std::vector<int>{1, -1}));
    // Releasing a key the menu uses returns 1, just as pressing it does.
    EXPECT_EQ(menu.Event(Key(Ev::KeyUp, Ev::KeyArrowUp)), 1);
    EXPECT_EQ(menu.Event(Key(Ev::KeyDown, Ev::KeyReturn)), 1);
    EXPECT_EQ(menu.grids, 1);
    EXPECT_EQ(menu.Event(Key(Ev::KeyUp, Ev::KeyReturn)), 1);
    // A continuous value offers no set: Enter is not the menu's.
    Menu& continuous = Make("<control size='128,48'/>", 0);
    continuous.Event(Key(Ev::KeyDown, Ev::KeyReturn));
    EXPECT_EQ(continuous.grids, 0);
}
} // namespace MCustomMenuTest
