/*
 * Puts -1 in place of the registry's cursor override for the object's lifetime and restores the
 * earlier value afterwards, so nested objects unwind in turn.
 */
#include "controls/MNormalCursor.h"

#include "core/MControl.h"
#include "core/MWindows.h"
#include "windowsystem/MWindowSystem.h"

namespace MNormalCursorDetail
{
// The override takes effect at once in the active window.
void Show(MWindows& windows, int cursor)
{
    windows.CursorOverride = cursor;
    if (windows.WindowSystem != nullptr)
        if (MControl* active = windows.WindowSystem->GetActiveWindow())
            active->UpdateCursor();
}
} // namespace MNormalCursorDetail

MNormalCursor::MNormalCursor(MControl&)
{
    if (MWindows* const windows = MWindows::Instance)
    {
        saved = windows->CursorOverride;
        MNormalCursorDetail::Show(*windows, -1);
    }
}

MNormalCursor::~MNormalCursor()
{
    // The registry is looked up again, since it may have gone since construction.
    if (MWindows* const windows = MWindows::Instance)
        MNormalCursorDetail::Show(*windows, saved);
}
