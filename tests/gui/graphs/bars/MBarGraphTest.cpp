// The bar graphs on the headless rig: the bar geometry and the pointer's
// value as tables, gestures (drawing drags, fine drags, right clicks under
// both right-click settings), the stored precision, the step shapes given
// by a generator's step graph, and the harmonics graph's octave marks,
// labels and narrowing.
#include "graphs/bars/MBarGraph.h"

#include "DriftBuildPaths.h"
#include "color/MColor.h"
#include "containers/MArray.h"
#include "core/MControl.h"
#include "core/MWindows.h"
#include "events/MEvent.h"
#include "events/MSystemEventParams.h"
#include "graphs/MGraphEditor.h"
#include "graphs/bars/MStepSequencerGraph.h"
#include "menus/MMenu.h"
#include "modulators/MOscillator.h"
#include "support/gui/MControlTestRig.h"
#include "support/gui/MMenuTestChoice.h"
#include "support/gui/MRecordingWindowSystem.h"
#include "support/gui/MTestStyle.h"
#include "support/gui/MTestText.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <string>
#include <vector>

namespace MBarGraphTest
{
using Ev = MSystemEventParams;
using V = MVector2DT<int>;
using MTestText::Str;

// The items of an item event, in order.
struct Recorder : MEventTarget
{
    void On(MOnItemParams<int>& p) { items.push_back(p.Item); }
    std::vector<int> items;
};

// An editor at the window's corner whose field is width x 101 pixels: the
// bar pitch is (width - 2) / count, a value row is one hundredth of the
// value range.
template <class Graph>
struct Scene
{
    // The editor starts at 200 x 200 and is laid out once to learn its real field; the second
    // layout then gives a field of exactly width x height pixels. The row and column numbers in
    // the tests rest on that exact size.
    explicit Scene(int width = 102, int height = 102) : rig(V{400, 300})
    {
        editor = new MGraphEditor(*rig.Window, MStringT<60>("Graph"));
        editor->Set(MControl::ControlFlag::AutoSize, false);
        editor->MakePlain();
        editor->Position = {0, 0};
        editor->Size = {200, 200};
        rig.Initialize();
        editor->Size.x += width - (editor->field.x2 - editor->field.x1 + 1);
        editor->Size.y += height - (editor->field.y2 - editor->field.y1 + 1);
        rig.Window->InitializeAllControls();
        editor->AddGraph(graph, 1);
        graph.Zoomed(*editor);
        graph.OnBarChange.Add(&changed, &Recorder::On);
    }
    // RightClickDefault is static and outlives the scene, so it is put back here; otherwise one
    // test's setting would change the right clicks of the next.
    ~Scene() { MWindows::RightClickDefault = false; }
    // Hands the event straight to the graph, past the window's own dispatch, and returns the
    // graph's answer, which the tests compare with 1 for handled and 0 for not handled. The
    // contact selects the entry in the graph's pointers.
    int Send(Ev::Type type, V pos, std::uint8_t flags = 0, int contact = 0)
    {
        Ev e;
        e.type = type;
        e.pos = pos;
        e.flags = flags;
        e.contact = contact;
        return graph.Event(*editor, e);
    }
    // The column of a bar's left edge plus offset, and a value's row.
    int Left() const { return editor->field.x1; }
    // The last row inside the field. With the default height of 102, Bottom() - Top() is 101, so a
    // value's fraction of the range is its distance from Bottom() divided by 101.
    int Bottom() const { return editor->field.y2; }
    int Top() const { return editor->field.y1; }

    MControlTestRig rig;
    MGraphEditor* editor = nullptr;
    Graph graph;
    Recorder changed;
    std::vector<int>& changes = changed.items;
};

// A scene with n steps at 0 in the range -1..1, so an untouched step lies in the middle of the
// field. The graph is given the addresses of this object's own count and values, so a Steps must
// not be copied or moved. The base constructor has already added and zoomed the graph when they
// are set.
struct Steps : Scene<MStepSequencerGraph>
{
    explicit Steps(int n = 4, int width = 102) : Scene(width)
    {
        count = n;
        graph.count = &count;
        graph.values = &values;
        graph.minValue = -1;
        graph.maxValue = 1;
        for (int i = 0; i < 32; ++i)
            values[i] = 0;
    }
    int count = 4;
    MArray<double, 32, 0> values;
};

// With a count of 0 a further Paint must leave the sampled pixel as it was, and presses, moves and
// releases must return 0 without a change event.
TEST(MBarGraphTest, NoBarsNothingDrawnNothingHandled)
{
    Steps s(0);
    s.rig.Paint();
    MColor const before = s.rig.Pixel(30, 50);
    s.graph.Paint(*s.editor, s.rig.Drawer);
    EXPECT_EQ(s.rig.Pixel(30, 50).R, before.R);
    for (Ev::Type type : {Ev::LeftPress, Ev::MouseMove, Ev::RightPress, Ev::LeftRelease, Ev::RightRelease})
        EXPECT_EQ(s.Send(type, V{30, 50}), 0) << type;
    EXPECT_TRUE(s.changes.empty());
}

TEST(MBarGraphTest, BarUnderThePointerTruncatesTowardZero)
{
    // Field 102 wide: u = (px - left) / 101 for 4 bars.
    Steps s;
    // The bar is dx * 4 / 101 with its fraction cut off: 25 gives 0.99 and bar 0, 26 gives 1.03
    // and bar 1. Cutting toward zero keeps -25 (-0.99) on bar 0, so the first bar can be hit up to
    // 25 pixels left of the field, while -26 gives -1. At 101 the result is 4, past the last bar,
    // and becomes -1 too.
    int const l = s.Left();
    struct Case
    {
        int dx, bar;
    } const cases[] = {{0, 0}, {25, 0}, {26, 1}, {-10, 0}, {-25, 0}, {-26, -1}, {100, 3}, {101, -1}, {130, -1}};
    for (Case const& c : cases)
        EXPECT_EQ(s.graph.BarAt(V{l + c.dx, 40}), c.bar) << c.dx;
}

TEST(MBarGraphTest, QuantizationSnapsToTheNearestLevel)
{
    Steps s;
    // With n levels the fraction is scaled by n - 1 and rounded. For 3 levels, 25 rows up is 0.495
    // and stays at -1, while 26 rows is 0.515 and goes to the middle level 0. For 5 levels, 30
    // rows is 1.19, so level 1, which is -0.5. Rows outside the field (200 and -50) end at the
    // range's limits.
    int const b = s.Bottom();
    // Row b - k is the fraction k / 101 of the range -1..1.
    struct Case
    {
        int quantization, up;
        double value;
    } const cases[] = {
        {2, 0, -1}, {2, 49, -1}, {2, 51, 1},  {2, 101, 1}, {3, 0, -1},    {3, 25, -1}, {3, 26, 0},   {3, 50, 0},
        {3, 76, 1}, {3, 101, 1}, {1, 101, 1}, {0, 0, -1},  {5, 30, -0.5}, {2, 200, 1}, {3, -50, -1},
    };
    for (Case const& c : cases)
    {
        s.graph.quantization = c.quantization;
        EXPECT_DOUBLE_EQ(s.graph.ValueAt(b - c.up), c.value) << c.quantization << " " << c.up;
    }
}

TEST(MBarGraphTest, DraggingDrawsEveryBarPassedAndLimitsToTheRange)
{
    Steps s;
    int const l = s.Left(), b = s.Bottom();
    // A press sets its bar at once: column 5 is bar 0, and b - 101 is the top row, so the value is
    // 1. The later columns 30 and 55 fall on bars 1 and 2.
    EXPECT_EQ(s.Send(Ev::LeftPress, V{l + 5, b - 101}), 1);
    EXPECT_EQ(s.Send(Ev::MouseMove, V{l + 30, s.Top() - 40}), 1);
    EXPECT_EQ(s.Send(Ev::MouseMove, V{l + 55, b + 40}), 1);
    // Leaving the bars does not end the drag: the move itself is refused, yet the release after it
    // is still handled. A second release finds no drag and returns 0.
    EXPECT_EQ(s.Send(Ev::MouseMove, V{l + 500, b}), 0) << "no bar, no right button";
    EXPECT_EQ(s.Send(Ev::LeftRelease, V{l + 55, b}), 1);
    EXPECT_EQ(s.Send(Ev::LeftRelease, V{l + 55, b}), 0);
    EXPECT_EQ(s.values[0], 1.0);
    EXPECT_EQ(s.values[1], 1.0) << "above the field";
    EXPECT_EQ(s.values[2], -1.0) << "below the field";
    EXPECT_EQ(s.values[3], 0.0);
    // One event per bar written, in drawing order; the refused move adds none.
    EXPECT_EQ(s.changes, (std::vector<int>{0, 1, 2}));
    EXPECT_EQ(s.Send(Ev::MouseMove, V{l + 80, b}), 0) << "not dragging";
}

TEST(MBarGraphTest, AValueThatIsNotANumberPaintsNoBar)
{
    // Preset values are not limited; a NaN must not reach a pixel row.
    Steps s;
    s.graph.barAlpha = 255;
    s.rig.gui.style.ColorAnswer = [](MStdColor::Enum, MControl*, MControlState::Set)
    {
        return MColor(255, 255, 255, 255);
    };
    s.values[1] = std::nan("");
    s.values[2] = 1.0;
    s.rig.Clear = MColor(0, 0, 0, 255);
    s.rig.Paint();
    s.graph.Paint(*s.editor, s.rig.Drawer);
    // Row 20 from the top stands for (101 - 20) / 101 * 2 - 1 = 0.60. Bar 2 with its value of 1
    // covers it, at column 63 (63 * 4 / 101 = 2.5); column 38 is the middle of bar 1. White at
    // full alpha on black leaves exactly 0 or 255 to compare.
    int const middle = s.Top() + 20;
    EXPECT_EQ(s.rig.Pixel(s.Left() + 38, middle).R, 0) << "bar 1";
    EXPECT_EQ(s.rig.Pixel(s.Left() + 63, middle).R, 255) << "bar 2";
}

TEST(MBarGraphTest, TheStoredValueIsTheNearestFloat)
{
    Steps s;
    // The value is rounded to float precision although the array holds doubles: 0.1f differs from
    // 0.1 by about 1.5e-9, which the exact comparisons below can tell apart.
    s.graph.StoreBar(*s.editor, 2, 0.1);
    EXPECT_EQ(s.values[2], double(0.1f));
    EXPECT_NE(s.values[2], 0.1);
}

TEST(MBarGraphTest, AFineDragMovesATenthOfTheRangePerHundredPixelsUnquantized)
{
    // The drag must give the same value whether the system can move the pointer or not; what
    // differs is the position the graph remembers for the next distance.
    for (bool moves : {true, false})
    {
        Steps s;
        s.rig.gui.system.movesPointer = moves;
        s.graph.quantization = 3;
        s.values[1] = 0.25;
        int const l = s.Left(), y = s.Bottom() - 60;
        V const press{l + 30, y};
        EXPECT_EQ(s.Send(Ev::LeftPress, press, Ev::FlagCommand), 1);
        // A fine drag counts distance from the press and does not take the value under the
        // pointer, so the press alone changes nothing.
        EXPECT_EQ(s.values[1], 0.25) << "no distance yet";
        EXPECT_EQ(s.graph.pointers[0].lockedBar, 1);
        // Up by 100 pixels, and over another bar: the locked one moves.
        EXPECT_EQ(s.Send(Ev::MouseMove, V{l + 80, y - 100}, Ev::FlagCommand), 1);
        // The range is 2 wide, so a tenth of it is 0.2 and 0.25 becomes 0.45. With 3 levels an
        // ordinary drag would have snapped to -1, 0 or 1. The tolerance leaves room for the
        // rounding to float.
        EXPECT_NEAR(s.values[1], 0.45, 1e-6) << moves;
        EXPECT_EQ(s.values[3], 0.0);
        if (moves)
        {
            // With the pointer back at the press, the next move is measured from there again, so
            // the drag is not stopped by the edge of the screen. Otherwise the reached row becomes
            // the new start, or the same distance would count twice.
            EXPECT_EQ(s.graph.lastPointer.x, press.x);
            EXPECT_EQ(s.graph.lastPointer.y, press.y) << "the pointer was put back";
        }
        else
        {
            EXPECT_EQ(s.graph.lastPointer.y, y - 100) << "the pointer could not be moved";
        }
        EXPECT_EQ(s.Send(Ev::LeftRelease, V{l + 80, y - 100}), 1);
    }
}

TEST(MBarGraphTest, RightClickResetsOrOffersTheMenuByTheSetting)
{
    // Command alone swaps the setting's behaviour. Together with Shift or Option it does not, and
    // the click does what it would do without modifiers.
    struct Case
    {
        bool setting;
        std::uint8_t flags;
        bool menu;
    } const cases[] = {
        {false, 0, true}, {false, Ev::FlagCommand, false}, {false, Ev::FlagCommand | Ev::FlagShift, true},
        {true, 0, false}, {true, Ev::FlagCommand, true},   {true, Ev::FlagCommand | Ev::FlagOption, false},
    };
    for (Case const& c : cases)
    {
        Steps s;
        s.graph.baseValue = 0.5;
        s.values[2] = -0.75;
        // Set anew in each round, after the scene is built, because the previous round's scene
        // cleared it in its destructor.
        MWindows::RightClickDefault = c.setting;
        std::vector<std::vector<std::string>> menus;
        MChooseInMenus(s.rig.gui.system,
                       [&menus](MMenu& menu)
                       {
                           std::vector<std::string> texts;
                           for (int i = 0; i < menu.GetItemCount(); ++i)
                               texts.push_back(Str(menu.GetMenuItem(i)->Text));
                           menus.push_back(texts);
                           // -1 stands for a menu closed without a choice, so a round that opens
                           // the menu must leave the value at -0.75.
                           return -1;
                       });
        EXPECT_EQ(s.Send(Ev::RightPress, V{s.Left() + 60, 50}, c.flags), 1);
        // The installed step holds a reference to menus, which is destroyed before the scene; it
        // is taken out before that can matter.
        s.rig.gui.system.modalStep = nullptr;
        EXPECT_EQ(menus.size(), c.menu ? 1u : 0u) << c.setting << " " << int(c.flags);
        EXPECT_EQ(s.values[2], c.menu ? -0.75 : 0.5) << c.setting << " " << int(c.flags);
        // The right button's release is handled once and forgotten, just as the left one's is.
        EXPECT_EQ(s.Send(Ev::RightRelease, V{s.Left() + 60, 50}), 1);
        EXPECT_EQ(s.Send(Ev::RightRelease, V{s.Left() + 60, 50}), 0);
    }
}

TEST(MBarGraphTest, TheMenuResetsAndOffersHelpOnlyWithAHelpText)
{
    Steps s;
    s.values[0] = 0.5;
    std::vector<std::vector<std::string>> menus;
    MChooseInMenus(s.rig.gui.system,
                   [&menus](MMenu& menu)
                   {
                       std::vector<std::string> texts;
                       for (int i = 0; i < menu.GetItemCount(); ++i)
                           texts.push_back(Str(menu.GetMenuItem(i)->Text));
                       menus.push_back(texts);
                       // Both menus get the same answer, 1, and both times the bar goes back to
                       // the base value, with or without the Help item after it.
                       return 1;
                   });
    EXPECT_EQ(s.Send(Ev::RightPress, V{s.Left() + 3, 50}), 1);
    EXPECT_EQ(s.values[0], 0.0);
    // Held down, a move over another bar repeats it there.
    s.values[3] = 0.5;
    // Set between the two menus, the help text shows that the items are gathered each time a menu
    // opens, not once per graph.
    s.editor->Help = "The steps.";
    EXPECT_EQ(s.Send(Ev::MouseMove, V{s.Left() + 90, 50}), 1);
    EXPECT_EQ(s.values[3], 0.0);
    s.rig.gui.system.modalStep = nullptr;
    ASSERT_EQ(menus.size(), 2u);
    EXPECT_EQ(menus[0], (std::vector<std::string>{"Default value"}));
    EXPECT_EQ(menus[1], (std::vector<std::string>{"Default value", "Help"}));
}

TEST(MBarGraphTest, FocusLossAndForeignPointersAndTheCursor)
{
    Steps s;
    EXPECT_EQ(s.graph.GetCursor(*s.editor, V{10, 10}, nullptr), 0);
    EXPECT_EQ(s.Send(Ev::LeftPress, V{s.Left() + 3, 50}), 1);
    EXPECT_EQ(s.graph.GetCursor(*s.editor, V{10, 10}, nullptr), 6);
    // The modifier comes from the system's current state, not from an event: the cursor changes in
    // the middle of a drag although nothing was sent to the graph.
    s.rig.gui.system.buttons = Ev::FlagCommand;
    EXPECT_EQ(s.graph.GetCursor(*s.editor, V{10, 10}, nullptr), 13);
    s.rig.gui.system.buttons = 0;
    // Contact 15 is accepted and 16 refused, so a contact number must be below 16 to be followed.
    EXPECT_EQ(s.Send(Ev::LeftPress, V{s.Left() + 3, 50}, 0, 15), 1);
    EXPECT_EQ(s.Send(Ev::LeftPress, V{s.Left() + 3, 50}, 0, 16), 0) << "pointer 16 is not tracked";
    // Returns 0 and still takes effect: the drags of contacts 0 and 15 both end, and no release is
    // needed to bring the cursor back to 0.
    EXPECT_EQ(s.Send(Ev::FocusLost, V{0, 0}), 0);
    for (auto const& state : s.graph.pointers)
    {
        EXPECT_FALSE(state.dragging);
        EXPECT_FALSE(state.rightDown);
        EXPECT_EQ(state.lockedBar, 0);
    }
    EXPECT_EQ(s.graph.GetCursor(*s.editor, V{10, 10}, nullptr), 0);
}

TEST(MBarGraphTest, TheSelectedShapeGoesToEveryDrawnStep)
{
    MOscillator oscillator;
    Steps s;
    s.graph.oscillator = &oscillator;
    Recorder listener;
    std::vector<int> const& typeEvents = listener.items;
    oscillator.parameterEvents.stepTypes.Add(&listener, &Recorder::On);
    for (int i = 0; i < 32; ++i)
        oscillator.settingsNormal.stepTypes[i] = 2;
    int const l = s.Left();
    s.Send(Ev::LeftPress, V{l + 5, 50});
    s.Send(Ev::MouseMove, V{l + 30, 50});
    s.Send(Ev::LeftRelease, V{l + 30, 50});
    EXPECT_TRUE(typeEvents.empty()) << "no shape selected";
    EXPECT_EQ(oscillator.settingsNormal.stepTypes[0], 2);
    // From here each bar written also gets this shape. Before it, the drag over bars 0 and 1
    // changed values but left their shapes at 2.
    s.graph.selectedType = 7;
    s.Send(Ev::LeftPress, V{l + 30, 50});
    s.Send(Ev::MouseMove, V{l + 80, 50});
    s.Send(Ev::LeftRelease, V{l + 80, 50});
    // The move jumps from column 30 (bar 1) to column 80 (bar 3). Bars between two pointer
    // positions are not filled in, so bar 2 keeps its shape and no event names it.
    EXPECT_EQ(typeEvents, (std::vector<int>{1, 3}));
    int const expected[] = {2, 7, 2, 7, 2};
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(oscillator.settingsNormal.stepTypes[i], expected[i]) << i;
}

TEST(MBarGraphTest, HarmonicsMarkTheOctavesAndLabelThem)
{
    // Bar b is harmonic b + 1, and the octaves are the powers of two: bar 7 is harmonic 8 = 2^3,
    // hence +3 oct, and bar 31 is harmonic 32, +5 oct. Bar 30 is harmonic 31 and has neither mark
    // nor label.
    struct Case
    {
        int bar;
        bool octave;
        char const* label;
    } const cases[] = {{0, true, "Fundamental"}, {1, true, "+1 oct"},  {2, false, ""}, {3, true, "+2 oct"},
                       {4, false, ""},           {5, false, ""},       {6, false, ""}, {7, true, "+3 oct"},
                       {15, true, "+4 oct"},     {31, true, "+5 oct"}, {30, false, ""}};
    for (Case const& c : cases)
    {
        EXPECT_EQ(MBarGraphHarmonics::IsOctave(c.bar), c.octave) << c.bar;
        EXPECT_EQ(Str(MBarGraphHarmonics::LabelText(c.bar)), c.label) << c.bar;
    }
}

TEST(MBarGraphTest, HarmonicsPaintMasksOnceAndKeepTwoPixelBarsWhole)
{
    // 8 bars of 2 pixels: field 18 wide (W = 16).
    Scene<MBarGraphHarmonics> s(18);
    int count = 8;
    float values[8] = {1, 1, 1, 1, 1, 1, 1, 1};
    s.graph.count = &count;
    s.graph.values = values;
    s.graph.barAlpha = 255;
    s.rig.gui.style.ColorAnswer = [](MStdColor::Enum color, MControl*, MControlState::Set)
    {
        return color == MStdColor::Blue ? MColor(0, 0, 255, 255) : MColor(255, 255, 255, 255);
    };
    s.rig.Clear = MColor(0, 0, 0, 255);
    s.rig.Paint();
    s.graph.Paint(*s.editor, s.rig.Drawer);
    // Opaque bars: white, octave bars white mixed with blue at k = 70
    // ((255 * 185) >> 8 = 184, (255 * 70 + 255 * 185) >> 8 = 254), two
    // pixels each, below the labels.
    int const l = s.Left(), row = s.Bottom() - 3;
    for (int bar = 0; bar < 8; ++bar)
        for (int x : {l + 1 + 2 * bar, l + 2 + 2 * bar})
        {
            bool const octave = bar == 0 || bar == 1 || bar == 3 || bar == 7;
            MColor const p = s.rig.Pixel(x, row);
            EXPECT_EQ(p.R, octave ? 184 : 255) << bar << " " << x;
            EXPECT_EQ(p.G, octave ? 184 : 255) << bar << " " << x;
            EXPECT_EQ(p.B, octave ? 254 : 255) << bar << " " << x;
        }
    // Labels of the octave bars only, each rendered once.
    EXPECT_EQ(s.graph.labelMasks.size(), 4u);
    for (int bar : {0, 1, 3, 7})
    {
        ASSERT_EQ(s.graph.labelMasks.count(bar), 1u) << bar;
        EXPECT_EQ(Str(s.graph.labelMasks[bar]->text), Str(MBarGraphHarmonics::LabelText(bar)));
    }
    MAlphaMask const* first = s.graph.labelMasks[0].get();
    // The same address after a second Paint shows that the mask was kept and not rendered again.
    s.graph.Paint(*s.editor, s.rig.Drawer);
    EXPECT_EQ(s.graph.labelMasks[0].get(), first);
}
TEST(MBarGraphTest, TheGeneratorCurveTakesTheColumnMaxima)
{
    std::ifstream reference(DRIFT_STEP_PAINT_REFERENCE);
    ASSERT_TRUE(reference.good()) << DRIFT_STEP_PAINT_REFERENCE;
    MOscillator oscillator;
    oscillator.settingsNormal.stepCount = 16;
    for (int i = 0; i < 32; ++i)
    {
        oscillator.settingsNormal.stepTypes[i] = 0;
        // Steps 16 to 31 repeat the first sixteen values, as 7 * 16 is a multiple of 16; with a
        // stepCount of 16 they lie beyond the steps in use.
        oscillator.editedNormal.stepValues[i] = double(float(((7 * i) % 16) / 7.5 - 1.0));
    }
    // 101 columns, 101 rows (bottom - top = 100).
    Scene<MStepSequencerGraph> s(101, 101);
    s.graph.count = &oscillator.settingsNormal.stepCount;
    s.graph.values = &oscillator.editedNormal.stepValues;
    s.graph.oscillator = &oscillator;
    s.rig.Paint();
    s.graph.Paint(*s.editor, s.rig.Drawer);
    std::string word;
    int zero = 0;
    // The reference begins with a word and a number, which are read to get past them. Pairs of a
    // column and a row follow, the row counted from the field's bottom.
    reference >> word >> zero;
    ASSERT_EQ(word, "zero");
    ASSERT_EQ(s.graph.points.GetCount(), 101);
    int x = 0;
    double y = 0;
    int columns = 0;
    while (reference >> x >> y)
    {
        // The column comes from the file, so it is checked before it is used as an index.
        ASSERT_LT(x, s.graph.points.GetCount());
        EXPECT_EQ(s.graph.points[x].x, s.Left() + x);
        EXPECT_NEAR(s.graph.points[x].y, s.Bottom() + y, 1e-9) << x;
        ++columns;
    }
    // The loop ends at the first pair that cannot be read, so without this count a cut-off or
    // empty reference would pass.
    EXPECT_EQ(columns, 101);
}
} // namespace MBarGraphTest
