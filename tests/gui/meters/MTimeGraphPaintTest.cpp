// Time graphs painted by the software drawer in a graph editor, against the
// pixels their numpy script works out from the drawing rules
// (time_graph_reference.py): single and interval graphs, fill and line.
#include "meters/MMeterBase.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "DriftBuildPaths.h"
#include "graphs/MGraphEditor.h"
#include "support/gui/MControlTestRig.h"

namespace MTimeGraphPaintTest
{
using V = MVector2DT<int>;

// A plain editor whose field is width x height on opaque black, with the
// standard colour "shape" (40, 200, 120).
struct Scene
{
    Scene(int width, int height) : rig(V{300, 200})
    {
        rig.Clear = MColor(0, 0, 0, 255);
        // The same colour is given for whatever standard colour is asked, so the expected pixels
        // do not depend on a style.
        rig.gui.style.ColorAnswer = [](MStdColor::Enum, MControl*, MControlState::Set)
        {
            return MColor(40, 200, 120, 255);
        };
        editor = new MGraphEditor(*rig.Window, MStringT<60>("Graph"));
        // Keeps the sizes set by hand from being replaced by automatic sizing.
        editor->Set(MControl::ControlFlag::AutoSize, false);
        editor->flags = 0;
        editor->Position = {0, 0};
        editor->Size = {200, 100};
        rig.Initialize();
        // The field's size is known only after the first layout, so the editor is corrected by the
        // difference. Both ends are inclusive, hence the + 1: a field from 5 to 194 is 190 wide,
        // and for a width of 120 the editor shrinks by 70. The second layout below makes the field
        // follow.
        editor->Size.x += width - (editor->field.x2 - editor->field.x1 + 1);
        editor->Size.y += height - (editor->field.y2 - editor->field.y1 + 1);
        rig.Window->InitializeAllControls();
    }
    MControlTestRig rig;
    MGraphEditor* editor = nullptr;
};

// Reads to the end of the line; the caller has already taken the leading keyword, and a line
// without numbers gives an empty list.
std::vector<float> ReadValues(std::istringstream& in)
{
    std::vector<float> values;
    double v = 0;
    while (in >> v)
        values.push_back(float(v));
    return values;
}

void Fill(MStaticList<float, 0>& list, std::vector<float> const& values)
{
    list.SetCountZeroIfChanged(int(values.size()));
    for (int i = 0; i < int(values.size()); ++i)
        list[i] = values[std::size_t(i)];
}

TEST(TimeGraphPaint, MatchesTheNumpyReference)
{
    std::ifstream file(DRIFT_TIME_GRAPH_REFERENCE);
    ASSERT_TRUE(file.good()) << DRIFT_TIME_GRAPH_REFERENCE;
    std::unique_ptr<MMeters::MTimeGraph> graph;
    std::unique_ptr<Scene> scene;
    std::string line, kind;
    float fill = 0, lineAlpha = 0;
    std::vector<float> lower, upper;
    bool painted = false;
    int scenes = 0, pixels = 0, wrong = 0;
    // Runs at the first pixel line of a scene, when its values have been read. The field is made
    // as wide as the list is long, one value per pixel column.
    auto paint = [&]
    {
        // The graph is attached to the scene's editor, so it goes first. The old scene is then
        // dropped explicitly, since assigning the new one would build it while the old one still
        // existed.
        graph.reset();
        scene.reset(); // one GUI module at a time
        scene = std::make_unique<Scene>(int(lower.size()), 61);
        if (kind == "interval")
            graph = std::make_unique<MMeters::MTimeGraphInterval>(MStringT<60>("Waveform"));
        else
            graph = std::make_unique<MMeters::MTimeGraphSingle>(MStringT<60>("Level"));
        graph->fillAlpha = fill;
        graph->lineAlpha = lineAlpha;
        graph->CreateTimeGraphs(scene->editor);
        Fill(graph->timeData, lower);
        if (kind == "interval")
            Fill(static_cast<MMeters::MTimeGraphInterval&>(*graph).upperTimeData, upper);
        graph->PreparePainting(int(lower.size()));
        graph->InitializeGUI();
        scene->rig.Paint();
        painted = true;
        ++scenes;
    };
    while (std::getline(file, line))
    {
        std::istringstream in(line);
        std::string word;
        in >> word;
        if (word == "scene")
        {
            in >> kind >> fill >> lineAlpha;
            painted = false;
            // Keeps an interval's upper values from reaching a later scene.
            upper.clear();
        }
        else if (word == "values")
            lower = ReadValues(in);
        else if (word == "upper")
            upper = ReadValues(in);
        else if (word == "pixel")
        {
            if (!painted)
                paint();
            int x = 0, y = 0, r = 0, g = 0, b = 0;
            in >> x >> y >> r >> g >> b;
            // Reference coordinates count from the field's top left corner, not the window's.
            MColor const got = scene->rig.Pixel(scene->editor->field.x1 + x, scene->editor->field.y1 + y);
            ++pixels;
            // wrong goes up for each mismatch, but only the first ten are reported in detail.
            if ((got.R != r || got.G != g || got.B != b) && ++wrong <= 10)
            {
                ADD_FAILURE() << kind << " fill " << fill << " line " << lineAlpha << " at " << x << "," << y << ": "
                              << int(got.R) << " " << int(got.G) << " " << int(got.B) << " expected " << r << " " << g
                              << " " << b;
            }
        }
    }
    // The scene was declared later and would be destroyed before the graph, so the graph is
    // released by hand.
    graph.reset();
    // These counts keep an empty or cut-off reference file from passing unnoticed.
    EXPECT_EQ(scenes, 4);
    EXPECT_GT(pixels, 10000);
    EXPECT_EQ(wrong, 0);
}

// The position marker: a band ending at the marker, fading in from the
// left to alpha (255 x 120 + 120) / 256 = 120 of the shape colour at its
// right edge; nothing right of it or well left of it.
TEST(TimeGraphPaint, PositionMarkerIsABandEndingAtTheMarker)
{
    Scene scene(120, 61);
    MMeters::TimeGraphPosGraphType marker;
    marker.position = 50;
    scene.editor->AddGraph(marker, 0);
    scene.rig.Paint();
    int const x = scene.editor->field.x1 + 50;
    int const y = scene.editor->field.y1 + 30;
    // Alpha 120 gives (121 x 255) >> 8 = 120. On black only the shape's share remains, so green is
    // (200 x 120) >> 8 = 93.
    int const k = ((120 + 1) * 255) >> 8;
    auto blended = [k](int c)
    {
        return (c * k) >> 8;
    };
    MColor const edge = scene.rig.Pixel(x, y);
    EXPECT_EQ(int(edge.R), blended(40));
    EXPECT_EQ(int(edge.G), blended(200));
    EXPECT_EQ(int(edge.B), blended(120));
    EXPECT_EQ(int(scene.rig.Pixel(x + 1, y).G), 0);
    // Twelve pixels to the left the band has already faded to nothing.
    EXPECT_EQ(int(scene.rig.Pixel(x - 12, y).G), 0);
    EXPECT_GT(int(scene.rig.Pixel(x - 1, y).G), 0);
    // The bottom row matches the middle one, so the fade runs across and not down.
    EXPECT_EQ(scene.rig.Pixel(x, scene.editor->field.y2).GetWord(), edge.GetWord());
}

} // namespace MTimeGraphPaintTest
