#pragma once

#include <string>
#include <vector>

#include "AUElement.h"
#include "au/MAUEntry.h"

// An in-process Audio Unit host: opens units through either creation road,
// calls them the way the interface is called (looked-up methods cast to
// their exact types, or Component Manager call records with the arguments
// last first) and records every call with its status.
class MAUTestHost
{
public:
    enum Road
    {
        AudioComponent,
        ComponentManager
    };

    explicit MAUTestHost(Road road) : road(road) {}
    MAUTestHost(MAUTestHost const&) = delete;
    MAUTestHost& operator=(MAUTestHost const&) = delete;
    ~MAUTestHost() { Close(); }

    OSStatus Open();
    OSStatus Close();
    OSStatus Initialize();
    OSStatus Uninitialize();
    OSStatus Reset();
    OSStatus GetPropertyInfo(AudioUnitPropertyID id, AudioUnitScope scope, AudioUnitElement element, UInt32& size,
                             Boolean& writable);
    OSStatus GetProperty(AudioUnitPropertyID id, AudioUnitScope scope, AudioUnitElement element, void* data,
                         UInt32& size);
    OSStatus SetProperty(AudioUnitPropertyID id, AudioUnitScope scope, AudioUnitElement element, void const* data,
                         UInt32 size);

    // The editor view as a host asks for it (AudioComponent road): the view
    // description (property 31, whose objects it releases), then the view
    // itself through the module's view entry; null when either fails.
    void* OpenView();
    // Drops the view: the adapter's address read from the private property
    // goes to the module's release entry.
    void CloseView();

    // The adapter behind the open unit (null when none is open).
    MAudioPluginAUAdapter* Adapter() const;
    // "Open 0", "SetProperty 8 -10868", ...: every call and its status.
    std::vector<std::string> const& Calls() const { return calls; }

private:
    OSStatus Record(char const* name, OSStatus status, long detail = -1);
    OSStatus ManagerCall(SInt16 what, std::vector<long> const& arguments);

    Road const road;
    AudioComponentPlugInInterface* plugIn = nullptr;
    ComponentInstanceRecord record{};
    bool open = false;
    std::vector<std::string> calls;
};

// The storage the Component Manager road registered for an instance.
MusicDeviceBase* MAUTestHostStorageOf(ComponentInstanceRecord* instance);
