/*
 * Passes a modular plug-in's voice events and per-block voice preparation on to its modules.
 * CreateVoice and ForwardVoiceEvent first compare the voice's generation with the grid's, then
 * ForEachModuleVoice pairs processor i with module voice i. The processors come from the virtual
 * GetProcessorCount and GetProcessor, so a class that overrides them redirects the walk.
 */
#include "modular/MAudioPluginModularBase.h"

#include "events/MTryLocker.h"

MAudioPluginModularBase::MAudioPluginModularBase(MPluginCreateParams& params) : MAudioPluginWithFX(params) {}

MAudioPluginModularBase::~MAudioPluginModularBase()
{
    // The modules borrow their descriptors: they go first.
    subPlugins.Clear(false, true);
}

int MAudioPluginModularBase::GetProcessorCount()
{
    return subPlugins.GetCount();
}

MAudioPluginWithFX::MSubPlugin* MAudioPluginModularBase::GetProcessor(int index)
{
    return index >= 0 && index < subPlugins.GetCount() ? subPlugins[index] : nullptr;
}

bool MAudioPluginModularBase::IsVoiceEnabledForModule(int, MVoiceInfo const&, MVoiceData*)
{
    return true;
}

// ---------------------------------------------------------------------------
// voices

void MAudioPluginModularBase::MModularVoiceBase::Release()
{
    // Bounded by the voice's own count, not GetProcessorCount, so a voice of an older schedule
    // still releases all its module voices.
    for (int i = 0; i < moduleVoiceCount; ++i)
        GetModuleVoice(i)->Release();
}

template <class Step>
bool MAudioPluginModularBase::ForEachModuleVoice(MModularVoiceBase& voice, Step step)
{
    // The smaller count keeps both lookups in range: 5 module voices against 3 processors visit 0
    // to 2.
    int const count = voice.moduleVoiceCount < GetProcessorCount() ? voice.moduleVoiceCount : GetProcessorCount();
    for (int i = 0; i < count; ++i)
    {
        MAudioPlugin& plugin = GetProcessor(i)->GetPlugin();
        MTryLocker processing(plugin.GetProcessingLock());
        if (!processing.IsHolding())
        {
            // With the grid at 7, the voice drops from 7 to 6 and IsCurrent rejects its later
            // events. Modules earlier in the order have already had this step.
            --voice.generation;
            return false;
        }
        // Taken after the processing lock, the same order as in Rebuild.
        MLockerT<1> store(plugin.GetAutomationLock());
        if (!step(i, plugin, *voice.GetModuleVoice(i)))
            return false;
    }
    return true;
}

bool MAudioPluginModularBase::CreateVoice(MVoiceInfo const& info, MVoiceData* data)
{
    if (!IsCurrent(data))
        return false;
    auto& voice = static_cast<MModularVoiceBase&>(*data);
    return ForEachModuleVoice(voice,
                              [&](int i, MAudioPlugin& plugin, MVoiceData& moduleVoice)
                              {
                                  // A module left out counts as done, and its 0 keeps later events
                                  // from it; a module that fails ends the walk with false.
                                  bool const enabled = IsVoiceEnabledForModule(i, info, data);
                                  moduleVoice.voiceActive = enabled ? 1 : 0;
                                  return !enabled || plugin.CreateVoice(info, &moduleVoice);
                              });
}

void MAudioPluginModularBase::ForwardVoiceEvent(MVoiceInfo const& info, MVoiceData* data,
                                                void (MAudioPlugin::*event)(MVoiceInfo const&, MVoiceData*))
{
    if (IsCurrent(data))
        ForEachModuleVoice(static_cast<MModularVoiceBase&>(*data),
                           [&](int, MAudioPlugin& plugin, MVoiceData& moduleVoice)
                           {
                               // The call through the member pointer is virtual, so a nested
                               // modular plug-in runs its own override and forwards further.
                               if (moduleVoice.voiceActive != 0)
                                   (plugin.*event)(info, &moduleVoice);
                               return true;
                           });
}

void MAudioPluginModularBase::ReleaseVoice(MVoiceInfo const& info, MVoiceData* data)
{
    ForwardVoiceEvent(info, data, &MAudioPlugin::ReleaseVoice);
}

void MAudioPluginModularBase::StopVoice(MVoiceInfo const& info, MVoiceData* data)
{
    ForwardVoiceEvent(info, data, &MAudioPlugin::StopVoice);
}

void MAudioPluginModularBase::RestartVoice(MVoiceInfo const& info, MVoiceData* data)
{
    ForwardVoiceEvent(info, data, &MAudioPlugin::RestartVoice);
}

void MAudioPluginModularBase::ProcessVoicesBefore(int count)
{
    if (TakeUpdateNeeded())
        AnyChangeNotify();
    PreProcessAudioInitial(count);
    // Unlike the voice events, this walk takes no module lock here.
    for (int i = 0; i < GetProcessorCount(); ++i)
        GetProcessor(i)->GetPlugin().ProcessVoicesBefore(count);
}
