// The early-reflection tap algorithms at 48 kHz stereo with 30 and 64 taps,
// blocks of 32, 128 and 1024 samples. Each reports its real-time factor and
// its ratio against "Direct" with the same taps, measured in the same run
// (Direct time / mode time, so below 1 is what the mode costs more).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <random>
#include <vector>

#include "reverb/early/MEarlyTapRenderer.h"

// This file's helpers, apart from its neighbours' in a unity build.
namespace MEarlyTapBenchFile
{

namespace
{
constexpr double Rate = 48000;

struct Setup
{
    double times[2][64];
    double levels[2][64];
    MEarlyTapBlock block;
    MEarlyTapRenderer renderer;
    std::vector<float> in, out, work;

    Setup(int mode, int taps, int n) : in(n), out(n), work(n)
    {
        std::mt19937 rng(3);
        std::uniform_real_distribution<double> unit(0.0, 1.0), sign(-1.0, 1.0);
        for (int c = 0; c < 2; ++c)
            for (int t = 0; t < 64; ++t)
            {
                times[c][t] = unit(rng);
                levels[c][t] = sign(rng);
            }
        block.mode = mode;
        block.complexity = taps;
        block.length = 0.1;
        block.sampleRate = Rate;
        for (int c = 0; c < 2; ++c)
        {
            block.times[c] = times[c];
            block.levels[c] = levels[c];
        }
        for (float& x : in)
            x = static_cast<float>(sign(rng));
        renderer.Setup(2);
        Run(); // lines get their lengths
    }

    void Run()
    {
        double norm = renderer.BeginBlock(block);
        for (int c = 0; c < 2; ++c)
            renderer.Render(block, c, in.data(), out.data(), work.data(), static_cast<int>(in.size()), norm);
    }
};

double SecondsPerBlock(Setup& s, int repetitions)
{
    double best = 1e300;
    for (int round = 0; round < 3; ++round)
    {
        auto const start = std::chrono::steady_clock::now();
        for (int i = 0; i < repetitions; ++i)
            s.Run();
        std::chrono::duration<double> const took = std::chrono::steady_clock::now() - start;
        best = std::min(best, took.count() / repetitions);
    }
    return best;
}

void Mode(benchmark::State& state)
{
    int const mode = static_cast<int>(state.range(0));
    int const taps = static_cast<int>(state.range(1));
    int const n = static_cast<int>(state.range(2));
    Setup s(mode, taps, n);
    for (auto _ : state)
    {
        s.Run();
        benchmark::DoNotOptimize(s.out[0]);
    }
    int const repetitions = std::max(1, static_cast<int>(Rate * 0.2 / n));
    double const own = SecondsPerBlock(s, repetitions);
    Setup direct(0, taps, n);
    double const reference = SecondsPerBlock(direct, repetitions);
    state.counters["realtime"] = n / Rate / own;
    state.counters["vs_direct"] = reference / own;
}

void Arguments(benchmark::internal::Benchmark* b)
{
    for (long mode = 0; mode <= 6; ++mode)
        for (long taps : {30, 64})
            for (long n : {32, 128, 1024})
                b->Args({mode, taps, n});
}
} // namespace

BENCHMARK(Mode)->Apply(Arguments)->Unit(benchmark::kMicrosecond);

} // namespace MEarlyTapBenchFile
