#pragma once

#include "content/MContent.h"
#include "controls/MButton.h"
#include "core/MControl.h"
#include "core/MControlType.h"
#include "layouts/MLayout.h"
#include "text/MString.h"

// A button of a file browser's button bar: a sub-control of owner, out of
// the tab order, drawn without a background when noBackground is set, and
// added to layout. GUI thread.
inline MButton* MAddFileBrowserButton(MControl& owner, MLayout& layout, MStringT<60> const& name,
                                      MContent const& content, char noBackground)
{
    auto* const button = new MButton(owner, name, content);
    button->Set(MControl::ControlFlag::TabStop, false);
    if (noBackground != 0)
        button->ControlType = MControlType::NoBackground;
    layout.Add(*button);
    return button;
}
