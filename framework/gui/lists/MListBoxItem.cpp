/*
 * Gives plain list rows their starting content, reads their attributes over it, measures them and
 * manages the lifetime of one attached object. Both constructors share one content helper, so a
 * row made without text is formatted like one with text.
 */
#include "lists/MListBoxItem.h"

#include "drawer/MDrawer.h"
#include "drawer/MStyleEnums.h"
#include "xml/MXmlItem.h"

namespace
{
// A new item's content: a single line (text option 0x10), aligned
// "left,center".
MContent ListBoxItemContent(MStringT<60> const& text)
{
    MContent content(text, MSet<char>(0x10));
    content.Edit().Alignment = MAlignment::Set(MAlignment::Left);
    return content;
}
} // namespace

MListBoxItem::MListBoxItem()
{
    Content = ListBoxItemContent(MStringT<60>());
}

MListBoxItem::MListBoxItem(MStringT<60> const& text)
{
    Content = ListBoxItemContent(text);
}

MListBoxItem::~MListBoxItem()
{
    SetAttached(nullptr, false);
}

void MListBoxItem::SetAttached(MTagObject* object, bool owned)
{
    // Passing the pointer already held deletes nothing and only updates ownership; the destructor
    // passes null to reach this delete. Null is never recorded as owned.
    if (ownsAttached && attached != object)
        delete attached;
    attached = object;
    ownsAttached = object != nullptr && owned;
}

void MListBoxItem::LoadDefinition(MXmlItem& item)
{
    Content.LoadDefinition(item);
    // GetAttribute takes no name, so each read has to follow its own HasAttribute test. The cast
    // keeps the low 8 bits: 257 is stored as 1, 256 as 0.
    if (item.HasAttribute(MStringAndHashT<24>(MStringT<24>("check"))))
        Check = std::uint8_t(item.GetAttribute().GetInt32());
    if (item.HasAttribute(MStringAndHashT<24>(MStringT<24>("hascheckbox"))))
        HasCheckBox = item.GetAttribute().GetInt8() != 0;
    if (item.HasAttribute(MStringAndHashT<24>(MStringT<24>("enabled"))))
        Enabled = item.GetAttribute().GetInt8() != 0;
    if (item.HasAttribute(MStringAndHashT<24>(MStringT<24>("selected"))))
        Selected = item.GetAttribute().GetInt8() != 0;
}

int MListBoxItem::GetItemHeight(MDrawer& drawer, int width) const
{
    return width <= 0 ? Content.GetMinimalHeight(drawer) : Content.GetHeight(drawer, width);
}
