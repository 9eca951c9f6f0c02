#pragma once

#include "core/MControl.h"

// A control that only takes room in a layout: control type "empty", no
// painting; its size is its minimal client size (width by height) and its
// layout ratios are both 0 (8 x 8 unless told). Main thread.
class MSpacer : public MControl
{
public:
    MSpacer(MControl& parent, MStringT<60> const& id, int width = 8, int height = 8);
    ~MSpacer() override;
};
