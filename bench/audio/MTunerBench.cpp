// The tuners' audio feed at 64-sample blocks and 48 kHz: the 99.9th
// percentile and the worst block time of MTuner::Process (4096-point FFT
// every 820 samples) and of the poly tuner's reader (16384 points every
// 2048 samples), against a bare fftwf_execute of the same size timed once
// per hop. "p999_ratio" and "worst_ratio" are ours over the reference;
// "budget_us" is the 1.33 ms a 64-sample block lasts at 48 kHz.
#include <benchmark/benchmark.h>
#include <fftw3.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <vector>

#include "pitch/MPolyTuner.h"
#include "pitch/MTuner.h"

namespace MTunerBench
{

constexpr int Block = 64;
constexpr double Rate = 48000;
constexpr int Blocks = 3000; // 4 s of audio

using Clock = std::chrono::steady_clock;

double Percentile(std::vector<double> values, double p)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    size_t const i = std::min(values.size() - 1, size_t(std::ceil(p * double(values.size()))) - 1);
    return values[i];
}

// One bare transform of size n per hop, timed.
std::vector<double> ReferenceTimes(int n, int hops)
{
    float* frame = fftwf_alloc_real(size_t(n));
    fftwf_complex* spectrum = fftwf_alloc_complex(size_t(n / 2 + 1));
    fftwf_plan plan = fftwf_plan_dft_r2c_1d(n, frame, spectrum, FFTW_ESTIMATE);
    for (int i = 0; i < n; ++i)
        frame[i] = float(std::sin(0.01 * i));
    std::vector<double> times(static_cast<size_t>(hops));
    for (int h = 0; h < hops; ++h)
    {
        auto const t0 = Clock::now();
        fftwf_execute(plan);
        times[size_t(h)] = std::chrono::duration<double, std::micro>(Clock::now() - t0).count();
        benchmark::DoNotOptimize(spectrum);
    }
    fftwf_destroy_plan(plan);
    fftwf_free(frame);
    fftwf_free(spectrum);
    return times;
}

template <class Tuner, class Prepare>
void RunFeed(benchmark::State& state, Prepare prepare)
{
    Tuner tuner;
    prepare(tuner);
    std::vector<float> signal(static_cast<size_t>(Blocks) * Block);
    for (size_t i = 0; i < signal.size(); ++i)
    {
        double v = 0;
        for (int h = 1; h <= 8; ++h)
            v += 0.1 / h * std::sin(2 * 3.141592653589793 * h * 110.0 * double(i) / Rate);
        signal[i] = float(v);
    }
    std::vector<double> times(static_cast<size_t>(Blocks));
    std::vector<double> ours;
    std::vector<double> reference;
    for (auto _ : state)
    {
        for (int b = 0; b < Blocks; ++b)
        {
            auto const t0 = Clock::now();
            tuner.Process(signal.data() + size_t(b) * Block, Block);
            times[size_t(b)] = std::chrono::duration<double, std::micro>(Clock::now() - t0).count();
        }
        ours.insert(ours.end(), times.begin(), times.end());
    }
    int const hops = std::max(1, Blocks * Block / std::max(1, tuner.hop));
    reference = ReferenceTimes(tuner.frameSize, hops);
    double const p999 = Percentile(ours, 0.999);
    double const worst = *std::max_element(ours.begin(), ours.end());
    double const refP999 = Percentile(reference, 0.999);
    double const refWorst = *std::max_element(reference.begin(), reference.end());
    state.counters["p999_us"] = p999;
    state.counters["worst_us"] = worst;
    state.counters["fft_p999_us"] = refP999;
    state.counters["fft_worst_us"] = refWorst;
    state.counters["p999_ratio"] = refP999 > 0 ? p999 / refP999 : 0;
    state.counters["worst_ratio"] = refWorst > 0 ? worst / refWorst : 0;
    state.counters["budget_us"] = 1e6 * Block / Rate;
    state.counters["fft_size"] = tuner.frameSize;
}

void BM_TunerFeed(benchmark::State& state)
{
    RunFeed<MTuner>(state, [](MTuner& tuner) { tuner.Initialize(Rate, 4096); });
}
BENCHMARK(BM_TunerFeed)->Iterations(2)->Unit(benchmark::kMillisecond);

// The poly tuner as the view feeds it: through its reader.
struct PolyFeed : MPolyTuner
{
    void Process(float* samples, int count) { MAudioFFTReader::Process(samples, count); }
};

void BM_PolyTunerFeed(benchmark::State& state)
{
    RunFeed<PolyFeed>(state, [](PolyFeed& tuner) { tuner.Initialize(Rate); });
}
BENCHMARK(BM_PolyTunerFeed)->Iterations(2)->Unit(benchmark::kMillisecond);

} // namespace MTunerBench
