#pragma once

#include "pluginterfaces/base/funknown.h"
#include "pluginterfaces/base/ipluginbase.h"

// The module's VST 3 entry points, exported under these C names (the
// version script of the module keeps them and hides everything else):
//
// - GetPluginFactory: the process-wide factory with one reference for the
//   caller; built anew after the last reference to the previous one went.
// - ModuleEntry / ModuleExit: the Linux host's load and unload calls;
//   bundleEntry / bundleExit: the same for macOS hosts. All answer true and
//   hold nothing: the module object is made by the first instance.
// - MVST3DispatchCreateInstance (declared with the adapter): one adapter
//   bound to a new plug-in of the
//   given name and category, as an FUnknown with one reference, or null.
extern "C"
{
    SMTG_EXPORT_SYMBOL Steinberg::IPluginFactory* PLUGIN_API GetPluginFactory();
    SMTG_EXPORT_SYMBOL bool ModuleEntry(void* sharedLibraryHandle);
    SMTG_EXPORT_SYMBOL bool ModuleExit();
    SMTG_EXPORT_SYMBOL bool bundleEntry(void* bundle);
    SMTG_EXPORT_SYMBOL bool bundleExit();
}

// The creation function registered with the factory's class: the product's
// name and category.
Steinberg::FUnknown* MVST3CreateInstance(void* context);

// The identity of the one class the factory offers.
namespace MVST3ClassIdentity
{
// The 16 ASCII bytes of the class identifier: vendor code, "apro", product
// code twice.
constexpr char ClassID[17] = "TRVLaproDrCbDrCb";
constexpr char const* Category = "Audio Module Class";
constexpr char const* Name = "Driftchamber";
constexpr char const* ProductCategory = "Reverb";
constexpr char const* SubCategories = "Fx|Reverb";
// The SDK version the class reports, whatever the headers' own version.
constexpr char const* SDKVersion = "VST 3.6.5";
} // namespace MVST3ClassIdentity
