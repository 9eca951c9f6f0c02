// The registration routines behind the library entries. The host hands its
// collection in; the module describes itself into it.

#include "AAX_CEffectParameters.h"

AAX_Result AAXRegisterPlugin(IACFUnknown* host, IACFPluginDefinition** definition)
{
    if (definition != nullptr)
        *definition = nullptr;
    if (host == nullptr || host->collection == nullptr)
        return AAX_ERROR_NULL_OBJECT;
    return GetEffectDescriptions(host->collection);
}

AAX_Result AAXRegisterComponent(IACFUnknown*, std::uint32_t, IACFComponentDefinition** definition)
{
    if (definition != nullptr)
        *definition = nullptr;
    return AAX_SUCCESS;
}

AAX_Result AAXGetClassFactory(IACFUnknown*, void const*, void const*, void** factory)
{
    // Instances are made through the creation procedures of the description.
    if (factory != nullptr)
        *factory = nullptr;
    return AAX_ERROR_UNIMPLEMENTED;
}

AAX_Result AAXCanUnloadNow(IACFUnknown*)
{
    return AAX_SUCCESS;
}

AAX_Result AAXStartup(IACFUnknown*)
{
    return AAX_SUCCESS;
}

AAX_Result AAXShutdown(IACFUnknown*)
{
    return AAX_SUCCESS;
}

AAX_Result AAXGetSDKVersion(std::uint64_t* version)
{
    if (version == nullptr)
        return AAX_ERROR_NULL_OBJECT;
    // Major version in the high half, minor in the low.
    *version = (std::uint64_t{2} << 32) | 0u;
    return AAX_SUCCESS;
}
