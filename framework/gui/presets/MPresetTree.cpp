// The preset window's folder tree: the nodes built from the database's
// "Directory" elements.
#include "presets/MPresetWindow.h"

#include "core/MWindows.h"
#include "presets/MPresetWindowParts.h"

#include <algorithm>
#include <memory>
#include <vector>

namespace
{
namespace PresetWindowParts
{
void Sort(std::vector<MPresetManager::MPresetTree*>& nodes)
{
    std::stable_sort(nodes.begin(), nodes.end(),
                     [](auto const* a, auto const* b) { return Compare(a->Name, b->Name) < 0; });
}
} // namespace PresetWindowParts
} // namespace

void MPresetManager::MPresetTree::Load(MXmlItem& element)
{
    namespace P = PresetWindowParts;
    Element = &element;
    std::vector<MPresetTree*> made;
    MXmlItem::IteratorName folders;
    folders.Reset(element, MStringT<60>("Directory"));
    while (++folders)
    {
        MStringT<60> const name = P::Attribute(*folders, "Name");
        if (!MWindows::EnableSecretFeatures && (P::Same(name, "Randomizer") || P::Same(name, "Randomizer Multi")))
            continue;
        auto node = std::make_unique<MPresetTree>();
        node->Parent = this;
        node->Level = Level + 1;
        node->Name = name;
        node->Load(*folders);
        made.push_back(node.release());
    }
    P::Sort(made);
    MPresetTree* previous = nullptr;
    for (MPresetTree* node : made)
    {
        node->Previous = previous;
        if (previous != nullptr)
            previous->Next = node;
        Children.Add(node);
        previous = node;
    }
}

MPresetManager::MPresetTree* MPresetManager::MPresetTree::Search(MXmlItem* const& element)
{
    if (Element == element)
        return this;
    for (int i = 0; i < Children.GetCount(); ++i)
        if (MPresetTree* const found = Children[i]->Search(element))
            return found;
    return nullptr;
}
