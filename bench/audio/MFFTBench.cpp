/*
 * Times the library's packed transform and its frame processor against plain FFTW. Each benchmark
 * runs both sides in turn inside one iteration, adds up their spans from a steady clock and
 * publishes the quotient as the "ratio" counter, so a value below 1 means the library is faster.
 * The time that the benchmark framework itself prints covers both sides together. Plans, buffers
 * and settings are prepared before the loop and stay out of the measurement.
 */
#include "fft/MAudioFFTProcessor.h"
#include "fft/MFFT.h"

#include <benchmark/benchmark.h>
#include <fftw3.h>

#include <chrono>
#include <cmath>
#include <vector>

namespace
{
using Clock = std::chrono::steady_clock;

// A raw FFTW frame processor: window, real forward transform, inverse,
// overlap-add, the same work per hop as MAudioFFTProcessor.
struct RawFrames
{
    int n, hop;
    float* frame;
    fftwf_complex* spectrum;
    fftwf_plan forward, inverse;
    std::vector<float> window, input, accumulator;
    // Next write index in the input; between frames it runs from n - hop to n - 1.
    int fill;
    RawFrames(int size, int h)
        : n(size), hop(h), window(size_t(size)), input(size_t(size)), accumulator(2 * size_t(size))
    {
        frame = fftwf_alloc_real(size_t(n));
        spectrum = fftwf_alloc_complex(size_t(n / 2 + 1));
        forward = fftwf_plan_dft_r2c_1d(n, frame, spectrum, FFTW_ESTIMATE);
        inverse = fftwf_plan_dft_c2r_1d(n, spectrum, frame, FFTW_ESTIMATE);
        for (int i = 0; i < n; ++i)
            window[size_t(i)] = 0.5f - 0.5f * float(std::cos(2 * M_PI * i / (n - 1)));
        // Starts as if n - hop zeros had already arrived, so the first frame is due after one hop:
        // for 1024 and 256 it starts at 768.
        fill = n - hop;
    }
    ~RawFrames()
    {
        fftwf_destroy_plan(forward);
        fftwf_destroy_plan(inverse);
        fftwf_free(frame);
        fftwf_free(spectrum);
    }
    void Process(const float* in, float* out, int count)
    {
        // FFTW does not normalise, so a forward and inverse pair scales by n. The further 2 is the
        // sum of the overlapping Hann windows at a hop of n / 4; another hop needs another factor.
        const float g = 1.0f / (n * 2.0f);
        for (int i = 0; i < count; ++i)
        {
            input[size_t(fill++)] = in[i];
            // The index restarts with each call, so count must be a multiple of hop to stay in
            // step with fill. The 512 samples used here are two hops of 256.
            out[i] = accumulator[size_t(i % hop)];
            if (fill < n)
                continue;
            for (int k = 0; k < n; ++k)
                frame[k] = input[size_t(k)] * window[size_t(k)];
            fftwf_execute(forward);
            fftwf_execute(inverse);
            // The frame lands at n - hop, here 768 to 1791 of 2048, and the shift below moves it
            // to 512. It is therefore heard from two hops later.
            for (int k = 0; k < n; ++k)
                accumulator[size_t(n - hop + k)] += frame[k] * g;
            // Copying towards the front is valid for overlapping ranges. The freed tail must be
            // cleared, or old output would be added into later frames.
            std::copy(accumulator.begin() + hop, accumulator.end(), accumulator.begin());
            std::fill(accumulator.end() - hop, accumulator.end(), 0.0f);
            // Keeps the newest n - hop samples, which the next frame shares with this one.
            std::copy(input.begin() + hop, input.end(), input.begin());
            fill = n - hop;
        }
    }
};
} // namespace

// One forward and one inverse packed transform, against FFTW's own real
// transforms on the same size; "ratio" is our time over FFTW's.
static void BM_FFTForwardInverseVsFFTW(benchmark::State& state)
{
    const int n = int(state.range(0));
    MFFT<float> fft;
    fft.SetSize(n);
    std::vector<float> data(size_t(n), 0.25f);
    float* raw = fftwf_alloc_real(size_t(n));
    fftwf_complex* spectrum = fftwf_alloc_complex(size_t(n / 2 + 1));
    fftwf_plan forward = fftwf_plan_dft_r2c_1d(n, raw, spectrum, FFTW_ESTIMATE);
    fftwf_plan inverse = fftwf_plan_dft_c2r_1d(n, spectrum, raw, FFTW_ESTIMATE);
    std::fill(raw, raw + n, 0.25f);
    double ours = 0, reference = 0;
    for (auto _ : state)
    {
        auto t0 = Clock::now();
        fft.Forward(data.data());
        fft.Inverse(data.data());
        // One reading ends our span and starts FFTW's, so no time falls between the two.
        auto t1 = Clock::now();
        fftwf_execute(forward);
        fftwf_execute(inverse);
        auto t2 = Clock::now();
        ours += std::chrono::duration<double>(t1 - t0).count();
        reference += std::chrono::duration<double>(t2 - t1).count();
        benchmark::DoNotOptimize(data.data());
        benchmark::DoNotOptimize(raw);
    }
    state.counters["ratio"] = ours / reference;
    fftwf_destroy_plan(forward);
    fftwf_destroy_plan(inverse);
    fftwf_free(raw);
    fftwf_free(spectrum);
}
BENCHMARK(BM_FFTForwardInverseVsFFTW)->Arg(256)->Arg(1024)->Arg(8192);

// A block of 512 samples through the frame processor (N = 1024, overlap
// 0.75) against the raw FFTW frame loop doing the same hops.
static void BM_FrameProcessorVsRawFFTW(benchmark::State& state)
{
    MAudioFFTProcessor p;
    p.frameSize = 1024;
    p.overlap = 0.75;
    p.Actualise();
    // An overlap of 0.75 on 1024 samples is a hop of 256, so both sides compute two frames per
    // block.
    RawFrames raw(1024, 256);
    std::vector<float> in(512, 0.1f), out(512);
    double ours = 0, reference = 0;
    for (auto _ : state)
    {
        auto t0 = Clock::now();
        p.ProcessSamples(in.data(), out.data(), 512);
        auto t1 = Clock::now();
        raw.Process(in.data(), out.data(), 512);
        auto t2 = Clock::now();
        ours += std::chrono::duration<double>(t1 - t0).count();
        reference += std::chrono::duration<double>(t2 - t1).count();
        benchmark::DoNotOptimize(out.data());
    }
    state.counters["ratio"] = ours / reference;
}
BENCHMARK(BM_FrameProcessorVsRawFFTW);
