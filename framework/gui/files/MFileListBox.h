#pragma once

#include <cstdint>

#include "bitmap/MBitmap.h"
#include "containers/MList.h"
#include "content/MContent.h"
#include "core/MListItemState.h"
#include "lists/MListBoxT.h"
#include "lists/MListItemBase.h"
#include "text/MString.h"

class MControl;
class MDrawer;
class MFileFilter;
class MLayout;
struct MOnClickParams;
struct MOnNotifyParams;

// One entry of a file list: a file or a folder of the listed folder. Its
// row content (Content, painted by the list) is rebuilt from the show name
// and the image by UpdateContent. The icon is borrowed from the icon cache.
struct MFileListBoxItem : MListItemBase
{
    struct Flag
    {
        enum Enum : std::uint8_t
        {
            Directory = 1
        };
    };

    // The name as listed, with its extension.
    MStringT<60> Name;
    // The text shown.
    MStringT<60> ShowName;
    std::uint8_t Flags = 0;
    // The entry's own image, also the working bitmap of the icon look-up.
    MBitmap Bitmap;
    // The system icon; owned by the icon cache, never freed here.
    MBitmap* Icon = nullptr;

    bool IsDirectory() const { return (Flags & Flag::Directory) != 0; }
    // The show name in one vertically centred line, with the icon, else the
    // own bitmap, else the folder icon for a folder; an image other than the
    // folder icon sits at the left with the name.
    MContent GetContent(MControl& parent, MListItemState::Set state) const;
    void UpdateContent(MControl& parent);
    int GetItemHeight(MDrawer& drawer, int width) const;

    // The generic view state finds entries by their shown text.
    static constexpr bool KeepsStateByID = true;
};

extern template class MListBoxT<MList<MFileListBoxItem, 0>>;

// The contents of one folder: the files a filter accepts (with show
// folders the sub-folders after them), each with its system icon when
// asked; the extension is hidden when the filter names exactly one. The
// selected file can be renamed and deleted after asking. Main thread.
class MFileListBox : public MListBoxT<MList<MFileListBoxItem, 0>>
{
public:
    MFileListBox(MControl& parent, MStringT<60> const& id, char showFolders, char showIcons);
    ~MFileListBox() override;

    // Lists the folder anew through filter (null: every file), sorted files
    // first, then by show name in natural order; the selected index is kept
    // by position. The filter must outlive the list or the next SetPath.
    void SetPath(MStringT<60> const& path, MFileFilter const* filter);
    MStringT<60> GenerateShowName(MFileListBoxItem const& item) const;
    // The number of extensions of all types of the filter; 0 without one.
    static int CountExtensions(MFileFilter const* filter);

    // The entry at the selected index; null without entries.
    MFileListBoxItem* GetSelectedItem() const;
    // The selected file's name; empty for a folder or without entries.
    MStringT<60> GetSelectedFileName() const;
    // The selected file's full path; empty for a folder or without entries.
    MStringT<60> GetSelectedFilePath() const;
    // The first entry whose name equals name in natural order; -1 for none.
    int FindByName(MStringT<60> const& name) const;

    // Asks, then deletes the selected file and its entry.
    void OnFileDelete();
    void OnFileDelete(MOnNotifyParams& params);
    // Asks for a new name of the selected file and renames it in its folder.
    void OnFileRename(MOnNotifyParams& params);
    // Delete: OnFileDelete; always handled.
    bool OnDeleteKey() override;
    // "rename" and "delete" into layout (null: a new bottom layout on the
    // list), with backgrounds unless flat, out of the tab order.
    void CreateButtons(MLayout* layout, char flat);

    // The STML questions before a delete, the name shown as plain text.
    static MStringT<60> DeleteFileQuestion(MStringT<60> const& name);
    static MStringT<60> DeleteDirectoryQuestion(MStringT<60> const& name);
    // Whether a typed name names one entry of the folder: not empty, not "."
    // or "..", no "/".
    static bool IsAcceptableName(MStringT<60> const& name);

    MStringT<60> Path;
    char ShowFolders = 0;
    char ShowIcons = 0;
    MFileFilter const* Filter = nullptr;

private:
    void SortItems();
    void OnRenameClick(MOnClickParams& params);
    void OnDeleteClick(MOnClickParams& params);
};
