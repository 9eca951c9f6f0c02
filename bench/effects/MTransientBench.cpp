// The transient shaper's block at 48 kHz stereo, blocks of 32, 128 and 1024
// samples, in three variants:
//
//   TransientBlock/0/block: the module's defaults ("Accurate" windows, the
//     ratio law, attack and sustain at 0 dB: the detector runs, every gain
//     is 1);
//   TransientBlock/1/block: the ratio law with attack +6 dB and sustain
//     -6 dB (a power per sample);
//   TransientBlock/2/block: the same through the transformation curve (a
//     logarithm, a curve lookup and an exponential per attack sample).
//
// Each against a plain one-pole envelope follower over the squared input
// with a gain multiply, in a scalar loop on the same buffers
// ("vs_one_pole_follower": the follower's time over the block's, so the
// block's cost in followers is its inverse).
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "../audio/AudioBenchSupport.h"
#include "MPluginCreateParams.h"
#include "transient/MTransientPlugin.h"

// This file's helpers, apart from its neighbours' in a unity build.
namespace MTransientBenchFile
{

namespace
{
constexpr double Rate = 48000;
constexpr int Channels = 2;
constexpr int Repetitions = 256;

template <class P>
void Set(P& parameter, double value)
{
    parameter.value.SetValue(value);
    parameter.InitializeByEdited();
}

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

MPluginCreateParams& Params()
{
    static MPluginCreateParams params(nullptr, "Driftchamber", "Reverb");
    return params;
}

// A set-up transient shaper of the variant, owned by the caller through
// Release.
MTransientPlugin& MakeShaper(int variant)
{
    Configure();
    auto& plugin = static_cast<MTransientPlugin&>(MTransientPluginBasicInterface(Params()));
    plugin.InitializePlugin();
    plugin.sampleRate = Rate;
    plugin.dspChannels = Channels;
    plugin.processingChannels = Channels;
    plugin.SetupBasicPlugin();
    if (variant >= 1)
    {
        Set(plugin.attack, 6.0);
        Set(plugin.sustain, -6.0);
    }
    plugin.TransformationEnabled = variant == 2;
    plugin.AnyChangeNotify();
    return plugin;
}

void Release(MTransientPlugin& plugin)
{
    plugin.DestroyPlugin();
    delete &plugin;
}

struct Buffers
{
    explicit Buffers(int block) : input(Channels, std::vector<float>(block)), output(input)
    {
        // Bursts: a decaying tone restarting every 700 samples.
        for (int c = 0; c < Channels; ++c)
            for (int i = 0; i < block; ++i)
            {
                int const t = (i + 311 * c) % 700;
                input[c][i] = static_cast<float>(0.8 * std::exp(-t / 120.0) * std::sin(0.07 * t));
            }
        for (int c = 0; c < Channels; ++c)
        {
            in.push_back(input[c].data());
            out.push_back(output[c].data());
        }
    }
    std::vector<std::vector<float>> input, output;
    std::vector<float*> in, out;
};

void TransientBlock(benchmark::State& state)
{
    int const variant = static_cast<int>(state.range(0));
    int const block = static_cast<int>(state.range(1));
    MTransientPlugin& plugin = MakeShaper(variant);
    Buffers b(block);
    auto shaper = [&]
    {
        plugin.ProcessBasicPlugin(b.in.data(), b.out.data(), block);
        benchmark::DoNotOptimize(b.output[0][block - 1]);
    };
    double follower[Channels] = {};
    double const feedback = std::exp(-1.0 / (0.02 * Rate));
    auto reference = [&]
    {
        for (int c = 0; c < Channels; ++c)
        {
            double s = follower[c];
            float const* x = b.in[c];
            float* y = b.out[c];
            for (int i = 0; i < block; ++i)
            {
                double const v = x[i];
                s = (1.0 - feedback) * (v * v) + feedback * s;
                y[i] = static_cast<float>(v * (1.0 + s));
            }
            follower[c] = s;
        }
        benchmark::DoNotOptimize(b.output[0][block - 1]);
    };
    for (auto _ : state)
        shaper();
    state.counters["realtime_factor"] = block / Rate / AudioBench::BestSeconds(shaper, Repetitions);
    AudioBench::ReportRatio(state, "vs_one_pole_follower", shaper, reference, Repetitions);
    Release(plugin);
}

} // namespace

BENCHMARK(TransientBlock)->ArgsProduct({{0, 1, 2}, {32, 128, 1024}});

} // namespace MTransientBenchFile
