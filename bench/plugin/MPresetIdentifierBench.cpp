// The flat preset list and identifier lookups over a database of 10000
// presets in 300 folders (30 top folders of 10 sub-folders each, names in
// shuffled order so that every level sorts), each against a walk of the
// whole document with MXmlItem::IteratorRecursive that counts the same
// "preset" elements ("vs_walk"), measured in the same run:
// - GetPresetList of the whole database, the randomizer folders skipped;
// - GetPresetIndexByID of 100 identifiers spread over the list, per lookup
//   (folder steps by name, then the position found by identity).

#include <benchmark/benchmark.h>

#include <chrono>
#include <string>
#include <vector>

#include "presets/MPresetManager.h"
#include "xml/MXmlItem.h"

// This file's helpers, apart from its neighbours' in a unity build.
namespace MPresetIdentifierBenchFile
{

namespace
{

constexpr int TopFolders = 30;
constexpr int SubFolders = 10;
constexpr int Presets = 10000;

MXmlItem& Database()
{
    static MXmlItem* const root = []
    {
        auto* document = new MXmlItem(MStringT<60>("benchpresets"));
        int const folders = TopFolders * SubFolders;
        std::vector<MXmlItem*> leaves;
        for (int t = 0; t < TopFolders; ++t)
        {
            MXmlItem* top = document->AddSubItem(MStringT<60>("Directory"));
            // Shuffled names: 7 is prime to 30 and 10.
            top->SetAttribute(MStringT<60>("Name"),
                              MVariant(MStringT<60>(("Top " + std::to_string(t * 7 % TopFolders)).c_str())));
            for (int s = 0; s < SubFolders; ++s)
            {
                MXmlItem* sub = top->AddSubItem(MStringT<60>("Directory"));
                sub->SetAttribute(MStringT<60>("Name"),
                                  MVariant(MStringT<60>(("Sub " + std::to_string(s * 7 % SubFolders)).c_str())));
                leaves.push_back(sub);
            }
        }
        for (int i = 0; i < Presets; ++i)
        {
            MXmlItem* preset = leaves[static_cast<size_t>(i % folders)]->AddSubItem(MStringT<60>("preset"));
            preset->SetAttribute(MStringT<60>("name"), MVariant(MStringT<60>(("Preset " + std::to_string(i)).c_str())));
            preset->SetAttribute(MStringT<60>("compressed"), MVariant("1"));
        }
        return document;
    }();
    return *root;
}

int Walk()
{
    static MStringT<60> const preset("preset");
    int count = 0;
    MXmlItem::IteratorRecursive it;
    it.Reset(Database());
    while (++it)
        count += it->GetName() == preset;
    return count;
}

template <class F>
double Seconds(F&& f, int rounds)
{
    auto const start = std::chrono::steady_clock::now();
    for (int i = 0; i < rounds; ++i)
        f();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() / rounds;
}

void GetPresetList(benchmark::State& state)
{
    auto list = [&]
    {
        MPointerList<MXmlItem, 0> presets;
        MPresetManager::GetPresetList(Database(), presets, 1);
        benchmark::DoNotOptimize(presets.GetCount());
    };
    for (auto _ : state)
        list();
    double const ours = Seconds(list, 50);
    double const theirs = Seconds([] { benchmark::DoNotOptimize(Walk()); }, 50);
    state.counters["vs_walk"] = ours / theirs;
}
BENCHMARK(GetPresetList)->Unit(benchmark::kMillisecond);

void GetPresetIndexByID(benchmark::State& state)
{
    MPointerList<MXmlItem, 0> presets;
    MPresetManager::GetPresetList(Database(), presets, 1);
    if (presets.GetCount() != Walk())
        state.SkipWithError("the list misses presets");
    std::vector<MStringT<60>> ids;
    for (int i = 0; i < presets.GetCount(); i += presets.GetCount() / 100)
        ids.push_back(MPresetManager::GetPresetID(*presets[i], presets));
    auto lookups = [&]
    {
        for (MStringT<60> const& id : ids)
            benchmark::DoNotOptimize(MPresetManager::GetPresetIndexByID(Database(), presets, id));
    };
    for (auto _ : state)
        lookups();
    double const ours = Seconds(lookups, 20) / static_cast<double>(ids.size());
    double const theirs = Seconds([] { benchmark::DoNotOptimize(Walk()); }, 20);
    state.counters["vs_walk"] = ours / theirs;
}
BENCHMARK(GetPresetIndexByID)->Unit(benchmark::kMillisecond);

} // namespace

} // namespace MPresetIdentifierBenchFile
