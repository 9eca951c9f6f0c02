/*
 * Represents one folder or file in a tree and reads its children from the disk when they are first
 * asked for. GetChildren fills the list through LoadSubItems and keeps it until OnItemClosed drops
 * it; IsEmpty can answer earlier with a short look at the disk, whose result it remembers
 * separately. Only the root holds a full path, and the nodes below build theirs from the names up
 * the parent chain.
 */
#include "files/MDirectoryTreeDynamic.h"

#include <sys/stat.h>

#include "drawer/MStyleEnums.h"
#include "files/MFile.h"
#include "files/MPathFormat.h"
#include "runtime/MException.h"
#include "text/MStringCompare.h"
#include "xml/MXmlItem.h"

namespace
{
// Stands in for a disk entry, so that the root can use the same base constructor. The folder mark
// is essential: without it LoadSubItems would read nothing.
MFileDescriptor DirectoryTreeRootEntry(MStringT<60> const& path)
{
    MFileDescriptor entry;
    entry.Name = path;
    entry.Directory = 1;
    return entry;
}

// Priority ascending, then non-folders before folders, then natural name
// order; MergeSort keeps equal entries in listing order.
struct DirectoryTreeOrder
{
    int Compare(MDirectoryTreeDynamic const& a, MDirectoryTreeDynamic const& b) const
    {
        // Example: "b10" and "b2" with priority 0 and "a" with priority 1 are sorted as "b2",
        // "b10", "a".
        if (a.Priority != b.Priority)
            return a.Priority < b.Priority ? -1 : 1;
        if ((a.Directory != 0) != (b.Directory != 0))
            return a.Directory != 0 ? 1 : -1;
        return MStringCompare::CompareStringsAlphaNum(a.Name, 0, b.Name, 0, MStringCompare::MaximumCount);
    }
};

MStringAndHashT<24> const DirectorySettingsFontKey{MStringT<60>("font")};
MStringAndHashT<24> const DirectorySettingsPriorityKey{MStringT<60>("priority")};
} // namespace

MDirectoryTreeDynamic::MDirectoryTreeDynamic(MStringT<60> const& parentPath, char icons, char includeFiles,
                                             MFileDescriptor& entry)
    : MDirectoryTreeBase(entry), Priority(static_cast<signed char>(entry.SystemFolder != 0 ? 1 : 0)),
      IncludeFiles(includeFiles), Icons(icons)
{
    // Without icons the node leaves the disk alone here, so the font and priority from a settings
    // file are not read either.
    if (Icons == 0)
        return;
    MStringT<60> const path = MPathFormat<0>::AppendPath(parentPath, Name);
    Icon = MFile::GetFileIcon(path, IconBitmap);
    // Both values are passed by reference and overwritten. The priority has to be final here,
    // because the parent sorts by it once its children are built.
    if (Directory != 0 && MFile::IsPathAccessible(path) != 0)
        ReadSettings(MPathFormat<0>::AppendPath(path, MStringT<60>(".dirsettings")), Font, Priority);
}

MDirectoryTreeDynamic::MDirectoryTreeDynamic(MStringT<60> const& path, char includeFiles, char icons, char priority)
    : MDirectoryTreeBase(DirectoryTreeRootEntry(path)), Priority(static_cast<signed char>(priority)),
      IncludeFiles(includeFiles), Icons(icons), RootPath(path)
{
    // The root row shows the tree's label, so the caption taken from the path is dropped.
    Caption = MStringT<60>();
}

MDirectoryTreeDynamic::~MDirectoryTreeDynamic() = default;

MList<MDirectoryTreeDynamic, 0>& MDirectoryTreeDynamic::GetChildren()
{
    if (!Loaded)
    {
        // Set first, so that the listing runs once per opening.
        Loaded = true;
        // A listing that fails isn't tried again either, until OnItemClosed resets the flag.
        LoadSubItems();
    }
    return Children;
}

void MDirectoryTreeDynamic::ReadSettings(MStringT<60> const& path, std::int32_t& font, signed char& priority)
{
    // Only a small regular file: a FIFO or device would block the GUI
    // thread, a huge file would stall it.
    struct stat info = {};
    if (::stat(MPathText::Encode(MPathFormat<0>::GetCorrectPath(path)).c_str(), &info) != 0 || !S_ISREG(info.st_mode) ||
        info.st_size > MaxSettingsSize)
        return;
    try
    {
        MXmlItem document;
        document.Load(path);
        // Both values are read into copies and taken over together, so an exception at the second
        // one leaves the first unchanged too.
        std::int32_t newFont = font;
        signed char newPriority = priority;
        // GetAttribute takes no key and reads the attribute that HasAttribute has just found, so
        // the two calls must stay together.
        if (document.HasAttribute(DirectorySettingsFontKey))
            newFont = ParseFontName(document.GetAttribute().GetString());
        if (document.HasAttribute(DirectorySettingsPriorityKey))
            newPriority = document.GetAttribute().GetInt8();
        font = newFont;
        priority = newPriority;
    }
    MCATCHALL("Load directory settings")
}

std::int32_t MDirectoryTreeDynamic::ParseFontName(MStringT<60> const& name)
{
    for (int i = 0; i < MStdFont::Count; ++i)
        if (MStringCompare::CompareStrings(name, 0, MStringT<60>(MStdFont::Names[i]), 0,
                                           MStringCompare::MaximumCount) == 0)
            return i;
    // An unknown name gives the first font and not -1, the value with which GetContent leaves the
    // font alone.
    return 0;
}

void MDirectoryTreeDynamic::LoadSubItems()
{
    if (Directory == 0)
        return;
    MStringT<60> const path = GetPath();
    try
    {
        {
            MFile::Iterator folders(path, 1, 0, nullptr);
            MFileDescriptor entry;
            while (folders.GetNext(entry) != 0)
            {
                if (MFile::IsHidden(path, entry.Name) != 0)
                    continue;
                // The constructor runs before Parent is set, when GetPath couldn't give the right
                // result yet, so it gets this folder's path as an argument.
                MDirectoryTreeDynamic* const child = new MDirectoryTreeDynamic(path, Icons, IncludeFiles, entry);
                child->Parent = this;
                child->Level = Level + 1;
                Children.Add(child);
            }
        }
        if (IncludeFiles != 0)
        {
            MFile::Iterator files(path, 0, 1, nullptr);
            MFileDescriptor entry;
            while (files.GetNext(entry) != 0)
            {
                MDirectoryTreeDynamic* const child = new MDirectoryTreeDynamic(path, Icons, IncludeFiles, entry);
                child->Parent = this;
                child->Level = Level + 1;
                Children.Add(child);
            }
        }
    }
    catch (MException const&)
    {
        // What was read stays, in listing order and unlinked as siblings.
        return;
    }
    // Folders and files were listed separately and are put into one order here. The sibling links
    // are set afterwards, since they follow the final positions.
    Children.MergeSort(DirectoryTreeOrder());
    int const count = Children.GetCount();
    for (int i = 0; i < count; ++i)
    {
        Children[i]->Previous = i > 0 ? Children[i - 1] : nullptr;
        Children[i]->Next = i + 1 < count ? Children[i + 1] : nullptr;
    }
}

bool MDirectoryTreeDynamic::IsEmpty()
{
    if (Loaded)
        return Children.GetCount() == 0;
    if (EmptinessKnown)
        return Empty;
    if (Directory == 0)
        return true;
    // The answer is remembered, so repeated questions cost no disk access. Code that adds a
    // subfolder has to clear EmptinessKnown.
    EmptinessKnown = true;
    Empty = true;
    try
    {
        MStringT<60> const path = GetPath();
        MFile::Iterator folders(path, 1, 0, nullptr);
        MFileDescriptor entry;
        while (folders.GetNext(entry) != 0)
            if (MFile::IsHidden(path, entry.Name) == 0)
            {
                Empty = false;
                // One visible folder settles the answer, so a large folder isn't read to its end.
                break;
            }
    }
    catch (MException const&)
    {
        // A folder that can't be read counts as not empty, as nothing has shown that it is.
        Empty = false;
    }
    return Empty;
}

// The next GetChildren reads the disk again. Nodes fetched before are no longer part of the tree.
void MDirectoryTreeDynamic::OnItemClosed()
{
    Children.Clear();
    Loaded = false;
}

// With the root path "/home" and the nodes "u" and "docs" the result is "/home/u/docs". It is
// built anew on each call, so a changed name takes effect at once in the paths below it.
MStringT<60> MDirectoryTreeDynamic::GetPath() const
{
    if (Parent == nullptr)
        return RootPath;
    return MPathFormat<0>::AppendPath(Parent->GetPath(), Name);
}

MStringT<60> MDirectoryTreeDynamic::GetSubPath() const
{
    if (Parent == nullptr)
        return MStringT<60>();
    // Stops one level below the root, so the result has no leading part for the root: "u/docs" in
    // the same tree.
    if (Parent->Parent == nullptr)
        return Name;
    return MPathFormat<0>::AppendPath(Parent->GetSubPath(), Name);
}

MContent MDirectoryTreeDynamic::GetContent(MContent const& rootLabel, MListItemState::Set) const
{
    if (Parent == nullptr)
        return rootLabel;
    MContent content(Caption, MSet<char>(24));
    // A shared icon goes before the node's own bitmap, and a bitmap without size is left out, so
    // the row then has only its text.
    if (Icon != nullptr)
        content.Edit().Set(*Icon);
    else if (IconBitmap.Width > 0 && IconBitmap.Height > 0)
        content.Edit().Set(const_cast<MBitmap&>(IconBitmap));
    if (Font != -1)
        content.Edit().Font = static_cast<MStdFont::Enum>(Font);
    return content;
}
