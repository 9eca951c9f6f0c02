// The dynamics module's block at 48 kHz stereo, blocks of 32, 128 and 1024
// samples, as a 4:1 compressor at -20 dB (the module's other defaults:
// 1/4 knee, 10 ms attack, 100 ms release, 1 ms RMS window, full link, no
// look-ahead, the side chain off): ProcessBasicPlugin with its record taken.
// Measured in the same run:
//
// - "vs_bare_engine": a lone MDynamicsProcessorAdvanced with the settings
//   the module built (its record and the values it applies with it) over the
//   module's block, so 1 means the module adds nothing to the engine;
// - "vs_scalar_follower": the plain one-pole envelope follower with a
//   hard-knee 4:1 gain of the engine's benchmark (a scalar loop) over the
//   module's block.
//
// The multiband dynamics module's block at the same rate and blocks, all six
// bands in use behind the "Analog" crossover, every band compressing as
// above, run as the grid runs a module (Full_Process, the core's steps
// included), against the same work by hand: "vs_six_engines_and_crossover"
// is the time of the crossover design splitting each channel into its six
// bands, six bare engines with the bands' built settings, each on its band,
// and the sum, over the module's.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

#include "../audio/AudioBenchSupport.h"
#include "DynamicsBenchSupport.h"
#include "dynamics/MDynamicsMBPlugin.h"
#include "dynamics/MDynamicsPlugin.h"
#include "midi/MMIDIState.h"

namespace MDynamicsBench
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

// A 4:1 compressor at -20 dB (the threshold's square is the level).
void Compress(MDynamicsPlugin& p)
{
    Set(p.threshold1, std::sqrt(0.1));
    Set(p.ratio1, 4.0);
}

std::vector<std::vector<float>> Input(int channels, int block)
{
    std::vector<std::vector<float>> x(static_cast<std::size_t>(channels),
                                      std::vector<float>(static_cast<std::size_t>(block), 0.0f));
    for (int k = 0; k < Channels; ++k)
        for (int i = 0; i < block; ++i)
            x[static_cast<std::size_t>(k)][static_cast<std::size_t>(i)] =
                static_cast<float>((0.3 + 0.6 * std::sin(0.0013 * i + k)) * std::sin(0.05 * i));
    return x;
}

// A bare engine with what a module built: its record and the values the
// module's block applies with it.
void BuildFrom(BareEngine& bare, MDynamicsPlugin const& module, int block)
{
    MDynamicsPlugin::EngineValues const& v = module.GetBuiltValues();
    bare.engine.dynamicsOff = v.dynamicsOff;
    bare.engine.link = v.link;
    bare.engine.lookAhead = v.lookAhead;
    bare.engine.sideChainSecondaryChannel = v.secondaryChannel;
    bare.engine.preprocessor.sideChainEnabled = v.sideChainEnabled;
    bare.engine.preprocessor.gain = v.sideChainGain;
    bare.Build(module.GetBuiltSettings(), Rate, block);
}

void DynamicsModuleBlock(benchmark::State& state)
{
    Configure();
    int const block = static_cast<int>(state.range(0));
    int const repetitions = 1 + (1 << 16) / block;
    auto& module = static_cast<MDynamicsPlugin&>(MDynamicsPluginBasicInterface(Params()));
    module.InitializePlugin();
    module.sampleRate = Rate;
    module.dspChannels = Channels;
    module.processingChannels = Channels;
    module.maxBlockSize = block;
    Compress(module);
    module.SetupBasicPlugin();
    module.AnyChangeNotify();

    // Main inputs, then the (silent) side chain at the module's slots.
    int const slots = module.channelSlots;
    std::vector<std::vector<float>> const input = Input(2 * slots, block);
    std::vector<std::vector<float>> x = input;
    std::vector<std::vector<float>> y(Channels, std::vector<float>(static_cast<std::size_t>(block)));
    std::vector<float*> in = Pointers(x);
    std::vector<float*> out = Pointers(y);
    // The first block takes the record.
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

    BareEngine bare;
    BuildFrom(bare, module, block);
    AudioBench::ReportRatio(
        state, "vs_bare_engine", subject,
        [&]
        {
            bare.Process(in.data(), out.data(), block);
            benchmark::DoNotOptimize(y[0].data());
            benchmark::DoNotOptimize(y[1].data());
        },
        repetitions);
    AudioBench::ScalarCompressor<Channels> scalar{Rate};
    AudioBench::ReportRatio(
        state, "vs_scalar_follower", subject,
        [&]
        {
            for (int c = 0; c < Channels; ++c)
                std::memcpy(out[c], in[c], sizeof(float) * static_cast<std::size_t>(block));
            scalar.Process(out.data(), block);
            benchmark::DoNotOptimize(y[0].data());
            benchmark::DoNotOptimize(y[1].data());
        },
        repetitions);

    module.DestroyPlugin();
    delete &module;
}

void DynamicsMultibandBlock(benchmark::State& state)
{
    Configure();
    int const block = static_cast<int>(state.range(0));
    int const repetitions = 1 + (1 << 15) / block;
    auto& module = static_cast<MDynamicsMBPlugin&>(MDynamicsMBPluginInterface(Params()));
    DynamicsBench::InitializeMultiband(module, Bands, Rate, block);
    for (int b = 0; b < Bands; ++b)
        Compress(static_cast<MDynamicsPlugin&>(module.GetBandPlugin(b)));
    module.Setup();

    int const slots = module.channelSlots;
    std::vector<std::vector<float>> input = Input(2 * slots, block);
    std::vector<std::vector<float>> output(2 * slots, std::vector<float>(static_cast<std::size_t>(block), 0.0f));
    std::vector<float*> in = Pointers(input);
    std::vector<float*> out = Pointers(output);
    auto subject = [&]
    {
        module.Full_Process(in.data(), out.data(), block, MMIDIState());
        benchmark::DoNotOptimize(output[0][static_cast<std::size_t>(block - 1)]);
    };
    // The first blocks take the bands' records.
    for (int i = 0; i < 4; ++i)
        subject();

    // The same work by hand.
    BandsByHand byHand(module, Bands, Rate, block);
    for (int b = 0; b < Bands; ++b)
    {
        byHand.engines.push_back(std::make_unique<BareEngine>());
        BuildFrom(*byHand.engines.back(), static_cast<MDynamicsPlugin&>(module.GetBandPlugin(b)), block);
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
    AudioBench::ReportRatio(state, "vs_six_engines_and_crossover", subject, reference, repetitions);

    module.DestroyPlugin();
    delete &module;
}

} // namespace MDynamicsBench

BENCHMARK(MDynamicsBench::DynamicsModuleBlock)->ArgName("block")->Arg(32)->Arg(128)->Arg(1024);
BENCHMARK(MDynamicsBench::DynamicsMultibandBlock)
    ->ArgName("block")
    ->Arg(32)
    ->Arg(128)
    ->Arg(1024)
    ->Unit(benchmark::kMicrosecond);
