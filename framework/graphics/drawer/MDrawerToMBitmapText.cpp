/*
 * Draws aligned text on the target through Run, with the text colour as operand; a font without a
 * processor has no glyphs, so the call ends before reaching the bitmap.
 */
#include "drawer/MDrawerToMBitmap.h"

#include "drawer/MDrawerToMBitmapSlot.h"
#include "fonts/MFont.h"

void MDrawerToMBitmap::AlignedTextOutCore(MFont& font, MRectT<int> rect, MStringT<60> const& text, MSet<char> flags,
                                          MColor color, MColorOp::Enum op)
{
    if (font.Processor == nullptr)
        return;
    MDrawerToMBitmapSlot::Run(Bitmap, "MDrawerToMBitmap::AlignedTextOut", op, color,
                              [&](MBitmap& target, auto operand)
                              { target.AlignedTextOut(rect, text, font, flags, operand); });
}
