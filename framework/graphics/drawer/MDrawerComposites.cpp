// The composite operations of MDrawer that skins and styles paint with: the
// fill rules of a bitmap piece, nine-slice images, gradients by type and
// rectangles with borders and corner shapes. Each only calls the virtual
// slots.
#include "drawer/MDrawer.h"

#include "bitmap/MBitmap.h"
#include "drawer/MRectangleDrawParams.h"
#include "geometry/MPolygon.h"
#include "runtime/MException.h"

#include <algorithm>
#include <cmath>

namespace MDrawerCompositesDetail
{
// The tolerance accepts a scale that arithmetic has moved slightly off 1, such as 1.00000000001. A
// NaN fails the comparison and so does not count as unit.
bool IsUnit(double scale)
{
    return std::fabs(scale - 1.0) < 1e-10;
}

// Keeps the points in the order given, which is the order in which the outline is walked. The
// polygon is returned by value, so a caller may add points to it.
MPolygonT<MVector2DT<int>> Polygon(std::initializer_list<MVector2DT<int>> points)
{
    MPolygonT<MVector2DT<int>> polygon;
    for (MVector2DT<int> const& point : points)
        polygon.Add(point);
    return polygon;
}
} // namespace MDrawerCompositesDetail

// Chooses the drawing call for one piece from its layout bits. A bitmap without pixels returns
// before the layout is looked at, so an invalid layout goes unreported there.
void MDrawer::FillBlt(MRectT<int> const& dest, MBitmap& bitmap, MRectT<int> const& sourceRect, MSet<char> layout,
                      unsigned char opacity, MColorOp::Enum op)
{
    if (bitmap.Width <= 0 || bitmap.Height <= 0)
        return;
    // The cast through unsigned char keeps the value in 0..255; a char with its top bit set could
    // otherwise turn into a negative int.
    int const value = static_cast<unsigned char>(layout.GetBits());
    // Disabled is tested as a mask and ahead of the switch, so a combination that includes it is
    // skipped quietly instead of reaching the exception.
    if ((value & MBitmapFill::Disabled) != 0)
        return;
    switch (value)
    {
    case MBitmapFill::Stretch:
        StretchBlt(dest, bitmap, sourceRect, opacity, op);
        return;
    case MBitmapFill::HPattern:
        StretchBltV(dest, bitmap, sourceRect, opacity, op);
        return;
    case MBitmapFill::VPattern:
        StretchBltH(dest, bitmap, sourceRect, opacity, op);
        return;
    case MBitmapFill::Pattern:
        PatBltFromRect(dest, bitmap, sourceRect, opacity, op);
        return;
    // Any other combination throws. When this happens inside StretchBltWithCorners, the pieces
    // painted before it stay on the target.
    default:
        throw MException(MStringT<60>("Invalid bitmap layout flags specified for processing."));
    }
}

// Cuts source and dest into matching nine pieces and paints the top and bottom edges, the corners,
// the sides and the centre in turn. The caller gets back the scale the corners were drawn at, or
// 1.0 if the image was copied whole, painted as centre only, or empty.
double MDrawer::StretchBltWithCorners(MRectT<int> const& dest, MBitmap& bitmap, MRectT<int> const& sourceRect,
                                      MVector2DT<int> corner, MSet<char> centreFill, MSet<char> edgeFillH,
                                      MSet<char> edgeFillV, unsigned char opacity, MColorOp::Enum op,
                                      double cornerScale)
{
    using MDrawerCompositesDetail::IsUnit;
    if (bitmap.Width <= 0 || bitmap.Height <= 0)
        return 1.0;
    MRectT<int> const& d = dest;
    MRectT<int> const& s = sourceRect;
    bool const sameSize = d.GetWidth() == s.GetWidth() && d.GetHeight() == s.GetHeight();
    // With equal sizes and no scaling each piece would be copied onto its own place, so one BitBlt
    // gives the whole image. A zero corner takes this path at any cornerScale, as there is no
    // corner to scale.
    if (sameSize && ((corner.x == 0 && corner.y == 0) || IsUnit(cornerScale)))
    {
        BitBlt(d, bitmap, MVector2DT<int>(s.x1, s.y1), opacity, op);
        return 1.0;
    }
    // The bitmap's own size caps the corner so that the left and right ones cannot meet: 20
    // columns allow at most 9, which leaves two between them.
    int const cw = std::min(corner.x, (bitmap.Width - 1) / 2);
    int const ch = std::min(corner.y, (bitmap.Height - 1) / 2);
    // Without a corner in either direction the whole source is treated as the centre piece.
    if (cw < 1 && ch < 1)
    {
        FillBlt(d, bitmap, s, centreFill, opacity, op);
        return 1.0;
    }
    // Corners copied 1:1 where two of them fit at scale 1; otherwise
    // stretched at the scale that makes two of them fit.
    bool const oneToOne = static_cast<long long>(d.x2) - d.x1 + 1 >= 2ll * cw &&
                          static_cast<long long>(d.y2) - d.y1 + 1 >= 2ll * ch && IsUnit(cornerScale);
    double scale = cornerScale;
    int dw = cw, dh = ch;
    // Each side with a corner can only lower the scale. With d.x1 = 0, d.x2 = 12 and cw = 8 the
    // limit is 12 / 16 = 0.75, so dw becomes 6: the corners take columns 0..5 and 7..12 and leave
    // column 6 for the middle. The edges are turned into double before subtracting, so a wide dest
    // cannot overflow int.
    if (!oneToOne)
    {
        if (cw > 0)
            scale = std::min(scale, (double(d.x2) - double(d.x1)) / (2.0 * cw));
        if (ch > 0)
            scale = std::min(scale, (double(d.y2) - double(d.y1)) / (2.0 * ch));
        // Rounding down keeps two scaled corners within dest. It may also yield 0, and then the
        // steps below leave out the pieces that need that side.
        dw = static_cast<int>(cw * scale);
        dh = static_cast<int>(ch * scale);
    }
    if (dh > 0)
    {
        // The edge lies between the two corners in dest and in the source, inset by dw in the one
        // and by cw in the other. Mixing these up would shift the pattern whenever the corners are
        // scaled.
        FillBlt(MRectT<int>(d.x1 + dw, d.y1, d.x2 - dw, d.y1 + dh - 1), bitmap,
                MRectT<int>(s.x1 + cw, s.y1, s.x2 - cw, s.y1 + ch - 1), edgeFillH, opacity, op);
        FillBlt(MRectT<int>(d.x1 + dw, d.y2 - dh + 1, d.x2 - dw, d.y2), bitmap,
                MRectT<int>(s.x1 + cw, s.y2 - ch + 1, s.x2 - cw, s.y2), edgeFillH, opacity, op);
    }
    if (dh > 0 && dw > 0)
    {
        // targets and sources are parallel arrays: index i must name the same corner in both, here
        // top left, bottom left, top right, bottom right.
        MRectT<int> const targets[4] = {MRectT<int>(d.x1, d.y1, d.x1 + dw - 1, d.y1 + dh - 1),
                                        MRectT<int>(d.x1, d.y2 - dh + 1, d.x1 + dw - 1, d.y2),
                                        MRectT<int>(d.x2 - dw + 1, d.y1, d.x2, d.y1 + dh - 1),
                                        MRectT<int>(d.x2 - dw + 1, d.y2 - dh + 1, d.x2, d.y2)};
        MRectT<int> const sources[4] = {MRectT<int>(s.x1, s.y1, s.x1 + cw - 1, s.y1 + ch - 1),
                                        MRectT<int>(s.x1, s.y2 - ch + 1, s.x1 + cw - 1, s.y2),
                                        MRectT<int>(s.x2 - cw + 1, s.y1, s.x2, s.y1 + ch - 1),
                                        MRectT<int>(s.x2 - cw + 1, s.y2 - ch + 1, s.x2, s.y2)};
        // Unscaled corners are copied pixel for pixel; only scaled ones go through StretchBlt.
        for (int i = 0; i < 4; ++i)
            if (oneToOne)
                BitBlt(targets[i], bitmap, MVector2DT<int>(sources[i].x1, sources[i].y1), opacity, op);
            else
                StretchBlt(targets[i], bitmap, sources[i], opacity, op);
    }
    // The sides fill the rows the corners leave free, and use their own layout, edgeFillV, apart
    // from that of the top and bottom edges.
    if (dw > 0)
    {
        FillBlt(MRectT<int>(d.x1, d.y1 + dh, d.x1 + dw - 1, d.y2 - dh), bitmap,
                MRectT<int>(s.x1, s.y1 + ch, s.x1 + cw - 1, s.y2 - ch), edgeFillV, opacity, op);
        FillBlt(MRectT<int>(d.x2 - dw + 1, d.y1 + dh, d.x2, d.y2 - dh), bitmap,
                MRectT<int>(s.x2 - cw + 1, s.y1 + ch, s.x2, s.y2 - ch), edgeFillV, opacity, op);
    }
    // The centre borders on the edges without overlapping them, so no pixel is blended twice at
    // partial opacity.
    FillBlt(MRectT<int>(d.x1 + dw, d.y1 + dh, d.x2 - dw, d.y2 - dh), bitmap,
            MRectT<int>(s.x1 + cw, s.y1 + ch, s.x2 - cw, s.y2 - ch), centreFill, opacity, op);
    return scale;
}

// Reduces the eight gradient types to an orientation and a kind from 0 to 3, then draws either one
// gradient or two mirrored halves.
void MDrawer::FillRectangleGradientFull(MRectT<int> rect, MColor from, MColor to, MGradientType::Enum type,
                                        MColorOp::Enum op)
{
    bool const horizontal = type >= MGradientType::Horizontal && type <= MGradientType::HorizontalDoubleInverted;
    // A value outside both groups paints nothing.
    if (!horizontal && !(type >= MGradientType::Vertical && type <= MGradientType::VerticalDoubleInverted))
        return;
    MOrientation::Enum const orientation = horizontal ? MOrientation::Horizontal : MOrientation::Vertical;
    // kind is used as a position within the group: 0 plain, 1 inverted, 2 double, 3 double
    // inverted. The enumerators must keep this order in both groups, and the vertical group must
    // start at 0, as its value is used without an offset.
    int const kind = horizontal ? type - MGradientType::Horizontal : type;
    // The odd kinds are the inverted ones; for them the two colours trade places once, and the
    // code below need not ask again.
    MColor const first = (kind == 1 || kind == 3) ? to : from;
    MColor const second = (kind == 1 || kind == 3) ? from : to;
    if (kind <= 1)
    {
        FillRectangleGradient(rect, first, second, orientation, op);
        return;
    }
    // Both halves start as the full rect, and only the edge at the split is moved, so the other
    // direction stays as it was.
    MRectT<int> near = rect, far = rect;
    if (horizontal)
    {
        // The sum is formed in 64 bits and the half fits int again. Columns 10..13 give 23 / 2 =
        // 11, so the halves are 10..11 and 12..13.
        int const middle = static_cast<int>((static_cast<long long>(rect.x1) + rect.x2) / 2);
        near.x2 = middle;
        far.x1 = middle + 1;
    }
    else
    {
        int const middle = static_cast<int>((static_cast<long long>(rect.y1) + rect.y2) / 2);
        near.y2 = middle;
        far.y1 = middle + 1;
    }
    // The far half runs the colours backwards, which makes second meet at the split and first lie
    // at both ends.
    FillRectangleGradient(near, first, second, orientation, op);
    FillRectangleGradient(far, second, first, orientation, op);
}

// Works through the shapes by early return: plain frames, Round, Triangle, then those that shape
// the corner squares of a thick border. In each the fill is painted before the border, so the
// border lies on top where they touch.
void MDrawer::PaintRectangle(MRectangleDrawParams const& params)
{
    using MDrawerCompositesDetail::Polygon;
    bool const border = params.BorderColor.A != 0;
    bool const fill = params.FillColor.A != 0;
    if (!border && !fill)
        return;
    int const x1 = params.Rect.x1, y1 = params.Rect.y1, x2 = params.Rect.x2, y2 = params.Rect.y2;
    int const b = params.BorderWidth, c = params.CornerSize;
    MCornerType::Enum const type = params.CornerType;
    MColor const bc = params.BorderColor;
    MColorOp::Enum const bop = params.BorderOp;

    auto const plainFill = [&]
    {
        if (!fill)
            return;
        // A visible border insets the fill by its width on every side, which keeps a translucent
        // border from showing the fill beneath it. Without one the fill takes the full rectangle.
        MRectT<int> r = params.Rect;
        if (border)
            r = MRectT<int>(x1 + b, y1 + b, x2 - b, y2 - b);
        if (params.FillColor2 == params.FillColor)
            FillRectangle(r, params.FillColor, params.FillOp);
        else
            FillRectangleGradientFull(r, params.FillColor, params.FillColor2, params.GradientType, params.FillOp);
    };
    // These bands stop b pixels short of each corner. For 0..99 and b = 4, left covers columns
    // 0..3 and rows 4..95, top rows 0..3 and columns 4..95.
    MRectT<int> const left(x1, y1 + b, x1 + b - 1, y2 - b), right(x2 - b + 1, y1 + b, x2, y2 - b);
    MRectT<int> const top(x1 + b, y1, x2 - b, y1 + b - 1), bottom(x1 + b, y2 - b + 1, x2 - b, y2);
    // The bands of the types that outline some sides only; false for the
    // other types.
    auto const lineBands = [&]
    {
        switch (type)
        {
        case MCornerType::RoundLeftLine:
            FillRectangle(left, bc, bop);
            return true;
        case MCornerType::RoundRightLine:
            FillRectangle(right, bc, bop);
            return true;
        case MCornerType::RoundLeftAndRightLine:
            FillRectangle(left, bc, bop);
            FillRectangle(right, bc, bop);
            return true;
        case MCornerType::RoundTopLine:
            FillRectangle(top, bc, bop);
            return true;
        case MCornerType::RoundBottomLine:
            FillRectangle(bottom, bc, bop);
            return true;
        case MCornerType::RoundTopAndBottomLine:
            FillRectangle(top, bc, bop);
            FillRectangle(bottom, bc, bop);
            return true;
        default:
            return false;
        }
    };

    // Types other than Round and Triangle need a border of at least 2 for their corners to show,
    // hence b - 1; at 1 they are drawn like Normal.
    int const k = (type == MCornerType::Round || type == MCornerType::Triangle) ? c : b - 1;
    if (type == MCornerType::Normal || k <= 0)
    {
        plainFill();
        if (!border || lineBands())
            return;
        // A thin border is left to Rectangle; thicker ones are put together from four filled
        // bands.
        if (b <= 1)
            Rectangle(params.Rect, bc, bop);
        else
        {
            // These two bands include the corner squares that top and bottom omit, so the corners
            // of the frame are square and filled once.
            FillRectangle(MRectT<int>(x1, y1, x1 + b - 1, y2), bc, bop);
            FillRectangle(MRectT<int>(x2 - b + 1, y1, x2, y2), bc, bop);
            FillRectangle(top, bc, bop);
            FillRectangle(bottom, bc, bop);
        }
        return;
    }

    // One radius serves both calls, so the outline follows the edge of the fill. The border width
    // is not passed on.
    if (type == MCornerType::Round)
    {
        if (fill)
            FillRoundRectangle(params.Rect, c, params.FillColor, params.FillOp);
        if (border)
            RoundRectangle(params.Rect, c, bc, bop);
        return;
    }

    // The polygon points are already in the coordinates of params.Rect, so the polygon calls get a
    // zero origin.
    MVector2DT<int> const origin(0, 0);
    if (type == MCornerType::Triangle)
    {
        if (b >= c)
        {
            plainFill();
            return;
        }
        // With a thin border the shape is a single octagon, cut by c at each corner and used for
        // both the fill and the outline. For 0..99 and c = 10 the first cut runs from (0, 89) to
        // (10, 99).
        if (b <= 1)
        {
            MPolygonT<MVector2DT<int>> octagon = Polygon({{x1, y1 + c},
                                                          {x1, y2 - c},
                                                          {x1 + c, y2},
                                                          {x2 - c, y2},
                                                          {x2, y2 - c},
                                                          {x2, y1 + c},
                                                          {x2 - c, y1},
                                                          {x1 + c, y1}});
            if (fill)
                FillPolygon(octagon, params.FillColor, params.FillOp, origin);
            if (border)
            {
                // Appending the first point makes the line return to its start. This must follow
                // FillPolygon, which is given the outline without the repeated point.
                octagon.Add(octagon[0]);
                MLineParams line;
                line.Color = bc;
                line.Width = 1;
                line.Op = bop;
                PolyLine(octagon, line, origin);
            }
            return;
        }
        if (fill)
        {
            // The fill for a thick border is an octagon inset by about b. Its right and top edges
            // lie on the border's innermost pixels, which the border then paints over.
            MPolygonT<MVector2DT<int>> inner = Polygon({{x1 + b, y1 + c},
                                                        {x1 + b, y2 - c},
                                                        {x1 + c, y2 - b},
                                                        {x2 - c, y2 - b},
                                                        {x2 - b + 1, y2 - c},
                                                        {x2 - b + 1, y1 + c},
                                                        {x2 - c, y1 + b - 1},
                                                        {x1 + c, y1 + b - 1}});
            FillPolygon(inner, params.FillColor, params.FillOp, origin);
        }
        if (border)
        {
            // The four slanted pieces, each as thick as the border. Their inner edge runs from b
            // pixels inside one side to b pixels inside the next, and their ends are where the
            // straight bands take over.
            MPolygonT<MVector2DT<int>> corners[4] = {
                Polygon({{x1, y1 + c}, {x1 + b, y1 + c}, {x1 + c + 1, y1 + b}, {x1 + c + 1, y1}}),
                Polygon({{x1, y2 - c - 1}, {x1 + b, y2 - c - 1}, {x1 + c + 1, y2 - b}, {x1 + c + 1, y2}}),
                Polygon({{x2, y2 - c - 1}, {x2 - b, y2 - c - 1}, {x2 - c, y2 - b}, {x2 - c, y2}}),
                Polygon({{x2, y1 + c}, {x2 - b, y1 + c}, {x2 - c, y1 + b}, {x2 - c, y1}})};
            for (MPolygonT<MVector2DT<int>>& quad : corners)
                FillPolygon(quad, bc, bop, origin);
            // The straight parts leave out c + 1 pixels at each end: for 0..99 with b = 3 and c =
            // 10 this one covers rows 11..88 of columns 0..2.
            FillRectangle(MRectT<int>(x1, y1 + c + 1, x1 + b - 1, y2 - c - 1), bc, bop);
            FillRectangle(MRectT<int>(x2 - b + 1, y1 + c + 1, x2, y2 - c - 1), bc, bop);
            FillRectangle(MRectT<int>(x1 + c + 1, y1, x2 - c - 1, y1 + b - 1), bc, bop);
            FillRectangle(MRectT<int>(x1 + c + 1, y2 - b + 1, x2 - c - 1, y2), bc, bop);
        }
        return;
    }

    // The other shapes with a border of two pixels or more.
    plainFill();
    // If the border is visible and the type outlines only some sides, lineBands paints them and
    // the work ends here.
    if (!border || lineBands())
        return;
    if (type == MCornerType::RoundExterior)
    {
        // Saved before the loop changes the clip, since it is both the limit for each corner and
        // the value put back afterwards.
        MRectT<int> const saved = GetClipRect();
        // squares and centres share their index: top left, bottom left, bottom right, top right.
        // Each centre is the inner corner of its square moved one pixel inwards, so the clipped
        // circle leaves a quarter disc there.
        MRectT<int> const squares[4] = {
            MRectT<int>(x1, y1, x1 + b - 1, y1 + b - 1), MRectT<int>(x1, y2 - b + 1, x1 + b - 1, y2),
            MRectT<int>(x2 - b + 1, y2 - b + 1, x2, y2), MRectT<int>(x2 - b + 1, y1, x2, y1 + b - 1)};
        MVector2DT<int> const centres[4] = {{x1 + b, y1 + b}, {x1 + b, y2 - b}, {x2 - b, y2 - b}, {x2 - b, y1 + b}};
        for (int i = 0; i < 4; ++i)
        {
            // Cutting with saved keeps the corner inside the caller's clip. Using the clip of the
            // previous round instead would leave nothing, as the squares normally lie apart.
            MRectT<int> const clip(std::max(saved.x1, squares[i].x1), std::max(saved.y1, squares[i].y1),
                                   std::min(saved.x2, squares[i].x2), std::min(saved.y2, squares[i].y2));
            if (clip.IsEmpty())
                continue;
            SetClipRect(clip);
            FillCircle(centres[i], b, bc, bop);
        }
        // Has to come before the bands, which lie outside the corner squares and would be clipped
        // away.
        SetClipRect(saved);
        FillRectangle(left, bc, bop);
        FillRectangle(right, bc, bop);
        FillRectangle(top, bc, bop);
        FillRectangle(bottom, bc, bop);
        return;
    }
    if (type == MCornerType::TriangleExterior)
    {
        // Each pass paints one row from the top and its mirror from the bottom. The rows grow by a
        // pixel at both ends, from b - 1 pixels in at i = 0 to the full width at i = b - 1, which
        // gives the corners their slant.
        for (int i = 0; i < b; ++i)
        {
            int from = x1 + b - 1 - i, to = x2 - b + i;
            // When the rectangle is narrower than the slants need, from passes to; exchanging them
            // keeps the row in left-to-right order.
            if (from > to)
                std::swap(from, to);
            FillRectangle(MRectT<int>(from, y1 + i, to, y1 + i), bc, bop);
            FillRectangle(MRectT<int>(from, y2 - i, to, y2 - i), bc, bop);
        }
        // top and bottom are not painted here because the rows of the loop already fill them
        // between the slanted corners.
        FillRectangle(left, bc, bop);
        FillRectangle(right, bc, bop);
    }
}
