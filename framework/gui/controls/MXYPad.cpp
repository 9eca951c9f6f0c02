/*
 * Edits two values as one point in a field, using the base control's value for X and its second
 * value, MaxValue, for Y. GetPointRatio turns the two value ratios into a position with y
 * downwards, and painting and the corner weights both start from it. Event turns input into value
 * changes: a left press records the anchor, the axis locks and the starting ratios, which Drag and
 * the Escape key then depend on. PadFlags holds this drag state together with the choices of what
 * is painted. Pixel conversions go through GetFieldRect, so an override moves painting and hit
 * testing together.
 */
#include "controls/MXYPad.h"

#include <algorithm>
#include <cmath>

#include "controls/MValueDrag.h"
#include "core/MControlType.h"
#include "core/MWindows.h"
#include "drawer/MDrawer.h"
#include "events/MSystemEventParams.h"
#include "fonts/MFont.h"
#include "geometry/MLineParams.h"
#include "core/MStyle.h"
#include "core/MStyleEnums.h"
#include "text/MStringFormatter.h"
#include "values/MValue.h"
#include "windowsystem/MWindowSystem.h"
#include "xml/MXmlItem.h"

namespace
{
using Ev = MSystemEventParams;

double UnitClamp(double v)
{
    return v < 0.0 ? 0.0 : (v > 1.0 ? 1.0 : v);
}

// (A + 1) * factor >> shift: the alpha of a colour scaled by a factor.
MColor WithScaledAlpha(MColor color, int factor, int shift)
{
    // The + 1 lets full alpha scale exactly: 255 with factor 50 and shift 8 gives 50. The factor
    // must stay below 1 << shift, since an equal one would turn 255 into 256, which wraps to 0.
    color.A = static_cast<std::uint8_t>(((color.A + 1) * factor) >> shift);
    return color;
}

// Brings a point of ratio space into the disc inscribed in the unit square.
void IntoDisc(double& x, double& y)
{
    // Works in coordinates from -1 to 1 around the centre, where the disc has radius 1. A point
    // outside is pulled straight towards the centre onto the rim: (1, 1) has length 1.414 and
    // becomes about (0.854, 0.854). A point inside keeps its place.
    double gx = 2.0 * x - 1.0;
    double gy = 2.0 * y - 1.0;
    double const squared = gx * gx + gy * gy;
    if (squared > 1.0)
    {
        double const length = std::sqrt(squared);
        gx /= length;
        gy /= length;
    }
    x = gx / 2.0 + 0.5;
    y = gy / 2.0 + 0.5;
}

} // namespace

MXYPad::MXYPad(MControl& parent, MStringT<60> const& id, MStringT<60> xName, MValue* x, MStringT<60> yName, MValue* y,
               char ownsX, char ownsY, int cornerCount)
    : MControlValue(parent, id, x, ownsX), XName(xName), YName(yName)
{
    // The two values are two coordinates, never the ends of an interval to
    // be put back in order.
    SetOption(Option::KeepOrder, true);
    // The base constructor may have left a second value of its own, which must be deleted before
    // the slot is reused for Y.
    if (MaxValue != nullptr && OwnsMaxValue)
        delete MaxValue;
    MaxValue = y;
    // Actualise runs with Y marked as not owned; the caller's ownership choice is recorded only
    // afterwards.
    OwnsMaxValue = 0;
    Actualise();
    OwnsMaxValue = ownsY;
    ControlType = MControlType::Display;
    Set(ControlFlag::KeepRatioX, true);
    Set(ControlFlag::KeepRatioY, true);
    Set(ControlFlag::AllowUpperCase, false);
    DragAnchor = {0, 0};
    // A count of 0 equals the initial count, so SetCornerCount returns at once and the circle flag
    // stays clear.
    SetCornerCount(cornerCount);
}

MXYPad::~MXYPad() = default;

void MXYPad::SetCornerCount(int count)
{
    if (count < 0)
        count = 0;
    // An unchanged count returns early, which keeps colours that were set by hand.
    if (count == GetCornerCount())
        return;
    SetPadFlag(PadFlag::Circle, count != 4);
    // Corners that remain keep their contents, while the colours are rebuilt for every corner,
    // because the hue step depends on the count. Four corners get hues 0, 0.25, 0.5 and 0.75.
    CornerContents.resize(std::size_t(count));
    CornerColors.assign(std::size_t(count), MColor());
    for (int i = 0; i < count; ++i)
    {
        MColor c(0, 0, 0, 255);
        c.SetHSV(float(i) / float(count), 0.5f, 0.5f);
        c.A = 255;
        CornerColors[std::size_t(i)] = c;
    }
}

void MXYPad::ConfigureCircularPad(int count)
{
    SetCornerCount(count);
    // 0x1B8 covers ValueText, ValueNames, AxisLabels, CornerContents and AxesWithArrows; 0x80 then
    // sets CornerContents again. YUpwards, the circle flag just chosen by SetCornerCount and the
    // drag bits survive: 0x738 becomes 0x680.
    PadFlags = static_cast<std::uint16_t>((PadFlags & ~0x1B8u) | 0x80u);
}

MRectT<int> MXYPad::GetFieldRect()
{
    return ClientRect;
}

int MXYPad::ScaleX(int x)
{
    MStyle* const style = GetWindowStyle();
    return style != nullptr ? style->ConvertStandardX(x) : x;
}

MStringT<60> MXYPad::GetValueName(char second)
{
    return second ? YName : XName;
}

MVector2DT<double> MXYPad::GetPointRatio() const
{
    // A missing value counts as ratio 0. Only the returned position is flipped and pulled into the
    // disc; the values themselves stay as they are, so a Y ratio of 0.25 with YUpwards simply
    // gives 0.75.
    double x = Value != nullptr ? Value->GetRatio() : 0.0;
    double y = MaxValue != nullptr ? MaxValue->GetRatio() : 0.0;
    if (HasPadFlag(PadFlag::YUpwards))
        y = 1.0 - y;
    if (HasPadFlag(PadFlag::Circle))
        IntoDisc(x, y);
    return {x, y};
}

MVector2DT<double> MXYPad::GetPointPos()
{
    if (Value == nullptr || MaxValue == nullptr)
        return {-1.0, -1.0};
    MRectT<int> const f = GetFieldRect();
    MVector2DT<double> const r = GetPointRatio();
    // Truncates the offset before adding the field's origin, exactly as PaintXYPad does, so both
    // give the same pixel. With x1 = 10, width 200 and ratio 0.25 the result is 60.
    return {double(f.x1 + int(double(f.GetWidth()) * r.x)), double(f.y1 + int(double(f.GetHeight()) * r.y))};
}

void MXYPad::DeInitializeStyle()
{
    MControlValue::DeInitializeStyle();
    // The mask was drawn with the old style's font. Once it is empty, PaintXYPad builds it again
    // when it next paints the label.
    YLabelMask.Clear();
}

void MXYPad::Paint(MDrawer& drawer)
{
    PaintXYPad(drawer, drawer.GetColor(MStdColor::Shape), 1, 1);
}

void MXYPad::PaintSubAxes(MDrawer& drawer, MColor color, MRectT<int> const& field)
{
    MColor const c = WithScaledAlpha(color, 5, 5);
    int const w = field.GetWidth();
    int const h = field.GetHeight();
    for (int k = 0; k <= 4; ++k)
    {
        // Multiplying before dividing keeps the rounding error from adding up: width 201 gives
        // offsets 0, 50, 100, 150 and 201. Rows are counted upwards from the bottom edge.
        int const x = field.x1 + k * w / 4;
        drawer.FillRectangle(MRectT<int>(x, field.y1, x, field.y2), c, MColorOp::AlphaBlend);
        int const y = field.y2 - k * h / 4;
        drawer.FillRectangle(MRectT<int>(field.x1, y, field.x2, y), c, MColorOp::AlphaBlend);
    }
}

MVector2DT<int> MXYPad::PaintXYPad(MDrawer& drawer, MColor color, char cornerColors, char point)
{
    int const n = GetCornerCount();
    // The upper limit protects the two fixed arrays below, which hold MaxCorners entries. The null
    // test also covers the value texts read further down.
    if (Value == nullptr || MaxValue == nullptr || n < 3 || n > MaxCorners)
        return {0, 0};
    constexpr MColorOp::Enum Blend = MColorOp::AlphaBlend;
    MRectT<int> const f = GetFieldRect();
    int const w = f.GetWidth();
    int const h = f.GetHeight();
    MStyle* const style = GetWindowStyle();
    MFont& font = style != nullptr ? style->GetFont(MStdFont::ControlFont, this, GetControlState())
                                   : drawer.GetFont(MStdFont::ControlFont);
    MVector2DT<double> const r = GetPointRatio();
    MVector2DT<int> const p(f.x1 + int(double(w) * r.x), f.y1 + int(double(h) * r.y));
    double weights[MaxCorners];
    MVector2DT<double> corners[MaxCorners];
    GetCornerWeights(n, r, weights, corners);
    // Scales the weights so that the strongest corner gets a line of full strength: 0.2, 0.4, 0.1,
    // 0.3 become 0.5, 1, 0.25, 0.75. Weights that are all close to zero are left alone, which
    // avoids dividing by zero.
    double const largest = *std::max_element(weights, weights + n);
    if (largest > 1e-10)
        for (int i = 0; i < n; ++i)
            weights[i] /= largest;

    if (HasPadFlag(PadFlag::Circle))
    {
        // In circle mode the axes, the grid and the axis labels are skipped, and with four corners
        // no ring is drawn either.
        if (n != 4)
            drawer.Circle({(f.x1 + f.x2) / 2, (f.y1 + f.y2) / 2}, std::min(w, h) / 2, WithScaledAlpha(color, 50, 8),
                          Blend);
    }
    else
    {
        if (HasPadFlag(PadFlag::AxesWithArrows))
        {
            drawer.FillRectangle(MRectT<int>(f.x1, f.y1, f.x1, f.y2), color, Blend);
            drawer.FillRectangle(MRectT<int>(f.x1, f.y2, f.x2, f.y2), color, Blend);
            int const t = ScaleX(2);
            MLineParams const line{color, 1, Blend};
            // Two short strokes form each arrow head: one at the top of the vertical axis, one at
            // the right end of the horizontal axis.
            drawer.Line({f.x1 - t, f.y1 + t}, {f.x1, f.y1}, line);
            drawer.Line({f.x1 + t, f.y1 + t}, {f.x1, f.y1}, line);
            drawer.Line({f.x2 - t, f.y2 - t}, {f.x2, f.y2}, line);
            drawer.Line({f.x2 - t, f.y2 + t}, {f.x2, f.y2}, line);
        }
        PaintSubAxes(drawer, color, f);
        if (HasPadFlag(PadFlag::AxisLabels))
        {
            MRectT<int> const inner(f.x1 + 2, f.y1 + 2, f.x2 - 2, f.y2 - 2);
            if (!XName.IsEmpty())
                drawer.AlignedTextOut(font, inner, XName, MSet<char>(0x16), color, Blend);
            if (!YName.IsEmpty())
            {
                // The rotated label is cached and not compared with the name, so code that changes
                // YName must also clear YLabelMask for the new name to appear.
                if (YLabelMask.Width <= 0 || YLabelMask.Height <= 0)
                    font.GetVerticalTextAlphaMask(YName, YLabelMask, 1);
                if (YLabelMask.Width > 0 && YLabelMask.Height > 0)
                    drawer.AlignedBlt<MAlphaMask, MColor>(
                        inner, YLabelMask, MRectT<int>(0, 0, YLabelMask.Width - 1, YLabelMask.Height - 1),
                        MSet<unsigned char>(9), color, Blend, MVector2DT<int>(-1, -1));
            }
        }
    }

    for (int i = 0; i < n; ++i)
    {
        // The loop count comes from CornerContents, so CornerColors must hold at least as many
        // entries.
        MColor const own = CornerColors[std::size_t(i)];
        // A corner colour with alpha 0 counts as not set, and the pad's colour is used instead.
        MColor const c = cornerColors && own.A != 0 ? own : color;
        MVector2DT<int> const at(int(std::lround(corners[i].x * w + f.x1)), int(std::lround(corners[i].y * h + f.y1)));
        if (n != 4)
            drawer.FillCircle(at, ScaleX(6), c, Blend);
        if (weights[i] >= 1e-5)
        {
            // The weight scales the line's alpha: alpha 200 with weight 0.5 gives 100. Clamping
            // comes before the conversion to a byte, and a result of 0 draws no line.
            float const scaled = std::min(255.0f, std::max(0.0f, float(c.A) * float(weights[i])));
            int const a = int(scaled);
            if (a != 0)
            {
                MColor line = c;
                line.A = static_cast<std::uint8_t>(a);
                drawer.Line(at, p, MLineParams{line, 1, Blend});
            }
        }
    }

    if (n == 4 && HasPadFlag(PadFlag::CornerContents))
        for (int i = 0; i < 4; ++i)
        {
            int cw = 0;
            int ch = 0;
            MContent const& content = CornerContents[std::size_t(i)];
            content.GetSize(drawer, cw, ch);
            // Contents are laid out in the order top left, top right, bottom left, bottom right.
            // The + 1 accounts for inclusive edges: with x2 = 199 and width 20 the content covers
            // 180 .. 199.
            int const left = i % 2 == 0 ? f.x1 : f.x2 - cw + 1;
            int const top = i < 2 ? f.y1 : f.y2 - ch + 1;
            content.Paint(drawer, MRectT<int>(left, top, left + cw - 1, top + ch - 1), nullptr, 255);
        }

    // Drawn after the corner lines, so the dot covers the ends that meet at the point.
    if (point)
        drawer.FillCircle(p, ScaleX(4), color, Blend);

    if (HasPadFlag(PadFlag::ValueText))
    {
        MStringT<60> const text =
            HasPadFlag(PadFlag::ValueNames)
                ? MStringT<60>(MStringFormatter(MStringT<60>("{0} = {1}\n{2} = {3}"))
                                   .arg(XName)
                                   .arg(Value->GetText())
                                   .arg(YName)
                                   .arg(MaxValue->GetText()))
                : MStringT<60>(
                      MStringFormatter(MStringT<60>("{0}\n{1}")).arg(Value->GetText()).arg(MaxValue->GetText()));
        int const th = font.GetTextSize(text).y;
        int const mid = (f.y1 + f.y2) / 2;
        int const dot = ScaleX(4);
        MColor const c = WithScaledAlpha(color, 150, 8);
        // The text goes in the half that the point is not in. In a field of 0 .. 199 with dot 4
        // and text height 30, a point in the upper half puts the text's top at min(115, 162) =
        // 115. In a low field the other bound wins, so the text keeps one and a quarter times its
        // height.
        if (p.y < mid)
            drawer.AlignedTextOut(font, MRectT<int>(f.x1, std::min(mid + 4 * dot, f.y2 - 5 * th / 4), f.x2, f.y2), text,
                                  MSet<char>(1), c, Blend);
        else
            drawer.AlignedTextOut(font, MRectT<int>(f.x1, f.y1, f.x2, std::max(mid - 4 * dot, f.y1 + 5 * th / 4)), text,
                                  MSet<char>(5), c, Blend);
    }
    return p;
}

bool MXYPad::TargetsY(MVector2DT<int> point)
{
    MRectT<int> const f = GetFieldRect();
    // Compares the distance from the top edge with the distance from the right edge. In a field of
    // 0 .. 199, (50, 50) gives 50 < 149 and picks Y, while (150, 150) gives 150 against 49 and
    // picks X. A tie picks X.
    return point.y - f.y1 < f.x2 - point.x;
}

void MXYPad::Drag(MSystemEventParams const& event, MVector2DT<int> point)
{
    MRectT<int> const f = GetFieldRect();
    // Measures from the anchor of the last step, not from the press. Both values must exist, which
    // Event checks before calling.
    double dx = point.x - DragAnchor.x;
    double dy = point.y - DragAnchor.y;
    // The floor of 200 keeps small fields from being too sensitive: in a field 100 pixels wide,
    // 100 pixels of movement change the ratio by 0.5.
    double const w = std::max(f.GetWidth(), 200);
    double const h = std::max(f.GetHeight(), 200);
    if ((event.flags & Ev::FlagCommand) != 0 || Has(ControlFlag::RightPressed))
    {
        dx *= 0.2;
        dy *= 0.2;
    }
    double x = Value->GetRatio();
    double y = MaxValue->GetRatio();
    if (!HasPadFlag(PadFlag::XLocked))
        x += dx / w;
    // Screen y grows downwards, so with YUpwards the sign is turned round and an upward drag
    // raises the value.
    if (!HasPadFlag(PadFlag::YLocked))
        y += HasPadFlag(PadFlag::YUpwards) ? -dy / h : dy / h;
    // The disc is symmetric about the centre, so either direction of y
    // brings the same pair into it.
    if (HasPadFlag(PadFlag::Circle))
        IntoDisc(x, y);
    AfterValueOperation(Value->SetRatio(UnitClamp(x)));
    AfterValueOperation(MaxValue->SetRatio(UnitClamp(y)));
    if (point != DragAnchor)
        DragAnchor = SetCursorPos(DragAnchor, point, 0);
}

void MXYPad::RightRelease(MSystemEventParams const& event, bool targetY)
{
    SetPadFlag(PadFlag::Dragging, false);
    bool const command = (event.flags & Ev::FlagCommand) != 0;
    // True when exactly one of the two holds: with RightClickDefault on, a plain click resets and
    // a Command click does not; with it off, the reverse.
    if (MWindows::RightClickDefault != command)
    {
        if ((event.flags & Ev::FlagOption) != 0)
            (targetY ? MaxValue : Value)->SetDefault();
        else
        {
            Value->SetDefault();
            MaxValue->SetDefault();
        }
    }
    // Runs even when nothing was reset, so each right release reports a change.
    ExecuteOnChangeImmediately();
    Actualise();
}

int MXYPad::Event(MSystemEventParams const& event)
{
    // Without both values the pad behaves as the base control; the code below uses both pointers
    // unchecked.
    if (Value == nullptr || MaxValue == nullptr)
        return MControlValue::Event(event);
    MVector2DT<int> const point(event.pos.x - WindowPosition.x, event.pos.y - WindowPosition.y);
    bool const targetY = TargetsY(point);
    MValue* const target = targetY ? MaxValue : Value;
    bool const command = (event.flags & Ev::FlagCommand) != 0;
    bool const option = (event.flags & Ev::FlagOption) != 0;
    bool const shift = (event.flags & Ev::FlagShift) != 0;
    bool const dragging = HasPadFlag(PadFlag::Dragging);
    switch (event.type)
    {
    case Ev::LeftPress:
        SetPadFlag(PadFlag::Dragging, false);
        // A Shift press with text editing starts no drag. The release then finds Dragging clear
        // and opens the text editor instead.
        if (TextEditing && shift)
            return 1;
        SetPadFlag(PadFlag::Dragging, true);
        DragAnchor = point;
        PressRatioX = Value->GetRatio();
        PressRatioY = MaxValue->GetRatio();
        // Option locks the axis that was not aimed at: a press in the upper left half targets Y
        // and so locks X. The locks are chosen at the press and hold for the whole drag, even if
        // Option is let go.
        SetPadFlag(PadFlag::XLocked, option && targetY);
        SetPadFlag(PadFlag::YLocked, option && !targetY);
        return 1;
    case Ev::LeftRelease:
        // A release whose press did not belong to this control is consumed without effect.
        if (!Has(ControlFlag::LeftPressed))
            return 1;
        // The pointer goes where the release is (SetCursorPos leaves it in
        // tablet mode and without a system window).
        SetCursorPos(point, point, 0);
        if (dragging)
            SetPadFlag(PadFlag::Dragging, false);
        else if (TextEditing && shift)
            ShowEditText(targetY ? 1 : 0);
        return 1;
    case Ev::RightRelease:
        RightRelease(event, targetY);
        return 1;
    case Ev::LeftDoubleClick:
        SetPadFlag(PadFlag::Dragging, false);
        if (!TextEditing)
            break;
        ShowEditText(targetY ? 1 : 0);
        return 1;
    case Ev::MouseMove:
        if (!dragging)
            break;
        Drag(event, point);
        return 1;
    case Ev::Wheel:
        // A wheel step that ProcessValueWheel does not take goes on to the base control.
        if (!ProcessValueWheel(target, event.wheel, command || option || shift))
            break;
        return 1;
    case Ev::KeyDown:
        switch (event.key)
        {
        case Ev::KeyHome:
        // Home and End act on the value under the pointer, whereas the arrow keys have a fixed
        // value for each direction.
        case Ev::KeyEnd:
            ProcessValueKey(target, event.key, command);
            return 1;
        case Ev::KeyArrowLeft:
        case Ev::KeyArrowRight:
            ProcessValueKey(Value, event.key, command);
            return 1;
        case Ev::KeyArrowUp:
        case Ev::KeyArrowDown:
            ProcessValueKey(MaxValue, event.key, command);
            return 1;
        case Ev::KeyBackspace:
        case Ev::KeyEscape:
            // Outside a drag these keys go to the base control. During one, the ratios from the
            // press come back, but Dragging stays set, so further moves continue from the restored
            // point.
            if (!dragging)
                break;
            AfterValueOperation(Value->SetRatio(PressRatioX));
            AfterValueOperation(MaxValue->SetRatio(PressRatioY));
            return 1;
        default:
            break;
        }
        break;
    case Ev::KeyUp:
        if (MValueDrag::TakesKeyUp(event.key, dragging))
            return 1;
        break;
    case Ev::FocusLost:
        // Ends the drag but still breaks, since the base control must see the loss of focus too.
        SetPadFlag(PadFlag::Dragging, false);
        break;
    case Ev::RightPress:
    // Consumed here, because the reset happens on the release.
    case Ev::RightDoubleClick:
        return 1;
    default:
        break;
    }
    return MControlValue::Event(event);
}

int MXYPad::GetCursor(MVector2DT<int>, MCursor**)
{
    bool const shown = Window != nullptr && Window->Has(ControlFlag::HasSystemWindow);
    if (TextEditing && shown && (GetButtons() & Ev::FlagShift) != 0)
        return MStdCursor::Link;
    // Reached also when Shift is held but text editing is off or the window is not a system
    // window.
    return HasPadFlag(PadFlag::Dragging) ? MStdCursor::Hollow : MStdCursor::Move;
}

// The sentence that the entries acting on one value end with (texts stay
// literals: a help entry keeps the pointer).
#define MXYPAD_HALF                                                                                                    \
    "If the mouse cursor is in the lower/right half of the XY pad, only X value will be edited. If it is in the "      \
    "upper/left half, only Y value will be edited."

void MXYPad::GetHelpInfo(MXmlItem& item)
{
    MControlValue::GetHelpInfo(item);
    SetHelpDescription(item, "XY pad lets you edit 2 values at once using the 2 dimensions of the screen.");
    AddHelpEntry(item, "<control>Click and drag using the left mouse button</control> to change the values.");
    AddHelpEntry(item, "<control>Hold Alt and click and drag using the left mouse button</control> to change only one "
                       "of the values. " MXYPAD_HALF);
    AddHelpEntry(item, "<control>Hold Ctrl and click and drag using the left mouse button</control>, or use "
                       "<control>arrow keys</control> or <control>mouse wheel</control> to modify the values more "
                       "precisely.");
    AddHelpEntry(item, "<control>Click using the right mouse button</control> the select the default values.");
    AddHelpEntry(item, "<control>Hold Alt and click using the right mouse button</control> the select the default "
                       "value for one of the coordinates. " MXYPAD_HALF);
    AddHelpEntry(item, "<control>Home key</control> sets the minimal possible value, conversely <control>end "
                       "key</control> sets the maximal one. " MXYPAD_HALF);
    AddHelpEntry(item, "<control>Esc or Backspace keys</control> restore the original value when either one is "
                       "pressed during dragging.");
    // Listed only with text editing on, because Event opens the text editor only then.
    if (TextEditing)
        AddHelpEntry(item, "<control>Shift + left mouse button</control> or <control>double-click using left mouse "
                           "button</control> lets you edit the values as text. You can use the virtual keyboard or "
                           "type on your computer keyboard. " MXYPAD_HALF);
}

#undef MXYPAD_HALF
