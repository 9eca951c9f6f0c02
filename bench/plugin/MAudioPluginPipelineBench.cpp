// The block pipeline as a host drives it through the host-interface layer.
//
// NullModule: a module whose DSP does nothing, blocks of 64 and 512 samples,
// oversampling 1x and 4x, 2, 8 and 64 channels, against memcpy of the same
// buffers in the same run ("vs_memcpy": how many times slower the pipeline
// ran than copying the block's channels once).
//
// MovingParameters: a module with 200 continuous parameters, every one of
// them given a new host value at a spread offset before every 512-sample
// block, against the same module with no parameter moving ("vs_still").
#include "core/MAudioPlugin.h"
#include "core/MAudioPluginInterface.h"
#include "core/MChannelMode.h"
#include "parameters/MParameter.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstring>
#include <memory>
#include <vector>

// This file's helpers, apart from its neighbours' in a unity build.
namespace MAudioPluginPipelineBenchFile
{

namespace
{

// Builds a plug-in with an empty DSP routine behind a host adapter and times whole ProcessAudio
// calls, so what is measured is the work around the module. A Rig holds one such plug-in with its
// adapter and buffers; Block sends one block through it and Copy is the memcpy reference.
// NullModule compares these two on one rig, while MovingParameters compares two identical rigs,
// one of which gets automation requests before each block. The ratios come from separate Seconds
// runs after the library's loop.
MPluginCreateParams& Params()
{
    static MPluginCreateParams params(nullptr, "Bench", "Benchmarks");
    return params;
}

class BenchParameter : public MParameterWithGUI
{
public:
    BenchParameter(MPlugin* plugin, char const* name) { Initialize(plugin, name, "", ""); }
    double GetParameterEdited() override { return edited; }
    double GetParameterProcessing() override { return processing; }
    bool SetParameterEdited(double ratio) override
    {
        bool const changed = ratio != edited;
        edited = ratio;
        return changed;
    }
    bool SetParameterProcessing(double ratio) override
    {
        // Stored before the base call, so a read through GetParameterProcessing from inside it
        // already sees the new value.
        processing = ratio;
        return MParameterWithGUI::SetParameterProcessing(ratio);
    }
    double edited = 0.0;
    double processing = 0.0;
};

class NullPlugin : public MAudioPlugin
{
public:
    explicit NullPlugin(int parameterCount) : MAudioPlugin(Params())
    {
        defaultChannelCount = 64;
        for (int i = 0; i < parameterCount; ++i)
            owned.push_back(std::make_unique<BenchParameter>(this, "P"));
    }
    void ProcessBasicPlugin(float**, float**, int) override {}
    void LoadUpdate() override {}
    void LoadUpdateGUI() override {}

    // Held by pointer so that the parameters keep their addresses when the vector grows.
    std::vector<std::unique_ptr<BenchParameter>> owned;
};

class NullAdapter : public MAudioPluginInterface
{
public:
    void StartAutomation(int) override {}
    void PerformAutomation(int, double) override {}
    void FinishAutomation(int) override {}
    void GenerateMIDIEvent(int, char*) override {}
};

struct Rig
{
    Rig(int channels, int block, int factorIndex, int parameters)
    {
        auto* p = new NullPlugin(parameters);
        adapter.SetPlugin(*p, MStringT<60>("VST3"));
        plugin = p;
        plugin->disableOnSilence = 0;
        // With the channel counts used below, 2 selects LeftRight, 8 Surround and 64 Ambisonics.
        plugin->channelMode =
            channels > 8 ? MChannelMode::Ambisonics : (channels > 2 ? MChannelMode::Surround : MChannelMode::LeftRight);
        plugin->surround.Resize(channels);
        plugin->surround.ambisonicsOrder = 6;
        plugin->oversamplingNormal.SetIndex(factorIndex);
        adapter.SetSampleRate(48000.0);
        adapter.SetChannels(channels, channels);
        adapter.SetMaxBlockSize(block);
        adapter.Setup(false);
        n = block;
        // Read after Setup, once the channel configuration has been applied. It sizes the pointer
        // arrays, and slots beyond the real channels stay null.
        int const s = plugin->channelSlots;
        inputs.assign(static_cast<std::size_t>(channels), std::vector<float>(static_cast<std::size_t>(block), 0.25f));
        outputs.assign(static_cast<std::size_t>(channels), std::vector<float>(static_cast<std::size_t>(block), 0.0f));
        in.assign(static_cast<std::size_t>(s), nullptr);
        out.assign(static_cast<std::size_t>(s), nullptr);
        for (int c = 0; c < channels && c < s; ++c)
        {
            in[static_cast<std::size_t>(c)] = inputs[static_cast<std::size_t>(c)].data();
            out[static_cast<std::size_t>(c)] = outputs[static_cast<std::size_t>(c)].data();
        }
    }

    // Uses the same n that was given to SetMaxBlockSize, with separate input and output buffers.
    void Block() { adapter.ProcessAudio(in.data(), out.data(), n); }

    void Copy()
    {
        for (std::size_t c = 0; c < inputs.size(); ++c)
            std::memcpy(outputs[c].data(), inputs[c].data(), static_cast<std::size_t>(n) * sizeof(float));
        // Makes the compiler treat the copied samples as observed, so the memcpy calls cannot be
        // dropped.
        benchmark::ClobberMemory();
    }

    NullAdapter adapter;
    NullPlugin* plugin = nullptr;
    int n = 0;
    std::vector<std::vector<float>> inputs;
    std::vector<std::vector<float>> outputs;
    std::vector<float*> in;
    std::vector<float*> out;
};

// Returns the total time, not the time per round, so both sides of a ratio must be given the same
// rounds.
template <class F>
double Seconds(F round, int rounds)
{
    auto const start = std::chrono::steady_clock::now();
    for (int i = 0; i < rounds; ++i)
        round();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void NullModule(benchmark::State& state)
{
    int const block = static_cast<int>(state.range(0));
    // Maps the oversampling argument to a list index: 4 becomes 3, and anything else, not just 1,
    // becomes 0.
    int const factorIndex = state.range(1) == 4 ? 3 : 0;
    int const channels = static_cast<int>(state.range(2));
    Rig rig(channels, block, factorIndex, 0);
    for (auto _ : state)
    {
        rig.Block();
        benchmark::ClobberMemory();
    }
    // Counts samples over all channels, for example 64 * 2 = 128 per iteration in the smallest
    // case.
    state.SetItemsProcessed(state.iterations() * block * channels);
    constexpr int rounds = 200;
    double const copy = Seconds([&] { rig.Copy(); }, rounds);
    double const pipeline = Seconds([&] { rig.Block(); }, rounds);
    state.counters["vs_memcpy"] = copy > 0 ? pipeline / copy : 0.0;
}
// The lists are block size, oversampling and channels, in the order of range(0) to range(2), which
// makes 12 combinations.
BENCHMARK(NullModule)->ArgsProduct({{64, 512}, {1, 4}, {2, 8, 64}});

void MovingParameters(benchmark::State& state)
{
    constexpr int Count = 200;
    constexpr int Block = 512;
    Rig moving(2, Block, 0, Count);
    Rig still(2, Block, 0, Count);
    // One block through each rig first keeps any first-block work out of the timings.
    moving.Block();
    still.Block();
    int round = 0;
    // Captures round by reference, so the copy that Seconds takes carries on from the count the
    // library's loop reached.
    auto move = [&]
    {
        ++round;
        // Offsets stay within 1 to 511, inside the block and never at its first sample. In round
        // 1, parameter 14 gets 1 + 519 % 511 = 9 and the value 0.15. The offsets are distinct
        // within a round but do not rise with i. Each value moves by 0.01 per round and wraps from
        // 0.99 to 0, so no request repeats the parameter's previous value.
        for (int i = 0; i < Count; ++i)
            moving.plugin->ProcessHostAutomationRequest(1 + (i * 37 + round) % (Block - 1), i,
                                                        ((i + round) % 100) / 100.0);
        moving.Block();
    };
    for (auto _ : state)
    {
        move();
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * Count);
    constexpr int rounds = 100;
    // This rig has the same 200 parameters, so the ratio shows the cost of moving them and not of
    // having them.
    double const quiet = Seconds([&] { still.Block(); }, rounds);
    double const busy = Seconds(move, rounds);
    state.counters["vs_still"] = quiet > 0 ? busy / quiet : 0.0;
}
BENCHMARK(MovingParameters);

} // namespace

} // namespace MAudioPluginPipelineBenchFile
