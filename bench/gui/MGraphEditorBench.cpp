// The graph editor's offer of a mouse move to its graphs, its paint and
// the layout of its axis renderers.
//
// MoveToSixteenGraphs: MGraphEditor::Event of a plain mouse move in the
// field of an editor showing 16 graphs that all decline it. The ratio
// "vs_direct_calls" is the time of 16 direct virtual Event calls on the
// same graphs over the editor's (what the editor's gesture checks, its
// translation into editor pixels and its list walk cost on top).
//
// PaintWithAxesAndGrids: one paint of an 800 x 400 editor with the
// frequency axis below, the dB axis left and both grids, in DejaVu Sans.
// The ratio "vs_fill" is the time of filling the same bitmap with the
// drawer's rectangle fill over the paint's.
//
// FrequencyAxisProcess: MAxisRendererList::Process of the 20 Hz - 20 kHz
// axis across 800 pixels. The ratio "vs_text_size" is the time of
// measuring its 57 labels with MFont::GetTextSize alone over the layout's.
//
// TimeAxisBuild: MAxisRendererTimeMS::Initialize of 60 s in steps of
// 0.1 s (60001 items).
#include "graphs/MGraphEditor.h"

#include "fonts/MFont.h"
#include "graphs/axes/MAxisRenderer.h"

#include "support/gui/MControlTestRig.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "../audio/AudioBenchSupport.h"

namespace MGraphEditorBench
{
class Declining : public MGraph
{
public:
    int Event(MGraphEditor&, MSystemEventParams const& event) override
    {
        seen += event.pos.x;
        return 0;
    }
    long long seen = 0;
};

void MoveToSixteenGraphs(benchmark::State& state)
{
    MControlTestRig rig({400, 300});
    auto* editor = new MGraphEditor(*rig.Window, MStringT<60>("Graph"));
    editor->Set(MControl::ControlFlag::AutoSize, false);
    editor->Size = {380, 280};
    std::vector<std::unique_ptr<Declining>> graphs;
    for (int i = 0; i < 16; ++i)
    {
        graphs.push_back(std::make_unique<Declining>());
        editor->AddGraph(*graphs.back(), 0);
    }
    rig.Initialize();
    MSystemEventParams move;
    move.control = rig.Window.get();
    move.type = MSystemEventParams::MouseMove;
    move.pos = {editor->WindowPosition.x + editor->field.x1 + 20, editor->WindowPosition.y + editor->field.y1 + 20};
    MGraph* const* const list = editor->graphs.GetData();
    auto const call = [&]
    {
        benchmark::DoNotOptimize(editor->Event(move));
    };
    auto const reference = [&]
    {
        int result = 0;
        for (int i = 0; i < 16; ++i)
            result |= list[i]->Event(*editor, move);
        benchmark::DoNotOptimize(result);
    };
    for (auto _ : state)
        call();
    AudioBench::ReportRatio(state, "vs_direct_calls", call, reference, 100000);
}

void PaintWithAxesAndGrids(benchmark::State& state)
{
    MControlTestRig rig({820, 420});
    if (!rig.LoadFonts())
    {
        state.SkipWithError("fonts-dejavu-core is not installed");
        return;
    }
    rig.gui.style.ColorAnswer = [](MStdColor::Enum, MControl*, MControlState::Set)
    {
        return MColor(200, 200, 200, 255);
    };
    auto* editor = new MGraphEditor(*rig.Window, MStringT<60>("Graph"));
    editor->Set(MControl::ControlFlag::AutoSize, false);
    editor->Size = {800, 400};
    MAxisRendererFrequencyLn frequencies(20, 20000);
    MAxisRendererVolumedBValues levels;
    levels.Initialize(-60, 12, 6, MStringT<60>("dB"));
    editor->xAxis = &frequencies;
    editor->yAxis = &levels;
    rig.Initialize();
    auto const paint = [&]
    {
        editor->Paint(rig.Drawer);
    };
    auto const reference = [&]
    {
        rig.Drawer.FillRectangle(MRectT<int>(0, 0, 799, 399), MColor(10, 20, 30, 255), MColorOp::Copy);
        benchmark::DoNotOptimize(rig.Bitmap.Pixels);
    };
    for (auto _ : state)
        paint();
    AudioBench::ReportRatio(state, "vs_fill", paint, reference, 20);
}

void FrequencyAxisProcess(benchmark::State& state)
{
    MControlTestRig rig({820, 60});
    if (!rig.LoadFonts())
    {
        state.SkipWithError("fonts-dejavu-core is not installed");
        return;
    }
    MAxisRendererFrequencyLn axis(20, 20000);
    MFont& font = rig.Drawer.GetFont(MStdFont::Small);
    auto const layout = [&]
    {
        MAxisRenderer::Result result;
        MAxisRenderer::Params params;
        benchmark::DoNotOptimize(axis.Process(rig.Drawer, MRectT<int>(0, 0, 799, 16), MOrientation::Horizontal, result,
                                              params, 0.0, 1.0, MStdFont::Small));
    };
    auto const reference = [&]
    {
        int width = 0;
        for (MAxisRenderer::Item const* item : axis.items)
            width += font.GetTextSize(item->content.GetText()).x;
        benchmark::DoNotOptimize(width);
    };
    for (auto _ : state)
        layout();
    AudioBench::ReportRatio(state, "vs_text_size", layout, reference, 2000);
}

void TimeAxisBuild(benchmark::State& state)
{
    MAxisRendererTimeMS axis;
    for (auto _ : state)
    {
        axis.Initialize(0, 60, 0.1, 1.7e308);
        benchmark::DoNotOptimize(axis.items.GetCount());
    }
    state.SetItemsProcessed(state.iterations() * axis.items.GetCount());
}
} // namespace MGraphEditorBench

BENCHMARK(MGraphEditorBench::MoveToSixteenGraphs);
BENCHMARK(MGraphEditorBench::PaintWithAxesAndGrids)->Unit(benchmark::kMicrosecond);
BENCHMARK(MGraphEditorBench::FrequencyAxisProcess)->Unit(benchmark::kMicrosecond);
BENCHMARK(MGraphEditorBench::TimeAxisBuild)->Unit(benchmark::kMillisecond);
