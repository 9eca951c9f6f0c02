#pragma once

#include <cstdint>

#include "content/MContent.h"
#include "core/MControl.h"
#include "mask/MAlphaMask.h"
#include "text/MCharFilter.h"
#include "text/MString.h"

class MButton;
class MEdit;
class MLayout;
struct MOnNotifyParams;

// The on-screen keyboard: rows of MButton keys for text entry with the
// mouse (a touch screen, a tablet). The character filter of the field it
// serves chooses its blocks (letters with the space bar, the number pad)
// and disables the keys the filter rejects; the special-key column has
// Backspace and Del, and Tab and Enter for a multi-line field. Each click
// reaches the target edit as the events a physical key gives: a character
// event for a character key (letters in the case the text before the
// insertion point asks for), a key down and a key up for a special key.
// It paints nothing and handles no event itself. Keys have tab stop off,
// so that the keyboard focus stays in the edit. Two layouts are left to
// the opener: one for a working copy of the edit, one for its "Close"
// button. The keyboard owns its keys through the control tree; the target
// edit is borrowed and must outlive the keyboard (it is the copy in the
// same window, or the edit that embedded the keyboard). Main thread.
class MKeyboardControl : public MControl
{
public:
    // filter null allows every character; multiLine adds Tab and Enter and
    // gives the edit layout the space above the keys.
    MKeyboardControl(MControl& parent, MStringT<60> const& name, MCharFilter::Interface const* filter, char multiLine);
    ~MKeyboardControl() override;

    // One row of character keys under parent (added to parent's last
    // layout), indented by the left and right borders.
    void CreateButtonLine(MControl& parent, MStringT<60> characters, MCharFilter::Interface const* filter, int left,
                          int right);

    // Click handlers of the character keys (and the space bar) and of the
    // special keys; the clicked button is the record's control.
    void OnPressCharacter(MOnNotifyParams& params);
    void OnPressKey(MOnNotifyParams& params);

    // The character a character key of code c types into the target now:
    // with automatic capitalisation and a target, upper case at the start
    // of the text or after a sentence end (the backward walk from the
    // caret, or from before the selection), else lower; otherwise as
    // UpperCase says. Non-letters come back unchanged.
    char16_t ChooseCharacter(char16_t c) const;

    // The key code a key carries in tag 0 of its tag set; 0 for none.
    static int GetKeyCode(MControl const& key);
    static void SetKeyCode(MControl& key, int code);

    char CapitaliseAutomatically = 1;
    char UpperCase = 0;
    MAlphaMask EnterIcon;
    MAlphaMask BackspaceIcon;
    // Where the opener puts its working copy of the edit and its "Close"
    // button.
    MLayout* EditLayout = nullptr;
    MLayout* ButtonLayout = nullptr;
    // Set by the creator right after construction; not owned.
    MEdit* TargetEdit = nullptr;

private:
    MButton& AddSpecialKey(MControl& parent, MLayout& column, char const* name, int code, MContent const& content);
    // Sends event to the target with the pointer position and buttons of
    // the keyboard's own system window (both 0 without one).
    void Deliver(MSystemEventParams& event, std::uint8_t extraFlags);
};
