#include "vst2/MVST2MIDIQueue.h"

namespace Vst2
{
MVST2MIDIQueue::MVST2MIDIQueue() : taken(std::make_unique<VstMidiEvent[]>(Capacity)) {}

bool MVST2MIDIQueue::Append(VstMidiEvent const& event) noexcept
{
    if (queue.Push(event))
        return true;
    dropped.fetch_add(1, std::memory_order_relaxed);
    return false;
}

int MVST2MIDIQueue::Take(VstMidiEvent** events) noexcept
{
    // At most one queue's worth: events appended meanwhile wait for the
    // next take.
    int count = 0;
    while (count < Capacity && queue.Pop(taken[count]))
        ++count;
    *events = taken.get();
    return count;
}
} // namespace Vst2
