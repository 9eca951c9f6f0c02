/*
 * Draws a scrollable piano keyboard and turns mouse input into a selected key or toggled marks.
 * Key rectangles are derived from the client rectangle, ScrollPosition and Zoom, and both painting
 * and hit testing rebuild them before use. Where a zoomer exists it holds the real scroll
 * position, and ScrollPosition is a rounded copy that must be read back before it is used.
 * Buttons, wheel and EnsureVisible all scroll through SetScrollBarPosition. Scroll positions count
 * pixels at zoom 1, so they are multiplied by Zoom for drawing and widths are divided by it for
 * paging.
 */
#include "controls/MPiano.h"

#include <algorithm>
#include <cmath>

#include "controls/MButton.h"
#include "controls/MZoomer.h"
#include "core/MControlType.h"
#include "core/MPianoKeys.h"
#include "drawer/MDrawer.h"
#include "events/MEvent.h"
#include "events/MSystemEventParams.h"
#include "fonts/MFont.h"
#include "layouts/MLayoutSide.h"
#include "core/MStyle.h"
#include "core/MStyleEnums.h"
#include "text/MRenderingDrawer.h"
#include "text/MStringFormatter.h"
#include "xml/MXmlItem.h"

namespace
{
// The key colour's largest channel moved to level, the others scaled alike.
MColor PianoScaledTo(MColor color, int largest, int level)
{
    auto const scaled = [largest, level](int channel)
    {
        // The zero test avoids a division by zero and turns pure black into a grey of the given
        // level. Otherwise the hue is kept: (200, 100, 50) moved to level 220 gives (220, 110,
        // 55).
        return std::uint8_t(largest == 0 ? level : channel * level / largest);
    };
    return MColor(scaled(color.R), scaled(color.G), scaled(color.B), color.A);
}

int PianoLargest(MColor color)
{
    return std::max({int(color.R), int(color.G), int(color.B)});
}

bool PianoHolds(MRectT<int> const& r, MVector2DT<int> point)
{
    // All four edges are inclusive, so the placeholder (0, 0, -1, -1) that ComputeKeys gives a
    // black key's lower part can hold no point.
    return point.x >= r.x1 && point.x <= r.x2 && point.y >= r.y1 && point.y <= r.y2;
}

// Notches of a wheel field: whole notches from one notch on, else its sign.
int PianoNotches(int wheel)
{
    // A field of 240 gives 2, -150 gives -1 and 30 gives 1, so a device that reports less than a
    // full notch still moves the view.
    if (wheel >= 120 || wheel <= -120)
        return wheel / 120;
    return wheel > 0 ? 1 : (wheel < 0 ? -1 : 0);
}
} // namespace

MPiano::MPiano(MControl& parent, MStringT<60> const& id, MPianoScrollMode::Enum mode) : MControl(parent, id), Mode(mode)
{
    ControlType = MControlType::NoBackground;
    if (mode == MPianoScrollMode::Stretched)
        PianoFlags |= Fit;
    if (mode == MPianoScrollMode::Zoomer || mode == MPianoScrollMode::ZoomerWithButtons)
    {
        PianoFlags |= WithZoomer;
        MSet<char> const buttons(mode == MPianoScrollMode::ZoomerWithButtons
                                     ? char((1 << MZoomer::ZoomInButtonBit) | (1 << MZoomer::ZoomOutButtonBit))
                                     : char(0));
        ZoomerControl = new MZoomer(*this, MStringT<60>("Zoomer"), MOrientation::Horizontal, 0, 1, buttons, 0.1);
        ZoomerControl->OnChange.Add(this, &MPiano::OnZoomerChange);
        if (ZoomerControl->ZoomInButton != nullptr)
            ZoomerControl->ZoomInButton->OnClick.Add(this, &MPiano::OnZoomIn);
        if (ZoomerControl->ZoomOutButton != nullptr)
            ZoomerControl->ZoomOutButton->OnClick.Add(this, &MPiano::OnZoomOut);
        (new MLayoutBottom(*this))->Add(*ZoomerControl);
    }
    else if (mode == MPianoScrollMode::Buttons)
    {
        LeftButton = CreateScrollButton(false);
        RightButton = CreateScrollButton(true);
    }
}

MRepeaterButton* MPiano::CreateScrollButton(bool right)
{
    auto* button =
        new MRepeaterButton(*this, MStringT<60>(right ? "Right" : "Left"),
                            MContent(right ? MStdIcon::RightTriangle : MStdIcon::LeftTriangle, MSet<unsigned char>()));
    button->FirstInterval = 500;
    button->Interval = 500;
    button->MinimalInterval = 40;
    button->ControlType = MControlType::NoBackground;
    button->Set(ControlFlag::UseParentHelp, true);
    button->Set(ControlFlag::TabStop, false);
    // The step is about half an octave (55 of 112 units), negative for the left button. It is
    // converted once here and travels in the tag as an integer in a pointer's place; OnButtonClick
    // casts it back and nothing may dereference it.
    int const step = right ? ConvertX(55) : -ConvertX(55);
    button->GetTagSet().Attach(ButtonStepTag, reinterpret_cast<MTagObject*>(static_cast<std::intptr_t>(step)), false);
    button->OnClick.Add(this, &MPiano::OnButtonClick);
    if (right)
        (new MLayoutRight(*this))->Add(*button);
    else
        (new MLayoutLeft(*this))->Add(*button);
    return button;
}

MPiano::~MPiano()
{
    // Replacing each array with null frees it if the piano owns it and leaves a borrowed one to
    // its owner.
    SetMarkedKeys(nullptr, false);
    SetHighlightedKeys(nullptr, false);
}

void MPiano::SetMarkedKeys(std::uint8_t* keys, bool owned)
{
    // The pointer comparison lets a caller pass the current array again just to change its
    // ownership, without the array being deleted under it. A new array needs at least KeyCount
    // bytes, since Paint reads one for each key.
    if ((PianoFlags & OwnsMarked) != 0 && Marked != keys)
        delete[] Marked;
    Marked = keys;
    PianoFlags = owned ? PianoFlags | OwnsMarked : PianoFlags & ~OwnsMarked;
    Invalidate();
}

void MPiano::SetHighlightedKeys(std::uint8_t* keys, bool owned)
{
    if ((PianoFlags & OwnsHighlighted) != 0 && Highlighted != keys)
        delete[] Highlighted;
    Highlighted = keys;
    PianoFlags = owned ? PianoFlags | OwnsHighlighted : PianoFlags & ~OwnsHighlighted;
    Invalidate();
}

int MPiano::ConvertX(int x) const
{
    MStyle* const style = GetWindowStyle();
    return style != nullptr ? style->ConvertStandardX(x) : x;
}

int MPiano::ConvertY(int y) const
{
    MStyle* const style = GetWindowStyle();
    return style != nullptr ? style->ConvertStandardY(y) : y;
}

int MPiano::TotalWidth() const
{
    // Multiplying before dividing keeps the part octave: 128 keys at 112 pixels an octave give
    // 1194, not ten whole octaves.
    return ConvertX(112) * KeyCount / 12;
}

MColor MPiano::Lighter(MColor color)
{
    int const largest = PianoLargest(color);
    // The cap at 235 keeps the raised level within a byte: a largest channel of 250 goes to 255,
    // one of 100 to 120.
    return PianoScaledTo(color, largest, std::min(largest, 235) + 20);
}

MColor MPiano::Darker(MColor color)
{
    int const largest = PianoLargest(color);
    return PianoScaledTo(color, largest, std::max(largest - 40, 0));
}

void MPiano::GetMinimalClientAreaSize(int& width, int& height)
{
    bool const wide = Mode == MPianoScrollMode::Stretched || Mode == MPianoScrollMode::Buttons;
    width = wide ? KeyCount * ConvertX(Zoom * 112) / 12 : 1;
    height = ConvertY(56);
}

void MPiano::SetZoomerPage()
{
    if (ZoomerControl == nullptr || Mode == MPianoScrollMode::Stretched)
        return;
    // The page is the part of the keyboard in view at zoom 1, so 600 pixels at zoom 2 make a page
    // of 300. The position is read back afterwards so that ScrollPosition follows what the zoomer
    // holds.
    ZoomerControl->SetAll(0, TotalWidth(), ZoomerControl->Position, ClientWidth() / Zoom, 0);
    ReadZoomerPosition();
}

void MPiano::ReadZoomerPosition()
{
    if (ZoomerControl != nullptr)
        ScrollPosition = int(std::nearbyint(ZoomerControl->Position));
}

void MPiano::InitializeControl()
{
    MControl::InitializeControl();
    SetZoomerPage();
    // With a mark array there is no single key to show, because Paint then ignores SelectedKey.
    if ((PianoFlags & ShowSelected) != 0 && Marked == nullptr)
        EnsureVisible(*SelectedKey);
}

void MPiano::SetSelected(MTypeStorage<int, int> const& key, char ensureVisible)
{
    bool changed = false;
    if (key.IsBound())
    {
        // Addresses are compared here, not values, so binding the same variable again counts as no
        // change even if its content differs. The variable must outlive the binding, as the piano
        // keeps reading and writing through the pointer.
        changed = key.GetVariable() != SelectedKey;
        SelectedKey = key.GetVariable();
    }
    else if (key.HoldsValue())
    {
        // The value goes through the current pointer, so a variable bound earlier is overwritten
        // too. No change event is fired on this path.
        changed = *SelectedKey != key.GetValue();
        *SelectedKey = key.GetValue();
    }
    else
    {
        changed = SelectedKey != &ownSelected;
        SelectedKey = &ownSelected;
    }
    if (!changed)
        return;
    Invalidate();
    if (ensureVisible != 0)
        EnsureVisible(*SelectedKey);
}

void MPiano::EnsureVisible(int key)
{
    int const width = ClientWidth();
    if (Mode == MPianoScrollMode::Stretched || width <= 0)
        return;
    ReadZoomerPosition();
    // Keys are taken as evenly spaced twelfths of an octave, which is close enough for scrolling.
    // With 112 pixels an octave and zoom 1, key 60 starts at 560; in a view 400 wide at scroll 0
    // that is out of sight, so the view moves to 360.
    int const distance = ConvertX(Zoom * 112) * key / 12;
    int const start = ScrollPosition * Zoom;
    if (distance < start || distance >= start + width)
        SetScrollBarPosition((distance - width / 2) / Zoom);
}

void MPiano::SetScrollBarPosition(int position)
{
    if (Mode == MPianoScrollMode::Stretched)
        return;
    int const total = TotalWidth();
    int const width = ClientWidth();
    // The zoomer gets the raw position and its own answer is read back. Without one the position
    // is clamped here, with the limit at 0 applied last, so a control wider than the keyboard
    // stays at 0 instead of going negative.
    if (ZoomerControl != nullptr)
    {
        ZoomerControl->SetAll(0, total, position, width / Zoom, 0);
        ReadZoomerPosition();
    }
    else
        ScrollPosition = std::max(0, std::min(position, total - width));
    Invalidate();
}

void MPiano::OnButtonClick(MOnClickParams& params)
{
    if (params.Control == nullptr)
        return;
    auto const step = static_cast<int>(reinterpret_cast<std::intptr_t>(params.Control->GetTagSet().Get(ButtonStepTag)));
    SetScrollBarPosition(ScrollPosition + step);
}

void MPiano::OnZoomIn(MOnClickParams&)
{
    // Also called by the wheel with empty parameters, so it must not rely on them. The scroll
    // position is handed on unchanged, which makes the zoom grow from the left edge of the view.
    Zoom = std::min(Zoom + 1, 16);
    SetZoomerPage();
    Invalidate();
}

void MPiano::OnZoomOut(MOnClickParams&)
{
    Zoom = std::max(Zoom - 1, 1);
    SetZoomerPage();
    Invalidate();
}

void MPiano::OnZoomerChange(MOnNotifyParams&)
{
    ReadZoomerPosition();
    Invalidate();
}

void MPiano::ComputeKeys()
{
    int const count = std::max(0, KeyCount);
    // Every entry starts as an empty rectangle; black keys keep it in LowerKeys, so both lists can
    // be indexed by key.
    UpperKeys.assign(std::size_t(count), MRectT<int>(0, 0, -1, -1));
    LowerKeys.assign(std::size_t(count), MRectT<int>(0, 0, -1, -1));
    MRectT<int> const& r = ClientRect;
    int const width = r.x2 - r.x1 + 1;
    bool const stretched = Mode == MPianoScrollMode::Stretched;
    // The stretched scale in floating point: an integer quotient would be
    // 0 for every control narrower than the keyboard's units.
    int const units = count * 112 / 12;
    double const scale = units > 0 ? double(width) / units : 0.0;
    int const octaveWidth = ConvertX(112 * Zoom);
    auto const octaveLeft = [&](int octave)
    {
        return stretched ? r.x1 + int(std::nearbyint(octave * 112 * scale))
                         : r.x1 - ScrollPosition * Zoom + octave * octaveWidth;
    };
    auto const unitAt = [&](int octave, int unit)
    {
        return stretched ? r.x1 + int(std::nearbyint((octave * 112 + unit) * scale))
                         : octaveLeft(octave) + ConvertX(unit) * Zoom;
    };
    int const bottom = (PianoFlags & Labels) != 0 ? r.y2 - 14 : r.y2;
    // The upper part, where black and white keys alternate, takes two thirds of the height: from 0
    // to 90 the split is at 60.
    int const middle = r.y1 + 2 * (bottom - r.y1) / 3;
    for (int k = 0; k < count; ++k)
    {
        int const octave = k / 12;
        int const semitone = k % 12;
        MPianoKey const& key = PianoKeys[semitone];
        // Semitones 4 and 11 are followed by another white key with no black one between, so their
        // upper parts end a pixel early to leave a dividing line.
        int const gap = semitone == 4 || semitone == 11 ? 1 : 0;
        // Each key starts one pixel after its predecessor's table edge, so neighbours do not
        // overlap whatever the rounding.
        int const upperLeft =
            semitone == 0 ? octaveLeft(octave) : unitAt(octave, PianoKeys[semitone - 1].UpperRight) + 1;
        UpperKeys[k] = MRectT<int>(upperLeft, r.y1, unitAt(octave, key.UpperRight) - gap, middle);
        if (key.Black != 0)
            continue;
        // The predecessor may be a black key, so the table's LowerRight matters for black entries
        // too: it sets where the next white key begins.
        int const lowerLeft =
            semitone == 0 ? octaveLeft(octave) : unitAt(octave, PianoKeys[semitone - 1].LowerRight) + 1;
        LowerKeys[k] = MRectT<int>(lowerLeft, middle + 1, unitAt(octave, key.LowerRight) - 1, bottom);
    }
}

int MPiano::KeyAt(MVector2DT<int> point) const
{
    // Works on the rectangles of the last ComputeKeys call, so callers run that first.
    for (std::size_t k = 0; k < UpperKeys.size(); ++k)
        if (PianoHolds(UpperKeys[k], point) || PianoHolds(LowerKeys[k], point))
            return int(k);
    return -1;
}

void MPiano::Paint(MDrawer& drawer)
{
    ReadZoomerPosition();
    ComputeKeys();
    MRectT<int> const saved = drawer.GetClipRect();
    MRectT<int> const& r = ClientRect;
    // Keys scrolled out of view are drawn as well, so the clip is narrowed to the client area,
    // within the clip already in force. It is restored at the end.
    drawer.SetClipRect(MRectT<int>(std::max(saved.x1, r.x1), std::max(saved.y1, r.y1), std::min(saved.x2, r.x2),
                                   std::min(saved.y2, r.y2)));
    auto const colorOf = [&drawer](MStdColor::Enum standard, MColor custom)
    {
        return custom.A != 0 ? custom : drawer.GetColor(standard);
    };
    MColor const marked = colorOf(MarkedColor, MarkedCustom);
    MColor const highlighted = colorOf(HighlightColor, HighlightCustom);
    MColor const both = colorOf(BothColor, BothCustom);
    int const shapeAlpha = drawer.GetColor(MStdColor::Shape).A;
    auto const withShapeAlpha = [shapeAlpha](MColor c)
    {
        // Scales by the style's alpha without a division: 255 with a shape alpha of 128 gives 128,
        // and 255 with 255 stays 255.
        c.A = std::uint8_t(((c.A + 1) * shapeAlpha) >> 8);
        return c;
    };
    auto const grey = [](int level)
    {
        return MColor(std::uint8_t(level), std::uint8_t(level), std::uint8_t(level), 255);
    };
    bool const labels = (PianoFlags & Labels) != 0;
    int const count = int(UpperKeys.size());
    for (int k = 0; k < count; ++k)
    {
        int const semitone = k % 12;
        bool const black = PianoKeys[semitone].Black != 0;
        bool const isMarked = Marked != nullptr ? Marked[k] != 0 : k == *SelectedKey;
        bool const isHighlighted = Highlighted != nullptr && Highlighted[k] != 0;
        MColor color;
        bool chosen = true;
        if (isMarked && isHighlighted)
            color = both;
        else if (isMarked)
            color = marked;
        else if (isHighlighted)
            color = highlighted;
        else
            chosen = false;
        // Black keys show a state colour at 60 percent, 200 becoming 120, so they still stand out
        // from white ones.
        if (chosen && black)
            color =
                MColor(std::uint8_t(color.R * 0.6), std::uint8_t(color.G * 0.6), std::uint8_t(color.B * 0.6), color.A);
        // From 13 keys on, the first key of each octave is a darker grey as a landmark.
        if (!chosen)
            color = grey(black ? 20 : (semitone == 0 && KeyCount >= 13 ? 180 : 240));
        color = withShapeAlpha(color);
        // Comes after the alpha scaling, so a hovered key is also a little more opaque than its
        // neighbours.
        if (k == Hover)
        {
            color = Lighter(color);
            color.A = std::uint8_t(std::min(int(color.A), 235) + 20);
        }
        drawer.FillRectangleGradient(UpperKeys[k], Lighter(color), color, MOrientation::Vertical, MColorOp::AlphaBlend);
        if (!black)
            drawer.FillRectangleGradient(LowerKeys[k], color, Darker(color), MOrientation::Vertical,
                                         MColorOp::AlphaBlend);
        // A label is drawn once per octave, at its last key, when the rectangles it spans are
        // painted. A part octave is closed by the last key: with 128 keys, key 127 is semitone 7
        // and its strip starts at key 120.
        if (!labels || (semitone != 11 && k != count - 1))
            continue;
        int const octave = k / 12;
        int const left = UpperKeys[k - semitone].x1;
        int const right = black ? UpperKeys[k].x2 : LowerKeys[k].x2;
        MRectT<int> const strip(left, r.y2 - ConvertY(14) + 1, right, r.y2);
        drawer.FillRectangle(strip, withShapeAlpha(grey(20)), MColorOp::AlphaBlend);
        bool const named = octave < int(OctaveNames.size());
        // Octaves beyond the supplied names fall back to a number: octave 5 with a BaseOctave of
        // -1 reads C4.
        MStringT<60> const text =
            named ? OctaveNames[std::size_t(octave)] : MStringFormatter("C{0}").arg(BaseOctave + octave).GetString();
        char const flags =
            char(MTextFlags::AlignVCenter | MTextFlags::SingleLine | (named ? MTextFlags::AlignCenter : 0));
        drawer.AlignedTextOut(drawer.GetFont(MStdFont::ControlFont), strip, text, MSet<char>(flags), grey(240),
                              MColorOp::AlphaBlend);
    }
    drawer.SetClipRect(saved);
}

void MPiano::SetHover(int key)
{
    // Mouse moves within one key end here, without a repaint.
    if (key == Hover)
        return;
    Hover = key;
    Invalidate();
}

void MPiano::ProcessClick(MVector2DT<int> point)
{
    // The scroll position or size may have changed since the last paint, so the rectangles are
    // rebuilt before the hit test.
    ComputeKeys();
    int const key = KeyAt(point);
    if (key >= 0)
    {
        if (Marked != nullptr)
        {
            // Writes into the array that was passed in, so its owner sees the toggle at once; any
            // nonzero mark becomes 0.
            Marked[key] = Marked[key] != 0 ? 0 : 1;
            ExecuteOnChange();
            Invalidate();
        }
        else if (key != *SelectedKey)
        {
            *SelectedKey = key;
            ExecuteOnChange();
            Invalidate();
        }
    }
    // Comes after any change event and carries the key, or -1 for a click beside the keys.
    OnKeyClick.Execute(&MEventProcessor::Global, MOnNotifyParams(&MEventProcessor::Global, this, key));
}

int MPiano::Event(MSystemEventParams const& event)
{
    using Ev = MSystemEventParams;
    MVector2DT<int> const point(event.pos.x - WindowPosition.x, event.pos.y - WindowPosition.y);
    switch (event.type)
    {
    case Ev::LeftPress:
        ProcessClick(point);
        return 1;
    case Ev::MouseMove:
        ComputeKeys();
        SetHover(KeyAt(point));
        return 1;
    case Ev::MouseLeave:
        SetHover(-1);
        break;
    case Ev::Wheel:
    {
        if ((event.flags & Ev::FlagOption) != 0)
            break;
        int const notches = PianoNotches(event.wheel);
        MOnClickParams params;
        if ((event.flags & Ev::FlagCommand) != 0 && ZoomerControl != nullptr)
        {
            if (notches >= 1)
                OnZoomIn(params);
            else
                OnZoomOut(params);
            Invalidate();
            return 1;
        }
        // The step must start from where the zoomer stands now, not from an older copy. Two
        // notches move the view by 40 pixels at zoom 1.
        ReadZoomerPosition();
        SetScrollBarPosition(ScrollPosition + 20 * notches);
        return 1;
    }
    default:
        break;
    }
    return MControl::Event(event);
}

void MPiano::GetHelpInfo(MXmlItem& item)
{
    MControl::GetHelpInfo(item);
    item.SetAttribute(MStringAndHashT<24>(MStringT<60>(HelpInfoControlName)), MVariant(MStringT<60>("Piano")));
    item.SetAttribute(MStringAndHashT<24>(MStringT<60>(HelpInfoControlAttribute)),
                      MVariant(MStringT<60>("Piano provides an easy way to mark a set of keys for some purpose.")));
    for (char const* entry :
         {"<control>Left mouse button</control> marks or unmarks a particular key.",
          "<control>Mouse-wheel</control> or <control>border buttons</control> scroll the piano if the display does "
          "not fit in the available space."})
        item.AddSubItem(MStringT<60>(HelpInfoControlItemElement))->SetValue(MVariant(MStringT<60>(entry)));
}
