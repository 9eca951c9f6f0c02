/*
 * Loads a slider skin, works out where the thumb lies for the current value and paints the layers
 * from back to front. Loading settles the size, the orientation and whether the thumb runs in a
 * straight line or along a three-point path. GetSliderRect turns the visual ratio into the thumb's
 * rectangle, which PaintBackground uses for both the shadow and the thumb. The coloured bar and
 * the highlight share another rectangle, stretched between the value's origin and the value inside
 * the background area.
 */
#include "custom/MCustomSlider.h"

#include <algorithm>
#include <cmath>

#include "color/MColorXml.h"
#include "core/MControlType.h"
#include "custom/MCustomControlsPrivate.h"
#include "drawer/MDrawer.h"
#include "runtime/MException.h"
#include "text/MStringAndHash.h"
#include "values/MValue.h"
#include "xml/MXmlItem.h"
#include "xml/MXmlStore.h"

namespace MCustomSliderDetail
{
constexpr MStringKey Image("image");
constexpr MStringKey ImageDisabled("imagedisabled");
constexpr MStringKey ImageShadow("imageshadow");
constexpr MStringKey ImageShadowDisabled("imageshadowdisabled");
constexpr MStringKey ImageBackground("imagebg");
constexpr MStringKey ImageBackgroundDisabled("imagebgdisabled");
constexpr MStringKey ImageHighlight("imagehighlight");
constexpr MStringKey ImageHighlightDisabled("imagehighlightdisabled");
constexpr MStringKey Size("size");
constexpr MStringKey Vertical("vertical");
constexpr MStringKey BackgroundInset("bgsmaller");
constexpr MStringKey BackgroundShift("bgshift");
constexpr MStringKey Border("border");
constexpr MStringKey BackgroundCorner("bgcorner");
constexpr MStringKey Start("start");
constexpr MStringKey HighlightAlpha("highlightalpha");
constexpr MStringKey Subpixel("subpixel");
constexpr MStringKey ShadowAlpha("shadowalpha");
constexpr MStringKey BitmapAlpha("bitmapalpha");
constexpr MStringKey BackgroundBitmapAlpha("bitmapalphabg");
constexpr MStringKey Color("color");
constexpr MStringKey BackgroundColor("colorbg");
constexpr MStringKey Pos0("pos0");
constexpr MStringKey Pos1("pos1");
constexpr MStringKey Pos2("pos2");
constexpr MStringKey Height("height");
constexpr MStringKey Width("width");
constexpr MStringKey VerticalDragging("verticaldragging");

int Nearest(double v)
{
    return static_cast<int>(std::nearbyint(v));
}

// HasAttribute leaves its attribute selected for the GetAttribute that follows, so no other lookup
// may come between them.
int Integer(MXmlItem& item, MStringAndHashT<24> const& key, int fallback)
{
    return item.HasAttribute(key) ? item.GetAttribute().GetInt32() : fallback;
}

// The last variant stands for the design size; an empty set answers 0 by 0, which callers must
// expect before dividing.
MVector2DT<int> DesignSize(MBitmapSet const& set)
{
    if (set.GetCount() == 0)
        return {};
    MBitmapOnDemand const* largest = set.GetVariant(set.GetCount() - 1);
    return {largest->bitmap.Width, largest->bitmap.Height};
}

// The file holds whole pixels; they become doubles because the path is interpolated between them.
MVector2DT<double> Point(MXmlItem& item, MStringAndHashT<24> const& key)
{
    MVector2DT<int> const p = item.GetAttributeAsString(key, MVector2DT<int>());
    return {static_cast<double>(p.x), static_cast<double>(p.y)};
}
} // namespace MCustomSliderDetail

MCustomSlider::MCustomSlider(MControl& parent, MStringT<60> const& name, MValue* value, char ownsValue)
    : MCustomControlWithFollow(parent, name, value, ownsValue)
{
    ControlType = MControlType::NoBackground;
    Set(ControlFlag::HoverHighlight, true);
    SetDragFlag(DragFlag::HalfSpeed, true);
}

MCustomSlider::~MCustomSlider() = default;

void MCustomSlider::LoadCustomDefinition(MXmlItem& item, MBitmapRepository* repository)
{
    using namespace MCustomSliderDetail;
    MColorizationSettings thumbColors;
    MColorizationSettings backgroundColors;
    // If either child element exists, thumb and background take their colours from their own
    // elements. Otherwise the attributes on the control itself serve both.
    if (item.GetExistingSubItem(MStringT<60>("colorize")) != nullptr ||
        item.GetExistingSubItem(MStringT<60>("colorizebg")) != nullptr)
    {
        {
            MXmlStore store(*item.GetSubItem(MStringT<60>("colorize")), false);
            thumbColors.Store(store);
        }
        MXmlStore store(*item.GetSubItem(MStringT<60>("colorizebg")), false);
        backgroundColors.Store(store);
    }
    else
    {
        MXmlStore store(item, false);
        thumbColors.Store(store);
        backgroundColors = thumbColors;
    }
    // An alpha of 0 makes painting skip the fill, so bar and background colour appear only if the
    // attributes read further down supply them.
    BarColor.A = 0;
    BackgroundColor.A = 0;

    bool const hasSize = item.HasAttribute(MCustomSliderDetail::Size);
    // The 1 by 1 fallback is just for the orientation test below and is never stored in Size.
    MVector2DT<int> const size =
        hasSize ? item.GetAttributeAsString(MCustomSliderDetail::Size, MVector2DT<int>()) : MVector2DT<int>(1, 1);
    if (hasSize)
        Size = size;
    // Without the attribute the shape decides: 200 by 20 is horizontal, 20 by 200 vertical. A
    // square, and so also a missing size, counts as vertical.
    Vertical = item.HasAttribute(MCustomSliderDetail::Vertical) ? static_cast<char>(item.GetAttribute().GetInt32())
                                                                : static_cast<char>(size.x <= size.y ? 1 : 0);

    MStringT<60> const folder;
    // Keeps repository and folder the same for the eight sets. The shadow is coloured like the
    // thumb, the highlight like the background.
    auto load = [&](MBitmapSet& set, MStringAndHashT<24> const& key, MColorizationSettings const& colors)
    {
        set.LoadGlobal(item.GetAttribute(key, MStringT<60>()), repository, colors, folder);
    };
    load(Image, MCustomSliderDetail::Image, thumbColors);
    load(ImageDisabled, MCustomSliderDetail::ImageDisabled, thumbColors);
    load(ImageShadow, MCustomSliderDetail::ImageShadow, thumbColors);
    load(ImageShadowDisabled, MCustomSliderDetail::ImageShadowDisabled, thumbColors);
    load(ImageBackground, MCustomSliderDetail::ImageBackground, backgroundColors);
    load(ImageBackgroundDisabled, MCustomSliderDetail::ImageBackgroundDisabled, backgroundColors);
    load(ImageHighlight, MCustomSliderDetail::ImageHighlight, backgroundColors);
    load(ImageHighlightDisabled, MCustomSliderDetail::ImageHighlightDisabled, backgroundColors);

    // This geometry, Border included, is read just for sliders with a background or highlight
    // picture; others keep the members' present values.
    if (ImageBackground.GetCount() > 0 || ImageHighlight.GetCount() > 0)
    {
        BackgroundInset = item.GetAttributeAsString(MCustomSliderDetail::BackgroundInset, MVector2DT<int>());
        BackgroundShift = item.GetAttributeAsString(MCustomSliderDetail::BackgroundShift, MVector2DT<int>());
        Border = Integer(item, MCustomSliderDetail::Border, 0);
        BackgroundCorner = item.GetAttributeAsString(MCustomSliderDetail::BackgroundCorner, MVector2DT<int>());
        Start = Integer(item, MCustomSliderDetail::Start, 0);
        if (ImageHighlight.GetCount() > 0)
            HighlightAlpha = static_cast<std::uint8_t>(Integer(item, MCustomSliderDetail::HighlightAlpha, 255));
    }

    Subpixel = static_cast<char>(Integer(item, MCustomSliderDetail::Subpixel, 1));
    ShadowAlpha = static_cast<std::uint8_t>(Integer(item, MCustomSliderDetail::ShadowAlpha, 128));
    DisabledAlpha = MLoadDisabledAlpha(item);
    BitmapAlpha = static_cast<std::uint8_t>(Integer(item, MCustomSliderDetail::BitmapAlpha, 255));
    BackgroundBitmapAlpha = static_cast<std::uint8_t>(Integer(item, MCustomSliderDetail::BackgroundBitmapAlpha, 255));

    if (item.HasAttribute(MCustomSliderDetail::Color))
        BarColor.ParseString(item.GetAttribute().GetString());
    if (item.HasAttribute(MCustomSliderDetail::BackgroundColor))
        BackgroundColor.ParseString(item.GetAttribute().GetString());

    // An explicit size comes first and is the one case that allows a path. Without it the
    // background picture gives the size, and failing that the thumb gives the thickness and
    // "height" or "width" the length.
    MVector2DT<int> const thumb = DesignSize(Image);
    if (hasSize)
    {
        if (item.HasAttribute(Pos0))
        {
            PathMode = 1;
            Path[0] = Point(item, Pos0);
            Path[1] = Point(item, Pos1);
            Path[2] = Point(item, Pos2);
            // Whole-number halves, so a thumb 25 wide is centred with 12.
            ThumbHalfSize = MVector2DT<double>(thumb.x / 2, thumb.y / 2);
        }
    }
    else if (Image.GetCount() == 0)
        throw MException(MStringT<60>("Slider requires size if there are no images."));
    else if (ImageBackground.GetCount() > 0)
        Size = DesignSize(ImageBackground);
    else if (Vertical != 0)
        Size = MVector2DT<int>(thumb.x, item.GetExistingAttribute(Height).GetInt32());
    else
        Size = MVector2DT<int>(MLeadingInteger(item.GetAttribute(Width, MStringT<60>())), thumb.y);

    // Horizontal dragging needs the attribute to be present and 0; a missing attribute leaves the
    // flag off.
    SetDragFlag(DragFlag::Horizontal,
                item.HasAttribute(MCustomSliderDetail::VerticalDragging) && item.GetAttribute().GetInt32() == 0);
}

// Answers in control pixels with fractions kept, so that subpixel painting can use them. It
// depends on the value, Size and ScalePair at the time of the call.
MRectT<double> MCustomSlider::GetSliderRect()
{
    using MCustomSliderDetail::Nearest;
    MVector2DT<int> const thumb = MCustomSliderDetail::DesignSize(Image);
    // Without a thumb image there is nothing to place (and nothing to
    // divide by).
    if (thumb.x <= 0 || thumb.y <= 0)
        return MRectT<double>(0.0, 0.0, -1.0, -1.0);
    double const r = Value != nullptr ? Value->GetRatioVisual() : 0.0;
    int const W = Size.x, H = Size.y;
    int const iw = thumb.x, ih = thumb.y;
    if (PathMode != 0)
    {
        // Each half of the value's range covers one leg of the path. A ratio of 0.25 gives t =
        // 0.5, midway from Path[0] to Path[1]; 0.75 gives 1.5, midway from Path[1] to Path[2].
        // Both formulas meet in Path[1] at t = 1.
        double const t = 2.0 * r;
        MVector2DT<double> const p =
            t <= 1.0 ? MVector2DT<double>(Path[0].x * (1.0 - t) + Path[1].x * t, Path[0].y * (1.0 - t) + Path[1].y * t)
                     : MVector2DT<double>(Path[1].x * (2.0 - t) + Path[2].x * (t - 1.0),
                                          Path[1].y * (2.0 - t) + Path[2].y * (t - 1.0));
        // Path points are thumb centres in design pixels, so the half size is taken off before
        // scaling.
        double const left = (p.x - ThumbHalfSize.x) * ScalePair.x;
        double const top = (p.y - ThumbHalfSize.y) * ScalePair.y;
        return MRectT<double>(left, top, left + Nearest(iw * ScalePair.x), top + Nearest(ih * ScalePair.y));
    }
    if (Vertical == 0)
    {
        // The thumb fills the height and keeps its proportions: 40 by 60 in a height of 30 is 20
        // wide. Multiplying first keeps the whole-number division from losing the proportion.
        int const tw = H * iw / ih;
        int const b = Nearest(Border * ScalePair.x);
        // The travel leaves the border free at both ends. With W = 200, b = 5 and tw = 20, left
        // runs from 5 to 175, and at 175 the last thumb pixel is 194.
        double const left = b + r * (W - 2 * b - tw);
        return MRectT<double>(left, 0.0, left + tw - 1, H - 1);
    }
    int const th = W * ih / iw;
    int const b = Nearest(Border * ScalePair.y);
    // Measured from the bottom because larger values lie higher. With H = 200, b = 5 and th = 20,
    // bottom runs from 194 at ratio 0 to 24 at ratio 1, where the top is 5.
    double const bottom = (H - 1) - (b + r * (H - 2 * b - th));
    return MRectT<double>(0.0, bottom + 1 - th, W - 1, bottom);
}

// The order of the layers matters: background colour, background picture, bar, highlight, shadow,
// thumb. The background must also come before the bar because drawing it yields the scale for
// Start.
bool MCustomSlider::PaintBackground(MDrawer& drawer)
{
    using MCustomSliderDetail::DesignSize;
    using MCustomSliderDetail::Nearest;
    int const W = Size.x, H = Size.y;
    if (W <= 0 || H <= 0 || !IsVisibleButMayBeEmpty())
        return false;
    double const r = Value != nullptr ? Value->GetRatioVisual() : 0.5;
    double const o = Value != nullptr ? Value->GetOrigin() : 0.0;
    // Sorted so that the bar has a positive length on either side of the origin: origin 0.5 with
    // value 0.3 spans 0.3 to 0.5.
    double const lo = std::min(r, o), hi = std::max(r, o);
    bool const enabled = IsEnabled();
    int const a = enabled ? 255 : DisabledAlpha;
    double const sx = ScalePair.x, sy = ScalePair.y;
    MColorOp::Enum const op = MColorOp::AlphaBlend;
    MSet<char> const none;

    if (BackgroundColor.A != 0)
    {
        MColor color = BackgroundColor;
        color.A = static_cast<std::uint8_t>(((color.A + 1) * a) >> 8);
        drawer.FillRectangle(MRectT<int>(0, 0, W - 1, H - 1), color, op);
    }
    MVector2DT<int> const bs(Nearest(BackgroundInset.x * sx), Nearest(BackgroundInset.y * sy));
    MVector2DT<int> const sh(Nearest(BackgroundShift.x * sx), Nearest(BackgroundShift.y * sy));
    // The inset shrinks the area on both sides and the shift then moves it whole. With W = 100, an
    // inset of 3 and no shift it covers 3 to 96.
    MRectT<int> const R(bs.x + sh.x, bs.y + sh.y, W - 1 - bs.x + sh.x, H - 1 - bs.y + sh.y);

    // The bitmap of a set pair for the state, with its factor.
    auto choose = [&](MBitmapSet& set, MBitmapSet& disabled, int& alpha) -> MBitmap*
    {
        // Measured on the normal set even when the disabled one is drawn, so both states ask for
        // the same width.
        MVector2DT<int> const design = DesignSize(set);
        MBitmapSet* chosen = &set;
        alpha = 255;
        if (!enabled)
        {
            if (disabled.GetCount() > 0)
                chosen = &disabled;
            else
                alpha = DisabledAlpha;
        }
        // Without corners the picture is stretched over the area, so the control's width selects
        // the bitmap. With corners the scaled design width does, because the corners are not
        // stretched with the middle.
        MBitmap* b = BackgroundCorner.x == 0 ? chosen->GetBitmap(W, 1) : chosen->GetBitmap(Nearest(design.x * sx), 0);
        return b != nullptr && b->Width > 0 && b->Height > 0 ? b : nullptr;
    };
    // Draws into R; answers the corner scale in design terms.
    auto nine = [&](MBitmap& b, MVector2DT<int> design, int alpha) -> double
    {
        // Corners are defined in design pixels and converted to pixels of the chosen bitmap: 10 in
        // a design 100 wide becomes 20 in a bitmap 200 wide.
        MVector2DT<int> const corner(design.x > 0 ? BackgroundCorner.x * b.Width / design.x : 0,
                                     design.y > 0 ? BackgroundCorner.y * b.Height / design.y : 0);
        // Undoes that conversion for the screen: with sx = 1.5 the scale is 1.5 * 100 / 200 =
        // 0.75, so the 20 bitmap pixels are drawn as 15, which is 10 * 1.5.
        double const scale = sx * std::max(design.x, 1) / std::max(b.Width, 1);
        double const applied =
            drawer.StretchBltWithCorners(R, b, MRectT<int>(0, 0, b.Width - 1, b.Height - 1), corner, none, none, none,
                                         static_cast<unsigned char>(alpha), op, scale);
        // The scale reported by the drawer may differ from the one requested, so the result is
        // converted back from it; 0.75 becomes 1.5 again.
        return applied * std::max(b.Width, 1) / std::max(design.x, 1);
    };

    // Stays 1 when no background picture is drawn, and Start then counts in pixels as given.
    double k = 1.0;
    if (ImageBackground.GetCount() > 0)
    {
        int alpha = 255;
        if (MBitmap* b = choose(ImageBackground, ImageBackgroundDisabled, alpha))
            k = nine(*b, DesignSize(ImageBackground), (alpha * (BackgroundBitmapAlpha + 1)) >> 8);
    }

    // Start trims the bar's range at both ends, in step with the corners of the background just
    // drawn.
    int const s = Nearest(Start * k);
    MRectT<int> bar;
    if (Vertical == 0)
    {
        // With R.x1 = 0, R.x2 = 199 and s = 10, L is 179; a span from 0.25 to 0.75 gives 10 + 45 =
        // 55 to 10 + 134 = 144.
        int const L = R.x2 - R.x1 - 2 * s;
        bar = MRectT<int>(R.x1 + s + Nearest(lo * L), R.y1, R.x1 + s + Nearest(hi * L), R.y2);
    }
    else
    {
        // Counted up from the lower edge, so hi gives the top of the bar and lo its bottom.
        int const L = R.y2 - R.y1 - 2 * s;
        bar = MRectT<int>(R.x1, R.y2 - s - Nearest(hi * L), R.x2, R.y2 - s - Nearest(lo * L));
    }
    if (BarColor.A != 0)
    {
        MColor color = BarColor;
        color.A = static_cast<std::uint8_t>(((color.A + 1) * a) >> 8);
        drawer.FillRectangle(bar, color, op);
    }

    // With value and origin equal, the bar would still be one pixel thick because its edges are
    // inclusive, and a sliver of highlight would show.
    if (ImageHighlight.GetCount() > 0 && std::fabs(o - r) >= 0.001)
    {
        int alpha = 255;
        if (MBitmap* b = choose(ImageHighlight, ImageHighlightDisabled, alpha))
        {
            // The highlight is drawn at full size and cut to the bar, so it is uncovered as the
            // value moves and not squeezed. Intersecting with the present clip keeps the painting
            // inside the region already set.
            MRectT<int> const saved = drawer.GetClipRect();
            MRectT<int> const cut(std::max(saved.x1, bar.x1), std::max(saved.y1, bar.y1), std::min(saved.x2, bar.x2),
                                  std::min(saved.y2, bar.y2));
            if (!cut.IsEmpty())
            {
                drawer.SetClipRect(cut);
                // The clip belongs to the shared drawer, so it is restored on both ways out;
                // otherwise later painting would stay cut to the bar.
                try
                {
                    // Multiplies the state's alpha, HighlightAlpha and the background's alpha:
                    // 255, 128 and 255 give 128. The returned scale is dropped, since the bar is
                    // already placed.
                    nine(*b, DesignSize(ImageHighlight),
                         ((BackgroundBitmapAlpha + 1) * (((alpha + 1) * HighlightAlpha) >> 8)) >> 8);
                }
                catch (...)
                {
                    drawer.SetClipRect(saved);
                    throw;
                }
                drawer.SetClipRect(saved);
            }
        }
    }

    if (Image.GetCount() > 0)
    {
        MRectT<double> const T = GetSliderRect();
        // One width selects the bitmap for both shadow and thumb.
        int const n = Nearest(T.x2 - T.x1);
        auto thumb = [&](MBitmapSet& set, MBitmapSet& disabled, int factor, bool shadow)
        {
            MBitmapSet* chosen = &set;
            int alpha = 255;
            if (!enabled)
            {
                // A disabled picture is drawn at its own strength; only without one is the normal
                // picture faded.
                if (disabled.GetCount() > 0)
                    chosen = &disabled;
                else
                    alpha = DisabledAlpha;
            }
            MBitmap* b = chosen->GetBitmap(n, 1);
            if (b == nullptr || b->Width <= 0 || b->Height <= 0)
                return;
            // The factor counts for the shadow alone: 128 with the other alphas at 255 gives 128,
            // while the thumb keeps 255.
            int const opacity =
                shadow ? ((BitmapAlpha + 1) * (((alpha + 1) * factor) >> 8)) >> 8 : (alpha * (BitmapAlpha + 1)) >> 8;
            MRectT<int> const source(0, 0, b->Width - 1, b->Height - 1);
            // The fractional rectangle lets the thumb glide between pixels; the rounded one moves
            // it in whole-pixel steps.
            if (Subpixel != 0)
                drawer.StretchBltF(T, *b, source, static_cast<unsigned char>(opacity), op);
            else
                drawer.StretchBlt(MRectT<int>(Nearest(T.x1), Nearest(T.y1), Nearest(T.x2), Nearest(T.y2)), *b, source,
                                  static_cast<unsigned char>(opacity), op);
        };
        // Drawn first so that the thumb covers it. Both use the same rectangle, so any offset of
        // the shadow has to be part of its picture.
        if (ImageShadow.GetCount() > 0)
            thumb(ImageShadow, ImageShadowDisabled, ShadowAlpha, true);
        thumb(Image, ImageDisabled, 255, false);
    }
    return false;
}
