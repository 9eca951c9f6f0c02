/*
 * Runs a modal window that picks a file to load or a name to save under. Init builds the controls
 * and connects them: folder changes in the selector flow to the path row through FillPathField,
 * and typed paths flow back through SetSubPath. The Ok button and a double click on a file both
 * reach EndModal, which may hold the window open to ask about overwriting. A caller reads
 * GetFilePath once the window has ended with Ok. The static functions at the end wrap that
 * sequence for audio files and for the file panel service, either blocking or with a callback.
 */
#include "files/MFileDialog.h"
#include "controls/MControlBuilding.h"

#include "buffers/MAudioBuffer.h"
#include "content/MContent.h"
#include "controls/MButton.h"
#include "controls/MContainer.h"
#include "controls/MStatic.h"
#include "core/MModalRun.h"
#include "core/MWindowsModule.h"
#include "dialogs/MDialogs.h"
#include "drawer/MStyleEnums.h"
#include "files/MDirectoryTreeControl.h"
#include "files/MFile.h"
#include "files/MFileFilter.h"
#include "files/MFileListBox.h"
#include "files/MFileSelector.h"
#include "files/MPathFormat.h"
#include "layouts/MLayoutSide.h"
#include "menus/MMenuItem.h"
#include "menus/MMenu.h"
#include "runtime/MException.h"
#include "stml/MSTML.h"
#include "text/MEdit.h"
#include "text/MStringCompare.h"
#include "text/MStringFormatter.h"
#include "xml/MXmlItem.h"

namespace MFileDialogDetail
{
// The dialog is attached to the module's root control, so it does not hang on the small control
// that opened it. Without a module or a root, control itself serves.
MControl& RootOf(MControl& control)
{
    MWindowsModule* const module = control.Module;
    return module != nullptr && module->RootControl != nullptr ? *module->RootControl : control;
}

// The prefix sets these windows apart by name: "LoadAudio" becomes "File_LoadAudio".
MStringT<60> WindowName(MStringT<60> const& name)
{
    MStringT<60> id("File_");
    id << name;
    return id;
}

MStringAndHashT<24> Key(char const* name)
{
    return MStringAndHashT<24>(MStringT<60>(name));
}

// Asks for the dot as well as the letters. For "mix.wav" and "wav", n is 3 and start is 7 - 3 - 1
// = 3, where the dot stands, and the tail "wav" is compared. A bare "wav" gives start -1 and
// answers false, and so does an empty extension, which callers use to mean that there is nothing
// to strip.
bool EndsWithExtension(MStringT<60> const& name, MStringT<60> const& extension)
{
    int const n = extension.GetLength();
    int const start = name.GetLength() - n - 1;
    if (n == 0 || start < 0 || name[start] != u'.')
        return false;
    MStringT<60> const tail = name.GetSubString(start + 1, n);
    return MStringCompare::CompareStrings(tail, 0, extension, 0, MStringCompare::MaximumCount) == 0;
}

MContent Text(MStringT<60> const& text)
{
    return MContent(text, MSet<char>(24));
}

// Static because the dialog keeps a pointer to the filter it is given, so a temporary would not
// live long enough.
MFileFilter const& NoFilter()
{
    static MFileFilter const empty;
    return empty;
}

// The type's extensions joined by ";".
MStringT<60> JoinedExtensions(MFileType const& type)
{
    // Two extensions "wav" and "aif" give "wav;aif", the form that MFileFilter::Add is given in
    // CopyOf and SetupFilter; a type without extensions gives an empty string.
    MStringT<60> extensions;
    for (int i = 0; i < type.GetExtensionCount(); ++i)
    {
        if (i > 0)
            extensions << MStringT<60>(";");
        extensions << type.GetExtension(i);
    }
    return extensions;
}

// A copy of filter (none for null) that a window run past the caller's
// return may borrow.
std::shared_ptr<MFileFilter> CopyOf(MFileFilter const* filter)
{
    // Rebuilds each type from its name and joined extensions, so the copy shares nothing with the
    // caller's filter through this function. The result is never null, only empty.
    auto copy = std::make_shared<MFileFilter>();
    if (filter != nullptr)
        for (int i = 0; i < filter->GetCount(); ++i)
            copy->Add(filter->GetType(i).GetName(), JoinedExtensions(filter->GetType(i)));
    return copy;
}

// Loads path into buffer, named by it; false with the failure shown.
bool LoadAudio(MControl& control, MStringT<60> const& path, MAudioBuffer& buffer)
{
    try
    {
        buffer.Load(path);
    }
    catch (MException const&)
    {
        MStringT<60> const text = MStringFormatter(MStringT<60>("Error loading file \"{0}\".")).arg(path).GetString();
        MShowError(&control, text, MStringT<60>("Error"));
        return false;
    }
    // Reached only after a load that did not throw, so a failed file does not lend the buffer its
    // name.
    buffer.name = path;
    return true;
}

// Shared by the blocking and the callback way of asking for audio, so both get the same defaults
// for an empty name or caption.
std::unique_ptr<MFileDialog> AudioWindow(MControl& control, MStringT<60> const& caption, MStringT<60> const& name,
                                         MStringT<60> const& rootPath)
{
    return std::make_unique<MFileDialog>(control, name.IsEmpty() ? MStringT<60>("LoadAudio") : name, 0,
                                         caption.IsEmpty() ? MStringT<60>("Load audio file") : caption,
                                         MFileFilter::Audio, rootPath, MFileSelector::DefaultOptions);
}
// The built-in window, for ShowSystemFileDialog.
struct BuiltInPanel final : MFilePanel
{
    void Run(MControl& control, char save, MStringT<60> const& title, MFileFilter* filter,
             MFileDialog::Chosen chosen) override
    {
        MFileDialog::RunBuiltIn(control, save, title, filter, std::move(chosen));
    }
};

// Exists for its initialiser: the built-in window is installed during static initialisation, and
// ShowSystemFileDialog later finds whatever panel is installed through MFilePanel::Installed.
[[maybe_unused]] MFilePanel* const InstalledPanel = MFilePanel::Installed.Install(&MFileDialog::BuiltInPanel());
} // namespace MFileDialogDetail

// The filter is borrowed, not copied: Init stores its address, so it must live at least as long as
// the window.
MFileDialog::MFileDialog(MControl& owner, MStringT<60> const& name, char save, MStringT<60> const& caption,
                         MFileFilter const& filter, MStringT<60> const& rootPath, std::uint16_t options)
    : MWindow(MFileDialogDetail::RootOf(owner), MFileDialogDetail::WindowName(name))
{
    // An owner that is itself a root passes no parent window to MakeWindow; any other owner passes
    // the window it belongs to.
    MControl* const window = owner.Has(ControlFlag::Root) ? nullptr : owner.Window;
    MakeWindow(window, caption, 1, {0, 0}, {1, 1}, 0);
    Init(save, rootPath, &filter, options);
}

MFileDialog::~MFileDialog()
{
    // The menu was built with this dialog as its owner and calls back into it, so it goes first,
    // while the dialog's members still exist.
    FilterMenu.reset();
}

void MFileDialog::Init(char save, MStringT<60> const& rootPath, MFileFilter const* filter, std::uint16_t options)
{
    using MFileDialogDetail::Text;
    // AskOverwrite is set for loading too, but EndModal heeds it only together with Save.
    Flags = std::uint8_t((save != 0 ? Flag::Save : 0) | Flag::AskOverwrite);
    MinimalClientSize.x = 600;
    FilterIndex = 0;
    // A filter without types is stored as null. The rest of the class can then take a non-null
    // Filter to have at least one type, which makes FilterIndex 0 a valid start.
    Filter = filter != nullptr && filter->GetCount() > 0 ? filter : nullptr;
    Set(WindowFlag::SaveSubControlState, false);
    Help = MStringT<60>(
        "<name>File selection window</name> serves to select a file to save or load data. You can see a file "
        "selector in the middle of the window. The file selector contains a directory tree that you use to move "
        "across the file system. In many cases the range is limited to a sub-tree to maintain better organisation. "
        "Next to the tree you can see the list of files present in the selected directory. There is a splitter "
        "between both of them that you can use to change the width of both of the lists.");

    // The path row.
    auto* const top = new MLayoutTop(*this);
    // Made even when HidePathRow is set, because FillPathField, SetSubPath and LoadState use
    // PathEdit without a null check. The option only hides it and leaves out the locate button.
    PathEdit = new MEdit(*this, MStringT<60>("path"), MStringT<60>(), 1);
    MControlBuilding::CreateLabelForControl<MLabel>(*this, Text(MStringT<60>("Path")), *PathEdit);
    PathEdit->LayoutBorder.y = 4;
    PathEdit->Help = MStringT<60>(
        "<name>Path</name> contains the current path. Write a different one and press Enter to jump into it.");
    PathEdit->OnEnter.Add(this, &MFileDialog::OnPathEnter);
    if ((options & HidePathRow) != 0)
        PathEdit->SetVisible(0);
    else
    {
        auto* const locate = new MButton(*this, MStringT<60>(), MContent(MStdIcon::Search, MSet<unsigned char>()));
        locate->LayoutRatio.x = 0;
        locate->MinimalClientSize.x = 50;
        locate->Help = MStringT<60>(
            "<name><img icon=search> Locate</name> button shows the selected folder in system explorer/finder.");
        locate->OnClick.Add(this, &MFileDialog::OnLocateClick);
        top->Add(*locate);
    }

    // The selector.
    Selector = new MFileSelector(*this, MStringT<60>("fileselector"), rootPath, Filter, options);
    Selector->SetMinVisibleRows(16);
    SetClientLayout(Selector);
    Selector->OnPathChange.Add(this, &MFileDialog::OnPathChange);
    Selector->OnFileClick.Add(this, &MFileDialog::OnFileClick);
    Selector->OnFileDblClick.Add(this, &MFileDialog::OnFileDblClick);

    MStatic* fileNameLabel = nullptr;
    // FileNameEdit and its label exist only in a save window. Code that touches the edit must
    // therefore ask IsSave first, or test the pointer as the layout below does.
    if (IsSave())
    {
        fileNameLabel = new MStatic(*this, MStringT<60>("filenamelabel"), Text(MStringT<60>("Filename")), 0);
        fileNameLabel->LayoutRatio.x = 0;
        FileNameEdit = new MEdit(*this, MStringT<60>("filename"), MStringT<60>(), 1);
        FileNameEdit->LayoutBorder = {4, 4};
        FileNameEdit->Help =
            MStringT<60>("<name>Filename</name> contains the current filename into which to save data. It is modified "
                         "automatically when you select an existing file or you can modify it manually.");
        FileNameEdit->SetFocus();
    }

    // With one type there is nothing to choose: the selector already received Filter in its
    // constructor and just needs its file list loaded. With two or more, SetupFilter narrows the
    // selector to the type at FilterIndex. Either path needs the selector built above.
    if (Filter != nullptr && Filter->GetCount() > 1)
    {
        FilterButton = new MButton(*this, MStringT<60>("filter"), Text(MStringT<60>("Filter")));
        FilterButton->Help =
            MStringT<60>("<name>Filter</name> button changes the current filter, which modifies the set of files "
                         "shown in the file list based on their extension.");
        FilterButton->OnClick.Add(this, &MFileDialog::OnFilterClick);
        SetupFilter();
    }
    else
        Selector->ReloadFileList(MStringT<60>());

    CustomArea = new MContainer(*this, MStringT<60>("custom"));

    Ok = new MButton(*this, MStringT<60>("ok"), Text(MStringT<60>("Ok")));
    Ok->SetDefault();
    Ok->MinimalClientSize.y = 24;
    Ok->OnClick.Add(this, &MFileDialog::OnOkClick);
    Cancel = new MButton(*this, MStringT<60>("cancel"), Text(MStringT<60>("Cancel")));
    Cancel->MinimalClientSize.y = 24;
    // Cancel has no handler here and carries its result as a modal value, while Ok goes through
    // OnOkClick so that the choice can be checked before the window ends.
    Cancel->ModalValue = MModalValue::Cancel;

    auto* const buttons = new MLayoutBottom(*this);
    buttons->Add(*Ok);
    buttons->Add(*Cancel);
    (new MLayoutBottom(*this))->Add(*CustomArea);
    if (FilterButton != nullptr)
        (new MLayoutBottom(*this))->Add(*FilterButton);
    // The label was created together with the edit, so this one test covers both pointers.
    if (FileNameEdit != nullptr)
    {
        auto* const row = new MLayoutBottom(*this);
        row->Add(*fileNameLabel);
        row->Add(*FileNameEdit);
    }
    else
        Selector->SetFocus();
}

// Text for the filter button and its menu. A type named "Audio" with the extensions wav and aif
// reads "Audio (wav;aif)"; one without extensions shows its name alone, with no empty brackets. An
// index outside the filter gives an empty string.
MStringT<60> MFileDialog::GetFilterString(int index) const
{
    if (Filter == nullptr || index < 0 || index >= Filter->GetCount())
        return MStringT<60>();
    MFileType const& type = Filter->GetType(index);
    if (type.GetExtensionCount() == 0)
        return MStringFormatter(MStringT<60>("{0}")).arg(type.GetName()).GetString();
    return MStringFormatter(MStringT<60>("{0} ({1})"))
        .arg(type.GetName())
        .arg(MFileDialogDetail::JoinedExtensions(type))
        .GetString();
}

// Gives the selector a filter holding just the chosen type, not the whole list. CurrentFilter owns
// that small filter while the selector uses it through a plain pointer. FilterIndex must be in
// range on entry; OnFilterMenu and LoadState check a new index before they store it.
void MFileDialog::SetupFilter()
{
    if (Filter == nullptr)
    {
        Selector->SetFilter(nullptr);
        if (FilterButton != nullptr)
            FilterButton->SetVisible(0);
        return;
    }
    MFileType const& type = Filter->GetType(FilterIndex);
    // The selector lets go of the old filter before it is freed.
    auto next = std::make_unique<MFileFilter>();
    next->Add(type.GetName(), MFileDialogDetail::JoinedExtensions(type));
    Selector->SetFilter(next.get());
    CurrentFilter = std::move(next);
    if (FilterButton != nullptr)
    {
        FilterButton->SetVisible(1);
        FilterButton->SetContent(MFileDialogDetail::Text(GetFilterString(FilterIndex)));
    }
}

void MFileDialog::OnFilterClick(MOnClickParams&)
{
    if (Filter == nullptr || Filter->GetCount() <= 1)
        return;
    // The menu stays a member after it closes, because OnFilterMenu reads its Result. The previous
    // one is therefore freed here, when the next is wanted.
    FilterMenu.reset();
    FilterMenu = std::make_unique<MMenu>(*this, MStringT<60>("FilterMenu"));
    // Each item carries its position in Filter, and OnFilterMenu takes the menu's result as that
    // same index.
    for (int i = 0; i < Filter->GetCount(); ++i)
        FilterMenu->AddItem(new MMenuItem(GetFilterString(i), MStdIcon::Enum(0), i, 0));
    FilterMenu->OnClose.Add(this, &MFileDialog::OnFilterMenu);
    FilterMenu->ShowModal();
}

void MFileDialog::OnFilterMenu(MOnNotifyParams&)
{
    if (FilterMenu == nullptr || Filter == nullptr)
        return;
    // Checked at full width before it is narrowed to int. A result that names no type, such as a
    // negative one, leaves the current filter in place.
    long long const chosen = FilterMenu->Result;
    if (chosen < 0 || chosen >= Filter->GetCount())
        return;
    FilterIndex = int(chosen);
    SetupFilter();
}

// Answers only when the current type has exactly one extension. With several there is no telling
// which one a typed name should get, so the empty answer turns off both the stripping and the
// appending of extensions.
MStringT<60> MFileDialog::SingleExtension() const
{
    if (Filter == nullptr)
        return MStringT<60>();
    MFileType const& type = Filter->GetType(FilterIndex);
    return type.GetExtensionCount() == 1 ? type.GetExtension(0) : MStringT<60>();
}

// The counterpart of GetFileName: with the single extension "wav", "mix.wav" is shown as "mix" and
// gets its ending back when read. With "wav;aif" the name stays "mix.wav", since nothing would be
// appended later.
MStringT<60> MFileDialog::WithoutSingleExtension(MStringT<60> name) const
{
    MStringT<60> const extension = SingleExtension();
    if (MFileDialogDetail::EndsWithExtension(name, extension))
        name = MPathFormat<0>::ExtractFileNameNoExt(name);
    return name;
}

void MFileDialog::FillFileName()
{
    // A load window has no FileNameEdit; its name comes straight from the list's selection.
    if (!IsSave())
        return;
    MStringT<60> const name = WithoutSingleExtension(Selector->FileList->GetSelectedFileName());
    FileNameEdit->SetText(name);
    FileNameEdit->SetSelection(0, MEdit::Unlimited);
}

// The list is searched for the full name, before the extension is stripped for the edit. A
// non-zero keep clears the selector's EnableSaveState, and LoadState then skips both the
// selector's stored state and the stored file name, so the preset stays.
void MFileDialog::SetFileName(MStringT<60> name, char keep)
{
    int const index = Selector->FileList->FindByName(name);
    if (index >= 0)
        Selector->FileList->SetSelectedOnly(index, 0);
    Selector->Set(WindowFlag::EnableSaveState, keep == 0);
    if (IsSave())
    {
        FileNameEdit->SetText(WithoutSingleExtension(name));
        FileNameEdit->SetSelection(0, MEdit::Unlimited);
    }
}

// Loading answers with the list's selection, saving with the typed text. With the single extension
// "wav", "mix" becomes "mix.wav" and "mix.wav" stays as it is; with several extensions, or none,
// the text is returned untouched.
MStringT<60> MFileDialog::GetFileName() const
{
    if (!IsSave())
        return Selector->FileList->GetSelectedFileName();
    MStringT<60> name = FileNameEdit->GetText();
    MStringT<60> const extension = SingleExtension();
    // A typed name that carries the extension already keeps it once.
    if (!extension.IsEmpty() && !MFileDialogDetail::EndsWithExtension(name, extension))
        name << MStringT<60>(".") << extension;
    return name;
}

MStringT<60> MFileDialog::GetFolder() const
{
    return Selector->GetFolder();
}

MStringT<60> MFileDialog::GetFilePath() const
{
    return MPathFormat<0>::AppendPath(GetFolder(), GetFileName());
}

// The row shows the folder relative to the tree's root, the same form that SetSubPath takes, so
// the shown text can be entered again.
void MFileDialog::FillPathField()
{
    PathEdit->SetText(Selector->DirectoryTree->GetSubPath(Selector->DirectoryTree->GetSelectedItem()));
}

void MFileDialog::SetSubPath(MStringT<60> const& path, char keep)
{
    MStringT<60> const full = MPathFormat<0>::AppendPath(Selector->DirectoryTree->GetRootPath(), path);
    // An inaccessible folder changes nothing: the selector stays where it is and the path row
    // keeps the text that was typed.
    if (MFile::IsPathAccessible(full) == 0)
        return;
    Selector->SetSubPath(path, MStringT<60>());
    FillPathField();
    // The flag on PathEdit stands for the folder, as the selector's flag stands for the file name
    // in SetFileName. A non-zero keep clears it, and LoadState then leaves the folder alone.
    PathEdit->Set(WindowFlag::EnableSaveState, keep == 0);
}

void MFileDialog::OnPathEnter(MOnNotifyParams&)
{
    MStringT<60> text = PathEdit->GetText();
    // Backslashes become slashes first, so the trimming below has one separator to look for:
    // "Drums\Kicks\" turns into "Drums/Kicks/" and then "Drums/Kicks". A lone "/" is kept, because
    // it still has to be recognised as an absolute path.
    for (int i = 0; i < text.GetLength(); ++i)
        if (text[i] == u'\\')
            text.ReplaceT(i, 1, MStringT<60>("/"));
    while (text.GetLength() > 1 && text[text.GetLength() - 1] == u'/')
        text.ReplaceT(text.GetLength() - 1, 1, MStringT<60>());
    // A typed absolute or home path is taken relative to the root; a
    // relative one is already below it.
    if (text.GetLength() > 0 && (text[0] == u'~' || text[0] == u'/'))
        text = MPathFormat<0>::GetRelativePath(MPathFormat<0>::GetCorrectPath(text),
                                               Selector->DirectoryTree->GetRootPath());
    SetSubPath(text, 0);
}

void MFileDialog::OnPathChange(MOnNotifyParams&)
{
    FillPathField();
}

void MFileDialog::OnFileClick(MOnNotifyParams&)
{
    // A click on a folder leaves the typed name alone, so a user can look through folders without
    // losing it.
    MFileListBoxItem const* const item = Selector->FileList->GetSelectedItem();
    if (item != nullptr && !item->IsDirectory())
        FillFileName();
}

void MFileDialog::OnFileDblClick(MOnNotifyParams&)
{
    MFileListBoxItem const* const item = Selector->FileList->GetSelectedItem();
    if (item != nullptr && item->IsDirectory())
    {
        // The row's name is appended to the selected folder's path below the root: "Drums" and
        // "Kicks" lead to "Drums/Kicks".
        MStringT<60> const sub = MPathFormat<0>::AppendPath(
            Selector->DirectoryTree->GetSubPath(Selector->DirectoryTree->GetSelectedItem()), item->Name);
        SetSubPath(sub, 0);
        return;
    }
    // Must come before EndModal: in a save window GetFilePath reads the edit, not the list, so the
    // overwrite check would otherwise test the old name.
    FillFileName();
    ExecuteOnChange();
    EndModal(MModalValue::Ok);
}

void MFileDialog::OnLocateClick(MOnClickParams&)
{
    MFile::ExecuteBrowser(GetFolder());
}

void MFileDialog::OnOkClick(MOnClickParams&)
{
    // A load needs a file that exists, while a save may name a new one; neither accepts a folder.
    // When the check fails the window stays open after the message.
    MStringT<60> const path = GetFilePath();
    if ((IsSave() || MFile::Exists(path) != 0) && MFile::IsDirectory(path) == 0)
    {
        ExecuteOnChangeImmediately();
        EndModal(MModalValue::Ok);
        return;
    }
    MContent message = MFileDialogDetail::Text(MStringT<60>("You have to select a file."));
    MShowInfo(this, message, MStringT<60>());
}

MStringT<60> MFileDialog::OverwriteQuestion(MStringT<60> const& path, bool several)
{
    if (several)
        return MStringT<60>("Are you sure you want to rewrite selected files?");
    // The path is placed inside markup, so it is escaped first; a "<" in a file name would
    // otherwise be read as the start of a tag.
    return MStringFormatter(
               MStringT<60>("Are you sure you want to rewrite the file?<p><p singleline=1><cred>{0}</cred>"))
        .arg(MSTML::Escape(path))
        .GetString();
}

// Ends the window at once unless a save with Ok would hit an existing file. In that case it
// returns with the window still open, and the answer to the question decides: yes ends it, no
// leaves the user in the dialog to choose another name. Code after a call to EndModal must not
// assume that the window has ended.
void MFileDialog::EndModal(MModalValue::Enum value)
{
    if (value == MModalValue::Ok && IsSave() && (Flags & Flag::AskOverwrite) != 0)
    {
        MStringT<60> const path = GetFilePath();
        if (MFile::Exists(path) != 0)
        {
            MStringT<60> const question =
                OverwriteQuestion(path, Selector->FileList->Has(MListBoxCore::Option::MultiSelect));
            auto* const document = new MSTML();
            MContent message(document);
            document->Load(question);
            // The question is this window's: it goes with the window, and
            // an answer that comes after the window has ended does nothing.
            MAskYesNo(*this, message, 0, MStringT<60>(),
                      [this](bool yes)
                      {
                          // Calls the base class directly, since going through this override would
                          // ask the same question again.
                          if (yes && Has(ControlFlag::Visible))
                              MControl::EndModal(MModalValue::Ok);
                      });
            return;
        }
    }
    MControl::EndModal(value);
}

char MFileDialog::SaveState(MXmlItem& item)
{
    using MFileDialogDetail::Key;
    MControl::SaveState(item);
    Selector->SaveState(*item.GetSubItem(MStringT<60>("Selector")));
    CustomArea->SaveState(*item.GetSubItem(MStringT<60>("Custom")));
    // Written only when there is a choice of types, the same condition under which LoadState reads
    // it.
    if (Filter != nullptr && Filter->GetCount() > 1)
        item.SetAttribute(Key("filterindex"), MVariant(std::int32_t(FilterIndex)));
    // The root is stored only for a selector over the whole file system; otherwise the stored Path
    // is relative to the root the dialog was opened with.
    if (Selector->WholeFileSystem != 0)
        item.SetAttribute(Key("RootPath"), MVariant(Selector->DirectoryTree->GetRootPath()));
    item.SetAttribute(Key("Path"),
                      MVariant(Selector->DirectoryTree->GetSubPath(Selector->DirectoryTree->GetSelectedItem())));
    item.SetAttribute(Key("FileName"), MVariant(GetFileName()));
    return 1;
}

// The order matters. The filter comes before the file name, because it decides which files are
// listed and which extension is stripped. The root comes before the path, which is relative to it,
// and the folder before the name, which is looked up in that folder's list. The EnableSaveState
// flags of PathEdit and the selector tell which presets must not be replaced.
void MFileDialog::LoadState(MXmlItem& item)
{
    using MFileDialogDetail::Key;
    MControl::LoadState(item);
    // A folder preset to be kept survives the selector's own state, which
    // holds the tree's folder too.
    bool const keepFolder = !PathEdit->Has(WindowFlag::EnableSaveState);
    // Taken before the selector loads its state, which would move the tree, and put back
    // afterwards when the folder is to be kept.
    MStringT<60> const presetFolder = Selector->DirectoryTree->GetSubPath(Selector->DirectoryTree->GetSelectedItem());
    if (Selector->Has(WindowFlag::EnableSaveState))
        if (MXmlItem* const child = item.GetExistingSubItem(MStringT<60>("Selector")))
        {
            Selector->LoadState(*child);
            if (keepFolder)
                Selector->SetSubPath(presetFolder, MStringT<60>());
        }
    if (MXmlItem* const child = item.GetExistingSubItem(MStringT<60>("Custom")))
        CustomArea->LoadState(*child);
    // GetAttribute takes no key: it is read straight after HasAttribute has found the attribute,
    // here and below, so the two calls must stay together.
    if (Filter != nullptr && Filter->GetCount() > 1 && item.HasAttribute(Key("filterindex")))
    {
        // An index written for another list of types is not used.
        int const index = item.GetAttribute().GetInt32();
        if (index >= 0 && index < Filter->GetCount())
            FilterIndex = index;
        SetupFilter();
    }
    if (IsSave())
    {
        // Selects the row matching the name already in the edit, if the list has it; a stored name
        // may replace this selection further down.
        int const index = Selector->FileList->FindByName(GetFileName());
        if (index >= 0)
            Selector->FileList->SetSelectedOnly(index, 0);
    }
    if (PathEdit->Has(WindowFlag::EnableSaveState))
    {
        if (Selector->WholeFileSystem != 0 && item.HasAttribute(Key("RootPath")))
            Selector->SetRootPath(item.GetAttribute().GetString(), 0);
        // Passing 0 for keep leaves the folder open to being restored again by a later load.
        if (item.HasAttribute(Key("Path")))
            SetSubPath(item.GetAttribute().GetString(), 0);
    }
    if (Selector->Has(WindowFlag::EnableSaveState) && item.HasAttribute(Key("FileName")))
        SetFileName(item.GetAttribute().GetString(), 1);
}

// Blocks until the window closes. The answer is 0 both for a cancelled window and for a file that
// failed to load. The path is handed out before loading, so after a failed load it names the
// chosen file, while a cancel leaves it untouched.
char MFileDialog::BrowseForAudioFile(MControl& control, MAudioBuffer& buffer, MStringT<60> const& caption,
                                     MStringT<60> const& name, MStringT<60>* path, MStringT<60> const& rootPath)
{
    std::unique_ptr<MFileDialog> const dialog = MFileDialogDetail::AudioWindow(control, caption, name, rootPath);
    if (dialog->DoModal() != MModalValue::Ok)
        return 0;
    MStringT<60> const full = dialog->GetFilePath();
    if (path != nullptr)
        *path = full;
    return MFileDialogDetail::LoadAudio(control, full, buffer) ? 1 : 0;
}

// The callback form of BrowseForAudioFile: loaded runs only after Ok and a successful load, and a
// cancel is not reported. The control is captured by reference and used again when the window
// closes.
void MFileDialog::AskAudioFile(MControl& control, MStringT<60> const& caption, MStringT<60> const& name,
                               MStringT<60> const& rootPath, std::function<void(MAudioBuffer& loaded)> loaded)
{
    MModalRun::Open(control, MFileDialogDetail::AudioWindow(control, caption, name, rootPath),
                    [&control, loaded = std::move(loaded)](MFileDialog& closed)
                    {
                        if (closed.ModalResult != MModalValue::Ok)
                            return;
                        // Lives only for this callback, so loaded must copy or move out what it
                        // wants to keep before it returns.
                        MAudioBuffer buffer;
                        if (MFileDialogDetail::LoadAudio(control, closed.GetFilePath(), buffer) && loaded)
                            loaded(buffer);
                    });
}

void MFileDialog::ShowSystemFileDialog(MControl& control, char save, MStringT<60> const& title, MFileFilter* filter,
                                       Chosen chosen)
{
    // With no panel installed the call ends quietly and chosen is not called.
    MFilePanel* const panel = MFilePanel::Installed.Get();
    if (panel == nullptr)
        return;
    // A panel may report an empty path to say that nothing was picked. It is dropped here, so the
    // caller's function runs only with a real path and needs no check of its own.
    panel->Run(control, save, title, filter,
               [chosen = std::move(chosen)](MStringT<60> const& path)
               {
                   if (!path.IsEmpty() && chosen)
                       chosen(path);
               });
}

// Reached through a function because InstalledPanel's initialiser needs the object already during
// static initialisation.
MFilePanel& MFileDialog::BuiltInPanel()
{
    return MProcessService<MFileDialogDetail::BuiltInPanel>();
}

void MFileDialog::RunBuiltIn(MControl& control, char save, MStringT<60> const& title, MFileFilter* filter,
                             Chosen chosen)
{
    // The window borrows its filter: the run keeps a copy as long as the
    // window, whatever becomes of the caller's.
    std::shared_ptr<MFileFilter> const types = MFileDialogDetail::CopyOf(filter);
    // For a null filter the window gets the static empty one, and Init turns that into no filter
    // at all, so no filter button appears.
    MFileFilter const& shown = filter != nullptr ? *types : MFileDialogDetail::NoFilter();
    // The callback captures types without using it: holding that shared pointer is what keeps the
    // borrowed filter alive until the run lets go of the callback.
    MModalRun::Open(control,
                    std::make_unique<MFileDialog>(control, MStringT<60>("SystemPanel"), save, title, shown,
                                                  MStringT<60>("/"), MFileSelector::DefaultOptions),
                    [types, chosen = std::move(chosen)](MFileDialog& closed)
                    {
                        if (closed.ModalResult != MModalValue::Ok || !chosen)
                            return;
                        // When GetFileName is empty an empty path is passed on, because joining it
                        // to the folder would report the folder as if it were the chosen file.
                        chosen(closed.GetFileName().IsEmpty() ? MStringT<60>() : closed.GetFilePath());
                    });
}
