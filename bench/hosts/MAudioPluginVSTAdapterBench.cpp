// The VST2 block entry (transport, MIDI in, channel fitting, MIDI out, then
// the interface's ProcessAudio) against ProcessAudio called directly on the
// same instance: the counter is ProcessAudio's time over processReplacing's,
// so 1.0 means the adapter adds nothing.

#include <benchmark/benchmark.h>

#include <vector>

#include "AudioBenchSupport.h"
#include "MVst2TestHost.h"
#include "vst2/MAudioPluginVSTAdapter.h"
#include "vst2/MVST2Entry.h"

namespace
{
void BM_Vst2ProcessReplacing(benchmark::State& state)
{
    int const eventCount = static_cast<int>(state.range(0));
    MVst2TestHost host;
    host.UseEntry(&VSTPluginMain);
    Vst2::AEffect* effect = host.Create();
    if (effect == nullptr)
    {
        state.SkipWithError("no instance");
        return;
    }
    auto* adapter = dynamic_cast<Vst2::MAudioPluginVSTAdapter*>(Vst2::AudioEffect::FromAeffect(effect));
    // Sample rate and block size are set while the effect is still off; MainsChanged with 1 then
    // switches it on.
    host.Dispatch(Vst2::Eff::SetSampleRate, 0, 0, nullptr, 48000.0f);
    host.Dispatch(Vst2::Eff::SetBlockSize, 0, 256);
    host.Dispatch(Vst2::Eff::MainsChanged, 0, 1);
    // The host records calls as they come; reserving here keeps that log from reallocating while
    // blocks are timed.
    host.calls.reserve(1 << 20);

    // Inputs start at 0 and 256, outputs at 512 and 768. Input pointers 2 and 3 repeat the first
    // pair, so four inputs need just two channels of data.
    std::vector<float> buffers(4 * 256, 0.1f);
    float* in[4] = {&buffers[0], &buffers[256], &buffers[0], &buffers[256]};
    float* out[2] = {&buffers[512], &buffers[768]};
    // Sized once and not grown afterwards, because the event list stores pointers to these
    // elements.
    std::vector<Vst2::VstMidiEvent> notes(static_cast<std::size_t>(eventCount));
    // VstEvents ends in an array of pointers whose length depends on the count, so it is allocated
    // raw at the computed size and must be freed with the matching operator delete.
    auto* events = static_cast<Vst2::VstEvents*>(::operator new(Vst2::VstEventsSize(eventCount)));
    events->numEvents = eventCount;
    events->reserved = 0;
    Vst2::VstEvent** slots = events->events;
    for (int i = 0; i < eventCount; ++i)
    {
        notes[static_cast<std::size_t>(i)] = Vst2::VstMidiEvent{};
        notes[static_cast<std::size_t>(i)].type = Vst2::EventType::Midi;
        notes[static_cast<std::size_t>(i)].byteSize = sizeof(Vst2::VstMidiEvent);
        // Offsets rise in steps of 4. With 64 events the last is 63 * 4 = 252, still inside the
        // block of 256.
        notes[static_cast<std::size_t>(i)].deltaFrames = i * 4;
        notes[static_cast<std::size_t>(i)].midiData[0] = static_cast<char>(i % 2 == 0 ? 0x90 : 0x80);
        notes[static_cast<std::size_t>(i)].midiData[1] = 60;
        slots[i] = reinterpret_cast<Vst2::VstEvent*>(&notes[static_cast<std::size_t>(i)]);
    }
    auto adapterBlock = [&]
    {
        // Events are handed over just before the block they belong to. With a count of 0 the
        // dispatch is left out, so that run times the block alone.
        if (eventCount > 0)
            host.Dispatch(Vst2::Eff::ProcessEvents, 0, 0, events);
        host.ProcessReplacing(in, out, 256);
        // Emptied after each block, otherwise the host's logs would grow with the iteration count.
        host.calls.clear();
        host.timeMasks.clear();
    };
    // The reference sends no events, so in the run with 64 the ratio also carries the cost of
    // delivering them.
    auto interfaceBlock = [&]
    {
        adapter->ProcessAudio(in, out, 256);
    };
    for (auto _ : state)
        adapterBlock();
    AudioBench::ReportRatio(state, "ProcessAudio/processReplacing", adapterBlock, interfaceBlock, 200);
    ::operator delete(events);
}
} // namespace

BENCHMARK(BM_Vst2ProcessReplacing)->Arg(0)->Arg(64);
