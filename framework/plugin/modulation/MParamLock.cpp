#include "modulation/MParamLock.h"

MAudioPlugin::MParamLock::MParamLock(MAudioPlugin& plugin) : owner(&plugin) {}

MAudioPlugin::MParamLock::~MParamLock() = default;

void MAudioPlugin::MParamLock::UpdateParameterAssociation() {}

bool MAudioPlugin::MParamLock::IsAttachedTo(MParameter&) const
{
    return false;
}
