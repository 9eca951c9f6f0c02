// The band splitters on stereo blocks of 512 samples:
//  - the IIR crossover, 6 bands at 24 dB/oct: ProcessOptimized (each split's
//    shared prefix once per block) against Process for every band;
//  - the linear-phase FIR crossover, 6 bands of 2048 taps by FFT block
//    convolution, against a direct-form FIR of the same taps.
// Items are samples of one channel and band; the counters are reference
// time / subject time.
#include "crossovers/MCrossoverFIRFFT.h"
#include "crossovers/MCrossoverGeneralized.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "AudioBenchSupport.h"

// This file's helpers, apart from its neighbours' in a unity build.
namespace MCrossoverBenchFile
{

namespace
{
constexpr int Block = 512;
constexpr int Bands = 6;
const double Splits[Bands - 1] = {120.0, 500.0, 2000.0, 6000.0, 12000.0};

std::vector<float> Tone(int n, double step)
{
    std::vector<float> x(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i)
        x[size_t(i)] = static_cast<float>(std::sin(step * i) + 0.3 * std::sin(7.1 * step * i));
    return x;
}

struct IIR
{
    MCrossoverGeneralized crossover;
    MCrossoverGeneralized::StateOptimized<float> optimized[2];
    MCrossoverGeneralized::State plain[2];
    std::vector<float> input[2] = {Tone(Block, 0.01), Tone(Block, 0.013)};
    std::vector<float> output[Bands];

    IIR()
    {
        crossover.Initialize(Bands, Splits, 48000.0, MCrossoverGeneralizedType::Order24);
        for (int c = 0; c < 2; ++c)
        {
            crossover.Reserve(optimized[c], Block);
            crossover.Reserve(plain[c]);
        }
        for (std::vector<float>& band : output)
            band.resize(Block);
    }

    void RunOptimized()
    {
        for (int c = 0; c < 2; ++c)
            for (int b = 0; b < Bands; ++b)
                crossover.ProcessOptimized(optimized[c], b, input[c].data(), output[b].data(), Block);
    }

    void RunPlain()
    {
        for (int c = 0; c < 2; ++c)
            for (int b = 0; b < Bands; ++b)
                crossover.Process(plain[c], b, input[c].data(), output[b].data(), Block);
    }
};

void CrossoverIIRProcessPerBand(benchmark::State& state)
{
    IIR iir;
    for (auto _ : state)
    {
        iir.RunPlain();
        benchmark::DoNotOptimize(iir.output[0].data());
    }
    state.SetItemsProcessed(state.iterations() * 2 * Bands * Block);
}
BENCHMARK(CrossoverIIRProcessPerBand);

void CrossoverIIRProcessOptimized(benchmark::State& state)
{
    IIR iir;
    for (auto _ : state)
    {
        iir.RunOptimized();
        benchmark::DoNotOptimize(iir.output[0].data());
    }
    state.SetItemsProcessed(state.iterations() * 2 * Bands * Block);
    AudioBench::ReportRatio(
        state, "vs_process", [&] { iir.RunOptimized(); }, [&] { iir.RunPlain(); }, 50);
}
BENCHMARK(CrossoverIIRProcessOptimized);

struct FIR
{
    static constexpr int Taps = 2048;
    MCrossoverFIRFFT<float> crossover;
    MCrossoverFIRFFT<float>::State states[2];
    std::vector<float> input[2] = {Tone(Block, 0.01), Tone(Block, 0.013)};
    std::vector<float> output[Bands];
    // The direct form's history: Taps - 1 past samples, then the block.
    std::vector<float> history[2];

    FIR()
    {
        crossover.Initialize(Bands, Splits, 48000.0, Taps, 0);
        for (int c = 0; c < 2; ++c)
        {
            crossover.PrepareState(states[c], Block);
            history[c].assign(Taps - 1 + Block, 0.0f);
        }
        for (std::vector<float>& band : output)
            band.resize(Block);
    }

    void RunFFT()
    {
        for (int c = 0; c < 2; ++c)
            for (int b = 0; b < Bands; ++b)
                crossover.ProcessSamplesFFT(states[c], b, input[c].data(), output[b].data(), Block);
    }

    // y[n] = sum over k of h[k] x[n - k] with the band's own taps.
    void RunDirect()
    {
        for (int c = 0; c < 2; ++c)
        {
            std::vector<float>& x = history[c];
            std::copy(x.end() - (Taps - 1), x.end(), x.begin());
            std::copy(input[c].begin(), input[c].end(), x.begin() + (Taps - 1));
            for (int b = 0; b < Bands; ++b)
            {
                const float* h = crossover.GetFIR(b).GetTaps();
                const int t = crossover.GetFIR(b).GetTapCount();
                for (int n = 0; n < Block; ++n)
                {
                    const float* newest = x.data() + (Taps - 1) + n;
                    float sum = 0.0f;
                    for (int k = 0; k < t; ++k)
                        sum += h[k] * newest[-k];
                    output[b][size_t(n)] = sum;
                }
            }
        }
    }
};

void CrossoverFIRDirectForm(benchmark::State& state)
{
    FIR fir;
    for (auto _ : state)
    {
        fir.RunDirect();
        benchmark::DoNotOptimize(fir.output[0].data());
    }
    state.SetItemsProcessed(state.iterations() * 2 * Bands * Block);
}
BENCHMARK(CrossoverFIRDirectForm);

void CrossoverFIRBlockConvolution(benchmark::State& state)
{
    FIR fir;
    for (auto _ : state)
    {
        fir.RunFFT();
        benchmark::DoNotOptimize(fir.output[0].data());
    }
    state.SetItemsProcessed(state.iterations() * 2 * Bands * Block);
    AudioBench::ReportRatio(
        state, "vs_direct_form", [&] { fir.RunFFT(); }, [&] { fir.RunDirect(); }, 4);
}
BENCHMARK(CrossoverFIRBlockConvolution);
} // namespace

} // namespace MCrossoverBenchFile
