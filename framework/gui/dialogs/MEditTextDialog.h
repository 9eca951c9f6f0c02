#pragma once

#include <functional>

#include "core/MOnStringParams.h"
#include "core/MWindow.h"
#include "events/MEvent.h"
#include "text/MCharFilter.h"
#include "text/MString.h"

class MButton;
class MEdit;
class MEditMultiLine;
class MPanel;

// A text-entry window: one or two fields named "Editor", an on-screen
// keyboard, an area for controls of the caller's own (CustomArea), "Ok"
// (the default button) and optionally "Cancel". A window owned by the
// window of the given control, made under the GUI module's root control
// under the given name (which keys its stored state). The mode picks the
// fields: 0 one line, 1 a multi-line field, 2 a line above a multi-line
// information field. masked shows "#" for every character of the main
// field; a read-only window shows the text only and keeps its size in its
// state. Ending with ok raises OnText at once with the main text. Main
// thread.
class MEditTextDialog : public MWindow
{
public:
    enum Mode : int
    {
        SingleLine = 0,
        MultiLine = 1,
        WithInfo = 2
    };

    MEditTextDialog(MControl& control, MStringT<60> const& name, MStringT<60> const& caption, MStringT<60> const& text,
                    char withCancel, MCharFilter::Interface const& filter, char masked, int mode, char readOnly);
    ~MEditTextDialog() override;

    // The inherited close first (the close event queued), then with the
    // modal value ok OnText at once with the main text, the window its
    // sender.
    void ExecuteOnClose() override;

    // Sets the main text and ends the window with ok, as "Ok" does.
    void Confirm(MStringT<60> const& text);
    // The main field's text.
    MStringT<60> GetText() const;
    // A field's change, told as the window's own.
    void OnFieldChange(MOnNotifyParams& params);

    MButton* Ok = nullptr;
    MButton* Cancel = nullptr;
    MPanel* CustomArea = nullptr;
    MEvent<MOnStringParams, MHandlerNoAdditionals> OnText;
    MEdit* Edit = nullptr;
    MEditMultiLine* Info = nullptr;
};

// The blocking forms: the text (and the information text) written back
// and 1 only when the window ended with ok; otherwise nothing changes and
// the answer is 0.
char MShowEditText(MControl& control, MStringT<60> const& caption, MStringT<60>& text, char withCancel,
                   MCharFilter::Interface const& filter, char masked);
char MShowEditTextMultiLine(MControl& control, MStringT<60> const& caption, MStringT<60>& text, char withCancel,
                            MCharFilter::Interface const& filter, char masked);
// Shows text read-only; runs as MModalRun runs windows (modeless inside a
// host).
void MShowEditTextMultiLineReadOnly(MControl& control, MStringT<60> const& caption, MStringT<60> text);
char MShowEditTextAndInfo(MControl& control, MStringT<60> const& caption, MStringT<60>& text, MStringT<60> infoCaption,
                          MStringT<60>& info, char withCancel, MCharFilter::Interface const& filter, char masked);

// The asked forms, run as MModalRun runs windows (modeless inside a host,
// blocking stand-alone), with a cancel button and every character allowed:
// entered gets the text (and the information text) only when the window
// ended with ok, and never once control is gone. mode is SingleLine or
// MultiLine.
void MAskText(MControl& control, MStringT<60> const& caption, MStringT<60> const& text, int mode,
              std::function<void(MStringT<60> const& text)> entered);
void MAskTextAndInfo(MControl& control, MStringT<60> const& caption, MStringT<60> const& text,
                     MStringT<60> const& infoCaption, MStringT<60> const& info,
                     std::function<void(MStringT<60> const& text, MStringT<60> const& info)> entered);

// Opens a text-entry window over control without waiting and returns it;
// the caller owns it. handler receives the text once, when the window
// ends with ok (never after its target is gone).
MEditTextDialog* MShowEditText(MControl& control, MStringT<60> const& caption, MStringT<60> text,
                               MHandler<MOnStringParams, MEventTarget, MHandlerNoAdditionals> handler, char withCancel,
                               MCharFilter::Interface const& filter, char masked);
