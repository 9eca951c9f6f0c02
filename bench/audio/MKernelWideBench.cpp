// Every family of the wide registry (tests/audio/kernels/wide: the families
// with wide builds and the test families) at 64, 1024 and 4096 elements
// (a family whose count is a size, such as the matrix product's, at its
// rule's largest count instead), and a few representative families out of
// cache (4M elements), with the three builds in one run. The timed loop is
// the _AVX2 build; counters measured in the same run:
//   AVX2_per_Default    _AVX2 time / _Default time (below 1: the wide build is faster)
//   AVX512_per_AVX2     _AVX512 time / _AVX2 time (the same code: 1 within noise)
//   memcpy_per_AVX2     memcpy of the call's array bytes / _AVX2 time (1: memory speed)
//   memcpy_per_Default  the same for the portable build
// The binding of the run is printed in the context ("kernel builds").
//
// Goals of the float array, stereo and modulation families: element-wise
// arithmetic at 1024 (in L1) AVX2_per_Default <= 1 / 1.7 (twice the lanes
// bound it near 0.5; above 1 / 1.2 the loop did not vectorise), the
// panorama and stereo-control families <= 1 / 1.5, and out of cache both
// builds' memcpy ratios >= 0.8.
//
// Goals of the double array, stretch, slope and convolution families (the
// last two and the stretch also under WideDirect/, with the arguments the
// harness rules cannot give): the double maps at 1024 <= 1 / 1.5; the
// direct convolution of 1024 outputs with 16, 64 and 256 taps <= 1 / 1.8;
// the stretch of 1024 outputs <= 1 / 1.5 at step 1 (contiguous loads) and
// <= 1 / 1.2 at step 0.73 (one load per lane); the slope at 4096 bins
// <= 1 / 4 (the portable build calls the C library per bin). The delay
// line stretch (WideDirect/) on lines of 1,000 to 200,000 samples changed
// by 1 % both ways.

#include "AudioBenchSupport.h"

#include "kernels/MArrayStretchKernels.h"
#include "kernels/MConvolutionDirect.h"
#include "kernels/MDelayLineKernels.h"
#include "kernels/MKernelDispatch.h"
#include "kernels/wide/WideRegistry.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

// This file's helpers, apart from its neighbours' in a unity build.
namespace MKernelWideBenchFile
{

namespace
{
void Run(benchmark::State& state, const WideFamily* family, int count)
{
    const std::string unavailable = WideBuildUnavailable(WideBuild::AVX2);
    if (!unavailable.empty())
    {
        state.SkipWithError(unavailable.c_str());
        return;
    }
    std::unique_ptr<WideCall> calls[3];
    for (int b = 0; b < 3; ++b)
        calls[b] = std::make_unique<WideCall>(*family->rule, family->kinds, count, 0, false, WideData::Random, 1u);
    std::string why;
    auto runner = [&](WideBuild build)
    {
        family->run(build, *calls[static_cast<int>(build)], why);
    };
    for (auto _ : state)
    {
        runner(WideBuild::AVX2);
        benchmark::ClobberMemory();
    }
    const std::size_t bytes = calls[1]->Bytes();
    std::vector<unsigned char> from(bytes + 1), to(bytes + 1);
    const int repetitions = count <= 64 ? 2000 : count <= 1024 ? 200 : count <= 4096 ? 50 : 4;
    const double avx2 = AudioBench::BestSeconds([&] { runner(WideBuild::AVX2); }, repetitions);
    const double portable = AudioBench::BestSeconds([&] { runner(WideBuild::Portable); }, repetitions);
    const double avx512 = AudioBench::BestSeconds([&] { runner(WideBuild::AVX512); }, repetitions);
    const double copy = AudioBench::BestSeconds(
        [&]
        {
            std::memcpy(to.data(), from.data(), bytes);
            benchmark::ClobberMemory();
        },
        repetitions);
    state.counters["AVX2_per_Default"] = avx2 / portable;
    state.counters["AVX512_per_AVX2"] = avx512 / avx2;
    state.counters["memcpy_per_AVX2"] = copy / avx2;
    state.counters["memcpy_per_Default"] = copy / portable;
    state.SetItemsProcessed(state.iterations() * count);
}

// A family called by its builds' names: the _AVX2 build timed, the ratios
// against the other two measured in the same run.
template <typename Call>
void RunDirect(benchmark::State& state, int count, const Call& call)
{
    const std::string unavailable = WideBuildUnavailable(WideBuild::AVX2);
    if (!unavailable.empty())
    {
        state.SkipWithError(unavailable.c_str());
        return;
    }
    for (auto _ : state)
    {
        call(WideBuild::AVX2);
        benchmark::ClobberMemory();
    }
    const double avx2 = AudioBench::BestSeconds([&] { call(WideBuild::AVX2); }, 100);
    const double portable = AudioBench::BestSeconds([&] { call(WideBuild::Portable); }, 100);
    const double avx512 = AudioBench::BestSeconds([&] { call(WideBuild::AVX512); }, 100);
    state.counters["AVX2_per_Default"] = avx2 / portable;
    state.counters["AVX512_per_AVX2"] = avx512 / avx2;
    state.SetItemsProcessed(state.iterations() * count);
}

template <typename Function>
Function Build(WideBuild build, Function portable, Function avx2, Function avx512)
{
    return build == WideBuild::Portable ? portable : build == WideBuild::AVX2 ? avx2 : avx512;
}

void RegisterDirect()
{
    constexpr int outputs = 1024;
    static std::vector<float> input(outputs + 256), output(outputs), kernel(256);
    static std::vector<float> source(outputs + 8);
    for (std::size_t i = 0; i < input.size(); ++i)
        input[i] = static_cast<float>((i * 7919) % 1000) * 0.001f - 0.5f;
    for (std::size_t i = 0; i < kernel.size(); ++i)
        kernel[i] = 0.9f / static_cast<float>(i + 1);
    for (std::size_t i = 0; i < source.size(); ++i)
        source[i] = static_cast<float>((i * 104729) % 1000) * 0.001f - 0.5f;
    for (const int taps : {16, 64, 256})
        benchmark::RegisterBenchmark(
            ("WideDirect/MConvolutionDirect/" + std::to_string(taps) + "taps/" + std::to_string(outputs)).c_str(),
            [taps](benchmark::State& state)
            {
                RunDirect(state, outputs,
                          [taps](WideBuild build)
                          {
                              Build(build, &MConvolutionDirect_Default, &MConvolutionDirect_AVX2,
                                    &MConvolutionDirect_AVX512)(input.data() + 256, output.data(), outputs,
                                                                kernel.data(), taps);
                          });
            });
    // Step 1 takes the contiguous loads; 0.73 one load per lane.
    for (const double step : {1.0, 0.73})
        benchmark::RegisterBenchmark(
            ("WideDirect/MArrayStretch_CubicFast/step" + std::to_string(step) + "/" + std::to_string(outputs)).c_str(),
            [step](benchmark::State& state)
            {
                RunDirect(state, outputs,
                          [step](WideBuild build)
                          {
                              Build(build, &MArrayStretch_CubicFast_Default, &MArrayStretch_CubicFast_AVX2,
                                    &MArrayStretch_CubicFast_AVX512)(output.data(), outputs, source.data() + 1,
                                                                     outputs + 4, 1.0, step);
                          });
            });
    // The reverb's vibrato at 48 kHz: a ring of 512 samples read 3 to 243
    // samples behind a sine sweep, blocks of 32 and 1024 (runs of 268
    // inputs stored ahead).
    for (const int block : {32, 1024})
        benchmark::RegisterBenchmark(
            ("WideDirect/MDelayLines_CubicVibrato_Float/ring512/" + std::to_string(block)).c_str(),
            [block](benchmark::State& state)
            {
                static std::vector<float> ring(512), samples(1024);
                static std::vector<double> positions(1024);
                for (std::size_t i = 0; i < positions.size(); ++i)
                {
                    positions[i] = 120.0 * (std::sin(0.0123 * static_cast<double>(i)) - 1.0);
                    samples[i] = static_cast<float>((i * 7919) % 1000) * 0.001f - 0.5f;
                }
                int w = 0;
                RunDirect(state, block,
                          [block, &w](WideBuild build)
                          {
                              Build(build, &MDelayLines_CubicVibrato_Float_Default,
                                    &MDelayLines_CubicVibrato_Float_AVX2, &MDelayLines_CubicVibrato_Float_AVX512)(
                                  samples.data(), samples.data(), ring.data(), 512, w, positions.data(), 509.0, block);
                              w = (w + block) & 511;
                          });
            });
    // A delay line's length automated: lines of 1,000, 24,000 and 200,000
    // samples stretched or squeezed by 1 % in place (each call changes the
    // same line again), and one of 24,000 by 25 %, as a jump of its length
    // makes it.
    struct Change
    {
        int length;
        int divisor; // the change is length / divisor
        const char* suffix;
    };
    for (const Change change :
         {Change{1000, 100, ""}, Change{24000, 100, ""}, Change{200000, 100, ""}, Change{24000, 4, "/quarter"}})
        for (const bool stretch : {true, false})
            benchmark::RegisterBenchmark(
                ("WideDirect/MDelayLines_Stretch_Float/" + std::string(stretch ? "stretch" : "squeeze") + "/" +
                 std::to_string(change.length) + change.suffix)
                    .c_str(),
                [length = change.length, step = change.divisor, stretch](benchmark::State& state)
                {
                    const int other = stretch ? length + length / step : length - length / step;
                    std::vector<float> line(static_cast<std::size_t>(length + length / step));
                    for (std::size_t i = 0; i < line.size(); ++i)
                        line[i] = static_cast<float>((i * 7919) % 1000) * 0.001f - 0.5f;
                    RunDirect(state, other,
                              [&](WideBuild build)
                              {
                                  Build(build, &MDelayLines_Stretch_Float_Default, &MDelayLines_Stretch_Float_AVX2,
                                        &MDelayLines_Stretch_Float_AVX512)(line.data(), length, other);
                              });
                });
}

// Out of cache: element-wise arithmetic, a mix of two arrays by a third,
// the panorama, the stereo width and a modulation blend.
constexpr const char* outOfCache[] = {"MArray_MultiplyAdd_Float", "MArray_DryWet_Float", "MArray_Panorama_Float",
                                      "MArray_StereoControl_Float", "MModulationOp_Var_Mul_Float"};

const bool kernelWideRegistered = []
{
    benchmark::AddCustomContext("kernel builds", MKernelBuildName());
    RegisterDirect();
    for (const WideFamily& family : WideFamilies())
    {
        if (!family.builds[1] || family.rule == nullptr || !family.invocable)
            continue;
        std::vector<int> counts;
        for (const int count : {64, 1024, 4096})
            if (count <= family.rule->maxCount)
                counts.push_back(count);
        if (counts.empty())
            counts.push_back(family.rule->maxCount);
        for (const char* name : outOfCache)
            if (family.name == name)
                counts.push_back(4 << 20);
        for (const int count : counts)
            benchmark::RegisterBenchmark(("Wide/" + family.name + "/" + std::to_string(count)).c_str(),
                                         [&family, count](benchmark::State& state) { Run(state, &family, count); });
    }
    return true;
}();
} // namespace

} // namespace MKernelWideBenchFile
