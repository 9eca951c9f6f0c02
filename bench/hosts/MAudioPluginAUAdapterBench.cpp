// The Audio Unit render (input pull, pointer arrays, host transport, MIDI
// hand-over and delivery, then the interface's ProcessAudio) against
// ProcessAudio called directly on the same instance: the counter is
// ProcessAudio's time over the render's, so 1.0 means the unit adds nothing.

#include <benchmark/benchmark.h>

#include <vector>

#include "AUElement.h"
#include "AudioBenchSupport.h"
#include "au/MAUEntry.h"

namespace
{
constexpr UInt32 Frames = 256;

// Supplies the render's input: a constant 0.1 in every sample, not zeros. It writes frames floats
// to each buffer, so each must hold one channel of at least that length.
OSStatus Silence(void*, AudioUnitRenderActionFlags*, AudioTimeStamp const*, UInt32, UInt32 frames,
                 AudioBufferList* data)
{
    for (UInt32 b = 0; b < data->mNumberBuffers; ++b)
        for (UInt32 i = 0; i < frames; ++i)
            static_cast<float*>(data->mBuffers[b].mData)[i] = 0.1f;
    return noErr;
}

void BM_AURender(benchmark::State& state)
{
    AudioComponentPlugInInterface* plugIn = MAudioPluginAUAdapterFactory(nullptr);
    ComponentInstanceRecord record{plugIn};
    // The adapter behind the interface is fetched after Open has succeeded; on an error the run
    // ends before anything touches it.
    if (plugIn->Open(plugIn, &record) != noErr)
    {
        state.SkipWithError("no instance");
        return;
    }
    auto* adapter =
        dynamic_cast<MAudioPluginAUAdapter*>(reinterpret_cast<AudioComponentPlugInInstance*>(plugIn)->Unit());
    AURenderCallbackStruct callback{&Silence, nullptr};
    // The input callback is set before DoInitialize, for input element 0 alone.
    adapter->DispatchSetProperty(kAudioUnitProperty_SetRenderCallback, kAudioUnitScope_Input, 0, &callback,
                                 sizeof callback);
    adapter->DoInitialize();

    // Four channels of 256 samples: inputs at 0 and 256, outputs at 512 and 768. The direct call's
    // third and fourth inputs repeat the first two.
    std::vector<float> buffers(4 * Frames, 0.1f);
    // AudioBufferList declares a single trailing AudioBuffer, so room for two is computed by hand:
    // the offset of mBuffers plus two entries.
    std::vector<unsigned char> bytes(offsetof(AudioBufferList, mBuffers) + 2 * sizeof(AudioBuffer));
    auto& list = *reinterpret_cast<AudioBufferList*>(bytes.data());
    float* in[4] = {&buffers[0], &buffers[Frames], &buffers[0], &buffers[Frames]};
    float* out[2] = {&buffers[2 * Frames], &buffers[3 * Frames]};
    AudioTimeStamp time{};
    time.mFlags = kAudioTimeStampSampleTimeValid;
    auto unitBlock = [&]
    {
        // The list is set up again for each block, so nothing a render changed in it carries over.
        // Each buffer is one channel of 256 floats, 1024 bytes.
        list.mNumberBuffers = 2;
        list.mBuffers[0] = AudioBuffer{1, Frames * 4, out[0]};
        list.mBuffers[1] = AudioBuffer{1, Frames * 4, out[1]};
        AudioUnitRenderActionFlags flags = 0;
        adapter->DoRender(flags, time, 0, Frames, list);
        // Moves the sample time on by a block (0, 256, 512 and so on), so successive renders form
        // a continuous timeline.
        time.mSampleTime += Frames;
    };
    auto interfaceBlock = [&]
    {
        adapter->ProcessAudio(in, out, static_cast<int>(Frames));
    };
    for (auto _ : state)
        unitBlock();
    AudioBench::ReportRatio(state, "ProcessAudio/Render", unitBlock, interfaceBlock, 200);
    plugIn->Close(plugIn);
}
} // namespace

BENCHMARK(BM_AURender);
