// The graph editor's painting on the headless rig: the even grid of a
// 241-pixel field and the zoom rectangle against their numpy reference
// (graph_paint_reference.py), the contrast colours, snapping after a real
// paint with a renderer and with one that declines, a throwing renderer,
// the cursor text, the text box placement and the diagonals of a range in
// units.
#include "graphs/MGraphEditor.h"

#include "DriftBuildPaths.h"
#include "drawer/MDrawerToMBitmap.h"
#include "graphs/axes/MAxisRenderer.h"
#include "runtime/MException.h"
#include "support/gui/MControlTestRig.h"
#include "support/gui/MTestText.h"
#include "threads/MLock.h"

#include <gtest/gtest.h>

#include <memory>

#include <fstream>
#include <set>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace MGraphEditorPaintTest
{
using V = MVector2DT<int>;
using G = MGraphEditor;

// What the software drawer makes of colour blended over background.
MColor Blend(MColor background, MColor color)
{
    // The expected value comes from the same drawer that paints the editor, so callers test which
    // colour and alpha were chosen and not how a blend is rounded. Corners are inclusive, so {0,
    // 0, 0, 0} covers the bitmap's single pixel. Copy has to come first, to put the background
    // down before the second fill blends over it.
    MBitmap bitmap(V{1, 1});
    MDrawerToMBitmap drawer(&bitmap);
    drawer.FillRectangle({0, 0, 0, 0}, background, MColorOp::Copy);
    drawer.FillRectangle({0, 0, 0, 0}, color, MColorOp::AlphaBlend);
    return MColor(bitmap.Pixels[0], bitmap.Pixels[1], bitmap.Pixels[2], bitmap.Pixels[3]);
}

MColor WithAlpha(MColor c, int a)
{
    c.A = std::uint8_t(a);
    return c;
}

// A graph that counts its paints. With a text set it also asks the editor for a cursor text, and
// with the default null pointer it leaves the editor's text alone.
class Painted : public MGraph
{
public:
    void Paint(MGraphEditor& editor, MDrawer& drawer) override
    {
        ++count;
        if (text != nullptr)
        {
            MStringT<60> t(text);
            editor.PaintCursorText(drawer, t, MColor(1, 2, 3, 255));
        }
    }
    int count = 0;
    char const* text = nullptr;
};

// An editor whose field is fieldW x fieldH, on opaque black, shape colour
// as given, the base style's grid metrics.
struct Scene
{
    Scene(int fieldW, int fieldH, std::uint32_t flags, MColor shape) : rig(V{400, 320})
    {
        rig.Clear = MColor(0, 0, 0, 255);
        rig.gui.style.Metrics[MStyleMetrics::GraphGridAlpha] = 70;
        rig.gui.style.Metrics[MStyleMetrics::GraphGridSmallAlpha] = 35;
        rig.gui.style.Metrics[MStyleMetrics::GraphUnitsAlpha] = 140;
        rig.gui.style.ColorAnswer = [shape](MStdColor::Enum color, MControl*, MControlState::Set)
        {
            // Every standard colour except Blue resolves to the shape colour, so a test can derive
            // its expected pixels from the one colour it passed in.
            return color == MStdColor::Blue ? MColor(0, 0, 255, 255) : shape;
        };
        editor = new G(*rig.Window, MStringT<60>("Graph"));
        editor->Set(MControl::ControlFlag::AutoSize, false);
        editor->flags = flags;
        // At the window's corner the editor's field coordinates are also the rig's pixel
        // coordinates, which is why the tests pass field.x1 + n straight to Pixel.
        editor->Position = {0, 0};
        editor->Size = {300, 300};
        rig.Initialize();
        // The first layout only serves to measure the field. A field that came out 290 wide with
        // 241 wanted changes the size by 241 - 290 = -49. The + 1 is there because x2 is the last
        // column inside the field. The second layout then applies the corrected size.
        editor->Size.x += fieldW - (editor->field.x2 - editor->field.x1 + 1);
        editor->Size.y += fieldH - (editor->field.y2 - editor->field.y1 + 1);
        rig.Window->InitializeAllControls();
    }
    MControlTestRig rig;
    G* editor = nullptr;
};

TEST(GraphEditorPaint, ContrastColours)
{
    struct Case
    {
        MColor in, out;
    };
    // A dark colour is scaled until its largest component is 255, with fractions cut off: 100, 50,
    // 0 times 2.55 gives 255, 127, 0, and 64 * 255 / 127 = 128.5 gives 128. Black has nothing to
    // scale and becomes white, a bright colour becomes black, and the alpha passes through
    // unchanged.
    Case const cases[] = {{{200, 100, 50, 9}, {0, 0, 0, 9}},
                          {{100, 50, 0, 255}, {255, 127, 0, 255}},
                          {{0, 0, 0, 255}, {255, 255, 255, 255}},
                          {{127, 1, 64, 3}, {255, 2, 128, 3}}};
    for (Case const& c : cases)
        EXPECT_EQ(G::Contrast(c.in).GetWord(), c.out.GetWord()) << c.in.GetWord();
}

// The numpy reference's scenes: the grid for three shape colours and the
// zoom rectangle, every listed pixel relative to the field's corner.
TEST(GraphEditorPaint, TheGridAndZoomRectangleMatchTheNumpyReference)
{
    // Each line of the reference begins with a word: "shape" or "rectangle" starts a new scene,
    // and "pixel" gives a position and a colour to check in the scene started last.
    std::ifstream file(DRIFT_GRAPH_PAINT_REFERENCE);
    ASSERT_TRUE(file.good()) << DRIFT_GRAPH_PAINT_REFERENCE;
    std::unique_ptr<Scene> scene;
    std::string line;
    int scenes = 0, pixels = 0;
    while (std::getline(file, line))
    {
        std::istringstream in(line);
        std::string word;
        in >> word;
        if (word == "shape" || word == "rectangle")
        {
            int a = 0, b = 0, c = 0, d = 0;
            in >> a >> b >> c >> d;
            ++scenes;
            // make_unique would finish the new Scene before the assignment dropped the old one, so
            // without this reset two rigs would exist side by side.
            scene.reset(); // one GUI module at a time
            if (word == "shape")
                scene = std::make_unique<Scene>(241, 121, G::GridX | G::GridY | G::FieldEdges,
                                                MColor(std::uint8_t(a), std::uint8_t(b), std::uint8_t(c), 255));
            else
            {
                scene = std::make_unique<Scene>(101, 101, G::ZoomerXOn | G::ZoomerYOn, MColor(255, 255, 255, 255));
                scene->editor->SetFlag(G::ZoomRectDrag, true);
                // The drag runs to the right and downwards, so X grows from 0.2 to 0.6 while Y
                // falls from 0.7 to 0.3. These fractions must agree with the rectangle the
                // reference file was computed for.
                scene->editor->dragStartX = 0.2;
                scene->editor->dragStartY = 0.7;
                scene->editor->dragEndX = 0.6;
                scene->editor->dragEndY = 0.3;
            }
            scene->rig.Paint();
            EXPECT_EQ(scene->editor->snapX.GetCount(), 0) << "the even grid feeds no snapping";
        }
        else if (word == "pixel")
        {
            // A pixel line ahead of any scene line would dereference a null scene, so the test
            // stops here instead.
            ASSERT_NE(scene, nullptr);
            int x = 0, y = 0, r = 0, g = 0, b = 0;
            in >> x >> y >> r >> g >> b;
            MRectT<int> const& f = scene->editor->field;
            MColor const p = scene->rig.Pixel(f.x1 + x, f.y1 + y);
            // Both sides get alpha 255, so the comparison covers red, green and blue only.
            EXPECT_EQ(MColor(p.R, p.G, p.B, 255).GetWord(),
                      MColor(std::uint8_t(r), std::uint8_t(g), std::uint8_t(b), 255).GetWord())
                << line << " in scene " << scenes;
            ++pixels;
        }
    }
    // Three shapes and one rectangle make four scenes. Without these two counts an empty or
    // shortened reference would pass, because no pixel would have been compared.
    EXPECT_EQ(scenes, 4);
    EXPECT_GT(pixels, 700);
}

// A renderer whose answer is fixed.
class Declining : public MAxisRenderer
{
public:
    bool Process(MDrawer&, MRectT<int> const&, MOrientation::Enum, Result&, Params&, double, double,
                 MStdFont::Enum) override
    {
        // Counted before the throw, so calls also includes the attempts that end in an exception.
        ++calls;
        if (throws)
            throw std::runtime_error("broken");
        return false;
    }
    int calls = 0;
    bool throws = false;
};

TEST(GraphEditorPaint, SnappingFollowsTheGridOfTheLastPaint)
{
    Scene s(201, 101, G::GridX | G::FieldEdges, MColor(100, 50, 0, 255));
    MAxisRendererList axis;
    for (double v : {0.0, 0.5, 1.0})
        axis.Add(v, MContent());
    s.editor->xAxis = &axis;
    s.rig.Paint();
    // No label sizes: 0.5 is a major line; FieldEdges leaves out the ends;
    // three subdivisions between each pair.
    ASSERT_EQ(s.editor->snapX.GetCount(), 7);
    // The seven lines lie at multiples of 0.125 from 0.125 to 0.875. 0.3 is 0.05 away from 0.25
    // and 0.075 away from 0.375. The first snap also adds the ends 0 and 1 to the list, which is
    // why 0.97 can reach 1 below.
    EXPECT_EQ(s.editor->SnapToGridX(0.3), 0.25);
    EXPECT_EQ(s.editor->snapX.GetCount(), 9) << "completed with 0 and 1";
    EXPECT_EQ(s.editor->SnapToGridX(0.97), 1);
    MRectT<int> const f = s.editor->field;
    MColor const black(0, 0, 0, 255);
    // A field of 201 pixels has 200 steps, so 0.5 falls on column 100 and 0.125 on column 25. Grid
    // lines use the contrast of the shape colour, (255, 127, 0), with alpha 70 for major lines and
    // 35 for subdivisions. The field edge uses the shape colour itself with alpha 140.
    EXPECT_EQ(s.rig.Pixel(f.x1 + 100, f.y1 + 3).GetWord(), Blend(black, MColor(255, 127, 0, 70)).GetWord())
        << "the major line at 0.5";
    EXPECT_EQ(s.rig.Pixel(f.x1 + 25, f.y1 + 3).GetWord(), Blend(black, MColor(255, 127, 0, 35)).GetWord())
        << "a subdivision at 0.125";
    EXPECT_EQ(s.rig.Pixel(f.x1, f.y1 + 3).GetWord(), Blend(black, MColor(100, 50, 0, 140)).GetWord())
        << "the field edge, no grid line at the first label";

    Declining declining;
    s.editor->xAxis = &declining;
    s.rig.Paint();
    EXPECT_EQ(declining.calls, 1);
    // A paint whose renderer declines must also drop the lines of the paint before it. With no
    // lines at all a value comes back as it is, so 0.3 stays 0.3 and is not pulled to 0 or 1.
    EXPECT_EQ(s.editor->snapX.GetCount(), 0);
    EXPECT_EQ(s.editor->SnapToGridX(0.3), 0.3);
}

// The observer is a plain function and cannot capture the test's vector, so it finds it through
// this pointer. While the pointer is null, reports are ignored.
std::vector<std::string>* Reports = nullptr;
void Observe(MStringT<60> const& text)
{
    if (Reports != nullptr)
        Reports->push_back(MTestText::Str(text));
}

TEST(GraphEditorPaint, AThrowingRendererIsReportedAndTheGraphsStillPaint)
{
    Scene s(101, 101, G::DiagonalUp, MColor(100, 50, 0, 255));
    Declining broken;
    broken.throws = true;
    s.editor->yAxis = &broken;
    Painted graph;
    s.editor->AddGraph(graph, 0);
    MLock synchronizer;
    s.editor->paintSynchronizer = &synchronizer;
    std::vector<std::string> reports;
    Reports = &reports;
    MFatalExceptionObserver const previous = MSetFatalExceptionObserver(&Observe);
    s.rig.Paint();
    // The observer and the pointer are put back before the first assertion, because a failing
    // ASSERT returns from the test and would leave Reports pointing at a destroyed vector.
    MSetFatalExceptionObserver(previous);
    Reports = nullptr;
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0], "SYSTEM EXCEPTION! MGraphEditor::Paint axes");
    EXPECT_EQ(graph.count, 1);
    bool taken = false;
    std::thread other(
        [&]
        {
            try
            {
                // The lock is tried from a second thread, since one that admits its owner again
                // would prove nothing on the painting thread. A refusal arrives as MException and
                // leaves taken false; if it escaped the thread function, the whole process would
                // end. The join makes it sound to read taken afterwards.
                MLockerT<1> held(synchronizer, false);
                taken = true;
            }
            catch (MException const&)
            {
            }
        });
    other.join();
    EXPECT_TRUE(taken) << "the synchronizer is free again";
    // The diagonal is skipped: the field's middle stays black.
    MRectT<int> const f = s.editor->field;
    EXPECT_EQ(s.rig.Pixel(f.x1 + 50, f.y2 - 50).GetWord(), MColor(0, 0, 0, 255).GetWord());
    EXPECT_EQ(broken.calls, 1) << "the X and second Y axes are not reached";
}

TEST(GraphEditorPaint, TheDiagonalJoinsTheEndsOfARangeInUnits)
{
    Scene s(101, 101, G::DiagonalUp, MColor(100, 50, 0, 255));
    s.editor->rangeMaxX = 100;
    s.editor->rangeMinY = -50;
    s.editor->rangeMaxY = 50;
    s.rig.Paint();
    MRectT<int> const f = s.editor->field;
    // The line joins the corners of the ranges, not the points where x equals y. With X from 0 to
    // 100 and Y from -50 to 50, x = 10 belongs to y = -40, ten rows above the bottom. A line of
    // equal units would pass x = 10 at y = 10, sixty rows up, which is the pixel that has to stay
    // black.
    EXPECT_NE(s.rig.Pixel(f.x1 + 50, f.y2 - 50).GetWord(), MColor(0, 0, 0, 255).GetWord());
    EXPECT_NE(s.rig.Pixel(f.x1 + 10, f.y2 - 10).GetWord(), MColor(0, 0, 0, 255).GetWord());
    EXPECT_EQ(s.rig.Pixel(f.x1 + 10, f.y2 - 60).GetWord(), MColor(0, 0, 0, 255).GetWord());
}

TEST(GraphEditorPaint, TheLastCursorTextWinsAndIsClearedByTheNextPaint)
{
    Scene s(201, 101, 0, MColor(255, 255, 255, 255));
    ASSERT_TRUE(s.rig.LoadFonts());
    Painted first, second;
    first.text = "first";
    second.text = "second";
    s.editor->AddGraph(first, 0);
    s.editor->AddGraph(second, 0);
    s.rig.Paint();
    // Painted from the last graph to the first: the first one's call wins.
    EXPECT_EQ(MTestText::Str(s.editor->cursorText), "first");
    // With both texts null no graph asks for a cursor text, so an empty one shows that the editor
    // clears it with each paint and does not carry the last one over.
    first.text = second.text = nullptr;
    s.rig.Paint();
    EXPECT_TRUE(s.editor->cursorText.IsEmpty());

    // Alpha 0 stands for a colour not yet chosen. The call replaces it with the contrast of the
    // shape colour and stores the result in the argument, so a variable is needed here.
    MColor unset(0, 0, 0, 0);
    MStringT<60> text("x");
    s.editor->PaintCursorTextImmediately(s.rig.Drawer, text, unset, V(20, 20));
    EXPECT_EQ(unset.GetWord(), MColor(0, 0, 0, 255).GetWord()) << "the contrast of white, written back";
}

TEST(GraphEditorPaint, BoxesStayInTheFieldFlippingAtTheRightAndBottom)
{
    Scene s(241, 201, 0, MColor(255, 255, 255, 255));
    MRectT<int> const f = s.editor->field;
    struct Case
    {
        V point, size;
        char shift;
        MRectT<int> expected;
    };
    // With shift 1 the box starts 20 pixels beyond the point: 10 + 20 = 30, and a width of 30 ends
    // at 59. Where that would leave the field, the box flips to the other side and starts at the
    // point minus 20 - 30 - 1 = -51. Shift 0 drops the 20, giving -31. A box too big for either
    // side is pinned to the top left corner and keeps its full size.
    Case const cases[] = {
        {{f.x1 + 10, f.y1 + 10}, {30, 20}, 1, {f.x1 + 30, f.y1 + 30, f.x1 + 59, f.y1 + 49}},
        {{f.x2 - 5, f.y1 + 10}, {30, 20}, 1, {f.x2 - 5 - 51, f.y1 + 30, f.x2 - 5 - 22, f.y1 + 49}},
        {{f.x1 + 10, f.y2 - 5}, {30, 20}, 1, {f.x1 + 30, f.y2 - 5 - 41, f.x1 + 59, f.y2 - 5 - 22}},
        {{f.x2 - 5, f.y2 - 5}, {30, 20}, 0, {f.x2 - 5 - 31, f.y2 - 5 - 21, f.x2 - 5 - 2, f.y2 - 5 - 2}},
        {{f.x1 + 10, f.y1 + 10}, {400, 400}, 1, {f.x1, f.y1, f.x1 + 399, f.y1 + 399}},
    };
    for (Case const& c : cases)
    {
        MRectT<int> const r = s.editor->GetRectInField(c.point, c.size, c.shift, c.shift);
        EXPECT_EQ(r, c.expected) << c.point.x << "," << c.point.y;
    }
}

TEST(GraphEditorPaint, TheCrosshairAndThePositionTextFollowTheMouse)
{
    Scene s(101, 101, G::CursorLineX | G::CursorLineY | G::PositionText, MColor(100, 50, 0, 255));
    ASSERT_TRUE(s.rig.LoadFonts());
    MRectT<int> const f = s.editor->field;
    s.rig.gui.system.pointer = {f.x1 + 30, f.y1 + 40};
    s.rig.Paint();
    EXPECT_EQ(s.editor->cursorPos, V(f.x1 + 30, f.y1 + 40));
    MColor const black(0, 0, 0, 255);
    // The crosshair uses the shape colour with alpha 256 * 80 / 256 = 80.
    MColor const line = Blend(black, MColor(100, 50, 0, (256 * 80) / 256));
    EXPECT_EQ(s.rig.Pixel(f.x1 + 5, f.y1 + 40).GetWord(), line.GetWord()) << "the row";
    EXPECT_EQ(s.rig.Pixel(f.x1 + 30, f.y1 + 5).GetWord(), line.GetWord()) << "the column";
    // The value box: below and right of the mouse by 20 standard units.
    int lit = 0;
    // The scan begins 20 pixels right of and below the pointer at (30, 40), where the value box
    // starts. It asks only for a number of lit pixels, so the test does not depend on the shapes
    // of the glyphs.
    for (int y = f.y1 + 60; y < f.y1 + 80; ++y)
        for (int x = f.x1 + 50; x < f.x1 + 70; ++x)
            lit += s.rig.Pixel(x, y).GetWord() != black.GetWord() && y != f.y1 + 40 && x != f.x1 + 30;
    EXPECT_GT(lit, 20) << "the position text";
    s.rig.gui.system.pointer = {f.x2 + 20, f.y1 + 40};
    s.rig.Paint();
    EXPECT_EQ(s.rig.Pixel(f.x1 + 5, f.y1 + 40).GetWord(), black.GetWord()) << "outside the field: nothing";
}
} // namespace MGraphEditorPaintTest
