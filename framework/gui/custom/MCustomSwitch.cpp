/*
 * Loads, draws and operates a switch whose states are equal steps of its value's ratio. Loading
 * fills FrameCount, Size and the click options, and painting, hit testing and events all read
 * them, so it has to come first. Event converts the pointer to control pixels, picks one click
 * mode and writes a new ratio to Value, passing the result to AfterValueOperation. No state index
 * is stored: CurrentState derives it from the ratio at each step, so changes made to the value
 * elsewhere are picked up too.
 */
#include "custom/MCustomSwitch.h"

#include <algorithm>
#include <cmath>

#include "color/MColorXml.h"
#include "core/MWindows.h"
#include "drawer/MDrawer.h"
#include "events/MSystemEventParams.h"
#include "core/MStyleEnums.h"
#include "text/MStringAndHash.h"
#include "values/MValue.h"
#include "xml/MXmlItem.h"

namespace MCustomSwitchDetail
{
constexpr MStringKey Height("height");
constexpr MStringKey Size("size");
constexpr MStringKey RectEnable("rectenable");
constexpr MStringKey RectColor0("rectcolor0");
constexpr MStringKey RectColor1("rectcolor1");
constexpr MStringKey RectFilled0("rectfilled0");
constexpr MStringKey RectFilled1("rectfilled1");
constexpr MStringKey RectRound("rectround");
constexpr MStringKey Spacing("spacing");
constexpr MStringKey Blend("blend");
constexpr MStringKey ClickSwitch("clickswitch");
constexpr MStringKey Arrows("arrows");
constexpr MStringKey Vertical("vertical");
constexpr MStringKey BitmapAlpha("bitmapalpha");
constexpr MStringKey Alpha0("alpha0");
constexpr MStringKey Alpha1("alpha1");
constexpr MStringKey MinClickAlpha("minclickalpha");
constexpr MStringKey Value("value");
constexpr MStringKey Pos("pos");

// Under the default rounding mode, halves go to the even neighbour: 2.5 gives 2 and 3.5 gives 4.
int Nearest(double v)
{
    return static_cast<int>(std::nearbyint(v));
}

int Integer(MXmlItem& item, MStringAndHashT<24> const& key, int fallback)
{
    // GetAttribute() takes no key and reads the attribute that HasAttribute has just found, so the
    // test must come first.
    return item.HasAttribute(key) ? item.GetAttribute().GetInt32() : fallback;
}

MVector2DT<int> Pair(MXmlItem& item, MStringAndHashT<24> const& key)
{
    // This call raises the error for a missing attribute; the read below would quietly return its
    // default pair instead.
    item.GetExistingAttribute(key);
    return item.GetAttributeAsString(key, MVector2DT<int>());
}

bool IsItemElement(MStringT<60> const& name)
{
    return name.GetLength() == 4 && name[0] == u'i' && name[1] == u't' && name[2] == u'e' && name[3] == u'm';
}

constexpr std::uint8_t Modifiers =
    MSystemEventParams::FlagCommand | MSystemEventParams::FlagOption | MSystemEventParams::FlagShift;
} // namespace MCustomSwitchDetail

MCustomSwitch::MCustomSwitch(MControl& parent, MStringT<60> const& name, MValue* value, char ownsValue)
    : MCustomKnob(parent, name, value, ownsValue)
{
    SquareFrames = 0;
}

MCustomSwitch::~MCustomSwitch() = default;

void MCustomSwitch::LoadCustomDefinition(MXmlItem& item, MBitmapRepository* repository)
{
    using namespace MCustomSwitchDetail;
    // Must run first, as the frame height below is derived from the Image and FrameCount it loads.
    MCustomKnob::LoadCustomDefinition(item, repository);
    int const designHeight = Image.GetCount() > 0 ? Image.GetVariant(Image.GetCount() - 1)->bitmap.Height : 0;
    // Without "height" the frames share the height of the last image variant: 300 pixels and 3
    // frames give 100. The lower bound of 1 prevents a division by zero.
    FrameHeight = Integer(item, MCustomSwitchDetail::Height, designHeight / std::max(1, FrameCount));
    Size.y = FrameHeight;
    // An explicit "size" replaces both dimensions of the control but leaves FrameHeight as it is.
    if (item.HasAttribute(MCustomSwitchDetail::Size))
        Size = item.GetAttributeAsString(MCustomSwitchDetail::Size, MVector2DT<int>());
    if (Integer(item, RectEnable, 0) != 0)
    {
        RectangleMode = 1;
        RectangleColor[0] = item.GetAttributeAsString(RectColor0, MColor(0, 0, 0, 255));
        RectangleColor[1] = item.GetAttributeAsString(RectColor1, MColor(0, 0, 0, 255));
        RectangleFilled[0] = static_cast<std::uint8_t>(Integer(item, RectFilled0, 255));
        RectangleFilled[1] = static_cast<std::uint8_t>(Integer(item, RectFilled1, 255));
        RectangleRound = Integer(item, RectRound, 0);
    }
    LoadFontDefinition(item);
    Spacing = Integer(item, MCustomSwitchDetail::Spacing, 0);
    MCustomKnob::Blend = static_cast<char>(Integer(item, MCustomSwitchDetail::Blend, 0));
    ClickSwitch = static_cast<char>(Integer(item, MCustomSwitchDetail::ClickSwitch, 1));
    Arrows = static_cast<char>(Integer(item, MCustomSwitchDetail::Arrows, 0));
    Vertical = static_cast<char>(Integer(item, MCustomSwitchDetail::Vertical, 0));
    MCustomKnob::BitmapAlpha = static_cast<std::uint8_t>(Integer(item, MCustomSwitchDetail::BitmapAlpha, 255));
    StateAlpha[0] = static_cast<std::uint8_t>(Integer(item, Alpha0, 255));
    StateAlpha[1] = static_cast<std::uint8_t>(Integer(item, Alpha1, 255));
    MinClickAlpha = static_cast<std::uint8_t>(Integer(item, MCustomSwitchDetail::MinClickAlpha, 0));
    for (MXmlItem* child = item.GetFirstSubItem(); child != nullptr; child = child->GetNext())
    {
        if (!IsItemElement(child->GetName()))
            continue;
        Item entry;
        entry.value = child->GetExistingAttribute(MCustomSwitchDetail::Value).GetDouble();
        MVector2DT<int> const pos = Pair(*child, Pos);
        MVector2DT<int> const size = Pair(*child, MCustomSwitchDetail::Size);
        // Both corners belong to the area, hence the minus one: position 10 with size 20 covers 10
        // to 29.
        entry.area = MRectT<int>(pos.x, pos.y, pos.x + size.x - 1, pos.y + size.y - 1);
        Items.push_back(entry);
    }
}

bool MCustomSwitch::PaintBackground(MDrawer& drawer)
{
    using MCustomSwitchDetail::Nearest;
    if (RectangleMode == 0)
        return MCustomKnob::PaintBackground(drawer);
    int const n = FrameCount;
    if (n <= 0)
        return false;
    int const W = Size.x, H = Size.y;
    double const v = DisplayedRatio();
    int const sp = Nearest(Spacing * ScalePair.x);
    // One spacing is added to the length so that the gap after the last segment falls outside the
    // control.
    int const len = (Vertical != 0 ? H : W) + sp;
    int const sel = Nearest((n - 1) * v);
    int const radius = Nearest(RectangleRound * ScalePair.x);
    for (int i = 0; i < n; ++i)
    {
        // A single segment has no index to match, so it lights up from the middle of the ratio
        // upwards.
        bool const on = n == 1 ? v >= 0.5 : i == sel;
        MRectT<int> segment(0, 0, W - 1, H - 1);
        if (n >= 2)
        {
            // Multiplying before dividing spreads the rounding remainder over the segments. Width
            // 100, spacing 4 and 3 states give a length of 104 and the segments 0-29, 34-64 and
            // 69-99, the last ending exactly on the edge.
            int const from = len * i / n, to = len * (i + 1) / n - sp - 1;
            segment = Vertical != 0 ? MRectT<int>(0, from, W - 1, to) : MRectT<int>(from, 0, to, H - 1);
        }
        MColor color = RectangleColor[on ? 1 : 0];
        // Adding one before the shift keeps full opacity exact: 255 with 255 stays 255, and 255
        // with 128 gives 128.
        int const a = ((color.A + 1) * StateAlpha[on ? 1 : 0]) >> 8;
        int const f = RectangleFilled[on ? 1 : 0];
        // A fill of 0 draws the outline alone and 255 the fill alone; values between draw a
        // weakened fill under an outline of full strength.
        if (f != 0)
        {
            color.A = static_cast<std::uint8_t>(((a + 1) * f) >> 8);
            drawer.FillRoundRectangle(segment, radius, color, MColorOp::AlphaBlend);
        }
        if (f != 255)
        {
            color.A = static_cast<std::uint8_t>(a);
            drawer.RoundRectangle(segment, radius, color, MColorOp::AlphaBlend);
        }
    }
    return false;
}

bool MCustomSwitch::IsClickable(MVector2DT<int> point)
{
    using MCustomSwitchDetail::Nearest;
    // With a threshold of 0, in rectangle mode or without an image there is no alpha to test, so
    // every point counts as a hit.
    if (MinClickAlpha == 0 || RectangleMode != 0 || Image.GetCount() == 0)
        return true;
    MBitmap* b = Image.GetBitmap(Size.x, 0);
    if (b == nullptr || b->Width <= 0 || b->Height <= 0)
        return true;
    int const n = FrameCount;
    int const bw = b->Width, bh = b->Height;
    int const fh = n <= 0 ? bh : bh / std::max(1, n);
    // With several states the second frame is tested whatever the current state, so the clickable
    // shape doesn't change as the switch moves.
    int const offset = n > 1 ? fh : 0;
    int const W = std::max(1, Size.x), H = std::max(1, Size.y);
    int const px = std::clamp(Nearest((bw - 1) * static_cast<double>(point.x) / W), 0, bw - 1);
    // The point is scaled from control to frame pixels, then moved down one frame. With two frames
    // of 100 pixels and a control 50 high, y 25 gives 49.5, rounded to 50, and so row 150.
    int const py = std::clamp(Nearest((fh - 1) * static_cast<double>(point.y) / H) + offset, 0, bh - 1);
    return b->PixelAt(px, py).A >= MinClickAlpha;
}

// Rounds to the closest state when the ratio lies between two: 4 states at 0.4 give 1.2, so state
// 1. Value must not be null.
int MCustomSwitch::CurrentState()
{
    return MCustomSwitchDetail::Nearest((FrameCount - 1) * Value->GetRatio());
}

void MCustomSwitch::SetState(int state)
{
    int const n = std::max(1, FrameCount);
    // The remainder of a negative number is negative in C++, so n is added and the remainder taken
    // again: with 4 states, -1 becomes 3 and 4 becomes 0.
    state = ((state % n) + n) % n;
    AfterValueOperation(Value->SetRatio(static_cast<double>(state) / std::max(1, n - 1)));
}

void MCustomSwitch::Toggle()
{
    AfterValueOperation(Value->SetRatio(Value->GetRatio() >= 0.5 ? 0.0 : 1.0));
}

int MCustomSwitch::PassOn(MSystemEventParams const& event)
{
    // The event goes on unchanged, its position still in the coordinates it arrived in; if no
    // control lies below, the base class handles it.
    if (MControl* below = NextControlAtPos(event.pos, 1))
        return below->PerformEvent(event, 0);
    return MControl::Event(event);
}

int MCustomSwitch::Event(MSystemEventParams const& event)
{
    using namespace MCustomSwitchDetail;
    using Ev = MSystemEventParams;
    int const type = event.type;
    // Without a value there is nothing to change, but presses are still consumed. Everything below
    // relies on Value being set.
    if (Value == nullptr)
        return type == Ev::LeftPress || type == Ev::RightPress ? 1 : MControl::Event(event);
    MVector2DT<int> const p(event.pos.x - WindowPosition.x, event.pos.y - WindowPosition.y);
    int const n = FrameCount;
    // Masking leaves other flag bits out of the comparison; command together with shift or option
    // does not count.
    bool const commandAlone = (event.flags & Modifiers) == Ev::FlagCommand;
    if (n <= 1)
    {
        switch (type)
        {
        case Ev::LeftPress:
            if (!IsClickable(p))
                return PassOn(event);
            if (ToggleOnPress != 0)
                Toggle();
            return 1;
        case Ev::LeftRelease:
            if (ToggleOnRelease == 0)
                break;
            Toggle();
            return 1;
        case Ev::RightPress:
            if (commandAlone)
                AfterValueOperation(Value->SetDefault());
            return 1;
        default:
            break;
        }
        return MControl::Event(event);
    }
    if (type == Ev::LeftPress)
    {
        // Item areas take precedence over the other click modes, and a press that misses them all
        // is consumed without effect.
        if (!Items.empty())
        {
            // Item areas are in design pixels, so the scale is divided out first: at scale 2,
            // pixel 60 tests as 30.
            MVector2DT<int> const d(Nearest(p.x / ScalePair.x), Nearest(p.y / ScalePair.y));
            for (Item const& item : Items)
                if (d.x >= item.area.x1 && d.x <= item.area.x2 && d.y >= item.area.y1 && d.y <= item.area.y2)
                {
                    // The item's value is a state index: 2 of 5 states gives the ratio 0.5. Where
                    // areas overlap, the first in the list wins.
                    AfterValueOperation(Value->SetRatio(item.value / std::max(1, n - 1)));
                    break;
                }
            return 1;
        }
        if (Arrows != 0)
        {
            // Adding n - 1 steps back by one once SetState wraps it: from state 0 of 3, the left
            // half leads to state 2.
            SetState(CurrentState() + (p.x < Size.x / 2 ? n - 1 : 1));
            return 1;
        }
        if (ClickSwitch != 0)
        {
            if (!IsClickable(p))
                return PassOn(event);
            SetState(CurrentState() + 1);
            return 1;
        }
        double const c = Vertical != 0 ? p.y : p.x;
        double const length = std::max(1, Vertical != 0 ? Size.y : Size.x);
        // The track is cut into n equal parts: with 4 states over 100 pixels, 50 picks state 2.
        // The far end would give 4, which the minimum below brings back to 3 rather than letting
        // it wrap to 0.
        int const state = static_cast<int>(n * std::clamp(c / length, 0.0, 1.0));
        SetState(std::min(state, n - 1));
        return 1;
    }
    if (type == Ev::RightRelease)
    {
        // In click mode a right release steps backwards, so the reset to the default below is
        // reached only in the other modes.
        if (Items.empty() && Arrows == 0 && ClickSwitch != 0)
        {
            SetState(CurrentState() + n - 1);
            return 1;
        }
        // RightClickDefault swaps the gestures: when off, the reset needs command alone; when on,
        // command alone is the one combination that doesn't reset.
        if (commandAlone != MWindows::RightClickDefault)
        {
            AfterValueOperation(Value->SetDefault());
            return 1;
        }
    }
    return MControl::Event(event);
}

int MCustomSwitch::GetCursor(MVector2DT<int> position, MCursor** cursor)
{
    using MCustomSwitchDetail::Nearest;
    if (!IsClickable(position))
        return -1;
    if (Items.empty())
        return MStdCursor::Link;
    // Uses the same conversion and inclusive bounds as the press in Event, so the link cursor
    // shows exactly where an item reacts.
    MVector2DT<int> const d(Nearest(position.x / ScalePair.x), Nearest(position.y / ScalePair.y));
    for (Item const& item : Items)
        if (d.x >= item.area.x1 && d.x <= item.area.x2 && d.y >= item.area.y1 && d.y <= item.area.y2)
            return MStdCursor::Link;
    return MControl::GetCursor(position, cursor);
}
