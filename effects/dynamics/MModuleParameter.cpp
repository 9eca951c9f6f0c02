/*
 * Looks up help texts by key and chooses the gain range by walking up the parents until one has
 * its feature set initialised.
 */
#include "dynamics/MModuleParameter.h"

#include "core/MAudioPlugin.h"
#include "runtime/MGlobals.h"

MStringT<4> MDocumentationHelp(char const* key)
{
    return MStringT<4>(MGlobalsInstance.LoadDocumentation(MStringT<60>(key)));
}

bool MHasWideGainRange(MAudioPlugin const& plugin)
{
    for (MAudioPlugin const* p = &plugin; p != nullptr; p = p->parent)
        if (p->featureSetInitialised)
            return true;
    return false;
}
