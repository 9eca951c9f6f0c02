// The volume and panorama module's block at 48 kHz stereo, 128 samples,
// with every stage active: gain, volume, both trims, a panorama with a law
// of 3 dB and a widening of 0.5, steady ("steady") or with every value
// moving each block so that every stage ramps ("moving"). The ratio
// "vs_scalar_gain" is the time of a plain scalar loop that multiplies both
// channels by one gain from the same input into the same output buffers,
// measured in the same run, divided by the module's time: below 1 the
// module costs that many such loops' worth more.
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "../audio/AudioBenchSupport.h"
#include "MPluginCreateParams.h"
#include "dynamics/MVolumePanoramaPlugin.h"

// This file's helpers, apart from its neighbours' in a unity build.
namespace MVolumePanoramaBenchFile
{

namespace
{
constexpr double Rate = 48000;
constexpr int Channels = 2;
constexpr int Block = 128;

template <class P>
void Set(P& parameter, double value)
{
    parameter.value.SetValue(value);
    parameter.InitializeByEdited();
}

template <class P>
void Move(P& parameter, double value)
{
    parameter.SetParameterProcessing(parameter.value.ValueToRatio(value));
}

void VolumePanoramaBlock(benchmark::State& state)
{
    bool const moving = state.range(0) != 0;
    // No configuration file of the user's is read for the benchmark.
    if (MAudioPluginBase::AutomationCompatibilityMode == -1)
    {
        MAudioPluginBase::AutomationCompatibilityMode = 0;
        MAudioPlugin::SurroundActivated = 0;
        MAudioPlugin::AmbisonicsActivated = 0;
    }
    MPluginCreateParams params(nullptr, "Driftchamber", "Reverb");
    MAudioPlugin& made = MVolumePanoramaPluginBasicInterface(params);
    auto& plugin = static_cast<MVolumePanoramaPlugin&>(made);
    plugin.InitializePlugin();
    plugin.sampleRate = Rate;
    plugin.dspChannels = Channels;
    plugin.processingChannels = Channels;
    Set(plugin.volume, 0.9);
    Set(plugin.gain, 3.0);
    Set(plugin.panorama, 0.3);
    Set(plugin.panoramaLaw, 3.0);
    Set(plugin.gainLeft, -1.0);
    Set(plugin.gainRight, 1.0);
    Set(plugin.widening, 0.5);

    std::vector<std::vector<float>> input(Channels, std::vector<float>(Block)), output = input;
    for (int c = 0; c < Channels; ++c)
        for (int i = 0; i < Block; ++i)
            input[c][i] = static_cast<float>(std::sin(0.01 * i + c));
    std::vector<float*> in, out;
    for (int c = 0; c < Channels; ++c)
    {
        in.push_back(input[c].data());
        out.push_back(output[c].data());
    }

    int step = 0;
    auto module = [&]
    {
        if (moving)
        {
            double const t = 0.01 * ++step;
            Move(plugin.gain, 3.0 + std::sin(t));
            Move(plugin.volume, 0.9 + 0.05 * std::cos(t));
            Move(plugin.gainLeft, -1.0 + std::cos(t));
            Move(plugin.gainRight, 1.0 + std::sin(t));
            Move(plugin.panorama, 0.3 + 0.2 * std::sin(t));
            Move(plugin.widening, 0.5 + 0.2 * std::cos(t));
        }
        plugin.ProcessBasicPlugin(in.data(), out.data(), Block);
        benchmark::DoNotOptimize(output[0][Block - 1]);
    };
    float gain = 1.4125375f;
    auto scalar = [&]
    {
        benchmark::DoNotOptimize(gain);
        for (int c = 0; c < Channels; ++c)
            for (int i = 0; i < Block; ++i)
                out[c][i] = in[c][i] * gain;
        benchmark::DoNotOptimize(output[0][Block - 1]);
    };

    for (auto _ : state)
        module();
    int const repetitions = 512;
    state.counters["realtime_factor"] = Block / Rate / AudioBench::BestSeconds(module, repetitions);
    AudioBench::ReportRatio(state, "vs_scalar_gain", module, scalar, repetitions);
    plugin.DestroyPlugin();
    delete &made;
}

} // namespace

BENCHMARK(VolumePanoramaBlock)->ArgName("moving")->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

} // namespace MVolumePanoramaBenchFile
