// Painting and invalidation: the repaint areas of controls and windows, their
// hand-over to the window system and the paint pass.
#include "core/MControl.h"

#include "core/MControlPrivate.h"
#include "core/MRenderer.h"
#include "core/MWindows.h"
#include "runtime/MException.h"
#include "core/MStyle.h"
#include "windowsystem/MWindowSystem.h"

using MControlPrivate::AddRect;
using MControlPrivate::Intersection;

MLock MControl::MPaintingInfo::Lock;

namespace MControlPaint
{
using Locker = MLockerT<1>;
constexpr MRectT<int> EmptyRect{0, 0, -1, -1};

// The drawer a pass paints with: the window system's drawer of the window,
// asked for once per pass; null without a window system or a drawer.
MDrawer* WindowDrawer(MControl& window)
{
    MWindowSystem* const system = MWindows::GetWindowSystem();
    return system != nullptr ? system->GetDrawer(window) : nullptr;
}

// A control's area of the pass: its own repaint area plus rect, the part of
// its parent's area over it (control coordinates; null for none).
void TakeArea(MControl::MPaintingInfo& info, MRectT<int> const* rect)
{
    info.PaintFlag = info.RepaintFlag;
    info.PaintRect = info.RepaintRect;
    if (rect != nullptr)
    {
        info.PaintFlag = true;
        AddRect(info.PaintRect, *rect);
    }
}

// A sub-control that is not shown loses what waited for it.
void Drop(MControl::MPaintingInfo& info)
{
    info.RepaintFlag = info.PaintFlag = false;
    info.RepaintRect = EmptyRect;
}

// The part of area (a parent's coordinates) over the sub-control at r, in
// the sub-control's coordinates; empty when it covers none of it.
MRectT<int> PartOver(MRectT<int> const& area, MRectT<int> const& r)
{
    MRectT<int> const k = Intersection(area, r);
    return {k.x1 - r.x1, k.y1 - r.y1, k.x2 - r.x1, k.y2 - r.y1};
}
} // namespace MControlPaint

void MControl::Invalidate()
{
    Invalidate(VisibleRect);
}

void MControl::Invalidate(MRectT<int> rect)
{
    MControl& window = *Window;
    if (!window.Has(ControlFlag::HasSystemWindow) || !window.Has(ControlFlag::Initialized) || !IsShowing())
        return;
    if (window.Has(ControlFlag::FullRepaint))
    {
        MControlPaint::Locker lock(MPaintingInfo::Lock, true);
        window.PaintingInfo.DirtyFlag = true;
        return;
    }
    MRectT<int> const k = Intersection(rect, VisibleRect);
    // Outside the visible part nothing is recorded: moved and widened by a
    // pixel, an empty cut would mark a pixel of the window.
    if (k.IsEmpty())
        return;
    InvalidateControl(k);
    MVector2DT<int> const at = WindowPosition;
    MRectT<int> const dirty(at.x + k.x1, at.y + k.y1, at.x + k.x2 + 1, at.y + k.y2 + 1);
    MControlPaint::Locker lock(MPaintingInfo::Lock, true);
    MPaintingInfo& info = window.PaintingInfo;
    if (!info.DirtyFlag)
    {
        info.DirtyFlag = true;
        info.DirtyRect = dirty;
    }
    else
        AddRect(info.DirtyRect, dirty);
}

bool MControl::InvalidateControl(MRectT<int> const& rect)
{
    if (rect.IsEmpty() || Window->Has(ControlFlag::FullRepaint))
        return false;
    MControlPaint::Locker lock(MPaintingInfo::Lock, true);
    MRenderer* const renderer = Window->Renderer;
    return renderer != nullptr && renderer->InvalidateControl(*this, rect);
}

void MControl::InvalidateControl()
{
    MVector2DT<int> const size = GetEffectiveSize();
    InvalidateControl(MRectT<int>(0, 0, size.x - 1, size.y - 1));
}

void MControl::PerformInvalidate()
{
    MControlPaint::Locker lock(MPaintingInfo::Lock, true);
    if (!PaintingInfo.DirtyFlag)
        return;
    PaintingInfo.DirtyFlag = false;
    MWindowSystem* const system = MWindows::GetWindowSystem();
    if (Has(ControlFlag::FullRepaint))
    {
        MVector2DT<int> const size = GetEffectiveSize();
        if (system != nullptr)
            system->Invalidate(*this, MRectT<int>(0, 0, size.x - 1, size.y - 1));
        return;
    }
    if (system != nullptr)
        system->Invalidate(*this, PaintingInfo.DirtyRect);
    PaintingInfo.DirtyRect = MControlPaint::EmptyRect;
}

void MControl::Update()
{
    MControl& window = *Window;
    if (!window.Has(ControlFlag::HasSystemWindow) || !window.Has(ControlFlag::Initialized))
        return;
    window.PerformInvalidate();
    if (MWindowSystem* system = MWindows::GetWindowSystem())
        system->Update(window);
}

void MControl::PerformPaintDispatch()
{
    MCatchAll("MControl::PerformPaintDispatch",
              [this]
              {
                  bool const gather = !Has(ControlFlag::FullRepaint);
                  if (!IsShowing())
                  {
                      // Nothing is painted, but the areas are taken all the
                      // same: they are not painted later either.
                      if (gather)
                          AcquireRepaintRectangle(nullptr);
                      return;
                  }
                  PaintShown(MControlPaint::WindowDrawer(*Window), gather, nullptr);
              });
}

void MControl::AcquireRepaintRectangle(MRectT<int>* rect)
{
    if (Window->Has(ControlFlag::FullRepaint))
        return;
    MControlPaint::Locker lock(MPaintingInfo::Lock, true);
    MPaintingInfo& info = PaintingInfo;
    MControlPaint::TakeArea(info, rect);
    for (int i = 0; i < SubControls.GetCount(); ++i)
    {
        MControl& sub = *SubControls[i];
        if (!sub.IsShowing())
        {
            MControlPaint::Drop(sub.PaintingInfo);
            continue;
        }
        MRectT<int> k = MControlPaint::PartOver(info.PaintRect, sub.GetRect());
        sub.AcquireRepaintRectangle(k.IsEmpty() ? nullptr : &k);
    }
    info.RepaintFlag = false;
    info.RepaintRect = MControlPaint::EmptyRect;
}

void MControl::PaintDispatch()
{
    if (IsShowing())
        PaintShown(MControlPaint::WindowDrawer(*Window), false, nullptr);
}

void MControl::PaintShown(MDrawer* drawer, bool gather, MRectT<int> const* rect)
{
    // This control's area of the pass, taken as AcquireRepaintRectangle
    // takes it; its sub-controls take theirs from it as the walk reaches
    // them.
    if (gather)
    {
        MControlPaint::Locker lock(MPaintingInfo::Lock, true);
        MControlPaint::TakeArea(PaintingInfo, rect);
        PaintingInfo.RepaintFlag = false;
        PaintingInfo.RepaintRect = MControlPaint::EmptyRect;
    }
    if (MStyle* style = GetWindowStyle())
        style->PreparePainting(*this);
    Set(ControlFlag::SavedInverted, Has(ControlFlag::Inverted));
    MRectT<int> area = VisibleRect;
    bool chosen = !area.IsEmpty();
    if (!Window->Has(ControlFlag::FullRepaint))
    {
        area = Intersection(VisibleRect, PaintingInfo.PaintRect);
        chosen = PaintingInfo.PaintFlag && !area.IsEmpty();
    }
    if (chosen && drawer != nullptr && Window->Renderer != nullptr)
        Window->Renderer->PaintControl(*this, area, *drawer);
    Set(ControlFlag::Inverted, Has(ControlFlag::SavedInverted));
    for (int i = 0; i < SubControls.GetCount(); ++i)
    {
        MControl& sub = *SubControls[i];
        if (!sub.IsShowing())
        {
            if (gather)
            {
                MControlPaint::Locker lock(MPaintingInfo::Lock, true);
                MControlPaint::Drop(sub.PaintingInfo);
            }
        }
        else if (gather)
        {
            MRectT<int> const k = MControlPaint::PartOver(PaintingInfo.PaintRect, sub.GetRect());
            sub.PaintShown(drawer, true, k.IsEmpty() ? nullptr : &k);
        }
        else
            sub.PaintShown(drawer, false, nullptr);
    }
}

bool MControl::PaintBackground(MDrawer& drawer)
{
    MStyle* const style = GetWindowStyle();
    return style == nullptr || style->PaintBackground(*this, drawer);
}

void MControl::Paint(MDrawer&) {}

void MControl::InitializeOpenGL(MDrawerOpenGL&)
{
    delete Renderer;
    Renderer = new MRenderer_ToWindow(true);
    Set(ControlFlag::FullRepaint, true);
}

void MControl::CreateRenderer()
{
    if (Renderer != nullptr)
        return;
    Renderer = new MRenderer_ToWindow(true);
    Set(ControlFlag::FullRepaint, true);
}
