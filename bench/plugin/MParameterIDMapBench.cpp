#include "core/MParameterIDMap.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <string>
#include <unordered_map>
#include <vector>

// Lookups in a registry of 10000 records: the identifier map (bucket by the
// folded hash, binary search by strcmp) and the parameter map (by address),
// each against std::unordered_map over the same keys. The counter
// "ratio_to_std" is this map's time per lookup over the standard map's,
// measured in the same run.

namespace
{

constexpr int RecordCount = 10000;

std::vector<std::string> const& Identifiers()
{
    static std::vector<std::string> const ids = []
    {
        std::vector<std::string> made;
        for (int i = 0; i < RecordCount; ++i)
            made.push_back("Band " + std::to_string(i % 16 + 1) + " - Module " + std::to_string(i) + " - Gain");
        return made;
    }();
    return ids;
}

template <class F>
double NanosecondsPerLookup(F&& lookup)
{
    auto const start = std::chrono::steady_clock::now();
    long long sum = 0;
    int const rounds = 20;
    for (int r = 0; r < rounds; ++r)
        for (int i = 0; i < RecordCount; ++i)
            sum += lookup(i);
    benchmark::DoNotOptimize(sum);
    std::chrono::duration<double, std::nano> const took = std::chrono::steady_clock::now() - start;
    return took.count() / (double(rounds) * RecordCount);
}

void IdentifierLookup(benchmark::State& state)
{
    auto const& ids = Identifiers();
    MParameterIDMap map;
    map.Prepare(RecordCount);
    for (int i = 0; i < RecordCount; ++i)
        map.Add(ids[i].c_str(), i);
    std::unordered_map<std::string, int> reference;
    for (int i = 0; i < RecordCount; ++i)
        reference.emplace(ids[i], i);
    int k = 0;
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(map.Find(ids[k].c_str()));
        k = k + 1 == RecordCount ? 0 : k + 1;
    }
    double const ours = NanosecondsPerLookup([&](int i) { return *map.Find(ids[i].c_str()); });
    // The standard map is handed the text as the registry's callers hold it
    // (a zero-terminated identifier), so it builds its key for every lookup.
    double const theirs = NanosecondsPerLookup([&](int i) { return reference.find(ids[i].c_str())->second; });
    state.counters["ratio_to_std"] = ours / theirs;
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(IdentifierLookup);

void ParameterLookup(benchmark::State& state)
{
    std::vector<int> objects(RecordCount);
    MParameterAddressMap map;
    map.Prepare(RecordCount);
    for (int i = 0; i < RecordCount; ++i)
        map.Add(&objects[i], i);
    std::unordered_map<void const*, int> reference;
    for (int i = 0; i < RecordCount; ++i)
        reference.emplace(&objects[i], i);
    int k = 0;
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(map.Find(&objects[k]));
        k = k + 1 == RecordCount ? 0 : k + 1;
    }
    double const ours = NanosecondsPerLookup([&](int i) { return map.Find(&objects[i]); });
    double const theirs = NanosecondsPerLookup([&](int i) { return reference.find(&objects[i])->second; });
    state.counters["ratio_to_std"] = ours / theirs;
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(ParameterLookup);

} // namespace
