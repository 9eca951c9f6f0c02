/*
 * Repaints recurse along Follower until a null link, so the links must never form a ring;
 * IsDragging looks back one link.
 */
#include "custom/MCustomControlWithFollow.h"

void MCustomControlWithFollow::Invalidate()
{
    MControlValueVerticalDragging::Invalidate();
    if (Follower != nullptr)
        Follower->Invalidate();
}

bool MCustomControlWithFollow::IsDragging() const
{
    return HasDragFlag(DragFlag::Dragging) || (Followed != nullptr && Followed->HasDragFlag(DragFlag::Dragging));
}
