// The dynamics engine's block at 48 kHz in stereo, blocks of 32, 128 and
// 1024 samples: MDynamicsProcessor::ProcessChannels independent, partly and
// fully linked, and MDynamicsProcessorAdvanced::ProcessChannels fully
// linked with a 5 ms look-ahead (the default side-chain gain, so the
// preprocessor copies the detector). The reference, measured in the same
// run: a plain one-pole envelope follower on the magnitude with a hard-knee
// 4:1 gain multiplied into each sample, written as a scalar loop.
#include "dynamics/MDynamicsProcessorAdvanced.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "AudioBenchSupport.h"

// This file's helpers, apart from its neighbours' in a unity build.
namespace MDynamicsProcessorBenchFile
{

namespace
{
constexpr double Rate = 48000.0;
constexpr int Channels = 2;

enum Subject
{
    Independent = 0,
    PartlyLinked = 1,
    FullyLinked = 2,
    LookAhead = 3
};

std::vector<std::vector<float>> Input(int block)
{
    std::vector<std::vector<float>> x(Channels, std::vector<float>(static_cast<size_t>(block)));
    for (int k = 0; k < Channels; ++k)
        for (int i = 0; i < block; ++i)
            x[size_t(k)][size_t(i)] = static_cast<float>((0.3 + 0.6 * std::sin(0.0013 * i + k)) * std::sin(0.05 * i));
    return x;
}

void EngineBlock(benchmark::State& state)
{
    const int block = static_cast<int>(state.range(0));
    const int subject = static_cast<int>(state.range(1));

    MDynamicsProcessorAdvanced engine;
    engine.link = subject == Independent ? 0.0 : (subject == PartlyLinked ? 0.5 : 1.0);
    engine.lookAhead = subject == LookAhead ? static_cast<int>(0.005 * Rate) : 0;
    engine.Reset(Rate);
    MDynamicsProcessor::Settings settings;
    settings.SampleRate = Rate;
    MDynamicsProcessor::ItemSettings item;
    item.threshold = 0.1;
    item.ratio = 4.0;
    MDynamicsProcessor::CreateShape(&item, 1, nullptr, settings.Shape, 0.0, 0);
    std::vector<MDynamicsProcessorAdvanced::State> states(Channels);
    std::vector<MDynamicsProcessorAdvanced::State*> pointers;
    MDynamicsProcessor::Capacity capacity;
    capacity.block = block;
    capacity.lookAhead = engine.lookAhead;
    for (auto& s : states)
    {
        engine.PrepareState(s, capacity);
        engine.ResetState(s);
        pointers.push_back(&s);
    }
    engine.Initialize(settings);
    for (auto& s : states)
        engine.InitializeState(s);

    const std::vector<std::vector<float>> input = Input(block);
    std::vector<std::vector<float>> x = input;
    std::vector<float*> channels = {x[0].data(), x[1].data()};
    std::vector<MDynamicsProcessor::State*> base(pointers.begin(), pointers.end());
    const auto run = [&]
    {
        x = input;
        if (subject == LookAhead)
            engine.ProcessChannels(channels.data(), channels.data(), nullptr, block, Channels, pointers.data());
        else
            engine.MDynamicsProcessor::ProcessChannels(channels.data(), channels.data(), block, Channels, base.data(),
                                                       engine.link);
        benchmark::DoNotOptimize(x[0].data());
        benchmark::DoNotOptimize(x[1].data());
    };
    for (auto _ : state)
        run();
    state.SetItemsProcessed(state.iterations() * block * Channels);

    AudioBench::ScalarCompressor<Channels> reference{Rate};
    AudioBench::ReportRatio(
        state, "vs_scalar_one_pole_and_gain", run,
        [&]
        {
            x = input;
            reference.Process(channels.data(), block);
            benchmark::DoNotOptimize(x[0].data());
            benchmark::DoNotOptimize(x[1].data());
        },
        1 + (1 << 16) / block);
}
BENCHMARK(EngineBlock)
    ->ArgNames({"block", "subject"})
    ->ArgsProduct({{32, 128, 1024}, {Independent, PartlyLinked, FullyLinked, LookAhead}});
} // namespace

} // namespace MDynamicsProcessorBenchFile
