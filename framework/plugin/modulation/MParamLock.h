#pragma once

#include "core/MAudioPlugin.h"
#include "modulation/MParameterAccessSet.h"

// The parameter lock: the parameters named by its links keep their values
// across every store and load of the plug-in's state while it is enabled.
// ProcessBefore records each target's edited ratio in its link's "Value",
// ProcessAfter writes it back. The plug-in's store and load run the pair
// around the store of the plug-in and of its root's lock; nested pairs
// (a sub-plugin's store inside its root's) record only at the outermost
// level and restore only when that level ends.
//
// The depth counts every call, and the outermost pair decides by the switch
// as it was when it recorded, so a load that flips "Enabled" inside a
// nested pair can neither unbalance the count nor make a restore without a
// record. Main thread or the thread of a store, under the plug-in's state
// locks; the set's lock guards the links while they are walked.
class MAudioPlugin::MParamLock : public MAudioPlugin::MParameterAccessSetT<MAudioPlugin::MParamLockParameter>
{
public:
    explicit MParamLock(MAudioPlugin& plugin);
    ~MParamLock() override;

    // Deletes every link and switches the lock off.
    void SetUndefined() override;

    // Two-way store on the "ParamLock" element: "Enabled" (8-bit, written
    // only when on, absent loads off), then one "Parameter" child per link.
    void Store(MXmlStore& store);
    // Records the locked parameters' values before a store or load, and
    // gives them back after it.
    void ProcessBefore();
    void ProcessAfter();

    int lockDepth = 0;
    char enabled = 0;
    // The switch as the outermost ProcessBefore found it.
    char enabledAtStart = 0;
};
