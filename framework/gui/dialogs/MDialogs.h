#pragma once

#include "text/MString.h"

class MContent;
class MControl;
class MFileFilter;

// The framework's own modal message windows. The information and error
// windows themselves come with the dialogs; until a dialog layer sets the
// hooks, an information window shows nothing and an error goes to the
// plug-in's message path (a message box, else the error log).
struct MDialogHooks
{
    static void (*ShowInfo)(MControl* window, MContent& content, MStringT<60> const& title);
    static void (*ShowError)(MControl* control, MContent& content, MStringT<60> const& caption);
};

// Shows content in the modal information window over window, titled title;
// returns when the user has closed it.
void MShowInfo(MControl* window, MContent& content, MStringT<60> const& title);
// Shows an error over control (null: no owner) with a caption (empty: the
// default). The text form makes the content with the options 0x18.
void MShowError(MControl* control, MContent& content, MStringT<60> const& caption);
void MShowError(MControl* control, MStringT<60> const& message, MStringT<60> const& caption);

// The native message box (MX11MessageBox): the text with an "OK" button,
// modal in a nested loop. Without a display, or when the box cannot be
// made, the text goes to standard error, the error log of a plug-in. The
// fatal error is the same box titled "Error". These serve the plug-in's
// ShowMessageBox and ShowFatalError hooks.
void MShowMessageBox(MStringT<60> const& text);
void MShowFatalError(MStringT<60> const& text);

// The file panels. There is no system panel on this platform that a
// plug-in inside a host may start, so the "system" panel is the framework's
// own file dialog, shown modally over the requesting control through Run.
class MFileDialog
{
public:
    // The open panel (save false: one file, never a folder) or the save
    // panel, titled title; the chosen path, or the empty text for a cancel
    // or any other ending (also while Run is unset).
    static MStringT<60> ShowSystemFileDialog(MControl& control, char save, MStringT<60> const& title,
                                             MFileFilter* filter);
    // Set by the file dialog: runs it modally and answers the path or the
    // empty text.
    static MStringT<60> (*Run)(MControl& control, char save, MStringT<60> const& title, MFileFilter* filter);
};
