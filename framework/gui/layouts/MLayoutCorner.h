#pragma once

#include "layouts/MLayoutClient.h"

// Frames the free area: a control in each of the four corners (its cell as
// wide as the wider of its minimal width and the band beside it, as high
// likewise) and a band of controls along each edge between the corners
// (the left and right bands are vertical, the top and bottom ones
// horizontal client layouts of this layout's own, attached to no control),
// moved one spacing away from a visible corner beside them. It returns the
// area inside the frame, one spacing in from each side that takes room.
//
// Controls join only through their definitions (LoadControlDefinition with
// "target": "corner0" top-left, "corner1" top-right, "corner2"
// bottom-left, "corner3" bottom-right, or "left", "top", "right",
// "bottom" for a band, in any case); Add places nothing. A control that
// takes an occupied corner displaces the control there; a control that
// leaves this layout, or is destroyed, leaves its corner empty. Definitions
// build it through "corner". GUI thread.
class MLayoutCorner : public MLayout
{
public:
    explicit MLayoutCorner(MControl& owner);
    // Destroys the bands (unregistering their controls), then the base
    // unregisters the corner controls.
    ~MLayoutCorner() override;

    // Reads "target" (a missing one throws "Could not find required
    // attribute (target)."; an unknown one "Invalid target for corner
    // layout.", the control staying where it was) and takes the control
    // into that corner or band, out of the layout that held it; a band's
    // control then reads its "space".
    void LoadControlDefinition(MControl& control, MXmlItem& element) override;
    // For a control built in code: the same as a definition element whose
    // "target" is target (a corner or a band), with the same errors.
    void AddToTarget(MControl& control, MStringT<60> const& target);
    // The base removal, and the control's corner becomes empty.
    void UnregisterControl(MControl& control) override;
    // Nothing: a corner or band is chosen only by the definition.
    void Add(MControl& control) override;
    MRectT<int> ExecuteLayout(MControl& owner, MRectT<int> area) override;
    // Always from the minimal sizes; computer is not used.
    void GetSizeOrMinSize(MControl& owner, int& usedWidth, int& usedHeight, int& innerMinWidth, int& innerMinHeight,
                          int& gapLeft, int& gapTop, int& gapRight, int& gapBottom, SizeComputer& computer) override;
    // The bands' resizability; corner controls do not count.
    int DetectResizability() override;

    // The frame's thickness on each side (the bands' minimal used sizes,
    // raised by the visible corner controls' minimal sizes) and the inner
    // minimum the bands need across them.
    void GetBorderSizes(MControl& owner, int& left, int& top, int& right, int& bottom, int& bandMinWidth,
                        int& bandMinHeight);

    // The corners' indexes in corners.
    enum Corner
    {
        TopLeft = 0,
        TopRight = 1,
        BottomLeft = 2,
        BottomRight = 3
    };

    MLayoutVertical leftBand;
    MLayoutVertical rightBand;
    MLayoutHorizontal topBand;
    MLayoutHorizontal bottomBand;
    MControl* corners[4] = {};

private:
    bool CornerVisible(int corner) const;
};
