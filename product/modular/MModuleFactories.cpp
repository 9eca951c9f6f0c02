#include "modular/MModuleFactories.h"

// Each effect module's factory joins here when its library is part of the
// build; until then its registry row has no factory.
MModuleFactories const& MModuleFactories::Shipped()
{
    static MModuleFactories const factories;
    return factories;
}
