// Visibility, enabled state, collapse and the focus moves they cause.
#include "core/MControl.h"

#include "core/MRenderer.h"
#include "core/MWindows.h"
#include "events/MSystemEventParams.h"
#include "core/MStyle.h"
#include "windowsystem/MWindowSystem.h"

// Collapsing leaves Size untouched, so the expanded size is still known afterwards. With Size 200
// x 100 and CollapsedSize 80 x 20 a collapsed control counts as 200 x 20; with a Size.x of 50 it
// counts as 80 x 20.
MVector2DT<int> MControl::GetEffectiveSize() const
{
    if (!IsCollapsed())
        return Size;
    return {Size.x > CollapsedSize.x ? Size.x : CollapsedSize.x, CollapsedSize.y};
}

bool MControl::IsVisibleButMayBeEmpty() const
{
    for (MControl const* c = this; c != nullptr; c = c->Parent)
        if (!c->Has(ControlFlag::Visible))
            return false;
    return true;
}

// Only the control's own size is tested; from the ancestors just the Visible flags count.
bool MControl::IsShowing() const
{
    MVector2DT<int> const size = GetEffectiveSize();
    return size.x > 0 && size.y > 0 && IsVisibleButMayBeEmpty();
}

bool MControl::IsFocusable() const
{
    if (!Has(ControlFlag::TabStop) || !IsEnabled() || !Has(ControlFlag::AcceptsInput))
        return false;
    if (IsShowing())
        return true;
    MWindowSystem* const system = MWindows::GetWindowSystem();
    // A control that is not showing can still take the focus while its window has no native window
    // or that one is not visible. Show relies on this, as it picks the focus before it shows the
    // native window.
    return !Window->Has(ControlFlag::HasSystemWindow) || system == nullptr || system->IsVisible(*Window) == 0;
}

bool MControl::IsOnFocusPath() const
{
    if (Window->FocusControl == nullptr)
        return false;
    // Every parent up to the window must name the child below it as its FocusChild. The window
    // itself is on the path as soon as anything has the focus.
    for (MControl const* c = this; c != Window; c = c->Parent)
        if (c->Parent == nullptr || c->Parent->FocusChild != c)
            return false;
    return true;
}

// Walks the chain from the next control on and focuses the first one that qualifies. Callers
// change the flag first, so that controls below this one already fail IsFocusable through their
// ancestor in a window that is on the screen.
void MControl::MoveFocusAwayFrom()
{
    if (Window->FocusControl == nullptr || !IsOnFocusPath())
        return;
    for (MControl* c = NextInChain; c != nullptr; c = c->NextInChain)
    {
        if (c == this)
            break;
        if (c->IsFocusable())
        {
            c->SetFocus();
            return;
        }
    }
    // Reached when the chain ends or comes back round to this control without a candidate.
    SetFocus();
}

// Returns 1 when the flag changed and 0 when it already had the wanted value.
int MControl::SetVisible(char visible)
{
    bool const on = visible != 0;
    if (Has(ControlFlag::Visible) == on)
        return 0;
    // Has to be read before the flag changes; after it, a control being hidden would no longer
    // count as showing and NotifyHide would be skipped.
    bool const wasShowing = IsShowing();
    Set(ControlFlag::Visible, on);
    // Sets just the flag of the linked control and does not call its SetVisible, so two controls
    // linked to each other cannot call back and forth.
    if (LinkedControl != nullptr && LinkedControl->Has(ControlFlag::Visible) != on)
        LinkedControl->Set(ControlFlag::Visible, on);
    if (!on && wasShowing)
        NotifyHide();
    if (!Window->Has(ControlFlag::Initialized))
        return 1;
    if (!on)
        MoveFocusAwayFrom();
    if (Parent == nullptr)
    {
        Invalidate();
        return 1;
    }
    MVector2DT<int> const parentSize = Parent->GetEffectiveSize();
    // A parent that is hidden or has no area is not laid out again here.
    if (parentSize.x <= 0 || parentSize.y <= 0 || !Parent->IsVisibleButMayBeEmpty())
        return 1;
    Parent->ReInitializeAfterChange();
    return 1;
}

// Reports the control first and then its subcontrols, going down only into those with their own
// Visible flag; a subcontrol that was already hidden is left out with everything below it. The
// event carries the window as its control, while the dispatcher called is that of the control
// being hidden.
void MControl::NotifyHide()
{
    if (Window->Renderer != nullptr)
        Window->Renderer->HideControl(*this);
    MSystemEventParams event;
    event.control = Window;
    event.type = MSystemEventParams::ControlHidden;
    EventDispatcher(event);
    for (int i = 0; i < SubControls.GetCount(); ++i)
        if (SubControls[i]->Has(ControlFlag::Visible))
            SubControls[i]->NotifyHide();
}

void MControl::Show()
{
    if (!Has(ControlFlag::HasSystemWindow))
        return;
    MWindowSystem* const system = MWindows::GetWindowSystem();
    Set(ControlFlag::Visible, true);
    Set(WindowFlag::Shown, true);
    if (!Window->Has(ControlFlag::Initialized) && system != nullptr)
    {
        // Before the first initialization the native window's place is taken over, so that
        // Position agrees with it.
        MRectT<int> const rect = system->GetPositionAndSize(*this);
        Position = {rect.x1, rect.y1};
    }
    if (!Window->Has(ControlFlag::Initialized) || IsTopLevel())
        FirstInitialize();
    else if (Has(ControlFlag::Visible))
    {
        Invalidate();
        InitializeAllControls();
    }
    if (FocusControl == nullptr && PrevInChain != nullptr)
    {
        // The search begins right after PrevInChain and stops at PrevInChain at the latest, which
        // then gets the focus without being tested.
        MControl* c = PrevInChain->NextInChain;
        for (; c != PrevInChain && !c->IsFocusable(); c = c->NextInChain)
        {
        }
        c->SetFocus();
    }
    if (system != nullptr)
        system->Show(*this);
    // Hide leaves the Shown flag set, so owned windows hidden along with their owner come back
    // here. Activate follows last, which puts this window's activation after theirs.
    for (int i = 0; i < OwnedWindows.GetCount(); ++i)
        if (OwnedWindows[i]->Has(WindowFlag::Shown))
            OwnedWindows[i]->Show();
    Activate();
}

void MControl::SetEnabled(char enabled)
{
    bool const on = enabled != 0;
    if (Has(ControlFlag::Enabled) == on)
        return;
    Set(ControlFlag::Enabled, on);
    Invalidate();
    // The flag is already set at this point, so a link that leads back here ends at the equality
    // test above.
    if (LinkedControl != nullptr)
        LinkedControl->SetEnabled(enabled);
    if (!on && Window->Has(ControlFlag::Initialized))
        MoveFocusAwayFrom();
}

// Checks the own flag, then each step from child to parent up to the root. An exempting flag helps
// only for the step of the control that carries it; higher steps are tested again with the
// parent's flags.
bool MControl::IsEnabled() const
{
    if (!Has(ControlFlag::Enabled))
        return false;
    for (MControl const* c = this; c->Parent != nullptr; c = c->Parent)
    {
        MControl const& p = *c->Parent;
        if (p.Has(ControlFlag::ContentsDisabled) && !c->Has(ControlFlag::KeepsEnabledWithContents))
            return false;
        if (!c->Has(ControlFlag::IgnoreParentEnable) && !p.Has(WindowFlag::EnableSubControls) &&
            !c->Has(WindowFlag::IgnoreParentSubControlEnable))
            return false;
        // No flag of the child lifts this: a parent that is itself disabled disables its contents
        // even with IgnoreParentEnable.
        if (!p.Has(ControlFlag::Enabled))
            return false;
    }
    return true;
}

bool MControl::IsShowCollapseButton() const
{
    return Has(ControlFlag::Collapsable) && (CaptionButtons & 0x10) != 0;
}

namespace MControlVisibility
{
// Gives control the binding of a collapsed-state argument; false when
// nothing changed.
bool BindCollapsed(char*& inUse, char& own, char& valueSet, MTypeStorage<char, char> const& collapsed, bool outside,
                   bool hasValue)
{
    if (outside)
    {
        valueSet = 1;
        // Compares addresses, not contents: moving to another variable counts as a change even if
        // both hold the same value.
        if (inUse == collapsed.GetVariable())
            return false;
        inUse = collapsed.GetVariable();
        return true;
    }
    if (hasValue)
    {
        valueSet = 1;
        // The value goes through inUse, so when an outside char is bound, that char is what gets
        // read and written.
        if (*inUse == collapsed.GetValue())
            return false;
        *inUse = collapsed.GetValue();
        return true;
    }
    if (inUse == &own)
        return false;
    inUse = &own;
    return true;
}
} // namespace MControlVisibility

void MControl::SetCollapsed(MTypeStorage<char, char> collapsed)
{
    // A storage with an outside char binds to it; one with a value of its
    // own sets that value into the char in use (which may be shared).
    bool const outside = collapsed.IsBound();
    bool const hasValue = !outside;
    if (!MControlVisibility::BindCollapsed(CollapsedChar, OwnCollapsed, CollapsedValueSet, collapsed, outside,
                                           hasValue))
        return;
    OnCollapsedChanged();
    // The other controls on the link ring take the same binding, but OnCollapsedChanged is called
    // for this control alone. The walk ends at a null link or back at this control.
    for (MControl* c = CollapseLink; c != nullptr && c != this; c = c->CollapseLink)
        MControlVisibility::BindCollapsed(c->CollapsedChar, c->OwnCollapsed, c->CollapsedValueSet, collapsed, outside,
                                          hasValue);
    MControl& window = *Window;
    if (!window.Has(ControlFlag::Initialized))
        return;
    if (Parent == nullptr)
    {
        // Cleared before the new layout so that the minimal size does not count as detected from
        // the former state.
        Set(ControlFlag::MinimalSizeDetected, false);
        ReInitializeAfterChange();
        if (Has(ControlFlag::HasSystemWindow))
            UpdateSystemWindowPositionAndSize();
        return;
    }
    MVector2DT<int> size = window.GetEffectiveSize();
    bool const nowCollapsed = IsCollapsed();
    if (Has(ControlFlag::AdaptWindowOnCollapse) && nowCollapsed)
    {
        if (MStyle* style = GetWindowStyle())
            style->SetMinimalSizeAfterCollapse(window);
        window.Set(WindowFlag::SaveWindowSize, false);
    }
    // The window loses what the control gives up, on the axes marked at an earlier expansion. With
    // a window width of 600, Size.x 200 and CollapsedSize.x 40, the width becomes 600 - 160 = 440;
    // a control already smaller than its collapsed size takes nothing off.
    if (nowCollapsed && (Has(ControlFlag::ShrinkWidthOnCollapse) || Has(ControlFlag::ShrinkHeightOnCollapse)))
    {
        if (Has(ControlFlag::ShrinkWidthOnCollapse))
            size.x -= Size.x > CollapsedSize.x ? Size.x - CollapsedSize.x : 0;
        if (Has(ControlFlag::ShrinkHeightOnCollapse))
            size.y -= Size.y > CollapsedSize.y ? Size.y - CollapsedSize.y : 0;
        window.Size = size;
    }
    window.Set(ControlFlag::MinimalSizeDetected, false);
    window.ReInitializeAfterChange();
    // Here size still holds the window's size from before the layout, so the comparison shows
    // which axes grew. Going from 440 x 300 to 600 x 300 marks the width and clears the height,
    // and the next collapse shrinks the width only.
    if (!nowCollapsed)
    {
        MVector2DT<int> const grown = window.GetEffectiveSize();
        Set(ControlFlag::ShrinkWidthOnCollapse, size.x < grown.x);
        Set(ControlFlag::ShrinkHeightOnCollapse, size.y < grown.y);
    }
}
