// Host automation through an access set's proxy (re-entry guard, the set's
// lock, the link lookup, one virtual call) against the same calls on the
// link's parameter directly. Each benchmark reports "vs_direct": how many
// times slower than the direct calls it ran in the same process.
#include "MPluginCreateParams.h"
#include "events/MRealTimeScope.h"
#include "modulation/MParameterAccessSet.h"

#include <benchmark/benchmark.h>

#include <chrono>

// This file's helpers, apart from its neighbours' in a unity build.
namespace MParameterProxyBenchFile
{

namespace
{

constexpr int Calls = 4096;

class BenchPlugin : public MAudioPlugin
{
public:
    BenchPlugin() : MAudioPlugin(Params()) {}
    void LoadUpdate() override {}
    void LoadUpdateGUI() override {}

private:
    static MPluginCreateParams& Params()
    {
        static MPluginCreateParams params(nullptr, "Bench", "Benchmarks");
        return params;
    }
};

using Set = MAudioPlugin::MParameterAccessSetT<MAudioPlugin::MParamLockParameter>;

template <class F>
double NanosecondsPerRound(F&& round)
{
    auto const start = std::chrono::steady_clock::now();
    int const rounds = 20;
    for (int r = 0; r < rounds; ++r)
        round();
    std::chrono::duration<double, std::nano> const took = std::chrono::steady_clock::now() - start;
    return took.count() / rounds;
}

double Round(MParameter& parameter)
{
    double sum = 0.0;
    for (int i = 0; i < Calls; ++i)
    {
        parameter.SetParameterEdited((i % 100) / 100.0);
        sum += parameter.GetParameterEdited();
    }
    return sum;
}

void ForwardedEdits(benchmark::State& state)
{
    BenchPlugin plugin;
    Set set(&plugin);
    set.Add(new MAudioPlugin::MParamLockParameter(&plugin));
    MParameter& proxy = *set.GetProxyParameter(0, 2);
    MParameter& direct = set.GetItem(0).range;
    MRealTimeScope audio;
    for (auto _ : state)
        benchmark::DoNotOptimize(Round(proxy));
    double const forwarded = NanosecondsPerRound([&] { benchmark::DoNotOptimize(Round(proxy)); });
    double const plain = NanosecondsPerRound([&] { benchmark::DoNotOptimize(Round(direct)); });
    state.counters["vs_direct"] = plain > 0.0 ? forwarded / plain : 0.0;
    state.SetItemsProcessed(state.iterations() * Calls * 2);
}
BENCHMARK(ForwardedEdits);

} // namespace

} // namespace MParameterProxyBenchFile
