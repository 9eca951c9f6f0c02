#pragma once

#include "layouts/MLayout.h"

// Stacks its controls on the same area and shows one of them at a time
// (the pages of an editor, the display modes of a meter): the first
// visible control takes the whole area and nothing is left; with every
// control hidden the area goes on unchanged. Its minimal size covers the
// visible controls, or with countHidden every control, so that switching
// pages does not resize the window. Definitions build it through
// "overlay" (countHidden on). GUI thread.
class MLayoutSwitch : public MLayout
{
public:
    explicit MLayoutSwitch(MControl& owner, char countHidden = 1);
    ~MLayoutSwitch() override;

    MRectT<int> ExecuteLayout(MControl& owner, MRectT<int> area) override;
    void GetSizeOrMinSize(MControl& owner, int& usedWidth, int& usedHeight, int& innerMinWidth, int& innerMinHeight,
                          int& gapLeft, int& gapTop, int& gapRight, int& gapBottom, SizeComputer& computer) override;
    // The resizability of every control, visible or not.
    int DetectResizability() override;

    // Shows control and hides every other control of the list (null hides
    // them all) without re-initialising the window for each change; with
    // initialize, an initialised window then re-initialises the page's
    // parent once (the window itself through its first initialisation).
    void ShowControl(MControl* control, char initialize);

    // Non-zero: hidden controls count for the minimal size too.
    char countHidden;
};
