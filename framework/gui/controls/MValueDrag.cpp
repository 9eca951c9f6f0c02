/*
 * Stateless helpers for dragged value controls; the caller keeps the anchor, the drag flags and
 * the start ratio.
 */
#include "controls/MValueDrag.h"

#include <cmath>

#include "controls/MControlValue.h"
#include "core/MWindows.h"
#include "events/MSystemEventParams.h"
#include "values/MValue.h"
#include "windowsystem/MWindowSystem.h"

namespace MValueDrag
{
bool IsStepKey(int key)
{
    using Ev = MSystemEventParams;
    return key == Ev::KeyHome || key == Ev::KeyEnd || key == Ev::KeyArrowLeft || key == Ev::KeyArrowRight ||
           key == Ev::KeyArrowUp || key == Ev::KeyArrowDown;
}

bool IsRestoreKey(int key)
{
    return key == MSystemEventParams::KeyBackspace || key == MSystemEventParams::KeyEscape;
}

bool TakesKeyUp(int key, bool dragging)
{
    return IsStepKey(key) || (dragging && IsRestoreKey(key));
}

// The control must have a window when a window system exists. Three pixels at factor 1.5 give 8
// steps.
int FineSteps(MControl& control, int distance)
{
    MWindowSystem* const system = MWindows::GetWindowSystem();
    double dpi = system != nullptr ? system->GetDPIFactor(*control.Window) : 1.0;
    // The negated comparison also catches NaN; an infinite factor would turn every distance into 0
    // steps.
    if (!(dpi > 0.0) || !std::isfinite(dpi))
        dpi = 1.0;
    // Default rounding mode: to nearest, ties to even.
    return int(std::nearbyint(4.0 * double(distance) / dpi));
}

void RestoreRatio(MControlValue& control, MValue* value, double ratio)
{
    if (value == nullptr)
        return;
    bool const changed = value->SetRatio(ratio);
    // Runs even when the ratio was already the old one.
    control.ExecuteOnChangeImmediately();
    if (changed)
        control.Actualise();
}
} // namespace MValueDrag
