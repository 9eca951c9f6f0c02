#include "drawer/MDrawer.h"

#include <algorithm>
#include <cstdint>

namespace MDrawerGradientDetail
{
// The colour at t of 0..255 between from (t = 0) and to (t = 255), each
// byte rounded to nearest: the ends are exact, and a byte that is the same
// in both colours keeps that value between them (an opaque gradient stays
// opaque).
MColor Mixed(MColor from, MColor to, long long t)
{
    auto const byte = [t](int a, int b)
    {
        return static_cast<std::uint8_t>((b * t + a * (255 - t) + 127) / 255);
    };
    return MColor(byte(from.R, to.R), byte(from.G, to.G), byte(from.B, to.B), byte(from.A, to.A));
}
} // namespace MDrawerGradientDetail

void MDrawer::FillRectangleGradientDefault(MRectT<int> rect, MColor from, MColor to, MOrientation::Enum orientation,
                                           MColorOp::Enum op)
{
    if (rect.IsEmpty())
        return;
    MRectT<int> const clip = GetClipRect();
    bool const columns = orientation == MOrientation::Horizontal;
    // The gradient axis in 64 bits: the extent of a rectangle of int
    // corners, and 255 times an offset along it, leave the int range.
    long long const first = columns ? rect.x1 : rect.y1, last = columns ? rect.x2 : rect.y2;
    long long const span = last > first ? last - first : 1;
    long long const low = std::max<long long>(first, columns ? clip.x1 : clip.y1);
    long long const high = std::min<long long>(last, columns ? clip.x2 : clip.y2);
    for (long long i = low; i <= high; ++i)
    {
        MColor const color = MDrawerGradientDetail::Mixed(from, to, (255 * (i - first)) / span);
        int const at = static_cast<int>(i);
        FillRectangle(columns ? MRectT<int>(at, rect.y1, at, rect.y2) : MRectT<int>(rect.x1, at, rect.x2, at), color,
                      op);
    }
}
