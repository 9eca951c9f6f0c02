// The pull-point graph on the headless rig with a point kind of its own
// (a width and a dynamic depth): the marker distances of the option bits,
// hit tests, and tables of gestures (press, moves, release, double click,
// wheel, right click, modifiers) against the points, the selection, the
// raised events and the lock.
#include "graphs/MPullPointGraph.h"

#include "DriftBuildPaths.h"
#include "containers/MList.h"
#include "core/MControl.h"
#include "events/MEvent.h"
#include "events/MSystemEventParams.h"
#include "graphs/MGraphEditor.h"
#include "support/gui/MControlTestRig.h"
#include "threads/MLock.h"
#include "threads/MSynchronizer.h"
#include "xml/MXmlItem.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <sstream>
#include <string>
#include <memory>
#include <vector>

namespace MPullPointGraphTest
{
using Ev = MSystemEventParams;
using V = MVector2DT<int>;
using S = MPullPointGraphShared;

V operator+(V a, V b)
{
    return {a.x + b.x, a.y + b.y};
}
V operator-(V a, V b)
{
    return {a.x - b.x, a.y - b.y};
}

// Counts what is held: edits must hold it exclusively, events come after.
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

struct Point
{
    bool selected = false;
    double X = 0, Y = 0;
    char Enabled = 1;
    double width = 0.5;
    double depth = 0;
    bool hasWidth = true;
};

struct List
{
    int GetCount() const { return int(items.size()); }
    Point& operator[](int i) { return items[std::size_t(i)]; }
    void ClampAll()
    {
        for (Point& p : items)
        {
            p.X = std::clamp(p.X, minX, maxX);
            p.Y = std::clamp(p.Y, minY, maxY);
        }
    }
    void Store(MXmlStore&) {}
    std::vector<Point> items;
    double minX = 0, maxX = 100, minY = -50, maxY = 50;
};

class Graph : public MPullPointGraph<List>
{
public:
    Graph()
    {
        pointFlags = 0x7b7f; // one-sided depth markers, two-sided width markers
        OnChange.Add(this, &Graph::Changed);
        OnEnable.Add(this, &Graph::Enabled);
        OnSelect.Add(this, &Graph::Selected);
    }
    bool HasWidth(Point const& p) const override { return p.hasWidth; }
    double GetWidth(Point const& p) const override { return p.width; }
    void SetWidth(Point& p, double w) override
    {
        EXPECT_GT(synchronizer.exclusive, 0);
        p.width = w;
    }
    bool HasHeight(Point const&) const override { return true; }
    double GetDepth(Point const& p) const override { return p.depth; }
    void SetDepth(Point& p, double d) override { p.depth = d; }
    void ResetPoint(Point& p) override { p.width = 0.25; }

    void Changed(MOnItemParams<int>& p)
    {
        // Raised only after the lock is released.
        EXPECT_EQ(synchronizer.exclusive, 0);
        changed.push_back(p.Item);
    }
    void Enabled(MOnItemParams<int>& p) { enabled.push_back(p.Item); }
    void Selected(MOnItemParams<int>& p) { selected.push_back(p.Item); }

    Recorder synchronizer;
    std::vector<int> changed, enabled, selected;
};

// An editor whose field maps X 0..100 onto 101 pixels and Y -50..50 onto
// 101 pixels (one unit a pixel), with three points.
struct Scene
{
    Scene() : rig(V{400, 400})
    {
        editor = new MGraphEditor(*rig.Window, MStringT<60>("Graph"));
        editor->Set(MControl::ControlFlag::AutoSize, false);
        editor->MakePlain();
        editor->Position = {10, 10};
        editor->Size = {200, 200};
        rig.Initialize();
        editor->Size.x += 101 - (editor->field.x2 - editor->field.x1 + 1);
        editor->Size.y += 101 - (editor->field.y2 - editor->field.y1 + 1);
        rig.Window->InitializeAllControls();
        list.items = {Point{false, 20, 0, 1, 0.5, 0, true}, Point{false, 60, 20, 1, 0.5, 0, true},
                      Point{false, 80, -20, 0, 0.5, 0, true}};
        graph.points = &list;
        graph.lock = &graph.synchronizer;
        graph.currentBandTarget = &listened;
        graph.bandListenTarget = &listening;
        editor->AddGraph(graph, 0);
        graph.Zoomed(*editor);
    }
    // Editor pixels of a value.
    V At(double x, double y) const { return {int(std::lround(graph.PixelX(x))), int(std::lround(graph.PixelY(y)))}; }
    int Send(Ev::Type type, V pos, std::uint8_t flags = 0, int wheel = 0, int contact = 0)
    {
        Ev e;
        e.type = type;
        e.pos = pos;
        e.flags = flags;
        e.wheel = wheel;
        e.contact = contact;
        return graph.Event(*editor, e);
    }
    MControlTestRig rig;
    MGraphEditor* editor = nullptr;
    List list;
    Graph graph;
    int listened = -1;
    char listening = 0;
};

TEST(MPullPointGraphTest, MarkerDistancesFollowTheOptionBits)
{
    S::Sizes const s{18, 58, 3, 6, 8};
    // Two-sided (0x08), one-sided with both markers (0xb8), one-sided with
    // the left marker alone (0x98: the plain distance).
    struct Case
    {
        double w;
        std::uint16_t options;
        int left, right;
    } const cases[] = {
        {0.0, 0x08, 18, 18}, {1.0, 0x08, 58, 58}, {0.5, 0x08, 38, 38}, {0.5005, 0xb8, 18, 18},
        {0.6, 0xb8, 0, 26},  {0.25, 0xb8, 38, 0}, {0.6, 0x98, 42, 0},
    };
    for (Case const& c : cases)
    {
        int l = 0, r = 0;
        S::WidthMarkers(c.w, c.options, s, l, r);
        EXPECT_EQ(l, c.left) << c.w << " " << c.options;
        EXPECT_EQ(r, c.right) << c.w << " " << c.options;
    }
    struct HCase
    {
        double depth;
        int upper, lower;
    } const heights[] = {{12, 38, 0}, {-12, 0, 38}, {0.04, 18, 18}, {-0.04, 18, 18}, {24, 58, 0}, {-24, 0, 58}};
    for (HCase const& c : heights)
    {
        int u = 0, l = 0;
        S::HeightMarkers(c.depth / 48.0, 0x47, s, u, l);
        EXPECT_EQ(u, c.upper) << c.depth;
        EXPECT_EQ(l, c.lower) << c.depth;
    }
}

TEST(MPullPointGraphTest, WheelStepsAndBandColours)
{
    int const deltas[][2] = {{60, 1}, {-119, -1}, {360, 3}, {120, 1}, {240, 2}, {-130, -1}, {0, 0}};
    for (auto const& d : deltas)
    {
        EXPECT_EQ(S::WheelSteps(d[0]), d[1]) << d[0];
    }
    // Brightness brought to the reference, alpha from P 230 and a graph
    // alpha 255: ((231 * 255) >> 8) = 230, (230 * 256) >> 8 = 230.
    MColor const c = S::BandColor(MColor(0, 60, 120, 255), MColor(1, 2, 3, 255), 255, 200, 230, 255);
    EXPECT_EQ(c.R, 0);
    EXPECT_EQ(c.G, 100);
    EXPECT_EQ(c.B, 200);
    EXPECT_EQ(c.A, 230);
    // A disabled band: E = (255 * 51) >> 8 = 50, ((231 * 50) >> 8) = 45.
    EXPECT_EQ(S::BandColor(MColor(0, 0, 0, 255), MColor(), 255, 80, 230, (255 * 51) >> 8).A, 45);
}

TEST(MPullPointGraphTest, HitTestsPreferTheFirstEnabledBand)
{
    Scene s;
    s.list.items[2] = Point{false, 20, 0, 0, 0.5, 0, true}; // a disabled twin of band 0
    EXPECT_EQ(s.graph.PointAtPos(*s.editor, s.At(20, 0).x, s.At(20, 0).y), 0);
    s.list.items[0].Enabled = 0;
    EXPECT_EQ(s.graph.PointAtPos(*s.editor, s.At(20, 0).x, s.At(20, 0).y), 2);
    s.list.items[0].Enabled = 1;
    // The hit radius is 3/2 of the point radius, the width reach r50.
    int const r = s.graph.pointRadius, tolerance = 3 * r / 2;
    V const p = s.At(60, 20);
    EXPECT_EQ(s.graph.PointAtPos(*s.editor, p.x + tolerance, p.y), 1);
    EXPECT_EQ(s.graph.PointAtPos(*s.editor, p.x + tolerance + 1, p.y), -1);
    S::Sizes const sizes = s.graph.GetSizes(*s.editor);
    EXPECT_EQ(s.graph.PointWidthAtPos(*s.editor, 0, p.x - sizes.r50, p.y, 1), 1);
    EXPECT_TRUE(s.graph.dragStates[0].mirrored);
    EXPECT_EQ(s.graph.PointWidthAtPos(*s.editor, 0, p.x + sizes.r50 + 1, p.y, 1), -1);
    s.list.items[1].hasWidth = false;
    EXPECT_EQ(s.graph.PointWidthAtPos(*s.editor, 0, p.x + 20, p.y, 1), -1);
}

TEST(MPullPointGraphTest, GesturesEditPointsSelectionAndEvents)
{
    Scene s;
    // Press band 1 and drag it by (+5, +3) pixels: X + 5, Y - 3 units.
    EXPECT_EQ(s.Send(Ev::LeftPress, s.At(60, 20)), 1);
    EXPECT_EQ(s.listened, 1);
    EXPECT_TRUE(s.list.items[1].selected);
    EXPECT_EQ(s.graph.selected, std::vector<int>{1});
    EXPECT_EQ(s.Send(Ev::MouseMove, s.At(60, 20) + V{5, 3}), 1);
    EXPECT_NEAR(s.list.items[1].X, 65, 1e-9);
    EXPECT_NEAR(s.list.items[1].Y, 17, 1e-9);
    // Shift keeps X, Alt keeps Y, Ctrl moves in 0.0005 steps of the range.
    V last = s.At(60, 20) + V{5, 3};
    s.Send(Ev::MouseMove, last = last + V{4, 4}, S::Shift);
    EXPECT_NEAR(s.list.items[1].X, 65, 1e-9);
    EXPECT_NEAR(s.list.items[1].Y, 13, 1e-9);
    s.Send(Ev::MouseMove, last = last + V{4, -2}, S::Command | S::Alt);
    EXPECT_NEAR(s.list.items[1].X, 65 + 100 * 4 * 0.0005, 1e-9);
    EXPECT_NEAR(s.list.items[1].Y, 13, 1e-9);
    // Alt+Shift: X follows the pointer, moving up narrows.
    s.Send(Ev::MouseMove, last = V{s.At(30, 13).x, last.y - 10}, S::Alt | S::Shift);
    EXPECT_NEAR(s.list.items[1].X, 30, 1e-9);
    EXPECT_NEAR(s.list.items[1].width, 0.5 - 10 * 0.005, 1e-9);
    EXPECT_EQ(s.listening, 1);
    s.graph.changed.clear();
    EXPECT_EQ(s.Send(Ev::LeftRelease, V{0, 0}), 1);
    EXPECT_EQ(s.graph.changed, std::vector<int>{1});
    EXPECT_EQ(s.listened, -1);
    EXPECT_EQ(s.listening, 0);

    // Shift adds band 0; dragging band 0 past the left end moves band 1 by
    // the same amount until band 0 stops.
    s.Send(Ev::LeftPress, s.At(20, 0), S::Shift);
    s.Send(Ev::LeftRelease, V{0, 0});
    EXPECT_TRUE(s.list.items[0].selected && s.list.items[1].selected);
    s.Send(Ev::LeftPress, s.At(20, 0));
    EXPECT_TRUE(s.list.items[1].selected); // a selected band keeps the selection
    s.Send(Ev::MouseMove, s.At(20, 0) + V{-30, 0});
    EXPECT_NEAR(s.list.items[0].X, 0, 1e-9);
    EXPECT_NEAR(s.list.items[1].X, 10, 1e-9);
    s.Send(Ev::LeftRelease, V{0, 0});

    // Wheel: 60 is one step of 1/(r50 - r10) on both selected bands.
    S::Sizes const sz = s.graph.GetSizes(*s.editor);
    double const w0 = s.list.items[0].width, w1 = s.list.items[1].width;
    EXPECT_EQ(s.Send(Ev::Wheel, s.At(0, 0), 0, 60), 1);
    EXPECT_NEAR(s.list.items[0].width, w0 + 1.0 / (sz.r50 - sz.r10), 1e-12);
    EXPECT_NEAR(s.list.items[1].width, w1 + 1.0 / (sz.r50 - sz.r10), 1e-12);
    EXPECT_EQ(s.Send(Ev::Wheel, s.At(0, 0), S::Alt, 60), 0);

    // Double click on band 0 disables both selected bands.
    s.graph.enabled.clear();
    EXPECT_EQ(s.Send(Ev::LeftDoubleClick, s.At(0, 0)), 1);
    EXPECT_EQ(s.list.items[0].Enabled, 0);
    EXPECT_EQ(s.list.items[1].Enabled, 0);
    EXPECT_EQ(s.graph.enabled, std::vector<int>{0});
    // Double click on empty space revives the nearest disabled band (band
    // 2 at (80, -20)), reset and at the pointer, and it follows the pointer.
    for (Point& p : s.list.items)
        p.selected = false;
    EXPECT_EQ(s.Send(Ev::LeftDoubleClick, s.At(95, -45)), 1);
    EXPECT_EQ(s.list.items[2].Enabled, 1);
    EXPECT_NEAR(s.list.items[2].X, 95, 1e-9);
    EXPECT_NEAR(s.list.items[2].Y, -45, 1e-9);
    EXPECT_NEAR(s.list.items[2].width, 0.25, 1e-12);
    EXPECT_EQ(s.listened, 2);
    s.Send(Ev::MouseMove, s.At(95, -45) + V{2, 0});
    EXPECT_NEAR(s.list.items[2].X, 97, 1e-9);
    s.Send(Ev::LeftRelease, V{0, 0});
}

TEST(MPullPointGraphTest, RightClicksRubberBandAndPointerSlots)
{
    Scene s;
    S::Sizes const sz = s.graph.GetSizes(*s.editor);
    V const band = s.At(60, 20);
    // Right press and release on the width handle reset the width.
    s.list.items[1].width = 0.1;
    V const handle = band - V{sz.r50 - 2, 0};
    EXPECT_EQ(s.Send(Ev::RightPress, handle), 1);
    EXPECT_EQ(s.Send(Ev::RightRelease, handle), 1);
    EXPECT_DOUBLE_EQ(s.list.items[1].width, 0.8746168546108438);
    // On the height handle (below, bit 2) the depth goes to 0.
    s.list.items[1].depth = 7;
    V const above = band + V{0, sz.r50 - 2};
    EXPECT_EQ(s.Send(Ev::RightPress, above), 1);
    EXPECT_EQ(s.Send(Ev::RightRelease, above), 1);
    EXPECT_DOUBLE_EQ(s.list.items[1].depth, 0.0);
    // A release over another band does nothing; a press outside arms none.
    s.list.items[1].width = 0.1;
    s.Send(Ev::RightPress, handle);
    EXPECT_EQ(s.Send(Ev::RightRelease, s.At(20, 0)), 1);
    EXPECT_DOUBLE_EQ(s.list.items[1].width, 0.1);
    EXPECT_EQ(s.Send(Ev::RightPress, V{-50, -50}), 0);
    EXPECT_EQ(s.Send(Ev::RightRelease, band), 0);

    // Height-handle drag: up raises the depth (one-sided), kept in -24..24.
    EXPECT_EQ(s.graph.PointHeightAtPos(*s.editor, 0, above.x, above.y, 1), 1);
    EXPECT_TRUE(s.graph.dragStates[0].mirrored);
    EXPECT_EQ(s.Send(Ev::LeftPress, above), 1);
    EXPECT_EQ(s.graph.dragStates[0].heightHandle, 1);
    s.Send(Ev::MouseMove, above + V{0, -4});
    EXPECT_NEAR(s.list.items[1].depth, 48 * (0.5 + 4 * 0.005) - 24, 1e-9);
    s.Send(Ev::LeftRelease, V{0, 0});

    // Rubber band without modifiers selects the enabled bands inside.
    EXPECT_EQ(s.Send(Ev::LeftPress, s.At(5, 45)), 0);
    EXPECT_TRUE(s.graph.dragStates[0].selecting);
    s.Send(Ev::MouseMove, s.At(99, -45));
    EXPECT_TRUE(s.list.items[0].selected && s.list.items[1].selected);
    EXPECT_FALSE(s.list.items[2].selected); // disabled
    s.Send(Ev::LeftRelease, V{0, 0});
    EXPECT_EQ(s.Send(Ev::LeftPress, s.At(5, 45), S::Command), 0);
    EXPECT_FALSE(s.graph.dragStates[0].selecting);
    EXPECT_FALSE(s.list.items[0].selected);

    // Pointer 3 drags on its own slot; focus loss clears every slot; a
    // pointer above 15 is ignored.
    EXPECT_EQ(s.Send(Ev::LeftPress, s.At(20, 0), 0, 0, 3), 1);
    EXPECT_EQ(s.graph.dragStates[3].point, 0);
    EXPECT_EQ(s.Send(Ev::FocusLost, V{0, 0}), 0);
    EXPECT_EQ(s.graph.dragStates[3].point, -1);
    EXPECT_EQ(s.Send(Ev::LeftPress, s.At(20, 0), 0, 0, 16), 0);

    // With no band nothing is handled.
    s.list.items.clear();
    EXPECT_EQ(s.Send(Ev::LeftPress, s.At(50, 0)), 0);
    EXPECT_FALSE(s.graph.dragStates[0].selecting);
    EXPECT_EQ(s.Send(Ev::LeftDoubleClick, s.At(50, 0)), 0);
}

// The numpy reference's scenes (pull_point_paint_reference.py): markers at
// their edge values, guide lines, a disabled band, the rubber band and the
// selection ring with its antialiased edge.
struct PaintScene
{
    PaintScene() : rig(V{460, 260})
    {
        rig.Clear = MColor(0, 0, 0, 255);
        rig.gui.style.Metrics[MStyleMetrics::PointGraphAlpha] = 230;
        rig.gui.style.Metrics[MStyleMetrics::PointGraphAxisAlpha] = 25;
        rig.gui.style.ColorAnswer = [](MStdColor::Enum color, MControl*, MControlState::Set)
        {
            return color == MStdColor::Green ? MColor(0, 255, 0, 255) : MColor(200, 180, 160, 255);
        };
        editor = new MGraphEditor(*rig.Window, MStringT<60>("Graph"));
        editor->Set(MControl::ControlFlag::AutoSize, false);
        editor->MakePlain();
        editor->flags &= ~std::uint32_t(MGraphEditor::GridX | MGraphEditor::GridY | MGraphEditor::PositionText |
                                        MGraphEditor::CursorLineX | MGraphEditor::CursorLineY);
        editor->Position = {10, 10};
        editor->Size = {300, 200};
        rig.Initialize();
        editor->Size.x += 401 - (editor->field.x2 - editor->field.x1 + 1);
        editor->Size.y += 201 - (editor->field.y2 - editor->field.y1 + 1);
        rig.Window->InitializeAllControls();
        list.minX = 0;
        list.maxX = 400;
        list.minY = -100;
        list.maxY = 100;
        graph.points = &list;
        graph.pointColors = colors;
        graph.pointColorCount = 4;
        editor->AddGraph(graph, 0);
        graph.Zoomed(*editor);
    }
    MControlTestRig rig;
    MGraphEditor* editor = nullptr;
    List list;
    Graph graph;
    MColor colors[4] = {{0, 60, 120, 255}, {120, 0, 60, 255}, {60, 120, 0, 255}, {30, 30, 90, 255}};
};

TEST(MPullPointGraphTest, PaintingMatchesTheNumpyReference)
{
    std::ifstream file(DRIFT_PULL_POINT_PAINT_REFERENCE);
    ASSERT_TRUE(file.good()) << DRIFT_PULL_POINT_PAINT_REFERENCE;
    std::unique_ptr<PaintScene> scene;
    std::string line;
    int scenes = 0, pixels = 0, edges = 0;
    while (std::getline(file, line))
    {
        std::istringstream in(line);
        std::string word;
        in >> word;
        if (word == "scene")
        {
            std::string name;
            in >> name;
            ++scenes;
            scene.reset();
            scene = std::make_unique<PaintScene>();
            S::Sizes const sz = scene->graph.GetSizes(*scene->editor);
            ASSERT_EQ(sz.r10, 18);
            ASSERT_EQ(sz.r50, 58);
            ASSERT_EQ(sz.t3, 3);
            ASSERT_EQ(sz.t6, 6);
            ASSERT_EQ(sz.pointRadius, 8);
            if (name == "bands")
                scene->list.items = {Point{false, 100, 60, 1, 0.0, 12, true}, Point{false, 300, 20, 1, 1.0, -12, true},
                                     Point{false, 100, -50, 1, 0.5, 0.02, true},
                                     Point{false, 300, -60, 0, 0.5, 0, true}};
            else if (name == "ring")
                scene->list.items = {Point{true, 200, 0, 1, 0.5, 0, true}};
            else
            {
                scene->list.items = {Point{false, 350, -80, 1, 0.5, 0, true}};
                scene->graph.dragStates[0].selecting = true;
                scene->graph.selectionStart = MVector2DT<double>(20, 80);
                scene->graph.selectionEnd = MVector2DT<double>(120, 30);
            }
            scene->rig.Paint();
        }
        else if (word == "pixel")
        {
            ASSERT_NE(scene, nullptr);
            int x = 0, y = 0, r = 0, g = 0, b = 0;
            in >> x >> y >> r >> g >> b;
            MRectT<int> const& f = scene->editor->field;
            V const at = scene->editor->WindowPosition;
            MColor const p = scene->rig.Pixel(at.x + f.x1 + x, at.y + f.y1 + y);
            EXPECT_EQ(MColor(p.R, p.G, p.B, 255).GetWord(),
                      MColor(std::uint8_t(r), std::uint8_t(g), std::uint8_t(b), 255).GetWord())
                << line << " in scene " << scenes;
            ++pixels;
        }
        else if (word == "near")
        {
            ASSERT_NE(scene, nullptr);
            int x = 0, y = 0, r = 0, g = 0, b = 0, tolerance = 0;
            in >> x >> y >> r >> g >> b >> tolerance;
            MRectT<int> const& f = scene->editor->field;
            V const at = scene->editor->WindowPosition;
            MColor const p = scene->rig.Pixel(at.x + f.x1 + x, at.y + f.y1 + y);
            EXPECT_NEAR(p.R, r, tolerance) << line << " in scene " << scenes;
            EXPECT_NEAR(p.G, g, tolerance) << line << " in scene " << scenes;
            EXPECT_NEAR(p.B, b, tolerance) << line << " in scene " << scenes;
            ++edges;
        }
    }
    EXPECT_EQ(scenes, 3);
    EXPECT_GT(edges, 5);
    EXPECT_GT(pixels, 50);
}

TEST(MPullPointGraphTest, HelpHasFourItems)
{
    Scene s;
    MXmlItem item;
    s.graph.GetHelpInfo(item);
    EXPECT_EQ(item.GetSubItemCount(), 4);
}
} // namespace MPullPointGraphTest
