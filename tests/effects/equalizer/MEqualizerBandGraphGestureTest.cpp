// The band editors held by both equalizers, on the headless GUI rig: one
// table of pointer gestures per equalizer instance (press, moves, release,
// double click, wheel, right click, modifiers) against the band values and
// the selection, with every edit made under the equalizer's synchronizer
// and every change event raised after it is released.
#include "equalizer/MDynamicEqProcessor.h"
#include "equalizer/MEqualizerBandGraph.h"
#include "equalizer/MEqualizerProcessor.h"
#include "bitmap/MBitmap.h"
#include "color/MColor.h"
#include "core/MControl.h"
#include "drawer/MStyleEnums.h"
#include "events/MEvent.h"
#include "events/MSystemEventParams.h"
#include "graphs/MGraphEditor.h"
#include "runtime/MModule.h"
#include "support/gui/MControlTestRig.h"
#include "support/gui/MTestStyle.h"
#include "threads/MLock.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <type_traits>
#include <vector>

namespace MEqualizerBandGraphGestureTest
{
using Ev = MSystemEventParams;
using V = MVector2DT<int>;
using S = MPullPointGraphShared;
using DT = MDynamicEqProcessorFilters::FilterType;

V operator+(V a, V b)
{
    return {a.x + b.x, a.y + b.y};
}

// Counts what is held: edits hold it exclusively, events come after.
struct Recorder : MSynchronizer
{
    bool Enter(bool, int mode, bool) override
    {
        ++(mode ? exclusive : shared);
        exclusiveEntries += mode ? 1 : 0;
        return true;
    }
    void Exit(int mode) override { --(mode ? exclusive : shared); }
    int exclusive = 0, shared = 0, exclusiveEntries = 0;
};

// One band's start: X (log10 Hz), Y (dB), static type, dynamic type,
// enabled. Width 0.5, depth 0, dynamics on.
struct Band
{
    double x, y;
    int staticType, dynamicType;
    char enabled;
};
// Band 6 exists in the dynamic equalizer only.
Band const Bands[] = {{2.0, 0.0, 0, 0, 1},  {2.5, 6.0, 0, 0, 1},  {3.0, -6.0, 6, DT::LowSlope, 1},
                      {3.5, 0.0, 0, 0, 0},  {4.0, 12.0, 0, 0, 0}, {3.8, -12.0, 0, 0, 1},
                      {2.2, -20.0, 0, 0, 1}};

// The equalizer's own band editor in an editor whose field spans 301 x 97
// pixels: 100 pixels per unit of X (log10 20 .. log10 20000), 2 per dB.
template <class Eq>
struct Scene : MEventTarget
{
    explicit Scene(int count) : rig(V{500, 300})
    {
        eq.Create(module, count, 0);
        for (int i = 0; i < count; ++i)
        {
            auto& b = eq.bands[i];
            b.X = Bands[i].x;
            b.Y = Bands[i].y;
            b.type = std::is_same_v<Eq, MDynamicEqProcessor> ? Bands[i].dynamicType : Bands[i].staticType;
            b.Enabled = Bands[i].enabled;
            b.width = 0.5;
            b.dynamics.enabled = 1;
            b.dynamics.depth = 0.0;
        }
        eq.SetSynchronizer(&recorder);
        editor = new MGraphEditor(*rig.Window, MStringT<60>("Bands"));
        editor->Set(MControl::ControlFlag::AutoSize, false);
        editor->MakePlain();
        editor->Position = {10, 10};
        editor->Size = {400, 200};
        rig.Initialize();
        editor->Size.x += 301 - (editor->field.x2 - editor->field.x1 + 1);
        editor->Size.y += 97 - (editor->field.y2 - editor->field.y1 + 1);
        rig.Window->InitializeAllControls();
        editor->AddGraph(eq.bandGraph, 0);
        eq.bandGraph.Zoomed(*editor);
        eq.bandGraph.OnChange.Add(this, &Scene::Changed);
    }
    // The pixel of a value, from the field and the ranges alone.
    V At(double x, double y) const
    {
        MRectT<int> const& f = editor->field;
        return {int(std::lround((x - MEqualizerCore::MINEQFREQUENCYLOG) * 100.0 + f.x1)),
                int(std::lround((y + 24.0) * -2.0 + f.y2))};
    }
    double ValueX(int px) const { return MEqualizerCore::MINEQFREQUENCYLOG + (px - editor->field.x1) / 100.0; }
    int Send(Ev::Type type, V pos, std::uint8_t flags, int wheel)
    {
        Ev e;
        e.type = type;
        e.pos = pos;
        e.flags = flags;
        e.wheel = wheel;
        return eq.bandGraph.Event(*editor, e);
    }
    void Changed(MOnItemParams<int>& p)
    {
        EXPECT_EQ(recorder.exclusive, 0);
        changed.push_back(p.Item);
    }
    std::vector<int> Selection()
    {
        std::vector<int> s;
        for (int i = 0; i < eq.bands.GetCount(); ++i)
            if (eq.bands[i].selected)
                s.push_back(i);
        return s;
    }

    MModule module;
    Recorder recorder;
    Eq eq;
    MControlTestRig rig;
    MGraphEditor* editor = nullptr;
    std::vector<int> changed;
};

struct Step
{
    Ev::Type type;
    V offset; // pixels from the anchor band's place
    std::uint8_t flags;
    int wheel;
    int handled;
};

double const Any = std::numeric_limits<double>::quiet_NaN();

// A band after the script: index, X, Y, width, depth, enabled (Any: not
// checked); X is checked within xTolerance.
struct Expect
{
    int band;
    double x, y, width, depth;
    int enabled;
};

struct Script
{
    char const* name;
    int anchor;
    std::vector<Step> steps;
    std::vector<Expect> bands;
    std::vector<int> selection;
    double xTolerance;
};

// The rows both instances share: the width step of the wheel is
// 1/(r50 - r10) = 1/40 with one pixel a standard unit.
std::vector<Script> CommonScripts()
{
    double const top = MEqualizerCore::MAXEQFREQUENCYLOG;
    return {
        {"drag",
         1,
         {{Ev::LeftPress, {0, 0}, 0, 0, 1}, {Ev::MouseMove, {10, 4}, 0, 0, 1}, {Ev::LeftRelease, {10, 4}, 0, 0, 1}},
         {{1, 2.6, 4.0, 0.5, 0.0, 1}, {0, 2.0, 0.0, 0.5, 0.0, 1}},
         {1},
         1e-9},
        {"ctrl drags in steps of 0.0005 of the ranges",
         1,
         {{Ev::LeftPress, {0, 0}, 0, 0, 1}, {Ev::MouseMove, {4, -4}, S::Command, 0, 1}},
         {{1, 2.506, 6.096, 0.5, 0.0, 1}},
         {1},
         1e-9},
        {"a drag stops at the range ends and comes back at once",
         5,
         {{Ev::LeftPress, {0, 0}, 0, 0, 1}, {Ev::MouseMove, {100, 100}, 0, 0, 1}, {Ev::MouseMove, {90, 100}, 0, 0, 1}},
         {{5, top - 0.1, -24.0, 0.5, 0.0, 1}},
         {5},
         1e-9},
        {"a width handle right of the band widens to the right",
         1,
         {{Ev::LeftPress, {20, 0}, 0, 0, 1}, {Ev::MouseMove, {30, 0}, 0, 0, 1}},
         {{1, 2.5, 6.0, 0.55, 0.0, 1}},
         {1},
         1e-9},
        {"alt and shift move X with the pointer and narrow upwards",
         1,
         {{Ev::LeftPress, {0, 0}, 0, 0, 1}, {Ev::MouseMove, {10, -10}, S::Alt | S::Shift, 0, 1}},
         {{1, 2.6, 6.0, 0.45, 0.0, 1}},
         {1},
         0.006},
        {"the wheel is refused on a type without a width",
         2,
         {{Ev::Wheel, {0, 0}, 0, 120, 0}},
         {{2, 3.0, -6.0, 0.5, 0.0, 1}},
         {},
         1e-9},
        {"a right click on a width handle resets the width",
         1,
         {{Ev::RightPress, {20, 0}, 0, 0, 1}, {Ev::RightRelease, {20, 0}, 0, 0, 1}},
         {{1, 2.5, 6.0, 0.8746168546108438, 0.0, 1}},
         {},
         1e-9},
        {"a double click switches the band off",
         0,
         {{Ev::LeftDoubleClick, {0, 0}, 0, 0, 1}},
         {{0, 2.0, 0.0, 0.5, 0.0, 0}},
         {},
         1e-9},
        {"a double click on empty space revives the nearest disabled band",
         3,
         {{Ev::LeftDoubleClick, {20, -10}, 0, 0, 1}, {Ev::MouseMove, {30, -10}, 0, 0, 1}},
         {{3, 3.8, 5.0, 0.8746168546108438, 0.0, 1}, {4, 4.0, 12.0, 0.5, 0.0, 0}},
         {},
         0.006},
        {"shift adds a band and both follow",
         0,
         {{Ev::LeftPress, {0, 0}, 0, 0, 1},
          {Ev::LeftPress, {50, -12}, S::Shift, 0, 1},
          {Ev::MouseMove, {60, -12}, 0, 0, 1}},
         {{0, 2.1, 0.0, 0.5, 0.0, 1}, {1, 2.6, 6.0, 0.5, 0.0, 1}},
         {0, 1},
         1e-9},
        {"a rubber band selects the enabled bands inside",
         0,
         {{Ev::LeftPress, {-20, -30}, 0, 0, 0}, {Ev::MouseMove, {60, 30}, 0, 0, 1}},
         {{0, 2.0, 0.0, 0.5, 0.0, 1}},
         {0, 1},
         1e-9},
        {"a modifier press on empty space starts no rubber band",
         0,
         {{Ev::LeftPress, {-20, -30}, S::Alt, 0, 0}, {Ev::MouseMove, {60, 30}, 0, 0, 0}},
         {{0, 2.0, 0.0, 0.5, 0.0, 1}},
         {},
         1e-9},
    };
}

// The scripts that change only the selection, or nothing.
bool Edits(Script const& script)
{
    std::string const name = script.name;
    for (char const* quiet : {"rubber", "refused", "modifier", "no dynamic"})
        if (name.find(quiet) != std::string::npos)
            return false;
    return true;
}

template <class Eq>
void RunScripts(int count, std::vector<Script> const& scripts)
{
    for (Script const& script : scripts)
    {
        Scene<Eq> s(count);
        V const anchor = s.At(Bands[script.anchor].x, Bands[script.anchor].y);
        int const entries = s.recorder.exclusiveEntries;
        for (Step const& step : script.steps)
        {
            EXPECT_EQ(s.Send(step.type, anchor + step.offset, step.flags, step.wheel), step.handled) << script.name;
        }
        for (Expect const& e : script.bands)
        {
            auto const& b = s.eq.bands[e.band];
            EXPECT_NEAR(b.X, e.x, script.xTolerance) << script.name << " band " << e.band;
            EXPECT_NEAR(b.Y, e.y, 1e-9) << script.name << " band " << e.band;
            EXPECT_NEAR(b.width, e.width, 1e-9) << script.name << " band " << e.band;
            EXPECT_NEAR(b.dynamics.depth, e.depth, 1e-9) << script.name << " band " << e.band;
            EXPECT_EQ(int(b.Enabled), e.enabled) << script.name << " band " << e.band;
        }
        EXPECT_EQ(s.Selection(), script.selection) << script.name;
        EXPECT_EQ(s.recorder.exclusive, 0) << script.name;
        EXPECT_EQ(s.recorder.shared, 0) << script.name;
        // Every script that changes a value does it under the lock.
        if (Edits(script))
        {
            EXPECT_GT(s.recorder.exclusiveEntries, entries) << script.name;
        }
    }
}

TEST(MEqualizerBandGraphGestureTest, StaticEqualizerGestures)
{
    std::vector<Script> scripts = CommonScripts();
    // Wheel steps of 60, 120, 240 and -130: 1, 1, 2 and -1.
    scripts.push_back({"wheel steps",
                       1,
                       {{Ev::Wheel, {0, 0}, 0, 60, 1},
                        {Ev::Wheel, {0, 0}, 0, 120, 1},
                        {Ev::Wheel, {0, 0}, 0, 240, 1},
                        {Ev::Wheel, {0, 0}, 0, -130, 1}},
                       {{1, 2.5, 6.0, 0.575, 0.0, 1}},
                       {},
                       1e-9});
    // No dynamic-gain handle: a press below a band is empty space.
    scripts.push_back({"no dynamic-gain handles",
                       0,
                       {{Ev::LeftPress, {0, 20}, S::Shift, 0, 0}, {Ev::MouseMove, {0, 10}, 0, 0, 0}},
                       {{0, 2.0, 0.0, 0.5, 0.0, 1}},
                       {},
                       1e-9});
    RunScripts<MEqualizerProcessor<0>>(6, scripts);
}

TEST(MEqualizerBandGraphGestureTest, DynamicEqualizerGestures)
{
    std::vector<Script> scripts = CommonScripts();
    // Wheel steps of 60, -119 and 360: 1, -1 and 3.
    scripts.push_back({"wheel steps",
                       1,
                       {{Ev::Wheel, {0, 0}, 0, 60, 1}, {Ev::Wheel, {0, 0}, 0, -119, 1}, {Ev::Wheel, {0, 0}, 0, 360, 1}},
                       {{1, 2.5, 6.0, 0.575, 0.0, 1}},
                       {},
                       1e-9});
    // The lower dynamic-gain handle: up raises the depth by 48 x 0.005 a
    // pixel; a right click on it resets the depth.
    scripts.push_back({"dynamic-gain handle",
                       0,
                       {{Ev::LeftPress, {0, 20}, 0, 0, 1}, {Ev::MouseMove, {0, 10}, 0, 0, 1}},
                       {{0, 2.0, 0.0, 0.5, 2.4, 1}},
                       {0},
                       1e-9});
    scripts.push_back({"a right click on a dynamic-gain handle resets the depth",
                       0,
                       {{Ev::LeftPress, {0, 20}, 0, 0, 1},
                        {Ev::MouseMove, {0, 10}, 0, 0, 1},
                        {Ev::LeftRelease, {0, 10}, 0, 0, 1},
                        {Ev::RightPress, {0, 20}, 0, 0, 1},
                        {Ev::RightRelease, {0, 20}, 0, 0, 1}},
                       {{0, 2.0, 0.0, 0.5, 0.0, 1}},
                       {0},
                       1e-9});
    RunScripts<MDynamicEqProcessor>(7, scripts);
}

// A press, a move and the release raise the change events of the band
// after the lock is released; the listened band is held until the release.
TEST(MEqualizerBandGraphGestureTest, EventsAndListenedBand)
{
    Scene<MDynamicEqProcessor> s(7);
    V const a = s.At(2.5, 6.0);
    EXPECT_EQ(s.Send(Ev::LeftPress, a, 0, 0), 1);
    EXPECT_EQ(s.eq.autoListenBand, 1);
    EXPECT_EQ(s.Send(Ev::MouseMove, a + V{0, 2}, 0, 0), 1);
    EXPECT_EQ(s.Send(Ev::LeftRelease, a + V{0, 2}, 0, 0), 1);
    EXPECT_EQ(s.eq.autoListenBand, -1);
    EXPECT_EQ(s.changed, (std::vector<int>{1, 1, 1}));
    EXPECT_DOUBLE_EQ(s.eq.bands[1].Y, 5.0);
}

// A band with a picture of the drawn size shows the picture, pixel for
// pixel, with its top-left at (px - w/2, py - h/2) in place of the disc,
// and the point radius becomes half the drawn width; a picture of twice
// the size with a scale divisor of 2 is stretched onto the same size.
TEST(MEqualizerBandGraphGestureTest, PicturePointsReplaceTheDisc)
{
    for (int divisor : {1, 2})
    {
        Scene<MEqualizerProcessor<0>> s(6);
        s.rig.Clear = MColor(0, 0, 0, 255);
        s.rig.gui.style.ColorAnswer = [](MStdColor::Enum, MControl*, MControlState::Set)
        {
            return MColor(200, 180, 160, 255);
        };
        s.editor->flags &= ~std::uint32_t(MGraphEditor::GridX | MGraphEditor::GridY | MGraphEditor::PositionText |
                                          MGraphEditor::CursorLineX | MGraphEditor::CursorLineY);
        MBitmap& picture = s.eq.bandBitmaps[1];
        picture.Create(MVector2DT<int>(5 * divisor, 5 * divisor));
        picture.ScaleDivisor = static_cast<signed char>(divisor);
        // Distinct opaque pixels in the exact-size picture, one colour in
        // the stretched one.
        for (int j = 0; j < 5 * divisor; ++j)
            for (int i = 0; i < 5 * divisor; ++i)
            {
                MColor const c = divisor == 1 ? MColor(std::uint8_t(40 * i + 10), std::uint8_t(40 * j + 10), 7, 255)
                                              : MColor(30, 220, 90, 255);
                picture.FillRectangleFast({i, j, i, j}, c);
            }
        s.rig.Paint();
        EXPECT_EQ(s.eq.bandGraph.pointRadius, 2) << divisor;
        V const at = s.editor->WindowPosition + s.At(2.5, 6.0);
        for (int j = -2; j <= 2; ++j)
            for (int i = -2; i <= 2; ++i)
            {
                MColor const p = s.rig.Pixel(at.x + i, at.y + j);
                if (divisor == 1)
                {
                    MColor const want(std::uint8_t(40 * (i + 2) + 10), std::uint8_t(40 * (j + 2) + 10), 7, 255);
                    EXPECT_EQ(MColor(p.R, p.G, p.B, 255).GetWord(), want.GetWord()) << i << " " << j;
                }
                else
                {
                    // Sampled bilinearly: near the colour, far from the
                    // black background.
                    EXPECT_NEAR(p.R, 30, 6) << i << " " << j;
                    EXPECT_NEAR(p.G, 220, 6) << i << " " << j;
                    EXPECT_NEAR(p.B, 90, 6) << i << " " << j;
                }
            }
        // Inside the disc a band without a picture would have, outside the
        // picture, its guide lines and its width bars: the background.
        for (V const d : {V{4, 4}, V{3, 3}, V{-3, -3}, V{3, -3}})
        {
            MColor const outside = s.rig.Pixel(at.x + d.x, at.y + d.y);
            EXPECT_EQ(MColor(outside.R, outside.G, outside.B, 255).GetWord(), MColor(0, 0, 0, 255).GetWord())
                << divisor << " " << d.x << " " << d.y;
        }
    }
}
} // namespace MEqualizerBandGraphGestureTest
