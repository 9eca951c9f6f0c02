#pragma once

#include "runtime/MServiceSlot.h"
#include "text/MString.h"

class MContent;
class MControl;

// How the information and error windows are shown: by default the
// framework's own modal windows, which the dialogs install in Windows as
// the GUI library loads. Without them, or without a GUI module to make
// them under, an information window shows nothing and an error goes to the
// plug-in's message path (a message box, else the error log). A test
// installs a presenter of its own in Installed to see what would be shown
// without running the windows; it overrides what it wants to see and the
// rest (these defaults) still opens the windows. The controls show their
// errors through MShowError below, so that they need nothing of the
// dialogs above them.
class MDialogPresenter
{
public:
    virtual void ShowInfo(MControl* window, MContent& content, MStringT<60> const& title);
    virtual void ShowError(MControl* control, MContent& content, MStringT<60> const& caption);

    // Empty: the framework's windows (the default presenter).
    static MServiceSlot<MDialogPresenter> Installed;
    // The framework's windows; empty when the dialogs are not linked in.
    static MServiceSlot<MDialogPresenter> Windows;

protected:
    ~MDialogPresenter() = default;
};

// The pointer forms of the message functions (MDialogs.h), through the
// installed presenter: a null control means the GUI module's root control
// (a window without owner). The text form of the error makes the content
// with the options 0x18.
void MShowInfo(MControl* window, MContent& content, MStringT<60> const& title);
void MShowError(MControl* control, MContent& content, MStringT<60> const& caption);
void MShowError(MControl* control, MStringT<60> const& message, MStringT<60> const& caption);
