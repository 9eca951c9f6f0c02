// The mixer, the automatic gain control and the math module, each one block
// at 48 kHz stereo, 128 samples, with a plain loop doing the least of the
// same work measured in the same run; each "vs_..." ratio is the loop's
// time divided by the module's (below 1 the module costs that many such
// loops' worth more).
//
// MixerBlock: two inputs through their volumes and panoramas, the second
// added ("mode" 0: Mix) or merged ("mode" 1: Ring modulation at Dry/Wet
// 0.7); against a scalar sum of the two buffers ("vs_scalar_sum").
// AGCBlock: the main input corrected by the side chain's level, with the
// pre-filter ("prefiltering" 1) or without; against the bare measurement
// of both buses, their channels' squares summed into a running RMS window
// each ("vs_bare_rms").
// MathBlock: one function ("function", 0 to 35) of the main input and the
// side chain with the output limit on; against a plain loop of the
// function's std:: expression ("vs_plain_loop").
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include "../audio/AudioBenchSupport.h"
#include "MPluginCreateParams.h"
#include "delays/MRMS.h"
#include "utility/MAGCPlugin.h"
#include "utility/MMathPlugin.h"
#include "utility/MMixerPlugin.h"

// This file's helpers, apart from its neighbours' in a unity build.
namespace MUtilityModulesBenchFile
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

// No configuration file of the user's is read for the benchmark.
void Configure()
{
    if (MAudioPluginBase::AutomationCompatibilityMode == -1)
    {
        MAudioPluginBase::AutomationCompatibilityMode = 0;
        MAudioPlugin::SurroundActivated = 0;
        MAudioPlugin::AmbisonicsActivated = 0;
    }
}

// A module made by its factory, owned, at 48 kHz stereo with two input
// buses of two channel slots each.
template <class T>
struct Module
{
    explicit Module(MAudioPlugin& (*factory)(MPluginCreateParams&))
        : made((Configure(), factory(params))), plugin(static_cast<T&>(made))
    {
        made.inputBusCount = 2;
        made.inputBusesInUse = 2;
        plugin.InitializePlugin();
        plugin.sampleRate = Rate;
        plugin.dspChannels = Channels;
        plugin.processingChannels = Channels;
        plugin.channelSlots = Channels;
        plugin.maxBlockSize = Block;
    }
    ~Module()
    {
        plugin.DestroyPlugin();
        delete &made;
    }
    MPluginCreateParams params{nullptr, "Driftchamber", "Reverb"};
    MAudioPlugin& made;
    T& plugin;
};

// Two buses of distinct tones (main, then the side chain) and a stereo
// output.
struct Buffers
{
    Buffers() : input(2 * Channels, std::vector<float>(Block)), output(Channels, std::vector<float>(Block))
    {
        for (int c = 0; c < 2 * Channels; ++c)
            for (int i = 0; i < Block; ++i)
                input[c][i] = static_cast<float>((c < Channels ? 0.8 : 0.3) * std::sin(0.01 * (1 + c) * i + c));
        for (auto& channel : input)
            in.push_back(channel.data());
        for (auto& channel : output)
            out.push_back(channel.data());
    }
    std::vector<std::vector<float>> input, output;
    std::vector<float*> in, out;
};

void MixerBlock(benchmark::State& state)
{
    Module<MMixerPlugin> m(MMixerPluginBasicInterface);
    MMixerPlugin& p = m.plugin;
    Set(p.GetPanel(0).volume, 0.9);
    Set(p.GetPanel(0).panorama, -0.2);
    Set(p.GetPanel(1).volume, 1.1);
    Set(p.GetPanel(1).panorama, 0.3);
    if (state.range(0) != 0)
    {
        p.GetPanel(1).mode.SetIndex(MSignalMergerMode::RingModulation);
        Set(p.GetPanel(1).dryWet, 0.7);
    }
    p.SetupBasicPlugin();
    Buffers b;
    auto module = [&]
    {
        p.ProcessBasicPlugin(b.in.data(), b.out.data(), Block);
        benchmark::DoNotOptimize(b.output[0][Block - 1]);
    };
    auto scalar = [&]
    {
        for (int c = 0; c < Channels; ++c)
            for (int i = 0; i < Block; ++i)
                b.out[c][i] = b.in[c][i] + b.in[Channels + c][i];
        benchmark::DoNotOptimize(b.output[0][Block - 1]);
    };
    for (auto _ : state)
        module();
    state.counters["realtime_factor"] = Block / Rate / AudioBench::BestSeconds(module, Repetitions);
    AudioBench::ReportRatio(state, "vs_scalar_sum", module, scalar, Repetitions);
}

void AGCBlock(benchmark::State& state)
{
    Module<MAGCPlugin> m(MAGCPluginBasicInterface);
    MAGCPlugin& p = m.plugin;
    Set(p.speed, 0.1);
    p.prefiltering.SetParameterEdited(state.range(0) != 0 ? 1.0 : 0.0);
    p.SetupBasicPlugin();
    Buffers b;
    auto module = [&]
    {
        p.ProcessBasicPlugin(b.in.data(), b.out.data(), Block);
        benchmark::DoNotOptimize(b.output[0][Block - 1]);
    };
    MRMS windows[2];
    std::vector<float> squares(Block), levels(Block);
    for (MRMS& window : windows)
        window.SetWindowSize(0.1 * Rate);
    auto bare = [&]
    {
        for (int bus = 0; bus < 2; ++bus)
        {
            std::fill(squares.begin(), squares.end(), 0.0f);
            for (int c = 0; c < Channels; ++c)
                for (int i = 0; i < Block; ++i)
                    squares[i] += b.in[bus * Channels + c][i] * b.in[bus * Channels + c][i];
            windows[bus].ProcessSamplesLinear(squares.data(), levels.data(), Block);
            benchmark::DoNotOptimize(levels[Block - 1]);
        }
    };
    for (auto _ : state)
        module();
    state.counters["realtime_factor"] = Block / Rate / AudioBench::BestSeconds(module, Repetitions);
    AudioBench::ReportRatio(state, "vs_bare_rms", module, bare, Repetitions);
}

// The function's plain expression of x (main) and y (side chain), P the
// parameter, lo and hi the bounds.
float Plain(int f, float x, float y, float previous, float previous2, float P, float lo, float hi)
{
    auto divisor = [](float d)
    {
        return std::fabs(d) < 1e-10f ? std::copysign(1e-10f, d) : d;
    };
    switch (f)
    {
    case MMathFunction::SetConstant:
        return P;
    case MMathFunction::AddConstant:
        return x + P;
    case MMathFunction::SubtractConstant:
        return x - P;
    case MMathFunction::MultiplyConstant:
        return x * P;
    case MMathFunction::DivideConstant:
        return x / divisor(P);
    case MMathFunction::ModuloConstant:
        return std::fmod(x, divisor(P));
    case MMathFunction::Maximize:
        return std::max(x, lo);
    case MMathFunction::Minimize:
        return std::min(x, hi);
    case MMathFunction::Limit:
        return std::clamp(x, lo, hi);
    case MMathFunction::InvertPolarity:
        return -x;
    case MMathFunction::Invert:
        return 1.0f / x;
    case MMathFunction::Derivative:
        return x - previous;
    case MMathFunction::Derivative2:
        return x - 2.0f * previous + previous2;
    case MMathFunction::ToDecibels:
        return 20.0f * std::log10(std::max(x, 1e-15f));
    case MMathFunction::FromDecibels:
        return std::pow(10.0f, x / 20.0f);
    case MMathFunction::Abs:
        return std::fabs(x);
    case MMathFunction::Sqr:
        return x * x;
    case MMathFunction::Sqrt:
        return std::sqrt(std::max(x, 0.0f));
    case MMathFunction::PowerConstant:
        return std::pow(x, P);
    case MMathFunction::Sin:
        return std::sin(x);
    case MMathFunction::Cos:
        return std::cos(x);
    case MMathFunction::Tan:
        return std::tan(x);
    case MMathFunction::ATan:
        return std::atan(x);
    case MMathFunction::Tanh:
        return std::tanh(x);
    case MMathFunction::Exp:
        return std::exp(x);
    case MMathFunction::Ln:
        return std::log(x + 1e-15f);
    case MMathFunction::Add:
        return x + y;
    case MMathFunction::Subtract:
        return x - y;
    case MMathFunction::Multiply:
        return x * y;
    case MMathFunction::Divide:
        return x / divisor(y);
    case MMathFunction::Modulo:
        return std::fmod(x, divisor(y));
    case MMathFunction::Power:
        return std::pow(x, y);
    case MMathFunction::MaximizeBySideChain:
        return std::max(x, y);
    case MMathFunction::MinimizeBySideChain:
        return std::min(x, y);
    case MMathFunction::ZeroCrossingDetect:
        return previous < 0.0f && x >= 0.0f ? 1.0f : 0.0f;
    default:
        return previous < 0.0f && x >= 0.0f ? -previous2 : previous2;
    }
}

// A plain loop of one function: the switch outside the loop, as a
// hand-written loop per function would have it.
template <int F>
void PlainLoop(Buffers& b, float P, float lo, float hi, float& state)
{
    for (int c = 0; c < Channels; ++c)
    {
        float const* x = b.in[c];
        float const* y = b.in[Channels + c];
        float* out = b.out[c];
        float previous = 0.0f;
        float previous2 = state;
        for (int i = 0; i < Block; ++i)
        {
            float const v = Plain(F, x[i], y[i], previous, previous2, P, lo, hi);
            out[i] = std::clamp(v, -4.0f, 4.0f);
            if constexpr (F == MMathFunction::ZeroCrossingSwitch)
                previous2 = v;
            else
                previous2 = previous;
            previous = x[i];
        }
    }
    state = b.out[0][Block - 1];
}

template <int... F>
void PlainLoopOf(int f, Buffers& b, float P, float lo, float hi, float& state, std::integer_sequence<int, F...>)
{
    ((f == F ? PlainLoop<F>(b, P, lo, hi, state) : void()), ...);
}

void MathBlock(benchmark::State& state)
{
    int const f = static_cast<int>(state.range(0));
    Module<MMathPlugin> m(MMathPluginBasicInterface);
    MMathPlugin& p = m.plugin;
    p.mode.SetIndex(f);
    Set(p.parameter, 1.5);
    Set(p.minimum, -0.5);
    Set(p.maximum, 0.5);
    Set(p.limit, 4.0);
    p.SetupBasicPlugin();
    Buffers b;
    auto module = [&]
    {
        p.ProcessBasicPlugin(b.in.data(), b.out.data(), Block);
        benchmark::DoNotOptimize(b.output[0][Block - 1]);
    };
    float carried = 1.0f;
    auto plain = [&]
    {
        PlainLoopOf(f, b, 1.5f, -0.5f, 0.5f, carried, std::make_integer_sequence<int, MMathFunction::Count>());
        benchmark::DoNotOptimize(b.output[0][Block - 1]);
    };
    for (auto _ : state)
        module();
    state.counters["realtime_factor"] = Block / Rate / AudioBench::BestSeconds(module, Repetitions);
    AudioBench::ReportRatio(state, "vs_plain_loop", module, plain, Repetitions);
}

} // namespace

BENCHMARK(MixerBlock)->ArgName("mode")->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);
BENCHMARK(AGCBlock)->ArgName("prefiltering")->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);
BENCHMARK(MathBlock)->ArgName("function")->DenseRange(0, MMathFunction::Count - 1)->Unit(benchmark::kMicrosecond);

} // namespace MUtilityModulesBenchFile
