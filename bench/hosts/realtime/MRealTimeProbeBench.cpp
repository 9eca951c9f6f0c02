// The worst single block of the real-time probe's run beside its median:
// ten seconds of audio through the shipped module with every published
// parameter automated, the main thread working on values and the state,
// and the process mode flipping, as the probe test drives it.
//
// Counters: "median_us" and "worst_us" are the median and the longest
// watched block call in microseconds (a VST 2 block includes the
// automation's setParameter calls), "ratio" the worst over the median;
// "counted" the allocations and waits on the audio thread.
#include "MRealTimeProbe.h"

#include <benchmark/benchmark.h>

#include "DriftBuildPaths.h"

namespace
{
void Probe(benchmark::State& state, bool vst3)
{
    MRealTimeScenario scenario;
    scenario.block = static_cast<int>(state.range(0));
    MRealTimeReport report;
    for (auto _ : state)
        report = vst3 ? MProbeVST3Module(DRIFT_PRODUCT_BUNDLE, scenario)
                      : MProbeVST2Module(DRIFT_PRODUCT_VST2_MODULE, scenario);
    if (!report.error.empty())
    {
        state.SkipWithError(report.error.c_str());
        return;
    }
    double const median = report.MedianMicroseconds();
    state.counters["median_us"] = median;
    state.counters["worst_us"] = report.WorstMicroseconds();
    state.counters["ratio"] = median > 0.0 ? report.WorstMicroseconds() / median : 0.0;
    state.counters["counted"] = static_cast<double>(report.counted);
}

void VST3WorstBlockAgainstMedian(benchmark::State& state)
{
    Probe(state, true);
}
BENCHMARK(VST3WorstBlockAgainstMedian)
    ->Arg(128)
    ->Arg(32)
    ->Arg(0)
    ->Iterations(1)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

void VST2WorstBlockAgainstMedian(benchmark::State& state)
{
    Probe(state, false);
}
BENCHMARK(VST2WorstBlockAgainstMedian)
    ->Arg(128)
    ->Arg(32)
    ->Arg(0)
    ->Iterations(1)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);
} // namespace
