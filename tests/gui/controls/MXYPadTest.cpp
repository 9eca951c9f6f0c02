// The XY pad on the control test rig: its construction, corner count and
// colours, the point in the disc, the drag (1 / max(side, 200) per pixel, a
// fifth with Command, Option locking the other axis by the triangle of the
// press), Escape, the right click table, the wheel, the keys, cursors and
// the help page. Expected ratios are closed forms of the drag rule.
#include "controls/MXYPad.h"

#include "DriftBuildPaths.h"
#include "controls/MXYPadReference.h"

#include "core/MControlType.h"
#include "core/MWindows.h"
#include "support/gui/MControlTestRig.h"
#include "support/gui/MStandInValue.h"
#include "support/gui/MTestText.h"
#include "xml/MXmlItem.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace MXYPadTestFile
{
using Ev = MSystemEventParams;
using V = MVector2DT<int>;
using Ints = std::vector<int>;
using Flag = MXYPad::PadFlag;

class ChangeCounter : public MEventTarget
{
public:
    void OnNotify(MOnNotifyParams&) { ++changes; }
    int changes = 0;
};

// Records the text editor requests.
class RecordingPad : public MXYPad
{
public:
    using MXYPad::MXYPad;
    // Does not call the base method, so no editor opens and a test can go on sending events to the
    // pad. A non-zero argument means the second value, Y.
    void ShowEditText(char second) override { requests.push_back(second ? "Y" : "X"); }
    // Counts and then does the base work, so that the pad still behaves as a plain one.
    void Actualise() override
    {
        ++actualised;
        MXYPad::Actualise();
    }
    std::vector<std::string> requests;
    int actualised = 0;
};

// A pad of 100 x 100 at (10, 10) in a 200 x 160 window: field (0, 0, 99,
// 99) in control coordinates, window point = control point + (10, 10).
struct Fixture
{
    // The parameters hide the members of the same name: in x(new MStandInValue(0, false, x)) the
    // inner x is the ratio, and the pad needs this->x to get the value object.
    explicit Fixture(int corners = 4, double x = 0.5, double y = 0.5)
        : rig({200, 160}), x(new MStandInValue(0, false, x)), y(new MStandInValue(0, false, y)),
          pad(*new RecordingPad(*rig.Window, MStringT<60>("Pad"), MStringT<60>("Cutoff"), this->x,
                                MStringT<60>("Depth"), this->y, 1, 1, corners))
    {
        // Cleared before Initialize so that the pad keeps the 100 x 100 on which the expected
        // ratios and pixels rest.
        pad.Set(MControl::ControlFlag::AutoSize, false);
        pad.Position = {10, 10};
        pad.Size = {100, 100};
        pad.OnChange.Add(&counter, &ChangeCounter::OnNotify);
        // Pointer moves asked of the test system succeed, so a drag can hold the pointer at the
        // press. One test turns this off to see the other way.
        rig.gui.system.movesPointer = true;
        rig.Initialize();
        // Drops ratios written during the set-up, so that a test sees only those its own events
        // cause.
        this->x->ratios.clear();
        this->y->ratios.clear();
    }
    // Takes control coordinates and returns what Inject answers, which the tests read as handled
    // or not. wheel comes before key, so a key event has to pass a 0 for the wheel.
    int Send(int type, V local, std::uint8_t flags = 0, int wheel = 0, int key = 0)
    {
        Ev e;
        e.type = type;
        e.pos = {local.x + 10, local.y + 10};
        e.flags = flags;
        e.wheel = wheel;
        e.key = key;
        return rig.Inject(e);
    }
    // The order of these members matters: rig, x and y are used by the initialiser of pad and have
    // to exist before it.
    MControlTestRig rig;
    MStandInValue* x;
    MStandInValue* y;
    RecordingPad& pad;
    ChangeCounter counter;
};

TEST(XYPad, ConstructionSetsTheFlagsOptionsAndSecondValue)
{
    Fixture f;
    EXPECT_EQ(f.pad.Value, f.x);
    EXPECT_EQ(f.pad.MaxValue, f.y);
    EXPECT_EQ(f.pad.PadFlags,
              Flag::ValueText | Flag::ValueNames | Flag::AxisLabels | Flag::AxesWithArrows | Flag::YUpwards);
    EXPECT_TRUE(f.pad.HasOption(MControlValue::Option::KeepOrder));
    EXPECT_EQ(f.pad.ControlType, MControlType::Display);
    EXPECT_TRUE(f.pad.Has(MControl::ControlFlag::KeepRatioX));
    EXPECT_TRUE(f.pad.Has(MControl::ControlFlag::KeepRatioY));
    EXPECT_FALSE(f.pad.Has(MControl::ControlFlag::AllowUpperCase));
    EXPECT_EQ(f.pad.GetFieldRect(), MRectT<int>(0, 0, 99, 99));
    // Index 1 is the second value, the one held in MaxValue.
    EXPECT_EQ(MTestText::Str(f.pad.GetValueName(1)), "Depth");
    EXPECT_EQ(MTestText::Str(f.pad.GetValueName(0)), "Cutoff");
    EXPECT_DOUBLE_EQ(MXYPad::MaxCorners, MXYPadCorners::MaxCorners) << "the corner arithmetic is the pad's";
}

TEST(XYPad, CornerCountSetsTheCircleAndTheHueRampOnlyWhenItChanges)
{
    // Three corners switch the circle on and four switch it off again below.
    Fixture f(3);
    EXPECT_TRUE(f.pad.HasPadFlag(Flag::Circle));
    ASSERT_EQ(f.pad.CornerColors.size(), 3u);
    for (int i = 0; i < 3; ++i)
    {
        // The hues are 0, 1/3 and 2/3 at half saturation and half brightness. The alpha is set by
        // hand because the comparison includes it.
        MColor expected;
        expected.SetHSV(float(i) / 3.0f, 0.5f, 0.5f);
        expected.A = 255;
        EXPECT_EQ(f.pad.CornerColors[i], expected) << i;
    }
    // A colour that the ramp does not produce serves as a marker: it survives a call with the same
    // count and is gone once the count really changes. Own colours must therefore be set after the
    // count.
    f.pad.CornerColors[1] = MColor(1, 2, 3, 4);
    f.pad.SetCornerCount(3);
    EXPECT_EQ(f.pad.CornerColors[1], MColor(1, 2, 3, 4)) << "the same count keeps them";
    f.pad.SetCornerCount(4);
    EXPECT_FALSE(f.pad.HasPadFlag(Flag::Circle));
    EXPECT_EQ(f.pad.CornerContents.size(), 4u);
    EXPECT_NE(f.pad.CornerColors[1], MColor(1, 2, 3, 4));
    // Replaces the whole set of flags and does not add to it: the value text, names, axis labels
    // and arrows of the constructor are gone.
    f.pad.ConfigureCircularPad(6);
    EXPECT_EQ(f.pad.PadFlags, Flag::YUpwards | Flag::Circle | Flag::CornerContents);
}

TEST(XYPad, ThePointIsInPixelsAndMissingWithoutBothValues)
{
    // On a field of 100 pixels x is 0.25 * 100 = 25. With Y upwards the vertical position is (1 -
    // 0.25) * 100 = 75, without it 25.
    Fixture f(4, 0.25, 0.25);
    EXPECT_EQ(f.pad.GetPointPos().x, 25.0);
    EXPECT_EQ(f.pad.GetPointPos().y, 75.0) << "Y upwards";
    f.pad.SetPadFlag(Flag::YUpwards, false);
    EXPECT_EQ(f.pad.GetPointPos().y, 25.0);
    // The pad gives up the value and its ownership together. From here on the test holds the only
    // duty to delete f.y, which it does at the end.
    f.pad.MaxValue = nullptr;
    f.pad.OwnsMaxValue = 0;
    // Both coordinates are -1 when one value is missing, although X is still there.
    EXPECT_EQ(f.pad.GetPointPos().x, -1.0);
    EXPECT_EQ(f.pad.GetPointPos().y, -1.0);
    delete f.y;
}

// The drag step is 1 / max(100, 200) per pixel; Command makes it a fifth.
TEST(XYPad, DragMovesTwoHundredthsPerPixelAndAThousandthWithCommand)
{
    // 10 pixels are 10 / 200 = 0.05, and with Command 10 / 1000 = 0.01. Y counts upwards, so
    // moving down by 10 gives 0.45 and moving up by 20 with Command gives 0.52.
    struct Row
    {
        std::uint8_t flags;
        V move;
        double x, y;
    } const rows[] = {
        {0, {10, 0}, 0.55, 0.5},
        {0, {0, 10}, 0.5, 0.45},
        {0, {-4, -6}, 0.48, 0.53},
        {Ev::FlagCommand, {10, 0}, 0.51, 0.5},
        {Ev::FlagCommand, {0, -20}, 0.5, 0.52},
    };
    for (Row const& r : rows)
    {
        Fixture f;
        f.Send(Ev::LeftPress, {80, 80}, Ev::FlagLeftButton | r.flags);
        EXPECT_TRUE(f.pad.HasPadFlag(Flag::Dragging));
        f.Send(Ev::MouseMove, {80 + r.move.x, 80 + r.move.y}, Ev::FlagLeftButton | r.flags);
        EXPECT_NEAR(f.x->ratio, r.x, 1e-12) << r.move.x << "," << r.move.y;
        EXPECT_NEAR(f.y->ratio, r.y, 1e-12) << r.move.x << "," << r.move.y;
        // Two events come even when the pointer moves along one axis only.
        EXPECT_EQ(f.counter.changes, 2) << "one change event per value";
        // The anchor stays at the press because the pointer was moved back there, so the next move
        // is measured from the same point.
        EXPECT_EQ(f.pad.DragAnchor, V(80, 80)) << "the pointer is put back";
        // The press itself moves no pointer; the one call belongs to the move.
        EXPECT_EQ(f.rig.gui.system.Calls("SetWindowMouseCursorPos").size(), 1u);
    }
}

TEST(XYPad, WithoutPuttingThePointerBackTheAnchorFollows)
{
    Fixture f;
    // The pointer stays where it went, so the anchor has to go with it: the first move adds 0.05
    // and the second, at the same place, adds nothing. An anchor left at 50 would count the 10
    // pixels twice and end at 0.6.
    f.rig.gui.system.movesPointer = false;
    f.Send(Ev::LeftPress, {50, 50}, Ev::FlagLeftButton);
    f.Send(Ev::MouseMove, {60, 50}, Ev::FlagLeftButton);
    f.Send(Ev::MouseMove, {60, 50}, Ev::FlagLeftButton);
    EXPECT_NEAR(f.x->ratio, 0.55, 1e-12) << "the second move is at the anchor";
    EXPECT_EQ(f.pad.DragAnchor, V(60, 50));
}

// The press's triangle decides the axis Option keeps: above the diagonal
// through the top-right corner Y is the target, so X stays.
TEST(XYPad, OptionDragChangesOnlyTheTargetOfThePressTriangle)
{
    // The press belongs to Y when y < 99 - x, otherwise to X: (20, 20) has 20 < 79 and is Y, (80,
    // 80) has 80 < 19, which is false, and is X. The last two rows stand on both sides of that
    // border.
    struct Row
    {
        V press;
        double x, y;
    } const rows[] = {
        {{80, 80}, 0.55, 0.5}, // lower right: X
        {{20, 20}, 0.5, 0.45}, // upper left: Y
        {{50, 49}, 0.55, 0.5}, // on the diagonal: 49 < 49 is false, X
        {{48, 50}, 0.5, 0.45}, // 50 < 51
    };
    for (Row const& r : rows)
    {
        Fixture f;
        f.Send(Ev::LeftPress, r.press, Ev::FlagLeftButton | Ev::FlagOption);
        // Moves by 10 on both axes, so that a change on the locked one would show.
        f.Send(Ev::MouseMove, {r.press.x + 10, r.press.y + 10}, Ev::FlagLeftButton | Ev::FlagOption);
        EXPECT_NEAR(f.x->ratio, r.x, 1e-12) << r.press.x;
        EXPECT_NEAR(f.y->ratio, r.y, 1e-12) << r.press.x;
    }
}

TEST(XYPad, EscapeRestoresThePressRatiosAndTheDragGoesOn)
{
    // The step is 1 / 200: 20 pixels to the right take X from 0.3 to 0.4.
    Fixture f(4, 0.3, 0.6);
    // Keys reach the pad only while it has the focus.
    f.pad.SetFocus();
    f.Send(Ev::LeftPress, {50, 50}, Ev::FlagLeftButton);
    f.Send(Ev::MouseMove, {70, 50}, Ev::FlagLeftButton);
    EXPECT_NEAR(f.x->ratio, 0.4, 1e-12);
    EXPECT_EQ(f.Send(Ev::KeyDown, {70, 50}, Ev::FlagLeftButton, 0, Ev::KeyEscape), 1);
    // The release of the key is taken as well, so it does not travel on to other handlers.
    EXPECT_EQ(f.Send(Ev::KeyUp, {70, 50}, Ev::FlagLeftButton, 0, Ev::KeyEscape), 1);
    EXPECT_DOUBLE_EQ(f.x->ratio, 0.3);
    EXPECT_DOUBLE_EQ(f.y->ratio, 0.6);
    EXPECT_TRUE(f.pad.HasPadFlag(Flag::Dragging));
    // The pointer was put back to 50 after the first move, so this one is 10 pixels: 0.3 + 0.05 =
    // 0.35. Had the ratio of 0.4 been kept somewhere, it would give 0.45.
    f.Send(Ev::MouseMove, {60, 50}, Ev::FlagLeftButton);
    EXPECT_NEAR(f.x->ratio, 0.35, 1e-12) << "from the restored ratio";
    // Backspace during a drag restores the start in the same way as Escape.
    f.Send(Ev::KeyDown, {60, 50}, Ev::FlagLeftButton, 0, Ev::KeyBackspace);
    EXPECT_DOUBLE_EQ(f.x->ratio, 0.3);
    f.Send(Ev::LeftRelease, {60, 50}, 0);
    f.Send(Ev::MouseMove, {80, 50}, 0);
    // Emptied so that the list shows whether the Escape after the drag writes a ratio; it must
    // not.
    f.x->ratios.clear();
    // Not dragging: the base control's rules (which may close the window).
    f.Send(Ev::KeyDown, {80, 50}, 0, 0, Ev::KeyEscape);
    EXPECT_TRUE(f.x->ratios.empty());
    EXPECT_DOUBLE_EQ(f.x->ratio, 0.3);
}

TEST(XYPad, TheReleaseEndsTheDragAndPutsThePointerThere)
{
    Fixture f;
    f.Send(Ev::LeftPress, {50, 50}, Ev::FlagLeftButton);
    // Released 7 pixels from the press without a move in between, so the single pointer call comes
    // from the release. Window x is 57 + 10 = 67.
    f.Send(Ev::LeftRelease, {57, 52}, 0);
    EXPECT_FALSE(f.pad.HasPadFlag(Flag::Dragging));
    std::vector<std::string> const warps = f.rig.gui.system.Calls("SetWindowMouseCursorPos");
    ASSERT_EQ(warps.size(), 1u);
    EXPECT_NE(warps[0].find("67"), std::string::npos) << warps[0];
}

// Right release: a reset exactly when the setting and Command differ; the
// change event and Actualise always.
TEST(XYPad, RightClickResetsByTheSettingAndCommandAndAlwaysNotifies)
{
    // Setting and Command cancel each other: both off or both on resets nothing. Option narrows
    // the reset to the value of the triangle under the pointer, X at (80, 80) and Y at (20, 20).
    struct Row
    {
        bool setting;
        std::uint8_t flags;
        V at;
        int xDefaults, yDefaults;
    } const rows[] = {
        {false, 0, {80, 80}, 0, 0},
        {false, Ev::FlagCommand, {80, 80}, 1, 1},
        {true, 0, {80, 80}, 1, 1},
        {true, Ev::FlagCommand, {80, 80}, 0, 0},
        {false, Ev::FlagCommand | Ev::FlagOption, {80, 80}, 1, 0},
        {false, Ev::FlagCommand | Ev::FlagOption, {20, 20}, 0, 1},
    };
    for (Row const& r : rows)
    {
        Fixture f(4, 0.2, 0.9);
        // A setting shared by the whole program, not by this pad, so it is put back after the
        // release. Otherwise it would leak into the tests that follow.
        MWindows::RightClickDefault = r.setting;
        EXPECT_EQ(f.Send(Ev::RightPress, r.at, Ev::FlagRightButton | r.flags), 1);
        // Zeroed between press and release so that only the release is counted.
        f.pad.actualised = 0;
        EXPECT_EQ(f.Send(Ev::RightRelease, r.at, r.flags), 1);
        MWindows::RightClickDefault = false;
        EXPECT_EQ(f.x->defaults, r.xDefaults) << r.setting << int(r.flags);
        EXPECT_EQ(f.y->defaults, r.yDefaults) << r.setting << int(r.flags);
        // The counter is not zeroed in between, so this also shows that the press sends no event.
        // Resetting both values still gives one event, not two.
        EXPECT_EQ(f.counter.changes, 1);
        EXPECT_EQ(f.pad.actualised, 1);
    }
}

TEST(XYPad, WheelStepsTheTargetByFourPerNotchUnlessAModifierIsHeld)
{
    // A notch is 120: 240 gives two steps of 4, while the half notch of 60 is raised to a full
    // step. A wheel of 0 is taken but changes nothing. With a modifier held the event is passed on
    // unhandled.
    struct Row
    {
        V at;
        int wheel;
        std::uint8_t flags;
        Ints x, y;
        int handled;
    } const rows[] = {
        {{80, 80}, 60, 0, {4}, {}, 1},
        {{80, 80}, 240, 0, {8}, {}, 1},
        {{20, 20}, -120, 0, {}, {-4}, 1},
        {{80, 80}, 0, 0, {}, {}, 1},
        {{80, 80}, 120, Ev::FlagCommand, {}, {}, 0},
        {{80, 80}, 120, Ev::FlagOption, {}, {}, 0},
        {{80, 80}, 120, Ev::FlagShift, {}, {}, 0},
    };
    for (Row const& r : rows)
    {
        Fixture f;
        EXPECT_EQ(f.Send(Ev::Wheel, r.at, r.flags, r.wheel) != 0, r.handled != 0) << r.wheel;
        EXPECT_EQ(f.x->increases, r.x) << r.wheel;
        EXPECT_EQ(f.y->increases, r.y) << r.wheel;
    }
}

TEST(XYPad, KeysStepXSidewaysYUpAndDownAndTheTargetToItsEnds)
{
    // The arrows ignore the triangle: Up and Down change Y although (80, 80) lies on the side of
    // X. Command reduces the step from 10 to 1.
    Fixture f;
    f.pad.SetFocus();
    for (int key : {int(Ev::KeyArrowLeft), int(Ev::KeyArrowRight), int(Ev::KeyArrowUp), int(Ev::KeyArrowDown)})
    {
        EXPECT_EQ(f.Send(Ev::KeyDown, {80, 80}, 0, 0, key), 1);
        EXPECT_EQ(f.Send(Ev::KeyUp, {80, 80}, 0, 0, key), 1);
    }
    f.Send(Ev::KeyDown, {80, 80}, Ev::FlagCommand, 0, Ev::KeyArrowUp);
    EXPECT_EQ(f.x->increases, (Ints{-10, 10}));
    EXPECT_EQ(f.y->increases, (Ints{10, -10, 1}));
    // End and Home do follow the pointer: at (20, 20) End sends Y to 1, at (80, 80) Home sends X
    // to 0.
    f.Send(Ev::KeyDown, {20, 20}, 0, 0, Ev::KeyEnd);
    f.Send(Ev::KeyDown, {80, 80}, 0, 0, Ev::KeyHome);
    EXPECT_EQ(f.y->ratios, (std::vector<double>{1.0}));
    EXPECT_EQ(f.x->ratios, (std::vector<double>{0.0}));
    // Five arrow presses, End and Home, one event each; the key releases add none.
    EXPECT_EQ(f.counter.changes, 7);
}

TEST(XYPad, ShiftClickAndDoubleClickEditTheTargetAsText)
{
    Fixture f;
    // A press with Shift asks for the text editor and starts no drag. (20, 20) lies in the
    // triangle of Y, the double click at (80, 80) in that of X.
    f.Send(Ev::LeftPress, {20, 20}, Ev::FlagLeftButton | Ev::FlagShift);
    EXPECT_FALSE(f.pad.HasPadFlag(Flag::Dragging));
    f.Send(Ev::LeftRelease, {20, 20}, Ev::FlagShift);
    f.Send(Ev::LeftDoubleClick, {80, 80}, Ev::FlagLeftButton);
    EXPECT_EQ(f.pad.requests, (std::vector<std::string>{"Y", "X"}));
    // The same Shift press now falls through to the drag, as there is no editor to open.
    f.pad.TextEditing = false;
    f.Send(Ev::LeftPress, {20, 20}, Ev::FlagLeftButton | Ev::FlagShift);
    EXPECT_TRUE(f.pad.HasPadFlag(Flag::Dragging)) << "without text editing Shift drags";
}

TEST(XYPad, DraggingPastTheCircleLeavesThePointOnIt)
{
    // Three corners make the pad a circle.
    Fixture f(3);
    f.Send(Ev::LeftPress, {50, 50}, Ev::FlagLeftButton);
    // 100 pixels on each axis would give X 1 and Y 0, which is (1, -1) seen from the centre with
    // radius 1. That point has length 1.414 and is drawn back along its direction to (0.707,
    // -0.707), so the ratios are about 0.854 and 0.146.
    f.Send(Ev::MouseMove, {150, 150}, Ev::FlagLeftButton);
    double const gx = 2.0 * f.x->ratio - 1.0;
    double const gy = 2.0 * f.y->ratio - 1.0;
    EXPECT_NEAR(gx * gx + gy * gy, 1.0, 1e-12);
    EXPECT_NEAR(f.x->ratio, 0.5 + 0.5 / std::sqrt(2.0), 1e-12);
    EXPECT_NEAR(f.y->ratio, 0.5 - 0.5 / std::sqrt(2.0), 1e-12) << "down is Y downwards";
    MVector2DT<double> const p = f.pad.GetPointPos();
    // The position is cut to whole pixels, not rounded: 85.36 becomes 85.
    EXPECT_EQ(p.x, std::trunc(100.0 * f.x->ratio));
    EXPECT_EQ(p.y, std::trunc(100.0 * (1.0 - f.y->ratio)));
}

TEST(XYPad, CursorsFollowTheDragAndShift)
{
    Fixture f;
    MCursor* cursor = nullptr;
    EXPECT_EQ(f.pad.GetCursor({5, 5}, &cursor), MStdCursor::Move);
    f.Send(Ev::LeftPress, {50, 50}, Ev::FlagLeftButton);
    EXPECT_EQ(f.pad.GetCursor({5, 5}, &cursor), MStdCursor::Hollow);
    // GetCursor asks the system for the keys held at that moment, not the last event, so the test
    // sets them there. Shift wins over the running drag, but only while text editing is on.
    f.rig.gui.system.buttons = Ev::FlagShift;
    EXPECT_EQ(f.pad.GetCursor({5, 5}, &cursor), MStdCursor::Link);
    f.pad.TextEditing = false;
    EXPECT_EQ(f.pad.GetCursor({5, 5}, &cursor), MStdCursor::Hollow);
}

TEST(XYPad, AMissingValuePassesEverythingOnAndPaintsNothing)
{
    Fixture f;
    // Cleared together with the ownership flag, after which the test has to delete f.y itself.
    f.pad.MaxValue = nullptr;
    f.pad.OwnsMaxValue = 0;
    EXPECT_EQ(f.Send(Ev::Wheel, {80, 80}, 0, 120), 0);
    f.Send(Ev::LeftPress, {50, 50}, Ev::FlagLeftButton);
    EXPECT_FALSE(f.pad.HasPadFlag(Flag::Dragging));
    // (0, 0) is the answer when nothing was painted.
    EXPECT_EQ(f.pad.PaintXYPad(f.rig.Drawer, MColor(255, 255, 255, 255), 1, 1), V(0, 0));
    delete f.y;
}

TEST(XYPad, TheHelpPageListsTheEntriesWithTheHalfSentence)
{
    Fixture f;
    MXmlItem page(MStringT<60>("help"));
    f.pad.GetHelpInfo(page);
    EXPECT_TRUE(f.pad.HasHelpInfo());
    std::vector<std::string> entries;
    for (MXmlItem* item = page.GetFirstSubItem(); item != nullptr; item = item->GetNext())
        entries.push_back(MTestText::Str(item->GetValue().GetString()));
    ASSERT_EQ(entries.size(), 8u);
    // The sentence that the entries for a single value share. Entry 1 is compared whole, the last
    // one only by its end.
    std::string const s = "If the mouse cursor is in the lower/right half of the XY pad, only X value will be edited. "
                          "If it is in the upper/left half, only Y value will be edited.";
    EXPECT_EQ(entries[3], "<control>Click using the right mouse button</control> the select the default values.");
    EXPECT_EQ(entries[1], "<control>Hold Alt and click and drag using the left mouse button</control> to change only "
                          "one of the values. " +
                              s);
    EXPECT_EQ(entries[7].substr(entries[7].size() - s.size()), s);
    f.pad.TextEditing = false;
    MXmlItem plain(MStringT<60>("help"));
    f.pad.GetHelpInfo(plain);
    int count = 0;
    for (MXmlItem* item = plain.GetFirstSubItem(); item != nullptr; item = item->GetNext())
        ++count;
    // One of the eight entries is left out when text editing is off.
    EXPECT_EQ(count, 7);
    EXPECT_TRUE(page.GetAttribute(MStringAndHashT<24>("controlname"), MStringT<60>()).IsEmpty()) << "no name";
}

// A pad whose field is its first 90 x 90 pixels.
class NarrowPad : public MXYPad
{
public:
    using MXYPad::MXYPad;
    // Both bounds are included, so 0 to 89 makes 90 pixels, while the control itself stays 100 x
    // 100.
    MRectT<int> GetFieldRect() override { return {0, 0, 89, 89}; }
};

// The corner lines (by their alpha: the two pixels across an anti-aliased
// line add up to the line's colour at that alpha, within 6 per channel),
// the corner and point dots and the grid against xy_pad_reference.py.
TEST(XYPad, CornerLinesDotsAndGridMatchTheReference)
{
    // Read gives an empty list for a file it cannot open, and the loop would then compare nothing
    // and pass. The exact count turns that into a failure, as does the minimum of samples below.
    std::vector<MXYPadReference::Case> const cases = MXYPadReference::Read(DRIFT_XY_PAD_REFERENCE);
    ASSERT_EQ(cases.size(), 6u) << DRIFT_XY_PAD_REFERENCE;
    for (MXYPadReference::Case const& c : cases)
    {
        MControlTestRig rig({200, 160});
        // White drawing on black, so that a channel read back is the alpha times the colour.
        rig.Clear = MColor(0, 0, 0, 255);
        rig.gui.style.ColorAnswer = [](MStdColor::Enum, MControl*, MControlState::Set)
        {
            return MColor(255, 255, 255, 255);
        };
        NarrowPad& pad = *new NarrowPad(*rig.Window, MStringT<60>("Pad"), MStringT<60>("X"), new MStandInValue(),
                                        MStringT<60>("Y"), new MStandInValue(), 1, 1, 4);
        pad.Set(MControl::ControlFlag::AutoSize, false);
        pad.Position = {10, 10};
        pad.Size = {100, 100};
        rig.Initialize();
        // Comes after Initialize and before Paint. It sets the corner count first, as a new count
        // would overwrite the reference's own colours.
        MXYPadReference::Configure(pad, c);
        rig.Paint();
        ASSERT_GE(c.samples.size(), 4u);
        MXYPadReference::Check(
            c,
            [&](int x, int y)
            {
                // Read in window coordinates, which the samples use, and packed as 0xRRGGBB
                // without the alpha.
                MColor const p = rig.Pixel(x, y);
                return (std::uint32_t(p.R) << 16) | (std::uint32_t(p.G) << 8) | p.B;
            },
            "headless");
    }
}

// The value text goes into the half away from the point: below the middle
// when the point is above it, else above.
TEST(XYPad, TheValueTextAvoidsThePointsHalf)
{
    // At X ratio 0 the point sits on the left edge, at the top for Y 1 and at the bottom for Y 0,
    // clear of the middle.
    for (double yRatio : {1.0, 0.0})
    {
        Fixture f(4, 0.0, yRatio);
        if (!f.rig.LoadFonts())
            GTEST_SKIP() << "no DejaVu Sans";
        f.rig.Clear = MColor(0, 0, 0, 255);
        f.rig.gui.style.ColorAnswer = [](MStdColor::Enum, MControl*, MControlState::Set)
        {
            return MColor(255, 255, 255, 255);
        };
        // Axis labels and arrows are left out, since their bright pixels would be counted as text.
        f.pad.PadFlags = Flag::ValueText | Flag::ValueNames | Flag::YUpwards;
        f.rig.Paint();
        // Text pixels: brighter than the grid (alpha 40), away from the dot.
        auto lit = [&](int top, int bottom)
        {
            // Counts in window coordinates, where the field runs from 10 to 109. The 10 x 10
            // pixels at the two left corners, where the dot can be, are skipped. White at alpha 40
            // on black reads about 40, well under the limit of 80.
            int count = 0;
            for (int y = top; y <= bottom; ++y)
                for (int x = 10; x < 110; ++x)
                    count += f.rig.Pixel(x, y).R > 80 && !(x < 20 && (y < 20 || y > 100));
            return count;
        };
        // The rows 56 to 63 around the middle belong to neither half.
        int const upper = lit(10, 55);
        int const lower = lit(64, 109);
        if (yRatio == 1.0)
        {
            EXPECT_GT(lower, 20) << "point at the top: text below";
            EXPECT_EQ(upper, 0);
        }
        else
        {
            EXPECT_GT(upper, 20) << "point at the bottom: text above";
            EXPECT_EQ(lower, 0);
        }
    }
}

} // namespace MXYPadTestFile
