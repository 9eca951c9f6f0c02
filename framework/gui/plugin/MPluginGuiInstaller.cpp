/*
 * Carries out on GUI controls, menus and windows what the plug-in core asks for through
 * MEditorServices. The work is done by free functions, and a final subclass of MEditorServices
 * forwards its virtual calls to the function of the same name. Install registers one shared
 * instance of that subclass first and then runs the installers of the other GUI services. The
 * functions keep no state between calls: the plug-in, control or parameter index they work on
 * arrives as an argument.
 */
#include "plugin/MPluginGuiInstaller.h"

#include <memory>

#include "MPluginServices.h"
#include "analyzer/MSpectralAnalyzerDisplay.h"
#include "content/MContent.h"
#include "controls/MControlValue.h"
#include "core/MAudioPlugin.h"
#include "core/MControl.h"
#include "core/MModalRun.h"
#include "dialogs/MDialogs.h"
#include "plugin/MParameterTextEditors.h"
#include "menus/MMenuItem.h"
#include "menus/MMenu.h"
#include "plugin/MEditorWindowInstall.h"
#include "plugin/MMultiParameterEditorControlsInstall.h"
#include "plugin/MPluginWindow.h"
#include "presets/MCustomPresetEditor.h"
#include "runtime/MException.h"
#include "stml/MSTML.h"
#include "values/MValue.h"

namespace MPluginGuiInstallerEntries
{
void SetControlEnabled(MControl& control, bool enabled)
{
    control.SetEnabled(enabled);
}

bool GetControlPointer(MControl& control, MEditorServices::ControlPointer& pointer)
{
    // Controls that carry no value, or whose Value is still null, give false and leave pointer
    // untouched, so the caller may read it after true alone.
    auto* const valued = dynamic_cast<MControlValue*>(&control);
    if (valued == nullptr || valued->Value == nullptr)
        return false;
    pointer.clientHeight = control.ClientRect.GetHeight();
    pointer.cursorY = control.GetLocalCursorPos().y;
    pointer.ratio = valued->Value->GetRatio();
    return true;
}

MControl* CreatePluginWindowObject(MControl& parent, MStringT<60> const& caption, MAudioPlugin& plugin)
{
    // The window's constructor hooks it to the GUI timer and keeps a reference to plugin, so
    // plugin has to outlive the window.
    return new MAudioPlugin::MPluginWindow(parent, caption, plugin);
}

// May return before the user has chosen, so the callback holds index by value and refers to
// nothing local. It holds plugin by reference, which therefore has to outlive the open menu.
bool RunParameterMenu(MAudioPlugin& plugin, int index, MControl& control)
{
    MList<MAudioPlugin::MPluginMenuItem, 0> items;
    plugin.GetParameterRClickMenu(index, items);
    auto menu = std::make_unique<MMenu>(control, MStringT<60>());
    // A negative id marks a separator, ids from 0 up are real entries: the ids 0, 1, -1, 2 give
    // two entries, a line and one more entry.
    for (MAudioPlugin::MPluginMenuItem const* item : items)
        if (item->id < 0)
            menu->AddSeparator();
        else
            menu->AddItem(new MMenuItem(item->text, item->help, item->icon, item->id));
    // The choice is taken when the menu closes: inside a host the menu
    // leaves the host's loop running.
    MModalRun::Open(control, std::move(menu),
                    [&plugin, index](MMenu& closed)
                    { plugin.ProcessParameterRClickMenu(index, static_cast<int>(closed.Result), &closed); });
    // True says that the menu was opened, not that an entry was chosen.
    return true;
}

void ShowParameterHelp(MControl* window, MStringT<60> const& message)
{
    // The unique_ptr frees the document if Load throws; after that, release hands it over to the
    // content.
    auto document = std::make_unique<MSTML>();
    document->Load(MPluginGuiInstaller::GetParameterHelpPage(message));
    MContent content(document.release());
    MShowInfo(window, content, MStringT<60>("Help"));
}
MControl* CreateCustomPresetWindow(MControl& parent, MAudioPlugin& plugin, MStringT<60> const& id)
{
    return new MCustomPresetEditor(parent, plugin, id);
}

bool IsControlShown(MControl& control)
{
    // An area of zero hides a control whatever its visibility says: one of 200 by 0 counts as not
    // shown.
    return control.Size.x > 0 && control.Size.y > 0 && control.IsVisibleButMayBeEmpty();
}

void SetControlShown(MControl& control, bool shown)
{
    if (shown)
        control.Show();
    else
        control.Hide();
}

// The plug-in GUI's side of the editor, for the plug-in core.
struct EditorServices final : MEditorServices
{
    MControl* CreatePluginWindowObject(MControl& parent, MStringT<60> const& caption, MAudioPlugin& plugin) override
    {
        // The namespace has to be spelled out here and in the forwarders below: the bare name
        // would find this member again and call itself without end.
        return MPluginGuiInstallerEntries::CreatePluginWindowObject(parent, caption, plugin);
    }
    void SetControlEnabled(MControl& control, bool enabled) override
    {
        MPluginGuiInstallerEntries::SetControlEnabled(control, enabled);
    }
    bool GetControlPointer(MControl& control, ControlPointer& pointer) override
    {
        return MPluginGuiInstallerEntries::GetControlPointer(control, pointer);
    }
    bool RunParameterMenu(MAudioPlugin& plugin, int index, MControl& control) override
    {
        return MPluginGuiInstallerEntries::RunParameterMenu(plugin, index, control);
    }
    void ShowParameterHelp(MControl* window, MStringT<60> const& message) override
    {
        MPluginGuiInstallerEntries::ShowParameterHelp(window, message);
    }
    MControl* CreateCustomPresetWindow(MControl& parent, MAudioPlugin& plugin, MStringT<60> const& id) override
    {
        return MPluginGuiInstallerEntries::CreateCustomPresetWindow(parent, plugin, id);
    }
    bool IsControlShown(MControl& control) override { return MPluginGuiInstallerEntries::IsControlShown(control); }
    void SetControlShown(MControl& control, bool shown) override
    {
        MPluginGuiInstallerEntries::SetControlShown(control, shown);
    }
};
} // namespace MPluginGuiInstallerEntries

MStringT<60> MPluginGuiInstaller::GetParameterHelpPage(MStringT<60> const& message)
{
    // The message is appended to a copy, so the shared template stays unchanged for the next call.
    MStringT<60> page(MControl::HelpInfoTemplate);
    page << message;
    return page;
}

void MPluginGuiInstaller::Install()
{
    // The service is registered by address, so the object behind it has to live as long as the
    // core may call it.
    MEditorServices::Installed.Install(&MProcessService<MPluginGuiInstallerEntries::EditorServices>());
    InstallEditorWindowServices();
    InstallMultiParameterEditorControls();
    InstallParameterTextEditors();
    MSpectralAnalyzerDisplayInstall::Install();
}
