/*
 * Lends a caller a drawer for measuring a control, for the length of one call. The window's
 * renderer is asked first; failing that, a temporary drawer over the window's style is built on
 * the stack. The callback must not keep the drawer, which is released or destroyed as soon as it
 * returns.
 */
#include "core/MMeasuringDrawer.h"

#include "core/MControl.h"
#include "core/MRenderer.h"
#include "core/MWindow.h"
#include "drawer/MDrawer.h"
#include "core/MDrawerUsingStyle.h"
#include "core/MStyle.h"

void MMeasureWithDrawer(MControl& control, MWithoutStyle withoutStyle, void (*call)(void* context, MDrawer& drawer),
                        void* context)
{
    MRenderer* const renderer = control.Window != nullptr ? control.Window->Renderer : nullptr;
    if (renderer != nullptr)
        if (MDrawer* const drawer = renderer->GetControlDrawer(control))
        {
            // Its destructor returns the drawer on the normal path and when call throws.
            struct Back
            {
                MRenderer& renderer;
                MControl& control;
                MDrawer& drawer;
                ~Back() { renderer.ReleaseControlDrawer(control, drawer); }
            } const back{*renderer, control, *drawer};
            call(context, *drawer);
            return;
        }
    // withoutStyle counts only from here on, when no renderer supplied a drawer.
    MStyle* const style = control.GetWindowStyle();
    if (style == nullptr)
    {
        if (withoutStyle == MWithoutStyle::PlainDrawer)
        {
            MDrawer drawer;
            call(context, drawer);
        }
        return;
    }
    MDrawerUsingStyle<MDrawer> drawer;
    drawer.Control = &control;
    drawer.ControlState = control.GetControlState();
    drawer.Style = style;
    drawer.TextShadowAlpha =
        control.Has(MControl::ControlFlag::StyleTextShadow) ? style->GetTextShadowAlpha(control) : 0;
    call(context, drawer);
}
