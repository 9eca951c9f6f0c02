// Event routing: pointer events by position and capture, keyboard events
// along the focus path, notifications to their control; press, capture,
// hover, focus and activation bookkeeping; the click notifications, the
// keyboard shortcuts, the default buttons and the help keys.
#include "core/MControl.h"

#include <memory>

#include "core/MControlPrivate.h"
#include "core/MModalRun.h"
#include "core/MWindows.h"
#include "core/MWindowsModule.h"
#include "events/MSystemEventParams.h"
#include "core/MPopupMenuPresenter.h"
#include "core/MStyle.h"
#include "windowsystem/MWindowSystem.h"

using MControlPrivate::Inside;
using EventType = MSystemEventParams::Type;

namespace MControlEvents
{
MVector2DT<int> Minus(MVector2DT<int> a, MVector2DT<int> b)
{
    return {a.x - b.x, a.y - b.y};
}

// Whether the window-coordinate pos lies in a rectangle of control given
// relative to the control.
bool Holds(MControl const& control, MRectT<int> const& rect, MVector2DT<int> pos)
{
    MVector2DT<int> const at = control.WindowPosition;
    // The rectangle is shifted into window coordinates and its borders count as inside. With
    // WindowPosition.x = 40 and a rectangle from 0 to 9, x matches from 40 to 49.
    return pos.x >= rect.x1 + at.x && pos.x <= rect.x2 + at.x && pos.y >= rect.y1 + at.y && pos.y <= rect.y2 + at.y;
}

bool IsPointer(int type)
{
    // Depends on the order of the enumeration: the pointer types must stay contiguous from
    // LeftPress to MouseLeave.
    return type >= EventType::LeftPress && type <= EventType::MouseLeave;
}

bool IsKey(int type)
{
    // The key types likewise have to stay contiguous from KeyDown to Character.
    return type >= EventType::KeyDown && type <= EventType::Character;
}

bool DragRunning()
{
    return MWindows::Instance != nullptr && MWindows::Instance->DragSource != nullptr;
}

// An event of control's window sent on its behalf: the pointer position
// and buttons from the window system (0 without a system window).
MSystemEventParams PointerEvent(MControl& control, int type)
{
    MSystemEventParams event;
    MControl& root = *control.Window;
    event.control = &root;
    event.type = type;
    MWindowSystem* const system = MWindows::GetWindowSystem();
    if (system != nullptr && root.Has(MControl::ControlFlag::HasSystemWindow))
    {
        event.pos = system->GetWindowMouseCursorPos(root);
        event.flags = std::uint8_t(system->GetButtons());
    }
    return event;
}

MSystemEventParams Notification(MControl* control, int type)
{
    MSystemEventParams event;
    event.control = control;
    event.type = type;
    return event;
}

MOnKeyboardShortcutParams ShortcutRecord(MControl& control, MSystemEventParams const& event, std::uint8_t before)
{
    MOnKeyboardShortcutParams record;
    record.control = &control;
    record.key = event.key;
    record.flags = event.flags;
    record.pos = event.pos;
    // PreEvent passes 1 and CommonTail passes 0, so the same key is offered to shortcuts once
    // before the focused control gets it and, if still unanswered, once after.
    record.beforeFocused = before;
    return record;
}

// Queues a click notification when it has handlers.
void Queue(MEvent<MOnClickParams, MHandlerNoAdditionals>& event, MControl& control, MVector2DT<int> pos)
{
    event.Execute(&MEventProcessor::Global, MOnClickParams(&MEventProcessor::Global, &control, pos));
}
} // namespace MControlEvents

int MControl::StyleHook(MSystemEventParams const& event)
{
    MStyle* const style = GetWindowStyle();
    // Any answer other than 0 makes the dispatcher stop and return it; a missing style never
    // interferes.
    return style != nullptr ? style->Event(*this, event) : 0;
}

// Pointer events are routed by position and capture and key events by focus. What remains, such as
// focus and activation notices, is handled by this control itself without looking for a
// sub-control.
int MControl::EventDispatcher(MSystemEventParams const& event)
{
    if (MControlEvents::IsPointer(event.type))
        return DispatchPointerEvent(event);
    if (MControlEvents::IsKey(event.type))
        return DispatchKeyEvent(event);
    if (int const answer = StyleHook(event))
        return answer;
    // The destructor reports to DispatchFrame, so Gone tells whether a handler destroyed this
    // control during the call. Post-processing and the tail use members and must not run then.
    MControlPrivate::DispatchFrame const frame(*this);
    BasicEventProcessing(event);
    int const result = Event(event);
    if (frame.Gone())
        return result;
    BasicEventPostProcessing(event, result);
    return CommonTail(event, result);
}

int MControl::DispatchPointerEvent(MSystemEventParams const& event)
{
    // The hit is a direct sub-control, not the deepest one; each level finds its own hit as the
    // event descends.
    MControl* const hit = ControlAtPos(event.pos, 1);
    // Hover state is brought up to date before the event is handled; forwarded events leave it
    // alone.
    if (event.type <= EventType::Wheel && event.forwarded <= 0)
        ActualiseCapture(event.pos, hit);
    if (int const answer = StyleHook(event))
        return answer;
    // Every handler called below may destroy this control (and its window):
    // after each, a gone control is left alone.
    MControlPrivate::DispatchFrame const frame(*this);
    auto const hookConsumes = [this, &event]
    {
        if (OnSystemEvent.GetHandlerCount() == 0)
            return false;
        // Handlers work on a copy. Setting its type to TypeNone consumes the event, while other
        // changes to the copy do not reach the routing below.
        MSystemEventParams copy = event;
        MOnSystemEventParams params(nullptr, this, 0, &copy);
        OnSystemEvent.ExecuteImmediately(params);
        return copy.type == EventType::TypeNone;
    };
    // Other events are offered to the hook before processing. A left release is offered
    // afterwards, so that the pressed state and the capture are already undone even if a handler
    // consumes it.
    if (event.type != EventType::LeftRelease && hookConsumes())
        return 1;
    if (frame.Gone())
        return 0;
    int result = 0;
    // A nonzero answer, such as a finished resize or move, keeps the event from the sub-controls
    // and from this control, yet the result stays 0 and the tail still runs.
    if (PreEvent(hit, event) != 0)
        result = 0;
    else if (CaptureChild != nullptr)
        result = CaptureChild->EventDispatcher(event);
    else
    {
        bool passedThrough = false;
        bool own = true;
        // The sub-control under the pointer is passed over while the parent's capture points at
        // this control: the captured control then handles the event itself, whatever lies beneath
        // the pointer.
        if (hit != nullptr && hit->IsShowing() && hit->Has(ControlFlag::AcceptsInput) &&
            !(Parent != nullptr && Parent->CaptureChild == this))
        {
            result = hit->EventDispatcher(event);
            if (frame.Gone())
                return result;
            if (result != 0)
                own = false;
            else
                passedThrough = true;
        }
        // True when no sub-control took part or the one asked returned 0, so an unanswered event
        // is processed again one level up.
        if (own)
        {
            result = OwnPointerProcessing(event);
            if (frame.Gone())
                return result;
            // If the event went through a sub-control, the cursor was already chosen further down
            // and must not be replaced by this control's.
            if (!passedThrough && !Has(ControlFlag::MouseTransparent))
                UpdateCursor(MControlEvents::Minus(event.pos, WindowPosition));
        }
    }
    if (frame.Gone())
        return result;
    if (event.type == EventType::LeftRelease && hookConsumes())
        return 1;
    if (frame.Gone())
        return result;
    return CommonTail(event, result);
}

int MControl::OwnPointerProcessing(MSystemEventParams const& event)
{
    switch (event.type)
    {
    case EventType::LeftRelease:
        // During a drag a release means a drop. It is handled before the pressed test, because the
        // target never saw the press.
        if (MControlEvents::DragRunning())
        {
            FinishDragDrop(event);
            return 0;
        }
        // A release whose press did not arrive here is ignored, which keeps it from producing a
        // click; the right and middle buttons follow the same rule.
        if (!Has(ControlFlag::LeftPressed))
            return 0;
        break;
    case EventType::RightRelease:
        if (!Has(ControlFlag::RightPressed))
            return 0;
        break;
    case EventType::MiddleRelease:
        if (!Has(ControlFlag::MiddlePressed))
            return 0;
        break;
    case EventType::MouseMove:
        // The answer is dropped here; UpdateCursor asks CanDrop again when it picks the drag
        // cursor.
        if (MControlEvents::DragRunning())
            CanDrop(*MWindows::Instance->DragSource, MWindows::Instance->DragName,
                    MControlEvents::Minus(event.pos, WindowPosition));
        break;
    default:
        break;
    }
    if (Has(ControlFlag::MouseTransparent))
        return 0;
    MSystemEventParams own = event;
    // The buttons pressed on this control are added to the flags: 1 for left, 2 for middle, 4 for
    // right. Left and right held together add 5.
    own.flags |= std::uint8_t((Has(ControlFlag::LeftPressed) ? 1 : 0) | (Has(ControlFlag::RightPressed) ? 4 : 0) |
                              (Has(ControlFlag::MiddlePressed) ? 2 : 0));
    MControlPrivate::DispatchFrame const frame(*this);
    BasicEventProcessing(own);
    int const result = Event(own);
    if (!frame.Gone())
        BasicEventPostProcessing(own, result);
    return result;
}

int MControl::DispatchKeyEvent(MSystemEventParams const& event)
{
    if (int const answer = StyleHook(event))
        return answer;
    // Each control on the focus path runs PreEvent before passing the key down, so a shortcut
    // registered for that phase wins over the focused control.
    if (int const answer = PreEvent(FocusChild, event))
        return answer;
    MControlPrivate::DispatchFrame const frame(*this);
    int result;
    // FocusChild is the next step of the path and FocusControl its end. Once FocusControl has been
    // cleared, leftover FocusChild links are not followed and this control handles the key itself.
    if (Window->FocusControl != nullptr && FocusChild != nullptr)
        result = FocusChild->EventDispatcher(event);
    else
    {
        BasicEventProcessing(event);
        result = Event(event);
        if (frame.Gone())
            return result;
        BasicEventPostProcessing(event, result);
    }
    if (frame.Gone())
        return result;
    return CommonTail(event, result);
}

int MControl::CommonTail(MSystemEventParams const& event, int result)
{
    // An answered event skips everything below: shortcuts, default buttons, help and the claiming
    // of presses.
    if (result != 0)
        return result;
    bool const top = IsTopLevel();
    MControlPrivate::DispatchFrame const frame(*this);
    bool defaults = true;
    if (event.type == EventType::KeyUp)
    {
        // A release runs no shortcut handler. It is merely reported as handled when one matches,
        // so that the release of a shortcut key goes no further.
        if (OnKeyboardShortcut.HasMatchingHandler(MControlEvents::ShortcutRecord(*this, event, 0)))
        {
            result = 1;
            defaults = false;
        }
    }
    else if (event.type == EventType::KeyDown)
        result = OnKeyboardShortcut.Execute(&MEventProcessor::Global, MControlEvents::ShortcutRecord(*this, event, 0))
                     ? 1
                     : 0;
    if (defaults && result == 0 && top)
    {
        // Gone is tested first in the condition because DefaultButtons belongs to this control and
        // may not be read after its destruction. The first button with a nonzero answer ends the
        // loop.
        for (int i = 0; !frame.Gone() && i < DefaultButtons.GetCount() && result == 0; ++i)
            result = DefaultButtons[i]->PostEvent(event);
        // The window's own PostEvent is the last resort, after the default buttons.
        if (result == 0 && !frame.Gone())
            result = PostEvent(event);
    }
    if (frame.Gone())
        return result;
    if (top && event.type == EventType::KeyDown && Has(ControlFlag::HelpKeys) &&
        (event.key == MSystemEventParams::KeyF1 ||
         (event.key == 'H' && (event.flags & MSystemEventParams::FlagCommand) != 0)))
    {
        // The deepest control under the pointer, enabled or not.
        MControl* target = this;
        // Each round goes one level deeper to the first visible sub-control that holds the
        // pointer; the loop ends at a level where none does.
        for (bool found = true; found;)
        {
            found = false;
            for (int i = 0; i < target->SubControls.GetCount(); ++i)
            {
                MControl& sub = *target->SubControls[i];
                if (sub.Has(ControlFlag::Visible) && !sub.Has(ControlFlag::MouseTransparent) &&
                    MControlEvents::Holds(sub, sub.VisibleRect, event.pos))
                {
                    target = &sub;
                    found = true;
                    break;
                }
            }
        }
        target->DoHelp(0, target);
        if (frame.Gone())
            return result;
    }
    // Controls with this flag return the result as it is and do not claim presses.
    if (Has(ControlFlag::IgnoreParentEnable))
        return result;
    // Claiming the press stops the parent from processing it as its own, which would move the
    // focus and call TakeCapture for the parent, taking the capture from the control just pressed.
    if (event.type == EventType::RightPress || event.type == EventType::MiddlePress)
        return 1;
    // A left press is claimed this way only in windows with CaptionMove; elsewhere an unanswered
    // one continues to the parent.
    if (event.type == EventType::LeftPress && Window->Has(WindowFlag::CaptionMove))
        return 1;
    return result;
}

int MControl::ResendEvent(MControl& target, MSystemEventParams event)
{
    if (event.type <= EventType::MouseLeave)
    {
        MControl const& from = *Window;
        MControl const& to = *target.Window;
        event.pos = {event.pos.x + WindowPosition.x + from.Position.x - target.WindowPosition.x - to.Position.x,
                     event.pos.y + WindowPosition.y + from.Position.y - target.WindowPosition.y - to.Position.y};
    }
    return target.EventDispatcher(event);
}

// Handles the event on this control directly, past the style, the capture and the sub-controls.
// With toWindow set, an unanswered event then takes the normal route from the window down.
int MControl::PerformEvent(MSystemEventParams const& event, char toWindow)
{
    BasicEventProcessing(event);
    int result = Event(event);
    BasicEventPostProcessing(event, result);
    if (toWindow && result == 0)
        result = Window->EventDispatcher(event);
    return result;
}

void MControl::RepaintRule()
{
    // Without hover highlighting a press or a hover change asks for no repaint here, and passive
    // controls are left out as well.
    if (Has(ControlFlag::HoverHighlight) && !Has(ControlFlag::Passive))
        Invalidate();
}

void MControl::TakeCapture()
{
    // This control becomes the end of the capture path, and the loop makes each ancestor point one
    // step down towards it. Pointer events then follow these links whatever their position.
    CaptureChild = nullptr;
    MControl* c = this;
    for (; c->Parent != nullptr; c = c->Parent)
    {
        MControl& parent = *c->Parent;
        parent.CaptureChild = c;
        if (parent.HoverChild != nullptr && parent.HoverChild != c)
        {
            // LetMouseLeave resets the parent's HoverChild to null, so the new value has to be
            // assigned after the call.
            parent.HoverChild->LetMouseLeave();
            parent.HoverChild = c;
        }
    }
    // The loop ended at the topmost ancestor, and it is this one that holds the system's mouse
    // capture for the whole path.
    if (MWindowSystem* system = MWindows::GetWindowSystem(); system != nullptr && c->Has(ControlFlag::HasSystemWindow))
        system->SetMouseCapture(*c, 1);
}

void MControl::ReleaseCaptureAbove()
{
    // Clears the links of the ancestors but keeps this control's own CaptureChild, unlike
    // ReleaseCapturePath, which clears both.
    MControl* top = this;
    for (MControl* c = Parent; c != nullptr; c = c->Parent)
    {
        c->CaptureChild = nullptr;
        top = c;
    }
    if (MWindowSystem* system = MWindows::GetWindowSystem();
        system != nullptr && top->Has(ControlFlag::HasSystemWindow))
        system->SetMouseCapture(*top, 0);
}

void MControl::BasicEventProcessing(MSystemEventParams const& event)
{
    switch (event.type)
    {
    case EventType::LeftPress:
        // A forwarded press changes neither the focus nor the capture, although it still sets the
        // pressed state.
        if (event.forwarded == 0)
            SetFocus();
        // OnPress is queued on the press itself, without waiting for a release, and only within
        // SensitiveRect.
        if (Has(ControlFlag::FiresPress) && MControlEvents::Holds(*this, SensitiveRect, event.pos))
            MControlEvents::Queue(OnPress, *this, event.pos);
        if (event.forwarded == 0 && !Has(WindowFlag::NoPressCapture))
            TakeCapture();
        Set(ControlFlag::LeftPressed, true);
        RepaintRule();
        break;
    case EventType::RightPress:
    case EventType::MiddlePress:
        SetFocus();
        TakeCapture();
        Set(event.type == EventType::RightPress ? ControlFlag::RightPressed : ControlFlag::MiddlePressed, true);
        RepaintRule();
        break;
    case EventType::LeftDoubleClick:
        // A double click takes the place of a second press. Without the pressed flag set below,
        // OwnPointerProcessing would ignore the release that follows.
        if (event.forwarded == 0)
            TakeCapture();
        Set(ControlFlag::LeftPressed, true);
        RepaintRule();
        break;
    case EventType::RightDoubleClick:
    case EventType::MiddleDoubleClick:
        TakeCapture();
        Set(event.type == EventType::RightDoubleClick ? ControlFlag::RightPressed : ControlFlag::MiddlePressed, true);
        RepaintRule();
        break;
    case EventType::MouseEnter:
        RepaintRule();
        break;
    case EventType::FocusGained:
    case EventType::FocusLost:
        if (!Has(ControlFlag::Passive))
            Invalidate();
        break;
    case EventType::ActivationChanged:
        // Activation is told by the low byte of data1 alone: 0 means deactivated, anything else
        // activated.
        if ((event.data1 & 0xff) != 0)
        {
            Set(ControlFlag::Active, true);
            // Must follow the line above, since UpdateCursor shows the plain arrow for a window
            // that is not flagged Active.
            UpdateCursor();
        }
        else
        {
            // The focused control is told of the loss, but FocusControl is kept, so the window
            // still knows it on its next activation.
            if (FocusControl != nullptr)
                FocusControl->Event(MControlEvents::Notification(this, EventType::FocusLost));
            Set(ControlFlag::Active, false);
        }
        Invalidate();
        break;
    default:
        break;
    }
}

int MControl::BasicEventPostProcessing(MSystemEventParams const& event, int result)
{
    // Clicks count within SensitiveRect, which may differ from the VisibleRect used for finding
    // controls.
    bool const inside = MControlEvents::Holds(*this, SensitiveRect, event.pos);
    switch (event.type)
    {
    case EventType::LeftRelease:
    case EventType::RightRelease:
    case EventType::MiddleRelease:
    {
        ControlFlag::Enum const flag = event.type == EventType::LeftRelease    ? ControlFlag::LeftPressed
                                       : event.type == EventType::RightRelease ? ControlFlag::RightPressed
                                                                               : ControlFlag::MiddlePressed;
        // Pressed state and capture end wherever the button is released; only the click depends on
        // the pointer being inside. Dragging off a control before releasing therefore cancels the
        // click.
        Set(flag, false);
        ReleaseCaptureAbove();
        RepaintRule();
        // With OwnClick set no left click is queued here; right and middle clicks are not
        // affected.
        if (inside && !(event.type == EventType::LeftRelease && Has(ControlFlag::OwnClick)))
            MControlEvents::Queue(event.type == EventType::LeftRelease    ? OnClick
                                  : event.type == EventType::RightRelease ? OnRClick
                                                                          : OnMClick,
                                  *this, event.pos);
        break;
    }
    case EventType::LeftDoubleClick:
    case EventType::RightDoubleClick:
    case EventType::MiddleDoubleClick:
        if (inside)
            MControlEvents::Queue(event.type == EventType::LeftDoubleClick    ? OnDblClick
                                  : event.type == EventType::RightDoubleClick ? OnRDblClick
                                                                              : OnMDblClick,
                                  *this, event.pos);
        break;
    case EventType::MouseLeave:
        // With the flags cleared, a release arriving after the pointer has left finds no press and
        // is ignored.
        Set(ControlFlag::LeftPressed, false);
        Set(ControlFlag::MiddlePressed, false);
        Set(ControlFlag::RightPressed, false);
        RepaintRule();
        break;
    default:
        break;
    }
    return result;
}

MControl* MControl::ControlAtPos(MVector2DT<int> const& pos, char enabledOnly)
{
    // Looks one level down. Where sub-controls overlap, the first in the list wins, and
    // NextControlAtPos can continue behind it.
    for (int i = 0; i < SubControls.GetCount(); ++i)
    {
        MControl& sub = *SubControls[i];
        if (!sub.Has(ControlFlag::Visible) || sub.Has(ControlFlag::MouseTransparent))
            continue;
        // With enabledOnly 0, disabled controls and those that take no input are found too.
        if (enabledOnly && (!sub.IsEnabled() || !sub.Has(ControlFlag::AcceptsInput)))
            continue;
        if (MControlEvents::Holds(sub, sub.VisibleRect, pos))
            return &sub;
    }
    return nullptr;
}

MControl* MControl::ControlDirectlyAtPos(MVector2DT<int> const& pos, char enabledOnly)
{
    MControl* c = this;
    // Descends until no sub-control matches. If none matches at all, the result is this control
    // itself and never null.
    while (MControl* hit = c->ControlAtPos(pos, enabledOnly))
        c = hit;
    return c;
}

MControl* MControl::NextControlAtPos(MVector2DT<int> const& pos, char enabledOnly)
{
    if (Parent == nullptr)
        return nullptr;
    MPointerList<MControl, 0>& siblings = Parent->SubControls;
    int i = MControlPrivate::IndexOf(siblings, this);
    // IndexOf gives a negative index for a control that is not listed; -1 becomes 0 after the
    // increment and i > 0 ends the loop at once. A control at index 2 starts the search at 3.
    for (++i; i > 0 && i < siblings.GetCount(); ++i)
    {
        MControl& sub = *siblings[i];
        if (!sub.Has(ControlFlag::Visible) || sub.Has(ControlFlag::MouseTransparent))
            continue;
        if (enabledOnly && (!sub.IsEnabled() || !sub.Has(ControlFlag::AcceptsInput)))
            continue;
        if (MControlEvents::Holds(sub, sub.VisibleRect, pos))
            return &sub;
    }
    return nullptr;
}

void MControl::ActualiseCapture(MVector2DT<int> const& pos, MControl* hit)
{
    // Hover is frozen while a sub-control has the capture, while the window is moving, and while
    // this control is itself the captured one.
    if (CaptureChild != nullptr || Has(WindowFlag::Moving) || (Parent != nullptr && Parent->CaptureChild == this))
        return;
    if (hit == nullptr)
        hit = ControlAtPos(pos, 1);
    if (HoverChild != hit)
    {
        // The old sub-control leaves first, since its LetMouseLeave clears HoverChild. The new one
        // is sent its MouseEnter when the event reaches it and it runs this same method.
        if (HoverChild != nullptr)
            HoverChild->LetMouseLeave();
        HoverChild = hit;
    }
    MWindowSystem* const system = MWindows::GetWindowSystem();
    bool const reportsLeave = system != nullptr && (system->GetCapabilities() & MWindowSystem::ReportsMouseLeave) != 0;
    // If the system reports when the mouse leaves, an event arriving here counts as inside without
    // a position test. Otherwise the position decides, and leaving is detected here.
    if (reportsLeave || MControlEvents::Holds(*this, VisibleRect, pos))
    {
        if (!Has(WindowFlag::MouseInside))
            LetMouseEnter();
    }
    else if (Has(WindowFlag::MouseInside))
        LetMouseLeave();
}

void MControl::LetMouseEnter()
{
    // Set before the event goes out, so that another event handled meanwhile does not enter a
    // second time.
    Set(WindowFlag::MouseInside, true);
    if (Parent != nullptr)
        Parent->HoverChild = this;
    EventDispatcher(MControlEvents::PointerEvent(*this, EventType::MouseEnter));
    MControl& root = *Window;
    if (MWindowSystem* system = MWindows::GetWindowSystem();
        system != nullptr && root.Has(ControlFlag::HasSystemWindow))
        system->ProcessMouseEnterLeave(*this, 1);
}

void MControl::LetMouseLeave()
{
    MControl& root = *Window;
    if (MWindowSystem* system = MWindows::GetWindowSystem();
        system != nullptr && root.Has(ControlFlag::HasSystemWindow))
        system->ProcessMouseEnterLeave(*this, 0);
    if (HoverChild != nullptr)
    {
        MControl* const hovered = HoverChild;
        // The hovered sub-control leaves before this one, so the leave events run from the deepest
        // control outwards.
        hovered->LetMouseLeave();
        HoverChild = nullptr;
    }
    Set(WindowFlag::MouseInside, false);
    // A remaining capture link would send the MouseLeave below to the captured sub-control instead
    // of this control.
    CaptureChild = nullptr;
    if (Parent != nullptr)
        Parent->HoverChild = nullptr;
    EventDispatcher(MControlEvents::PointerEvent(*this, EventType::MouseLeave));
}

void MControl::SetFocus()
{
    // A top-level control activates its window even if it cannot take the focus itself.
    if (Parent == nullptr)
        Activate();
    MControl& window = *Window;
    // Setting the focus where it already is sends no events.
    if (window.FocusControl == this || !IsFocusable())
        return;
    MControl* const old = window.FocusControl;
    // The new focus and its path are in place before either notification, so handlers that ask for
    // the focus see the new control.
    window.FocusControl = this;
    FocusChild = nullptr;
    // Links every ancestor to the step below it. Key events start at the window and follow these
    // links, so links left in the previous branch are no longer reached.
    for (MControl* c = this; c->Parent != nullptr; c = c->Parent)
        c->Parent->FocusChild = c;
    // The old control hears of its loss before the new one hears of its gain.
    if (old != nullptr)
        old->EventDispatcher(MControlEvents::Notification(old, EventType::FocusLost));
    EventDispatcher(MControlEvents::Notification(this, EventType::FocusGained));
}

MControl* MControl::GetModalChild() const
{
    for (int i = 0; i < OwnedWindows.GetCount(); ++i)
    {
        MControl* const owned = OwnedWindows[i];
        // A shown modal window is returned without looking at the windows it owns; other owned
        // windows are searched depth first.
        if (owned->Has(ControlFlag::Modal) && owned->IsShowing())
            return owned;
        if (MControl* modal = owned->GetModalChild())
            return modal;
    }
    return nullptr;
}

void MControl::Activate()
{
    MControl& root = *Window;
    MWindowSystem* const system = MWindows::GetWindowSystem();
    if (!root.Has(ControlFlag::HasSystemWindow) || system == nullptr)
        return;
    // The owner is deactivated first: data1 is 0 and data2 carries the address of the window
    // taking over.
    if (MControl* owner = OwnerWindow)
    {
        MSystemEventParams deactivated = MControlEvents::Notification(owner, EventType::ActivationChanged);
        deactivated.data1 = 0;
        deactivated.data2 = std::uint64_t(reinterpret_cast<std::uintptr_t>(this));
        owner->EventDispatcher(deactivated);
        owner->LetMouseLeave();
    }
    LetMouseLeave();
    MControl* const deepest = GetTopLevelModalChild();
    // A modal window further down takes precedence: it is activated in place of this one, which
    // returns without becoming Active.
    if (deepest != nullptr && deepest != this)
    {
        system->Activate(*deepest->Window);
        return;
    }
    system->Activate(root);
    // The activation itself (type 18, activated): a popup owner among the
    // sub-controls is not told that a popup finished.
    MSystemEventParams activated = MControlEvents::Notification(&root, EventType::ActivationChanged);
    activated.data1 = 1;
    Event(activated);
    // Event was called directly, without BasicEventProcessing, which would otherwise set this
    // flag.
    Set(ControlFlag::Active, true);
}

int MControl::PreEvent(MControl*, MSystemEventParams const& event)
{
    switch (event.type)
    {
    case EventType::LeftPress:
    case EventType::RightPress:
    case EventType::MiddlePress:
        // A new press drops any drag still recorded, so its release is not mistaken for a drop.
        if (MWindows::Instance != nullptr)
            MWindows::Instance->DragSource = nullptr;
        return 0;
    case EventType::LeftRelease:
        // Only the top-level control ends a resize or move, and the release that ends it reaches
        // no control as a click.
        return IsTopLevel() && FinishResizeMove(event.pos) ? 1 : 0;
    case EventType::MouseMove:
        return IsTopLevel() && ProcessMouseMoveForResizeMove(event.pos) ? 1 : 0;
    case EventType::KeyDown:
        UpdateCursor();
        // A shortcut executed here answers the key, so the focused control does not receive it.
        return OnKeyboardShortcut.Execute(&MEventProcessor::Global, MControlEvents::ShortcutRecord(*this, event, 1))
                   ? 1
                   : 0;
    case EventType::KeyUp:
        UpdateCursor();
        return OnKeyboardShortcut.HasMatchingHandler(MControlEvents::ShortcutRecord(*this, event, 1)) ? 1 : 0;
    default:
        return 0;
    }
}

int MControl::Event(MSystemEventParams const& event)
{
    MControl& root = *Window;
    switch (event.type)
    {
    case EventType::RightRelease:
    {
        // The help menu appears only for a control inside a window that has a help text and no
        // right-click handlers of its own.
        if (IsTopLevel() || Help.IsEmpty() || OnRClick.GetHandlerCount() != 0)
            return 0;
        MPopupMenuPresenter::Item const help = {"Help", "Displays information about the control.", MStdIcon::Help, 2};
        MOpenPopupMenu(*this, MStringT<60>("Help"), &help, 1,
                       [this](long long chosen)
                       {
                           // The number must match the one given to the menu item above.
                           if (chosen == 2)
                               DoHelp(0, this);
                       });
        return 1;
    }
    case EventType::KeyDown:
    {
        int const key = event.key;
        bool const tab = key == MSystemEventParams::KeyTab;
        // Shift+Tab, Left and Up go backwards; Tab, Right and Down go forwards.
        bool const backwards = (tab && (event.flags & MSystemEventParams::FlagShift) != 0) ||
                               key == MSystemEventParams::KeyArrowLeft || key == MSystemEventParams::KeyArrowUp;
        if (tab || key == MSystemEventParams::KeyArrowLeft || key == MSystemEventParams::KeyArrowUp ||
            key == MSystemEventParams::KeyArrowRight || key == MSystemEventParams::KeyArrowDown)
        {
            MControl* c = backwards ? PrevInChain : NextInChain;
            // Skips controls that cannot take the focus. The walk ends at an open end of the
            // chain, or back at this control when the chain is a ring.
            while (c != nullptr && c != this && !c->IsFocusable())
                c = backwards ? c->PrevInChain : c->NextInChain;
            if (c != nullptr)
                c->SetFocus();
            // The key counts as handled even if no other control could take the focus.
            return 1;
        }
        if (key == MSystemEventParams::KeyEscape)
        {
            // Escape cancels a running drag first; closing the window takes another press.
            if (MControlEvents::DragRunning())
            {
                MWindows::Instance->DragSource = nullptr;
                AfterDragDrop(*this, MWindows::Instance->DragName, MVector2DT<int>{0, 0}, 0);
                return 1;
            }
            if (root.Has(ControlFlag::CloseOnEscape))
            {
                // The key is answered even when CanClose refuses, so it does not travel on.
                if (root.CanClose())
                    root.Close();
                return 1;
            }
        }
        return 0;
    }
    case EventType::KeyUp:
        // Releases of the navigation keys are answered like their presses, so that they are not
        // offered to other controls on their own.
        switch (event.key)
        {
        case MSystemEventParams::KeyTab:
        case MSystemEventParams::KeyArrowLeft:
        case MSystemEventParams::KeyArrowRight:
        case MSystemEventParams::KeyArrowUp:
        case MSystemEventParams::KeyArrowDown:
            return 1;
        case MSystemEventParams::KeyEscape:
            return root.Has(ControlFlag::CloseOnEscape) ? 1 : 0;
        default:
            return 0;
        }
    case EventType::ActivationChanged:
    {
        bool const activated = (event.data1 & 0xff) != 0;
        // A window with a modal child on show stays open, because opening that child is itself a
        // reason for the deactivation.
        if (!activated && IsTopLevel() && Has(WindowFlag::CloseOnDeactivation) && Has(ControlFlag::Modal) &&
            GetModalChild() == nullptr && Has(ControlFlag::HasSystemWindow))
        {
            // A modeless modal window runs no loop, so its result is set and it is closed here.
            // Otherwise the window system has to end the running loop.
            if (Has(WindowFlag::ModelessModal))
            {
                ModalResult = MModalValue::Cancel;
                CloseWindow();
            }
            else if (MWindowSystem* system = MWindows::GetWindowSystem())
                system->EndModal(*this, MModalValue::Cancel);
        }
        // Sub-controls receive the event through Event and not the dispatcher, so their Active
        // flags stay as they are and no focus notices are sent for them.
        for (int i = 0; i < SubControls.GetCount(); ++i)
            SubControls[i]->Event(event);
        return 0;
    }
    default:
        return 0;
    }
}
