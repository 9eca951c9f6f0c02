#pragma once

#include <cstdint>

#include "Vst2Abi.h"

namespace Vst2
{
class MAudioPluginVSTAdapter;
}

#define MVST2_EXPORT __attribute__((visibility("default")))

// The product code "DrCb" as a big-endian number: the effect's unique ID.
constexpr std::int32_t MVST2ProductCode = Vst2::FourCharCode('D', 'r', 'C', 'b');

// Creates one VST2 instance of the module's plug-in under the product name,
// category and code; null when the host has no version, the plug-in cannot
// be created or the adapter's construction failed (its message shown).
// Host's main thread.
extern "C" MVST2_EXPORT Vst2::MAudioPluginVSTAdapter*
MVST2DispatchCreateInstance(char const* name, char const* category, std::int32_t code, Vst2::HostCallback audioMaster);

// The entry VST2 hosts look up: the effect record of a new instance, or null.
extern "C" MVST2_EXPORT Vst2::AEffect* VSTPluginMain(Vst2::HostCallback audioMaster);
