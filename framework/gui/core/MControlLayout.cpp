// Layout execution and sizing: the client area and the layouts' shares of
// it, a control's place in the rectangle it is given, the minimal size,
// sizes set from outside (code, display scale, the system window) and the
// plastic proportions, and the handler that forwards a part's change.
#include "core/MControl.h"

#include "core/MControlPrivate.h"
#include "core/MWindows.h"
#include "core/MLayoutBase.h"
#include "runtime/MException.h"
#include "core/MStyle.h"
#include "windowsystem/MWindowSystem.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <limits>

namespace MControlLayout
{
using MControlPrivate::Intersection;

// The style's axis conversions, the identity without a style.
int SizeFromClient(MStyle* style, MControl& control, char vertical, int size)
{
    return style != nullptr ? style->GetSizeFromClientSize(control, vertical, size) : size;
}

int ClientFromSize(MStyle* style, MControl& control, char vertical, int size)
{
    return style != nullptr ? style->GetClientSizeFromSize(control, vertical, size) : size;
}

int ConvertX(MStyle* style, int x)
{
    return style != nullptr ? style->ConvertStandardX(x) : x;
}

int ConvertY(MStyle* style, int y)
{
    return style != nullptr ? style->ConvertStandardY(y) : y;
}

// A length scaled by a factor, truncated and kept within int.
int Scaled(int length, double factor)
{
    double const value = std::trunc(double(length) * factor);
    // The limits are tested on the double, because converting a value outside int's range is
    // undefined. A length of 101 with factor 1.5 gives 151.5 and is cut to 151.
    if (value >= double(INT_MAX))
        return INT_MAX;
    if (value <= double(INT_MIN))
        return INT_MIN;
    return int(value);
}

// The window's screen (the main screen without a system window) in points:
// its pixels divided by the DPI factor for control, rounded; (0, 0) without
// a window system or with a DPI factor that is not a positive number.
MVector2DT<int> ScreenPoints(MControl& control)
{
    MWindowSystem* const system = MWindows::GetWindowSystem();
    if (system == nullptr)
        return {0, 0};
    MControl* const window = control.Window;
    MRectT<int> const screen = window != nullptr && window->Has(MControl::ControlFlag::HasSystemWindow)
                                   ? system->GetControlScreenRect(*window)
                                   : system->GetScreenRect(nullptr);
    double const dpi = system->GetDPIFactor(control);
    // Written as a negated comparison so that NaN is rejected too. With a factor of 1.25, a screen
    // 2560 pixels wide yields 2048 points.
    if (!(dpi > 0.0) || !std::isfinite(dpi))
        return {0, 0};
    return {int(std::lround(double(screen.GetWidth()) / dpi)), int(std::lround(double(screen.GetHeight()) / dpi))};
}

// A deviation of proportion: its reciprocal when below 1 (0 counts as
// infinitely far).
double Deviation(double ratio)
{
    // Ratios of 0.5 and 2.0 both give 2.0, so too small and too large count alike, and the best
    // possible value is 1.
    if (ratio >= 1.0)
        return ratio;
    return ratio > 0.0 ? 1.0 / ratio : std::numeric_limits<double>::infinity();
}
} // namespace MControlLayout

// The result is in the parent's coordinates with inclusive corners, hence the -1. A free control
// at (10, 5) without offset, sized 30 x 10, in a parent whose client area starts at (4, 20), gets
// (14, 25, 43, 34).
MRectT<int> MControl::GetRect() const
{
    bool const overlay = Has(ControlFlag::OverlayControl);
    bool const laidOut = Has(ControlFlag::IsClientControl);
    MVector2DT<int> topLeft = Position;
    if (!overlay && !(laidOut && Has(ControlFlag::NoOffset)))
        topLeft = {topLeft.x + Offset.x, topLeft.y + Offset.y};
    // LayoutItself has already put the client area's origin into Position for a laid-out control,
    // so adding it again would shift the control twice. Overlay controls count from the parent's
    // own corner.
    if (!overlay && !laidOut && Parent != nullptr)
        topLeft = {topLeft.x + Parent->ClientRect.x1, topLeft.y + Parent->ClientRect.y1};
    MVector2DT<int> const size = GetEffectiveSize();
    return {topLeft.x, topLeft.y, topLeft.x + size.x - 1, topLeft.y + size.y - 1};
}

void MControl::UpdateWindowPosition()
{
    if (Parent == nullptr)
    {
        WindowPosition = {0, 0};
        return;
    }
    MRectT<int> const rect = GetRect();
    // The sum builds on the parent's stored value, so the parent has to be updated before its
    // children.
    WindowPosition = {Parent->WindowPosition.x + rect.x1, Parent->WindowPosition.y + rect.y1};
}

// Works inwards: the style gives the client area, each layout takes its share of what the previous
// one left, and the client control receives the remainder. An invisible control keeps its old
// rectangles.
void MControl::ExecuteLayout()
{
    if (!Has(ControlFlag::Visible))
        return;
    MStyle* const style = GetWindowStyle();
    if (style != nullptr)
        style->SetupControlClientArea(*this, SensitiveRect, ClientRect);
    else
    {
        MVector2DT<int> const size = GetEffectiveSize();
        SensitiveRect = ClientRect = MRectT<int>(0, 0, size.x - 1, size.y - 1);
    }
    // The area before the layouts take their shares is kept, because ComputeVisibleRect clips
    // laid-out controls against it; they may lie outside the reduced ClientRect.
    FullClientRect = ClientRect;
    UpdateWindowPosition();
    // Collapsed sizes are refreshed before the layouts run, so that placement works with the
    // current style's values.
    if (style != nullptr)
        for (int i = 0; i < SubControls.GetCount(); ++i)
            if (SubControls[i]->IsCollapsed())
                SubControls[i]->CollapsedSize = style->GetCollapsedControlSize(*SubControls[i]);
    MRectT<int> rest = ClientRect;
    for (int i = 0; i < Layouts.GetCount(); ++i)
        rest = Layouts[i]->ExecuteLayout(*this, rest);
    ClientRect = rest;
    SensitiveRect = MControlLayout::Intersection(SensitiveRect, rest);
    if (ClientControl != nullptr)
        ClientControl->LayoutItself(ClientRect);
}

// Places the control in one of three ways: in proportion to its minimal size, filling the
// rectangle, or separately per axis. Size is written directly, because SetSize would make the
// parent lay out again and lead back here.
void MControl::LayoutItself(MRectT<int> const& rect)
{
    int const bx = EffectiveLayoutBorder.x;
    int const by = EffectiveLayoutBorder.y;
    // The corners are inclusive, so the range 0 to 99 with a border of 5 leaves 99 - 0 - 10 + 1 =
    // 90.
    int const availableWidth = rect.x2 - rect.x1 - 2 * bx + 1;
    int const availableHeight = rect.y2 - rect.y1 - 2 * by + 1;
    bool const keepX = Has(ControlFlag::KeepRatioX);
    bool const keepY = Has(ControlFlag::KeepRatioY);
    if (keepX && keepY && MinimalSize.x > 0 && MinimalSize.y > 0)
    {
        // Finds the largest size with the proportions of MinimalSize, using 64 bits because the
        // products can exceed int. With 200 x 100 available and a minimum of 30 x 20, s is
        // min(4000, 3000) = 3000, giving 150 x 100.
        long long const s = std::min(static_cast<long long>(availableWidth) * MinimalSize.y,
                                     static_cast<long long>(availableHeight) * MinimalSize.x);
        int const w = int(s / MinimalSize.y);
        int const h = int(s / MinimalSize.x);
        // Centred, but never starting inside the left or top border.
        Position = {std::max(rect.x1 + bx, (rect.x1 + rect.x2) / 2 - (w + 1) / 2),
                    std::max(rect.y1 + by, (rect.y1 + rect.y2) / 2 - (h + 1) / 2)};
        Size = {w, h};
    }
    else if (LayoutPlacement == 16 || keepX || keepY)
    {
        Position = {rect.x1 + bx, rect.y1 + by};
        Size = {availableWidth, availableHeight};
    }
    else
    {
        MVector2DT<int> const size = GetEffectiveSize();
        int x, w = size.x;
        // A nonzero ratio or a plastic control stretches along the axis; otherwise the effective
        // size is kept and aligned. For a range of 0 to 99, width 30 and border 5, left gives 5,
        // right 65 and centre 35, where the border is not counted. Left wins if both sides are
        // set.
        if (LayoutRatio.x != 0 || Has(ControlFlag::Plastic))
        {
            x = rect.x1 + bx;
            w = availableWidth;
        }
        else if (LayoutPlacement & MAlignment::Left)
            x = rect.x1 + bx;
        else if (LayoutPlacement & MAlignment::Right)
            x = rect.x2 - w + 1 - bx;
        else
            x = rect.x1 + (rect.x2 - w + 1 - rect.x1) / 2;
        int y, h = size.y;
        if (LayoutRatio.y != 0 || Has(ControlFlag::Plastic))
        {
            y = rect.y1 + by;
            h = availableHeight;
        }
        else if (LayoutPlacement & MAlignment::Top)
            y = rect.y1 + by;
        else if (LayoutPlacement & MAlignment::Bottom)
            y = rect.y2 - h + 1 - by;
        else
            y = rect.y1 + (rect.y2 - h + 1 - rect.y1) / 2;
        Position = {x, y};
        Size.x = w;
        // A collapsed control leaves Size.y alone, so its stored height is not overwritten by the
        // collapsed one.
        if (!IsCollapsed())
            Size.y = h;
    }
    UpdateWindowPosition();
}

// Stores the visible part relative to the control's own corner. The parent's VisibleRect must
// already be current, which the outer-to-inner order of InitializeAllControls ensures. A control
// spanning x 14 to 43 in a parent visible up to 33 gets 0 to 19.
void MControl::ComputeVisibleRect()
{
    if (Parent == nullptr)
    {
        MVector2DT<int> const size = GetEffectiveSize();
        VisibleRect = MRectT<int>(0, 0, size.x - 1, size.y - 1);
        return;
    }
    MRectT<int> const rect = GetRect();
    MRectT<int> visible = rect;
    if (Has(ControlFlag::IsClientControl))
        visible = MControlLayout::Intersection(visible, Parent->FullClientRect);
    else if (!Has(ControlFlag::OverlayControl))
        visible = MControlLayout::Intersection(visible, Parent->ClientRect);
    visible = MControlLayout::Intersection(visible, Parent->VisibleRect);
    VisibleRect = MRectT<int>(visible.x1 - rect.x1, visible.y1 - rect.y1, visible.x2 - rect.x1, visible.y2 - rect.y1);
}

// Keeps IsClientControl in step with the pointer, since GetRect and the clipping choose their
// coordinates by that flag. Null removes the client control. No layout is started here; that is
// left to a later pass.
void MControl::SetClientLayout(MControl* control)
{
    if (control == ClientControl)
        return;
    if (ClientControl != nullptr)
        ClientControl->Set(ControlFlag::IsClientControl, false);
    ClientControl = control;
    if (control != nullptr)
        control->Set(ControlFlag::IsClientControl, true);
}

void MControl::ClearLayouts()
{
    // ClientControl and its flag are not touched, so the client control still takes the remaining
    // area at the next layout.
    Layouts.Clear();
}

void MControl::InitializeState()
{
    MVector2DT<int> border = LayoutBorder;
    if (MStyle* style = GetWindowStyle())
    {
        MVector2DT<int> const fromStyle = style->GetDefaultLayoutBorder(*this);
        // Each axis takes the larger value: an own border of (2, 8) and a style border of (4, 4)
        // give (4, 8). LayoutBorder stays unchanged, so a later style is compared with the
        // original setting again.
        border = {std::max(border.x, fromStyle.x), std::max(border.y, fromStyle.y)};
    }
    EffectiveLayoutBorder = border;
}

// Combines the bits of the client control and the layouts, 1 for X and 2 for Y. It also refreshes
// the effective borders of the controls it visits.
int MControl::DetectResizability()
{
    InitializeState();
    int result = 0;
    if (ClientControl != nullptr && ClientControl->Has(ControlFlag::Visible))
    {
        result = ClientControl->DetectResizability();
        // Both bits are set, so the layouts could add nothing.
        if (result == 3)
            return 3;
    }
    for (int i = 0; i < Layouts.GetCount(); ++i)
        result |= Layouts[i]->DetectResizability();
    return result;
}

// Callers pass 0 with a width to get the height, and 1 with a height to get the width. This
// implementation throws every time, so measuring a plastic control that ends up here stops with
// the exception.
int MControl::GetPlasticClientSize(char, int)
{
    throw MException(MStringT<60>("Service \"compute plastic control size\" is not implemented."),
                     MException::NotImplemented);
}

// Measures from the inside out: children first, then layouts, client control and free children,
// then the style's frame and the limits. The result goes to MinimalSize and, with AutoSize, to
// Size through SetSize, which can start a pass if the window is initialized.
void MControl::DetectMinimalSize()
{
    InitializeState();
    MStyle* const style = GetWindowStyle();
    if (style != nullptr)
        style->InitControl(*this);
    // The code below reads the MinimalSize of the children, so they have to be measured before it.
    for (int i = 0; i < SubControls.GetCount(); ++i)
        SubControls[i]->DetectMinimalSize();

    // Outer size taken by the layouts, the client size, the four gaps.
    int w = 0, h = 0, cw = 0, ch = 0, gapLeft = 0, gapTop = 0, gapRight = 0, gapBottom = 0;
    bool noClientContent = true;
    if (Has(ControlFlag::SizeFromLayouts))
        for (int i = 0; i < Layouts.GetCount(); ++i)
            Layouts[i]->GetMinSize(*this, w, h, cw, ch, gapLeft, gapTop, gapRight, gapBottom);
    // The requested client size includes what the layouts take, so only the missing part goes to
    // cw. A converted request of 200 with w at 50 demands at least 150; zero means no request.
    if (MinimalClientSize.x != 0)
        cw = std::max(cw, std::max(0, MControlLayout::ConvertX(style, MinimalClientSize.x) - w));
    if (MinimalClientSize.y != 0)
        ch = std::max(ch, std::max(0, MControlLayout::ConvertY(style, MinimalClientSize.y) - h));

    if (Has(ControlFlag::SizeFromLayouts) && ClientControl != nullptr && ClientControl->Has(ControlFlag::Visible))
    {
        MControl& client = *ClientControl;
        if (client.Has(ControlFlag::Plastic))
        {
            // Two candidates: the height first and the width that goes with
            // it, or the width first; the one that grows the client size less.
            MStyle* const clientStyle = client.GetWindowStyle();
            int const hA = std::max(ch, client.MinimalSize.y);
            int const wA = std::max(
                cw, MControlLayout::SizeFromClient(
                        clientStyle, client, 0,
                        client.GetPlasticClientSize(1, MControlLayout::ClientFromSize(clientStyle, client, 1, hA))));
            int const wB = std::max(cw, client.MinimalSize.x);
            int const hB = std::max(
                ch, MControlLayout::SizeFromClient(
                        clientStyle, client, 1,
                        client.GetPlasticClientSize(0, MControlLayout::ClientFromSize(clientStyle, client, 0, wB))));
            int const growthA = std::max(0, wA - cw) + std::max(0, hA - ch);
            int const growthB = std::max(0, wB - cw) + std::max(0, hB - ch);
            // Compares the total growth of both axes: 40 + 0 for the first candidate and 10 + 20
            // for the second selects the second. Equal growth also selects the second.
            if (growthA < growthB)
                cw = wA, ch = hA;
            else
                cw = wB, ch = hB;
        }
        else
        {
            MVector2DT<int> const needed = client.IsCollapsed() ? client.CollapsedSize : client.MinimalSize;
            cw = std::max(cw, needed.x);
            ch = std::max(ch, needed.y);
        }
        // The border lies on both sides of the client control, hence twice.
        cw += 2 * client.EffectiveLayoutBorder.x;
        ch += 2 * client.EffectiveLayoutBorder.y;
        noClientContent = false;
    }

    MVector2DT<int> lowerBound{0, 0};
    for (int i = 0; i < SubControls.GetCount(); ++i)
        if (SubControls[i]->Has(ControlFlag::Visible) && SubControls[i]->Has(ControlFlag::IgnoreParentEnable))
            lowerBound = SubControls[i]->MinimalSize;

    if (Has(ControlFlag::SizeFromChildren))
        for (int i = 0; i < SubControls.GetCount(); ++i)
        {
            MControl const& sub = *SubControls[i];
            // The client control was counted above and overlays do not enlarge their parent. The
            // rest must fit with their far edge: position 10 and width 30 need 40.
            if (!sub.Has(ControlFlag::Visible) || sub.Has(ControlFlag::IsClientControl) ||
                sub.Has(ControlFlag::OverlayControl))
                continue;
            MVector2DT<int> const size = sub.GetEffectiveSize();
            cw = std::max(cw, sub.Position.x + size.x);
            ch = std::max(ch, sub.Position.y + size.y);
            noClientContent = false;
        }

    if (Has(ControlFlag::AdaptPlasticSize))
    {
        int pw = cw, ph = ch;
        PlasticAdaptSize(pw, ph);
        cw = std::max(cw, pw);
        ch = std::max(ch, ph);
        // Without content in the client area, the gaps reported by the layouts separate nothing
        // and are taken off again.
        if (noClientContent)
            w -= gapLeft + gapRight, h -= gapTop + gapBottom;
    }
    else
    {
        int gw = 0, gh = 0;
        GetMinimalClientAreaSize(gw, gh);
        cw = std::max(cw, gw);
        ch = std::max(ch, gh);
        // Here the gaps stay if the control itself asks for a client area in both directions.
        if (noClientContent && (gw == 0 || gh == 0))
            w -= gapLeft + gapRight, h -= gapTop + gapBottom;
    }

    w += cw;
    h += ch;
    MVector2DT<int> minimal{w, h};
    if (style != nullptr)
    {
        MVector2DT<int> const frame = style->GetMinimalClientSize(*this);
        // The style's minimum is applied to the inner size, before the conversion to the outer
        // size adds the frame.
        minimal = style->ClientAreaSizeToSize(*this, {std::max(w, frame.x), std::max(h, frame.y)}, 0);
    }
    if (IsCollapsed())
    {
        if (style != nullptr)
            CollapsedSize = style->GetCollapsedControlSize(*this);
        minimal = {std::max(minimal.x, CollapsedSize.x), std::max(minimal.y, CollapsedSize.y)};
    }
    minimal = {std::max(minimal.x, lowerBound.x), std::max(minimal.y, lowerBound.y)};
    PostProcessMinimalSize(minimal);
    // The maximum is applied after the lower bound and the post-processing, so it wins over both.
    // INT_MAX means no limit and must not go through the style's conversion.
    if (MaximalSize.x != INT_MAX)
        minimal.x = std::min(minimal.x, MControlLayout::ConvertX(style, MaximalSize.x));
    if (MaximalSize.y != INT_MAX)
        minimal.y = std::min(minimal.y, MControlLayout::ConvertY(style, MaximalSize.y));

    bool const constant = Has(ControlFlag::ConstantSize);
    // Where the minimum is not detected, the fixed MinimalSize is copied back into the local
    // value, because the size computed below starts from it. A measured 120 against a fixed 80
    // continues as 80.
    if (Has(ControlFlag::AutoDetectMinimalWidth) && !constant)
        MinimalSize.x = minimal.x;
    else
        minimal.x = MinimalSize.x;
    if (Has(ControlFlag::AutoDetectMinimalHeight) && !constant)
        MinimalSize.y = minimal.y;
    else
        minimal.y = MinimalSize.y;
    if (Has(ControlFlag::RatioFromMinimalSize))
        LayoutRatio = MinimalSize;
    if (!Has(ControlFlag::AutoSize))
        return;
    // An automatic size only grows unless the axis is tied to the minimum: a Size of 200 with a
    // minimum of 120 stays 200, but becomes 120 with WidthIsMinimal.
    MVector2DT<int> size{Has(ControlFlag::WidthIsMinimal) ? minimal.x : std::max(minimal.x, Size.x),
                         Has(ControlFlag::HeightIsMinimal) ? minimal.y : std::max(minimal.y, Size.y)};
    if (IsTopLevel() && Has(WindowFlag::AutoDetectResizability) && !Has(ControlFlag::NoResizabilitySnap))
    {
        int const resizable = DetectResizability();
        // An axis the user cannot resize is brought back to its minimum, even if Size was larger.
        if ((resizable & 1) == 0)
            size.x = minimal.x;
        if ((resizable & 2) == 0)
            size.y = minimal.y;
    }
    SetSize(size);
}

void MControl::RedetectMinimalSizeAndSetSizeToMinimum()
{
    if (Has(ControlFlag::AutoSize))
        Size = {0, 0};
    Set(ControlFlag::MinimalSizeDetected, false);
    MControl& window = *Window;
    bool const initialized = window.Has(ControlFlag::Initialized);
    // Lowering the flag keeps the SetSize calls of the measurement from starting layouts midway.
    // The earlier value is restored on both the normal and the exception path; otherwise the
    // window would ignore later Initialize calls.
    window.Set(ControlFlag::Initialized, false);
    try
    {
        DetectMinimalSize();
    }
    catch (...)
    {
        window.Set(ControlFlag::Initialized, initialized);
        throw;
    }
    window.Set(ControlFlag::Initialized, initialized);
}

// Has to run before DetectMinimalSize, which would otherwise take an old, larger size as the lower
// limit for automatically sized client controls.
void MControl::SetupDefaultSize()
{
    if (Has(ControlFlag::IsClientControl) && Has(ControlFlag::AutoSize))
        Size = {0, 0};
    for (int i = 0; i < SubControls.GetCount(); ++i)
        SubControls[i]->SetupDefaultSize();
}

// Stores the size and starts as much work as the control's place requires: a full pass for an
// initialized top-level control, a new layout of the parent for a client control, a repaint for
// other nested ones.
void MControl::SetSize(MVector2DT<int> size)
{
    // An unchanged size ends here, which also keeps repeated measurements from starting further
    // passes.
    if (Size == size)
        return;
    Size = size;
    if (!IsTopLevel())
    {
        if (!Window->Has(ControlFlag::Initialized))
            return;
        // The parent decides the final place and extent of its client control, so it has to be
        // laid out again.
        if (Has(ControlFlag::IsClientControl) && Parent != nullptr)
        {
            Parent->InitializeAllControls();
            Parent->Invalidate();
        }
        else
            Invalidate();
        return;
    }
    // The screen limit comes before the pass, so that the pass lays out the
    // size the window keeps.
    MWindowSystem* const system = MWindows::GetWindowSystem();
    if (Has(ControlFlag::HasSystemWindow) && system != nullptr && !MWindows::AllowWindowsBiggerThanScreen)
    {
        MRectT<int> const screen = system->GetControlScreenRect(*this);
        // Each axis is limited separately: 3000 x 900 on a 1920 x 1080 screen becomes 1920 x 900.
        Size = {std::min(size.x, screen.GetWidth()), std::min(size.y, screen.GetHeight())};
    }
    if (Has(ControlFlag::Initialized))
        FirstInitialize();
}

void MControl::SetConstantSize(MVector2DT<int> size)
{
    // The flags are changed before SetSize, because that call can run a full pass at once, which
    // would otherwise measure a new minimum and set the resizable flags again.
    Set(ControlFlag::AutoDetectMinimalWidth, false);
    Set(ControlFlag::AutoDetectMinimalHeight, false);
    Set(ControlFlag::ConstantSize, true);
    Set(WindowFlag::ResizableX, false);
    Set(WindowFlag::ResizableY, false);
    Set(WindowFlag::AutoDetectResizability, false);
    SetSize(size);
    MinimalSize = size;
}

void MControl::DPIChanged(double oldFactor, double newFactor)
{
    // The pointer leaves with the hover path; the event routing that would
    // report it comes with the window's event handling.
    HoverChild = FocusControl = FocusChild = nullptr;
    DeInitializeStyle();
    // Taken before Size is scaled, since both the scaling and the final AfterChangeSize call need
    // the old value.
    MVector2DT<int> const before = GetEffectiveSize();
    MWindowSystem* const system = MWindows::GetWindowSystem();
    if (Has(ControlFlag::HasSystemWindow) && system != nullptr)
    {
        MRectT<int> const rect = system->GetPositionAndSize(*this);
        Position = {rect.x1, rect.y1};
    }
    // Zero marks an unusable factor, and the size then stays as it was. Going from 1.0 to 1.5
    // turns 301 x 200 into 451 x 300.
    double const factor = oldFactor > 0.0 && newFactor > 0.0 ? newFactor / oldFactor : 0.0;
    if (factor > 0.0 && std::isfinite(factor))
        Size = {MControlLayout::Scaled(before.x, factor), MControlLayout::Scaled(before.y, factor)};
    // The old minimum was measured at the old scale, so the pass below has to detect it again.
    // AfterChangeSize follows the pass because the pass may still adjust the scaled size.
    Set(ControlFlag::MinimalSizeDetected, false);
    ReInitializeAfterChange();
    AfterChangeSize(before, GetEffectiveSize());
}

// Takes over the system window's rectangle. The position is always stored; the size is used only
// with withSize, and then a new pass follows unless a collapsed window's size is unchanged.
void MControl::UpdateWindowPositionAndSize(char withSize)
{
    MWindowSystem* const system = MWindows::GetWindowSystem();
    if (!Has(ControlFlag::HasSystemWindow) || system == nullptr)
        return;
    MRectT<int> const rect = system->GetPositionAndSize(*this);
    Position = {rect.x1, rect.y1};
    if (!withSize)
        return;
    MVector2DT<int> const size{rect.GetWidth(), rect.GetHeight()};
    if (IsCollapsed())
    {
        if (CollapsedSize == size)
            return;
        // While collapsed, the system's size belongs to the collapsed state; writing it to Size
        // would lose the expanded size.
        CollapsedSize = size;
    }
    else
        SetSize({std::max(size.x, MinimalSize.x), std::max(size.y, MinimalSize.y)});
    ReInitializeAfterChange();
}

MVector2DT<int> MControl::GetScreenSizeDPI()
{
    return MControlLayout::ScreenPoints(*this);
}

// Searches for a width and height near the wanted screen proportion by replacing the worse of two
// sizes in each pass. The parameters can only grow, and they stay unchanged if no screen size is
// available.
void MControl::PlasticAdaptSize(int& width, int& height)
{
    struct PlasticForTheComputation
    {
        MControl& control;
        // The destructor lowers the flag on every way out, including the early return and an
        // exception from GetPlasticClientSize.
        ~PlasticForTheComputation() { control.Set(ControlFlag::Plastic, false); }
    } const plastic{*this};
    Set(ControlFlag::Plastic, true);

    int currentWidth = width, currentHeight = 0;
    GetMinimalClientAreaSize(currentWidth, currentHeight);
    // Replaces the height delivered by the previous call with the one that belongs to the width.
    currentHeight = GetPlasticClientSize(0, currentWidth);

    MVector2DT<int> const screen = MControlLayout::ScreenPoints(*this);
    if (screen.x <= 0 || screen.y <= 0)
        return;
    int const s = std::min(screen.x, screen.y);
    // The wanted ratio of width to height. On a 1920 x 1080 screen it equals PlasticScale; on 1080
    // x 1920 it is 0.5625 times that.
    double const proportion = double(s) * double(PlasticScale) / double(screen.y);
    // The second starting size uses the shorter screen side as its width, then derives the width
    // that suits the resulting height.
    int candidateHeight = GetPlasticClientSize(0, MControlLayout::ClientFromSize(GetWindowStyle(), *this, 0, s));
    int candidateWidth = GetPlasticClientSize(1, candidateHeight);

    for (int pass = 0; pass < 4; ++pass)
    {
        // The mean height times the proportion gives the next width to try: heights 300 and 100
        // with proportion 1.5 give 600 / 2 = 300.
        int x = int(std::lround(double(currentHeight + candidateHeight) * proportion)) / 2;
        int y = GetPlasticClientSize(0, x);
        int z = GetPlasticClientSize(1, y);
        // Reaching a known width again would stall the search, so the middle of the two widths is
        // tried instead.
        if (z == candidateWidth || z == currentWidth)
        {
            x = (currentWidth + candidateWidth) / 2;
            y = GetPlasticClientSize(0, x);
            z = GetPlasticClientSize(1, y);
        }
        // A perfect size gives 1. Height 100, proportion 1.5 and width 300 give 0.5, hence a
        // deviation of 2. The lower limit of 1 prevents a division by zero.
        double const currentDeviation =
            MControlLayout::Deviation(double(currentHeight) * proportion / double(std::max(currentWidth, 1)));
        double const candidateDeviation =
            MControlLayout::Deviation(double(candidateHeight) * proportion / double(std::max(candidateWidth, 1)));
        // The size further from the proportion is replaced; on a tie it is the candidate.
        if (currentDeviation > candidateDeviation)
            currentWidth = z, currentHeight = y;
        else
            candidateWidth = z, candidateHeight = y;
    }
    width = std::max(width, candidateWidth);
    height = std::max(height, candidateHeight);
}

void MControl::OnChangeForward(MOnNotifyParams&)
{
    // The parameters of the part's notification are not passed on.
    ExecuteOnChange();
}
