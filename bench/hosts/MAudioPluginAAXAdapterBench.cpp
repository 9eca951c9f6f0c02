// The AAX face: the process procedure (transport, MIDI, channel array, then
// the interface's ProcessAudio) against ProcessAudio called directly, and
// building the description against creating one instance. Counters are the
// reference's time over the subject's.

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "AAX_Recording.h"
#include "AudioBenchSupport.h"
#include "aax/MAAXEntry.h"

namespace
{
struct Instance
{
    Instance()
    {
        // The factory hands back a base pointer, so the cast holds as long as it makes
        // MAudioPluginAAXAdapter. A null result leaves adapter empty, which the benchmark tests
        // before use.
        adapter.reset(static_cast<MAudioPluginAAXAdapter*>(MAAXCreateInstance()));
        if (adapter != nullptr)
        {
            adapter->Initialize(&controller, &transport, &automation);
            // The same block is passed in the context of each callback, so it has to be filled
            // here before the first one.
            adapter->ResetFieldData(MAAXFieldPrivateData, block, sizeof block);
        }
    }
    AAX_CRecordingController controller;
    AAX_CRecordingTransport transport;
    AAX_CRecordingAutomation automation;
    alignas(8) unsigned char block[8] = {};
    std::unique_ptr<MAudioPluginAAXAdapter> adapter;
};

void BM_AAXProcessCallback(benchmark::State& state)
{
    Instance instance;
    if (instance.adapter == nullptr)
    {
        state.SkipWithError("no instance");
        return;
    }
    constexpr int Frames = 256;
    // One allocation holds five channels of 256 samples: inputs from 0, 256 and 512, outputs from
    // 768 and 1024.
    std::vector<float> buffers(5 * Frames, 0.1f);
    float* in[3] = {&buffers[0], &buffers[Frames], &buffers[2 * Frames]};
    float* out[2] = {&buffers[3 * Frames], &buffers[4 * Frames]};
    std::int32_t length = Frames;
    std::int32_t side = 2;
    AAX_CRecordingMIDINode midiIn;
    AAX_CRecordingMIDINode midiOut;
    // Reserved up front so that posting MIDI does not reallocate inside the timed loop; clear()
    // keeps this capacity.
    midiOut.posted.reserve(1 << 20);
    MAAXContext context{in, &side, out, &length, nullptr, &midiIn, &midiOut, instance.block};
    void* const instances[] = {&context};
    float* slots[4] = {in[0], in[1], in[2], nullptr};
    auto callback = [&]
    {
        // The second argument is one past the last context, so the range holds one instance.
        MAAXProcessCallback(instances, instances + 1);
        midiOut.posted.clear();
    };
    auto direct = [&]
    {
        instance.adapter->ProcessAudio(slots, out, Frames);
    };
    for (auto _ : state)
        callback();
    AudioBench::ReportRatio(state, "ProcessAudio/callback", callback, direct, 200);
}

void BM_AAXDescription(benchmark::State& state)
{
    auto describe = []
    {
        AAX_CRecordingCollection collection;
        IACFUnknown host{&collection};
        ACFRegisterPlugin(&host, nullptr);
    };
    auto create = []
    {
        // The unique_ptr deletes the instance at once, so the reference time covers destruction as
        // well as creation.
        std::unique_ptr<AAX_CEffectParameters> made(MAAXCreateInstance());
    };
    for (auto _ : state)
        describe();
    AudioBench::ReportRatio(state, "instance/description", describe, create, 20);
}
} // namespace

BENCHMARK(BM_AAXProcessCallback);
BENCHMARK(BM_AAXDescription);
