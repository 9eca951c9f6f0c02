// MIDI learn on the audio path: one controller message through the plug-in's
// 32 controller links (all enabled, one matching, its target set directly)
// against decoding the same message through a plain MIDI processor in the
// same run; the counter "vs_decode" is the ratio of their times.

#include <benchmark/benchmark.h>

#include <chrono>

#include "MPluginCreateParams.h"
#include "core/MAudioPlugin.h"
#include "events/MRealTimeScope.h"
#include "midi/MMIDIProcessor.h"
#include "modulation/MController.h"
#include "parameters/MParameterDouble.h"
#include "values/MValuePercents.h"

// This file's helpers, apart from its neighbours' in a unity build.
namespace MControllerBenchFile
{

namespace
{

MPluginCreateParams& Params()
{
    static MPluginCreateParams params(nullptr, "Bench", "Benchmarks");
    return params;
}

class LearnBenchPlugin : public MAudioPlugin
{
public:
    LearnBenchPlugin() : MAudioPlugin(Params())
    {
        mix.SetD(this, "Mix", "Mix", "");
        AddParameter(mix, "");
        CreateControllers(32);
        controllersEnabled = 1;
        sampleRate = 48000.0;
        for (int i = 0; i < 32; ++i)
        {
            MController& link = *controllers[i];
            link.targetID = "Mix";
            link.UpdateParameterAssociation();
            link.enabled.SetParameterEdited(1.0);
            link.interpolated = 0;
            link.controller.SetIndex(i == 31 ? 74 : 80 + i % 40);
        }
    }
    void LoadUpdate() override {}
    void LoadUpdateGUI() override {}

    MParameterDoubleT<MValuePercents, double> mix;
};

template <class F>
double Seconds(F&& f, int rounds)
{
    auto const start = std::chrono::steady_clock::now();
    for (int i = 0; i < rounds; ++i)
        f(i);
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void ControllerThrough32Links(benchmark::State& state)
{
    LearnBenchPlugin plugin;
    MRealTimeScope realTime;
    auto through = [&](int i)
    {
        char message[4] = {static_cast<char>(0xB0), 74, static_cast<char>(i & 127), 0};
        benchmark::DoNotOptimize(plugin.ProcessMIDIEvent(0, message));
    };
    int i = 0;
    for (auto _ : state)
        through(i++);
    int const rounds = 200000;
    double const ours = Seconds(through, rounds);
    MMIDIProcessor decoder;
    double const decode = Seconds(
        [&](int k)
        {
            char message[4] = {static_cast<char>(0xB0), 74, static_cast<char>(k & 127), 0};
            benchmark::DoNotOptimize(decoder.ProcessMIDIEvent(0, message));
        },
        rounds);
    state.counters["vs_decode"] = decode > 0.0 ? ours / decode : 0.0;
}
BENCHMARK(ControllerThrough32Links);

} // namespace

} // namespace MControllerBenchFile
