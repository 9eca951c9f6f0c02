#include "midi/MMIDIProcessorBase.h"

#include "threads/MLock.h"

MMIDIProcessorBase::~MMIDIProcessorBase() = default;

bool MMIDIProcessorBase::Accepts(const MMIDIProcessorBase& listener, char channel) const
{
    return *listener.enabledFlag && ((listener.channelMask >> (static_cast<unsigned char>(channel) & 31u)) & 1u) != 0;
}

void MMIDIProcessorBase::AddListener(MMIDIProcessorBase* listener)
{
    if (listener == nullptr || listener == this)
        return;
    MLockerT<1> lock(midiLock);
    for (int i = 0; i < listeners.GetCount(); ++i)
        if (listeners[i] == listener)
            return;
    listeners.Add(listener);
}

void MMIDIProcessorBase::RemoveListener(MMIDIProcessorBase* listener)
{
    MLockerT<1> lock(midiLock);
    for (int i = listeners.GetCount() - 1; i >= 0; --i)
        if (listeners[i] == listener)
            listeners.Delete(i, false, true);
}

void MMIDIProcessorBase::ClearMIDI() {}

void MMIDIProcessorBase::ProcessNote(MMIDINoteParams&) {}

void MMIDIProcessorBase::ProcessNoteOffExternal(MMIDINoteParams&) {}

void MMIDIProcessorBase::ProcessNotePerform(MMIDINoteParams&, char) {}

void MMIDIProcessorBase::ProcessAllNotesOff(int, double) {}

void MMIDIProcessorBase::ProcessSustain(int, double, char, char, double) {}

void MMIDIProcessorBase::ProcessSostenuto(int, double, char, char, double) {}

void MMIDIProcessorBase::ProcessPanic() {}

void MMIDIProcessorBase::ProcessStop(int, double, char) {}

void MMIDIProcessorBase::ProcessAftertouch(MMIDINoteParams&) {}

void MMIDIProcessorBase::ProcessProgramChange(int offset, double position, char channel, char program)
{
    MLockerT<1> lock(midiLock);
    for (int i = 0; i < listeners.GetCount(); ++i)
    {
        MMIDIProcessorBase* listener = listeners[i];
        if (!Accepts(*listener, channel))
            continue;
        if (listener->filter != nullptr && !listener->filter->ProcessProgramChange(offset, position, channel, program))
            continue;
        listener->ProcessProgramChange(offset, position, channel, program);
    }
}

void MMIDIProcessorBase::ProcessVolume(int, double, char, double) {}

void MMIDIProcessorBase::ProcessPanorama(int, double, char, double) {}

void MMIDIProcessorBase::ProcessPitchBend(int, double, char, double value)
{
    pitchBend = value;
}

bool MMIDIProcessorBase::ProcessMIDIController(int, double, char, char, double)
{
    return false;
}
