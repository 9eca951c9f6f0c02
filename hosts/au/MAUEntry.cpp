// The Audio Unit entry points: the AudioComponent factory and its hooks, and
// the Component Manager entry.

#include "au/MAUEntry.h"

#include <new>

#include "MPluginCreateParams.h"
#include "au/MAUCocoaViewInfo.h"
#include "runtime/MException.h"
#include "runtime/MModule.h"

namespace
{
// Allocates one block with room for a whole adapter and returns the address of the interface
// inside it, or null when the allocation fails. No adapter exists yet at this point. The two hooks
// are either both set or both null.
AudioComponentPlugInInterface* MakeFactoryBlock(bool withHooks)
{
    AudioComponentPlugInInstance* block = AudioComponentPlugInInstance::Allocate(sizeof(MAudioPluginAUAdapter));
    if (block == nullptr)
        return nullptr;
    block->mPlugInInterface.Open = &ComponentBase::AP_Open;
    block->mPlugInInterface.Close = &ComponentBase::AP_Close;
    block->mPlugInInterface.Lookup = &AUMusicLookup::Lookup;
    block->mPlugInInterface.reserved = nullptr;
    block->mConstruct = withHooks ? &MAUDeviceFactory::Construct : nullptr;
    block->mDestruct = withHooks ? &MAUDeviceFactory::Destruct : nullptr;
    return &block->mPlugInInterface;
}

// Turns null into an empty string, so callers may pass a null name or category.
MStringT<60> UnitTextOf(char const* text)
{
    MStringT<60> out;
    out << (text != nullptr ? text : "");
    return out;
}
} // namespace

ComponentBase* MAUDeviceFactory::Construct(void* storage, AudioComponentInstance instance)
{
    // These arguments match those in MAudioPluginAUAdapterEntry; change both together, or the two
    // roads describe different products.
    return MAUDispatchCreateInstance(storage, instance, "Driftchamber", "Reverb", 0, MAUProductSubtype,
                                     &MCreateAudioUnitCocoaViewInfo);
}

void MAUDeviceFactory::Destruct(void* storage)
{
    // The adapter was constructed in place at the storage's start.
    if (storage != nullptr)
        MAUDispatchDestroyInstance(static_cast<MAudioPluginAUAdapter*>(storage));
}

MAU_EXPORT AudioComponentPlugInInterface* MAudioPluginAUAdapterFactory(void const*)
{
    return MakeFactoryBlock(true);
}

MAU_EXPORT AudioComponentPlugInInterface* MAUDispatchGetFactory(void const*)
{
    return MakeFactoryBlock(false);
}

MAU_EXPORT MAudioPluginAUAdapter* MAUDispatchCreateInstance(void* storage, AudioComponentInstance instance,
                                                            char const* name, char const* category, char instrument,
                                                            int subtype, bool (*viewInfo)(AudioUnitCocoaViewInfo&))
{
    if (storage == nullptr)
        return nullptr;
    MStringT<60> const productName = UnitTextOf(name);
    // Entering the module is left to the caller's handler: Open turns what
    // it throws into its status.
    MDLLEXPORTENTER(productName);
    // Declared outside the try so the code after the handlers can tell the cases apart: null when
    // the constructor threw, since C++ has already unwound it, and set when a later step threw.
    MAudioPluginAUAdapter* adapter = nullptr;
    try
    {
        MPluginCreateParams params(productName, UnitTextOf(category));
        // Placement new: the storage belongs to the caller and must be large enough and aligned
        // for an adapter. Failure paths therefore call the destructor directly and never delete.
        adapter = new (storage) MAudioPluginAUAdapter(params, instrument, subtype, viewInfo, instance);
        if (!adapter->IsPluginBound())
        {
            // Never handed out half-built: Open fails instead.
            adapter->~MAudioPluginAUAdapter();
            return nullptr;
        }
        // Runs only on a bound adapter. The instance is given its storage last, so a throw in here
        // leaves it without a pointer to an adapter that is about to be destroyed.
        adapter->PostConstructor();
        ComponentBase::SetInstanceStorage(instance, adapter);
        return adapter;
    }
    catch (MException const&)
    {
    }
    catch (...)
    {
        // An MException ends quietly in a null result; anything else is reported first, with the
        // same result.
        MReportUnexpectedException("AU Plugin main");
    }
    if (adapter != nullptr)
        adapter->~MAudioPluginAUAdapter();
    return nullptr;
}

MAU_EXPORT void MAUDispatchDestroyInstance(MAudioPluginAUAdapter* adapter)
{
    // Ends the object only; the memory stays with whoever supplied it.
    if (adapter != nullptr)
        adapter->~MAudioPluginAUAdapter();
}

MAU_EXPORT OSStatus MAudioPluginAUAdapterEntry(ComponentParameters* params, MusicDeviceBase* storage)
{
    return MAUDispatchComponentDispatch(params, storage, "Driftchamber", "Reverb", 0, MAUProductSubtype,
                                        &MCreateAudioUnitCocoaViewInfo);
}

MAU_EXPORT OSStatus MAUDispatchComponentDispatch(ComponentParameters* params, MusicDeviceBase* storage,
                                                 char const* name, char const* category, char instrument, int subtype,
                                                 bool (*viewInfo)(AudioUnitCocoaViewInfo&))
{
    if (params == nullptr)
        return kAudio_ParamError;
    // Only open is handled here, because no adapter exists yet; every other selector goes to the
    // base dispatch with the storage it came with.
    if (params->what != kComponentOpenSelect)
        return MusicDeviceBase::ComponentEntryDispatch(params, storage);

    // Held until return, so the instance type is set, used and restored under one lock. Being
    // recursive, it lets the same thread open another instance while this one is under
    // construction.
    std::lock_guard<std::recursive_mutex> hold(ComponentBase::OpenLock());
    // Kept so that a nested open gives the outer one its own value back.
    ComponentBase::EInstanceType const previous = ComponentBase::NewInstanceType();
    ComponentBase::NewInstanceType() = ComponentBase::kComponentMgrInstance;
    OSStatus status = noErr;
    try
    {
        MStringT<60> const productName = UnitTextOf(name);
        // Inside the try here, unlike in MAUDispatchCreateInstance: this function produces the
        // status itself, so a throw on entering the module becomes an error code too.
        MDLLEXPORTENTER(productName);
        // The open call's one argument: the instance being opened.
        auto* instance =
            params->paramSize >= sizeof(long) ? reinterpret_cast<AudioComponentInstance>(params->params[0]) : nullptr;
        MPluginCreateParams creation(productName, UnitTextOf(category));
        auto* adapter = new MAudioPluginAUAdapter(creation, instrument, subtype, viewInfo, instance);
        if (!adapter->IsPluginBound())
        {
            delete adapter;
            status = kAudioUnitErr_FailedInitialization;
        }
        else
        {
            // The outer handler cannot see the adapter, so it is deleted here; the rethrow keeps
            // the original exception for the status below.
            try
            {
                adapter->PostConstructor();
            }
            catch (...)
            {
                delete adapter;
                throw;
            }
            // Reached only after PostConstructor succeeded, so a failed open does not record a
            // deleted adapter.
            ComponentBase::SetInstanceStorage(instance, static_cast<MusicDeviceBase*>(adapter));
        }
    }
    catch (...)
    {
        // Has to be called within the handler, while the exception is still current.
        status = ComponentBase::StatusOfCurrentException();
    }
    // Success and failure both arrive here, as the handler above catches everything.
    ComponentBase::NewInstanceType() = previous;
    return status;
}
