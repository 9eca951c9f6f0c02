// The signal generator's waveform viewer on the headless rig: its settings,
// the curve's points against a closed-form sine, the phase edits (drag with
// and without the pointer put back, wheel, double click) and the cursors.
#include "graphs/oscillator/MOscillatorViewer.h"

#include "color/MColor.h"
#include "core/MControl.h"
#include "core/MControlType.h"
#include "events/MEvent.h"
#include "events/MSystemEventParams.h"
#include "modulators/MOscillator.h"
#include "core/MStyleEnums.h"
#include "support/gui/MControlTestRig.h"
#include "support/gui/MTestStyle.h"
#include "support/gui/MTestText.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>

namespace MOscillatorViewerTest
{
using Ev = MSystemEventParams;

// Counts the viewer's OnChange notifications, so a test can tell an edit that was announced from
// one that only altered the phase.
struct Changes : MEventTarget
{
    void On(MOnNotifyParams&) { ++count; }
    int count = 0;
};

// A viewer of 110 x 120 at (10, 10) in a 200 x 160 window: client
// (0, 0, 109, 119), window point = control point + (10, 10).
struct Fixture
{
    // Members are initialised in declaration order, so the oscillator, the phase and the rig exist
    // before the viewer that takes them; keep the viewer declared after those three. The viewer is
    // made with new and held by reference, and the fixture itself never deletes it.
    explicit Fixture(bool movesPointer = true, MVector2DT<int> size = {110, 120}, bool fonts = false)
        : rig({200, 160}), viewer(*new MOscillatorViewer(*rig.Window, oscillator, &phase))
    {
        viewer.Set(MControl::ControlFlag::AutoSize, false);
        viewer.Position = {10, 10};
        viewer.Size = size;
        viewer.OnChange.Add(&changes, &Changes::On);
        // Selects which of the two drag behaviours the test sees: pointer put back after a move,
        // or left where it went.
        rig.gui.system.movesPointer = movesPointer;
        if (fonts)
            fontsLoaded = rig.LoadFonts();
        rig.Initialize();
    }
    // Takes control coordinates and adds the viewer's position, so {20, 50} is injected at window
    // point {30, 60}. The result of the injection is passed on, and the tests compare it with 1
    // for events the viewer handles.
    int Send(int type, MVector2DT<int> local, std::uint8_t flags = 0, int wheel = 0)
    {
        Ev e;
        e.type = type;
        e.pos = {local.x + 10, local.y + 10};
        e.flags = flags;
        e.wheel = wheel;
        return rig.Inject(e);
    }
    MOscillator oscillator;
    double phase = 0.0;
    MControlTestRig rig;
    MOscillatorViewer& viewer;
    Changes changes;
    bool fontsLoaded = false;
};

TEST(OscillatorViewer, ConstructionSettings)
{
    Fixture f;
    EXPECT_EQ(f.viewer.ID, MStringT<60>("Viewer"));
    EXPECT_FALSE(f.viewer.Has(MControl::ControlFlag::TabStop));
    EXPECT_EQ(f.viewer.ControlType, MControlType::NoBackground);
    EXPECT_EQ(f.viewer.MinimalClientSize.y, 170);
    EXPECT_EQ(f.viewer.DetectResizability(), 3);
    int w = 0, h = 0;
    f.viewer.GetMinimalClientAreaSize(w, h);
    EXPECT_EQ(w, 1);
    EXPECT_GT(h, 0);
    EXPECT_EQ(f.viewer.ClientRect, MRectT<int>(0, 0, 109, 119));
}

// x2 - x1 = 109: 100 points from x 5 to 104 at the phases 0 .. 0.99 of the
// default shape, a sine; amplitude (118 - 8) / 2 = 55 about y 119 - 5 - 55.
TEST(OscillatorViewer, CurveOfASineHasOnePointPerColumn)
{
    Fixture f;
    f.rig.Paint();
    ASSERT_EQ(f.viewer.points.GetCount(), 100);
    for (int i = 0; i < 100; ++i)
    {
        // The window's y grows downwards, hence the minus: at i = 25 the sine is 1 and y is 59 -
        // 55 = 4, at i = 75 it is 114. The x values are compared exactly, the y values within 0.02
        // of a pixel.
        double const expected = 59.0 - std::sin(2.0 * std::numbers::pi * i / 100.0) * 55.0;
        EXPECT_EQ(f.viewer.points[i].x, 5.0 + i);
        EXPECT_NEAR(f.viewer.points[i].y, expected, 0.02) << i;
    }
}

// A curve needs x2 - x1 >= 10 and y2 - y1 >= 11.
TEST(OscillatorViewer, SmallClientDrawsNoCurve)
{
    struct Case
    {
        MVector2DT<int> size;
        int points;
    };
    // Each pair straddles one limit. Width 10 gives x2 - x1 = 9 and no curve, width 11 gives 10
    // and a single point, so the count is x2 - x1 - 9. Height 12 just reaches y2 - y1 = 11 and has
    // all 100 points, because the count depends on the width alone.
    for (Case c : {Case{{10, 120}, 0}, Case{{11, 120}, 1}, Case{{110, 11}, 0}, Case{{110, 12}, 100}})
    {
        Fixture f(true, c.size);
        f.rig.Paint();
        EXPECT_EQ(f.viewer.points.GetCount(), c.points) << c.size.x << " x " << c.size.y;
    }
}

// A full client width to the right reaches phase 1 and stays there, whether
// the pointer is put back (the origin stays) or not (it follows).
TEST(OscillatorViewer, DragByAClientWidthReachesOneAndStays)
{
    for (bool moves : {true, false})
    {
        Fixture f(moves);
        EXPECT_EQ(f.Send(Ev::LeftPress, {20, 50}), 1);
        EXPECT_EQ(f.viewer.GetCursor({20, 50}, nullptr), MStdCursor::Hollow);
        // The phase grows by the distance over the client width of 110: (75 - 20) / 110 = 0.5.
        EXPECT_EQ(f.Send(Ev::MouseMove, {75, 50}), 1);
        EXPECT_NEAR(f.phase, 0.5, 1e-12) << moves;
        EXPECT_EQ(f.viewer.dragOrigin, (moves ? MVector2DT<int>(20, 50) : MVector2DT<int>(75, 50))) << moves;
        // With the pointer put back the origin is still x 20, so the same point 75 adds another
        // 0.5. Otherwise the origin has moved to 75 and the pointer must go on to 130 for the same
        // 55 pixels.
        f.Send(Ev::MouseMove, moves ? MVector2DT<int>(75, 50) : MVector2DT<int>(130, 50));
        EXPECT_NEAR(f.phase, 1.0, 1e-12) << moves;
        // This would overshoot 1 in both modes, by 170 / 110 or 60 / 110, so the phase is held at
        // exactly 1. The point lies outside the viewer, yet the drag still receives it, and the
        // held move is announced as well, which makes three changes.
        f.Send(Ev::MouseMove, {190, 50});
        EXPECT_EQ(f.phase, 1.0) << moves;
        EXPECT_EQ(f.changes.count, 3) << moves;
        EXPECT_EQ(f.Send(Ev::LeftRelease, {190, 50}), 1);
        EXPECT_EQ(f.viewer.GetCursor({20, 50}, nullptr), MStdCursor::ArrowLR);
    }
}

TEST(OscillatorViewer, WheelStepsAHundredthPerNotchWithoutModifiers)
{
    struct Step
    {
        int wheel;
        std::uint8_t flags;
        double phase;
    };
    Fixture f;
    int expectedChanges = 0;
    // The steps share one fixture, so each expected phase builds on the one before. A wheel of 30
    // still counts as a whole notch, -360 is three notches back, and -24000 is 200 notches, which
    // from -0.01 would give -2.01 and is held at -1. With Shift or Command neither the phase nor
    // the change count moves.
    for (Step s : {Step{120, 0, 0.01}, Step{30, 0, 0.02}, Step{-360, 0, -0.01}, Step{120, Ev::FlagShift, -0.01},
                   Step{120, Ev::FlagCommand, -0.01}, Step{-24000, 0, -1.0}})
    {
        f.Send(Ev::Wheel, {50, 50}, s.flags, s.wheel);
        expectedChanges += s.flags == 0 ? 1 : 0;
        EXPECT_NEAR(f.phase, s.phase, 1e-12) << s.wheel;
        EXPECT_EQ(f.changes.count, expectedChanges) << s.wheel;
    }
}

TEST(OscillatorViewer, DoubleClickResetsThePhase)
{
    Fixture f;
    // Starts away from 0 so that the reset shows.
    f.phase = -0.37;
    EXPECT_EQ(f.Send(Ev::LeftDoubleClick, {50, 50}), 1);
    EXPECT_EQ(f.phase, 0.0);
    EXPECT_EQ(f.changes.count, 1);
}

TEST(OscillatorViewer, WithoutAPhaseNothingIsEdited)
{
    MOscillator oscillator;
    MControlTestRig rig({200, 160});
    // With a null phase pointer the viewer only displays: the wheel must not write through the
    // pointer, and the cursor is not the left-right arrow that offers phase dragging.
    MOscillatorViewer& viewer = *new MOscillatorViewer(*rig.Window, oscillator, nullptr);
    rig.Initialize();
    Ev e;
    e.type = Ev::Wheel;
    e.wheel = 120;
    rig.Inject(e);
    EXPECT_EQ(viewer.dragging, 0);
    EXPECT_NE(viewer.GetCursor({1, 1}, nullptr), MStdCursor::ArrowLR);
}
// The playing position's column at x 5 + round(100 p) (p folded into
// [0, 1)), over the whole client height but its edges; none below 0.
TEST(OscillatorViewer, PlayingPositionColumn)
{
    struct Case
    {
        double position;
        int column;
    };
    // 1.25 folds to 0.25 and gives column 5 + 25 = 30; 0.004 rounds to column offset 0. The -1
    // matches no x in the loop, so for a negative position every pixel must stay dark.
    for (Case c : {Case{1.25, 30}, Case{0.004, 5}, Case{-0.5, -1}})
    {
        Fixture f;
        f.rig.Clear = MColor(0, 0, 0, 255);
        f.rig.gui.style.ColorAnswer = [](MStdColor::Enum, MControl*, MControlState::Set)
        {
            return MColor(255, 255, 255, 255);
        };
        f.oscillator.highlightPosition.store(c.position);
        f.rig.Paint();
        for (int x = 0; x < 110; ++x)
        {
            // Window row 11 is control y 1, above the sine's top at y 4, so the curve does not
            // light it although everything is drawn in white.
            bool const lit = f.rig.Pixel(10 + x, 11).R != 0;
            EXPECT_EQ(lit, x == c.column) << c.position << " at " << x;
        }
        // Window row 10 is control y 0, the edge row that the column leaves out.
        EXPECT_EQ(f.rig.Pixel(10 + 30, 10).R, 0) << c.position;
    }
}
TEST(OscillatorViewer, DepthTextHasOneDecimalOrTwoBelowOnePercent)
{
    EXPECT_EQ(MTestText::Str(MOscillatorViewer::GetDepthText(0.5)), "Custom sample depth: 50.0%");
    EXPECT_EQ(MTestText::Str(MOscillatorViewer::GetDepthText(0.005)), "Custom sample depth: 0.50%");
}

// The custom sample depth in red at the bottom left, only above 1e-8.
TEST(OscillatorViewer, CustomSampleDepthNote)
{
    for (double depth : {0.5, 1e-9})
    {
        Fixture f(true, {110, 120}, true);
        if (!f.fontsLoaded)
            GTEST_SKIP() << "no DejaVu Sans";
        f.rig.Clear = MColor(0, 0, 0, 255);
        // Red is the one opaque answer and all other colours are fully transparent, so a pixel
        // with a red part can only come from the note.
        f.rig.gui.style.ColorAnswer = [](MStdColor::Enum color, MControl*, MControlState::Set)
        {
            return color == MStdColor::Red ? MColor(255, 0, 0, 255) : MColor(0, 0, 255, 0);
        };
        f.oscillator.settingsNormal.customSamplePresent = 1; // else the render clears the depth
        f.oscillator.editedNormal.customSampleDepth = depth;
        f.rig.Paint();
        int red = 0, top = 200;
        for (int y = 0; y < 160; ++y)
            for (int x = 0; x < 200; ++x)
                if (f.rig.Pixel(x, y).R != 0)
                {
                    ++red;
                    top = std::min(top, y);
                    // The client covers window x 10 to 119 and y 10 to 129; the text must stay at
                    // least one pixel inside it.
                    EXPECT_TRUE(x >= 11 && x <= 118 && y >= 11 && y <= 128) << x << ", " << y;
                }
        if (depth > 1e-8)
        {
            EXPECT_GT(red, 50);
            EXPECT_GT(top, 60); // bottom-aligned
        }
        else
        {
            EXPECT_EQ(red, 0);
        }
    }
}
} // namespace MOscillatorViewerTest
