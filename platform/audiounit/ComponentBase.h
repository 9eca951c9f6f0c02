#pragma once

#include <mutex>

#include "AudioUnitTypes.h"

class ComponentBase;

// The block an AudioComponent factory returns: the plug-in interface, the
// hooks that construct and destroy the unit in the storage behind them, and
// that storage. Allocated with malloc by the factory; Close frees it.
struct AudioComponentPlugInInstance
{
    AudioComponentPlugInInterface mPlugInInterface;
    ComponentBase* (*mConstruct)(void* storage, AudioComponentInstance instance);
    void (*mDestruct)(void* storage);
    // The first reserved pointer keeps the unit the construct hook made.
    void* mPad[2];
    alignas(16) unsigned char mInstanceStorage[16];

    // A zeroed block with room for an object of storageSize bytes; null when
    // memory runs out.
    static AudioComponentPlugInInstance* Allocate(std::size_t storageSize) noexcept;
    // The unit living in the block, null before Open or after a failed one.
    ComponentBase* Unit() const noexcept { return static_cast<ComponentBase*>(mPad[0]); }
};

// The root of every unit: the component instance it serves, how it was
// opened, the open and close roads of the AudioComponent interface and the
// process-wide lock under which units are constructed.
class ComponentBase
{
public:
    enum EInstanceType
    {
        kAudioComponentInstance,
        kComponentMgrInstance
    };

    explicit ComponentBase(AudioComponentInstance instance);
    ComponentBase(ComponentBase const&) = delete;
    ComponentBase& operator=(ComponentBase const&) = delete;
    virtual ~ComponentBase();

    // Runs after the constructor (elements are made here) and before the
    // destructor (a unit may no longer call its virtuals in its destructor).
    virtual void PostConstructor() {}
    virtual void PreDestructor() {}
    virtual OSStatus Version() { return 0; }

    AudioComponentInstance GetComponentInstance() const noexcept { return componentInstance; }
    EInstanceType InstanceType() const noexcept { return instanceType; }

    // The AudioComponent roads. Open constructs the unit through the block's
    // hook under the open lock; a hook that gives no unit (or is missing)
    // fails the open, so a half-built unit never reaches the host. Close
    // runs PreDestructor and the destruct hook and frees the block.
    static OSStatus AP_Open(void* self, AudioComponentInstance instance);
    static OSStatus AP_Close(void* self);

    // The shared open lock and the marker of the kind of instance being
    // opened under it; the marker is read by every unit's constructor.
    static std::recursive_mutex& OpenLock() noexcept;
    static EInstanceType& NewInstanceType() noexcept;

    // The status an exception caught while opening answers: a thrown
    // OSStatus as it stands, a 16-bit one sign-extended, out of memory -108,
    // anything else -1. Call only from a catch block.
    static OSStatus StatusOfCurrentException() noexcept;

    // Registers storage as the instance's storage with the Component
    // Manager when the process offers SetComponentInstanceStorage (looked up
    // once at run time); does nothing where it is absent.
    static void SetInstanceStorage(AudioComponentInstance instance, void* storage) noexcept;

private:
    AudioComponentInstance const componentInstance;
    EInstanceType const instanceType;
};
