#pragma once

#include "containers/MList.h"
#include "geometry/MRect.h"
#include "core/MLayoutBase.h"
#include "core/MStyleEnums.h"

class MControl;
class MStyle;
class MXmlItem;

// A layout manager of a control (its owner): it holds an ordered list of
// some of the owner's sub-controls and places them. The owner runs its
// layouts in creation order: when it is laid out each takes part of the
// free client area and returns the rest (ExecuteLayout); when its minimal
// size is detected each adds what it needs (GetMinSize). The kinds (side,
// client, corner, switch, occupy-border and grid layouts) derive from it.
//
// The owner owns its layouts and deletes them; a layout does not own its
// controls (they are the owner's sub-controls). A control names the layout
// that holds it (MControl::Layout) and carries the laid-out flag
// (IsClientControl) while it is registered; destroying the layout
// unregisters its controls, destroying a control takes it out of its
// layout. Rectangles are inclusive; an exhausted area is (0, 0, -1, -1).
// GUI thread only; nothing here locks or allocates per pass.
class MLayout : public MLayoutBase
{
public:
    // The outer extent (twice the control's effective layout border
    // included) that a layout reserves for a control along each axis.
    class SizeComputer
    {
    public:
        virtual int GetW(MControl& control) = 0;
        virtual int GetH(MControl& control) = 0;

    protected:
        ~SizeComputer() = default;
    };

    // The control's current size: the larger of its minimal size and its
    // size (a plastic control: its minimal size alone). A collapsed control
    // counts with its collapsed height, and with the larger of its width and
    // collapsed width.
    class CurrentSizeComputer final : public SizeComputer
    {
    public:
        int GetW(MControl& control) override;
        int GetH(MControl& control) override;
    };

    // The smallest size the control accepts: its minimal size, raised to
    // its size along an axis of layout ratio 0 (unless it is plastic); a
    // collapsed control its collapsed size.
    class MinimalSizeComputer final : public SizeComputer
    {
    public:
        int GetW(MControl& control) override;
        int GetH(MControl& control) override;
    };

    // A layout attached to no control (the bands inside a corner layout).
    MLayout();
    // A layout of owner, appended to its layouts: layouts run in the order
    // they were made.
    explicit MLayout(MControl& owner);
    // Unregisters every control (each loses its laid-out flag and its
    // Layout).
    ~MLayout() override;

    // Reads "layoutspace", "deflayoutborderx" and "deflayoutbordery"; a
    // missing attribute leaves its field.
    virtual void LoadDefinition(MXmlItem& element);
    // Reads what a control's definition element says about its place in
    // this layout; nothing here. The creators call it right after Add.
    void LoadControlDefinition(MControl& control, MXmlItem& element) override;
    // Marks control as laid out by this layout, gives it the default
    // borders that are set (0 or more) and appends it; no duplicate check.
    virtual void RegisterControl(MControl& control);
    // Removes the first occurrence of control; found or not, the control
    // loses its laid-out flag and its Layout.
    virtual void UnregisterControl(MControl& control);
    // Takes control into the layout (RegisterControl) and resets its extra
    // space. A control that another layout (or this one) holds is first
    // taken out of it, so that no list keeps a control it does not place.
    void Add(MControl& control) override;
    // UnregisterControl.
    void Delete(MControl& control) override;
    // The column span of a grid; nothing here.
    void SetHSpan(MControl& control, int span, char advance) override;
    // Places the layout's controls (their LayoutItself) inside area, in the
    // owner's coordinates, and returns what is left of it; the plain layout
    // takes nothing.
    MRectT<int> ExecuteLayout(MControl& owner, MRectT<int> area) override;
    // The size protocol of the owner's DetectMinimalSize, which zeroes the
    // eight integers and hands the same ones to every layout in order: the
    // width and height the layouts so far take from the client area, the
    // smallest width and height the area they leave must have, and the
    // spacing the last strip on each side left towards that area. Each
    // layout adds to them or raises them, measuring its controls with
    // computer; the plain layout leaves them.
    virtual void GetSizeOrMinSize(MControl& owner, int& usedWidth, int& usedHeight, int& innerMinWidth,
                                  int& innerMinHeight, int& gapLeft, int& gapTop, int& gapRight, int& gapBottom,
                                  SizeComputer& computer);
    // GetSizeOrMinSize with the minimal sizes.
    void GetMinSize(MControl& owner, int& usedWidth, int& usedHeight, int& innerMinWidth, int& innerMinHeight,
                    int& gapLeft, int& gapTop, int& gapRight, int& gapBottom) override;
    // GetSizeOrMinSize with the current sizes.
    virtual void GetSize(MControl& owner, int& usedWidth, int& usedHeight, int& innerMinWidth, int& innerMinHeight,
                         int& gapLeft, int& gapTop, int& gapRight, int& gapBottom);
    // Bit 0 horizontally, bit 1 vertically resizable; 0 here.
    int DetectResizability() override;

    // max(0, the style's metric + layoutSpace), with the style of the
    // window of the first control; the metric counts 0 while the list is
    // empty or there is no style.
    int GetSpacing(MStyleMetrics::Enum metric = MStyleMetrics::DefLayoutSpace) const;
    // The style of the window of the first control, or null.
    MStyle* GetStyle() const;

    // Added to the style's layout spacing ("layoutspace").
    int layoutSpace = 0;
    // When 0 or more, the layout border x (y) of every control registered
    // afterwards ("deflayoutborderx", "deflayoutbordery"); -1 changes
    // nothing.
    int defaultBorderX = -1;
    int defaultBorderY = -1;
};

// The plastic extent of a control: given an outer length along one axis
// (givenVertical: a height, else a width), the outer length along the other
// that the control's proportion asks for, through the style of its window
// (client length, GetPlasticClientSize, outer length).
int MLayoutPlasticExtent(MControl& control, char givenVertical, int length);
