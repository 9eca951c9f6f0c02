#include "modular/MAudioPluginModularBase.h"

MAudioPluginModularBase::MAudioPluginModularBase(MPluginCreateParams& params) : MAudioPluginWithFX(params) {}

MAudioPluginModularBase::~MAudioPluginModularBase()
{
    // The modules borrow their descriptors: they go first.
    subPlugins.Clear(false, true);
}
