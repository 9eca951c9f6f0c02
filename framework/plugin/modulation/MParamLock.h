#pragma once

#include "core/MAudioPlugin.h"

// The parameter lock, as far as the plug-in core creates it. Its links and
// storage come with the parameter locks. Main thread.
class MAudioPlugin::MParamLock
{
public:
    explicit MParamLock(MAudioPlugin& plugin);
    virtual ~MParamLock();

    MAudioPlugin* owner;
};
