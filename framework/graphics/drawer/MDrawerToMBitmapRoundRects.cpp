#include "drawer/MDrawerToMBitmap.h"

#include "drawer/MDrawerToMBitmapSlot.h"

#include <algorithm>

namespace MDrawerToMBitmapRoundRectsDetail
{
MRectT<int> Ordered(MRectT<int> const& r)
{
    return MRectT<int>(std::min(r.x1, r.x2), std::min(r.y1, r.y2), std::max(r.x1, r.x2), std::max(r.y1, r.y2));
}
} // namespace MDrawerToMBitmapRoundRectsDetail

void MDrawerToMBitmap::FillRectangleGradient(MRectT<int> rect, MColor from, MColor to, MOrientation::Enum orientation,
                                             MColorOp::Enum op)
{
    MRectT<int> const r = MDrawerToMBitmapRoundRectsDetail::Ordered(rect);
    // The strips' FillRectangle chooses the operation (and draws nothing
    // for one outside 1..26), each strip in its own guard as well.
    MCatchAll("MDrawerToMBitmap::FillRectangleGradient",
              [&] { FillRectangleGradientDefault(r, from, to, orientation, op); });
}

void MDrawerToMBitmap::RoundRectangle(MRectT<int> rect, int radius, MColor color, MColorOp::Enum op)
{
    MRectT<int> const r = MDrawerToMBitmapRoundRectsDetail::Ordered(rect);
    MDrawerToMBitmapSlot::Run(Bitmap, "MDrawerToMBitmap::RoundRectangle", op, color,
                              [&](MBitmap& target, auto operand) { target.RoundRectangle(r, radius, operand); });
}

void MDrawerToMBitmap::FillRoundRectangle(MRectT<int> rect, int radius, MColor color, MColorOp::Enum op)
{
    MRectT<int> const r = MDrawerToMBitmapRoundRectsDetail::Ordered(rect);
    // At most half the smaller side; in 64 bits, as a rectangle of int
    // corners can be wider than the int range.
    long long const w = static_cast<long long>(r.x2) - r.x1 + 1, h = static_cast<long long>(r.y2) - r.y1 + 1;
    int const limited = int(std::min<long long>(radius, (std::min(w, h) - 1) / 2));
    MDrawerToMBitmapSlot::Run(Bitmap, "MDrawerToMBitmap::FillRoundRectangle", op, color,
                              [&](MBitmap& target, auto operand) { target.FillRoundRectangle(r, limited, operand); });
}
