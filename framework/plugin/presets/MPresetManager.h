#pragma once

#include "runtime/MServiceSlot.h"
#include "containers/MList.h"
#include "events/MEvent.h"
#include "files/MFile.h"
#include "text/MString.h"
#include "xml/MXmlItem.h"

#include <type_traits>

class MCaptionButton;
class MContent;
class MControl;
class MPresetBase;
class MXmlStore;

// The identity of a preset manager's current preset, stored with its owner.
// Saving writes "CurrentPresetID" when the ID is set and never a name;
// loading takes the ID ("" when missing) and "CurrentPresetName" where an
// older document carries it, otherwise the text after the ID's last "~"
// (the whole ID without one).
class MPresetManagerState
{
public:
    void Store(MXmlStore& store);

    MStringT<60> currentPresetID;
    MStringT<60> currentPresetName;
};

// The named preset database of one preset owner: a document of "preset"
// elements sorted into "Directory" folders, kept in memory and in one file
// per database name at the top of the user's data folder ("<name>.presets",
// MBX without zlib; "<name>presets.xml" is the former name, read while the
// current file is missing and never written). Presets with a name are kept
// packed: the element carries only "name", "info", "compressed",
// "Favourite" and "ExchangeIndex", its value the whole preset as MBX.
//
// Several managers (instances, processes) share one file. Reading takes no
// lock: every write is an atomic rename. The document is read again when the
// file's stamp (size, time, device, inode) differs from the one seen at the
// last read or write. Every change follows one protocol: the file's lock
// (MFileLock) is taken, the file is checked against the seen stamp, the
// change is applied and saved, the lock is let go. Quick operations read
// the file again under the lock first (Change); commands that change what a
// window showed earlier are refused as stale when the file changed since
// (ChangeShown). A file that exists but cannot be read leaves the document
// empty and blocks every save to it, so that its presets are never replaced
// by an empty database.
//
// The window and the caption buttons belong to the GUI library, which
// reaches a manager through the installed MPresetManagerGui; without one
// the manager keeps its database and does nothing visible. An unbound
// manager (no name, no path) reads, writes and creates nothing. Main thread.
class MPresetManager : public MEventTarget
{
public:
    // Defined by the GUI library.
    class MPresetManagerCaptionButton;
    class MPresetWindow;
    class MPresetTree;
    class MPresetTreeControl;
    class PresetListBox;

    // What a change of the database came to.
    enum class ChangeResult : char
    {
        Saved,     // written to the file
        Unchanged, // nothing written: nothing was changed, or the manager is unbound
        Stale      // the file changed since the document was read or written:
                   // nothing written; read it again (LoadXMLForced) and refuse
    };

    // The reader's bound that a saved database must keep within, so that it
    // loads again (MXmlItem::MaxDocumentBytes unless a test lowered it).
    static long long GetDocumentBound();

    MPresetManager();
    MPresetManager(MPresetManager const&) = delete;
    MPresetManager& operator=(MPresetManager const&) = delete;
    ~MPresetManager() override;

    // Binds the manager to its owner, the database name, the owner's control
    // (may be null) and an explicit database file (empty: the standard
    // place). With the same name and path only owner and control change;
    // otherwise the document is emptied and the preset window closed.
    // Nothing is read until the first LoadXML.
    void Initialize(MPresetBase& owner, MStringT<60> const& name, MControl* ownerControl, MStringT<60> const& path);
    // A name or a path is set.
    bool IsBound() const { return !name.IsEmpty() || !path.IsEmpty(); }

    // The database file: the explicit path, or "<name>.presets" in the
    // user's data folder (copied there from the machine-wide one on first
    // use). The former file "<name>presets.xml" beside it; none with an
    // explicit path.
    MStringT<60> GetPresetFilePath() const;
    MStringT<60> GetPresetFileName() const;
    MStringT<60> GetPresetFileNamePrev() const;
    MStringT<60> GetPresetFilePathPrev() const;

    // Brings the document up to date: read again unless the document has
    // content and the file's stamp is the one seen. Freshly read unpacked
    // presets are packed and, under the lock and only while the file is
    // still the one read, written back. A missing file falls back to the
    // former name (read as it is, nothing written). A file that cannot be
    // read leaves the document empty and blocks saving (IsFileUnreadable)
    // until a later read succeeds. MException of the reading is not passed
    // on.
    void LoadXML();
    // Reads the file whatever its stamp, without the former name.
    void LoadXMLForced();
    // Records the stamp of the file in use as seen (after an own write). An
    // MException leaves it; other exceptions are reported and passed over.
    void UpdateXMLTime();

    // Packs the document below root: flattens the "ONLINE EXCHANGE" folder,
    // packs every named unpacked preset, removes empty nameless ones; stops
    // and returns 0 at a nameless preset with content. Non-zero when it
    // changed the document.
    static int Compress(MXmlItem& root);

    // The save steps, under the lock: refused with MException while the file
    // is unreadable or when the written form would pass the reader's bound;
    // Stale when the file changed since the document was read or written.
    // Otherwise marks, packs and writes the document and records the stamp.
    ChangeResult Save();
    // A quick operation's change: under the lock, reads the file when it
    // changed (LoadXML), runs apply(document) and saves when it returns
    // true. Unbound: apply in memory only.
    template <typename Apply>
    ChangeResult Change(Apply&& apply)
    {
        return RunChange(true, &Call<Apply>, Context(apply));
    }
    // A change of the document as it was shown earlier: under the lock,
    // Stale without calling apply when the file changed since; otherwise
    // as Change.
    template <typename Apply>
    ChangeResult ChangeShown(Apply&& apply)
    {
        return RunChange(false, &Call<Apply>, Context(apply));
    }

    // The database document. Its elements are valid until the generation
    // changes (every read or emptying that replaces the document).
    MXmlItem& GetDocument() { return document; }
    unsigned long long GetGeneration() const { return generation; }
    // The file in use exists but could not be read at the last reading.
    bool IsFileUnreadable() const { return unreadable; }
    MStringT<60> const& GetFilePathInUse() const { return filePathInUse; }
    MFileStamp const& GetSeenStamp() const { return seenStamp; }

    // ---- Identifiers, the flat preset list and the owner's load ----------
    //
    // A preset is remembered by its identifier: the "Name" values of the
    // folders that enclose it below the root, then its own "name", joined by
    // "~" ("E~F~A"; a preset directly under the root is its name alone; the
    // root's name is never part of it). A preset without a name is "~" and
    // its position in the flat preset list. Values compare case-sensitively
    // (keys do not), so "randomizer" is an ordinary folder. The flat preset
    // list is the order the user steps through: a folder's own presets in
    // document order, then its sub-folders by name. Its pointers are valid
    // until the generation changes; build it anew after each LoadXML.

    // A folder's "Directory" element as an item of a list to sort: folders
    // order by their "Name" (empty when missing) under CompareStrings (case
    // and diacritics ignored); the sort is stable, so equal names keep their
    // document order. A view: it points at the element and owns nothing.
    class MDirectoryItem
    {
    public:
        explicit MDirectoryItem(MXmlItem& folder) : folder(&folder) {}
        MXmlItem& GetFolder() const { return *folder; }
        int Compare(MDirectoryItem const& other) const;

    private:
        MXmlItem* folder;
    };

    // Appends to list (not emptied first) the presets of folder and of all
    // folders below it, in list order. With skipRandomizer set, the first
    // direct sub-folders named "Randomizer" and "Randomizer Multi" are left
    // out with everything in them; deeper folders of those names are listed.
    static void GetPresetList(MXmlItem& folder, MPointerList<MXmlItem, 0>& list, char skipRandomizer);
    // The position in list of the preset that id names below root, or -1:
    // "" gives -1; "~" and a decimal (an optional "-", digits up to the
    // first other unit, none read as 0) names that position when it lies in
    // the list; otherwise each part but the last steps into the first
    // direct sub-folder of that "Name", the last is the first direct preset
    // of that "name", and its position is found by identity.
    static int GetPresetIndexByID(MXmlItem const& root, MPointerList<MXmlItem, 0> const& list, MStringT<60> id);
    // The identifier of a preset of the list: its name path when it has a
    // "name", otherwise "~" and its position in list (-1 when absent).
    static MStringT<60> GetPresetID(MXmlItem const& preset, MPointerList<MXmlItem, 0> const& list);
    // The name path of a preset (its "name", empty when missing, after the
    // enclosing folders' "Name"s). The separator is always "~", whatever is
    // passed: identifiers must read back.
    static MStringT<60> GetPresetIDBase(MXmlItem const& preset, MChar separator = MChar(u'~'));

    // Hands a stored preset to the owner: its full content (ExtractPreset)
    // in a document of its own whose top element carries the preset mark
    // during the owner's LoadPreset, so the database itself never changes.
    // False when unbound, without an owner, or when the owner refused or
    // threw MException (not shown; no event). On true raises onPresetLoaded
    // at once with the owner control as the notifying control, then has the
    // owner control measured and initialised again (MPluginControlServices::
    // InitializeWindow), so that a changed layout takes effect. A packed
    // value that cannot be read raises the reader's MException; the owner
    // is not called.
    bool LoadPreset(MXmlItem& preset, MControl* control);
    // The full content of a stored preset into target (emptied first): a
    // packed preset's value read as a document, an unpacked preset copied
    // whole (name, attributes, value, children). Neither shared attributes
    // nor the preset mark are applied. The reader's MException passes on.
    static void LoadPresetXML(MXmlItem const& preset, MXmlItem& target);
    // The content of a stored preset as its owner receives it:
    // LoadPresetXML, then its shared attributes, the preset's own values
    // winning over its folder's whether it is packed or not (packing moves
    // them into the content): a folder's value fills only a number the
    // preset lacks. Every reader of a preset's settings (the load, a list's
    // extracted item) goes through this.
    static void ExtractPreset(MXmlItem const& preset, MXmlItem& target);
    // Shared attributes "SharedAttribute0" to "SharedAttribute99": for each
    // number from 0, stored's own value, else its direct parent's, is set on
    // target; the first number on neither ends the set. Nothing here reads
    // their values; they are for the owner.
    static void CopySharedAttributes(MXmlItem const& stored, MXmlItem& target);
    // Sets "ExchangeIndex" to value on the presets of folder and of all
    // folders below it (with overwrite clear, only on those without one);
    // returns how many it set.
    static int SetExchangeIndex(MXmlItem& folder, char overwrite, MStringT<60> const& value);
    // The key by which presets of two databases are matched when merging:
    // the "name" when present, else GetPresetIDFromAttributes.
    static MStringT<60> GetPresetName(MXmlItem const& preset);
    // The key of a preset without a name: a packed one's value as text
    // (Base64), else "key=value;" over its attributes in stored order
    // without "ExchangeIndex". MException "Cannot merge presets without
    // names." for a preset with child elements, which has no such key.
    static MStringT<60> GetPresetIDFromAttributes(MXmlItem const& preset);
    // Merges the children of source into the folder target and returns how
    // many presets it added or replaced, over all levels. Presets are keyed
    // by GetPresetIDFromAttributes (byIdentifier set) or GetPresetName; keys
    // and folder names match whatever the case of "A" to "Z". A source
    // preset whose key is one of target's direct presets is skipped
    // (duplicateMode 0) or replaces it (1: a packed source leaves the stored
    // preset's other attributes, drops its children, sets "compressed" to
    // "1" and takes the packed value; an unpacked one is copied whole);
    // with mode 2 or no match it is appended as a deep copy. exchangeIndex
    // >= 0 stamps "ExchangeIndex" on every preset added or replaced. Source
    // folders (their "Name" required) are renamed by the category table
    // first when categorize is set, then merged recursively into the target
    // folder of that name (presets keyed by name from there on) or appended
    // as a copy whose presets all count. Other children are ignored, and
    // neither the added presets nor the added folders are matched again,
    // so equal source entries all arrive. MException of the keys and the
    // names passes on; what was merged before stays.
    static int Merge(MXmlItem& target, MXmlItem& source, int exchangeIndex, int duplicateMode, char categorize,
                     char byIdentifier);

    // ---- Quick operations -------------------------------------------------
    //
    // What a caption button, a menu or another control does without the
    // preset window. On an unbound manager each does nothing (false); those
    // that read the database bring it up to date first (LoadXML). Where the
    // owner writes a preset, it writes into a free-standing "preset" element
    // carrying the preset mark, outside the file's lock (it may ask the
    // user); only on its success is that element put in place, under the
    // lock, on the freshly read document (Change). Main thread.

    // Loads the preset step places from the current one (-1 previous, +1
    // next) in the flat list without the randomizer folders, wrapping at
    // both ends; without a current preset in the list next gives the first
    // and previous the second-to-last. The preset becomes the current one
    // whatever the owner's load answered (an unreadable packed value counts
    // as refused, so stepping passes it), its name is shown and the preset
    // window destroyed. False for an empty list.
    bool LoadNextPreset(MControl* control, int step);
    // As LoadNextPreset with a preset drawn from the shared generator: up to
    // ten draws (output modulo count), the first whose identifier is not the
    // current one's (CompareStrings) standing, else the tenth; then
    // onRandomPresetSelected at once.
    bool SelectRandomPreset(MControl* control);
    // Stores the owner's present settings as the current preset (the list
    // with the randomizer folders): the owner writes silently into a fresh
    // element holding the stored preset's attributes without "compressed"
    // ("name", "info", "Favourite" and the rest stay), which then replaces
    // the stored preset's content. A refusal or an exception of the owner
    // leaves the file as it was (false; the exception passes on). False for
    // an empty list; MException "No preset is selected." when the current
    // preset is not found. control null: the owner control; neither: false.
    bool ReplaceCurrentPreset(MControl* control);
    // Appends a new preset at the end of the root with the owner's settings
    // written silently and the given "name". Nothing is stored when the
    // owner refuses.
    void AddNamedPreset(MControl& control, MStringT<60> name);
    // The same with the naming window (name proposed, or "Preset 1"): the
    // preset, with its "name" and "info", is added when the window closes
    // with ok (inside a host after this returned); cancelling, or the
    // window's control going first, stores nothing.
    void AddPreset(MControl& control, MStringT<60> const& name);
    // The owner's settings (written silently into an element named after the
    // database) onto the clipboard as text: the Base64 text of the
    // compressed MBX, or with Alt held (0x20) text XML. False when the
    // clipboard is not there, the owner refused, or on an MException; other
    // exceptions are reported ("MPresetManager::ClipboardCopy") and false.
    bool ClipboardCopy(MControl& control);
    // The clipboard's text read as a document of any stored form (an empty
    // element when it is none) and handed to the owner's LoadPreset; on
    // true onPresetLoaded and the owner control's re-measure follow, as in
    // LoadPreset. The current preset stays. Exceptions as in ClipboardCopy.
    bool ClipboardPaste(MControl& control);

    // One word of the word list "WORDLIST<number>.txt" at the top of the
    // user's data folder (copied there from the machine-wide one on first
    // use; 8-bit text, a byte a character): a position drawn from the shared
    // generator (output modulo the file's size), the rest of its line
    // skipped, the next line with whitespace cut off both ends. The lists
    // are read as rings: after the last line comes the first. MException
    // for a missing or empty list; the file is closed on every path.
    static MStringT<60> ReadWordFromWordList(int number);
    // A word of list 1, a space and a word of list 2 (in this order), in
    // lower case with the first character made upper case when it is one of
    // "a" to "z".
    static MStringT<60> GenerateRandomName();

    // ---- The randomizer ------------------------------------------------------
    //
    // Random settings blended from the database's presets, handed to the
    // owner as a preset is (headless; main thread). After LoadXML (an
    // unbound manager uses its in-memory document), each choice one draw of
    // the shared generator, in this order:
    // - the randomizer folder, a "Directory" of the root: "Randomizer" when
    //   present and a coin (lowest output bit) gives 0, single mode; else
    //   "Randomizer Multi" in multi mode when present, else "Randomizer"
    //   (when present) in single mode;
    // - the pool: the root without a randomizer folder; the folder itself
    //   without sub-folders; otherwise one of its "Directory" children by
    //   weight ("Probability", default 100), whose "AllowPostProcessing"
    //   (default 1, read as a byte) switches the owner's post-processing;
    // - N presets of the pool (GetPresetList, nothing left out); below two
    //   nothing is loaded, which counts as taken;
    // - the base: by weight when the first preset carries "Probability"
    //   (those without count 100), else output modulo N; its content
    //   (LoadPresetXML) becomes the blend;
    // - unless the pool's "Merge" is 0: "Iterations" (<= 0: none) or a count
    //   from the presets left, each round output modulo the presets left,
    //   merged with RandomMerge (recursive) and its shared attributes
    //   copied; a preset is blended in once at most;
    // - the pool's shared attributes; "Edit" = "1" on the child
    //   "ActivePreset" (created when missing).
    // A weighted choice takes the first entry whose running sum (64 bits,
    // weights below 0 counting as 0) exceeds output modulo the total, so
    // each entry gets exactly its weight's share and 0 is never chosen; a
    // total of 0 draws nothing and takes the first entry.
    // The owner's LoadPreset(blend, owner control) runs with the preset mark
    // and the randomizer mark on the blend; a refusal or an MException is a
    // blend not taken. Then the current preset is cleared and its name
    // shown, the owner's RandomizeUsingPresets runs when post-processing is
    // allowed, onRandomized is raised at once (no notifying control), and
    // when taken onPresetLoaded follows as after a preset's load. Returns N
    // (N * N in multi mode, at most INT_MAX) when taken, else 0. The
    // database, its file and the preset window stay as they were.
    int Randomize();

    // ---- Reading presets by position --------------------------------------
    //
    // The "preset" elements directly under the document's root, in document
    // order (presets inside folders are not among them), as the root menu
    // and the style settings read them. A view on the manager's document as
    // it is (no LoadXML): its answers are valid until the generation
    // changes.
    class Lister
    {
    public:
        explicit Lister(MPresetManager& manager) : manager(&manager) {}

        // Appends to contents, while it holds fewer than maximum entries,
        // what the owner shows for each preset (GetPresetContent): one entry
        // per preset, so that an entry's position is the preset's position
        // (an empty content where the owner shows nothing, where there is no
        // owner, or where a packed preset cannot be read). An owner that
        // needs the data (IsPresetContentNeedData) is given a packed preset
        // unpacked into a document of its own, otherwise the element.
        void GetContents(MControl& control, MStaticListC<MContent, 0>& contents, int maximum);
        // The preset at index; MException "Preset hasn't been found." for
        // an index outside the presets.
        MXmlItem* GetItemRaw(int index);
        // The preset at index in full into result: a packed one unpacked
        // with its shared attributes (ExtractPreset: its own values win over
        // the folder's), an unpacked one copied. The same error as GetItemRaw; the reader's MException of a
        // packed value passes on.
        void GetItemExtracted(int index, MXmlItem& result);

    private:
        MPresetManager* manager;
    };

    // ---- Caption buttons (defined by the GUI library) ------------------------
    //
    // The manager's buttons in the caption of window, which owns them; the
    // manager borrows them (GetCaptionButtons) until "Presets" goes. Their
    // clicks reach the handlers below with the manager as the event target.

    // "Presets" (order key 156; the preset window, or the root menu with
    // simpleMenu), with navigation "Previous" and "Next" (157, 158), with
    // random "Random" (159); the last of them ends the group. With showName
    // > 0 "Presets" shows the current preset's name. Answers "Presets".
    MCaptionButton* CreateCaptionButton(MControl& window, int showName, char simpleMenu, char withRandom,
                                        char withNavigation);
    // "Copy" and "Paste" (165) through the clipboard; "Paste" ends the group.
    void CreateCaptionButtonsCopyPaste(MControl& window);
    // "Random" settings from the presets (166), as the text "Random" or the
    // icon; it runs the randomizer when connect is set (otherwise the caller
    // connects its own handler). Ends its group; answers the button.
    MCaptionButton* CreateCaptionButtonRandom(MControl& window, char asText, char connect);

    // Shows the current preset's name on the "Presets" button.
    void UpdatePresetName();
    // Destroys the preset window, if any, through the GUI library.
    void DestroyPresetWindow();
    // The preset window over control (toggled by the GUI library), and the
    // root menu: 0 nothing more to do, 1 "Presets" chosen, 255 "Edit"
    // chosen (0 without the GUI library).
    void ShowPresetWindow(MControl& control, char modal);
    char ShowRootMenu(MControl& control, char withEdit);

    // ---- Handlers ----------------------------------------------------------
    //
    // For buttons and menus: the notifying control is the clicked one. Add
    // them with the manager as the event target, so that they go with it.
    // Exceptions are left to the event dispatch (an MException ends the
    // handler quietly), except in OnCreatePreset.

    // Unbound: nothing. With the command modifier held (0x10) a random
    // preset, otherwise the preset window.
    void OnSelectPreset(MOnNotifyParams& params);
    // The root menu; the preset window when it answers non-zero.
    void OnSelectPresetSimple(MOnNotifyParams& params);
    void OnLoadPreviousPreset(MOnNotifyParams& params);
    void OnLoadNextPreset(MOnNotifyParams& params);
    void OnSelectRandomPreset(MOnNotifyParams& params);
    void OnReplaceCurrentPreset(MOnNotifyParams& params);
    // Unbound: nothing. A preset added under a random name; an MException
    // of the naming or the adding is shown (MPluginDialogs::ShowError) over
    // the control with an empty window name.
    void OnCreatePreset(MOnNotifyParams& params);
    void OnClipboardCopy(MOnNotifyParams& params);
    void OnClipboardPaste(MOnNotifyParams& params);
    void OnRandomizeHandler(MOnNotifyParams& params);
    // The "Presets" caption button is being destroyed: the manager forgets
    // it and empties (and frees) its list of caption buttons.
    void OnPresetButtonDestroy(MOnNotifyParams& params);

    MPresetBase* GetOwner() const { return owner; }
    MStringT<60> const& GetName() const { return name; }
    MStringT<60> const& GetPath() const { return path; }
    // The owner control: the control the manager's windows and menus belong
    // to; may be null.
    MControl* GetParent() const { return ownerControl; }
    MStringT<60> const& GetOnlineExchangeAddress() const { return onlineExchangeAddress; }
    MStringT<60> const& GetCaptionText() const { return captionText; }
    MPresetManagerState& GetState() { return state; }
    MPresetManagerState& GetCurrentPreset() { return *currentPreset; }

    // What the GUI library keeps in the manager: the "Presets" button and
    // every caption button it made for the manager (borrowed), whether the
    // button shows the current preset's name, and the preset window (owned,
    // destroyed through the installed MPresetManagerGui).
    MPresetManagerCaptionButton* GetPresetsButton() const { return presetsButton; }
    void SetPresetsButton(MPresetManagerCaptionButton* button) { presetsButton = button; }
    MPointerList<MCaptionButton, 8>& GetCaptionButtons() { return captionButtons; }
    char GetShowName() const { return showName; }
    void SetShowName(char show) { showName = show; }
    MPresetWindow* GetPresetWindow() const { return presetWindow; }
    void SetPresetWindow(MPresetWindow* window) { presetWindow = window; }

private:
    template <typename Apply>
    static void* Context(Apply& apply)
    {
        return const_cast<void*>(static_cast<void const*>(&apply));
    }
    template <typename Apply>
    static bool Call(void* apply, MXmlItem& document)
    {
        return (*static_cast<std::remove_reference_t<Apply>*>(apply))(document);
    }
    ChangeResult RunChange(bool read, bool (*apply)(void*, MXmlItem&), void* context);
    // After the owner took settings: onPresetLoaded at once with the owner
    // control as the notifying control, then the owner control measured
    // and initialised again.
    void NotifyPresetLoaded();
    // The shared step of LoadNextPreset and SelectRandomPreset: loads the
    // preset at index of list, records it as current, shows its name.
    void LoadAsCurrent(MPointerList<MXmlItem, 0> const& list, int index, MControl* control);
    // A new preset from the owner (silent or with its naming window),
    // stored at the end of the root when the owner wrote it.
    void AddOwnersPreset(MControl& control, char silent, MStringT<60> const& name);
    // Adds a preset of the owner's settings named name; info, when given,
    // is the answer of the naming window and is stored with the name.
    void AddOwnersNamedPreset(MControl& control, MStringT<60> const& name, MStringT<60> const* info);

    // Reads the file in use into the document (the former name as well when
    // asked); the document's root name and, when asked, the mark first.
    void ReadFile(bool previous, bool markFirst);
    // The written form of the document into path, refused past the bound.
    void WriteDocument(MStringT<60> const& path);
    // Writes the freshly packed document back when the file is still the
    // one read (stamp read), under the lock.
    void WriteBack(MFileStamp const& read);
    // The present stamp of the file in use; the default stamp for none.
    MFileStamp CurrentStamp() const;
    void CheckReadable() const;

    MStringT<60> name;
    MStringT<60> path;
    MPresetBase* owner = nullptr;
    MControl* ownerControl = nullptr;
    MStringT<60> onlineExchangeAddress;
    MPresetManagerCaptionButton* presetsButton = nullptr;
    MPointerList<MCaptionButton, 8> captionButtons;
    char showName = 1;

public:
    // Raised at once after the owner took settings from a preset, the
    // clipboard or the randomizer; after every run of the randomizer
    // (owners subscribe to re-derive what the preset leaves open); after a
    // random preset was selected.
    MEvent<MOnNotifyParams, MHandlerNoAdditionals> onPresetLoaded;
    MEvent<MOnNotifyParams, MHandlerNoAdditionals> onRandomized;
    MEvent<MOnNotifyParams, MHandlerNoAdditionals> onRandomPresetSelected;

private:
    MPresetManagerState state;
    MPresetManagerState* currentPreset = &state;
    MXmlItem document;
    MStringT<60> filePathInUse;
    MFileStamp seenStamp;
    MPresetWindow* presetWindow = nullptr;
    MStringT<60> captionText;
    unsigned long long generation = 0;
    bool unreadable = false;
};

// What the GUI library's preset database does for a manager. While none is
// installed nothing happens: no name is shown, no window or menu opens
// (the menu answers 0), no buttons are down, and copy and paste answer
// false.
class MPresetManagerGui
{
public:
    virtual void UpdatePresetName(MPresetManager& manager) = 0;
    // Destroys a preset window that the GUI library made for a manager.
    virtual void DestroyPresetWindow(MPresetManager::MPresetWindow* window) = 0;
    // Toggles the preset window over control; shows the root menu and
    // answers as MPresetManager::ShowRootMenu does.
    virtual void ShowPresetWindow(MPresetManager& manager, MControl& control, char modal) = 0;
    virtual char ShowRootMenu(MPresetManager& manager, MControl& control, char withEdit) = 0;
    // The mouse-button and modifier flags of a control's window (1 left,
    // 2 middle, 4 right, 0x10 command, 0x20 Alt, 0x40 Shift).
    virtual int GetButtons(MControl& control) = 0;
    // The system clipboard as plain text. Set puts a text on it; Get reads
    // its text (empty when it holds none). Both answer false when there is
    // no clipboard.
    virtual bool SetClipboardText(MStringT<60> const& text) = 0;
    virtual bool GetClipboardText(MStringT<60>& text) = 0;

    static MServiceSlot<MPresetManagerGui> Installed;

protected:
    // Not destroyed through the interface (MProcessService).
    ~MPresetManagerGui() = default;
};
