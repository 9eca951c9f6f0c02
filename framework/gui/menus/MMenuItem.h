#pragma once

#include "containers/MList.h"
#include "containers/MTagSet.h"
#include "drawer/MStyleEnums.h"
#include "events/MEvent.h"
#include "lists/MListItemBase.h"
#include "text/MString.h"

class MControl;
class MDrawer;
template <class L>
class MMenuT;

// One entry of a pop-up menu: the shared list-item members (its content
// is a mark-up row: the icon cell, then the text, or the title above the
// description line), the value the menu answers when the entry is chosen,
// an optional sub-menu (deleted with the entry when OwnsSubMenu), OnExecute,
// queued when the entry is chosen and has handlers, and eight free tag
// slots. The destructor deletes an owned sub-menu first, then the tags,
// the event and the content go. Menu items keep no view state by
// identifier. Main thread.
class MMenuItem : public MEventTarget, public MListItemBase
{
public:
    using SubMenuType = MMenuT<MList<MMenuItem, 0>>;

    // Text and icon, bold when asked; no description, no sub-menu. The row
    // of MSTML::GetMenuSTML(text, icon, bold).
    MMenuItem(MStringT<60> const& text, MStdIcon::Enum icon, long long value, char bold);
    // Text, a description line and an icon: the two-line row of
    // MSTML::GetMenuSTML with the title not doubly bold.
    MMenuItem(MStringT<60> const& text, MStringT<60> const& description, MStdIcon::Enum icon, long long value);
    MMenuItem(MMenuItem const&) = delete;
    MMenuItem& operator=(MMenuItem const&) = delete;
    ~MMenuItem() override;

    // The content's minimal height (the width does not wrap menu entries);
    // measured through a drawer of control's style, 0 without a control or
    // style.
    int GetItemHeight(MControl* control, int width, MListItemState::Set state);
    // The same through a measuring drawer the caller holds.
    int GetItemHeight(MDrawer& drawer, int width) const;
    // Queues OnExecute (sender control) when it has handlers; the value.
    long long ExecuteMenuItem(MControl* control);

    MStringT<60> Text;
    MStringT<60> Description;
    MStdIcon::Enum Icon;
    long long Value;
    bool Bold = false;
    SubMenuType* SubMenu = nullptr;
    bool OwnsSubMenu = false;
    MEvent<MOnNotifyParams, MHandlerNoAdditionals> OnExecute;
    // Declared after OnExecute: the tags go before the event.
    MTagSet<8> Tags;

    static constexpr bool KeepsStateByID = false;

private:
    void BuildContent(bool twoLines);
};
