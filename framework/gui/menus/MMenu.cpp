#include "menus/MMenu.h"

#include "core/MControlType.h"

template <class L>
long long (*MMenuT<L>::Runner)(MMenuT& menu) = nullptr;

template <class L>
MMenuT<L>::MMenuT(MControl& owner, MStringT<60> const& name) : Owner(owner)
{
    // A window of the owner's module, outside every tree.
    Set(ControlFlag::Root, false);
    ID = name;
    Module = owner.Module;
    OwnerWindow = owner.Window;
    ControlType = MControlType::Menu;
}

template <class L>
MMenuT<L>::~MMenuT() = default;

template <class L>
int MMenuT<L>::DoModal()
{
    Result = Runner != nullptr ? Runner(*this) : -1;
    return int(Result);
}

template class MMenuT<MList<MMenuItem, 0>>;
