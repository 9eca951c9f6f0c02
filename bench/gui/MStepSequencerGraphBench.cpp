// The step graph's paint with a signal generator in an 800 x 200 editor:
// 16 steps of mixed shapes rendered, the column maxima, the fill and the
// curve. The ratio "vs_render" is the time of the generator's step render
// alone over the paint's.
#include "graphs/bars/MStepSequencerGraph.h"

#include "graphs/MGraphEditor.h"
#include "modulators/MOscillator.h"
#include "support/gui/MControlTestRig.h"

#include <benchmark/benchmark.h>

#include <vector>

#include "../audio/AudioBenchSupport.h"

namespace MStepSequencerGraphBench
{
void PaintWithGenerator(benchmark::State& state)
{
    MControlTestRig rig({820, 220});
    rig.gui.style.ColorAnswer = [](MStdColor::Enum, MControl*, MControlState::Set)
    {
        return MColor(200, 180, 160, 255);
    };
    auto* editor = new MGraphEditor(*rig.Window, MStringT<60>("Graph"));
    editor->Set(MControl::ControlFlag::AutoSize, false);
    editor->MakePlain();
    editor->Size = {800, 200};
    rig.Initialize();
    MOscillator oscillator;
    oscillator.settingsNormal.stepCount = 16;
    for (int i = 0; i < 16; ++i)
    {
        oscillator.settingsNormal.stepTypes[i] = (i * 7) % MOscillator::StepShapeCount;
        oscillator.editedNormal.stepValues[i] = ((i * 5) % 16) / 7.5 - 1.0;
    }
    MStepSequencerGraph graph;
    graph.count = &oscillator.settingsNormal.stepCount;
    graph.values = &oscillator.editedNormal.stepValues;
    graph.oscillator = &oscillator;
    editor->AddGraph(graph, 1);
    graph.Zoomed(*editor);
    std::vector<float> buffer(MStepSequencerGraph::BufferSize);
    auto const paint = [&]
    {
        graph.Paint(*editor, rig.Drawer);
        benchmark::DoNotOptimize(rig.Bitmap.Pixels);
    };
    auto const reference = [&]
    {
        oscillator.RenderStepSequencer(oscillator.editedNormal, buffer.data(), 1.0);
        benchmark::DoNotOptimize(buffer.data());
    };
    for (auto _ : state)
        paint();
    AudioBench::ReportRatio(state, "vs_render", paint, reference, 20);
}
} // namespace MStepSequencerGraphBench

BENCHMARK(MStepSequencerGraphBench::PaintWithGenerator)->Unit(benchmark::kMicrosecond);
