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
#include "MPluginCreateParams.h"
#include "crossovers/MCrossoverGeneralized.h"
#include "dynamics/DOveveroMBPlugin.h"
#include "dynamics/DOveveroPlugin.h"
#include "midi/MMIDIState.h"
#include "runtime/MModule.h"

namespace DOveveroBench
{
constexpr double Rate = 48000.0;
constexpr int Channels = 2;
constexpr int Bands = 6;

void Configure()
{
    if (MAudioPluginBase::AutomationCompatibilityMode == -1)
    {
        MAudioPluginBase::AutomationCompatibilityMode = 0;
        MAudioPlugin::SurroundActivated = 0;
        MAudioPlugin::AmbisonicsActivated = 0;
    }
}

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

std::vector<float*> Pointers(std::vector<std::vector<float>>& channels)
{
    std::vector<float*> p;
    for (auto& c : channels)
        p.push_back(c.data());
    return p;
}

// A bare engine with what a band limiter built.
struct BareLimiter
{
    BareLimiter(DOveveroPlugin const& module, int block)
    {
        DOveveroPlugin::EngineValues const& v = module.GetBuiltValues();
        engine.link = 0.0;
        engine.lookAhead = v.lookAhead;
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
    module.InitializePlugin();
    module.interfaceSampleRate = Rate;
    module.fullChannels = Channels;
    module.maxBlockSize = block;
    module.disableOnSilence = 0;
    module.CreateDefaultBands(Bands, 0);
    module.crossoverType.SetIndex(MAudioPluginMB::MCrossoverType::Analog);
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

    double edges[Bands - 1];
    for (int j = 0; j + 1 < Bands; ++j)
        edges[j] = std::pow(10.0, module.bandLimits[static_cast<std::size_t>(j)]->GetProcessingValue());
    MCrossoverGeneralized crossover;
    crossover.Initialize(Bands, edges, Rate,
                         static_cast<MCrossoverGeneralizedType::Enum>(module.crossoverAnalogMode.GetIndex()));
    std::vector<MCrossoverGeneralized::StateOptimized<float>> states(Channels);
    for (auto& s : states)
        crossover.Reserve(s, block);
    std::vector<std::unique_ptr<BareLimiter>> limiters;
    for (int b = 0; b < Bands; ++b)
        limiters.push_back(std::make_unique<BareLimiter>(static_cast<DOveveroPlugin&>(module.GetBandPlugin(b)), block));
    std::vector<std::vector<float>> band(Channels, std::vector<float>(static_cast<std::size_t>(block), 0.0f));
    std::vector<std::vector<float>> limited(Channels, std::vector<float>(static_cast<std::size_t>(block), 0.0f));
    std::vector<float*> bandIn = Pointers(band);
    std::vector<float*> bandOut = Pointers(limited);
    auto reference = [&]
    {
        for (int c = 0; c < Channels; ++c)
            std::memset(out[c], 0, sizeof(float) * static_cast<std::size_t>(block));
        for (int b = 0; b < Bands; ++b)
        {
            for (int c = 0; c < Channels; ++c)
                crossover.ProcessOptimized<float>(states[static_cast<std::size_t>(c)], b, in[c], bandIn[c], block);
            limiters[static_cast<std::size_t>(b)]->Process(bandIn.data(), bandOut.data(), block);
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
