// MDynamicsProcessorFollower::ProcessFollower over 512 squared detector
// samples, with the default settings (linear attack, log-domain release) and
// with log-domain steps both ways and an adaptive release time, against a
// plain scalar one-pole loop over the same samples (the reference).
#include "dynamics/MDynamicsProcessorFollower.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "AudioBenchSupport.h"

// This file's helpers, apart from its neighbours' in a unity build.
namespace MDynamicsProcessorFollowerBenchFile
{

namespace
{
constexpr int Block = 512;

std::vector<float> Detector()
{
    std::vector<float> x(Block);
    for (int i = 0; i < Block; ++i)
    {
        const double v = 0.5 + 0.45 * std::sin(0.013 * i) * std::sin(0.0007 * i * i);
        x[static_cast<size_t>(i)] = static_cast<float>(v * v);
    }
    return x;
}

// y = v + (y - v) * a with a fixed coefficient, in double like the follower.
struct OnePole
{
    double y = 0.0;
    double a = std::exp(-1.0 / 48.0);

    void Process(float* x, int n)
    {
        for (int i = 0; i < n; ++i)
        {
            y = x[i] + (y - x[i]) * a;
            x[i] = static_cast<float>(y);
        }
    }
};

void FollowerBlock(benchmark::State& state, bool logDomain)
{
    MDynamicsProcessorFollower::Settings settings;
    settings.SampleRate = 48000.0;
    if (logDomain)
    {
        settings.AttackMode = MDynamicsProcessorFollower::MAttackReleaseProcessor::Mode::Extreme;
        settings.ReleaseMode = MDynamicsProcessorFollower::MAttackReleaseProcessor::Mode::Extreme;
        settings.ReleaseTimeMode = MDynamicsProcessorFollower::MReleaseTimeProcessor::Mode::Automatic;
    }
    MDynamicsProcessorFollower follower;
    follower.Initialize(settings);
    MDynamicsProcessorFollower::State channel;
    follower.ResetState(channel);
    follower.InitializeState(channel);
    const std::vector<float> input = Detector();
    std::vector<float> x = input;
    const auto subject = [&]
    {
        x = input;
        follower.ProcessFollower(channel, x.data(), Block);
        benchmark::DoNotOptimize(x.data());
    };
    for (auto _ : state)
        subject();
    state.SetItemsProcessed(state.iterations() * Block);
    OnePole reference;
    AudioBench::ReportRatio(
        state, "vs_scalar_one_pole", subject,
        [&]
        {
            x = input;
            reference.Process(x.data(), Block);
            benchmark::DoNotOptimize(x.data());
        },
        2000);
}

void FollowerDefault(benchmark::State& state)
{
    FollowerBlock(state, false);
}
void FollowerLogDomain(benchmark::State& state)
{
    FollowerBlock(state, true);
}
BENCHMARK(FollowerDefault);
BENCHMARK(FollowerLogDomain);
} // namespace

} // namespace MDynamicsProcessorFollowerBenchFile
