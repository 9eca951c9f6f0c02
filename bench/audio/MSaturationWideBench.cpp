// The saturation curves' wide routines against the portable ones, 1024
// samples of one channel (normalised, mix 0.8, no even term; the plain
// routine without knee and fold, and the anti-aliased routine). The timed
// loop is the _AVX2 build; counters from the same run:
//   AVX2_speedup      _Default time / _AVX2 time
//   AVX512_per_AVX2   _AVX512 time / _AVX2 time (the same code: 1 within noise)
// Goals: "Soft 1" plain at least 4 (the portable build calls sinf per
// sample), "Soft 2" to "Soft 4" plain at least 1.7, "Clip 1" and "Clip 3"
// plain at least 4 (tanhf and atanf per sample there), "Clip 2" plain at
// least 1.7; the anti-aliased
// routines are scalar double in every build (about 1, no goal).

#include "AudioBenchSupport.h"

#include "kernels/MKernelDispatch.h"
#include "kernels/MSaturationKernels.h"
#include "runtime/MSystemInformation.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <string>
#include <vector>

namespace
{
using Selector = MSaturationProcessSamplesFn (*)(char, char, char, int);

void Run(benchmark::State& state, int mode, char antialias)
{
    if (MSystemInformationBase::GetInstructionSet() < MSystemInformationBase::LevelAVX2)
    {
        state.SkipWithError("needs AVX2 and FMA (level 8)");
        return;
    }
    const int count = 1024;
    MSaturation saturation;
    saturation.Initialize(mode, 0.0, 1, antialias);
    saturation.amount = 0.8f;
    std::vector<float> in(count), out(count);
    for (int i = 0; i < count; ++i)
        in[size_t(i)] = 1.2f * std::sin(0.01f * static_cast<float>(i)) + 0.1f * std::sin(0.37f * static_cast<float>(i));
    const Selector selectors[3] = {&MGetSaturationProcessSamplesFn_Default, &MGetSaturationProcessSamplesFn_AVX2,
                                   &MGetSaturationProcessSamplesFn_AVX512};
    MSaturationProcessSamplesFn routines[3];
    for (int b = 0; b < 3; ++b)
        routines[b] = selectors[b](antialias, 0, 0, mode);
    MSaturationState channel;
    auto run = [&](int b)
    {
        routines[b](saturation, channel, in.data(), out.data(), count);
        benchmark::ClobberMemory();
    };
    for (auto _ : state)
        run(1);
    const double avx2 = AudioBench::BestSeconds([&] { run(1); }, 200);
    const double portable = AudioBench::BestSeconds([&] { run(0); }, 200);
    const double avx512 = AudioBench::BestSeconds([&] { run(2); }, 200);
    state.counters["AVX2_speedup"] = portable / avx2;
    state.counters["AVX512_per_AVX2"] = avx512 / avx2;
    state.SetItemsProcessed(state.iterations() * count);
}

const bool saturationWideRegistered = []
{
    const char* const names[7] = {"Soft1", "Soft2", "Soft3", "Soft4", "Clip1", "Clip2", "Clip3"};
    for (int mode = 0; mode < 7; ++mode)
        for (const char antialias : {0, 1})
            benchmark::RegisterBenchmark(
                ("WideSaturation/" + std::string(names[mode]) + (antialias ? "/antialiased" : "/plain") + "/1024")
                    .c_str(),
                [mode, antialias](benchmark::State& state) { Run(state, mode, antialias); });
    return true;
}();
} // namespace
