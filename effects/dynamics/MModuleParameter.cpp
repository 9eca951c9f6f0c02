#include "dynamics/MModuleParameter.h"

#include "runtime/MGlobals.h"

MStringT<4> MModuleParameterHelp(char const* key)
{
    return MStringT<4>(MGlobalsInstance.LoadDocumentation(MStringT<60>(key)));
}
