#include "vst2/MVST2MIDIQueue.h"

namespace Vst2
{
MVST2MIDIQueue::MVST2MIDIQueue()
{
    buffers[0] = std::make_unique<VstMidiEvent[]>(Capacity);
    buffers[1] = std::make_unique<VstMidiEvent[]>(Capacity);
}

bool MVST2MIDIQueue::Append(VstMidiEvent const& event) noexcept
{
    MLockerT<1> locker(lock);
    int& count = counts[active];
    if (count >= Capacity)
    {
        dropped.fetch_add(1, std::memory_order_relaxed);
        return false;
    }
    buffers[active][count++] = event;
    return true;
}

int MVST2MIDIQueue::Take(VstMidiEvent** events) noexcept
{
    int taken;
    int count;
    {
        MLockerT<1> locker(lock);
        taken = active;
        count = counts[taken];
        active = 1 - taken;
        counts[active] = 0;
    }
    *events = buffers[taken].get();
    return count;
}

int MVST2MIDIQueue::GetCount() noexcept
{
    MLockerT<1> locker(lock);
    return counts[active];
}
} // namespace Vst2
