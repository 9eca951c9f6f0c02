#pragma once

class MControl;

// How the editor controls of a multiparameter are told their state. The
// control classes live in the GUI library, which sets the entry before its
// editors start. An entry left unset changes no control, and the first
// control that needed it writes one line to the error log (once per
// process), so a missing entry never leaves an editor silently inert. Main
// thread.
struct MMultiParameterEditorHooks
{
    // Enables or disables a control and shows or hides it.
    static void (*ApplyControlState)(MControl& control, bool enabled, bool visible);

    // The once-per-process log line for a missing entry, named by entry.
    static void ReportMissing(char const* entry) noexcept;
    // Lets the next missing entry be logged again (for tests).
    static void RearmMissingReport() noexcept;
};
