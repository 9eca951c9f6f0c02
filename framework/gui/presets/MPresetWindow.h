#pragma once

#include "containers/MList.h"
#include "content/MContent.h"
#include "core/MWindow.h"
#include "events/MEvent.h"
#include "lists/MListBox.h"
#include "lists/MTreeControlT.h"
#include "presets/MPresetCommandUI.h"
#include "presets/MPresetManager.h"
#include "text/MString.h"
#include "xml/MXmlItem.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class MButton;
class MEdit;
class MEditMultiLine;
class MKeywordFilter;
class MSplitter;

// One folder of the preset tree: a "Directory" element of the database (the
// root node shows the database's root element). The node borrows its
// element: it is valid until the manager's generation changes, and the
// window rebuilds its tree before using nodes of an older generation.
// Children are owned, in display order (sorted by name when loaded).
class MPresetManager::MPresetTree
{
public:
    MPresetTree() = default;
    MPresetTree(MPresetTree const&) = delete;
    MPresetTree& operator=(MPresetTree const&) = delete;
    ~MPresetTree() = default;

    // Shows element and builds the sub-tree from its "Directory" children:
    // "Randomizer" and "Randomizer Multi" (case and diacritics ignored) are
    // left out unless the hidden switch is on; a missing "Name" counts as
    // the empty name; the children are sorted by name (stable), the
    // document is not reordered.
    void Load(MXmlItem& element);
    // The node showing element: this node first, then each child's
    // sub-tree in order; null for none.
    MPresetTree* Search(MXmlItem* const& element);
    MList<MPresetTree, 0>& GetChildren() { return Children; }

    // The tree links (MTreeControlLinksOf). A new node is enabled, open
    // and has the check-box bit (0x34).
    std::uint8_t Flags = 0x34;
    MPresetTree* Parent = nullptr;
    MPresetTree* Next = nullptr;
    MPresetTree* Previous = nullptr;
    std::int32_t Level = 0;
    MList<MPresetTree, 0> Children;

    MStringT<60> Name;
    MXmlItem* Element = nullptr;
    MContent Content;
};

extern template class MTreeControlT<MPresetManager::MPresetTree>;

// The folder tree of the preset window: the root shown, owned, the
// selection reported to the window. The drops of presets come with the
// list's commands.
class MPresetManager::MPresetTreeControl : public MTreeControlT<MPresetManager::MPresetTree>
{
public:
    MPresetTreeControl(MControl& parent, MPresetWindow& window);
    ~MPresetTreeControl() override;

    // A folder is known by its name in the saved tree state (its label is
    // mark-up with counts).
    MStringT<60> GetItemText(void* item) override;

    // Drops of the preset list's "preset": the folder row under the pointer
    // is highlighted (selected without event); accepted also without one.
    bool CanDrop(MControl& source, MStringT<60> const& format, MVector2DT<int> position) override;
    // Moves the list's selected preset to the end of the folder under the
    // pointer; true when there was a folder row.
    bool ProcessDrop(MControl& source, MStringT<60> const& format, MVector2DT<int> position) override;

    MPresetWindow* Window = nullptr;
};

// The preset window's list of presets: rows of automatic height, dragged
// out as "preset", single selection, movable only while the window allows.
class MPresetManager::PresetListBox : public MListBox
{
public:
    PresetListBox(MControl& parent, MStringT<60> const& name, MPresetWindow* window);
    ~PresetListBox() override;

    // After the drop: a reorder reported unless the drop was accepted, the
    // current folder selected again (the drop's highlight undone) and the
    // window refreshed, unless a reorder is still to be applied (it
    // refreshes itself).
    void AfterDragDrop(MControl& target, MStringT<60> const& format, MVector2DT<int> position, char done) override;

    MPresetWindow* PresetWindow = nullptr;
};

// The preset management window of one preset manager: the folder tree on
// the left, the presets of the current folder on the right, the search and
// information fields below for databases of named presets. The rows, the
// nodes and the pending preset refer to elements of the manager's
// document; whenever the manager's generation differs from the one the
// window was built for, the tree and the rows are rebuilt before anything
// else reads them, and a command that finds the database changed refuses
// (it only rebuilds). Main thread.
class MPresetManager::MPresetWindow : public MWindow
{
public:
    MPresetWindow(MPresetManager& manager, MControl& control);
    ~MPresetWindow() override;

    void InitializeControl() override;
    // The refresh: folder labels, the rows of the current folder (filtered
    // by the search text), the enabling and the information field.
    void Actualise() override;
    // The tree first, the list filled for it, then the list's own state,
    // then the owner's current preset selected.
    void LoadState(MXmlItem& state) override;

    void ActualiseInfo();
    // Selects the folder holding preset (its node made visible), refreshes
    // and selects the preset's row.
    void SelectPreset(MXmlItem& preset);
    // Rebuilds the tree from the document and refreshes.
    void ReloadTree();
    // Records preset as the manager's current preset (its identifier taken
    // before the database is brought up to date, and found again in a
    // re-read document; not found, the current preset stays).
    void MarkSelectedPreset(MXmlItem& preset);
    // A preset to record as current: its identifier and name, and the
    // generation of the document they were read from.
    struct PresetMark
    {
        MStringT<60> id;
        MStringT<60> name;
        unsigned long long generation = 0;
    };
    // Records the preset named by mark (found again by identifier when the
    // document was replaced since; not found, the current preset stays).
    static void MarkPreset(MPresetManager& manager, PresetMark const& mark);

    // The rows for the presets the iterator yields (the list emptied by the
    // caller); the number of presets renamed to be unique.
    template <class Iterator>
    int FillPresetList(Iterator& iterator, MKeywordFilter* filter);
    void SetFolderContent(MPresetTree& node, MKeywordFilter* filter);
    // A folder's label as STML: its name ("<" and "&" escaped), then the
    // found and total counts with a filter, else the total.
    static MStringT<60> FolderLabel(MStringT<60> const& name, int found, int total, bool filtered);
    static void GetFolderCountSearch(MXmlItem& folder, MKeywordFilter* filter, int& total, int& found);
    // The counts a node's label shows: the root's without its direct
    // "Randomizer" and "Randomizer Multi" folders.
    static void GetNodeCounts(MPresetTree const& node, MKeywordFilter* filter, int& total, int& found);
    // The repair of a taken name: "" -> "X"; a last unit from A to Y -> the
    // next letter; otherwise " A" appended; until free, at most 100 times.
    // taken answers whether a name is in use.
    static MStringT<60> RepairName(MStringT<60> name, std::function<bool(MStringT<60> const&)> const& taken);
    // The bucket of the listing's name set (0 to 31).
    static int NameBucket(MStringT<60> const& name);

    void OnTreeSelect(MOnNotifyParams& params);
    void OnListBoxSelect(MOnNotifyParams& params);
    void OnListBoxDoubleClick(MOnNotifyParams& params);
    void OnClearSearch(MOnNotifyParams& params);
    void OnBackup(MOnNotifyParams& params);
    void OnBackupRestore(MOnNotifyParams& params);
    void OnExportDirectory(MOnNotifyParams& params);
    void OnImportDirectory(MOnNotifyParams& params);
    void OnImportDirectoryAll(MOnNotifyParams& params);
    void OnAuthorReport(MOnNotifyParams& params);
    void OnOnlinePresetExchange(MOnNotifyParams& params);
    void OnOnlinePresetExchangeDownload(MOnNotifyParams& params);

    // The STML questions of Replace and Delete (verb "replace" or
    // "delete"): with named presets the name, its HTML tags removed, in
    // red; and of a folder's deletion, its name escaped.
    static MStringT<60> PresetQuestion(char const* verb, MXmlItem const& preset, bool named);
    static MStringT<60> FolderDeleteQuestion(MStringT<60> const& name);

    // The commands on presets. Each changes the document as the window
    // shows it and writes it (a stale database is read again and the
    // command refused); an MException is shown and the file read again.
    void OnAdd(MOnNotifyParams& params);
    void OnAddRandomName(MOnNotifyParams& params);
    void OnRename(MOnNotifyParams& params);
    void OnRandomRename(MOnNotifyParams& params);
    // The owner writes into a fresh element, which takes the stored one's
    // place (with its "name", "info" and "Favourite") only on success.
    void OnReplace(MOnNotifyParams& params);
    void OnDelete(MOnNotifyParams& params);
    void OnSortPresets(MOnNotifyParams& params);
    void OnEditInfo(MOnNotifyParams& params);
    void OnFavourite(MOnNotifyParams& params);
    // Select the row before, after, or one drawn from the shared generator
    // (wrapping) and load it as a double click does.
    void OnSelectPrevPreset(MOnNotifyParams& params);
    void OnSelectNextPreset(MOnNotifyParams& params);
    void OnSelectRandomPresetFromList(MOnNotifyParams& params);

    // The commands on folders.
    void OnAddDirectory(MOnNotifyParams& params);
    void OnRenameDirectory(MOnNotifyParams& params);
    void OnDeleteDirectory(MOnNotifyParams& params);
    void OnAutoOpen(MOnNotifyParams& params);
    void OnOpenAll(MOnNotifyParams& params);
    void OnCloseAll(MOnNotifyParams& params);
    // A reorder inside the list (x: begin row, y: end row), applied by
    // identity: the folder's "Directory" children first, then the moved
    // preset right before the element of the row now after it, or after
    // the last listed one.
    void OnListBoxMove(MOnItemParams<MVector2DT<int>>& params);
    // The list's selected preset appended last in folder; false without a
    // preset or a folder. Its error or stale message is shown from the
    // event queue, after the drop's pointer event.
    bool ProcessTreeDrop(MPresetTree* folder);
    // Raised through the event queue when a drop held messages back.
    MEvent<MOnNotifyParams, MHandlerNoAdditionals> OnHeldMessagesLater;

    // The preset element of the list's selected row, or null.
    MXmlItem* GetSelectedPresetElement() const;
    MPresetManager& GetManager() const { return manager; }
    // The command interface the window's commands run against (tests may
    // replace it).
    void SetCommandUI(std::shared_ptr<MPresetCommandUI> ui);
    MPresetCommandUI& GetCommandUI() { return *commandUI; }

    // Read by tests and by the list's commands.
    char NamedPresets = 0;
    char AutoOpenSwitch = 0;
    char FavouritesSwitch = 0;
    char SortSwitch = 0;
    MPresetTree* RootFolder = nullptr;
    MPresetTreeControl* Tree = nullptr;
    MPresetTree* CurrentFolder = nullptr;
    MButton* FolderAdd = nullptr;
    MButton* FolderRename = nullptr;
    MButton* FolderDelete = nullptr;
    MButton* ImportButton = nullptr;
    MButton* LoadButton = nullptr;
    MButton* PresetRename = nullptr;
    MButton* ReplaceButton = nullptr;
    MButton* PresetDelete = nullptr;
    MButton* SubmitButton = nullptr;
    MButton* SortButton = nullptr;
    PresetListBox* PresetList = nullptr;
    MEditMultiLine* InfoField = nullptr;
    MEdit* SearchField = nullptr;
    // The owner's current preset found at construction, by identifier.
    MStringT<60> PendingPreset;
    bool HasPendingPreset = false;
    // The manager's generation the tree and rows were built from.
    unsigned long long ShownGeneration = 0;

private:
    class CommandUI;

    // The construction's steps, in the order they run.
    // The caption's Backup and Restore buttons.
    void AddBackupButtons();
    // Whether presets are named (the first preset has a name) and whether
    // the tree opens selected folders (more than 19 folders).
    void ReadDatabaseKind(MXmlItem& document);
    // The folder tree on the splitter's left, showing root.
    void BuildFolderTree(MSplitter& splitter, std::unique_ptr<MPresetTree> root);
    // The tree's Auto-open switch and its Open all and Close all buttons.
    void AddTreeCaptionButtons();
    // The folder commands below the tree: Add, Rename, Delete, then Export,
    // Import (and with the secret features Import all and Authors).
    void AddFolderButtons();
    // The preset list on the splitter's right.
    void BuildPresetList(MSplitter& splitter);
    // The list's Favourite, Show and Sort switches (named presets), and its
    // Random, Previous and Next buttons.
    void AddListCaptionButtons();
    // The preset commands below the list: the exchange's two buttons, then
    // Load, Add, Rename, Replace, Delete and Sort.
    void AddPresetButtons();
    // The owner's current preset selected and kept for the state's load.
    void SelectOwnersPreset(MXmlItem& document);
    // The search field and the information field (named presets).
    void AddSearchAndInfo();

    // Rebuilds the tree when the document was replaced since it was built;
    // true when it had to.
    bool RebuildIfReplaced();
    // Builds a new root from the document into the tree control.
    void RebuildNodes();
    // Runs a command against the window's command interface; a database
    // re-read meanwhile only rebuilds the tree. An MException is shown
    // ("Error"), the file read again and the tree rebuilt, unless the
    // window went during the command.
    void RunCommand(void (*command)(MPresetManager&, MPresetCommandUI&));
    // A command's failure: shown ("Error"), then the file read again and
    // the tree rebuilt while the window lasts.
    void CommandFailed(MStringT<60> const& message);
    void OnLoadClick(MOnClickParams& params) { OnListBoxDoubleClick(params); }
    void OnClearClick(MOnClickParams& params) { OnClearSearch(params); }
    void OnImportClick(MOnClickParams& params) { OnImportDirectory(params); }
    void OnExportClick(MOnClickParams& params) { OnExportDirectory(params); }
    void OnImportAllClick(MOnClickParams& params) { OnImportDirectoryAll(params); }
    void OnAuthorsClick(MOnClickParams& params) { OnAuthorReport(params); }
    void OnSubmitClick(MOnClickParams& params) { OnOnlinePresetExchange(params); }
    void OnDownloadClick(MOnClickParams& params) { OnOnlinePresetExchangeDownload(params); }
    void OnSearchChange(MOnNotifyParams& params) { OnTreeSelect(params); }
    void OnBackupClick(MOnItemParams<MCaptionButton*>& params) { OnBackup(params); }
    void OnRestoreClick(MOnItemParams<MCaptionButton*>& params) { OnBackupRestore(params); }
    void OnSwitchClick(MOnItemParams<MCaptionButton*>& params) { OnTreeSelect(params); }
    void OnAddClick(MOnClickParams& params) { OnAdd(params); }
    void OnAddRandomClick(MOnClickParams& params) { OnAddRandomName(params); }
    void OnRenameClick(MOnClickParams& params) { OnRename(params); }
    void OnRandomRenameClick(MOnClickParams& params) { OnRandomRename(params); }
    void OnReplaceClick(MOnClickParams& params) { OnReplace(params); }
    void OnDeleteClick(MOnClickParams& params) { OnDelete(params); }
    void OnSortClick(MOnClickParams& params) { OnSortPresets(params); }
    void OnFolderAddClick(MOnClickParams& params) { OnAddDirectory(params); }
    void OnFolderRenameClick(MOnClickParams& params) { OnRenameDirectory(params); }
    void OnFolderDeleteClick(MOnClickParams& params) { OnDeleteDirectory(params); }
    void OnEditInfoClick(MOnItemParams<MCaptionButton*>& params) { OnEditInfo(params); }
    void OnFavouriteClick(MOnItemParams<MCaptionButton*>& params) { OnFavourite(params); }
    void OnPreviousClick(MOnItemParams<MCaptionButton*>& params) { OnSelectPrevPreset(params); }
    void OnNextClick(MOnItemParams<MCaptionButton*>& params) { OnSelectNextPreset(params); }
    void OnRandomClick(MOnItemParams<MCaptionButton*>& params) { OnSelectRandomPresetFromList(params); }
    void OnAutoOpenClick(MOnItemParams<MCaptionButton*>& params) { OnAutoOpen(params); }
    void OnOpenAllClick(MOnItemParams<MCaptionButton*>& params) { OnOpenAll(params); }
    void OnCloseAllClick(MOnItemParams<MCaptionButton*>& params) { OnCloseAll(params); }

    // The target folder: the selected one, else the root made selected
    // without event; null without a root.
    MPresetTree* TargetFolder();
    // After a modal call: false when the window went, or when the document
    // was replaced meanwhile (the tree then rebuilt). Static, so that the
    // call reaches nothing of a window that went (living says whether
    // window may be used at all).
    static bool StillShown(MPresetWindow* window, std::shared_ptr<bool> const& living);
    // Writes the owner's settings over preset (its name, information and
    // favourite mark kept when named); then the window closes.
    void ReplacePreset(MXmlItem& preset, bool named, std::shared_ptr<bool> const& living);
    // Applies a change to the shown document and writes it; a stale file
    // is read again, the tree rebuilt and the command refused (false).
    bool Commit(std::function<void()> const& change);
    // Runs body; an MException is shown, the file read again and the tree
    // rebuilt (unless the window went).
    void Guarded(std::function<void()> const& body);
    // A command's error or stale message: shown at once, or held while a
    // drop runs.
    void ShowCommandError(MStringT<60> const& text);
    // Shows the held messages while the window lasts.
    void OnHeldMessages(MOnNotifyParams& params);
    // Selects the row and loads it as a double click does.
    void SelectAndLoad(int row, MOnNotifyParams& params);
    // The owner's silent or asking save into a fresh free-standing element
    // with the preset mark; false when refused.
    bool OwnerSave(MXmlItem& fresh, char silent, MStringT<60> const& name);
    // "Add" asks the name first and adds when the naming window closes
    // with ok; "Add with random name" adds at once.
    void AddPresetCommand(bool randomName);
    // Adds the owner's settings (written silently) to the target folder,
    // named name and info or with a random name; then the window closes.
    void AddFromOwner(bool randomName, MStringT<60> const& name, MStringT<60> const& info);

    MPresetManager& manager;
    // False once the window is gone: a command that was running when a
    // modal question let the window be destroyed stops touching it.
    std::shared_ptr<bool> alive = std::make_shared<bool>(true);
    std::shared_ptr<MPresetCommandUI> commandUI;
    bool refreshing = false;
    bool holdingMessages = false;
    std::vector<MStringT<60>> heldMessages;
};

// The preset window's steps of the preset managers' GUI (MPresetGui);
// Install installs that GUI.
struct MPresetWindowInstaller
{
    // Destroys a shown window; otherwise makes a new one over control
    // (destroying any held one), holds it and shows it, modally when modal
    // is set or control's window runs modally.
    static void ShowPresetWindow(MPresetManager& manager, MControl& control, char modal);
    static void DestroyPresetWindow(MPresetManager::MPresetWindow* window);
    static void Install();
};
