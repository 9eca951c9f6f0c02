// Painting and invalidation: what an invalidation records per control and
// per window, the hand-over to the window system, and the paint pass's
// order, clipping and full-repaint rules, down to the pixels of a bitmap.
#include "core/MControl.h"
#include "support/gui/MTestText.h"

#include "DriftBuildPaths.h"
#include "bitmap/MBitmap.h"
#include "core/MControlType.h"
#include "core/MRenderer.h"
#include "core/MWindows.h"
#include "drawer/MDrawerToMBitmap.h"
#include "runtime/MException.h"
#include "support/gui/MTestGui.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

namespace MControlPaintTest
{
using CF = MControl::ControlFlag;
using R = MRectT<int>;
using V = MVector2DT<int>;

using MTestText::Str;

std::string Text(R const& r)
{
    return std::to_string(r.x1) + "," + std::to_string(r.y1) + "," + std::to_string(r.x2) + "," + std::to_string(r.y2);
}

// Fills its whole rectangle with its background colour and its client area
// with its foreground colour, writing down each step with the window
// drawer's clip rectangle ("bg A 6,6,9,8", "fg A").
class Painted : public MControl
{
public:
    Painted(MControl& parent, char const* id, std::vector<std::string>& log, MColor background, MColor foreground)
        : MControl(parent, MStringT<60>(id)), log(log), background(background), foreground(foreground)
    {
        Set(CF::AutoSize, false);
    }
    bool PaintBackground(MDrawer& drawer) override
    {
        // The recording window system's drawer read directly: asking for it
        // would count as one of the pass's look-ups.
        MDrawer* const target = static_cast<MRecordingWindowSystem*>(MWindows::GetWindowSystem())->drawer;
        log.push_back("bg " + Str(ID) + " " + Text(target->GetClipRect()));
        MVector2DT<int> const size = GetEffectiveSize();
        drawer.FillRectangle(R(0, 0, size.x - 1, size.y - 1), background, MColorOp::Copy);
        return backgroundAnswer;
    }
    void Paint(MDrawer& drawer) override
    {
        log.push_back("fg " + Str(ID));
        if (onPaint)
            onPaint();
        drawer.FillRectangle(ClientRect, foreground, MColorOp::Copy);
    }

    std::vector<std::string>& log;
    MColor background;
    MColor foreground;
    bool backgroundAnswer = true;
    std::function<void()> onPaint;
};

class Fixture : public ::testing::Test
{
protected:
    using CF = MControlPaintTest::CF;
    using R = MControlPaintTest::R;
    using V = MControlPaintTest::V;
    using Painted = MControlPaintTest::Painted;
    static std::string Text(R const& r) { return MControlPaintTest::Text(r); }

    Fixture()
    {
        gui.style.Border = {2, 2};
        bitmap.Create({60, 40});
        drawer.Bitmap = &bitmap;
        gui.system.drawer = &drawer;
    }

    // The scene of tests/gui/paint_order.py: a 60 x 40 window with
    // overlapping, nested, hidden, empty, background-only and zero-sized
    // controls; registered with a system window (full-repaint mode) and
    // initialised.
    void BuildScene()
    {
        window = std::make_unique<Painted>(gui.root, "W", log, MColor(200, 30, 30, 255), MColor(150, 20, 20, 255));
        window->Size = {60, 40};
        a = &Child(*window, "A", {3, 3}, {24, 16}, {30, 200, 30, 255}, {20, 150, 20, 255});
        a1 = &Child(*a, "A1", {14, 6}, {20, 12}, {220, 220, 20, 255}, {180, 180, 10, 255});
        b = &Child(*window, "B", {16, 10}, {22, 18}, {30, 30, 200, 255}, {20, 20, 150, 255});
        h = &Child(*window, "H", {0, 0}, {50, 30}, {255, 255, 255, 255}, {0, 0, 0, 255});
        h->Set(CF::Visible, false);
        Child(*h, "H1", {1, 1}, {8, 8}, {0, 255, 0, 255}, {0, 255, 0, 255});
        Painted& e = Child(*window, "E", {40, 2}, {14, 30}, {255, 255, 0, 255}, {255, 255, 0, 255});
        e.ControlType = 0;
        Child(e, "E1", {1, 1}, {8, 8}, {200, 100, 0, 255}, {150, 70, 0, 255});
        Painted& n = Child(*window, "N", {40, 20}, {12, 12}, {100, 100, 100, 255}, {0, 0, 0, 255});
        n.backgroundAnswer = false;
        z = &Child(*window, "Z", {1, 30}, {0, 5}, {0, 0, 255, 255}, {0, 0, 255, 255});
        z1 = &Child(*z, "Z1", {0, 0}, {4, 4}, {255, 0, 255, 255}, {255, 0, 255, 255});
        gui.GiveSystemWindow(*window);
        window->Set(CF::Initialized, true);
        window->InitializeAllControls();
    }

    Painted& Child(MControl& parent, char const* id, V position, V size, MColor background, MColor foreground)
    {
        auto* child = new Painted(parent, id, log, background, foreground);
        child->Position = position;
        child->Size = size;
        return *child;
    }

    // The control of the tree under from with that identifier.
    static MControl* Find(MControl& from, char const* id)
    {
        if (MControlPaintTest::Str(from.ID) == id)
            return &from;
        for (int i = 0; i < from.SubControls.GetCount(); ++i)
            if (MControl* found = Find(*from.SubControls[i], id))
                return found;
        return nullptr;
    }

    // Incremental painting, as an OpenGL window whose frame buffer was kept.
    void KeepFrame() { window->Set(CF::FullRepaint, false); }

    MTestGui gui;
    MBitmap bitmap;
    MDrawerToMBitmap drawer;
    std::vector<std::string> log;
    std::unique_ptr<Painted> window;
    Painted* a = nullptr;
    Painted* a1 = nullptr;
    Painted* b = nullptr;
    Painted* h = nullptr;
    Painted* z = nullptr;
    Painted* z1 = nullptr;
};

struct Reference
{
    int width = 0, height = 0;
    std::vector<unsigned char> pixels;
};

Reference ReadReference(char const* path)
{
    Reference r;
    std::ifstream file(path, std::ios::binary);
    std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    if (bytes.size() < 8)
        return r;
    auto const word = [&](std::size_t at)
    {
        return int(bytes[at] | bytes[at + 1] << 8 | bytes[at + 2] << 16 | std::uint32_t(bytes[at + 3]) << 24);
    };
    r.width = word(0);
    r.height = word(4);
    if (bytes.size() != 8 + std::size_t(r.width) * std::size_t(r.height) * 4)
        return Reference();
    r.pixels.assign(bytes.begin() + 8, bytes.end());
    return r;
}
} // namespace MControlPaintTest

using ControlPaint = MControlPaintTest::Fixture;

// A full pass paints a parent before its sub-controls and later siblings
// over earlier ones, each cut to its visible part; hidden and zero-sized
// controls paint nothing, nor do their sub-controls; a control of type
// "empty" is skipped but its sub-controls are not; a background that
// answers false gets no foreground. The pixels are the numpy script's.
TEST_F(ControlPaint, AFullPassPaintsParentsFirstAndLaterSiblingsOver)
{
    BuildScene();
    window->PerformPaintDispatch();
    EXPECT_EQ(
        log, (std::vector<std::string>{"bg W 0,0,59,39", "fg W", "bg A 5,5,28,20", "fg A", "bg A1 21,13,26,18", "fg A1",
                                       "bg B 18,12,39,29", "fg B", "bg E1 45,7,52,14", "fg E1", "bg N 42,22,53,33"}));
    MControlPaintTest::Reference const expected = MControlPaintTest::ReadReference(DRIFT_PAINT_ORDER_REFERENCE);
    ASSERT_EQ(expected.width, 60) << "reference missing or malformed: " << DRIFT_PAINT_ORDER_REFERENCE;
    ASSERT_EQ(expected.height, 40);
    int wrong = 0;
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 60; ++x)
            for (int c = 0; c < 4; ++c)
            {
                std::size_t const at = (std::size_t(y) * 60 + std::size_t(x)) * 4 + std::size_t(c);
                if (bitmap.Pixels[at] != expected.pixels[at] && ++wrong <= 5)
                    ADD_FAILURE() << "pixel " << x << "," << y << " byte " << c << ": " << int(bitmap.Pixels[at])
                                  << ", expected " << int(expected.pixels[at]);
            }
    EXPECT_EQ(wrong, 0);
}

// A collapsed control paints its background and never its foreground; its
// sub-controls are still painted.
TEST_F(ControlPaint, ACollapsedControlGetsNoForegroundButItsSubControlsPaint)
{
    BuildScene();
    gui.style.CollapsedSize = {0, 12};
    a->OwnCollapsed = 1;
    window->InitializeAllControls();
    window->PerformPaintDispatch();
    EXPECT_EQ(std::vector<std::string>(log.begin() + 2, log.begin() + 5),
              (std::vector<std::string>{"bg A 5,5,28,16", "bg A1 21,13,26,14", "fg A1"}));
}

// Each row invalidates a rectangle of one control in incremental mode:
// what lands in the control's repaint area, the window's repaint area and
// its dirty area (one pixel wider at the right and the bottom).
TEST_F(ControlPaint, InvalidationRecordsTheVisiblePartInTheControlAndTheWindow)
{
    struct Row
    {
        char const* name;
        char const* control;
        R rect;
        bool recorded;
        R repaint;
        R windowRepaint;
        R dirty;
    } const rows[] = {
        {"inside", "A", {1, 1, 4, 3}, true, {1, 1, 4, 3}, {6, 6, 9, 8}, {6, 6, 10, 9}},
        {"cut to the visible part", "A1", {0, 0, 19, 11}, true, {0, 0, 5, 5}, {21, 13, 26, 18}, {21, 13, 27, 19}},
        {"outside the visible part", "A", {30, 30, 40, 40}, false, {}, {}, {}},
        {"hidden", "H", {0, 0, 9, 9}, false, {}, {}, {}},
        {"zero-sized", "Z", {0, 0, 9, 9}, false, {}, {}, {}},
        {"under a zero-sized parent", "Z1", {0, 0, 3, 3}, false, {}, {}, {}},
    };
    for (Row const& row : rows)
    {
        SCOPED_TRACE(row.name);
        window.reset();
        log.clear();
        BuildScene();
        KeepFrame();
        MControl* const target = Find(*window, row.control);
        ASSERT_NE(target, nullptr);
        target->Invalidate(row.rect);
        EXPECT_EQ(target->PaintingInfo.RepaintFlag, row.recorded);
        EXPECT_EQ(window->PaintingInfo.DirtyFlag, row.recorded);
        if (!row.recorded)
            continue;
        EXPECT_EQ(Text(target->PaintingInfo.RepaintRect), Text(row.repaint));
        EXPECT_EQ(Text(window->PaintingInfo.RepaintRect), Text(row.windowRepaint));
        EXPECT_EQ(Text(window->PaintingInfo.DirtyRect), Text(row.dirty));
        // The same area again records nothing new.
        EXPECT_FALSE(target->InvalidateControl(row.repaint));
        target->Invalidate(row.rect);
        EXPECT_EQ(Text(target->PaintingInfo.RepaintRect), Text(row.repaint));
        EXPECT_EQ(Text(window->PaintingInfo.DirtyRect), Text(row.dirty));
    }
}

// Nothing is recorded, and nothing kept for later, before the window has a
// system window and has been initialised; in full-repaint mode only the
// window's dirty flag is set.
TEST_F(ControlPaint, InvalidationNeedsAnInitialisedSystemWindowAndInFullModeOnlyMarksIt)
{
    BuildScene();
    KeepFrame();
    window->Set(CF::Initialized, false);
    a->Invalidate(R(0, 0, 3, 3));
    window->Set(CF::Initialized, true);
    window->Set(CF::HasSystemWindow, false);
    a->Invalidate(R(0, 0, 3, 3));
    window->Set(CF::HasSystemWindow, true);
    EXPECT_FALSE(a->PaintingInfo.RepaintFlag);
    EXPECT_FALSE(window->PaintingInfo.DirtyFlag);
    window->Set(CF::FullRepaint, true);
    a->Invalidate(R(0, 0, 3, 3));
    EXPECT_FALSE(a->PaintingInfo.RepaintFlag);
    EXPECT_FALSE(window->PaintingInfo.RepaintFlag);
    EXPECT_TRUE(window->PaintingInfo.DirtyFlag);
    EXPECT_FALSE(a->InvalidateControl(R(0, 0, 3, 3))) << "full-repaint mode records no areas";
}

// The window system hears of a window only while it is dirty: its dirty
// area once (then reset), or the whole window in full-repaint mode; Update
// hands it over and redraws at once.
TEST_F(ControlPaint, PerformInvalidateHandsTheDirtyAreaOverOnlyWhenDirty)
{
    BuildScene();
    KeepFrame();
    gui.system.calls.clear();
    window->PerformInvalidate();
    EXPECT_TRUE(gui.system.Calls("Invalidate").empty());
    a->Invalidate(R(1, 1, 4, 3));
    b->Invalidate(R(0, 0, 1, 1));
    window->PerformInvalidate();
    window->PerformInvalidate();
    EXPECT_EQ(gui.system.Calls("Invalidate"), (std::vector<std::string>{"Invalidate W 6,6,20,14"}));
    EXPECT_TRUE(window->PaintingInfo.DirtyRect.IsEmpty());
    window->Set(CF::FullRepaint, true);
    gui.system.calls.clear();
    a->Invalidate();
    a->Update();
    EXPECT_EQ(gui.system.calls, (std::vector<std::string>{"Invalidate W 0,0,59,39", "Update W"}));
}

// The first OpenGL frame after InitializeOpenGL repaints everything; a
// frame that kept the previous one repaints only the gathered areas, in
// every shown control they touch, parents and overlapping siblings
// included, each clipped to the area; a frame with nothing gathered paints
// nothing.
TEST_F(ControlPaint, AKeptFrameRepaintsOnlyTheGatheredAreas)
{
    BuildScene();
    KeepFrame();
    // The window's own steps never touch the drawer, which is the OpenGL
    // drawer's to prepare.
    alignas(16) unsigned char storage[64] = {};
    window->InitializeOpenGL(*reinterpret_cast<MDrawerOpenGL*>(storage));
    EXPECT_TRUE(window->Has(CF::FullRepaint));
    ASSERT_NE(window->Renderer, nullptr);
    window->PerformPaintDispatch();
    EXPECT_EQ(log.size(), 11u);

    KeepFrame();
    log.clear();
    a->Invalidate(R(1, 1, 4, 3));
    window->PerformPaintDispatch();
    EXPECT_EQ(log, (std::vector<std::string>{"bg W 6,6,9,8", "fg W", "bg A 6,6,9,8", "fg A"}));

    log.clear();
    window->PerformPaintDispatch();
    EXPECT_TRUE(log.empty()) << "an area is painted once";

    b->Invalidate(R(0, 0, 10, 6));
    window->PerformPaintDispatch();
    EXPECT_EQ(log, (std::vector<std::string>{"bg W 18,12,28,18", "fg W", "bg A 18,12,28,18", "fg A",
                                             "bg A1 21,13,26,18", "fg A1", "bg B 18,12,28,18", "fg B"}));
}

// A pass asks the window system for the window's drawer once and paints
// every control with it, whatever it paints: the whole scene, a gathered
// area, nothing, or a sub-tree painted on its own.
TEST_F(ControlPaint, APassAsksForTheWindowsDrawerOnce)
{
    struct Row
    {
        char const* name;
        std::function<void()> pass;
        std::size_t painted; // log lines
    } const rows[] = {
        {"a full pass", [this] { window->PerformPaintDispatch(); }, 11},
        {"a kept frame with one area",
         [this]
         {
             KeepFrame();
             a->Invalidate(R(1, 1, 4, 3));
             window->PerformPaintDispatch();
         },
         4},
        {"a kept frame with nothing gathered",
         [this]
         {
             KeepFrame();
             window->PerformPaintDispatch();
         },
         0},
        {"a sub-tree painted on its own", [this] { a->PaintDispatch(); }, 4},
    };
    for (Row const& row : rows)
    {
        SCOPED_TRACE(row.name);
        window.reset();
        log.clear();
        BuildScene();
        gui.system.drawerLookups = 0;
        row.pass();
        EXPECT_EQ(log.size(), row.painted);
        EXPECT_EQ(gui.system.drawerLookups, 1);
    }
}

// A sub-control that is not shown at the start of a pass loses its repaint
// area; its own sub-controls, not visited, keep theirs. Both when the areas
// are gathered alone and in the paint pass, which gathers as it paints.
TEST_F(ControlPaint, AHiddenSubControlsAreaIsDroppedAndItsSubTreeKeepsItsOwn)
{
    for (bool const pass : {false, true})
    {
        SCOPED_TRACE(pass ? "the paint pass" : "gathering alone");
        window.reset();
        log.clear();
        BuildScene();
        KeepFrame();
        a1->Invalidate(R(0, 0, 2, 2));
        a->Invalidate(R(0, 0, 2, 2));
        a->Set(CF::Visible, false);
        if (pass)
            window->PerformPaintDispatch();
        else
            window->AcquireRepaintRectangle(nullptr);
        EXPECT_FALSE(a->PaintingInfo.RepaintFlag);
        EXPECT_FALSE(a->PaintingInfo.PaintFlag);
        EXPECT_TRUE(a->PaintingInfo.RepaintRect.IsEmpty());
        EXPECT_TRUE(a1->PaintingInfo.RepaintFlag);
        EXPECT_EQ(Text(a1->PaintingInfo.RepaintRect), "0,0,2,2");
        EXPECT_FALSE(window->PaintingInfo.RepaintFlag);
        EXPECT_TRUE(window->PaintingInfo.RepaintRect.IsEmpty());
        // The window's area is what both invalidations marked in it, A's at
        // (5, 5) and A1's at (21, 13): the pass paints it in the window and
        // in B (at 18, 12), which it overlaps, but not in the hidden A.
        std::vector<std::string> const painted = {"bg W 5,5,23,15", "fg W", "bg B 18,12,23,15", "fg B"};
        EXPECT_EQ(log, pass ? painted : std::vector<std::string>());
    }
}

// An exception ends the pass: quietly for an MException, reported as
// "SYSTEM EXCEPTION! MControl::PerformPaintDispatch" otherwise; the next
// pass runs normally.
TEST_F(ControlPaint, AnExceptionEndsThePass)
{
    BuildScene();
    MFatalExceptionLog fatal;
    a->onPaint = []
    {
        throw 7;
    };
    window->PerformPaintDispatch();
    EXPECT_EQ(log, (std::vector<std::string>{"bg W 0,0,59,39", "fg W", "bg A 5,5,28,20", "fg A"}));
    EXPECT_EQ(fatal.Texts(), (std::vector<std::string>{"SYSTEM EXCEPTION! MControl::PerformPaintDispatch"}));
    a->onPaint = []
    {
        throw MException(MStringT<60>("quiet"));
    };
    log.clear();
    window->PerformPaintDispatch();
    EXPECT_EQ(log.size(), 4u);
    EXPECT_EQ(fatal.Texts().size(), 1u);
    a->onPaint = nullptr;
    log.clear();
    window->PerformPaintDispatch();
    EXPECT_EQ(log.size(), 11u);
}

// The renderer's drawer for measuring answers from the window's style and
// has no size.
TEST_F(ControlPaint, TheRenderersMeasuringDrawerHasNoSizeAndAnswersFromTheStyle)
{
    BuildScene();
    MDrawer* const measuring = window->Renderer->GetControlDrawer(*a);
    ASSERT_NE(measuring, nullptr);
    EXPECT_EQ(measuring->GetWidth(), 0);
    EXPECT_EQ(measuring->GetHeight(), 0);
    EXPECT_EQ(measuring->GetColor(MStdColor::Text).R, MControlType::Control);
    window->Renderer->ReleaseControlDrawer(*a, *measuring);
}
