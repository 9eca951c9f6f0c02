#pragma once

#include "text/MString.h"

// A font request: the face name, the wanted style and the size. Height >= 0
// is in points at 72 dots per inch (equal to pixels) and goes with a Width
// >= 0; a negative Height is minus the height in pixels and goes with a
// Width of 0 or minus pixels. A Width of 0 takes the height. AnyStyle
// accepts another style of the face name when the requested one is
// missing (the processor then emulates the styles). A plain value.
struct MFontStyle
{
    MStringT<60> Name;
    char Bold = 0;
    char Italic = 0;
    char AnyStyle = 0;
    double Height = 0.0;
    double Width = 0.0;
};
