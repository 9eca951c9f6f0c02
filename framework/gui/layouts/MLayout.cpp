#include "layouts/MLayout.h"

#include "core/MControl.h"

// Its controls outlive it (they are the owner's): none keeps pointing here.
MLayout::~MLayout()
{
    for (int i = 0; i < controls.GetCount(); ++i)
        if (controls[i]->Layout == this)
        {
            controls[i]->Layout = nullptr;
            controls[i]->Set(MControl::ControlFlag::IsClientControl, false);
        }
}

void MLayout::LoadDefinition(MXmlItem&) {}

void MLayout::LoadControlDefinition(MControl&, MXmlItem&) {}

void MLayout::Add(MControl& control)
{
    control.Layout = this;
    control.Set(MControl::ControlFlag::IsClientControl, true);
    controls.Add(&control);
}

void MLayout::Delete(MControl& control)
{
    for (int i = 0; i < controls.GetCount(); ++i)
        if (controls[i] == &control)
        {
            controls.Delete(i);
            break;
        }
    if (control.Layout == this)
        control.Layout = nullptr;
}

MRectT<int> MLayout::ExecuteLayout(MControl&, MRectT<int> area)
{
    return area;
}

void MLayout::GetMinSize(MControl&, int&, int&, int&, int&, int&, int&, int&, int&) {}

int MLayout::DetectResizability()
{
    return 0;
}
