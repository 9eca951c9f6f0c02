// The two reads of the window system's options that every block makes (may
// the plug-in sleep on silence, silence while the processing lock is busy),
// as the plug-in core makes them: one load of the options' slot for the
// block, then a call through the interface for each. Measured against the
// function pointers the core called before (a load of a global pointer and
// an indirect call for each read) in the same run, with the same bodies
// behind both. The counter "vs_pointer" is the options' time over the
// pointers'.

#include <benchmark/benchmark.h>

#include "MPluginServices.h"
#include "PointerRatioSupport.h"

// This file's helpers, apart from its neighbours' in a unity build.
namespace MWindowSystemOptionsBenchFile
{

namespace
{

// The switches, as the window system stores them.
bool DisableOnSilence = true;
bool BusySilence = false;

[[gnu::noinline]] bool ReadDisableOnSilence()
{
    return DisableOnSilence;
}
[[gnu::noinline]] bool ReadBusySilence()
{
    return BusySilence;
}

// The entries as they were: global function pointers set at start.
bool (*PointerDisableOnSilence)() = nullptr;
bool (*PointerSilenceWhenBusy)() = nullptr;

class Options final : public MPluginWindowSystemOptions
{
public:
    bool PluginDisableOnSilence() override { return ReadDisableOnSilence(); }
    bool SilenceWhenBusy() override { return ReadBusySilence(); }
};

// One block's reads: whether it may sleep and whether a busy block is
// silent.
[[gnu::noinline]] int BlockThroughOptions()
{
    MPluginWindowSystemOptions* const options = MPluginWindowSystemOptions::Installed.Get();
    bool const sleep = options == nullptr || options->PluginDisableOnSilence();
    bool const silence = options != nullptr && options->SilenceWhenBusy();
    return int(sleep) + 2 * int(silence);
}

[[gnu::noinline]] int BlockThroughPointers()
{
    bool const sleep = PointerDisableOnSilence == nullptr || PointerDisableOnSilence();
    bool const silence = PointerSilenceWhenBusy != nullptr && PointerSilenceWhenBusy();
    return int(sleep) + 2 * int(silence);
}

void WindowSystemOptionsPerBlock(benchmark::State& state)
{
    Options options;
    MScopedService const installed(MPluginWindowSystemOptions::Installed,
                                   static_cast<MPluginWindowSystemOptions&>(options));
    PointerDisableOnSilence = &ReadDisableOnSilence;
    PointerSilenceWhenBusy = &ReadBusySilence;
    auto ours = []
    {
        benchmark::DoNotOptimize(BlockThroughOptions());
    };
    auto theirs = []
    {
        benchmark::DoNotOptimize(BlockThroughPointers());
    };
    for (auto _ : state)
        ours();
    state.counters["vs_pointer"] = PointerRatioSupport::OursOverTheirs(ours, theirs, 2000000);
    PointerDisableOnSilence = nullptr;
    PointerSilenceWhenBusy = nullptr;
}
BENCHMARK(WindowSystemOptionsPerBlock);

} // namespace

} // namespace MWindowSystemOptionsBenchFile
