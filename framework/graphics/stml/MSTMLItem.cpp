/*
 * Implements the items of the document tree: the shared background painting, the container that
 * stacks its children, and the image, line, rectangle and indicator objects. Attributes are read
 * once into fields; later Prepare stores a height in each item, and Paint passes rectangles down
 * that follow from those heights. Objects work out a natural size in GetObjectSize, and
 * MSTMLObject::Paint enlarges, aligns and clips it before PaintObject draws. An inverted flag
 * travels down with painting, and InvertRect decides what the content on top of a background
 * receives. Sums are kept in 64 bits and clamped to int, as sizes from mark-up can be arbitrarily
 * large.
 */
#include "stml/MSTMLItem.h"

#include "bitmap/MBitmap.h"
#include "drawer/MDrawer.h"
#include "mask/MAlphaMask.h"
#include "stml/MSTML.h"
#include "text/MKeywordResolver.h"
#include "text/MStringCompare.h"
#include "xml/MXmlItem.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <memory>

// The order matters: MSTMLObject::Paint keeps an object at the left or top edge for 0, at the
// right or bottom edge for 2, and centres it otherwise. The null entry ends the table.
char const* const MHorizontalObjectLayout::Names[Count + 1] = {"Left", "Center", "Right", nullptr};
char const* const MVerticalObjectLayout::Names[Count + 1] = {"Top", "Center", "Bottom", nullptr};
MKEYWORD_PARSESTRING(MHorizontalObjectLayout, MHorizontalObjectLayout::Count, MHorizontalObjectLayout::Center)
MKEYWORD_PARSESTRING(MVerticalObjectLayout, MVerticalObjectLayout::Count, MVerticalObjectLayout::Center)

namespace MSTMLItemDetail
{
// Saturates where a plain cast would change the value: a sum of 3000000000 becomes INT_MAX and not
// a negative size.
int Clamped(long long v)
{
    return static_cast<int>(std::clamp<long long>(v, INT_MIN, INT_MAX));
}

// How far from the origin an item is placed at most. No surface comes near
// it, so nothing drawn changes; within it the items' own steps (insets,
// borders, midpoints) stay inside int.
constexpr long long Reach = 1ll << 30;

int WithinReach(long long v)
{
    return static_cast<int>(std::clamp(v, -Reach, Reach));
}

// The rectangle one pixel in on every side; at the coordinate range's edge
// it stays on the edge (and so comes out empty) instead of wrapping round.
MRectT<int> InsetByOne(MRectT<int> r)
{
    return MRectT<int>(Clamped(r.x1 + 1ll), Clamped(r.y1 + 1ll), Clamped(r.x2 - 1ll), Clamped(r.y2 - 1ll));
}

// The brightness of a colour as its largest channel. ValueInverse and ValueShift scale by it, so
// both must handle the 0 of black before dividing.
int MaxRGB(MColor c)
{
    return std::max({int(c.R), int(c.G), int(c.B)});
}

// The double gradient: from c at the top edge to its value shift in the
// middle and back to c at the bottom edge.
void DoubleGradient(MSTMLState& state, MRectT<int> r, MColor c)
{
    MColor const c2 = MSTMLColors::ValueShift(c);
    // The two halves share no row, since blending one twice would show as a stripe. Rows 0 to 9
    // give mid 4, so the halves are 0 to 4 and 5 to 9. For a single row the second half comes out
    // empty.
    int const mid = Clamped((static_cast<long long>(r.y1) + r.y2) / 2);
    state.drawer.FillRectangleGradient(MRectT<int>(r.x1, r.y1, r.x2, mid), c, c2, MOrientation::Vertical,
                                       MColorOp::AlphaBlend);
    state.drawer.FillRectangleGradient(MRectT<int>(r.x1, Clamped(mid + 1ll), r.x2, r.y2), c2, c, MOrientation::Vertical,
                                       MColorOp::AlphaBlend);
}

int Percent(long long whole, long long percent)
{
    // Multiplies before dividing, in 64 bits, so small percentages are not lost: 40 percent of 250
    // is 10000 / 100 = 100. Fractions are cut off.
    return Clamped(whole * percent / 100);
}
} // namespace MSTMLItemDetail

// --- colours ------------------------------------------------------------

MColor MSTMLColors::Complement(MColor c)
{
    // Applying it twice gives the first colour back. Alpha is kept, so a translucent colour stays
    // as translucent as it was.
    return MColor(std::uint8_t(255 - c.R), std::uint8_t(255 - c.G), std::uint8_t(255 - c.B), c.A);
}

// Dark colours are scaled up until the largest channel is 255, bright ones go to black. For (100,
// 50, 0), v is 100 and the result (255, 127, 0); for a largest channel of 128 or more, target is
// 0. Black has no ratio to scale and becomes white.
MColor MSTMLColors::ValueInverse(MColor c)
{
    int const v = MSTMLItemDetail::MaxRGB(c);
    int const target = v < 128 ? 255 : 0;
    if (v == 0)
        return MColor(std::uint8_t(target), std::uint8_t(target), std::uint8_t(target), c.A);
    return MColor(std::uint8_t(c.R * target / v), std::uint8_t(c.G * target / v), std::uint8_t(c.B * target / v), c.A);
}

// Moves the brightness 16 steps towards the middle of the range and keeps the ratio of the
// channels: (200, 100, 0) has v 200 and to 184, giving (184, 92, 0). No channel can pass 255,
// since a colour is only raised when v is below 128. Black becomes a dark grey.
MColor MSTMLColors::ValueShift(MColor c)
{
    int const v = MSTMLItemDetail::MaxRGB(c);
    if (v == 0)
        return MColor(16, 16, 16, c.A);
    int const to = v >= 128 ? v - 16 : v + 16;
    return MColor(std::uint8_t(c.R * to / v), std::uint8_t(c.G * to / v), std::uint8_t(c.B * to / v), c.A);
}

// Scales the colour's own alpha by a factor from 0 to 255. The added 1 makes the ends exact: an
// opaque colour takes on the factor itself, as 256 * alpha >> 8 is alpha, and a factor of 255
// leaves the colour's alpha unchanged.
MColor MSTMLColors::WithAlpha(MColor c, int alpha)
{
    c.A = std::uint8_t(((c.A + 1) * alpha) >> 8);
    return c;
}

// --- attributes ---------------------------------------------------------

bool MSTMLAttributes::Is(MAttribute const& attribute, char const* name)
{
    return MStringCompare::CompareStrings(attribute.GetName().GetString(), 0, MStringT<60>(name), 0,
                                          MStringCompare::MaximumCount) == 0;
}

MStringT<60> MSTMLAttributes::Text(MAttribute const& attribute)
{
    MStringT<60> text;
    text = attribute.GetValue();
    return text;
}

namespace MSTMLItemDetail
{
// Digits of the radix after an optional "-", wrapping (the callers keep
// the low bits of the field they fill).
long long Digits(MStringT<60> const& text, int radix)
{
    int i = 0;
    bool const negative = text.GetLength() > 0 && text[0] == MChar(u'-');
    if (negative)
        i = 1;
    // Unsigned, so that an overlong number and the negation below wrap in a defined way.
    std::uint64_t value = 0;
    for (; i < text.GetLength(); ++i)
    {
        char16_t const c = text[i];
        int digit = -1;
        if (c >= u'0' && c <= u'9')
            digit = c - u'0';
        else if (radix == 16 && c >= u'a' && c <= u'f')
            digit = c - u'a' + 10;
        else if (radix == 16 && c >= u'A' && c <= u'F')
            digit = c - u'A' + 10;
        // Stops at the first character that is no digit, so "50%" reads as 50 and a text without
        // leading digits as 0.
        if (digit < 0)
            break;
        value = value * std::uint64_t(radix) + std::uint64_t(digit);
    }
    if (negative)
        value = 0 - value;
    return static_cast<long long>(value);
}
} // namespace MSTMLItemDetail

long long MSTMLAttributes::Decimal(MStringT<60> const& text)
{
    return MSTMLItemDetail::Digits(text, 10);
}

long long MSTMLAttributes::Hexadecimal(MStringT<60> const& text)
{
    return MSTMLItemDetail::Digits(text, 16);
}

void MSTMLSize::ParseString(MStringT<60> const& text)
{
    // The fields are reset first, so a repeated attribute leaves nothing of the earlier one. An
    // empty text gives 0 pixels, which MSTMLObject::Paint takes as no size set.
    kind = Pixels;
    value = 0;
    metric = 0;
    if (text.IsEmpty())
        return;
    char16_t const first = text[0];
    // A leading digit means a number, with a percent sign anywhere after it making it a
    // percentage: "12" is 12 pixels and "50%" is 50 percent. Anything else, a leading minus
    // included, is looked up as the name of a style metric.
    if (first >= u'0' && first <= u'9')
    {
        value = static_cast<std::int32_t>(MSTMLAttributes::Decimal(text));
        for (int i = 0; i < text.GetLength(); ++i)
            if (text[i] == MChar(u'%'))
                kind = Percent;
        return;
    }
    kind = Metric;
    metric = MStyleMetrics::ParseString(text);
}

// --- item -----------------------------------------------------------------

MSTMLItem::~MSTMLItem() = default;

// The base has no copy to offer. CopyContainer skips a null result, so an item type that does not
// override this is left out of copied documents.
MSTMLItem* MSTMLItem::Duplicate() const
{
    return nullptr;
}

int MSTMLItem::Prepare(MSTMLState&, MVector2DT<int>)
{
    // An override has to set preparedHeight as well as return it: the return value feeds the
    // parent's sum, and the field is what PaintItems reads later.
    preparedHeight = 0;
    return 0;
}

int MSTMLItem::ComputeMinimalHeight(MSTMLState&, int, int& usedWidth)
{
    usedWidth = 0;
    return 0;
}

int MSTMLItem::ComputeTotallyMinimalWidth(MSTMLState&)
{
    return 0;
}

int MSTMLItem::ComputeTotallyMinimalHeight(MSTMLState&)
{
    return 0;
}

void MSTMLItem::Paint(MSTMLState&, MRectT<int>, char) {}

bool MSTMLItem::IsPlastic() const
{
    return false;
}

void MSTMLItem::ProcessAttributes(MAttributeList& attributes)
{
    for (MAttribute* a = attributes.GetFirst(); a != nullptr; a = a->GetNext())
        ProcessItemAttribute(*a);
}

void MSTMLItem::ProcessItemAttribute(MAttribute const& a)
{
    namespace A = MSTMLAttributes;
    // Any non-zero number turns inversion on. A word without leading digits reads as 0 and turns
    // it off.
    if (A::Is(a, "invert"))
        invert = A::Decimal(A::Text(a)) != 0 ? 1 : 0;
    else if (A::Is(a, "fillalpha"))
        fillalpha = static_cast<std::uint8_t>(A::Hexadecimal(A::Text(a)));
    else if (A::Is(a, "fill"))
        fill.ParseString(A::Text(a));
}

void MSTMLItem::CopyItemFields(MSTMLItem const& other)
{
    preparedHeight = other.preparedHeight;
    invert = other.invert;
    fillalpha = other.fillalpha;
    fill = other.fill;
}

// Draws the item's background and returns the inverted flag for the content on top of it.
// Inversion comes first and skips the rest; otherwise the border is drawn, then fillalpha is
// preferred to fill.
char MSTMLItem::InvertRect(MSTMLState& state, MRectT<int> rect, char inverted, int border, unsigned char borderalpha)
{
    namespace C = MSTMLColors;
    MColor text = state.drawer.GetColor(MStdColor::Text);
    if (inverted)
        text = C::Complement(text);
    if (invert)
    {
        // The background takes the colour the text would have had, so the flag is flipped for the
        // content. An inverted item inside an inverted one gets the complement as background and
        // plain content again.
        MSTMLItemDetail::DoubleGradient(state, rect, C::WithAlpha(text, 255));
        return inverted ? 0 : 1;
    }
    if (border > 0)
    {
        MColor const c = C::WithAlpha(text, borderalpha);
        for (int i = 0; i < border; ++i)
        {
            state.drawer.Rectangle(rect, c, MColorOp::AlphaBlend);
            // Each ring moves the rectangle in by one, so the fill below starts inside the border
            // and does not blend over it. The loop stops early when a thick border has used up the
            // area.
            rect = MSTMLItemDetail::InsetByOne(rect);
            if (rect.IsEmpty())
                break;
        }
    }
    if (fillalpha != 0)
    {
        MSTMLItemDetail::DoubleGradient(state, rect, C::WithAlpha(text, fillalpha));
        return inverted;
    }
    if (fill.A != 0)
    {
        MSTMLItemDetail::DoubleGradient(state, rect, inverted ? C::ValueInverse(fill) : fill);
        // The fill has already been adapted to an inverted surrounding, so the content on it is
        // painted as not inverted.
        return 0;
    }
    return inverted;
}

// --- container --------------------------------------------------------------

MSTMLContainer::~MSTMLContainer() = default;

// Appends to the items already there, so the target should be a fresh container. Each child makes
// its own copy, and the copies go into this container's list.
void MSTMLContainer::CopyContainer(MSTMLContainer const& other)
{
    CopyItemFields(other);
    for (MSTMLItem const* child : other.items)
        if (MSTMLItem* copy = child->Duplicate())
            items.Add(copy);
}

MSTMLItem* MSTMLContainer::Duplicate() const
{
    // The unique_ptr frees the half-filled copy if duplicating a child throws.
    auto copy = std::make_unique<MSTMLContainer>();
    copy->CopyContainer(*this);
    return copy.release();
}

// Offers each child the height its predecessors left, which may fall below 0. With 100 rows and
// children of 60 and 70, the second is offered 40; the container reports 100, while the child's
// own stored height stays 70.
int MSTMLContainer::Prepare(MSTMLState& state, MVector2DT<int> size)
{
    long long used = 0;
    for (MSTMLItem* child : items)
        used += child->Prepare(state, MVector2DT<int>(size.x, MSTMLItemDetail::Clamped(size.y - used)));
    preparedHeight = MSTMLItemDetail::Clamped(std::min<long long>(used, size.y));
    return preparedHeight;
}

// Children are stacked, so heights add up and the widest child decides usedWidth. The height is
// summed in 64 bits and clamped once at the end.
int MSTMLContainer::ComputeMinimalHeight(MSTMLState& state, int width, int& usedWidth)
{
    long long height = 0;
    usedWidth = 0;
    for (MSTMLItem* child : items)
    {
        int w = 0;
        height += child->ComputeMinimalHeight(state, width, w);
        usedWidth = std::max(usedWidth, w);
    }
    return MSTMLItemDetail::Clamped(height);
}

int MSTMLContainer::ComputeTotallyMinimalWidth(MSTMLState& state)
{
    int width = 0;
    for (MSTMLItem* child : items)
        width = std::max(width, child->ComputeTotallyMinimalWidth(state));
    return width;
}

int MSTMLContainer::ComputeTotallyMinimalHeight(MSTMLState& state)
{
    long long height = 0;
    for (MSTMLItem* child : items)
        height += child->ComputeTotallyMinimalHeight(state);
    return MSTMLItemDetail::Clamped(height);
}

// Stacks the children from top downwards by their stored heights, so Prepare must have run on the
// same tree. Nothing is cut at the bottom here: a child that did not fit is still painted at its
// full height.
void MSTMLContainer::PaintItems(MSTMLState& state, int left, int top, int right, char inverted)
{
    namespace D = MSTMLItemDetail;
    long long y = top;
    for (MSTMLItem* child : items)
    {
        // The rest lie past the reach of any surface.
        if (y > D::Reach)
            break;
        int const h = child->preparedHeight;
        // The bottom row is inclusive: a height of 10 at y 5 covers 5 to 14. A child of height 0
        // gets a bottom one above its top, an empty rectangle.
        child->Paint(
            state,
            MRectT<int>(D::WithinReach(left), D::WithinReach(y), D::WithinReach(right), D::WithinReach(y + h - 1)),
            inverted);
        y += h;
    }
}

void MSTMLContainer::Paint(MSTMLState& state, MRectT<int> rect, char inverted)
{
    char const flag = InvertRect(state, rect, inverted, 0, 255);
    PaintItems(state, rect.x1, rect.y1, rect.x2, flag);
}

// One plastic child at any depth is enough, since nested containers answer by the same search.
bool MSTMLContainer::IsPlastic() const
{
    for (MSTMLItem const* child : items)
        if (child->IsPlastic())
            return true;
    return false;
}

// --- objects ------------------------------------------------------------------

MVector2DT<int> MSTMLObject::GetObjectSize(MSTMLState&)
{
    return MVector2DT<int>(1, 1);
}

int MSTMLObject::Prepare(MSTMLState& state, MVector2DT<int>)
{
    // The offered size is ignored. A height in pixels or from a metric can raise the natural one;
    // a percentage is left to Paint, because it refers to the height the object finally receives.
    int h = GetObjectSize(state).y;
    if (height.kind == MSTMLSize::Metric)
        h = std::max(h, state.drawer.GetMetrics(static_cast<MStyleMetrics::Enum>(height.metric)));
    else if (height.kind == MSTMLSize::Pixels)
        h = std::max(h, state.drawer.ConvertStandardY(height.value));
    preparedHeight = h;
    return h;
}

// The width on offer plays no part, as an object cannot wrap. It reports its natural size whatever
// the caller tries.
int MSTMLObject::ComputeMinimalHeight(MSTMLState& state, int, int& usedWidth)
{
    MVector2DT<int> const size = GetObjectSize(state);
    usedWidth = size.x;
    return size.y;
}

int MSTMLObject::ComputeTotallyMinimalWidth(MSTMLState& state)
{
    return GetObjectSize(state).x;
}

int MSTMLObject::ComputeTotallyMinimalHeight(MSTMLState& state)
{
    return GetObjectSize(state).y;
}

bool MSTMLObject::IsPlastic() const
{
    return false;
}

void MSTMLObject::Paint(MSTMLState& state, MRectT<int> rect, char inverted)
{
    namespace D = MSTMLItemDetail;
    MVector2DT<int> size = GetObjectSize(state);
    int const W = D::Clamped(static_cast<long long>(rect.x2) - rect.x1 + 1);
    int const H = D::Clamped(static_cast<long long>(rect.y2) - rect.y1 + 1);
    // The size attributes raise the natural size.
    auto const raised = [&](int natural, MSTMLSize const& s, int whole, bool horizontal)
    {
        // A value of 0 means that no size was given. A metric is exempt, because it is held in its
        // own field and leaves value at 0.
        if (s.value == 0 && s.kind != MSTMLSize::Metric)
            return natural;
        int wanted;
        if (s.kind == MSTMLSize::Metric)
            wanted = std::min(state.drawer.GetMetrics(static_cast<MStyleMetrics::Enum>(s.metric)), whole);
        else if (s.kind == MSTMLSize::Percent)
            wanted = D::Percent(whole, s.value);
        else
            wanted = std::min(
                horizontal ? state.drawer.ConvertStandardX(s.value) : state.drawer.ConvertStandardY(s.value), whole);
        // The natural size is the lower limit. In a rectangle 200 wide, an object of 16 becomes
        // 100 with "50%", but stays 16 when the attribute asks for 8.
        return std::max(natural, wanted);
    };
    size.x = raised(size.x, width, W, true);
    size.y = raised(size.y, height, H, false);
    auto const place = [](int lo, int hi, int extent, int whole, int alignment)
    {
        // An object too large for its rectangle starts at the left or top edge whatever its
        // alignment, so its beginning stays in view.
        if (extent >= whole)
            return lo;
        if (alignment == 0)
            return lo;
        if (alignment == 2)
            return D::Clamped(static_cast<long long>(hi) + 1 - extent);
        // With columns 10 to 109 and an extent of 20, centring gives (109 + 1 + 10 - 20) / 2 = 50,
        // which leaves 40 columns on either side. Right alignment gives 90.
        return D::Clamped((static_cast<long long>(hi) + 1 + lo - extent) / 2);
    };
    int const x = place(rect.x1, rect.x2, size.x, W, align);
    int const y = place(rect.y1, rect.y2, size.y, H, valign);
    // The rectangle is cut to the one received, so PaintObject is not asked to draw over
    // neighbours. For a bitmap this means squeezing: PaintBitmap stretches the whole picture into
    // what is left.
    PaintObject(state,
                MRectT<int>(std::max(x, rect.x1), std::max(y, rect.y1),
                            D::Clamped(std::min<long long>(static_cast<long long>(x) + size.x - 1, rect.x2)),
                            D::Clamped(std::min<long long>(static_cast<long long>(y) + size.y - 1, rect.y2))),
                inverted);
}

// Returns whether the attribute was one of the shared four, so that a caller can tell it from one
// it must handle itself.
bool MSTMLObject::ProcessObjectAttribute(MAttribute const& a)
{
    namespace A = MSTMLAttributes;
    if (A::Is(a, "width"))
        width.ParseString(A::Text(a));
    else if (A::Is(a, "height"))
        height.ParseString(A::Text(a));
    else if (A::Is(a, "align"))
        align = MHorizontalObjectLayout::ParseString(A::Text(a));
    else if (A::Is(a, "valign"))
        valign = MVerticalObjectLayout::ParseString(A::Text(a));
    else
        return false;
    return true;
}

// The derived objects call this first and then walk the same list again for their own names. Each
// pass skips what it does not know.
void MSTMLObject::ProcessAttributes(MAttributeList& attributes)
{
    for (MAttribute* a = attributes.GetFirst(); a != nullptr; a = a->GetNext())
        ProcessObjectAttribute(*a);
}

void MSTMLObject::CopyObjectFields(MSTMLObject const& other)
{
    CopyItemFields(other);
    width = other.width;
    height = other.height;
    align = other.align;
    valign = other.valign;
}

// Images.

MSTMLItem* MSTMLImage::Duplicate() const
{
    // Copies the reference to the picture, not the picture. A registered image is looked up when
    // measured or painted, in the table of the document in the state, so a copy shows what its new
    // document has under that id.
    auto* copy = new MSTMLImage();
    copy->CopyObjectFields(*this);
    copy->imageKind = imageKind;
    copy->imageId = imageId;
    return copy;
}

void MSTMLImage::ProcessAttributes(MAttributeList& attributes)
{
    namespace A = MSTMLAttributes;
    MSTMLObject::ProcessAttributes(attributes);
    for (MAttribute* a = attributes.GetFirst(); a != nullptr; a = a->GetNext())
    {
        if (A::Is(*a, "id"))
        {
            MStringT<60> const text = A::Text(*a);
            // Packs the low bytes of up to four characters into a number, the first in the lowest
            // byte: "AB" gives 0x41 + 0x42 * 256 = 16961. Shorter texts leave the upper bytes 0.
            // The number attribute gives the same kind of key directly.
            std::uint32_t id = 0;
            for (int i = 0; i < 4 && i < text.GetLength(); ++i)
                id |= std::uint32_t(static_cast<std::uint8_t>(static_cast<char16_t>(text[i]))) << (8 * i);
            imageKind = Registered;
            imageId = static_cast<std::int32_t>(id);
        }
        else if (A::Is(*a, "number"))
        {
            imageKind = Registered;
            imageId = static_cast<std::int32_t>(A::Decimal(A::Text(*a)));
        }
        else if (A::Is(*a, "icon"))
        {
            imageKind = Icon;
            imageId = MStdIcon::ParseString(A::Text(*a));
        }
        else if (A::Is(*a, "bitmap"))
        {
            imageKind = Bitmap;
            imageId = MStdBitmap::ParseString(A::Text(*a));
        }
    }
}

namespace MSTMLItemDetail
{
// The size of a registered image: standard sizes converted and divided.
MVector2DT<int> ImageSize(MSTMLState& state, MBaseBitmap const& image)
{
    // Without the flag the stored pixels are the size. With it they are converted to the drawer's
    // scale first and then divided, and a divisor of 0 or less counts as 1.
    if (!image.Flags.Contains(MBaseBitmap::StandardSize))
        return MVector2DT<int>(image.Width, image.Height);
    int const divisor = image.ScaleDivisor > 0 ? image.ScaleDivisor : 1;
    return MVector2DT<int>(state.drawer.ConvertStandardX(image.Width) / divisor,
                           state.drawer.ConvertStandardY(image.Height) / divisor);
}

void PaintBitmap(MSTMLState& state, MRectT<int> rect, MBitmap& bitmap)
{
    // The source corners are inclusive, hence the subtracted 1. The opacity comes from the alpha
    // of the style's shape colour, so pictures fade together with the shapes.
    state.drawer.StretchBlt(rect, bitmap, MRectT<int>(0, 0, bitmap.Width - 1, bitmap.Height - 1),
                            state.drawer.GetColor(MStdColor::Shape).A, MColorOp::AlphaBlend);
}

void PaintIcon(MSTMLState& state, MRectT<int> rect, MAlphaMask& mask, char inverted)
{
    // A mask has no colours of its own and is drawn in the state's default colour. On an inverted
    // background that colour is inverted too, while bitmaps keep theirs.
    MColor const color = inverted ? MSTMLColors::ValueInverse(state.defaultColor) : state.defaultColor;
    state.drawer.AlignedBlt(rect, mask, MRectT<int>(0, 0, mask.Width - 1, mask.Height - 1), MSet<unsigned char>(),
                            color, MColorOp::AlphaBlend, MVector2DT<int>(-1, -1));
}
} // namespace MSTMLItemDetail

MVector2DT<int> MSTMLImage::GetObjectSize(MSTMLState& state)
{
    if (imageKind == Bitmap)
    {
        MBitmap const& b = state.drawer.GetBitmap(static_cast<MStdBitmap::Enum>(imageId));
        return MVector2DT<int>(b.Width, b.Height);
    }
    if (imageKind == Icon)
    {
        MAlphaMask const& m = state.drawer.GetIcon(static_cast<MStdIcon::Enum>(imageId));
        return MVector2DT<int>(m.Width, m.Height);
    }
    // A bitmap is preferred to a mask when an entry has both; PaintObject must choose in the same
    // order, or the size would belong to the other picture. An unknown id, or an entry with
    // neither, measures 0 by 0.
    if (imageKind == Registered)
        if (MSTML::Image const* image = state.document.images.Get(imageId))
        {
            if (image->bitmap != nullptr)
                return MSTMLItemDetail::ImageSize(state, *image->bitmap);
            if (image->mask != nullptr)
                return MSTMLItemDetail::ImageSize(state, *image->mask);
        }
    return MVector2DT<int>(0, 0);
}

void MSTMLImage::PaintObject(MSTMLState& state, MRectT<int> rect, char inverted)
{
    namespace D = MSTMLItemDetail;
    if (imageKind == Bitmap)
        D::PaintBitmap(state, rect, state.drawer.GetBitmap(static_cast<MStdBitmap::Enum>(imageId)));
    else if (imageKind == Icon)
        D::PaintIcon(state, rect, state.drawer.GetIcon(static_cast<MStdIcon::Enum>(imageId)), inverted);
    else if (imageKind == Registered)
        if (MSTML::Image* image = state.document.images.Get(imageId))
        {
            if (image->bitmap != nullptr)
                D::PaintBitmap(state, rect, *image->bitmap);
            else if (image->mask != nullptr)
                D::PaintIcon(state, rect, *image->mask, inverted);
        }
}

// Lines.

MSTMLLine::MSTMLLine()
{
    // A line spans its whole rectangle unless a width attribute replaces this, since its natural
    // width is just the side spaces and one pixel.
    width.kind = MSTMLSize::Percent;
    width.value = 100;
}

MSTMLItem* MSTMLLine::Duplicate() const
{
    auto* copy = new MSTMLLine();
    copy->CopyObjectFields(*this);
    copy->size = size;
    copy->color = color;
    copy->alpha = alpha;
    copy->hspace = hspace;
    copy->vspace = vspace;
    return copy;
}

void MSTMLLine::ProcessAttributes(MAttributeList& attributes)
{
    namespace A = MSTMLAttributes;
    MSTMLObject::ProcessAttributes(attributes);
    for (MAttribute* a = attributes.GetFirst(); a != nullptr; a = a->GetNext())
    {
        if (A::Is(*a, "size"))
            size = static_cast<std::int32_t>(A::Decimal(A::Text(*a)));
        else if (A::Is(*a, "hspace"))
            hspace = static_cast<std::int32_t>(A::Decimal(A::Text(*a)));
        else if (A::Is(*a, "vspace"))
            vspace = static_cast<std::int32_t>(A::Decimal(A::Text(*a)));
        else if (A::Is(*a, "color"))
            color = MStdColor::ParseString(A::Text(*a));
        else if (A::Is(*a, "alpha"))
            alpha = static_cast<std::uint8_t>(A::Decimal(A::Text(*a)));
    }
}

MVector2DT<int> MSTMLLine::GetObjectSize(MSTMLState&)
{
    // The spaces count on both sides: hspace 4, vspace 3 and size 2 give 9 by 8. The single column
    // keeps a line from measuring nothing when hspace is 0.
    return MVector2DT<int>(MSTMLItemDetail::Clamped(2ll * hspace + 1), MSTMLItemDetail::Clamped(2ll * vspace + size));
}

void MSTMLLine::PaintObject(MSTMLState& state, MRectT<int> rect, char inverted)
{
    namespace D = MSTMLItemDetail;
    // A colour number of -1 stands for the default colour in the state. The line's own alpha then
    // scales whichever colour was chosen.
    MColor c = color == -1 ? state.defaultColor : state.drawer.GetColor(static_cast<MStdColor::Enum>(color));
    c = MSTMLColors::WithAlpha(c, alpha);
    if (c.A == 0)
        return;
    if (inverted)
        c = MSTMLColors::Complement(c);
    // Centres the line in its rectangle: rows 0 to 7 with size 2 give (0 + 7 - 2 + 1) / 2 = 3, so
    // rows 3 and 4 are filled. The vertical space needs no further step, as it is already part of
    // the height.
    int const y0 = D::Clamped((static_cast<long long>(rect.y1) + rect.y2 - size + 1) / 2);
    state.drawer.FillRectangle(MRectT<int>(D::Clamped(static_cast<long long>(rect.x1) + hspace), y0,
                                           D::Clamped(static_cast<long long>(rect.x2) - hspace),
                                           D::Clamped(static_cast<long long>(y0) + size - 1)),
                               c, MColorOp::AlphaBlend);
}

// Rectangles.

MSTMLItem* MSTMLRectangle::Duplicate() const
{
    auto* copy = new MSTMLRectangle();
    copy->CopyObjectFields(*this);
    copy->color = color;
    copy->bordercolor = bordercolor;
    return copy;
}

void MSTMLRectangle::ProcessAttributes(MAttributeList& attributes)
{
    namespace A = MSTMLAttributes;
    MSTMLObject::ProcessAttributes(attributes);
    for (MAttribute* a = attributes.GetFirst(); a != nullptr; a = a->GetNext())
    {
        if (A::Is(*a, "color"))
            color.ParseString(A::Text(*a));
        else if (A::Is(*a, "bordercolor"))
            bordercolor.ParseString(A::Text(*a));
    }
}

void MSTMLRectangle::PaintObject(MSTMLState& state, MRectT<int> rect, char)
{
    // A colour of alpha 0 means that part is not drawn. After a border the fill starts one pixel
    // further in, so a translucent border does not mix with it. The inverted flag is not used:
    // colours from the mark-up stay as given.
    if (bordercolor.A != 0)
    {
        state.drawer.Rectangle(rect, state.drawer.AdjustColor(bordercolor), MColorOp::AlphaBlend);
        rect = MSTMLItemDetail::InsetByOne(rect);
    }
    if (color.A != 0)
        state.drawer.FillRectangle(rect, state.drawer.AdjustColor(color), MColorOp::AlphaBlend);
}

// Indicators.

MSTMLItem* MSTMLIndicator::Duplicate() const
{
    auto* copy = new MSTMLIndicator();
    copy->CopyObjectFields(*this);
    copy->color = color;
    copy->bordercolor = bordercolor;
    copy->value = value;
    copy->min = min;
    copy->max = max;
    copy->middle = middle;
    return copy;
}

void MSTMLIndicator::ProcessAttributes(MAttributeList& attributes)
{
    namespace A = MSTMLAttributes;
    MSTMLObject::ProcessAttributes(attributes);
    for (MAttribute* a = attributes.GetFirst(); a != nullptr; a = a->GetNext())
    {
        if (A::Is(*a, "color"))
            color.ParseString(A::Text(*a));
        else if (A::Is(*a, "bordercolor"))
            bordercolor.ParseString(A::Text(*a));
        else if (A::Is(*a, "value"))
            value = A::Text(*a).GetDouble();
        else if (A::Is(*a, "min"))
            min = A::Text(*a).GetDouble();
        else if (A::Is(*a, "max"))
            max = A::Text(*a).GetDouble();
        else if (A::Is(*a, "middle"))
            middle = A::Text(*a).GetDouble();
    }
}

void MSTMLIndicator::PaintObject(MSTMLState& state, MRectT<int> rect, char)
{
    // An empty or reversed-to-nothing range, and values that are no
    // numbers, have no positions: nothing is drawn.
    double const span = max - min;
    // A negative span passes this test and mirrors the scale: with min 50 and max 0, the value 50
    // lies at the left edge. Infinite or undefined limits make span non-finite and are caught as
    // well.
    if (!(span != 0.0) || !std::isfinite(span) || !std::isfinite(value) || !std::isfinite(middle))
        return;
    // An indicator placed past the coordinate range (a row of an absurd
    // height pushes what follows it there) lies on no surface: its frame
    // and marker reach two pixels beyond its edges and position.
    constexpr int Low = INT_MIN + 2, High = INT_MAX - 2;
    if (rect.x1 < Low || rect.x1 > High || rect.y1 < Low || rect.y1 > High || rect.x2 < Low || rect.x2 > High ||
        rect.y2 < Low || rect.y2 > High)
        return;
    // The distance between the edge columns, without an added 1, so that max falls exactly on the
    // last column. With columns 0 to 100, min 0 and max 50, the value 25 lands at 25 * 100 / 50 =
    // 50.
    double const W = static_cast<double>(rect.x2) - rect.x1;
    auto const at = [&](double p, int& x)
    {
        double const v = std::trunc(rect.x1 + (p - min) * W / span);
        // Tested while still a double, because converting a value outside int's range is
        // undefined.
        if (!(v >= Low && v <= High))
            return false;
        x = static_cast<int>(v);
        return true;
    };
    // The middle is not clamped to the range, so it may lie outside the rectangle. When it has no
    // usable column, neither bar nor frame is drawn.
    int xm = 0;
    if (!at(middle, xm))
        return;
    if (color.A != 0)
    {
        int xv = 0;
        // Holds the bar inside the scale. The limits are sorted first because std::clamp requires
        // the lower one in front, which a reversed scale would break.
        double const clamped = std::clamp(value, std::min(min, max), std::max(min, max));
        if (at(clamped, xv))
        {
            int const a = std::min(rect.y1 + 1, rect.y2 - 1), b = std::max(rect.y1 + 1, rect.y2 - 1);
            // The bar runs between the middle and the value, to either side. With min -10, max 10,
            // middle 0 and value 5 on columns 0 to 100, it covers 50 to 75.
            MSTMLItemDetail::DoubleGradient(state, MRectT<int>(std::min(xm, xv), a, std::max(xm, xv), b), color);
        }
    }
    if (bordercolor.A != 0)
    {
        // Frame and marker come after the bar and lie over its end. The marker is three columns
        // wide, centred on the middle, and starts one row inside the frame.
        MColor const b = state.drawer.AdjustColor(bordercolor);
        state.drawer.Rectangle(MRectT<int>(rect.x1 + 1, rect.y1 + 1, rect.x2 - 1, rect.y2 - 1), b,
                               MColorOp::AlphaBlend);
        state.drawer.FillRectangle(MRectT<int>(xm - 1, rect.y1 + 2, xm + 1, rect.y2 - 2), b, MColorOp::AlphaBlend);
    }
}

// Runs.

MSTMLWord::~MSTMLWord()
{
    // The word owns its inline object, such as the image an img tag puts there. Deleting null is
    // harmless, so plain text words need no test; a copy of a word needs an object of its own.
    delete object;
}
