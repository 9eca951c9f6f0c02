#pragma once

class MEditTextDialog;

// The pickers that time and frequency values add to the text-entry window.
// The pickers are GUI controls, so the GUI library sets these hooks from its
// static initialisation; a hook that is not set adds nothing. Main thread.
struct MValueEditorHooks
{
    // Adds the tempo-sync time picker (note lengths at the host tempo,
    // written into the dialog's edit field in milliseconds); owned by the
    // dialog.
    static void (*AddTimePicker)(MEditTextDialog& dialog);
    // Adds the note picker over lowestHz .. highestHz; owned by the dialog.
    static void (*AddFrequencyPicker)(MEditTextDialog& dialog, double lowestHz, double highestHz);
};
