// Text and real-valued lines drawn into alpha masks, and the font's
// vertical text built on them.
#include "fonts/MFont.h"
#include "mask/MAlphaMask.h"
#include "raster/MLineWalk.h"
#include "text/MRenderingDrawer.h"

#include <climits>

template <class Op>
void MAlphaMask::AlignedTextOut(MRectT<int> rect, MStringT<60> const& text, MFont& font, MSet<char> alignment, Op op)
{
    if (font.Processor == nullptr)
        return;
    MRenderingStringSource source(text, &font);
    MRenderingDrawer walker(rect, source, alignment);
    MRenderingNextParams item;
    while (walker.GetNext(item))
    {
        if (item.Mask == nullptr)
            continue;
        // The far corner is worked out in 64 bits, because X near INT_MAX plus the glyph's width
        // would overflow an int. A glyph whose last column or row does not fit an int is left out,
        // and the walk goes on with the next one.
        long long const right = static_cast<long long>(item.X) + item.Mask->Width - 1;
        long long const bottom = static_cast<long long>(item.Y) + item.Mask->Height - 1;
        if (right > INT_MAX || bottom > INT_MAX)
            continue;
        AlphaMask(MRectT<int>(item.X, item.Y, int(right), int(bottom)), *item.Mask, MVector2DT<int>(0, 0), op, 0);
    }
}

template <class Op>
void MAlphaMask::LineF(MVector2DT<double> a, MVector2DT<double> b, Op op)
{
    if (Coverage == nullptr)
        return;
    int const value = op.Value;
    // At checks no bounds, so the walk is given ClipRect to keep x and y inside the mask. A weight
    // of 128 at Value 127 adds (128 * 128) >> 8 = 64.
    MLineWalk::Real(ClipRect, a, b,
                    [&](int x, int y, int weight) { Op::Combine(At(x, y), MAlphaOp::Amount(weight, value)); });
}

template void MAlphaMask::AlignedTextOut<MAlphaOp::Add>(MRectT<int>, MStringT<60> const&, MFont&, MSet<char>,
                                                        MAlphaOp::Add);
template void MAlphaMask::LineF<MAlphaOp::Add>(MVector2DT<double>, MVector2DT<double>, MAlphaOp::Add);

void MFont::GetVerticalTextAlphaMask(MStringT<60> const& text, MAlphaMask& out, char left)
{
    // The text is drawn level into a temporary mask of its own size and then turned, so a 40 x 12
    // text makes out 12 wide and 40 high and replaces what it held.
    MVector2DT<int> const size = GetTextSize(text);
    MAlphaMask horizontal;
    horizontal.Create(size);
    horizontal.AlignedTextOut(MRectT<int>(0, 0, size.x - 1, size.y - 1), text, *this,
                              MSet<char>(MTextFlags::AlignCenter | MTextFlags::AlignVCenter | MTextFlags::SingleLine),
                              MAlphaOp::Add{255});
    if (left)
        horizontal.GetRotatedL(out);
    else
        horizontal.GetRotatedR(out);
}
