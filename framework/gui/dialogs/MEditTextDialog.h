#pragma once

#include "core/MWindow.h"
#include "events/MEvent.h"
#include "text/MCharFilter.h"
#include "text/MString.h"

// The record of a confirmed text (the text-entry window's text event).
struct MOnStringParams : MOnNotifyParams
{
    MStringT<60> Text;

    MOnStringParams() = default;
    MOnStringParams(MEventProcessor* processor, MControl* control, MStringT<60> const& text)
        : MOnNotifyParams(processor, control), Text(text)
    {
    }
};

// A text-entry window: a prompt, an initial text, an optional Cancel button,
// a character filter for the field, a single-line (0), multi-line (1) or
// informing (2) field, and a read-only switch. A window of the owner's
// window (made under the GUI module's root control). So far the least the
// value controls need: the settings and the text event, which Confirm
// raises at once with the confirmed text; its controls come with the
// dialog windows. Main thread.
class MEditTextDialog : public MWindow
{
public:
    MEditTextDialog(MControl& owner, MStringT<60> const& id, MStringT<60> const& prompt, MStringT<60> const& text,
                    char cancelButton, MCharFilter::Interface const& filter, char option, int fieldKind, char readOnly);
    ~MEditTextDialog() override;

    // The user confirmed text: the text event runs at once with it, and the
    // window closes.
    void Confirm(MStringT<60> const& text);

    MStringT<60> Prompt;
    MStringT<60> Text;
    char CancelButton = 0;
    MCharFilter::Interface const* Filter = nullptr;
    char Option = 0;
    int FieldKind = 0;
    char ReadOnly = 0;
    MEvent<MOnStringParams, MHandlerNoAdditionals> OnText;
};

// Opens a text-entry window over owner without waiting and returns it
// (owned by the caller); handler receives the confirmed text.
MEditTextDialog* MShowEditText(MControl& owner, MStringT<60> const& prompt, MStringT<60> text,
                               MHandler<MOnStringParams, MEventTarget, MHandlerNoAdditionals> handler,
                               char cancelButton, MCharFilter::Interface const& filter, char readOnly);
