// The dynamic equalizer at 48 kHz stereo, blocks of 32, 128 and 1024
// samples, with 7 and 32 dynamic peak bands, run through the block routine
// (MDynamicEqProcessor::ProcessSamples over an owner's state: side chain,
// measurement bank, follower, gain law, per-sample gain into
// MFilterBank::ProcessSamplesDynamic). "vs_bare_cascade" is the time of the framework's cascade runner
// over the same number of sections with fixed coefficients on both
// channels, measured in the same run, divided by the equalizer's time: what
// the detectors and the per-sample redesign cost. "rebuild_vs_bank_setups"
// compares a full rebuild (copy of the bands, filters, detectors, rows,
// memories prepared, hand-over) with one MFilterBank::Initialize per filter.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "../audio/AudioBenchSupport.h"
#include "equalizer/MDynamicEqProcessor.h"
#include "kernels/MFilterRunners.h"
#include "runtime/MModule.h"

// This file's helpers, apart from its neighbours' in a unity build.
namespace MDynamicEqProcessorBenchFile
{

namespace
{
constexpr double Rate = 48000.0;
constexpr int Channels = 2;

// An owner of the block routine's memories.
struct Owner
{
    MDynamicEqProcessor::State& GetEngineState() { return engine; }
    MDynamicEqProcessor::State engine;
};

void MakeBands(MDynamicEqProcessor& eq, int bands)
{
    for (int i = 0; i < bands; ++i)
    {
        MEqualizerBandPoint& b = eq.GetBandPoint(i);
        b.Enabled = true;
        b.type = MDynamicEqProcessorFilters::FilterType::Peak;
        b.X = 1.5 + 2.7 * i / bands;
        b.Y = (i % 2 ? 3.0 : -3.0);
        b.dynamics.depth = -6.0;
    }
}

void DynamicEqualizerBands(benchmark::State& state)
{
    const int block = static_cast<int>(state.range(0));
    const int bands = static_cast<int>(state.range(1));
    MModule module;
    MDynamicEqProcessor eq;
    eq.Create(module, bands, 0);
    MakeBands(eq, bands);
    eq.Setup(Channels, Rate);
    eq.ReserveBlockSize(block);
    Owner owner;
    eq.AttachState(owner.engine);

    std::vector<std::vector<float>> channels(Channels, std::vector<float>(block));
    for (int c = 0; c < Channels; ++c)
        for (int i = 0; i < block; ++i)
            channels[c][i] = static_cast<float>(0.5 * std::sin(0.01 * i + c));
    float* io[Channels] = {channels[0].data(), channels[1].data()};
    auto equalizer = [&]
    {
        eq.ProcessSamples(owner, io, nullptr, io, block, Channels);
    };
    equalizer();

    // The same sections with fixed coefficients.
    const MDynamicEqProcessor::FilterList& list = *eq.GetRunningList();
    std::vector<MFilter> sections;
    for (int i = 0; i < list.GetCount(); ++i)
    {
        const MFilterBank& bank = list.GetFilter(i).banks[0];
        for (int k = 0; k < bank.GetCount(); ++k)
            sections.push_back(bank.filters[k]);
    }
    const int count = static_cast<int>(sections.size());
    std::vector<std::vector<MFilterState>> memories(Channels, std::vector<MFilterState>(sections.size()));
    auto bare = [&]
    {
        for (int c = 0; c < Channels; ++c)
            MFilterMultiProcessSamplesPtr(sections.data(), memories[c].data(), count, channels[c].data(),
                                          channels[c].data(), block, 0);
    };

    for (auto _ : state)
    {
        equalizer();
        benchmark::DoNotOptimize(channels[0][block - 1]);
    }
    const int repetitions = std::max(1, 65536 / block);
    AudioBench::ReportRatio(state, "vs_bare_cascade", equalizer, bare, repetitions);
    state.counters["sections"] = count;

    auto rebuild = [&]
    {
        eq.Initialize();
    };
    std::vector<MFilterBank> banks(static_cast<size_t>(list.GetCount()));
    for (MFilterBank& b : banks)
        b.Reserve();
    auto setups = [&]
    {
        for (int i = 0; i < list.GetCount(); ++i)
        {
            const MDynamicEqProcessor::FilterInfo& info = list.GetInfo(i);
            banks[i].Initialize(info.bankType, 3.0, info.frequency, Rate, info.q, info.widthRatio, info.order);
        }
    };
    AudioBench::ReportRatio(state, "rebuild_vs_bank_setups", rebuild, setups, 20);
}
} // namespace

BENCHMARK(DynamicEqualizerBands)->ArgsProduct({{32, 128, 1024}, {7, 32}});

} // namespace MDynamicEqProcessorBenchFile
