/*
 * The pad's look is loaded from an XML element, and its painting also settles where the handle may
 * travel. Paint lays down the colour and background image, then computes FieldInset from the
 * handle size and border. GetFieldRect shrinks the base's field by that inset, so it has to be
 * current before the point is asked for. The handle image comes last, on top of any lines, centred
 * on that point. Loading must have succeeded before painting, as it guarantees a handle image.
 */
#include "custom/MCustomXYPad.h"

#include <algorithm>
#include <cmath>

#include "core/MControlType.h"
#include "custom/MCustomControlsPrivate.h"
#include "drawer/MDrawer.h"
#include "runtime/MException.h"
#include "text/MStringAndHash.h"
#include "xml/MXmlItem.h"
#include "xml/MXmlStore.h"

namespace MCustomXYPadDetail
{
constexpr MStringKey Image("image");
constexpr MStringKey ImageDisabled("imagedisabled");
constexpr MStringKey ImageBackground("imagebg");
constexpr MStringKey ImageBackgroundDisabled("imagebgdisabled");
constexpr MStringKey Corner("corner");
constexpr MStringKey Border("border");
constexpr MStringKey ColorBackground("colorbg");
constexpr MStringKey ColorLines("colorlines");
constexpr MStringKey HandleSize("handlesize");
constexpr MStringKey Resize("resize");
constexpr MStringKey ResizeBackground("resizebg");
constexpr MStringKey Circle("circle");
constexpr MStringKey ColoredLines("coloredlines");
constexpr MStringKey PaintLines("paintlines");
constexpr MStringKey BitmapAlpha("bitmapalpha");
constexpr MStringKey BitmapAlphaBackground("bitmapalphabg");
constexpr MStringKey Size("size");

int Nearest(double v)
{
    return static_cast<int>(std::nearbyint(v));
}

// The key lookup in HasAttribute decides what GetAttribute() returns, so the two belong together.
int Integer(MXmlItem& item, MStringKey const& key, int fallback)
{
    return item.HasAttribute(key) ? item.GetAttribute().GetInt32() : fallback;
}

double Double(MXmlItem& item, MStringKey const& key, double fallback)
{
    return item.HasAttribute(key) ? item.GetAttribute().GetDouble() : fallback;
}

// A null element gives the settings as constructed, so the result of looking up a child element
// can be passed in unchecked.
MColorizationSettings Colorization(MXmlItem* item)
{
    MColorizationSettings settings;
    if (item != nullptr)
    {
        MXmlStore store(*item, false);
        settings.Store(store);
    }
    return settings;
}

// The pixel size of a set's largest (last) bitmap; (0, 0) for none.
MVector2DT<int> DesignSize(MBitmapSet const& set)
{
    if (set.GetCount() == 0)
        return MVector2DT<int>();
    MBitmapOnDemand const* largest = set.GetVariant(set.GetCount() - 1);
    return MVector2DT<int>(largest->bitmap.Width, largest->bitmap.Height);
}
} // namespace MCustomXYPadDetail

MCustomXYPad::MCustomXYPad(MControl& parent, MStringT<60> const& name, MValue* x, MValue* y)
    : MXYPad(parent, name, MStringT<60>(), x, MStringT<60>(), y, 0, 0, 4)
{
    ControlType = MControlType::NoBackground;
    Set(ControlFlag::HoverHighlight, true);
}

MCustomXYPad::~MCustomXYPad() = default;

void MCustomXYPad::LoadCustomDefinition(MXmlItem& item, MBitmapRepository* repository)
{
    using namespace MCustomXYPadDetail;
    // The handle images take their colorization from the element itself, the background images
    // from its "colorizebg" child.
    MColorizationSettings const handles = Colorization(&item);
    MColorizationSettings const backgrounds = Colorization(item.GetExistingSubItem(MStringT<60>("colorizebg")));
    MStringT<60> const folder;
    MStringT<60> const none;
    Image.LoadGlobal(item.GetAttribute(MCustomXYPadDetail::Image, none), repository, handles, folder);
    ImageDisabled.LoadGlobal(item.GetAttribute(MCustomXYPadDetail::ImageDisabled, none), repository, handles, folder);
    // A disabled image alone is not enough, because the handle's drawn size comes from Image. The
    // throw leaves the pad half loaded, with the fields below as they were.
    if (Image.GetCount() == 0)
        throw MException(MStringT<60>("No images are available for an XY pad."));
    ImageBackground.LoadGlobal(item.GetAttribute(MCustomXYPadDetail::ImageBackground, none), repository, backgrounds,
                               folder);
    ImageBackgroundDisabled.LoadGlobal(item.GetAttribute(MCustomXYPadDetail::ImageBackgroundDisabled, none), repository,
                                       backgrounds, folder);
    Corner = item.GetAttributeAsString(MCustomXYPadDetail::Corner, MVector2DT<int>());
    DisabledAlpha = MLoadDisabledAlpha(item);
    Border = item.GetAttributeAsString(MCustomXYPadDetail::Border, MVector2DT<int>());
    // Without the attribute the colour keeps its present value, unlike Corner and Border, which go
    // back to zero.
    if (item.HasAttribute(ColorBackground))
        BackgroundColor.ParseString(item.GetAttribute().GetString());
    if (item.HasAttribute(ColorLines))
        LineColor.ParseString(item.GetAttribute().GetString());
    // One number makes a square. It feeds the inset that limits the handle's travel; the size at
    // which the handle is drawn still comes from the image.
    if (item.HasAttribute(MCustomXYPadDetail::HandleSize))
    {
        int const side = item.GetAttribute().GetInt32();
        HandleSize = MVector2DT<int>(side, side);
    }
    else
        HandleSize = DesignSize(Image);
    Resize = Double(item, MCustomXYPadDetail::Resize, 1.0);
    ResizeBackground = Double(item, MCustomXYPadDetail::ResizeBackground, 1.0);
    // Bit 0 alone counts, so "2" means no circle. ColoredLines and PaintLines keep the low byte of
    // their number.
    SetPadFlag(PadFlag::Circle, (Integer(item, Circle, 0) & 1) != 0);
    ColoredLines = static_cast<std::uint8_t>(Integer(item, MCustomXYPadDetail::ColoredLines, 1));
    PaintLines = static_cast<std::uint8_t>(Integer(item, MCustomXYPadDetail::PaintLines, 0));
    BitmapAlpha = static_cast<std::uint8_t>(Integer(item, MCustomXYPadDetail::BitmapAlpha, 255));
    BitmapAlphaBackground = static_cast<std::uint8_t>(Integer(item, MCustomXYPadDetail::BitmapAlphaBackground, 255));
    // Called for its throw when "size" is missing; the read below would quietly fall back to zero.
    item.GetExistingAttribute(MCustomXYPadDetail::Size);
    Size = item.GetAttributeAsString(MCustomXYPadDetail::Size, MVector2DT<int>());
}

bool MCustomXYPad::PaintBackground(MDrawer&)
{
    return true;
}

// FieldInset dates from the last Paint. Before the first one it is zero and this is the base's
// field; after a scale change the old inset holds until the next paint.
MRectT<int> MCustomXYPad::GetFieldRect()
{
    MRectT<int> const f = MXYPad::GetFieldRect();
    return MRectT<int>(f.x1 + FieldInset.x, f.y1 + FieldInset.y, f.x2 - FieldInset.x, f.y2 - FieldInset.y);
}

int MCustomXYPad::ScaleX(int x)
{
    return MCustomXYPadDetail::Nearest(x * ScalePair.x);
}

void MCustomXYPad::Paint(MDrawer& drawer)
{
    using namespace MCustomXYPadDetail;
    double const sx = ScalePair.x, sy = ScalePair.y;
    // Taken unscaled, so Size must already be in scaled pixels when the pad is painted.
    int const W = Size.x, H = Size.y;
    MRectT<int> const whole(0, 0, W - 1, H - 1);
    bool const enabled = IsEnabled();
    constexpr MColorOp::Enum Blend = MColorOp::AlphaBlend;

    if (BackgroundColor.A != 0)
    {
        MColor fill = BackgroundColor;
        // The + 1 lets an alpha of 255 pass the other factor through unchanged. A fill alpha of
        // 100 stays 100 when enabled and becomes 101 * 30 >> 8 = 11 at a disabled alpha of 30.
        fill.A = static_cast<std::uint8_t>(((fill.A + 1) * (enabled ? 255 : DisabledAlpha)) >> 8);
        drawer.FillRectangle(whole, fill, Blend);
    }

    if (ImageBackground.GetCount() > 0)
    {
        // Measured on the normal background even when the disabled one is drawn, because Corner is
        // given in its pixels.
        MVector2DT<int> const design = DesignSize(ImageBackground);
        MBitmapSet* set = &ImageBackground;
        int alpha = 255;
        if (!enabled)
        {
            if (ImageBackgroundDisabled.GetCount() > 0)
                set = &ImageBackgroundDisabled;
            else
                alpha = DisabledAlpha;
        }
        // Without corners the image is stretched as a whole and the control's width picks the
        // variant. With them the scaled design width does, so that the corners need little
        // rescaling.
        MBitmap* b =
            Corner.x == 0 ? set->GetBitmap(W, 1) : set->GetBitmap(Nearest(design.x * ResizeBackground * sx), 0);
        if (b != nullptr && b->Width > 0 && b->Height > 0)
        {
            // The corner moves from design pixels to those of the variant, and the scale passed
            // below undoes this. Design width 300, variant 150 and corner 12 give 6; at an overall
            // scale of 0.5 the drawer gets 0.5 * 300 / 150 = 1, so 6 pixels are drawn, which is 12
            // * 0.5.
            MVector2DT<int> const corner(design.x > 0 ? Corner.x * b->Width / design.x : 0,
                                         design.y > 0 ? Corner.y * b->Height / design.y : 0);
            MSet<char> const options;
            drawer.StretchBltWithCorners(whole, *b, MRectT<int>(0, 0, b->Width - 1, b->Height - 1), corner, options,
                                         options, options,
                                         static_cast<unsigned char>((alpha * (BitmapAlphaBackground + 1)) >> 8), Blend,
                                         ResizeBackground * sx * std::max(design.x, 1) / std::max(b->Width, 1));
        }
    }

    // Rounded after the scale and again after Resize, in the same steps as the drawn handle below,
    // so that both agree when HandleSize is the image's size. A size of 3 at scale 1.5 and Resize
    // 1.5 gives 4, then 6, where rounding once would give 7.
    int const hx = Nearest(Nearest(HandleSize.x * sx) * Resize);
    int const hy = Nearest(Nearest(HandleSize.y * sy) * Resize);
    // Half the handle, rounded up, plus the border keeps the handle inside the control at the
    // field's edge. A handle of 19 and a scaled border of 6 give 10 + 6 = 16.
    FieldInset = MVector2DT<int>((hx + 1) / 2 + Nearest(Border.x * sx), (hy + 1) / 2 + Nearest(Border.y * sy));

    MVector2DT<double> point;
    // Lines need both the circle flag and PaintLines. PaintXYPad then draws them and returns the
    // point; otherwise the point is just looked up.
    if (HasPadFlag(PadFlag::Circle) && PaintLines != 0)
    {
        MVector2DT<int> const at = PaintXYPad(drawer, LineColor, static_cast<char>(ColoredLines), 0);
        point = MVector2DT<double>(at.x, at.y);
    }
    else
        point = GetPointPos();

    // The drawn size comes from the normal image, so a disabled image of another size is stretched
    // to the same rectangle.
    MVector2DT<int> const design = DesignSize(Image);
    int const wh = Nearest(Nearest(design.x * sx) * Resize);
    int const hh = Nearest(Nearest(design.y * sy) * Resize);
    MBitmapSet* set = &Image;
    int alpha = 255;
    if (!enabled)
    {
        if (ImageDisabled.GetCount() > 0)
            set = &ImageDisabled;
        else
            alpha = DisabledAlpha;
    }
    MBitmap* b = set->GetBitmap(wh, 1);
    // Without a usable bitmap the handle is left out; the background and lines are already drawn.
    if (b == nullptr || b->Width <= 0 || b->Height <= 0)
        return;
    // Centres the handle: a width of 19 at point 100 covers 91 to 109. An even width of 20 covers
    // 90 to 109, with the point just right of the middle.
    int const x = static_cast<int>(point.x) - wh / 2, y = static_cast<int>(point.y) - hh / 2;
    drawer.StretchBlt(MRectT<int>(x, y, x + wh - 1, y + hh - 1), *b, MRectT<int>(0, 0, b->Width - 1, b->Height - 1),
                      static_cast<unsigned char>((alpha * (BitmapAlpha + 1)) >> 8), Blend);
}
