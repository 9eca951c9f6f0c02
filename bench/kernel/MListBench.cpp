// The list, its merge sort and the hash maps against std::vector,
// std::stable_sort and std::unordered_map.
#include "containers/MHashMap.h"
#include "containers/MList.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <random>
#include <string>
#include <unordered_map>
#include <vector>

namespace
{
// Two integers and two doubles, normally 24 bytes, so sorting moves more than a bare key. The
// sequence holds the creation order, which a stable sort keeps among equal keys.
struct Record
{
    int key;
    int sequence;
    double payload[2];
};

struct RecordByKey
{
    // Compares instead of subtracting, which could overflow for distant keys. Equal keys give 0
    // whatever their sequence, so their order is left to the sort.
    int Compare(const Record& a, const Record& b) const { return a.key < b.key ? -1 : (a.key > b.key ? 1 : 0); }
};

std::vector<Record> Records(int n)
{
    // The standard fixes this generator's output for a given seed, so every benchmark asking for
    // the same count gets the same records.
    std::mt19937 random(42);
    std::vector<Record> out(n);
    // Keys lie in 0 to 999, so any count above 1000 must contain duplicates; 100000 records
    // average 100 per key.
    for (int i = 0; i < n; ++i)
        out[i] = Record{static_cast<int>(random() % 1000), i, {0, 0}};
    return out;
}

void ListAppend(benchmark::State& state)
{
    const int n = static_cast<int>(state.range(0));
    for (auto _ : state)
    {
        // Created inside the loop, so growth from empty and the final release are part of the
        // time, as they are for the vector below.
        MStaticList<int, 0> list;
        for (int i = 0; i < n; ++i)
            list.Add(i);
        benchmark::DoNotOptimize(list.GetData());
    }
    state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(ListAppend)->Arg(16)->Arg(1024)->Arg(65536);

void VectorAppend(benchmark::State& state)
{
    const int n = static_cast<int>(state.range(0));
    for (auto _ : state)
    {
        std::vector<int> list;
        for (int i = 0; i < n; ++i)
            list.push_back(i);
        benchmark::DoNotOptimize(list.data());
    }
    state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(VectorAppend)->Arg(16)->Arg(1024)->Arg(65536);

void ListAppendInline(benchmark::State& state)
{
    for (auto _ : state)
    {
        // The second template argument equals the number of elements added, where the other lists
        // here use 0. Adding a seventeenth would measure a different case.
        MStaticList<int, 16> list;
        for (int i = 0; i < 16; ++i)
            list.Add(i);
        benchmark::DoNotOptimize(list.GetData());
    }
}
BENCHMARK(ListAppendInline);

void ListAppendStrings(benchmark::State& state)
{
    const int n = static_cast<int>(state.range(0));
    const MStringT<60> text("a short text");
    for (auto _ : state)
    {
        MStaticListC<MStringT<60>, 0> list;
        for (int i = 0; i < n; ++i)
            list.Add(text);
        benchmark::DoNotOptimize(list.GetData());
    }
    state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(ListAppendStrings)->Arg(1024);

void VectorAppendStrings(benchmark::State& state)
{
    const int n = static_cast<int>(state.range(0));
    const MStringT<60> text("a short text");
    for (auto _ : state)
    {
        // Holds the same string type as the list above, so the cost of copying an element is
        // common to both and the difference comes from the containers.
        std::vector<MStringT<60>> list;
        for (int i = 0; i < n; ++i)
            list.push_back(text);
        benchmark::DoNotOptimize(list.data());
    }
    state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(VectorAppendStrings)->Arg(1024);

void ListMergeSort(benchmark::State& state)
{
    const auto source = Records(static_cast<int>(state.range(0)));
    for (auto _ : state)
    {
        // The list is refilled outside the timing because the last pass left its data sorted.
        // Pausing has a cost of its own, which weighs most on the 64-record run; the reference
        // pauses in the same way.
        state.PauseTiming();
        MStaticList<Record, 0> list;
        for (const Record& r : source)
            list.Add(r);
        state.ResumeTiming();
        list.MergeSort(RecordByKey());
        benchmark::DoNotOptimize(list.GetData());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(ListMergeSort)->Arg(64)->Arg(4096)->Arg(100000);

void StdStableSort(benchmark::State& state)
{
    const auto source = Records(static_cast<int>(state.range(0)));
    for (auto _ : state)
    {
        state.PauseTiming();
        std::vector<Record> list = source;
        state.ResumeTiming();
        // The standard sort wants a less-than predicate, where MergeSort takes the three-way
        // comparer. Both order by key alone.
        std::stable_sort(list.begin(), list.end(), [](const Record& a, const Record& b) { return a.key < b.key; });
        benchmark::DoNotOptimize(list.data());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(StdStableSort)->Arg(64)->Arg(4096)->Arg(100000);

void ListInsertSorted(benchmark::State& state)
{
    const auto source = Records(static_cast<int>(state.range(0)));
    for (auto _ : state)
    {
        MStaticList<int, 0> list;
        for (const Record& r : source)
            list.InsertSorted(r.key);
        benchmark::DoNotOptimize(list.GetData());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(ListInsertSorted)->Arg(1024);

void VectorInsertSorted(benchmark::State& state)
{
    const auto source = Records(static_cast<int>(state.range(0)));
    for (auto _ : state)
    {
        std::vector<int> list;
        // The upper bound puts an equal key after those already present. Each insertion also
        // shifts the tail, so the total work grows with the square of the count.
        for (const Record& r : source)
            list.insert(std::upper_bound(list.begin(), list.end(), r.key), r.key);
        benchmark::DoNotOptimize(list.data());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(VectorInsertSorted)->Arg(1024);

// Ours against std::vector in the same run, rounds of each alternating so
// that the machine's load weighs on both alike: "ratio" is our time over
// the reference's (the target is within 1.2).
template <class Ours, class Reference>
void RatioAgainst(benchmark::State& state, Ours ours, Reference reference)
{
    using Clock = std::chrono::steady_clock;
    // Sums over all iterations, so the ratio is that of the totals and not a mean of ratios: ours
    // at 3 and 2 ms against 2 and 2 ms gives 5 / 4 = 1.25.
    double oursSeconds = 0, referenceSeconds = 0;
    for (auto _ : state)
    {
        auto const start = Clock::now();
        ours();
        // One reading ends our round and starts the reference's, so nothing between the two goes
        // uncounted.
        auto const middle = Clock::now();
        reference();
        oursSeconds += std::chrono::duration<double>(middle - start).count();
        referenceSeconds += std::chrono::duration<double>(Clock::now() - middle).count();
    }
    state.counters["ratio"] = referenceSeconds > 0 ? oursSeconds / referenceSeconds : 0;
}

void ListAppendAgainstVector(benchmark::State& state)
{
    const int n = static_cast<int>(state.range(0));
    // Appending 4 elements can take less time than reading the clock, so each timed round builds
    // 64 lists. As a constant expression it needs no capture in the lambdas.
    constexpr int Rounds = 64;
    RatioAgainst(
        state,
        [n]
        {
            for (int r = 0; r < Rounds; ++r)
            {
                MStaticList<int, 0> list;
                for (int i = 0; i < n; ++i)
                    list.Add(i);
                benchmark::DoNotOptimize(list.GetData());
            }
        },
        [n]
        {
            for (int r = 0; r < Rounds; ++r)
            {
                std::vector<int> list;
                for (int i = 0; i < n; ++i)
                    list.push_back(i);
                benchmark::DoNotOptimize(list.data());
            }
        });
}
BENCHMARK(ListAppendAgainstVector)->Arg(4)->Arg(16)->Arg(64);

void ListInsertSortedAgainstVector(benchmark::State& state)
{
    // Built once and captured by reference, so both sides insert the same keys in the same order.
    const auto source = Records(static_cast<int>(state.range(0)));
    RatioAgainst(
        state,
        [&]
        {
            MStaticList<int, 0> list;
            for (const Record& r : source)
                list.InsertSorted(r.key);
            benchmark::DoNotOptimize(list.GetData());
        },
        [&]
        {
            std::vector<int> list;
            for (const Record& r : source)
                list.insert(std::upper_bound(list.begin(), list.end(), r.key), r.key);
            benchmark::DoNotOptimize(list.data());
        });
}
BENCHMARK(ListInsertSortedAgainstVector)->Arg(64)->Arg(1024);

std::vector<MStringT<60>> Keys(int n)
{
    std::vector<MStringT<60>> keys;
    for (int i = 0; i < n; ++i)
    {
        // All keys share a nine-character prefix, so comparing two of them has to go past it to
        // find a difference.
        MStringT<60> key("Parameter");
        key << MStringT<60>(i);
        keys.push_back(key);
    }
    return keys;
}

void HashMapTextLookup(benchmark::State& state)
{
    const auto keys = Keys(static_cast<int>(state.range(0)));
    MHashMapStringT<int, MItemType::Value> map;
    // Given the final count up front, and filled before the loop, so only lookups are timed. Every
    // key asked for is present; misses are not measured.
    map.Initialize(static_cast<int>(keys.size()));
    for (int i = 0; i < static_cast<int>(keys.size()); ++i)
        map.Add(keys[i], i);
    std::size_t at = 0;
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(map.Get(keys[at]));
        // Wraps by comparison, which keeps a division out of the timed path. With 32 keys the
        // index runs from 0 to 31 and returns to 0.
        at = at + 1 == keys.size() ? 0 : at + 1;
    }
}
BENCHMARK(HashMapTextLookup)->Arg(32)->Arg(1024);

// The standard map needs this hash to agree with FoldedEqual: texts that compare equal must hash
// alike, or find would look in the wrong bucket.
struct FoldedHash
{
    std::size_t operator()(const MStringT<60>& text) const noexcept { return MTextHash(text); }
};
struct FoldedEqual
{
    bool operator()(const MStringT<60>& a, const MStringT<60>& b) const noexcept { return a == b; }
};

void UnorderedMapTextLookup(benchmark::State& state)
{
    const auto keys = Keys(static_cast<int>(state.range(0)));
    std::unordered_map<MStringT<60>, int, FoldedHash, FoldedEqual> map;
    for (int i = 0; i < static_cast<int>(keys.size()); ++i)
        map.emplace(keys[i], i);
    std::size_t at = 0;
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(map.find(keys[at]));
        at = at + 1 == keys.size() ? 0 : at + 1;
    }
}
BENCHMARK(UnorderedMapTextLookup)->Arg(32)->Arg(1024);

void HashMapNumberLookup(benchmark::State& state)
{
    const int n = static_cast<int>(state.range(0));
    MHashMapT<int, MItemType::Value, int, MItemType::Value> map;
    map.Initialize(n);
    // Keys are multiples of 7, for 1024 entries 0 to 7161, so they are not a dense range and
    // differ from the stored values except at 0.
    for (int i = 0; i < n; ++i)
        map.Add(i * 7, i);
    int at = 0;
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(map.Get(at * 7));
        at = at + 1 == n ? 0 : at + 1;
    }
}
BENCHMARK(HashMapNumberLookup)->Arg(1024);

void UnorderedMapNumberLookup(benchmark::State& state)
{
    const int n = static_cast<int>(state.range(0));
    std::unordered_map<int, int> map;
    // The same keys and values as in the map above, inserted before the loop, so any rehashing
    // stays out of the lookup time.
    for (int i = 0; i < n; ++i)
        map.emplace(i * 7, i);
    int at = 0;
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(map.find(at * 7));
        at = at + 1 == n ? 0 : at + 1;
    }
}
BENCHMARK(UnorderedMapNumberLookup)->Arg(1024);

void HashMapTextAdd(benchmark::State& state)
{
    const auto keys = Keys(static_cast<int>(state.range(0)));
    for (auto _ : state)
    {
        // Not given the count in advance, unlike in the lookup benchmarks, so any growth while
        // adding is timed together with creating and destroying the map.
        MHashMapStringT<int, MItemType::Value> map;
        for (int i = 0; i < static_cast<int>(keys.size()); ++i)
            map.Add(keys[i], i);
        benchmark::DoNotOptimize(map.GetCount());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(HashMapTextAdd)->Arg(1024);

void UnorderedMapTextAdd(benchmark::State& state)
{
    const auto keys = Keys(static_cast<int>(state.range(0)));
    for (auto _ : state)
    {
        // No reserve call, to match the map above, so the rehashes on the way to 1024 entries
        // count towards the time.
        std::unordered_map<MStringT<60>, int, FoldedHash, FoldedEqual> map;
        for (int i = 0; i < static_cast<int>(keys.size()); ++i)
            map.emplace(keys[i], i);
        benchmark::DoNotOptimize(map.size());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(UnorderedMapTextAdd)->Arg(1024);
} // namespace
