// The signal generator viewer's paint of an 800 x 170 client in harmonics
// mode with 256 harmonics. The ratio "vs_render" is the time of the render
// alone (RenderEdited into a table, the work every paint must do) over a
// whole paint's: what resampling, filling and stroking the curve adds.
#include "graphs/oscillator/MOscillatorViewer.h"

#include "modulators/MOscillator.h"

#include "support/gui/MControlTestRig.h"

#include <benchmark/benchmark.h>

#include <vector>

#include "../audio/AudioBenchSupport.h"

namespace MOscillatorViewerBench
{
void PaintHarmonics(benchmark::State& state)
{
    MOscillator oscillator;
    oscillator.mode = MOscillatorMode::Harmonics;
    oscillator.harmonicCount = 256;
    MControlTestRig rig({820, 190});
    auto* viewer = new MOscillatorViewer(*rig.Window, oscillator, nullptr);
    viewer->Set(MControl::ControlFlag::AutoSize, false);
    viewer->Size = {800, 170};
    rig.Initialize();
    auto const paint = [&]
    {
        viewer->Paint(rig.Drawer);
        benchmark::DoNotOptimize(rig.Bitmap.Pixels);
    };
    std::vector<float> table(MOscillatorInterpolator::TableSize);
    auto const render = [&]
    {
        oscillator.RenderEdited(table.data());
        benchmark::DoNotOptimize(table.data());
    };
    for (auto _ : state)
        paint();
    AudioBench::ReportRatio(state, "vs_render", paint, render, 4);
}
} // namespace MOscillatorViewerBench

BENCHMARK(MOscillatorViewerBench::PaintHarmonics)->Unit(benchmark::kMicrosecond);
