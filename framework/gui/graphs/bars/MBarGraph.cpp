/*
 * Draws a row of value bars inside a graph editor and turns pointer events into new bar values.
 * Event keeps one PointerState per contact and passes presses and moves to Move, which falls back
 * to RightButton when no left drag applies. Edits from drags, resets and the menu end in StoreBar,
 * which lets the data base act first, writes the value, raises OnBarChange and asks for a repaint.
 * Painting maps through the editor's view limits, while BarAt and ValueAt use the origin, scale
 * and offset of the graph itself.
 */
#include "graphs/bars/MBarGraph.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "color/MColor.h"
#include "color/MColorOp.h"
#include "core/MControl.h"
#include "core/MModalRun.h"
#include "core/MWindows.h"
#include "drawer/MDrawer.h"
#include "events/MSystemEventParams.h"
#include "fonts/MFont.h"
#include "geometry/MRect.h"
#include "graphs/MGraphEditor.h"
#include "menus/MMenuItem.h"
#include "menus/MMenu.h"
#include "modulators/MOscillator.h"
#include "core/MStyleEnums.h"
#include "text/MStringFormatter.h"

namespace MBarGraphDetail
{
constexpr std::uint8_t Command = MSystemEventParams::FlagCommand;
// Masking with all three flags lets RightButton tell Command held alone from Command held with
// Option or Shift.
constexpr std::uint8_t Modifiers =
    MSystemEventParams::FlagCommand | MSystemEventParams::FlagOption | MSystemEventParams::FlagShift;

// A real pixel position truncated toward zero, kept inside int.
int Truncate(double v)
{
    // The clamp comes before the cast because converting a double outside the range of int is
    // undefined in C++.
    return int(std::trunc(std::clamp(v, -1e9, 1e9)));
}
} // namespace MBarGraphDetail

void MStepSequencerGraphBase::BeforeBarChange(int bar)
{
    // Without a generator, or with a negative selectedType, an edit changes the step's value and
    // leaves its type alone.
    if (oscillator == nullptr || selectedType < 0)
        return;
    // The type is stored before its event runs, so a handler that reads stepTypes[bar] finds the
    // new one.
    oscillator->settingsNormal.stepTypes[bar] = selectedType;
    MOnItemParams<int> params(nullptr, nullptr, 0, bar);
    oscillator->parameterEvents.stepTypes.ExecuteImmediately(params);
}

template <class Base>
MBarGraph<Base>::~MBarGraph() = default;

template <class Base>
bool MBarGraph<Base>::IsOctave(int bar)
{
    unsigned const harmonic = unsigned(bar) + 1u;
    // Clearing the lowest set bit leaves zero just for a power of two. Bar 3 is harmonic 4, and 4
    // & 3 = 0, so it is an octave; bar 5 is harmonic 6, and 6 & 5 = 4, so it is not.
    return bar < 2 || (harmonic & (harmonic - 1u)) == 0;
}

template <class Base>
MStringT<60> MBarGraph<Base>::LabelText(int bar)
{
    if (bar == 0)
        return MStringT<60>("Fundamental");
    if (!IsOctave(bar))
        return MStringT<60>();
    int octave = 0;
    // Counts the halvings down to 1: bar 7 is harmonic 8, which passes through 4, 2 and 1, so
    // octave becomes 3.
    for (unsigned h = unsigned(bar) + 1u; h > 1u; h >>= 1u)
        ++octave;
    return MStringFormatter("{0+} oct").arg(octave);
}

template <class Base>
void MBarGraph<Base>::Paint(MGraphEditor& editor, MDrawer& drawer)
{
    PaintBars(editor, drawer);
}

template <class Base>
void MBarGraph<Base>::PaintBars(MGraphEditor& editor, MDrawer& drawer)
{
    using MBarGraphDetail::Truncate;
    int const n = BarCount();
    if (n < 1)
        return;
    MRectT<int> const field = editor.field;
    double const x0 = editor.viewMinX, x1 = editor.viewMaxX, y0 = editor.viewMinY, y1 = editor.viewMaxY;
    double const w = field.x2 - field.x1 - 1, h = field.y2 - field.y1 - 1;
    double const sx = w / (x1 - x0);
    double const pitch = sx / n;
    // Bars narrower than one pixel are not drawn at all. The negated comparison also stops here
    // when pitch is not a number.
    if (!(pitch >= 1.0))
        return;
    MRectT<int> const saved = drawer.GetClipRect();
    // Keeps the drawing one pixel inside the field on each side and within the clip the caller had
    // set.
    MRectT<int> const clip(std::max(saved.x1, field.x1 + 1), std::max(saved.y1, field.y1 + 1),
                           std::min(saved.x2, field.x2 - 1), std::min(saved.y2, field.y2 - 1));
    if (clip.IsEmpty())
        return;
    drawer.SetClipRect(clip);
    double const sy = h / (y1 - y0);
    double const span = this->maxValue - this->minValue;
    int const top = field.y1 + 1, bottom = field.y2 - 1;
    // Turns a value into a pixel row, counted upward from the bottom. With a field from y 0 to
    // 201, a view of 0..1 and values 0..1, sy is 200, so 0.25 gives offset 50 and row 150. The
    // last clamp keeps bars that leave the view at its edge.
    auto row = [&](double v)
    {
        // An empty range or a value that is not a number lies on the bottom.
        double const offset = (v - this->minValue) * sy / span - sy * y0;
        double const r = double(field.y2 - 1) - std::trunc(std::isfinite(offset) ? std::clamp(offset, -1e9, 1e9) : 0.0);
        return int(std::clamp(r, double(top), double(bottom)));
    };
    MColor c = drawer.GetColor(this->barColor);
    // Scales the alpha by barAlpha / 256; adding 1 first makes an opaque colour come out as
    // exactly barAlpha, since 256 * 220 >> 8 is 220.
    c.A = std::uint8_t(((c.A + 1) * this->barAlpha) >> 8);
    MColor const accent = drawer.GetColor(this->accentColor);
    int const baseRow = row(this->baseValue);
    for (int i = 0; i < n; ++i)
    {
        // Each bar starts one pixel after the previous one ends, so columns neither overlap nor
        // leave gaps. With field.x1 = 0, pitch 12.5 and the view starting at 0, bar 0 covers 1 to
        // 12 and bar 1 covers 13 to 25.
        int left = field.x1 + 1 + Truncate(i * pitch - sx * x0);
        int right = field.x1 + Truncate((i + 1) * pitch - sx * x0);
        if (right < clip.x1 || left > clip.x2)
            continue;
        int const r = row(this->GetBarValue(i));
        MColor color = c;
        bool const octave = Base::Harmonics && IsOctave(i);
        if (octave)
        {
            MColor column = accent;
            // The column behind an octave bar gets about 100/256 of the accent's alpha; an opaque
            // accent gives 100.
            column.A = std::uint8_t((((accent.A + 1) * 100) >> 8) & 127);
            drawer.FillRectangle(MRectT<int>(left, top, right, bottom), column, MColorOp::AlphaBlend);
            int const k = ((accent.A + 1) * 70) >> 8;
            // Mixes some accent into the bar colour, with weight 70 for an opaque accent, and
            // leaves its alpha alone. A weight of 0 skips the mix because its rounding would still
            // darken the bar: 255 * 255 >> 8 is 254.
            if (k != 0)
            {
                color.R = std::uint8_t((accent.R * k + c.R * (255 - k)) >> 8);
                color.G = std::uint8_t((accent.G * k + c.G * (255 - k)) >> 8);
                color.B = std::uint8_t((accent.B * k + c.B * (255 - k)) >> 8);
            }
        }
        MRectT<int> const whole(left, top, right, bottom);
        // Trimming a pixel from both sides separates neighbouring bars. A bar of one or two pixels
        // keeps its width, as trimming would leave nothing of it. The label still gets the
        // untrimmed column in whole.
        if (right - left + 1 >= 3)
        {
            ++left;
            --right;
        }
        // A value may lie on either side of baseValue, so the two rows are put in order before
        // filling.
        drawer.FillRectangle(MRectT<int>(left, std::min(baseRow, r), right, std::max(baseRow, r)), color,
                             MColorOp::AlphaBlend);
        if (octave)
            PaintLabel(drawer, i, whole, color);
    }
    drawer.SetClipRect(saved);
}

template <class Base>
void MBarGraph<Base>::PaintLabel(MDrawer& drawer, int bar, MRectT<int> const& whole, MColor barColor)
{
    MStringT<60> const text = LabelText(bar);
    if (text.IsEmpty())
        return;
    int const m = drawer.ConvertStandardX(5);
    MRectT<int> const rect(whole.x1, whole.y1 + m, whole.x2, whole.y2 - m);
    // Masks are cached per bar, and a text is rendered again just when it differs from the one
    // stored with the mask. The first access inserts an empty slot, which the null test then
    // fills.
    std::unique_ptr<AlphaMask>& slot = labelMasks[bar];
    if (slot == nullptr || !(slot->text == text))
    {
        if (slot == nullptr)
            slot = std::make_unique<AlphaMask>();
        drawer.GetFont(MStdFont::Normal).GetVerticalTextAlphaMask(text, *slot, 1);
        slot->text = text;
    }
    AlphaMask& mask = *slot;
    if (mask.Width <= 0 || mask.Height <= 0)
        return;
    // Weighted brightness in 16-bit fixed point; the weights add up to 65535, so white gives 254.
    // Bars at 128 or more get black text and darker ones white, with the bar's own alpha.
    int const luminance = (barColor.R * 19595 + barColor.G * 38469 + barColor.B * 7471) >> 16;
    MColor const color = luminance >= 128 ? MColor(0, 0, 0, barColor.A) : MColor(255, 255, 255, barColor.A);
    drawer.AlignedBlt(rect, static_cast<MAlphaMask&>(mask), MRectT<int>(0, 0, mask.Width - 1, mask.Height - 1),
                      MSet<unsigned char>(16), color, MColorOp::AlphaBlend, MVector2DT<int>(-1, -1));
}

template <class Base>
int MBarGraph<Base>::BarAt(MVector2DT<int> position) const
{
    int const n = BarCount();
    double const u = (position.x - this->originX) * this->invScaleX - this->offsetX;
    double const bar = std::trunc(n * u);
    // Written as a negated range test so that a position that is not a number gives -1 too. With
    // 32 bars, u = 0.5 is bar 16 and u = 1 is already past the last; with no bars the upper limit
    // is -1 and nothing matches.
    if (!(bar >= 0.0 && bar <= double(n - 1)))
        return -1;
    return int(bar);
}

template <class Base>
double MBarGraph<Base>::ValueAt(int y) const
{
    double const r = (y - this->originY) * this->invScaleY - this->offsetY;
    double const span = this->maxValue - this->minValue;
    double v = std::clamp(this->minValue + r * span, this->minValue, this->maxValue);
    // std::clamp passes a value that is not a number straight through, so it is replaced by the
    // minimum here.
    if (std::isnan(v))
        v = this->minValue;
    int const q = this->quantization;
    if (q > 1 && span != 0.0)
    {
        // A quantization of q gives q evenly spaced levels including both ends. With q = 5 over
        // 0..1, 0.6 becomes nearbyint(2.4) = 2 and is stored as 0.5. A q of 1 or less leaves the
        // value continuous.
        double const k = std::nearbyint((v - this->minValue) * (q - 1) / span);
        v = this->minValue + k * span / (q - 1);
    }
    return v;
}

template <class Base>
void MBarGraph<Base>::StoreBar(MGraphEditor& editor, int bar, double value)
{
    // The index and value are used as given, so bar must lie within the values array and value
    // within the range. OnBarChange comes after the write so that its handlers read the new value.
    this->BeforeBarChange(bar);
    this->SetBarValue(bar, value);
    MOnItemParams<int> params(nullptr, &editor, 0, bar);
    OnBarChange.ExecuteImmediately(params);
    editor.Invalidate();
}

template <class Base>
int MBarGraph<Base>::Event(MGraphEditor& editor, MSystemEventParams const& event)
{
    using E = MSystemEventParams;
    if (BarCount() < 1)
        return 0;
    // Handled ahead of the contact check, so losing focus ends the drags of all pointers whatever
    // contact the event carries. The lockedBar of 0 has no effect, because a left press sets it to
    // -1 before a drag reads it.
    if (event.type == E::FocusLost)
    {
        for (PointerState& state : pointers)
            state = PointerState{false, false, 0};
        return 0;
    }
    // The table covers the pointer numbers an event can carry; others are
    // not ours to track.
    if (event.contact < 0 || event.contact >= PointerCount)
        return 0;
    PointerState& state = pointers[event.contact];
    switch (event.type)
    {
    case E::LeftPress:
        state.dragging = true;
        state.lockedBar = -1;
        lastPointer = event.pos;
        // A press is treated as the first move of its drag, so a click without movement already
        // sets the bar.
        return Move(editor, event, state);
    case E::MouseMove:
        return Move(editor, event, state);
    case E::RightPress:
        state.rightDown = true;
        return RightButton(editor, event, state);
    case E::RightDoubleClick:
        return RightButton(editor, event, state);
    case E::LeftRelease:
        if (!state.dragging)
            return 0;
        state.dragging = false;
        return 1;
    case E::RightRelease:
        if (!state.rightDown)
            return 0;
        state.rightDown = false;
        return 1;
    default:
        return 0;
    }
}

template <class Base>
int MBarGraph<Base>::Move(MGraphEditor& editor, MSystemEventParams const& event, PointerState& state)
{
    if (!state.dragging)
        return RightButton(editor, event, state);
    if ((event.flags & MBarGraphDetail::Command) != 0)
    {
        // The first Command move picks the bar under the pointer and later ones stay with it, even
        // when the pointer strays sideways over others.
        int const bar = state.lockedBar >= 0 ? state.lockedBar : BarAt(event.pos);
        if (bar < 0)
            return RightButton(editor, event, state);
        state.lockedBar = bar;
        // Pixel rows grow downward, so moving up gives a positive d. Over a range of 0..1, five
        // pixels up add 0.005.
        int const d = lastPointer.y - event.pos.y;
        if (d == 0)
            return 1;
        double const v = std::clamp(this->GetBarValue(bar) + d * 0.001 * (this->maxValue - this->minValue),
                                    this->minValue, this->maxValue);
        // lastPointer takes the position SetCursorPos returns, and the next difference is measured
        // from there.
        if (event.pos.x != lastPointer.x || event.pos.y != lastPointer.y)
            lastPointer = editor.SetCursorPos(lastPointer, event.pos, char(event.contact > 0 ? 1 : 0));
        StoreBar(editor, bar, v);
        return 1;
    }
    int const bar = BarAt(event.pos);
    if (bar < 0)
        return RightButton(editor, event, state);
    StoreBar(editor, bar, ValueAt(event.pos.y));
    return 1;
}

template <class Base>
int MBarGraph<Base>::RightButton(MGraphEditor& editor, MSystemEventParams const& event, PointerState& state)
{
    if (!state.rightDown)
        return 0;
    int const bar = BarAt(event.pos);
    if (bar < 0)
        return 1;
    bool const commandAlone = (event.flags & MBarGraphDetail::Modifiers) == MBarGraphDetail::Command;
    // Command held alone swaps the two actions. With RightClickDefault set, a plain right click
    // resets the bar and Command opens the menu; with it clear, the plain click opens the menu and
    // Command resets.
    if (MWindows::RightClickDefault != commandAlone)
    {
        StoreBar(editor, bar, this->baseValue);
        return 1;
    }
    auto menu = std::make_unique<MMenu>(editor, MStringT<60>());
    menu->AddItem(new MMenuItem(MStringT<60>("Default value"),
                                MStringT<60>("Resets the parameter to its default value."), MStdIcon::Reset, 1));
    if (!editor.Help.IsEmpty())
        menu->AddItem(new MMenuItem(MStringT<60>("Help"), MStringT<60>("Displays information about the parameter."),
                                    MStdIcon::Help, 2));
    // Applied when the menu closes (inside a host after this event has
    // answered); the run ends with the editor, and the graph outlives the
    // editor that shows it. The bars may have become fewer meanwhile.
    MModalRun::Open(editor, std::move(menu),
                    [this, &editor, bar](MMenu& closed)
                    {
                        if (closed.Result == 1 && bar < BarCount())
                            StoreBar(editor, bar, this->baseValue);
                        else if (closed.Result == 2)
                            editor.DoHelp(0, &editor);
                    });
    return 1;
}

template <class Base>
int MBarGraph<Base>::GetCursor(MGraphEditor& editor, MVector2DT<int>, MCursor**)
{
    // Pointer number 0 alone decides the cursor shape; drags by other contacts do not change it.
    PointerState const& mouse = pointers[0];
    if (!mouse.dragging && !mouse.rightDown)
        return MStdCursor::Arrow;
    return (editor.GetButtons() & MBarGraphDetail::Command) != 0 ? MStdCursor::Hollow : MStdCursor::Pen;
}

// The member bodies live in this source file, so a graph over another data base needs its own
// instantiation here, or its users will not link.
template class MBarGraph<MStepSequencerGraphBase>;
template class MBarGraph<MBarGraphHarmonicsBaseT<MBarGraphArrayWithCountBase<float>>>;
