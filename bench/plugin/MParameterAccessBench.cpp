// Eight parameter links mapping a moving controller output (range mode 0,
// one link inverted, one following the first link's range) and writing
// their targets, against eight direct edited-then-processing writes of the
// same ratios in the same run. The counter "vs_direct" is the links' time
// over the direct writes'.

#include <benchmark/benchmark.h>

#include <array>
#include <chrono>

#include "core/MAudioPlugin.h"
#include "modulation/MParameterAccessSet.h"
#include "parameters/MParameterDouble.h"
#include "values/MValuePercents.h"

// This file's helpers, apart from its neighbours' in a unity build.
namespace MParameterAccessBenchFile
{

namespace
{

constexpr int Links = 8;

MPluginCreateParams& Params()
{
    static MPluginCreateParams params(nullptr, "Bench", "Benchmarks");
    return params;
}

using Percent = MParameterDoubleT<MValuePercents, double>;
using Set = MAudioPlugin::MParameterAccessSetT<MAudioPlugin::MLFOParameter>;

class BenchPlugin : public MAudioPlugin
{
public:
    BenchPlugin() : MAudioPlugin(Params())
    {
        static char const* const names[Links] = {"P1", "P2", "P3", "P4", "P5", "P6", "P7", "P8"};
        for (int i = 0; i < Links; ++i)
        {
            targets[i].SetD(this, names[i], "", "");
            AddParameter(targets[i], "");
        }
    }
    void LoadUpdate() override {}
    void LoadUpdateGUI() override {}

    std::array<Percent, Links> targets;
};

template <class F>
double Seconds(F&& f)
{
    int const rounds = 200000;
    auto const start = std::chrono::steady_clock::now();
    for (int i = 0; i < rounds; ++i)
        f(i);
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

double Input(int i)
{
    return (i % 64) / 63.0;
}

void LinksMappedAndApplied(benchmark::State& state)
{
    BenchPlugin plugin;
    Set set(&plugin);
    for (int i = 0; i < Links; ++i)
    {
        auto* link = new MAudioPlugin::MLFOParameter(&plugin);
        link->targetID = plugin.targets[i].GetIdentifier();
        link->UpdateParameterAssociation();
        link->fullRange = 0;
        link->value.SetParameterEdited(0.5);
        link->range.SetParameterEdited(0.6);
        link->invert = i == 3 ? 1 : 0;
        link->useFirstRange = i == 5 ? 1 : 0;
        set.Add(link);
    }
    auto links = [&](int round)
    {
        double const u = Input(round);
        for (int i = 0; i < Links; ++i)
            set.GetItem(i).ApplyToTarget(set.MapValue(i, u));
        benchmark::ClobberMemory();
    };
    auto direct = [&](int round)
    {
        double const u = Input(round);
        for (int i = 0; i < Links; ++i)
        {
            double const ratio = 0.2 + 0.6 * u;
            if (plugin.targets[i].SetParameterEdited(ratio))
                plugin.targets[i].SetParameterProcessing(ratio);
        }
        benchmark::ClobberMemory();
    };
    int round = 0;
    for (auto _ : state)
        links(round++);
    double const ours = Seconds(links);
    double const theirs = Seconds(direct);
    state.counters["vs_direct"] = ours / theirs;
}
BENCHMARK(LinksMappedAndApplied);

} // namespace

} // namespace MParameterAccessBenchFile
