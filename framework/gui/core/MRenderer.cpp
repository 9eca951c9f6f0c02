/*
 * Collects the areas that need repainting and paints single controls into their window's drawer.
 * InvalidateControl grows the control's repaint area in its own coordinates and, with MarkWindow
 * set, the window's area in window coordinates. PaintControl wraps the window's drawer in a view
 * placed at the control, so the control paints from its own origin. For questions outside
 * painting, GetControlDrawer makes a drawer that has to come back through ReleaseControlDrawer.
 */
#include "core/MRenderer.h"

#include "core/MControl.h"
#include "core/MControlPrivate.h"
#include "core/MControlType.h"
#include "core/MWindows.h"
#include "core/MDrawerUsingStyle.h"
#include "core/MStyle.h"
#include "windowsystem/MWindowSystem.h"

using MControlPrivate::AddRect;
using MControlPrivate::Inside;
using MControlPrivate::Intersection;

MRenderer::~MRenderer() = default;

void MRenderer::Initialize(MWindowsModule& theModule)
{
    module = &theModule;
}

MRenderer_ToWindow::~MRenderer_ToWindow() = default;

void MRenderer_ToWindow::InitControl(MControl&) {}
void MRenderer_ToWindow::HideControl(MControl&) {}
void MRenderer_ToWindow::DestroyControl(MControl&) {}

bool MRenderer_ToWindow::InvalidateControl(MControl& control, MRectT<int> const& rect)
{
    MControl::MPaintingInfo& info = control.PaintingInfo;
    // An area already waiting to be repainted adds nothing: false is returned and the window is
    // not marked again.
    if (Inside(rect, info.RepaintRect))
        return false;
    AddRect(info.RepaintRect, rect);
    info.RepaintFlag = true;
    if (!MarkWindow)
        return true;
    MControl& window = *control.Window;
    MVector2DT<int> const at = control.WindowPosition;
    // Moves the area into window coordinates and cuts it to the client area: (5, 5, 20, 20) in a
    // control at (100, 50) becomes (105, 55, 120, 70).
    MRectT<int> const moved =
        Intersection(MRectT<int>(rect.x1 + at.x, rect.y1 + at.y, rect.x2 + at.x, rect.y2 + at.y), window.ClientRect);
    MControl::MPaintingInfo& windowInfo = window.PaintingInfo;
    // Still true, because the control's own area has grown even though the window's already covers
    // this part.
    if (Inside(moved, windowInfo.RepaintRect))
        return true;
    AddRect(windowInfo.RepaintRect, moved);
    windowInfo.RepaintFlag = true;
    return true;
}

void MRenderer_ToWindow::PaintControl(MControl& control, MRectT<int> const& rect)
{
    if (control.ControlType == MControlType::Empty)
        return;
    MWindowSystem* const system = MWindows::GetWindowSystem();
    MDrawer* const target = system != nullptr ? system->GetDrawer(*control.Window) : nullptr;
    if (target != nullptr)
        PaintControl(control, rect, *target);
}

void MRenderer_ToWindow::PaintControl(MControl& control, MRectT<int> const& rect, MDrawer& target)
{
    if (control.ControlType == MControlType::Empty)
        return;
    MVector2DT<int> const at = control.WindowPosition;
    MVector2DT<int> const size = control.GetEffectiveSize();
    // The clip is set on the target itself, hence in window coordinates; the views below add the
    // control's origin on their own.
    target.SetClipRect(MRectT<int>(rect.x1 + at.x, rect.y1 + at.y, rect.x2 + at.x, rect.y2 + at.y));
    auto const paint = [&control](MDrawer& view)
    {
        // PaintBackground decides whether the content follows: on false Paint is skipped, and a
        // collapsed control gets its background only.
        if (control.PaintBackground(view) && !control.IsCollapsed())
            control.Paint(view);
    };
    if (MStyle* const style = control.GetWindowStyle())
    {
        MDrawerUsingStyle<MDrawer> view(&target, at, size.x, size.y);
        view.TextShadowAlpha =
            control.Has(MControl::ControlFlag::StyleTextShadow) ? style->GetTextShadowAlpha(control) : 0;
        view.Control = &control;
        view.ControlState = control.GetControlState();
        view.Style = style;
        paint(view);
    }
    else
    {
        // No style to answer look questions: they throw, which ends the pass.
        MDrawer view(&target, at, size.x, size.y);
        paint(view);
    }
}

MDrawer* MRenderer_ToWindow::GetControlDrawer(MControl& control)
{
    MStyle* const style = control.GetWindowStyle();
    if (style == nullptr)
        return new MDrawer();
    // Made without target, position or size, unlike the view used for painting. The caller holds a
    // heap object, with or without a style.
    auto* drawer = new MDrawerUsingStyle<MDrawer>();
    drawer->TextShadowAlpha =
        control.Has(MControl::ControlFlag::StyleTextShadow) ? style->GetTextShadowAlpha(control) : 0;
    drawer->Control = &control;
    drawer->ControlState = control.GetControlState();
    drawer->Style = style;
    return drawer;
}

void MRenderer_ToWindow::ReleaseControlDrawer(MControl&, MDrawer& drawer)
{
    // Deleting through the base works for both kinds of drawer handed out, as MDrawer's destructor
    // is virtual.
    delete &drawer;
}
