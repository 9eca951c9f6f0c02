// The name-to-image registry's lookup of 200 registered names (hits in
// another letter case) against a std::unordered_map<std::string> keyed by
// the folded names, folding each probe the same way; the ratio is the
// reference's time over ours (above 1: ours is faster).
#include "bitmap/MBitmapRepository.h"

#include <benchmark/benchmark.h>

#include <string>
#include <unordered_map>
#include <vector>

#include "../audio/AudioBenchSupport.h"

// This file's helpers, apart from its neighbours' in a unity build.
namespace MBitmapRepositoryBenchFile
{

namespace
{
constexpr int Count = 200;

std::string Name(int i)
{
    return "KnobSkin" + std::to_string(i * 37 % 1000) + "Blue";
}

std::string Fold(std::string text)
{
    for (char& c : text)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c + 32);
    return text;
}

void GetAgainstUnorderedMap(benchmark::State& state)
{
    MBitmapRepository repository;
    std::unordered_map<std::string, MBitmapOnDemand*> reference;
    std::vector<MStringT<60>> probes;
    std::vector<std::string> texts;
    // A text made from 8-bit characters refers to them: they stay here.
    std::vector<std::string> names;
    for (int i = 0; i < Count; ++i)
        names.push_back(Name(i));
    texts.reserve(Count);
    for (int i = 0; i < Count; ++i)
    {
        auto* item = new MBitmapOnDemand;
        repository.Add(MStringT<60>(names[i].c_str()), item);
        reference[Fold(Name(i))] = item;
        std::string probe = Name(i);
        probe[0] = 'k';
        probe[4] = 's';
        texts.push_back(probe);
    }
    for (std::string const& text : texts)
        probes.emplace_back(text.c_str());
    auto const ours = [&]
    {
        for (MStringT<60> const& probe : probes)
            benchmark::DoNotOptimize(repository.Get(probe));
    };
    for (auto _ : state)
        ours();
    state.SetItemsProcessed(state.iterations() * Count);
    AudioBench::ReportRatio(
        state, "vs_unordered_map_folded", ours,
        [&]
        {
            for (std::string const& text : texts)
                benchmark::DoNotOptimize(reference.find(Fold(text)));
        },
        20);
}

BENCHMARK(GetAgainstUnorderedMap)->Unit(benchmark::kMicrosecond);
} // namespace

} // namespace MBitmapRepositoryBenchFile
