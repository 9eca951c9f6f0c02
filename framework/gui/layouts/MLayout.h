#pragma once

#include "geometry/MRect.h"

class MControl;
class MXmlItem;

// A layout of a control (its owner): places some of the owner's
// sub-controls (their Layout names it; they carry IsClientControl). The
// owner runs its layouts in creation order: for its layout each takes part
// of the free client area and returns the rest (ExecuteLayout), for its
// minimal size each adds its needs (GetMinSize). The least the control tree
// needs of it; the layout kinds add their placement, and the definition
// loader reads their definitions through LoadDefinition and
// LoadControlDefinition. The owning control deletes its layouts; deleting a
// layout leaves its controls where they are. Main thread.
class MLayout
{
public:
    MLayout() = default;
    MLayout(MLayout const&) = delete;
    MLayout& operator=(MLayout const&) = delete;
    virtual ~MLayout();

    // Reads the layout's own attributes from its definition element;
    // nothing here.
    virtual void LoadDefinition(MXmlItem& element);
    // Reads what a control's definition element says about its place in
    // this layout; nothing here.
    virtual void LoadControlDefinition(MControl& control, MXmlItem& element);
    // Takes control into the layout: its Layout names this one and it is
    // marked as placed (IsClientControl).
    virtual void Add(MControl& control);
    // Removes control from the layout and clears its Layout.
    virtual void Delete(MControl& control);
    // Places the layout's controls (their LayoutItself) inside area, in the
    // owner's coordinates, and returns what is left of it; (0, 0, -1, -1)
    // when nothing is. The plain layout takes nothing.
    virtual MRectT<int> ExecuteLayout(MControl& owner, MRectT<int> area);
    // The size protocol of the owner's DetectMinimalSize, which zeroes the
    // eight integers and hands the same ones to every layout in order: the
    // width and height the layouts so far take from the client area, the
    // smallest width and height the area they leave must have, and the
    // spacing the last strip on each side left towards that area. Each
    // layout adds to them or raises them; the plain layout leaves them.
    virtual void GetMinSize(MControl& owner, int& usedWidth, int& usedHeight, int& innerMinWidth, int& innerMinHeight,
                            int& gapLeft, int& gapTop, int& gapRight, int& gapBottom);
    // Bit 0 horizontally, bit 1 vertically resizable; 0 here.
    virtual int DetectResizability();
};
