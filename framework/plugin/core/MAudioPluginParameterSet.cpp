// The parameter set of MAudioPlugin: what it adds to the registry, how it
// takes a sub-plugin's parameters, which records the host sees, and the
// update protocol that rebuilds a registry under the root plug-in's locks.

#include "MPluginServices.h"
#include "core/MAudioPlugin.h"
#include "core/MParameterReadAhead.h"
#include "events/MRealTimeScope.h"
#include "modulation/MController.h"
#include "modulation/MMultiParameter.h"
#include "modulators/MArp.h"
#include "modulators/MLFO.h"
#include "parameters/MParameter.h"
#include "text/MStringCompare.h"

void MAudioPlugin::AddParameters()
{
    MAudioPluginBase::AddParameters();
    AddParameters_SubSystems();
}

void MAudioPlugin::AddParameters_SubSystems()
{
    int const first = automation.GetCount();
    if (bypassAvailable)
        AddParameter(bypass, MStringT<60>());
    if (oversamplingParametersAvailable)
    {
        AddParameter(oversamplingNormal, MStringT<60>());
        AddParameter(oversamplingOffline, MStringT<60>());
        AddParameter(hqOversampling, MStringT<60>());
    }
    for (int i = 0; i < lfos.GetCount(); ++i)
        lfos[i]->AddAutomation();
    // Automatable inside the plug-in, not listed to the host.
    for (int k = first; k < automation.GetCount(); ++k)
        automation[k].parameter->SetFlag(MParameter::FlagShownToHost, false);
    for (int i = 0; i < multiParameters.GetCount(); ++i)
        multiParameters[i]->AddAutomation();
    AddMIDIAutomation();
    if (arpeggiator != nullptr)
    {
        bool const isMXXX = MStringCompare::CompareStrings(MPlugin::name, 0, MStringT<60>("MXXX"), 0,
                                                           MStringCompare::MaximumCount) == 0;
        arpeggiator->AddAutomation(isMXXX ? 91100 : 0);
    }
}

void MAudioPlugin::AddMIDIAutomation()
{
    // Links beyond the 32nd still work for MIDI; they are not registered.
    int const links = controllers.GetCount() < 32 ? controllers.GetCount() : 32;
    for (int i = 0; i < links; ++i)
        controllers[i]->AddAutomation();
    int const notes = noteControllers.GetCount() < 32 ? noteControllers.GetCount() : 32;
    for (int i = 0; i < notes; ++i)
        noteControllers[i]->AddAutomation();
}

void MAudioPlugin::PostProcessParameters()
{
    if (!multiParametersToHost)
        return;
    for (int i = 0; i < automation.GetCount(); ++i)
        automation[i].parameter->SetFlag(MParameter::FlagShownToHost, false);
    for (int i = 0; i < multiParameters.GetCount(); ++i)
        multiParameters[i]->GetParameter().SetFlag(MParameter::FlagShownToHost, true);
}

char MAudioPlugin::UpdateParameterSet()
{
    // The records are set aside: a rebuild that comes out the same takes
    // them back with their handlers.
    RetireParameters();
    char changed = 0;
    for (int i = 0; i < multiParameters.GetCount(); ++i)
        if (multiParameters[i]->UpdateParameterSet())
            changed = 1;
    for (int i = 0; i < lfos.GetCount(); ++i)
        if (lfos[i]->UpdateParameterSet())
            changed = 1;
    return changed;
}

void MAudioPlugin::AddSubPluginParameters(MAudioPlugin& sub, MStringT<60> section, char hideFromHost)
{
    if (!subPluginParametersExported)
        return;
    sub.InitializeParameters(true);
    if (!sub.multiParametersExportedOnly)
    {
        // Room for the whole sub-plugin at once.
        ReserveAutomation(automation.GetCount() + sub.GetAutomationCount());
        // The section's 8-bit form once for all its records.
        MStringSet::Prefix const prefix(section, MParameter::SectionSeparator(section));
        int const count = sub.GetAutomationCount();
        int const start = automation.GetCount();
        AddSubPluginRecords(sub, 0, count, section, prefix);
        if (!hideFromHost)
            return;
        for (int i = 0; i < count; ++i)
        {
            if (i + MParameterReadAhead::Distance < count)
                MParameterReadAhead::Flags(*sub.GetAutomaton(i + MParameterReadAhead::Distance).parameter, true);
            MParameter& parameter = *automation[start + i].parameter;
            // Written only when set: a rebuild finds it clear already, and
            // the plain read lets the waits for the next parameters overlap
            // where a locked write would hold them back.
            if (parameter.HasFlag(MParameter::FlagShownToHost))
                parameter.SetFlag(MParameter::FlagShownToHost, false);
        }
        return;
    }
    for (int i = 0; i < sub.multiParameters.GetCount(); ++i)
    {
        MParameterWithGUI& parameter = sub.multiParameters[i]->GetParameter();
        if (parameter.GetHostNumber() < 0)
            parameter.SetHostNumber(0);
        MAutomaton& record = AddParameter(parameter, section);
        record.subPluginRecord = 1;
        if (hideFromHost)
            parameter.SetFlag(MParameter::FlagShownToHost, false);
    }
    AddParameter(sub.bypass, section).subPluginRecord = 1;
}

int MAudioPlugin::GetExpectedSubPluginRecordCount(MAudioPlugin& sub) const
{
    if (!subPluginParametersExported)
        return 0;
    if (sub.multiParametersExportedOnly)
        return sub.multiParameters.GetCount() + 1;
    return sub.GetExpectedAutomationCount();
}

MAudioPlugin& MAudioPlugin::GetRootPlugin()
{
    MAudioPlugin* root = this;
    while (root->parent != nullptr)
        root = root->parent;
    return *root;
}

namespace
{

// Lowers the root's automation-out counter on every way out of an update;
// a counter that was already below 1 is set to 0.
struct AutomationOutGuard
{
    explicit AutomationOutGuard(std::atomic<std::int32_t>& counter_) : counter(counter_)
    {
        counter.fetch_add(1, std::memory_order_acq_rel);
    }
    ~AutomationOutGuard()
    {
        if (counter.fetch_sub(1, std::memory_order_acq_rel) < 1)
            counter.store(0, std::memory_order_release);
    }
    std::atomic<std::int32_t>& counter;
};

} // namespace

void MAudioPlugin::RequestUpdateParameterSet(char showMappings)
{
    if (MRealTimeScope::IsActive())
    {
        // Structural work waits for the main thread.
        if (showMappings)
            parameterSetUpdateShowMappings.store(true, std::memory_order_release);
        parameterSetUpdatePending.store(true, std::memory_order_release);
        return;
    }
    MAudioPlugin& root = GetRootPlugin();
    if (showMappings)
        root.GetShared().mappingLog.InitializeEmptyString();
    {
        AutomationOutGuard guard(root.automationOut);
        MLockerT<1> access(root.GetParameterAccessSynchronizer());
        MLockerT<1> processing(root.GetProcessingLock());
        MLockerT<1> automationLock(root.GetAutomationLock());
        MOnNotifyParams record(nullptr, nullptr, static_cast<long long>(reinterpret_cast<std::intptr_t>(this)));
        parameterSetChangeEvent.ExecuteImmediately(record);
        UpdateParameterSet();
        parameterSetChangeAfterEvent.ExecuteImmediately(record);
    }
    if (showMappings)
        root.DisplayMappingChanges(1, nullptr);
}

void MAudioPlugin::ServicePendingUpdates()
{
    if (MRealTimeScope::IsActive() || !parameterSetUpdatePending.exchange(false, std::memory_order_acq_rel))
        return;
    char const show = parameterSetUpdateShowMappings.exchange(false, std::memory_order_acq_rel) ? 1 : 0;
    RequestUpdateParameterSet(show);
}

void MAudioPlugin::DisplayMappingChanges(char show, MStringT<60>* prefix)
{
    MPluginShared& record = GetShared();
    if (prefix != nullptr)
    {
        MStringT<60> text(*prefix);
        text << record.mappingLog;
        record.mappingLog = text;
    }
    MStringT<60> const text = record.mappingLog;
    record.mappingLog.InitializeEmptyString();
    ShowMappingLog(show, text);
}

void MAudioPlugin::ShowMappingLog(char show, MStringT<60> const& text)
{
    MPluginShared& record = GetShared();
    if (text.IsEmpty())
        return;
    MPluginWindowSystemOptions* const options = MPluginWindowSystemOptions::Installed.Get();
    bool const secret = options != nullptr && options->SecretFeaturesEnabled();
    MControl* const window = pluginWindow != nullptr ? pluginWindow : systemWindow;
    MPluginDialogs* const dialogs = MPluginDialogs::Installed.Get();
    if ((show || secret) && window != nullptr && record.windowDisplayed && replacementLogAvailable &&
        dialogs != nullptr)
    {
        dialogs->ShowTextWindow(*window, MStringT<60>("Parameter replacement log"), text);
    }
}
