#pragma once

#include <cstdint>

#include "containers/MVector2D.h"
#include "events/MEvent.h"

// The record of the keyboard-shortcut event, queued for each matched key
// down: the control whose shortcut list matched, the key and flags, the
// pointer position, whether it matched before the focused control saw the
// key (1) or after (0), and the matching handler's value and data, copied
// in before each handler is called.
struct MOnKeyboardShortcutParams : MEventParams
{
    MControl* control = nullptr;
    long long reserved = 0;
    std::int32_t key = 0;
    std::uint8_t flags = 0;
    MVector2DT<int> pos;
    std::uint8_t beforeFocused = 0;
    std::int32_t value = 0;
    std::int64_t data = 0;
};

// The shortcut kept with each handler of the keyboard-shortcut event
// (MEvent<MOnKeyboardShortcutParams, MKeyboardShortcut>, a control's
// OnKeyboardShortcut): a handler runs for a record of its key and its
// beforeFocused whose flags are exactly its modifiers, or, with
// allowOtherModifiers, hold at least its modifiers. Execute drops the mouse
// buttons from a record's flags first (a key down matches whatever buttons
// are held); a key up is matched with its flags as they stand
// (HasMatchingHandler). A plain value.
struct MKeyboardShortcut
{
    static constexpr bool Filters = true;

    std::int32_t key = 0;
    std::uint8_t modifiers = 0;
    std::uint8_t allowOtherModifiers = 0;
    std::uint8_t beforeFocused = 0;
    std::int32_t value = 0;
    std::int64_t data = 0;

    // Clears the button bits (1, 2 and 4) of the record's flags.
    static void Normalize(MOnKeyboardShortcutParams& record) { record.flags &= static_cast<std::uint8_t>(~7u); }
    bool Matches(MOnKeyboardShortcutParams const& record) const;
    // Copies value and data into the record before the handler is called.
    void Prepare(MOnKeyboardShortcutParams& record) const
    {
        record.value = value;
        record.data = data;
    }
};

// A control's keyboard-shortcut event.
using MOnKeyboardShortcut = MEvent<MOnKeyboardShortcutParams, MKeyboardShortcut>;
