#pragma once

#include "geometry/MRect.h"

class MControl;
class MDrawer;
class MWindowsModule;

// How a window's controls are recorded for repainting and painted: each
// top-level window owns one renderer (MControl::Renderer). The paint pass
// hands it one control at a time with the area to paint, parents before
// children; invalidation asks it to record dirty areas. Main thread;
// InvalidateControl runs under MControl::MPaintingInfo::Lock, which its
// caller holds.
class MRenderer
{
public:
    MRenderer() = default;
    MRenderer(MRenderer const&) = delete;
    MRenderer& operator=(MRenderer const&) = delete;
    virtual ~MRenderer();

    // Stores the GUI module; nothing else.
    virtual void Initialize(MWindowsModule& module);
    // The control starts being painted (it was styled).
    virtual void InitControl(MControl& control) = 0;
    // Records rect (control coordinates) as waiting for repaint; false when
    // it was covered already.
    virtual bool InvalidateControl(MControl& control, MRectT<int> const& rect) = 0;
    // Paints the part rect (control coordinates) of the control.
    virtual void PaintControl(MControl& control, MRectT<int> const& rect) = 0;
    // The same onto target, the drawer of the control's window that the
    // paint pass took from the window system once for all its controls.
    virtual void PaintControl(MControl& control, MRectT<int> const& rect, MDrawer& target) = 0;
    // A drawer for measuring outside painting, owned by the caller until
    // ReleaseControlDrawer.
    virtual MDrawer* GetControlDrawer(MControl& control) = 0;
    virtual void ReleaseControlDrawer(MControl& control, MDrawer& drawer) = 0;
    virtual void HideControl(MControl& control) = 0;
    virtual void DestroyControl(MControl& control) = 0;

protected:
    MWindowsModule* module = nullptr;
};

// The renderer of every window: it paints each control straight into the
// window's drawer (the window system's back buffer or OpenGL drawer)
// through a style-aware view on the stack, and records dirty areas in the
// controls' painting records and, with MarkWindow, in the window's. It
// keeps nothing per control.
class MRenderer_ToWindow : public MRenderer
{
public:
    explicit MRenderer_ToWindow(bool markWindow = true) : MarkWindow(markWindow) {}
    ~MRenderer_ToWindow() override;

    void InitControl(MControl& control) override;
    // Covered by the control's RepaintRect: false. Otherwise the rectangle
    // joins RepaintRect (RepaintFlag set) and, with MarkWindow, moved into
    // window coordinates and cut to the window's ClientRect, the window's
    // RepaintRect unless it lies inside it already (the window's flag is
    // set even when the cut leaves nothing); true.
    bool InvalidateControl(MControl& control, MRectT<int> const& rect) override;
    // Nothing for a control of type "empty" or a window without a drawer.
    // A view at the control's WindowPosition of its effective size over the
    // window's drawer, answering from the window's style for the control in
    // its state, with the style's text shadow when the control has
    // StyleTextShadow; the window drawer's clip becomes rect in window
    // coordinates (not restored); PaintBackground, then Paint unless that
    // answered false or the control is collapsed. Allocates nothing;
    // exceptions pass to the paint pass.
    void PaintControl(MControl& control, MRectT<int> const& rect) override;
    // The same steps onto target instead of the window system's drawer.
    void PaintControl(MControl& control, MRectT<int> const& rect, MDrawer& target) override;
    // A style-aware drawer without parent and of size 0 x 0.
    MDrawer* GetControlDrawer(MControl& control) override;
    void ReleaseControlDrawer(MControl& control, MDrawer& drawer) override;
    void HideControl(MControl& control) override;
    void DestroyControl(MControl& control) override;

    bool MarkWindow;
};
