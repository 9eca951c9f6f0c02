#pragma once

#include <cstdint>

#include "color/MColor.h"
#include "containers/MVector2D.h"
#include "fonts/MFont.h"
#include "text/MString.h"

class MXmlItem;

// The text alignments a skinned control's "fontlayout" names, each
// vertically centred: "Left" 8, "Center" 9, "Right" 10 (MDrawer's
// alignment bits). ParseString ignores ASCII case and gives 9 for an empty
// or unknown text.
struct MCustomTextLayout
{
    static char const* const Names[4];
    static std::uint8_t ParseString(MStringT<60> const& text);
};

// The font definition a skinned control carries: the face, size, style,
// spacing, colour, layout and shift of its text, the disabled alpha it
// fades itself with, and the loaded font. Skinned controls derive from it
// as a second base. Lengths are design pixels, scaled by the control's
// scale pair when the font is brought up to date. Main thread.
class MCustomControlWithFont
{
public:
    MCustomControlWithFont();

    // Reads the font attributes of a control element: each from the element
    // when it has it, else from its font template (the first child "font"
    // + "fonttemplate" of the element's parent) when there is one, else the
    // default. The disabled alpha comes from the template when there is
    // one, else from the element.
    void LoadFontDefinition(MXmlItem& item);
    // (Re)loads the font when it is not loaded or a factor of the scale
    // pair moved (by 1e-10 or more), retrying with "Roboto" when the face
    // fails to load (a second failure reaches the caller); sets the
    // spacing, vertical shift and space for the scale on every call.
    void UpdateFont(MVector2DT<double> scale);
    // The text prepared for display: " # " to a blank, "^" to a line break,
    // upper case when UpperCase is set, and the line-break characters to
    // line breaks when SpaceIsNewLine is set.
    MStringT<60> ProcessText(MStringT<60> text) const;

    MStringT<60> Face;
    double FontHeight = 20.0;
    double FontWidth = 0.0;
    char Bold = 0;
    char Italic = 0;
    double SpaceBetweenChars = 0.0;
    int VerticalShift = 0;
    int VerticalSpace = 0;
    char SpaceIsNewLine = 0;
    char UpperCase = 0;
    MStringT<60> SpaceChars;
    MColor Color = MColor(0, 0, 0, 255);
    std::uint8_t TextLayout = 9;
    MVector2DT<int> Shift;
    std::uint8_t DisabledAlpha = 30;
    MVector2DT<double> LastScale;
    MFont TextFont;
};
