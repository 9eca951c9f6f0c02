/*
 * Turns mouse, wheel and key events into changes of the control's value. Event takes them all: a
 * press goes to StartDrag, which sets the anchor, each move goes to Move, which turns the distance
 * into value steps and renews the anchor, and a release ends the drag or opens the editing. The
 * Dragging flag links these steps, since the release uses it to tell a finished drag from a click
 * meant for a tap or for text editing. What isn't handled here goes on to MControlValue::Event.
 */
#include "controls/MControlValueVerticalDragging.h"

#include <cmath>

#include "controls/MValueDrag.h"
#include "core/MWindows.h"
#include "events/MSystemEventParams.h"
#include "core/MStyleEnums.h"
#include "values/MValue.h"

namespace
{
using Ev = MSystemEventParams;
} // namespace

MControlValueVerticalDragging::MControlValueVerticalDragging(MControl& parent, MStringT<60> const& id, MValue* value,
                                                             char ownsValue)
    : MControlValue(parent, id, value, ownsValue)
{
    SetOption(Option::HorizontalBar, true);
    Set(ControlFlag::HoverHighlight, true);
    // Worked out once, from the value given here.
    StepDivisor = StepDivisorFor(value);
}

MControlValueVerticalDragging::~MControlValueVerticalDragging() = default;

// The result is at least 1, so Move can divide by it. 10 values give 100 and 300 values give 3;
// from 501 values on the integer division gives 1, as do 0 values or more than 1000. The cast is
// there because GetAvailableValueCount is called on a const value.
int MControlValueVerticalDragging::StepDivisorFor(MValue const* value)
{
    if (value == nullptr)
        return 1;
    int const count = const_cast<MValue*>(value)->GetAvailableValueCount();
    return count >= 1 && count <= 1000 ? 1000 / count : 1;
}

bool MControlValueVerticalDragging::IsTextArea(MVector2DT<int> const&)
{
    return false;
}

void MControlValueVerticalDragging::FinishDragging()
{
    SetDragFlag(DragFlag::Dragging, false);
}

void MControlValueVerticalDragging::StartDrag(MVector2DT<int> point, bool fromLeft)
{
    SetDragFlag(DragFlag::Dragging, true);
    Anchor = point;
    // Only a left drag drops the remainder; a middle drag goes on with the part step left from
    // before.
    if (fromLeft)
        StepRemainder = 0;
    // Every drag start takes the ratio to restore, so that Escape after a
    // middle drag never restores a ratio from another drag.
    if (Value != nullptr)
        StartRatio = Value->GetRatio();
}

void MControlValueVerticalDragging::EditRequest()
{
    // A divisor of 2 or more from StepDivisorFor means 1 to 500 available values. The value and
    // the preference are tested here as well because ShowValueSetMenu would silently return
    // without them, and the click would then not reach the text editor.
    if (StepDivisor >= 2 && Value != nullptr && MaxValue == nullptr && Value->IsDiscrete() && ValueMenuPreference)
        ShowValueSetMenu();
    else
        ShowEditText(0);
}

void MControlValueVerticalDragging::Move(MSystemEventParams const& event, MVector2DT<int> point)
{
    // Window y grows downwards, so the subtraction is turned round to make an upward drag raise
    // the value; along x, rightwards raises it.
    int const d = HasDragFlag(DragFlag::Horizontal) ? point.x - Anchor.x : Anchor.y - point.y;
    int const fine = MValueDrag::FineSteps(*this, d);
    int const total = fine + StepRemainder;
    // The division truncates towards zero, so the remainder keeps the sign of the total: with
    // divisor 100, a total of 250 gives 2 steps and leaves 50, while -250 gives -2 and leaves -50.
    // Slow movement adds up in the remainder instead of being lost.
    int amount = total / StepDivisor;
    StepRemainder = total - amount * StepDivisor;
    // The multiplier of 2 or 4 applies only to a divisor of 1 without Command and without the
    // middle button. Values with a larger divisor always move by single steps, so none is jumped
    // over by the multiplier.
    bool const fineMultiplier =
        (event.flags & Ev::FlagCommand) != 0 || StepDivisor > 1 || Has(ControlFlag::MiddlePressed);
    amount *= fineMultiplier ? 1 : HasDragFlag(DragFlag::HalfSpeed) ? 2 : 4;
    if (amount != 0 && Value != nullptr)
        AfterValueOperation(Value->Increase(amount));
    // The anchor becomes what SetCursorPos returns, so the next distance counts from this move and
    // not from the press. A move that lands on the anchor doesn't set the cursor again.
    if (point != Anchor)
        Anchor = SetCursorPos(Anchor, point, 0);
}

void MControlValueVerticalDragging::RightRelease(MSystemEventParams const& event)
{
    if ((event.flags & Ev::FlagOption) != 0)
    {
        ProcessTempoTap(1, 1);
        return;
    }
    // RightClickDefault swaps the two clicks. While it is false, a click for which CommandAlone is
    // false opens the menu and the other one resets; while it is true, it is the other way round.
    if (CommandAlone(event.flags) == MWindows::RightClickDefault)
    {
        DefaultMenu();
        return;
    }
    ResetToDefaults();
}

int MControlValueVerticalDragging::Event(MSystemEventParams const& event)
{
    MVector2DT<int> const point(event.pos.x - WindowPosition.x, event.pos.y - WindowPosition.y);
    bool const option = (event.flags & Ev::FlagOption) != 0;
    bool const shift = (event.flags & Ev::FlagShift) != 0;
    bool const command = (event.flags & Ev::FlagCommand) != 0;
    bool const dragging = HasDragFlag(DragFlag::Dragging);
    switch (event.type)
    {
    case Ev::LeftPress:
        // Cleared first, so that a flag left from an earlier drag can't make the release of a tap
        // or a text click look like the end of a drag.
        SetDragFlag(DragFlag::Dragging, false);
        // In the tap calls the first argument is 0 for a press and 1 for a release, the second 0
        // for the left button and 1 for the right. A press meant for text editing does nothing
        // yet; the release opens the editor.
        if (option)
            ProcessTempoTap(0, 0);
        else if (!(TextEditing && (shift || IsTextArea(point))))
            StartDrag(point, true);
        return 1;
    case Ev::MiddlePress:
        StartDrag(point, false);
        return 1;
    case Ev::MouseMove:
        if (!dragging)
            break;
        Move(event, point);
        return 1;
    case Ev::LeftRelease:
        if (!Has(ControlFlag::LeftPressed))
            return 1;
        // Dragging is tested first, so pressing Option or Shift in the middle of a drag neither
        // taps nor opens the editor.
        if (dragging)
            FinishDragging();
        else if (option)
            ProcessTempoTap(1, 0);
        else if (TextEditing && (shift || IsTextArea(point)))
            EditRequest();
        return 1;
    case Ev::LeftDoubleClick:
        FinishDragging();
        if (option)
            ProcessTempoTap(0, 0);
        else if (!TextEditing)
            StartDrag(point, true);
        else
            EditRequest();
        return 1;
    case Ev::RightPress:
    case Ev::RightDoubleClick:
        FinishDragging();
        // Only Option without Command and Shift is taken here. Other right presses go to the base
        // class, and the menu or the reset waits for the release.
        if (!(option && !command && !shift))
            break;
        if (MaxValue != nullptr)
            ProcessTempoTap(0, 1);
        return 1;
    case Ev::RightRelease:
        RightRelease(event);
        return 1;
    case Ev::MiddleRelease:
        FinishDragging();
        return 1;
    case Ev::Wheel:
        if (!ProcessValueWheel(Value, event.wheel, command || option || shift))
            break;
        return 1;
    case Ev::KeyDown:
        if (MValueDrag::IsStepKey(event.key))
        {
            ProcessValueKey(Value, event.key, command);
            return 1;
        }
        if (MValueDrag::IsRestoreKey(event.key) && dragging)
        {
            MValueDrag::RestoreRatio(*this, Value, StartRatio);
            return 1;
        }
        break;
    case Ev::KeyUp:
        if (MValueDrag::TakesKeyUp(event.key, dragging))
            return 1;
        break;
    // The drag ends here too, since its release may never arrive; the base class still gets the
    // event.
    case Ev::MouseLeave:
    case Ev::FocusLost:
        FinishDragging();
        break;
    default:
        break;
    }
    return MControlValue::Event(event);
}

int MControlValueVerticalDragging::GetCursor(MVector2DT<int> position, MCursor**)
{
    if (TextEditing)
    {
        // The buttons are asked for only when the window has a system window. The link cursor is
        // decided before the drag cursors, so it wins over them.
        bool const shown = Window != nullptr && Window->Has(ControlFlag::HasSystemWindow);
        if ((shown && (GetButtons() & Ev::FlagShift) != 0) || IsTextArea(position))
            return MStdCursor::Link;
    }
    if (HasDragFlag(DragFlag::Dragging))
        return MStdCursor::Hollow;
    return HasDragFlag(DragFlag::Horizontal) ? MStdCursor::ArrowLR : MStdCursor::ArrowUD;
}

void MControlValueVerticalDragging::GetHelpInfo(MXmlItem& item)
{
    MControlValue::GetHelpInfo(item);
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
        AddHelpEntry(item, "<control>Shift + left mouse button</control> or <control>double-click using left mouse "
                           "button</control> lets you edit the value as text. You can use the virtual keyboard or "
                           "type on your computer keyboard. In some cases this shows a menu with all possible values "
                           "instead.");
    AddHelpEntry(item, "<control>Alt + press then release</control> measures the time between the press and the "
                       "release and applies it as time/frequency tap. Usable only for certain values of course.");
}
