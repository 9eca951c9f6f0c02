#pragma once

#include "au/MAudioPluginAUAdapter.h"

// The Audio Unit entry points of the module, both roads.
//
// AudioComponent: the factory returns a block (plug-in interface, construct
// and destruct hooks, storage for one adapter); the host's Open constructs
// the adapter there, Close destroys it and frees the block.
//
// Component Manager: the entry takes every call; open creates the adapter
// with new under the open lock, close deletes it.
#define MAU_EXPORT extern "C" __attribute__((visibility("default")))

// The product's constants of both roads.
inline constexpr int MAUProductSubtype = static_cast<int>(FourCharCode("DrCb"));

struct MAUDeviceFactory
{
    static ComponentBase* Construct(void* storage, AudioComponentInstance instance);
    static void Destruct(void* storage);
};

MAU_EXPORT AudioComponentPlugInInterface* MAudioPluginAUAdapterFactory(void const* description);
MAU_EXPORT AudioComponentPlugInInterface* MAUDispatchGetFactory(void const* description);
MAU_EXPORT MAudioPluginAUAdapter* MAUDispatchCreateInstance(void* storage, AudioComponentInstance instance,
                                                            char const* name, char const* category, char instrument,
                                                            int subtype, bool (*viewInfo)(AudioUnitCocoaViewInfo&));
MAU_EXPORT void MAUDispatchDestroyInstance(MAudioPluginAUAdapter* adapter);
MAU_EXPORT OSStatus MAudioPluginAUAdapterEntry(ComponentParameters* params, MusicDeviceBase* storage);
MAU_EXPORT OSStatus MAUDispatchComponentDispatch(ComponentParameters* params, MusicDeviceBase* storage,
                                                 char const* name, char const* category, char instrument, int subtype,
                                                 bool (*viewInfo)(AudioUnitCocoaViewInfo&));
