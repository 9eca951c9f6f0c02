// The bar graphs' reviewed pictures (golden/*.png; update_goldens.sh writes
// them again): 8 harmonic bars with their octave columns and labels, and 16
// steps of a signal generator drawn as its rendered curve.
#include "graphs/bars/MBarGraph.h"

#include "DriftBuildPaths.h"
#include "bitmap/MBitmap.h"
#include "color/MColor.h"
#include "graphs/MGraphEditor.h"
#include "graphs/bars/MStepSequencerGraph.h"
#include "modulators/MOscillator.h"
#include "core/MStyleEnums.h"
#include "support/gui/MGoldenPicture.h"
#include "support/gui/MControlTestRig.h"
#include "support/gui/MTestStyle.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>

namespace MBarGraphGoldenTest
{
using V = MVector2DT<int>;

// Without DRIFT_GRAPH_GOLDENS the bare name comes back, so the picture is then looked up relative
// to the working directory.
std::string GoldenPath(std::string const& name)
{
#ifdef DRIFT_GRAPH_GOLDENS
    return std::string(DRIFT_GRAPH_GOLDENS) + "/" + name;
#else
    return name;
#endif
}

// An editor of field 241 x 121 at (10, 10) on black with graph in it.
void Check(char const* name, MGraph& graph)
{
    MControlTestRig rig(V{270, 150});
    ASSERT_TRUE(rig.LoadFonts());
    rig.Clear = MColor(0, 0, 0, 255);
    rig.gui.style.ColorAnswer = [](MStdColor::Enum color, MControl*, MControlState::Set)
    {
        return color == MStdColor::Blue ? MColor(40, 80, 255, 255) : MColor(220, 200, 120, 255);
    };
    auto* const editor = new MGraphEditor(*rig.Window, MStringT<60>("Graph"));
    editor->Set(MControl::ControlFlag::AutoSize, false);
    editor->MakePlain();
    editor->Position = {10, 10};
    editor->Size = {241, 121};
    rig.Initialize();
    // How much of the control its field takes is known only once Initialize has laid it out, so
    // the missing pixels are added afterwards: a field from 12 to 248 is 237 wide, and Size.x
    // grows by 4. The + 1 is there because x2 and y2 are inclusive.
    editor->Size.x += 241 - (editor->field.x2 - editor->field.x1 + 1);
    editor->Size.y += 121 - (editor->field.y2 - editor->field.y1 + 1);
    // A second layout makes the field follow the corrected size before the graph is added and
    // zoomed to it.
    rig.Window->InitializeAllControls();
    editor->AddGraph(graph, 1);
    graph.Zoomed(*editor);
    rig.Paint();
    std::string const golden = GoldenPath(std::string(name) + ".png");
    EXPECT_TRUE(MMatchesGoldenPicture(rig.Bitmap, golden));
}

TEST(BarGraphGolden, HarmonicsWithLabels)
{
    int count = 8;
    float values[8] = {1.0f, 0.5f, 0.33f, 0.25f, 0.2f, 0.17f, 0.14f, 0.7f};
    MBarGraphHarmonics graph;
    graph.count = &count;
    graph.values = values;
    Check("BarHarmonics8", graph);
}

TEST(BarGraphGolden, StepsWithAGeneratorCurve)
{
    MOscillator oscillator;
    oscillator.settingsNormal.stepCount = 16;
    oscillator.settingsNormal.stepBaseLowest = 0;
    for (int i = 0; i < 16; ++i)
    {
        oscillator.settingsNormal.stepTypes[i] = (i * 5) % MOscillator::StepShapeCount;
        // 7 and 16 share no factor, so (i * 7) % 16 takes each of 0..15 once: step 0 gives -1,
        // step 1 gives 7 / 7.5 - 1 = -0.067, step 9 gives 15 / 7.5 - 1 = 1.
        oscillator.editedNormal.stepValues[i] = double(float(((i * 7) % 16) / 7.5 - 1.0));
    }
    MStepSequencerGraph graph;
    // The graph is given pointers into the oscillator, which is declared first and so outlives it.
    graph.count = &oscillator.settingsNormal.stepCount;
    graph.values = &oscillator.editedNormal.stepValues;
    graph.oscillator = &oscillator;
    graph.minValue = -1;
    Check("StepSequencer16", graph);
}
} // namespace MBarGraphGoldenTest
