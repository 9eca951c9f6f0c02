// Moving and resizing windows: a left press that no control took starts a
// resize on the window's border or a move; the window's PreEvent feeds the
// pointer moves and the release to it. Sizes and positions that come from
// elsewhere (the host resizing the editor's view, placement) arrive through
// AcceptResize, SetWindowPosition and SetWindowPositionAndSize.
#include "core/MControl.h"

#include "core/MWindows.h"
#include "events/MSystemEventParams.h"
#include "core/MStyle.h"
#include "windowsystem/MWindowSystem.h"

#include <algorithm>

MVector2DT<int> MControlResizeAdd;

namespace MControlResize
{
enum Edge : int
{
    Left = 1,
    Right = 2,
    Top = 4,
    Bottom = 8
};

// The window system when window has a system window, else null.
MWindowSystem* SystemOf(MControl const& window)
{
    MWindowSystem* const system = MWindows::GetWindowSystem();
    return system != nullptr && window.Has(MControl::ControlFlag::HasSystemWindow) ? system : nullptr;
}

bool Maximized(MControl& window)
{
    MWindowSystem* const system = SystemOf(window);
    return system != nullptr && system->IsMaximized(window) != 0;
}

// Resizing draws an outline until the release unless the window system
// resizes windows live.
bool OutlineMode()
{
    MWindowSystem* const system = MWindows::GetWindowSystem();
    return system == nullptr || (system->GetCapabilities() & MWindowSystem::LiveMoveResize) == 0;
}

// Shows or takes away the outline of the window's new place and size.
void DrawOutline(MControl& window, bool show)
{
    if (MWindowSystem* system = SystemOf(window))
    {
        MVector2DT<int> const size = window.ModifyResize(window.ResizeRect.Size);
        system->DrawResizeRect(window, window.ResizeRect.Position.x, window.ResizeRect.Position.y, size.x, size.y,
                               show ? 1 : 0);
    }
}

// One axis of ActualiseResizingPos: the new start and length for the
// pointer at pointer (window coordinates) with the near or the far edge
// dragged (or neither).
void ResizeAxis(int place, int length, int minimal, int maximal, bool resizable, bool near, bool far, int add,
                int pointer, int& newPlace, int& newLength)
{
    newPlace = place;
    if (near)
    {
        newPlace = place + pointer;
        newLength = length - pointer;
        if (newLength < minimal)
        {
            newPlace = place + length - minimal;
            newLength = minimal;
        }
    }
    else if (far)
        newLength = add + pointer;
    else
        newLength = length;
    newLength = std::min(newLength, resizable ? maximal : minimal);
    newLength = std::max(newLength, minimal);
}
} // namespace MControlResize

using MControlResize::Edge;

bool MControl::IsResizable(char both) const
{
    if (IsCollapsed())
        return false;
    bool const x = Has(WindowFlag::ResizableX);
    bool const y = Has(WindowFlag::ResizableY);
    return both ? x && y : x || y;
}

bool MControl::IsMovable() const
{
    return Has(WindowFlag::Movable) && !Has(WindowFlag::HostEmbedded);
}

MSet<char> MControl::IsResizePoint(MVector2DT<int> const& pos)
{
    bool const resizableX = Has(WindowFlag::ResizableX);
    bool const resizableY = Has(WindowFlag::ResizableY);
    if (IsCollapsed() || (!resizableX && !resizableY) || MControlResize::Maximized(*this))
        return MSet<char>();
    int const w = Size.x, h = Size.y;
    int const dx = std::min(pos.x, w - pos.x);
    int const dy = std::min(pos.y, h - pos.y);
    MStyle* const style = GetWindowStyle();
    int const b = style != nullptr ? style->ConvertStandardX(ResizeGripSize) : ResizeGripSize;
    int const border = dx <= 4 * b && dy <= 4 * b ? 4 * b : b;
    bool const embedded = Has(WindowFlag::HostEmbedded);
    int edges = 0;
    if (resizableX)
    {
        if (pos.x > w - border)
            edges |= Edge::Right;
        else if (pos.x < border && !embedded)
            edges |= Edge::Left;
    }
    if (resizableY)
    {
        if (pos.y > h - border)
            edges |= Edge::Bottom;
        else if (pos.y < border && !embedded)
            edges |= Edge::Top;
    }
    if (edges != 0 && ControlAtPos(pos, 1) != nullptr)
        return MSet<char>();
    return MSet<char>(char(edges));
}

int MControl::PostEvent(MSystemEventParams const& event)
{
    if (event.type != MSystemEventParams::LeftPress || !IsTopLevel())
        return 0;
    if (!IsCollapsed() && (Has(WindowFlag::ResizableX) || Has(WindowFlag::ResizableY)))
    {
        MSet<char> const edges = IsResizePoint(event.pos);
        if (edges.GetBits() != 0)
        {
            StartResize(event.pos, edges);
            return 1;
        }
    }
    if (!Has(WindowFlag::Movable) || Has(WindowFlag::HostEmbedded))
        return 0;
    if (Has(WindowFlag::CaptionMove))
    {
        MStyle* const style = GetWindowStyle();
        if (style == nullptr || !style->IsInsideControlCaption(*this, event.pos))
            return 0;
    }
    ReleaseCapturePath();
    StartMove(event.pos);
    return 1;
}

void MControl::StartMove(MVector2DT<int> pos)
{
    if (MControlResize::Maximized(*this))
        return;
    MWindowSystem* const system = MControlResize::SystemOf(*this);
    if (system != nullptr)
    {
        MRectT<int> const rect = system->GetPositionAndSize(*this);
        Position = {rect.x1, rect.y1};
    }
    if (MWindowSystem* any = MWindows::GetWindowSystem(); any != nullptr && any->StartWindowMoving(*this))
        return;
    ResizeRect.Position = pos;
    Set(WindowFlag::MoveRunning, true);
    Set(WindowFlag::Moving, true);
    TakeCapture();
}

void MControl::StartResize(MVector2DT<int> position, MSet<char> sides)
{
    ReleaseCapturePath();
    if (HoverChild != nullptr)
    {
        MControl* const hovered = HoverChild;
        hovered->LetMouseLeave();
        HoverChild = nullptr;
    }
    int const edges = sides.GetBits();
    MVector2DT<int> const size = GetEffectiveSize();
    MControlResizeAdd = {(edges & (Edge::Left | Edge::Right)) != 0 ? size.x - position.x : 0,
                         (edges & (Edge::Top | Edge::Bottom)) != 0 ? size.y - position.y : 0};
    if (MControlResize::Maximized(*this))
        return;
    if (MWindowSystem* system = MControlResize::SystemOf(*this))
    {
        MRectT<int> const rect = system->GetPositionAndSize(*this);
        Position = {rect.x1, rect.y1};
    }
    ResizeEdges = std::uint8_t(edges);
    ActualiseResizingPos(position);
    if (MControlResize::OutlineMode() && MControlResize::SystemOf(*this) != nullptr)
    {
        ResizeRect.Size = ModifyResize(ResizeRect.Size);
        MControlResize::DrawOutline(*this, true);
    }
    Set(WindowFlag::Moving, true);
    TakeCapture();
}

void MControl::ActualiseResizingPos(MVector2DT<int> pos)
{
    int const edges = ResizeEdges;
    MControlResize::ResizeAxis(Position.x, Size.x, MinimalSize.x, MaximalSize.x, Has(WindowFlag::ResizableX),
                               (edges & Edge::Left) != 0, (edges & Edge::Right) != 0, MControlResizeAdd.x, pos.x,
                               ResizeRect.Position.x, ResizeRect.Size.x);
    MControlResize::ResizeAxis(Position.y, Size.y, MinimalSize.y, MaximalSize.y, Has(WindowFlag::ResizableY),
                               (edges & Edge::Top) != 0, (edges & Edge::Bottom) != 0, MControlResizeAdd.y, pos.y,
                               ResizeRect.Position.y, ResizeRect.Size.y);
}

namespace MControlResize
{
// The resize's current size for the window: embedded in a host view only
// its size changes, otherwise its place and size, handed to the window
// system.
void Apply(MControl& window)
{
    MVector2DT<int> const size = window.ModifyResize(window.ResizeRect.Size);
    window.ResizeRect.Size = size;
    if (window.Has(MControl::WindowFlag::HostEmbedded))
    {
        window.SetSize(window.GrantedSize(size));
        return;
    }
    window.Position = window.ResizeRect.Position;
    window.AcceptResize(size);
    window.UpdateSystemWindowPositionAndSize();
}
} // namespace MControlResize

bool MControl::ProcessMouseMoveForResizeMove(MVector2DT<int> pos)
{
    if (Has(WindowFlag::MoveRunning))
    {
        MWindowSystem* const any = MWindows::GetWindowSystem();
        MVector2DT<int> const pointer = any != nullptr ? any->GetMouseCursorPos() : MVector2DT<int>{0, 0};
        MVector2DT<int> const place{pointer.x - ResizeRect.Position.x, pointer.y - ResizeRect.Position.y};
        if (MWindowSystem* system = MControlResize::SystemOf(*this))
            system->SetPosition(*this, place);
        return true;
    }
    if (ResizeEdges == 0)
        return false;
    if (MControlResize::OutlineMode())
    {
        MControlResize::DrawOutline(*this, false);
        ActualiseResizingPos(pos);
        MControlResize::DrawOutline(*this, true);
        return true;
    }
    ActualiseResizingPos(pos);
    MControlResize::Apply(*this);
    return true;
}

bool MControl::FinishResizeMove(MVector2DT<int> pos)
{
    if (Has(WindowFlag::MoveRunning))
    {
        Set(WindowFlag::MoveRunning, false);
        Set(WindowFlag::Moving, false);
        ReleaseCaptureAbove();
        return true;
    }
    if (ResizeEdges == 0)
        return false;
    if (MControlResize::OutlineMode())
        MControlResize::DrawOutline(*this, false);
    ActualiseResizingPos(pos);
    MControlResize::Apply(*this);
    Invalidate();
    if (MWindowSystem* system = MControlResize::SystemOf(*this); system != nullptr && Has(ControlFlag::Initialized))
    {
        PerformInvalidate();
        system->Update(*this);
    }
    ResizeEdges = 0;
    Set(WindowFlag::Moving, false);
    ReleaseCaptureAbove();
    return true;
}

void MControl::AcceptResize(MVector2DT<int> size)
{
    if (size.x < 1 || size.y < 1)
        Size = MinimalSize;
    else if (size == Size)
        return;
    else if (!IsCollapsed())
        Size = {std::max(size.x, MinimalSize.x), std::max(size.y, MinimalSize.y)};
    Initialize();
}

void MControl::AcceptHostResize(MVector2DT<int> size)
{
    AcceptResize(size);
}

MVector2DT<int> MControl::GrantedSize(MVector2DT<int> size)
{
    return size;
}

void MControl::SetWindowPosition(MVector2DT<int> const& pos)
{
    if (MWindowSystem* system = MControlResize::SystemOf(*this))
        system->SetPosition(*this, pos);
}

void MControl::SetWindowPositionAndSize(MRectT<int> const& rect)
{
    Position = {rect.x1, rect.y1};
    AcceptResize({rect.x2 - rect.x1 + 1, rect.y2 - rect.y1 + 1});
    UpdateSystemWindowPositionAndSize();
}
