/*
 * Supplies the plug-in core with two services, one for the controls that edit parameters and one
 * for the steps of an editor window's life. The free functions do the work on MControl and
 * MWindowsModule, while EditorControls and WindowServices only forward their virtual calls to
 * them. InstallEditorWindowServices registers one object of each, and has to run before the core
 * asks for either service.
 */
#include "plugin/MEditorWindowInstall.h"

#include "controls/MButton.h"
#include "controls/MCheckBox.h"
#include "core/MControl.h"
#include "core/MWindowsModule.h"
#include "MPluginServices.h"
#include "parameters/MParameter.h"

namespace MEditorWindowInstallDetail
{

// The caption buttons of a plug-in editor window: help (bit 3) alone.
constexpr std::uint8_t CaptionHelpOnly = 0x08;

// Links a parameter and a control in both directions. Changes and touches of the control reach the
// parameter only when the caller asks for them, but a change of the parameter always actualises
// the control. A control that merely displays the value can therefore pass false for both flags.
// The tag stores the parameter under EditorTag, so that it can be found again from the control's
// tag set.
void ConnectEditor(MParameter& parameter, MControl& control, bool followChanges, bool reportTouches)
{
    if (followChanges)
        control.OnChange.Add(&parameter, &MParameter::OnParameterChangeHandler);
    if (reportTouches)
        control.OnSystemEvent.Add(&parameter, &MParameter::OnParameterTouchHandler);
    parameter.OnChange.Add(&control, &MControl::OnPerformActualise);
    control.GetTagSet().Attach(MParameter::EditorTag, &parameter, false);
}

// The control, and its label with it, enabled and shown as the parameter is.
void ApplyEditorState(MControl& editor, bool enabled, bool visible)
{
    editor.SetEnabled(enabled);
    editor.SetVisible(visible);
    if (MControl* const label = editor.LabelControl; label != nullptr)
    {
        label->SetEnabled(enabled);
        label->SetVisible(visible);
    }
}

// A group's switch shows on the check box or switch button that edits it.
void ApplySwitchState(MControl& editor, bool on)
{
    // The check box is tried first, and a control of neither type is left as it is.
    if (auto* const box = dynamic_cast<MCheckBox*>(&editor))
        box->SetCheck(MTypeStorage<char, char>(static_cast<char>(on ? 1 : 0)));
    else if (auto* const button = dynamic_cast<MButton*>(&editor))
        button->SetSwitched(on ? 1 : 0);
}

// Gives null for a module that is not an MWindowsModule, and also when its RootControl is not set,
// so the caller has to test the result.
MControl* GetModuleRootControl(MModule& module)
{
    auto* const windows = dynamic_cast<MWindowsModule*>(&module);
    return windows != nullptr ? windows->RootControl : nullptr;
}

void PrepareEditorWindow(MControl& window)
{
    // The window may be placed inside a host's view through SetSystemParent, so it does not centre
    // itself, save its own state or close on Escape.
    window.Set(MControl::WindowFlag::MoveToScreenCenter, false);
    window.Set(MControl::WindowFlag::AutoSaveState, false);
    window.Set(MControl::ControlFlag::CloseOnEscape, false);
    window.CaptionButtons = CaptionHelpOnly;
}

void SetControlFocus(MControl& control)
{
    control.SetFocus();
}

void AdaptEditorWindowStyle(MControl& window, bool fitToScreen)
{
    MWindowsModule* const module = window.Module;
    // A window without a module, or a module without style settings of its own, is left untouched.
    if (module == nullptr || !module->IsPerModuleStyleSettings())
        return;
    // The module's own settings are switched on before the fit, so that the fit runs with them in
    // use.
    module->SetPerModuleStyleSettingsInUse(true);
    if (fitToScreen)
        module->EnsureWindowFitsTheScreen(window, module->IsStyleSaveOnWindowInit(), MVector2DT<int>(0, 50));
}

void ActualiseControlChain(MControl& window)
{
    window.ActualiseControlChain();
}

bool RestoreSystemWindow(MControl& window, bool resizable, bool viewOnly)
{
    // The result is handed back unchanged, and the caller has to look at it to learn how the
    // restore went.
    return window.RestoreSystemWindow(resizable ? 1 : 0, viewOnly ? 1 : 0);
}

bool HasSystemWindow(MControl& window)
{
    return window.Has(MControl::ControlFlag::HasSystemWindow);
}

void HideWindow(MControl& window)
{
    window.Hide();
}

void SetSystemParent(MControl& window, void* view, void* hostWindow)
{
    window.SetSystemParent(view, hostWindow);
}

void DestroySystemWindow(MControl& window)
{
    window.DestroySystemWindow();
}

// Reads the flag of the window that holds the control, not of the control itself, so controls in
// one window give the same answer. Without a window the answer is false.
bool IsWindowInitialized(MControl& control)
{
    return control.Window != nullptr && control.Window->Has(MControl::ControlFlag::Initialized);
}

// Writes the flag that IsWindowInitialized reads. For a control without a window the call has no
// effect, and a later read still gives false.
void SetWindowInitialized(MControl& control, bool initialized)
{
    if (control.Window != nullptr)
        control.Window->Set(MControl::ControlFlag::Initialized, initialized);
}

MTagSet<16> const* GetControlTags(MControl& control)
{
    // Points into the control itself, so the result must not be kept longer than the control
    // lives.
    return &control.GetTagSet();
}

// The parameters' side of the editor controls, for the plug-in core.
struct EditorControls final : MParameterEditorControls
{
    void ApplyEditorState(MControl& editor, bool enabled, bool visible) override
    {
        // The namespace is spelled out because the plain name would find this member first, and
        // the call would not reach the free function. The other forwarding members do the same.
        MEditorWindowInstallDetail::ApplyEditorState(editor, enabled, visible);
    }
    void ApplySwitchState(MControl& editor, bool on) override
    {
        MEditorWindowInstallDetail::ApplySwitchState(editor, on);
    }
    void ConnectEditor(MParameter& parameter, MControl& control, bool followChanges, bool reportTouches) override
    {
        MEditorWindowInstallDetail::ConnectEditor(parameter, control, followChanges, reportTouches);
    }
    MTagSet<16> const* GetControlTags(MControl& control) override
    {
        return MEditorWindowInstallDetail::GetControlTags(control);
    }
};

// The editor window's steps, for the plug-in core.
struct WindowServices final : MEditorWindowServices
{
    MControl* GetModuleRootControl(MModule& module) override
    {
        return MEditorWindowInstallDetail::GetModuleRootControl(module);
    }
    void PrepareEditorWindow(MControl& window) override { MEditorWindowInstallDetail::PrepareEditorWindow(window); }
    void SetControlFocus(MControl& control) override { MEditorWindowInstallDetail::SetControlFocus(control); }
    void AdaptEditorWindowStyle(MControl& window, bool fitToScreen) override
    {
        MEditorWindowInstallDetail::AdaptEditorWindowStyle(window, fitToScreen);
    }
    void ActualiseControlChain(MControl& window) override { MEditorWindowInstallDetail::ActualiseControlChain(window); }
    bool RestoreSystemWindow(MControl& window, bool resizable, bool viewOnly) override
    {
        return MEditorWindowInstallDetail::RestoreSystemWindow(window, resizable, viewOnly);
    }
    bool HasSystemWindow(MControl& window) override { return MEditorWindowInstallDetail::HasSystemWindow(window); }
    void HideWindow(MControl& window) override { MEditorWindowInstallDetail::HideWindow(window); }
    void SetSystemParent(MControl& window, void* view, void* hostWindow) override
    {
        MEditorWindowInstallDetail::SetSystemParent(window, view, hostWindow);
    }
    void DestroySystemWindow(MControl& window) override { MEditorWindowInstallDetail::DestroySystemWindow(window); }
    bool IsWindowInitialized(MControl& control) override
    {
        return MEditorWindowInstallDetail::IsWindowInitialized(control);
    }
    void SetWindowInitialized(MControl& control, bool initialized) override
    {
        MEditorWindowInstallDetail::SetWindowInitialized(control, initialized);
    }
};
} // namespace MEditorWindowInstallDetail

void InstallEditorWindowServices()
{
    using namespace MEditorWindowInstallDetail;
    // Only the addresses are handed over, so both objects have to outlive every use of the
    // services; MProcessService holds them for that reason.
    MParameterEditorControls::Installed.Install(&MProcessService<EditorControls>());
    MEditorWindowServices::Installed.Install(&MProcessService<WindowServices>());
}
