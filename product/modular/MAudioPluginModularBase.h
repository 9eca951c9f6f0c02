#pragma once

#include <atomic>
#include <cstdint>

#include "modular/MAudioPluginWithFX.h"
#include "modular/MModuleRegistry.h"

class MVoiceData;
struct MVoiceInfo;

// The sub-plugin host whose sub-plugins are placed from a module registry of
// its own: every modular plug-in (the product and every nested grid module)
// owns one, filled by its constructor and read-only afterwards. Also keeps
// the grid generation, which every compilation of a grid advances, so that
// what was made under an older schedule (a voice) is recognised.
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

    // The modules in processing order: here every sub-plugin; a grid
    // answers its compiled schedule.
    virtual int GetProcessorCount();
    virtual MSubPlugin* GetProcessor(int index);
    // Whether a voice reaches the module of processor index; here always.
    virtual bool IsVoiceEnabledForModule(int index, MVoiceInfo const& voice, MVoiceData* data);

    std::int32_t GetGridGeneration() const { return gridGeneration.load(std::memory_order_acquire); }

    MModuleRegistry registry;
    std::atomic<std::int32_t> gridGeneration{0};
};
