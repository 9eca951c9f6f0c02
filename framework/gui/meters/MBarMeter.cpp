/*
 * Draws a scale from Minimum to Maximum as a solid or segmented bar and lays coloured value ranges
 * over it. Paint fills the whole scale faintly, lets the enabled ranges copy their numbers from
 * their storages, then has them split themselves at their thresholds and hand the pieces to
 * PaintLines. PaintLines is where values become pixels, so clipping, segment pitch and the last
 * alpha step are settled there for background and ranges alike.
 */
#include "meters/MBarMeter.h"

#include <algorithm>
#include <cmath>

#include "content/MContent.h"
#include "controls/MButton.h"
#include "core/MControlType.h"
#include "drawer/MDrawer.h"
#include "geometry/MOrientation.h"
#include "layouts/MLayoutSide.h"
#include "core/MStyle.h"

MBarMeter::MBarMeter(MControl& parent, MStringT<60> const& name, char withText, char textBeside,
                     MStdFont::Enum textFont, int textWidth, int textHeight)
    : MControl(parent, name)
{
    ControlType = MControlType::NoBackground;
    Set(ControlFlag::TabStop, false);
    // Text stays null in this case, so users of the meter must test it before touching the button.
    if (withText == 0)
        return;
    Text =
        new MButton(*this, MStringT<60>("text"), MContent(MStringT<60>(" "), MSet<char>(MContent::SingleLineCentred)));
    Text->SetShowBackground(0);
    Text->SetFont(textFont);
    Text->LayoutRatio = MVector2DT<int>(0, 0);
    Text->OnClick.Add(this, &MBarMeter::OnTextButtonClick);
    MLayoutSide* side = nullptr;
    if (textBeside != 0)
    {
        Text->MinimalClientSize.x = textWidth;
        side = new MLayoutSide(*this, MSide::Right);
    }
    else
    {
        Text->MinimalClientSize.y = textHeight;
        side = new MLayoutSide(*this, MSide::Bottom);
    }
    side->Add(*Text);
}

MBarMeter::~MBarMeter() = default;

void MBarMeter::OnTextButtonClick(MOnClickParams&)
{
    // Listeners receive the meter as the control, not its inner button.
    MOnNotifyParams params(nullptr, this);
    OnTextClick.ExecuteImmediately(params);
}

void MBarMeter::GetMinimalClientAreaSize(int& width, int& height)
{
    width = 10;
    height = 10;
}

int MBarMeter::DetectResizability()
{
    return 3;
}

void MBarMeter::RangeBase::PreparePaint()
{
    Start = StartStorage.GetValue();
    Value = ValueStorage.GetValue();
}

MColor MBarMeter::RangeBase::RangeColor(MBarMeter& meter, MDrawer& drawer, int index, MColor override)
{
    MColor colour;
    // Only the shape index asks the window's style; without a style it uses the drawer's colour
    // like the other indices.
    MStyle* const style = index == MStdColor::Shape ? meter.GetWindowStyle() : nullptr;
    if (style != nullptr)
        colour = style->GetBarMeterColor(meter);
    else
        colour = drawer.GetColor(MStdColor::Enum(index));
    if (override.A == 0)
        return colour;
    MColor result = override;
    // Adding 1 makes an opaque override neutral: alpha 200 stays 200 with override alpha 255 and
    // becomes 200 * 128 / 256 = 100 with 127.
    result.A = static_cast<std::uint8_t>((colour.A * (override.A + 1)) >> 8);
    return result;
}

MBarMeter::Range2Colors::Range2Colors()
    : ColorIndex1(MStdColor::Shape), ColorIndex2(MStdColor::Red), OverrideColor1(255, 255, 255, 0),
      OverrideColor2(255, 255, 255, 0), Threshold(0.5)
{
}

void MBarMeter::Range2Colors::PaintMeter(MBarMeter& meter, MDrawer& drawer)
{
    // With Start 0.2, Value 0.8 and Threshold 0.5 this draws 0.2 to 0.5, and the second call 0.5
    // to 0.8. If Start lies above the threshold the bounds arrive reversed and PaintLines drops
    // the call.
    meter.PaintLines(drawer, Start, std::min(Threshold, Value), RangeColor(meter, drawer, ColorIndex1, OverrideColor1));
    if (Value > Threshold)
        meter.PaintLines(drawer, std::max(Start, Threshold), Value,
                         RangeColor(meter, drawer, ColorIndex2, OverrideColor2));
}

void MBarMeter::Range3Colors::PaintMeter(MBarMeter& meter, MDrawer& drawer)
{
    meter.PaintLines(drawer, Start, std::min(Threshold1, Value),
                     RangeColor(meter, drawer, ColorIndex[0], OverrideColor[0]));
    // Expects Threshold1 not to exceed Threshold2; otherwise the first and third pieces could
    // overlap.
    if (Value > Threshold1)
        meter.PaintLines(drawer, std::max(Start, Threshold1), std::min(Value, Threshold2),
                         RangeColor(meter, drawer, ColorIndex[1], OverrideColor[1]));
    if (Value > Threshold2)
        meter.PaintLines(drawer, std::max(Start, Threshold2), Value,
                         RangeColor(meter, drawer, ColorIndex[2], OverrideColor[2]));
}

void MBarMeter::Paint(MDrawer& drawer)
{
    MColor c = drawer.GetColor(MStdColor::Shape);
    MStyle* const style = GetWindowStyle();
    // A metric of 1 or more scales the alpha in 256ths; without one it falls to about an eighth,
    // so 255 becomes 32. PaintLines may scale it once more.
    int const m = style != nullptr ? style->GetMetrics(MStyleMetrics::BarMeterBackgroundAlpha) : 0;
    if (m >= 1)
        c.A = static_cast<std::uint8_t>(((m & 255) * (c.A + 1)) >> 8);
    else
        c.A = static_cast<std::uint8_t>(((c.A + 1) >> 3) & 63);
    PaintLines(drawer, Minimum, Maximum, c);
    for (RangeBase* range : Ranges)
        if (range->Enabled != 0)
            range->PreparePaint();
    for (RangeBase* range : Ranges)
        if (range->Enabled != 0)
            range->PaintMeter(*this, drawer);
}

MColor MBarMeter::Shade(MColor colour)
{
    int const c = std::max({int(colour.R), int(colour.G), int(colour.B)});
    if (c == 0)
        return MColor(32, 32, 32, colour.A);
    // Scaling every channel by k / c keeps their ratio: (200, 100, 50) has k = 168 and gives (168,
    // 84, 42), while (64, 32, 0) gives (96, 48, 0).
    int const k = c >= 128 ? c - 32 : std::min(c, 223) + 32;
    return MColor(static_cast<std::uint8_t>(colour.R * k / c), static_cast<std::uint8_t>(colour.G * k / c),
                  static_cast<std::uint8_t>(colour.B * k / c), colour.A);
}

void MBarMeter::PaintLines(MDrawer& drawer, double from, double to, MColor colour)
{
    // The negated comparison also stops a NaN bound, along with reversed and practically empty
    // ranges.
    if (!(from <= to - 1e-6))
        return;
    double const span = Maximum - Minimum;
    // An empty scale has no positions to light.
    if (span == 0.0 || !std::isfinite(span))
        return;
    double f = (from - Minimum) / span, e = (to - Minimum) / span;
    // A range starting exactly at Maximum still passes and, once clamped, lights the last
    // position, so a mark at full scale stays visible.
    if (f - 1e-10 > 1.0 || e <= 1e-10)
        return;
    MRectT<int> const client = ClientRect;
    int const l = client.x1, t = client.y1, r = client.x2, b = client.y2;
    bool const horizontal = Orientation == 1 || (Orientation == 0 && (b - t + 1) < (r - l + 1));
    MStyle* const style = GetWindowStyle();
    int s = LineSize;
    if (s < 1)
    {
        s = style != nullptr ? style->GetMetrics(MStyleMetrics::BarMeterLineSize) : 0;
        if (s < 1)
            s = 0;
    }
    // g is the pitch in pixels from one segment to the next, in both orientations; a pitch of 1
    // means a solid bar.
    int const g = s >= 2 ? std::max(1, drawer.ConvertStandardY(s)) : 1;
    f = std::min(f, 1.0);
    e = std::min(e, 1.0);
    int const m = style != nullptr ? style->GetMetrics(MStyleMetrics::BarMeterAlpha) : 0;
    if (m >= 1)
        colour.A = static_cast<std::uint8_t>(((m & 255) * (colour.A + 1)) >> 8);
    else if (g == 1)
        colour.A = static_cast<std::uint8_t>(((colour.A + 1) * 200) >> 8);
    f = std::max(f, 0.0);
    e = std::max(e, 0.0);
    // Taken after the alpha adjustment, because Shade copies the alpha it is given.
    MColor const shade = Shade(colour);
    constexpr MColorOp::Enum Blend = MColorOp::AlphaBlend;
    if (horizontal)
    {
        // Both ends snap to whole pitches from the left edge, and both end segments are drawn.
        // With l = 0, r = 99 and g = 3, n is 33; the range 0 to 0.5 gives i1 = 16 under default
        // rounding and lights segments 0 to 16, each two pixels wide with a one-pixel gap.
        int const n = (r - l) / g;
        int const i0 = static_cast<int>(std::nearbyint(f * n)), i1 = static_cast<int>(std::nearbyint(e * n));
        int const x0 = l + g * i0, x1 = l + g * i1;
        if (x1 - x0 > 9999)
            return;
        if (g == 1)
            drawer.FillRectangle(MRectT<int>(x0, t, x1, b), colour, Blend);
        else if (i1 < i0)
            return;
        else if (g == 2)
            for (int x = x0; x <= x1; x += 2)
                drawer.FillRectangle(MRectT<int>(x, std::min(t, b), x, std::max(t, b)), colour, Blend);
        else
            for (int k = i0; l + k * g <= x1; ++k)
                drawer.FillRectangleGradient(MRectT<int>(l + k * g, t, l + (k + 1) * g - 2, b), colour, shade,
                                             MOrientation::Enum(1), Blend);
        return;
    }
    int const n = (b - t) / g;
    int const i0 = static_cast<int>(std::nearbyint(f * n)), i1 = static_cast<int>(std::nearbyint(e * n));
    // Vertical bars count from the bottom edge, so the higher value has the smaller y and y1 is
    // the upper end.
    int const y0 = b - g * i0, y1 = b - g * i1;
    if (y0 - y1 > 9999)
        return;
    if (g == 1)
        drawer.FillRectangle(MRectT<int>(l, y1, r, y0), colour, Blend);
    else if (i1 < i0)
        return;
    else if (g == 2)
        for (int y = y1; y <= y0; y += 2)
            drawer.FillRectangle(MRectT<int>(std::min(l, r), y, std::max(l, r), y), colour, Blend);
    else if (g == 4)
        for (int y = y1; y <= y0; y += 4)
        {
            // A pitch of 4 takes three plain rows, colour between two of shade, instead of a
            // gradient; the fourth row is the gap.
            drawer.FillRectangle(MRectT<int>(std::min(l, r), y - 2, std::max(l, r), y - 2), shade, Blend);
            drawer.FillRectangle(MRectT<int>(std::min(l, r), y - 1, std::max(l, r), y - 1), colour, Blend);
            drawer.FillRectangle(MRectT<int>(std::min(l, r), y, std::max(l, r), y), shade, Blend);
        }
    else
        for (int j = i1; j >= i0; --j)
            drawer.FillRectangleGradient(MRectT<int>(l, b - (j + 1) * g + 2, r, b - j * g), colour, shade,
                                         MOrientation::Enum(2), Blend);
}
