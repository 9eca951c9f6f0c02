#pragma once

#include <cstdint>

#include "controls/MControlValue.h"

// The editing model of every knob-like control: the value moves by
// dragging (vertically, or along x with the horizontal flag), by the wheel
// and by Home, End and the arrow keys; Escape or Backspace during a drag
// restores the ratio the drag started from and the drag goes on; Shift-click
// or a double click edits as text (or in the value menu); a right click
// opens the default menu or resets; Option + press and release taps a time.
// One point of pointer movement is 4 fine steps on every display; StepDivisor
// fine steps make one step of the value, the rest carried with its sign.
// Main thread.
class MControlValueVerticalDragging : public MControlValue
{
public:
    // Bits of DragFlags.
    struct DragFlag
    {
        enum Enum : int
        {
            Dragging = 0,
            // Coarse multiplier 2 instead of 4 (skinned sliders).
            HalfSpeed = 1,
            // Drag along x instead of y.
            Horizontal = 2
        };
    };

    MControlValueVerticalDragging(MControl& parent, MStringT<60> const& id, MValue* value, char ownsValue);
    ~MControlValueVerticalDragging() override;

    void GetHelpInfo(MXmlItem& item) override;
    bool HasHelpInfo() const override { return true; }
    int Event(MSystemEventParams const& event) override;
    int GetCursor(MVector2DT<int> position, MCursor** cursor) override;
    // Where a click edits as text instead of dragging; nowhere here.
    virtual bool IsTextArea(MVector2DT<int> const& point);
    // Ends the drag (clears the dragging flag).
    virtual void FinishDragging();

    // 1000 / N for a value of 1 <= N <= 1000 available values, else 1.
    static int StepDivisorFor(MValue const* value);

    bool HasDragFlag(DragFlag::Enum flag) const { return (DragFlags >> flag) & 1u; }
    void SetDragFlag(DragFlag::Enum flag, bool on)
    {
        DragFlags = static_cast<std::uint8_t>(on ? DragFlags | (1u << flag) : DragFlags & ~(1u << flag));
    }

    MVector2DT<int> Anchor;
    int StepDivisor = 1;
    int StepRemainder = 0;
    double StartRatio = 0.0;
    std::uint8_t DragFlags = 0;

private:
    void StartDrag(MVector2DT<int> point, bool fromLeft);
    void Move(MSystemEventParams const& event, MVector2DT<int> point);
    void EditRequest();
    void RightRelease(MSystemEventParams const& event);
};
