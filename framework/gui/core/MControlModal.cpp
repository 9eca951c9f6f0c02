// Modal levels of windows and the window state the window system keeps:
// the innermost modal window, whether a window may be minimized, maximizing
// and the buttons held.
#include "core/MControl.h"

#include "core/MWindows.h"
#include "windowsystem/MWindowSystem.h"

MControl* MControl::GetTopLevelModalChild() const
{
    MControl const* level = this;
    if (!Has(ControlFlag::Modal))
        for (MControl const* w = OwnerWindow; w != nullptr; w = w->OwnerWindow)
        {
            level = w;
            if (w->Has(ControlFlag::Modal))
                break;
        }
    MControl* deepest = level->GetModalChild();
    while (deepest != nullptr)
    {
        MControl* const above = deepest->GetModalChild();
        if (above == nullptr)
            break;
        deepest = above;
    }
    return deepest;
}

bool MControl::IsMinimizable() const
{
    for (MControl const* w = Window; w != nullptr; w = w->OwnerWindow)
    {
        if (w->Has(WindowFlag::HostEmbedded))
            return false;
        if (!w->Has(ControlFlag::Modal))
            return true;
    }
    return true;
}

bool MControl::IsMaximized() const
{
    MWindowSystem* const system = MWindows::GetWindowSystem();
    return system != nullptr && Window->Has(ControlFlag::HasSystemWindow) && system->IsMaximized(*Window) != 0;
}

namespace MControlModal
{
// Maximizes or restores control's window: only with a system window and
// for a control resizable in some direction; the mouse is released first
// and no resize or move goes on.
void ChangeMaximized(MControl& control, bool maximize)
{
    MWindowSystem* const system = MWindows::GetWindowSystem();
    MControl& window = *control.Window;
    if (system == nullptr || !window.Has(MControl::ControlFlag::HasSystemWindow) ||
        (!control.Has(MControl::WindowFlag::ResizableX) && !control.Has(MControl::WindowFlag::ResizableY)))
        return;
    system->SetMouseCapture(window, 0);
    if (maximize)
        system->Maximize(window);
    else
        system->UnMaximize(window);
    control.ResizeEdges = 0;
    control.Set(MControl::WindowFlag::MoveRunning, false);
}
} // namespace MControlModal

void MControl::Maximize()
{
    MControlModal::ChangeMaximized(*this, true);
}

void MControl::UnMaximize()
{
    MControlModal::ChangeMaximized(*this, false);
}

int MControl::GetButtons() const
{
    MWindowSystem* const system = MWindows::GetWindowSystem();
    return system != nullptr && Window->Has(ControlFlag::HasSystemWindow) ? system->GetButtons() : 0;
}
