#pragma once

#include <atomic>
#include <cstdint>

#include "modular/MAudioPluginWithFX.h"
#include "modular/MModuleRegistry.h"

#include "core/MVoiceData.h"
#include "core/MVoiceInfo.h"

// The sub-plugin host whose sub-plugins are placed from a module registry of
// its own: every modular plug-in (the product and every nested grid module)
// owns one, filled by its constructor and read-only afterwards. Also keeps
// the grid generation, which every compilation of a grid advances, so that
// what was made under an older schedule (a voice) is recognised.
class MAudioPluginModularBase : public MAudioPluginWithFX
{
public:
    // A voice of a modular plug-in: one module voice per processor of the
    // schedule it was made under, at the offsets of its table (counted
    // from the table's start), all inside the caller's memory block.
    class MModularVoiceBase : public MVoiceData
    {
    public:
        // Releases every module voice.
        void Release() override;
        MVoiceData* GetModuleVoice(int index) const
        {
            return reinterpret_cast<MVoiceData*>(reinterpret_cast<char*>(table) + table[index]);
        }

        std::int32_t moduleVoiceCount = 0;
        std::int32_t* table = nullptr;
        std::uint8_t flag = 0;
    };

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

    // The voice events, forwarded to the module plug-ins in schedule order:
    // each module's processing lock is tried (busy: the voice turns stale
    // and the event stops) and its store lock taken. A voice of another
    // schedule is left alone (CreateVoice: false).
    bool CreateVoice(MVoiceInfo const& voice, MVoiceData* data) override;
    void ReleaseVoice(MVoiceInfo const& voice, MVoiceData* data) override;
    void StopVoice(MVoiceInfo const& voice, MVoiceData* data) override;
    void RestartVoice(MVoiceInfo const& voice, MVoiceData* data) override;
    void ProcessVoicesBefore(int count) override;

    std::int32_t GetGridGeneration() const { return gridGeneration.load(std::memory_order_acquire); }

protected:
    bool IsCurrent(MVoiceData const* data) const { return data != nullptr && data->generation == GetGridGeneration(); }
    // Runs step(index, plug-in, module voice) for every processor under the
    // module locking; false when a busy module made the voice stale.
    template <class Step>
    bool ForEachModuleVoice(MModularVoiceBase& voice, Step step);
    // A voice event to every module voice that sounds.
    void ForwardVoiceEvent(MVoiceInfo const& info, MVoiceData* data,
                           void (MAudioPlugin::*event)(MVoiceInfo const&, MVoiceData*));

public:
    MModuleRegistry registry;
    std::atomic<std::int32_t> gridGeneration{0};
};
