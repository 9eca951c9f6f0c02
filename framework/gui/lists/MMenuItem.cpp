/*
 * Builds a menu entry's displayed content from its text, icon and bold flag, measures it and
 * raises its execute event. Content is a derived copy, so a later change to Text, Icon or Bold
 * shows only after BuildContent runs again.
 */
#include "lists/MMenuItem.h"

#include "core/MControl.h"
#include "drawer/MDrawer.h"
#include "menus/MMenu.h"
#include "styles/MDrawerUsingStyle.h"
#include "styles/MStyle.h"

MMenuItem::MMenuItem(MStringT<60> const& text, MStdIcon::Enum icon, long long value, char bold)
    : Text(text), Icon(icon), Value(value), Bold(bold != 0)
{
    BuildContent();
}

MMenuItem::MMenuItem(MStringT<60> const& text, MStringT<60> const& description, MStdIcon::Enum icon, long long value)
    : Text(text), Description(description), Icon(icon), Value(value)
{
    BuildContent();
}

MMenuItem::~MMenuItem()
{
    // A submenu that is not owned is left alive; only the pointer to it is dropped.
    if (OwnsSubMenu)
        delete SubMenu;
    SubMenu = nullptr;
}

void MMenuItem::BuildContent()
{
    // The entry's text with its icon in front (an icon outside the table
    // shows none), one line, left and vertically centred.
    if (Icon >= 0 && Icon < MStdIcon::Count)
        Content = MContent(Text, Icon, MSide::Left);
    else
        Content = MContent(Text, MSet<char>(0x10));
    // Set after both branches because the icon constructor is not given the single-line flag.
    MContentData& data = Content.Edit();
    data.TextFlags = MSet<char>(0x10);
    data.Alignment = MAlignment::Left;
    if (Bold)
        data.Font = MStdFont::Bold;
}

// The width is ignored, so an entry measures the same at 0 as at 300.
int MMenuItem::GetItemHeight(MDrawer& drawer, int width) const
{
    (void)width;
    return Content.GetMinimalHeight(drawer);
}

int MMenuItem::GetItemHeight(MControl* control, int width, MListItemState::Set state)
{
    (void)state;
    // Measuring needs the window's style, so a null control or a missing style gives height 0.
    // Otherwise a temporary drawer takes the control's state and style, and the other overload
    // measures with it.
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
    OnExecute.Execute(&MEventProcessor::Global, MOnNotifyParams(&MEventProcessor::Global, control));
    // The result is the entry's own Value, not anything a handler returns.
    return Value;
}
