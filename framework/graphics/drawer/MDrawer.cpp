/*
 * Passes painting calls along a chain of nested drawers, turning local coordinates into those of
 * the drawer that does the work. A call goes from Parent to Parent, and each level moves the
 * destination by its own Origin until an override handles it. Size and clip queries travel the
 * same way, and their answers are turned back into local coordinates on the return. A null Parent
 * ends the chain: drawing does nothing, while style requests throw. Placed images are first
 * planned as a target rectangle, then sent through this drawer's own virtual slots, which apply
 * the shift.
 */
#include "drawer/MDrawer.h"

#include "bitmap/MBitmap.h"
#include "mask/MAlphaMask.h"
#include "runtime/MException.h"

namespace MDrawerDetail
{
// a + b and a - b wrapping around instead of overflowing: coordinates from painters
// are not checked, and a view must not turn extreme ones into undefined
// behaviour.
int Add(int a, int b)
{
    // Unsigned arithmetic is modulo 2^32, so INT_MAX + 1 comes out as INT_MIN here instead of
    // being undefined.
    return static_cast<int>(static_cast<unsigned>(a) + static_cast<unsigned>(b));
}
// The inverse of Add: Sub(Add(a, b), b) gives a again even when the sum wrapped, which lets
// GetClipRect undo the shift of SetClipRect exactly.
int Sub(int a, int b)
{
    return static_cast<int>(static_cast<unsigned>(a) - static_cast<unsigned>(b));
}

// Both corners move by the same offset, so the extent is kept: (0, 0, 9, 9) at offset (5, 7)
// becomes (5, 7, 14, 16). The overloads are picked by coordinate type, so the forwarding slots are
// all written the same way.
MRectT<int> Shifted(MRectT<int> const& r, MVector2DT<int> o)
{
    return MRectT<int>(Add(r.x1, o.x), Add(r.y1, o.y), Add(r.x2, o.x), Add(r.y2, o.y));
}

MRectT<double> Shifted(MRectT<double> const& r, MVector2DT<int> o)
{
    // Every 32-bit int is exact as a double and the sum cannot overflow an integer, so no wrapping
    // helper is needed; fractions of the rectangle are kept.
    double const x = o.x, y = o.y;
    return MRectT<double>(r.x1 + x, r.y1 + y, r.x2 + x, r.y2 + y);
}

MVector2DT<int> Shifted(MVector2DT<int> const& p, MVector2DT<int> o)
{
    return MVector2DT<int>(Add(p.x, o.x), Add(p.y, o.y));
}

MVector2DT<double> Shifted(MVector2DT<double> const& p, MVector2DT<int> o)
{
    return MVector2DT<double>(p.x + double(o.x), p.y + double(o.y));
}

// The style slots share this because they have no neutral answer, several of them returning
// references. Being noreturn, it lets a caller use Parent straight after its null check.
[[noreturn]] void ThrowNoStyle()
{
    throw MException(MStringT<60>("The drawer has no style."));
}

// Where AlignedBlt draws: the target rectangle, and whether the image is
// drawn at its own size. False when nothing is drawn.
bool PlanAlignedBlt(MRectT<int> const& dest, MRectT<int> const& sourceRect, MSet<unsigned char> placement,
                    MVector2DT<int> size, MRectT<int>& target, bool& unscaled)
{
    // 64 bits: the products of the fit and the differences of outside
    // rectangles stay exact.
    long long const sw = static_cast<long long>(sourceRect.x2) - sourceRect.x1;
    long long const sh = static_cast<long long>(sourceRect.y2) - sourceRect.y1;
    // Extents are corner differences, one less than the pixel count: a nominal 16 pixels gives 15.
    // Only size.x selects the source's own extents; size.y is then ignored.
    long long ew = size.x < 0 ? sw : static_cast<long long>(size.x) - 1;
    long long eh = size.x < 0 ? sh : static_cast<long long>(size.y) - 1;
    // This also rejects an inverted sourceRect, a nominal size of 0 or 1, and a negative size.y
    // beside a size.x that is not negative. It keeps the divisors of the fit below above zero.
    if (ew < 1 || eh < 1)
        return false;
    long long const dw = static_cast<long long>(dest.x2) - dest.x1;
    long long const dh = static_cast<long long>(dest.y2) - dest.y1;
    if (dw < 1 || dh < 1)
        return false;
    // One side too large is enough to shrink both. For a source of (0, 0, 199, 99) in a dest of
    // (0, 0, 99, 99), ew is 199, eh is 99, and dw and dh are 99.
    if (ew > dw || eh > dh)
    {
        // Compares dh / eh with dw / ew by cross-multiplying, so no fraction is lost; the smaller
        // ratio is the side that limits the scale. In the example 99 * 199 = 19701 is not below 99
        // * 99 = 9801, so the width limits.
        if (dh * ew < dw * eh)
        {
            // ew must be computed before eh is overwritten, since the ratio needs the old height.
            // Truncation can bring it to 0, which is still one pixel column in an inclusive
            // rectangle.
            ew = dh * ew / eh;
            eh = dh;
        }
        else
        {
            // The same order rule applies: eh uses the old ew. The example gives 99 * 99 / 199 =
            // 49, and ew then becomes 99.
            eh = dw * eh / ew;
            ew = dw;
        }
    }
    // The start values are dest's top left corner; the fill, left and top cases keep them.
    long long x1 = dest.x1, y1 = dest.y1;
    // The test order sets the precedence among the placement bits. When centring, the + 1 puts an
    // odd spare pixel before the image: dw 10 and ew 7 leave 3, so x1 moves by 2 and 1 remains on
    // the right.
    if (placement.Contains(MDrawer::PlaceFillWidth))
        ew = dw;
    else if (!placement.Contains(MDrawer::PlaceLeft))
        x1 = placement.Contains(MDrawer::PlaceRight) ? dest.x2 - ew : dest.x1 + (dw - ew + 1) / 2;
    // Runs independently of the horizontal choice, so filling one axis can change the aspect that
    // the fit kept. Centred, the example gets y1 = (99 - 49 + 1) / 2 = 25 and the target (0, 25,
    // 99, 74).
    if (placement.Contains(MDrawer::PlaceFillHeight))
        eh = dh;
    else if (!placement.Contains(MDrawer::PlaceTop))
        y1 = placement.Contains(MDrawer::PlaceBottom) ? dest.y2 - eh : dest.y1 + (dh - eh + 1) / 2;
    // Every corner lies within dest, so it fits in int.
    target = MRectT<int>(int(x1), int(y1), int(x1 + ew), int(y1 + eh));
    // Tested after fitting and filling, so only the final extents count: a nominal size of 16 by
    // 16 over a source of (0, 0, 15, 15) is unscaled, and so is a fill that happens to match the
    // source.
    unscaled = ew == sw && eh == sh;
    return true;
}

// The overloads of DrawUnscaled and DrawScaled let AlignedBlt stay one template: the image type
// picks the slot and decides whether the parameter is an opacity or a colour. They call the
// drawer's virtual slots with local coordinates, so Origin is added there, once.
void DrawUnscaled(MDrawer& drawer, MRectT<int> const& target, MBitmap& image, MVector2DT<int> point,
                  unsigned char opacity, MColorOp::Enum op)
{
    drawer.BitBltImage(target, image, point, opacity, op);
}

void DrawUnscaled(MDrawer& drawer, MRectT<int> const& target, MAlphaMask& image, MVector2DT<int> point, MColor color,
                  MColorOp::Enum op)
{
    drawer.BitBltImage(target, image, point, color, op);
}

void DrawScaled(MDrawer& drawer, MRectT<int> const& target, MBitmap& image, MRectT<int> const& sourceRect,
                unsigned char opacity, MColorOp::Enum op)
{
    drawer.StretchBlt(target, image, sourceRect, opacity, op);
}

// The stretching slots accept only bitmaps, so the mask is first turned into one in the wanted
// colour. The colour is used up in that step, hence the fixed full opacity.
void DrawScaled(MDrawer& drawer, MRectT<int> const& target, MAlphaMask& image, MRectT<int> const& sourceRect,
                MColor color, MColorOp::Enum op)
{
    drawer.StretchBlt(target, image.GetBitmap(color), sourceRect, 255, op);
}
} // namespace MDrawerDetail

MDrawer::~MDrawer() = default;

// ---------------------------------------------------------------------------
// Geometry and style.

int MDrawer::GetWidth()
{
    // A fixed size wins even when there is a parent. Without a parent a Width of 0 is returned as
    // it is.
    if (Width != 0 || Parent == nullptr)
        return Width;
    // Reaches from Origin to the parent's far edge: a parent 200 wide with Origin.x 30 gives 170.
    // The result is negative when Origin lies beyond that edge, so callers cannot count on a
    // positive size.
    return MDrawerDetail::Sub(Parent->GetWidth(), Origin.x);
}

int MDrawer::GetHeight()
{
    if (Height != 0 || Parent == nullptr)
        return Height;
    return MDrawerDetail::Sub(Parent->GetHeight(), Origin.y);
}

// Like the other style slots, this climbs until a drawer overrides it. The check runs at each
// level, so a chain whose last drawer has no style throws from there.
MAlphaMask& MDrawer::GetIcon(MStdIcon::Enum icon)
{
    if (Parent == nullptr)
        MDrawerDetail::ThrowNoStyle();
    return Parent->GetIcon(icon);
}

MBitmap& MDrawer::GetBitmap(MStdBitmap::Enum bitmap)
{
    if (Parent == nullptr)
        MDrawerDetail::ThrowNoStyle();
    return Parent->GetBitmap(bitmap);
}

MFont& MDrawer::GetFont(MStdFont::Enum font)
{
    if (Parent == nullptr)
        MDrawerDetail::ThrowNoStyle();
    return Parent->GetFont(font);
}

MColor MDrawer::GetColor(MStdColor::Enum color)
{
    if (Parent == nullptr)
        MDrawerDetail::ThrowNoStyle();
    return Parent->GetColor(color);
}

MColor MDrawer::AdjustColor(MColor color)
{
    if (Parent == nullptr)
        MDrawerDetail::ThrowNoStyle();
    return Parent->AdjustColor(color);
}

int MDrawer::GetMetrics(MStyleMetrics::Enum metric)
{
    if (Parent == nullptr)
        MDrawerDetail::ThrowNoStyle();
    return Parent->GetMetrics(metric);
}

// The result is a length and not a position, so Origin is not added; the same holds for
// ConvertStandardY and GetMetrics.
int MDrawer::ConvertStandardX(int x)
{
    if (Parent == nullptr)
        MDrawerDetail::ThrowNoStyle();
    return Parent->ConvertStandardX(x);
}

int MDrawer::ConvertStandardY(int y)
{
    if (Parent == nullptr)
        MDrawerDetail::ThrowNoStyle();
    return Parent->ConvertStandardY(y);
}

MControlState::Set MDrawer::GetControlState() const
{
    if (Parent == nullptr)
        MDrawerDetail::ThrowNoStyle();
    return Parent->GetControlState();
}

// The view keeps no copy, so the change reaches whatever else asks the same parent. A painter that
// wants another state for only part of its work has to read the old one first and set it again
// afterwards.
void MDrawer::SetControlState(MControlState::Set state)
{
    if (Parent == nullptr)
        MDrawerDetail::ThrowNoStyle();
    Parent->SetControlState(state);
}

MRectT<int> MDrawer::GetClipRect() const
{
    if (Parent == nullptr)
        return MRectT<int>();
    // Subtracts Origin where the drawing slots add it: a parent clip of (10, 10, 50, 50) seen at
    // Origin (10, 5) reads (0, 5, 40, 45).
    MRectT<int> const r = Parent->GetClipRect();
    return MRectT<int>(MDrawerDetail::Sub(r.x1, Origin.x), MDrawerDetail::Sub(r.y1, Origin.y),
                       MDrawerDetail::Sub(r.x2, Origin.x), MDrawerDetail::Sub(r.y2, Origin.y));
}

// The rectangle is handed on as given, without intersecting it with the current clip here. To
// narrow the clipping, a painter must intersect with GetClipRect itself, and later pass the saved
// rectangle back to restore it.
void MDrawer::SetClipRect(MRectT<int> const& rect)
{
    if (Parent != nullptr)
        Parent->SetClipRect(MDrawerDetail::Shifted(rect, Origin));
}

// ---------------------------------------------------------------------------
// The primitives: passed on with Origin added to the destination.

void MDrawer::PatBltFromRect(MRectT<int> dest, MBitmap& source, MRectT<int> sourceRect, unsigned char opacity,
                             MColorOp::Enum op)
{
    if (Parent != nullptr)
        Parent->PatBltFromRect(MDrawerDetail::Shifted(dest, Origin), source, sourceRect, opacity, op);
}

void MDrawer::BitBlt(MRectT<int> dest, MBitmap& source, MVector2DT<int> point, unsigned char opacity, MColorOp::Enum op)
{
    if (Parent != nullptr)
        Parent->BitBlt(MDrawerDetail::Shifted(dest, Origin), source, point, opacity, op);
}

void MDrawer::AlphaMask(MRectT<int> dest, MAlphaMask& mask, MVector2DT<int> point, MColor color, MColorOp::Enum op)
{
    if (Parent != nullptr)
        Parent->AlphaMask(MDrawerDetail::Shifted(dest, Origin), mask, point, color, op);
}

void MDrawer::StretchBlt(MRectT<int> dest, MBitmap& source, MRectT<int> sourceRect, unsigned char opacity,
                         MColorOp::Enum op)
{
    if (Parent != nullptr)
        Parent->StretchBlt(MDrawerDetail::Shifted(dest, Origin), source, sourceRect, opacity, op);
}

// Origin is whole pixels, so the fractional position of dest within a pixel survives any depth of
// nesting.
void MDrawer::StretchBltF(MRectT<double> dest, MBitmap& source, MRectT<int> sourceRect, unsigned char opacity,
                          MColorOp::Enum op)
{
    if (Parent != nullptr)
        Parent->StretchBltF(MDrawerDetail::Shifted(dest, Origin), source, sourceRect, opacity, op);
}

void MDrawer::BitBltImage(MRectT<int> dest, MBitmap& source, MVector2DT<int> point, unsigned char opacity,
                          MColorOp::Enum op)
{
    // dest goes on unshifted because BitBlt adds Origin; adding it here too would move the image
    // twice. The call is virtual, so a drawer that overrides only BitBlt also receives these
    // images.
    BitBlt(dest, source, point, opacity, op);
}

void MDrawer::BitBltImage(MRectT<int> dest, MAlphaMask& mask, MVector2DT<int> point, MColor color, MColorOp::Enum op)
{
    AlphaMask(dest, mask, point, color, op);
}

void MDrawer::StretchBltH(MRectT<int> dest, MBitmap& source, MRectT<int> sourceRect, unsigned char opacity,
                          MColorOp::Enum op)
{
    if (Parent != nullptr)
        Parent->StretchBltH(MDrawerDetail::Shifted(dest, Origin), source, sourceRect, opacity, op);
}

void MDrawer::StretchBltV(MRectT<int> dest, MBitmap& source, MRectT<int> sourceRect, unsigned char opacity,
                          MColorOp::Enum op)
{
    if (Parent != nullptr)
        Parent->StretchBltV(MDrawerDetail::Shifted(dest, Origin), source, sourceRect, opacity, op);
}

// Moving dest moves its centre by the same amount, so the angle needs no adjustment.
void MDrawer::RotatedBlt(MRectT<int> dest, MBitmap& source, MRectT<int> sourceRect, float angle, unsigned char opacity,
                         MColorOp::Enum op)
{
    if (Parent != nullptr)
        Parent->RotatedBlt(MDrawerDetail::Shifted(dest, Origin), source, sourceRect, angle, opacity, op);
}

void MDrawer::StretchBltArc(MRectT<int> dest, MBitmap& source, MRectT<int> sourceRect, double angle1, double angle2,
                            unsigned char opacity, MColorOp::Enum op)
{
    if (Parent != nullptr)
        Parent->StretchBltArc(MDrawerDetail::Shifted(dest, Origin), source, sourceRect, angle1, angle2, opacity, op);
}

// The one slot with a position that does not add Origin. Code that calls it directly on a view
// must supply a rectangle already in the coordinates of the drawer at the end of the chain.
void MDrawer::AlignedTextOutCore(MFont& font, MRectT<int> rect, MStringT<60> const& text, MSet<char> flags,
                                 MColor color, MColorOp::Enum op)
{
    if (Parent != nullptr)
        Parent->AlignedTextOutCore(font, rect, text, flags, color, op);
}

// The view stores no pen point, only passing on the new end. Origin should therefore stay the same
// throughout a chain, since points already sent are not moved again.
void MDrawer::LineTo(MVector2DT<int> const& point, MLineParams const& params)
{
    if (Parent != nullptr)
        Parent->LineTo(MDrawerDetail::Shifted(point, Origin), params);
}

void MDrawer::Line(MVector2DT<int> const& from, MVector2DT<int> const& to, MLineParams const& params)
{
    if (Parent != nullptr)
        Parent->Line(MDrawerDetail::Shifted(from, Origin), MDrawerDetail::Shifted(to, Origin), params);
}

void MDrawer::LineToF(MVector2DT<double> const& point, MLineParams const& params)
{
    if (Parent != nullptr)
        Parent->LineToF(MDrawerDetail::Shifted(point, Origin), params);
}

void MDrawer::LineF(MVector2DT<double> const& from, MVector2DT<double> const& to, MLineParams const& params)
{
    if (Parent != nullptr)
        Parent->LineF(MDrawerDetail::Shifted(from, Origin), MDrawerDetail::Shifted(to, Origin), params);
}

// Has no coordinates to shift, but must still be forwarded, because the chain is not tracked in
// the view.
void MDrawer::LineFinish()
{
    if (Parent != nullptr)
        Parent->LineFinish();
}

void MDrawer::Rectangle(MRectT<int> rect, MColor color, MColorOp::Enum op)
{
    if (Parent != nullptr)
        Parent->Rectangle(MDrawerDetail::Shifted(rect, Origin), color, op);
}

void MDrawer::FillRectangle(MRectT<int> rect, MColor color, MColorOp::Enum op)
{
    if (Parent != nullptr)
        Parent->FillRectangle(MDrawerDetail::Shifted(rect, Origin), color, op);
}

// The shift leaves the extent along the gradient unchanged, so the colours run from one end to the
// other as they would without a view.
void MDrawer::FillRectangleGradient(MRectT<int> rect, MColor from, MColor to, MOrientation::Enum orientation,
                                    MColorOp::Enum op)
{
    if (Parent != nullptr)
        Parent->FillRectangleGradient(MDrawerDetail::Shifted(rect, Origin), from, to, orientation, op);
}

void MDrawer::RoundRectangle(MRectT<int> rect, int radius, MColor color, MColorOp::Enum op)
{
    if (Parent != nullptr)
        Parent->RoundRectangle(MDrawerDetail::Shifted(rect, Origin), radius, color, op);
}

void MDrawer::FillRoundRectangle(MRectT<int> rect, int radius, MColor color, MColorOp::Enum op)
{
    if (Parent != nullptr)
        Parent->FillRoundRectangle(MDrawerDetail::Shifted(rect, Origin), radius, color, op);
}

void MDrawer::Circle(MVector2DT<int> centre, int radius, MColor color, MColorOp::Enum op)
{
    if (Parent != nullptr)
        Parent->Circle(MDrawerDetail::Shifted(centre, Origin), radius, color, op);
}

void MDrawer::FillCircle(MVector2DT<int> centre, int radius, MColor color, MColorOp::Enum op)
{
    if (Parent != nullptr)
        Parent->FillCircle(MDrawerDetail::Shifted(centre, Origin), radius, color, op);
}

void MDrawer::FillTriangle(MVector2DT<int> a, MVector2DT<int> b, MVector2DT<int> c, MColor color, MColorOp::Enum op)
{
    if (Parent != nullptr)
        Parent->FillTriangle(MDrawerDetail::Shifted(a, Origin), MDrawerDetail::Shifted(b, Origin),
                             MDrawerDetail::Shifted(c, Origin), color, op);
}

// Shifting the offset spares a copy of the points and leaves the caller's polygon reusable. Nested
// origins add up in it: Origin (3, 4) inside Origin (10, 20) turns an offset of (0, 0) into (13,
// 24).
void MDrawer::PolyLine(MPolygonT<MVector2DT<int>>& points, MLineParams const& params, MVector2DT<int> const& offset)
{
    if (Parent != nullptr)
        Parent->PolyLine(points, params, MDrawerDetail::Shifted(offset, Origin));
}

void MDrawer::PolyLineF(MPolygonT<MVector2DT<double>>& points, MLineParams const& params, MVector2DT<int> const& offset)
{
    if (Parent != nullptr)
        Parent->PolyLineF(points, params, MDrawerDetail::Shifted(offset, Origin));
}

void MDrawer::FillPolygon(MPolygonT<MVector2DT<int>>& points, MColor color, MColorOp::Enum op,
                          MVector2DT<int> const& offset)
{
    if (Parent != nullptr)
        Parent->FillPolygon(points, color, op, MDrawerDetail::Shifted(offset, Origin));
}

void MDrawer::FillPolygonF(MPolygonT<MVector2DT<double>>& points, MColor color, MColorOp::Enum op,
                           MVector2DT<int> const& offset)
{
    if (Parent != nullptr)
        Parent->FillPolygonF(points, color, op, MDrawerDetail::Shifted(offset, Origin));
}

void MDrawer::PaintHorizontalPolyLine(MPolygonT<MVector2DT<double>>& points, MLineParams const& params,
                                      MVector2DT<int> const& offset)
{
    if (Parent != nullptr)
        Parent->PaintHorizontalPolyLine(points, params, MDrawerDetail::Shifted(offset, Origin));
}

// baseline is passed on unmoved, in the same coordinates as the points; offset alone carries the
// shift.
void MDrawer::PaintHorizontalGraph(MPolygonT<MVector2DT<double>>& points, int baseline, MColor color1, MColor color2,
                                   MColorOp::Enum op, MVector2DT<int> const& offset)
{
    if (Parent != nullptr)
        Parent->PaintHorizontalGraph(points, baseline, color1, color2, op, MDrawerDetail::Shifted(offset, Origin));
}

// Both curves share the one offset, so their distance from each other is unaffected by nesting.
void MDrawer::PaintHorizontalIntervalGraph(MPolygonT<MVector2DT<double>>& upper, MPolygonT<MVector2DT<double>>& lower,
                                           MColor color, MColorOp::Enum op, MVector2DT<int> const& offset)
{
    if (Parent != nullptr)
        Parent->PaintHorizontalIntervalGraph(upper, lower, color, op, MDrawerDetail::Shifted(offset, Origin));
}

void MDrawer::SetPixel(MVector2DT<int> const& point, MColor color)
{
    if (Parent != nullptr)
        Parent->SetPixel(MDrawerDetail::Shifted(point, Origin), color);
}

// ---------------------------------------------------------------------------
// Placed and fitted images.

template <class Image, class Param>
void MDrawer::AlignedBlt(MRectT<int> const& dest, Image& image, MRectT<int> const& sourceRect,
                         MSet<unsigned char> placement, Param param, MColorOp::Enum op, MVector2DT<int> size)
{
    // target is meaningful only after PlanAlignedBlt returns true. It is in this drawer's
    // coordinates, like dest.
    MRectT<int> target;
    bool unscaled = false;
    if (!MDrawerDetail::PlanAlignedBlt(dest, sourceRect, placement, size, target, unscaled))
        return;
    // The unscaled path needs only the source corner, since target already has the source's
    // extents.
    if (unscaled)
        MDrawerDetail::DrawUnscaled(*this, target, image, MVector2DT<int>(sourceRect.x1, sourceRect.y1), param, op);
    else
        MDrawerDetail::DrawScaled(*this, target, image, sourceRect, param, op);
}

// The template body is visible only in this source file, so other files can link only against the
// pairs instantiated here. A new image type needs its own DrawUnscaled and DrawScaled overloads
// and another instantiation.
template void MDrawer::AlignedBlt<MBitmap, unsigned char>(MRectT<int> const&, MBitmap&, MRectT<int> const&,
                                                          MSet<unsigned char>, unsigned char, MColorOp::Enum,
                                                          MVector2DT<int>);
template void MDrawer::AlignedBlt<MAlphaMask, MColor>(MRectT<int> const&, MAlphaMask&, MRectT<int> const&,
                                                      MSet<unsigned char>, MColor, MColorOp::Enum, MVector2DT<int>);
