// The saturator's transfer-curve graph and level line on a 101-pixel field
// of the headless rig: the pure shaper of the voice's mode and threshold
// (mode "Disabled" the diagonal), one point per column also when zoomed,
// the fill to the row of 0, and the level line of a standalone saturator
// that ProcessUpdate moves to the input level.
#include "dynamics/MSaturatorGraphs.h"

#include "DynamicsModuleTestSupport.h"
#include "dynamics/MSaturatorPlugin.h"
#include "geometry/MPolygon.h"
#include "graphs/MGraphEditor.h"
#include "saturation/MSaturation.h"
#include "support/gui/MControlTestRig.h"
#include "support/gui/MRecordingDrawer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <thread>
#include <vector>

namespace MSaturatorGraphsTest
{
using namespace DynamicsModuleTest;
using V = MVector2DT<int>;
using P = MVector2DT<double>;

// Owns one saturator from the factory, ready to process stereo blocks at 48 kHz. The role is set
// ahead of InitializePlugin so that initialisation already sees it, and the rate and channel
// counts ahead of SetupBasicPlugin for the same reason.
struct Saturator : Configured
{
    explicit Saturator(MSaturatorPlugin::Role role = MSaturatorPlugin::Role::Standalone)
        : plugin(static_cast<MSaturatorPlugin&>(MSaturatorPluginBasicInterface(GridParams())))
    {
        plugin.SetRole(role);
        plugin.InitializePlugin();
        plugin.sampleRate = 48000.0;
        plugin.dspChannels = 2;
        plugin.processingChannels = 2;
        plugin.SetupBasicPlugin();
        plugin.AnyChangeNotify();
    }
    ~Saturator()
    {
        plugin.SetGraphEditor(nullptr);
        // The factory gives a reference to a heap object, so the fixture ends its life in two
        // steps: DestroyPlugin answers InitializePlugin, then delete frees it.
        plugin.DestroyPlugin();
        delete &plugin;
    }
    MSaturatorPlugin& plugin;
};

// Replaces the two paint calls of the curve by copies of their arguments. Nothing is drawn in
// these overrides, and a later call overwrites an earlier one, so a test reads the last line and
// fill painted.
struct Recorder : MRecordingDrawer
{
    using MRecordingDrawer::MRecordingDrawer;
    void PaintHorizontalPolyLine(MPolygonT<P>& points, MLineParams const& params, V const&) override
    {
        line.clear();
        for (int i = 0; i < points.GetCount(); ++i)
            line.push_back(points[i]);
        lineColour = params.Color;
        lineWidth = params.Width;
    }
    void PaintHorizontalGraph(MPolygonT<P>&, int base, MColor color, MColor, MColorOp::Enum, V const&) override
    {
        baseline = base;
        fillColour = color;
    }
    std::vector<P> line;
    // A row of -1 marks a fill that was never painted.
    int baseline = -1, lineWidth = 0;
    MColor lineColour, fillColour;
};

struct Scene
{
    Scene() : rig(V{300, 300})
    {
        editor = new MGraphEditor(*rig.Window, MStringT<60>("Graph"));
        editor->Set(MControl::ControlFlag::AutoSize, false);
        editor->Position = {10, 10};
        editor->Size = {200, 200};
        rig.Initialize();
        // The field is smaller than the control by its borders, so its size is measured after the
        // first layout and the difference is added to the control. Both ends are inclusive: a
        // field from 20 to 189 has 170 pixels, and the width changes by 101 - 170 = -69. The
        // second layout then applies it. With 101 columns, neighbouring columns are exactly a
        // hundredth of the view apart.
        editor->Size.x += 101 - (editor->field.x2 - editor->field.x1 + 1);
        editor->Size.y += 101 - (editor->field.y2 - editor->field.y1 + 1);
        rig.Window->InitializeAllControls();
    }
    Recorder Drawer() { return Recorder(*editor->GetWindowStyle(), editor, 0); }
    MControlTestRig rig;
    MGraphEditor* editor = nullptr;
};

// The plain shaper of a mode and threshold at x.
double Pure(int type, double threshold, double x)
{
    MSaturation shaper;
    // The last argument is 0 where the voice in the test below passes 1 to run anti-aliased. With
    // a fresh state and a single sample, the result depends on x alone.
    shaper.Initialize(type, threshold, 1, 0);
    MSaturationState state;
    // The shaper works on float samples, so x is rounded once here, which is one reason why the
    // rows are compared with a tolerance.
    float const in = float(x);
    float out = 0;
    shaper.ProcessSamples(state, &in, &out, 1, 1.0, 0.0);
    return std::clamp(double(out), 0.0, 1.0);
}

TEST(SaturatorGraphs, DrawsThePureShaperOfTheVoicesModeAndThreshold)
{
    Saturator s;
    Scene scene;
    MSaturatorPlugin::Graphs& graphs = s.plugin.GetGraphs();
    EXPECT_EQ(&graphs, &s.plugin.GetGraphs()) << "made once";
    scene.editor->AddGraph(graphs.curve, 1);
    scene.editor->AddGraph(graphs.level, 0);
    scene.editor->ActualiseState();
    MRectT<int> const f = scene.editor->field;
    struct Case
    {
        int type;
        double threshold;
        // The last two cases are zoomed views. They show that the columns are spread over the
        // visible range and that rows outside the field are kept instead of being cut off.
        double viewX0, viewX1, viewY0, viewY1;
    } const cases[] = {
        {MSaturationMode::Disabled, 0.0, 0, 1, 0, 1},
        {MSaturationMode::Soft1, 0.0, 0, 1, 0, 1},
        {MSaturationMode::Clip2, 0.2, 0, 1, 0, 1},
        {MSaturationMode::Folder1, 0.0, 0, 1, 0, 1},
        {MSaturationMode::Disabled, 0.0, 0.5, 0.75, 0.25, 0.5},
        {MSaturationMode::Soft3, 0.1, 0.25, 0.5, 0.5, 1.0},
    };
    for (Case const& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.type << " " << c.viewX0);
        // The voice runs anti-aliased with even harmonics and a blend; the
        // graph shows none of that.
        MSaturation& voice = s.plugin.builtInVoice.shaper;
        voice.Initialize(c.type, c.threshold, 1, 1);
        voice.amount = 0.3f;
        voice.evenHarmonics = 0.5f;
        // The test has written to the voice's shaper directly and no block has run, so the mode
        // and threshold must be published by hand before the graph can see them.
        s.plugin.PublishShaper();
        scene.editor->viewMinX = c.viewX0;
        scene.editor->viewMaxX = c.viewX1;
        scene.editor->viewMinY = c.viewY0;
        scene.editor->viewMaxY = c.viewY1;
        // The view limits above are plain fields, so the curve has to be told that they changed
        // before it paints.
        graphs.curve.Zoomed(*scene.editor);
        Recorder drawer = scene.Drawer();
        graphs.curve.Paint(*scene.editor, drawer);
        EXPECT_FALSE(graphs.curve.shaper.IsAntialiasingActive());
        ASSERT_EQ(drawer.line.size(), 101u) << "one point per column";
        for (int i = 0; i <= 100; ++i)
        {
            double const x = c.viewX0 + i * (c.viewX1 - c.viewX0) / 100.0;
            double const y = c.type == MSaturationMode::Disabled ? x : Pure(c.type, c.threshold, x);
            // Rows count downwards from the bottom row f.y2. In the diagonal case with the view
            // 0.25 to 0.5, x = 0.5 gives y = 0.5 and the top row f.y2 - 100, while x = 0.75 gives
            // f.y2 - 200, which is above the field and still expected.
            double const row = f.y2 - (y - c.viewY0) / (c.viewY1 - c.viewY0) * 100.0;
            EXPECT_DOUBLE_EQ(drawer.line[i].x, f.x1 + i);
            EXPECT_NEAR(drawer.line[i].y, row, 1e-3) << i;
        }
        // The fill ends at the row of y = 0 even when that lies outside the view. A view from 0.25
        // to 0.5 puts it 0.25 / 0.25 * 100 = 100 rows below the field; an unzoomed view puts it on
        // f.y2 itself.
        EXPECT_EQ(drawer.baseline, int(std::nearbyint(f.y2 + c.viewY0 / (c.viewY1 - c.viewY0) * 100.0)));
        MColor const colour = graphs.curve.GetColorValue(*scene.editor, drawer);
        EXPECT_EQ(colour, drawer.GetColor(MStdColor::Shape));
        EXPECT_EQ(drawer.lineColour, colour);
        EXPECT_EQ(drawer.fillColour.A, int(0.3f * colour.A));
        EXPECT_EQ(drawer.lineWidth, drawer.ConvertStandardX(2));
    }
}

TEST(SaturatorGraphs, TheLevelLineFollowsTheInputLevelOfAStandaloneSaturator)
{
    {
        Saturator band(MSaturatorPlugin::Role::Band);
        // A band has no level line at all, so there is nothing for ProcessUpdate to move.
        EXPECT_EQ(band.plugin.GetGraphs().level.count, 0);
    }
    Saturator s;
    Scene scene;
    MSaturatorPlugin::Graphs& graphs = s.plugin.GetGraphs();
    EXPECT_EQ(graphs.level.count, 1);
    EXPECT_FLOAT_EQ(graphs.level.opacity, 0.5f);
    scene.editor->AddGraph(graphs.curve, 1);
    scene.editor->AddGraph(graphs.level, 0);
    scene.editor->ActualiseState();
    // A block with an editor attached measures the input level.
    s.plugin.systemWindow = scene.editor;
    std::vector<float> left(64, 0.5f), right(64, 0.5f);
    float* channels[] = {left.data(), right.data()};
    s.plugin.ProcessBasicPlugin(channels, channels, 64);
    // The window is needed only while the block runs. It is a different link from SetGraphEditor,
    // and the next check shows that ProcessUpdate waits for the latter.
    s.plugin.systemWindow = nullptr;
    double const level = s.plugin.GetInputLevel();
    EXPECT_GT(level, 0.0);
    s.plugin.ProcessUpdate();
    EXPECT_EQ(graphs.shownLevel, 0.0) << "no editor attached: nothing moves";
    s.plugin.SetGraphEditor(scene.editor);
    s.plugin.ProcessUpdate();
    EXPECT_EQ(graphs.shownLevel, level);
    Recorder drawer = scene.Drawer();
    drawer.recordShapes = true;
    graphs.level.Paint(*scene.editor, drawer);
    std::vector<MRecordedCall> const lines = drawer.Of("line");
    std::vector<MRecordedCall> const fractional = drawer.Of("linef");
    // The line may land on a whole or a fractional pixel position, and the drawer records these
    // under different names. Their sum must be one, and the colour is taken from whichever exists.
    ASSERT_EQ(lines.size() + fractional.size(), 1u);
    MColor const shape = drawer.GetColor(MStdColor::Shape);
    MColor const colour = lines.empty() ? fractional[0].colour : lines[0].colour;
    EXPECT_EQ(colour.A, int(0.5f * shape.A));
}
// The curve paints on the main thread while an audio thread runs blocks
// whose threshold moves (each block configures the voice's shaper anew):
// the graph reads the published mode and threshold, never the shaper the
// block rewrites, and ends on the last block's curve. Meant for the
// ThreadSanitizer tree, which reports any unsynchronised access.
TEST(SaturatorGraphs, TheCurvePaintsWhileAnAudioThreadRunsBlocks)
{
    Saturator s;
    Scene scene;
    MSaturatorPlugin& p = s.plugin;
    MSaturatorPlugin::Graphs& graphs = p.GetGraphs();
    scene.editor->AddGraph(graphs.curve, 1);
    scene.editor->ActualiseState();
    std::atomic<bool> done{false};
    std::thread audio(
        [&]
        {
            std::vector<float> left(64), right(64);
            float* channels[] = {left.data(), right.data()};
            for (int block = 0; block < 400; ++block)
            {
                // The phase counts on from block to block, so the sine has no jump at the block
                // edges.
                for (int i = 0; i < 64; ++i)
                    left[std::size_t(i)] = right[std::size_t(i)] = float(std::sin(0.05 * (block * 64 + i)));
                // The threshold climbs from 0.1 in the first block to 0.1 + 0.0005 * 399 = 0.2995
                // in the last, so a curve left over from an earlier block cannot pass the final
                // comparison.
                MoveValue(p.threshold, 0.1 + 0.0005 * block);
                p.ProcessBasicPlugin(channels, channels, 64);
                if (block % 16 == 0)
                    std::this_thread::yield();
            }
            done.store(true, std::memory_order_release);
        });
    int paints = 0;
    // The second condition forces at least one paint in the loop even if the audio thread finishes
    // before this one gets to run.
    while (!done.load(std::memory_order_acquire) || paints == 0)
    {
        Recorder drawer = scene.Drawer();
        graphs.curve.Paint(*scene.editor, drawer);
        ++paints;
        std::this_thread::yield();
    }
    // The voice's shaper belongs to the audio thread until the join. Only after it may the test
    // read that shaper, and the extra paint picks up what the last block published.
    audio.join();
    Recorder drawer = scene.Drawer();
    graphs.curve.Paint(*scene.editor, drawer);
    EXPECT_EQ(graphs.curve.shaper.type, p.builtInVoice.shaper.type);
    EXPECT_EQ(graphs.curve.shaper.threshold, p.builtInVoice.shaper.threshold) << "the last block's shaper";
}
} // namespace MSaturatorGraphsTest
