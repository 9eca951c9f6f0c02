// The audio picture graph's rebuild per zoom step of a 10-minute stereo
// buffer at 48 kHz shown in an 800 x 300 field: each step sets the next view
// of a zoom in by halves (full view down to 1/128, then out again), tells
// the graph and paints it, so the picture is rebuilt for the new time
// window. Argument 0 draws the waveform, 1 the spectrogram. The ratio
// "vs_cached_blit" is the time of one StretchBlt of the cached picture onto
// the field (what an unchanged repaint costs) over a rebuilding paint's:
// far below 1, it shows the blocking cost of each zoom step on the GUI
// thread.
#include "graphs/MAudioImageGraph.h"

#include "graphs/MGraphEditor.h"

#include "support/gui/MControlTestRig.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <numbers>

#include "../audio/AudioBenchSupport.h"

namespace MAudioImageGraphBench
{
void RebuildPerZoomStep(benchmark::State& state)
{
    constexpr double Rate = 48000;
    constexpr int Length = int(600 * Rate);
    MAudioBuffer buffer;
    buffer.Create(2, Rate, Length, 0);
    for (int c = 0; c < 2; ++c)
    {
        float* samples = buffer.GetChannel(c);
        for (int i = 0; i < Length; ++i)
            samples[i] = float(0.5 * std::sin(2 * std::numbers::pi * (220.0 + 110 * c) * i / Rate) *
                               (0.5 + 0.5 * std::sin(i * 1e-5)));
    }
    MControlTestRig rig({820, 320});
    auto* editor = new MGraphEditor(*rig.Window, MStringT<60>("Graph"));
    editor->Set(MControl::ControlFlag::AutoSize, false);
    editor->Size = {800, 300};
    MAudioImageGraph graph;
    graph.buffer = &buffer;
    if (state.range(0) == 1)
        graph.imageFlags |= MAudioImageGraph::Spectrogram;
    editor->AddGraph(graph, 0);
    rig.Initialize();
    int step = 0;
    auto const rebuild = [&]
    {
        int const depth = step < 8 ? step : 15 - step;
        step = (step + 1) % 16;
        double const width = std::ldexp(1.0, -depth);
        editor->viewMinX = 0.5 - width / 2;
        editor->viewMaxX = 0.5 + width / 2;
        graph.Zoomed(*editor);
        graph.Paint(*editor, rig.Drawer);
        benchmark::DoNotOptimize(graph.bitmap->Pixels);
    };
    auto const blit = [&]
    {
        MBitmap& picture = *graph.bitmap;
        rig.Drawer.StretchBlt(editor->field, picture, MRectT<int>(0, 0, picture.Width - 1, picture.Height - 1), 191,
                              MColorOp::AlphaBlend);
        benchmark::DoNotOptimize(rig.Bitmap.Pixels);
    };
    for (auto _ : state)
        rebuild();
    AudioBench::ReportRatio(state, "vs_cached_blit", rebuild, blit, 4);
}
} // namespace MAudioImageGraphBench

BENCHMARK(MAudioImageGraphBench::RebuildPerZoomStep)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
