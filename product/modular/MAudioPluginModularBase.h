#pragma once

#include "modular/MAudioPluginWithFX.h"
#include "modular/MModuleRegistry.h"

// The sub-plugin host whose sub-plugins are placed from a module registry of
// its own: every modular plug-in (the product and every nested grid module)
// owns one, filled by its constructor and read-only afterwards.
class MAudioPluginModularBase : public MAudioPluginWithFX
{
public:
    explicit MAudioPluginModularBase(MPluginCreateParams& params);
    ~MAudioPluginModularBase() override;

    // The stored arrangements' lookup: direct, then through the aliases.
    MPluginDescriptor* GetPluginDescriptorByID(MStringT<60> const& name) const
    {
        return registry.GetPluginDescriptorByID(name);
    }
    // The direct lookup without aliases.
    MPluginDescriptor* GetPluginDescriptorByID_(MStringT<60> const& name) const
    {
        return registry.GetPluginDescriptorByID_(name);
    }

    MModuleRegistry registry;
};
