#include "layouts/MLayout.h"

#include "core/MControl.h"

MLayout::~MLayout() = default;

void MLayout::Delete(MControl& control)
{
    if (control.Layout == this)
        control.Layout = nullptr;
}
