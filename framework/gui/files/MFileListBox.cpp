/*
 * Shows one folder as list rows and lets the user rename or delete the selected file. SetPath
 * reads the names through MFile, makes one item per name, gives each its row content, sorts them
 * and refreshes the list. Selection queries work on the base class's Current index together with
 * Path, so both must belong to the same listing. Rename and delete take the path first, ask, and
 * act in a callback that finds the row again by that path. The extension rule of CountExtensions
 * links the shown names, the rename and the refill: with exactly one extension it is hidden and
 * added again behind a typed name.
 */
#include "files/MFileListBox.h"

#include "controls/MButton.h"
#include "core/MControl.h"
#include "core/MControlType.h"
#include "dialogs/MDialogs.h"
#include "dialogs/MEditTextDialog.h"
#include "drawer/MStyleEnums.h"
#include "files/MFile.h"
#include "files/MFileBrowserButtons.h"
#include "files/MFileFilter.h"
#include "files/MPathFormat.h"
#include "layouts/MLayoutSide.h"
#include "lists/MListBoxTImpl.h"
#include "runtime/MException.h"
#include "stml/MSTML.h"
#include "text/MCharFilter.h"
#include "text/MStringCompare.h"
#include "text/MStringFormatter.h"
#include "text/MStringList.h"

// The header declares this instantiation extern, so the code of the list template for these items
// is generated here, from MListBoxTImpl.h. Without this line other users of the class would not
// link.
template class MListBoxT<MList<MFileListBoxItem, 0>>;

namespace MFileListBoxDetail
{
// Shared by the sort and by FindByName, so that a look-up treats names as equal just when the
// order does.
int CompareFileNames(MStringT<60> const& a, MStringT<60> const& b)
{
    return MStringCompare::CompareStringsAlphaNum(a, 0, b, 0, MStringCompare::MaximumCount);
}

// Files before folders, then the show names in natural order.
struct EntryOrder
{
    int Compare(MFileListBoxItem const& a, MFileListBoxItem const& b) const
    {
        // A positive result puts a behind b, so a folder compared with a file goes last whatever
        // the names are. Only two entries of the same kind get as far as the names, where "track2"
        // comes before "track10".
        if (a.IsDirectory() != b.IsDirectory())
            return a.IsDirectory() ? 1 : -1;
        return CompareFileNames(a.ShowName, b.ShowName);
    }
};

// The first extension of the first type that has any; empty for none.
MStringT<60> SingleExtension(MFileFilter const* filter)
{
    // Call it only after CountExtensions has returned 1; with several extensions it would return
    // the first one found. Types without extensions are passed over: with the first type empty and
    // the second holding "wav" the result is "wav".
    if (filter == nullptr)
        return MStringT<60>();
    for (int i = 0; i < filter->GetCount(); ++i)
        if (filter->GetType(i).GetExtensionCount() > 0)
            return filter->GetType(i).GetExtension(0);
    return MStringT<60>();
}

// The index of the entry of path (the list's folder and the entry's name),
// -1 when the list no longer shows it.
int EntryOf(MFileListBox const& list, MStringT<60> const& path)
{
    // The name alone is not enough: by the time a question is answered the list may show another
    // folder holding an entry of the same name. Joining the entry with the present Path and
    // comparing the whole path rules that out.
    int const index = list.FindByName(MPathFormat<0>::ExtractFileName(path));
    if (index < 0 || MPathFormat<0>::AppendPath(list.Path, (*list.Items)[index]->Name) != path)
        return -1;
    return index;
}
} // namespace MFileListBoxDetail

MContent MFileListBoxItem::GetContent(MControl& parent, MListItemState::Set state) const
{
    (void)parent;
    (void)state;
    MContent content(ShowName, MSet<char>(24));
    MContentData& data = content.Edit();
    // Icon wins over Bitmap, and a Bitmap with zero width or height counts as no image. A file
    // with neither shows its name alone.
    MBitmap* image = Icon;
    if (image == nullptr && Bitmap.Width != 0 && Bitmap.Height != 0)
        image = const_cast<MBitmap*>(&Bitmap);
    if (image != nullptr)
    {
        data.Set(*image);
        data.Alignment = MAlignment::Left;
    }
    else if (IsDirectory())
        data.Set(MStdIcon::Directory);
    data.TextFlags = MSet<char>(24);
    return content;
}

// Content is a stored result, not computed at painting. Call this after each change of ShowName,
// Flags, Icon or Bitmap, or the row goes on showing the old state.
void MFileListBoxItem::UpdateContent(MControl& parent)
{
    Content = GetContent(parent, GetState());
}

int MFileListBoxItem::GetItemHeight(MDrawer& drawer, int width) const
{
    // Without a usable width there is nothing to wrap the text to, so the minimal height is taken.
    return width <= 0 ? Content.GetMinimalHeight(drawer) : Content.GetHeight(drawer, width);
}

MFileListBox::MFileListBox(MControl& parent, MStringT<60> const& id, char showFolders, char showIcons)
    : MListBoxT<MList<MFileListBoxItem, 0>>(parent, id), ShowFolders(showFolders), ShowIcons(showIcons)
{
    Items = new MList<MFileListBoxItem, 0>();
    // Goes with the allocation above: the destructor of this class frees nothing itself.
    SetOption(Option::OwnsItems, true);
    SetOption(Option::ComputeColumnCount, true);
    // Icons need a row of 18 units.
    if (showIcons != 0 && ItemHeightSetting <= 17)
        ItemHeightSetting = 18;
}

MFileListBox::~MFileListBox() = default;

// Sums over all types, so two types with one extension each give 2 and the extensions stay
// visible. No filter and a filter without extensions both give 0, which hides nothing either.
int MFileListBox::CountExtensions(MFileFilter const* filter)
{
    if (filter == nullptr)
        return 0;
    int count = 0;
    for (int i = 0; i < filter->GetCount(); ++i)
        count += filter->GetType(i).GetExtensionCount();
    return count;
}

// With a filter for "wav" alone, "Kick.wav" becomes "Kick"; a folder named "Set.v2" keeps its full
// name. SetPath applies the same rule in its own loop, so change both together.
MStringT<60> MFileListBox::GenerateShowName(MFileListBoxItem const& item) const
{
    if (!item.IsDirectory() && CountExtensions(Filter) == 1)
        return MPathFormat<0>::ExtractFileNameNoExt(item.Name);
    return item.Name;
}

// Rows move, so an index taken before the call may mean another entry afterwards; look it up
// again, as the rename does.
void MFileListBox::SortItems()
{
    Items->MergeSort(MFileListBoxDetail::EntryOrder());
}

void MFileListBox::SetPath(MStringT<60> const& path, MFileFilter const* filter)
{
    // Path and Filter are replaced together with the rows, because GetSelectedFilePath joins Path
    // with a row's name and GenerateShowName reads Filter. The filter is kept as a pointer only.
    Path = path;
    Filter = filter;
    Items->Clear(false, true);
    if (ShowFolders != 0)
    {
        MStringList folders;
        // Folders are listed without the filter, which is meant for file names.
        MFile::GetFileList(1, 0, path, path, 0, folders, nullptr);
        for (int i = 0; i < folders.GetCount(); ++i)
        {
            MStringT<60> const& name = folders[i];
            // Leaves out folders whose name starts with a dot. The length is tested first so that
            // name[0] is read only when there is a character.
            if (name.GetLength() > 0 && name[0] == u'.')
                continue;
            auto* const item = new MFileListBoxItem();
            item->Name = name;
            item->ShowName = name;
            item->Flags = MFileListBoxItem::Flag::Directory;
            // Folders get their icon whatever ShowIcons says; that setting governs the files
            // below.
            item->Icon = MFile::GetFileIcon(MPathFormat<0>::AppendPath(path, name), item->Bitmap);
            // Must come after the show name, the flags and the icon are set, since GetContent
            // reads all three.
            item->UpdateContent(*this);
            Items->Add(item);
        }
    }
    MStringList files;
    MFile::GetFileList(0, 1, path, path, 0, files, filter);
    // Worked out once, as the filter does not change during the loop.
    bool const hideExtension = CountExtensions(filter) == 1;
    for (int i = 0; i < files.GetCount(); ++i)
    {
        auto* const item = new MFileListBoxItem();
        item->Name = files[i];
        item->ShowName = hideExtension ? MPathFormat<0>::ExtractFileNameNoExt(files[i]) : files[i];
        if (ShowIcons != 0)
            item->Icon = MFile::GetFileIcon(MPathFormat<0>::AppendPath(path, files[i]), item->Bitmap);
        item->UpdateContent(*this);
        Items->Add(item);
    }
    // Folders were added first but belong after the files, so the sort is needed even if both
    // lists arrive in order.
    SortItems();
    Actualise();
}

MFileListBoxItem* MFileListBox::GetSelectedItem() const
{
    // Current can outlive the rows it was set for: after a change to a folder with 3 entries an
    // index of 7 gives null here instead of a read past the end.
    if (Items == nullptr || Items->GetCount() == 0 || Current < 0 || Current >= Items->GetCount())
        return nullptr;
    return (*Items)[Current];
}

MStringT<60> MFileListBox::GetSelectedFileName() const
{
    MFileListBoxItem const* const item = GetSelectedItem();
    return item != nullptr && !item->IsDirectory() ? item->Name : MStringT<60>();
}

MStringT<60> MFileListBox::GetSelectedFilePath() const
{
    MStringT<60> const name = GetSelectedFileName();
    // Without a selected file the result is empty, not Path joined with an empty name.
    return name.IsEmpty() ? MStringT<60>() : MPathFormat<0>::AppendPath(Path, name);
}

// Compares Name, not ShowName, so the caller passes the extension even when the list hides it. A
// linear search; the first match wins.
int MFileListBox::FindByName(MStringT<60> const& name) const
{
    int const count = GetItemCount();
    for (int i = 0; i < count; ++i)
        if (MFileListBoxDetail::CompareFileNames((*Items)[i]->Name, name) == 0)
            return i;
    return -1;
}

// The name is escaped because the question is markup: a file called "<b>.wav" would otherwise be
// read as a tag.
MStringT<60> MFileListBox::DeleteFileQuestion(MStringT<60> const& name)
{
    return MStringFormatter(
               MStringT<60>("Are you sure you want to delete the file?<p><p singleline=1><cred>{0}</cred>"))
        .arg(MSTML::Escape(name))
        .GetString();
}

MStringT<60> MFileListBox::DeleteDirectoryQuestion(MStringT<60> const& name)
{
    return MStringFormatter(
               MStringT<60>("Are you sure you want to delete directory<p><p singleline=1><cred>{0}</cred><p><p>and "
                            "all subdirectories?"))
        .arg(MSTML::Escape(name))
        .GetString();
}

// The name is later joined to a folder, so "a/b" would move the entry elsewhere and "." or ".."
// would mean a folder itself. Names that merely begin with a dot, such as ".notes", pass.
bool MFileListBox::IsAcceptableName(MStringT<60> const& name)
{
    if (name.GetLength() == 0 || name == MStringT<60>(".") || name == MStringT<60>(".."))
        return false;
    for (int i = 0; i < name.GetLength(); ++i)
        if (name[i] == u'/')
            return false;
    return true;
}

void MFileListBox::OnFileDelete()
{
    // Copied before the question and captured by value, so the answer applies to the file that was
    // asked about, whatever is selected by then.
    MStringT<60> const path = GetSelectedFilePath();
    MFileListBoxItem const* const selected = GetSelectedItem();
    MStringT<60> const name = selected != nullptr ? selected->ShowName : MStringT<60>();
    MStringT<60> const question =
        MFile::IsDirectory(path) != 0 ? DeleteDirectoryQuestion(name) : DeleteFileQuestion(name);
    auto* const document = new MSTML();
    MContent message(document);
    document->Load(question);
    // Answered when the question closes (inside a host after this returns):
    // the entry is looked up again, the list may show another folder by then.
    MAskYesNo(*this, message, 0, MStringT<60>(),
              [this, path](bool yes)
              {
                  if (!yes)
                      return;
                  try
                  {
                      // The file goes first and the row only after that succeeded; on an exception
                      // the row stays. If the list shows another folder by now, the file is still
                      // deleted and no row is touched.
                      MFile::DeleteFile(path);
                      if (int const index = MFileListBoxDetail::EntryOf(*this, path); index >= 0)
                          Items->Delete(index, false, true);
                  }
                  catch (MException const& failure)
                  {
                      MShowError(this, failure.GetMessage(), MStringT<60>());
                  }
                  Actualise();
                  Invalidate();
              });
}

void MFileListBox::OnFileDelete(MOnNotifyParams&)
{
    OnFileDelete();
}

void MFileListBox::OnFileRename(MOnNotifyParams&)
{
    MStringT<60> const path = GetSelectedFilePath();
    MFileListBoxItem const* const selected = GetSelectedItem();
    MStringT<60> const showName = selected != nullptr ? selected->ShowName : MStringT<60>();
    char const* const prompt = MFile::IsDirectory(path) != 0 ? "Rename directory \"{0}\" to" : "Rename file \"{0}\" to";
    MStringT<60> const caption = MStringFormatter(MStringT<60>(prompt)).arg(showName).GetString();
    // The filter of the moment: the list's own may be replaced before the
    // name comes.
    MStringT<60> const extension =
        CountExtensions(Filter) == 1 ? MFileListBoxDetail::SingleExtension(Filter) : MStringT<60>();
    MAskText(*this, caption, showName, MEditTextDialog::SingleLine,
             [this, path, extension](MStringT<60> text)
             {
                 // Trimming comes before the check, so a text of blanks alone is rejected as
                 // empty.
                 text.CutOffFromBeginningT(MStringT<60>::CutOffClassificators::Whitespace());
                 text.CutOffFromEndT(MStringT<60>::CutOffClassificators::Whitespace());
                 // A typed name stays inside the folder: no path, no empty name.
                 if (!IsAcceptableName(text))
                 {
                     MShowError(this, MStringT<60>("Invalid file name."), MStringT<60>());
                     return;
                 }
                 // The hidden extension comes back here: "Snare" becomes "Snare.wav" under a
                 // filter for "wav" alone. With no hidden extension the typed text is the complete
                 // new name.
                 if (!extension.IsEmpty())
                     text << MStringT<60>(".") << extension;
                 try
                 {
                     // The target folder is taken from the captured path, not from Path, which may
                     // have changed while the question was open.
                     MFile::Rename(path, MPathFormat<0>::AppendPath(MPathFormat<0>::ExtractPath(path), text));
                 }
                 catch (MException const& failure)
                 {
                     MShowError(this, failure.GetMessage(), MStringT<60>());
                     return;
                 }
                 // Searched by the old path, because the item still carries its old name at this
                 // point.
                 int const index = MFileListBoxDetail::EntryOf(*this, path);
                 if (index >= 0)
                 {
                     MFileListBoxItem& item = *(*Items)[index];
                     // The order matters: GenerateShowName reads Name, UpdateContent reads
                     // ShowName, and the sort compares show names.
                     item.Name = text;
                     item.ShowName = GenerateShowName(item);
                     item.UpdateContent(*this);
                     SortItems();
                     // The sort may have moved the row, so index is stale and the new name is
                     // looked up to keep the renamed file selected.
                     SetSelectedOnly(FindByName(text), 0);
                 }
                 Actualise();
                 Invalidate();
             });
}

bool MFileListBox::OnDeleteKey()
{
    OnFileDelete();
    return true;
}

// The two click handlers exist to give the table in CreateButtons member functions of one
// signature; they pass straight on to the file operations.
void MFileListBox::OnRenameClick(MOnClickParams& params)
{
    OnFileRename(params);
}

void MFileListBox::OnDeleteClick(MOnClickParams& params)
{
    OnFileDelete(params);
}

void MFileListBox::CreateButtons(MLayout* layout, char flat)
{
    if (layout == nullptr)
        layout = new MLayoutBottom(*this);
    struct ButtonSpec
    {
        char const* name;
        char const* caption;
        void (MFileListBox::*handler)(MOnClickParams&);
    } const specs[] = {{"rename", "Rename", &MFileListBox::OnRenameClick},
                       {"delete", "Delete", &MFileListBox::OnDeleteClick}};
    // A further button needs only a row in the table above; its handler is called on this list.
    for (ButtonSpec const& spec : specs)
        MAddFileBrowserButton(*this, *layout, MStringT<60>(spec.name),
                              MContent(MStringT<60>(spec.caption), MSet<char>(24)), flat)
            ->OnClick.Add(this, spec.handler);
}
