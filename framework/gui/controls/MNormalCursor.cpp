#include "controls/MNormalCursor.h"

#include "core/MWindows.h"

MNormalCursor::MNormalCursor(MControl&)
{
    if (MWindows* const windows = MWindows::Instance)
    {
        saved = windows->CursorOverride;
        windows->CursorOverride = -1;
    }
}

MNormalCursor::~MNormalCursor()
{
    if (MWindows* const windows = MWindows::Instance)
        windows->CursorOverride = saved;
}
