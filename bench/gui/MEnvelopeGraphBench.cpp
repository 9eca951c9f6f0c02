// The envelope graph's paint of an 800 x 400 field at 10, 1 000 and
// 100 000 points of straight segments with fill, rods and handles. The
// ratio "vs_copy_and_samples" is the time of the bare work every paint must
// do (the copy of the envelope and one evaluation per pixel column) over a
// whole paint's: what drawing the curve, the points and their decorations
// adds on top of it.
#include "graphs/envelope/MEnvelopeGraph.h"

#include "envelopes/MEnvelope.h"
#include "envelopes/MEnvelopeComputer.h"
#include "graphs/MGraphEditor.h"

#include "support/gui/MControlTestRig.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "../audio/AudioBenchSupport.h"

namespace MEnvelopeGraphBench
{
void Paint(benchmark::State& state)
{
    int const points = int(state.range(0));
    MControlTestRig rig({820, 420});
    auto* editor = new MGraphEditor(*rig.Window, MStringT<60>("Graph"));
    editor->Set(MControl::ControlFlag::AutoSize, false);
    editor->Size = {800, 400};
    MEnvelopeGraph graph;
    graph.fillArea = 1;
    MEnvelope& envelope = *graph.GetEnvelope();
    for (int i = 0; i < points; ++i)
    {
        double const x = points > 1 ? double(i) / (points - 1) : 0.5;
        auto* item = new MEnvelopeItem(x, 0.5 + 0.4 * std::sin(i * 0.37), 0.0);
        item->type = MEnvelopeItemType::Mode1;
        envelope.items.Add(item);
    }
    editor->AddGraph(graph, 1);
    rig.Initialize();
    graph.Zoomed(*editor);
    int const width = editor->field.x2 - editor->field.x1 + 1;
    auto const paint = [&]
    {
        graph.Paint(*editor, rig.Drawer);
        benchmark::DoNotOptimize(rig.Bitmap.Pixels);
    };
    MEnvelope copy;
    MEnvelopeComputer computer;
    std::vector<double> samples(std::size_t(width) + 1);
    auto const bare = [&]
    {
        copy = envelope;
        computer.Initialize(copy, 1, 0);
        computer.GetIncreasing(samples.data(), 0.0, 1.0 / (width + 1), width + 1);
        benchmark::DoNotOptimize(samples.data());
    };
    for (auto _ : state)
        paint();
    AudioBench::ReportRatio(state, "vs_copy_and_samples", paint, bare, 4);
}
} // namespace MEnvelopeGraphBench

BENCHMARK(MEnvelopeGraphBench::Paint)->Arg(10)->Arg(1000)->Arg(100000)->Unit(benchmark::kMillisecond);
