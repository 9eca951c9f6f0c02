#pragma once

#include "containers/MList.h"
#include "core/MControl.h"
#include "drawer/MStyleEnums.h"
#include "lists/MMenuItem.h"
#include "text/MString.h"

// A popup menu window owned by a control: filled with owned items, run
// modally with DoModal, after which Result holds the chosen item's value
// (-1 when nothing was chosen). So far only the model: the popup window
// itself is not built yet, so DoModal hands the menu to Runner, the popup
// implementation, and without one nothing is chosen. A window of its
// owner's module whose OwnerWindow is the owner's window. Main thread.
template <class L>
class MMenuT : public MControl
{
public:
    MMenuT(MControl& owner, MStringT<60> const& name);
    ~MMenuT() override;

    // Runs the menu; Result afterwards, as an int.
    int DoModal() override;

    MControl& Owner;
    L Items;
    long long Result = -1;

    // Shows the menu and answers the chosen item's value (-1 for none);
    // null: nothing can be shown.
    static long long (*Runner)(MMenuT& menu);
};

using MMenu = MMenuT<MList<MMenuItem, 0>>;

extern template class MMenuT<MList<MMenuItem, 0>>;
