/*
 * Picks the control type and help flags of a plain container once, at construction, and forwards
 * collapse changes to OnChange.
 */
#include "controls/MPanel.h"

#include "core/MControlType.h"

MPanel::MPanel(MControl& parent, MStringT<60> const& id, char background) : MControl(parent, id)
{
    ControlType = background != 0 ? MControlType::Panel : MControlType::Empty;
    // Any nonzero background skips the two help flags.
    if (background == 0)
    {
        Set(ControlFlag::UseParentHelp, true);
        Set(ControlFlag::HelpRoot, true);
    }
    Set(ControlFlag::TabStop, false);
    Set(ControlFlag::Passive, true);
}

MPanel::~MPanel() = default;

void MPanel::OnCollapsedChanged()
{
    OnChange.Execute(&MEventProcessor::Global, MOnNotifyParams(&MEventProcessor::Global, this));
}
