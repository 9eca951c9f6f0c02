// Host automation as the sub-block loop plays it: 50 continuous parameters,
// each given an interpolated ratio in each of 64 sub-blocks through
// SetParameterProcessing (ratio to value, atomic store, update mark, the
// immediate processing event), against plain stores of the same values into
// an array of doubles. The parameter benchmark reports "vs_plain", how many
// times slower than the plain stores it ran in the same process.
#include "core/MAudioPluginBase.h"
#include "events/MRealTimeScope.h"
#include "parameters/MParameterDouble.h"
#include "values/MValueFrequency.h"
#include "values/MValueScaleLog.h"

#include <benchmark/benchmark.h>

#include <array>
#include <chrono>
#include <memory>

// This file's helpers, apart from its neighbours' in a unity build.
namespace MParameterDoubleBenchFile
{

namespace
{

constexpr int Parameters = 50;
constexpr int SubBlocks = 64;

using Frequency = MParameterDoubleT<MValueScaleLogT<MValueFrequencyLinear>>;

// A plug-in with nothing but its parameter lists.
class BenchPlugin : public MAudioPluginBase
{
public:
    BenchPlugin() : MAudioPluginBase(Params()) {}
    void LoadUpdate() override {}
    void LoadUpdateGUI() override {}

private:
    static MPluginCreateParams& Params()
    {
        static MPluginCreateParams params(nullptr, "Bench", "Benchmarks");
        return params;
    }
};

double RatioAt(int parameter, int subBlock)
{
    return (parameter * 7 + subBlock) % 101 / 100.0;
}

void PlainRound(std::array<double, Parameters>& values, double minimum, double span)
{
    for (int s = 0; s < SubBlocks; ++s)
        for (int p = 0; p < Parameters; ++p)
        {
            values[p] = minimum + span * RatioAt(p, s);
            benchmark::ClobberMemory();
        }
}

void ParameterRound(std::array<std::unique_ptr<Frequency>, Parameters>& parameters)
{
    for (int s = 0; s < SubBlocks; ++s)
        for (int p = 0; p < Parameters; ++p)
            parameters[p]->SetParameterProcessing(RatioAt(p, s));
    benchmark::ClobberMemory();
}

struct Fixture
{
    Fixture()
    {
        for (auto& parameter : parameters)
        {
            parameter = std::make_unique<Frequency>();
            parameter->SetD(&plugin, "Frequency", "", "");
        }
    }

    BenchPlugin plugin;
    std::array<std::unique_ptr<Frequency>, Parameters> parameters;
    std::array<double, Parameters> plain{};
};

template <class F>
double Seconds(F round, int rounds)
{
    auto const start = std::chrono::steady_clock::now();
    for (int i = 0; i < rounds; ++i)
        round();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void PlainDoubleStores(benchmark::State& state)
{
    Fixture fixture;
    for (auto _ : state)
        PlainRound(fixture.plain, 20.0, 19980.0);
    state.SetItemsProcessed(state.iterations() * Parameters * SubBlocks);
}
BENCHMARK(PlainDoubleStores);

void SetParameterProcessing(benchmark::State& state)
{
    Fixture fixture;
    MRealTimeScope audio;
    for (auto _ : state)
        ParameterRound(fixture.parameters);
    state.SetItemsProcessed(state.iterations() * Parameters * SubBlocks);
    constexpr int rounds = 200;
    double const plain = Seconds([&] { PlainRound(fixture.plain, 20.0, 19980.0); }, rounds);
    double const parameter = Seconds([&] { ParameterRound(fixture.parameters); }, rounds);
    state.counters["vs_plain"] = plain > 0 ? parameter / plain : 0.0;
}
BENCHMARK(SetParameterProcessing);

} // namespace

} // namespace MParameterDoubleBenchFile
