// The plug-in state of a 10000-parameter plug-in: a save (PerformStoreAndUpdate
// into a tree, then plain MBX into memory) and a load (MBX back into a tree,
// then PerformStoreAndUpdate), each against the same work done on the same
// tree with MXmlItem alone (attributes set or looked up one by one). The
// counter "vs_xml" is the state operation's time over the tree-only time,
// measured in the same run. The same save and load of a 2000-parameter
// plug-in (the size of a host project's state) against a memcpy of the
// state's bytes ("vs_memcpy", and "ms" the operation's own time). And the
// resolution of a stale identifier by word similarity over 10000 records,
// against an exact lookup ("vs_exact").

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstring>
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
constexpr int ProjectCount = 2000;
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

// A text holding its own copy of the bytes (a text made from bytes alone
// borrows them).
MStringT<60> Copied(std::string const& bytes)
{
    MStringT<60> text;
    text << bytes.c_str();
    return text;
}

// A plug-in with nothing but many stored parameters, each off its default.
class BenchPlugin : public MAudioPlugin
{
public:
    explicit BenchPlugin(int count = Count) : MAudioPlugin(Params())
    {
        multiParameterCount = 0;
        controllerCount = 0;
        // The parameters borrow the names' bytes: they must not move.
        names.reserve(static_cast<std::size_t>(count));
        for (int i = 0; i < count; ++i)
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

BenchPlugin& ProjectPlugin()
{
    static BenchPlugin plugin(ProjectCount);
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

long long SaveState(MMemoryStream& stream, BenchPlugin& plugin = Plugin())
{
    MXmlItem root("Benchsettings");
    MXmlStore store(root, true);
    plugin.PerformStoreAndUpdate(store, true, true);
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
        {
            std::string key = "#";
            key += Name(i);
            k.emplace_back(Copied(key));
        }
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
            MStringAndHashT<24> const key(Copied("#" + Plugin().names[static_cast<std::size_t>(i)]));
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

// The project-sized state saved and loaded as a host does with a blob,
// against copying the blob's bytes.
void ProjectStateAgainstMemcpy(benchmark::State& state, bool save)
{
    BenchPlugin& plugin = ProjectPlugin();
    MMemoryStream saved;
    long long const bytes = SaveState(saved, plugin);
    std::vector<char> blob(static_cast<std::size_t>(bytes));
    saved.Seek(0, MStream::FromStart);
    saved.Read(blob.data(), bytes);
    std::vector<char> copy(blob.size());
    auto operation = [&]
    {
        if (save)
        {
            SaveState(saved, plugin);
            return;
        }
        saved.Seek(0, MStream::FromStart);
        MXmlItem root;
        root.LoadMBX(saved);
        MXmlStore store(root, false);
        plugin.PerformStoreAndUpdate(store, true, true);
    };
    auto reference = [&]
    {
        std::memcpy(copy.data(), blob.data(), blob.size());
        benchmark::DoNotOptimize(copy.data());
        benchmark::ClobberMemory();
    };
    for (auto _ : state)
        operation();
    double const ours = Seconds(operation, 20);
    double const theirs = Seconds(reference, 2000);
    state.counters["ms"] = ours * 1e3;
    state.counters["bytes"] = static_cast<double>(bytes);
    state.counters["vs_memcpy"] = ours / theirs;
}

void ProjectStateSave(benchmark::State& state)
{
    ProjectStateAgainstMemcpy(state, true);
}
BENCHMARK(ProjectStateSave)->Unit(benchmark::kMillisecond);

void ProjectStateLoad(benchmark::State& state)
{
    ProjectStateAgainstMemcpy(state, false);
}
BENCHMARK(ProjectStateLoad)->Unit(benchmark::kMillisecond);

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
