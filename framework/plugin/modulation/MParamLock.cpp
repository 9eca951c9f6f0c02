#include "modulation/MParamLock.h"

#include "xml/MXmlStore.h"

MAudioPlugin::MParamLock::MParamLock(MAudioPlugin& plugin) : owner(&plugin) {}

MAudioPlugin::MParamLock::~MParamLock() = default;

void MAudioPlugin::MParamLock::Store(MXmlStore& store)
{
    char on = static_cast<char>(enabled);
    store.Store("Enabled", on, char(0));
    enabled = static_cast<std::uint8_t>(on != 0 ? 1 : 0);
    if (store.IsLoading())
        changed = 0;
}

void MAudioPlugin::MParamLock::ProcessBefore()
{
    enabledAtStart = enabled != 0;
    if (enabledAtStart)
        ++lockDepth;
}

void MAudioPlugin::MParamLock::ProcessAfter()
{
    if (enabledAtStart && lockDepth > 0)
        --lockDepth;
}

void MAudioPlugin::MParamLock::UpdateParameterAssociation() {}

bool MAudioPlugin::MParamLock::IsAttachedTo(MParameter&) const
{
    return false;
}
