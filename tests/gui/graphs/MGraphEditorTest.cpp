// The graph editor on the headless rig with a recording graph: the view
// mapping of a 101-pixel field, zooming by wheel, double clicks, the Alt
// rectangle and the Alt+Command drag scroll, the Y axis area and locks,
// arrows on a plain editor, snapping, spaces, ranges, stored state, help
// and documentation, colours, the mapping of the graphs and the lifecycle
// of graphs and editor in both orders.
#include "graphs/MGraphEditor.h"

#include "controls/MControlContent.h"
#include "controls/MScrollBar.h"
#include "controls/MZoomer.h"
#include "core/MWindows.h"
#include "graphs/MGraphWithRanges.h"
#include "graphs/MZoomState.h"
#include "help/MDocumentationContext.h"
#include "core/MStyle.h"
#include "support/gui/MControlTestRig.h"
#include "xml/MXmlItem.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <vector>

namespace MGraphEditorTest
{
using Ev = MSystemEventParams;
using V = MVector2DT<int>;

// A graph that records what reaches it and answers as told.
class Recording : public MGraphWithRanges<MGraphWithRangesBase>
{
public:
    // The first graph added passes these limits on to the editor, so a test has to set them before
    // it calls AddGraph.
    void GetRange(double& x0, double& x1, double& y0, double& y1) override
    {
        x0 = minX;
        x1 = maxX;
        y0 = minY;
        y1 = maxY;
    }
    int Event(MGraphEditor&, MSystemEventParams const& event) override
    {
        // A copy is kept, so a test can look at the type and the position after the call that
        // delivered the event has returned.
        events.push_back(event);
        // The handler may delete this graph: nothing of it is read after.
        int const reply = answer;
        if (onEvent)
            onEvent();
        return reply;
    }
    int GetCursor(MGraphEditor&, V, MCursor**) override { return cursor; }
    void Zoomed(MGraphEditor& editor) override
    {
        ++zoomed;
        // The count comes on top of the base class's own handling, which must still run because
        // the tests read this graph's scales and offsets after a zoom.
        MGraphWithRanges<MGraphWithRangesBase>::Zoomed(editor);
    }
    void Paint(MGraphEditor&, MDrawer&) override { ++painted; }
    char SaveState(MXmlItem& item) override
    {
        // Without a text the graph writes nothing and answers 0, which the test of the stored
        // state uses to get an element with no attributes.
        if (!stateText)
            return 0;
        item.SetAttribute(MStringAndHashT<24>(MStringT<60>("v")), MVariant(MStringT<60>(stateText)));
        return 1;
    }
    void LoadState(MXmlItem&) override { ++loaded; }
    void GetHelpInfo(MXmlItem& item) override
    {
        // A graph without a help name leaves the item empty, and the editor then gives it no
        // section in its own help.
        if (!helpName)
            return;
        item.SetAttribute(MStringAndHashT<24>(MStringT<60>("controlname")), MVariant(MStringT<60>(helpName)));
        item.SetAttribute(MStringAndHashT<24>(MStringT<60>("control")), MVariant(MStringT<60>("Drags points.")));
        item.AddSubItem(MStringT<60>("controlitem"))->SetValue(MVariant(MStringT<60>("One")));
        item.AddSubItem(MStringT<60>("controlitem"))->SetValue(MVariant(MStringT<60>("Two")));
    }
    // The depth is recorded during the call, because the context is back at its old depth once the
    // editor returns.
    void ForwardGenerateDoc(MGraphEditor&, MDocumentationContext& context) override { depths.push_back(context.depth); }

    std::vector<Ev> events;
    std::function<void()> onEvent;
    int answer = 0;
    int cursor = -1;
    int zoomed = 0;
    int painted = 0;
    int loaded = 0;
    char const* stateText = nullptr;
    char const* helpName = nullptr;
    std::vector<int> depths;
};

// An editor at (10, 10) of the rig's window whose field is fieldW x fieldH
// pixels, found by laying it out once and growing it by what is missing.
struct Scene
{
    // The default field of 101 pixels has 100 steps, so one pixel is 0.01 of the view and the
    // expected fractions stay round numbers. The flags are set before the first layout because the
    // axes and edges among them decide how much space surrounds the field.
    explicit Scene(int fieldW = 101, int fieldH = 101, std::uint32_t flags = 0xFBC) : rig(V{400, 400})
    {
        editor = new MGraphEditor(*rig.Window, MStringT<60>("Graph"));
        editor->Set(MControl::ControlFlag::AutoSize, false);
        editor->flags = flags;
        editor->Position = {10, 10};
        editor->Size = {200, 200};
        rig.Initialize();
        editor->Size.x += fieldW - (editor->field.x2 - editor->field.x1 + 1);
        editor->Size.y += fieldH - (editor->field.y2 - editor->field.y1 + 1);
        rig.Window->InitializeAllControls();
    }
    // The window position of a point of the field, given as fractions of its
    // width and height (from the bottom).
    V At(double fx, double fy) const
    {
        // The field is in editor pixels, and adding WindowPosition gives window pixels. With 100
        // steps each way, At(0.2, 0.7) lies 20 columns right of x1 and 70 rows above y2. Y is
        // subtracted because fractions grow upwards while rows grow downwards.
        MRectT<int> const& f = editor->field;
        return {editor->WindowPosition.x + f.x1 + int(std::lround(fx * (f.x2 - f.x1))),
                editor->WindowPosition.y + f.y2 - int(std::lround(fy * (f.y2 - f.y1)))};
    }
    int Send(Ev::Type type, V pos, std::uint8_t flags = 0, int wheel = 0, int key = 0)
    {
        Ev e;
        // Naming the window as the event's control makes pos a window position, which is what At
        // returns. The event goes straight to the editor without the window's own dispatch, and
        // the result is the editor's answer.
        e.control = rig.Window.get();
        e.type = type;
        e.pos = pos;
        e.flags = flags;
        e.wheel = wheel;
        e.key = key;
        return editor->Event(e);
    }
    void ExpectView(double x0, double x1, double y0, double y1, char const* what) const
    {
        EXPECT_NEAR(editor->viewMinX, x0, 1e-9) << what;
        EXPECT_NEAR(editor->viewMaxX, x1, 1e-9) << what;
        EXPECT_NEAR(editor->viewMinY, y0, 1e-9) << what;
        EXPECT_NEAR(editor->viewMaxY, y1, 1e-9) << what;
    }
    MControlTestRig rig;
    // Not owned here. The editor is destroyed along with the rig, so it must not be used or
    // deleted after the scene has ended.
    MGraphEditor* editor = nullptr;
};

V operator+(V a, V b)
{
    return {a.x + b.x, a.y + b.y};
}
// Mostly turns a window position from At into the editor position that GetCursor expects, by
// taking away the editor's WindowPosition.
V operator-(V a, V b)
{
    return {a.x - b.x, a.y - b.y};
}

constexpr std::uint8_t Alt = Ev::FlagOption, Command = Ev::FlagCommand, Shift = Ev::FlagShift;

TEST(GraphEditor, StartsWithTheDocumentedMembersAndZoomers)
{
    Scene s;
    MGraphEditor& e = *s.editor;
    EXPECT_EQ(e.ControlType, 5) << "display";
    EXPECT_EQ(e.flags, 0xFBCu);
    EXPECT_EQ(e.labelSpacingX, 60);
    EXPECT_EQ(e.labelSpacingY, 30);
    EXPECT_EQ(e.subdivisionsX, 4);
    EXPECT_EQ(e.cursorTextPos, V(0x7FFFFFFF, 0x7FFFFFFF));
    EXPECT_EQ(e.cursorTextColor.GetWord(), 0xFFFFFFFFu);
    ASSERT_NE(e.zoomerX, nullptr);
    ASSERT_NE(e.zoomerY, nullptr);
    EXPECT_EQ(e.zoomerX->ID, MStringT<60>("ZoomerX"));
    EXPECT_EQ(e.zoomerX->Orientation, MOrientation::Horizontal);
    EXPECT_EQ(e.zoomerY->Orientation, MOrientation::Vertical);
    EXPECT_EQ(e.zoomerX->MinimalPage, 1e-8);
    EXPECT_NE(e.zoomerX->ZoomLockButton, nullptr);
    EXPECT_NE(e.zoomerY->ZoomInButton, nullptr);
    // The zoomers sit below and right of the field.
    EXPECT_GT(static_cast<MControl*>(e.zoomerX)->Position.y, e.field.y2);
    EXPECT_GT(static_cast<MControl*>(e.zoomerY)->Position.x, e.field.x2);
    EXPECT_EQ(e.DetectResizability(), 3);
    EXPECT_TRUE(e.HasHelpInfo());
    // This editor has never been laid out. Its field has to count as empty, and because corners
    // are inclusive that takes an x2 of -1: a rectangle from 0 to 0 would already hold one pixel.
    MGraphEditor fresh(*s.rig.Window, MStringT<60>("Fresh"));
    EXPECT_TRUE(fresh.field.IsEmpty());
    EXPECT_EQ(fresh.field.x2, -1);
}

TEST(GraphEditor, MapsColumn50OfA101PixelFieldToTheMiddleAndTheGraphBack)
{
    Scene s;
    Recording graph;
    graph.maxX = 100;
    graph.maxY = 100;
    s.editor->AddGraph(graph, 1);
    EXPECT_EQ(s.editor->rangeMaxX, 100);
    int const column = s.editor->field.x1 + 50;
    double const fx = s.editor->FractionX(column);
    EXPECT_DOUBLE_EQ(fx, 0.5);
    EXPECT_DOUBLE_EQ(s.editor->rangeMinX + (s.editor->rangeMaxX - s.editor->rangeMinX) * fx, 50);
    EXPECT_DOUBLE_EQ(graph.scaleX, 1.0);
    // A graph maps a value to a pixel as origin + (value + offset) * scale. Here 100 pixel steps
    // over a range of 100 give a scale of 1, so 50 lands 50 columns right of the field's edge. The
    // Y scale is negative, so the maximum of 100 lands on the top row.
    EXPECT_DOUBLE_EQ(graph.originX + (50 + graph.offsetX) * graph.scaleX, column);
    EXPECT_DOUBLE_EQ(graph.originY + (100 + graph.offsetY) * graph.scaleY, s.editor->field.y1);
    EXPECT_DOUBLE_EQ(graph.invRangeX, 0.01);
    // The press reaches the graph in editor pixels.
    s.Send(Ev::LeftPress, s.At(0.5, 0.5));
    ASSERT_EQ(graph.events.size(), 1u);
    // The event was sent in window pixels and arrives with the editor's WindowPosition taken off,
    // so a graph can compare it with the field directly.
    EXPECT_EQ(graph.events[0].pos.x, column);
}

TEST(GraphEditor, TheWheelZoomsOneStepPerEventAndScrollsWithShiftOrCommand)
{
    struct Case
    {
        char const* what;
        int wheel;
        std::uint8_t flags;
        double x0, x1, y0, y1; // view afterwards, starting at 0.2 .. 0.4 both ways
    };
    // Zooming goes by the sign alone, one step per event: the page of 0.2 becomes 0.2 / 0.8 = 0.25
    // or 0.2 * 0.8 = 0.16, half of it on each side of 0.3. A wheel of 0 counts as zooming in.
    // Scrolling does count the distance, one step per 120, and a step is 0.15 of the page, or
    // 0.03. Shift with -360 therefore moves X by 0.09, to 0.29.
    Case const cases[] = {
        {"-240 zooms out once", -240, 0, 0.3 - 0.125, 0.3 + 0.125, 0.3 - 0.125, 0.3 + 0.125},
        {"60 zooms in once", 60, 0, 0.3 - 0.08, 0.3 + 0.08, 0.3 - 0.08, 0.3 + 0.08},
        {"0 zooms in", 0, 0, 0.3 - 0.08, 0.3 + 0.08, 0.3 - 0.08, 0.3 + 0.08},
        {"Shift -360 scrolls X three steps on", -360, Shift, 0.29, 0.49, 0.2, 0.4},
        {"Shift 120 scrolls X one step back", 120, Shift, 0.17, 0.37, 0.2, 0.4},
        {"Command 120 scrolls Y one step up", 120, Command, 0.2, 0.4, 0.23, 0.43},
        {"Alt leaves it to the control", 120, Alt, 0.2, 0.4, 0.2, 0.4},
    };
    for (Case const& c : cases)
    {
        Scene s;
        // An Alt rectangle brings each fresh scene to the common starting view of 0.2 to 0.4 on
        // both axes.
        s.Send(Ev::LeftPress, s.At(0.2, 0.2), Alt);
        s.Send(Ev::MouseMove, s.At(0.4, 0.4), Alt);
        s.Send(Ev::LeftRelease, s.At(0.4, 0.4), Alt);
        s.ExpectView(0.2, 0.4, 0.2, 0.4, c.what);
        s.Send(Ev::Wheel, s.At(0.5, 0.5), c.flags, c.wheel); // the view's middle, 0.3
        // The scroll bar's whole steps round the position down by at most
        // one unit of 2^30 of the range.
        EXPECT_NEAR(s.editor->viewMinX, c.x0, 1e-8) << c.what;
        EXPECT_NEAR(s.editor->viewMaxX, c.x1, 1e-8) << c.what;
        EXPECT_NEAR(s.editor->viewMinY, c.y0, 1e-8) << c.what;
        EXPECT_NEAR(s.editor->viewMaxY, c.y1, 1e-8) << c.what;
    }
}

TEST(GraphEditor, OneZoomStepAtTheMiddleShowsPointOneToPointNine)
{
    Scene s;
    Recording graph;
    s.editor->AddGraph(graph, 1);
    // The test compares with this count, not with zero, because adding the graph may already have
    // told it about the view.
    int const before = graph.zoomed;
    EXPECT_EQ(s.Send(Ev::Wheel, s.At(0.5, 0.5), 0, 120), 1);
    s.ExpectView(0.1, 0.9, 0.1, 0.9, "one step in");
    EXPECT_GT(graph.zoomed, before) << "the graphs hear of the new view";
    // The view now shows 0.8 of a range of 1 on 100 pixel steps, which makes 125 pixels per unit.
    EXPECT_NEAR(graph.scaleX, 100 / 0.8, 1e-9);
    EXPECT_TRUE(graph.events.size() == 1 && graph.events[0].type == Ev::Wheel) << "offered to the graph first";
}

TEST(GraphEditor, AnAltRectangleZoomsIntoItAndAClickLeavesTheView)
{
    {
        // The block ends this scene before t is built below, so that two rigs do not exist at the
        // same time.
        Scene s;
        Recording graph;
        s.editor->AddGraph(graph, 1);
        EXPECT_EQ(s.Send(Ev::LeftPress, s.At(0.2, 0.7), Alt), 1);
        EXPECT_TRUE(s.editor->HasFlag(MGraphEditor::ZoomRectDrag));
        EXPECT_EQ(s.editor->GetCursor(s.At(0.3, 0.3) - s.editor->WindowPosition, nullptr), MStdCursor::Cross);
        EXPECT_EQ(s.Send(Ev::MouseMove, s.At(0.6, 0.3), Alt), 1);
        EXPECT_NEAR(s.editor->dragEndX, 0.6, 1e-12);
        EXPECT_EQ(s.Send(Ev::LeftRelease, s.At(0.6, 0.3), Alt), 1);
        EXPECT_FALSE(s.editor->HasFlag(MGraphEditor::ZoomRectDrag));
        // The drag started at Y 0.7 and ended at 0.3, so the editor has to sort the two ends to
        // get a view from 0.3 to 0.7. The zoomer repeats the same view as a position of 0.3 and a
        // page of 0.4.
        s.ExpectView(0.2, 0.6, 0.3, 0.7, "the rectangle");
        EXPECT_NEAR(s.editor->zoomerY->Position, 0.3, 1e-12);
        EXPECT_NEAR(s.editor->zoomerY->PageSize, 0.4, 1e-12);
        EXPECT_TRUE(graph.events.empty()) << "the gesture is the editor's";
    }

    Scene t;
    t.Send(Ev::LeftPress, t.At(0.5, 0.5), Alt);
    // A rectangle without any extent would give a view of zero width, so the view is left alone.
    // The release still belongs to the gesture and is answered with 1.
    EXPECT_EQ(t.Send(Ev::LeftRelease, t.At(0.5, 0.5), Alt), 1) << "consumed";
    t.ExpectView(0, 1, 0, 1, "a click");
}

TEST(GraphEditor, DragScrollMovesNothingAtTheFullViewAndFollowsTheMouseWhenZoomed)
{
    Scene s;
    s.Send(Ev::LeftPress, s.At(0.5, 0.5), Alt | Command);
    EXPECT_TRUE(s.editor->HasFlag(MGraphEditor::ScrollDrag));
    EXPECT_EQ(s.editor->GetCursor(V(50, 50), nullptr), MStdCursor::Move);
    EXPECT_EQ(s.Send(Ev::MouseMove, s.At(0.5, 0.5) + V(10, 0), Alt | Command), 1);
    // The full view already covers the whole range, so there is no room to scroll into and the
    // drag changes nothing, although the move is consumed.
    s.ExpectView(0, 1, 0, 1, "full view");
    s.Send(Ev::LeftRelease, s.At(0.5, 0.5) + V(10, 0), Alt | Command);
    EXPECT_FALSE(s.editor->HasFlag(MGraphEditor::ScrollDrag));

    s.Send(Ev::Wheel, s.At(0.5, 0.5), 0, 120);
    s.ExpectView(0.1, 0.9, 0.1, 0.9, "zoomed");
    V const from = s.At(0.5, 0.5);
    s.Send(Ev::LeftPress, from, Alt | Command);
    s.Send(Ev::MouseMove, from + V(10, 0), Alt | Command);
    // Ten of the hundred pixel steps cover 0.08 of the range at page 0.8.
    s.ExpectView(0.02, 0.82, 0.1, 0.9, "10 pixels right");
    // This position again lies 10 pixels right of the press, so X must stay at 0.02 and not move
    // by another 0.08. Only Y is new: the content follows the mouse up, which lowers the view from
    // 0.1 to 0.02.
    s.Send(Ev::MouseMove, from + V(10, -10), Alt | Command);
    s.ExpectView(0.02, 0.82, 0.02, 0.82, "then 10 pixels up: the view goes down");
    s.Send(Ev::LeftRelease, from + V(10, -10), Alt | Command);
}

TEST(GraphEditor, TheYAxisAreaZoomsOnlyVerticallyAlsoWhenLocked)
{
    Scene s;
    s.editor->zoomerY->SetLocked(MTypeStorage<char, char>(char(1)), 0);
    // Three pixels left of the field is the area of the Y axis. There the wheel zooms Y alone and
    // passes over the zoomer's lock, while inside the field the same lock keeps Y where it is and
    // only X zooms.
    V const overAxis(s.editor->WindowPosition.x + s.editor->field.x1 - 3, s.At(0.5, 0.5).y);
    s.Send(Ev::Wheel, overAxis, 0, 120);
    s.ExpectView(0, 1, 0.1, 0.9, "over the Y axis");
    s.Send(Ev::Wheel, s.At(0.5, 0.5), 0, 120);
    s.ExpectView(0.1, 0.9, 0.1, 0.9, "in the field the locked zoomer stays");
    V const belowField(s.At(0.5, 0.5).x, s.editor->WindowPosition.y + s.editor->field.y2 + 3);
    // Zooming out takes X from a page of 0.8 back to 0.8 / 0.8 = 1, the full view, and leaves Y at
    // 0.1 to 0.9.
    s.Send(Ev::Wheel, belowField, 0, -120);
    s.ExpectView(0, 1, 0.1, 0.9, "over the X axis: X alone");
    EXPECT_EQ(s.editor->GetCursor(overAxis - s.editor->WindowPosition, nullptr), MStdCursor::ArrowUD);
    EXPECT_EQ(s.editor->GetCursor(belowField - s.editor->WindowPosition, nullptr), MStdCursor::ArrowLR);
}

TEST(GraphEditor, AltDoubleClicksZoomAndOtherDoubleClicksGoToTheGraphs)
{
    Scene s;
    Recording graph;
    s.editor->AddGraph(graph, 1);
    EXPECT_EQ(s.Send(Ev::RightDoubleClick, s.At(0.5, 0.5), Alt), 1);
    s.ExpectView(0.1, 0.9, 0.1, 0.9, "Alt right: in");
    // One step out undoes one step in: the page goes from 1 to 0.8 and back to 1.
    EXPECT_EQ(s.Send(Ev::LeftDoubleClick, s.At(0.5, 0.5), Alt), 1);
    s.ExpectView(0, 1, 0, 1, "Alt left: out");
    EXPECT_TRUE(graph.events.empty());
    // Adding Shift or Command to Alt turns off the zoom gesture, so both double clicks go to the
    // graph and are the only two events it receives.
    s.Send(Ev::RightDoubleClick, s.At(0.5, 0.5), Alt | Shift);
    s.Send(Ev::LeftDoubleClick, s.At(0.5, 0.5), Alt | Command);
    s.ExpectView(0, 1, 0, 1, "with Shift or Command");
    ASSERT_EQ(graph.events.size(), 2u);
    EXPECT_EQ(graph.events[0].type, Ev::RightDoubleClick);
}

TEST(GraphEditor, ArrowsMoveTheHiddenZoomersOfAPlainEditorAndTheWheelNoLongerZooms)
{
    Scene s;
    s.Send(Ev::LeftPress, s.At(0.2, 0.2), Alt);
    s.Send(Ev::MouseMove, s.At(0.4, 0.4), Alt);
    s.Send(Ev::LeftRelease, s.At(0.4, 0.4), Alt);
    s.editor->MakePlain();
    EXPECT_FALSE(s.editor->zoomerX->Has(MControl::ControlFlag::Visible));
    EXPECT_EQ(s.editor->flags, 0x780u) << "the grids and the zoomed-axis bits stay";
    // The layout is run again after the zoomers were hidden, and p is taken only afterwards,
    // because At reads the current field.
    s.rig.Window->InitializeAllControls();
    V const p = s.At(0.3, 0.3);
    struct Case
    {
        int key;
        double x0, y0;
    };
    // One step is 0.15 of the page of 0.2.
    Case const cases[] = {{Ev::KeyArrowRight, 0.23, 0.2},
                          {Ev::KeyArrowLeft, 0.2, 0.2},
                          {Ev::KeyArrowUp, 0.2, 0.23},
                          {Ev::KeyArrowDown, 0.2, 0.2}};
    // The cases build on one another: right moves X from 0.2 to 0.23 and left brings it back to
    // 0.2, then up and down do the same for Y. The order of the table therefore matters.
    for (Case const& c : cases)
    {
        EXPECT_EQ(s.Send(Ev::KeyDown, p, 0, 0, c.key), 1);
        EXPECT_EQ(s.Send(Ev::KeyUp, p, 0, 0, c.key), 1);
        EXPECT_NEAR(s.editor->viewMinX, c.x0, 1e-8) << c.key;
        EXPECT_NEAR(s.editor->viewMinY, c.y0, 1e-8) << c.key;
    }
    double const x0 = s.editor->viewMinX, x1 = s.editor->viewMaxX;
    s.Send(Ev::Wheel, s.At(0.5, 0.5), 0, 120);
    // Exact equality is right here: the wheel must leave the view untouched, so no rounding can
    // come in.
    EXPECT_EQ(s.editor->viewMinX, x0);
    EXPECT_EQ(s.editor->viewMaxX, x1);
}

TEST(GraphEditor, SnapsToTheLastGridWithTheEndsAndATieGoingUp)
{
    struct Case
    {
        double v, expected;
    };
    // The grid is 0, 0.25, 0.5, 0.75 and 1 once the ends are added. 0.625 is equally far from 0.5
    // and 0.75 and goes up, as 0.875 goes to 1. Values outside the range end at the nearest end,
    // -0.2 at 0 and 1.3 at 1.
    Case const cases[] = {{0.52, 0.5}, {0.625, 0.75}, {-0.2, 0}, {0.1, 0},  {0.2, 0.25},
                          {1.3, 1},    {0.5, 0.5},    {1, 1},    {0.875, 1}};
    Scene s;
    for (Case const& c : cases)
    {
        s.editor->snapX.Clear(false, false);
        // The first snap sorts the lines, adds the ends and marks the list as ready. Clearing the
        // list without resetting this mark would make the next case work on unfinished lines. The
        // lines are added out of order on purpose, to need that sorting.
        s.editor->snapXReady = 0;
        for (double line : {0.75, 0.25, 0.5})
            s.editor->snapX.Add(line);
        EXPECT_EQ(s.editor->SnapToGridX(c.v), c.expected) << c.v;
        EXPECT_EQ(s.editor->snapX.GetCount(), 5);
    }
    EXPECT_EQ(s.editor->SnapToGridY(0.52), 0.52) << "no grid drawn";
}

TEST(GraphEditor, CalculatesItsSpacesFromTheAxesAndEdges)
{
    Scene s;
    MStyle* const style = s.editor->GetWindowStyle();
    ASSERT_NE(style, nullptr);
    int const w = style->ConvertStandardX(36), h = style->ConvertStandardY(12);
    struct Case
    {
        std::uint32_t flags;
        MRectT<int> spaces;
    };
    // A grid alone reserves no space. The field edges or any axis listed here bring 5 pixels on
    // all four sides. On top of that the first Y axis adds w on the left, the second Y axis adds w
    // on the right, and the X axis adds h at the bottom.
    Case const cases[] = {
        {0, {0, 0, 0, 0}},
        {MGraphEditor::GridX | MGraphEditor::GridY, {0, 0, 0, 0}},
        {MGraphEditor::FieldEdges, {5, 5, 5, 5}},
        {MGraphEditor::AxisY, {w + 5, 5, 5, 5}},
        {MGraphEditor::AxisX | MGraphEditor::AxisY2, {5, 5, w + 5, h + 5}},
    };
    for (Case const& c : cases)
    {
        s.editor->flags = c.flags;
        MRectT<int> const r = s.editor->CalculateSpaces();
        EXPECT_EQ(r.x1, c.spaces.x1) << c.flags;
        EXPECT_EQ(r.y1, c.spaces.y1) << c.flags;
        EXPECT_EQ(r.x2, c.spaces.x2) << c.flags;
        EXPECT_EQ(r.y2, c.spaces.y2) << c.flags;
    }
    s.editor->flags = MGraphEditor::AxisY;
    int width = 0, height = 0;
    s.editor->GetMinimalClientAreaSize(width, height);
    // The minimum is one label spacing, 60 by 30 by default, plus the spaces around the field: w +
    // 5 on the left and 5 on the right make w + 10, and 5 above and below make 10.
    EXPECT_EQ(width, 60 + w + 10);
    EXPECT_EQ(height, 30 + 10);
}

TEST(GraphEditor, OnlyTheFirstGraphGivesItsRange)
{
    Scene s;
    Recording first, second;
    first.maxX = 10;
    second.minX = -5;
    second.maxY = 7;
    s.editor->AddGraph(first, 1);
    s.editor->AddGraph(second, 1);
    // The second graph's minimum of -5 and maximum of 7 are ignored, and Y keeps the first graph's
    // default maximum of 1. The second graph is still listed and linked to the editor.
    EXPECT_EQ(s.editor->rangeMinX, 0);
    EXPECT_EQ(s.editor->rangeMaxX, 10);
    EXPECT_EQ(s.editor->rangeMaxY, 1);
    EXPECT_EQ(second.editor, s.editor);
    EXPECT_EQ(s.editor->graphs.GetCount(), 2);
}

TEST(GraphEditor, SavesOneElementPerGraphAndLoadsOnlyThoseThatExist)
{
    Scene s;
    Recording a, b, c;
    a.stateText = "x";
    s.editor->AddGraph(a, 0);
    s.editor->AddGraph(b, 0);
    MXmlItem state(MStringT<60>("state"));
    EXPECT_NE(s.editor->SaveState(state), 0);
    ASSERT_NE(state.GetExistingSubItem(MStringT<60>("graph0")), nullptr);
    ASSERT_NE(state.GetExistingSubItem(MStringT<60>("graph1")), nullptr) << "an empty one too";
    EXPECT_EQ(state.GetExistingSubItem(MStringT<60>("graph1"))->GetAttributeCount(), 0);
    // The third graph joins after the state was saved, so it has index 2 and finds no element of
    // its own. The second graph's element is empty but present, and that is enough for its
    // LoadState to be called.
    s.editor->AddGraph(c, 0);
    s.editor->LoadState(state);
    EXPECT_EQ(a.loaded, 1);
    EXPECT_EQ(b.loaded, 1);
    EXPECT_EQ(c.loaded, 0) << "no graph2 element";
}

TEST(GraphEditor, HelpListsTheZoomGesturesAndEachVisibleGraphsSection)
{
    Scene s;
    Recording shown, hidden, anonymous;
    shown.helpName = "Envelope";
    hidden.helpName = "Hidden";
    hidden.Set(MGraph::Visible, false);
    s.editor->AddGraph(shown, 0);
    s.editor->AddGraph(hidden, 0);
    s.editor->AddGraph(anonymous, 0);
    s.editor->Help = MStringT<60>("Own. ");
    MXmlItem item(MStringT<60>("help"));
    s.editor->GetHelpInfo(item);
    EXPECT_EQ(item.GetAttribute(MStringAndHashT<24>(MStringT<60>("controlname")), MStringT<60>()),
              MStringT<60>("Graph editor"));
    EXPECT_EQ(item.GetAttribute(MStringAndHashT<24>(MStringT<60>("control")), MStringT<60>()),
              MStringT<60>("Graph editor will show and edit one or more graphs."));
    EXPECT_EQ(item.GetSubItemCount(), 4);
    MXmlItem* first = item.GetFirstSubItem();
    EXPECT_EQ(first->GetValue().GetString(),
              MStringT<60>("<control>Zoomers</control> below and on the right control the zoom amount and position "
                           "of the view."));
    // The info text begins with the editor's own help. Each visible graph with a section then adds
    // its name as a header, its control text and one list entry per item. The hidden graph and the
    // one without a name leave no trace.
    EXPECT_EQ(item.GetAttribute(MStringAndHashT<24>(MStringT<60>("info")), MStringT<60>()),
              MStringT<60>("Own. <header1>Envelope</header1>Drags points.<li>One</li><li>Two</li>"));

    // Turning off one of the two zoomers takes away three of the four entries.
    s.editor->flags &= ~std::uint32_t(MGraphEditor::ZoomerYOn);
    MXmlItem one(MStringT<60>("help"));
    s.editor->GetHelpInfo(one);
    EXPECT_EQ(one.GetSubItemCount(), 1) << "one zoomer: the zoomer item alone";
}

TEST(GraphEditor, DocumentationGoesOneLevelDownToTheGraphsUnlessSwitchedOff)
{
    Scene s;
    Recording graph;
    s.editor->AddGraph(graph, 0);
    struct Listener : MEventTarget
    {
        void OnForward(MOnItemParams<MDocumentationContext*>& p) { contexts.push_back(p.Item); }
        void OnPrepare(MOnNotifyParams&) { ++prepared; }
        std::vector<MDocumentationContext*> contexts;
        int prepared = 0;
    } listener;
    s.editor->OnForwardGenerateDoc.Add(&listener, &Listener::OnForward);
    s.editor->OnPrepareGenerateDoc.Add(&listener, &Listener::OnPrepare);
    MDocumentationContext context;
    context.depth = 3;
    // This is a global setting, so it is put back before the assertions, and a failing ASSERT
    // cannot leave it changed for later tests.
    std::int32_t const saved = MWindows::EnableDocumentation;
    s.editor->ForwardGenerateDoc(context);
    // The value 2 keeps the editor from descending into its graphs. That is why two calls give the
    // graph a single depth, 3 + 1 = 4, while the listener hears of both.
    MWindows::EnableDocumentation = 2;
    s.editor->ForwardGenerateDoc(context);
    MWindows::EnableDocumentation = saved;
    s.editor->PrepareGenerateDoc();
    ASSERT_EQ(graph.depths.size(), 1u);
    EXPECT_EQ(graph.depths[0], 4);
    EXPECT_EQ(context.depth, 3);
    ASSERT_EQ(listener.contexts.size(), 2u) << "the event fires either way";
    EXPECT_EQ(listener.contexts[1], &context);
    EXPECT_EQ(listener.prepared, 1);
    // Over a content control the template fires the same events.
    MControlWithForwardGenerateDocCallback<MControlContent> button(*s.rig.Window, MStringT<60>("B"));
    button.OnForwardGenerateDoc.Add(&listener, &Listener::OnForward);
    button.ForwardGenerateDoc(context);
    EXPECT_EQ(listener.contexts.size(), 3u);
    // The result is true when the ID was already there. Upper and lower case count as the same, so
    // "B" finds "b". The list is kept sorted, which puts "a" first although it was added second.
    EXPECT_FALSE(context.AddWindowID(MStringT<60>("b")));
    EXPECT_FALSE(context.AddWindowID(MStringT<60>("a")));
    EXPECT_TRUE(context.AddWindowID(MStringT<60>("B")));
    EXPECT_EQ(context.windowIDs[0], MStringT<60>("a"));
}

TEST(GraphEditor, GraphsOutsideInputSeeNoEventsAndTheFirstAnswerWins)
{
    Scene s;
    Recording hidden, locked, first, second;
    hidden.Set(MGraph::Visible, false);
    locked.Set(MGraph::Editable, false);
    first.answer = 7;
    first.cursor = MStdCursor::Pen;
    for (Recording* g : {&hidden, &locked, &first, &second})
        s.editor->AddGraph(*g, 0);
    // The event is offered in the order the graphs were added. The hidden and the locked graph are
    // passed over, and the 7 from the first remaining graph becomes the editor's answer and ends
    // the offering before the second one.
    EXPECT_EQ(s.Send(Ev::LeftPress, s.At(0.5, 0.5)), 7);
    EXPECT_TRUE(hidden.events.empty());
    EXPECT_TRUE(locked.events.empty());
    EXPECT_EQ(first.events.size(), 1u);
    EXPECT_TRUE(second.events.empty());
    EXPECT_EQ(s.editor->GetCursor(V(60, 60), nullptr), MStdCursor::Pen);
    Recording unseen;
    MGraphEditor fresh(*s.rig.Window, MStringT<60>("Fresh"));
    fresh.AddGraph(unseen, 0);
    Ev e;
    e.type = Ev::LeftPress;
    fresh.Event(e);
    EXPECT_TRUE(unseen.events.empty()) << "an empty field offers nothing";
}

TEST(GraphEditor, AltHeldShowsTheZoomCursors)
{
    struct Case
    {
        int buttons;
        std::uint32_t zoomers;
        int cursor;
    };
    constexpr std::uint32_t X = MGraphEditor::ZoomerXOn, Y = MGraphEditor::ZoomerYOn;
    // Of the combinations tried, the cross appears only when both zoomers are on, since a
    // rectangle changes both axes. The move cursor also appears with the Y zoomer alone.
    Case const cases[] = {{0x20, X | Y, MStdCursor::Cross},
                          {0x30, X | Y, MStdCursor::Move},
                          {0x30, Y, MStdCursor::Move},
                          {0x20, X, 0},
                          {0x60, X | Y, 0},
                          {0x20, Y, 0}};
    for (Case const& c : cases)
    {
        Scene s;
        s.editor->flags = (s.editor->flags & ~(X | Y)) | c.zoomers;
        // No event is sent in this test: with no drag running, GetCursor depends on the button
        // state that the system reports at that moment.
        s.rig.gui.system.buttons = c.buttons;
        V const inside = s.At(0.5, 0.5) - s.editor->WindowPosition;
        EXPECT_EQ(s.editor->GetCursor(inside, nullptr), c.cursor) << c.buttons << " " << c.zoomers;
    }
}

TEST(Graph, ColourValueScalesTheAlphaAndNeverReachesZero)
{
    MControlTestRig rig;
    rig.gui.style.ColorAnswer = [](MStdColor::Enum, MControl*, MControlState::Set)
    {
        return MColor(10, 20, 30, 255);
    };
    MGraphEditor editor(*rig.Window, MStringT<60>("E"));
    struct Case
    {
        float opacity;
        MColor own;
        MColor expected;
    };
    // An own colour with alpha 0 means that none is set, so the standard colour is used. The
    // opacity then scales the alpha and the fraction is cut off: 0.9 * 255 = 229.5 gives 229. A
    // result of 0 is raised to 1, for standard and own colours alike.
    Case const cases[] = {{0.9f, MColor(255, 255, 255, 0), MColor(10, 20, 30, 229)},
                          {0.0f, MColor(255, 255, 255, 0), MColor(10, 20, 30, 1)},
                          {1.0f, MColor(200, 100, 50, 128), MColor(200, 100, 50, 128)},
                          {0.0f, MColor(200, 100, 50, 128), MColor(200, 100, 50, 1)}};
    for (Case const& c : cases)
    {
        MGraph graph;
        EXPECT_EQ(graph.flags, 0x73);
        EXPECT_EQ(graph.stdColor, MStdColor::Shape);
        graph.opacity = c.opacity;
        graph.color = c.own;
        EXPECT_EQ(graph.GetColorValue(editor, rig.Drawer).GetWord(), c.expected.GetWord()) << c.opacity;
    }
}

TEST(Graph, WithoutFollowZoomXTheGraphSpansItsWholeXRange)
{
    Scene s;
    Recording graph;
    graph.maxX = 100;
    graph.Set(MGraph::FollowZoomX, false);
    s.editor->AddGraph(graph, 1);
    s.Send(Ev::Wheel, s.At(0.5, 0.5), 0, 120);
    // X ignores the view of 0.1 to 0.9: 100 pixel steps over the whole range of 100 give a scale
    // of 1 with no offset. Y follows it, so its scale is -100 / 0.8 = -125, negative because rows
    // grow downwards, and its offset is minus the view's minimum.
    EXPECT_DOUBLE_EQ(graph.scaleX, 1.0);
    EXPECT_DOUBLE_EQ(graph.offsetX, 0.0);
    EXPECT_NEAR(graph.scaleY, -100 / 0.8, 1e-9) << "Y still follows";
    EXPECT_NEAR(graph.offsetY, -0.1, 1e-12);
}

TEST(Graph, AOnePixelFieldAndAnEmptyRangeGiveFiniteMappings)
{
    Scene s(1, 1);
    Recording graph;
    graph.maxX = 0; // no width
    s.editor->AddGraph(graph, 1);
    EXPECT_EQ(s.editor->field.x1, s.editor->field.x2);
    // With a single column x2 - x1 is 0 and cannot be divided by, so every position, even one
    // seven pixels further on, gives the view's minimum.
    EXPECT_EQ(s.editor->FractionX(s.editor->field.x1 + 7), 0.0) << "the view minimum";
    for (double v : {graph.scaleX, graph.invScaleX, graph.scaleY, graph.invScaleY, graph.invRangeX})
        EXPECT_TRUE(std::isfinite(v)) << v;
    // Where the scale has no usable inverse, 0 takes the place of infinity, so later products stay
    // finite.
    EXPECT_EQ(graph.invScaleX, 0.0);
    s.Send(Ev::Wheel, s.At(0.5, 0.5), 0, 120);
    // The mouse counts as being at fraction 0, so the zoom keeps 0 fixed and takes the whole 0.2
    // from the upper end.
    s.ExpectView(0, 0.8, 0, 0.8, "zooms about the view minimum");
}

TEST(GraphLifecycle, TheEditorGoingFirstLeavesItsGraphsWithoutEditor)
{
    // The graphs are declared outside the block so that they outlive the editor. Its destructor
    // has to clear their back pointers, or their own destructors would later reach for an editor
    // that is gone.
    Recording a, b;
    {
        Scene s;
        s.editor->AddGraph(a, 0);
        s.editor->AddGraph(b, 0);
    }
    EXPECT_EQ(a.editor, nullptr);
    EXPECT_EQ(b.editor, nullptr);
    EXPECT_EQ(a.overlayPainter, nullptr);
}

TEST(GraphLifecycle, AGraphGoingFirstLeavesTheListAndItsPainter)
{
    std::int32_t const saved = MWindows::EnableGPU;
    MWindows::EnableGPU = 0;
    Scene s;
    Recording keep;
    auto layered = std::make_unique<Recording>();
    // The flag is set before the graph is added and laid out. The test expects its painter after
    // the layout, as a child control of the editor that covers the overlay area.
    layered->Set(MGraph::OwnLayer, true);
    s.editor->AddGraph(*layered, 0);
    s.editor->AddGraph(keep, 0);
    s.rig.Window->InitializeAllControls();
    ASSERT_NE(layered->overlayPainter, nullptr);
    MGraph::MOverlayPainter* const painter = layered->overlayPainter;
    EXPECT_TRUE(painter->Has(MControl::ControlFlag::OverlayControl));
    EXPECT_EQ(painter->ControlType, 1) << "nobackground";
    EXPECT_EQ(painter->Position, V(s.editor->overlayArea.x1, s.editor->overlayArea.y1));
    EXPECT_EQ(painter->Size.x, s.editor->overlayArea.x2 - s.editor->overlayArea.x1 + 1);
    int const children = s.editor->SubControls.GetCount();
    s.rig.Paint();
    // The editor has to leave out a graph that owns a layer when it paints its graphs, otherwise
    // this count would be 2.
    EXPECT_EQ(layered->painted, 1) << "by its painter only";
    EXPECT_EQ(keep.painted, 1);
    layered.reset();
    // The painter goes with its graph and leaves the editor's children. The graph also leaves the
    // list, whose capacity shrinks to 1, and the remaining graph still receives events.
    EXPECT_EQ(s.editor->SubControls.GetCount(), children - 1);
    ASSERT_EQ(s.editor->graphs.GetCount(), 1);
    EXPECT_EQ(s.editor->graphs[0], &keep);
    EXPECT_EQ(s.editor->graphs.GetCapacity(), 1);
    s.Send(Ev::LeftPress, s.At(0.5, 0.5));
    EXPECT_EQ(keep.events.size(), 1u);
    MWindows::EnableGPU = saved;
}

TEST(GraphLifecycle, GraphsDestroyedOrAddedFromTheirOwnHandlersAreNotTouchedAgain)
{
    Scene s;
    // Allocated with new because its own handler deletes it. That works only because
    // Recording::Event reads its answer before it calls the handler and touches no member
    // afterwards.
    auto* self = new Recording;
    Recording later, added, last;
    Recording* victim = new Recording;
    self->onEvent = [&]
    {
        delete self;
    };
    s.editor->AddGraph(*self, 0);
    later.onEvent = [&]
    {
        delete victim;
        victim = nullptr;
        s.editor->AddGraph(added, 0);
    };
    s.editor->AddGraph(later, 0);
    s.editor->AddGraph(*victim, 0);
    s.editor->AddGraph(last, 0);
    // The list starts as self, later, victim, last. When self goes, later moves up into its place
    // and must still come next. It then deletes victim and appends added, so the event goes on to
    // last and added. All of them answer 0, which keeps the event travelling, and three graphs
    // remain.
    s.Send(Ev::LeftPress, s.At(0.5, 0.5));
    EXPECT_EQ(later.events.size(), 1u) << "the next graph after the one that went";
    EXPECT_EQ(last.events.size(), 1u);
    EXPECT_EQ(added.events.size(), 1u) << "a graph added on the way is offered too";
    ASSERT_EQ(s.editor->graphs.GetCount(), 3);
    EXPECT_EQ(s.editor->graphs.GetCapacity(), 4);
}

TEST(ZoomState, BindsTheViewAndTheLocksOfAnEditor)
{
    Scene s;
    MZoomState state;
    // The values are set before the state is bound, and SetZoomState takes the view and the locks
    // from them: a page of 0.5 - 0.25 = 0.25 for X and a locked Y.
    state.MinX = 0.25;
    state.MaxX = 0.5;
    state.LY = 1;
    s.editor->SetZoomState(state);
    EXPECT_EQ(s.editor->viewMinX, 0.25);
    EXPECT_NEAR(s.editor->zoomerX->PageSize, 0.25, 1e-12);
    EXPECT_TRUE(s.editor->zoomerY->IsLocked());
    s.Send(Ev::Wheel, s.At(0.5, 0.5), 0, -120);
    // One step out widens X from 0.25 to 0.25 / 0.8 = 0.3125. The test reads this from its own
    // state object, which shows that the editor writes through to it. The state therefore has to
    // stay alive for as long as the editor uses it.
    EXPECT_NEAR(state.MaxX - state.MinX, 0.3125, 1e-12) << "the view lives in the state";
    EXPECT_EQ(state.MaxY, 1) << "locked";
}
} // namespace MGraphEditorTest
