// Painting with the textured style's painters: the state painter and
// opacity of a control state, the image chosen by size and recoloured by
// the control's colour (cached per image), its placement (centred,
// nine-slice, filmstrip frame, arc, rotation), the rectangle over it, and
// the inversion flag a painter gives its control.
#include "styles/MTexturedStyle.h"

#include "bitmap/MColorizationSettings.h"
#include "core/MControl.h"
#include "drawer/MDrawer.h"
#include "drawer/MRectangleDrawParams.h"
#include "core/MStyle.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <numbers>

namespace MTexturedStylePainting
{
// The strength byte of a recolouring by the control's colour z at amount
// (its low byte).
std::uint8_t ControlColorAlpha(MColor z, std::int32_t amount)
{
    // Colour alpha 255 and amount 128 give 256 x 128 >> 8 = 128. As only the low byte counts, an
    // amount of 256 gives strength 0.
    return static_cast<std::uint8_t>(((z.A + 1) * (amount & 0xFF)) >> 8);
}

// An alpha scaled by an opacity: ((alpha + 1) x opacity) >> 8.
std::uint8_t Scaled(int alpha, int opacity)
{
    // Adding 1 lets a full alpha pass the opacity unchanged: 255 and 200 give 200. An alpha of 0
    // gives 0 at any opacity, and 127 with 128 gives 64.
    return static_cast<std::uint8_t>(((alpha + 1) * opacity) >> 8);
}

// The frame of a vertical strip of square frames (height = width) for the
// value: round((frames - 1) x value), halves to even, within the strip; a
// strip shorter than one frame gives its whole height as frame 0.
MRectT<int> FilmstripFrame(int width, int height, double value)
{
    // The width must not be 0; PlaceImage returns earlier for empty bitmaps. A 40 x 400 strip
    // holds 10 frames, and the value 0.5 gives round(4.5) = 4, so rows 160 to 199.
    int const frames = height / width;
    int index = 0;
    if (frames > 1)
    {
        double const position = std::nearbyint((frames - 1) * value);
        // The limits are tested while the position is still a double, so a huge value is never
        // converted to int. Negative values and NaN fail the first test and keep frame 0.
        if (position > 0)
            index = position >= frames - 1 ? frames - 1 : static_cast<int>(position);
    }
    int const top = index * width;
    return MRectT<int>(0, top, width - 1, std::min(top + width - 1, height - 1));
}
} // namespace MTexturedStylePainting

// Returns the image recoloured for z, from a list ordered by most recent use. The key is the
// control's colour alone, alpha included, so the copies rely on the source bitmap and the
// painter's colorization staying as they were when the copy was made.
MBitmap& MTexturedStyle::Painter::Image::GetColorizedBitmap(MColor z, Painter const& painter)
{
    std::uint32_t const key = z.GetWord();
    ColorizedBitmap** const first = colorizedBitmaps.begin();
    int const count = colorizedBitmaps.GetCount();
    for (int i = 0; i < count; ++i)
        if (first[i]->color.GetWord() == key)
        {
            // Moves the hit to the front and shifts those before it back by one, so unused copies
            // drift to the end where they are deleted. A hit at index 2 turns a, b, c into c, a,
            // b.
            if (i > 0)
                std::rotate(first, first + i, first + i + 1);
            return first[0]->bitmap;
        }

    // Starts from the uncoloured bitmap, never from another copy, so tints do not add up.
    auto entry = std::make_unique<ColorizedBitmap>(z, bitmap);
    MColorizationSettings settings;
    settings.ColorizeEnable = 1;
    settings.Colorize =
        MColor(z.R, z.G, z.B, MTexturedStylePainting::ControlColorAlpha(z, painter.colorization.changeColorByColorize));
    settings.AdjustBrightness = 0.0;
    settings.AdjustContrast = 1.0;
    settings.AdjustSaturation = 0.0;
    settings.AdjustHue = 0.0;
    settings.ColorizeSaturation = static_cast<char>(painter.colorization.colorizeWithSaturationControl);
    settings.ColorizeBrightness = static_cast<char>(painter.colorization.colorizeWithBrightness);
    settings.ColorizeAlgorithm = painter.colorization.colorizationAlgorithm;
    entry->bitmap.Colorize(settings);
    // The least recently used copies beyond 32 go before the new one comes
    // in front.
    if (colorizedBitmaps.GetCount() >= 32)
        colorizedBitmaps.DeleteAllFrom(32);
    // Inserted before release, so the unique_ptr frees the copy if Insert throws. The list remains
    // the owner; the reference returned lasts only until the entry is deleted.
    colorizedBitmaps.Insert(0, entry.get());
    return entry.release()->bitmap;
}

void MTexturedStyle::Painter::Paint(MControl& control, MDrawer& drawer, MRectT<int> rect, unsigned char stateAlpha,
                                    char stretch)
{
    // Draws at most one image and then the rectangle on top of it. A single image is used at any
    // size; with several, the size decides.
    MColor const z = control.GetColorizeValue();
    Image* image = nullptr;
    int const count = images.GetCount();
    if (count == 1)
        image = images[0];
    else
    {
        // Rectangles include their last row and column, hence the + 1; the wider type keeps the
        // difference from overflowing.
        long long const w = static_cast<long long>(rect.x2) - rect.x1 + 1;
        long long const h = static_cast<long long>(rect.y2) - rect.y1 + 1;
        // The first image that fits wins, so list order matters: one placed after an image with
        // smaller minima is never reached. If none fits, only the rectangle is drawn.
        for (Image* candidate : images)
            if (candidate->minW <= w && candidate->minH <= h)
            {
                image = candidate;
                break;
            }
    }
    if (image != nullptr)
    {
        MBitmap& bitmap =
            z.A != 0 && colorization.changeColorByColorize > 0 ? image->GetColorizedBitmap(z, *this) : image->bitmap;
        // The painter's alpha and the state's opacity are multiplied for the image. The rectangle
        // gets only the state's opacity, since its colours have an alpha of their own.
        PlaceImage(drawer, rect, *image, bitmap, MTexturedStylePainting::Scaled(alpha, stateAlpha), stretch);
    }
    PaintRectangle(control, drawer, rect, stateAlpha);
}

void MTexturedStyle::Painter::PlaceImage(MDrawer& drawer, MRectT<int> const& rect, Image const& image, MBitmap& bitmap,
                                         unsigned char opacity, char stretch)
{
    int const w = bitmap.Width, h = bitmap.Height;
    // Also protects the division by the width in FilmstripFrame.
    if (w <= 0 || h <= 0)
        return;
    MRectT<int> const whole(0, 0, w - 1, h - 1);
    // Without stretching the value is ignored: the whole bitmap is drawn, even if it is a
    // filmstrip.
    if (stretch == 0)
    {
        drawer.AlignedBlt(rect, bitmap, whole, MSet<unsigned char>(), opacity, op, MVector2DT<int>(-1, -1));
        return;
    }
    double const value = valuePointer != nullptr ? *valuePointer : 0.0;
    if (paintRotated)
    {
        // The full travel is a turn less twice the base angle, here with a negative sign: a base
        // angle of pi/4 and value 1 give -3 pi/2. Without a value pointer the angle is 0.
        float const angle = static_cast<float>((2.0 * baseAngle - 2.0 * std::numbers::pi) * value);
        drawer.RotatedBlt(rect, bitmap, whole, angle, opacity, op);
        return;
    }
    MVector2DT<int> const corner(image.hCorner, image.vCorner);
    MSet<char> const centreFill(static_cast<char>(image.fill));
    MSet<char> const edgeFillH(static_cast<char>(image.hFill));
    MSet<char> const edgeFillV(static_cast<char>(image.vFill));
    // With no value to show, the whole bitmap is a nine-slice. This comes before the arc test, so
    // paintAsArc has no effect without a value pointer.
    if (valuePointer == nullptr)
    {
        drawer.StretchBltWithCorners(rect, bitmap, whole, corner, centreFill, edgeFillH, edgeFillV, opacity, op, 1.0);
        return;
    }
    MRectT<int> const frame = MTexturedStylePainting::FilmstripFrame(w, h, value);
    if (paintAsArc)
    {
        double const start = arcStartPointer != nullptr ? *arcStartPointer : 0.0;
        // An arc running from the start to the end of the travel is drawn as a plain image
        // instead, which also shows the gap of twice the base angle that the arc would leave out.
        if (value <= 0.9999 || start >= 0.0001)
        {
            // Start and value are fractions of the travel, offset by the base angle. With base
            // angle pi/4, start 0 and value 0.5 the arc runs from pi/4 to pi.
            double const travel = 2.0 * std::numbers::pi - 2.0 * baseAngle;
            drawer.StretchBltArc(rect, bitmap, frame, start * travel + baseAngle, value * travel + baseAngle, opacity,
                                 op);
        }
        else
            drawer.StretchBlt(rect, bitmap, frame, opacity, op);
        return;
    }
    drawer.StretchBltWithCorners(rect, bitmap, frame, corner, centreFill, edgeFillH, edgeFillV, opacity, op, 1.0);
}

void MTexturedStyle::Painter::PaintRectangle(MControl& control, MDrawer& drawer, MRectT<int> const& rect,
                                             unsigned char stateAlpha)
{
    using MTexturedStylePainting::Scaled;
    // A painter with neither fill nor outline draws images only. If just one of the two is
    // transparent, the rectangle is still painted.
    if (color.A == 0 && rectangleColor.A == 0)
        return;
    MColor fill, outline;
    GetColors(control, fill, outline);
    MColor fill1 = fill;
    fill1.A = Scaled(fill.A, stateAlpha);
    MColor outline1 = outline;
    outline1.A = Scaled(outline.A, stateAlpha);
    // A dark fill gets a lighter partner, a light fill a darker one.
    MColor fill2 = fill1;
    // The brightest channel moves by g and the others keep their ratio to it. With g = 40, (200,
    // 100, 50) becomes (160, 80, 40) and (100, 50, 0) becomes (140, 70, 0). Black has no ratio to
    // keep and becomes a grey of g.
    if (gradient > 0)
    {
        int const g = gradient & 0xFF;
        int const m = std::max({fill.R, fill.G, fill.B});
        int const top = m >= 128 ? std::max(0, m - g) : std::min(255, m + g);
        auto const channel = [m, top](int c)
        {
            return static_cast<std::uint8_t>(m == 0 ? top : c * top / m);
        };
        fill2 = MColor(channel(fill.R), channel(fill.G), channel(fill.B), fill1.A);
    }
    MRectangleDrawParams params;
    // The border shrinks the rectangle on both sides, the offset moves it as a whole: from 0 to
    // 99, border 3 and offset 2 give 5 to 98.
    params.Rect = MRectT<int>(rect.x1 + rectangleBorderX + rectangleOfsX, rect.y1 + rectangleBorderY + rectangleOfsY,
                              rect.x2 - rectangleBorderX + rectangleOfsX, rect.y2 - rectangleBorderY + rectangleOfsY);
    if (op == MColorOp::Copy && images.GetCount() > 0)
    {
        // Copied over images only where opaque, so they show through.
        params.FillOp = fill1.A == 255 ? MColorOp::Copy : MColorOp::AlphaBlend;
        params.BorderOp = outline1.A == 255 ? MColorOp::Copy : MColorOp::AlphaBlend;
    }
    else
        params.FillOp = params.BorderOp = op;
    params.BorderWidth = lineWidth;
    params.CornerSize = cornerSize;
    params.BorderColor = outline1;
    params.FillColor = fill1;
    params.FillColor2 = fill2;
    params.GradientType = gradientType;
    params.CornerType = cornerType;
    drawer.PaintRectangle(params);
}

// Gives the colours before the state's opacity is applied. The stored ones already contain the
// main colours from Initialize, so only the control's own colour is added, on copies, and the
// painter stays unchanged for other controls.
void MTexturedStyle::Painter::GetColors(MControl& control, MColor& fill, MColor& outline)
{
    using MTexturedStylePainting::ControlColorAlpha;
    fill = color;
    outline = rectangleColor;
    MColor const z = control.GetColorizeValue();
    if (z.A == 0)
        return;
    char const withSaturation = static_cast<char>(colorization.colorizeWithSaturationControl);
    char const withBrightness = static_cast<char>(colorization.colorizeWithBrightness);
    if (colorization.changeColorByColorize > 0)
        fill.Colorize(MColor(z.R, z.G, z.B, ControlColorAlpha(z, colorization.changeColorByColorize)), withSaturation,
                      withBrightness, colorization.colorizationAlgorithm);
    if (colorization.changeRectColorByColorize > 0)
        outline.Colorize(MColor(z.R, z.G, z.B, ControlColorAlpha(z, colorization.changeRectColorByColorize)),
                         withSaturation, withBrightness, colorization.colorizationAlgorithm);
}

// Returns true only when the flag was copied from the parent. That copy is as current as the
// parent's flag at this moment, so the parent has to be set up first; without a parent the flag is
// cleared.
bool MTexturedStyle::Painter::SetupInversion(MControl& control)
{
    using Flag = MControl::ControlFlag;
    switch (inversion)
    {
    case MControlInversionAlgorithm::NotInverted:
        control.Set(Flag::Inverted, false);
        return false;
    case MControlInversionAlgorithm::Inverted:
        control.Set(Flag::Inverted, true);
        return false;
    case MControlInversionAlgorithm::ByTheParent:
        control.Set(Flag::Inverted, control.Parent != nullptr && control.Parent->Has(Flag::Inverted));
        return true;
    default:
        break;
    }
    // Otherwise the fill colour decides, including the control's tint; images and the fill's alpha
    // play no part.
    MColor fill, outline;
    GetColors(control, fill, outline);
    // Without a style the base style's defaults of the two metrics.
    int limit = 128, physical = 255;
    if (MStyle* const style = control.GetWindowStyle())
    {
        limit = style->GetMetrics(MStyleMetrics::AutoColorInvertLimit);
        physical = style->GetMetrics(MStyleMetrics::AutoColorInvertPhysical);
    }
    // The weighted level favours green: pure blue gives 29 and stays below 128, whereas the
    // largest channel would give 255. The weights add up to 65535, so white reaches 254, not 255.
    int const level =
        physical != 0 ? (fill.R * 19595 + fill.G * 38469 + fill.B * 7471) >> 16 : std::max({fill.R, fill.G, fill.B});
    control.Set(Flag::Inverted, level >= limit);
    return false;
}

// --- Control painters ------------------------------------------------------------

MTexturedStyle::Painter& MTexturedStyle::ControlPainter::ChoosePainter(MControlState::Set state)
{
    // Looks for the nearest defined painter: a pressed control without a clicked painter goes on
    // to the focused, highlighted and normal ones. A disabled control skips all of these and uses
    // either its own painter or the normal one.
    bool const highlighted = (state & MControlState::Highlighted) != 0;
    auto const defined = [this](int i)
    {
        return painters[i].isDefined != 0;
    };
    if ((state & MControlState::Enabled) == 0)
        return painters[defined(Disabled) ? Disabled : Normal];
    if ((state & MControlState::Pressed) != 0)
    {
        if (highlighted && defined(ClickedHighlighted))
            return painters[ClickedHighlighted];
        if (defined(Clicked))
            return painters[Clicked];
    }
    if ((state & MControlState::Focused) != 0)
    {
        if (highlighted && defined(FocusedHighlighted))
            return painters[FocusedHighlighted];
        if (defined(Focused))
            return painters[Focused];
    }
    if (highlighted && defined(Highlighted))
        return painters[Highlighted];
    return painters[Normal];
}

unsigned char MTexturedStyle::ControlPainter::ChooseAlpha(MControlState::Set state) const
{
    // Unlike ChoosePainter this does not fall back to other states. A style can thus dim a
    // disabled control by its alpha alone, while the normal painter draws it.
    bool const highlighted = (state & MControlState::Highlighted) != 0;
    if ((state & MControlState::Enabled) == 0)
        return alphas[Disabled];
    if ((state & MControlState::Pressed) != 0)
        return alphas[highlighted ? ClickedHighlighted : Clicked];
    if ((state & MControlState::Focused) != 0)
        return alphas[highlighted ? FocusedHighlighted : Focused];
    return alphas[highlighted ? Highlighted : Normal];
}

void MTexturedStyle::ControlPainter::Paint(MControl& control, MDrawer& drawer, MRectT<int> rect,
                                           MControlState::Set state, char stretch)
{
    ChoosePainter(state).Paint(control, drawer, rect, ChooseAlpha(state), stretch);
}
