#include "spectrum/MSpectralAnalyzerAdvanced.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <vector>

namespace MSpectralAnalyzerAdvancedBench
{
using Clock = std::chrono::steady_clock;
using Analyzer = MSpectralAnalyzerAdvancedT<float, 1024>;
using Engine = MSpectralAnalyzerT<float, 1024>;
constexpr int Block = 64;
constexpr int Blocks = 64;

// A stereo block through the intake ("Left and right", input into the main
// state and output into the second: two mixes and two feeds) against two
// plain feeds of the engine with the same samples and state settings;
// "ratio" is our time over the plain feeds'.
void BM_AdvancedProcessVsTwoPlainFeeds(benchmark::State& state)
{
    Analyzer a;
    a.options = std::uint8_t(a.options | 6);
    a.source = 3;
    a.channelMode = MSpectralAnalyzerChannelMode::LeftAndRight;
    a.enableWhenHidden = 1;
    a.Initialize(48000.0, 1);
    Engine plain;
    plain.Initialize(48000.0, 4096, 20000, 0.0);
    Engine::StateSettings settings;
    settings.time = 0.3;
    settings.overlap = 0.75;
    settings.multiStage = 0;
    for (int i = 1; i < Engine::TypeCount; ++i)
        settings.enabled[i] = 0;
    Engine::State s1, s2;
    plain.InitializeState(s1, settings);
    plain.InitializeState(s2, settings);
    std::vector<float> left(std::size_t(Block) * Blocks), right(left.size());
    for (std::size_t i = 0; i < left.size(); ++i)
    {
        left[i] = float(0.3 * std::sin(0.01 * double(i)));
        right[i] = float(0.2 * std::sin(0.03 * double(i)));
    }
    double ours = 0, reference = 0;
    int b = 0;
    for (auto _ : state)
    {
        float* set[2] = {left.data() + b * Block, right.data() + b * Block};
        auto t0 = Clock::now();
        a.Process(set, set, set, Block, 2);
        auto t1 = Clock::now();
        plain.ProcessSamples(s1, set[0], Block);
        plain.ProcessSamples(s2, set[1], Block);
        auto t2 = Clock::now();
        ours += std::chrono::duration<double>(t1 - t0).count();
        reference += std::chrono::duration<double>(t2 - t1).count();
        b = (b + 1) % Blocks;
    }
    state.counters["ratio"] = ours / reference;
}
BENCHMARK(BM_AdvancedProcessVsTwoPlainFeeds);
} // namespace MSpectralAnalyzerAdvancedBench
