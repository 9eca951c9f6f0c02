#pragma once

class MControl;
class MControlValue;
class MValue;

// The drag-and-key handling that the dragged value controls (the vertically
// dragged values, the tracker and the XY pad) share: the keys that step a
// value, the fine steps a drag makes, and Escape or Backspace putting back
// the ratio a drag started from. GUI thread only.
namespace MValueDrag
{
// Home, End and the four arrows: the keys that step a value.
bool IsStepKey(int key);

// Escape and Backspace: the keys that undo a drag while it lasts.
bool IsRestoreKey(int key);

// Whether a control takes the release of a key whose press it took: every
// step key, and a restore key while a drag lasts.
bool TakesKeyUp(int key, bool dragging);

// The fine steps of a drag over distance pixels: 4 a pixel at the window's
// DPI factor (1 when there is no window system or the factor is not a
// positive number), rounded to nearest, ties to even.
int FineSteps(MControl& control, int distance);

// Sets value (when there is one) back to ratio, runs the control's change
// event at once and, when the value changed, actualises the control.
void RestoreRatio(MControlValue& control, MValue* value, double ratio);
} // namespace MValueDrag
