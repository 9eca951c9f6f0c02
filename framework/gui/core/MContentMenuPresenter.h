#pragma once

#include "runtime/MServiceSlot.h"
#include "text/MString.h"

class MContent;
class MControl;

// How the controls make a menu of contents of their own that they keep and
// show themselves (a value control's value menu, a tab set's tab menu)
// without knowing the menus, which install their menu in Menus as the GUI
// library loads. Without the menus installed no menu is made.
class MContentMenuPresenter
{
public:
    // An item that shows a content of the caller's and answers a value.
    struct Item
    {
        MContent const* Content;
        long long Value;
    };

    // Makes, without showing it, the menu of the count items under owner,
    // identified by id: each item a row of its content's text (with an
    // empty description line when described, else plain and not bold),
    // without an icon, that then shows the content itself; columns above 0
    // sets the menu's column count. The caller owns the menu, shows it
    // (ShowModal) and hears of its closing through its OnClose.
    virtual MControl* Make(MControl& owner, MStringT<60> const& id, Item const* items, int count, bool described,
                           int columns) = 0;
    // The value of the item chosen in a menu Make made, -1 for none.
    virtual long long ChosenValue(MControl& menu) = 0;
    // The index of the item chosen in a menu Make made, -1 for none; the
    // choice is taken, so that it is reported once.
    virtual int TakeChosenIndex(MControl& menu) = 0;

    // The menus' content menu; empty when the menus are not linked in.
    static MServiceSlot<MContentMenuPresenter> Menus;

protected:
    ~MContentMenuPresenter() = default;
};

// Make through the installed presenter; null when there is none.
MControl* MMakeContentMenu(MControl& owner, MStringT<60> const& id, MContentMenuPresenter::Item const* items, int count,
                           bool described, int columns);
