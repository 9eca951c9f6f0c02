/*
 * Defines the table of function pointers through which other code can supply windows, timers and
 * settings, plus three functions that report text. The two showing functions try their hook first
 * and fall back to stderr when it is unset or throws; the logging one goes straight to stderr. The
 * pointers are shared static state with no locking here, and since they start as null, a caller
 * has to test an entry before calling through it.
 */
#include "MPluginHooks.h"

#include <cstdio>
#include <vector>

// Every entry starts unset.

void (*MPluginHooks::ShowTextWindow)(MControl&, MStringT<60> const&, MStringT<60> const&) = nullptr;
// A null pointer is a constant initializer, so it is in place before any dynamic initializer runs.
// A hook assigned during static initialization elsewhere is therefore not reset later.
void (*MPluginHooks::SetControlEnabled)(MControl&, bool) = nullptr;
void (*MPluginHooks::DeleteControl)(MControl*) = nullptr;
MControl* (*MPluginHooks::CreatePluginWindowObject)(MControl&, MStringT<60> const&, MAudioPlugin&) = nullptr;
void (*MPluginHooks::InitializeWindow)(MControl&) = nullptr;
void (*MPluginHooks::InvalidateControl)(MControl&) = nullptr;
void (*MPluginHooks::InitializeControl)(MControl&) = nullptr;
bool (*MPluginHooks::SecretFeaturesEnabled)() = nullptr;
void (*MPluginHooks::SetModuleName)(MModule&, MStringT<60> const&) = nullptr;
// The hook itself is a plain pointer and cannot carry state, but its last argument is a
// std::function, so the callback handed to it may capture.
void (*MPluginHooks::AskTextAndInfo)(MControl&, MStringT<60> const&, MStringT<60> const&, MStringT<60> const&,
                                     MStringT<60> const&,
                                     std::function<void(MStringT<60> const&, MStringT<60> const&)>) = nullptr;
bool (*MPluginHooks::GetWindowGeometry)(MControl&, WindowGeometry&) = nullptr;
void (*MPluginHooks::SetRequestedClientSize)(MControl&, int, int) = nullptr;
void (*MPluginHooks::ShowMessageBox)(MStringT<60> const&) = nullptr;
void (*MPluginHooks::ShowError)(MControl*, MStringT<60> const&, MStringT<60> const&) = nullptr;
bool (*MPluginHooks::GetControlTag)(MControl&, int, long long&) = nullptr;
bool (*MPluginHooks::GetControlPointer)(MControl&, ControlPointer&) = nullptr;
bool (*MPluginHooks::RunParameterMenu)(MAudioPlugin&, int, MControl&) = nullptr;
void (*MPluginHooks::ShowParameterHelp)(MControl*, MStringT<60> const&) = nullptr;
MControl* (*MPluginHooks::CreateCustomPresetWindow)(MControl&, MAudioPlugin&, MStringT<60> const&) = nullptr;
bool (*MPluginHooks::IsControlShown)(MControl&) = nullptr;
void (*MPluginHooks::SetControlShown)(MControl&, bool) = nullptr;
void (*MPluginHooks::ShowFatalError)(MStringT<60> const&) = nullptr;
void* (*MPluginHooks::StartTimer)(int, void (*)(void*), void*) = nullptr;
void (*MPluginHooks::StopTimer)(void*) = nullptr;
bool (*MPluginHooks::RunTimerIfDue)(void*) = nullptr;
bool (*MPluginHooks::RightClickDefault)() = nullptr;
bool (*MPluginHooks::PluginDisableOnSilence)() = nullptr;
bool (*MPluginHooks::SilenceWhenBusy)() = nullptr;
MControl* (*MPluginHooks::GetModuleRootControl)(MModule&) = nullptr;
void (*MPluginHooks::PrepareEditorWindow)(MControl&) = nullptr;
void (*MPluginHooks::SetControlFocus)(MControl&) = nullptr;
void (*MPluginHooks::AdaptEditorWindowStyle)(MControl&, bool) = nullptr;
void (*MPluginHooks::ActualiseControlChain)(MControl&) = nullptr;
bool (*MPluginHooks::RestoreSystemWindow)(MControl&, bool, bool) = nullptr;
bool (*MPluginHooks::HasSystemWindow)(MControl&) = nullptr;
void (*MPluginHooks::HideWindow)(MControl&) = nullptr;
void (*MPluginHooks::SetSystemParent)(MControl&, void*, void*) = nullptr;
void (*MPluginHooks::DestroySystemWindow)(MControl&) = nullptr;
bool (*MPluginHooks::IsWindowInitialized)(MControl&) = nullptr;
void (*MPluginHooks::SetWindowInitialized)(MControl&, bool) = nullptr;

namespace
{
// Allocation can throw, and an exception leaving a noexcept function ends the process through
// std::terminate. It is swallowed here instead, at the cost of losing the line.
void LogText(char const* kind, MStringT<60> const& text) noexcept
{
    try
    {
        // The extra byte leaves room for the terminating zero: a text of length 5 gets 6 bytes,
        // all zero at first. An empty text still gets one, so "%s" has a valid string to read.
        std::vector<char> bytes(static_cast<std::size_t>(text.GetLength()) + 1);
        text.GetASCII(bytes.data(), 1);
        // The text is an argument and not the format, so a percent sign in it prints as it stands.
        std::fprintf(stderr, "%s: %s\n", kind, bytes.data());
    }
    catch (...)
    {
    }
}
} // namespace

void MPluginShowMessage(MStringT<60> const& text) noexcept
{
    if (MPluginHooks::ShowMessageBox != nullptr)
    {
        try
        {
            MPluginHooks::ShowMessageBox(text);
            // Reached only when the hook came back normally. After a throw control falls through
            // to the log, so a hook that failed late may have shown the text already.
            return;
        }
        catch (...)
        {
        }
    }
    LogText("message", text);
}

// Follows the same path as MPluginShowMessage with its own hook and the "error" label. It does not
// end the process itself; control returns to the caller.
void MPluginShowFatalError(MStringT<60> const& text) noexcept
{
    if (MPluginHooks::ShowFatalError != nullptr)
    {
        try
        {
            MPluginHooks::ShowFatalError(text);
            return;
        }
        catch (...)
        {
        }
    }
    LogText("error", text);
}

// Consults no hook, so it opens no window and works before any entry is set.
void MPluginLogError(MStringT<60> const& text) noexcept
{
    LogText("error", text);
}
