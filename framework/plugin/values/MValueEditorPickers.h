#pragma once

#include "runtime/MServiceSlot.h"

class MEditTextDialog;

// The pickers that time and frequency values add to the text-entry window.
// The pickers are GUI controls, so the GUI library installs its
// implementation from its static initialisation; with none installed the
// values add nothing. Main thread.
class MValueEditorPickers
{
public:
    // Adds the tempo-sync time picker (note lengths at the host tempo,
    // written into the dialog's edit field in milliseconds); owned by the
    // dialog.
    virtual void AddTimePicker(MEditTextDialog& dialog) = 0;
    // Adds the note picker over lowestHz .. highestHz; owned by the dialog.
    virtual void AddFrequencyPicker(MEditTextDialog& dialog, double lowestHz, double highestHz) = 0;

    static MServiceSlot<MValueEditorPickers> Installed;

protected:
    // Not destroyed through the interface (MProcessService).
    ~MValueEditorPickers() = default;
};
