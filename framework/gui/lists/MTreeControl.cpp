/*
 * Builds a tree from its XML definition: the base attributes first, then an owned root filled from
 * the "item" child, then the selection, and last the attributes that change how the finished tree
 * is shown.
 */
#include "lists/MTreeControl.h"

#include "text/MStringAndHash.h"
#include "xml/MXmlItem.h"

template class MTreeControlT<MTreeControlItem>;

namespace
{
MStringAndHashT<24> const TreeCheckBoxesKey{MStringT<60>("checkboxes")};
MStringAndHashT<24> const TreeDefinitionShowRootKey{MStringT<60>("showroot")};
MStringAndHashT<24> const TreeOpenKey{MStringT<60>("open")};
} // namespace

MTreeControl::~MTreeControl() = default;

void MTreeControl::LoadDefinition(MXmlItem& item)
{
    MTreeControlT<MTreeControlItem>::LoadDefinition(item);
    MTreeControlItem* const root = CreateRoot();
    SetTreeFlag(TreeFlag::OwnsRoot, true);
    MTreeControlItem* const selected = root->LoadDefinition(*item.GetSubItem(MStringT<60>("item")));
    Actualise();
    if (selected != nullptr)
        SetSelectedItem(selected, 0);
    // Only the lowest bit counts here and for "showroot", so 2 reads as off, while "open" takes
    // any non-zero 8-bit value.
    if (item.HasAttribute(TreeCheckBoxesKey))
        ItemCheckBoxes = (item.GetAttribute().GetInt32() & 1) != 0;
    if (item.HasAttribute(TreeDefinitionShowRootKey))
        SetTreeFlag(TreeFlag::ShowRoot, (item.GetAttribute().GetInt32() & 1) != 0);
    if (item.HasAttribute(TreeOpenKey))
    {
        _ExpandTree(root, item.GetAttribute().GetInt8() != 0 ? 1 : 0);
        // Opening or closing branches changes which rows are shown, so they are recounted.
        Actualise();
    }
}
