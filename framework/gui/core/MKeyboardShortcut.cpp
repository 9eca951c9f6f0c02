/*
 * Tests a key record against one handler's shortcut.
 */
#include "core/MKeyboardShortcut.h"

bool MKeyboardShortcut::Matches(MOnKeyboardShortcutParams const& record) const
{
    if (record.beforeFocused != beforeFocused || record.key != key)
        return false;
    // With modifiers 8, flags 24 pass here but fail the exact comparison below.
    if (allowOtherModifiers)
        return (record.flags & modifiers) == modifiers;
    return record.flags == modifiers;
}
