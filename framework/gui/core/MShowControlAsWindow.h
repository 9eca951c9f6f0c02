#pragma once

#include <cstdint>

#include "geometry/MRect.h"
#include "text/MString.h"

class MControl;
class MLayoutBase;

// Takes a control out of its parent and shows it as a window of its own
// (owned by owner's window) until Hide puts it back: into its layout at its
// old index, or as its parent's client control again, with its control and
// caption types. The window's place and size at Hide are used by the next
// Show. A plain object owned by whoever shows the control; it owns nothing.
// The control and its former parent must outlive the shown state. An
// MException inside Show or Hide is swallowed; the fields stay consistent.
// Main thread.
class MShowControlAsWindow
{
public:
    void Show(MControl& control, MControl& owner, MStringT<60> const& caption);
    void Hide();

    // The control shown as a window; null when none is shown.
    MControl* Control = nullptr;
    MControl* FormerParent = nullptr;
    MLayoutBase* SavedLayout = nullptr;
    std::int32_t LayoutIndex = -1;
    bool WasClientControl = false;
    std::int32_t SavedControlType = 0;
    std::int32_t SavedCaptionType = 0;
    // WindowRect holds the window's place and size at the last Hide.
    bool HasWindowRect = false;
    MRectT<int> WindowRect;
};
