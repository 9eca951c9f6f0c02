/*
 * Carries a switch's state over to a target control, at construction, at the owner's
 * initialisation and after each click. The target is not owned and must outlive its use here.
 */
#include "core/MCaptionButtonEnable.h"

#include "core/MControl.h"

MCaptionButtonEnable::MCaptionButtonEnable(MTypeStorage<char, char> state, MControl* target, char mode,
                                           MContent const& content)
    : MCaptionButton(MStringT<60>("Enable"), content, 1, state), Target(target), Mode(mode)
{
    // The switch itself stays usable while the contents are off, and is
    // drawn at full strength.
    Flags = (Flags & ~0x0010u) | 0x4000u;
    // By now the base constructor's flags 0x1f3 have become 0x41e3.
    Order = 10;
    Apply();
    OnClick.Add(this, &MCaptionButtonEnable::OnClickHandler);
}

MCaptionButtonEnable::~MCaptionButtonEnable() = default;

void MCaptionButtonEnable::Apply()
{
    if (Target == nullptr)
        return;
    if (Mode == 0)
        Target->SetEnabled(IsSwitched() ? 1 : 0);
    else
        Target->SetContentsEnabled((*GetSwitchedChar() & 1) != 0);
}

void MCaptionButtonEnable::InitializeControl()
{
    Apply();
}

void MCaptionButtonEnable::OnClickHandler(MOnItemParams<MCaptionButton*>&)
{
    if (Target == nullptr)
        return;
    // The state is applied first, so that the target initialises itself with the new one.
    Apply();
    Target->Initialize();
}
