// The control's client control.
#include "core/MControl.h"

void MControl::SetClientLayout(MControl* control)
{
    if (control == ClientControl)
        return;
    if (ClientControl != nullptr)
        ClientControl->Set(ControlFlag::IsClientControl, false);
    ClientControl = control;
    if (control != nullptr)
        control->Set(ControlFlag::IsClientControl, true);
}
