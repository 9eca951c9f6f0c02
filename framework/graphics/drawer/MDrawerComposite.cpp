// The composite operations of MDrawer: skins and styles draw their
// backgrounds, nine-piece images, gradients and framed rectangles with
// them. They call only the virtual slots, so every drawer (the software
// drawer, the OpenGL drawer, views) paints them the same way.
#include "bitmap/MBitmap.h"
#include "drawer/MDrawer.h"
#include "drawer/MRectangleDrawParams.h"
#include "geometry/MPolygon.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <initializer_list>

namespace MDrawerCompositeDetail
{
// Coordinates are computed in 64 bits and brought back into int: painters'
// rectangles are not checked, and no sum of them may overflow.
int Narrow(long long v)
{
    // Clamping comes before the cast, so a value outside int saturates instead of wrapping:
    // 3000000000 becomes 2147483647. Values already within int pass unchanged.
    return static_cast<int>(std::clamp<long long>(v, INT_MIN, INT_MAX));
}

// Both corners are inclusive: x2 and y2 name the last column and row. Each edge is narrowed
// separately, so x1 <= x2 stays true after narrowing, but a rectangle reaching beyond int loses
// the part outside.
MRectT<int> Rect(long long x1, long long y1, long long x2, long long y2)
{
    return MRectT<int>(Narrow(x1), Narrow(y1), Narrow(x2), Narrow(y2));
}

MVector2DT<int> Point(long long x, long long y)
{
    return MVector2DT<int>(Narrow(x), Narrow(y));
}

// Comparing x2 - x1 is enough because the +1 of an inclusive width cancels on both sides. The
// subtraction is done in 64 bits since the span of two int edges can exceed int.
bool SameSize(MRectT<int> const& a, MRectT<int> const& b)
{
    return static_cast<long long>(a.x2) - a.x1 == static_cast<long long>(b.x2) - b.x1 &&
           static_cast<long long>(a.y2) - a.y1 == static_cast<long long>(b.y2) - b.y1;
}

// Disjoint rectangles give a result whose first edge lies beyond its last, so the caller has to
// test for an empty result before using it as a clip.
MRectT<int> Intersection(MRectT<int> const& a, MRectT<int> const& b)
{
    return MRectT<int>(std::max(a.x1, b.x1), std::max(a.y1, b.y1), std::min(a.x2, b.x2), std::min(a.y2, b.y2));
}

// Puts the drawer's clip rectangle back on every way out.
class ClipKeeper
{
public:
    // The clip is read here, so the keeper must be constructed before the first SetClipRect it is
    // meant to undo.
    explicit ClipKeeper(MDrawer& drawer) : drawer(drawer), saved(drawer.GetClipRect()) {}
    ~ClipKeeper() { drawer.SetClipRect(saved); }
    // Copying is ruled out because each copy would restore the clip in its own destructor,
    // possibly after someone had set a new one.
    ClipKeeper(ClipKeeper const&) = delete;
    ClipKeeper& operator=(ClipKeeper const&) = delete;
    MRectT<int> const& Saved() const { return saved; }

private:
    // Held by reference: the drawer must outlive the keeper, whose destructor still calls it.
    MDrawer& drawer;
    // A copy by value, so the SetClipRect calls made while the keeper lives cannot change it.
    MRectT<int> saved;
};
} // namespace MDrawerCompositeDetail

// Paints the whole bitmap at the given size around a point. Half the size is subtracted with
// integer division, so with centre.x = 10 a width of 5 covers 8 to 12, while a width of 4 covers 8
// to 11 and the centre is the right one of the two middle columns.
void MDrawer::StretchBltCenter(MVector2DT<int> centre, MBitmap& bitmap, MVector2DT<int> size, unsigned char opacity,
                               MColorOp::Enum op)
{
    using namespace MDrawerCompositeDetail;
    long long const x1 = static_cast<long long>(centre.x) - size.x / 2;
    long long const y1 = static_cast<long long>(centre.y) - size.y / 2;
    StretchBlt(Rect(x1, y1, x1 + size.x - 1, y1 + size.y - 1), bitmap,
               MRectT<int>(0, 0, bitmap.Width - 1, bitmap.Height - 1), opacity, op);
}

void MDrawer::StretchBltBottomStretch(MRectT<int> dest, MBitmap& bitmap, int stretchRows, MColor color,
                                      unsigned char opacity, MColorOp::Enum op)
{
    using namespace MDrawerCompositeDetail;
    long long const bw = bitmap.Width, bh = bitmap.Height;
    // An empty bitmap has no aspect to keep (and nothing to divide by).
    if (bw <= 0 || bh <= 0)
        return;
    long long const width = static_cast<long long>(dest.x2) - dest.x1 + 1;
    // The multiplication comes first, as dividing bh by bw first would truncate the ratio, to 0
    // for a bitmap wider than it is high.
    long long const h = width * bh / bw;
    // y is the last row the picture covers. It follows from the width alone, so dest.y2 does not
    // limit it.
    long long y = dest.y1 + h - 1;
    long long sourceBottom = bh - 1;
    if (stretchRows > 0)
    {
        // The rows held back are scaled by the same h / bh factor as the rest, so the upper part
        // keeps its aspect once they are taken off its bottom.
        y -= h * stretchRows / bh;
        sourceBottom -= stretchRows;
    }
    StretchBlt(Rect(dest.x1, dest.y1, dest.x2, y), bitmap, Rect(0, 0, bw - 1, sourceBottom), opacity, op);
    // Nothing is left to cover when the first part already reaches dest's last row, or when dest
    // has no columns.
    if (dest.x2 < dest.x1 || y >= dest.y2)
        return;
    MRectT<int> const rest = Rect(dest.x1, y + 1, dest.x2, dest.y2);
    // Without stretch rows the rest is filled with color, its alpha scaled by opacity. The +1 lets
    // the shift by 8 stand in for a division by 255: alpha 255 with opacity 255 stays 255, and
    // with opacity 128 gives 128. A colour with alpha 0 leaves the rest unpainted.
    if (stretchRows > 0)
        StretchBlt(rest, bitmap, Rect(0, sourceBottom + 1, bw - 1, bh - 1), opacity, op);
    else if (color.A != 0)
        FillRectangle(rest,
                      MColor(color.R, color.G, color.B, static_cast<std::uint8_t>(((color.A + 1) * opacity) >> 8)), op);
}

// Paints one piece of a bitmap by the rule in layout. StretchBltWithCorners sends its edges and
// its centre through here, so each of them can be stretched, patterned or left out on its own.
void MDrawer::FillBlt(MRectT<int> const& dest, MBitmap& bitmap, MRectT<int> const& sourceRect, MSet<char> layout,
                      unsigned char opacity, MColorOp::Enum op)
{
    // A layout that contains 2 paints nothing, whatever other elements it holds, so this must be
    // tested before the switch on the exact value.
    if (bitmap.Width <= 0 || bitmap.Height <= 0 || layout.Contains(2))
        return;
    // The complete bit value has to equal one of the cases; a combination that is not listed ends
    // in default and paints nothing.
    switch (layout.GetBits())
    {
    case MBitmapFill::Stretch:
        StretchBlt(dest, bitmap, sourceRect, opacity, op);
        break;
    // The letters cross: HPattern goes to StretchBltV and, below, VPattern to StretchBltH. Pairing
    // them by letter would change how the pieces are painted.
    case MBitmapFill::HPattern:
        StretchBltV(dest, bitmap, sourceRect, opacity, op);
        break;
    case MBitmapFill::VPattern:
        StretchBltH(dest, bitmap, sourceRect, opacity, op);
        break;
    case MBitmapFill::Pattern:
        PatBltFromRect(dest, bitmap, sourceRect, opacity, op);
        break;
    default:
        // Refused where the layout was read (MBitmapFill::CheckLayout); a
        // paint never stops half way for it.
        break;
    }
}

// Paints a nine-piece image: corners keep their shape, edges are filled along one side each, and
// the centre takes what remains. dw and dh are the corner size in dest, cw and ch the size in the
// source. The result is the corner scale really used, which may be smaller than cornerScale when
// dest is too small for two corners.
double MDrawer::StretchBltWithCorners(MRectT<int> const& dest, MBitmap& bitmap, MRectT<int> const& sourceRect,
                                      MVector2DT<int> corner, MSet<char> centreFill, MSet<char> edgeFillH,
                                      MSet<char> edgeFillV, unsigned char opacity, MColorOp::Enum op,
                                      double cornerScale)
{
    using namespace MDrawerCompositeDetail;
    if (bitmap.Width <= 0 || bitmap.Height <= 0)
        return 1.0;
    bool const unitScale = std::fabs(cornerScale - 1.0) < 1e-10;
    // At equal size and unit scale the nine pieces would land exactly where one plain copy puts
    // them, so a single BitBlt does. The fill layouts are not consulted on this path.
    if (SameSize(dest, sourceRect) && ((corner.x == 0 && corner.y == 0) || unitScale))
    {
        BitBlt(dest, bitmap, MVector2DT<int>(sourceRect.x1, sourceRect.y1), opacity, op);
        return 1.0;
    }
    // A negative corner is taken as none.
    long long const cw = std::clamp<long long>(corner.x, 0, (bitmap.Width - 1) / 2);
    // The limit (Height - 1) / 2 leaves at least one row between the two corners: 9 rows allow 4,
    // 10 rows also 4. std::clamp needs an upper bound not below 0, which the empty-bitmap check
    // above guarantees.
    long long const ch = std::clamp<long long>(corner.y, 0, (bitmap.Height - 1) / 2);
    // Only when both sides are zero is the image all centre. With one side zero the code goes on
    // and paints a three-piece strip, because the steps below test dw and dh separately.
    if (cw < 1 && ch < 1)
    {
        FillBlt(dest, bitmap, sourceRect, centreFill, opacity, op);
        return 1.0;
    }

    // The span is the inclusive width minus 1, which is why the fit test below adds 1 again.
    long long const spanX = static_cast<long long>(dest.x2) - dest.x1;
    long long const spanY = static_cast<long long>(dest.y2) - dest.y1;
    bool const oneToOne = spanX + 1 >= 2 * cw && spanY + 1 >= 2 * ch && unitScale;
    double scale = cornerScale;
    long long dw = cw, dh = ch;
    // The scale is lowered to the tighter of the two sides and is never raised above cornerScale.
    // For a dest 17 columns wide and cw = 16, the span of 16 gives 16 / 32 = 0.5, so dw is 8 and
    // one column remains for the middle. Both sides share one scale, which keeps the corners'
    // proportions.
    if (!oneToOne)
    {
        if (cw > 0)
            scale = std::min(scale, static_cast<double>(spanX) / static_cast<double>(2 * cw));
        if (ch > 0)
            scale = std::min(scale, static_cast<double>(spanY) / static_cast<double>(2 * ch));
        // A negative or undefined scale (an inverted dest, a caller's NaN)
        // would turn the corners inside out: no corners then.
        if (!(scale >= 0.0))
            scale = 0.0;
        // Both products are at most half of dest's span, or the corner
        // itself when the other side limits the scale.
        dw = static_cast<long long>(std::min(static_cast<double>(cw) * scale, static_cast<double>(INT_MAX)));
        // The cast drops the fraction, so a small scale can bring a side to 0: 3 rows at 0.3 give
        // none. The pieces that depend on that side are then skipped.
        dh = static_cast<long long>(std::min(static_cast<double>(ch) * scale, static_cast<double>(INT_MAX)));
    }

    // Copied into 64-bit values so that the sums below cannot overflow before Rect narrows them.
    long long const x1 = dest.x1, y1 = dest.y1, x2 = dest.x2, y2 = dest.y2;
    long long const sx1 = sourceRect.x1, sy1 = sourceRect.y1, sx2 = sourceRect.x2, sy2 = sourceRect.y2;
    // Top and bottom edges run between the corners. When dw is 0 they take dest's full width,
    // though the source piece still leaves out its cw corner columns.
    if (dh > 0)
    {
        FillBlt(Rect(x1 + dw, y1, x2 - dw, y1 + dh - 1), bitmap, Rect(sx1 + cw, sy1, sx2 - cw, sy1 + ch - 1), edgeFillH,
                opacity, op);
        FillBlt(Rect(x1 + dw, y2 - dh + 1, x2 - dw, y2), bitmap, Rect(sx1 + cw, sy2 - ch + 1, sx2 - cw, sy2), edgeFillH,
                opacity, op);
    }
    if (dh > 0 && dw > 0)
    {
        // Each entry pairs a target with its source, in the order top left, bottom left, top
        // right, bottom right.
        struct Piece
        {
            MRectT<int> to, from;
        } const corners[] = {
            {Rect(x1, y1, x1 + dw - 1, y1 + dh - 1), Rect(sx1, sy1, sx1 + cw - 1, sy1 + ch - 1)},
            {Rect(x1, y2 - dh + 1, x1 + dw - 1, y2), Rect(sx1, sy2 - ch + 1, sx1 + cw - 1, sy2)},
            {Rect(x2 - dw + 1, y1, x2, y1 + dh - 1), Rect(sx2 - cw + 1, sy1, sx2, sy1 + ch - 1)},
            {Rect(x2 - dw + 1, y2 - dh + 1, x2, y2), Rect(sx2 - cw + 1, sy2 - ch + 1, sx2, sy2)},
        };
        // In the one-to-one case dw equals cw and dh equals ch, so BitBlt needs only the source's
        // top left point. Otherwise the sizes differ and the piece must be stretched.
        for (Piece const& piece : corners)
            if (oneToOne)
                BitBlt(piece.to, bitmap, MVector2DT<int>(piece.from.x1, piece.from.y1), opacity, op);
            else
                StretchBlt(piece.to, bitmap, piece.from, opacity, op);
    }
    // The side edges take the rows between the corners, or all rows of dest when dh is 0.
    if (dw > 0)
    {
        FillBlt(Rect(x1, y1 + dh, x1 + dw - 1, y2 - dh), bitmap, Rect(sx1, sy1 + ch, sx1 + cw - 1, sy2 - ch), edgeFillV,
                opacity, op);
        FillBlt(Rect(x2 - dw + 1, y1 + dh, x2, y2 - dh), bitmap, Rect(sx2 - cw + 1, sy1 + ch, sx2, sy2 - ch), edgeFillV,
                opacity, op);
    }
    // The centre is inset by dw and dh on each side, so it shares no pixel with the edges. An
    // overlap would show as a darker or lighter seam when opacity is below 255.
    FillBlt(Rect(x1 + dw, y1 + dh, x2 - dw, y2 - dh), bitmap, Rect(sx1 + cw, sy1 + ch, sx2 - cw, sy2 - ch), centreFill,
            opacity, op);
    return oneToOne ? cornerScale : scale;
}

void MDrawer::FillRectangleGradientFull(MRectT<int> rect, MColor from, MColor to, MGradientType::Enum type,
                                        MColorOp::Enum op)
{
    using namespace MDrawerCompositeDetail;
    // This relies on the order of the enumerators: the horizontal types must come after all the
    // vertical ones.
    bool const horizontal = type >= MGradientType::Horizontal;
    MOrientation::Enum const orientation = horizontal ? MOrientation::Horizontal : MOrientation::Vertical;
    switch (type)
    {
    case MGradientType::Vertical:
    case MGradientType::Horizontal:
        FillRectangleGradient(rect, from, to, orientation, op);
        break;
    // An inverted type is the plain gradient with its two colours exchanged, so no separate
    // drawing code is needed.
    case MGradientType::VerticalInverted:
    case MGradientType::HorizontalInverted:
        FillRectangleGradient(rect, to, from, orientation, op);
        break;
    case MGradientType::VerticalDouble:
    case MGradientType::VerticalDoubleInverted:
    case MGradientType::HorizontalDouble:
    case MGradientType::HorizontalDoubleInverted:
    {
        bool const inverted =
            type == MGradientType::VerticalDoubleInverted || type == MGradientType::HorizontalDoubleInverted;
        FillRectangleGradientDouble(rect, inverted ? to : from, inverted ? from : to, orientation, op);
        break;
    }
    default:
        break;
    }
}

// Splits rect in two along the orientation and draws the second half with the colours exchanged,
// so from lies at both outer edges and to meets itself in the middle.
void MDrawer::FillRectangleGradientDouble(MRectT<int> rect, MColor from, MColor to, MOrientation::Enum orientation,
                                          MColorOp::Enum op)
{
    using namespace MDrawerCompositeDetail;
    if (orientation == MOrientation::Vertical)
    {
        // The middle row belongs to the first half: rows 0..9 split into 0..4 and 5..9, rows 0..10
        // into 0..5 and 6..10. The sum is taken in 64 bits because two large int edges could
        // overflow. A rect one row high leaves the second half without rows.
        long long const middle = (static_cast<long long>(rect.y1) + rect.y2) / 2;
        FillRectangleGradient(Rect(rect.x1, rect.y1, rect.x2, middle), from, to, orientation, op);
        FillRectangleGradient(Rect(rect.x1, middle + 1, rect.x2, rect.y2), to, from, orientation, op);
    }
    else
    {
        long long const middle = (static_cast<long long>(rect.x1) + rect.x2) / 2;
        FillRectangleGradient(Rect(rect.x1, rect.y1, middle, rect.y2), from, to, orientation, op);
        FillRectangleGradient(Rect(middle + 1, rect.y1, rect.x2, rect.y2), to, from, orientation, op);
    }
}

// Paints the fill first and the border over it, with the shape chosen by CornerType. An alpha of 0
// in BorderColor or FillColor switches that part off. The simple shapes are settled first, then
// Round and Triangle, and last the shapes whose corners are built from the border width.
void MDrawer::PaintRectangle(MRectangleDrawParams const& params)
{
    using namespace MDrawerCompositeDetail;
    bool const border = params.BorderColor.A != 0;
    bool const fill = params.FillColor.A != 0;
    if (!border && !fill)
        return;
    MCornerType::Enum const type = params.CornerType;
    long long const x1 = params.Rect.x1, y1 = params.Rect.y1, x2 = params.Rect.x2, y2 = params.Rect.y2;
    // Negative widths and corner sizes count as 0, so the comparisons below need only deal with
    // sizes from 0 up.
    long long const b = std::max(params.BorderWidth, 0);
    long long const c = std::max(params.CornerSize, 0);
    MColor const borderColor = params.BorderColor;
    MColorOp::Enum const borderOp = params.BorderOp;

    auto const plainFill = [&]
    {
        if (!fill)
            return;
        // The fill gives way to the border only if the border is visible: for 0..99 and a border
        // of 3 it covers 3..96, without a border colour all of 0..99.
        long long const in = border ? b : 0;
        MRectT<int> const inner = Rect(x1 + in, y1 + in, x2 - in, y2 - in);
        if (params.FillColor2 == params.FillColor)
            FillRectangle(inner, params.FillColor, params.FillOp);
        else
            FillRectangleGradientFull(inner, params.FillColor, params.FillColor2, params.GradientType, params.FillOp);
    };
    auto const band = [&](MRectT<int> const& r)
    {
        FillRectangle(r, borderColor, borderOp);
    };
    // The four side rectangles leave out the b by b squares at the corners. That lets each shape
    // decide what goes there, and keeps a translucent border from being blended twice.
    MRectT<int> const left = Rect(x1, y1 + b, x1 + b - 1, y2 - b);
    MRectT<int> const right = Rect(x2 - b + 1, y1 + b, x2, y2 - b);
    MRectT<int> const top = Rect(x1 + b, y1, x2 - b, y1 + b - 1);
    MRectT<int> const bottom = Rect(x1 + b, y2 - b + 1, x2 - b, y2);
    // The one-sided types draw only their bands; true when type is one.
    auto const lineBands = [&]
    {
        switch (type)
        {
        case MCornerType::RoundLeftLine:
            band(left);
            return true;
        case MCornerType::RoundRightLine:
            band(right);
            return true;
        case MCornerType::RoundLeftAndRightLine:
            band(left);
            band(right);
            return true;
        case MCornerType::RoundTopLine:
            band(top);
            return true;
        case MCornerType::RoundBottomLine:
            band(bottom);
            return true;
        case MCornerType::RoundTopAndBottomLine:
            band(top);
            band(bottom);
            return true;
        default:
            return false;
        }
    };

    // k is the size that makes the shape differ from a plain rectangle: the corner size for Round
    // and Triangle, the border width less one for the others. A one-pixel border or a zero corner
    // thus ends in the plain branch.
    long long const k = (type == MCornerType::Round || type == MCornerType::Triangle) ? c : b - 1;
    if (type == MCornerType::Normal || k <= 0)
    {
        plainFill();
        // The border test must stay first: lineBands paints as a side effect, and an invisible
        // border must not reach it.
        if (!border || lineBands())
            return;
        if (b <= 1)
            Rectangle(params.Rect, borderColor, borderOp);
        else
        {
            // The side bands run the full height here and so include the corner squares, while top
            // and bottom leave them out. Together they cover the frame once.
            band(Rect(x1, y1, x1 + b - 1, y2));
            band(Rect(x2 - b + 1, y1, x2, y2));
            band(top);
            band(bottom);
        }
        return;
    }

    // Round takes its shape from the radius alone; BorderWidth, FillColor2 and the gradient type
    // have no effect on it.
    if (type == MCornerType::Round)
    {
        int const radius = Narrow(c);
        if (fill)
            FillRoundRectangle(params.Rect, radius, params.FillColor, params.FillOp);
        if (border)
            RoundRectangle(params.Rect, radius, borderColor, borderOp);
        return;
    }

    if (type == MCornerType::Triangle)
    {
        if (b >= c)
        {
            plainFill();
            return;
        }
        auto const polygon = [](std::initializer_list<MVector2DT<int>> points)
        {
            MPolygonT<MVector2DT<int>> polygon;
            for (MVector2DT<int> const& p : points)
                polygon.Add(p);
            return polygon;
        };
        MVector2DT<int> const origin(0, 0);
        // From here on b is less than c, so the inner edge of the border always lies before the
        // end of the cut corner.
        if (b <= 1)
        {
            // The points go down the left side, along the bottom, up the right side and back along
            // the top, two for each side. FillPolygon and PolyLine take them in this order, so
            // moving one would make the outline cross itself.
            MPolygonT<MVector2DT<int>> octagon =
                polygon({Point(x1, y1 + c), Point(x1, y2 - c), Point(x1 + c, y2), Point(x2 - c, y2), Point(x2, y2 - c),
                         Point(x2, y1 + c), Point(x2 - c, y1), Point(x1 + c, y1)});
            if (fill)
                FillPolygon(octagon, params.FillColor, params.FillOp, origin);
            if (border)
            {
                // The first point is repeated to close the outline. It is added after the fill,
                // which works on the eight distinct points.
                octagon.Add(octagon[0]);
                MLineParams line;
                line.Color = borderColor;
                line.Width = 1;
                line.Op = borderOp;
                PolyLine(octagon, line, origin);
            }
            return;
        }
        if (fill)
        {
            // The inner octagon reaches one pixel into the border at the right and the top: for
            // 0..99 with b = 3 it touches column 97 and row 2. The bands painted afterwards cover
            // both, so the fill has to come first.
            MPolygonT<MVector2DT<int>> inner =
                polygon({Point(x1 + b, y1 + c), Point(x1 + b, y2 - c), Point(x1 + c, y2 - b), Point(x2 - c, y2 - b),
                         Point(x2 - b + 1, y2 - c), Point(x2 - b + 1, y1 + c), Point(x2 - c, y1 + b - 1),
                         Point(x1 + c, y1 + b - 1)});
            FillPolygon(inner, params.FillColor, params.FillOp, origin);
        }
        if (border)
        {
            // Each quad is one slanted corner, between the outer cut and the inner one, in the
            // order top left, bottom left, bottom right, top right.
            MPolygonT<MVector2DT<int>> quads[] = {
                polygon({Point(x1, y1 + c), Point(x1 + b, y1 + c), Point(x1 + c + 1, y1 + b), Point(x1 + c + 1, y1)}),
                polygon({Point(x1, y2 - c - 1), Point(x1 + b, y2 - c - 1), Point(x1 + c + 1, y2 - b),
                         Point(x1 + c + 1, y2)}),
                polygon({Point(x2, y2 - c - 1), Point(x2 - b, y2 - c - 1), Point(x2 - c, y2 - b), Point(x2 - c, y2)}),
                polygon({Point(x2, y1 + c), Point(x2 - b, y1 + c), Point(x2 - c, y1 + b), Point(x2 - c, y1)}),
            };
            for (MPolygonT<MVector2DT<int>>& quad : quads)
                FillPolygon(quad, borderColor, borderOp, origin);
            // The straight bands start one pixel past the corner size, where the slanted quads
            // end.
            band(Rect(x1, y1 + c + 1, x1 + b - 1, y2 - c - 1));
            band(Rect(x2 - b + 1, y1 + c + 1, x2, y2 - c - 1));
            band(Rect(x1 + c + 1, y1, x2 - c - 1, y1 + b - 1));
            band(Rect(x1 + c + 1, y2 - b + 1, x2 - c - 1, y2));
        }
        return;
    }

    // The other shapes, with a border of at least 2 pixels.
    plainFill();
    // One-sided types are finished here. A type that matches none of the branches below keeps its
    // fill and gets no border.
    if (!border || lineBands())
        return;
    if (type == MCornerType::RoundExterior)
    {
        {
            // The inner block ends the keeper's life before the bands are painted; otherwise they
            // would still be clipped to the last corner square.
            ClipKeeper const keeper(*this);
            // The centre lies one pixel inside the square's inner corner: for x1 = y1 = 0 and b =
            // 5 the square is 0..4 and the centre (5, 5). Clipped to the square, the circle of
            // radius b leaves a quarter disc that rounds the outer corner.
            struct Corner
            {
                MRectT<int> square;
                MVector2DT<int> centre;
            } const corners[] = {
                {Rect(x1, y1, x1 + b - 1, y1 + b - 1), Point(x1 + b, y1 + b)},
                {Rect(x1, y2 - b + 1, x1 + b - 1, y2), Point(x1 + b, y2 - b)},
                {Rect(x2 - b + 1, y2 - b + 1, x2, y2), Point(x2 - b, y2 - b)},
                {Rect(x2 - b + 1, y1, x2, y1 + b - 1), Point(x2 - b, y1 + b)},
            };
            for (Corner const& corner : corners)
            {
                // The square is cut with the saved clip, not the current one, which after the
                // first round is the previous corner's square. This also keeps painting inside the
                // clip the caller had set.
                MRectT<int> const clip = Intersection(keeper.Saved(), corner.square);
                if (clip.IsEmpty())
                    continue;
                SetClipRect(clip);
                FillCircle(corner.centre, Narrow(b), borderColor, borderOp);
            }
        }
        band(left);
        band(right);
        band(top);
        band(bottom);
    }
    else if (type == MCornerType::TriangleExterior)
    {
        // Row pairs beyond the rectangle's own rows would lie outside it
        // (and a huge border would take that many calls): they stop there.
        long long const rows = std::min(b, y2 - y1 + 1);
        for (long long i = 0; i < rows; ++i)
        {
            // Row i starts b - 1 - i pixels in and widens by one pixel at each end: for 0..19 and
            // b = 4 the rows are 3..16, 2..17, 1..18 and 0..19. In a narrow rectangle the ends can
            // cross, as 3..0 for columns 0..4, and are exchanged so that the row is still painted.
            long long from = x1 + b - 1 - i, to = x2 - b + i;
            if (from > to)
                std::swap(from, to);
            band(Rect(from, y1 + i, to, y1 + i));
            band(Rect(from, y2 - i, to, y2 - i));
        }
        // The rows above already cover the top and bottom borders over their whole length, so only
        // the sides between them remain.
        band(left);
        band(right);
    }
}
