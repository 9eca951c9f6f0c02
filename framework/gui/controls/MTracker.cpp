#include "controls/MTracker.h"

#include "core/MControlType.h"

MTracker::MTracker(MControl& parent, MStringT<60> const& id, MValue* value, char ownsValue, MValue* maxValue,
                   char ownsMaxValue)
    : MControlValue(parent, id, value, ownsValue, maxValue, ownsMaxValue)
{
    ControlType = MControlType::Tracker;
}

MTracker::~MTracker() = default;

MVTracker::MVTracker(MControl& parent, MStringT<60> const& id, MValue* value, char ownsValue, MValue* maxValue,
                     char ownsMaxValue)
    : MControlValue(parent, id, value, ownsValue, maxValue, ownsMaxValue)
{
    ControlType = MControlType::VTracker;
}

MVTracker::~MVTracker() = default;
