#pragma once

#include <atomic>
#include <memory>

#include "Vst2Abi.h"
#include "threads/MBoundedQueue.h"

namespace Vst2
{
// A queue of MIDI events between threads, held by value in storage
// allocated once at construction: appending never allocates nor waits, and
// a full queue drops the new event and counts it. The consumer takes what
// is queued at once into a buffer of its own; what it took stays valid
// until its next Take. No lock: the host's audio thread may be either end.
//
// Any number of producer threads; one consumer thread (Take).
class MVST2MIDIQueue
{
public:
    // The most events one queue holds between two takes; the same limit as
    // the plug-in core's own MIDI queue.
    static constexpr int Capacity = 1024;

    MVST2MIDIQueue();
    MVST2MIDIQueue(MVST2MIDIQueue const&) = delete;
    MVST2MIDIQueue& operator=(MVST2MIDIQueue const&) = delete;

    // False, and the drop counted, when the queue is full.
    bool Append(VstMidiEvent const& event) noexcept;
    // Moves every queued event out; *events points at them, in the order
    // they were appended, until the next Take. Returns their count.
    int Take(VstMidiEvent** events) noexcept;

    int GetCount() const noexcept { return queue.GetCount(); }
    // Events dropped because the queue was full, since construction.
    int GetDropped() const noexcept { return dropped.load(std::memory_order_relaxed); }

private:
    MBoundedQueueT<VstMidiEvent> queue{Capacity};
    std::unique_ptr<VstMidiEvent[]> taken;
    std::atomic<int> dropped{0};
};
} // namespace Vst2
