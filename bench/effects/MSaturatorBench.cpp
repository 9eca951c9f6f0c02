// The saturator at 48 kHz stereo, blocks of 128 samples.
//
// SaturatorKernel/mode: the module's kernel (drive, shaper, clamp; depth 1,
// even amount 0.5, anti-aliasing where the mode has it) against the bare
// MSaturation block of the same mode and settings on the same buffers; the
// ratio "vs_bare_saturation" is the bare block's time over the kernel's, so
// 1 means the module adds nothing around the shaper.
//
// HarmonicGenerator: the harmonic generator (2nd to 5th harmonics) against a
// scalar loop that evaluates the same polynomial by Horner's rule
// ("vs_scalar_horner": the loop's time over the generator's).
//
// SaturatorRampedBlock: the module's block with depth, drive and even amount
// moving every block (the shaper runs sample by sample) against the steady
// block ("vs_steady": the steady block's time over the ramped one's).
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "../audio/AudioBenchSupport.h"
#include "MPluginCreateParams.h"
#include "dynamics/MSaturatorPlugin.h"
#include "saturation/MHarmonicGenerator.h"
#include "saturation/MSaturation.h"

// This file's helpers, apart from its neighbours' in a unity build.
namespace MSaturatorBenchFile
{

namespace
{
constexpr double Rate = 48000;
constexpr int Channels = 2;
constexpr int Block = 128;
constexpr int Repetitions = 512;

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

// A set-up saturator, owned by the caller through Release.
MSaturatorPlugin& MakeSaturator(int mode)
{
    Configure();
    auto& plugin = static_cast<MSaturatorPlugin&>(MSaturatorPluginBasicInterface(Params()));
    plugin.InitializePlugin();
    plugin.sampleRate = Rate;
    plugin.dspChannels = Channels;
    plugin.processingChannels = Channels;
    plugin.SetupBasicPlugin();
    plugin.mode.SetIndex(mode);
    plugin.AnyChangeNotify();
    return plugin;
}

void Release(MSaturatorPlugin& plugin)
{
    plugin.DestroyPlugin();
    delete &plugin;
}

struct Buffers
{
    Buffers() : input(Channels, std::vector<float>(Block)), output(input)
    {
        for (int c = 0; c < Channels; ++c)
            for (int i = 0; i < Block; ++i)
                input[c][i] = static_cast<float>(1.4 * std::sin(0.03 * i + c) * std::cos(0.011 * i));
        for (int c = 0; c < Channels; ++c)
        {
            in.push_back(input[c].data());
            out.push_back(output[c].data());
        }
    }
    std::vector<std::vector<float>> input, output;
    std::vector<float*> in, out;
};

void SaturatorKernel(benchmark::State& state)
{
    int const mode = static_cast<int>(state.range(0));
    MSaturatorPlugin& plugin = MakeSaturator(mode);
    Buffers b;
    auto kernel = [&]
    {
        plugin.ProcessSaturator(plugin.builtInVoice, b.in.data(), b.out.data(), Block);
        benchmark::DoNotOptimize(b.output[0][Block - 1]);
    };
    MSaturation bare;
    bare.Initialize(mode, 0.0, 1, 1);
    MSaturationState states[Channels];
    auto reference = [&]
    {
        bare.ProcessChannels(states, b.in.data(), b.out.data(), Block, Channels, 0, 1.0, 0.0, 1.0, 0.0, 0.5, 0.0);
        benchmark::DoNotOptimize(b.output[0][Block - 1]);
    };
    for (auto _ : state)
        kernel();
    state.counters["realtime_factor"] = Block / Rate / AudioBench::BestSeconds(kernel, Repetitions);
    AudioBench::ReportRatio(state, "vs_bare_saturation", kernel, reference, Repetitions);
    Release(plugin);
}

void HarmonicGenerator(benchmark::State& state)
{
    Buffers b;
    MHarmonicGenerator<5>::Settings settings;
    settings.gain = 1.2;
    double const w[5] = {1.0, 0.3, -0.2, 0.15, 0.1};
    for (int k = 0; k < 5; ++k)
        settings.weights[k] = w[k];
    auto generator = [&]
    {
        for (int c = 0; c < Channels; ++c)
        {
            b.output[c] = b.input[c];
            MHarmonicGenerator<5>::Process<float>(settings, b.out[c], Block);
        }
        benchmark::DoNotOptimize(b.output[0][Block - 1]);
    };
    // w1 a + w2 2c^2 + w3 (4c^3 - 3c) + w4 (8c^4 - 8c^2) + w5 (16c^5 - 20c^3 + 5c)
    // as a polynomial in c.
    float const gain = static_cast<float>(settings.gain);
    float const w1 = static_cast<float>(w[0]);
    float const p5 = static_cast<float>(16 * w[4]);
    float const p4 = static_cast<float>(8 * w[3]);
    float const p3 = static_cast<float>(4 * w[2] - 20 * w[4]);
    float const p2 = static_cast<float>(2 * w[1] - 8 * w[3]);
    float const p1 = static_cast<float>(-3 * w[2] + 5 * w[4]);
    auto horner = [&]
    {
        for (int c = 0; c < Channels; ++c)
            for (int i = 0; i < Block; ++i)
            {
                float const a = b.input[c][i] * gain;
                float const x = a < -1.0f ? -1.0f : (a > 1.0f ? 1.0f : a);
                b.output[c][i] = w1 * a + ((((p5 * x + p4) * x + p3) * x + p2) * x + p1) * x;
            }
        benchmark::DoNotOptimize(b.output[0][Block - 1]);
    };
    for (auto _ : state)
        generator();
    AudioBench::ReportRatio(state, "vs_scalar_horner", generator, horner, Repetitions);
}

void SaturatorRampedBlock(benchmark::State& state)
{
    MSaturatorPlugin& ramped = MakeSaturator(0);
    MSaturatorPlugin& steady = MakeSaturator(0);
    for (MSaturatorPlugin* p : {&ramped, &steady})
    {
        Set(p->gain, 3.0);
        Set(p->depth, 0.8);
        Set(p->evenHarmonics, 0.6);
    }
    Buffers b;
    int step = 0;
    auto moving = [&]
    {
        double const t = 0.01 * ++step;
        Move(ramped.gain, 3.0 + std::sin(t));
        Move(ramped.depth, 0.8 + 0.1 * std::cos(t));
        Move(ramped.evenHarmonics, 0.6 + 0.2 * std::sin(t));
        ramped.ProcessBasicPlugin(b.in.data(), b.out.data(), Block);
        benchmark::DoNotOptimize(b.output[0][Block - 1]);
    };
    auto held = [&]
    {
        steady.ProcessBasicPlugin(b.in.data(), b.out.data(), Block);
        benchmark::DoNotOptimize(b.output[0][Block - 1]);
    };
    for (auto _ : state)
        moving();
    AudioBench::ReportRatio(state, "vs_steady", moving, held, Repetitions);
    Release(ramped);
    Release(steady);
}

} // namespace

BENCHMARK(SaturatorKernel)->ArgName("mode")->DenseRange(0, 8)->Unit(benchmark::kMicrosecond);
BENCHMARK(HarmonicGenerator)->Unit(benchmark::kMicrosecond);
BENCHMARK(SaturatorRampedBlock)->Unit(benchmark::kMicrosecond);

} // namespace MSaturatorBenchFile
