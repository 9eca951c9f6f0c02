#pragma once

#include <vector>

#include "core/MControl.h"

// A list of borrowed controls that change together (enabled while some
// state holds). The controls belong to their parents; whoever fills the
// list removes a control before deleting it. GUI thread.
class MControlList
{
public:
    void Add(MControl& control) { controls.push_back(&control); }
    void Clear() { controls.clear(); }
    int GetCount() const { return int(controls.size()); }
    MControl* operator[](int index) const { return controls[std::size_t(index)]; }
    // Enables or disables every control of the list, in order.
    void SetEnabled(char enabled)
    {
        for (MControl* each : controls)
            if (each != nullptr)
                each->SetEnabled(enabled);
    }

private:
    std::vector<MControl*> controls;
};
