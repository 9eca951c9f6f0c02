/*
 * Fills the ApplyControlState hook with a plain function that passes a multiparameter's enabled
 * and visible states to its control.
 */
#include "plugin/MMultiParameterEditorHooksInstall.h"

#include "core/MControl.h"
#include "modulation/MMultiParameterEditorHooks.h"

namespace
{

void ApplyMultiParameterControlState(MControl& control, bool enabled, bool visible)
{
    control.SetEnabled(enabled ? 1 : 0);
    control.SetVisible(visible ? 1 : 0);
}

} // namespace

void InstallMultiParameterEditorHooks()
{
    MMultiParameterEditorHooks::ApplyControlState = &ApplyMultiParameterControlState;
}
