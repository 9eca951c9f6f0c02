#pragma once

#include <type_traits>

class MControl;
class MDrawer;

// What a measurement outside painting does when the control's window has
// no style: nothing, or a plain drawer (whose look questions throw).
enum class MWithoutStyle
{
    Skip,
    PlainDrawer
};

// Runs call(context, drawer) with the drawer that answers a control's look
// questions outside painting: its window renderer's control drawer, given
// back afterwards (also when call throws), else a drawer over the window's
// style in the control's state and text shadow; without a style as
// withoutStyle says. Main thread.
void MMeasureWithDrawer(MControl& control, MWithoutStyle withoutStyle, void (*call)(void* context, MDrawer& drawer),
                        void* context);

// The same for any callable taking an MDrawer&.
template <class F>
void MMeasureWithDrawer(MControl& control, MWithoutStyle withoutStyle, F&& measure)
{
    using Callable = std::remove_reference_t<F>;
    MMeasureWithDrawer(
        control, withoutStyle, [](void* context, MDrawer& drawer) { (*static_cast<Callable*>(context))(drawer); },
        const_cast<void*>(static_cast<void const*>(&measure)));
}
