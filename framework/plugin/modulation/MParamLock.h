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

    // Two-way store in the "ParamLock" element: "Enabled" (8-bit, written
    // only when on, absent loads off), then the lock's links; loading then
    // clears the changed mark.
    void Store(MXmlStore& store);
    // Records the locked parameters' values before a store or load, and
    // gives them back after it. Balanced by depth; nothing while disabled.
    void ProcessBefore();
    void ProcessAfter();

    MAudioPlugin* owner;
    std::uint8_t enabled = 0;
    std::uint8_t changed = 0;
    int lockDepth = 0;
    bool enabledAtStart = false;
};
