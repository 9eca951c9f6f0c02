// The static equalizer at 48 kHz stereo, blocks of 32, 128 and 1024
// samples, with 6 and 32 enabled peak bands (one section each). The ratio
// "vs_bare_cascade" is the time of the framework's cascade runner over the
// same number of sections with fixed coefficients on both channels, measured
// in the same run, divided by the equalizer's time: 1 means the section
// list, its channel switches and the block-boundary hand-over cost nothing.
// "rebuild_vs_designs" compares a full rebuild with designing the same
// sections one by one.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "../audio/AudioBenchSupport.h"
#include "equalizer/MEqualizerProcessor.h"
#include "kernels/MFilterRunners.h"
#include "runtime/MModule.h"

// This file's helpers, apart from its neighbours' in a unity build.
namespace MEqualizerProcessorBenchFile
{

namespace
{
constexpr double Rate = 48000.0;
constexpr int Channels = 2;

void EqualizerBands(benchmark::State& state)
{
    const int block = static_cast<int>(state.range(0));
    const int bands = static_cast<int>(state.range(1));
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
    eq.Setup(Channels, Rate);
    MEqualizerProcessor<0>::State states[Channels];
    for (auto& s : states)
        eq.ResetState(s);

    std::vector<std::vector<float>> channels(Channels, std::vector<float>(block));
    for (int c = 0; c < Channels; ++c)
        for (int i = 0; i < block; ++i)
            channels[c][i] = static_cast<float>(std::sin(0.01 * i + c));
    auto equalizer = [&]
    {
        for (int c = 0; c < Channels; ++c)
            eq.ProcessSamples(c, states[c], channels[c].data(), channels[c].data(), block);
    };

    std::vector<MFilter> sections(static_cast<size_t>(bands));
    for (int i = 0; i < bands; ++i)
        sections[i] = eq.GetFilter(i);
    std::vector<std::vector<MFilterState>> memories(Channels, std::vector<MFilterState>(bands));
    auto bare = [&]
    {
        for (int c = 0; c < Channels; ++c)
            MFilterMultiProcessSamplesPtr(sections.data(), memories[c].data(), bands, channels[c].data(),
                                          channels[c].data(), block, 0);
    };

    for (auto _ : state)
    {
        equalizer();
        benchmark::DoNotOptimize(channels[0][block - 1]);
    }
    const int repetitions = std::max(1, 65536 / block);
    AudioBench::ReportRatio(state, "vs_bare_cascade", equalizer, bare, repetitions);

    auto rebuild = [&]
    {
        eq.Initialize();
    };
    std::vector<MFilter> designs(static_cast<size_t>(bands));
    auto design = [&]
    {
        for (int i = 0; i < bands; ++i)
            designs[i].Initialize(MFilterType::Peak, 3.0, 100.0 + 500.0 * i, Rate, 0.7);
    };
    AudioBench::ReportRatio(state, "rebuild_vs_designs", rebuild, design, 200);
}
} // namespace

BENCHMARK(EqualizerBands)
    ->ArgsProduct({{32, 128, 1024}, {6, 32}})
    ->ArgNames({"block", "bands"})
    ->Unit(benchmark::kMicrosecond);

} // namespace MEqualizerProcessorBenchFile
