/*
 * Gives one area to a stack of controls of which the first visible one is laid out. Measuring
 * takes the largest width and height instead of a sum, because the controls share the same place.
 * ShowControl changes which one is visible and, on request, has the parent lay things out anew,
 * with the window's Initialized flag lowered during the change.
 */
#include "layouts/MLayoutSwitch.h"

#include "core/MControl.h"

#include <algorithm>

MLayoutSwitch::MLayoutSwitch(MControl& owner, char countHidden) : MLayout(owner), countHidden(countHidden) {}

MLayoutSwitch::~MLayoutSwitch() = default;

MRectT<int> MLayoutSwitch::ExecuteLayout(MControl&, MRectT<int> area)
{
    for (int i = 0; i < controls.GetCount(); ++i)
        if (controls[i]->Has(MControl::ControlFlag::Visible))
        {
            controls[i]->LayoutItself(area);
            // An empty rectangle, as edges are inclusive: -1 - 0 + 1 is a width of 0. Further
            // visible controls are not laid out.
            return {0, 0, -1, -1};
        }
    return area;
}

void MLayoutSwitch::GetSizeOrMinSize(MControl&, int&, int&, int& innerMinWidth, int& innerMinHeight, int& gapLeft,
                                     int& gapTop, int& gapRight, int& gapBottom, SizeComputer& computer)
{
    auto counted = [this](MControl const& c)
    {
        return countHidden != 0 || c.Has(MControl::ControlFlag::Visible);
    };
    // Heights need a pass of their own because a plastic control's width depends on the final
    // height: with heights 40 and 60, its width is asked for at 60, wherever it stands in the
    // list.
    bool any = false;
    int height = 0;
    for (int i = 0; i < controls.GetCount(); ++i)
        if (counted(*controls[i]))
        {
            int const h = computer.GetH(*controls[i]);
            height = any ? std::max(height, h) : h;
            any = true;
        }
    any = false;
    int width = 0;
    for (int i = 0; i < controls.GetCount(); ++i)
    {
        MControl& c = *controls[i];
        if (!counted(c))
            continue;
        int const w = c.Has(MControl::ControlFlag::Plastic) ? MLayoutPlasticExtent(c, 1, height) : computer.GetW(c);
        width = any ? std::max(width, w) : w;
        any = true;
    }
    innerMinWidth = std::max(innerMinWidth, width);
    innerMinHeight = std::max(innerMinHeight, height);
    gapLeft = gapTop = gapRight = gapBottom = 0;
}

int MLayoutSwitch::DetectResizability()
{
    int result = 0;
    for (int i = 0; i < controls.GetCount(); ++i)
        result |= controls[i]->DetectResizability();
    // The bits are merged: one control reporting 1 and another reporting 2 give 3.
    return result;
}

void MLayoutSwitch::ShowControl(MControl* control, char initialize)
{
    if (controls.GetCount() == 0)
        return;
    // With null, the first control merely supplies the parent and the window, and the loop below
    // hides it too. The chosen control must already belong to a window, since that pointer is
    // dereferenced unchecked.
    MControl& page = control != nullptr ? *control : *controls[0];
    MControl* const parent = page.Parent;
    MControl& window = *page.Window;
    // The visibility changes would each re-initialise the window: the flag
    // is down while they are made, and restored whatever happens.
    struct Restore
    {
        MControl& window;
        bool initialized;
        ~Restore() { window.Set(MControl::ControlFlag::Initialized, initialized); }
    } const restore{window, window.Has(MControl::ControlFlag::Initialized)};
    window.Set(MControl::ControlFlag::Initialized, false);
    for (int i = 0; i < controls.GetCount(); ++i)
        controls[i]->SetVisible(controls[i] == control ? 1 : 0);
    // Restored by hand because the guard's destructor runs only on leaving the function, after the
    // initialisation below; the destructor covers an exception thrown in the loop.
    window.Set(MControl::ControlFlag::Initialized, restore.initialized);
    if (initialize == 0 || !restore.initialized || parent == nullptr)
        return;
    // A hidden parent that is not the window is left alone.
    if (parent == &window)
        window.FirstInitialize();
    else if (parent->Has(MControl::ControlFlag::Visible))
    {
        parent->Invalidate();
        parent->InitializeAllControls();
    }
}
