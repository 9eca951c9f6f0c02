/*
 * Forwards a menu request to the presenter in Menus; with an empty slot it returns false and drops
 * done uncalled.
 */
#include "core/MPopupMenuPresenter.h"

constinit MServiceSlot<MPopupMenuPresenter> MPopupMenuPresenter::Menus;

bool MOpenPopupMenu(MControl& owner, MStringT<60> const& id, MPopupMenuPresenter::Item const* items, int count,
                    std::function<void(long long chosen)> done)
{
    MPopupMenuPresenter* const menus = MPopupMenuPresenter::Menus.Get();
    return menus != nullptr && menus->Open(owner, id, items, count, std::move(done));
}
