#pragma once

#include "layouts/MLayout.h"

// Places no control: it keeps a margin on each side of the free area (four
// insets in standard units, converted by the style of the owner's window),
// so that the layouts after it work inside the margins. The area it
// returns is never inverted: at worst one pixel wide or high. Dialogs use
// it for fixed margins; definitions through "occupyborder" with "x1"
// (left), "y1" (top), "x2" (right) and "y2" (bottom). GUI thread.
class MLayoutOccupyBorder : public MLayout
{
public:
    MLayoutOccupyBorder(MControl& owner, int left = 0, int top = 0, int right = 0, int bottom = 0);
    ~MLayoutOccupyBorder() override;

    // The base attributes, then the insets that are present.
    void LoadDefinition(MXmlItem& element) override;
    // Nothing: the layout holds no control.
    void Add(MControl& control) override;
    MRectT<int> ExecuteLayout(MControl& owner, MRectT<int> area) override;
    void GetSizeOrMinSize(MControl& owner, int& usedWidth, int& usedHeight, int& innerMinWidth, int& innerMinHeight,
                          int& gapLeft, int& gapTop, int& gapRight, int& gapBottom, SizeComputer& computer) override;

    // The insets in standard units.
    int left;
    int top;
    int right;
    int bottom;
};
