// The limiter module's block at 48 kHz stereo, blocks of 32, 128 and 1024
// samples, as the grid's limiter with a -6 dB threshold, 1 ms attack (48
// samples of look-ahead), 10 ms release, the saturation off and a -1 dB
// ceiling: ProcessBasicPlugin with its record taken. Measured in the same
// run, "vs_scalar_limiter" is the plain peak follower with the flat gain
// above the threshold on the signal delayed by the same look-ahead through a
// memcpy line (AudioBench::ScalarLimiter) over the module's block.
//
// The multiband limiter's block at the same rate and blocks, six bands
// behind the "Analog" crossover, run as the grid runs a module (Full_Process,
// the core's steps and the post stage included): "vs_six_limiters_and_
// crossover" is the time of the crossover design splitting each channel into
// its six bands, six bare engines with the bands' built settings, each on
// its band, and the sum, over the module's.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

#include "../audio/AudioBenchSupport.h"
#include "DynamicsBenchSupport.h"
#include "dynamics/limiter/DOveveroMBPlugin.h"
#include "dynamics/limiter/DOveveroPlugin.h"
#include "midi/MMIDIState.h"

namespace DOveveroBench
{
constexpr double Rate = 48000.0;
using DynamicsBench::BandsByHand;
using DynamicsBench::BareEngine;
using DynamicsBench::Channels;
using DynamicsBench::Configure;
using DynamicsBench::Params;
using DynamicsBench::Pointers;
using DynamicsBench::Set;

constexpr int Bands = 6;

std::vector<std::vector<float>> Input(int channels, int block)
{
    std::vector<std::vector<float>> x(static_cast<std::size_t>(channels),
                                      std::vector<float>(static_cast<std::size_t>(block), 0.0f));
    for (int k = 0; k < Channels; ++k)
        for (int i = 0; i < block; ++i)
            x[static_cast<std::size_t>(k)][static_cast<std::size_t>(i)] =
                static_cast<float>((0.6 + 0.9 * std::sin(0.0013 * i + k)) * std::sin(0.05 * i));
    return x;
}

// A bare engine with what a band limiter built.
void BuildFrom(BareEngine& bare, DOveveroPlugin const& module, int block)
{
    DOveveroPlugin::EngineValues const& v = module.GetBuiltValues();
    bare.engine.link = 0.0;
    bare.engine.lookAhead = v.lookAhead;
    bare.Build(module.GetBuiltSettings(), Rate, block);
}

void LimiterModuleBlock(benchmark::State& state)
{
    Configure();
    int const block = static_cast<int>(state.range(0));
    int const repetitions = 1 + (1 << 16) / block;
    auto& module = static_cast<DOveveroPlugin&>(DOveveroPluginBasicInterface(Params()));
    module.InitializePlugin();
    module.sampleRate = Rate;
    module.dspChannels = Channels;
    module.processingChannels = Channels;
    module.maxBlockSize = block;
    Set(module.threshold, std::sqrt(0.5));
    Set(module.attack, 0.001);
    Set(module.release, 0.01);
    Set(module.ceilingGain, -1.0);
    module.SetupBasicPlugin();
    module.AnyChangeNotify();

    std::vector<std::vector<float>> x = Input(Channels, block);
    std::vector<std::vector<float>> y(Channels, std::vector<float>(static_cast<std::size_t>(block)));
    std::vector<float*> in = Pointers(x);
    std::vector<float*> out = Pointers(y);
    module.ProcessBasicPlugin(in.data(), out.data(), block);
    auto subject = [&]
    {
        module.ProcessBasicPlugin(in.data(), out.data(), block);
        benchmark::DoNotOptimize(y[0].data());
        benchmark::DoNotOptimize(y[1].data());
    };
    for (auto _ : state)
        subject();
    state.SetItemsProcessed(state.iterations() * block * Channels);

    AudioBench::ScalarLimiter<Channels> scalar(Rate, module.GetLatency(), block);
    AudioBench::ReportRatio(
        state, "vs_scalar_limiter", subject,
        [&]
        {
            for (int c = 0; c < Channels; ++c)
                std::memcpy(out[c], in[c], sizeof(float) * static_cast<std::size_t>(block));
            scalar.Process(out.data(), block);
            benchmark::DoNotOptimize(y[0].data());
            benchmark::DoNotOptimize(y[1].data());
        },
        repetitions);
    state.counters["look_ahead"] = module.GetLatency();

    module.DestroyPlugin();
    delete &module;
}

void LimiterMultibandBlock(benchmark::State& state)
{
    Configure();
    int const block = static_cast<int>(state.range(0));
    int const repetitions = 1 + (1 << 15) / block;
    auto& module = static_cast<DOveveroMBPlugin&>(DOveveroMBPluginInterface(Params()));
    DynamicsBench::InitializeMultiband(module, Bands, Rate, block);
    for (int b = 0; b < Bands; ++b)
    {
        auto& band = static_cast<DOveveroPlugin&>(module.GetBandPlugin(b));
        Set(band.attack, 0.001);
        Set(band.release, 0.01);
    }
    module.Setup();

    std::vector<std::vector<float>> input = Input(Channels, block);
    std::vector<std::vector<float>> output(Channels, std::vector<float>(static_cast<std::size_t>(block), 0.0f));
    std::vector<float*> in = Pointers(input);
    std::vector<float*> out = Pointers(output);
    auto subject = [&]
    {
        module.Full_Process(in.data(), out.data(), block, MMIDIState());
        benchmark::DoNotOptimize(output[0][static_cast<std::size_t>(block - 1)]);
    };
    // The first blocks take the bands' records (the offsets of the slope
    // ask for them).
    for (int i = 0; i < 4; ++i)
    {
        subject();
        for (int b = 0; b < Bands; ++b)
            if (module.GetBandPlugin(b).TakeUpdateNeeded())
                module.GetBandPlugin(b).AnyChangeNotify();
    }
    for (int i = 0; i < 4; ++i)
        subject();

    BandsByHand byHand(module, Bands, Rate, block);
    for (int b = 0; b < Bands; ++b)
    {
        byHand.engines.push_back(std::make_unique<BareEngine>());
        BuildFrom(*byHand.engines.back(), static_cast<DOveveroPlugin&>(module.GetBandPlugin(b)), block);
    }
    auto reference = [&]
    {
        byHand.Process(in.data(), out.data());
        benchmark::DoNotOptimize(output[0][static_cast<std::size_t>(block - 1)]);
    };

    for (auto _ : state)
        subject();
    state.SetItemsProcessed(state.iterations() * block * Channels);
    state.counters["realtime_factor"] = block / Rate / AudioBench::BestSeconds(subject, repetitions);
    AudioBench::ReportRatio(state, "vs_six_limiters_and_crossover", subject, reference, repetitions);

    module.DestroyPlugin();
    delete &module;
}

} // namespace DOveveroBench

BENCHMARK(DOveveroBench::LimiterModuleBlock)->ArgName("block")->Arg(32)->Arg(128)->Arg(1024);
BENCHMARK(DOveveroBench::LimiterMultibandBlock)
    ->ArgName("block")
    ->Arg(32)
    ->Arg(128)
    ->Arg(1024)
    ->Unit(benchmark::kMicrosecond);
