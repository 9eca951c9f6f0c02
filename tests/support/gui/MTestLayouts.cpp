/*
 * Implements two predictable layouts over a shared base that keeps the control list, the marks on
 * each control and the execution log. Measuring and placing are separate passes over the same
 * list: GetMinSize reports needs from the controls' minimal sizes, and ExecuteLayout hands out
 * rectangles. Both passes skip invisible controls and use the same size formula, so a change to
 * one must be matched in the other.
 */
#include "support/gui/MTestLayouts.h"

#include "core/MControl.h"

#include <algorithm>

MTestLayout::MTestLayout(MControl& owner, char const* name) : Name(name)
{
    owner.Layouts.Add(this);
}

MTestLayout::~MTestLayout()
{
    for (int i = 0; i < Controls.GetCount(); ++i)
        if (Controls[i]->Layout == this)
        {
            Controls[i]->Layout = nullptr;
            Controls[i]->Set(MControl::ControlFlag::IsClientControl, false);
        }
}

void MTestLayout::Add(MControl& control)
{
    control.Layout = this;
    control.Set(MControl::ControlFlag::IsClientControl, true);
    Controls.Add(&control);
}

void MTestLayout::Delete(MControl& control)
{
    for (int i = 0; i < Controls.GetCount(); ++i)
        if (Controls[i] == &control)
        {
            Controls.Delete(i);
            // Leaves at once, since the deletion has changed the list's count and positions.
            break;
        }
    control.Set(MControl::ControlFlag::IsClientControl, false);
    MLayout::Delete(control);
}

int MTestLayout::DetectResizability()
{
    ++ResizabilityAsked;
    return Resizability;
}

void MTestLayout::Record(MRectT<int> const& area)
{
    if (Log != nullptr)
        Log->push_back(Name + " " + std::to_string(area.x1) + "," + std::to_string(area.y1) + "," +
                       std::to_string(area.x2) + "," + std::to_string(area.y2));
}

MTestStripLayout::MTestStripLayout(MControl& owner, char const* name, int space)
    : MTestLayout(owner, name), Space(space)
{
}

MRectT<int> MTestStripLayout::ExecuteLayout(MControl&, MRectT<int> area)
{
    Record(area);
    int y = area.y1;
    for (int i = 0; i < Controls.GetCount(); ++i)
    {
        MControl& control = *Controls[i];
        if (!control.Has(MControl::ControlFlag::Visible))
            continue;
        // With minimal height 20 and border 2 the strip is 24 high. In an area from y = 0 with
        // Space 5, two such controls get 0 to 23 and 29 to 52, and the rest begins at 58.
        int const height = control.MinimalSize.y + 2 * control.EffectiveLayoutBorder.y;
        // The bottom edge is inclusive, hence the - 1.
        control.LayoutItself(MRectT<int>(area.x1, y, area.x2, y + height - 1));
        y += height + Space;
    }
    return {area.x1, y, area.x2, area.y2};
}

void MTestStripLayout::GetMinSize(MControl&, int&, int& usedHeight, int& innerMinWidth, int&, int&, int& gapTop, int&,
                                  int&)
{
    for (int i = 0; i < Controls.GetCount(); ++i)
    {
        MControl const& control = *Controls[i];
        if (!control.Has(MControl::ControlFlag::Visible))
            continue;
        // Space is added after the last strip as well, matching the y that ExecuteLayout returns:
        // two strips of 24 with Space 5 add 58.
        usedHeight += control.MinimalSize.y + 2 * control.EffectiveLayoutBorder.y + Space;
        innerMinWidth = std::max(innerMinWidth, control.MinimalSize.x + 2 * control.EffectiveLayoutBorder.x);
        // Set inside the loop, so a layout without visible controls leaves the caller's gap as it
        // was.
        gapTop = Space;
    }
}

MTestFillLayout::MTestFillLayout(MControl& owner, char const* name) : MTestLayout(owner, name) {}

MRectT<int> MTestFillLayout::ExecuteLayout(MControl&, MRectT<int> area)
{
    Record(area);
    // Each control gets the same area, so visible controls overlap entirely.
    for (int i = 0; i < Controls.GetCount(); ++i)
        if (Controls[i]->Has(MControl::ControlFlag::Visible))
            Controls[i]->LayoutItself(area);
    return {0, 0, -1, -1};
}

void MTestFillLayout::GetMinSize(MControl&, int&, int&, int& innerMinWidth, int& innerMinHeight, int&, int&, int&, int&)
{
    for (int i = 0; i < Controls.GetCount(); ++i)
    {
        MControl const& control = *Controls[i];
        if (!control.Has(MControl::ControlFlag::Visible))
            continue;
        // The maximum, not a sum, because the controls share one area; widths and heights are
        // compared separately, so minimal sizes 30 by 10 and 20 by 40 without borders need 30 by
        // 40.
        innerMinWidth = std::max(innerMinWidth, control.MinimalSize.x + 2 * control.EffectiveLayoutBorder.x);
        innerMinHeight = std::max(innerMinHeight, control.MinimalSize.y + 2 * control.EffectiveLayoutBorder.y);
    }
}
