// Moving and resizing windows as event tables through the window's
// dispatcher: the border zones, live drags by every edge and corner with
// their minimal and maximal stops, an editor embedded in a host view, the
// outline drawn without live resizing, moves from the caption (by the core
// or by the window system), and sizes and places given from outside.
#include "core/MControl.h"

#include "core/MWindows.h"
#include "events/MSystemEventParams.h"
#include "support/gui/MTestGui.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace MControlResizeTest
{
using CF = MControl::ControlFlag;
using WF = MControl::WindowFlag;
using E = MSystemEventParams;
using V = MVector2DT<int>;

// One event to send: its kind and the pointer place in window coordinates. A drag is a list of
// these, and after a live change of the left or top edge the next place counts from the moved
// window.
struct Step
{
    int type;
    V pos;
};

// A 200 x 150 window at (100, 100) on the screen, minimal size 80 x 60,
// resizable both ways, shown and initialised, with a caption band of 20
// pixels.
struct Scene
{
    // Builds the window without showing it, so that a test can still set a maximal size, add a
    // child or try the state before the first pass. The capabilities pick the mode: LiveMoveResize
    // resizes during the drag, 0 draws an outline.
    explicit Scene(int capabilities)
    {
        gui.system.capabilities = capabilities;
        gui.style.CaptionHeight = 20;
        window = std::make_unique<MControl>(gui.root, MStringT<60>("W"));
        // The tables count on exactly (100, 100) and 200 x 150, so neither automatic sizing nor
        // centring may take part in the placement.
        window->Set(CF::AutoSize, false);
        window->Set(WF::MoveToScreenCenter, false);
        // Resizable both ways whatever its (absent) layouts would say.
        window->Set(WF::AutoDetectResizability, false);
        window->MakeWindow(nullptr, MStringT<60>("W"), 1, {100, 100}, {200, 150}, 0);
    }
    // Clears the recorded calls last, so the call counts in the tests cover only what happens
    // after the window is shown.
    void Show()
    {
        window->Show();
        window->MinimalSize = {80, 60};
        gui.system.calls.clear();
    }
    // Runs the event through the dispatcher at once and returns its answer; only control, type and
    // place are filled in.
    int Send(Step const& step)
    {
        MSystemEventParams event;
        event.control = window.get();
        event.type = step.type;
        event.pos = step.pos;
        return window->EventDispatcher(event);
    }
    // The window name belongs in the prefix where one call name begins another: "SetPosition W"
    // leaves out the "SetPositionAndSize W" calls, "SetPosition" would not.
    std::vector<std::string> Calls(std::string const& prefix) const { return gui.system.Calls(prefix); }

    // Declared before the window, so it is built first and destroyed last: the window hangs on its
    // root for its whole life.
    MTestGui gui;
    std::unique_ptr<MControl> window;
};

// The edge set as its bit number: left 1, right 2, top 4, bottom 8. Corners are sums, so
// bottom-right is 10, top-left 5 and top-right 6.
std::string Edges(MSet<char> edges)
{
    return std::to_string(int(edges.GetBits()));
}
} // namespace MControlResizeTest

using MControlResizeTest::Scene;
using MControlResizeTest::Step;

// Within 4 x the border of a corner both edges count; elsewhere only the
// thin border of the nearer edge; never the left and top edges of an
// embedded editor, nor anything on a collapsed, maximized or fixed window.
TEST(ControlResize, BorderZonesGiveTheirEdges)
{
    using V = MControlResizeTest::V;
    // Each point is tested twice on the same window. Embedding takes the left and top bits away
    // and keeps the others: the top-right corner falls from 6 to 2, the top-left one from 5 to 0,
    // while the bottom-right one stays 10.
    struct Row
    {
        char const* name;
        V pos;
        int edges;
        int embeddedEdges;
    } const rows[] = {
        {"bottom-right corner", {199, 149}, 10, 10},
        {"inside the corner zone", {180, 130}, 10, 10},
        {"just outside the corner zone", {175, 125}, 0, 0},
        {"bottom edge", {100, 146}, 8, 8},
        {"above the bottom border", {100, 144}, 0, 0},
        {"right edge", {195, 75}, 2, 2},
        {"left edge", {3, 75}, 1, 0},
        {"top-left corner zone", {10, 20}, 5, 0},
        {"top edge", {100, 2}, 4, 0},
        {"top-right corner zone", {190, 5}, 6, 2},
        {"the middle", {100, 75}, 0, 0},
    };
    Scene scene(MWindowSystem::LiveMoveResize);
    scene.Show();
    MControl& w = *scene.window;
    for (auto const& row : rows)
    {
        SCOPED_TRACE(row.name);
        // Set in both directions for each row, because the window is shared and the previous row
        // left it embedded.
        w.Set(MControl::WindowFlag::HostEmbedded, false);
        EXPECT_EQ(MControlResizeTest::Edges(w.IsResizePoint(row.pos)), std::to_string(row.edges));
        w.Set(MControl::WindowFlag::HostEmbedded, true);
        EXPECT_EQ(MControlResizeTest::Edges(w.IsResizePoint(row.pos)), std::to_string(row.embeddedEdges));
    }
    w.Set(MControl::WindowFlag::HostEmbedded, false);
    // With only the width resizable, the corner loses its bottom bit (10 becomes 2) and the bottom
    // edge gives nothing.
    w.Set(MControl::WindowFlag::ResizableY, false);
    EXPECT_EQ(MControlResizeTest::Edges(w.IsResizePoint({199, 149})), "2") << "only ResizableX";
    EXPECT_EQ(MControlResizeTest::Edges(w.IsResizePoint({100, 146})), "0");
    w.Set(MControl::WindowFlag::ResizableX, false);
    EXPECT_EQ(MControlResizeTest::Edges(w.IsResizePoint({199, 149})), "0") << "fixed";
    EXPECT_FALSE(w.IsResizable(0));
    w.Set(MControl::WindowFlag::ResizableX, true);
    w.Set(MControl::WindowFlag::ResizableY, true);
    EXPECT_TRUE(w.IsResizable(1));
    // Being maximized is the window system's answer, not a flag of the window. It is taken back
    // before the collapsed check, so that each 0 has a single cause.
    scene.gui.system.maximized = true;
    EXPECT_EQ(MControlResizeTest::Edges(w.IsResizePoint({199, 149})), "0") << "maximized";
    scene.gui.system.maximized = false;
    w.OwnCollapsed = 1;
    EXPECT_EQ(MControlResizeTest::Edges(w.IsResizePoint({199, 149})), "0") << "collapsed";
    EXPECT_FALSE(w.IsResizable(0));
    w.OwnCollapsed = 0;
    // The border grows with the scale: row 144 was outside the bottom border before, now row 139
    // is inside it and 138 is the first one outside.
    scene.gui.style.StandardScale = 2;
    EXPECT_EQ(MControlResizeTest::Edges(w.IsResizePoint({100, 139})), "8") << "the border in standard units";
    EXPECT_EQ(MControlResizeTest::Edges(w.IsResizePoint({100, 138})), "0");
}

// Live drags: press on the border, one move, the release (window
// coordinates as the window system reports them after each live change).
TEST(ControlResize, LiveDragsFollowThePointerWithinTheSizeLimits)
{
    using E = MControlResizeTest::E;
    using V = MControlResizeTest::V;
    // A right or bottom edge keeps its distance to the pointer: pressed at 198 of 200 the distance
    // is 2, so the release at 260 gives a width of 262. A left or top edge goes to the pointer
    // itself: -20 puts the left edge at 80 and the width at 220, and the release at 0, now counted
    // from 80, changes nothing. At the minimal width the left edge stops at 100 + 200 - 80 = 220,
    // which keeps the right edge at 300.
    struct Row
    {
        char const* name;
        std::vector<MControlResizeTest::Step> steps;
        V position;
        V size;
        bool fixedWidth = false;
        bool embedded = false;
        // The largest int, so rows that name no maximal size are not limited by one.
        V maximal{2147483647, 2147483647};
    } const rows[] = {
        {"right edge",
         {{E::LeftPress, {198, 75}}, {E::MouseMove, {250, 75}}, {E::LeftRelease, {260, 75}}},
         {100, 100},
         {262, 150}},
        {"left edge grows and keeps the right edge",
         {{E::LeftPress, {2, 75}}, {E::MouseMove, {-20, 75}}, {E::LeftRelease, {0, 75}}},
         {80, 100},
         {220, 150}},
        {"left edge stops at the minimal width, the right edge kept",
         {{E::LeftPress, {2, 75}}, {E::MouseMove, {150, 75}}, {E::LeftRelease, {30, 75}}},
         {220, 100},
         {80, 150}},
        {"bottom edge keeps the width",
         {{E::LeftPress, {100, 148}}, {E::MouseMove, {100, 200}}, {E::LeftRelease, {100, 210}}},
         {100, 100},
         {200, 212}},
        {"bottom edge of a window not resizable sideways: the minimal width",
         {{E::LeftPress, {100, 148}}, {E::MouseMove, {100, 200}}, {E::LeftRelease, {100, 210}}},
         {100, 100},
         {80, 212},
         true},
        {"top-left corner",
         {{E::LeftPress, {5, 5}}, {E::MouseMove, {-10, -20}}, {E::LeftRelease, {0, 0}}},
         {90, 80},
         {210, 170}},
        {"top edge stops at the minimal height",
         {{E::LeftPress, {100, 2}}, {E::MouseMove, {100, 140}}, {E::LeftRelease, {100, 50}}},
         {100, 190},
         {200, 60}},
        {"bottom-right corner",
         {{E::LeftPress, {180, 130}}, {E::MouseMove, {230, 160}}, {E::LeftRelease, {230, 160}}},
         {100, 100},
         {250, 180}},
        {"the maximal size",
         {{E::LeftPress, {198, 75}}, {E::MouseMove, {400, 75}}, {E::LeftRelease, {400, 75}}},
         {100, 100},
         {300, 150},
         false,
         false,
         {300, 400}},
        {"embedded: right and bottom, its size only",
         {{E::LeftPress, {198, 148}}, {E::MouseMove, {250, 200}}, {E::LeftRelease, {250, 200}}},
         {100, 100},
         {252, 202},
         false,
         true},
        {"embedded: the left edge does not resize",
         {{E::LeftPress, {2, 75}}, {E::MouseMove, {-50, 75}}, {E::LeftRelease, {-50, 75}}},
         {100, 100},
         {200, 150},
         false,
         true},
    };
    for (auto const& row : rows)
    {
        SCOPED_TRACE(row.name);
        // A new scene per row, since a drag leaves the window with another place and size.
        Scene scene(MWindowSystem::LiveMoveResize);
        scene.window->MaximalSize = row.maximal;
        scene.Show();
        MControl& w = *scene.window;
        w.Set(MControl::WindowFlag::ResizableX, !row.fixedWidth);
        // Giving the window a host view makes it an embedded editor: a drag then changes its size
        // and leaves its position at (100, 100).
        if (row.embedded)
        {
            int view = 0;
            w.SetSystemParent(&view, nullptr);
        }
        std::vector<int> answers;
        for (auto const& step : row.steps)
            answers.push_back(scene.Send(step));
        // False just for the embedded press at x = 2, which starts no drag, so neither a repaint
        // nor a released capture is expected there.
        bool const resized = !(row.embedded && row.steps[0].pos.x < 10);
        EXPECT_EQ(answers[0], 1) << "a press on a window answers 1";
        EXPECT_EQ(w.Position, row.position);
        EXPECT_EQ(w.Size, row.size);
        // The drag state must be gone after the release in every row, also where no drag began.
        EXPECT_EQ(w.ResizeEdges, 0);
        EXPECT_FALSE(w.Has(MControl::WindowFlag::Moving));
        EXPECT_EQ(w.CaptureChild, nullptr);
        EXPECT_TRUE(scene.Calls("DrawResizeRect").empty()) << "live: no outline";
        if (resized)
        {
            // Exactly one Update in the whole drag: the press and the move in between must not add
            // their own.
            EXPECT_EQ(scene.Calls("Update W"), std::vector<std::string>{"Update W"}) << "repainted at the release";
            EXPECT_EQ(scene.Calls("SetMouseCapture W").back(), "SetMouseCapture W 0");
        }
    }
}

// Without live resizing the window system draws an outline that follows
// the pointer; the window takes the size at the release.
TEST(ControlResize, OutlineModeDrawsTheOutlineAndResizesAtTheRelease)
{
    using E = MControlResizeTest::E;
    Scene scene(0);
    scene.Show();
    MControl& w = *scene.window;
    EXPECT_EQ(scene.Send({E::LeftPress, {198, 75}}), 1);
    // The grab distance kept for the whole drag: 200 - 198 = 2 across, and 0 down because no
    // horizontal edge was grabbed. The move to 250 therefore gives 252.
    EXPECT_EQ(MControlResizeAdd, (MControlResizeTest::V{2, 0}));
    EXPECT_TRUE(w.Has(MControl::WindowFlag::Moving));
    EXPECT_EQ(w.ResizeEdges, 2);
    scene.Send({E::MouseMove, {250, 75}});
    EXPECT_EQ(w.Size, (MControlResizeTest::V{200, 150})) << "not yet";
    scene.Send({E::LeftRelease, {250, 75}});
    EXPECT_EQ(w.Size, (MControlResizeTest::V{252, 150}));
    // Position, size and an on/off digit. Each outline shown with 1 is ended with 0 and the same
    // numbers before the next one appears, so the old rectangle must be remembered until then; the
    // release ends the last one.
    EXPECT_EQ(scene.Calls("DrawResizeRect"),
              (std::vector<std::string>{"DrawResizeRect W 100,100 200,150 1", "DrawResizeRect W 100,100 200,150 0",
                                        "DrawResizeRect W 100,100 252,150 1", "DrawResizeRect W 100,100 252,150 0"}));
    EXPECT_FALSE(w.Has(MControl::WindowFlag::Moving));
}

// A press on the border over a child goes to the child.
TEST(ControlResize, APressOnTheBorderOverAChildGoesToTheChild)
{
    using E = MControlResizeTest::E;
    Scene scene(MWindowSystem::LiveMoveResize);
    auto* child = new MControl(*scene.window, MStringT<60>("C"));
    child->Set(MControl::ControlFlag::AutoSize, false);
    // Covers x 190 to 199 and y 0 to 29, so the press at (195, 25) hits both the child and the
    // window's right border.
    child->Position = {190, 0};
    child->Size = {10, 30};
    scene.Show();
    // The hit test itself already gives no edge over a child, so the press takes the normal way to
    // the child.
    EXPECT_EQ(MControlResizeTest::Edges(scene.window->IsResizePoint({195, 25})), "0");
    scene.Send({E::LeftPress, {195, 25}});
    EXPECT_EQ(scene.window->ResizeEdges, 0);
    EXPECT_TRUE(child->Has(MControl::ControlFlag::LeftPressed));
    scene.Send({E::LeftRelease, {195, 25}});
    EXPECT_EQ(scene.window->Size, (MControlResizeTest::V{200, 150}));
}

// Moves: from the caption with CaptionMove (else from anywhere), run by the
// core (the pointer on the screen minus the grab point) or handed to the
// window system; none for an embedded or maximized window.
TEST(ControlResize, MovesStartFromTheCaptionAndFollowThePointer)
{
    using E = MControlResizeTest::E;
    using V = MControlResizeTest::V;
    // The expected place is the screen pointer minus the press point: (300, 400) - (50, 10) =
    // (250, 390), and (250, 320) for the press at (50, 80). The started field means that the core
    // runs the move itself.
    struct Row
    {
        char const* name;
        V press;
        bool captionMove;
        bool systemMoves;
        bool embedded;
        bool maximized;
        std::vector<std::string> moved;
        bool started;
    } const rows[] = {
        {"from the caption", {50, 10}, true, false, false, false, {"SetPosition W 250,390"}, true},
        {"outside the caption", {50, 80}, true, false, false, false, {}, false},
        {"anywhere without CaptionMove", {50, 80}, false, false, false, false, {"SetPosition W 250,320"}, true},
        {"handed to the window system", {50, 10}, true, true, false, false, {}, false},
        {"embedded", {50, 10}, true, false, true, false, {}, false},
        {"maximized", {50, 10}, true, false, false, true, {}, false},
    };
    for (auto const& row : rows)
    {
        SCOPED_TRACE(row.name);
        Scene scene(MWindowSystem::LiveMoveResize);
        scene.Show();
        MControl& w = *scene.window;
        MRecordingWindowSystem& system = scene.gui.system;
        w.Set(MControl::WindowFlag::CaptionMove, row.captionMove);
        system.movesWindows = row.systemMoves;
        if (row.embedded)
        {
            int view = 0;
            w.SetSystemParent(&view, nullptr);
        }
        system.maximized = row.maximized;
        scene.Send({E::LeftPress, row.press});
        EXPECT_EQ(w.Has(MControl::WindowFlag::MoveRunning), row.started);
        EXPECT_EQ(w.Has(MControl::WindowFlag::Moving), row.started);
        // The window system is asked once for each move that is allowed, whoever then runs it; a
        // refused press does not reach it.
        EXPECT_EQ(system.Calls("StartWindowMoving").size(), row.started || row.systemMoves ? 1u : 0u);
        // The core follows this screen position. The event's own place is in window coordinates
        // and would give another result, so the pointer has to be set before the move is sent.
        system.pointer = {300, 400};
        scene.Send({E::MouseMove, {300, 400}});
        EXPECT_EQ(system.Calls("SetPosition W"), row.moved);
        scene.Send({E::LeftRelease, {300, 400}});
        // Holds for every row: a release leaves no move behind, whether the core ran one or not.
        EXPECT_FALSE(w.Has(MControl::WindowFlag::MoveRunning));
        EXPECT_FALSE(w.Has(MControl::WindowFlag::Moving));
        if (row.started)
            EXPECT_EQ(system.Calls("SetMouseCapture W").back(), "SetMouseCapture W 0");
        EXPECT_EQ(w.Size, (V{200, 150}));
    }
}

// A width or height below 1 gives the minimal size; the current size does
// nothing, not even a layout; other sizes are raised to the minimal size
// and laid out; a collapsed window keeps its size.
TEST(ControlResize, AcceptResizeTakesSizesFromOutside)
{
    using V = MControlResizeTest::V;
    // One side below 1 discards both: {300, 0} becomes 80 x 60, not 300 x 60. A side that is
    // merely too small is raised alone: {50, 500} becomes 80 x 500. The collapsed window keeps its
    // size but is still laid out.
    struct Row
    {
        char const* name;
        V size;
        bool collapsed;
        V expected;
        bool laidOut;
    } const rows[] = {
        {"no height", {300, 0}, false, {80, 60}, true},
        {"no width", {0, 300}, false, {80, 60}, true},
        {"the current size", {200, 150}, false, {200, 150}, false},
        {"larger", {300, 250}, false, {300, 250}, true},
        {"below the minimal width", {50, 500}, false, {80, 500}, true},
        {"collapsed", {300, 250}, true, {200, 150}, true},
    };
    for (auto const& row : rows)
    {
        SCOPED_TRACE(row.name);
        Scene scene(0);
        scene.Show();
        MControl& w = *scene.window;
        w.OwnCollapsed = row.collapsed ? 1 : 0;
        w.AcceptResize(row.size);
        EXPECT_EQ(w.Size, row.expected);
        // InitializeWindowControl marks a layout; the one from showing the window was cleared by
        // Show.
        EXPECT_EQ(scene.Calls("InitializeWindowControl").size(), row.laidOut ? 1u : 0u);
    }
    // This window is never shown: it takes the new size, but no layout may run yet.
    Scene scene(0);
    scene.window->AcceptResize({300, 250});
    EXPECT_EQ(scene.window->Size, (V{300, 250})) << "before the first pass: the size only";
    EXPECT_TRUE(scene.Calls("InitializeWindowControl").empty());
}

TEST(ControlResize, SetWindowPositionAndSizePlaceTheSystemWindow)
{
    Scene scene(0);
    scene.Show();
    MControl& w = *scene.window;
    w.SetWindowPosition({10, 20});
    EXPECT_EQ(w.Position, (MControlResizeTest::V{10, 20}));
    // The rectangle's right and bottom are inclusive: 329 - 30 + 1 = 300 wide and 239 - 40 + 1 =
    // 200 high.
    w.SetWindowPositionAndSize({30, 40, 329, 239});
    EXPECT_EQ(w.Position, (MControlResizeTest::V{30, 40}));
    EXPECT_EQ(w.Size, (MControlResizeTest::V{300, 200}));
    // Still one entry: placing position and size together is a single call of its own, not a move
    // followed by a resize.
    EXPECT_EQ(scene.Calls("SetPosition W"), std::vector<std::string>{"SetPosition W 10,20"});
    EXPECT_EQ(scene.Calls("SetPositionAndSize W").back(), "SetPositionAndSize W 30,40,329,239");
    // MakeWindow was not called for this control, so setting its position must not reach the
    // window system.
    MControl bare(scene.gui.root, MStringT<60>("N"));
    scene.gui.system.calls.clear();
    bare.SetWindowPosition({1, 2});
    EXPECT_TRUE(scene.gui.system.calls.empty());
}
