#pragma once

#include "core/MAudioPlugin.h"

// The parameter lock, as far as the plug-in core creates it. Its links and
// storage come with the parameter locks. Main thread.
class MAudioPlugin::MParamLock
{
public:
    explicit MParamLock(MAudioPlugin& plugin);
    virtual ~MParamLock();
    // Parameter links, completed with the owner's link sets: re-resolves
    // every target from its stored identifier after the parameter set
    // changed (main thread), and whether a parameter is a target. Here:
    // no links.
    virtual void UpdateParameterAssociation();
    virtual bool IsAttachedTo(MParameter& parameter) const;

    MAudioPlugin* owner;
};
