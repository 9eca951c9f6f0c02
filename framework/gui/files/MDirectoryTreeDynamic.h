#pragma once

#include <cstdint>

#include "bitmap/MBitmap.h"
#include "containers/MList.h"
#include "content/MContent.h"
#include "core/MListItemState.h"
#include "files/MDirectoryTreeBase.h"
#include "text/MString.h"

class MControl;

// One node of a folder tree: a folder (or, when asked, a file) of the disk.
// The children are read when first asked for and forgotten when the tree
// closes the node, so an opened folder always shows the disk as it is. With
// the icons option a node shows the entry's system icon, and a folder's
// ".dirsettings" file may choose its label's font and its place among its
// siblings. The node keeps its own priority (lower first), 1 for the user's
// well-known folders and 0 otherwise. Main thread.
class MDirectoryTreeDynamic : public MDirectoryTreeBase
{
public:
    // The largest folder settings file read; anything larger counts as broken.
    static constexpr long long MaxSettingsSize = 64 * 1024;

    // A child for entry, listed in the folder parentPath.
    MDirectoryTreeDynamic(MStringT<60> const& parentPath, char icons, char includeFiles, MFileDescriptor& entry);
    // A root over path (always a folder, no icon); the options come in the
    // other order than in the child's constructor.
    MDirectoryTreeDynamic(MStringT<60> const& path, char includeFiles, char icons, char priority);
    ~MDirectoryTreeDynamic() override;

    // The children, read first when they are not loaded.
    MList<MDirectoryTreeDynamic, 0>& GetChildren();
    // The folder's visible sub-folders (and with include files its files),
    // sorted by priority, files before folders, then natural name order.
    void LoadSubItems();
    // Whether there is nothing to show below: decides the opener.
    bool IsEmpty();
    // The tree closed the node: the children go, the next opening reads the
    // folder again; the emptiness answer stays.
    void OnItemClosed();
    // The node's full path, and the path below the tree's root.
    MStringT<60> GetPath() const;
    MStringT<60> GetSubPath() const;
    // What the row shows: for the root the label the tree gives (rootLabel),
    // else the caption with its icon and font.
    MContent GetContent(MContent const& rootLabel, MListItemState::Set state) const;

    // Reads a folder settings file into font and priority: a regular file
    // of at most MaxSettingsSize bytes that MXmlItem::Load accepts, its top
    // element's "font" and "priority". Anything else leaves both alone.
    static void ReadSettings(MStringT<60> const& path, std::int32_t& font, signed char& priority);
    // The standard font named (case ignored); 0 for an empty or unknown name.
    static std::int32_t ParseFontName(MStringT<60> const& name);

    // The tree links.
    MDirectoryTreeDynamic* Parent = nullptr;
    MDirectoryTreeDynamic* Next = nullptr;
    MDirectoryTreeDynamic* Previous = nullptr;
    std::int32_t Level = 0;
    std::uint8_t Flags = MListItemState::Enabled | MListItemState::HasCheckBox;
    MList<MDirectoryTreeDynamic, 0> Children;

    signed char Priority = 0;
    bool Loaded = false;
    bool EmptinessKnown = false;
    bool Empty = false;
    char IncludeFiles = 0;
    char Icons = 0;
    std::int32_t Font = -1;
    MStringT<60> RootPath;
    MBitmap IconBitmap;
    MBitmap* Icon = nullptr;
};
