/*
 * Lets multiparameter code enable and show controls through an interface: Controls passes both
 * states on to the MControl, and the install function registers the one Controls object that
 * MProcessService provides.
 */
#include "plugin/MMultiParameterEditorControlsInstall.h"

#include "core/MControl.h"
#include "modulation/MMultiParameterEditorControls.h"

namespace MMultiParameterEditorControlsInstall
{
struct Controls final : MMultiParameterEditorControls
{
    void ApplyControlState(MControl& control, bool enabled, bool visible) override
    {
        control.SetEnabled(enabled ? 1 : 0);
        control.SetVisible(visible ? 1 : 0);
    }
};
} // namespace MMultiParameterEditorControlsInstall

void InstallMultiParameterEditorControls()
{
    MMultiParameterEditorControls::Installed.Install(
        &MProcessService<MMultiParameterEditorControlsInstall::Controls>());
}
