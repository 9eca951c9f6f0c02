// Whole pictures of the graph editor painted headless by the software
// drawer at factor 1 in DejaVu Sans, against the reviewed pictures under
// golden/ (written again only by update_goldens.sh beside this file, which
// sets DRIFT_UPDATE_GOLDENS): no renderers on a 241-pixel field, percent
// axes on three shape colours, a zoomed frequency axis, and the crosshair
// with a cursor text flipped at the right and bottom edges over a zoom
// rectangle.
#include "graphs/MGraphEditor.h"

#include "DriftBuildPaths.h"
#include "graphs/axes/MAxisRenderer.h"
#include "support/gui/MGoldenPicture.h"
#include "support/gui/MControlTestRig.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>

namespace MGraphEditorGoldenTest
{
using V = MVector2DT<int>;
using G = MGraphEditor;

std::string GoldenPath(std::string const& name)
{
#ifdef DRIFT_GRAPH_GOLDENS
    return std::string(DRIFT_GRAPH_GOLDENS) + "/" + name;
#else
    return name;
#endif
}

class TextGraph : public MGraph
{
public:
    void Paint(MGraphEditor& editor, MDrawer& drawer) override
    {
        MStringT<60> text("-12.5 dB");
        editor.PaintCursorText(drawer, text, MColor(255, 255, 0, 255));
    }
};

// Paints one scene: an editor of field 241 x 121 at (10, 10) on black,
// set up by configure.
void Check(char const* name, MColor shape, std::function<void(MControlTestRig&, G&)> const& configure)
{
    MControlTestRig rig(V{320, 200});
    ASSERT_TRUE(rig.LoadFonts());
    rig.Clear = MColor(0, 0, 0, 255);
    rig.gui.style.Metrics[MStyleMetrics::GraphGridAlpha] = 70;
    rig.gui.style.Metrics[MStyleMetrics::GraphGridSmallAlpha] = 35;
    rig.gui.style.Metrics[MStyleMetrics::GraphUnitsAlpha] = 140;
    rig.gui.style.ColorAnswer = [shape](MStdColor::Enum color, MControl*, MControlState::Set)
    {
        return color == MStdColor::Blue ? MColor(40, 80, 255, 255) : shape;
    };
    G& editor = *new G(*rig.Window, MStringT<60>("Graph"));
    editor.Set(MControl::ControlFlag::AutoSize, false);
    editor.Position = {10, 10};
    editor.Size = {300, 180};
    rig.Initialize();
    editor.Size.x += 241 - (editor.field.x2 - editor.field.x1 + 1);
    editor.Size.y += 121 - (editor.field.y2 - editor.field.y1 + 1);
    rig.Window->InitializeAllControls();
    TextGraph text;
    configure(rig, editor);
    rig.Paint();
    std::string const golden = GoldenPath(std::string(name) + ".png");
    EXPECT_TRUE(MMatchesGoldenPicture(rig.Bitmap, golden));
}

TEST(GraphEditorGolden, ScenesPaintAsReviewed)
{
    Check("NoRenderers", MColor(100, 50, 0, 255), [](MControlTestRig&, G&) {});
    MAxisRendererPercents percents;
    percents.Initialize(0, 100, 20);
    for (auto const& [name, shape] :
         {std::pair{"Percents_200_100_50", MColor(200, 100, 50, 255)},
          std::pair{"Percents_100_50_0", MColor(100, 50, 0, 255)}, std::pair{"Percents_0_0_0", MColor(0, 0, 0, 255)}})
        Check(name, shape,
              [&](MControlTestRig&, G& editor)
              {
                  editor.xAxis = &percents;
                  editor.yAxis = &percents;
              });
    MAxisRendererFrequencyLn frequencies(20, 20000);
    Check("FrequencyZoomed", MColor(100, 50, 0, 255),
          [&](MControlTestRig&, G& editor)
          {
              editor.xAxis = &frequencies;
              editor.viewMinX = 0.3;
              editor.viewMaxX = 0.6;
          });
    TextGraph graph;
    Check("CursorAndRectangle", MColor(200, 200, 200, 255),
          [&](MControlTestRig& rig, G& editor)
          {
              editor.flags |= G::CursorLineX | G::CursorLineY;
              editor.AddGraph(graph, 0);
              rig.gui.system.pointer = {editor.WindowPosition.x + editor.field.x2 - 10,
                                        editor.WindowPosition.y + editor.field.y2 - 8};
              editor.SetFlag(G::ZoomRectDrag, true);
              editor.dragStartX = 0.1;
              editor.dragStartY = 0.2;
              editor.dragEndX = 0.5;
              editor.dragEndY = 0.7;
          });
}
} // namespace MGraphEditorGoldenTest
