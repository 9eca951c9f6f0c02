/*
 * Fills the record either by looking the module up by name or from a module the caller supplies.
 */
#include "MPluginCreateParams.h"

#include "runtime/MModule.h"

MPluginCreateParams::MPluginCreateParams(MStringT<60> name_, MStringT<60> category_) : name(name_), category(category_)
{
    module = MGetModuleByID(name);
}

MPluginCreateParams::MPluginCreateParams(MModule* module_, MStringT<60> name_, MStringT<60> category_)
    : module(module_), name(name_), category(category_)
{
}
