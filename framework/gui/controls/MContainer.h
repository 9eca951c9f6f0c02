#pragma once

#include "core/MControl.h"

// A plain container that groups controls: nothing painted (control type
// "empty"), never a tab stop, passive, with its parent's help, and a help
// root so that its parent's sub-control help descends into it. Main thread.
class MContainer : public MControl
{
public:
    MContainer(MControl& parent, MStringT<60> const& id);
    ~MContainer() override;
};

// A control that only takes room in a layout: control type "empty", nothing
// painted, never a tab stop; its size comes from its minimal client size
// (MinimalClientSize, 8 x 8 here) and its layout ratios (0 here). Main
// thread.
class MSpacer : public MControl
{
public:
    MSpacer(MControl& parent, MStringT<60> const& id);
    ~MSpacer() override;
};
