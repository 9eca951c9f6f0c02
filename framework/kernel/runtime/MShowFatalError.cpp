/*
 * Passes a failure text to the optional message-box hook.
 */
#include "runtime/MShowFatalError.h"

#include "runtime/MException.h"
#include "runtime/MGlobals.h"

void MShowFatalError(MStringT<60> const& text) noexcept
{
    if (MLayerHooks::ShowMessageBox == nullptr)
        return;
    // An exception leaving this noexcept function would terminate the process.
    try
    {
        MLayerHooks::ShowMessageBox(text);
    }
    MCATCHALL("MShowFatalError")
}
