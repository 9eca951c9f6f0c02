#pragma once

#include "runtime/MServiceSlot.h"
#include "text/MString.h"

class MControl;
class MControlValue;

// How a value control opens its text-entry window without knowing the
// dialogs above it, which install their window in Dialogs as the GUI
// library loads. Without them nothing opens.
class MValueTextEntry
{
public:
    // Makes, without showing it, the single-line text-entry window under
    // control for its value (second false) or its maximum (true), prompted
    // prompt and showing the value's text under its character filter. The
    // value's window is customised by the value and placed over control;
    // the maximum's opens as the plain text entry does. A confirmed text
    // goes to OnEditText or OnEditTextMax. The caller owns the window.
    virtual MControl* Make(MControlValue& control, MStringT<60> const& prompt, char second) = 0;

    // The dialogs' text-entry window; empty when they are not linked in.
    static MServiceSlot<MValueTextEntry> Dialogs;

protected:
    ~MValueTextEntry() = default;
};
