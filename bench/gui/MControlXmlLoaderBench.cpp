// Lookup of every name of the GUI definition registry's table: the 47
// element names as the child walk looks them up (GetCreator on each child
// element) and the 30 value type names as value elements name them. The
// ratio "vs_unordered_map" is the time of std::unordered_map lookups of the
// same 77 names (exact texts, as a plain map needs them) over the
// registry's time (above 1: the registry is faster); the registry also
// folds case and ignores accents in its comparison.
#include "definitions/MControlXmlLoader.h"

#include "core/MControl.h"
#include "values/MValueNumber.h"
#include "xml/MXmlItem.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "../audio/AudioBenchSupport.h"

namespace MControlXmlLoaderBench
{
// A value class for the value table; never built here.
class BenchValue : public MValueNumber<int, int, 1, 0>
{
public:
    BenchValue() : MValueNumber<int, int, 1, 0>(Storage(0), 0, 1) {}
};

struct Names
{
    Names() : loader(MControlXmlLoader::EmptyTag())
    {
        for (MControlXmlLoader::Registration const& row : MControlXmlLoader::Table)
        {
            MStringT<60> const name(row.Name);
            if (row.What == MControlXmlLoader::Kind::Value)
            {
                loader.RegisterValue<BenchValue>(name);
                types.push_back(name);
            }
            else
            {
                loader.RegisterControl<MControl>(name);
                elements.push_back(std::make_unique<MXmlItem>(name));
            }
            map.emplace(row.Name, &row);
            texts.emplace_back(row.Name);
        }
    }

    // Ours: the number of names found (77).
    int Registry() const
    {
        int found = 0;
        for (auto const& element : elements)
            found += loader.GetCreator(*element) != nullptr;
        for (auto const& type : types)
            found += loader.FindValueCreator(type) != nullptr;
        return found;
    }

    int Map() const
    {
        int found = 0;
        for (std::string const& text : texts)
            found += map.find(text) != map.end();
        return found;
    }

    MControlXmlLoader loader;
    std::vector<std::unique_ptr<MXmlItem>> elements;
    std::vector<MStringT<60>> types;
    std::unordered_map<std::string, MControlXmlLoader::Registration const*> map;
    std::vector<std::string> texts;
};

void LookupOfTheSeventySevenNames(benchmark::State& state)
{
    Names names;
    if (names.Registry() != MControlXmlLoader::TableSize || names.Map() != MControlXmlLoader::TableSize)
    {
        state.SkipWithError("not every name was found");
        return;
    }
    auto const ours = [&]
    {
        benchmark::DoNotOptimize(names.Registry());
    };
    for (auto _ : state)
        ours();
    state.SetItemsProcessed(state.iterations() * MControlXmlLoader::TableSize);
    AudioBench::ReportRatio(
        state, "vs_unordered_map", ours, [&] { benchmark::DoNotOptimize(names.Map()); }, 2000);
}

BENCHMARK(LookupOfTheSeventySevenNames)->Unit(benchmark::kMicrosecond);
} // namespace MControlXmlLoaderBench
