#include "core/MWindow.h"

#include "core/MControlType.h"
#include "core/MWindows.h"
#include "core/MWindowsModule.h"
#include "windowsystem/MWindowSystem.h"

MWindow::MWindow(MControl& parent, MStringT<60> const& id) : MControl(parent, id) {}

MWindow::~MWindow() = default;

namespace MWindowMenuParts
{
// The GUI module's root control of owner; owner itself when its module has
// none (a control outside every module: it then becomes the menu's parent
// and the menu a window of its own through MakeWindow).
MControl& RootOf(MControl& owner)
{
    MWindowsModule* const module = owner.Module;
    return module != nullptr && module->RootControl != nullptr ? *module->RootControl : owner;
}
} // namespace MWindowMenuParts

MWindowMenu::MWindowMenu(MControl& owner, MStringT<60> const& id) : MWindow(MWindowMenuParts::RootOf(owner), id)
{
    MControl* const ownerWindow = owner.Has(ControlFlag::Root) ? nullptr : owner.Window;
    // Before the system window is made: the window system makes a menu an
    // override-redirect pop-up.
    ControlType = MControlType::Menu;
    MakeWindow(ownerWindow, MStringT<60>(), 1, {0, 0}, {1, 1}, 0);
    Set(WindowFlag::CaptionMove, false);
    Set(WindowFlag::MoveToScreenCenter, false);
    Set(WindowFlag::AutoSaveState, false);
    Set(WindowFlag::CloseOnDeactivation, true);
    CaptionType = MCaptionType::None;
    Initialize();
    ControlType = MControlType::Menu;
}

MWindowMenu::~MWindowMenu() = default;

int MWindowMenu::ExecuteModal()
{
    PlaceAtPointer();
    return DoModal();
}

void MWindowMenu::PlaceAtPointer()
{
    DetectMinimalSize();
    MWindowSystem* const system = MWindows::GetWindowSystem();
    MVector2DT<int> const pointer =
        system != nullptr && Has(ControlFlag::HasSystemWindow) ? system->GetMouseCursorPos() : MVector2DT<int>{0, 0};
    SetMenuPosition(pointer);
}
