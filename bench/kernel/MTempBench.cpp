#include "memory/MTemp.h"

#include <benchmark/benchmark.h>

#include <cstdlib>

// Take and return one block of a size class that has been used before: the
// steady state of per-block signal code.
static void BM_TempTakeReturn(benchmark::State& state)
{
    int const size = static_cast<int>(state.range(0));
    {
        MTemp warm(size);
    }
    for (auto _ : state)
    {
        MTemp t(size);
        benchmark::DoNotOptimize(t.Take(size));
    }
}
BENCHMARK(BM_TempTakeReturn)->Arg(256)->Arg(4096)->Arg(65536)->Arg(100000);

static void BM_MallocFree(benchmark::State& state)
{
    size_t const size = static_cast<size_t>(state.range(0));
    for (auto _ : state)
    {
        void* p = std::malloc(size);
        benchmark::DoNotOptimize(p);
        std::free(p);
    }
}
BENCHMARK(BM_MallocFree)->Arg(256)->Arg(4096)->Arg(65536)->Arg(100000);

// The same under contention from several threads sharing one size class.
static void BM_TempTakeReturnThreaded(benchmark::State& state)
{
    for (auto _ : state)
    {
        MTemp t(1024);
        benchmark::DoNotOptimize(t.Take(1024));
    }
}
BENCHMARK(BM_TempTakeReturnThreaded)->Threads(1)->Threads(4);

static void BM_MallocFreeThreaded(benchmark::State& state)
{
    for (auto _ : state)
    {
        void* p = std::malloc(1024);
        benchmark::DoNotOptimize(p);
        std::free(p);
    }
}
BENCHMARK(BM_MallocFreeThreaded)->Threads(1)->Threads(4);
