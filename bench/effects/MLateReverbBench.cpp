// The generators' block processing, stereo, at 44.1, 48 and 96 kHz in blocks
// of 32, 128 and 1024 samples: the defaults (ER 1 "Direct" with 30 taps, LR 1
// "reverb" at Complexity 8 with both dampening shelves) and a large setting
// (ER 1 "Reverb 2" with 64 taps, LR 1 at Complexity 32). Each reports its
// real-time factor (seconds of audio per second of processing) and its ratio
// against the bare "reverb" network (Complexity 8, no dampening) driven
// directly, measured in the same run: reference time / generators' time, so
// below 1 is the price of the taps, the dampening, the complexity and the
// engine's block-boundary checks. The same two settings run through the
// whole reverb module's block processing (ModuleDefaults, ModuleLarge), with
// every stage between the generators and the output, against the same
// reference.
//
// LateRebuildSwap: a change of Length (Complexity 8 and 32, 48 kHz, block 128)
// handed to the worker, which builds the new network, and the block that
// may swap it in (offline, so the block waits for it; "built_per_swap"
// says how many changes made a network), against a plain set-up of the
// engine for the same values on the calling thread ("vs_setup"); the
// swap's time includes the hand-offs to and from the worker.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <vector>

#include "MPluginCreateParams.h"
#include "reverb/MVastcavePlugin.h"
#include "reverb/early/MEarlyTapRenderer.h"
#include "reverb/late/MLateReverbEngine.h"
#include "reverb_network/MRSNetworkDriver.h"

// This file's helpers, apart from its neighbours' in a unity build.
namespace MLateReverbBenchFile
{

namespace
{
constexpr int Channels = 2;

struct Signal
{
    explicit Signal(int block) : left(block), right(block)
    {
        unsigned state = 1;
        for (int i = 0; i < block; ++i)
        {
            state = state * 1664525u + 1013904223u;
            left[i] = static_cast<float>(state >> 8) / 8388608.0f - 1.0f;
            right[i] = -left[i];
        }
        pointers[0] = left.data();
        pointers[1] = right.data();
    }
    std::vector<float> left, right;
    float* pointers[2];
    // Keeps the blocks from blowing up or dying out as they run in place.
    void Refresh()
    {
        left[0] = 0.5f;
        right[0] = -0.5f;
        for (float& x : left)
            x *= 0.5f;
        for (float& x : right)
            x *= 0.5f;
    }
};

template <class Body>
double SecondsPerBlock(Body&& body, int repetitions)
{
    double best = 1e300;
    for (int round = 0; round < 3; ++round)
    {
        auto const start = std::chrono::steady_clock::now();
        for (int i = 0; i < repetitions; ++i)
            body();
        std::chrono::duration<double> const took = std::chrono::steady_clock::now() - start;
        best = std::min(best, took.count() / repetitions);
    }
    return best;
}

double BareReverbSeconds(double rate, int block, int repetitions)
{
    MLateGeneratorValues v;
    v.dampEnabled[0] = v.dampEnabled[1] = false;
    MRS::NetworkDriver driver;
    driver.Build("reverb", v.complexity);
    driver.Generate(MakeGeneratorSettings(v, rate, Channels), true);
    Signal s(block);
    return SecondsPerBlock(
        [&]
        {
            s.Refresh();
            driver.Process(s.pointers, s.pointers, block, Channels);
        },
        repetitions);
}

// One early generator's taps: fixed pseudo-random times and levels.
struct Early
{
    double times[2][64];
    double levels[2][64];
    MEarlyTapBlock block;
    MEarlyTapRenderer renderer;
    std::vector<float> out, work;

    Early(int mode, int taps, double rate, int n) : out(n), work(n)
    {
        unsigned state = 7;
        auto unit = [&state]
        {
            state = state * 1664525u + 1013904223u;
            return (state >> 8) / 16777216.0;
        };
        for (int c = 0; c < 2; ++c)
            for (int t = 0; t < 64; ++t)
            {
                times[c][t] = unit();
                levels[c][t] = unit() * 2.0 - 1.0;
            }
        block.mode = mode;
        block.complexity = taps;
        block.sampleRate = rate;
        for (int c = 0; c < 2; ++c)
        {
            block.times[c] = times[c];
            block.levels[c] = levels[c];
        }
        renderer.Setup(Channels);
    }

    void Run(float* const* in, int n)
    {
        double norm = renderer.BeginBlock(block);
        for (int c = 0; c < Channels; ++c)
            renderer.Render(block, c, in[c], out.data(), work.data(), n, norm);
    }
};

void Generator(benchmark::State& state, int complexity, int earlyMode, int earlyTaps)
{
    double const rate = static_cast<double>(state.range(0));
    int const block = static_cast<int>(state.range(1));
    MLateGeneratorValues v;
    v.enabled = true;
    v.complexity = complexity;
    MLateReverbEngine engine;
    engine.Setup(rate, Channels, v);
    Early early(earlyMode, earlyTaps, rate, block);
    Signal s(block);
    auto run = [&]
    {
        s.Refresh();
        early.Run(s.pointers, block);
        engine.Process(s.pointers, s.pointers, block, Channels);
    };
    for (auto _ : state)
    {
        run();
        benchmark::DoNotOptimize(s.left[0]);
    }
    int const repetitions = std::max(1, static_cast<int>(rate * 0.25 / block));
    double const own = SecondsPerBlock(run, repetitions);
    double const reference = BareReverbSeconds(rate, block, repetitions);
    state.counters["realtime"] = block / rate / own;
    state.counters["vs_bare_reverb"] = reference / own;
}

void Defaults(benchmark::State& state)
{
    Generator(state, 8, 0, 30);
}

void Large(benchmark::State& state)
{
    Generator(state, 32, 4, 64);
}

// The whole module, set up for the rate with the setting applied before the
// set-up builds the network; wet only.
void Module(benchmark::State& state, int complexity, int earlyMode, int earlyTaps)
{
    double const rate = static_cast<double>(state.range(0));
    int const block = static_cast<int>(state.range(1));
    // The core's process-wide configuration without a configuration file.
    if (MAudioPluginBase::AutomationCompatibilityMode == -1)
    {
        MAudioPluginBase::AutomationCompatibilityMode = 0;
        MAudioPlugin::SurroundActivated = 0;
        MAudioPlugin::AmbisonicsActivated = 0;
    }
    MPluginCreateParams params(nullptr, "Vastcave", "Reverb");
    MVastcavePlugin plugin(params);
    plugin.InitializePluginFeatures();
    plugin.late[0].complexity.value.SetValue(complexity);
    plugin.early[0].mode.SetIndex(earlyMode);
    plugin.early[0].complexity.value.SetValue(earlyTaps);
    plugin.early[0].complexity.InitializeByEdited();
    plugin.dryWet.value.SetValue(1.0);
    plugin.dryWet.InitializeByEdited();
    plugin.sampleRate = rate;
    plugin.interfaceSampleRate = rate;
    plugin.dspChannels = Channels;
    plugin.processingChannels = Channels;
    plugin.maxBlockSize = block;
    plugin.SetupBasicPlugin();
    plugin.AnyChangeNotify();
    Signal s(block);
    std::vector<float> side(block, 0.0f);
    float* in[4] = {s.pointers[0], s.pointers[1], side.data(), side.data()};
    std::vector<float> left(block), right(block);
    float* out[2] = {left.data(), right.data()};
    auto run = [&]
    {
        s.Refresh();
        plugin.ProcessBasicPlugin(in, out, block);
    };
    for (auto _ : state)
    {
        run();
        benchmark::DoNotOptimize(left[0]);
    }
    int const repetitions = std::max(1, static_cast<int>(rate * 0.25 / block));
    double const own = SecondsPerBlock(run, repetitions);
    double const reference = BareReverbSeconds(rate, block, repetitions);
    state.counters["realtime"] = block / rate / own;
    state.counters["vs_bare_reverb"] = reference / own;
}

void ModuleDefaults(benchmark::State& state)
{
    Module(state, 8, 0, 30);
}

void ModuleLarge(benchmark::State& state)
{
    Module(state, 32, 4, 64);
}

void LateRebuildSwap(benchmark::State& state)
{
    double const rate = 48000.0;
    int const block = 128;
    MLateGeneratorValues v;
    v.enabled = true;
    v.complexity = static_cast<int>(state.range(0));
    MLateReverbEngine engine;
    engine.Setup(rate, Channels, v);
    engine.SetSynchronous(true);
    Signal s(block);
    int turn = 0;
    auto next = [&]
    {
        // A new length every time: never the running network's.
        v.length = 2.0 + 0.001 * (++turn % 1000);
        return v;
    };
    auto swap = [&]
    {
        s.Refresh();
        engine.Change(next());
        engine.Process(s.pointers, s.pointers, block, Channels);
        engine.WaitForWorker();
    };
    for (auto _ : state)
    {
        swap();
        benchmark::DoNotOptimize(s.left[0]);
    }
    int const builds = engine.GetBuildCount();
    double const swapped = SecondsPerBlock(swap, 10);
    state.counters["built_per_swap"] =
        state.iterations() > 0 ? static_cast<double>(builds) / static_cast<double>(state.iterations() + 1) : 0.0;
    double const setup = SecondsPerBlock([&] { engine.Setup(rate, Channels, next()); }, 10);
    state.counters["vs_setup"] = setup > 0 ? swapped / setup : 0.0;
}

void Arguments(benchmark::internal::Benchmark* b)
{
    for (long rate : {44100, 48000, 96000})
        for (long block : {32, 128, 1024})
            b->Args({rate, block});
}
} // namespace

BENCHMARK(Defaults)->Apply(Arguments)->Unit(benchmark::kMicrosecond);
BENCHMARK(Large)->Apply(Arguments)->Unit(benchmark::kMicrosecond);
BENCHMARK(ModuleDefaults)->Apply(Arguments)->Unit(benchmark::kMicrosecond);
BENCHMARK(ModuleLarge)->Apply(Arguments)->Unit(benchmark::kMicrosecond);
BENCHMARK(LateRebuildSwap)->Arg(8)->Arg(32)->Unit(benchmark::kMicrosecond);

} // namespace MLateReverbBenchFile
