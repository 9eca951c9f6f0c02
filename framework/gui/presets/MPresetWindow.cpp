// The preset window: its construction, the refresh with the folder labels,
// the list of presets and the search, the rebuild of its folder tree, and
// the commands on presets and folders and those that move presets between
// the database and files.
#include "presets/MPresetWindow.h"
#include "controls/MControlBuilding.h"

#include "controls/MButton.h"
#include "controls/MStatic.h"
#include "core/MCaptionButton.h"
#include "core/MMeasuringDrawer.h"
#include "core/MModalValue.h"
#include "core/MWindows.h"
#include "core/MWindowsModule.h"
#include "core/MPresetBase.h"
#include "dialogs/MDialogs.h"
#include "dialogs/MEditTextDialog.h"
#include "files/MFile.h"
#include "layouts/MLayoutSide.h"
#include "lists/MListBox.h"
#include "presets/MPresetCommands.h"
#include "presets/MPresetManagerCaptionButton.h"
#include "presets/MPresetWindowCommandUI.h"
#include "presets/MPresetWindowParts.h"
#include "runtime/MException.h"
#include "streams/MMemoryStream.h"
#include "text/MEdit.h"
#include "text/MKeywordFilter.h"
#include "text/MStringCompare.h"
#include "text/MCharFilter.h"
#include "text/MStringFormatter.h"
#include "common/MRand.h"
#include "controls/MSplitter.h"

#include <algorithm>
#include <vector>

namespace
{
namespace PresetWindowParts
{
// Caption button flags: a switch, a spacer after it.
constexpr std::uint32_t SwitchFlag = 0x20;
constexpr std::uint32_t SpacerFlag = 0x400;
constexpr int MaxRepairs = 100;
constexpr int NameBuckets = 32;

char const* const WindowHelp = "<name>Preset management window</name> provides management for your presets.";
char const* const TreeHelp =
    "<name>Folders tree</name> lets you organize your presets into any number of folders. Use the buttons at the "
    "bottom of the window to create, rename or delete sub-folders. Note that these are not actual files & folders on "
    "disk, but are records in the preset database.";
char const* const ListHelp =
    "<name>Presets list</name> contains all presets available in the selected folder. <control>Double-click</control> "
    "on a preset or use <control>Load</control> button to load a preset. Use the buttons at the bottom of the list to "
    "perform additional changes. Please note that these are not actual files & folders on disk, but are records in "
    "the preset database.";

MContent Text(char const* text)
{
    return MContent(text, MSet<char>(TextFlags));
}

MStringT<60> WindowName(MPresetManager const& manager)
{
    MStringT<60> name("Presets_");
    name << manager.GetName();
    return name;
}

MControl& RootOf(MControl& control)
{
    MWindowsModule* const module = control.Module;
    return module != nullptr && module->RootControl != nullptr ? *module->RootControl : control;
}

// A push button with its help, out of the tab order unless asked.
MButton* Button(MControl& parent, MLayout& row, char const* id, MContent const& content, char const* help,
                bool tabStop = false)
{
    auto* const button = new MButton(parent, MStringT<60>(id), content);
    button->Set(MControl::ControlFlag::TabStop, tabStop);
    if (help != nullptr)
        button->Help = MStringT<60>(help);
    row.Add(*button);
    return button;
}

MCaptionButton* CaptionButton(MControl& owner, char const* id, MContent const& content, char const* help,
                              char* switched = nullptr)
{
    MCaptionButton* const button = switched != nullptr
                                       ? new MCaptionButton(MStringT<60>(id), 1, MTypeStorage<char, char>(switched))
                                       : new MCaptionButton(MStringT<60>(id), 0);
    button->Content = content;
    if (switched != nullptr)
        button->Flags |= SwitchFlag;
    if (help != nullptr)
        button->Help = MStringT<60>(help);
    owner.AddUserCaptionButton(button);
    return button;
}

// What records a preset as the current one, taken while its element is
// valid.
MPresetManager::MPresetWindow::PresetMark MarkOf(MPresetManager& manager, MXmlItem& preset)
{
    MPointerList<MXmlItem, 0> list;
    MPresetManager::GetPresetList(manager.GetDocument(), list, 1);
    return {MPresetManager::GetPresetID(preset, list), Attribute(preset, "name"), manager.GetGeneration()};
}

// Escapes what STML would read as mark-up in a name.
MStringT<60> Escaped(MStringT<60> const& name)
{
    MStringT<60> out;
    for (int i = 0; i < name.GetLength(); ++i)
    {
        MChar const unit = name[i];
        if (unit == u'<')
            out << "&lt;";
        else if (unit == u'&')
            out << "&amp;";
        else
            out << unit;
    }
    return out;
}

void Enable(MButton* button, bool on)
{
    if (button != nullptr)
        button->SetEnabled(on ? 1 : 0);
}

// The listing's name set: names sorted inside 32 buckets.
class NameSet
{
public:
    bool Has(MStringT<60> const& name) const
    {
        auto const& bucket = buckets[std::size_t(MPresetManager::MPresetWindow::NameBucket(name))];
        auto const at =
            std::lower_bound(bucket.begin(), bucket.end(), name,
                             [](MStringT<60> const& a, MStringT<60> const& b) { return Compare(a, b) < 0; });
        return at != bucket.end() && Compare(*at, name) == 0;
    }
    void Add(MStringT<60> const& name)
    {
        auto& bucket = buckets[std::size_t(MPresetManager::MPresetWindow::NameBucket(name))];
        auto const at =
            std::lower_bound(bucket.begin(), bucket.end(), name,
                             [](MStringT<60> const& a, MStringT<60> const& b) { return Compare(a, b) < 0; });
        bucket.insert(at, name);
    }

private:
    std::vector<MStringT<60>> buckets[NameBuckets];
};
} // namespace PresetWindowParts
} // namespace

// ---------------------------------------------------------------------------
// Construction

MPresetManager::MPresetWindow::MPresetWindow(MPresetManager& theManager, MControl& control)
    : MWindow(PresetWindowParts::RootOf(control), PresetWindowParts::WindowName(theManager)), manager(theManager),
      commandUI(std::make_shared<CommandUI>(*this, alive))
{
    MControl* const owner = control.Has(ControlFlag::Root) ? nullptr : control.Window;
    MakeWindow(owner, manager.GetCaptionText(), 1, {0, 0}, {0, 0}, 0);
    Set(WindowFlag::SaveSubControlState, true);
    // The tree and the rows show the database as stored now.
    manager.LoadXML();
    ShownGeneration = manager.GetGeneration();
    Help = MStringT<60>(PresetWindowParts::WindowHelp);
    AddBackupButtons();
    MXmlItem& document = manager.GetDocument();
    auto root = std::make_unique<MPresetTree>();
    root->Load(document);
    ReadDatabaseKind(document);
    // The folders on the left, the presets on the right.
    auto* const splitter = new MSplitter(*this, MStringT<60>("splitter"), 0);
    splitter->SetCount({2, 1});
    SetClientLayout(splitter);
    BuildFolderTree(*splitter, std::move(root));
    AddTreeCaptionButtons();
    AddFolderButtons();
    BuildPresetList(*splitter);
    AddListCaptionButtons();
    AddPresetButtons();
    splitter->SetCell({0, 0}, Tree);
    splitter->SetCell({1, 0}, PresetList);
    SelectOwnersPreset(document);
    MControlBuilding::CreateCloseButton(*this, MContent());
    if (NamedPresets != 0)
        AddSearchAndInfo();
}

void MPresetManager::MPresetWindow::AddBackupButtons()
{
    namespace P = PresetWindowParts;
    // The help texts name the product's vendor.
    MCaptionButton* const backup = P::CaptionButton(*this, "Backup", P::Text("Backup"), nullptr);
    backup->Help = MStringFormatter(MStringT<60>("<name>Backup</name> button lets you backup presets for all {0} "
                                                 "software into a single file, so you can transfer it to a different "
                                                 "machine and restore the presets there for example."))
                       .arg(MCompany)
                       .GetString();
    backup->OnClick.Add(this, &MPresetWindow::OnBackupClick);
    MCaptionButton* const restore = P::CaptionButton(*this, "Backup", P::Text("Restore from backup"), nullptr);
    restore->Help = MStringFormatter(MStringT<60>("<name>Restore from backup</name> button lets you restore presets "
                                                  "for all {0} software from a single file created by the "
                                                  "<reference>Backup</reference> button."))
                        .arg(MCompany)
                        .GetString();
    restore->OnClick.Add(this, &MPresetWindow::OnRestoreClick);
}

void MPresetManager::MPresetWindow::ReadDatabaseKind(MXmlItem& document)
{
    namespace P = PresetWindowParts;
    MXmlItem::IteratorRecursive walk;
    walk.Reset(document);
    while (++walk)
        if (P::Same(walk->GetName(), "preset"))
        {
            NamedPresets = walk->HasAttribute(MStringT<60>("name")) ? 1 : 0;
            break;
        }
    AutoOpenSwitch = document.GetSubItemCountRecursive(MStringT<60>("Directory")) > 19 ? 1 : 0;
}

void MPresetManager::MPresetWindow::BuildFolderTree(MSplitter& splitter, std::unique_ptr<MPresetTree> root)
{
    namespace P = PresetWindowParts;
    Tree = new MPresetTreeControl(splitter, *this);
    Tree->SetCaption(MStringT<60>("Folders"), MCaptionType::Small);
    Tree->OnSelectionChange.Add(this, &MPresetWindow::OnTreeSelect);
    Tree->LayoutRatio.x = 1;
    Tree->SetTreeFlag(MTreeControlCore::TreeFlag::AutoOpen, AutoOpenSwitch != 0);
    Tree->Set(WindowFlag::EnableSaveState, true);
    Tree->Help = MStringT<60>(P::TreeHelp);
    RootFolder = root.release();
    Tree->SetRoot(RootFolder);
    if (AutoOpenSwitch != 0)
    {
        for (int i = 0; i < RootFolder->Children.GetCount(); ++i)
            RootFolder->Children[i]->Flags &= std::uint8_t(~PresetWindowParts::OpenFlag);
        Tree->Actualise();
    }
}

void MPresetManager::MPresetWindow::AddTreeCaptionButtons()
{
    namespace P = PresetWindowParts;
    P::CaptionButton(*Tree, "AutoOpen", P::Text("Auto-open"),
                     "<name>Auto-open</name> switch makes the tree automatically open selected items, so that all "
                     "sub-folders are visible, whenever you select one. This makes it easier to browse through large "
                     "structures containing many folders. The switch also makes the browser show all presets available "
                     "in the selected folder including all sub-folders (except when you select the root folder).",
                     &AutoOpenSwitch)
        ->OnClick.Add(this, &MPresetWindow::OnAutoOpenClick);
    P::CaptionButton(*Tree, "OpenAll", P::Text("Open all"),
                     "<name>Open all</name> button expands the whole tree, so you can see all of the folders. This may "
                     "be handy when editing large preset structures.")
        ->OnClick.Add(this, &MPresetWindow::OnOpenAllClick);
    P::CaptionButton(*Tree, "CloseAll", P::Text("Close all"),
                     "<name>Close all</name> button collapses the whole tree except for the root folder. This may be "
                     "handy when editing large preset structures.")
        ->OnClick.Add(this, &MPresetWindow::OnCloseAllClick);
}

void MPresetManager::MPresetWindow::AddFolderButtons()
{
    namespace P = PresetWindowParts;
    auto* const treeRow1 = new MLayoutBottom(*Tree);
    auto* const treeRow2 = new MLayoutBottom(*Tree);
    FolderAdd = P::Button(*Tree, *treeRow2, "add", P::Text("Add"),
                          "<name>Add</name> button creates a new folder in "
                          "the tree");
    FolderRename = P::Button(*Tree, *treeRow2, "rename", P::Text("Rename"),
                             "<name>Rename</name> button lets you rename the selected folder.");
    FolderDelete =
        P::Button(*Tree, *treeRow2, "delete", P::Text("Delete"),
                  "<name>Delete</name> button deletes the folder including all the presets and subfolders in it.");
    FolderAdd->OnClick.Add(this, &MPresetWindow::OnFolderAddClick);
    FolderRename->OnClick.Add(this, &MPresetWindow::OnFolderRenameClick);
    FolderDelete->OnClick.Add(this, &MPresetWindow::OnFolderDeleteClick);
    P::Button(*Tree, *treeRow1, "export", P::Text("Export"),
              "<name><img icon=export> Export</name> button lets you export the selected folder including all presets "
              "and sub-folders into a file, which you can then transfer to any computer. Or just use as a back-up.")
        ->OnClick.Add(this, &MPresetWindow::OnExportClick);
    ImportButton = P::Button(
        *Tree, *treeRow1, "import", P::Text("Import"),
        "<name><img icon=import> Import</name> button lets you import a file containing presets and sub-folders and "
        "add it to the selected folder. The importer will ask you whether to destroy the original contents, so that "
        "the new presets replace previous ones, or to keep both.");
    ImportButton->OnClick.Add(this, &MPresetWindow::OnImportClick);
    if (MWindows::EnableSecretFeatures)
    {
        P::Button(*Tree, *treeRow1, "importall", P::Text("Import all"),
                  "<name><img icon=import> Import all</name> button lets you import all files from the specified "
                  "directory and add them to the selected folder.")
            ->OnClick.Add(this, &MPresetWindow::OnImportAllClick);
        P::Button(*Tree, *treeRow1, "importall", P::Text("Authors"),
                  "<name><img icon=analyse> Authors</name> displays a report of the authors creating the presets.")
            ->OnClick.Add(this, &MPresetWindow::OnAuthorsClick);
    }
}

void MPresetManager::MPresetWindow::BuildPresetList(MSplitter& splitter)
{
    namespace P = PresetWindowParts;
    PresetList = new PresetListBox(splitter, MStringT<60>("listbox"), this);
    PresetList->SetCaption(MStringT<60>("Presets"), MCaptionType::Small);
    if (PresetList->Items == nullptr)
    {
        PresetList->Items = new MListBox::List;
        PresetList->SetOption(MListBoxCore::Option::OwnsItems, true);
    }
    PresetList->MinimalClientSize = {150, 300};
    PresetList->OnSelectionChange.Add(this, &MPresetWindow::OnListBoxSelect);
    PresetList->OnDblClick.Add(this, &MPresetWindow::OnLoadClick);
    PresetList->OnExecute.Add(this, &MPresetWindow::OnListBoxDoubleClick);
    PresetList->OnItemMoveFinished.Add(this, &MPresetWindow::OnListBoxMove);
    OnHeldMessagesLater.Add(this, &MPresetWindow::OnHeldMessages);
    PresetList->SetFocus();
    PresetList->Set(WindowFlag::EnableSaveState, true);
    PresetList->Help = MStringT<60>(P::ListHelp);
}

void MPresetManager::MPresetWindow::AddListCaptionButtons()
{
    namespace P = PresetWindowParts;
    if (NamedPresets != 0)
    {
        P::CaptionButton(*PresetList, "Favourite", MContent(MStdIcon::Enum(109), MSet<unsigned char>()),
                         "<name><img icon=heartfull> Favourite</name> button toggles the 'favourite' indicator for "
                         "the selected preset.")
            ->OnClick.Add(this, &MPresetWindow::OnFavouriteClick);
        MCaptionButton* const show = P::CaptionButton(
            *PresetList, "ShowFavourite", MContent("Show", MStdIcon::Enum(109), MSide::Left),
            "<name><img icon=heartfull> Show</name> button shows only the favourite presets and hides the others.",
            &FavouritesSwitch);
        show->Flags |= P::SpacerFlag;
        show->OnClick.Add(this, &MPresetWindow::OnSwitchClick);
        MCaptionButton* const sort = P::CaptionButton(
            *PresetList, "Sort", P::Text("Sort"),
            "<name><img icon=rotate> Sort</name> button shows the presets sorted alphabetically.", &SortSwitch);
        sort->Flags |= P::SpacerFlag;
        sort->OnClick.Add(this, &MPresetWindow::OnSwitchClick);
    }
    P::CaptionButton(*PresetList, "RandomPreset", MContent(MStdIcon::Randomize, MSet<unsigned char>()),
                     "<name><img icon=randomize> Random</name> button selects and loads a random preset from the "
                     "current folder. This way you can quickly browse the presets in the folder in a completely "
                     "random order.")
        ->OnClick.Add(this, &MPresetWindow::OnRandomClick);
    P::CaptionButton(
        *PresetList, "Previous", MContent(MStdIcon::LeftTriangle, MSet<unsigned char>()),
        "<name><img icon=lefttriangle> Previous</name> button selects and loads the previous preset from the current "
        "folder.")
        ->OnClick.Add(this, &MPresetWindow::OnPreviousClick);
    P::CaptionButton(
        *PresetList, "Next", MContent(MStdIcon::RightTriangle, MSet<unsigned char>()),
        "<name><img icon=righttriangle> Next</name> button selects and loads the next preset from the current folder.")
        ->OnClick.Add(this, &MPresetWindow::OnNextClick);
}

void MPresetManager::MPresetWindow::AddPresetButtons()
{
    namespace P = PresetWindowParts;
    auto* const listRow1 = new MLayoutBottom(*PresetList);
    SubmitButton = P::Button(
        *PresetList, *listRow1, "OnlinePresetExchange", P::Text("Submit preset"),
        "<name><img icon=network> Submit preset</name> button submits the selected preset to the online exchange "
        "servers and retrieves all the presets currently in the database. This feature serves as an online database "
        "of presets available for all the user community. Please do not submit garbage presets.");
    SubmitButton->OnClick.Add(this, &MPresetWindow::OnSubmitClick);
    P::Button(*PresetList, *listRow1, "OnlinePresetExchange", P::Text("Download presets"),
              "<name><img icon=network> Download presets</name> button retrieves all the presets currently in the "
              "database. This feature serves as an online database of presets available for all the user community. "
              "Please consider participating by submitting your presets as well.")
        ->OnClick.Add(this, &MPresetWindow::OnDownloadClick);
    auto* const listRow2 = new MLayoutBottom(*PresetList);
    LoadButton = P::Button(*PresetList, *listRow2, "load", P::Text("Load"),
                           "<name>Load</name> button loads the specified preset. Please note that you can do the same "
                           "thing by double-clicking the preset itself or pressing the Enter key.");
    LoadButton->OnClick.Add(this, &MPresetWindow::OnLoadClick);
    P::Button(*PresetList, *listRow2, "add", P::Text("Add"),
              "<name>Add</name> button creates a new preset using the current settings.")
        ->OnClick.Add(this, &MPresetWindow::OnAddClick);
    if (MWindows::EnableSecretFeatures)
    {
        P::Button(*PresetList, *listRow2, "add", MContent("Random", MStdIcon::Add, MSide::Left),
                  "<name><img icon=add> Add</name> button saves a new preset with a random name.", true)
            ->OnClick.Add(this, &MPresetWindow::OnAddRandomClick);
        if (NamedPresets != 0)
            P::Button(*PresetList, *listRow2, "randomrename", MContent("Random", MStdIcon::Pencil, MSide::Left),
                      "<name><img icon=pencil> Random rename</name> button changes the name of the preset to a random "
                      "name.",
                      true)
                ->OnClick.Add(this, &MPresetWindow::OnRandomRenameClick);
    }
    if (NamedPresets != 0)
        PresetRename = P::Button(*PresetList, *listRow2, "rename", P::Text("Rename"),
                                 "<name>Rename</name> button lets you rename the selected preset.");
    if (PresetRename != nullptr)
        PresetRename->OnClick.Add(this, &MPresetWindow::OnRenameClick);
    ReplaceButton =
        P::Button(*PresetList, *listRow2, "replace", P::Text("Replace"),
                  "<name><img icon=replace> Replace</name> button replaces the selected preset by one with current "
                  "settings.");
    PresetDelete = P::Button(*PresetList, *listRow2, "delete", P::Text("Delete"),
                             "<name>Delete</name> button deletes the selected preset.");
    ReplaceButton->OnClick.Add(this, &MPresetWindow::OnReplaceClick);
    PresetDelete->OnClick.Add(this, &MPresetWindow::OnDeleteClick);
    if (MWindows::EnableSecretFeatures && NamedPresets != 0)
        SortButton = P::Button(*PresetList, *listRow2, "sort", P::Text("Sort"),
                               "<name><img icon=rotate> Sort</name> button sorts the presets by name. Please note "
                               "that this change is permanent.");
    if (SortButton != nullptr)
        SortButton->OnClick.Add(this, &MPresetWindow::OnSortClick);
}

void MPresetManager::MPresetWindow::SelectOwnersPreset(MXmlItem& document)
{
    MPointerList<MXmlItem, 0> list;
    MPresetManager::GetPresetList(document, list, 0);
    int const index = MPresetManager::GetPresetIndexByID(document, list, manager.GetCurrentPreset().currentPresetID);
    if (index >= 0 && index < list.GetCount())
    {
        PendingPreset = MPresetManager::GetPresetID(*list[index], list);
        HasPendingPreset = true;
        SelectPreset(*list[index]);
    }
}

void MPresetManager::MPresetWindow::AddSearchAndInfo()
{
    namespace P = PresetWindowParts;
    auto* const row1 = new MLayoutBottom(*this);
    SearchField = new MEdit(*this, MStringT<60>("Search"), MStringT<60>(), 1);
    SearchField->LayoutBorder.y = 8;
    SearchField->Colorize = static_cast<std::int32_t>(MColor(0x7f, 0x00, 0x00, 0xff).GetWord());
    SearchField->Colour = MStdColor::Enum(2);
    SearchField->Help = MStringT<60>("<name>Search</name> filters the list of available presets to those "
                                     "containing the keywords in name or information.");
    SearchField->OnChange.Add(this, &MPresetWindow::OnSearchChange);
    MLabel* const label = MControlBuilding::CreateLabelForControl<MLabel>(*this, P::Text("Search"), *SearchField);
    (void)label;
    row1->Add(*SearchField);
    MButton* const clear = P::Button(*this, *row1, "Clear", P::Text("Clear"),
                                     "<name>Clear</name> button deletes all text in the search field.", true);
    clear->LayoutRatio.x = 0;
    clear->OnClick.Add(this, &MPresetWindow::OnClearClick);
    auto* const row2 = new MLayoutBottom(*this);
    InfoField = new MEditMultiLine(*this, MStringT<60>("info"));
    InfoField->LayoutRatio.y = 100;
    InfoField->MinimalClientSize.y = 80;
    InfoField->SetCaption(MStringT<60>("Preset information"), MCaptionType::Small);
    InfoField->Set(ControlFlag::Collapsable, true);
    InfoField->SetCollapsed(MTypeStorage<char, char>(char(1)));
    InfoField->SetReadOnly(1);
    InfoField->Help = MStringT<60>("<name>Preset information</name> field contains optional information about "
                                   "the preset, which you can edit when creating or renaming the preset.");
    row2->Add(*InfoField);
    P::CaptionButton(*InfoField, "Edit", P::Text("Edit"), nullptr)->OnClick.Add(this, &MPresetWindow::OnEditInfoClick);
}

MPresetManager::MPresetWindow::~MPresetWindow()
{
    *alive = false;
    if (manager.GetPresetWindow() == this)
        manager.SetPresetWindow(nullptr);
}

void MPresetManager::MPresetWindow::SetCommandUI(std::shared_ptr<MPresetCommandUI> ui)
{
    commandUI = std::move(ui);
}

void MPresetManager::MPresetWindow::InitializeControl()
{
    MWindow::InitializeControl();
    Actualise();
}

// ---------------------------------------------------------------------------
// The refresh

bool MPresetManager::MPresetWindow::RebuildIfReplaced()
{
    if (manager.GetGeneration() == ShownGeneration)
        return false;
    RebuildNodes();
    return true;
}

void MPresetManager::MPresetWindow::RebuildNodes()
{
    // The rows borrow elements as the nodes do: both go first.
    if (PresetList != nullptr && PresetList->Items != nullptr)
        PresetList->Items->Clear();
    CurrentFolder = nullptr;
    ShownGeneration = manager.GetGeneration();
    auto root = std::make_unique<MPresetTree>();
    root->Load(manager.GetDocument());
    if (AutoOpenSwitch != 0)
        for (int i = 0; i < root->Children.GetCount(); ++i)
            root->Children[i]->Flags &= std::uint8_t(~PresetWindowParts::OpenFlag);
    RootFolder = root.release();
    Tree->SetRoot(RootFolder);
}

void MPresetManager::MPresetWindow::ReloadTree()
{
    if (Tree->GetRoot() != nullptr)
        Tree->SetSelectedItem(Tree->GetRoot(), 0);
    RebuildNodes();
    Tree->Actualise();
    Actualise();
}

void MPresetManager::MPresetWindow::Actualise()
{
    if (refreshing)
        return;
    struct Guard
    {
        bool& flag;
        ~Guard() { flag = false; }
    } const guard{refreshing = true};
    for (int pass = 0; pass < 2; ++pass)
    {
        RebuildIfReplaced();
        Invalidate();
        PresetList->Items->Clear();
        // The selected folder, else the root.
        MPresetTree* folder = Tree->GetSelectedItem();
        if (folder == nullptr)
        {
            folder = Tree->GetRoot() != nullptr ? Tree->GetRoot() : RootFolder;
            Tree->SetSelectedItem(folder, 0);
        }
        CurrentFolder = folder;
        // Every word of the search must be found.
        MStringT<60> search;
        if (SearchField != nullptr)
        {
            search = SearchField->GetText();
            for (int i = 0; i < search.GetLength(); ++i)
                if (search[i] == u' ')
                    search.SetAt(i, MChar(u'&'));
        }
        MKeywordFilter filter(search);
        MKeywordFilter* const used = search.IsEmpty() ? nullptr : &filter;
        SetFolderContent(*RootFolder, used);
        // Auto-open outside the root, or a search, lists every preset below
        // the folder; otherwise the folder's own presets.
        bool subFolders = false;
        int renamed = 0;
        if ((AutoOpenSwitch != 0 && CurrentFolder != RootFolder) || !search.IsEmpty())
        {
            MXmlItem::IteratorRecursive walk;
            walk.Reset(*CurrentFolder->Element);
            renamed = FillPresetList(walk, used);
            subFolders = CurrentFolder->Element->GetExistingSubItem(MStringT<60>("Directory")) != nullptr;
        }
        else
        {
            MXmlItem::IteratorName walk;
            walk.Reset(*CurrentFolder->Element, MStringT<60>("preset"));
            renamed = FillPresetList(walk, nullptr);
        }
        // The repair of taken names is saved only onto the file this window showed.
        if (renamed > 0 && manager.IsBound())
        {
            if (manager.ChangeShown([](MXmlItem&) { return true; }) == ChangeResult::Stale)
            {
                manager.LoadXMLForced();
                continue;
            }
        }
        PresetList->SetOption(MListBoxCore::Option::ComputeColumnCount, true);
        // Rows are moved by identity, and only where they are the folder's
        // presets in stored order.
        bool const plain = !subFolders && SortSwitch == 0 && FavouritesSwitch == 0 && search.IsEmpty();
        PresetList->SetOption(MListBoxCore::Option::ItemMovable, plain);
        PresetList->Actualise();
        // Folder commands outside the exchange folder, preset commands
        // while there are rows.
        int const rows = PresetList->Items->GetCount();
        bool const inFolder = CurrentFolder != nullptr && CurrentFolder != RootFolder;
        bool const exchange = inFolder && PresetWindowParts::Same(CurrentFolder->Name, "ONLINE EXCHANGE");
        PresetWindowParts::Enable(FolderAdd, !exchange);
        PresetWindowParts::Enable(ImportButton, !exchange);
        PresetWindowParts::Enable(FolderRename, inFolder);
        PresetWindowParts::Enable(FolderDelete, inFolder);
        for (MButton* button : {LoadButton, PresetRename, ReplaceButton, PresetDelete, SubmitButton})
            PresetWindowParts::Enable(button, rows > 0);
        PresetWindowParts::Enable(SortButton, rows > 0 && !subFolders);
        ActualiseInfo();
        break;
    }
}

template <class Iterator>
int MPresetManager::MPresetWindow::FillPresetList(Iterator& iterator, MKeywordFilter* filter)
{
    namespace P = PresetWindowParts;
    MPresetBase* const owner = manager.GetOwner();
    bool const needData = owner != nullptr && owner->IsPresetContentNeedData();
    P::NameSet names;
    int renamed = 0;
    int widest = 0;
    std::vector<std::unique_ptr<MListBoxItem>> rows;
    while (++iterator)
    {
        MXmlItem& preset = *iterator;
        if (!P::Same(preset.GetName(), "preset"))
            continue;
        if (FavouritesSwitch != 0 && !preset.HasAttribute(MStringT<60>("Favourite")))
            continue;
        if (NamedPresets != 0)
        {
            MStringT<60> name = P::Attribute(preset, "name");
            if (filter != nullptr)
            {
                MStringT<60> text = name;
                text << " " << P::Attribute(preset, "info");
                if (!filter->Is(text))
                    continue;
            }
            else if (AutoOpenSwitch == 0)
            {
                if (names.Has(name))
                {
                    name = RepairName(name, [&names](MStringT<60> const& n) { return names.Has(n); });
                    preset.SetAttribute(MStringT<60>("name"), MVariant(name));
                    ++renamed;
                }
                names.Add(name);
            }
        }
        if (owner == nullptr)
            continue;
        MContent content;
        bool shown = false;
        if (needData && preset.HasAttribute(MStringT<60>("compressed")))
        {
            MMemoryStream stream;
            preset.GetValue(stream, 0);
            MXmlItem decoded;
            decoded.Load(stream);
            shown = owner->GetPresetContent(decoded, content, *this);
        }
        else
            shown = owner->GetPresetContent(preset, content, *this);
        if (!shown)
            continue;
        if (NamedPresets != 0 && preset.HasAttribute(MStringT<60>("Favourite")))
            content.Edit().Set(MStdIcon::Enum(109));
        int width = 0;
        int height = 0;
        MMeasureWithDrawer(*this, MWithoutStyle::Skip,
                           [&](MDrawer& drawer) { content.GetSize(drawer, width, height); });
        widest = std::max(widest, width);
        auto row = std::make_unique<MListBoxItem>();
        row->Content = content;
        row->UserData = &preset;
        rows.push_back(std::move(row));
    }
    PresetList->ColumnWidth = widest + 10;
    if (SortSwitch != 0)
        std::stable_sort(rows.begin(), rows.end(),
                         [](auto const& a, auto const& b)
                         { return P::Compare(a->Content.GetText(), b->Content.GetText()) < 0; });
    for (auto& row : rows)
        PresetList->Items->Add(row.release());
    return renamed;
}

template int MPresetManager::MPresetWindow::FillPresetList(MXmlItem::IteratorRecursive&, MKeywordFilter*);
template int MPresetManager::MPresetWindow::FillPresetList(MXmlItem::IteratorName&, MKeywordFilter*);

int MPresetManager::MPresetWindow::NameBucket(MStringT<60> const& name)
{
    return static_cast<int>(MTextHash(name) & 31u);
}

MStringT<60> MPresetManager::MPresetWindow::RepairName(MStringT<60> name,
                                                       std::function<bool(MStringT<60> const&)> const& taken)
{
    for (int i = 0; i < PresetWindowParts::MaxRepairs; ++i)
    {
        int const length = name.GetLength();
        if (length == 0)
            name = MStringT<60>("X");
        else if (name[length - 1] >= u'A' && name[length - 1] < u'Z')
            name.SetAt(length - 1, MChar(char16_t(name[length - 1] + 1)));
        else
            name << " A";
        if (!taken(name))
            break;
    }
    return name;
}

void MPresetManager::MPresetWindow::GetFolderCountSearch(MXmlItem& folder, MKeywordFilter* filter, int& total,
                                                         int& found)
{
    total = folder.GetSubItemCountRecursive(MStringT<60>("preset"));
    found = filter != nullptr ? folder.GetSubItemCountRecursiveSearch(MStringT<60>("preset"), MStringT<60>("name"),
                                                                      MStringT<60>("info"), *filter)
                              : total;
}

MStringT<60> MPresetManager::MPresetWindow::FolderLabel(MStringT<60> const& name, int found, int total, bool filtered)
{
    if (filtered)
        return MStringFormatter(MStringT<60>("<p singleline=1>{0} <alpha value=120><i>({1} of {2})"))
            .arg(PresetWindowParts::Escaped(name))
            .arg(found)
            .arg(total)
            .GetString();
    return MStringFormatter(MStringT<60>("<p singleline=1>{0} <alpha value=120><i>({1})"))
        .arg(PresetWindowParts::Escaped(name))
        .arg(total)
        .GetString();
}

void MPresetManager::MPresetWindow::GetNodeCounts(MPresetTree const& node, MKeywordFilter* filter, int& total,
                                                  int& found)
{
    total = 0;
    found = 0;
    if (node.Element == nullptr)
        return;
    GetFolderCountSearch(*node.Element, filter, total, found);
    if (node.Element->GetParent() != nullptr)
        return;
    for (char const* randomizer : {"Randomizer", "Randomizer Multi"})
        if (MXmlItem* const folder = node.Element->GetExistingSubItem(MStringT<60>("Directory"), MStringT<60>("Name"),
                                                                      MVariant(MStringT<60>(randomizer))))
        {
            int t = 0;
            int f = 0;
            GetFolderCountSearch(*folder, filter, t, f);
            total -= t;
            found -= f;
        }
}

void MPresetManager::MPresetWindow::SetFolderContent(MPresetTree& node, MKeywordFilter* filter)
{
    MStringT<60> const name = node.Parent == nullptr ? MStringT<60>("Root") : node.Name;
    int total = 0;
    int found = 0;
    GetNodeCounts(node, filter, total, found);
    MStringT<60> const label = FolderLabel(name, found, total, filter != nullptr);
    MContent content;
    content.Edit().SetSTML(label);
    node.Content = content;
    for (int i = 0; i < node.Children.GetCount(); ++i)
        SetFolderContent(*node.Children[i], filter);
}

// ---------------------------------------------------------------------------
// Selection, information, loading

MXmlItem* MPresetManager::MPresetWindow::GetSelectedPresetElement() const
{
    if (PresetList == nullptr || PresetList->Items == nullptr || manager.GetGeneration() != ShownGeneration)
        return nullptr;
    int const index = PresetList->Current;
    if (index < 0 || index >= PresetList->Items->GetCount())
        return nullptr;
    return static_cast<MXmlItem*>((*PresetList->Items)[index]->UserData);
}

void MPresetManager::MPresetWindow::ActualiseInfo()
{
    if (InfoField == nullptr)
        return;
    MXmlItem* const preset = GetSelectedPresetElement();
    if (preset == nullptr)
        return;
    try
    {
        InfoField->SetText(PresetWindowParts::Attribute(*preset, "info"));
    }
    catch (MException const& e)
    {
        MShowError(*this, MContent(e.GetMessage(), MSet<char>(PresetWindowParts::TextFlags)), MStringT<60>());
    }
}

void MPresetManager::MPresetWindow::SelectPreset(MXmlItem& preset)
{
    MXmlItem* folder = &preset;
    while (folder->GetParent() != nullptr && !PresetWindowParts::Same(folder->GetName(), "Directory"))
        folder = folder->GetParent();
    if (MPresetTree* const node = RootFolder->Search(folder))
    {
        Tree->SetSelectedItem(node, 0);
        Tree->EnsureVisible(node);
    }
    Actualise();
    for (int i = 0; i < PresetList->Items->GetCount(); ++i)
        if ((*PresetList->Items)[i]->UserData == &preset)
        {
            if (i != PresetList->Current)
            {
                PresetList->SetSelected(i, 0);
                PresetList->Invalidate();
                PresetList->EnsureVisible(i);
            }
            break;
        }
}

void MPresetManager::MPresetWindow::MarkSelectedPreset(MXmlItem& preset)
{
    MarkPreset(manager, PresetWindowParts::MarkOf(manager, preset));
}

void MPresetManager::MPresetWindow::MarkPreset(MPresetManager& manager, PresetMark const& mark)
{
    MStringT<60> name = mark.name;
    unsigned long long const before = manager.GetGeneration();
    manager.LoadXML();
    if (manager.GetGeneration() != before || before != mark.generation)
    {
        // The element went with the old document: find the preset again.
        MPointerList<MXmlItem, 0> fresh;
        MPresetManager::GetPresetList(manager.GetDocument(), fresh, 1);
        int const index = MPresetManager::GetPresetIndexByID(manager.GetDocument(), fresh, mark.id);
        if (index < 0 || index >= fresh.GetCount())
            return;
        name = PresetWindowParts::Attribute(*fresh[index], "name");
    }
    manager.GetCurrentPreset().currentPresetID = mark.id;
    manager.GetCurrentPreset().currentPresetName = name;
    manager.UpdatePresetName();
}

void MPresetManager::MPresetWindow::OnListBoxDoubleClick(MOnNotifyParams&)
{
    if (RebuildIfReplaced())
    {
        Actualise();
        return;
    }
    MXmlItem* const preset = GetSelectedPresetElement();
    if (preset == nullptr)
        return;
    // The owner's load may re-initialise its editor and with it destroy
    // this window: what the marking needs is taken first.
    PresetMark const mark = PresetWindowParts::MarkOf(manager, *preset);
    std::shared_ptr<bool> const living = alive;
    MPresetManager& theManager = manager;
    try
    {
        theManager.LoadPreset(*preset, this);
    }
    catch (MException const& e)
    {
        if (*living)
            MShowError(*this, MContent(e.GetMessage(), MSet<char>(PresetWindowParts::TextFlags)), MStringT<60>());
        return;
    }
    MarkPreset(theManager, mark);
}

void MPresetManager::MPresetWindow::OnListBoxSelect(MOnNotifyParams&)
{
    ActualiseInfo();
}

void MPresetManager::MPresetWindow::OnTreeSelect(MOnNotifyParams&)
{
    Actualise();
}

void MPresetManager::MPresetWindow::OnClearSearch(MOnNotifyParams&)
{
    if (SearchField != nullptr)
        SearchField->SetText(MStringT<60>());
    Actualise();
}

void MPresetManager::MPresetWindow::LoadState(MXmlItem& state)
{
    PresetList->Set(WindowFlag::EnableSaveState, false);
    MWindow::LoadState(state);
    PresetList->Set(WindowFlag::EnableSaveState, true);
    Actualise();
    Tree->Set(WindowFlag::EnableSaveState, false);
    MWindow::LoadState(state);
    Tree->Set(WindowFlag::EnableSaveState, true);
    if (HasPendingPreset)
    {
        HasPendingPreset = false;
        MPointerList<MXmlItem, 0> list;
        MPresetManager::GetPresetList(manager.GetDocument(), list, 0);
        int const index = MPresetManager::GetPresetIndexByID(manager.GetDocument(), list, PendingPreset);
        PendingPreset = MStringT<60>();
        if (index >= 0 && index < list.GetCount())
            SelectPreset(*list[index]);
    }
}

// ---------------------------------------------------------------------------
// The file commands

void MPresetManager::MPresetWindow::RunCommand(void (*command)(MPresetManager&, MPresetCommandUI&))
{
    if (RebuildIfReplaced())
    {
        Actualise();
        return;
    }
    // Both kept for the command's length: the window may go during one of
    // its blocking calls.
    std::shared_ptr<bool> const living = alive;
    std::shared_ptr<MPresetCommandUI> const ui = commandUI;
    MPresetManager& theManager = manager;
    try
    {
        command(theManager, *ui);
    }
    catch (MException const& e)
    {
        if (*living)
            CommandFailed(e.GetMessage());
    }
}

void MPresetManager::MPresetWindow::CommandFailed(MStringT<60> const& message)
{
    std::shared_ptr<bool> const living = alive;
    MPresetManager& theManager = manager;
    MShowError(*this, MContent(message, MSet<char>(PresetWindowParts::TextFlags)), MStringT<60>("Error"));
    if (!*living)
        return;
    theManager.LoadXMLForced();
    ReloadTree();
}

void MPresetManager::MPresetWindow::OnBackup(MOnNotifyParams&)
{
    RunCommand(&MPresetCommands::Backup);
}
void MPresetManager::MPresetWindow::OnBackupRestore(MOnNotifyParams&)
{
    RunCommand(&MPresetCommands::BackupRestore);
}
void MPresetManager::MPresetWindow::OnExportDirectory(MOnNotifyParams&)
{
    RunCommand(&MPresetCommands::ExportDirectory);
}
void MPresetManager::MPresetWindow::OnImportDirectory(MOnNotifyParams&)
{
    RunCommand(&MPresetCommands::ImportDirectory);
}
void MPresetManager::MPresetWindow::OnImportDirectoryAll(MOnNotifyParams&)
{
    RunCommand(&MPresetCommands::ImportDirectoryAll);
}
void MPresetManager::MPresetWindow::OnAuthorReport(MOnNotifyParams&)
{
    RunCommand(&MPresetCommands::AuthorReport);
}
void MPresetManager::MPresetWindow::OnOnlinePresetExchange(MOnNotifyParams&)
{
    RunCommand(&MPresetCommands::OnlinePresetExchange);
}
void MPresetManager::MPresetWindow::OnOnlinePresetExchangeDownload(MOnNotifyParams&)
{
    RunCommand(&MPresetCommands::OnlinePresetExchangeDownload);
}

// ---------------------------------------------------------------------------
// The commands on presets and folders

namespace
{
namespace PresetWindowParts
{
MContent Markup(MStringT<60> const& text)
{
    MContent content;
    content.Edit().SetSTML(text);
    return content;
}

// The preset mark on a free-standing element while the owner writes it.
class MarkScope
{
public:
    explicit MarkScope(MXmlItem& top) : top(top) { top.SetPresetMark(true); }
    ~MarkScope() { top.SetPresetMark(false); }
    MarkScope(MarkScope const&) = delete;
    MarkScope& operator=(MarkScope const&) = delete;

private:
    MXmlItem& top;
};
} // namespace PresetWindowParts
} // namespace

// A preset question: the pattern with the name (its tags removed), or the
// fixed text without named presets.
MStringT<60> MPresetManager::MPresetWindow::PresetQuestion(char const* verb, MXmlItem const& preset, bool named)
{
    if (!named)
    {
        MStringT<60> text("Are you sure you want to ");
        text << verb << " the selected preset?";
        return text;
    }
    MStringT<60> name = PresetWindowParts::Attribute(preset, "name");
    name.CutOffHTMLTags();
    MStringT<60> pattern("Are you sure you want to ");
    pattern << verb << " the selected preset <cred>{0}</cred> ?";
    return MStringFormatter(pattern).arg(name).GetString();
}

MStringT<60> MPresetManager::MPresetWindow::FolderDeleteQuestion(MStringT<60> const& name)
{
    return MStringFormatter(MStringT<60>("Are you sure you want to delete the selected folder <cred>{0}</cred> "
                                         "including all its presets and sub-folders?"))
        .arg(PresetWindowParts::Escaped(name))
        .GetString();
}

MPresetManager::MPresetTree* MPresetManager::MPresetWindow::TargetFolder()
{
    MPresetTree* folder = Tree->GetSelectedItem();
    if (folder == nullptr)
    {
        folder = Tree->GetRoot();
        if (folder != nullptr)
            Tree->SetSelectedItem(folder, 0);
    }
    return folder != nullptr && folder->Element != nullptr ? folder : nullptr;
}

bool MPresetManager::MPresetWindow::StillShown(MPresetWindow* window, std::shared_ptr<bool> const& living)
{
    if (!*living)
        return false;
    if (window->RebuildIfReplaced())
    {
        window->Actualise();
        return false;
    }
    return true;
}

bool MPresetManager::MPresetWindow::Commit(std::function<void()> const& change)
{
    ChangeResult const result = manager.ChangeShown(
        [&change](MXmlItem&)
        {
            change();
            return true;
        });
    if (result != ChangeResult::Stale)
        return true;
    manager.LoadXMLForced();
    ReloadTree();
    ShowCommandError(MStringT<60>(MPresetCommands::StaleMessage));
    return false;
}

void MPresetManager::MPresetWindow::ShowCommandError(MStringT<60> const& text)
{
    if (holdingMessages)
    {
        heldMessages.push_back(text);
        return;
    }
    std::shared_ptr<MPresetCommandUI> const ui = commandUI;
    ui->ShowError(text);
}

void MPresetManager::MPresetWindow::OnHeldMessages(MOnNotifyParams&)
{
    std::vector<MStringT<60>> const messages = std::move(heldMessages);
    heldMessages.clear();
    std::shared_ptr<bool> const living = alive;
    std::shared_ptr<MPresetCommandUI> const ui = commandUI;
    for (MStringT<60> const& text : messages)
    {
        if (!*living)
            return;
        ui->ShowError(text);
    }
}

void MPresetManager::MPresetWindow::Guarded(std::function<void()> const& body)
{
    if (RebuildIfReplaced())
    {
        Actualise();
        return;
    }
    std::shared_ptr<bool> const living = alive;
    MPresetManager& theManager = manager;
    try
    {
        body();
    }
    catch (MException const& e)
    {
        if (!*living)
            return;
        ShowCommandError(e.GetMessage());
        if (!*living)
            return;
        theManager.LoadXMLForced();
        ReloadTree();
    }
}

bool MPresetManager::MPresetWindow::OwnerSave(MXmlItem& fresh, char silent, MStringT<60> const& name)
{
    MPresetBase* const owner = manager.GetOwner();
    if (owner == nullptr)
        return false;
    int const rows = PresetList->Items->GetCount();
    PresetWindowParts::MarkScope const mark(fresh);
    return owner->SavePreset(fresh, rows, *this, silent, name);
}

void MPresetManager::MPresetWindow::AddPresetCommand(bool randomName)
{
    if (randomName)
    {
        AddFromOwner(true, MStringT<60>(), MStringT<60>());
        return;
    }
    std::shared_ptr<bool> const living = alive;
    Guarded(
        [&]
        {
            if (TargetFolder() == nullptr || manager.GetOwner() == nullptr)
                return;
            MXmlItem* const selected = GetSelectedPresetElement();
            MStringT<60> const proposal =
                selected != nullptr ? PresetWindowParts::Attribute(*selected, "name") : MStringT<60>();
            // The name is asked first; the preset is made and added when the
            // naming window closes with ok (inside a host long after this
            // returned), into the folder chosen then.
            MPresetBase::AskPresetName(PresetList->Items->GetCount(), *this, proposal, MStringT<60>(),
                                       [this, living](MStringT<60> const& given, MStringT<60> const& info)
                                       {
                                           if (*living)
                                               AddFromOwner(false, given, info);
                                       });
        });
}

void MPresetManager::MPresetWindow::AddFromOwner(bool randomName, MStringT<60> const& name, MStringT<60> const& info)
{
    std::shared_ptr<bool> const living = alive;
    Guarded(
        [&]
        {
            MPresetTree* const folder = TargetFolder();
            if (folder == nullptr)
                return;
            // The owner writes into an element of its own: the database gets
            // it only when the owner succeeded.
            MXmlItem fresh(MStringT<60>("preset"));
            if (!randomName)
                MPresetBase::SetPresetName(fresh, name, info);
            if (!OwnerSave(fresh, 1, name) || !StillShown(this, living))
                return;
            if (randomName)
                fresh.SetAttribute(MStringT<60>("name"), MVariant(MPresetManager::GenerateRandomName()));
            MXmlItem* const target = folder->Element;
            MXmlItem* added = nullptr;
            if (!Commit(
                    [&]
                    {
                        added = target->AddSubItem(MStringT<60>("preset"));
                        *added = fresh;
                    }))
                return;
            MarkSelectedPreset(*added);
            EndModal(MModalValue::Cancel);
        });
}

void MPresetManager::MPresetWindow::OnAdd(MOnNotifyParams&)
{
    AddPresetCommand(false);
}

void MPresetManager::MPresetWindow::OnAddRandomName(MOnNotifyParams&)
{
    AddPresetCommand(true);
}

void MPresetManager::MPresetWindow::OnRename(MOnNotifyParams&)
{
    std::shared_ptr<bool> const living = alive;
    Guarded(
        [&]
        {
            MXmlItem* const preset = GetSelectedPresetElement();
            if (preset == nullptr)
                return;
            MAskTextAndInfo(*this, MStringT<60>("Rename preset"), PresetWindowParts::Attribute(*preset, "name"),
                            MStringT<60>("Information"), PresetWindowParts::Attribute(*preset, "info"),
                            [this, living, preset](MStringT<60> const& name, MStringT<60> const& info)
                            {
                                if (!StillShown(this, living) || GetSelectedPresetElement() != preset)
                                    return;
                                Guarded(
                                    [&]
                                    {
                                        if (!Commit(
                                                [&]
                                                {
                                                    preset->SetAttribute(MStringT<60>("name"), MVariant(name));
                                                    if (!info.IsEmpty())
                                                        preset->SetAttribute(MStringT<60>("info"), MVariant(info));
                                                }))
                                            return;
                                        Actualise();
                                    });
                            });
        });
}

void MPresetManager::MPresetWindow::OnRandomRename(MOnNotifyParams&)
{
    Guarded(
        [&]
        {
            MXmlItem* const preset = GetSelectedPresetElement();
            if (preset == nullptr)
                return;
            MStringT<60> const name = MPresetManager::GenerateRandomName();
            if (Commit([&] { preset->SetAttribute(MStringT<60>("name"), MVariant(name)); }))
                Actualise();
        });
}

void MPresetManager::MPresetWindow::OnReplace(MOnNotifyParams&)
{
    std::shared_ptr<bool> const living = alive;
    Guarded(
        [&]
        {
            MXmlItem* const preset = GetSelectedPresetElement();
            if (preset == nullptr)
                return;
            bool const named = NamedPresets != 0;
            // Answered when the question closes: the preset must still be
            // the shown document's selected one.
            MAskYesNo(*this, PresetWindowParts::Markup(PresetQuestion("replace", *preset, named)), 1, MStringT<60>(),
                      [this, living, preset, named](bool yes)
                      {
                          if (!yes || !StillShown(this, living) || GetSelectedPresetElement() != preset)
                              return;
                          Guarded([&] { ReplacePreset(*preset, named, living); });
                      });
        });
}

void MPresetManager::MPresetWindow::ReplacePreset(MXmlItem& preset, bool named, std::shared_ptr<bool> const& living)
{
    bool const favourite = preset.HasAttribute(MStringT<60>("Favourite"));
    MStringT<60> const name = PresetWindowParts::Attribute(preset, "name");
    MStringT<60> const info = PresetWindowParts::Attribute(preset, "info");
    // The stored preset stays untouched until the owner has written the
    // new one.
    MXmlItem fresh(MStringT<60>("preset"));
    if (!OwnerSave(fresh, 1, MStringT<60>()) || !StillShown(this, living))
        return;
    if (named)
    {
        fresh.SetAttribute(MStringT<60>("name"), MVariant(name));
        fresh.SetAttribute(MStringT<60>("info"), MVariant(info));
    }
    if (favourite)
        fresh.SetAttribute(MStringT<60>("Favourite"), MVariant(MStringT<60>("1")));
    if (!Commit([&] { preset = fresh; }))
        return;
    MarkSelectedPreset(preset);
    EndModal(MModalValue::Cancel);
}

void MPresetManager::MPresetWindow::OnDelete(MOnNotifyParams&)
{
    std::shared_ptr<bool> const living = alive;
    Guarded(
        [&]
        {
            if (TargetFolder() == nullptr)
                return;
            MXmlItem* const preset = GetSelectedPresetElement();
            if (preset == nullptr || preset->GetParent() == nullptr)
                return;
            MAskYesNo(*this, PresetWindowParts::Markup(PresetQuestion("delete", *preset, NamedPresets != 0)), 1,
                      MStringT<60>(),
                      [this, living, preset](bool yes)
                      {
                          if (!yes || !StillShown(this, living) || GetSelectedPresetElement() != preset ||
                              preset->GetParent() == nullptr)
                              return;
                          Guarded(
                              [&]
                              {
                                  // The rows borrow the elements: they go
                                  // before the element.
                                  PresetList->Items->Clear();
                                  if (Commit([&] { preset->GetParent()->DeleteSubItem(*preset); }))
                                      Actualise();
                              });
                      });
        });
}

void MPresetManager::MPresetWindow::OnSortPresets(MOnNotifyParams&)
{
    Guarded(
        [&]
        {
            MPresetTree* const folder = TargetFolder();
            if (folder == nullptr)
                return;
            if (Commit([&] { folder->Element->SortByAttribute(MStringT<60>("name")); }))
                Actualise();
        });
}

void MPresetManager::MPresetWindow::OnEditInfo(MOnNotifyParams&)
{
    std::shared_ptr<bool> const living = alive;
    Guarded(
        [&]
        {
            MXmlItem* const preset = GetSelectedPresetElement();
            if (preset == nullptr)
                return;
            MAskText(*this, MStringT<60>("Edit preset information"), PresetWindowParts::Attribute(*preset, "info"),
                     MEditTextDialog::MultiLine,
                     [this, living, preset](MStringT<60> const& info)
                     {
                         if (!StillShown(this, living) || GetSelectedPresetElement() != preset)
                             return;
                         Guarded(
                             [&]
                             {
                                 if (Commit([&] { preset->SetAttribute(MStringT<60>("info"), MVariant(info)); }))
                                     Actualise();
                             });
                     });
        });
}

void MPresetManager::MPresetWindow::OnFavourite(MOnNotifyParams&)
{
    Guarded(
        [&]
        {
            MXmlItem* const preset = GetSelectedPresetElement();
            if (preset == nullptr)
                return;
            if (Commit(
                    [&]
                    {
                        if (preset->HasAttribute(MStringT<60>("Favourite")))
                            preset->DeleteAttribute(MStringAndHashT<24>(MStringT<60>("Favourite")));
                        else
                            preset->SetAttribute(MStringT<60>("Favourite"), MVariant(MStringT<60>("1")));
                    }))
                Actualise();
        });
}

void MPresetManager::MPresetWindow::SelectAndLoad(int row, MOnNotifyParams& params)
{
    std::shared_ptr<bool> const living = alive;
    PresetList->SetSelected(row, 1);
    if (*living)
        OnListBoxDoubleClick(params);
}

void MPresetManager::MPresetWindow::OnSelectPrevPreset(MOnNotifyParams& params)
{
    int const n = PresetList->Items->GetCount();
    if (n == 0)
        return;
    // The remainder keeps the dividend's sign: nothing selected (-1) gives
    // the row before the last, or 0 for one row.
    SelectAndLoad((PresetList->Current + n - 1) % n, params);
}

void MPresetManager::MPresetWindow::OnSelectNextPreset(MOnNotifyParams& params)
{
    int const n = PresetList->Items->GetCount();
    if (n == 0)
        return;
    SelectAndLoad((PresetList->Current + 1) % n, params);
}

void MPresetManager::MPresetWindow::OnSelectRandomPresetFromList(MOnNotifyParams& params)
{
    int const n = PresetList->Items->GetCount();
    if (n == 0)
        return;
    unsigned int const draw = MRandT<MRandBase, unsigned int>::Global.Get();
    SelectAndLoad(int(draw % unsigned(n)), params);
}

void MPresetManager::MPresetWindow::OnAddDirectory(MOnNotifyParams&)
{
    std::shared_ptr<bool> const living = alive;
    Guarded(
        [&]
        {
            MPresetTree* parent = Tree->GetSelectedItem();
            if (parent == nullptr)
                parent = Tree->GetRoot();
            if (parent == nullptr || parent->Element == nullptr)
                return;
            // The folder is made when the name is entered, under the same
            // parent as long as it is still the selected one.
            MAskText(*this, MStringT<60>("Enter the name of the new folder"), MStringT<60>("New folder "),
                     MEditTextDialog::SingleLine,
                     [this, living, parent](MStringT<60> const& name)
                     {
                         // Nothing of the window before it is known to live:
                         // the host may have closed it while the name was asked.
                         if (!StillShown(this, living))
                             return;
                         MPresetTree* const selected = Tree->GetSelectedItem();
                         if ((selected != nullptr ? selected : Tree->GetRoot()) != parent)
                             return;
                         Guarded(
                             [&]
                             {
                                 MXmlItem* const element = parent->Element;
                                 MXmlItem* added = nullptr;
                                 if (!Commit(
                                         [&]
                                         {
                                             added = element->AddSubItem(MStringT<60>("Directory"));
                                             added->SetAttribute(MStringT<60>("Name"), MVariant(name));
                                         }))
                                     return;
                                 // The new node goes last; the next rebuild sorts it.
                                 auto node = std::make_unique<MPresetTree>();
                                 node->Parent = parent;
                                 node->Level = parent->Level + 1;
                                 node->Name = name;
                                 node->Element = added;
                                 int const count = parent->Children.GetCount();
                                 MPresetTree* const last = count > 0 ? parent->Children[count - 1] : nullptr;
                                 node->Previous = last;
                                 if (last != nullptr)
                                     last->Next = node.get();
                                 MPresetTree* const made = node.release();
                                 parent->Children.Add(made);
                                 Tree->SetSelectedItem(made, 0);
                                 Tree->Actualise();
                                 Actualise();
                             });
                     });
        });
}

void MPresetManager::MPresetWindow::OnRenameDirectory(MOnNotifyParams&)
{
    std::shared_ptr<bool> const living = alive;
    Guarded(
        [&]
        {
            MPresetTree* const node = Tree->GetSelectedItem();
            if (node == nullptr || node->Parent == nullptr || node->Element == nullptr)
                return;
            MAskText(
                *this, MStringT<60>("Enter the new name of the folder"), node->Name, MEditTextDialog::SingleLine,
                [this, living, node](MStringT<60> const& name)
                {
                    if (!StillShown(this, living) || Tree->GetSelectedItem() != node)
                        return;
                    Guarded(
                        [&]
                        {
                            if (!Commit([&] { node->Element->SetAttribute(MStringT<60>("Name"), MVariant(name)); }))
                                return;
                            node->Name = name;
                            Tree->Actualise();
                            Actualise();
                        });
                });
        });
}

void MPresetManager::MPresetWindow::OnDeleteDirectory(MOnNotifyParams&)
{
    std::shared_ptr<bool> const living = alive;
    Guarded(
        [&]
        {
            MPresetTree* const node = Tree->GetSelectedItem();
            if (node == nullptr || node->Parent == nullptr || node->Element == nullptr ||
                node->Element->GetParent() == nullptr)
                return;
            MStringT<60> const text = FolderDeleteQuestion(node->Name);
            MAskYesNo(*this, PresetWindowParts::Markup(text), 1, MStringT<60>(),
                      [this, living, node](bool yes)
                      {
                          if (!yes || !StillShown(this, living) || Tree->GetSelectedItem() != node)
                              return;
                          Guarded(
                              [&]
                              {
                                  MPresetTree* const parent = node->Parent;
                                  MXmlItem* const element = node->Element;
                                  // The rows and the nodes borrow the
                                  // elements: both go first.
                                  PresetList->Items->Clear();
                                  Tree->SetSelectedItem(parent, 0);
                                  Tree->DeleteItem(node, 0);
                                  CurrentFolder = parent;
                                  if (!Commit([&] { element->GetParent()->DeleteSubItem(*element); }))
                                      return;
                                  Tree->Actualise();
                                  Actualise();
                              });
                      });
        });
}

void MPresetManager::MPresetWindow::OnAutoOpen(MOnNotifyParams&)
{
    Tree->SetTreeFlag(MTreeControlCore::TreeFlag::AutoOpen, AutoOpenSwitch != 0);
    Actualise();
}

void MPresetManager::MPresetWindow::OnOpenAll(MOnNotifyParams&)
{
    if (Tree->GetRoot() == nullptr)
        return;
    Tree->_ExpandTree(Tree->GetRoot(), 1);
    Tree->Actualise();
}

void MPresetManager::MPresetWindow::OnCloseAll(MOnNotifyParams&)
{
    MPresetTree* const root = Tree->GetRoot();
    if (root == nullptr)
        return;
    for (int i = 0; i < root->Children.GetCount(); ++i)
        root->Children[i]->Flags &= std::uint8_t(~PresetWindowParts::OpenFlag);
    root->Flags |= PresetWindowParts::OpenFlag;
    Tree->Actualise();
}

bool MPresetManager::MPresetWindow::ProcessTreeDrop(MPresetTree* folder)
{
    if (folder == nullptr || folder->Element == nullptr)
        return false;
    // The drop runs inside the pointer event's dispatch through this
    // window's controls: a modal message there would let the host destroy
    // the window under it. Its messages come once the event is over.
    struct Hold
    {
        bool& flag;
        ~Hold() { flag = false; }
    } const hold{holdingMessages = true};
    bool moved = false;
    Guarded(
        [&]
        {
            MXmlItem* const preset = GetSelectedPresetElement();
            MXmlItem* const target = folder->Element;
            if (preset == nullptr || preset->GetParent() == nullptr)
                return;
            moved = Commit(
                [&]
                {
                    preset->GetParent()->DeleteSubItem(*preset, 1);
                    target->AppendSubItem(preset);
                });
        });
    if (!heldMessages.empty())
        OnHeldMessagesLater.Execute(&MEventProcessor::Global, MOnNotifyParams(&MEventProcessor::Global, this));
    return moved;
}

void MPresetManager::MPresetWindow::OnListBoxMove(MOnItemParams<MVector2DT<int>>& params)
{
    Guarded(
        [&]
        {
            MPresetTree* const folder = TargetFolder();
            int const rows = PresetList->Items->GetCount();
            int const to = params.Item.y;
            if (folder == nullptr || to < 0 || to >= rows || params.Item.x == to)
            {
                Actualise();
                return;
            }
            // The rows still stand as moved: the moved preset is at the end
            // row, its new neighbours around it.
            auto const element = [this](int row)
            {
                return static_cast<MXmlItem*>((*PresetList->Items)[row]->UserData);
            };
            MXmlItem* const moved = element(to);
            MXmlItem* const before = to + 1 < rows ? element(to + 1) : nullptr;
            MXmlItem* const after = before == nullptr && to > 0 ? element(to - 1) : nullptr;
            MXmlItem* const parent = folder->Element;
            if (moved == nullptr || moved->GetParent() != parent ||
                (before != nullptr && before->GetParent() != parent) ||
                (after != nullptr && after->GetParent() != parent))
            {
                Actualise();
                return;
            }
            if (Commit(
                    [&]
                    {
                        std::vector<MXmlItem*> order;
                        for (MXmlItem* child = parent->GetFirstSubItem(); child != nullptr; child = child->GetNext())
                            if (child != moved)
                                order.push_back(child);
                        // Folders before presets, each in its order.
                        std::stable_sort(order.begin(), order.end(),
                                         [](MXmlItem const* a, MXmlItem const* b)
                                         { return PresetWindowParts::Compare(a->GetName(), b->GetName()) < 0; });
                        auto at = order.end();
                        if (before != nullptr)
                            at = std::find(order.begin(), order.end(), before);
                        else if (after != nullptr)
                            at = std::find(order.begin(), order.end(), after) + 1;
                        order.insert(at, moved);
                        for (MXmlItem* child : order)
                            parent->DeleteSubItem(*child, 1);
                        for (MXmlItem* child : order)
                            parent->AppendSubItem(child);
                    }))
                Actualise();
        });
}

// ---------------------------------------------------------------------------
// The hooks

void MPresetWindowInstaller::ShowPresetWindow(MPresetManager& manager, MControl& control, char modal)
{
    MPresetManager::MPresetWindow* const held = manager.GetPresetWindow();
    if (held != nullptr && held->IsShowing())
    {
        DestroyPresetWindow(held);
        return;
    }
    auto* const window = new MPresetManager::MPresetWindow(manager, control);
    if (held != nullptr)
        DestroyPresetWindow(held);
    manager.SetPresetWindow(window);
    MControl* const asking = control.Window;
    if (modal != 0 || (asking != nullptr && asking->Has(MControl::ControlFlag::Modal)))
        window->ShowModal();
    else
        window->Show();
}

void MPresetWindowInstaller::DestroyPresetWindow(MPresetManager::MPresetWindow* window)
{
    if (window == nullptr)
        return;
    MPresetManager& manager = window->GetManager();
    if (manager.GetPresetWindow() == window)
        manager.SetPresetWindow(nullptr);
    delete window;
}

void MPresetWindowInstaller::Install()
{
    MPresetGui::Install();
}

namespace
{
namespace PresetWindowParts
{
struct HookInstaller
{
    HookInstaller() { MPresetWindowInstaller::Install(); }
} const WindowGuiInstaller;
} // namespace PresetWindowParts
} // namespace
