// The multiband transient shaper's block at 48 kHz stereo, 128 samples, with
// all six bands in use behind the "Analog" crossover (24 dB/oct), every band
// shaping (attack +6 dB, sustain -3 dB, the band defaults otherwise), run as
// the grid runs a module (Full_Process, the core's steps included).
//
// The ratio "vs_six_shapers_and_crossover" is the time of the same work
// done by hand, measured in the same run, over the module's: the same
// crossover design splitting each channel into its six bands, six lone
// Basic transient shapers in the band role with the same settings, each on
// its band, and the sum of their outputs. Below 1 the multiband base costs
// that much more than the work it organises; part of that is the side
// chain, which the module splits into bands too, because its band shapers
// may follow it, and the hand-made form leaves alone.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

#include "../audio/AudioBenchSupport.h"
#include "MPluginCreateParams.h"
#include "crossovers/MCrossoverGeneralized.h"
#include "midi/MMIDIState.h"
#include "transient/MTransientMBPlugin.h"
#include "transient/MTransientPlugin.h"

// This file's helpers, apart from its neighbours' in a unity build.
namespace MTransientMBBenchFile
{

namespace
{
constexpr double Rate = 48000;
constexpr int Channels = 2;
constexpr int Block = 128;
constexpr int Bands = 6;
constexpr int Repetitions = 256;

template <class P>
void Set(P& parameter, double value)
{
    parameter.value.SetValue(value);
    parameter.InitializeByEdited();
}

void Shape(MTransientPlugin& band)
{
    Set(band.attack, 6.0);
    Set(band.sustain, -3.0);
}

MPluginCreateParams& Params()
{
    static MPluginCreateParams params(nullptr, "Driftchamber", "Reverb");
    return params;
}

void TransientMultibandBlock(benchmark::State& state)
{
    // No configuration file of the user's is read for the benchmark.
    if (MAudioPluginBase::AutomationCompatibilityMode == -1)
    {
        MAudioPluginBase::AutomationCompatibilityMode = 0;
        MAudioPlugin::SurroundActivated = 0;
        MAudioPlugin::AmbisonicsActivated = 0;
    }
    auto& module = static_cast<MTransientMBPlugin&>(MTransientMBPluginInterface(Params()));
    module.InitializePlugin();
    module.interfaceSampleRate = Rate;
    module.fullChannels = Channels;
    module.maxBlockSize = Block;
    module.disableOnSilence = 0;
    module.CreateDefaultBands(Bands, 0);
    module.crossoverType.SetIndex(MAudioPluginMB::MCrossoverType::Analog);
    for (int b = 0; b < Bands; ++b)
        Shape(static_cast<MTransientPlugin&>(module.GetBandPlugin(b)));
    module.Setup();

    // Main bus and side chain at the module's channel slots; bursts of a
    // decaying tone restarting every 700 samples.
    int const slots = module.channelSlots;
    std::vector<std::vector<float>> input(2 * slots, std::vector<float>(Block, 0.0f));
    std::vector<std::vector<float>> output(2 * slots, std::vector<float>(Block, 0.0f));
    for (int c = 0; c < Channels; ++c)
        for (int i = 0; i < Block; ++i)
        {
            int const t = (i + 311 * c) % 700;
            input[c][i] = static_cast<float>(0.8 * std::exp(-t / 120.0) * std::sin(0.07 * t));
        }
    std::vector<float*> in, out;
    for (auto& channel : input)
        in.push_back(channel.data());
    for (auto& channel : output)
        out.push_back(channel.data());

    auto subject = [&]
    {
        module.Full_Process(in.data(), out.data(), Block, MMIDIState());
        benchmark::DoNotOptimize(output[0][Block - 1]);
    };

    // The same work by hand: the crossover of the module's edges and slope,
    // six band shapers (their parent's identifier makes them bands).
    double edges[Bands - 1];
    for (int j = 0; j + 1 < Bands; ++j)
        edges[j] = std::pow(10.0, module.bandLimits[static_cast<std::size_t>(j)]->GetProcessingValue());
    MCrossoverGeneralized crossover;
    crossover.Initialize(Bands, edges, Rate,
                         static_cast<MCrossoverGeneralizedType::Enum>(module.crossoverAnalogMode.GetIndex()));
    std::vector<MCrossoverGeneralized::StateOptimized<float>> states(Channels);
    for (auto& s : states)
        crossover.Reserve(s, Block);
    MAudioPlugin parent(Params());
    parent.InitializePluginID("MTransientMB", "Dynamics");
    std::vector<MTransientPlugin*> shapers;
    for (int b = 0; b < Bands; ++b)
    {
        auto& shaper = static_cast<MTransientPlugin&>(MTransientPluginBasicInterface(Params()));
        shaper.parent = &parent;
        shaper.SetPluginFlag(MPlugin::FlagSubPlugin, true);
        shaper.InitializePlugin();
        shaper.sampleRate = Rate;
        shaper.dspChannels = Channels;
        shaper.processingChannels = Channels;
        Shape(shaper);
        shaper.SetupBasicPlugin();
        shaper.AnyChangeNotify();
        shapers.push_back(&shaper);
    }
    std::vector<std::vector<float>> band(2 * Channels, std::vector<float>(Block, 0.0f));
    std::vector<std::vector<float>> shaped(Channels, std::vector<float>(Block, 0.0f));
    std::vector<float*> bandIn, bandOut;
    for (auto& channel : band)
        bandIn.push_back(channel.data());
    for (auto& channel : shaped)
        bandOut.push_back(channel.data());
    auto reference = [&]
    {
        for (int c = 0; c < Channels; ++c)
            std::memset(out[c], 0, sizeof(float) * Block);
        for (int b = 0; b < Bands; ++b)
        {
            for (int c = 0; c < Channels; ++c)
                crossover.ProcessOptimized<float>(states[static_cast<std::size_t>(c)], b, in[c], bandIn[c], Block);
            shapers[static_cast<std::size_t>(b)]->ProcessBasicPlugin(bandIn.data(), bandOut.data(), Block);
            for (int c = 0; c < Channels; ++c)
                for (int i = 0; i < Block; ++i)
                    out[c][i] += bandOut[c][i];
        }
        benchmark::DoNotOptimize(output[0][Block - 1]);
    };

    for (auto _ : state)
        subject();
    state.counters["realtime_factor"] = Block / Rate / AudioBench::BestSeconds(subject, Repetitions);
    AudioBench::ReportRatio(state, "vs_six_shapers_and_crossover", subject, reference, Repetitions);

    for (MTransientPlugin* shaper : shapers)
    {
        shaper->DestroyPlugin();
        delete shaper;
    }
    module.DestroyPlugin();
    delete &module;
}

} // namespace

BENCHMARK(TransientMultibandBlock)->Unit(benchmark::kMicrosecond);

} // namespace MTransientMBBenchFile
