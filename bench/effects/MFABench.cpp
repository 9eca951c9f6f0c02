// One band fitted by the automatic equalizer's filter fitting at 48 kHz,
// with the exhaustive "Default" search and the FFT-guided "Optimized" one,
// on the curve of a -12 dB bell at 1 kHz (the candidates built beforehand,
// as they are after the first fit at a rate). The ratio
// "vs_fftw_r2c_1024" is the time of one FFTW single-precision real forward
// transform of 1024 points, measured in the same run, divided by the fit's
// time. Off-thread code: for regression only.
#include <benchmark/benchmark.h>

#include <fftw3.h>

#include <vector>

#include "../audio/AudioBenchSupport.h"
#include "equalizer/MFA.h"

namespace MFABenchFile
{

void FitOneBand(benchmark::State& state)
{
    const auto algorithm = static_cast<MFAAlgorithm::Enum>(state.range(0));
    constexpr double Rate = 48000.0;
    static MDynamicEqFA fit;
    fit.InitializeResponses(Rate);
    std::vector<double> response(1024);
    fit.BandResponseDb(MDynamicEqProcessorFilters::FilterType::Peak, -12.0, 1000.0, 1.0, response.data());
    std::vector<float> curve(response.begin(), response.end());
    MStaticList<MDynamicEqFA::Result, 0> results;
    auto subject = [&]
    {
        results.Clear(true);
        // One band: the curve is left as it is.
        fit.Process(curve.data(), Rate, results, 1, 0, algorithm, 20.0);
        benchmark::DoNotOptimize(results[0].frequency);
    };

    float* time = fftwf_alloc_real(1024);
    fftwf_complex* frequency = fftwf_alloc_complex(513);
    fftwf_plan plan = fftwf_plan_dft_r2c_1d(1024, time, frequency, FFTW_MEASURE);
    for (int i = 0; i < 1024; ++i)
        time[i] = curve[static_cast<std::size_t>(i)];
    auto reference = [&]
    {
        fftwf_execute(plan);
        benchmark::DoNotOptimize(frequency[1][0]);
    };

    for (auto _ : state)
        subject();
    const int repetitions = algorithm == MFAAlgorithm::Default ? 1 : 8;
    AudioBench::ReportRatio(state, "vs_fftw_r2c_1024", subject, reference, repetitions);
    fftwf_destroy_plan(plan);
    fftwf_free(frequency);
    fftwf_free(time);
}

} // namespace MFABenchFile

BENCHMARK(MFABenchFile::FitOneBand)->ArgName("optimized")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
