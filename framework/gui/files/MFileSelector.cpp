/*
 * Joins a directory tree and a file list into one control for choosing a file. The tree holds the
 * current folder; a change of its selection runs ReloadFileList, which fills the list from that
 * folder through the borrowed filter. Outside callers move both through SetSubPath, which works
 * with paths relative to the tree's root; SetFilePath and SetFileSubPath convert to that form
 * first. Clicks, double clicks and the step buttons leave as the selector's own events. The
 * constructor builds both children in every mode, since the other methods use them without a null
 * test.
 */
#include "files/MFileSelector.h"

#include <algorithm>
#include <cstdint>

#include "common/MRand.h"
#include "content/MContent.h"
#include "controls/MButton.h"
#include "controls/MSplitter.h"
#include "drawer/MStyleEnums.h"
#include "files/MDirectoryTreeControl.h"
#include "files/MFile.h"
#include "files/MFileFilter.h"
#include "files/MFileListBox.h"
#include "files/MPathFormat.h"
#include "layouts/MLayoutOccupyBorder.h"
#include "layouts/MLayoutSide.h"
#include "runtime/MException.h"
#include "core/MStyleEnums.h"
#include "text/MStringCompare.h"
#include "text/MStringList.h"
#include "xml/MXmlItem.h"

namespace MFileSelectorDetail
{
// The step of a Previous or Next button, kept as a plain number under tag 0.
void SetStep(MControl& button, int step)
{
    // The pointer is only a carrier for the number and must never be dereferenced. Going through
    // intptr_t keeps the sign, so -1 comes back as -1 in GetStep.
    button.GetTagSet().Attach(0, reinterpret_cast<MTagObject*>(static_cast<std::intptr_t>(step)), false);
}

int GetStep(MControl const& button)
{
    return int(reinterpret_cast<std::intptr_t>(button.GetTagSet().Get(0)));
}

// An exact comparison with no normalising: "/a" and "/a/" count as different, so callers then take
// the longer way and reload.
bool SamePath(MStringT<60> const& a, MStringT<60> const& b)
{
    return a.GetLength() == b.GetLength() &&
           MStringCompare::CompareStrings(a, 0, b, 0, MStringCompare::MaximumCount) == 0;
}
} // namespace MFileSelectorDetail

MFileSelector::MFileSelector(MControl& parent, MStringT<60> const& id, MStringT<60> const& rootPath,
                             MFileFilter const* filter, std::uint16_t options)
    : MPanel(parent, id, 0), Filter(filter), Options(options)
{
    // The whole || expression is the condition of the ?:, so an empty root and "/" both give 1,
    // while "/home" gives 0.
    WholeFileSystem = rootPath.IsEmpty() || rootPath == MStringT<60>("/") ? 1 : 0;
    // A file dropped anywhere on the window reaches AcceptFiles.
    for (MControl* control = this; control != nullptr; control = control->Parent)
    {
        control->Set(WindowFlag::AcceptsFiles, true);
        if (control->IsTopLevel())
            break;
    }

    // The parent of the tree and the list: the splitter, or the selector itself in list-only mode.
    MControl* container = this;
    MSplitter* splitter = nullptr;
    if (!Has(Option::ListOnly))
    {
        splitter = new MSplitter(*this, MStringT<60>("splitter"), 0);
        splitter->SetCount({2, 1});
        splitter->Set(ControlFlag::UseParentHelp, true);
        SetClientLayout(splitter);
        container = splitter;
    }

    // Made in list-only mode too, where it is hidden further down, because GetFolder and the path
    // methods ask the tree for the folder.
    DirectoryTree = new MDirectoryTreeControl(*container, MStringT<60>("DirectoryTree"), rootPath, 0,
                                              Has(Option::TreeIcons) ? 1 : 0);
    if (Has(Option::Captions))
        DirectoryTree->SetCaption(MStringT<60>("Directory tree"), MCaptionType::Small);
    // One change of the tree's selection has three effects: the list is refilled, OnPathChange is
    // raised and the change is forwarded as one of the selector.
    DirectoryTree->OnSelectionChange.Add(this, &MFileSelector::OnTreeSelChange);
    DirectoryTree->OnSelectionChange.Add(this, &MFileSelector::OnTreePathChange);
    DirectoryTree->OnSelectionChange.Add(this, &MControl::OnChangeForward);
    DirectoryTree->Set(ControlFlag::UseParentHelp, true);
    DirectoryTree->MinVisibleRows = 4;
    if (Has(Option::TreeButtons))
        DirectoryTree->CreateButtons(nullptr, 0);

    char showIcons = Has(Option::FileIcons) ? 1 : 0;
    // Overrides FileIcons when the filter names exactly one extension. This is decided once, here;
    // SetFilter does not revisit it.
    if (Has(Option::NoIconsForOneExtension) && filter != nullptr && MFileListBox::CountExtensions(filter) == 1)
        showIcons = 0;
    // The 0 leaves sub-folders out of the list; moving between folders is the tree's job.
    FileList = new MFileListBox(*container, MStringT<60>("FileList"), 0, showIcons);
    if (Has(Option::Captions))
        FileList->SetCaption(MStringT<60>("Available files"), MCaptionType::Small);
    FileList->Set(ControlFlag::UseParentHelp, true);
    FileList->MinVisibleRows = 4;
    FileList->OnDblClick.Add(this, &MFileSelector::OnFileDblClickHandler);
    if (Has(Option::ListButtons))
        FileList->CreateButtons(nullptr, 0);
    FileList->OnClick.Add(this, &MFileSelector::OnListClick);
    FileList->OnSelectionChange.Add(this, &MControl::OnChangeForward);

    if (Has(Option::StepButtons))
    {
        auto* const top = new MLayoutSide(*FileList, MSide::Top);
        new MLayoutOccupyBorder(*FileList, 0, 5, 0, 0);
        struct ButtonSpec
        {
            char const* name;
            MStdIcon::Enum icon;
            int step;
            void (MFileSelector::*handler)(MOnNotifyParams&);
        } const specs[] = {{"Previous", MStdIcon::LeftTriangle, -1, &MFileSelector::OnNextFile},
                           {"Random", MStdIcon::Randomize, 0, &MFileSelector::OnRandomFile},
                           {"Next", MStdIcon::RightTriangle, 1, &MFileSelector::OnNextFile}};
        for (ButtonSpec const& spec : specs)
        {
            auto* const button =
                new MButton(*FileList, MStringT<60>(spec.name), MContent(spec.icon, MSet<unsigned char>()));
            // Previous and Next share OnNextFile and differ only by this tag. Random has step 0
            // and its own handler, so it needs none.
            if (spec.step != 0)
                MFileSelectorDetail::SetStep(*button, spec.step);
            button->OnClick.Add(this, spec.handler);
            top->Add(*button);
        }
    }

    if (splitter != nullptr)
    {
        splitter->SetCell({0, 0}, DirectoryTree);
        splitter->SetCell({1, 0}, FileList);
    }
    else
    {
        DirectoryTree->SetVisible(0);
        SetClientLayout(FileList);
    }

    // Has to come before the first ReloadFileList, which disables the list when the folder cannot
    // be reached.
    try
    {
        MFile::CreatePath(rootPath);
    }
    catch (MException const&)
    {
        // A root that cannot be made shows an empty, disabled list.
    }
    catch (...)
    {
        MStringT<60> place("MFileSelector::MFileSelector create root path ");
        place << rootPath;
        MStringT<60> text("SYSTEM EXCEPTION! ");
        text << place;
        MFATALEXCEPTION(text);
    }
    ReloadFileList(MStringT<60>());
}

MFileSelector::~MFileSelector() = default;

int MFileSelector::DetectResizability()
{
    return 3;
}

// Colorize is handed down here and not in the constructor, so a value set between construction and
// initialisation still reaches both children.
void MFileSelector::InitializeControl()
{
    MControl::InitializeControl();
    DirectoryTree->Colorize = Colorize;
    FileList->Colorize = Colorize;
}

void MFileSelector::GetHelpInfo(MXmlItem& page)
{
    MControl::GetHelpInfo(page);
    page.SetAttribute(MStringAndHashT<24>(MStringT<60>(HelpInfoControlName)), MVariant(MStringT<60>("File selector")));
    page.SetAttribute(
        MStringAndHashT<24>(MStringT<60>(HelpInfoControlAttribute)),
        MVariant(MStringT<60>(
            "File selector contains a directory tree that you use to move across the file system. In many cases the "
            "range is limited to a sub-tree to maintain better organisation. Next to the tree you can see the list of "
            "files present in the selected directory. There is a splitter between both of them that you can use to "
            "change the width of both of the lists.")));
}

bool MFileSelector::HasHelpInfo() const
{
    return true;
}

// Ask this for the current folder rather than FileList->Path, which changes only when the folder
// could be listed.
MStringT<60> MFileSelector::GetFolder() const
{
    return DirectoryTree->GetPath(DirectoryTree->GetSelectedItem());
}

// An empty or unlisted name leaves the selection as it is; nothing is deselected.
void MFileSelector::SelectByName(MStringT<60> const& name)
{
    if (name.IsEmpty())
        return;
    int const index = FileList->FindByName(name);
    if (index >= 0)
        FileList->SetSelectedOnly(index, 0);
}

// The one place that brings the list in line with the tree. Call it after each change of folder or
// filter; name is the file to select afterwards, empty for none.
void MFileSelector::ReloadFileList(MStringT<60> const& name)
{
    MStringT<60> const folder = GetFolder();
    if (MFile::IsPathAccessible(folder) != 0)
    {
        // Enabled again on each success, because an earlier unreachable folder may have left the
        // list disabled.
        FileList->SetEnabled(1);
        FileList->SetPath(folder, Filter);
        SelectByName(name);
    }
    else
    {
        FileList->SetEnabled(0);
        // The rows are removed directly, without SetPath, so the list keeps its former Path and
        // needs the explicit Invalidate below.
        FileList->Items->Clear(false, true);
        FileList->Invalidate();
    }
}

void MFileSelector::OnTreeSelChange(MOnNotifyParams&)
{
    ReloadFileList(MStringT<60>());
}

void MFileSelector::OnTreePathChange(MOnNotifyParams& params)
{
    OnPathChange.Execute(&MEventProcessor::Global, params);
}

void MFileSelector::OnListClick(MOnClickParams& params)
{
    OnFileClick.Execute(&MEventProcessor::Global, params);
}

// The common end of a double click and of the Previous, Next and Random buttons. The sender is the
// selector, not the child that was used.
void MFileSelector::RaiseFileChosen()
{
    OnFileDblClick.Execute(&MEventProcessor::Global, MOnNotifyParams(&MEventProcessor::Global, this));
}

void MFileSelector::OnFileDblClickHandler(MOnNotifyParams&)
{
    MFileListBoxItem const* const item = FileList->GetSelectedItem();
    if (item == nullptr)
        return;
    if (item->IsDirectory())
    {
        // Built from the sub-path, not the full path, because SetSubPath expects a path below the
        // root: "bass" and the entry "deep" give "bass/deep".
        MStringT<60> const sub =
            MPathFormat<0>::AppendPath(DirectoryTree->GetSubPath(DirectoryTree->GetSelectedItem()), item->Name);
        SetSubPath(sub, MStringT<60>());
        // Entering a folder is not a choice, so OnFileDblClick is not raised for it.
        return;
    }
    RaiseFileChosen();
}

void MFileSelector::OnNextFile(MOnNotifyParams& params)
{
    int const count = FileList->GetItemCount();
    if (count < 2 || params.Control == nullptr)
        return;
    int const step = MFileSelectorDetail::GetStep(*params.Control);
    // Keeps the result within 0 to count - 1. With 5 rows, Next on row 4 gives min(4, 5) = 4, and
    // Previous on row 0 gives max(-1, 0) = 0. From Current -1, Next selects row 0.
    int index = std::min(count - 1, FileList->Current + step);
    index = std::max(index, 0);
    // SetSelected does nothing for the current row.
    FileList->SetSelected(index, 0);
    // Both follow even when the index was held at an end, so listeners can be told of the same
    // file again.
    ExecuteOnChange();
    RaiseFileChosen();
}

void MFileSelector::OnRandomFile(MOnNotifyParams&)
{
    int const count = FileList->GetItemCount();
    if (count < 2)
        return;
    unsigned int const value = MRandT<MRandBase, unsigned int>::Global.Get();
    // The remainder is taken unsigned, so it is never negative: 17 with 5 rows gives row 2. The
    // current row may come up again.
    FileList->SetSelected(int(value % unsigned(count)), 1);
    ExecuteOnChange();
    RaiseFileChosen();
}

// Goes to a folder below the root and selects name in it. Both the constructor-built tree and the
// list must agree afterwards, hence the reload at the end.
void MFileSelector::SetSubPath(MStringT<60> const& sub, MStringT<60> const& name)
{
    MStringT<60> const current = DirectoryTree->GetSubPath(DirectoryTree->GetSelectedItem());
    // Same folder: only the selection changes and the disk is not read again, so files added
    // meanwhile do not appear through this call.
    if (MFileSelectorDetail::SamePath(current, sub))
    {
        SelectByName(name);
        return;
    }
    DirectoryTree->SetSelectedSubPath(sub, 0);
    // Called here explicitly because the reload from the tree's event passes an empty name and
    // would not select the file.
    ReloadFileList(name);
}

void MFileSelector::SetFilePath(MStringT<60> const& path)
{
    MStringT<60> folder = path;
    MStringT<60> name;
    // A path that is no directory, including one that does not exist, is split into folder and
    // name. A directory is opened with no file selected by name.
    if (MFile::IsDirectory(path) == 0)
    {
        folder = MPathFormat<0>::ExtractPath(path);
        name = MPathFormat<0>::ExtractFileName(path);
    }
    // With the root "/data" the path "/data/bass/deep.wav" becomes the sub-path "bass" and the
    // name "deep.wav".
    SetSubPath(MPathFormat<0>::GetRelativePath(folder, DirectoryTree->GetRootPath()), name);
}

void MFileSelector::SetFileSubPath(MStringT<60> const& path)
{
    MStringT<60> folder = MPathFormat<0>::ExtractPath(path);
    // A bare name lies in the root.
    bool hasSlash = false;
    // "bass/deep.wav" keeps the extracted folder; "deep.wav" has no slash, so the folder is set to
    // empty whatever ExtractPath returned for it.
    for (int i = 0; i < path.GetLength() && !hasSlash; ++i)
        hasSlash = path[i] == u'/';
    if (!hasSlash)
        folder = MStringT<60>();
    SetSubPath(folder, MPathFormat<0>::ExtractFileName(path));
}

void MFileSelector::SetRootPath(MStringT<60> const& path, char showPath)
{
    // An unchanged root returns early, which keeps the tree's selection and the list as they are.
    if (MFileSelectorDetail::SamePath(DirectoryTree->GetRootPath(), path))
        return;
    DirectoryTree->SetRootPath(path, 0, showPath);
    ReloadFileList(MStringT<60>());
}

void MFileSelector::SetFilter(MFileFilter const* filter)
{
    // Only the pointer is kept, so the filter must live as long as it is set here; null lists
    // every file.
    Filter = filter;
    // The selected name is fetched before the reload clears the rows. If the new filter drops that
    // file, the search finds nothing and no row is selected by name.
    ReloadFileList(FileList->GetSelectedFileName());
}

void MFileSelector::SetMinVisibleRows(int rows)
{
    DirectoryTree->MinVisibleRows = rows;
    FileList->MinVisibleRows = rows;
}

// Pass an empty list: the test after the loop counts what is in paths altogether, so earlier
// entries would suppress the fallback to the current file.
void MFileSelector::GetFilePathMultiSelect(MStringList& paths) const
{
    MStringT<60> const folder = GetFolder();
    int const count = FileList->GetItemCount();
    for (int i = 0; i < count; ++i)
        if ((*FileList->Items)[i]->Selected)
            paths.Add(MPathFormat<0>::AppendPath(folder, (*FileList->Items)[i]->Name));
    if (paths.GetCount() > 0)
        return;
    // Reached when no row is marked, as in a list with a single selection; the current file then
    // stands for the choice.
    MStringT<60> const name = FileList->GetSelectedFileName();
    if (!name.IsEmpty())
        paths.Add(MPathFormat<0>::AppendPath(folder, name));
}

bool MFileSelector::AcceptFiles(MStringList& files)
{
    // A disabled selector refuses the drop. Of several files only the first is used.
    if (files.GetCount() == 0 || !IsEnabled())
        return false;
    try
    {
        SetFilePath(files[0]);
        return true;
    }
    catch (MException const&)
    {
        return false;
    }
    catch (...)
    {
        MFATALEXCEPTION(MStringT<60>("SYSTEM EXCEPTION! MFileSelector::AcceptFiles"));
        return false;
    }
}

void MFileSelector::LoadState(MXmlItem& item)
{
    // The state is loaded in two passes because the rows depend on the folder. The list is left
    // out of the first, so that the tree gets its folder back before any row is restored.
    FileList->Set(WindowFlag::EnableSaveState, false);
    MControl::LoadState(item);
    FileList->Set(WindowFlag::EnableSaveState, true);
    // Fills the list from the restored folder, so that the second pass finds the rows its state
    // refers to.
    ReloadFileList(MStringT<60>());
    // Now the tree is left out, so that the second pass does not disturb its selection and with it
    // the rows just listed.
    DirectoryTree->Set(WindowFlag::EnableSaveState, false);
    MControl::LoadState(item);
    DirectoryTree->Set(WindowFlag::EnableSaveState, true);
}
