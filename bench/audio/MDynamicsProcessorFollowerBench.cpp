// MDynamicsProcessorFollower::ProcessFollower over 512 squared detector
// samples, with the default settings (linear attack, log-domain release) and
// with log-domain steps both ways and an adaptive release time, against a
// plain scalar one-pole loop over the same samples (the reference). The
// noise cases follow a squared white noise, whose level turns from attack to
// release on about every other sample (as a limiter's detector does on a
// noisy signal), with the default modes and with linear steps both ways. The
// pair cases run two channels' blocks through ProcessFollowers against the
// same two blocks through one ProcessFollower call each.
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

// Squared uniform noise in -1 .. 1 from a fixed linear congruential sequence.
std::vector<float> NoiseDetector(unsigned seed = 12345u)
{
    std::vector<float> x(Block);
    unsigned state = seed;
    for (int i = 0; i < Block; ++i)
    {
        state = state * 1664525u + 1013904223u;
        const double v = static_cast<double>(state) / 2147483648.0 - 1.0;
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

enum class Case
{
    Default,
    LogDomain,
    NoiseDefault,
    NoiseLinear
};

void FollowerBlock(benchmark::State& state, Case which)
{
    using Mode = MDynamicsProcessorFollower::MAttackReleaseProcessor::Mode;
    MDynamicsProcessorFollower::Settings settings;
    settings.SampleRate = 48000.0;
    if (which == Case::LogDomain)
    {
        settings.AttackMode = Mode::Extreme;
        settings.ReleaseMode = Mode::Extreme;
        settings.ReleaseTimeMode = MDynamicsProcessorFollower::MReleaseTimeProcessor::Mode::Automatic;
    }
    if (which == Case::NoiseLinear)
    {
        settings.AttackMode = Mode::Fast;  // linear attack
        settings.ReleaseMode = Mode::Slow; // linear release
    }
    MDynamicsProcessorFollower follower;
    follower.Initialize(settings);
    MDynamicsProcessorFollower::State channel;
    follower.ResetState(channel);
    follower.InitializeState(channel);
    const bool noise = which == Case::NoiseDefault || which == Case::NoiseLinear;
    const std::vector<float> input = noise ? NoiseDetector() : Detector();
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

void FollowerPair(benchmark::State& state, bool linear)
{
    using Mode = MDynamicsProcessorFollower::MAttackReleaseProcessor::Mode;
    MDynamicsProcessorFollower::Settings settings;
    settings.SampleRate = 48000.0;
    if (linear)
    {
        settings.AttackMode = Mode::Fast;
        settings.ReleaseMode = Mode::Slow;
    }
    MDynamicsProcessorFollower follower;
    follower.Initialize(settings);
    MDynamicsProcessorFollower::State channels[2];
    for (MDynamicsProcessorFollower::State& channel : channels)
    {
        follower.ResetState(channel);
        follower.InitializeState(channel);
    }
    const std::vector<float> input0 = NoiseDetector();
    const std::vector<float> input1 = NoiseDetector(777u);
    std::vector<float> x0 = input0;
    std::vector<float> x1 = input1;
    const auto subject = [&]
    {
        x0 = input0;
        x1 = input1;
        MDynamicsProcessorFollower::ProcessFollowers(follower, channels[0], x0.data(), follower, channels[1], x1.data(),
                                                     Block);
        benchmark::DoNotOptimize(x0.data());
        benchmark::DoNotOptimize(x1.data());
    };
    for (auto _ : state)
        subject();
    state.SetItemsProcessed(state.iterations() * 2 * Block);
    AudioBench::ReportRatio(
        state, "vs_two_calls", subject,
        [&]
        {
            x0 = input0;
            x1 = input1;
            follower.ProcessFollower(channels[0], x0.data(), Block);
            follower.ProcessFollower(channels[1], x1.data(), Block);
            benchmark::DoNotOptimize(x0.data());
            benchmark::DoNotOptimize(x1.data());
        },
        2000);
}

void FollowerDefault(benchmark::State& state)
{
    FollowerBlock(state, Case::Default);
}
void FollowerLogDomain(benchmark::State& state)
{
    FollowerBlock(state, Case::LogDomain);
}
void FollowerNoiseDefault(benchmark::State& state)
{
    FollowerBlock(state, Case::NoiseDefault);
}
void FollowerNoiseLinear(benchmark::State& state)
{
    FollowerBlock(state, Case::NoiseLinear);
}
void FollowerPairNoiseDefault(benchmark::State& state)
{
    FollowerPair(state, false);
}
void FollowerPairNoiseLinear(benchmark::State& state)
{
    FollowerPair(state, true);
}
BENCHMARK(FollowerDefault);
BENCHMARK(FollowerLogDomain);
BENCHMARK(FollowerNoiseDefault);
BENCHMARK(FollowerNoiseLinear);
BENCHMARK(FollowerPairNoiseDefault);
BENCHMARK(FollowerPairNoiseLinear);
} // namespace

} // namespace MDynamicsProcessorFollowerBenchFile
