// The plain read (type 0) through the transformation dispatcher against the
// linear table read called directly, in the same run, at 64, 512 and 4096
// elements. Counter:
//   x_direct  direct read time / dispatched time (near 1: the dispatch
//             costs nothing worth measuring)
// The phase read of type 0 (ProcessSamples) against a scalar linear
// interpolation loop over the same table, phase start and step. Counter:
//   x_scalar  scalar loop time / phase read time (above 1: the kernel wins)

#include "kernels/MOscillatorKernels.h"
#include "oscillators/MOscillatorTransformation.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

// This file's helpers, apart from its neighbours' in a unity build.
namespace MOscillatorTransformationBenchFile
{

namespace
{
constexpr int largest = 4096;
constexpr int size = MOscillatorInterpolator::TableSize;

struct Operands
{
    std::vector<float> storage, positions, amounts, out;
    MOscillatorInterpolator table;
    Operands() : storage(size + 3), positions(largest), amounts(largest), out(largest)
    {
        std::mt19937 random(5);
        std::uniform_real_distribution<float> unit(0.0f, 1.0f);
        float* t = storage.data() + 1;
        for (int k = 0; k < size; ++k)
            t[k] = static_cast<float>(std::sin(6.283185307179586 * k / size));
        t[-1] = t[size - 1];
        t[size] = t[0];
        t[size + 1] = t[1];
        table.table = t;
        for (int i = 0; i < largest; ++i)
        {
            positions[i] = unit(random);
            amounts[i] = unit(random);
        }
    }
};

using Clock = std::chrono::steady_clock;

void PlainReadThroughTheDispatcher(benchmark::State& state)
{
    static Operands o;
    int const n = static_cast<int>(state.range(0));
    auto dispatched = [&]
    {
        MOscillatorTransformation::ProcessSamplesByIndices(o.table, 0, o.out.data(), o.positions.data(),
                                                           o.amounts.data(), 0, n, 0);
    };
    auto direct = [&]
    {
        MOsc_GetFrom01ByIndicesPtr(o.table, o.out.data(), o.positions.data(), n);
    };
    dispatched(); // binds the pointer outside the timing
    auto const start = Clock::now();
    for (auto _ : state)
    {
        dispatched();
        benchmark::ClobberMemory();
    }
    std::int64_t const calls = std::max<std::int64_t>(state.iterations(), 1);
    double const dispatchedTime =
        std::chrono::duration<double, std::nano>(Clock::now() - start).count() / static_cast<double>(calls);
    std::int64_t const directCalls = std::min<std::int64_t>(calls, 100000);
    auto const directStart = Clock::now();
    for (std::int64_t k = 0; k < directCalls; ++k)
    {
        direct();
        benchmark::ClobberMemory();
    }
    double const directTime =
        std::chrono::duration<double, std::nano>(Clock::now() - directStart).count() / static_cast<double>(directCalls);
    state.counters["x_direct"] = directTime / dispatchedTime;
    state.SetItemsProcessed(state.iterations() * n);
}

// The reference: one element at a time, linear between table entries k and
// k + 1 (the guard after the last entry makes k + 1 valid).
double ScalarLinearRead(MOscillatorInterpolator const& table, float* out, double phase, double step, int count)
{
    for (int i = 0; i < count; ++i)
    {
        double const p = (phase - std::floor(phase)) * size;
        int const k = static_cast<int>(p);
        float const f = static_cast<float>(p - k);
        out[i] = table.table[k] + (table.table[k + 1] - table.table[k]) * f;
        phase += step;
    }
    return phase;
}

void PhaseReadAgainstAScalarLoop(benchmark::State& state)
{
    static Operands o;
    int const n = static_cast<int>(state.range(0));
    double const step = 1.0 / n;
    MOscillatorTransformation::ProcessSamples(o.table, 0, o.out.data(), 0.0, step, 0.0, 0.0, n, 0);
    auto const start = Clock::now();
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(
            MOscillatorTransformation::ProcessSamples(o.table, 0, o.out.data(), 0.0, step, 0.0, 0.0, n, 0));
        benchmark::ClobberMemory();
    }
    std::int64_t const calls = std::max<std::int64_t>(state.iterations(), 1);
    double const readTime =
        std::chrono::duration<double, std::nano>(Clock::now() - start).count() / static_cast<double>(calls);
    std::int64_t const scalarCalls = std::min<std::int64_t>(calls, 100000);
    auto const scalarStart = Clock::now();
    for (std::int64_t k = 0; k < scalarCalls; ++k)
    {
        benchmark::DoNotOptimize(ScalarLinearRead(o.table, o.out.data(), 0.0, step, n));
        benchmark::ClobberMemory();
    }
    double const scalarTime =
        std::chrono::duration<double, std::nano>(Clock::now() - scalarStart).count() / static_cast<double>(scalarCalls);
    state.counters["x_scalar"] = scalarTime / readTime;
    state.SetItemsProcessed(state.iterations() * n);
}
} // namespace

BENCHMARK(PlainReadThroughTheDispatcher)->Arg(64)->Arg(512)->Arg(4096);
BENCHMARK(PhaseReadAgainstAScalarLoop)->Arg(100)->Arg(791)->Arg(4096);

} // namespace MOscillatorTransformationBenchFile
