// The dynamic equalizer module ("DynamicsEq", the Basic automatic variant
// the grid makes) at 48 kHz stereo, blocks of 32, 128 and 1024 samples,
// through ProcessBasicPlugin in place: the globals' stages, the cut
// cascades and the block routine.
//
// DynamicEqModuleBands: 1, 4 and 7 dynamic peak bands. "vs_bare_cascade" is
// the time of the framework's cascade runner over the same number of
// sections with fixed coefficients on both channels, measured in the same
// run, divided by the module's time: what the detectors, the per-sample
// redesign and the module's stages cost.
//
// DynamicEqModulePatchCell: the cell of the default patch with its two
// links engaged as the patch means them: "Filter" on both cuts (HP 12 at
// 80 Hz, LP 12 at 12 kHz) and "Tilt" on bands 5 and 6 (static shelves of
// -3 and +3 dB), against the bare cascade of those sections;
// "vs_copy_at_defaults" the cell as loaded (transparent: no band filter,
// cuts off) against a plain copy of both channels.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "../audio/AudioBenchSupport.h"
#include "MPluginCreateParams.h"
#include "equalizer/MDynamicEqPlugin.h"
#include "equalizer/MEqualizerCutParameters.h"
#include "kernels/MFilterRunners.h"

// This file's helpers, apart from its neighbours' in a unity build.
namespace MDynamicEqModuleBenchFile
{

namespace
{
constexpr int Channels = 2;
using Type = MDynamicEqProcessorFilters::FilterType;

MPluginCreateParams& Params()
{
    static MPluginCreateParams params(nullptr, "Driftchamber", "Reverb");
    return params;
}

// The module set up for stereo at 48 kHz, its bands disabled.
class Module
{
public:
    explicit Module(int block) : plugin(static_cast<MDynamicEqPlugin&>(MAutoDynamicEqPluginBasicInterface(Params())))
    {
        if (MAudioPluginBase::AutomationCompatibilityMode == -1)
            MAudioPluginBase::AutomationCompatibilityMode = 0;
        plugin.InitializePlugin();
        plugin.sampleRate = 48000.0;
        plugin.dspChannels = Channels;
        plugin.processingChannels = Channels;
        plugin.maxBlockSize = block;
        plugin.SetupBasicPlugin();
        for (int i = 0; i < plugin.processor.GetBandPointCount(); ++i)
            plugin.processor.GetBandPoint(i).Enabled = false;
        for (int c = 0; c < 2 * plugin.channelSlots; ++c)
            storage.emplace_back(static_cast<size_t>(block));
        for (auto& channel : storage)
            in.push_back(channel.data());
        for (int c = 0; c < Channels; ++c)
            for (int i = 0; i < block; ++i)
                storage[c][i] = static_cast<float>(0.5 * std::sin(0.01 * i + c) + 0.1 * std::sin(0.7 * i));
        n = block;
    }
    ~Module()
    {
        plugin.DestroyPlugin();
        delete &plugin;
    }
    void Rebuild()
    {
        plugin.processor.TakeProcessingCopies();
        plugin.processor.Initialize();
    }
    void Process() { plugin.ProcessBasicPlugin(in.data(), in.data(), n); }

    // The sections the running list and cuts filter with, fixed, and a
    // runner over them on both channels.
    struct Bare
    {
        std::vector<MFilter> sections;
        std::vector<std::vector<MFilterState>> memories;
    };
    Bare Sections()
    {
        Bare bare;
        const MDynamicEqProcessor::FilterList& list = *plugin.processor.GetRunningList();
        const MEqualizerCore::CutFilters& cuts = list.cuts;
        if (cuts.highPassOn)
            for (int k = 0; k < cuts.highPass.count; ++k)
                bare.sections.push_back(cuts.highPass.sections[k]);
        if (cuts.lowPassOn)
            for (int k = 0; k < cuts.lowPass.count; ++k)
                bare.sections.push_back(cuts.lowPass.sections[k]);
        for (int i = 0; i < list.GetCount(); ++i)
        {
            const MFilterBank& bank = list.GetFilter(i).banks[0];
            for (int k = 0; k < bank.GetCount(); ++k)
                bare.sections.push_back(bank.filters[k]);
        }
        bare.memories.assign(Channels, std::vector<MFilterState>(bare.sections.size()));
        return bare;
    }
    void RunBare(Bare& bare)
    {
        const int count = static_cast<int>(bare.sections.size());
        for (int c = 0; c < Channels; ++c)
            MFilterMultiProcessSamplesPtr(bare.sections.data(), bare.memories[c].data(), count, in[c], in[c], n, 0);
    }

    MDynamicEqPlugin& plugin;
    std::vector<std::vector<float>> storage;
    std::vector<float*> in;
    int n = 0;
};

void DynamicEqModuleBands(benchmark::State& state)
{
    const int block = static_cast<int>(state.range(0));
    const int bands = static_cast<int>(state.range(1));
    Module m(block);
    for (int i = 0; i < bands; ++i)
    {
        MEqualizerBandPoint& b = m.plugin.processor.GetBandPoint(i);
        b.Enabled = true;
        b.type = Type::Peak;
        b.X = 1.7 + 2.4 * i / std::max(bands - 1, 1);
        b.Y = i % 2 ? 3.0 : -3.0;
        b.dynamics.depth = -6.0;
    }
    m.Rebuild();
    m.Process();
    Module::Bare bare = m.Sections();
    for (auto _ : state)
    {
        m.Process();
        benchmark::DoNotOptimize(m.storage[0][block - 1]);
    }
    const int repetitions = std::max(1, 65536 / block);
    AudioBench::ReportRatio(
        state, "vs_bare_cascade", [&] { m.Process(); }, [&] { m.RunBare(bare); }, repetitions);
    state.counters["sections"] = static_cast<double>(bare.sections.size());
}

void DynamicEqModulePatchCell(benchmark::State& state)
{
    const int block = static_cast<int>(state.range(0));
    const int repetitions = std::max(1, 65536 / block);
    {
        // As loaded: transparent.
        Module loaded(block);
        loaded.plugin.processor.GetBandPoint(3).Enabled = true; // the layout's flat middle band
        loaded.Rebuild();
        std::vector<std::vector<float>> copy(Channels, std::vector<float>(static_cast<size_t>(block)));
        AudioBench::ReportRatio(
            state, "vs_copy_at_defaults", [&] { loaded.Process(); },
            [&]
            {
                for (int c = 0; c < Channels; ++c)
                    std::memcpy(copy[c].data(), loaded.in[c], static_cast<size_t>(block) * sizeof(float));
            },
            repetitions);
    }
    Module m(block);
    MEqualizerCutParameters& cuts = *m.plugin.processor.GetCutParameters();
    cuts.highPassFrequency->value.SetValue(std::log10(80.0));
    cuts.highPassFrequency->InitializeByEdited();
    cuts.lowPassFrequency->value.SetValue(std::log10(12000.0));
    cuts.lowPassFrequency->InitializeByEdited();
    const double gains[] = {-3.0, 3.0};
    const int types[] = {Type::LowShelfHO, Type::HighShelfHO};
    for (int k = 0; k < 2; ++k)
    {
        MEqualizerBandPoint& b = m.plugin.processor.GetBandPoint(4 + k);
        b.Enabled = true;
        b.type = types[k];
        b.X = k == 0 ? 2.4 : 3.6;
        b.Y = gains[k];
    }
    m.Rebuild();
    m.Process();
    Module::Bare bare = m.Sections();
    for (auto _ : state)
    {
        m.Process();
        benchmark::DoNotOptimize(m.storage[0][block - 1]);
    }
    AudioBench::ReportRatio(
        state, "vs_bare_cascade", [&] { m.Process(); }, [&] { m.RunBare(bare); }, repetitions);
    state.counters["sections"] = static_cast<double>(bare.sections.size());
}
} // namespace

BENCHMARK(DynamicEqModuleBands)->ArgsProduct({{32, 128, 1024}, {1, 4, 7}});
BENCHMARK(DynamicEqModulePatchCell)->Arg(32)->Arg(128)->Arg(1024);

} // namespace MDynamicEqModuleBenchFile
