#include "modulation/MParamLock.h"

MAudioPlugin::MParamLock::MParamLock(MAudioPlugin& plugin) : owner(&plugin) {}

MAudioPlugin::MParamLock::~MParamLock() = default;
