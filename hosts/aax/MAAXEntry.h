#pragma once

#include <cstdint>

#include "aax/MAudioPluginAAXAdapter.h"

// The AAX face of the module: the seven library entries, the effect's
// description, plug-in information, instance creation and the algorithm's
// process procedure.

#define MAAX_EXPORT extern "C" __attribute__((visibility("default")))

// What the description needs to know of the plug-in.
struct MAAXPluginInformation
{
    std::int32_t inputBusCount = 1;
    std::int32_t outputBusCount = 1;
    std::int32_t minChannels = 1;
    std::int32_t maxChannels = 2;
    bool receivesMIDI = false;
    bool sendsMIDI = false;
};

// The stem format of a channel count (0 and 9 or more: no layout).
AAX_EStemFormat MAAXStemFormat(int channels);

// The description's parts, in the order the host's registration calls them.
void GetPlugInDescription(AAX_IEffectDescriptor* descriptor);
void DescribeAlgorithmComponent(AAX_IEffectDescriptor* descriptor, MAAXPluginInformation const& info, int inputChannels,
                                int outputChannels, int idOffset, bool ambisonic);

// The information of a product, gathered from a temporary plug-in once per
// process and name; Forget makes the next call gather it again (tests).
void MAAXDispatchGetPluginInformationImplementation(char const* name, char const* category,
                                                    MAAXPluginInformation& info);
void MAAXForgetPluginInformation();
MAudioPluginAAXAdapter* MAAXDispatchCreateImplementation(char const* name, char const* category);

// The creation procedures registered with the host.
AAX_CEffectParameters* MAAXCreateInstance();
void* MAAXCreateGUI();

MAAX_EXPORT AAX_Result ACFRegisterPlugin(IACFUnknown* host, IACFPluginDefinition** definition);
MAAX_EXPORT AAX_Result ACFRegisterComponent(IACFUnknown* host, std::uint32_t index,
                                            IACFComponentDefinition** definition);
MAAX_EXPORT AAX_Result ACFGetClassFactory(IACFUnknown* host, void const* classID, void const* interfaceID,
                                          void** factory);
MAAX_EXPORT AAX_Result ACFCanUnloadNow(IACFUnknown* host);
MAAX_EXPORT AAX_Result ACFStartup(IACFUnknown* host);
MAAX_EXPORT AAX_Result ACFShutdown(IACFUnknown* host);
MAAX_EXPORT AAX_Result ACFGetSDKVersion(std::uint64_t* version);

MAAX_EXPORT AAX_CEffectParameters* MAAXDispatchCreateInstance(char const* name, char const* category);
MAAX_EXPORT void* MAAXDispatchCreateGUI(char const* name);
MAAX_EXPORT void MAAXDispatchGetPluginInformation(char const* name, char const* category, MAAXPluginInformation& info);
MAAX_EXPORT void MAAXProcessCallback(void* const instancesBegin[], void const* instancesEnd);
