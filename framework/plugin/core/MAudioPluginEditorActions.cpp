// What the plug-in's editor asks of the plug-in: a parameter's context menu
// and its commands, and the notes of the note buttons. The GUI itself is
// reached through its services (MEditorServices, MPluginControlServices).

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "MPluginServices.h"
#include "core/MAudioPlugin.h"
#include "midi/MMIDINoteParams.h"
#include "parameters/MParameter.h"
#include "threads/MLock.h"

// The ids given to the items, MenuDefaultValue and MenuHelp, are the ones
// ProcessParameterRClickMenu tests when a choice comes back.
void MAudioPlugin::GetParameterRClickMenu(int index, MList<MPluginMenuItem, 0>& list)
{
    list.Add(new MPluginMenuItem(MStringT<60>("Default value"),
                                 MStringT<60>("Resets the parameter to its default value."), MStdIcon::Reset,
                                 MenuDefaultValue));
    bool const exists = index >= 0 && index < automation.GetCount() && automation[index].parameter != nullptr;
    // Help is left out for a real parameter with an empty help text. An index that names no
    // parameter still gets the item, and the command then shows an empty text.
    if (!exists || !automation[index].parameter->GetHelpMessage().IsEmpty())
        list.Add(new MPluginMenuItem(MStringT<60>("Help"), MStringT<60>("Displays information about the parameter."),
                                     MStdIcon::Help, MenuHelp));
}

bool MAudioPlugin::ProcessParameterRClick(int index, MControl& control)
{
    MEditorServices* const editorServices = MEditorServices::Installed.Get();
    // A plug-in that has a parent runs no menu of its own. False tells the caller that nothing was
    // shown.
    if (parent != nullptr || editorServices == nullptr)
        return false;
    return editorServices->RunParameterMenu(*this, index, control);
}

void MAudioPlugin::ProcessParameterRClickMenu(int index, int id, MMenu*)
{
    bool const exists = index >= 0 && index < automation.GetCount() && automation[index].parameter != nullptr;
    // MenuDefaultValue with an index that names no parameter falls to the branch below, whose id
    // test fails, so nothing happens.
    if (id == MenuDefaultValue && exists)
    {
        SetEditedAtOnce(index, automation[index].parameter->GetParameterDefaultValue());
    }
    else if (MEditorServices* const editorServices = MEditorServices::Installed.Get();
             id == MenuHelp && editorServices != nullptr)
        editorServices->ShowParameterHelp(pluginWindow != nullptr ? pluginWindow : systemWindow,
                                          exists ? automation[index].parameter->GetHelpMessage() : MStringT<60>());
}

void MAudioPlugin::OnClickGenerateNote(MOnNotifyParams& params)
{
    MControl* const button = params.GetControl();
    MPluginControlServices* const controls = MPluginControlServices::Installed.Get();
    MEditorServices* const editorServices = MEditorServices::Installed.Get();
    if (button == nullptr || controls == nullptr || editorServices == nullptr)
        return;
    long long note = 0;
    MEditorServices::ControlPointer pointer;
    if (!controls->GetControlTag(*button, 0, note) || !editorServices->GetControlPointer(*button, pointer))
        return;
    double const height = pointer.clientHeight;
    // The higher the click on the button, the louder the note: with a height of 100, a cursor at
    // 25 gives 0.75, and one below the button is held at 0. The inner maximum keeps a button of no
    // height from dividing by zero.
    double const velocity = std::max(0.0, std::min(1.0, (height - pointer.cursorY) / std::max(height, 1.0)));
    PlayNoteFromEditor(static_cast<std::uint8_t>(note), pointer.ratio >= 0.5, velocity);
}

// On or off and the velocity travel as one number, so that the queue carries a single value for
// each note; PlayEditorNote takes it apart again.
void MAudioPlugin::PlayNoteFromEditor(int note, bool on, double velocity)
{
    double const played = EditorNote(on, std::max(0.0, std::min(1.0, velocity)));
    // While the host plays, the next block plays it, after the edits queued
    // before it; the blocks' lock is not taken here.
    if (QueuesEditorEdits() && editorNotes.Push(note, played))
        return;
    // Reached when edits are not being queued or Push refused the note. Edits still waiting go
    // first, so that the note sounds with the settings made before it.
    if (HasEditorEdits())
        TakeEditorEditsHere();
    // The block's set-up must not run in the middle.
    MLockerT<1> lock(GetAutomationLock());
    PlayEditorNote(note, played);
}

// The sign of value tells on from off and the rest is the velocity: 1.75 is a note on at 0.75,
// -1.75 a note off at 0.75. Zero counts as a note off.
void MAudioPlugin::PlayEditorNote(int note, double value)
{
    MMIDINoteParams played;
    played.note = static_cast<std::uint8_t>(note);
    played.kind = value > 0.0 ? MMIDINoteParams::NoteOn : MMIDINoteParams::NoteOff;
    played.velocity = value > 0.0 ? value - 1.0 : -1.0 - value;
    played.position = GetTransport().position;
    UserDisableDisableOnSilenceActive();
    ProcessNotePerform(played, true);
}
