#pragma once

#include <functional>

#include "drawer/MStyleEnums.h"
#include "runtime/MServiceSlot.h"
#include "text/MString.h"

class MControl;

// How the control tree and the controls open a pop-up menu of plain items
// (a text, a description, an icon and the value the item answers) without
// knowing the menus, which install their pop-up menu in Menus as the GUI
// library loads. The menu runs for its owner as MModalRun runs a window;
// done gets the value of the chosen item, -1 for none, when the menu
// closes. Without the menus installed nothing opens and done never runs.
class MPopupMenuPresenter
{
public:
    struct Item
    {
        char const* Text;
        char const* Description;
        MStdIcon::Enum Icon;
        long long Value;
    };

    // Opens the menu of the count items under owner, identified by id;
    // whether it opened.
    virtual bool Open(MControl& owner, MStringT<60> const& id, Item const* items, int count,
                      std::function<void(long long chosen)> done) = 0;

    // The menus' pop-up menu; empty when the menus are not linked in.
    static MServiceSlot<MPopupMenuPresenter> Menus;

protected:
    ~MPopupMenuPresenter() = default;
};

// Opens the menu through the installed presenter; false when there is none.
bool MOpenPopupMenu(MControl& owner, MStringT<60> const& id, MPopupMenuPresenter::Item const* items, int count,
                    std::function<void(long long chosen)> done);
