#include "core/MControl.h"

void MControl::ExecuteOnChangeImmediately()
{
    MOnNotifyParams params(nullptr, this);
    OnChange.ExecuteImmediately(params);
}
