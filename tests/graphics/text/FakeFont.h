#pragma once

// A font without FreeType for the layout tests: its processor has no face,
// and every code below 256 is prefilled in the glyph cache with a fixed
// advance in 26.6: digits 7 pixels, the space and the tab 3, letters 8,
// other printable codes 5, control codes 0. Letters and digits carry a
// mask of 2 x 3 pixels placed at Left 1, Top = Ascent, so that a glyph's
// mask lies at (cell x + 1, line top + baseline - ascent - VerticalShift).
// Line height 12, ascent 9, descent 3 unless changed.

#include "fonts/MFont.h"
#include "fonts/MFontProcessor.h"
#include "mask/MAlphaMask.h"

#include <string>

namespace TextTestSupport
{
inline int FakeAdvancePixels(int code)
{
    if (code >= '0' && code <= '9')
        return 7;
    if (code == ' ' || code == '\t')
        return 3;
    if ((code >= 'A' && code <= 'Z') || (code >= 'a' && code <= 'z'))
        return 8;
    if (code > 32 && code < 127)
        return 5;
    return 0;
}

class FakeFont : public MFont
{
public:
    explicit FakeFont(int lineHeight = 12, int ascent = 9)
    {
        auto* p = new MFontProcessor();
        p->LineHeight = lineHeight;
        p->Ascent = ascent;
        p->Descent = lineHeight - ascent;
        for (int code = 0; code < 256; ++code)
        {
            MFontCharacter& c = p->Characters[code];
            c.Loaded = 1;
            c.AdvanceX = FakeAdvancePixels(code) * 64;
            bool const inked =
                (code >= '0' && code <= '9') || (code >= 'A' && code <= 'Z') || (code >= 'a' && code <= 'z');
            if (inked)
            {
                c.Mask = new MAlphaMask();
                c.Mask->Create(MVector2DT<int>(2, 3));
                c.Mask->Fill(255);
                c.Left = 1;
                c.Top = ascent;
            }
        }
        Processor = p;
    }

    // The code of a glyph the walker yielded, or -1.
    int CodeOf(MFontCharacter const* glyph) const
    {
        if (Processor == nullptr || glyph < &Processor->Characters[0] || glyph >= &Processor->Characters[256])
            return -1;
        return int(glyph - &Processor->Characters[0]);
    }
};
} // namespace TextTestSupport
