/*
 * Shows the folders below a root as a tree and lets the user browse, create, rename and delete
 * them, with buttons and menus that move the root. The nodes read the disk themselves when their
 * children are asked for; the code here turns paths into nodes and back, and later changes of root
 * go through SetRootPath. Dialogs and menus answer through callbacks, so what an answer needs is
 * kept until then: paths captured by value, the menu and its entries as members. The create,
 * rename and delete callbacks change the disk first, then find their node again with StillShown
 * before they touch the tree.
 */
#include "files/MDirectoryTreeControl.h"

#include "controls/MButton.h"
#include "core/MControlType.h"
#include "dialogs/MDialogs.h"
#include "dialogs/MEditTextDialog.h"
#include "drawer/MStyleEnums.h"
#include "color/MColor.h"
#include "containers/MTagSet.h"
#include "files/MFavoriteFolders.h"
#include "files/MFileBrowserButtons.h"
#include "files/MFile.h"
#include "layouts/MLayoutSide.h"
#include "menus/MMenu.h"
#include "runtime/MException.h"
#include "text/MCharFilter.h"
#include "text/MStringFormatter.h"
#include "files/MPathFormat.h"
#include "text/MStringCompare.h"
#include "text/MStringList.h"
#include "stml/MSTML.h"
#include "xml/MXmlItem.h"

#include <cstdint>

// The counterpart of the extern template declaration in the header: files that include the header
// rely on this instantiation at link time.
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
    // Ownership is set before SetRoot below hands over a root made with new.
    SetTreeFlag(TreeFlag::OwnsRoot, true);
    SetTreeFlag(TreeFlag::ShowRoot, true);
    ItemCheckBoxes = false;
    // The root constructor takes includeFiles before icons, while the constructor for child nodes
    // takes them the other way round. Both are char, so the compiler would accept a swap.
    auto* const root = new MDirectoryTreeDynamic(rootPath, includeFiles, icons, 0);
    SetRoot(root);
    SetItemOpen(root, true);
    SetRootLabel(MStringT<60>("Root"));
}

MDirectoryTreeControl::~MDirectoryTreeControl() = default;

void MDirectoryTreeControl::SetRootLabel(MStringT<60> const& text)
{
    // The content is rebuilt whole, so the italic font has to be set again after each new text.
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

// Paths from here can be given back to GetSubPathItem later, which is how StillShown recognises a
// node without holding a pointer to it.
MStringT<60> MDirectoryTreeControl::GetSubPath(MDirectoryTreeDynamic* node) const
{
    return node != nullptr ? node->GetSubPath() : MStringT<60>();
}

// Walks down one level per part. GetChildren reads a folder that isn't loaded yet, so a lookup can
// read the disk and fill nodes that were never opened, although the method is const.
MDirectoryTreeDynamic* MDirectoryTreeControl::GetSubPathItem(MStringT<60> const& path, char bestEffort) const
{
    MDirectoryTreeDynamic* node = GetRoot();
    if (node == nullptr)
        return nullptr;
    MStringList parts;
    path.SplitT(MStringT<60>::CutOffClassificators::SpecificCharacter{MChar(u'/')}, parts, MStringT<60>());
    for (int i = 0; i < parts.GetCount(); ++i)
    {
        // A leading "/" gives an empty first part: "/a/b" is walked as "a", then "b". An empty
        // path matches nothing further and ends at the root itself.
        if (i == 0 && parts[i].GetLength() == 0)
            continue;
        // The folder of exactly that name first: on a case-sensitive disk
        // "a" and "A" are two folders, and the natural order's match alone
        // would always pick the first of them.
        MDirectoryTreeDynamic* found = nullptr;
        for (MDirectoryTreeDynamic* child : node->GetChildren())
            if (MSameUnits(child->Name, parts[i]))
            {
                found = child;
                break;
            }
        // The second pass runs just when no child has exactly the name, so a path typed in a
        // slightly different form can still find its folder.
        if (found == nullptr)
            for (MDirectoryTreeDynamic* child : node->GetChildren())
                if (MStringCompare::CompareStringsAlphaNum(child->Name, 0, parts[i], 0, MStringCompare::MaximumCount) ==
                    0)
                {
                    found = child;
                    break;
                }
        // Example: with "a/b/c" and no "c" on the disk, bestEffort gives the node of "b", which
        // suits a selection. Without it the result is null, which suits a check that the very
        // folder is there.
        if (found == nullptr)
            return bestEffort != 0 ? node : nullptr;
        node = found;
    }
    return node;
}

// The old nodes are replaced here, so a node pointer taken before this call must not be used after
// it. Callers that wait for an answer keep paths for that reason.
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
    // Notification comes last, when the new root, its open state and its label are in place, so
    // that a listener asking for the path gets the new one.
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
    // Starts at the parent: the ancestors are opened so that the node has a visible row, while the
    // node itself keeps its open state.
    for (MDirectoryTreeDynamic* up = node->Parent; up != nullptr; up = up->Parent)
        SetItemOpen(up, true);
    // The rows are brought up to date after the opening and before EnsureVisible, which needs the
    // row of a node that may just have appeared.
    Actualise();
    EnsureVisible(node);
    SetSelectedItem(node, notify);
}

// Turns a full path into one below the root and leaves the rest to SetSelectedSubPath. With the
// root "/home/u", the path "/home/u/docs" becomes "docs".
void MDirectoryTreeControl::SetSelectedPath(MStringT<60> const& path, char notify)
{
    if (GetRoot() == nullptr)
        return;
    SetSelectedSubPath(MPathFormat<0>::GetRelativePath(path, GetRootPath()), notify);
}

// Answers 1 whatever the base class returns.
char MDirectoryTreeControl::SaveState(MXmlItem& item)
{
    MTreeControlT<MDirectoryTreeDynamic>::SaveState(item);
    return 1;
}

void MDirectoryTreeControl::LoadState(MXmlItem& item)
{
    MTreeControlT<MDirectoryTreeDynamic>::LoadState(item);
}

// The root row's text belongs to the tree and not to the node, so it is passed down; a node other
// than the root ignores it.
MContent MDirectoryTreeControl::GetItemContent(MDirectoryTreeDynamic& item, MListItemState::Set state)
{
    return item.GetContent(RootLabel, state);
}

namespace
{
// The parameter is a copy that is cut at both ends and returned, so the typed text stays as it
// was. Whitespace inside the name is kept.
MStringT<60> TrimmedDirectoryName(MStringT<60> name)
{
    name.CutOffFromBeginningT(MStringT<60>::CutOffClassificators::Whitespace());
    name.CutOffFromEndT(MStringT<60>::CutOffClassificators::Whitespace());
    return name;
}

// Brings paths into one form for comparing with ==. Trailing slashes go one at a time, so
// "/home/u/" and "/home/u" become equal; the length test keeps "/" from shrinking to an empty
// string.
MStringT<60> ComparablePath(MStringT<60> const& path)
{
    MStringT<60> corrected = MPathFormat<0>::GetCorrectPath(path);
    while (corrected.GetLength() > 1 && corrected[corrected.GetLength() - 1] == u'/')
        corrected.ReplaceT(corrected.GetLength() - 1, 1, MStringT<60>());
    return corrected;
}
} // namespace

// Expects a name that is already trimmed: blanks alone arrive as "" and ". " as ".", and both are
// refused. A "/" is refused because the name is appended to a parent path, where "a/b" would reach
// into another folder.
bool MDirectoryTreeControl::IsAcceptableName(MStringT<60> const& name)
{
    if (name.GetLength() == 0 || name == MStringT<60>(".") || name == MStringT<60>(".."))
        return false;
    for (int i = 0; i < name.GetLength(); ++i)
        if (name[i] == u'/')
            return false;
    return true;
}

bool MDirectoryTreeControl::IsProtectedFolder(MDirectoryTreeDynamic& node) const
{
    // The root is refused before its path is looked at, whatever folder it stands for.
    if (&node == GetRoot() || node.Parent == nullptr)
        return true;
    MStringT<60> const path = ComparablePath(node.GetPath());
    if (path.GetLength() == 0 || path == MStringT<60>("/"))
        return true;
    using P = MFile::SystemPath;
    // Only equality counts: the home folder itself is protected, while a folder made inside it can
    // still be renamed or deleted.
    for (P::Enum which : {P::Home, P::DesktopAlias, P::Desktop, P::Documents, P::Downloads, P::UserData, P::GlobalData})
    {
        MStringT<60> protectedPath;
        try
        {
            protectedPath = ComparablePath(P::Get(which));
        }
        catch (MException const&)
        {
            // A system folder that can't be determined is passed over, so that the remaining ones
            // are still compared.
            continue;
        }
        // The length test keeps an unset system path from taking part in the comparison.
        if (protectedPath.GetLength() > 0 && protectedPath == path)
            return true;
    }
    return false;
}

MStringT<60> MDirectoryTreeControl::DeleteQuestion(MStringT<60> const& name)
{
    // The name goes into markup, so it is escaped first. A folder named "<p>" would otherwise be
    // read as a tag and vanish from the question.
    return MStringFormatter(
               MStringT<60>("Are you sure you want to delete directory<p><p singleline=1><cred>{0}</cred><p><p>and "
                            "all subdirectories?"))
        .arg(MSTML::Escape(name))
        .GetString();
}

// The root is selected without notification, since the user has chosen nothing. The result is null
// when there is neither a selection nor a root, so callers test GetRoot before they use it.
MDirectoryTreeDynamic* MDirectoryTreeControl::SelectedOrRoot()
{
    if (GetSelectedItem() == nullptr && GetRoot() != nullptr)
        SetSelectedItem(GetRoot(), 0);
    return GetSelectedItem();
}

namespace
{
// The index a root-folder button carries under tag 0.
void SetButtonIndex(MControl& button, int index)
{
    // The slot holds the number itself, cast to a pointer. It points to no object and must only be
    // read back through GetButtonIndex.
    button.GetTagSet().Attach(0, reinterpret_cast<MTagObject*>(static_cast<std::intptr_t>(index)), false);
}

int GetButtonIndex(MControl const& button)
{
    int const slot = button.GetTagSet().Find(0);
    // A button without the tag gives -1, which OnRootDirectoryButton turns away with its range
    // check.
    if (slot < 0)
        return -1;
    return int(reinterpret_cast<std::intptr_t>(button.GetTagSet().GetSlot(slot).Object));
}

// A message as one line of plain text.
MContent DirectoryMessage(char const* pattern, MStringT<60> const& path)
{
    return MContent(MStringFormatter(MStringT<60>(pattern)).arg(path).GetString(), MSet<char>(24));
}
} // namespace

void MDirectoryTreeControl::CreateButtons(MLayout* layout, char noBackground)
{
    if (layout == nullptr)
        layout = new MLayoutBottom(*this);
    // Name, caption and handler stand in one row, so a further button needs just one more entry.
    struct ButtonSpec
    {
        char const* name;
        char const* caption;
        void (MDirectoryTreeControl::*handler)(MOnClickParams&);
    } const specs[] = {{"create", "Create", &MDirectoryTreeControl::OnCreateClick},
                       {"rename", "Rename", &MDirectoryTreeControl::OnRenameClick},
                       {"delete", "Delete", &MDirectoryTreeControl::OnDeleteClick}};
    for (ButtonSpec const& spec : specs)
        MAddFileBrowserButton(*this, *layout, MStringT<60>(spec.name),
                              MContent(MStringT<60>(spec.caption), MSet<char>(24)), noBackground)
            ->OnClick.Add(this, spec.handler);

    // The root-folder buttons depend on the root at the time of this call. A later SetRootPath
    // neither adds nor removes them.
    MStringT<60> const root = GetRootPath();
    if (GetRoot() == nullptr || (root.GetLength() > 0 && root != MStringT<60>("/")))
        return;
    auto* const side = new MLayoutLeft(*this);
    // Emptied so that the indexes handed out below start at 0 again and match the positions in the
    // list.
    RootButtonPaths.Clear();
    using P = MFile::SystemPath;
    struct RootSpec
    {
        char const* caption;
        int which; // -1: the system root
    } const roots[] = {{"Root", -1},
                       {"Home", P::Home},
                       {"Desktop", P::DesktopAlias},
                       {"Documents", P::Documents},
                       {"Downloads", P::Downloads}};
    for (RootSpec const& spec : roots)
    {
        MStringT<60> path("/");
        if (spec.which >= 0)
        {
            try
            {
                path = P::Get(static_cast<P::Enum>(spec.which));
            }
            catch (MException const&)
            {
                // An unknown folder falls back to "/", so its button still appears and has a valid
                // entry in the list.
                path = MStringT<60>("/");
            }
        }
        // Taken before Add, so the count is the position the path is about to get: "Root" has 0,
        // "Home" 1, "Downloads" 4.
        int const index = RootButtonPaths.GetCount();
        RootButtonPaths.Add(path);
        MButton* const button =
            MAddFileBrowserButton(*this, *side, MStringT<60>(spec.caption),
                                  MContent(MStringT<60>(spec.caption), MSet<char>(24)), noBackground);
        SetButtonIndex(*button, index);
        button->OnClick.Add(this, &MDirectoryTreeControl::OnRootClick);
    }
    MButton* const drives = MAddFileBrowserButton(*this, *side, MStringT<60>("Drives"),
                                                  MContent("Drives", MStdIcon::Drive, MSide::Bottom), noBackground);
    drives->Colorize = static_cast<std::int32_t>(MColor(0, 127, 27, 255).GetWord());
    drives->OnClick.Add(this, &MDirectoryTreeControl::OnDrivesClick);
    MButton* const favourites =
        MAddFileBrowserButton(*this, *side, MStringT<60>("Favourites"),
                              MContent("Favourites", MStdIcon::HeartFull, MSide::Bottom), noBackground);
    favourites->Colorize = static_cast<std::int32_t>(MColor(127, 0, 0, 255).GetWord());
    favourites->OnClick.Add(this, &MDirectoryTreeControl::OnFavouritesClick);
}

// The click event wants a handler taking MOnClickParams, while the public operations take the more
// general MOnNotifyParams. This and the similar handlers below only pass the call on.
void MDirectoryTreeControl::OnRootClick(MOnClickParams& params)
{
    OnRootDirectoryButton(params);
}

void MDirectoryTreeControl::OnDrivesClick(MOnClickParams& params)
{
    OnSelectRootDrive(params);
}

void MDirectoryTreeControl::OnFavouritesClick(MOnClickParams& params)
{
    OnFavourites(params);
}

void MDirectoryTreeControl::OnRootDirectoryButton(MOnNotifyParams& params)
{
    if (params.Control == nullptr)
        return;
    int const index = GetButtonIndex(*params.Control);
    // Covers both a button without an index, which gives -1, and an index beyond the present list.
    if (index < 0 || index >= RootButtonPaths.GetCount())
        return;
    // A copy, so the path doesn't depend on the list while the change hook and the selection event
    // run.
    MStringT<60> const path = RootButtonPaths[index];
    SetRootPath(path, 1, 1);
}

long long MDirectoryTreeControl::MenuResult() const
{
    return PopupMenu != nullptr ? PopupMenu->Result : -1;
}

void MDirectoryTreeControl::OnSelectRootDrive(MOnNotifyParams&)
{
    // The list stays a member because the handler needs it after this method has returned. An
    // entry's value is its index here, so the list must not change while the menu is open.
    MenuEntries.Clear();
    MFile::GetDriveList(MenuEntries);
    if (MenuEntries.GetCount() == 0)
        return;
    PopupMenu = std::make_unique<MMenu>(*this, MStringT<60>());
    for (int i = 0; i < MenuEntries.GetCount(); ++i)
        PopupMenu->AddItem(new MMenuItem(MenuEntries[i], MStdIcon::Drive, i, 0));
    // The choice is read in the close handler and not after ShowModal, so nothing here relies on
    // that call waiting for the user. The handler is added before the menu is shown.
    PopupMenu->OnClose.Add(this, &MDirectoryTreeControl::OnSelectRootDriveHandler);
    PopupMenu->ShowModal();
}

void MDirectoryTreeControl::OnSelectRootDriveHandler(MOnNotifyParams&)
{
    long long const value = MenuResult();
    // A negative value means that nothing was chosen. Otherwise value 2 stands for the third drive
    // listed.
    if (value < 0 || value >= MenuEntries.GetCount())
        return;
    MStringT<60> const path = MenuEntries[int(value)];
    SetRootPath(path, 1, 1);
}

void MDirectoryTreeControl::OnFavourites(MOnNotifyParams&)
{
    PopupMenu = std::make_unique<MMenu>(*this, MStringT<60>());
    MFavoriteFolders::Read(MenuEntries);
    // Sorted before the items are made, because each item's value is its index in the sorted list.
    // Sorting afterwards would make the handler pick another folder.
    MenuEntries.MergeSort(MStringList::Comparator());
    for (int i = 0; i < MenuEntries.GetCount(); ++i)
        PopupMenu->AddItem(new MMenuItem(MenuEntries[i], MStdIcon::Directory, i, 0));
    if (MenuEntries.GetCount() > 0)
        PopupMenu->AddSeparator();
    PopupMenu->AddItem(
        new MMenuItem(MStringT<60>("Add selected directory to favourites"), MStdIcon::Add, AddFavourite, 0));
    PopupMenu->AddItem(
        new MMenuItem(MStringT<60>("Remove selected directory from favourites"), MStdIcon::Delete, RemoveFavourite, 0));
    PopupMenu->OnClose.Add(this, &MDirectoryTreeControl::OnFavouritesHandler);
    PopupMenu->ShowModal();
}

// Used in two ways: the menu command reports a favourite that isn't in the list, while the removal
// after a missing folder passes false and stays quiet, as the wanted state is already reached.
void MDirectoryTreeControl::RemoveFavouritePath(MStringT<60> const& path, bool reportMissing)
{
    bool found = false;
    try
    {
        found = MFavoriteFolders::Remove(path);
    }
    catch (MException const& failure)
    {
        MShowError(this, failure.GetMessage(), MStringT<60>());
        return;
    }
    if (!found && reportMissing)
        MShowInfo(*this, DirectoryMessage("Directory '{0}' is not present in the Favourites.", path), MStringT<60>());
}

void MDirectoryTreeControl::OnFavouritesHandler(MOnNotifyParams&)
{
    long long const value = MenuResult();
    if (value < 0)
        return;
    // Without a selection, GetPath gives the root's path, so the commands then act on the root
    // folder.
    MStringT<60> const current = GetPath(GetSelectedItem());
    // With neither root nor selection the path is empty and names no folder. Choosing an existing
    // favourite still works, since that makes a new root.
    if ((value == RemoveFavourite || value == AddFavourite) && GetRoot() == nullptr && GetSelectedItem() == nullptr)
        return;
    if (value == RemoveFavourite)
    {
        RemoveFavouritePath(current, true);
        return;
    }
    if (value == AddFavourite)
    {
        // Compares with the favourites as they were read when the menu was opened.
        for (int i = 0; i < MenuEntries.GetCount(); ++i)
            if (MStringCompare::CompareStrings(MenuEntries[i], 0, current, 0, MStringCompare::MaximumCount) == 0)
            {
                MShowInfo(*this, DirectoryMessage("Directory '{0}' already is in the Favourites.", current),
                          MStringT<60>());
                return;
            }
        try
        {
            MFavoriteFolders::Add(current);
        }
        catch (MException const& failure)
        {
            MShowError(this, failure.GetMessage(), MStringT<60>());
        }
        return;
    }
    // The two command values lie far above the usual indexes and have returned by now, so what is
    // left must be an index into MenuEntries.
    if (value >= MenuEntries.GetCount())
        return;
    MStringT<60> const favourite = MenuEntries[int(value)];
    if (MFile::IsDirectory(favourite) != 0)
    {
        // The favourite may lie outside the present root, so the tree first goes back to "/", from
        // where SetSelectedPath can open its way down. Both steps notify, so listeners hear of the
        // root before they hear of the favourite.
        SetRootPath(MStringT<60>("/"), 1, 1);
        SetSelectedPath(favourite, 1);
        return;
    }
    MAskYesNo(
        *this,
        DirectoryMessage("Directory '{0}' doesn't exist. Do you want to remove it from the favourites?", favourite), 1,
        MStringT<60>(),
        [this, favourite](bool yes)
        {
            // The lambda holds its own copy of the path, because opening another menu before the
            // answer refills MenuEntries.
            if (yes)
                RemoveFavouritePath(favourite, false);
        });
}

void MDirectoryTreeControl::OnCreateClick(MOnClickParams& params)
{
    OnDirectoryCreate(params);
}

void MDirectoryTreeControl::OnRenameClick(MOnClickParams& params)
{
    OnDirectoryRename(params);
}

void MDirectoryTreeControl::OnDeleteClick(MOnClickParams& params)
{
    OnDirectoryDelete(params);
}

// Both paths are needed. If the root moved from "/a" to "/b" and each has a folder "x", the sub
// path "x" still finds a node, but its full path "/b/x" differs from "/a/x" and the result is
// null.
MDirectoryTreeDynamic* MDirectoryTreeControl::StillShown(MStringT<60> const& subPath, MStringT<60> const& path) const
{
    MDirectoryTreeDynamic* const node = GetSubPathItem(subPath, 0);
    return node != nullptr && node->GetPath() == path ? node : nullptr;
}

void MDirectoryTreeControl::OnDirectoryCreate(MOnNotifyParams&)
{
    if (GetRoot() == nullptr)
        return;
    MDirectoryTreeDynamic* const selected = SelectedOrRoot();
    // The folder is made where the selection was when asked; the node is
    // found again when the name comes (the tree may have changed by then).
    MStringT<60> const parentPath = selected->GetPath();
    MStringT<60> const parentSub = GetSubPath(selected);
    MAskText(*this, MStringT<60>("Enter new directory name"), MStringT<60>(), MEditTextDialog::SingleLine,
             [this, parentPath, parentSub](MStringT<60> const& typed)
             {
                 MStringT<60> const name = TrimmedDirectoryName(typed);
                 if (!IsAcceptableName(name))
                 {
                     MShowError(this, MStringT<60>("Invalid directory name."), MStringT<60>());
                     return;
                 }
                 // The parent is the one from the time of the question: "/home/u" and the typed "
                 // new " give "/home/u/new", even if another folder has been selected since.
                 MStringT<60> const path = MPathFormat<0>::AppendPath(parentPath, name);
                 try
                 {
                     MFile::CreatePath(path);
                 }
                 catch (MException const& failure)
                 {
                     MShowError(this, failure.GetMessage(), MStringT<60>());
                 }
                 MDirectoryTreeDynamic* const parent = StillShown(parentSub, parentPath);
                 if (parent == nullptr)
                     return;
                 // Read the folder again, so that the new folder shows.
                 if (IsItemOpen(parent))
                 {
                     SetItemOpen(parent, false);
                     SetItemOpen(parent, true);
                 }
                 else
                     parent->OnItemClosed();
                 // OnItemClosed leaves this flag alone, so a remembered "no subfolders" would
                 // otherwise outlive the creation.
                 parent->EmptinessKnown = false;
                 // Looks the new folder up by path, since its node only comes into being when the
                 // parent's children are read again.
                 SetSelectedPath(path, 1);
                 Actualise();
             });
}

void MDirectoryTreeControl::OnDirectoryRename(MOnNotifyParams&)
{
    if (GetRoot() == nullptr)
        return;
    MDirectoryTreeDynamic* const node = SelectedOrRoot();
    if (IsProtectedFolder(*node))
    {
        MShowError(
            this,
            MStringFormatter(MStringT<60>("The directory \"{0}\" cannot be renamed.")).arg(node->GetPath()).GetString(),
            MStringT<60>());
        return;
    }
    MStringT<60> const prompt =
        MStringFormatter(MStringT<60>("Rename directory \"{0}\" to")).arg(node->Name).GetString();
    // Taken now and captured by value: the node may be gone when the answer comes, and both values
    // are needed to find it again.
    MStringT<60> const path = node->GetPath();
    MStringT<60> const sub = GetSubPath(node);
    MAskText(*this, prompt, node->Name, MEditTextDialog::SingleLine,
             [this, path, sub](MStringT<60> const& typed)
             {
                 MStringT<60> const name = TrimmedDirectoryName(typed);
                 if (!IsAcceptableName(name))
                 {
                     MShowError(this, MStringT<60>("Invalid directory name."), MStringT<60>());
                     return;
                 }
                 try
                 {
                     // Only the last part changes: "/a/b" renamed to "c" becomes "/a/c", so the
                     // folder stays within its parent.
                     MFile::Rename(path, MPathFormat<0>::AppendPath(MPathFormat<0>::ExtractPath(path), name));
                 }
                 catch (MException const& failure)
                 {
                     MShowError(this, failure.GetMessage(), MStringT<60>());
                     return;
                 }
                 // The lookup uses the old paths, which works because the node still has its old
                 // name until the next lines. Paths of nodes below it follow by themselves, as
                 // GetPath builds them from the names on each call. The row keeps its place until
                 // the parent is read again.
                 if (MDirectoryTreeDynamic* const renamed = StillShown(sub, path))
                 {
                     renamed->Name = name;
                     renamed->Caption = name;
                     renamed->PathName = 0;
                     RepaintRow(renamed);
                 }
             });
}

void MDirectoryTreeControl::OnDirectoryDelete(MOnNotifyParams&)
{
    if (GetRoot() == nullptr)
        return;
    MDirectoryTreeDynamic* const node = SelectedOrRoot();
    if (IsProtectedFolder(*node))
    {
        MShowError(
            this,
            MStringFormatter(MStringT<60>("The directory \"{0}\" cannot be deleted.")).arg(node->GetPath()).GetString(),
            MStringT<60>());
        return;
    }
    MStringT<60> const question = DeleteQuestion(node->Name);
    auto* const document = new MSTML();
    MContent message(document);
    document->Load(question);
    // The callback works with these paths and not with the node, which may no longer exist when
    // the user answers.
    MStringT<60> const path = node->GetPath();
    MStringT<60> const sub = GetSubPath(node);
    MAskYesNo(*this, message, 0, MStringT<60>(),
              [this, path, sub](bool yes)
              {
                  if (!yes)
                      return;
                  try
                  {
                      MFile::Delete(path);
                  }
                  catch (MException const& failure)
                  {
                      MShowError(this, failure.GetMessage(), MStringT<60>());
                      // After a failed deletion the node stays in the tree.
                      return;
                  }
                  // If the parent was read again in the meantime, the folder is already missing
                  // there; the lookup gives null and the tree needs no further change.
                  if (MDirectoryTreeDynamic* const deleted = StillShown(sub, path))
                  {
                      DeleteItem(deleted, 0);
                      Actualise();
                      // Sent after the node has left the tree, so that listeners don't get the
                      // deleted folder as the selection.
                      NotifySelectionChange();
                  }
              });
}
