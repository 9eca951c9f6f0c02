// The filter runners against a plain per-sample direct-form loop in double
// precision: a ten-section cascade over 512 stereo samples (sections one by
// one, and fused in pairs), and one section alone. Items are samples, so the
// items-per-second column is samples per second on one core; the vs_direct
// counters are direct-form time / runner time.
#include "kernels/MFilterRunners.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "AudioBenchSupport.h"

// This file's helpers, apart from its neighbours' in a unity build.
namespace MFilterRunnersBenchFile
{

namespace
{
constexpr int Sections = 10;
constexpr int Block = 512;

struct Stereo
{
    MFilter sections[Sections];
    MFilterState states[2][Sections];
    MFilterState reference[2][Sections];
    std::vector<float> channels[2];

    explicit Stereo(char pairable)
    {
        for (int k = 0; k < Sections; ++k)
            sections[k].Initialize(k % 2 ? MFilterType::Peak : MFilterType::LowPass, 3.0, 500.0 + 1500.0 * k, 48000.0,
                                   0.7 + 0.1 * k);
        sections[0].pairable = pairable;
        for (std::vector<float>& c : channels)
        {
            c.resize(Block);
            for (int i = 0; i < Block; ++i)
                c[static_cast<size_t>(i)] = static_cast<float>(std::sin(0.01 * i));
        }
        RunCascade(); // the fused pairs are made here, not in the timed loop
    }

    void RunCascade()
    {
        for (int c = 0; c < 2; ++c)
            MFilterMultiProcessSamplesPtr(sections, states[c], Sections, channels[c].data(), channels[c].data(), Block,
                                          1);
    }

    void RunSingle()
    {
        for (int c = 0; c < 2; ++c)
            MFilterProcessSamplesFloatPtr(sections[0], states[c][0], channels[c].data(), channels[c].data(), Block);
    }

    // The reference: y = b0 x + b1 x1 + b2 x2 + f1 y1 + f2 y2, sample by
    // sample, section after section.
    void RunDirect(int count)
    {
        for (int c = 0; c < 2; ++c)
        {
            float* x = channels[c].data();
            for (int k = 0; k < count; ++k)
            {
                const MFilter& f = sections[k];
                MFilterState& s = reference[c][k];
                double x1 = s.x1, x2 = s.x2, y1 = s.y1, y2 = s.y2;
                for (int i = 0; i < Block; ++i)
                {
                    const double v = x[i];
                    const double y = f.b0 * v + f.b1 * x1 + f.b2 * x2 + f.f1 * y1 + f.f2 * y2;
                    x2 = x1;
                    x1 = v;
                    y2 = y1;
                    y1 = y;
                    x[i] = static_cast<float>(y);
                }
                s = {y1, x1, y2, x2};
            }
        }
    }
};

void CascadeDirectForm(benchmark::State& state)
{
    Stereo s(0);
    for (auto _ : state)
    {
        s.RunDirect(Sections);
        benchmark::DoNotOptimize(s.channels[0].data());
    }
    state.SetItemsProcessed(state.iterations() * 2 * Block);
}
BENCHMARK(CascadeDirectForm);

void CascadeRunner(benchmark::State& state)
{
    Stereo s(0);
    for (auto _ : state)
    {
        s.RunCascade();
        benchmark::DoNotOptimize(s.channels[0].data());
    }
    state.SetItemsProcessed(state.iterations() * 2 * Block);
    AudioBench::ReportRatio(
        state, "vs_direct", [&] { s.RunCascade(); }, [&] { s.RunDirect(Sections); }, 200);
}
BENCHMARK(CascadeRunner);

void CascadeRunnerFusedPairs(benchmark::State& state)
{
    Stereo s(1);
    for (auto _ : state)
    {
        s.RunCascade();
        benchmark::DoNotOptimize(s.channels[0].data());
    }
    state.SetItemsProcessed(state.iterations() * 2 * Block);
    AudioBench::ReportRatio(
        state, "vs_direct", [&] { s.RunCascade(); }, [&] { s.RunDirect(Sections); }, 200);
}
BENCHMARK(CascadeRunnerFusedPairs);

void SingleSectionRunner(benchmark::State& state)
{
    Stereo s(0);
    for (auto _ : state)
    {
        s.RunSingle();
        benchmark::DoNotOptimize(s.channels[0].data());
    }
    state.SetItemsProcessed(state.iterations() * 2 * Block);
    AudioBench::ReportRatio(
        state, "vs_direct", [&] { s.RunSingle(); }, [&] { s.RunDirect(1); }, 2000);
}
BENCHMARK(SingleSectionRunner);
} // namespace

} // namespace MFilterRunnersBenchFile
