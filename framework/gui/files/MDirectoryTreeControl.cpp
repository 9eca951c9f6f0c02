#include "files/MDirectoryTreeControl.h"

#include "drawer/MStyleEnums.h"
#include "files/MPathFormat.h"
#include "text/MStringCompare.h"
#include "text/MStringList.h"
#include "xml/MXmlItem.h"

template class MTreeControlT<MDirectoryTreeDynamic>;

MDirectoryTreeControl::MDirectoryTreeControl(MControl& parent, MStringT<60> const& id, MStringT<60> const& rootPath,
                                             char includeFiles, char icons)
    : MTreeControlT<MDirectoryTreeDynamic>(parent, id), IncludeFiles(includeFiles), Icons(icons)
{
    SetRootLabel(rootPath);
    // Icons need a row of 18 pixels.
    if (icons != 0 && ItemHeightSetting <= 17)
        ItemHeightSetting = 18;
    SetTreeFlag(TreeFlag::AutoCloseOthers, false);
    SetTreeFlag(TreeFlag::AutoOpen, false);
    SetTreeFlag(TreeFlag::OwnsRoot, true);
    SetTreeFlag(TreeFlag::ShowRoot, true);
    ItemCheckBoxes = false;
    auto* const root = new MDirectoryTreeDynamic(rootPath, includeFiles, icons, 0);
    SetRoot(root);
    SetItemOpen(root, true);
    SetRootLabel(MStringT<60>("Root"));
}

MDirectoryTreeControl::~MDirectoryTreeControl() = default;

void MDirectoryTreeControl::SetRootLabel(MStringT<60> const& text)
{
    RootLabel = MContent(text, MSet<char>(24));
    RootLabel.Edit().Font = MStdFont::Italic;
}

MStringT<60> MDirectoryTreeControl::GetRootPath() const
{
    return GetRoot() != nullptr ? GetRoot()->GetPath() : MStringT<60>();
}

MStringT<60> MDirectoryTreeControl::GetPath(MDirectoryTreeDynamic* node) const
{
    return node != nullptr ? node->GetPath() : GetRootPath();
}

MStringT<60> MDirectoryTreeControl::GetSubPath(MDirectoryTreeDynamic* node) const
{
    return node != nullptr ? node->GetSubPath() : MStringT<60>();
}

MDirectoryTreeDynamic* MDirectoryTreeControl::GetSubPathItem(MStringT<60> const& path, char bestEffort) const
{
    MDirectoryTreeDynamic* node = GetRoot();
    if (node == nullptr)
        return nullptr;
    MStringList parts;
    path.SplitT(MStringT<60>::CutOffClassificators::SpecificCharacter{MChar(u'/')}, parts, MStringT<60>());
    for (int i = 0; i < parts.GetCount(); ++i)
    {
        if (i == 0 && parts[i].GetLength() == 0)
            continue;
        MDirectoryTreeDynamic* found = nullptr;
        for (MDirectoryTreeDynamic* child : node->GetChildren())
            if (MStringCompare::CompareStringsAlphaNum(child->Name, 0, parts[i], 0, MStringCompare::MaximumCount) == 0)
            {
                found = child;
                break;
            }
        if (found == nullptr)
            return bestEffort != 0 ? node : nullptr;
        node = found;
    }
    return node;
}

void MDirectoryTreeControl::SetRootPath(MStringT<60> const& path, char notify, char showPath)
{
    // The options are the tree's own, so a tree whose root was deleted can
    // take a new one.
    auto* const root = new MDirectoryTreeDynamic(path, IncludeFiles, Icons, 0);
    SetRoot(root);
    SetItemOpen(root, true);
    bool const label = showPath != 0 && path.GetLength() > 0 && path != MStringT<60>("/");
    SetRootLabel(label ? path : MStringT<60>("Root"));
    Actualise();
    if (notify != 0)
    {
        ExecuteOnChange();
        NotifySelectionChange();
    }
}

void MDirectoryTreeControl::SetSelectedSubPath(MStringT<60> const& path, char notify)
{
    MDirectoryTreeDynamic* const node = GetSubPathItem(path, 1);
    if (node == nullptr)
        return;
    for (MDirectoryTreeDynamic* up = node->Parent; up != nullptr; up = up->Parent)
        SetItemOpen(up, true);
    Actualise();
    EnsureVisible(node);
    SetSelectedItem(node, notify);
}

void MDirectoryTreeControl::SetSelectedPath(MStringT<60> const& path, char notify)
{
    if (GetRoot() == nullptr)
        return;
    SetSelectedSubPath(MPathFormat<0>::GetRelativePath(path, GetRootPath()), notify);
}

char MDirectoryTreeControl::SaveState(MXmlItem& item)
{
    MTreeControlT<MDirectoryTreeDynamic>::SaveState(item);
    return 1;
}

void MDirectoryTreeControl::LoadState(MXmlItem& item)
{
    MTreeControlT<MDirectoryTreeDynamic>::LoadState(item);
}

MContent MDirectoryTreeControl::GetItemContent(MDirectoryTreeDynamic& item, MListItemState::Set state)
{
    return item.GetContent(RootLabel, state);
}
