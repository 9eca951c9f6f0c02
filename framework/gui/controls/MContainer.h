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
