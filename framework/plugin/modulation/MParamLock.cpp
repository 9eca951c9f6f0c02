/*
 * Holds linked parameters at their values across a stretch of processing: ProcessBefore records
 * the targets and ProcessAfter writes the records back. The two calls must be paired and may nest;
 * lockDepth lets just the outermost pair act.
 */
#include "modulation/MParamLock.h"

#include "xml/MXmlStore.h"

#include <algorithm>

MAudioPlugin::MParamLock::MParamLock(MAudioPlugin& plugin) : MParameterAccessSetT(&plugin) {}

MAudioPlugin::MParamLock::~MParamLock() = default;

void MAudioPlugin::MParamLock::SetUndefined()
{
    MParameterAccessSetT::SetUndefined();
    enabled = 0;
}

void MAudioPlugin::MParamLock::Store(MXmlStore& store)
{
    char on = enabled;
    store.Store("Enabled", on, char(0));
    enabled = on != 0 ? 1 : 0;
    StoreParameterList(store);
}

void MAudioPlugin::MParamLock::ProcessBefore()
{
    if (lockDepth++ != 0)
        return;
    // The flag is copied at the start, so switching enabled during processing can't make
    // ProcessAfter restore values that were never recorded.
    enabledAtStart = enabled;
    if (!enabledAtStart)
        return;
    MLockerT<1> locker(GetLock());
    for (int i = 0; i < GetCount(); ++i)
    {
        MParamLockParameter& link = GetItem(i);
        // A link without an identifier names no parameter: it records 0,
        // not the parameter at position 0.
        MParameter* const target = link.targetID.IsEmpty() ? nullptr : link.GetTarget();
        double const captured = target != nullptr ? target->GetParameterEdited() : 0.0;
        link.value.SetParameterEdited(std::clamp(captured, 0.0, 1.0));
    }
}

void MAudioPlugin::MParamLock::ProcessAfter()
{
    // An unpaired call finds depth 0 and does nothing.
    if (lockDepth <= 0)
        return;
    if (--lockDepth != 0)
        return;
    bool const restore = enabledAtStart != 0;
    enabledAtStart = 0;
    if (!restore)
        return;
    MLockerT<1> locker(GetLock());
    for (int i = 0; i < GetCount(); ++i)
    {
        MParamLockParameter& link = GetItem(i);
        // Disabled links were recorded too but aren't written back, so a link switched on in
        // between already has its value.
        if (!link.parameterEnabled || link.targetID.IsEmpty())
            continue;
        link.ApplyToTarget(link.value.GetParameterEdited());
    }
}
