#pragma once

#include <cstdint>

#include "controls/MControlValueVerticalDragging.h"

// A horizontal slider for a value, or for an interval between a value and
// a maximum value. The style paints its track, selected span, pointer and
// value button (MTexturedStyle::TrackerDescriptor), and answers the value
// ratio of a position along the track (MStyle::GetTrackerRatio) and the
// handle (MStyle::GetTrackerButtonArea) from the same geometry. A left press
// on the track jumps the value to the pointer and it follows the pointer;
// Command + left or the middle button drags it finely (vertically, 4
// increments per point); on an interval tracker the right button does the
// same for the maximum value and Option points the keys at it. Main thread.
class MTracker : public MControlValue
{
public:
    // Bits of TrackerFlags.
    struct TrackerFlag
    {
        enum Enum : int
        {
            FineDrag = 0,
            PositionDrag = 1
        };
    };

    MTracker(MControl& parent, MStringT<60> const& id, MValue* value, char ownsValue, MValue* maxValue = nullptr,
             char ownsMaxValue = 0);
    ~MTracker() override;

    int DetectResizability() override { return 1; }
    void GetHelpInfo(MXmlItem& item) override;
    bool HasHelpInfo() const override { return true; }
    int Event(MSystemEventParams const& event) override;
    int GetCursor(MVector2DT<int> position, MCursor** cursor) override;

    bool HasTrackerFlag(TrackerFlag::Enum flag) const { return (TrackerFlags >> flag) & 1u; }
    void SetTrackerFlag(TrackerFlag::Enum flag, bool on)
    {
        TrackerFlags = static_cast<std::uint8_t>(on ? TrackerFlags | (1u << flag) : TrackerFlags & ~(1u << flag));
    }

    MVector2DT<int> Anchor;
    std::uint8_t TrackerFlags = 0;
    // The ratios to restore on Escape, one per value, taken at every drag
    // start (left, middle and an interval tracker's right press).
    double StartRatio = 0.0;
    double StartMaxRatio = 0.0;

private:
    bool InHandle(MVector2DT<int> point);
    // value's SetRatio with the style's ratio for x, clamped to 0..1.
    void Jump(MValue* value, int x);
    void RightClickDefault(MSystemEventParams const& event);
    void TakeStartRatios();
};

// The vertical tracker: values grow upwards; edited by the drag model like
// a knob. The style paints it from the vertical tracker descriptor and
// answers its value button's area (MStyle::GetVTrackerButtonArea), which is
// its text area.
class MVTracker : public MControlValueVerticalDragging
{
public:
    MVTracker(MControl& parent, MStringT<60> const& id, MValue* value, char ownsValue);
    ~MVTracker() override;

    int DetectResizability() override { return 1; }
    void GetHelpInfo(MXmlItem& item) override;
    bool IsTextArea(MVector2DT<int> const& point) override;
};
