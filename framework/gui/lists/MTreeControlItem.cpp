/*
 * Builds a tree of items from XML and keeps the links between them. LoadDefinition calls itself
 * for nested elements and joins each new item to its parent through AddChild, while SetUserData
 * governs the lifetime of the attached program object, also on destruction.
 */
#include "lists/MTreeControlItem.h"

#include "drawer/MStyleEnums.h"
#include "text/MStringAndHash.h"
#include "xml/MXmlItem.h"

namespace
{
MStringAndHashT<24> const TreeItemCheckKey{MStringT<60>("check")};
MStringAndHashT<24> const TreeItemHasCheckBoxKey{MStringT<60>("hascheckbox")};
MStringAndHashT<24> const TreeItemEnabledKey{MStringT<60>("enabled")};
MStringAndHashT<24> const TreeItemOpenKey{MStringT<60>("open")};
MStringAndHashT<24> const TreeItemSelectedKey{MStringT<60>("selected")};
} // namespace

MTreeControlItem::MTreeControlItem() : Content(MStringT<60>(), MSet<char>(MContent::SingleLineCentred))
{
    Content.Edit().Alignment = MAlignment::Left;
}

MTreeControlItem::~MTreeControlItem()
{
    SetUserData(nullptr, false);
}

MTreeControlItem* MTreeControlItem::AddChild(MTreeControlItem* child)
{
    MTreeControlItem* const last = Children.GetCount() > 0 ? Children[Children.GetCount() - 1] : nullptr;
    child->Parent = this;
    child->Previous = last;
    child->Next = nullptr;
    // Only the child's own level is set; items already below it keep theirs, so a subtree should
    // be attached before it is filled.
    child->Level = Level + 1;
    if (last != nullptr)
        last->Next = child;
    Children.Add(child);
    return child;
}

void MTreeControlItem::SetUserData(UserObject* object, bool owned)
{
    // Passing the object already held does not delete it; only its ownership changes.
    if (OwnsUserData && UserData != object)
        delete UserData;
    UserData = object;
    OwnsUserData = owned && object != nullptr;
}

MTreeControlItem* MTreeControlItem::LoadDefinition(MXmlItem& element)
{
    Content.LoadDefinition(element);
    MTreeControlItem* selected = nullptr;
    // The keyless GetAttribute() depends on the HasAttribute just before it, so the two must stay
    // together. An absent attribute leaves the current flag alone.
    if (element.HasAttribute(TreeItemCheckKey))
        SetCheck(element.GetAttribute().GetInt32());
    if (element.HasAttribute(TreeItemHasCheckBoxKey))
        SetFlag(Flag::HasCheckBox, element.GetAttribute().GetInt8() != 0);
    if (element.HasAttribute(TreeItemEnabledKey))
        SetFlag(Flag::Enabled, element.GetAttribute().GetInt8() != 0);
    if (element.HasAttribute(TreeItemOpenKey))
        SetFlag(Flag::Open, element.GetAttribute().GetInt8() != 0);
    if (element.HasAttribute(TreeItemSelectedKey) && element.GetAttribute().GetInt32() != 0)
        selected = this;
    MStringT<60> const itemName("item");
    for (MXmlItem* child = element.GetFirstSubItem(); child != nullptr; child = child->GetNext())
    {
        if (!(child->GetName() == itemName))
            continue;
        // Added before it is loaded, so that its Level is right when its own children derive
        // theirs.
        MTreeControlItem* const item = AddChild(new MTreeControlItem);
        // A later mark replaces an earlier one, so a selected child wins over its selected parent.
        if (MTreeControlItem* const marked = item->LoadDefinition(*child))
            selected = marked;
    }
    return selected;
}
