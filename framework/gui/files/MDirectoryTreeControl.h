#pragma once

#include "content/MContent.h"
#include "events/MEvent.h"
#include "files/MDirectoryTreeDynamic.h"
#include "lists/MTreeControlT.h"
#include "text/MString.h"
#include "text/MStringList.h"

#include <memory>

extern template class MTreeControlT<MDirectoryTreeDynamic>;

// The folder browser: a tree of the disk below a root folder, read as
// folders are opened (MDirectoryTreeDynamic). The root row shows "Root" in
// italics, or the root path when asked. It owns its root; auto open,
// collapse-others and check boxes are off. Every operation that needs a
// folder does nothing while the tree has no root (after the root folder
// was deleted). Main thread.
class MLayout;
class MMenu;
struct MOnClickParams;
struct MOnNotifyParams;

class MDirectoryTreeControl : public MTreeControlT<MDirectoryTreeDynamic>
{
public:
    MDirectoryTreeControl(MControl& parent, MStringT<60> const& id, MStringT<60> const& rootPath, char includeFiles,
                          char icons);
    ~MDirectoryTreeControl() override;

    // The root's path; empty without a root.
    MStringT<60> GetRootPath() const;
    // A node's full path (the root's for null) and its path below the root
    // (empty for null).
    MStringT<60> GetPath(MDirectoryTreeDynamic* node) const;
    MStringT<60> GetSubPath(MDirectoryTreeDynamic* node) const;
    // The node of a path below the root, its parts split at "/" (a leading
    // "/" ignored) and matched in natural name order; where a part matches
    // nothing, the node reached so far with bestEffort, else null.
    MDirectoryTreeDynamic* GetSubPathItem(MStringT<60> const& path, char bestEffort) const;
    // A new root over path with the tree's options; the label is the path
    // with showPath (not for "" or "/"), else "Root". With notify the
    // change hook runs and the selection event is raised.
    void SetRootPath(MStringT<60> const& path, char notify, char showPath);
    // Opens the tree down to the deepest existing folder of the path and
    // selects it (with notify raising the selection event).
    void SetSelectedSubPath(MStringT<60> const& path, char notify);
    void SetSelectedPath(MStringT<60> const& path, char notify);
    // The tree's state; always reports that state was stored.
    char SaveState(MXmlItem& item) override;
    void LoadState(MXmlItem& item) override;
    MContent GetItemContent(MDirectoryTreeDynamic& item, MListItemState::Set state) override;

    // The buttons "create", "rename" and "delete" into layout (null: a new
    // bottom layout on the tree), with backgrounds unless noBackground, out
    // of the tab order. A tree over the whole disk (root "" or "/") also
    // gets, in a left layout, the root-folder buttons "Root", "Home",
    // "Desktop", "Documents" and "Downloads", the drive menu "Drives" and
    // the favourites menu "Favourites".
    void CreateButtons(MLayout* layout, char noBackground);
    // Asks for a name and makes that folder in the selected one (the root
    // without a selection), then selects it.
    void OnDirectoryCreate(MOnNotifyParams& params);
    // Asks for a new name of the selected folder and renames it in place.
    void OnDirectoryRename(MOnNotifyParams& params);
    // Asks, then deletes the selected folder with everything in it.
    void OnDirectoryDelete(MOnNotifyParams& params);
    // A root-folder button: the folder at the button's index (tag 0) of
    // RootButtonPaths becomes the root, labelled with its path.
    void OnRootDirectoryButton(MOnNotifyParams& params);
    // The menu of the mounted volumes (none: no menu); the chosen one
    // becomes the root.
    void OnSelectRootDrive(MOnNotifyParams& params);
    void OnSelectRootDriveHandler(MOnNotifyParams& params);
    // The favourites menu (MFavoriteFolders): the favourites sorted, then
    // the commands that add and remove the selected folder.
    void OnFavourites(MOnNotifyParams& params);
    void OnFavouritesHandler(MOnNotifyParams& params);
    // The favourites menu's command values.
    static constexpr long long AddFavourite = 10000;
    static constexpr long long RemoveFavourite = 10001;

    // Whether a typed folder name names one folder inside its parent: not
    // empty, not "." or "..", no "/".
    static bool IsAcceptableName(MStringT<60> const& name);
    // Whether a folder may be renamed or deleted from the tree: not the
    // tree's root, "/", the user's home, desktop, documents or downloads
    // folder, or the program's data folders.
    bool IsProtectedFolder(MDirectoryTreeDynamic& node) const;
    // The STML question before a folder is deleted, the name shown as it is.
    static MStringT<60> DeleteQuestion(MStringT<60> const& name);

    // What the root row shows.
    MContent RootLabel;
    // The options every node is built with.
    char IncludeFiles = 0;
    char Icons = 0;
    // The drive or favourites menu last opened (a new one replaces it).
    std::unique_ptr<MMenu> PopupMenu;
    // The root-folder buttons' paths, in button order.
    MStringList RootButtonPaths;
    // The paths the last menu listed, an entry's value its index here.
    MStringList MenuEntries;

private:
    void SetRootLabel(MStringT<60> const& text);
    void OnCreateClick(MOnClickParams& params);
    void OnRenameClick(MOnClickParams& params);
    void OnDeleteClick(MOnClickParams& params);
    void OnRootClick(MOnClickParams& params);
    void OnDrivesClick(MOnClickParams& params);
    void OnFavouritesClick(MOnClickParams& params);
    // The menu's chosen value, -1 for none.
    long long MenuResult() const;
    // The removal of a favourite, its failure shown.
    void RemoveFavouritePath(MStringT<60> const& path, bool reportMissing);
    // The selected folder; the root (selected now) without a selection.
    MDirectoryTreeDynamic* SelectedOrRoot();
    // The node of subPath when it still stands for path (a question about
    // it answered after the tree changed finds it gone); null otherwise.
    MDirectoryTreeDynamic* StillShown(MStringT<60> const& subPath, MStringT<60> const& path) const;
};
