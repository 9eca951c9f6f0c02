/*
 * Builds a plain list box from its definition: the base reads the attributes, then the items are
 * appended and handed to the list.
 */
#include "lists/MListBox.h"

#include <memory>

#include "xml/MXmlItem.h"

MListBox::MListBox(MControl& parent, MStringT<60> const& id) : MListBoxT(parent, id) {}

MListBox::~MListBox() = default;

void MListBox::LoadDefinition(MXmlItem& item)
{
    MListBoxT::LoadDefinition(item);
    if (Items == nullptr)
        Items = new List;
    SetOption(Option::OwnsItems, true);
    MStringT<60> const itemName("item");
    for (MXmlItem* child = item.GetFirstSubItem(); child != nullptr; child = child->GetNext())
    {
        if (!(child->GetName() == itemName))
            continue;
        auto made = std::make_unique<MListBoxItem>();
        made->LoadDefinition(*child);
        Items->Add(made.get());
        // Let go only after Add has returned; if Add throws, the unique_ptr still frees the item.
        made.release();
    }
    LoadSelectedDefinition(item);
    if (item.HasAttribute(MStringAndHashT<24>(MStringT<24>("checkboxes"))))
        ItemCheckBoxes = (item.GetAttribute().GetInt8() & 1) != 0;
}
