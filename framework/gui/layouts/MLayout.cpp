#include "layouts/MLayout.h"

#include "core/MControl.h"

MLayout::~MLayout() = default;

void MLayout::LoadDefinition(MXmlItem&) {}

void MLayout::LoadControlDefinition(MControl&, MXmlItem&) {}

void MLayout::Add(MControl& control)
{
    control.Layout = this;
    control.Set(MControl::ControlFlag::IsClientControl, true);
}

void MLayout::Delete(MControl& control)
{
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
