// One frame of the static equalizer's response curve: GetValue at 1,000
// columns from 20 Hz to 20 kHz, with 6 and 32 enabled peak bands at 48 kHz.
// The ratio "vs_bare_response" is the time of a plain scalar loop that
// evaluates the same sections' magnitude response at the same frequencies
// (the product of |H_k| with H_k from e^(-i w) and e^(-2 i w)), measured in
// the same run, divided by the curve's time: 1 means the snapshot's copy,
// the channel switches and the Nyquist test cost nothing per column.
#include <benchmark/benchmark.h>

#include <cmath>
#include <complex>
#include <vector>

#include "../audio/AudioBenchSupport.h"
#include "equalizer/MEqualizerGraphs.h"
#include "equalizer/MEqualizerProcessor.h"
#include "runtime/MModule.h"

// This file's helpers, apart from its neighbours' in a unity build.
namespace MEqualizerGraphsBenchFile
{
constexpr double Rate = 48000.0;
constexpr int Columns = 1000;

void EqualizerCurveFrame(benchmark::State& state)
{
    const int bands = static_cast<int>(state.range(0));
    MModule module;
    MEqualizerProcessor<0> eq;
    eq.Create(module, bands, 0);
    for (int i = 0; i < bands; ++i)
    {
        MEqualizerBandPoint& b = eq.GetBandPoint(i);
        b.Enabled = true;
        b.type = MFilterType::Peak;
        b.X = 1.5 + 2.7 * i / bands;
        b.Y = (i % 2 ? 3.0 : -3.0);
    }
    eq.Setup(2, Rate);
    MEqualizerGraphs graphs;
    graphs.Bind(eq, nullptr);
    MEqualizerGraphs::ShapeGraph& graph = graphs.shapeGraphs[0];
    graph.TakeSnapshot();

    double const low = MEqualizerCore::MINEQFREQUENCYLOG, high = MEqualizerCore::MAXEQFREQUENCYLOG;
    std::vector<double> values(Columns);
    auto curve = [&]
    {
        for (int i = 0; i < Columns; ++i)
            values[i] = graph.GetValue(low + (high - low) * i / (Columns - 1));
        benchmark::DoNotOptimize(values.data());
    };

    std::vector<MFilter> sections;
    for (int k = 0; k < eq.GetFilterCount(); ++k)
        sections.push_back(eq.GetFilter(k));
    auto bare = [&]
    {
        for (int i = 0; i < Columns; ++i)
        {
            double const x = low + (high - low) * i / (Columns - 1);
            double const w = 2.0 * 3.141592653589793 * std::pow(10.0, x) / Rate;
            std::complex<double> const z1 = std::polar(1.0, -w), z2 = std::polar(1.0, -2.0 * w);
            double m = 1.0;
            for (MFilter const& s : sections)
                m *= std::abs((s.b0 + s.b1 * z1 + s.b2 * z2) / (1.0 - s.f1 * z1 - s.f2 * z2));
            values[i] = 20.0 * std::log10(m);
        }
        benchmark::DoNotOptimize(values.data());
    };

    for (auto _ : state)
        curve();
    AudioBench::ReportRatio(state, "vs_bare_response", curve, bare, 20);
}

BENCHMARK(EqualizerCurveFrame)->Arg(6)->Arg(32)->ArgNames({"bands"})->Unit(benchmark::kMicrosecond);

} // namespace MEqualizerGraphsBenchFile
