#pragma once

#include "controls/MControlValueVerticalDragging.h"
#include "custom/MCustomControlWithFont.h"

// The base of the skinned value controls: a dragging value control with a
// font definition that can follow another skinned control, so that the two
// repaint together and the follower shows the followed control's drag.
// The custom editor links a control to the one made before it; both links
// are borrowed. Main thread.
class MCustomControlWithFollow : public MControlValueVerticalDragging, public MCustomControlWithFont
{
public:
    using MControlValueVerticalDragging::MControlValueVerticalDragging;

    using MControlValueVerticalDragging::Invalidate;
    // This control, then its follower (and so along the chain).
    void Invalidate() override;

    // Its own drag, or that of the control it follows.
    bool IsDragging() const;

    MCustomControlWithFollow* Followed = nullptr;
    MCustomControlWithFollow* Follower = nullptr;
};
