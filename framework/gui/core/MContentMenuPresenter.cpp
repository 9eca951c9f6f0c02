/*
 * Passes requests for content menus to the installed presenter; callers must expect null when
 * there is none.
 */
#include "core/MContentMenuPresenter.h"

// Initialised at compile time, so another file's static initialiser can install a presenter
// whatever the order.
constinit MServiceSlot<MContentMenuPresenter> MContentMenuPresenter::Menus;

MControl* MMakeContentMenu(MControl& owner, MStringT<60> const& id, MContentMenuPresenter::Item const* items, int count,
                           bool described, int columns)
{
    MContentMenuPresenter* const menus = MContentMenuPresenter::Menus.Get();
    return menus != nullptr ? menus->Make(owner, id, items, count, described, columns) : nullptr;
}
