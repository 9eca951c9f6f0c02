#pragma once

#include "AudioUnitTypes.h"

// The notification a unit sends its hosts' listeners about parameter
// gestures, values and properties. The system's listener service is absent
// here: the stand-in passes every event to one observer (a host or a test
// installs it) and otherwise drops it. Any thread; the observer runs on the
// sender's thread and must not block.

enum AudioUnitEventType : UInt32
{
    kAudioUnitEvent_ParameterValueChange = 0,
    kAudioUnitEvent_BeginParameterChangeGesture = 1,
    kAudioUnitEvent_EndParameterChangeGesture = 2,
    kAudioUnitEvent_PropertyChange = 3,
};

struct AudioUnitParameter
{
    AudioUnit mAudioUnit;
    AudioUnitParameterID mParameterID;
    AudioUnitScope mScope;
    AudioUnitElement mElement;
};

struct AudioUnitProperty
{
    AudioUnit mAudioUnit;
    AudioUnitPropertyID mPropertyID;
    AudioUnitScope mScope;
    AudioUnitElement mElement;
};

struct AudioUnitEvent
{
    AudioUnitEventType mEventType;
    union
    {
        AudioUnitParameter mParameter;
        AudioUnitProperty mProperty;
    } mArgument;
};

using AUEventListenerRef = struct OpaqueAUListener*;

OSStatus AUEventListenerNotify(AUEventListenerRef sendingListener, void* sendingObject, AudioUnitEvent const* event);

// The stand-in's observer; returns the previous one. Null drops events.
using AUEventObserver = void (*)(AudioUnitEvent const& event);
AUEventObserver AUEventListenerSetObserver(AUEventObserver observer) noexcept;
