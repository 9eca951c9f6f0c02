/*
 * Turns mouse, wheel and key events into edits of one value or, on an interval tracker, two. Event
 * is the centre: a press records the start ratios and sets a drag flag, moves act according to
 * that flag, and a release clears it or opens the text editor. Position drags go through Jump,
 * which asks the window's style for a ratio, while fine drags count steps from Anchor. The start
 * ratios must be taken before the first edit, because Escape and Backspace put them back. The
 * vertical tracker leaves its dragging to its base class and adds only its setup, help texts and
 * text area.
 */
#include "controls/MTracker.h"

#include <algorithm>
#include <cmath>

#include "controls/MValueDrag.h"
#include "core/MControlType.h"
#include "core/MWindows.h"
#include "events/MSystemEventParams.h"
#include "core/MStyle.h"
#include "core/MStyleEnums.h"
#include "values/MValue.h"

namespace
{
using TrackerEv = MSystemEventParams;

// All four edges count as inside: a rectangle from x1 = 10 to x2 = 20 takes x = 20 as well, so it
// is 11 pixels wide.
bool InsideEdges(MRectT<int> const& r, MVector2DT<int> const& p)
{
    return p.x >= r.x1 && p.x <= r.x2 && p.y >= r.y1 && p.y <= r.y2;
}
} // namespace

// Both values go to the base class together with their ownership flags. A null maxValue gives a
// plain slider: the help texts and the right button's handling in Event test MaxValue for null to
// tell the two kinds apart.
MTracker::MTracker(MControl& parent, MStringT<60> const& id, MValue* value, char ownsValue, MValue* maxValue,
                   char ownsMaxValue)
    : MControlValue(parent, id, value, ownsValue, maxValue, ownsMaxValue)
{
    ControlType = MControlType::Tracker;
    Set(ControlFlag::HoverHighlight, true);
    LayoutRatio.y = 0;
    OpacityMetric = MStyleMetrics::UnitAlphaTracker;
    ColorMetric = MStyleMetrics::UnitColorizeTracker;
}

MTracker::~MTracker() = default;

// The base class fills the item first, then the description, name and entries of the tracker are
// set. An interval tracker gets its own list and returns early, since its right button edits the
// top limit instead of opening a menu. Entries about text editing appear only while TextEditing is
// on, so keep the texts in step with Event.
void MTracker::GetHelpInfo(MXmlItem& item)
{
    MControlValue::GetHelpInfo(item);
    SetHelpDescription(item, "Slider is an alternative to knob control, which is used by dragging the handle "
                             "horizontally. This way it is quicker to set the value roughly, but fine tuning is "
                             "needed to get higher accuracy.");
    if (MaxValue != nullptr)
    {
        SetHelpName(item, "Interval tracker");
        AddHelpEntry(item, "<control>Click and drag using the left mouse button</control> to change the bottom "
                           "limit.");
        if (TextEditing)
            AddHelpEntry(item, "<control>Shift + left mouse button or double-click</control> lets you edit the "
                               "bottom value as text. You can use the virtual keyboard or type on your computer "
                               "keyboard.");
        AddHelpEntry(item, "<control>Click and drag using the right mouse button</control> to change the top limit.");
        if (TextEditing)
            AddHelpEntry(item, "<control>Shift + right mouse button or double-click</control> lets you edit the top "
                               "value as text. You can use the virtual keyboard or type on your computer keyboard.");
        AddHelpEntry(item, "<control>Mouse wheel</control>, <control>arrow keys</control> and vertical drag using "
                           "<control>middle mouse button</control> or using <control>left mouse button while "
                           "holding Ctrl</control> modifies the bottom limit more precisely.");
        AddHelpEntry(item, "<control>Esc or Backspace keys</control> restore the original value when either one is "
                           "pressed during dragging.");
        AddHelpEntry(item, "<control>Home key</control> configures the minimal possible value, conversely "
                           "<control>End key</control> sets the maximal one to the bottom limit. Hold <control>Alt "
                           "key</control> to apply remarked tasks to the top limit.");
        AddHelpEntry(item, "<control>Alt + press then release</control> measures the time between the press and the "
                           "release and applies it as time/frequency tap. Usable only for certain values of course.");
        return;
    }
    SetHelpName(item, "Tracker");
    AddHelpEntry(item, "<control>Click and drag using the left mouse button</control> to change the value.");
    AddHelpEntry(item, "<control>Right mouse button</control> shows a menu with additional options. Hold "
                       "<control>ctrl/cmd</control> to select the default value.");
    AddHelpEntry(item, "<control>Mouse wheel</control>, <control>arrow keys</control> and vertical drag using "
                       "<control>middle mouse button</control> or using <control>left mouse button while holding "
                       "Ctrl</control> modifies the value more precisely.");
    AddHelpEntry(item, "<control>Home key</control> configures the minimal possible value, conversely <control>end "
                       "key</control> setups the maximal one.");
    AddHelpEntry(item, "<control>Esc or Backspace keys</control> restore the original value when either one is "
                       "pressed during dragging.");
    if (TextEditing)
        AddHelpEntry(item, "<control>Shift + left mouse button or double-click</control> lets you edit the value as "
                           "text. You can use the virtual keyboard or type on your computer keyboard.");
    AddHelpEntry(item, "<control>Alt + press then release</control> measures the time between the press and the "
                       "release and applies it as a time/frequency tap. Usable only for certain values of course.");
}

// Without a style no point is in the handle. The area comes from the style at each call, so it is
// the handle's place now, not where it was when the button went down.
bool MTracker::InHandle(MVector2DT<int> point)
{
    MStyle* const style = GetWindowStyle();
    return style != nullptr && InsideEdges(style->GetTrackerButtonArea(*this), point);
}

void MTracker::Jump(MValue* value, int x)
{
    MStyle* const style = GetWindowStyle();
    if (value == nullptr || style == nullptr)
        return;
    double ratio = style->GetTrackerRatio(*this, x);
    // NaN needs its own test because std::clamp would pass it through: its comparisons with NaN
    // are all false. A pointer beyond the track's end that gives 1.2 sets 1.0.
    ratio = std::isnan(ratio) ? 0.0 : std::clamp(ratio, 0.0, 1.0);
    // SetRatio's result is handed on, so the follow-up work knows whether the value really
    // changed.
    AfterValueOperation(value->SetRatio(ratio));
}

// Must run before the edit that starts a drag; after Jump the ratio read here would already be the
// new one and Escape would have nothing to return to. A value that is null leaves its start ratio
// untouched, and RestoreRatio ignores a null value.
void MTracker::TakeStartRatios()
{
    if (Value != nullptr)
        StartRatio = Value->GetRatio();
    if (MaxValue != nullptr)
        StartMaxRatio = MaxValue->GetRatio();
}

void MTracker::RightClickDefault(MSystemEventParams const& event)
{
    // The setting swaps the two kinds of right click. When it is true, Command alone opens the
    // menu and any other right click sets the default; when it is false, Command alone sets the
    // default and the others open the menu.
    if (CommandAlone(event.flags) == MWindows::RightClickDefault)
    {
        DefaultMenu();
        return;
    }
    bool const changed = Value != nullptr && Value->SetDefault();
    // The change event runs even when the value already was at its default; only the refresh below
    // depends on a real change.
    ExecuteOnChangeImmediately();
    if (changed)
        Actualise();
}

// Returns 1 for an event the tracker has used up; a case that breaks out of the switch passes the
// event on to MControlValue. The order of tests within a case sets the priority of the modifiers,
// so moving one changes which gesture wins.
int MTracker::Event(MSystemEventParams const& event)
{
    using Ev = TrackerEv;
    MVector2DT<int> const point(event.pos.x - WindowPosition.x, event.pos.y - WindowPosition.y);
    bool const option = (event.flags & Ev::FlagOption) != 0;
    bool const shift = (event.flags & Ev::FlagShift) != 0;
    bool const command = (event.flags & Ev::FlagCommand) != 0;
    bool const optionOnly = option && !command && !shift;
    // Both flags are read once, before the switch. Cases that clear a flag first and test these
    // copies afterwards, such as the right release, still see the state in which the event
    // arrived.
    bool const fine = HasTrackerFlag(TrackerFlag::FineDrag);
    bool const position = HasTrackerFlag(TrackerFlag::PositionDrag);
    // Chosen anew for each event, so pressing or letting go of Option during a fine drag switches
    // the value that the next move changes.
    MValue* const target = option && MaxValue != nullptr ? MaxValue : Value;
    switch (event.type)
    {
    case Ev::LeftPress:
    case Ev::LeftDoubleClick:
        SetTrackerFlag(TrackerFlag::FineDrag, false);
        // Option comes before double-click and Command: the press starts a time measurement and
        // sets no drag flag, so moves do not edit the value meanwhile.
        if (option)
        {
            ProcessTempoTap(0, 0);
            return 1;
        }
        if (event.type == Ev::LeftDoubleClick && TextEditing)
        {
            ShowEditText(0);
            return 1;
        }
        TakeStartRatios();
        if (command)
        {
            // Nothing changes at the press itself. Moves are counted from Anchor, so it has to be
            // set together with the flag.
            SetTrackerFlag(TrackerFlag::FineDrag, true);
            Anchor = point;
            return 1;
        }
        // The press is taken without setting a flag, so the value stays put and the release can
        // open the text editor. Without text editing, a press on the handle starts a position drag
        // like one on the track.
        if (TextEditing && (shift || InHandle(point)))
            return 1;
        SetTrackerFlag(TrackerFlag::PositionDrag, true);
        Jump(Value, point.x);
        return 1;
    case Ev::RightPress:
    case Ev::RightDoubleClick:
        SetTrackerFlag(TrackerFlag::FineDrag, false);
        if (optionOnly)
        {
            // A plain slider takes the event but measures nothing, as there is no maximum value to
            // apply the time to.
            if (MaxValue != nullptr)
                ProcessTempoTap(0, 1);
            return 1;
        }
        if (event.type == Ev::RightDoubleClick && TextEditing)
        {
            ShowEditText(1);
            return 1;
        }
        if ((shift || InHandle(point)) && TextEditing)
            return 1;
        if (MaxValue != nullptr)
        {
            TakeStartRatios();
            SetTrackerFlag(TrackerFlag::PositionDrag, true);
            Jump(MaxValue, point.x);
        }
        else
            RightClickDefault(event);
        return 1;
    case Ev::MiddlePress:
        TakeStartRatios();
        SetTrackerFlag(TrackerFlag::FineDrag, true);
        Anchor = point;
        return 1;
    case Ev::MouseMove:
        if (fine)
        {
            // Upward movement gives positive steps because y grows downwards: going from y = 50 to
            // y = 47 at DPI factor 1 makes 12 steps.
            int const steps = MValueDrag::FineSteps(*this, Anchor.y - point.y);
            if (steps != 0 && target != nullptr)
                AfterValueOperation(target->Increase(steps));
            // Runs for sideways movement too, where steps is 0. The next distance is measured from
            // the position that SetCursorPos returns, so storing it keeps movement from being
            // counted twice.
            if (point != Anchor)
                Anchor = SetCursorPos(Anchor, point, 0);
            return 1;
        }
        // The pressed button, not the flag, tells which value follows the pointer, as both buttons
        // share PositionDrag. With both down the left one wins.
        if (position && Has(ControlFlag::LeftPressed))
        {
            Jump(Value, point.x);
            return 1;
        }
        if (position && Has(ControlFlag::RightPressed) && MaxValue != nullptr)
        {
            Jump(MaxValue, point.x);
            return 1;
        }
        break;
    case Ev::LeftRelease:
        // A release whose press this control did not get is swallowed without ending anything.
        if (!Has(ControlFlag::LeftPressed))
            return 1;
        // A position drag ends here without looking at the handle, which has followed the pointer
        // and would otherwise open the text editor after a drag.
        if (position)
            TrackerFlags = 0;
        else if (!fine && TextEditing && (shift || InHandle(point)))
        {
            ShowEditText(0);
            SetTrackerFlag(TrackerFlag::FineDrag, false);
        }
        else
        {
            if (option)
                ProcessTempoTap(1, 0);
            SetTrackerFlag(TrackerFlag::FineDrag, false);
        }
        return 1;
    case Ev::RightRelease:
        if (!Has(ControlFlag::RightPressed) || MaxValue == nullptr)
            return 1;
        SetTrackerFlag(TrackerFlag::FineDrag, false);
        if (position)
            SetTrackerFlag(TrackerFlag::PositionDrag, false);
        else if (optionOnly)
            ProcessTempoTap(1, 1);
        else if ((shift || InHandle(point)) && TextEditing)
            ShowEditText(1);
        return 1;
    case Ev::MiddleRelease:
        SetTrackerFlag(TrackerFlag::FineDrag, false);
        return 1;
    case Ev::Wheel:
        // The wheel edits Value only, with Option as well; any of the three modifiers sets the
        // last argument. When it is not processed, the base class gets the event.
        if (!ProcessValueWheel(Value, event.wheel, command || option || shift))
            break;
        return 1;
    case Ev::KeyDown:
        if (MValueDrag::IsStepKey(event.key))
        {
            ProcessValueKey(target, event.key, command);
            return 1;
        }
        // Outside a drag these keys go on to the base class. Restoring leaves the drag flags set,
        // so further movement edits the value again.
        if (MValueDrag::IsRestoreKey(event.key) && (fine || position))
        {
            MValueDrag::RestoreRatio(*this, target, target == MaxValue ? StartMaxRatio : StartRatio);
            return 1;
        }
        break;
    case Ev::KeyUp:
        // A position drag takes Escape's press but not its release.
        if (MValueDrag::TakesKeyUp(event.key, fine))
            return 1;
        break;
    default:
        break;
    }
    return MControlValue::Event(event);
}

int MTracker::GetCursor(MVector2DT<int> position, MCursor** cursor)
{
    // Text editing is checked before the drags, so the link cursor also shows over the handle
    // during one. Shift extends it to the whole control, but the buttons are asked only when the
    // window has a system window.
    if (TextEditing)
    {
        bool const shown = Window != nullptr && Window->Has(ControlFlag::HasSystemWindow);
        if ((shown && (GetButtons() & TrackerEv::FlagShift) != 0) || InHandle(position))
            return MStdCursor::Link;
    }
    if (HasTrackerFlag(TrackerFlag::FineDrag))
        return MStdCursor::Hollow;
    if (HasTrackerFlag(TrackerFlag::PositionDrag))
        return MStdCursor::Arrow;
    return MControlValue::GetCursor(position, cursor);
}

// The width ratio is 0 here where the horizontal tracker zeroes the height ratio, and the client
// area is at least 80 high.
MVTracker::MVTracker(MControl& parent, MStringT<60> const& id, MValue* value, char ownsValue)
    : MControlValueVerticalDragging(parent, id, value, ownsValue)
{
    ControlType = MControlType::VTracker;
    LayoutRatio.x = 0;
    MinimalClientSize.y = 80;
}

MVTracker::~MVTracker() = default;

void MVTracker::GetHelpInfo(MXmlItem& item)
{
    MControlValueVerticalDragging::GetHelpInfo(item);
    SetHelpDescription(item, "Vertical slider is used in special cases, where the value has vertical meaning. It's "
                             "operated the same way as knobs and value buttons, mainly using vertical dragging.");
    // Named after what the description calls it.
    SetHelpName(item, "Vertical slider");
}

// Without a style there is no text area; otherwise the button's edges belong to it.
bool MVTracker::IsTextArea(MVector2DT<int> const& point)
{
    MStyle* const style = GetWindowStyle();
    return style != nullptr && InsideEdges(style->GetVTrackerButtonArea(*this), point);
}
