#pragma once

#include "core/MControl.h"

// The plain container control: with background a "panel" that the style
// paints, without it an "empty" control that paints nothing, takes its
// help from its parent and gathers its children's help into the page of
// the control that asks (a help root). Passive, never a tab stop. Main
// thread.
class MPanel : public MControl
{
public:
    MPanel(MControl& parent, MStringT<60> const& id, char background);
    ~MPanel() override;

    // Queues the change event on MEventProcessor::Global, the panel its
    // sender: owners hear of a collapse or expansion at the next GUI tick.
    void OnCollapsedChanged() override;
};
