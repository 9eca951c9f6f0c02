// The reverb module's block at 48 kHz stereo, blocks of 32, 128 and 1024
// samples, with its dynamics section (gate and compressor, 5 ms
// look-ahead) and both equalizer slots on (five dynamic bands each, slot 0
// at the input, slot 1 in mid/side on the reverb). The ratio
// "vs_sections_off" is the time of the same module with the section and
// both slots off, measured in the same run, divided by the time with them
// on: below 1 the sections cost that share of the module's block.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "../audio/AudioBenchSupport.h"
#include "MPluginCreateParams.h"
#include "reverb/MVastcavePlugin.h"

// This file's helpers, apart from its neighbours' in a unity build.
namespace MVastcaveSectionsBenchFile
{
namespace
{
constexpr double Rate = 48000;
constexpr int Channels = 2;

template <class P>
void Set(P& parameter, double value)
{
    parameter.value.SetValue(value);
    parameter.InitializeByEdited();
}

struct Module
{
    Module(int block, bool sections) : params(nullptr, "Vastcave", "Reverb"), plugin(params)
    {
        plugin.InitializePluginFeatures();
        plugin.sampleRate = Rate;
        plugin.interfaceSampleRate = Rate;
        plugin.dspChannels = Channels;
        plugin.processingChannels = Channels;
        plugin.maxBlockSize = block;
        plugin.SetupBasicPlugin();
        MVastcaveDynamicsData& d = plugin.dynamics;
        d.group.SetParameterEdited(sections ? 1.0 : 0.0);
        d.compressor.SetParameterEdited(1.0);
        Set(d.lookAhead, 0.005);
        for (int slot = 0; slot < 2; ++slot)
        {
            MVastcaveEQData& e = plugin.eq[slot];
            e.group.SetParameterEdited(sections ? 1.0 : 0.0);
            e.location.SetIndex(slot == 0 ? MVastcaveEQLocation::Input : MVastcaveEQLocation::Reverb);
            for (int i = 0; i < e.processor.GetBandPointCount(); ++i)
            {
                MEqualizerBandPoint& b = e.processor.GetBandPoint(i);
                b.Enabled = true;
                b.type = MDynamicEqProcessorFilters::FilterType::Peak;
                b.X = 2.0 + 0.4 * i;
                b.Y = i % 2 ? 3.0 : -3.0;
                b.dynamics.depth = -6.0;
            }
            e.processor.TakeProcessingCopies();
            e.processor.Initialize();
        }
        plugin.AnyChangeNotify();
        plugin.dynamics.TakeRecord();
    }
    MPluginCreateParams params;
    MVastcavePlugin plugin;
};

void ReverbSections(benchmark::State& state)
{
    int const block = static_cast<int>(state.range(0));
    // No configuration file of the user's is read for the benchmark.
    if (MAudioPluginBase::AutomationCompatibilityMode == -1)
    {
        MAudioPluginBase::AutomationCompatibilityMode = 0;
        MAudioPlugin::SurroundActivated = 0;
        MAudioPlugin::AmbisonicsActivated = 0;
    }
    auto on = std::make_unique<Module>(block, true);
    auto off = std::make_unique<Module>(block, false);
    std::vector<std::vector<float>> input(2 * Channels, std::vector<float>(block)), output(Channels, input[0]);
    for (int c = 0; c < Channels; ++c)
        for (int i = 0; i < block; ++i)
            input[c][i] = static_cast<float>(0.3 * std::sin(0.01 * i + c) + 0.1 * std::sin(0.37 * i));
    std::vector<float*> in, out;
    for (auto& v : input)
        in.push_back(v.data());
    for (auto& v : output)
        out.push_back(v.data());

    auto withSections = [&]
    {
        on->plugin.ProcessBasicPlugin(in.data(), out.data(), block);
    };
    auto withoutSections = [&]
    {
        off->plugin.ProcessBasicPlugin(in.data(), out.data(), block);
    };
    for (auto _ : state)
    {
        withSections();
        benchmark::DoNotOptimize(output[0][block - 1]);
    }
    int const repetitions = std::max(1, 65536 / block);
    state.counters["realtime_factor"] = block / Rate / AudioBench::BestSeconds(withSections, repetitions);
    AudioBench::ReportRatio(state, "vs_sections_off", withSections, withoutSections, repetitions);
}
} // namespace
} // namespace MVastcaveSectionsBenchFile

BENCHMARK(MVastcaveSectionsBenchFile::ReverbSections)->Arg(32)->Arg(128)->Arg(1024)->Unit(benchmark::kMicrosecond);
