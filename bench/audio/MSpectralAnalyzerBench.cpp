#include "spectrum/MSpectralAnalyzer.h"
#include "spectrum/MSpectralPostProcessor.h"

#include <benchmark/benchmark.h>
#include <fftw3.h>

#include <chrono>
#include <cmath>
#include <algorithm>
#include <cstring>
#include <vector>

namespace MSpectralAnalyzerBench
{
using Clock = std::chrono::steady_clock;
using Analyzer = MSpectralAnalyzerT<float, 1024>;
constexpr int FFTSize = 4096;
constexpr int Hop = FFTSize / 4;

// The plain frame: window, FFTW's real transform of the same size and the
// magnitude of every bin, once per hop.
struct PlainFrames
{
    float* frame;
    fftwf_complex* spectrum;
    fftwf_plan plan;
    std::vector<float> window, magnitudes;
    PlainFrames() : window(FFTSize), magnitudes(FFTSize / 2)
    {
        frame = fftwf_alloc_real(FFTSize);
        spectrum = fftwf_alloc_complex(FFTSize / 2 + 1);
        plan = fftwf_plan_dft_r2c_1d(FFTSize, frame, spectrum, FFTW_ESTIMATE);
        for (int i = 0; i < FFTSize; ++i)
            window[std::size_t(i)] = float(0.5 - 0.5 * std::cos(2 * M_PI * i / (FFTSize - 1)));
    }
    ~PlainFrames()
    {
        fftwf_destroy_plan(plan);
        fftwf_free(frame);
        fftwf_free(spectrum);
    }
    void Run(float const* x)
    {
        for (int i = 0; i < FFTSize; ++i)
            frame[i] = x[i] * window[std::size_t(i)];
        fftwf_execute(plan);
        for (int i = 0; i < FFTSize / 2; ++i)
            magnitudes[std::size_t(i)] = std::sqrt(spectrum[i][0] * spectrum[i][0] + spectrum[i][1] * spectrum[i][1]);
    }
};

// One hop of audio (one frame of the first stage) through the analyzer,
// every type enabled, against the plain frame; "ratio" is our time over
// the plain frame's.
void ProcessSamplesAgainstPlainFrames(benchmark::State& state, bool multiStage)
{
    Analyzer a;
    a.Initialize(48000, FFTSize, 20000, 0.0);
    Analyzer::State s;
    Analyzer::StateSettings settings;
    settings.time = 0.3;
    settings.overlap = 0.75;
    settings.multiStage = multiStage ? 1 : 0;
    a.InitializeState(s, settings);
    std::vector<float> x(FFTSize * 2);
    for (std::size_t i = 0; i < x.size(); ++i)
        x[i] = float(0.3 * std::sin(0.01 * double(i)) + 0.01 * std::sin(1.3 * double(i)));
    for (int k = 0; k < 64; ++k)
        a.ProcessSamples(s, x.data(), Hop);
    PlainFrames plain;
    double ours = 0, reference = 0;
    for (auto _ : state)
    {
        auto t0 = Clock::now();
        a.ProcessSamples(s, x.data(), Hop);
        auto t1 = Clock::now();
        plain.Run(x.data());
        auto t2 = Clock::now();
        ours += std::chrono::duration<double>(t1 - t0).count();
        reference += std::chrono::duration<double>(t2 - t1).count();
        benchmark::DoNotOptimize(plain.magnitudes.data());
    }
    state.counters["ratio"] = ours / reference;
}

void BM_AnalyzerSingleStageVsPlainFFTW(benchmark::State& state)
{
    ProcessSamplesAgainstPlainFrames(state, false);
}
BENCHMARK(BM_AnalyzerSingleStageVsPlainFFTW);

void BM_AnalyzerMultiStageVsPlainFFTW(benchmark::State& state)
{
    ProcessSamplesAgainstPlainFrames(state, true);
}
BENCHMARK(BM_AnalyzerMultiStageVsPlainFFTW);

// One type's result of a multi-stage state against copying 1024 floats.
void BM_AnalyzerGetResultsVsCopy(benchmark::State& state)
{
    Analyzer a;
    a.Initialize(48000, FFTSize, 20000, 0.0);
    Analyzer::State s;
    Analyzer::StateSettings settings;
    settings.overlap = 0.75;
    a.InitializeState(s, settings);
    std::vector<float> x(48000);
    for (std::size_t i = 0; i < x.size(); ++i)
        x[i] = float(0.3 * std::sin(0.01 * double(i)));
    a.ProcessSamples(s, x.data(), int(x.size()));
    Analyzer::Spectrum r, source, copy;
    std::memcpy(source.values, r.values, sizeof r.values);
    double ours = 0, reference = 0;
    for (auto _ : state)
    {
        auto t0 = Clock::now();
        a.GetResults(s, r, MSpectralAnalyzerBlockProcessorType::Average, 0.0);
        auto t1 = Clock::now();
        std::memcpy(copy.values, source.values, sizeof copy.values);
        benchmark::DoNotOptimize(copy.values);
        auto t2 = Clock::now();
        ours += std::chrono::duration<double>(t1 - t0).count();
        reference += std::chrono::duration<double>(t2 - t1).count();
        benchmark::DoNotOptimize(r.values);
    }
    state.counters["ratio"] = ours / reference;
}
BENCHMARK(BM_AnalyzerGetResultsVsCopy);
// Smoothing the 1024 points with the FFT allowed (taken above a radius of
// 30) against the direct form at the same width; "ratio" is the allowed
// form's time over the direct form's.
void BM_SmoothingFFTVsDirect(benchmark::State& state)
{
    MInterpolation::SmoothGauss<float> smoother(1);
    smoother.Initialize(double(state.range(0)), 0.0);
    std::vector<float> in(1024), out(1024);
    for (int i = 0; i < 1024; ++i)
        in[std::size_t(i)] = float(1.0 + std::sin(0.1 * i));
    smoother.ProcessSamples(in.data(), out.data(), 1024, 1);
    smoother.ProcessSamples(in.data(), out.data(), 1024, 0);
    double ours = 0, reference = 0;
    for (auto _ : state)
    {
        auto t0 = Clock::now();
        smoother.ProcessSamples(in.data(), out.data(), 1024, 1);
        auto t1 = Clock::now();
        smoother.ProcessSamples(in.data(), out.data(), 1024, 0);
        auto t2 = Clock::now();
        ours += std::chrono::duration<double>(t1 - t0).count();
        reference += std::chrono::duration<double>(t2 - t1).count();
        benchmark::DoNotOptimize(out.data());
    }
    state.counters["ratio"] = ours / reference;
}
BENCHMARK(BM_SmoothingFFTVsDirect)->Arg(11)->Arg(51)->Arg(201);

// One reader over 2048 pixels of the whole axis against a plain loop that
// takes the maximum of the same points; "ratio" is the reader's time over
// the loop's. Argument: 0 interpolated, 1 neighbours' maximum, 2 stretch
// maximum (half-width 2).
void BM_PixelReadersVsPlainMaximum(benchmark::State& state)
{
    Analyzer::Interpolator r;
    for (int i = 0; i < 1024; ++i)
        r.display[i] = float((i * 31) % 97) / 97.0f;
    int const kind = int(state.range(0));
    r.halfWidth = kind == 0 ? -1 : (kind == 1 ? 0 : 2);
    constexpr int Pixels = 2048;
    std::vector<float> out(Pixels);
    double ours = 0, reference = 0;
    for (auto _ : state)
    {
        auto t0 = Clock::now();
        for (int x = 0; x < Pixels; ++x)
            out[std::size_t(x)] = r.GetValue(double(x) / (Pixels - 1));
        benchmark::DoNotOptimize(out.data());
        auto t1 = Clock::now();
        for (int x = 0; x < Pixels; ++x)
        {
            int const j = std::min(int(double(x) / (Pixels - 1) * 1023), 1022);
            out[std::size_t(x)] = std::max(r.display[j], r.display[j + 1]);
        }
        benchmark::DoNotOptimize(out.data());
        auto t2 = Clock::now();
        ours += std::chrono::duration<double>(t1 - t0).count();
        reference += std::chrono::duration<double>(t2 - t1).count();
    }
    state.counters["ratio"] = ours / reference;
}
BENCHMARK(BM_PixelReadersVsPlainMaximum)->Arg(0)->Arg(1)->Arg(2);
} // namespace MSpectralAnalyzerBench
