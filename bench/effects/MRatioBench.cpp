// The ratio module's block at 48 kHz stereo, 128 samples: the main input
// through its input controls (gain 3 dB, volume 0.9, panorama 0.3), mixed
// with the side chain under "Constant power", steady ("moving" 0: constant
// weights) or with the ratio moving every block so that the weights ramp
// ("moving" 1). The ratio "vs_scalar_crossfade" is the time of a plain
// scalar loop that crossfades the two buffers with two fixed weights (two
// multiplies and an add per sample) into the same output, measured in the
// same run, divided by the module's time: below 1 the module costs that
// many such loops' worth more.
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "../audio/AudioBenchSupport.h"
#include "MPluginCreateParams.h"
#include "utility/MRatioPlugin.h"

// This file's helpers, apart from its neighbours' in a unity build.
namespace MRatioBenchFile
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

void RatioBlock(benchmark::State& state)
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
    MAudioPlugin& made = MRatioPluginBasicInterface(params);
    auto& plugin = static_cast<MRatioPlugin&>(made);
    plugin.InitializePlugin();
    plugin.sampleRate = Rate;
    plugin.dspChannels = Channels;
    plugin.processingChannels = Channels;
    plugin.channelSlots = Channels;
    Set(plugin.gain, 3.0);
    Set(plugin.volume, 0.9);
    Set(plugin.panorama, 0.3);
    Set(plugin.ratio, 0.4);

    // Main bus, then the side chain.
    std::vector<std::vector<float>> input(2 * Channels, std::vector<float>(Block)),
        output(Channels, std::vector<float>(Block));
    for (int c = 0; c < 2 * Channels; ++c)
        for (int i = 0; i < Block; ++i)
            input[c][i] = static_cast<float>(std::sin(0.01 * i + c));
    std::vector<float*> in, out;
    for (auto& channel : input)
        in.push_back(channel.data());
    for (auto& channel : output)
        out.push_back(channel.data());

    int step = 0;
    auto module = [&]
    {
        if (moving)
            plugin.ratio.SetParameterProcessing(0.5 + 0.4 * std::sin(0.01 * ++step));
        plugin.ProcessBasicPlugin(in.data(), out.data(), Block);
        benchmark::DoNotOptimize(output[0][Block - 1]);
    };
    float side = 0.58778525f;
    float main = 0.80901699f;
    auto scalar = [&]
    {
        benchmark::DoNotOptimize(side);
        benchmark::DoNotOptimize(main);
        for (int c = 0; c < Channels; ++c)
            for (int i = 0; i < Block; ++i)
                out[c][i] = in[c][i] * main + in[Channels + c][i] * side;
        benchmark::DoNotOptimize(output[0][Block - 1]);
    };

    for (auto _ : state)
        module();
    int const repetitions = 512;
    state.counters["realtime_factor"] = Block / Rate / AudioBench::BestSeconds(module, repetitions);
    AudioBench::ReportRatio(state, "vs_scalar_crossfade", module, scalar, repetitions);
    plugin.DestroyPlugin();
    delete &made;
}

} // namespace

BENCHMARK(RatioBlock)->ArgName("moving")->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

} // namespace MRatioBenchFile
