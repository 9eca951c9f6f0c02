// One LFO sub-block (32 samples at 48 kHz, 8 targets, "Random" mode with
// its smooth curve) against the reference a caller would write without it:
// a scalar loop of std::sin over the 32 samples and 8 direct edited-then-
// processing writes of the last value. The counter "vs_sin_loop" is the
// reference's time over the LFO's (above 1: the LFO is faster).
//
// EightLFOsInTheBlock: a module whose DSP does nothing, run by the block
// pipeline through the host interface in blocks of 32 samples, with 8 LFOs
// each driving 8 of its parameters, against the same module without LFOs in
// the same run; "vs_null_block" is how many times longer its block took.
//
// FollowerSubBlock: one LFO in "Envelope" mode over 32 samples of two
// channels (band-pass off, the follower's default times, the logarithmic
// law) against a scalar loop that only forms the per-sample sum of the
// channels' squares; "vs_sum_of_squares" is how many times longer the LFO
// took.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "MPluginCreateParams.h"
#include "core/MAudioPluginInterface.h"
#include "modulators/MLFODynamics.h"
#include "modulation/MParameterAccess.h"
#include "modulators/MLFO.h"
#include "parameters/MParameterDouble.h"
#include "values/MValuePercents.h"
#include "../audio/AudioBenchSupport.h"

// This file's helpers, apart from its neighbours' in a unity build.
namespace MLFOBenchFile
{

namespace
{

constexpr int Block = 32;
constexpr int Targets = 8;

MPluginCreateParams& Params()
{
    static MPluginCreateParams params(nullptr, "LFOBench", "Bench");
    return params;
}

class BenchPlugin : public MAudioPlugin
{
public:
    BenchPlugin() : MAudioPlugin(Params())
    {
        sampleRate = 48000.0;
        ids.reserve(Targets);
        for (int i = 0; i < Targets; ++i)
        {
            ids.push_back("T" + std::to_string(i));
            auto p = std::make_unique<MParameterDoubleT<MValuePercents, double>>();
            p->value.SetMinimum(0.0);
            p->value.SetMaximum(1.0);
            p->value.OnRangeChanged();
            p->SetD(this, MStringT<4>(ids.back().c_str()), MStringT<4>(ids.back().c_str()), MStringT<4>());
            AddParameter(*p, MStringT<60>());
            parameters.push_back(std::move(p));
        }
        CreateLFOs(1);
        MLFO& lfo = *lfos[0];
        for (int i = 0; i < Targets; ++i)
        {
            auto* link = new MLFOParameter(this);
            link->targetID = MStringT<60>(ids[i].c_str());
            link->UpdateParameterAssociation();
            link->fullRange = 0;
            lfo.Add(link);
        }
        lfo.mode = MLFOMode::Random;
        lfo.Initialize();
        lfo.enabled.SetParameterEdited(1.0);
    }
    void LoadUpdate() override {}
    void LoadUpdateGUI() override {}

    std::vector<std::string> ids;
    std::vector<std::unique_ptr<MParameterDoubleT<MValuePercents, double>>> parameters;
};

void BM_LFOSubBlock(benchmark::State& state)
{
    BenchPlugin plugin;
    MAudioPlugin::MLFO& lfo = *plugin.lfos[0];
    for (auto _ : state)
        lfo.Process(nullptr, Block, 1);
    double phase = 0.0;
    double const step = 1.0 / 48000.0;
    auto reference = [&]
    {
        double v = 0.0;
        for (int i = 0; i < Block; ++i)
        {
            v = std::sin(6.283185307179586 * phase);
            phase += step;
        }
        for (int t = 0; t < Targets; ++t)
        {
            double const r = 0.5 + 0.25 * v;
            if (plugin.parameters[t]->SetParameterEdited(r))
                plugin.parameters[t]->SetParameterProcessing(r);
        }
        benchmark::DoNotOptimize(v);
    };
    double const lfoTime = AudioBench::BestSeconds([&] { lfo.Process(nullptr, Block, 1); }, 2000);
    double const referenceTime = AudioBench::BestSeconds(reference, 2000);
    state.counters["vs_sin_loop"] = referenceTime / lfoTime;
}
BENCHMARK(BM_LFOSubBlock);

// A module that does nothing, with 64 listed parameters and count LFOs,
// each driving 8 of them.
class NullLFOPlugin : public MAudioPlugin
{
public:
    explicit NullLFOPlugin(int count) : MAudioPlugin(Params()), lfoTotal(count)
    {
        defaultChannelCount = 2;
        ids.reserve(64);
        for (int i = 0; i < 64; ++i)
        {
            ids.push_back(std::string("P").append(std::to_string(i)));
            auto p = std::make_unique<MParameterDoubleT<MValuePercents, double>>();
            p->value.SetMinimum(0.0);
            p->value.SetMaximum(1.0);
            p->value.OnRangeChanged();
            p->SetD(this, MStringT<4>(ids.back().c_str()), MStringT<4>(ids.back().c_str()), MStringT<4>());
            AddParameter(*p, MStringT<60>());
            parameters.push_back(std::move(p));
        }
    }
    void AddLFOs()
    {
        if (lfoTotal == 0)
            return;
        CreateLFOs(lfoTotal);
        for (int k = 0; k < lfoTotal; ++k)
        {
            MLFO& lfo = *lfos[k];
            for (int i = 0; i < Targets; ++i)
            {
                auto* link = new MLFOParameter(this);
                link->targetID = MStringT<60>(ids[static_cast<std::size_t>((k * Targets + i) % 64)].c_str());
                link->UpdateParameterAssociation();
                lfo.Add(link);
            }
            lfo.frequency.value.SetValue(0.5 + k);
            lfo.frequency.InitializeByEdited();
            lfo.enabled.SetParameterEdited(1.0);
        }
    }
    void ProcessBasicPlugin(float**, float**, int) override {}
    void LoadUpdate() override {}
    void LoadUpdateGUI() override {}

    int lfoTotal;
    std::vector<std::string> ids;
    std::vector<std::unique_ptr<MParameterDoubleT<MValuePercents, double>>> parameters;
};

class NullAdapter : public MAudioPluginInterface
{
public:
    void StartAutomation(int) override {}
    void PerformAutomation(int, double) override {}
    void FinishAutomation(int) override {}
    void GenerateMIDIEvent(int, char*) override {}
};

struct PipelineRig
{
    explicit PipelineRig(int lfoCount)
    {
        auto* p = new NullLFOPlugin(lfoCount);
        adapter.SetPlugin(*p, MStringT<60>("VST3"));
        plugin = p;
        plugin->disableOnSilence = 0;
        p->AddLFOs();
        adapter.SetSampleRate(48000.0);
        adapter.SetChannels(2, 2);
        adapter.SetMaxBlockSize(Block);
        adapter.Setup(false);
        int const s = plugin->channelSlots;
        inputs.assign(2, std::vector<float>(Block, 0.25f));
        outputs.assign(2, std::vector<float>(Block, 0.0f));
        in.assign(static_cast<std::size_t>(s), nullptr);
        out.assign(static_cast<std::size_t>(s), nullptr);
        for (int c = 0; c < 2 && c < s; ++c)
        {
            in[static_cast<std::size_t>(c)] = inputs[static_cast<std::size_t>(c)].data();
            out[static_cast<std::size_t>(c)] = outputs[static_cast<std::size_t>(c)].data();
        }
    }
    void Run()
    {
        adapter.ProcessAudio(in.data(), out.data(), Block);
        benchmark::ClobberMemory();
    }

    NullAdapter adapter;
    MAudioPlugin* plugin = nullptr;
    std::vector<std::vector<float>> inputs;
    std::vector<std::vector<float>> outputs;
    std::vector<float*> in;
    std::vector<float*> out;
};

void EightLFOsInTheBlock(benchmark::State& state)
{
    PipelineRig withLFOs(8);
    PipelineRig null(0);
    for (auto _ : state)
        withLFOs.Run();
    double const lfoTime = AudioBench::BestSeconds([&] { withLFOs.Run(); }, 2000);
    double const nullTime = AudioBench::BestSeconds([&] { null.Run(); }, 2000);
    state.counters["vs_null_block"] = nullTime > 0 ? lfoTime / nullTime : 0.0;
}
BENCHMARK(EightLFOsInTheBlock);

void FollowerSubBlock(benchmark::State& state)
{
    BenchPlugin plugin;
    MAudioPlugin::MLFO& lfo = *plugin.lfos[0];
    plugin.inputBusCount = 1;
    lfo.Initialize();
    lfo.SetMode(MLFOMode::Envelope);
    std::vector<std::vector<float>> channels(2, std::vector<float>(Block));
    for (int i = 0; i < Block; ++i)
    {
        channels[0][i] = 0.5f * std::sin(0.05f * i);
        channels[1][i] = 0.4f * std::cos(0.03f * i);
    }
    float* in[2] = {channels[0].data(), channels[1].data()};
    for (auto _ : state)
        lfo.Process(in, Block, 2);
    float power[Block];
    auto reference = [&]
    {
        for (int i = 0; i < Block; ++i)
        {
            float const a = in[0][i];
            float const b = in[1][i];
            power[i] = (a * a + b * b) * 0.5f;
        }
        benchmark::DoNotOptimize(power);
        benchmark::ClobberMemory();
    };
    double const lfoTime = AudioBench::BestSeconds([&] { lfo.Process(in, Block, 2); }, 4000);
    double const referenceTime = AudioBench::BestSeconds(reference, 4000);
    state.counters["vs_sum_of_squares"] = referenceTime > 0 ? lfoTime / referenceTime : 0.0;
}
BENCHMARK(FollowerSubBlock);

} // namespace

} // namespace MLFOBenchFile
