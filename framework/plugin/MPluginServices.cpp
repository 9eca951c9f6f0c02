/*
 * Supplies what the plug-in core gets from a service whose entry nobody overrides, and the message
 * functions that can end in the error log. The base-class bodies do nothing and answer false or
 * null, so a caller takes its "nothing happened" path; only PluginDisableOnSilence answers true.
 * MPluginShowMessage and MPluginShowFatalError try the MPluginMessages slot first and fall back to
 * LogText, while MPluginLogError goes straight there.
 */
#include "MPluginServices.h"

#include <cstdio>
#include <vector>

// What an empty slot does: nothing visible, the fail-safe answer.

void MPluginControlServices::DeleteControl(MControl*) {}
void MPluginControlServices::InitializeControl(MControl&) {}
void MPluginControlServices::InitializeWindow(MControl&) {}
// The value argument is left as the caller set it, so the result has to be checked before it is
// used.
bool MPluginControlServices::GetControlTag(MControl&, int, long long&)
{
    return false;
}
// The geometry stays untouched as well. A fresh one has left 0 and right -1, which with inclusive
// bounds is a width of -1 - 0 + 1 = 0.
bool MPluginControlServices::GetWindowGeometry(MControl&, WindowGeometry&)
{
    return false;
}
void MPluginControlServices::SetRequestedClientSize(MControl&, int, int) {}

bool MPluginWindowSystemOptions::RightClickDefault()
{
    return false;
}
bool MPluginWindowSystemOptions::PluginDisableOnSilence()
{
    return true;
}
bool MPluginWindowSystemOptions::SilenceWhenBusy()
{
    return false;
}
bool MPluginWindowSystemOptions::SecretFeaturesEnabled()
{
    return false;
}

// The tick function is not kept, so it never runs for this null handle.
void* MPluginTimers::StartTimer(int, void (*)(void*), void*)
{
    return nullptr;
}
void MPluginTimers::StopTimer(void*) {}
bool MPluginTimers::RunTimerIfDue(void*)
{
    return false;
}

bool MPluginMessages::ShowMessageBox(MStringT<60> const&)
{
    return false;
}
bool MPluginMessages::ShowFatalError(MStringT<60> const&)
{
    return false;
}

void MPluginDialogs::ShowError(MControl*, MStringT<60> const&, MStringT<60> const&) {}
void MPluginDialogs::ShowTextWindow(MControl&, MStringT<60> const&, MStringT<60> const&) {}
// The callback is destroyed uncalled, which is the same to the caller as a cancelled window.
void MPluginDialogs::AskTextAndInfo(MControl&, MStringT<60> const&, MStringT<60> const&, MStringT<60> const&,
                                    MStringT<60> const&, std::function<void(MStringT<60> const&, MStringT<60> const&)>)
{
}

MControl* MEditorServices::CreatePluginWindowObject(MControl&, MStringT<60> const&, MAudioPlugin&)
{
    return nullptr;
}
void MEditorServices::SetControlEnabled(MControl&, bool) {}
bool MEditorServices::GetControlPointer(MControl&, ControlPointer&)
{
    return false;
}
bool MEditorServices::RunParameterMenu(MAudioPlugin&, int, MControl&)
{
    return false;
}
void MEditorServices::ShowParameterHelp(MControl*, MStringT<60> const&) {}
MControl* MEditorServices::CreateCustomPresetWindow(MControl&, MAudioPlugin&, MStringT<60> const&)
{
    return nullptr;
}
bool MEditorServices::IsControlShown(MControl&)
{
    return false;
}
void MEditorServices::SetControlShown(MControl&, bool) {}

MControl* MEditorWindowServices::GetModuleRootControl(MModule&)
{
    return nullptr;
}
void MEditorWindowServices::PrepareEditorWindow(MControl&) {}
void MEditorWindowServices::SetControlFocus(MControl&) {}
void MEditorWindowServices::AdaptEditorWindowStyle(MControl&, bool) {}
void MEditorWindowServices::ActualiseControlChain(MControl&) {}
bool MEditorWindowServices::RestoreSystemWindow(MControl&, bool, bool)
{
    return false;
}
bool MEditorWindowServices::HasSystemWindow(MControl&)
{
    return false;
}
void MEditorWindowServices::HideWindow(MControl&) {}
void MEditorWindowServices::SetSystemParent(MControl&, void*, void*) {}
void MEditorWindowServices::DestroySystemWindow(MControl&) {}
bool MEditorWindowServices::IsWindowInitialized(MControl&)
{
    return false;
}
void MEditorWindowServices::SetWindowInitialized(MControl&, bool) {}

void MControlRepaint::InvalidateControl(MControl&) {}

void MModuleNaming::SetModuleName(MModule&, MStringT<60> const&) {}

namespace
{
void LogText(char const* kind, MStringT<60> const& text) noexcept
{
    try
    {
        // One byte more than the length leaves room for the terminating zero that %s needs: a
        // length of 5 gives 6 bytes. The vector starts zero-filled.
        std::vector<char> bytes(static_cast<std::size_t>(text.GetLength()) + 1);
        text.GetASCII(bytes.data(), 1);
        // The text is an argument and not the format, so a percent sign in it is printed as it
        // stands.
        std::fprintf(stderr, "%s: %s\n", kind, bytes.data());
    }
    catch (...)
    {
    }
}
} // namespace

void MPluginShowMessage(MStringT<60> const& text) noexcept
{
    if (MPluginMessages* const messages = MPluginMessages::Installed.Get())
    {
        try
        {
            // Only an answer of true skips the log. False, an exception or an empty slot all lead
            // to LogText, so the message is not lost without a window.
            if (messages->ShowMessageBox(text))
                return;
        }
        catch (...)
        {
        }
    }
    LogText("message", text);
}

void MPluginShowFatalError(MStringT<60> const& text) noexcept
{
    // The slot is read once into a local, so the test and the call use the same pointer.
    if (MPluginMessages* const messages = MPluginMessages::Installed.Get())
    {
        try
        {
            if (messages->ShowFatalError(text))
                return;
        }
        catch (...)
        {
        }
    }
    LogText("error", text);
}

void MPluginLogError(MStringT<60> const& text) noexcept
{
    LogText("error", text);
}
