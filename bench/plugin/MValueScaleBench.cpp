// Whole blocks of ratios converted to values, as continuous parameters do for
// every block on the audio thread: the array form of the fourth-power and the
// logarithmic curve against a scalar loop of RatioToValue over the same 1024
// ratios. Each array benchmark also reports "vs_scalar", how many times
// faster than the scalar loop it ran in the same process.
#include "values/MValueFrequency.h"
#include "values/MValueNumber.h"
#include "values/MValueScaleLog.h"
#include "values/MValueScalePower.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstring>
#include <vector>

// This file's helpers, apart from its neighbours' in a unity build.
namespace MValueScaleBenchFile
{

namespace
{

constexpr int Count = 1024;

using Power4 = MValueScalePowerT<MValueNumber<double, double, 0, 0>, 4>;
using Logarithmic = MValueScaleLogT<MValueFrequencyLinear>;

template <class F>
std::vector<F> Ratios()
{
    std::vector<F> ratios(Count);
    for (int i = 0; i < Count; ++i)
        ratios[i] = static_cast<F>((i * 37 % Count) / double(Count - 1));
    return ratios;
}

template <class Value, class F>
void ArrayRound(Value const& value, std::vector<F> const& ratios, std::vector<F>& work)
{
    std::memcpy(work.data(), ratios.data(), Count * sizeof(F));
    value.RatioToValueArray(work.data(), Count);
    benchmark::DoNotOptimize(work.data());
    benchmark::ClobberMemory();
}

template <class Value, class F>
void ScalarRound(Value const& value, std::vector<F> const& ratios, std::vector<F>& work)
{
    for (int i = 0; i < Count; ++i)
        work[i] = static_cast<F>(value.RatioToValue(ratios[i]));
    benchmark::DoNotOptimize(work.data());
    benchmark::ClobberMemory();
}

template <class Round, class Value, class F>
double Seconds(Round round, Value const& value, std::vector<F> const& ratios, std::vector<F>& work, int rounds)
{
    auto const start = std::chrono::steady_clock::now();
    for (int i = 0; i < rounds; ++i)
        round(value, ratios, work);
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

template <class Value, class F>
void ArrayForm(benchmark::State& state, Value const& value)
{
    std::vector<F> const ratios = Ratios<F>();
    std::vector<F> work(Count);
    for (auto _ : state)
        ArrayRound(value, ratios, work);
    state.SetItemsProcessed(state.iterations() * Count);
    // The reference, timed in the same run over the same rounds.
    double const scalar = Seconds(ScalarRound<Value, F>, value, ratios, work, 2000);
    double const array = Seconds(ArrayRound<Value, F>, value, ratios, work, 2000);
    state.counters["vs_scalar"] = scalar / array;
}

template <class Value, class F>
void ScalarLoop(benchmark::State& state, Value const& value)
{
    std::vector<F> const ratios = Ratios<F>();
    std::vector<F> work(Count);
    for (auto _ : state)
        ScalarRound(value, ratios, work);
    state.SetItemsProcessed(state.iterations() * Count);
}

Power4 const power4(0.0, 0, 1000);
Logarithmic const logarithmic(1000.0, 20, 20000);

void Power4ArrayFloat(benchmark::State& state)
{
    ArrayForm<Power4, float>(state, power4);
}
void Power4ArrayDouble(benchmark::State& state)
{
    ArrayForm<Power4, double>(state, power4);
}
void Power4ScalarFloat(benchmark::State& state)
{
    ScalarLoop<Power4, float>(state, power4);
}
void Power4ScalarDouble(benchmark::State& state)
{
    ScalarLoop<Power4, double>(state, power4);
}
void LogArrayFloat(benchmark::State& state)
{
    ArrayForm<Logarithmic, float>(state, logarithmic);
}
void LogArrayDouble(benchmark::State& state)
{
    ArrayForm<Logarithmic, double>(state, logarithmic);
}
void LogScalarFloat(benchmark::State& state)
{
    ScalarLoop<Logarithmic, float>(state, logarithmic);
}
void LogScalarDouble(benchmark::State& state)
{
    ScalarLoop<Logarithmic, double>(state, logarithmic);
}

} // namespace

BENCHMARK(Power4ArrayFloat);
BENCHMARK(Power4ScalarFloat);
BENCHMARK(Power4ArrayDouble);
BENCHMARK(Power4ScalarDouble);
BENCHMARK(LogArrayFloat);
BENCHMARK(LogScalarFloat);
BENCHMARK(LogArrayDouble);
BENCHMARK(LogScalarDouble);

} // namespace MValueScaleBenchFile
