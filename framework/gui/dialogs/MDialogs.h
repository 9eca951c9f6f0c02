#pragma once

#include <functional>

#include "text/MString.h"
#include "content/MContent.h"
#include "core/MDialogPresenter.h"
#include "core/MWindow.h"

class MButton;
class MControl;
class MFileFilter;
class MStatic;

// The window of a message or a question, drawn by the framework: the
// message in "Info" above one to eight buttons "Button0" .. side by side,
// all ending the modal run with ok until the caller gives them contents
// and values. A window owned by the window of the given control, made
// under the GUI module's root control; its size is fixed, it is not saved
// and offers no help. The picture is taken and not shown. Main thread.
class MMessageDialogWindow : public MWindow
{
public:
    static constexpr int MaxButtons = 8;

    MMessageDialogWindow(MControl& control, MStringT<60> const& caption, MContent message, MContent picture,
                         int buttonCount, int defaultButton);
    ~MMessageDialogWindow() override;

    // The index of the button clicked last; -1 while none was.
    int GetClickedButton() const { return clicked; }
    void OnButtonClick(MOnClickParams& params);

    MStatic* Info = nullptr;
    MButton* Buttons[MaxButtons] = {};

private:
    int clicked = -1;
};

// The message functions. Each builds its window and runs it with the
// normal cursor forced; an empty caption gives the function's own
// ("Error", "Information", "Question"). A window that cannot be made a
// system window ends at once with cancel. The error and information
// windows and MAskYesNo run as MModalRun runs windows: modeless inside a
// host (they return at once and the window lives on until it is closed),
// blocking stand-alone; so does MAskWith3Buttons. MShowYesNo and
// MShowWindowWith3Buttons answer at once and so always run blocking.
void MShowError(MControl& control, MContent const& message, MStringT<60> const& caption);
void MShowInfo(MControl& control, MContent const& message, MStringT<60> const& caption);
// "Yes" and "No"; yesIsDefault makes "Yes" the default button, else "No".
// Escape does not close it. 1 only for "Yes".
char MShowYesNo(MControl& control, MContent const& message, char yesIsDefault, MStringT<60> const& caption);
// The same question answered when its window closes: answered(true) only
// for "Yes"; never when control goes first.
void MAskYesNo(MControl& control, MContent const& message, char yesIsDefault, MStringT<60> const& caption,
               std::function<void(bool yes)> answered);
// Three buttons ending with ok, cancel and yes; Escape and the close box
// end with cancel as well. The modal value.
int MShowWindowWith3Buttons(MControl& control, MContent const& message, MContent const& first, MContent const& second,
                            MContent const& third, int defaultButton, MStringT<60> const& caption);
// The same, also telling which button was clicked (0, 1, 2), or -1 when
// the window was closed otherwise: the second button and a closing both
// end with cancel.
int MShowWindowWith3Buttons(MControl& control, MContent const& message, MContent const& first, MContent const& second,
                            MContent const& third, int defaultButton, MStringT<60> const& caption, int& clickedButton);
// The same question answered when its window closes, as MAskYesNo is:
// answered(clicked) with the button's index (0, 1, 2), or -1 when the
// window was closed otherwise; never when control goes first.
void MAskWith3Buttons(MControl& control, MContent const& message, MContent const& first, MContent const& second,
                      MContent const& third, int defaultButton, MStringT<60> const& caption,
                      std::function<void(int clicked)> answered);

// The pointer forms (MShowInfo, MShowError with a control pointer) are
// declared with the presenter they go through (core/MDialogPresenter.h).

// The native message box (MX11MessageBox): the text with an "OK" button,
// modal in a nested loop. Without a display, or when the box cannot be
// made, the text goes to standard error, the error log of a plug-in. The
// fatal error is the same box titled "Error". These serve the plug-in
// core's messages (MPluginMessages).
void MShowMessageBox(MStringT<60> const& text);
void MShowFatalError(MStringT<60> const& text);

// The file panels (MFileDialog::ShowSystemFileDialog) are declared with the
// framework's file window.
