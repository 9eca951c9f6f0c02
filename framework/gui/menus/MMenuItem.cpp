/*
 * Builds a menu entry's mark-up row once at construction, measures its height and, when the entry
 * is chosen, raises its event and answers its value.
 */
#include "menus/MMenuItem.h"

#include "core/MControl.h"
#include "drawer/MDrawer.h"
#include "lists/MListBoxTImpl.h"
#include "menus/MMenu.h"
#include "stml/MSTML.h"
#include "core/MDrawerUsingStyle.h"
#include "core/MStyle.h"

#include <memory>

// The list box of menu items that the pop-up menus are made of.
template class MListBoxT<MList<MMenuItem, 0>>;

MMenuItem::MMenuItem(MStringT<60> const& text, MStdIcon::Enum icon, long long value, char bold)
    : Text(text), Icon(icon), Value(value), Bold(bold != 0)
{
    BuildContent(false);
}

MMenuItem::MMenuItem(MStringT<60> const& text, MStringT<60> const& description, MStdIcon::Enum icon, long long value)
    : Text(text), Description(description), Icon(icon), Value(value)
{
    BuildContent(true);
}

MMenuItem::~MMenuItem()
{
    // A sub-menu that is not owned outlives the entry; only the pointer is dropped.
    if (OwnsSubMenu)
        delete SubMenu;
    SubMenu = nullptr;
}

// Called by the constructors alone, so changing Text, Description, Icon or Bold later does not
// alter the row.
void MMenuItem::BuildContent(bool twoLines)
{
    Content = MContent();
    MContentData& data = Content.Edit();
    if (!twoLines)
        data.SetSTML(MSTML::GetMenuSTML(Text, Icon, Bold));
    else
    {
        // Held by the unique_ptr while loading, so an exception frees it; release then hands the
        // document to the content.
        auto document = std::make_unique<MSTML>();
        document->Load(MSTML::GetMenuSTML(Text, Description, Icon, 0));
        data.SetSTML(document.release());
    }
    data.SetBorderSize({0, 0});
}

int MMenuItem::GetItemHeight(MDrawer& drawer, int width) const
{
    (void)width;
    return Content.GetMinimalHeight(drawer);
}

// Sets up a drawer with the control's style and state, then uses the other overload. Neither width
// nor state affects the result.
int MMenuItem::GetItemHeight(MControl* control, int width, MListItemState::Set state)
{
    (void)state;
    MStyle* const style = control != nullptr ? control->GetWindowStyle() : nullptr;
    if (style == nullptr)
        return 0;
    MDrawerUsingStyle<MDrawer> drawer;
    drawer.Control = control;
    drawer.ControlState = control->GetControlState();
    drawer.Style = style;
    return GetItemHeight(drawer, width);
}

long long MMenuItem::ExecuteMenuItem(MControl* control)
{
    // The control becomes the sender; the value is returned whether or not there are handlers.
    OnExecute.Execute(&MEventProcessor::Global, MOnNotifyParams(&MEventProcessor::Global, control));
    return Value;
}
