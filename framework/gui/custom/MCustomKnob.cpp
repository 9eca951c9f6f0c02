/*
 * Draws a value as layered skin pictures: a strip of frames, an arc, a rotated picture and a
 * highlight, with optional text on top. LoadCustomDefinition reads the element, works out the
 * frame count, the frame height and the filler positions, and sets the size from them.
 * PaintBackground turns the value into a ratio from DisplayedRatio, narrows the clip rectangle to
 * the filled part, and hands over to PaintPictures and PaintUnitsInside. The load has to come
 * first, because painting relies on its frame and filler data.
 */
#include "custom/MCustomKnob.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "core/MControlType.h"
#include "custom/MCustomControlsPrivate.h"
#include "color/MColorXml.h"
#include "drawer/MDrawer.h"
#include "parameters/MParameter.h"
#include "runtime/MException.h"
#include "text/MStringAndHash.h"
#include "text/MStringFormatter.h"
#include "values/MValue.h"
#include "xml/MXmlItem.h"
#include "xml/MXmlStore.h"

namespace MCustomKnobDetail
{
// Angles in radians. The knob turns through a full turn less the base
// angle on each side of its bottom; the base angle is stored in degrees.
constexpr double RadiansPerDegree = std::numbers::pi / 180.0;
constexpr double FullTurn = 2.0 * std::numbers::pi;          // 360 degrees
constexpr double QuarterTurn = std::numbers::pi / 2.0;       // 90 degrees
constexpr double DefaultBaseAngle = 40.0 * RadiansPerDegree; // 40 degrees
constexpr MStringKey Image("image");
constexpr MStringKey ImageDisabled("imagedisabled");
constexpr MStringKey ImageArc("imagearc");
constexpr MStringKey ImageArcDisabled("imagearcdisabled");
constexpr MStringKey ImageRotated("imagerotated");
constexpr MStringKey ImageRotatedDisabled("imagerotateddisabled");
constexpr MStringKey ImageHighlight("imagehighlight");
constexpr MStringKey ImageHighlightDisabled("imagehighlightdisabled");
constexpr MStringKey BaseAngle("baseangle");
constexpr MStringKey FillerInverted("fillerinverted");
constexpr MStringKey AlwaysShowArc("alwaysshowarc");
constexpr MStringKey Blend("blend");
constexpr MStringKey BitmapAlpha("bitmapalpha");
constexpr MStringKey Count("count");
constexpr MStringKey Height("height");
constexpr MStringKey Size("size");
constexpr MStringKey FillerX("fillerx");
constexpr MStringKey FillerY("fillery");
constexpr MStringKey AutoFillerY("autofillery");
constexpr MStringKey AutoFillerX("autofillerx");
constexpr MStringKey Corner("corner");
constexpr MStringKey UnitsInside("unitsinside");
constexpr MStringKey UnitsInsideWhenDragging("unitsinsidewhendragging");
constexpr MStringKey UnitsInsideDepth("unitsinsidedepthwhennotdragging");
constexpr MStringKey UnitsInsideColor("unitsinsidecolor");
constexpr MStringKey UnitsInsideBgColor("unitsinsidebgcolor");
constexpr MStringKey UnitsInsideBorder("unitsinsideborder");
constexpr MStringKey VerticalDragging("verticaldragging");

// Nearest integer, ties to even.
int Nearest(double v)
{
    return static_cast<int>(std::nearbyint(v));
}

// The fallback stands in for an absent attribute only; one that is present is used whatever its
// number.
int Integer(MXmlItem& item, MStringAndHashT<24> const& key, int fallback)
{
    return item.HasAttribute(key) ? item.GetAttribute().GetInt32() : fallback;
}

// Comma-separated integers, each an optional "-" and decimal digits (no
// digit: 0), appended to list.
void AppendIntegers(MStringT<60> const& text, std::vector<int>& list)
{
    int i = 0;
    int const length = text.GetLength();
    // Each pass adds one number and then skips to the next comma, so "10,-3px,,7" gives 10, -3, 0,
    // 7. An empty text adds a single 0 and a trailing comma adds a 0 too, so the list never stays
    // empty after a call.
    while (true)
    {
        bool negative = false;
        if (i < length && text[i] == u'-')
        {
            negative = true;
            ++i;
        }
        unsigned value = 0;
        for (; i < length && text[i] >= u'0' && text[i] <= u'9'; ++i)
            value = value * 10u + unsigned(text[i] - u'0');
        list.push_back(static_cast<int>(negative ? 0u - value : value));
        while (i < length && text[i] != u',')
            ++i;
        if (i >= length)
            return;
        ++i;
    }
}

// The largest variant's nominal size; (0, 0) for an empty set.
MVector2DT<int> NominalSize(MBitmapSet const& set)
{
    // Without this test the index below would be -1 for an empty set.
    if (set.GetCount() == 0)
        return {};
    MBitmapOnDemand const* largest = set.GetVariant(set.GetCount() - 1);
    return {largest->bitmap.Width, largest->bitmap.Height};
}
} // namespace MCustomKnobDetail

MCustomKnob::MCustomKnob(MControl& parent, MStringT<60> const& name, MValue* value, char ownsValue)
    : MCustomControlWithFollow(parent, name, value, ownsValue)
{
    ControlType = MControlType::NoBackground;
    Set(ControlFlag::HoverHighlight, true);
}

MCustomKnob::~MCustomKnob() = default;

void MCustomKnob::LoadCustomDefinition(MXmlItem& item, MBitmapRepository* repository)
{
    using namespace MCustomKnobDetail;
    // Read once from the element and applied to every picture set loaded below.
    MColorizationSettings colorization;
    {
        MXmlStore store(item, false);
        colorization.Store(store);
    }
    MStringT<60> const folder;
    auto load = [&](MBitmapSet& set, MStringAndHashT<24> const& key)
    {
        set.LoadGlobal(item.GetAttribute(key, MStringT<60>()), repository, colorization, folder);
    };
    load(Image, MCustomKnobDetail::Image);
    load(ImageDisabled, MCustomKnobDetail::ImageDisabled);
    // A disabled variant is loaded only along with its main picture: "imagearcdisabled" without
    // "imagearc" is ignored. The same goes for the rotated and highlight pairs.
    if (item.HasAttribute(MCustomKnobDetail::ImageArc))
    {
        load(ImageArc, MCustomKnobDetail::ImageArc);
        load(ImageArcDisabled, MCustomKnobDetail::ImageArcDisabled);
    }
    if (item.HasAttribute(MCustomKnobDetail::ImageRotated))
    {
        load(ImageRotated, MCustomKnobDetail::ImageRotated);
        load(ImageRotatedDisabled, MCustomKnobDetail::ImageRotatedDisabled);
    }
    if (item.HasAttribute(MCustomKnobDetail::ImageHighlight))
    {
        load(ImageHighlight, MCustomKnobDetail::ImageHighlight);
        load(ImageHighlightDisabled, MCustomKnobDetail::ImageHighlightDisabled);
    }

    // Stored in radians although the attribute is in degrees. The default of 40 degrees leaves 360
    // - 2 * 40 = 280 degrees for the whole value range.
    BaseAngle = item.HasAttribute(MCustomKnobDetail::BaseAngle)
                    ? item.GetAttribute().GetDouble() * MCustomKnobDetail::RadiansPerDegree
                    : MCustomKnobDetail::DefaultBaseAngle;
    FillerInverted = static_cast<char>(Integer(item, MCustomKnobDetail::FillerInverted, 0));
    AlwaysShowArc = static_cast<char>(Integer(item, MCustomKnobDetail::AlwaysShowArc, 0));
    Blend = static_cast<char>(Integer(item, MCustomKnobDetail::Blend, 0));
    // When UnitsInside is set, LoadFontDefinition below replaces this value, so the alpha of a
    // font template then fades the pictures as well.
    DisabledAlpha = MLoadDisabledAlpha(item);
    BitmapAlpha = static_cast<std::uint8_t>(Integer(item, MCustomKnobDetail::BitmapAlpha, 255));

    bool const hasCount = item.HasAttribute(MCustomKnobDetail::Count);
    // Both branches give at least 1, which the divisions by FrameCount below depend on. Without
    // "count", a knob with only the plain image starts from two frames, and one with any other
    // picture from a single frame.
    if (hasCount)
        FrameCount = std::max(1, item.GetAttribute().GetInt32());
    else
        FrameCount = ImageArc.GetCount() > 0 || ImageRotated.GetCount() > 0 || ImageHighlight.GetCount() > 0 ? 1 : 2;

    // The first set that has pictures, in this order, gives the width and the total height that
    // frames are cut from.
    MBitmapSet const* measuring = nullptr;
    for (MBitmapSet const* set : {&Image, &ImageRotated, &ImageArc, &ImageHighlight})
        if (set->GetCount() > 0)
        {
            measuring = set;
            break;
        }
    MVector2DT<int> const measure = measuring != nullptr ? NominalSize(*measuring) : MVector2DT<int>();
    if (measuring != nullptr)
    {
        Size.x = measure.x;
        int const h = measure.y;
        // "count" wins over "height", and "height" over square frames. A picture 64 wide and 640
        // high gives ten frames of 64 with count 10, with height 64, or as square frames. A count
        // larger than the picture's height leaves FrameHeight at 0, to be filled from "size" or
        // refused below.
        if (hasCount)
            FrameHeight = h / FrameCount;
        else if (item.HasAttribute(MCustomKnobDetail::Height))
        {
            FrameHeight = item.GetAttribute().GetInt32();
            // A height of 0 or less would divide by zero: it divides nothing.
            if (FrameHeight <= 0 || h % FrameHeight != 0)
                throw MException(MStringFormatter(MStringT<60>("Incorrect image size {1} not vertically divisible by "
                                                               "ImageHeight {0}."))
                                     .arg(FrameHeight)
                                     .arg(measure));
            // The remainder was checked above, so this division is exact: 640 / 64 = 10, while a
            // height of 60 leaves 40 over and throws.
            FrameCount = std::max(1, h / FrameHeight);
        }
        else if (SquareFrames != 0)
        {
            FrameCount = measure.x > 0 ? std::max(1, h / measure.x) : 1;
            // Tells PaintPictures to count the frames again from the shape of the variant it
            // draws.
            FramesFromImageShape = 1;
            FrameHeight = std::max(1, h / FrameCount);
        }
        else
            FrameHeight = std::max(1, h / FrameCount);
    }

    // The width given here replaces the picture's, but the height counts only when no picture has
    // given one.
    if (item.HasAttribute(MCustomKnobDetail::Size))
    {
        MVector2DT<int> const size = item.GetAttributeAsString(MCustomKnobDetail::Size, MVector2DT<int>());
        Size.x = size.x;
        if (FrameHeight <= 0)
            FrameHeight = size.y;
    }
    // Reached with no height when there is neither a usable picture nor a "size" with a positive
    // height.
    if (FrameHeight <= 0)
        throw MException(MStringT<60>("Height not available."));

    // A filler uncovers part of one picture instead of choosing a frame, so the strip becomes a
    // single frame of the full picture height. Without a picture the height from "size" stays.
    auto wholeImage = [&]
    {
        if (measuring != nullptr)
            FrameHeight = measure.y;
        FrameCount = 1;
    };
    if (item.HasAttribute(MCustomKnobDetail::FillerX))
    {
        AppendIntegers(item.GetAttribute().GetString(), FillerX);
        wholeImage();
    }
    bool const hasFillerY = item.HasAttribute(MCustomKnobDetail::FillerY);
    if (hasFillerY)
    {
        AppendIntegers(item.GetAttribute().GetString(), FillerY);
        wholeImage();
    }
    // An explicit "fillery" switches off both automatic fillers.
    int const autoFillerY = hasFillerY ? 0 : Integer(item, AutoFillerY, 0);
    if (autoFillerY != 0)
    {
        if (measuring != nullptr)
            FrameHeight = measure.y;
        int const n = FrameCount;
        // Here the frame count is the number of steps, so it is read before it is reset to 1. The
        // list runs from the full height down to 0, as the filling rises from the bottom: height
        // 100 with 4 steps gives 100, 75, 50, 25, 0. The product is formed in long long so that it
        // cannot overflow an int.
        for (int i = n; i >= 0; --i)
            FillerY.push_back(static_cast<int>(static_cast<long long>(FrameHeight) * i / n));
        FrameCount = 1;
    }
    if (!hasFillerY && autoFillerY == 0 && Integer(item, AutoFillerX, 0) != 0)
    {
        int const w0 = NominalSize(Image).x;
        int const n = FrameCount;
        // The horizontal list rises instead: an Image 100 wide with 4 steps gives 0, 25, 50, 75,
        // 100. The width comes from Image, even though another set may have been measured for the
        // size.
        for (int i = 0; i <= n; ++i)
            FillerX.push_back(static_cast<int>(static_cast<long long>(w0) * i / n));
        wholeImage();
    }

    if (item.HasAttribute(MCustomKnobDetail::Corner))
        Corner = item.GetAttributeAsString(MCustomKnobDetail::Corner, MVector2DT<int>());

    UnitsInside = static_cast<char>(Integer(item, MCustomKnobDetail::UnitsInside, 0));
    if (UnitsInside != 0)
    {
        UnitsInsideWhenDragging = static_cast<char>(Integer(item, MCustomKnobDetail::UnitsInsideWhenDragging, 0));
        UnitsInsideDepth = static_cast<std::uint8_t>(Integer(item, MCustomKnobDetail::UnitsInsideDepth, 255));
        UnitsInsideColor = item.GetAttributeAsString(MCustomKnobDetail::UnitsInsideColor, MColor(255, 255, 255, 255));
        UnitsInsideBgColor = item.GetAttributeAsString(MCustomKnobDetail::UnitsInsideBgColor, MColor(0, 0, 0, 0));
        UnitsInsideBorder = item.GetAttributeAsString(MCustomKnobDetail::UnitsInsideBorder, MVector2DT<int>());
        // The font is read only when the text is switched on, since nothing else in the knob draws
        // with it.
        LoadFontDefinition(item);
    }

    // Dragging is horizontal only when the attribute is present and 0; without it the flag is
    // cleared.
    SetDragFlag(DragFlag::Horizontal,
                item.HasAttribute(MCustomKnobDetail::VerticalDragging) && item.GetAttribute().GetInt32() == 0);
    // Set last because the fillers above may still change FrameHeight.
    Size.y = FrameHeight;
}

// Without a value, or with PressedStateDisplay set, the ratio is 1 while pressed and 0 otherwise,
// which picks the last or the first frame of a strip.
double MCustomKnob::DisplayedRatio()
{
    if (Value != nullptr && PressedStateDisplay == 0)
        return Value->GetRatioVisual();
    return (GetControlState() & MControlState::Pressed) != 0 ? 1.0 : 0.0;
}

bool MCustomKnob::PaintBackground(MDrawer& drawer)
{
    using MCustomKnobDetail::Nearest;
    // True is returned only here, when there is neither a picture nor inside text to show; the
    // other paths return false, even if they draw nothing.
    if (Image.GetCount() == 0 && ImageArc.GetCount() == 0 && ImageRotated.GetCount() == 0 &&
        ImageHighlight.GetCount() == 0 && UnitsInside == 0)
        return true;
    int const W = Size.x, H = Size.y;
    if (W <= 0 || H <= 0 || !IsVisibleButMayBeEmpty())
        return false;
    double const r = DisplayedRatio();
    double const o = Value != nullptr ? Value->GetOrigin() : 0.0;

    // Starts as the whole control and is cut down along each axis that has filler entries. Both
    // corners are inclusive, hence the - 1.
    MRectT<int> filler(0, 0, W - 1, H - 1);
    int const mx = static_cast<int>(FillerX.size());
    if (mx >= 1)
    {
        // A single entry grows from the left edge (the right when inverted)
        // with the ratio, as a single vertical entry grows from the bottom.
        int const x = mx == 1 ? Nearest((W - 1) * r)
                              : Nearest(FillerX[std::clamp(Nearest((mx - 1) * r), 0, mx - 1)] * ScalePair.x);
        // A single inverted entry mirrors the filled part, while an inverted list keeps x and
        // shows what lies to its right. With W 101 and x 25, the first shows 76 - 1 = 75 to 100,
        // the second 25 to 100.
        if (mx == 1)
            filler = FillerInverted != 0 ? MRectT<int>(W - 1 - x, 0, W - 1, H - 1) : MRectT<int>(0, 0, x, H - 1);
        else
            filler = FillerInverted != 0 ? MRectT<int>(x, 0, W - 1, H - 1) : MRectT<int>(0, 0, x, H - 1);
    }
    int const my = static_cast<int>(FillerY.size());
    if (my >= 1)
    {
        // The ratio is turned round because y grows downwards: with H 101 and ratio 0.25, y is 75
        // and rows 75 to 100 are shown. A list is indexed by the ratio directly, so its entries
        // have to be tops in rising order of value: of 100, 75, 50, 25, 0, ratio 0.5 takes 50,
        // then scaled.
        int const y = my == 1 ? Nearest((H - 1) * (1.0 - r))
                              : Nearest(FillerY[std::clamp(Nearest((my - 1) * r), 0, my - 1)] * ScalePair.y);
        if (FillerInverted != 0)
            filler.y2 = y;
        else
            filler.y1 = y;
    }
    bool clipped = false;
    MRectT<int> savedClip;
    if (mx > 0 || my > 0)
    {
        // At ratio 0 an automatic vertical filler starts just below the last row, so the rectangle
        // is empty. Returning here leaves out the inside text too.
        if (filler.IsEmpty())
            return false;
        savedClip = drawer.GetClipRect();
        // Intersecting with the clip already in force means the filler can narrow the area the
        // caller allowed but never widen it.
        MRectT<int> const cut(std::max(savedClip.x1, filler.x1), std::max(savedClip.y1, filler.y1),
                              std::min(savedClip.x2, filler.x2), std::min(savedClip.y2, filler.y2));
        if (cut.IsEmpty())
            return false;
        drawer.SetClipRect(cut);
        clipped = true;
    }
    // The drawer outlives this call, so its clip rectangle is put back on the exception path as
    // well.
    try
    {
        PaintPictures(drawer, r, o);
        PaintUnitsInside(drawer);
    }
    catch (...)
    {
        if (clipped)
            drawer.SetClipRect(savedClip);
        throw;
    }
    if (clipped)
        drawer.SetClipRect(savedClip);
    return false;
}

// The layers are painted in a fixed order, each over the one before: frame, arc, rotated picture,
// highlight. r is the displayed ratio and o the origin that the arc and the highlight start from.
void MCustomKnob::PaintPictures(MDrawer& drawer, double r, double o)
{
    using MCustomKnobDetail::Nearest;
    int const W = Size.x, H = Size.y;
    MRectT<int> const R(0, 0, W - 1, H - 1);
    bool const enabled = IsEnabled();
    // Gives the bitmap for the current width, or null when there is none to draw, and sets alpha
    // on the way. A disabled control fades only when it has no disabled pictures: with BitmapAlpha
    // 255 and DisabledAlpha 30, alpha is 256 * 30 >> 8 = 30.
    auto pick = [&](MBitmapSet& set, MBitmapSet& disabled, bool allowHalf, int& alpha) -> MBitmap*
    {
        MBitmapSet* chosen = &set;
        int a = 255;
        if (!enabled)
        {
            if (disabled.GetCount() > 0)
                chosen = &disabled;
            else
                a = DisabledAlpha;
        }
        alpha = ((BitmapAlpha + 1) * a) >> 8;
        MBitmap* b = chosen->GetBitmap(W, allowHalf ? 1 : 0);
        return b != nullptr && b->Width > 0 && b->Height > 0 ? b : nullptr;
    };
    bool const noCorner = Corner.x == 0 && Corner.y == 0;
    MSet<char> const none;
    MColorOp::Enum const op = MColorOp::AlphaBlend;

    int alpha = 0;
    if (Image.GetCount() > 0)
        if (MBitmap* b = pick(Image, ImageDisabled, noCorner, alpha))
        {
            int n = FrameCount;
            // Variants may differ slightly in shape, so the count is taken from the one being
            // drawn: 64 by 640 gives ten. pick has already ruled out a width of 0.
            if (FramesFromImageShape != 0)
                FrameCount = n = std::max(1, b->Height / b->Width);
            int const fh = b->Height / std::max(1, n);
            // The position along the strip, from 0 to n - 1 for ratios 0 to 1: ten frames at ratio
            // 0.5 give 4.5.
            double const p = (n - 1) * r;
            auto frame = [&](int i, int a)
            {
                drawer.StretchBltWithCorners(R, *b, MRectT<int>(0, i * fh, b->Width - 1, i * fh + fh - 1), Corner, none,
                                             none, none, static_cast<unsigned char>(a), op, ScalePair.x);
            };
            // With fewer than two frames there is nothing to blend with.
            if (Blend == 0 || n < 2)
                frame(std::clamp(Nearest(p), 0, std::max(0, n - 1)), alpha);
            else
            {
                // Limited to n - 2 so that frame i + 1 exists. At ratio 1 with ten frames, p is 9
                // and i is 8, and f becomes 255, which draws frame 9 at full weight.
                int const i = std::clamp(std::min(n - 2, static_cast<int>(p)), 0, n - 2);
                // Repeats the fade chosen in pick without BitmapAlpha, which is multiplied in once
                // when the second frame is drawn.
                int const a = enabled || ImageDisabled.GetCount() > 0 ? 255 : DisabledAlpha;
                int const f = Nearest((p - i) * 255.0) & 0xff;
                // The lower frame is drawn at the full alpha and the next one over it by the
                // fraction: p 4.5 draws frame 4, then frame 5 with f = 128.
                frame(i, alpha);
                frame(i + 1, ((BitmapAlpha + 1) * ((f * (a + 1)) >> 8)) >> 8);
            }
        }
    if (ImageArc.GetCount() > 0)
        if (MBitmap* b = pick(ImageArc, ImageArcDisabled, true, alpha))
        {
            // With a base angle of 40 degrees the span is 280: origin 0 and ratio 0.5 give an arc
            // from 40 to 180 degrees. For a ratio below the origin, start is the larger angle
            // unless AlwaysShowArc sorts the two.
            double const span = MCustomKnobDetail::FullTurn - 2.0 * BaseAngle;
            double start = span * o + BaseAngle;
            double end = span * r + BaseAngle;
            if (AlwaysShowArc != 0)
            {
                // A quarter turn spread over the knob's width: under a
                // pixel more of arc on each side.
                double const d = MCustomKnobDetail::QuarterTurn / W;
                // Keeps a visible arc when the value stands at its origin: at width 100 it reaches
                // 0.9 degrees to each side. start is overwritten last because the line for end
                // still reads it.
                double const low = std::min(start, end) - d;
                end = std::max(start, end) + d;
                start = low;
            }
            drawer.StretchBltArc(R, *b, MRectT<int>(0, 0, b->Width - 1, b->Height - 1), start, end,
                                 static_cast<unsigned char>(alpha), op);
        }
    // The angle is 0 at ratio 0, so the picture has to show the knob at its minimum. It goes to
    // -280 degrees at ratio 1 with the default base angle.
    if (ImageRotated.GetCount() > 0)
        if (MBitmap* b = pick(ImageRotated, ImageRotatedDisabled, true, alpha))
            drawer.RotatedBlt(R, *b, MRectT<int>(0, 0, b->Width - 1, b->Height - 1),
                              static_cast<float>((2.0 * BaseAngle - MCustomKnobDetail::FullTurn) * r),
                              static_cast<unsigned char>(alpha), op);
    // With value and origin this close the highlight is left out; the inclusive rectangles below
    // would still cover a strip one pixel wide.
    if (ImageHighlight.GetCount() > 0 && std::fabs(o - r) >= 0.001)
        if (MBitmap* b = pick(ImageHighlight, ImageHighlightDisabled, noCorner, alpha))
        {
            double const lo = std::min(r, o), hi = std::max(r, o);
            int const bw = b->Width, bh = b->Height;
            MRectT<int> source, dest;
            // The picture's shape chooses the direction: wider than high runs from left to right,
            // anything else, square included, from bottom to top. The same part is cut from source
            // and target: for 0.25 to 0.75, a picture 201 wide gives 50 to 150, and a control 101
            // wide gives 25 to 75.
            if (bw > bh)
            {
                source = MRectT<int>(Nearest(lo * (bw - 1)), 0, Nearest(hi * (bw - 1)), bh - 1);
                dest = MRectT<int>(Nearest(lo * (W - 1)), 0, Nearest(hi * (W - 1)), H - 1);
            }
            else
            {
                // Mirrored because ratio 0 lies at the bottom: for 0.2 to 0.7 and H 101, the
                // target rows are 30 to 80.
                source = MRectT<int>(0, (bh - 1) - Nearest(hi * (bh - 1)), bw - 1, (bh - 1) - Nearest(lo * (bh - 1)));
                dest = MRectT<int>(0, (H - 1) - Nearest(hi * (H - 1)), W - 1, (H - 1) - Nearest(lo * (H - 1)));
            }
            drawer.StretchBltWithCorners(dest, *b, source, Corner, none, none, none, static_cast<unsigned char>(alpha),
                                         op, ScalePair.x);
        }
}

void MCustomKnob::PaintUnitsInside(MDrawer& drawer)
{
    using MCustomKnobDetail::Nearest;
    bool const dragging = IsDragging();
    // Outside a drag the text shows only when UnitsInsideWhenDragging is 0. A drag of the followed
    // control counts as well.
    if (UnitsInside == 0 || !(dragging || UnitsInsideWhenDragging == 0))
        return;
    // The parameter's own text takes precedence over that of the value; with neither, the text is
    // empty and nothing is drawn, background included.
    MStringT<60> const text = UnitsParameter != nullptr ? UnitsParameter->GetParameterValueText()
                              : Value != nullptr        ? Value->GetText()
                                                        : MStringT<60>();
    if (text.GetLength() == 0)
        return;
    // Has to come before TextFont is used, as the font may not be loaded yet or the scale may have
    // changed.
    UpdateFont(ScalePair);
    int const depth = dragging ? 255 : UnitsInsideDepth;
    // Adding 1 before each product keeps 255 neutral and 0 at 0. An opaque colour at depth 128
    // gives 128, and a disabled alpha of 30 then reduces it to 129 * 30 >> 8 = 15.
    int textAlpha = ((UnitsInsideColor.A + 1) * depth) >> 8;
    int backAlpha = ((UnitsInsideBgColor.A + 1) * depth) >> 8;
    if (!IsEnabled())
    {
        textAlpha = ((textAlpha + 1) * DisabledAlpha) >> 8;
        backAlpha = ((backAlpha + 1) * DisabledAlpha) >> 8;
    }
    int const W = Size.x, H = Size.y;
    int const bx = Nearest(UnitsInsideBorder.x * ScalePair.x), by = Nearest(UnitsInsideBorder.y * ScalePair.y);
    int const dx = Nearest(Shift.x * ScalePair.x), dy = Nearest(Shift.y * ScalePair.y);
    // The border shrinks the rectangle on both sides, while the shift moves it as a whole: width
    // 100, border 4 and shift 2 give 6 to 97.
    MRectT<int> const rect(bx + dx, by + dy, W - 1 - bx + dx, H - 1 - by + dy);
    if (backAlpha != 0)
    {
        MColor back = UnitsInsideBgColor;
        back.A = static_cast<std::uint8_t>(backAlpha);
        drawer.FillRectangle(rect, back, MColorOp::AlphaBlend);
    }
    if (textAlpha != 0)
    {
        MColor color = UnitsInsideColor;
        color.A = static_cast<std::uint8_t>(textAlpha);
        drawer.AlignedTextOut(TextFont, rect, ProcessText(text), MSet<char>(static_cast<char>(TextLayout)), color,
                              MColorOp::AlphaBlend);
    }
}

void MCustomKnob::FinishDragging()
{
    // Tested before the base class ends the drag, while the flag still tells whether there was
    // one. The qualified call runs MControl's own Invalidate on the window, bypassing any
    // override, so the repaint is not limited to the knob.
    if (HasDragFlag(DragFlag::Dragging) && Window != nullptr)
        Window->MControl::Invalidate();
    MCustomControlWithFollow::FinishDragging();
}
