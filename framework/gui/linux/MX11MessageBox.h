#pragma once

#include "geometry/MRect.h"
#include "containers/MVector2D.h"
#include "text/MString.h"

// A message box of its own, independent of the GUI's window system and
// style, so that it also works when the GUI could not start: a small
// top-level window on a connection of its own, painted by the software
// drawer with a system font, the text above an "OK" button. Return, Escape,
// a click on the button, the window manager's close or the window's
// destruction end it. Runs a nested event loop on the calling thread and
// returns when the box has gone.
class MX11MessageBox
{
public:
    // Shows text titled title; false (nothing shown) when there is no
    // display or no font, or the window cannot be made.
    static bool Show(MStringT<60> const& text, MStringT<60> const& title);
    // The box's size for a text of textSize pixels, and the "OK" button in
    // it (inclusive, window coordinates).
    static MVector2DT<int> GetSize(MVector2DT<int> textSize);
    static MRectT<int> GetButtonRect(MVector2DT<int> size);
};
