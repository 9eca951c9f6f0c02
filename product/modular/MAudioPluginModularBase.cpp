#include "modular/MAudioPluginModularBase.h"

MAudioPluginModularBase::MAudioPluginModularBase(MPluginCreateParams& params) : MAudioPluginWithFX(params) {}

MAudioPluginModularBase::~MAudioPluginModularBase()
{
    // The modules borrow their descriptors: they go first.
    subPlugins.Clear(false, true);
}

int MAudioPluginModularBase::GetProcessorCount()
{
    return subPlugins.GetCount();
}

MAudioPluginWithFX::MSubPlugin* MAudioPluginModularBase::GetProcessor(int index)
{
    return index >= 0 && index < subPlugins.GetCount() ? subPlugins[index] : nullptr;
}

bool MAudioPluginModularBase::IsVoiceEnabledForModule(int, MVoiceInfo const&, MVoiceData*)
{
    return true;
}
