// What the plug-in's editor asks of the plug-in: a parameter's context menu
// and its commands, and the notes of the note buttons. The GUI itself is
// reached through MPluginHooks.

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "MPluginHooks.h"
#include "core/MAudioPlugin.h"
#include "midi/MMIDINoteParams.h"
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

void MAudioPlugin::OnClickGenerateNote(MOnNotifyParams& params)
{
    MControl* const button = params.GetControl();
    if (button == nullptr || MPluginHooks::GetControlTag == nullptr || MPluginHooks::GetControlPointer == nullptr)
        return;
    long long note = 0;
    MPluginHooks::ControlPointer pointer;
    if (!MPluginHooks::GetControlTag(*button, 0, note) || !MPluginHooks::GetControlPointer(*button, pointer))
        return;
    MMIDINoteParams played;
    played.note = static_cast<std::uint8_t>(note);
    played.kind = pointer.ratio >= 0.5 ? MMIDINoteParams::NoteOn : MMIDINoteParams::NoteOff;
    double const height = pointer.clientHeight;
    played.velocity = std::max(0.0, std::min(1.0, (height - pointer.cursorY) / std::max(height, 1.0)));
    played.position = GetTransport().position;
    // The block's set-up must not run in the middle.
    MLockerT<1> lock(GetAutomationLock());
    UserDisableDisableOnSilenceActive();
    ProcessNotePerform(played, true);
}
