#include "controls/MCheckBox.h"

#include "core/MControlType.h"

MCheckBox::MCheckBox(MControl& parent, MStringT<60> const& id, MContent content, MTypeStorage<char, char> check)
    : MControl(parent, id), Content(content)
{
    ControlType = MControlType::CheckBox;
    if (check.IsBound())
        Check = check.GetVariable();
    else
        OwnCheck = check.GetValue();
}

MCheckBox::~MCheckBox() = default;

MContent const* MCheckBox::GetImage(int)
{
    return nullptr;
}
