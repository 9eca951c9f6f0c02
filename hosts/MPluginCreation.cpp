/*
 * Wraps a plug-in's construction so that an MException is reported before it travels on.
 */
#include "MPluginCreation.h"

#include "MPluginServices.h"

#include "runtime/MException.h"
#include "text/MStringFormatter.h"

MAudioPlugin* MCreatePluginGuarded(MPluginCreateParams& params, MAudioPlugin* (*construct)(MPluginCreateParams&))
{
    try
    {
        return construct(params);
    }
    catch (MException const& failure)
    {
        MPluginShowFatalError(
            MStringFormatter("Could not create plugin {0}.\n\nError: {1}").arg(params.name).arg(failure.GetMessage()));
        // A bare throw passes on the original object, including its derived type.
        throw;
    }
}
