#pragma once

#include <atomic>
#include <memory>

#include "Vst2Abi.h"
#include "threads/MLock.h"

namespace Vst2
{
// A queue of MIDI events between two threads, held by value in storage
// allocated once at construction: appending never allocates, and a full
// queue drops the new event and counts it. The consumer takes the whole
// queue at once by swapping it with a second, empty buffer; what it took
// stays valid until its next Take. The lock is held only to append one
// event or to swap the buffers, never while the plug-in or the host is
// called.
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

    int GetCount() noexcept;
    // Events dropped because the queue was full, since construction.
    int GetDropped() const noexcept { return dropped.load(std::memory_order_relaxed); }

private:
    MLock lock;
    std::unique_ptr<VstMidiEvent[]> buffers[2];
    int counts[2] = {0, 0};
    int active = 0;
    std::atomic<int> dropped{0};
};
} // namespace Vst2
