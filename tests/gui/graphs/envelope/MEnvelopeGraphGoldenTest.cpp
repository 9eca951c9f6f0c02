// The envelope graph's scenes painted by the software drawer: probe pixels
// against envelope_paint_reference.py (dots, rods, caps, handles, the fill
// row and untouched places), and the whole picture against the reviewed
// golden/EnvelopeScene*.png (written again with DRIFT_UPDATE_GOLDENS set),
// all on opaque black.
#include "graphs/envelope/MEnvelopeGraph.h"

#include "DriftBuildPaths.h"
#include "bitmap/MBitmap.h"
#include "envelopes/MEnvelope.h"
#include "graphs/MGraphEditor.h"
#include "core/MStyle.h"
#include "support/gui/MControlTestRig.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace MEnvelopeGraphGoldenTest
{
using V = MVector2DT<int>;

// Paints an envelope graph onto a black bitmap and checks the picture in two ways. Scene does all
// the setup in its constructor, so the test only picks a kind and reads pixels through At: 0 is
// the five-point curve, 1 the same curve in drawing mode, 2 a single point. The test first
// compares single pixels with the words of the reference file, then the full bitmap with a stored
// PNG. The order of the setup matters: the field is brought to 101 pixels before the graph is
// added, and the graph is zoomed before it paints.
struct Scene
{
    explicit Scene(int kind) : rig(V{200, 200})
    {
        rig.LoadFonts();
        editor = new MGraphEditor(*rig.Window, MStringT<60>("Graph"));
        editor->Set(MControl::ControlFlag::AutoSize, false);
        editor->Position = {10, 10};
        editor->Size = {180, 180};
        rig.Initialize();
        // The outer size is corrected by what the field lacks or has too much, so the borders need
        // not be known: a field 160 pixels wide gives -59. The controls are then laid out again to
        // renew the field.
        editor->Size.x += 101 - (editor->field.x2 - editor->field.x1 + 1);
        editor->Size.y += 101 - (editor->field.y2 - editor->field.y1 + 1);
        rig.Window->InitializeAllControls();
        editor->AddGraph(graph, 1);
        graph.color = MColor(60, 120, 220, 255);
        graph.fillArea = 1;
        MEnvelope& env = *graph.GetEnvelope();
        double const xs[] = {0.0, 0.25, 0.5, 0.75, 1.0};
        double const ys[] = {0.3, 0.7, 0.4, 0.8, 0.5};
        for (int i = 0; i < 5; ++i)
        {
            // Kind 2 keeps only the point at 0.25, 0.7 and leaves it unselected, while the other
            // kinds select that same point.
            if (kind == 2 && i != 1)
                continue;
            auto* item = new MEnvelopeItem(xs[i], ys[i], 0.0);
            item->type = MEnvelopeItemType::Mode1;
            if (kind != 2 && i == 1)
                item->flags |= MEnvelopeItem::Selected;
            if (i == 2)
                item->flags |= MEnvelopeItem::Locked;
            if (i == 3)
                item->smoothX1 = item->smoothX2 = 0.3;
            env.items.Add(item);
        }
        env.drawingMode = kind == 1;
        graph.Zoomed(*editor);
        MBitmap& cell = rig.Bitmap;
        cell.Fill(MColor(0, 0, 0, 255));
        rig.Drawer.SetClipRect(MRectT<int>(0, 0, cell.Width - 1, cell.Height - 1));
        graph.Paint(*editor, rig.Drawer);
    }
    // Offsets count from the bottom left corner of the field, so going up takes a negative dy: the
    // point 0.25, 0.7 lies at 25, -70.
    MColor At(int dx, int dy) { return rig.Bitmap.PixelAt(editor->field.x1 + dx, editor->field.y2 + dy); }
    MControlTestRig rig;
    MGraphEditor* editor = nullptr;
    MEnvelopeGraph graph;
};

TEST(EnvelopeGraphGolden, ProbesMatchTheReferenceAndPicturesTheGoldens)
{
    for (int kind = 0; kind < 3; ++kind)
    {
        Scene s(kind);
        ASSERT_EQ(s.editor->field.x2 - s.editor->field.x1, 100);
        ASSERT_EQ(s.editor->GetWindowStyle()->ConvertStandardX(8), 8) << "the reference takes a unit as a pixel";
        std::ifstream in(DRIFT_ENVELOPE_PAINT_REFERENCE);
        ASSERT_TRUE(in.good()) << DRIFT_ENVELOPE_PAINT_REFERENCE;
        int scene = 0, dx = 0, dy = 0, probes = 0;
        std::string word;
        while (in >> scene >> dx >> dy >> word)
        {
            if (scene != kind)
                continue;
            ++probes;
            // Colour only: the picture keeps its own alpha.
            MColor c = s.At(dx, dy);
            c.A = 255;
            std::string const where = std::to_string(kind) + ": " + std::to_string(dx) + "," + std::to_string(dy);
            if (word == "green")
                EXPECT_EQ(c, MColor(0, 255, 0, 255)) << where;
            else if (word == "red")
                EXPECT_EQ(c, MColor(255, 0, 0, 255)) << where;
            else if (word == "clear")
                EXPECT_EQ(c, MColor(0, 0, 0, 255)) << where;
            else
                EXPECT_NE(c, MColor(0, 0, 0, 255)) << where;
        }
        // The read loop ends quietly at an empty or broken reference, so without this count a
        // scene could pass with no probe made.
        EXPECT_GT(probes, 10);
        std::string const golden = std::string(DRIFT_GRAPH_GOLDENS) + "/EnvelopeScene" + std::to_string(kind) + ".png";
        MBitmap& cell = s.rig.Bitmap;
        if (std::getenv("DRIFT_UPDATE_GOLDENS") != nullptr)
        {
            cell.SavePNG(MStringT<60>(golden.c_str()));
            continue;
        }
        ASSERT_TRUE(std::filesystem::exists(golden)) << golden;
        MBitmap expected;
        expected.LoadPNG(MStringT<60>(golden.c_str()));
        // The sizes must agree first, because the loop below reads both pictures with the
        // coordinates of the painted one.
        ASSERT_EQ(expected.Width, cell.Width) << golden;
        ASSERT_EQ(expected.Height, cell.Height) << golden;
        int mismatches = 0;
        // Differences are summed, alpha included, so a changed picture gives one failure with a
        // pixel count instead of a message per pixel.
        for (int y = 0; y < cell.Height; ++y)
            for (int x = 0; x < cell.Width; ++x)
                mismatches += cell.PixelAt(x, y) != expected.PixelAt(x, y);
        EXPECT_EQ(mismatches, 0) << golden;
    }
}
} // namespace MEnvelopeGraphGoldenTest
