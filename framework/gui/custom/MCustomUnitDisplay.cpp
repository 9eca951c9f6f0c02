/*
 * Loading turns an XML element into fields, and each paint turns those fields into pixels.
 * LoadCustomDefinition reads fonts, images, corners, highlight and size in an order where later
 * defaults build on earlier results. PaintBackground then draws the bitmap, the highlight bar and
 * the text from back to front. The bitmap must come before the bar, because the scale the drawer
 * reports for it decides where the bar's corners lie. An empty value text ends the paint before
 * anything is drawn.
 */
#include "custom/MCustomUnitDisplay.h"

#include <algorithm>
#include <cmath>

#include "color/MColorXml.h"
#include "core/MControlType.h"
#include "drawer/MDrawer.h"
#include "parameters/MParameter.h"
#include "text/MStringAndHash.h"
#include "values/MValue.h"
#include "xml/MXmlItem.h"
#include "xml/MXmlStore.h"

namespace MCustomUnitDisplayDetail
{
// Several keys share their name with a member of the class, which hides them inside its methods.
// Those are written with the namespace in front; Highlight and HighlightAlpha can do without.
constexpr MStringKey Image("image");
constexpr MStringKey ImageDisabled("imagedisabled");
constexpr MStringKey Corner("corner");
constexpr MStringKey HighlightCorner("hlcorner");
constexpr MStringKey HighlightOffset("hloffset");
constexpr MStringKey HighlightBorder("hlborder");
constexpr MStringKey Resize("resize");
constexpr MStringKey BitmapAlpha("bitmapalpha");
constexpr MStringKey Highlight("hl");
constexpr MStringKey HighlightColor("hlcolor");
constexpr MStringKey HighlightAlpha("hlalpha");
constexpr MStringKey HighlightRound("hlround");
constexpr MStringKey Size("size");

// In the default rounding mode halves go to the even neighbour: 2.5 gives 2 and 3.5 gives 4.
int Nearest(double v)
{
    return static_cast<int>(std::nearbyint(v));
}

// HasAttribute makes the attribute it finds the current one, which GetAttribute() without a key
// then reads. No other lookup may come between the two calls.
int Integer(MXmlItem& item, MStringAndHashT<24> const& key, int fallback)
{
    return item.HasAttribute(key) ? item.GetAttribute().GetInt32() : fallback;
}
} // namespace MCustomUnitDisplayDetail

MCustomUnitDisplay::MCustomUnitDisplay(MControl& parent, MStringT<60> const& name, MParameter& parameter)
    : MControlValueVerticalDragging(parent, name, parameter.GetValue(), 0), Parameter(&parameter)
{
    ControlType = MControlType::NoBackground;
}

MCustomUnitDisplay::~MCustomUnitDisplay() = default;

void MCustomUnitDisplay::LoadCustomDefinition(MXmlItem& item, MBitmapRepository* repository)
{
    using namespace MCustomUnitDisplayDetail;
    // Goes first, because the default highlight further down is derived from Color as it stands by
    // then.
    LoadFontDefinition(item);
    MColorizationSettings colorization;
    {
        // The store wraps the same element and is gone at the end of this block, before the
        // attributes are read.
        MXmlStore store(item, false);
        colorization.Store(store);
    }
    MStringT<60> const folder;
    Image.LoadGlobal(item.GetAttribute(MCustomUnitDisplayDetail::Image, MStringT<60>()), repository, colorization,
                     folder);
    ImageDisabled.LoadGlobal(item.GetAttribute(MCustomUnitDisplayDetail::ImageDisabled, MStringT<60>()), repository,
                             colorization, folder);
    Corner = item.GetAttributeAsString(MCustomUnitDisplayDetail::Corner, Corner);
    // Falls back to the Corner read just above, so the order matters: corner "8,8" without
    // "hlcorner" gives a highlight corner of 8,8 too.
    HighlightCorner = item.GetAttributeAsString(MCustomUnitDisplayDetail::HighlightCorner, Corner);
    HighlightOffset = item.GetAttributeAsString(MCustomUnitDisplayDetail::HighlightOffset, HighlightOffset);
    HighlightBorder = item.GetAttributeAsString(MCustomUnitDisplayDetail::HighlightBorder, HighlightBorder);
    Resize = item.HasAttribute(MCustomUnitDisplayDetail::Resize) ? item.GetAttribute().GetDouble() : 1.0;
    BitmapAlpha = static_cast<std::uint8_t>(Integer(item, MCustomUnitDisplayDetail::BitmapAlpha, 255));
    // Alpha 0 is the off switch that PaintBackground tests. With "hl" missing or 0, the other
    // highlight attributes for colour and rounding are not read.
    if (Integer(item, Highlight, 0) == 0)
        HighlightColor.A = 0;
    else
    {
        if (item.HasAttribute(MCustomUnitDisplayDetail::HighlightColor))
            HighlightColor.ParseString(item.GetAttribute().GetString());
        else
        {
            // Without a colour of its own the highlight is the text colour made fainter. With the
            // default 52, a text alpha of 255 gives 52 * 256 >> 8 = 52, and 127 gives 26.
            int const k = Integer(item, HighlightAlpha, 52) & 0xff;
            HighlightColor = Color;
            HighlightColor.A = static_cast<std::uint8_t>((k * (Color.A + 1)) >> 8);
        }
        HighlightRound = Integer(item, MCustomUnitDisplayDetail::HighlightRound, 0);
    }
    // An explicit size wins. Otherwise the last, largest variant of Image sets it, so the images
    // must be loaded by now; with neither, the size is zero.
    if (item.HasAttribute(MCustomUnitDisplayDetail::Size))
        Size = item.GetAttributeAsString(MCustomUnitDisplayDetail::Size, MVector2DT<int>());
    else if (Image.GetCount() > 0)
    {
        MBitmapOnDemand const* largest = Image.GetVariant(Image.GetCount() - 1);
        Size = MVector2DT<int>(largest->bitmap.Width, largest->bitmap.Height);
    }
    else
        Size = MVector2DT<int>();
}

bool MCustomUnitDisplay::PaintBackground(MDrawer& drawer)
{
    using MCustomUnitDisplayDetail::Nearest;
    MStringT<60> const text = Parameter->GetParameterValueText();
    if (text.GetLength() == 0)
        return false;
    // Size is used as it is, while the design lengths below are multiplied by ScalePair. It must
    // therefore already hold scaled pixels.
    int const W = Size.x, H = Size.y;
    bool const enabled = IsEnabled();
    // Starts as the wished corner scale and is replaced by the applied one once the bitmap is
    // drawn.
    double c = Resize * ScalePair.x;
    MColorOp::Enum const op = MColorOp::AlphaBlend;

    if (Image.GetCount() > 0)
    {
        MBitmapSet* source = &Image;
        int a = 255;
        // A disabled display is shown by its own images or by fading the normal ones, not by both.
        if (!enabled)
        {
            if (ImageDisabled.GetCount() > 0)
                source = &ImageDisabled;
            else
                a = DisabledAlpha;
        }
        // Corner is measured in pixels of the largest normal image, even when a disabled image is
        // drawn.
        MBitmapOnDemand const* largest = Image.GetVariant(Image.GetCount() - 1);
        int const wL = largest->bitmap.Width, hL = largest->bitmap.Height;
        // With fixed corners the variant is chosen by the image's scaled design width; without
        // them the whole bitmap is stretched, so the control's width decides.
        MBitmap* b = Corner.x != 0 ? source->GetBitmap(Nearest(wL * c), 0) : source->GetBitmap(W, 1);
        if (b != nullptr && b->Width > 0 && b->Height > 0)
        {
            // Design pixels per pixel of the chosen variant. For a 400 wide design, a 200 wide
            // variant and a corner of 20, g is 2 and the corner is 10 bitmap pixels. At c = 0.5
            // the drawer gets scale 1, so the corner covers 10 pixels, which is 20 * 0.5.
            double const g = static_cast<double>(std::max(1, wL)) / std::max(1, b->Width);
            MVector2DT<int> const corner(wL > 0 ? Corner.x * b->Width / wL : 0, hL > 0 ? Corner.y * b->Height / hL : 0);
            MSet<char> const none;
            double const applied = drawer.StretchBltWithCorners(
                MRectT<int>(0, 0, W - 1, H - 1), *b, MRectT<int>(0, 0, b->Width - 1, b->Height - 1), corner, none, none,
                none, static_cast<unsigned char>(((BitmapAlpha + 1) * a) >> 8), op, c * g);
            // Back to a scale for design pixels, so that the bar follows the corners as drawn: 0.8
            // applied with g = 2 gives 0.4.
            c = applied / g;
        }
    }

    UpdateFont(ScalePair);
    int const textAlpha = enabled ? Color.A : ((Color.A + 1) * DisabledAlpha) >> 8;

    if (Value != nullptr && HighlightColor.A != 0)
    {
        int const ccx = Nearest(HighlightCorner.x * c), ccy = Nearest(HighlightCorner.y * c);
        int const ox = Nearest(HighlightOffset.x * ScalePair.x), oy = Nearest(HighlightOffset.y * ScalePair.y);
        int const bx = Nearest(HighlightBorder.x * ScalePair.x), by = Nearest(HighlightBorder.y * ScalePair.y);
        // The offset moves both edges the same way, the border pulls each inward. W = 100, corner
        // 10, offset 2 and border 3 give left 15 and right 88.
        int const left = ccx + ox + bx, right = (W - 1 - ccx) + ox - bx;
        int const top = ccy + oy + by, bottom = (H - 1 - ccy) + oy - by;
        // A span narrower than nothing clamps to its left end.
        int const high = std::max(left, right);
        // std::clamp needs its lower bound not above the upper one, hence high. On a span from 15
        // to 88, an origin of 0.5 lands on 15 + 36 = 51.
        int const p = std::clamp(left + Nearest(Value->GetOrigin() * (right - left)), left, high);
        int const q = std::clamp(left + Nearest(Value->GetRatioVisual() * (right - left)), left, high);
        MColor color = HighlightColor;
        if (!enabled)
            color.A = static_cast<std::uint8_t>(((color.A + 1) * DisabledAlpha) >> 8);
        // The value may lie on either side of the origin, so the ends are sorted.
        MRectT<int> const bar(std::min(p, q), top, std::max(p, q), bottom);
        if (HighlightRound == 0)
            drawer.FillRectangle(bar, color, op);
        else
        {
            // The rounded shape covers the whole span and the clip cuts out the bar, so the
            // roundness stays at the ends of the span and the moving edge is straight.
            // Intersecting with the present clip keeps the drawing inside it.
            MRectT<int> const saved = drawer.GetClipRect();
            MRectT<int> const cut(std::max(saved.x1, bar.x1), std::max(saved.y1, bar.y1), std::min(saved.x2, bar.x2),
                                  std::min(saved.y2, bar.y2));
            if (!cut.IsEmpty())
            {
                drawer.SetClipRect(cut);
                drawer.FillRoundRectangle(MRectT<int>(left, top, right, bottom), Nearest(HighlightRound * c), color,
                                          op);
                // The text comes next and must not be cut to the bar.
                drawer.SetClipRect(saved);
            }
        }
    }

    if (textAlpha != 0)
    {
        // The shift moves the whole layout rectangle without shrinking it, so alignment works on
        // the control's full size.
        int const dx = Nearest(Shift.x * ScalePair.x), dy = Nearest(Shift.y * ScalePair.y);
        MColor color = Color;
        color.A = static_cast<std::uint8_t>(textAlpha);
        drawer.AlignedTextOut(TextFont, MRectT<int>(dx, dy, W - 1 + dx, H - 1 + dy), ProcessText(text),
                              MSet<char>(static_cast<char>(TextLayout)), color, op);
    }
    return false;
}
