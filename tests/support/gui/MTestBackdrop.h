#pragma once

#include "color/MColor.h"
#include "core/MControl.h"

class MDrawer;

// The window of a picture test (on the server or headless): a control "W"
// of the size the test gives it (no auto-size) that fills itself with one
// colour under its children, so that both pictures start from the same
// pixels.
class MTestBackdrop : public MControl
{
public:
    MTestBackdrop(MControl& parent, MColor colour);
    bool PaintBackground(MDrawer& drawer) override;

    MColor colour;
};
