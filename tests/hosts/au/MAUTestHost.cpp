/*
 * Drives an Audio Unit inside the test process, either through the looked-up methods of a plug-in
 * block or through Component Manager call records. Opening gives later calls what they work on,
 * the block or the storage the unit registers, so it has to succeed first. Calls to the unit end
 * in a log line that carries their status, and the status goes back to the caller unchanged. One
 * map, shared by all hosts, ties an instance record to its registered object.
 */
#include "MAUTestHost.h"

#include "au/MAUCocoaView.h"

#include <cstring>
#include <map>
#include <memory>

namespace
{
std::map<ComponentInstanceRecord*, void*>& Storages()
{
    // Built on first use, so a registration finds the map ready whatever the order of static
    // initialisation.
    static std::map<ComponentInstanceRecord*, void*> storages;
    return storages;
}
} // namespace

// The Component Manager's registration call, found by the unit at run time
// (the test program exports its symbols).
extern "C" __attribute__((visibility("default"))) void SetComponentInstanceStorage(ComponentInstanceRecord* instance,
                                                                                   void* storage)
{
    Storages()[instance] = storage;
}

MusicDeviceBase* MAUTestHostStorageOf(ComponentInstanceRecord* instance)
{
    // Uses find, not the index operator, so that asking about an unknown instance adds no entry.
    // The cast back from void* holds only if the unit registered a MusicDeviceBase pointer.
    auto found = Storages().find(instance);
    return found != Storages().end() ? static_cast<MusicDeviceBase*>(found->second) : nullptr;
}

OSStatus MAUTestHost::Record(char const* name, OSStatus status, long detail)
{
    std::string line = name;
    // A negative detail is left out: Close gives "Close 0", while reading property 0 gives
    // "GetProperty 0 0", the id before the status.
    if (detail >= 0)
        line += " " + std::to_string(detail);
    calls.push_back(line + " " + std::to_string(status));
    return status;
}

OSStatus MAUTestHost::ManagerCall(SInt16 what, std::vector<long> const& arguments)
{
    std::size_t const count = arguments.size();
    // The record ends in a variable run of longs, so it is built in a byte buffer; one slot is
    // kept even for a call without arguments.
    std::vector<unsigned char> bytes(offsetof(ComponentParameters, params) + sizeof(long) * (count > 0 ? count : 1));
    auto* params = reinterpret_cast<ComponentParameters*>(bytes.data());
    params->what = what;
    // The size field is one byte: five 8-byte arguments give 40, and 31 is the most that fit.
    params->paramSize = static_cast<UInt8>(count * sizeof(long));
    // The record holds the arguments last first.
    for (std::size_t i = 0; i < count; ++i)
        params->params[i] = arguments[count - 1 - i];
    // The storage is looked up anew for each call, because the unit registers it only while it
    // handles the open call.
    return MAudioPluginAUAdapterEntry(params, MAUTestHostStorageOf(&record));
}

MAudioPluginAUAdapter* MAUTestHost::Adapter() const
{
    if (!open)
        return nullptr;
    // The const_cast serves only to match the map's key type; nothing is written through the
    // pointer.
    if (road == ComponentManager)
        return dynamic_cast<MAudioPluginAUAdapter*>(
            MAUTestHostStorageOf(const_cast<ComponentInstanceRecord*>(&record)));
    auto* block = reinterpret_cast<AudioComponentPlugInInstance*>(plugIn);
    return dynamic_cast<MAudioPluginAUAdapter*>(block->Unit());
}

OSStatus MAUTestHost::Open()
{
    OSStatus status = noErr;
    if (road == AudioComponent)
    {
        plugIn = MAudioPluginAUAdapterFactory(nullptr);
        record.plugIn = plugIn;
        status = plugIn->Open(plugIn, &record);
        // A block that failed to open is closed here, since open stays false and Close would then
        // return at once.
        if (status != noErr)
        {
            plugIn->Close(plugIn);
            plugIn = nullptr;
        }
    }
    else
    {
        status = ManagerCall(kComponentOpenSelect, {reinterpret_cast<long>(&record)});
    }
    open = status == noErr;
    return Record("Open", status);
}

OSStatus MAUTestHost::Close()
{
    // Makes a second close harmless and unlogged, so the destructor can follow an explicit Close.
    if (!open)
        return noErr;
    open = false;
    OSStatus status = noErr;
    if (road == AudioComponent)
    {
        status = plugIn->Close(plugIn);
        plugIn = nullptr;
    }
    else
    {
        status = ManagerCall(kComponentCloseSelect, {});
        // The key is an address inside this host, so a later host at the same address must not
        // find the old storage.
        Storages().erase(&record);
    }
    return Record("Close", status);
}

OSStatus MAUTestHost::Initialize()
{
    // The block is the first argument of the looked-up method. It is null before Open and after
    // Close, so the unit must be open here.
    if (road == AudioComponent)
        return Record("Initialize",
                      reinterpret_cast<AudioUnitInitializeProc>(plugIn->Lookup(kAudioUnitInitializeSelect))(plugIn));
    return Record("Initialize", ManagerCall(kAudioUnitInitializeSelect, {}));
}

OSStatus MAUTestHost::Uninitialize()
{
    if (road == AudioComponent)
        return Record("Uninitialize", reinterpret_cast<AudioUnitUninitializeProc>(
                                          plugIn->Lookup(kAudioUnitUninitializeSelect))(plugIn));
    return Record("Uninitialize", ManagerCall(kAudioUnitUninitializeSelect, {}));
}

OSStatus MAUTestHost::Reset()
{
    if (road == AudioComponent)
        return Record("Reset", reinterpret_cast<AudioUnitResetProc>(plugIn->Lookup(kAudioUnitResetSelect))(
                                   plugIn, kAudioUnitScope_Global, 0));
    return Record("Reset", ManagerCall(kAudioUnitResetSelect, {kAudioUnitScope_Global, 0}));
}

OSStatus MAUTestHost::GetPropertyInfo(AudioUnitPropertyID id, AudioUnitScope scope, AudioUnitElement element,
                                      UInt32& size, Boolean& writable)
{
    if (road == AudioComponent)
        return Record("GetPropertyInfo",
                      reinterpret_cast<AudioUnitGetPropertyInfoProc>(plugIn->Lookup(kAudioUnitGetPropertyInfoSelect))(
                          plugIn, id, scope, element, &size, &writable),
                      id);
    // Pointers travel as longs, which needs a long as wide as a pointer. The arguments stand in
    // declared order; ManagerCall reverses them.
    return Record("GetPropertyInfo",
                  ManagerCall(kAudioUnitGetPropertyInfoSelect,
                              {static_cast<long>(id), static_cast<long>(scope), static_cast<long>(element),
                               reinterpret_cast<long>(&size), reinterpret_cast<long>(&writable)}),
                  id);
}

OSStatus MAUTestHost::GetProperty(AudioUnitPropertyID id, AudioUnitScope scope, AudioUnitElement element, void* data,
                                  UInt32& size)
{
    if (road == AudioComponent)
        return Record("GetProperty",
                      reinterpret_cast<AudioUnitGetPropertyProc>(plugIn->Lookup(kAudioUnitGetPropertySelect))(
                          plugIn, id, scope, element, data, &size),
                      id);
    return Record("GetProperty",
                  ManagerCall(kAudioUnitGetPropertySelect,
                              {static_cast<long>(id), static_cast<long>(scope), static_cast<long>(element),
                               reinterpret_cast<long>(data), reinterpret_cast<long>(&size)}),
                  id);
}

OSStatus MAUTestHost::SetProperty(AudioUnitPropertyID id, AudioUnitScope scope, AudioUnitElement element,
                                  void const* data, UInt32 size)
{
    if (road == AudioComponent)
        return Record("SetProperty",
                      reinterpret_cast<AudioUnitSetPropertyProc>(plugIn->Lookup(kAudioUnitSetPropertySelect))(
                          plugIn, id, scope, element, data, size),
                      id);
    // The size goes by value here, where GetProperty passes its address to get the written size
    // back.
    return Record("SetProperty",
                  ManagerCall(kAudioUnitSetPropertySelect,
                              {static_cast<long>(id), static_cast<long>(scope), static_cast<long>(element),
                               reinterpret_cast<long>(data), static_cast<long>(size)}),
                  id);
}

void* MAUTestHost::OpenView()
{
    if (!open || road != AudioComponent)
        return nullptr;
    AudioUnitCocoaViewInfo info{};
    UInt32 size = sizeof info;
    if (GetProperty(kAudioUnitProperty_CocoaUI, kAudioUnitScope_Global, 0, &info, size) != noErr)
        return nullptr;
    // The caller of the property owns both objects, and the view call below needs neither.
    if (info.mCocoaAUViewBundleLocation != nullptr)
        CFRelease(info.mCocoaAUViewBundleLocation);
    if (info.mCocoaAUViewClass[0] != nullptr)
        CFRelease(info.mCocoaAUViewClass[0]);
    return MAUDispatchCreateCocoaGUI(&record);
}

void MAUTestHost::CloseView()
{
    void* adapter = nullptr;
    UInt32 size = sizeof adapter;
    // The open check comes first because GetProperty would otherwise go through a null block.
    if (open && GetProperty(MAudioPluginAUAdapter::AdapterProperty, kAudioUnitScope_Global, 0, &adapter, size) == noErr)
        MAUReleaseCocoaGUI(adapter);
}
