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
#include "MPluginCreateParams.h"
#include "crossovers/MCrossoverGeneralized.h"
#include "dynamics/MDynamicsMBPlugin.h"
#include "dynamics/MDynamicsPlugin.h"
#include "midi/MMIDIState.h"
#include "runtime/MModule.h"

namespace MDynamicsBench
{
constexpr double Rate = 48000.0;
constexpr int Channels = 2;
constexpr int Bands = 6;

void Configure()
{
    // No configuration file of the user's is read for the benchmark.
    if (MAudioPluginBase::AutomationCompatibilityMode == -1)
    {
        MAudioPluginBase::AutomationCompatibilityMode = 0;
        MAudioPlugin::SurroundActivated = 0;
        MAudioPlugin::AmbisonicsActivated = 0;
    }
}

// The grid's creation record with a module object (the engine then has its
// side-chain equalizer, as in the product).
MPluginCreateParams& Params()
{
    static MModule module;
    static MPluginCreateParams params(&module, "Driftchamber", "Reverb");
    return params;
}

template <class P>
void Set(P& parameter, double value)
{
    parameter.value.SetValue(value);
    parameter.InitializeByEdited();
}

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

std::vector<float*> Pointers(std::vector<std::vector<float>>& channels)
{
    std::vector<float*> p;
    for (auto& c : channels)
        p.push_back(c.data());
    return p;
}

// A bare engine with what a module built: its record and the values the
// module's block applies with it.
struct BareEngine
{
    BareEngine(MDynamicsPlugin const& module, int block)
    {
        MDynamicsPlugin::EngineValues const& v = module.GetBuiltValues();
        engine.dynamicsOff = v.dynamicsOff;
        engine.link = v.link;
        engine.lookAhead = v.lookAhead;
        engine.sideChainSecondaryChannel = v.secondaryChannel;
        engine.preprocessor.sideChainEnabled = v.sideChainEnabled;
        engine.preprocessor.gain = v.sideChainGain;
        engine.Reset(Rate);
        MDynamicsProcessor::Capacity capacity;
        capacity.block = block;
        capacity.lookAhead = v.lookAhead;
        for (auto& s : states)
        {
            engine.PrepareState(s, capacity);
            engine.ResetState(s);
        }
        MDynamicsProcessor::Settings settings = module.GetBuiltSettings();
        engine.Initialize(settings);
        for (auto& s : states)
        {
            engine.InitializeState(s);
            pointers.push_back(&s);
        }
    }
    void Process(float** in, float** out, int n) { engine.ProcessChannels(in, out, in, n, Channels, pointers.data()); }

    MDynamicsProcessorAdvanced engine;
    MDynamicsProcessorAdvanced::State states[Channels];
    std::vector<MDynamicsProcessorAdvanced::State*> pointers;
};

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

    BareEngine bare(module, block);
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
    module.InitializePlugin();
    module.interfaceSampleRate = Rate;
    module.fullChannels = Channels;
    module.maxBlockSize = block;
    module.disableOnSilence = 0;
    module.CreateDefaultBands(Bands, 0);
    module.crossoverType.SetIndex(MAudioPluginMB::MCrossoverType::Analog);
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
    double edges[Bands - 1];
    for (int j = 0; j + 1 < Bands; ++j)
        edges[j] = std::pow(10.0, module.bandLimits[static_cast<std::size_t>(j)]->GetProcessingValue());
    MCrossoverGeneralized crossover;
    crossover.Initialize(Bands, edges, Rate,
                         static_cast<MCrossoverGeneralizedType::Enum>(module.crossoverAnalogMode.GetIndex()));
    std::vector<MCrossoverGeneralized::StateOptimized<float>> states(Channels);
    for (auto& s : states)
        crossover.Reserve(s, block);
    std::vector<std::unique_ptr<BareEngine>> engines;
    for (int b = 0; b < Bands; ++b)
        engines.push_back(std::make_unique<BareEngine>(static_cast<MDynamicsPlugin&>(module.GetBandPlugin(b)), block));
    std::vector<std::vector<float>> band(Channels, std::vector<float>(static_cast<std::size_t>(block), 0.0f));
    std::vector<std::vector<float>> compressed(Channels, std::vector<float>(static_cast<std::size_t>(block), 0.0f));
    std::vector<float*> bandIn = Pointers(band);
    std::vector<float*> bandOut = Pointers(compressed);
    auto reference = [&]
    {
        for (int c = 0; c < Channels; ++c)
            std::memset(out[c], 0, sizeof(float) * static_cast<std::size_t>(block));
        for (int b = 0; b < Bands; ++b)
        {
            for (int c = 0; c < Channels; ++c)
                crossover.ProcessOptimized<float>(states[static_cast<std::size_t>(c)], b, in[c], bandIn[c], block);
            engines[static_cast<std::size_t>(b)]->Process(bandIn.data(), bandOut.data(), block);
            for (int c = 0; c < Channels; ++c)
                for (int i = 0; i < block; ++i)
                    out[c][i] += bandOut[c][i];
        }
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
