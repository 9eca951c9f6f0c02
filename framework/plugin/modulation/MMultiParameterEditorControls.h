#pragma once

#include "runtime/MServiceSlot.h"

class MControl;

// How the editor controls of a multiparameter are told their state. The
// control classes live in the GUI library, which installs its
// implementation before its editors start. While none is installed no
// control changes, and the first control that needed one writes one line
// to the error log (once per process), so a missing implementation never
// leaves an editor silently inert. Main thread.
class MMultiParameterEditorControls
{
public:
    // Enables or disables a control and shows or hides it.
    virtual void ApplyControlState(MControl& control, bool enabled, bool visible) = 0;

    static MServiceSlot<MMultiParameterEditorControls> Installed;

    // The once-per-process log line for a missing entry, named by entry.
    static void ReportMissing(char const* entry) noexcept;
    // Lets the next missing entry be logged again (for tests).
    static void RearmMissingReport() noexcept;

protected:
    // Not destroyed through the interface (MProcessService).
    ~MMultiParameterEditorControls() = default;
};
