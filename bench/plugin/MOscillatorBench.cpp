// The signal generator's renders and its harmonic generator against one
// 8192-point inverse FFT, and the default render against a scalar sin()
// loop filling the same table. Each counter is reference time / render
// time (above 1: the render is faster than the reference).
#include "fft/MFFT.h"
#include "modulators/MOscillator.h"

#include <benchmark/benchmark.h>

#include "../audio/AudioBenchSupport.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <vector>

// This file's helpers, apart from its neighbours' in a unity build.
namespace MOscillatorBenchFile
{

namespace
{
constexpr int N = MOscillator::TableSize;

using AudioBench::BestSeconds;

struct InverseFFT
{
    MFFT<float> fft;
    std::vector<float> data = std::vector<float>(N, 0.0f);
    InverseFFT() { fft.SetSize(N); }
    void operator()()
    {
        data[2] = 1.0f;
        fft.Inverse(data.data());
        benchmark::DoNotOptimize(data.data());
    }
};

void Report(benchmark::State& state, MOscillator& osc, int repetitions)
{
    InverseFFT reference;
    std::vector<float> sine(N);
    auto scalarSine = [&]
    {
        for (int i = 0; i < N; ++i)
            sine[i] = static_cast<float>(std::sin(2.0 * M_PI * i / N));
        benchmark::DoNotOptimize(sine.data());
    };
    for (auto _ : state)
        osc.Initialize();
    double const render = BestSeconds([&] { osc.Initialize(); }, repetitions);
    state.counters["vs_inverse_fft"] = BestSeconds(reference, repetitions) / render;
    state.counters["vs_scalar_sin"] = BestSeconds(scalarSine, repetitions) / render;
}
} // namespace

static void BM_OscillatorInitializeDefault(benchmark::State& state)
{
    MOscillator osc;
    Report(state, osc, 50);
}
BENCHMARK(BM_OscillatorInitializeDefault)->Unit(benchmark::kMicrosecond);

static void BM_OscillatorInitializeSmoothness1(benchmark::State& state)
{
    MOscillator osc;
    osc.editedNormal.smoothness = 1.0;
    osc.InitializeByEdited();
    Report(state, osc, 20);
}
BENCHMARK(BM_OscillatorInitializeSmoothness1)->Unit(benchmark::kMicrosecond);

static void BM_OscillatorInitialize32Harmonics(benchmark::State& state)
{
    MOscillator osc;
    osc.mode = MOscillatorMode::Harmonics;
    for (int k = 0; k < 32; ++k)
        osc.editedHarmonics.magnitudes[k] = 1.0f / (k + 1);
    osc.InitializeByEdited();
    Report(state, osc, 50);
}
BENCHMARK(BM_OscillatorInitialize32Harmonics)->Unit(benchmark::kMicrosecond);

// The generator with every post step on.
static void BM_OscillatorHarmonicGenerator(benchmark::State& state)
{
    MOscillator osc;
    MOscillator::ParameterSetHarmonics set;
    set.sharpen = 0.3;
    set.noise = 0.2;
    set.clean = 0.1;
    set.compress = 0.4;
    set.harmonize = 0.5;
    for (auto _ : state)
        osc.HarmonicGenerator(set);
    InverseFFT reference;
    double const generator = BestSeconds([&] { osc.HarmonicGenerator(set); }, 50);
    state.counters["vs_inverse_fft"] = BestSeconds(reference, 50) / generator;
}
BENCHMARK(BM_OscillatorHarmonicGenerator)->Unit(benchmark::kMicrosecond);

} // namespace MOscillatorBenchFile
