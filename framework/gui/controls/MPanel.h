#pragma once

#include "core/MControl.h"

// A container control, so far as much of it as the style's caption panels
// need: with background it is a "panel" (type 3) that the style paints,
// without it an "empty" control (type 0) that paints nothing and takes its
// help from its parent. Never a tab stop. Main thread.
class MPanel : public MControl
{
public:
    MPanel(MControl& parent, MStringT<60> const& id, char background);
    ~MPanel() override;
};
