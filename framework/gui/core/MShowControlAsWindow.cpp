/*
 * Moves a control between its parent and a window of its own and back. Show first notes everything
 * Hide needs (parent, layout and index, client role, both types), then detaches the control and
 * makes it a window. Hide records the window's rectangle, destroys the system window and replays
 * the notes in reverse. The two work as a pair on one control at a time, with Control telling Hide
 * whether there is anything to undo.
 */
#include "core/MShowControlAsWindow.h"

#include "core/MControl.h"
#include "core/MControlPrivate.h"
#include "core/MLayoutBase.h"
#include "runtime/MException.h"

namespace MShowControlAsWindowParts
{
// The pointer leaves the window and its hover and focus paths are cleared.
void ResetPointerAndFocus(MControl* window)
{
    // Null is accepted because a control without a former parent has no former window.
    if (window != nullptr)
        window->PrepareStructuralChange();
}
} // namespace MShowControlAsWindowParts

void MShowControlAsWindow::Show(MControl& control, MControl& owner, MStringT<60> const& caption)
{
    using CF = MControl::ControlFlag;
    // These fields are read before SetParent and MakeWindow run, while the control still has its
    // place in the old parent.
    FormerParent = control.Parent;
    SavedControlType = control.ControlType;
    SavedCaptionType = control.CaptionType;
    SavedLayout = control.Layout;
    LayoutIndex = SavedLayout != nullptr ? MControlPrivate::IndexOf(SavedLayout->controls, &control) : -1;
    WasClientControl = FormerParent != nullptr && FormerParent->ClientControl == &control;
    // The client role is remembered in WasClientControl, so Hide can give it back through
    // SetClientLayout.
    if (WasClientControl)
    {
        control.Set(CF::IsClientControl, false);
        FormerParent->ClientControl = nullptr;
    }
    MControl* const formerWindow = FormerParent != nullptr ? FormerParent->Window : nullptr;
    try
    {
        control.SetParent(nullptr);
        control.Set(CF::Visible, true);
        MControl* const ownerWindow = owner.Has(CF::Root) ? nullptr : owner.Window;
        control.MakeWindow(ownerWindow, caption.IsEmpty() ? control.Caption : caption, 1, {0, 0}, {1, 1}, 0);
        MShowControlAsWindowParts::ResetPointerAndFocus(formerWindow);
        MShowControlAsWindowParts::ResetPointerAndFocus(&control);
        if (HasWindowRect)
        {
            control.Position = {WindowRect.x1, WindowRect.y1};
            control.AcceptResize({WindowRect.GetWidth(), WindowRect.GetHeight()});
            control.UpdateSystemWindowPositionAndSize();
        }
        control.Initialize();
        control.Set(CF::HelpRoot, true);
        control.Set(MControl::WindowFlag::SaveSubControlState, false);
        control.Show();
    }
    catch (MException const&)
    {
    }
    // Set after the catch, so Hide also undoes a Show that an MException cut short.
    Control = &control;
    if (formerWindow != nullptr)
        formerWindow->Initialize();
}

void MShowControlAsWindow::Hide()
{
    if (Control == nullptr)
        return;
    using CF = MControl::ControlFlag;
    MControl& control = *Control;
    // The corners are inclusive: a window at x = 100 with width 300 gives x2 = 399.
    WindowRect = {control.Position.x, control.Position.y, control.Position.x + control.Size.x - 1,
                  control.Position.y + control.Size.y - 1};
    HasWindowRect = true;
    try
    {
        control.Hide();
        control.DestroySystemWindow();
        MShowControlAsWindowParts::ResetPointerAndFocus(FormerParent != nullptr ? FormerParent->Window : nullptr);
        MShowControlAsWindowParts::ResetPointerAndFocus(&control);
        control.SetParent(FormerParent);
        // The saved types go back before Initialize, so that it runs with them.
        control.ControlType = SavedControlType;
        control.CaptionType = SavedCaptionType;
        control.Initialize();
        if (SavedLayout != nullptr)
        {
            SavedLayout->Add(control);
            MPointerList<MControl, 0>& list = SavedLayout->controls;
            int const last = MControlPrivate::IndexOf(list, &control);
            // Wherever Add put the control, it moves to its old index. With LayoutIndex 1 and a
            // list A, C, B after adding B, B is deleted at 2 and inserted at 1, giving A, B, C.
            if (last >= 0 && LayoutIndex >= 0)
            {
                list.Delete(last);
                list.Insert(LayoutIndex, &control);
            }
        }
        else if (WasClientControl && FormerParent != nullptr)
            FormerParent->SetClientLayout(&control);
        control.Set(CF::Visible, true);
        MControl& window = *control.Window;
        window.DetectMinimalSize();
        window.Initialize();
    }
    catch (MException const&)
    {
    }
    // A second Hide now returns at once; WindowRect stays for the next Show.
    Control = nullptr;
    FormerParent = nullptr;
}
