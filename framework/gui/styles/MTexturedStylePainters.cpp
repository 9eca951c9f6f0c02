// The painter model of the textured style: the inheritable attribute
// records, loading of images, state painters and control painters from the
// style XML (with the adaptation to inverted colours, the main colours and
// the zoom), copying and the quarter turn of vertical controls.
#include "styles/MTexturedStyle.h"

#include "bitmap/MBitmapRepository.h"
#include "bitmap/MColorizationSettings.h"
#include "resources/MResourceLibrary.h"
#include "streams/MCompressionStream.h"
#include "text/MStringAndHash.h"
#include "xml/MXmlItem.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <utility>

namespace MTexturedStylePainters
{
using Key = MStringAndHashT<24>;

// Attribute names read by the loaders below; those built from a prefix or ending in a digit are
// put together by Named instead.
constexpr MStringKey IdKey("id");
constexpr MStringKey MinWKey("minw");
constexpr MStringKey MinHKey("minh");
constexpr MStringKey HCornerKey("hcorner");
constexpr MStringKey VCornerKey("vcorner");
constexpr MStringKey OversamplingKey("Oversampling");
constexpr MStringKey WidthKey("width");
constexpr MStringKey HeightKey("height");
constexpr MStringKey MinimalSizeByCornersKey("minimalsizebycorners");
constexpr MStringKey CornerSizeKey("cornersize");
constexpr MStringKey LineWidthKey("linewidth");
constexpr MStringKey AlphaKey("alpha");
constexpr MStringKey ColorKey("color");
constexpr MStringKey RectangleColorKey("rectanglecolor");
constexpr MStringKey RectangleBorderXKey("rectangleborderx");
constexpr MStringKey RectangleBorderYKey("rectanglebordery");
constexpr MStringKey RectangleOfsXKey("rectangleofsx");
constexpr MStringKey RectangleOfsYKey("rectangleofsy");
constexpr MStringKey GradientKey("gradient");
constexpr MStringKey KnobCompressionKey("knobcompression");
constexpr MStringKey ChangeContrastKey("changecontrast");
constexpr MStringKey ChangeBrightnessKey("changebrightness");
constexpr MStringKey ChangeSaturationKey("changesaturation");
constexpr MStringKey MultiplySaturationKey("multiplysaturation");
constexpr MStringKey BorderXKey("borderx");
constexpr MStringKey BorderYKey("bordery");
constexpr MStringKey ContentOffsetXKey("contentoffsetx");
constexpr MStringKey ContentOffsetYKey("contentoffsety");
constexpr MStringKey DefLayoutBorderXKey("deflayoutborderx");
constexpr MStringKey DefLayoutBorderYKey("deflayoutbordery");
constexpr MStringKey InvertClickedKey("invertclicked");
// Indexed by the same state number as StateNames and the alphas array, so the order must follow
// the state constants of ControlPainter; a swapped pair would give one state another's opacity.
constexpr MStringKey StateAlphaKeys[MTexturedStyle::ControlPainter::StateCount] = {
    MStringKey("normalalpha"),  MStringKey("Focusedalpha"),   MStringKey("HLalpha"),      MStringKey("FocusedHLalpha"),
    MStringKey("Clickedalpha"), MStringKey("ClickedHLalpha"), MStringKey("Disabledalpha")};

// HasAttribute has to come straight before GetAttribute: the latter takes no name and reads the
// attribute the former has just found. The same holds for Byte, Real and ReadColor.
std::int32_t Integer(MXmlItem const& element, Key const& name, std::int32_t fallback)
{
    return element.HasAttribute(name) ? element.GetAttribute().GetInt32() : fallback;
}

// A u8 field: the low 8 bits of the integer.
std::uint8_t Byte(MXmlItem const& element, Key const& name, std::uint8_t fallback)
{
    // Values outside 0 to 255 wrap instead of being clamped: 256 reads as 0, which for an amount
    // means off, and -1 reads as 255.
    return element.HasAttribute(name) ? static_cast<std::uint8_t>(element.GetAttribute().GetInt32()) : fallback;
}

double Real(MXmlItem const& element, Key const& name, double fallback)
{
    return element.HasAttribute(name) ? element.GetAttribute().GetDouble() : fallback;
}

// The name prefix + text, with the decimal digit when one is given.
Key Named(MStringT<60> const& prefix, char const* text, int digit = -1)
{
    // Only one digit fits the two-character buffer, so digit must be 0 to 9; a negative one adds
    // nothing. With an empty prefix, "changecolortomain" and 3 give "changecolortomain3".
    MStringT<60> name(prefix);
    name << text;
    if (digit >= 0)
    {
        char const unit[2] = {static_cast<char>('0' + digit), 0};
        name << unit;
    }
    return Key(name);
}

// The brightness inverse: with M the largest of R, G and B, each becomes
// channel x (255 - M) / M, or 255 when M is 0; alpha kept.
MColor InvertedBrightness(MColor c)
{
    // Scaling all channels by one factor keeps their ratios, and so the hue. (200, 100, 0) has M =
    // 200 and becomes (55, 27, 0); white becomes black. No channel exceeds M, so no result exceeds
    // 255 - M and the casts lose nothing.
    int const m = std::max({c.R, c.G, c.B});
    if (m == 0)
        return MColor(255, 255, 255, c.A);
    return MColor(static_cast<std::uint8_t>(c.R * (255 - m) / m), static_cast<std::uint8_t>(c.G * (255 - m) / m),
                  static_cast<std::uint8_t>(c.B * (255 - m) / m), c.A);
}

// A colour attribute: absent or empty keeps value. A colour that is read
// is inverted there, once, when the style inverts colours; an inherited one
// is already in its final form.
void ReadColor(MXmlItem const& element, Key const& name, bool invert, MColor& value)
{
    // Both early returns leave before the inversion. An inherited colour passed through it again
    // would flip back: a grey of 200 becomes 55, and a second pass makes it 200 once more.
    if (!element.HasAttribute(name))
        return;
    MStringT<60> const text = element.GetAttribute().GetString();
    if (text.IsEmpty())
        return;
    value.ParseString(text);
    if (invert)
        value = InvertedBrightness(value);
}

// A real value truncated toward zero into an int, within +-2^30 (NaN 0):
// the image adjustments come from the style file.
long long Truncated(double x)
{
    // NaN is the only value unequal to itself. It must be caught here, because clamp would hand it
    // on and converting NaN to an integer is undefined.
    if (!(x == x))
        return 0;
    return static_cast<long long>(std::clamp(x, -1073741824.0, 1073741824.0));
}

// The image's contrast and brightness change: every R, G and B becomes
// clamp(((c - 127) x K) / 255 + B0, 0, 255), K = trunc(contrast x 255),
// B0 = trunc(brightness x 255) + 127, the division truncating toward zero.
void ChangeContrastBrightness(MBitmap& bitmap, double contrast, double brightness)
{
    // Pixels are edited in place as colours, so a bitmap without pixels or with palette indices is
    // left as it is. Marking the bitmap as modified is left to the caller.
    if (bitmap.Pixels == nullptr || bitmap.Palletized)
        return;
    // Contrast 1 and brightness 0 give k = 255 and b0 = 127, which changes nothing. Contrast 1.5
    // gives k = 382, so a channel of 200 becomes 73 x 382 / 255 + 127 = 236. With k up to 2^30 the
    // product needs the 64-bit type.
    long long const k = Truncated(contrast * 255.0);
    long long const b0 = Truncated(brightness * 255.0) + 127;
    auto const channel = [k, b0](std::uint8_t c)
    {
        long long const v = (static_cast<long long>(c) - 127) * k / 255 + b0;
        return static_cast<std::uint8_t>(v < 0 ? 0 : v > 255 ? 255 : v);
    };
    for (int y = 0; y < bitmap.Height; ++y)
        for (int x = 0; x < bitmap.Width; ++x)
        {
            MColor& p = bitmap.PixelAt(x, y);
            p.R = channel(p.R);
            p.G = channel(p.G);
            p.B = channel(p.B);
        }
}

// The size of one scaled image side: at least one pixel, so that every
// image keeps a bitmap of 1 x 1 or more.
int AtLeastOne(int size)
{
    return size < 1 ? 1 : size;
}
} // namespace MTexturedStylePainters

// --- Attribute records -------------------------------------------------------

void MTexturedStyle::ColorizationSettings::Load(MXmlItem& element, MTexturedStyle&,
                                                ColorizationSettings const& defaults, MStringT<60> prefix)
{
    using namespace MTexturedStylePainters;
    // Each level of the style (control, state, image) calls this with the record of the level
    // above, and a missing attribute falls back to that record unless noted below.
    ColorizationSettings const base = defaults;
    for (int i = 0; i < 5; ++i)
    {
        // One strength per main colour of the style, 0 meaning that colour is not applied. The
        // fill and the outline have separate sets, which Colorize chooses between.
        changeColorToMain[i] = Byte(element, Named(prefix, "changecolortomain", i), base.changeColorToMain[i]);
        changeRectColorToMain[i] =
            Byte(element, Named(prefix, "changerectcolortomain", i), base.changeRectColorToMain[i]);
    }
    // The fallback is -1 and not the inherited value, so an absent attribute takes the derived
    // strength, while an explicit 0 stays and turns off recolouring by the control's colour. An
    // explicit value set on the level above is therefore not passed down.
    changeColorByColorize = Integer(element, Named(prefix, "changecolorbycolorize"), -1);
    if (changeColorByColorize < 0)
        changeColorByColorize = *std::max_element(changeColorToMain, changeColorToMain + 4);
    changeRectColorByColorize = Integer(element, Named(prefix, "changerectcolorbycolorize"), -1);
    if (changeRectColorByColorize < 0)
        changeRectColorByColorize = *std::max_element(changeRectColorToMain, changeRectColorToMain + 4);
    colorizeWithSaturation = Byte(element, Named(prefix, "colorizewithsaturation"), base.colorizeWithSaturation);
    // Two saturation switches come out of this: the plain one serves the style's main colours, the
    // Control one the colour of the single control. They are equal unless
    // "colorizewithsaturation2" is non-zero, which flips the second: 1 gives 1 and 0. That flip is
    // not inherited, since its fallback is 0.
    colorizeWithSaturationControl = colorizeWithSaturation;
    if (Integer(element, Named(prefix, "colorizewithsaturation2"), 0) != 0)
        colorizeWithSaturationControl = colorizeWithSaturationControl != 0 ? 0 : 1;
    colorizeWithBrightness = Byte(element, Named(prefix, "colorizewithbrightness"), base.colorizeWithBrightness);
    colorizationAlgorithm = base.colorizationAlgorithm;
    MTexturedStyleKeywords::ReadColorizationAlgorithm(element, Named(prefix, "colorizationalgorithm"),
                                                      colorizationAlgorithm);
}

// Tints a plain colour with the main colours as Image::Load does with pixels, so that rectangles
// match the images. The colours are applied in index order, each to the result of the one before,
// so the order affects the outcome.
MColor MTexturedStyle::ColorizationSettings::Colorize(MColor colour, MTexturedStyle& style, char outline) const
{
    std::uint8_t const* const amounts = outline ? changeRectColorToMain : changeColorToMain;
    for (int i = 0; i < 5; ++i)
    {
        int const a = amounts[i];
        if (a == 0)
            continue;
        MColor target = style.MainColors[i];
        // The strength travels in the target's alpha: amount 128 with a main colour of alpha 255
        // gives 128 x 256 >> 8 = 128. The largest result is 255, so the byte does not overflow.
        target.A = static_cast<std::uint8_t>((a * (target.A + 1)) >> 8);
        colour.Colorize(target, static_cast<char>(colorizeWithSaturation), static_cast<char>(colorizeWithBrightness),
                        colorizationAlgorithm);
    }
    return colour;
}

void MTexturedStyle::ImageLoadingDefaults::Load(MXmlItem& element, MTexturedStyle& style,
                                                ImageLoadingDefaults const& defaults)
{
    using namespace MTexturedStylePainters;
    // ControlPainter::Load passes the record itself as its own defaults; the copy keeps the
    // fallbacks apart from the fields being written.
    ImageLoadingDefaults const base = defaults;
    minW = Integer(element, MinWKey, base.minW);
    minH = Integer(element, MinHKey, base.minH);
    hCorner = Integer(element, HCornerKey, base.hCorner);
    vCorner = Integer(element, VCornerKey, base.vCorner);
    // Falls back to 1 and not to the inherited value: an "Oversampling" on the control or state
    // element does not reach the images, each image element has to give its own.
    oversampling = Integer(element, OversamplingKey, 1);
    // The inherited fills go in first, because the keyword readers take the field itself and have
    // no fallback argument.
    vFill = base.vFill;
    hFill = base.hFill;
    fill = base.fill;
    MTexturedStyleKeywords::ReadBitmapFill(element, MTexturedStyleKeywords::VFill, vFill);
    MTexturedStyleKeywords::ReadBitmapFill(element, MTexturedStyleKeywords::HFill, hFill);
    MTexturedStyleKeywords::ReadBitmapFill(element, MTexturedStyleKeywords::Fill, fill);
    colorization.Load(element, style, base.colorization, MStringT<60>());
}

void MTexturedStyle::PainterLoadingDefaults::Load(MXmlItem& element, MTexturedStyle& style,
                                                  PainterLoadingDefaults const& defaults)
{
    using namespace MTexturedStylePainters;
    PainterLoadingDefaults const base = defaults;
    width = Integer(element, WidthKey, base.width);
    height = Integer(element, HeightKey, base.height);
    minimalSizeByCorners = Byte(element, MinimalSizeByCornersKey, base.minimalSizeByCorners);
    cornerSize = Integer(element, CornerSizeKey, base.cornerSize);
    lineWidth = Integer(element, LineWidthKey, base.lineWidth);
    op = base.op;
    MTexturedStyleKeywords::ReadColorOp(element, op);
    alpha = Byte(element, AlphaKey, base.alpha);
    // ReadColor keeps what it finds when the attribute is absent or empty, so the inherited
    // colours must be in place before the two calls.
    color = base.color;
    rectangleColor = base.rectangleColor;
    ReadColor(element, ColorKey, style.InvertColors, color);
    ReadColor(element, RectangleColorKey, style.InvertColors, rectangleColor);
    rectangleBorderX = Integer(element, RectangleBorderXKey, base.rectangleBorderX);
    rectangleBorderY = Integer(element, RectangleBorderYKey, base.rectangleBorderY);
    rectangleOfsX = Integer(element, RectangleOfsXKey, base.rectangleOfsX);
    rectangleOfsY = Integer(element, RectangleOfsYKey, base.rectangleOfsY);
    gradient = Integer(element, GradientKey, base.gradient);
    gradientType = base.gradientType;
    cornerType = base.cornerType;
    inversion = base.inversion;
    MTexturedStyleKeywords::ReadGradientType(element, gradientType);
    MTexturedStyleKeywords::ReadCornerType(element, cornerType);
    MTexturedStyleKeywords::ReadInversion(element, inversion);
}

// --- Images ----------------------------------------------------------------------

MTexturedStyle::Painter::ColorizedBitmap::ColorizedBitmap(MColor theColor, MBitmap const& source)
    : color(theColor), bitmap(source)
{
    // Carries over flags such as NearestWhenEnlarged, which Painter::Initialize sets on the source
    // image, so that a recoloured copy is enlarged in the same way.
    bitmap.Flags = source.Flags;
    bitmap.SetModified();
}

MTexturedStyle::Painter::ColorizedBitmap::ColorizedBitmap(ColorizedBitmap const& other)
    : ColorizedBitmap(other.color, other.bitmap)
{
}

MTexturedStyle::Painter::Image::Image(Image const& other)
    : ImageLoadingDefaults(other), bitmap(other.bitmap), colorizedBitmaps(other.colorizedBitmaps)
{
    bitmap.Flags = other.bitmap.Flags;
    bitmap.SetModified();
}

MTexturedStyle::Painter::Image& MTexturedStyle::Painter::Image::operator=(Image const& other)
{
    if (this == &other)
        return *this;
    ImageLoadingDefaults::operator=(other);
    bitmap = other.bitmap;
    bitmap.Flags = other.bitmap.Flags;
    bitmap.SetModified();
    colorizedBitmaps = other.colorizedBitmaps;
    return *this;
}

void MTexturedStyle::Painter::Image::Load(MXmlItem& element, MTexturedStyle& style, LoadingDefaults const& defaults)
{
    using namespace MTexturedStylePainters;
    // The one required attribute first: an element without it changes
    // nothing.
    MStringT<60> const id = element.GetExistingAttribute(IdKey).GetString();
    // From here on each step works on the result of the one before: load, expand the knob
    // compression, invert, contrast and brightness, saturation, main colours. Changing the order
    // changes the resulting pixels.
    ImageLoadingDefaults::Load(element, style, defaults);
    // At least one pixel must remain between the two corners on each axis. With hCorner 8 and minW
    // 10, minW is raised to 17. Painter::Paint compares these minima with the target size when it
    // chooses among several images.
    if (minW <= 2 * hCorner)
        minW = 2 * hCorner + 1;
    if (minH <= 2 * vCorner)
        minH = 2 * vCorner + 1;

    style.LoadStyleBitmap(bitmap, id, 0);
    int const compression = Integer(element, KnobCompressionKey, 0);
    if (compression == 1)
        MBitmapRepository::DecompressKnobImage1(bitmap, bitmap.Width);
    else if (compression == 2)
    {
        // This compression keeps a second, zlib-packed stream in a resource of its own, named
        // after the image: for id "knob" it is "knobalpha".
        MStringT<60> alphaName(id);
        alphaName << "alpha";
        MResourceLibrary::Item& item = style.GetResources().Get(alphaName);
        MZLibStream inflated;
        inflated.Reset(&item.GetStream(), 0, 0);
        MBitmapRepository::DecompressKnobImage2(bitmap, bitmap.Width, inflated);
    }
    if (style.InvertColors)
        bitmap.InvertBrightness();

    bool changed = false;
    double const contrast = Real(element, ChangeContrastKey, 1.0);
    double const brightness = Real(element, ChangeBrightnessKey, 0.0);
    // The neutral values 1 and 0 skip the pass over all pixels; the small tolerance is for values
    // parsed from text.
    if (std::fabs(contrast - 1.0) >= 1e-10 || std::fabs(brightness) >= 1e-10)
    {
        changed = true;
        ChangeContrastBrightness(bitmap, contrast, brightness);
    }
    double const change = Real(element, ChangeSaturationKey, 0.0);
    double const multiply = Real(element, MultiplySaturationKey, 1.0);
    if (std::fabs(change) >= 1e-10 || std::fabs(multiply - 1.0) >= 1e-10)
    {
        changed = true;
        // The additive change is cut to a whole number, so 2.9 acts as 2 and 0.5 as 0, while the
        // factor keeps its fraction.
        bitmap.ChangeSaturation(static_cast<int>(Truncated(change)), static_cast<float>(multiply));
    }
    for (int i = 0; i < 5; ++i)
    {
        int const amount = colorization.changeColorToMain[i];
        if (amount == 0)
            continue;
        // The adjustments are set to their neutral values, so that this pass only tints. The
        // strength is combined with the main colour's alpha by the same formula as in
        // ColorizationSettings::Colorize.
        MColorizationSettings settings;
        settings.ColorizeEnable = 1;
        settings.Colorize = style.MainColors[i];
        settings.Colorize.A = static_cast<std::uint8_t>((amount * (style.MainColors[i].A + 1)) >> 8);
        settings.AdjustBrightness = 0.0;
        settings.AdjustContrast = 1.0;
        settings.AdjustSaturation = 0.0;
        settings.AdjustHue = 0.0;
        settings.ColorizeSaturation = static_cast<char>(colorization.colorizeWithSaturation);
        settings.ColorizeBrightness = static_cast<char>(colorization.colorizeWithBrightness);
        settings.ColorizeAlgorithm = colorization.colorizationAlgorithm;
        bitmap.Colorize(settings);
        changed = true;
    }
    if (changed)
        bitmap.SetModified();
}

// --- State painters ----------------------------------------------------------------

int MTexturedStyle::Painter::Load(MXmlItem& element, MTexturedStyle& style, LoadingDefaults const& defaults,
                                  int scaleMode)
{
    // The state element inherits from the control's defaults; once both records are loaded, this
    // painter in turn serves as the defaults of its own images.
    LoadingDefaults const base = defaults;
    PainterLoadingDefaults::Load(element, style, base);
    ImageLoadingDefaults::Load(element, style, base);
    // Loading again replaces the earlier images instead of adding to them.
    images.Clear();
    int divided = 1;
    MXmlItem::IteratorName child;
    child.Reset(element, MStringT<60>("image"));
    while (++child)
    {
        // Appended only once it is loaded whole: an image that failed
        // leaves no empty bitmap behind for painting to divide by.
        auto image = std::make_unique<Image>();
        image->Load(*child, style, *this);
        // An "Oversampling" below 1 counts as 1.
        int const s = image->oversampling < 1 ? 1 : image->oversampling;
        // Mode 1 scales every image, mode 0 only those with an oversampling above 1, and any other
        // mode leaves the bitmaps in their stored size.
        if (scaleMode == 1 || (scaleMode == 0 && s > 1))
        {
            MBitmap& bitmap = image->bitmap;
            // The oversampling is divided out first, then the style's zoom applied: a 64 pixel
            // wide bitmap with oversampling 2 becomes ConvertStandardX(32) wide. The corners
            // follow in the same way, otherwise the nine-slice cuts would no longer fit the
            // bitmap.
            bitmap.ChangeSize(
                MVector2DT<int>(MTexturedStylePainters::AtLeastOne(style.ConvertStandardX(bitmap.Width / s)),
                                MTexturedStylePainters::AtLeastOne(style.ConvertStandardY(bitmap.Height / s))),
                2);
            image->hCorner = style.ConvertStandardX(image->hCorner / s);
            image->vCorner = style.ConvertStandardY(image->vCorner / s);
            // The last image scaled decides the value returned, which ControlPainter::Load uses as
            // the divisor of its borders.
            divided = s;
        }
        // Ownership passes to the list only after Add has returned; if Add throws, the unique_ptr
        // still frees the image.
        images.Add(image.get());
        image.release();
    }
    // The painter's own measures are scaled in any non-zero mode, even one that leaves the bitmaps
    // alone, and in mode 0 only when an oversampled image was found. They are not divided by the
    // oversampling.
    if (scaleMode != 0 || divided > 1)
    {
        width = style.ConvertStandardX(width);
        rectangleBorderX = style.ConvertStandardX(rectangleBorderX);
        rectangleOfsX = style.ConvertStandardX(rectangleOfsX);
        lineWidth = style.ConvertStandardX(lineWidth);
        cornerSize = style.ConvertStandardX(cornerSize);
        height = style.ConvertStandardY(height);
        rectangleBorderY = style.ConvertStandardY(rectangleBorderY);
        rectangleOfsY = style.ConvertStandardY(rectangleOfsY);
    }
    // Must come after the scaling, since it takes sizes from the final bitmaps.
    Initialize(style);
    return divided;
}

// Completes a freshly loaded painter. It must run once per load: the two colours are tinted in
// place, and a second run would tint them again.
void MTexturedStyle::Painter::Initialize(MTexturedStyle& style)
{
    int const count = images.GetCount();
    if (count > 0)
    {
        // The first image gives imageSize, whereas the last one sets the lower limit of width and
        // height. A larger size from the XML is kept: width 40 with a last bitmap of 24 stays 40.
        MBitmap const& first = images[0]->bitmap;
        MBitmap const& last = images[count - 1]->bitmap;
        imageSize = MVector2DT<int>(first.Width, first.Height);
        width = std::max(width, last.Width);
        height = std::max(height, last.Height);
    }
    // Set before the return for painters without images, because one that draws only a rectangle
    // is also a defined state for ChoosePainter.
    isDefined = 1;
    color = colorization.Colorize(color, style, 0);
    rectangleColor = colorization.Colorize(rectangleColor, style, 1);
    if (count == 0)
        return;
    if (minimalSizeByCorners)
    {
        // This replaces the size found above instead of raising it, taking the largest minimum
        // over all images on each axis. Two images with minima 17 x 9 and 5 x 21 give 17 x 21.
        width = images[0]->minW;
        height = images[0]->minH;
        for (int i = 1; i < count; ++i)
        {
            width = std::max(width, images[i]->minW);
            height = std::max(height, images[i]->minH);
        }
    }
    Image& only = *images[0];
    // Only a lone, fully stretched image without corners gets the flag, and only when the zoom is
    // at least 20 percent away from 1; at a factor of 1.1 the flags stay as they are.
    double const factor = style.GetResizeFactor();
    if (count == 1 && only.fill == MBitmapFill::Stretch && only.hCorner == 0 && only.vCorner == 0 &&
        (factor >= 1.2 || factor <= 0.8))
        only.bitmap.Flags.Include(MBaseBitmap::NearestWhenEnlarged);
}

// --- Control painters --------------------------------------------------------------

char const* const MTexturedStyle::ControlPainter::StateNames[StateCount] = {
    "normal", "focused", "hl", "focusedhl", "clicked", "clickedhl", "disabled"};

// Values flow down from the control element to the state elements and from there to their images.
// The normal state is loaded unconditionally and so ends up defined, which makes it the final
// fallback of ChoosePainter; the other states are optional.
void MTexturedStyle::ControlPainter::Load(MXmlItem& element, MTexturedStyle& style, int scaleMode)
{
    using namespace MTexturedStylePainters;
    LoadingDefaults defaults;
    // The record's own initial values are the fallbacks here, as there is no level above the
    // control element.
    defaults.ImageLoadingDefaults::Load(element, style, defaults);
    defaults.PainterLoadingDefaults::Load(element, style, defaults);

    MXmlItem* const normal = element.GetSubItem(MStringT<60>(StateNames[Normal]));
    // Only the divisor of the normal state is kept; the other states' results are ignored, so the
    // borders follow the normal images.
    int const divided = painters[Normal].Load(*normal, style, defaults, scaleMode);
    alphas[Normal] = Byte(element, StateAlphaKeys[Normal], 255);
    for (int i = Focused; i < StateCount; ++i)
    {
        if (MXmlItem* const child = element.GetExistingSubItem(MStringT<60>(StateNames[i])))
            painters[i].Load(*child, style, defaults, scaleMode);
        else
        {
            // Clears what an earlier load may have left, so that ChoosePainter passes over this
            // state.
            painters[i].images.Clear();
            painters[i].isDefined = 0;
        }
        // Read from the control element, not the state's, and also for a state without a painter:
        // ChooseAlpha uses it even when another state's painter is drawn.
        alphas[i] = Byte(element, StateAlphaKeys[i], 255);
    }

    borderX = Integer(element, BorderXKey, 2);
    borderY = Integer(element, BorderYKey, 2);
    contentOffsetX = Integer(element, ContentOffsetXKey, 0);
    contentOffsetY = Integer(element, ContentOffsetYKey, 0);
    defLayoutBorderX = Integer(element, DefLayoutBorderXKey, 0);
    defLayoutBorderY = Integer(element, DefLayoutBorderYKey, 0);
    // These four follow the zoom only when the normal images were oversampled, and are then also
    // divided: with divisor 2, a border of 8 becomes ConvertStandardX(8) / 2. The layout borders
    // below are scaled in every case and never divided.
    if (divided > 1)
    {
        borderX = style.ConvertStandardX(borderX) / divided;
        borderY = style.ConvertStandardY(borderY) / divided;
        contentOffsetX = style.ConvertStandardX(contentOffsetX) / divided;
        contentOffsetY = style.ConvertStandardY(contentOffsetY) / divided;
    }
    defLayoutBorderX = style.ConvertStandardX(defLayoutBorderX);
    defLayoutBorderY = style.ConvertStandardY(defLayoutBorderY);
    invertClicked = Byte(element, InvertClickedKey, 0);
}

// Meant for painters that are already loaded, since a later Load would read the unturned values
// again. Calling it twice does not restore the start: the measures swap back, but the bitmaps have
// then made a half turn.
void MTexturedStyle::ControlPainter::Rotate()
{
    for (Painter& painter : painters)
    {
        for (Painter::Image* image : painter.images)
        {
            // The turn exchanges the bitmap's width and height, so the minima and corners of the
            // image have to change axes with it.
            image->bitmap.RotateRight();
            std::swap(image->minW, image->minH);
            std::swap(image->hCorner, image->vCorner);
        }
        std::swap(painter.minW, painter.minH);
        std::swap(painter.hFill, painter.vFill);
        std::swap(painter.width, painter.height);
        std::swap(painter.rectangleBorderX, painter.rectangleBorderY);
        std::swap(painter.rectangleOfsX, painter.rectangleOfsY);
    }
    std::swap(borderX, borderY);
    std::swap(contentOffsetX, contentOffsetY);
    std::swap(defLayoutBorderX, defLayoutBorderY);
}
