// The multiband block path: six transparent bands split by the "Analog"
// crossover at 24 dB/oct, stereo at 48 kHz, blocks of 32, 128 and 1024
// samples, through the base's ProcessBasicPlugin, against running the same
// six band plug-ins directly on the input in the same run ("vs_bands": the
// base's time over the bands' time, so 1 + the cost of the split, gains,
// panorama and summation relative to the bands themselves).

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstring>
#include <vector>

#include "PointerRatioSupport.h"
#include "core/MAudioPluginInterface.h"
#include "midi/MMIDIState.h"
#include "multiband/MAudioPluginMB.h"

// This file's helpers, apart from its neighbours' in a unity build.
namespace MAudioPluginMBBenchFile
{

namespace
{
MPluginCreateParams& Params()
{
    static MPluginCreateParams params(nullptr, "BenchMultiband", "Benchmarks");
    return params;
}

// A transparent band: a copy of its input.
class CopyBand : public MAudioPlugin
{
public:
    explicit CopyBand(MPluginCreateParams& params) : MAudioPlugin(params) {}
    void ProcessBasicPlugin(float** in, float** out, int n) override
    {
        for (int c = 0; c < dspChannels; ++c)
            if (in[c] != nullptr && out[c] != nullptr && in[c] != out[c])
                std::memcpy(out[c], in[c], sizeof(float) * static_cast<std::size_t>(n));
    }
    void LoadUpdate() override {}
    void LoadUpdateGUI() override {}
};

class BenchMultiband : public MAudioPluginMB
{
public:
    BenchMultiband() : MAudioPluginMB(Params()) { CreateBandPlugins<CopyBand>(6, 0); }
    void LoadUpdate() override {}
    void LoadUpdateGUI() override {}
};

class NullAdapter : public MAudioPluginInterface
{
public:
    void StartAutomation(int) override {}
    void PerformAutomation(int, double) override {}
    void FinishAutomation(int) override {}
    void GenerateMIDIEvent(int, char*) override {}
};

using PointerRatioSupport::Seconds;

void MultibandAnalogSixBands(benchmark::State& state)
{
    int const n = static_cast<int>(state.range(0));
    NullAdapter adapter;
    auto* plugin = new BenchMultiband();
    plugin->disableOnSilence = 0;
    adapter.SetPlugin(*plugin, MStringT<60>("VST3"));
    adapter.InterfaceInitialized();
    adapter.SetSampleRate(48000.0);
    adapter.SetChannels(2, 2);
    adapter.SetMaxBlockSize(n);
    adapter.Setup(false);
    plugin->CreateDefaultBands(6, 0);
    plugin->crossoverType.SetIndex(MAudioPluginMB::MCrossoverType::Analog);
    plugin->crossoverAnalogMode.SetIndex(MCrossoverGeneralizedType::Order24);
    plugin->Setup();

    int const s = plugin->channelSlots;
    std::vector<std::vector<float>> x(2, std::vector<float>(static_cast<std::size_t>(n)));
    std::vector<std::vector<float>> y(2, std::vector<float>(static_cast<std::size_t>(n)));
    for (int i = 0; i < n; ++i)
    {
        x[0][static_cast<std::size_t>(i)] = std::sin(0.01f * i);
        x[1][static_cast<std::size_t>(i)] = std::cos(0.013f * i);
    }
    std::vector<float*> in(static_cast<std::size_t>(std::max(s, 2) * 2), nullptr);
    std::vector<float*> out(static_cast<std::size_t>(std::max(s, 2) * 2), nullptr);
    for (int c = 0; c < 2; ++c)
    {
        in[static_cast<std::size_t>(c)] = x[static_cast<std::size_t>(c)].data();
        out[static_cast<std::size_t>(c)] = y[static_cast<std::size_t>(c)].data();
    }
    auto ours = [&]
    {
        plugin->ProcessBasicPlugin(in.data(), out.data(), n);
        benchmark::DoNotOptimize(y[0].data());
    };
    MMIDIState const transport;
    auto theirs = [&]
    {
        for (int b = 0; b < 6; ++b)
            plugin->GetBandPlugin(b).Full_Process(in.data(), out.data(), n, transport);
        benchmark::DoNotOptimize(y[0].data());
    };
    for (auto _ : state)
        ours();
    int const rounds = std::max(1, 2000000 / (n * 6));
    double const a = Seconds(ours, rounds);
    double const b = Seconds(theirs, rounds);
    state.counters["vs_bands"] = a / b;
}
BENCHMARK(MultibandAnalogSixBands)->Arg(32)->Arg(128)->Arg(1024);
} // namespace

} // namespace MAudioPluginMBBenchFile
