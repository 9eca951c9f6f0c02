/*
 * Raises a control's OnChange, directly or through the global event processor, and answers a
 * notification by calling Actualise.
 */
#include "core/MControl.h"

void MControl::ExecuteOnChangeImmediately()
{
    MOnNotifyParams params(nullptr, this);
    OnChange.ExecuteImmediately(params);
}

void MControl::ExecuteOnChange()
{
    OnChange.Execute(&MEventProcessor::Global, MOnNotifyParams(&MEventProcessor::Global, this));
}

void MControl::OnPerformActualise(MOnNotifyParams&)
{
    Actualise();
}
