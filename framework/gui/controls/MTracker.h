#pragma once

#include "controls/MControlValue.h"

// A horizontal slider for a value, or for an interval between a value and
// a maximum value. The style paints its track, selected span, pointer and
// value button (MTexturedStyle::TrackerDescriptor), and answers the value
// ratio of a position along the track (MStyle::GetTrackerRatio) from the
// same geometry. So far as much as the style reads; dragging and keys are
// not built yet. Main thread.
class MTracker : public MControlValue
{
public:
    MTracker(MControl& parent, MStringT<60> const& id, MValue* value, char ownsValue, MValue* maxValue = nullptr,
             char ownsMaxValue = 0);
    ~MTracker() override;
};

// The vertical tracker: values grow upwards. Not a horizontal tracker: it
// is edited by vertical dragging like a knob, so the style's position ratio
// (MStyle::GetTrackerRatio) is not its business; the style paints it from
// the vertical tracker descriptor and answers its value button's area
// (MStyle::GetVTrackerButtonArea). So far as much as the style reads.
class MVTracker : public MControlValue
{
public:
    MVTracker(MControl& parent, MStringT<60> const& id, MValue* value, char ownsValue, MValue* maxValue = nullptr,
              char ownsMaxValue = 0);
    ~MVTracker() override;
};
