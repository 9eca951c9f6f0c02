// A late-reverb generator's block processing, stereo, at 44.1, 48 and 96 kHz
// in blocks of 32, 128 and 1024 samples: the generator with its default
// parameters (LR 1: "reverb", Complexity 8, both dampening shelves) and a
// large setting (Complexity 32). Each reports its real-time factor (seconds
// of audio per second of processing) and its ratio against the bare
// "reverb" network (Complexity 8, no dampening) driven directly, measured in
// the same run: reference time / generator time, so below 1 is the price of
// the dampening, the complexity and the engine's block-boundary checks.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <vector>

#include "reverb/late/MLateReverbEngine.h"
#include "reverb_network/MRSNetworkDriver.h"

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

void Generator(benchmark::State& state, int complexity)
{
    double const rate = static_cast<double>(state.range(0));
    int const block = static_cast<int>(state.range(1));
    MLateGeneratorValues v;
    v.enabled = true;
    v.complexity = complexity;
    MLateReverbEngine engine;
    engine.Setup(rate, Channels, v);
    Signal s(block);
    for (auto _ : state)
    {
        s.Refresh();
        engine.Process(s.pointers, s.pointers, block, Channels);
        benchmark::DoNotOptimize(s.left[0]);
    }
    int const repetitions = std::max(1, static_cast<int>(rate * 0.25 / block));
    double const own = SecondsPerBlock(
        [&]
        {
            s.Refresh();
            engine.Process(s.pointers, s.pointers, block, Channels);
        },
        repetitions);
    double const reference = BareReverbSeconds(rate, block, repetitions);
    state.counters["realtime"] = block / rate / own;
    state.counters["vs_bare_reverb"] = reference / own;
}

void Defaults(benchmark::State& state)
{
    Generator(state, 8);
}

void Large(benchmark::State& state)
{
    Generator(state, 32);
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
