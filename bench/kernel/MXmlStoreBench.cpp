// Saving a state of n modules through the settings archive (one nested
// archive per module, found by name, with a few values each) against
// building the same tree with plain appends, which needs no lookup. The
// "ratio" of the two stays flat as n grows when the archive's lookups are
// constant time; "per_module_ns" is the archive's time per module.
#include "xml/MXmlStore.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <string>
#include <vector>

namespace
{
template <class Body>
double ElapsedSeconds(Body body)
{
    auto const start = std::chrono::steady_clock::now();
    body();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void XmlStoreSaveAgainstAppends(benchmark::State& state)
{
    int const modules = static_cast<int>(state.range(0));
    std::vector<MStringT<60>> names;
    for (int i = 0; i < modules; ++i)
        names.emplace_back(MStringT<60>(("Module" + std::to_string(i)).c_str()));
    double ours = 0, reference = 0;
    for (auto _ : state)
    {
        ours += ElapsedSeconds(
            [&]
            {
                MXmlItem root("State");
                MXmlStore store(root, true);
                for (int i = 0; i < modules; ++i)
                {
                    MXmlStore module(store, names[i]);
                    double mix = 0.25;
                    int on = i & 1;
                    module.Store("Mix", mix);
                    module.Store("On", on);
                }
                benchmark::DoNotOptimize(root.GetSubItemCount());
            });
        reference += ElapsedSeconds(
            [&]
            {
                MXmlItem root("State");
                for (int i = 0; i < modules; ++i)
                {
                    MXmlItem* module = root.AddSubItem(names[i]);
                    module->SetAttribute(MStringT<60>("Mix"), MVariant(0.25));
                    module->SetAttribute(MStringT<60>("On"), MVariant(i & 1));
                }
                benchmark::DoNotOptimize(root.GetSubItemCount());
            });
    }
    state.counters["per_module_ns"] = ours * 1e9 / modules / static_cast<double>(state.iterations());
    state.counters["ratio"] = ours / reference;
}
BENCHMARK(XmlStoreSaveAgainstAppends)->Arg(200)->Arg(3200)->Arg(12800)->Unit(benchmark::kMillisecond);
} // namespace
