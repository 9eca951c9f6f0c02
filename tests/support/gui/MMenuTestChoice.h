#pragma once

#include <functional>
#include <utility>

#include "core/MModalValue.h"
#include "menus/MMenu.h"
#include "support/gui/MRecordingWindowSystem.h"

// Lets the recording window system's modal loop play the user of every
// menu run with DoModal: choose(menu) answers the value of the item to
// choose, which is then made current and chosen as Return would choose it;
// a value no enabled item has closes the menu as Escape does. Without a
// chooser the loop ends after its rounds with nothing chosen.
inline void MChooseInMenus(MRecordingWindowSystem& system, std::function<long long(MMenu&)> choose)
{
    system.modalStep = [choose = std::move(choose)](MControl& window)
    {
        auto* const menu = dynamic_cast<MMenu*>(&window);
        if (menu == nullptr)
            return;
        long long const value = choose(*menu);
        for (int i = 0; i < menu->GetItemCount(); ++i)
            if (MMenuItem* item = menu->GetMenuItem(i); item->Value == value && item->Enabled)
            {
                menu->Current = i;
                menu->ExecuteSelected();
                return;
            }
        menu->Result = -1;
        menu->CloseMenuWindows(MModalValue::Cancel);
    };
}
