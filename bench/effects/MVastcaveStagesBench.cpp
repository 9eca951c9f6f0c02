// One reverb generator's output stages at 48 kHz stereo, blocks of 32, 128
// and 1024 samples: cross-feed (Input 1, Cross 0.5), vibrato (Depth 0.5,
// 0.2 Hz), postprocessing (panorama, widening, a 10 ms predelay) and both
// output filters. The ratio "vs_biquad_pair" is the time of a plain
// high-pass and low-pass biquad pair over the same block (the filter runner
// on both channels), measured in the same run, divided by the stages' time:
// below 1 the stages cost that many biquad pairs' worth more.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "../audio/AudioBenchSupport.h"
#include "MPluginCreateParams.h"
#include "kernels/MFilterRunners.h"
#include "reverb/MVastcavePlugin.h"

// This file's helpers, apart from its neighbours' in a unity build.
namespace MVastcaveStagesBenchFile
{

namespace
{
constexpr double Rate = 48000;
constexpr int Channels = 2;

template <class P>
void Set(P& parameter, double value)
{
    parameter.value.SetValue(value);
    parameter.InitializeByEdited();
}

void GeneratorStages(benchmark::State& state)
{
    int const block = static_cast<int>(state.range(0));
    // No configuration file of the user's is read for the benchmark.
    if (MAudioPluginBase::AutomationCompatibilityMode == -1)
    {
        MAudioPluginBase::AutomationCompatibilityMode = 0;
        MAudioPlugin::SurroundActivated = 0;
        MAudioPlugin::AmbisonicsActivated = 0;
    }
    MPluginCreateParams params(nullptr, "Vastcave", "Reverb");
    MVastcavePlugin plugin(params);
    plugin.InitializePluginFeatures();
    plugin.sampleRate = Rate;
    plugin.dspChannels = Channels;
    plugin.maxBlockSize = block;
    plugin.SetupBasicPlugin();
    MVastcaveLateGenerator& g = plugin.late[0];
    Set(g.input, 1.0);
    Set(g.cross, 0.5);
    Set(g.modulationDepth, 0.5);
    Set(g.modulationRate, 0.2);
    Set(g.panorama, 0.2);
    Set(g.widening, 0.5);
    Set(g.predelay, 0.01);
    Set(g.highPassFrequency, 2.0);
    Set(g.lowPassFrequency, 3.8);

    std::vector<std::vector<float>> dry(Channels, std::vector<float>(block)), previous = dry, work = dry;
    for (int c = 0; c < Channels; ++c)
        for (int i = 0; i < block; ++i)
        {
            dry[c][i] = static_cast<float>(std::sin(0.01 * i + c));
            previous[c][i] = static_cast<float>(std::cos(0.02 * i - c));
        }
    std::vector<float*> d, p, w;
    for (int c = 0; c < Channels; ++c)
    {
        d.push_back(dry[c].data());
        p.push_back(previous[c].data());
        w.push_back(work[c].data());
    }
    std::vector<double> modulation(block);

    auto stages = [&]
    {
        plugin.PerformCross(&g.input, g.cross, d.data(), p.data(), w.data(), block);
        plugin.PerformVibrato(g, g.modulationDepth, g.modulationRate, w.data(), w.data(), modulation.data(), block);
        plugin.PerformPostprocessing(g.panorama, g.widening, g.predelay, g.invert, g.predelayLines, w.data(), block);
        plugin.PerformBaseFilter(g.highPassFrequency, g.highPassQ, MFilterType::HighPass, w.data(), block,
                                 g.highPassStates);
        plugin.PerformBaseFilter(g.lowPassFrequency, g.lowPassQ, MFilterType::LowPass, w.data(), block,
                                 g.lowPassStates);
    };

    MFilter highPass;
    MFilter lowPass;
    highPass.Initialize(MFilterType::HighPass, 0.0, 100.0, Rate, 0.70710678);
    lowPass.Initialize(MFilterType::LowPass, 0.0, 6300.0, Rate, 0.70710678);
    MFilterState states[2][2];
    auto biquads = [&]
    {
        for (int c = 0; c < Channels; ++c)
        {
            MFilterProcessSamplesFloatPtr(highPass, states[c][0], d[c], w[c], block);
            MFilterProcessSamplesFloatPtr(lowPass, states[c][1], w[c], w[c], block);
        }
    };

    for (auto _ : state)
    {
        stages();
        benchmark::DoNotOptimize(work[0][block - 1]);
    }
    int const repetitions = std::max(1, 65536 / block);
    state.counters["realtime_factor"] = block / Rate / AudioBench::BestSeconds(stages, repetitions);
    AudioBench::ReportRatio(state, "vs_biquad_pair", stages, biquads, repetitions);
}

} // namespace

BENCHMARK(GeneratorStages)->Arg(32)->Arg(128)->Arg(1024)->Unit(benchmark::kMicrosecond);

} // namespace MVastcaveStagesBenchFile
