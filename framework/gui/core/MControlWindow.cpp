// Windows and their system windows: making a control a window, the native
// window behind it, owner windows, hiding, embedding in a host view and the
// placement of windows on the screen.
#include "core/MControl.h"

#include "core/MControlPrivate.h"
#include "core/MControlType.h"
#include "core/MWindows.h"
#include "core/MStyle.h"
#include "windowsystem/MWindowSystem.h"

#include <algorithm>
#include <cmath>

using MControlPrivate::IndexOf;

namespace MControlWindow
{
// The display scale of window: the window system's DPI factor for it as a
// whole number, its default factor while the window has no native
// counterpart yet (an answer of 0); never below 1.
int DisplayScale(MWindowSystem& system, MControl& window)
{
    double factor = system.GetDPIFactor(window);
    if (!(factor > 0.0) || !std::isfinite(factor))
        factor = system.DefaultDPIFactor;
    if (!(factor > 0.0) || !std::isfinite(factor) || factor > 64.0)
        return 1;
    return std::max(1, int(std::lround(factor)));
}

// length rounded up to a multiple of scale (from 2 on).
int RoundUpToScale(int length, int scale)
{
    if (scale < 2 || length % scale == 0)
        return length;
    long long const rounded = (static_cast<long long>(length) / scale + 1) * scale;
    return rounded > 2147483647LL ? length : int(rounded);
}

// A size for the window system: each length at least 16, then a multiple of
// the display scale.
MVector2DT<int> SystemSize(MVector2DT<int> size, int scale)
{
    return {RoundUpToScale(std::max(16, size.x), scale), RoundUpToScale(std::max(16, size.y), scale)};
}

// Fits [a1, a2] into [s1, s2] keeping its length: moved back by the overhang
// at the far end, then forward by the shortfall at the near end (which may
// push the far end out again).
void FitAxis(int& a1, int& a2, int s1, int s2)
{
    if (a2 > s2)
    {
        a1 -= a2 - s2;
        a2 = s2;
    }
    if (a1 < s1)
    {
        a2 += s1 - a1;
        a1 = s1;
    }
}

// The window types a window keeps; every other one becomes "window".
void FixWindowType(MControl& window)
{
    if (window.ControlType != MControlType::Empty && window.ControlType != MControlType::NoBackground &&
        window.ControlType != MControlType::Menu)
        window.ControlType = MControlType::Window;
}

// What a control that becomes a window takes: no tab stop, not modal,
// movable, and resizable both ways when it detects its resizability.
void SetWindowFlags(MControl& window)
{
    FixWindowType(window);
    window.Set(MControl::ControlFlag::TabStop, false);
    window.Set(MControl::ControlFlag::Modal, false);
    window.Set(MControl::WindowFlag::Movable, true);
    if (window.Has(MControl::WindowFlag::AutoDetectResizability))
    {
        window.Set(MControl::WindowFlag::ResizableX, true);
        window.Set(MControl::WindowFlag::ResizableY, true);
    }
}

// Takes window off its owner's list of owned windows.
void LeaveOwner(MControl& window)
{
    if (MControl* owner = window.OwnerWindow)
        if (int const i = IndexOf(owner->OwnedWindows, &window); i >= 0)
            owner->OwnedWindows.Delete(i);
}

void Register(MControl& window)
{
    if (MWindows* registry = MWindows::Instance; registry != nullptr && !registry->IsValidWindow(window))
        registry->Windows.Add(&window);
}

// Raises a counter for the life of the object and lowers it again, never
// below 0.
class DepthGuard
{
public:
    explicit DepthGuard(std::int32_t& depth) : depth(depth) { ++depth; }
    ~DepthGuard() { depth = depth > 0 ? depth - 1 : 0; }
    DepthGuard(DepthGuard const&) = delete;
    DepthGuard& operator=(DepthGuard const&) = delete;

private:
    std::int32_t& depth;
};
} // namespace MControlWindow

void MControl::MakeWindow(MControl* owner, MStringT<60> const& caption, char resizable, MVector2DT<int> const& position,
                          MVector2DT<int> const& size, char viewOnly)
{
    MControl* ownerWindow = nullptr;
    if (owner != nullptr && owner->Window != nullptr && owner->Window->Has(ControlFlag::HasSystemWindow) &&
        !owner->Window->Has(ControlFlag::Root))
        ownerWindow = owner->Window;
    if (!IsTopLevel())
        SetParent(nullptr);
    if (ownerWindow != nullptr && ownerWindow->Style != nullptr)
        SetStyle(&ownerWindow->Style->GetStyleForWindow(*ownerWindow));
    MControlWindow::SetWindowFlags(*this);
    if (CaptionType == MCaptionType::None)
        CaptionType = MCaptionType::Large;
    if (position.x > 0 || position.y > 0)
    {
        Position = position;
        if (size.x >= 2)
        {
            MStyle* const style = GetWindowStyle();
            Size = {std::max(1, style != nullptr ? style->ConvertStandardX(size.x) : size.x),
                    std::max(1, style != nullptr ? style->ConvertStandardY(size.y) : size.y)};
        }
    }
    CreateSystemWindow(caption, resizable, Position, Size, ownerWindow, viewOnly);
}

void MControl::CreateSystemWindow(MStringT<60> const& caption, char resizable, MVector2DT<int> position,
                                  MVector2DT<int> size, MControl* owner, char viewOnly)
{
    Caption = caption;
    if (MWindowSystem* system = MWindows::GetWindowSystem())
        system->CreateWindowControl(*this, caption, resizable, position,
                                    MControlWindow::SystemSize(size, MControlWindow::DisplayScale(*system, *this)),
                                    viewOnly);
    Set(WindowFlag::ViewOnly, viewOnly != 0);
    CreateRenderer();
    // An owner that still lists the window would keep a pointer to it after
    // it is gone.
    MControlWindow::LeaveOwner(*this);
    OwnerWindow = nullptr;
    Set(ControlFlag::HasSystemWindow, true);
    SetParentWindow(owner);
    Set(ControlFlag::Visible, false);
    MControlWindow::Register(*this);
}

bool MControl::RestoreSystemWindow(char resizable, char viewOnly)
{
    if (Has(ControlFlag::HasSystemWindow))
        return false;
    MControlWindow::SetWindowFlags(*this);
    MWindowSystem* const system = MWindows::GetWindowSystem();
    Size = MControlWindow::SystemSize(Size, system != nullptr ? MControlWindow::DisplayScale(*system, *this) : 1);
    if (system != nullptr)
        system->CreateWindowControl(*this, Caption, resizable, Position, Size, viewOnly);
    Set(WindowFlag::ViewOnly, viewOnly != 0);
    CreateRenderer();
    Set(ControlFlag::HasSystemWindow, true);
    Set(ControlFlag::Visible, false);
    MControlWindow::Register(*this);
    return true;
}

void MControl::SetParentWindow(MControl* owner)
{
    MControl* const newOwner = owner != nullptr ? owner->Window : nullptr;
    if (newOwner == OwnerWindow)
        return;
    MControlWindow::LeaveOwner(*this);
    OwnerWindow = newOwner;
    if (newOwner != nullptr && MWindows::Instance != nullptr && MWindows::Instance->IsValidWindow(*newOwner))
        newOwner->OwnedWindows.Add(this);
    SetStyle(OwnerWindow);
    if (Has(ControlFlag::HasSystemWindow))
        if (MWindowSystem* system = MWindows::GetWindowSystem())
            system->SetParent(*this, OwnerWindow, char((WindowFlags >> 17) & 1u));
}

void MControl::SetSystemParent(void* view, void* window)
{
    if (Has(ControlFlag::HasSystemWindow))
        if (MWindowSystem* system = MWindows::GetWindowSystem())
            system->SetSystemParent(*this, view, window);
    Set(WindowFlag::HostEmbedded, view != nullptr);
    AfterChangeSystemParent();
}

void MControl::AfterChangeSystemParent() {}

void MControl::Hide()
{
    MWindowSystem* const system = MWindows::GetWindowSystem();
    if (!Has(ControlFlag::HasSystemWindow))
        return;
    Set(ControlFlag::Modal, false);
    if (IsTopLevel() && Has(WindowFlag::AutoSaveState) &&
        (!Has(WindowFlag::SaveOnlyWhenAccepted) || ModalResult == MModalValue::None || ModalResult == MModalValue::Ok))
        SaveState();
    for (int i = 0; i < OwnedWindows.GetCount(); ++i)
        OwnedWindows[i]->Hide();
    ReleaseCaptureAbove();
    if (system != nullptr)
        system->Hide(*this);
    Set(ControlFlag::Visible, false);
    NotifyHide();
}

void MControl::MoveToScreenCenter()
{
    MWindowSystem* const system = MWindows::GetWindowSystem();
    if (system == nullptr)
        return;
    MRectT<int> const screen =
        OwnerWindow != nullptr ? system->GetControlScreenRect(*OwnerWindow) : system->GetScreenRect(nullptr);
    int const cx = (screen.x1 + screen.x2) / 2;
    int const cy = (screen.y1 + screen.y2) / 2;
    MVector2DT<int> const size = GetEffectiveSize();
    MVector2DT<int> const q{std::max(0, cx - size.x / 2), std::max(0, cy - size.y / 2)};
    if (Has(ControlFlag::HasSystemWindow))
        system->SetPosition(*this, q);
}

void MControl::SetMenuPosition(MVector2DT<int> const& position)
{
    MWindowSystem* const system = MWindows::GetWindowSystem();
    if (system == nullptr)
        return;
    MRectT<int> const screen = system->GetScreenRect(&position);
    MVector2DT<int> const size = GetEffectiveSize();
    int y = position.y;
    if (position.y + size.y - 1 > screen.y2)
        y = screen.y2 - size.y + 1;
    y = std::max(y, screen.y1);
    int x = position.x;
    if (position.x + size.x - 1 > screen.x2)
        x = screen.x2 - size.x + 1;
    x = std::max(x, screen.x1);
    if (Has(ControlFlag::HasSystemWindow))
        system->SetPosition(*this, {x, y});
}

void MControl::PlaceWindowOverControl(MControl& anchor, char below)
{
    Set(WindowFlag::MoveToScreenCenter, false);
    Set(WindowFlag::SaveWindowPos, false);
    DetectMinimalSize();
    Set(ControlFlag::MinimalSizeDetected, true);
    MWindowSystem* const system = MWindows::GetWindowSystem();
    MControl& anchorWindow = *anchor.Window;
    bool const anchorShown = system != nullptr && anchorWindow.Has(ControlFlag::HasSystemWindow);
    MVector2DT<int> origin{0, 0};
    if (anchorShown)
    {
        MVector2DT<int> const screenPointer = system->GetMouseCursorPos();
        MVector2DT<int> const windowPointer = system->GetWindowMouseCursorPos(anchorWindow);
        origin = {screenPointer.x - windowPointer.x, screenPointer.y - windowPointer.y};
    }
    int const w = GetEffectiveSize().x;
    MVector2DT<int> const anchorSize = anchor.GetEffectiveSize();
    int const ah = below ? anchorSize.y : 0;
    int x1 = origin.x + anchor.WindowPosition.x + anchorSize.x / 2 - w / 2;
    int y1 = origin.y + anchor.WindowPosition.y + ah;
    int x2 = x1 + Size.x - 1;
    int y2 = y1 + Size.y - 1;
    if (system != nullptr)
    {
        MRectT<int> const screen =
            anchorShown ? system->GetControlScreenRect(anchorWindow) : system->GetScreenRect(nullptr);
        MControlWindow::FitAxis(x1, x2, screen.x1, screen.x2);
        MControlWindow::FitAxis(y1, y2, screen.y1, screen.y2);
    }
    Position = {x1, y1};
    AcceptResize({x2 - x1 + 1, y2 - y1 + 1});
    UpdateSystemWindowPositionAndSize();
}

void MControl::UpdateSystemWindowPositionAndSize()
{
    if (WindowUpdateDepth >= 1)
        return;
    MControlWindow::DepthGuard const guard(WindowUpdateDepth);
    MWindowSystem* const system = MWindows::GetWindowSystem();
    if (!Has(ControlFlag::HasSystemWindow) || system == nullptr)
        return;
    MVector2DT<int> const entry = Size;
    MRectT<int> r(Position.x, Position.y, Position.x + Size.x - 1, Position.y + Size.y - 1);
    MRectT<int> const screen = system->GetControlScreenRect(*this);
    if (r.GetWidth() > screen.GetWidth() || r.GetHeight() > screen.GetHeight())
    {
        MControlWindow::FitAxis(r.x1, r.x2, screen.x1, screen.x2);
        MControlWindow::FitAxis(r.y1, r.y2, screen.y1, screen.y2);
        r.x2 = std::min(r.x2, screen.x2);
        r.y2 = std::min(r.y2, screen.y2);
    }
    // A window in a host's view has the size the host gives it: rounded
    // up, it would be drawn past the view's edge.
    int const scale = Has(WindowFlag::HostEmbedded) ? 1 : MControlWindow::DisplayScale(*system, *this);
    MVector2DT<int> const size{MControlWindow::RoundUpToScale(r.GetWidth(), scale),
                               MControlWindow::RoundUpToScale(r.GetHeight(), scale)};
    if (size != Size)
        Size = size;
    // The window system never gets less than 16 pixels (a window not laid
    // out yet has none); the control keeps its own size.
    MVector2DT<int> const handed = MControlWindow::SystemSize(size, scale);
    r.x2 = r.x1 + handed.x - 1;
    r.y2 = r.y1 + handed.y - 1;
    system->SetPositionAndSize(*this, r);
    AfterChangeSize(size, size);
    if (Has(ControlFlag::HasSystemWindow) && Size != entry)
        Initialize();
}
