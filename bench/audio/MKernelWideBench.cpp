// Every family of the wide registry (tests/audio/kernels/wide: the families
// with wide builds and the test families) at 64, 1024 and 4096 elements,
// with its three builds in one run. The timed loop is the _AVX2 build;
// counters measured in the same run:
//   AVX2_per_Default    _AVX2 time / _Default time (below 1: the wide build is faster)
//   AVX512_per_AVX2     _AVX512 time / _AVX2 time (the same code: 1 within noise)
//   memcpy_per_AVX2     memcpy of the call's array bytes / _AVX2 time (1: memory speed)
// The binding of the run is printed in the context ("kernel builds").

#include "AudioBenchSupport.h"

#include "kernels/MKernelDispatch.h"
#include "kernels/wide/WideRegistry.h"

#include <benchmark/benchmark.h>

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
    const int repetitions = count <= 64 ? 2000 : count <= 1024 ? 200 : 50;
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
    state.SetItemsProcessed(state.iterations() * count);
}

const bool registered = []
{
    benchmark::AddCustomContext("kernel builds", MKernelBuildName());
    for (const WideFamily& family : WideFamilies())
    {
        if (!family.builds[1] || family.rule == nullptr || !family.invocable)
            continue;
        for (const int count : {64, 1024, 4096})
            benchmark::RegisterBenchmark(("Wide/" + family.name + "/" + std::to_string(count)).c_str(),
                                         [&family, count](benchmark::State& state) { Run(state, &family, count); });
    }
    return true;
}();
} // namespace

} // namespace MKernelWideBenchFile
