// The plug-in state of a 10000-parameter plug-in: a save (PerformStoreAndUpdate
// into a tree, then plain MBX into memory) and a load (MBX back into a tree,
// then PerformStoreAndUpdate), each against the same work done on the same
// tree with MXmlItem alone (attributes set or looked up one by one). The
// counter "vs_xml" is the state operation's time over the tree-only time,
// measured in the same run. And the resolution of a stale identifier by word
// similarity over 10000 records, against an exact lookup ("vs_exact").

#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "core/MAudioPlugin.h"
#include "parameters/MParameterDouble.h"
#include "streams/MStream.h"
#include "streams/MMemoryStream.h"
#include "values/MValuePercents.h"
#include "xml/MXmlItem.h"
#include "xml/MXmlStore.h"
#include "text/MStringAndHash.h"

// This file's helpers, apart from its neighbours' in a unity build.
namespace MAudioPluginStateBenchFile
{

namespace
{

constexpr int Count = 10000;
using Percent = MParameterDoubleT<MValuePercents>;

MPluginCreateParams& Params()
{
    static MPluginCreateParams params(nullptr, "Bench", "Benchmarks");
    return params;
}

std::string Name(int i)
{
    static char const* const sections[] = {"Filter", "Delay", "Reverb", "Modulation", "Output"};
    return std::string(sections[i % 5]) + " " + std::to_string(i / 5) + " - Amount " + std::to_string(i % 7);
}

// A plug-in with nothing but many stored parameters, each off its default.
class BenchPlugin : public MAudioPlugin
{
public:
    BenchPlugin() : MAudioPlugin(Params())
    {
        multiParameterCount = 0;
        controllerCount = 0;
        for (int i = 0; i < Count; ++i)
        {
            names.push_back(Name(i));
            owned.push_back(std::make_unique<Percent>());
            owned.back()->SetD(this, names.back().c_str(), "", "");
            owned.back()->SetParameterEdited((i % 97) / 97.0 + 0.001);
        }
        InitializePlugin();
    }
    void AddParameters() override
    {
        MAudioPlugin::AddParameters();
        for (auto& p : owned)
            AddParameter(*p, MStringT<60>());
    }

    std::vector<std::string> names;
    std::vector<std::unique_ptr<Percent>> owned;
};

BenchPlugin& Plugin()
{
    static BenchPlugin plugin;
    return plugin;
}

template <class F>
double Seconds(F&& f, int rounds)
{
    auto const start = std::chrono::steady_clock::now();
    for (int i = 0; i < rounds; ++i)
        f();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() / rounds;
}

long long SaveState(MMemoryStream& stream)
{
    MXmlItem root("Benchsettings");
    MXmlStore store(root, true);
    Plugin().PerformStoreAndUpdate(store, true, true);
    stream.Seek(0, MStream::FromStart);
    root.SaveMBX(stream, 0);
    return stream.GetSize();
}

long long SaveTreeOnly(MMemoryStream& stream)
{
    MXmlItem root("Benchsettings");
    static std::vector<MStringAndHashT<24>> keys = []
    {
        std::vector<MStringAndHashT<24>> k;
        for (int i = 0; i < Count; ++i)
            k.emplace_back(MStringT<60>(("#" + Name(i)).c_str()));
        return k;
    }();
    for (int i = 0; i < Count; ++i)
        root.SetAttribute(keys[static_cast<std::size_t>(i)],
                          MVariant(Plugin().owned[static_cast<std::size_t>(i)]->GetParameterEdited()));
    stream.Seek(0, MStream::FromStart);
    root.SaveMBX(stream, 0);
    return stream.GetSize();
}

void StateSave(benchmark::State& state)
{
    MMemoryStream stream;
    for (auto _ : state)
        benchmark::DoNotOptimize(SaveState(stream));
    double const ours = Seconds([&] { SaveState(stream); }, 5);
    double const theirs = Seconds([&] { SaveTreeOnly(stream); }, 5);
    state.counters["vs_xml"] = ours / theirs;
}
BENCHMARK(StateSave)->Unit(benchmark::kMillisecond);

void StateLoad(benchmark::State& state)
{
    MMemoryStream saved;
    SaveState(saved);
    auto loadState = [&]
    {
        saved.Seek(0, MStream::FromStart);
        MXmlItem root;
        root.LoadMBX(saved);
        MXmlStore store(root, false);
        Plugin().PerformStoreAndUpdate(store, true, true);
    };
    auto loadTree = [&]
    {
        saved.Seek(0, MStream::FromStart);
        MXmlItem root;
        root.LoadMBX(saved);
        double sum = 0.0;
        for (int i = 0; i < Count; ++i)
        {
            MStringAndHashT<24> const key(MStringT<60>(("#" + Plugin().names[static_cast<std::size_t>(i)]).c_str()));
            if (root.HasAttribute(key))
                sum += root.GetAttribute().GetDouble();
        }
        benchmark::DoNotOptimize(sum);
    };
    for (auto _ : state)
        loadState();
    double const ours = Seconds(loadState, 3);
    double const theirs = Seconds(loadTree, 3);
    state.counters["vs_xml"] = ours / theirs;
}
BENCHMARK(StateLoad)->Unit(benchmark::kMillisecond);

void SimilarityResolution(benchmark::State& state)
{
    BenchPlugin& plugin = Plugin();
    MStringT<60> const stale("Reverb Amount 3 Old");
    MStringT<60> const exact(plugin.names[1234].c_str());
    plugin.GetParameterByID(stale, nullptr); // builds the word cache once
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(plugin.GetParameterByID(stale, nullptr));
        plugin.GetShared().mappingLog.InitializeEmptyString();
    }
    double const ours = Seconds(
        [&]
        {
            plugin.GetParameterByID(stale, nullptr);
            plugin.GetShared().mappingLog.InitializeEmptyString();
        },
        20);
    double const theirs = Seconds([&] { benchmark::DoNotOptimize(plugin.GetParameterByID(exact, nullptr)); }, 2000);
    state.counters["vs_exact"] = ours / theirs;
}
BENCHMARK(SimilarityResolution)->Unit(benchmark::kMicrosecond);

} // namespace

} // namespace MAudioPluginStateBenchFile
