#pragma once

#include <cstdint>

#include "content/MContent.h"
#include "core/MControl.h"
#include "core/MModalValue.h"
#include "values/MTypeStorage.h"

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

    // What the button shows: its content, the switched content while
    // switched (when not disabled), the secondary content while the
    // secondary state is on, the adaptive content where the main one does
    // not fit. A changed content invalidates the button.
    void SetContent(MContent const& content);
    void SetSwitched(char switched);
    void SetSwitchedContent(MContent const& content);
    void DisableSwitchedContent();
    void SetSecondaryContent(MContent const& content);
    void SetAdaptiveContent(MContent const& content);
    // Binds the switched (secondary) state to an outside char, or to the
    // button's own char holding the storage's value; true when the char in
    // use changed.
    bool BindSwitched(MTypeStorage<char, char> storage);
    bool BindSecondary(MTypeStorage<char, char> storage);

    // Bits of Options.
    static constexpr std::uint8_t Switchable = 1;
    static constexpr std::uint8_t Unswitchable = 2;
    static constexpr std::uint8_t ShowBackground = 4;
    static constexpr std::uint8_t ShowAdaptiveContent = 8;

    // The modal result the button ends its window's modal run with; none
    // by default.
    MModalValue::Enum ModalValue = MModalValue::None;
    char OwnSwitched = 0;
    char* SwitchedChar = &OwnSwitched;
    char OwnSecondary = 0;
    char* SecondaryChar = &OwnSecondary;
    std::uint8_t Options = ShowBackground;
    MContent Content;
    MContent SwitchedContent;
    bool HasSwitchedContent = false;
    MContent SecondaryContent;
    MContent AdaptiveContent;
    // 255 by default, 180 for the secondary look.
    unsigned char ContentOpacity = 255;
};
