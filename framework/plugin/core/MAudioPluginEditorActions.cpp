// What the plug-in's editor asks of the plug-in: a parameter's context menu
// and its commands. The GUI itself is reached through MPluginHooks.

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "MPluginHooks.h"
#include "core/MAudioPlugin.h"
#include "parameters/MParameter.h"
#include "threads/MLock.h"

void MAudioPlugin::GetParameterRClickMenu(int index, MList<MPluginMenuItem, 0>& list)
{
    list.Add(new MPluginMenuItem(MStringT<60>("Default value"),
                                 MStringT<60>("Resets the parameter to its default value."), MStdIcon::Reset,
                                 MenuDefaultValue));
    bool const exists = index >= 0 && index < automation.GetCount() && automation[index].parameter != nullptr;
    if (!exists || !automation[index].parameter->GetHelpMessage().IsEmpty())
        list.Add(new MPluginMenuItem(MStringT<60>("Help"), MStringT<60>("Displays information about the parameter."),
                                     MStdIcon::Help, MenuHelp));
}

bool MAudioPlugin::ProcessParameterRClick(int index, MControl& control)
{
    if (parent != nullptr || MPluginHooks::RunParameterMenu == nullptr)
        return false;
    return MPluginHooks::RunParameterMenu(*this, index, control);
}

void MAudioPlugin::ProcessParameterRClickMenu(int index, int id, MMenu*)
{
    bool const exists = index >= 0 && index < automation.GetCount() && automation[index].parameter != nullptr;
    if (id == MenuDefaultValue && exists)
    {
        MParameter& parameter = *automation[index].parameter;
        double const ratio = parameter.GetParameterDefaultValue();
        // A block may run meanwhile: a ramp of the parameter still queued
        // would move it away again.
        MLockerT<1> lock(GetAutomationLock());
        if (parameter.SetParameterEdited(ratio))
        {
            RemoveAutomationEventsForParameter(index);
            parameter.SetParameterProcessing(ratio);
        }
    }
    else if (id == MenuHelp && MPluginHooks::ShowParameterHelp != nullptr)
        MPluginHooks::ShowParameterHelp(pluginWindow != nullptr ? pluginWindow : systemWindow,
                                        exists ? automation[index].parameter->GetHelpMessage() : MStringT<60>());
}
