#pragma once

#include "core/MControl.h"
#include "core/MModalValue.h"

// A push button, so far as much of it as a window's default buttons need:
// a window hands the keys nothing else took to its DefaultButtons, and
// Return presses the button (PushKey) and its key up clicks it (UnpushKey,
// then Click). Click with a modal value runs the click handlers at once and
// ends the modal run of the button's window with that value; without one
// it queues OnClick. Switching, the look and the mouse handling of buttons
// are not built yet. Main thread.
class MButton : public MControl
{
public:
    MButton(MControl& parent, MStringT<60> const& id);
    ~MButton() override;

    // Return down: PushKey, shown pressed, 1; Return up: shown released,
    // UnpushKey, 1. Other events: on a window root MControl::PostEvent's
    // answer, else 0.
    int PostEvent(MSystemEventParams const& event) override;
    // Return went down; nothing here.
    virtual void PushKey();
    // Return went up: Click here.
    virtual void UnpushKey();
    // The button's click at pos (window coordinates).
    virtual void Click(MVector2DT<int> const& pos);

    // Whether a switch button is switched: its switched-state char (its
    // own, or an outside one SwitchedChar points at). Switch rings come
    // with the buttons themselves.
    bool IsSwitched() const { return *SwitchedChar != 0; }

    // The modal result the button ends its window's modal run with; none
    // by default.
    MModalValue::Enum ModalValue = MModalValue::None;
    char OwnSwitched = 0;
    char* SwitchedChar = &OwnSwitched;
};
