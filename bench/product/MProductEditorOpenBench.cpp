// Opening the product's editor: the shipped definition on the shipped skin
// at 1024 x 384, created and painted in full once (what a host waits for
// between attached and the first full picture), against painting the same
// picture once more with the editor already open. Counters:
//   vs_one_paint    one paint / one opening of an instance that has been
//                   opened before (1 would mean opening costs no more than
//                   the paint itself)
//   first_open_ms   the first opening in the process (nothing decoded yet)
//   reopen_ms       an opening of the same instance after it was closed
// Goals beside the ratio: a first opening within 150 ms, a second within 50.
#include <benchmark/benchmark.h>

#include <chrono>

#include "MPluginCreateParams.h"
#include "custom/MCustomPlugin.h"
#include "support/gui/MControlTestRig.h"
#include "threads/MLock.h"

#include "../audio/AudioBenchSupport.h"

namespace MProductEditorOpenBenchFile
{
namespace
{
constexpr int Width = 1024;
constexpr int Height = 384;

double Milliseconds(std::chrono::steady_clock::time_point from)
{
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - from).count();
}

void ProductEditorOpenAgainstOnePaint(benchmark::State& state)
{
    static MLock eventLock;
    MEventSynchronizer::AttachEventLock(&eventLock);
    {
        MControlTestRig rig(MVector2DT<int>(Width, Height));
        static MPluginCreateParams params(nullptr, "BenchPlugin", "Bench");
        MCustomPlugin plugin{params};
        plugin.InitializePlugin();
        rig.Initialize();
        MControl* editor = nullptr;
        auto const open = [&]
        {
            editor = plugin.CreatePluginWindowObject(*rig.Window, MStringT<60>("Editor"));
            editor->Size = {Width, Height};
            rig.Window->InitializeAllControls();
            rig.Paint();
            benchmark::ClobberMemory();
        };
        auto const close = [&]
        {
            delete editor;
            editor = nullptr;
        };
        // The process's first opening: the only one that finds nothing kept.
        static double firstOpen = -1.0;
        if (firstOpen < 0.0)
        {
            auto const start = std::chrono::steady_clock::now();
            open();
            firstOpen = Milliseconds(start);
            close();
        }
        for (auto _ : state)
        {
            open();
            state.PauseTiming();
            close();
            state.ResumeTiming();
        }
        auto const start = std::chrono::steady_clock::now();
        open();
        double const reopen = Milliseconds(start);
        AudioBench::ReportRatio(
            state, "vs_one_paint",
            [&]
            {
                close();
                open();
            },
            [&]
            {
                rig.Paint();
                benchmark::ClobberMemory();
            },
            3);
        close();
        state.counters["first_open_ms"] = firstOpen;
        state.counters["reopen_ms"] = reopen;
        state.counters["goal_first_ms"] = 150.0;
        state.counters["goal_reopen_ms"] = 50.0;
        plugin.DestroyPlugin();
    }
    MEventSynchronizer::AttachEventLock(nullptr);
}
} // namespace
} // namespace MProductEditorOpenBenchFile

BENCHMARK(MProductEditorOpenBenchFile::ProductEditorOpenAgainstOnePaint)->Unit(benchmark::kMillisecond);
