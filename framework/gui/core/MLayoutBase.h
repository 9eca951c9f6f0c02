#pragma once

#include "containers/MList.h"
#include "geometry/MRect.h"

class MControl;
class MXmlItem;

// What a control knows of the layout managers it owns (MControl::Layouts)
// and of the one that places it (MControl::Layout): the controls placed and
// the calls the control tree makes when it lays out, sizes, moves and
// destroys controls. The layout kinds implement it; the control tree names
// no layout kind. The owner deletes its layouts through this interface.
// GUI thread only.
class MLayoutBase
{
public:
    MLayoutBase() = default;
    MLayoutBase(MLayoutBase const&) = delete;
    MLayoutBase& operator=(MLayoutBase const&) = delete;
    virtual ~MLayoutBase() = default;

    // Takes control into the layout; a control that another layout (or this
    // one) holds is first taken out of it.
    virtual void Add(MControl& control) = 0;
    // Takes control out of the layout; it loses its laid-out flag and its
    // Layout.
    virtual void Delete(MControl& control) = 0;
    // The column span of a grid; other layouts ignore it.
    virtual void SetHSpan(MControl& control, int span, char advance) = 0;
    // Reads what a control's definition element says about its place in
    // this layout.
    virtual void LoadControlDefinition(MControl& control, MXmlItem& element) = 0;
    // Places the layout's controls inside area, in the owner's coordinates,
    // and returns what is left of it.
    virtual MRectT<int> ExecuteLayout(MControl& owner, MRectT<int> area) = 0;
    // Adds the layout's needs to the owner's minimal size: the width and
    // height taken from the client area, the smallest width and height of
    // the area left, and the spacing the last strip on each side left.
    virtual void GetMinSize(MControl& owner, int& usedWidth, int& usedHeight, int& innerMinWidth, int& innerMinHeight,
                            int& gapLeft, int& gapTop, int& gapRight, int& gapBottom) = 0;
    // Bit 0 horizontally, bit 1 vertically resizable.
    virtual int DetectResizability() = 0;

    // The controls placed, in registration order (not owned).
    MPointerList<MControl, 0> controls;
};
