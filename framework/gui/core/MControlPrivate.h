#pragma once

#include <algorithm>

#include "containers/MList.h"
#include "geometry/MRect.h"

class MControl;

// Helpers the control's source files share.
namespace MControlPrivate
{
// The wait cursor (MWaitCursor) for the life of the object, also when an
// exception passes.
struct WaitCursor
{
    WaitCursor();
    ~WaitCursor();
    WaitCursor(WaitCursor const&) = delete;
    WaitCursor& operator=(WaitCursor const&) = delete;
};

// The index of control in list, or -1.
template <class L>
int IndexOf(L const& list, MControl const* control)
{
    for (int i = 0; i < list.GetCount(); ++i)
        if (list[i] == control)
            return i;
    return -1;
}

// The common part of two inclusive rectangles; may be empty.
inline MRectT<int> Intersection(MRectT<int> const& a, MRectT<int> const& b)
{
    return {std::max(a.x1, b.x1), std::max(a.y1, b.y1), std::min(a.x2, b.x2), std::min(a.y2, b.y2)};
}

// Adds b to a: an empty a becomes b, an empty b leaves a, else the box
// around both.
inline void AddRect(MRectT<int>& a, MRectT<int> const& b)
{
    if (a.IsEmpty())
        a = b;
    else if (!b.IsEmpty())
        a = {std::min(a.x1, b.x1), std::min(a.y1, b.y1), std::max(a.x2, b.x2), std::max(a.y2, b.y2)};
}

// A dispatch in progress on a control, for the dispatcher to see whether a
// handler it called destroyed that control (a question that closes its
// window, a host that closes the editor from a callback): the control's
// destructor marks its frames, and the dispatcher touches a marked control
// no more. Frames live on the stack of the GUI thread and allocate nothing.
class DispatchFrame
{
public:
    explicit DispatchFrame(MControl const& control) : control(&control), previous(top) { top = this; }
    ~DispatchFrame() { top = previous; }
    DispatchFrame(DispatchFrame const&) = delete;
    DispatchFrame& operator=(DispatchFrame const&) = delete;
    bool Gone() const { return control == nullptr; }
    // Called by the control's destructor.
    static void Forget(MControl const& gone)
    {
        for (DispatchFrame* frame = top; frame != nullptr; frame = frame->previous)
            if (frame->control == &gone)
                frame->control = nullptr;
    }

private:
    MControl const* control;
    DispatchFrame* previous;
    static inline thread_local DispatchFrame* top = nullptr;
};

// Whether inner lies within outer, corner by corner.
inline bool Inside(MRectT<int> const& inner, MRectT<int> const& outer)
{
    return inner.x1 >= outer.x1 && inner.y1 >= outer.y1 && inner.x2 <= outer.x2 && inner.y2 <= outer.y2;
}
} // namespace MControlPrivate
