// The preset window in the control rig: which controls exist for each kind
// of database, the listing with search, favourites and sort, the repair of
// duplicate names and its save, the folder labels, the tree's hidden
// folders and order, the enabling, and a second manager writing the file
// while the window is open.
#include "presets/MPresetWindow.h"

#include "DriftBuildPaths.h"
#include "controls/MButton.h"
#include "controls/MScrollBar.h"
#include "core/MCaptionButton.h"
#include "core/MControl.h"
#include "core/MModalValue.h"
#include "core/MPresetBase.h"
#include "core/MWindows.h"
#include "files/MFile.h"
#include "lists/MListBox.h"
#include "presets/MPresetCommands.h"
#include "presets/MPresetManager.h"
#include "presets/MPresetManagerCaptionButton.h"
#include "presets/StoredPresets.h"
#include "support/gui/MNamelessPresetGui.h"
#include "support/gui/MControlTestRig.h"
#include "support/gui/MDialogScript.h"
#include "support/gui/MTestChildProcess.h"
#include "support/gui/MTestText.h"
#include "text/MEdit.h"
#include "text/MKeywordFilter.h"
#include "xml/MXmlItem.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace MPresetWindowTest
{
using MTestText::Str;
using Strings = std::vector<std::string>;
using Window = MPresetManager::MPresetWindow;

// The default owner, counting the loads.
class CountingOwner : public MPresetBase
{
public:
    // A preset without a name attribute is recorded as "-", which keeps it apart from one whose
    // name is present but empty. Returning true reports success, so the callers go on to mark the
    // preset as current.
    bool LoadPreset(MXmlItem& preset, MControl*) override
    {
        loaded.push_back(Str(preset.GetAttribute(MStringT<60>("name"), MStringT<60>("-"))));
        return true;
    }
    Strings loaded;
};

// Every control below control, depth first.
void Collect(MControl& control, Strings& ids)
{
    // The identifier is pushed before the recursion, so a parent comes ahead of its children. The
    // starting control itself is left out.
    for (int i = 0; i < control.SubControls.GetCount(); ++i)
    {
        ids.push_back(Str(control.SubControls[i]->ID));
        Collect(*control.SubControls[i], ids);
    }
}

bool Has(Strings const& ids, char const* id)
{
    for (auto const& each : ids)
        if (each == id)
            return true;
    return false;
}

// Reads the texts the list shows, not the document's attributes. The two can differ: an empty
// stored name appears here as "Unnamed preset".
Strings Rows(Window& window)
{
    Strings out;
    for (int i = 0; i < window.PresetList->Items->GetCount(); ++i)
        out.push_back(Str((*window.PresetList->Items)[i]->Content.GetText()));
    return out;
}

// Describes the direct children only, each as "Name@Order". The Order attribute acts as a tag from
// the document, so a test can tell "b" from "B" and see which element a node came from. Without
// that attribute the text ends at the "@", as in "Bass@".
Strings Folders(MPresetManager::MPresetTree& node)
{
    Strings out;
    for (int i = 0; i < node.Children.GetCount(); ++i)
        out.push_back(Str(node.Children[i]->Name) + "@" +
                      Str(node.Children[i]->Element->GetAttribute(MStringT<60>("Order"), MStringT<60>())));
    return out;
}

// Each test body is a member of a class derived from this one but declared outside the namespace,
// so unqualified lookup finds inherited members and not the namespace's helpers. The aliases and
// forwarders bring those names in. The Folders helpers have no forwarder and are therefore called
// with the namespace in front.
class Fixture : public ::testing::Test
{
protected:
    using Strings = std::vector<std::string>;
    using Window = MPresetManager::MPresetWindow;
    static std::string Str(MStringT<60> const& text) { return MTestText::Str(text); }
    // The qualified name is needed: a plain Has would find this member first and call itself
    // without end.
    static bool Has(Strings const& ids, char const* id) { return MPresetWindowTest::Has(ids, id); }
    static Strings Rows(Window& window) { return MPresetWindowTest::Rows(window); }

    Fixture() { rig.Initialize(); }
    // The window goes first, while the manager, the owner and the rig still exist. The switch is
    // static and would otherwise stay on for the next test in the same process.
    ~Fixture() override
    {
        manager.DestroyPresetWindow();
        window = nullptr;
        MWindows::EnableSecretFeatures = false;
    }

    std::string Path() { return rig.gui.dataHome.Data("pw.presets"); }
    // Can be called again within a test, since opening the stream replaces the old content. The
    // stream is a temporary that closes at the end of its statement, so the file is complete
    // before the manager is initialised with the same "pw" name.
    void Database(std::string const& presets)
    {
        std::filesystem::create_directories(std::filesystem::path(Path()).parent_path());
        std::ofstream(Path(), std::ios::binary) << "<pwpresets>" + presets + "</pwpresets>";
        manager.Initialize(owner, MStringT<60>("pw"), rig.Window.get(), MStringT<60>());
    }
    // The window is registered with the manager, and the tests take it away through
    // DestroyPresetWindow, never with delete. Actualise runs before the return, so rows and button
    // states can be read at once.
    Window& Open()
    {
        window = new Window(manager, *rig.Window);
        manager.SetPresetWindow(window);
        window->Actualise();
        return *window;
    }
    Strings Ids()
    {
        Strings ids;
        Collect(*window, ids);
        return ids;
    }
    // Actualise is called directly, so the rows already match the text when this returns.
    void Search(char const* text)
    {
        window->SearchField->SetText(MStringT<60>(text));
        window->Actualise();
    }
    // The index counts the tree's visible, sorted children, not the folders in document order.
    // With "online Exchange" written before "Empty", index 0 is "Empty".
    void SelectFolder(int child)
    {
        window->Tree->SetSelectedItem(window->RootFolder->Children[child], 0);
        window->Actualise();
    }

    // Members are destroyed in reverse order, so the manager goes before the owner and the rig
    // window it was initialised with. Keep it declared after them.
    MNamelessPresetGui presetGui;
    MControlTestRig rig;
    CountingOwner owner;
    MPresetManager manager;
    // A plain pointer for the helpers above. It must be set to null whenever the window is
    // destroyed through the manager, or it would dangle.
    Window* window = nullptr;
};

// Builds empty folders F0, F1 and so on. It shares its name with the tree helper, and the argument
// type selects between them.
std::string Folders(int count)
{
    std::string out;
    for (int i = 0; i < count; ++i)
        out += "<Directory Name=\"F" + std::to_string(i) + "\"/>";
    return out;
}
} // namespace MPresetWindowTest

using PresetWindow = MPresetWindowTest::Fixture;

TEST_F(PresetWindow, TheControlsFollowTheNamedPresetsFlag)
{
    struct Case
    {
        char const* name;
        std::string presets;
        bool named;
    };
    // The first preset in document order decides, even inside a folder. In the second case the
    // unnamed preset in "A" comes before "B", so the whole window is built for unnamed presets
    // although a named one follows.
    Case const cases[] = {
        {"empty", "", false},
        {"first without name", "<Directory Name=\"A\"><preset Level=\"1\"/></Directory><preset name=\"B\"/>", false},
        {"named", "<preset name=\"B\" info=\"x\"/>", true},
    };
    for (Case const& c : cases)
    {
        SCOPED_TRACE(c.name);
        Database(c.presets);
        Window& w = Open();
        Strings const ids = Ids();
        EXPECT_EQ(w.NamedPresets != 0, c.named);
        for (char const* id : {"Search", "Clear", "info"})
        {
            EXPECT_EQ(Has(ids, id), c.named) << id;
        }
        for (char const* id : {"splitter", "tree", "listbox", "add", "rename", "delete", "export", "import", "load",
                               "replace", "OnlinePresetExchange"})
        {
            EXPECT_TRUE(Has(ids, id)) << id;
        }
        EXPECT_FALSE(Has(ids, "importall"));
        EXPECT_FALSE(Has(ids, "randomrename"));
        EXPECT_FALSE(Has(ids, "sort"));
        // The identifier "rename" cannot show this, because the folder's rename button carries it
        // for both kinds of database. Only the pointer tells whether the preset's own rename
        // button exists.
        EXPECT_EQ(w.PresetRename != nullptr, c.named);
        EXPECT_EQ(Str(w.ID), "Presets_pw");
        // The next round writes a new database and opens a new window, so this one has to be gone
        // first. From here on w refers to a destroyed object.
        manager.DestroyPresetWindow();
        window = nullptr;
    }
}

TEST_F(PresetWindow, TheHiddenSwitchAddsItsButtons)
{
    // Set before Open, because the choice of controls is made while the window is built. The
    // fixture's destructor turns it off again.
    MWindows::EnableSecretFeatures = true;
    Database("<preset name=\"B\"/>");
    Open();
    Strings const ids = Ids();
    EXPECT_TRUE(Has(ids, "importall"));
    EXPECT_TRUE(Has(ids, "randomrename"));
    EXPECT_TRUE(Has(ids, "sort"));
}

TEST_F(PresetWindow, AutoOpenStartsOnFromTwentyFolders)
{
    // The two counts sit on both sides of the limit: 19 folders leave the switch off, 20 turn it
    // on.
    for (int count : {19, 20})
    {
        Database(MPresetWindowTest::Folders(count) + "<preset name=\"A\"/>");
        Window& w = Open();
        EXPECT_EQ(w.AutoOpenSwitch != 0, count == 20);
        int open = 0;
        // Bit 16 of Flags is read as the node's open state. With 19 folders all 19 start open,
        // with 20 none does.
        for (int i = 0; i < w.RootFolder->Children.GetCount(); ++i)
            open += (w.RootFolder->Children[i]->Flags & 16) != 0 ? 1 : 0;
        EXPECT_EQ(open, count == 20 ? 0 : count);
        manager.DestroyPresetWindow();
        window = nullptr;
    }
}

TEST_F(PresetWindow, SearchMatchesAllWordsOrAlternativesInNameAndInfo)
{
    Database("<preset name=\"Bass Lead\"/><preset name=\"Lead\" info=\"fat BASS\"/><preset name=\"Bass\"/>"
             "<Directory Name=\"D\"><preset name=\"lead bass two\"/><preset name=\"Pad\"/></Directory>");
    Window& w = Open();
    // Without a search only the root's own presets are listed, in document order. The two presets
    // in "D" stay out.
    EXPECT_EQ(Rows(w), (Strings{"Bass Lead", "Lead", "Bass"}));
    // Every word must occur, in any order and case, and name and info count together: "Lead"
    // matches because "BASS" is in its info. A search also goes down into subfolders, which brings
    // in "lead bass two".
    Search("bass lead");
    EXPECT_EQ(Rows(w), (Strings{"Bass Lead", "Lead", "lead bass two"}));
    // The bar means either word is enough, so four of the five presets match and only "Pad" drops
    // out.
    Search("bass|lead");
    EXPECT_EQ(Rows(w).size(), 4u);
    // Two blanks hold no word to match, yet the text is not empty. It still counts as a search
    // through all folders and so lists all five presets.
    Search("  ");
    EXPECT_EQ(Rows(w).size(), 5u);
    MOnNotifyParams params(nullptr, nullptr);
    // Clearing ends the search altogether, so the listing falls back to the three presets of the
    // root folder.
    w.OnClearSearch(params);
    EXPECT_EQ(Rows(w).size(), 3u);
}

TEST_F(PresetWindow, FavouritesAndSortChangeTheRows)
{
    Database("<preset name=\"B\"/><preset name=\"a\"/><preset name=\"c\" Favourite=\"1\"/>");
    Window& w = Open();
    w.SortSwitch = 1;
    w.Actualise();
    // Case is ignored: a plain byte comparison would put "B" before "a".
    EXPECT_EQ(Rows(w), (Strings{"a", "B", "c"}));
    // Sorting is switched off first, so that the favourites filter is checked alone.
    w.SortSwitch = 0;
    w.FavouritesSwitch = 1;
    w.Actualise();
    EXPECT_EQ(Rows(w), (Strings{"c"}));
}

TEST_F(PresetWindow, DuplicateNamesAreRepairedAndSaved)
{
    Database("<preset name=\"Pad\"/><preset name=\"pad\"/><preset name=\"Pad\"/><preset name=\"\"/><preset "
             "name=\"\"/><preset name=\"\"/>");
    Window& w = Open();
    // Names are compared without case. "pad" clashes with "Pad" and becomes "pad A". The third
    // entry would become "Pad A", which now clashes with "pad A", so it moves on to "Pad B". The
    // first empty name stays, the second becomes "X", and the third finds "X" taken and becomes
    // "Y".
    EXPECT_EQ(Rows(w), (Strings{"Pad", "pad A", "Pad B", "Unnamed preset", "X", "Y"}));
    // A second manager reads the file from disk, so this shows that the repaired names were saved
    // and not merely changed in the window's document.
    MPresetManager other;
    MPresetWindowTest::CountingOwner otherOwner;
    other.Initialize(otherOwner, MStringT<60>("pw"), rig.Window.get(), MStringT<60>());
    other.LoadXML();
    Strings names;
    MXmlItem::IteratorName walk;
    walk.Reset(other.GetDocument(), MStringT<60>("preset"));
    // The iterator has to be advanced once after Reset before it points at the first preset, so
    // the increment stands in the condition.
    while (++walk)
        names.push_back(Str(walk->GetAttribute(MStringT<60>("name"), MStringT<60>("-"))));
    // The fourth name is still empty in the file: "Unnamed preset" exists only as the row's text.
    EXPECT_EQ(names, (Strings{"Pad", "pad A", "Pad B", "", "X", "Y"}));
}

TEST_F(PresetWindow, RepairNameFollowsTheLetterRules)
{
    // The callback tells whether a candidate is already taken. One that always says no exposes the
    // first candidate, because RepairName changes the name before it asks.
    auto never = [](MStringT<60> const&)
    {
        return false;
    };
    EXPECT_EQ(Str(Window::RepairName(MStringT<60>(""), never)), "X");
    // A final capital letter moves on to the next one, D to E. "Z" has no next letter and a small
    // letter is not advanced, so the two cases after this get " A" appended instead.
    EXPECT_EQ(Str(Window::RepairName(MStringT<60>("PAD"), never)), "PAE");
    EXPECT_EQ(Str(Window::RepairName(MStringT<60>("Z"), never)), "Z A");
    EXPECT_EQ(Str(Window::RepairName(MStringT<60>("pad"), never)), "pad A");
    int calls = 0;
    auto always = [&calls](MStringT<60> const&)
    {
        ++calls;
        return true;
    };
    // With every candidate refused the search must still end. It gives up after 100 questions, so
    // a repair cannot loop forever. The bucket check that follows matters for the same repair:
    // names differing only in case must share a bucket, or "Pad" and "pAD" would not be compared.
    Window::RepairName(MStringT<60>("a"), always);
    EXPECT_EQ(calls, 100);
    // The bucket is the text hash's low five bits.
    EXPECT_EQ(Window::NameBucket(MStringT<60>("Pad")), Window::NameBucket(MStringT<60>("pAD")));
}

TEST_F(PresetWindow, FolderCountsLeaveOutTheRootsRandomizerFolders)
{
    Database("<preset name=\"a\"/><Directory Name=\"Randomizer\"><preset name=\"r\"/></Directory>"
             "<Directory Name=\"Bass\"><preset name=\"b lead\"/><Directory Name=\"Randomizer Multi\"><preset "
             "name=\"m\"/></Directory></Directory>");
    Window& w = Open();
    int total = 0;
    int found = 0;
    // This count takes in every preset below the element, randomizer folders included: a, r, "b
    // lead" and m make 4. GetNodeCounts is the one that leaves the root's randomizer folder out.
    // Without a filter every preset counts as found.
    Window::GetFolderCountSearch(*w.RootFolder->Element, nullptr, total, found);
    EXPECT_EQ(total, 4);
    EXPECT_EQ(found, 4);
    MKeywordFilter filter(MStringT<60>("lead"));
    // The variables still hold 4 from the call before. A result of 1 shows that the function sets
    // its outputs anew and does not add to them.
    Window::GetFolderCountSearch(*w.RootFolder->Element, &filter, total, found);
    EXPECT_EQ(found, 1);
    // The tree hides the randomizer folders, also below the root.
    EXPECT_EQ(MPresetWindowTest::Folders(*w.RootFolder), (Strings{"Bass@"}));
    EXPECT_EQ(w.RootFolder->Children[0]->Children.GetCount(), 0);
}

TEST_F(PresetWindow, FoldersSortByNameKeepingDocumentOrderAndMissingNamesAreEmpty)
{
    Database("<Directory Name=\"b\" Order=\"1\"/><Directory Name=\"A\" Order=\"2\"/><Directory Name=\"B\" "
             "Order=\"3\"/><Directory Order=\"4\"/><Directory Name=\"RANDOMIZER\" Order=\"5\"/><preset name=\"p\"/>");
    Window& w = Open();
    // The order ignores case and is stable: "b" and "B" are equal, so they keep their document
    // order, 1 before 3. The folder without a name counts as empty and comes first. "RANDOMIZER"
    // is hidden whatever its case.
    EXPECT_EQ(MPresetWindowTest::Folders(*w.RootFolder), (Strings{"@4", "A@2", "b@1", "B@3"}));
    // Building the tree again must give the same nodes in the same order, with none added twice.
    w.ReloadTree();
    EXPECT_EQ(MPresetWindowTest::Folders(*w.RootFolder), (Strings{"@4", "A@2", "b@1", "B@3"}));
}

TEST_F(PresetWindow, EnablingFollowsTheFolderAndTheRows)
{
    Database("<preset name=\"p\"/><Directory Name=\"online Exchange\"><preset name=\"q\"/></Directory>"
             "<Directory Name=\"Empty\"/>");
    Window& w = Open();
    auto enabled = [](MButton* b)
    {
        return b->IsEnabled();
    };
    // Right after opening, the root is the current folder. It can take new folders but cannot be
    // renamed.
    EXPECT_FALSE(enabled(w.FolderRename));
    EXPECT_TRUE(enabled(w.FolderAdd));
    EXPECT_TRUE(enabled(w.LoadButton));
    SelectFolder(1); // "online Exchange" sorts after "Empty"
    EXPECT_EQ(Str(w.CurrentFolder->Name), "online Exchange");
    // Nothing may be added to or imported into this folder, and the lower-case "o" shows that its
    // name is recognised without regard to case. The folder itself can still be renamed and
    // deleted.
    EXPECT_FALSE(enabled(w.FolderAdd));
    EXPECT_FALSE(enabled(w.ImportButton));
    EXPECT_TRUE(enabled(w.FolderRename));
    EXPECT_TRUE(enabled(w.FolderDelete));
    SelectFolder(0);
    // Load, replace and submit need a preset to work on, so an empty listing disables them. Adding
    // a folder depends on the folder alone and stays possible.
    EXPECT_TRUE(Rows(w).empty());
    EXPECT_FALSE(enabled(w.LoadButton));
    EXPECT_FALSE(enabled(w.ReplaceButton));
    EXPECT_FALSE(enabled(w.SubmitButton));
    EXPECT_TRUE(enabled(w.FolderAdd));
}

TEST_F(PresetWindow, LoadingMarksTheCurrentPresetAndSelectPresetFindsItsFolder)
{
    Database("<preset name=\"p\"/><Directory Name=\"D\"><preset name=\"q\"/></Directory>");
    Window& w = Open();
    // The pointer leads into the manager's document. It is valid only until the document is read
    // again, which nothing in this test does.
    MXmlItem* const q = w.RootFolder->Children[0]->Element->GetExistingSubItem(MStringT<60>("preset"));
    ASSERT_NE(q, nullptr);
    // The preset lies outside the current folder, so the window has to switch to "D" before it can
    // select the row.
    w.SelectPreset(*q);
    EXPECT_EQ(w.CurrentFolder, w.RootFolder->Children[0]);
    EXPECT_EQ(w.GetSelectedPresetElement(), q);
    MOnNotifyParams params(nullptr, nullptr);
    w.OnListBoxDoubleClick(params);
    EXPECT_EQ(owner.loaded, (Strings{"q"}));
    // The identifier is the folder path and the name joined by "~", so presets of equal names in
    // different folders stay distinct.
    EXPECT_EQ(Str(manager.GetCurrentPreset().currentPresetID), "D~q");
    EXPECT_EQ(Str(manager.GetCurrentPreset().currentPresetName), "q");
}

TEST_F(PresetWindow, ASecondManagerWritingTheFileRebuildsAndRefusesTheStaleCommand)
{
    Database("<preset name=\"p\"/><preset name=\"q\"/>");
    Window& w = Open();
    // Copied before the other manager writes, to prove later that the window was rebuilt from a
    // newer document.
    unsigned long long const shown = w.ShownGeneration;
    {
        MPresetManager other;
        MPresetWindowTest::CountingOwner otherOwner;
        other.Initialize(otherOwner, MStringT<60>("pw"), rig.Window.get(), MStringT<60>());
        other.LoadXML();
        other.AddNamedPreset(*rig.Window, MStringT<60>("r"));
    }
    // Replaces the document under the open window without refreshing the rows, which is the stale
    // state the next checks need.
    manager.LoadXML();
    // The rows refer to the replaced document: no command may use them.
    EXPECT_EQ(w.GetSelectedPresetElement(), nullptr);
    MOnNotifyParams params(nullptr, nullptr);
    // The command loads nothing, since its row belongs to the old document. It rebuilds the
    // listing instead, which is why "r" is there without a call to Actualise.
    w.OnListBoxDoubleClick(params);
    EXPECT_TRUE(owner.loaded.empty());
    EXPECT_NE(w.ShownGeneration, shown);
    EXPECT_EQ(Rows(w), (Strings{"p", "q", "r"}));
}

TEST_F(PresetWindow, ShowPresetWindowTwiceOpensAndCloses)
{
    Database("<preset name=\"p\"/>");
    manager.ShowPresetWindow(*rig.Window, 0);
    Window* const shown = manager.GetPresetWindow();
    ASSERT_NE(shown, nullptr);
    EXPECT_TRUE(shown->IsShowing());
    // The same call closes a window that is already showing. After it, shown points to a destroyed
    // window, so only the manager is asked.
    manager.ShowPresetWindow(*rig.Window, 0);
    EXPECT_EQ(manager.GetPresetWindow(), nullptr);
}

TEST_F(PresetWindow, AWindowDestroyedDuringACommandsQuestionIsNotTouched)
{
    Database("<preset name=\"p\"/>");
    Open();
    int steps = 0;
    // Runs while the file window is modal, that is, in the middle of OnImportDirectory. Only the
    // first step destroys the preset window; every step cancels, so the command can return however
    // many steps there are.
    rig.gui.system.modalStep = [this, &steps](MControl& dialog)
    {
        // The host closes the editor while the file window runs; then the
        // file window is cancelled.
        if (steps++ == 0)
        {
            manager.DestroyPresetWindow();
            window = nullptr;
        }
        dialog.EndModal(MModalValue::Cancel);
    };
    MOnNotifyParams params(nullptr, nullptr);
    // Fetched before the call, because the pointer is dead once the command returns.
    Window* const open = manager.GetPresetWindow();
    open->OnImportDirectory(params);
    // The callback refers to the local step counter, so it must not outlive this test body.
    rig.gui.system.modalStep = nullptr;
    EXPECT_EQ(manager.GetPresetWindow(), nullptr);
    EXPECT_GE(steps, 1);
}

TEST_F(PresetWindow, AStoredSearchTextFiltersTheFirstListing)
{
    Database("<preset name=\"Bass\"/><preset name=\"Lead\"/>");
    Window& w = Open();
    MXmlItem state(MStringT<60>("state"));
    MXmlItem* const search = state.AddSubItem(MStringT<60>("Search"));
    search->SetAttribute(MStringT<60>("text"), MVariant(MStringT<60>("lead")));
    // Both presets are listed before this call. The test does not call Actualise afterwards, so
    // LoadState itself must apply the restored text to the rows.
    w.LoadState(state);
    EXPECT_EQ(Str(w.SearchField->GetText()), "lead");
    EXPECT_EQ(Rows(w), (Strings{"Lead"}));
}

TEST_F(PresetWindow, TheCurrentPresetInAHiddenFolderSelectsNoFolder)
{
    Database("<preset name=\"p\"/><Directory Name=\"Randomizer\"><preset name=\"r\"/></Directory>");
    // Set before Open, because the window looks for the current preset while it is being filled.
    manager.GetCurrentPreset().currentPresetID = MStringT<60>("Randomizer~r");
    Window& w = Open();
    EXPECT_EQ(w.CurrentFolder, w.RootFolder);
    EXPECT_EQ(Rows(w), (Strings{"p"}));
    // The folder has no node in the tree, so the preset cannot be shown and the root stays
    // selected. The request is kept as pending rather than dropped.
    EXPECT_TRUE(w.HasPendingPreset);
}

TEST_F(PresetWindow, FolderLabelsAreExactAndEscapeTheName)
{
    // The last argument chooses the form: true gives found and total, false gives the total alone.
    EXPECT_EQ(Str(Window::FolderLabel(MStringT<60>("Root"), 2, 5, true)),
              "<p singleline=1>Root <alpha value=120><i>(2 of 5)");
    EXPECT_EQ(Str(Window::FolderLabel(MStringT<60>("Bass"), 2, 5, false)),
              "<p singleline=1>Bass <alpha value=120><i>(5)");
    // The label is markup, so "<" and "&" in a folder name have to be escaped or they would be
    // read as tags.
    EXPECT_EQ(Str(Window::FolderLabel(MStringT<60>("a<b & c"), 0, 1, false)),
              "<p singleline=1>a&lt;b &amp; c <alpha value=120><i>(1)");
}

TEST_F(PresetWindow, ShowPresetWindowIsModalByTheArgumentOrTheAskingWindow)
{
    Database("<preset name=\"p\"/>");
    struct Case
    {
        char modal;
        bool askingModal;
        bool expected;
    };
    // Either source is enough to make the window modal: the call's argument or the modal flag of
    // the window that asks.
    for (Case const c : {Case{0, false, false}, Case{1, false, true}, Case{0, true, true}})
    {
        rig.Window->Set(MControl::ControlFlag::Modal, c.askingModal);
        manager.ShowPresetWindow(*rig.Window, c.modal);
        ASSERT_NE(manager.GetPresetWindow(), nullptr);
        EXPECT_EQ(manager.GetPresetWindow()->Has(MControl::ControlFlag::Modal), c.expected);
        manager.DestroyPresetWindow();
    }
    rig.Window->Set(MControl::ControlFlag::Modal, false);
}

TEST_F(PresetWindow, ARebuildWithAutoOpenClosesTheTopLevel)
{
    Database(MPresetWindowTest::Folders(20) + "<preset name=\"A\"/>");
    Window& w = Open();
    // Every top folder is opened by hand first. Otherwise they would be closed from the start and
    // the check would pass without the rebuild doing anything.
    for (int i = 0; i < w.RootFolder->Children.GetCount(); ++i)
        w.RootFolder->Children[i]->Flags |= 16;
    w.ReloadTree();
    int open = 0;
    for (int i = 0; i < w.RootFolder->Children.GetCount(); ++i)
        open += (w.RootFolder->Children[i]->Flags & 16) != 0 ? 1 : 0;
    EXPECT_EQ(open, 0);
    EXPECT_EQ(w.CurrentFolder, w.RootFolder);
}

TEST_F(PresetWindow, TheRootLabelCountsWithoutItsRandomizerFolders)
{
    Database("<preset name=\"a\"/><Directory Name=\"Randomizer\"><preset name=\"r\"/></Directory>"
             "<Directory Name=\"Bass\"><preset name=\"b lead\"/><Directory Name=\"Randomizer Multi\"><preset "
             "name=\"m\"/></Directory></Directory>");
    Window& w = Open();
    auto counts = [](MPresetManager::MPresetTree const& node, MKeywordFilter* filter)
    {
        // The starting value -1 cannot be a count, so an output that was never written would show
        // in the text.
        int total = -1;
        int found = -1;
        Window::GetNodeCounts(node, filter, total, found);
        return std::to_string(found) + " of " + std::to_string(total);
    };
    // The root leaves out its own randomizer folder: a, "b lead" and m make 3, without r. A
    // randomizer folder further down still counts, so "Bass" has 2 although the tree does not show
    // that subfolder.
    EXPECT_EQ(counts(*w.RootFolder, nullptr), "3 of 3");
    EXPECT_EQ(counts(*w.RootFolder->Children[0], nullptr), "2 of 2");
    MKeywordFilter filter(MStringT<60>("lead"));
    EXPECT_EQ(counts(*w.RootFolder, &filter), "1 of 3");
    // The tree's state knows folders by name.
    EXPECT_EQ(Str(w.Tree->GetItemText(w.RootFolder->Children[0])), "Bass");
}

TEST_F(PresetWindow, AnOwnerWhoseLoadClosesTheWindowStillGetsItsPresetMarked)
{
    Database("<preset name=\"p\"/><preset name=\"q\"/>");
    Window& w = Open();
    // An owner that closes the window from inside the load, while the window's own double-click
    // handler is still running.
    struct Closing : MPresetWindowTest::CountingOwner
    {
        MPresetManager* manager = nullptr;
        bool LoadPreset(MXmlItem& preset, MControl* control) override
        {
            manager->DestroyPresetWindow();
            return CountingOwner::LoadPreset(preset, control);
        }
    } closing;
    closing.manager = &manager;
    // Replaces only the owner and the settings. The database file is not rewritten and the window
    // stays open.
    manager.Initialize(closing, MStringT<60>("pw"), rig.Window.get(), MStringT<60>());
    w.PresetList->SetSelected(1, 0);
    MOnNotifyParams params(nullptr, nullptr);
    // The window is destroyed during this call, so marking the preset afterwards cannot rely on
    // the window or its rows. From here on w must not be used.
    w.OnListBoxDoubleClick(params);
    window = nullptr;
    EXPECT_EQ(manager.GetPresetWindow(), nullptr);
    EXPECT_EQ(closing.loaded, (Strings{"q"}));
    EXPECT_EQ(Str(manager.GetCurrentPreset().currentPresetID), "q");
}

TEST_F(PresetWindow, AStaleRepairNeverOverwritesAnotherInstancesPresets)
{
    Database("<preset name=\"Pad\"/>");
    Window& w = Open();
    // Another instance adds two presets of one name; this window's document
    // is the old one until it reads the file again.
    {
        MPresetManager other;
        MPresetWindowTest::CountingOwner otherOwner;
        other.Initialize(otherOwner, MStringT<60>("pw"), rig.Window.get(), MStringT<60>());
        other.LoadXML();
        // The file on disk is now newer than the document this window works on.
        other.AddNamedPreset(*rig.Window, MStringT<60>("Lead"));
    }
    // The window's own document gets a duplicate that wants a repair.
    manager.GetDocument()
        .AddSubItem(MStringT<60>("preset"))
        ->SetAttribute(MStringT<60>("name"), MVariant(MStringT<60>("Pad")));
    // The duplicate "Pad" asks for a repair and a save, but saving the old document would wipe out
    // "Lead". The window takes the newer file instead, and the duplicate, which existed only in
    // memory, goes with the old document.
    w.Actualise();
    EXPECT_EQ(Rows(w), (Strings{"Pad", "Lead"}));
    MPresetManager reader;
    MPresetWindowTest::CountingOwner readerOwner;
    reader.Initialize(readerOwner, MStringT<60>("pw"), rig.Window.get(), MStringT<60>());
    reader.LoadXML();
    // A fresh reader finds two presets in the file: "Lead" survived and the duplicate was not
    // written.
    EXPECT_EQ(reader.GetDocument().GetSubItemCountRecursive(MStringT<60>("preset")), 2);
}

TEST_F(PresetWindow, TheHiddenSwitchShowsTheRandomizerFolders)
{
    MWindows::EnableSecretFeatures = true;
    Database("<Directory Name=\"randomizer multi\" Order=\"1\"/><Directory Name=\"RANDOMIZER\" Order=\"2\"/>");
    Window& w = Open();
    // The folders are sorted like any others once they are visible: case is ignored and the
    // shorter name comes first, the reverse of their document order.
    EXPECT_EQ(MPresetWindowTest::Folders(*w.RootFolder), (Strings{"RANDOMIZER@2", "randomizer multi@1"}));
}
// The window's whole control tree for each kind of database: identifiers
// in creation order (repeated ones kept), the push buttons' and caption
// buttons' texts, the hidden switch's controls only under the seam; the
// list's and fields' own parts (scroll bars, keyboard buttons) left out.
TEST_F(PresetWindow, TheWindowBuildsExactlyTheTablesControls)
{
    struct Case
    {
        char const* name;
        char const* presets;
        bool secret;
        Strings expected;
    };
    // Each line holds two blanks per level, the identifier, a button's text in quotes and then the
    // caption buttons in brackets. The walk below builds the same form, so the two must change
    // together.
    Strings const common = {"Presets_pw [Backup \"Backup\"] [Backup \"Restore from backup\"]",
                            "  splitter",
                            "    tree [AutoOpen \"Auto-open\"] [OpenAll \"Open all\"] [CloseAll \"Close all\"]",
                            "      add \"Add\"",
                            "      rename \"Rename\"",
                            "      delete \"Delete\"",
                            "      export \"Export\"",
                            "      import \"Import\""};
    // Two buttons share one identifier, which a search by identifier cannot tell apart. Only this
    // full listing checks that both exist.
    Strings const treeSecret = {"      importall \"Import all\"", "      importall \"Authors\""};
    std::string const listPlain = "    listbox [RandomPreset \"\"] [Previous \"\"] [Next \"\"]";
    std::string const listNamed = "    listbox [Favourite \"\"] [ShowFavourite \"Show\"] [Sort \"Sort\"] "
                                  "[RandomPreset \"\"] [Previous \"\"] [Next \"\"]";
    Strings const listRow1 = {"      OnlinePresetExchange \"Submit preset\"",
                              "      OnlinePresetExchange \"Download presets\"", "      load \"Load\"",
                              "      add \"Add\""};
    Strings const fields = {"  Search", "  SearchLabel", "  Clear \"Clear\"", "  info [Edit \"Edit\"]"};
    auto const join = [](std::vector<Strings> const& parts)
    {
        Strings all;
        for (Strings const& part : parts)
            all.insert(all.end(), part.begin(), part.end());
        return all;
    };
    // The button has no identifier, so its line is the two blanks of its level plus the one before
    // the quoted text.
    Strings const close = {"   \"Close\""};
    Case const cases[] = {
        {"empty", "", false,
         join({common, {listPlain}, listRow1, {"      replace \"Replace\"", "      delete \"Delete\""}, close})},
        {"named", "<preset name=\"B\"/>", false,
         join({common,
               {listNamed},
               listRow1,
               {"      rename \"Rename\"", "      replace \"Replace\"", "      delete \"Delete\""},
               close,
               fields})},
        {"unnamed, hidden switch", "<preset Level=\"1\"/>", true,
         join({common,
               treeSecret,
               {listPlain},
               listRow1,
               {"      add \"Random\"", "      replace \"Replace\"", "      delete \"Delete\""},
               close})},
        {"named, hidden switch", "<preset name=\"B\"/>", true,
         join({common,
               treeSecret,
               {listNamed},
               listRow1,
               {"      add \"Random\"", "      randomrename \"Random\"", "      rename \"Rename\"",
                "      replace \"Replace\"", "      delete \"Delete\"", "      sort \"Sort\""},
               close,
               fields})},
    };
    for (Case const& c : cases)
    {
        SCOPED_TRACE(c.name);
        MWindows::EnableSecretFeatures = c.secret;
        Database(c.presets);
        Window& w = Open();
        Strings built;
        // A std::function, because the lambda calls itself and needs a named object to capture.
        std::function<void(MControl&, int)> walk = [&](MControl& control, int depth)
        {
            // Returning before the line is stored leaves out the scroll bar together with
            // everything below it.
            if (dynamic_cast<MScrollBar*>(&control) != nullptr)
                return;
            std::string line = std::string(std::size_t(depth) * 2, ' ') + Str(control.ID);
            if (auto* const button = dynamic_cast<MButton*>(&control))
                line += " \"" + Str(button->Content.GetText()) + "\"";
            for (int i = 0; i < control.UserCaptionButtons.GetCount(); ++i)
            {
                MCaptionButton const& caption = *control.UserCaptionButtons[i];
                line += " [" + Str(caption.Name) + " \"" + Str(caption.Content.GetText()) + "\"]";
            }
            built.push_back(line);
            // A field's own parts are the edit control's.
            if (dynamic_cast<MEdit*>(&control) != nullptr)
                return;
            // Children follow in the order they were added, so swapping two controls in the window
            // breaks the comparison even when none is missing.
            for (int i = 0; i < control.SubControls.GetCount(); ++i)
                walk(*control.SubControls[i], depth + 1);
        };
        walk(w, 0);
        EXPECT_EQ(built, c.expected);
        manager.DestroyPresetWindow();
        window = nullptr;
    }
}

// Another process shares the database file: what it adds while the window
// is open is seen after the window's next refresh, a change the window
// makes on the document it showed before is refused (never written over
// the other's preset), and a change made after the refresh keeps it; the
// other's next change keeps the window's. The file is read back by the
// independent MBX reader.
TEST_F(PresetWindow, AnotherProcessesPresetsAreSeenAndNeverOverwritten)
{
    Database("<preset name=\"p\"/><preset name=\"q\"/>");
    Window& w = Open();
    auto const other = [](char const* preset)
    {
        MTestChildProcess child({DRIFT_PRESET_DATABASE_TOOL, "try", "pw", preset});
        // Waits for both the end of the output and the end of the process, since the full output
        // is compared afterwards.
        bool const ended = MAwaitWithChild([] {}, -1, [&] { return child.ended && child.exited; }, &child, 20);
        EXPECT_TRUE(ended && child.Succeeded()) << child.output;
        EXPECT_EQ(child.output, "readable\nsaved\n");
    };
    other("theirs");
    EXPECT_EQ(StoredPresets::Read(Path()), (Strings{"preset:p", "preset:q", "preset:theirs"}));
    MOnNotifyParams params(nullptr, nullptr);
    w.PresetList->SetSelected(0, 0);
    {
        // Answers the message box that the refusal opens and records it. It must exist before the
        // command runs, or the command would wait for an answer.
        MDialogScript script(rig.gui.system);
        w.OnFavourite(params);
        // Stops the test if no message appeared, since the next line reads the first entry.
        ASSERT_EQ(script.seen.size(), 1u);
        EXPECT_EQ(script.seen[0].message, MPresetCommands::StaleMessage);
    }
    // Neither the favourite mark nor the old document reached the file, so "theirs" is still
    // there.
    EXPECT_EQ(StoredPresets::Read(Path()), (Strings{"preset:p", "preset:q", "preset:theirs"}));
    // The refusal read the file again: the window shows the other's preset.
    EXPECT_EQ(Rows(w), (Strings{"p", "q", "theirs"}));
    // The listing was rebuilt after the refusal, so the row is selected again. The same command
    // now works on the current document and is saved.
    w.PresetList->SetSelected(0, 0);
    w.OnFavourite(params);
    EXPECT_EQ(StoredPresets::Read(Path()), (Strings{"preset:p Favourite=1", "preset:q", "preset:theirs"}));
    other("second");
    // The other process read the file before adding, so the favourite mark set here is kept.
    EXPECT_EQ(StoredPresets::Read(Path()),
              (Strings{"preset:p Favourite=1", "preset:q", "preset:theirs", "preset:second"}));
    // The next refresh after the manager read the file shows it.
    manager.LoadXML();
    w.Actualise();
    EXPECT_EQ(Rows(w), (Strings{"p", "q", "theirs", "second"}));
}

// The backup and restore help texts name the product's vendor (MCompany),
// as the backup and restore captions and question do.
TEST_F(PresetWindow, TheBackupHelpTextsNameTheVendor)
{
    Database("");
    Window& w = Open();
    std::string const vendor = std::string("all ") + MCompany + " software";
    Strings helps;
    // Both caption buttons are named "Backup", so the helps are collected in creation order:
    // backup first, restore second.
    for (int i = 0; i < w.UserCaptionButtons.GetCount(); ++i)
        if (Str(w.UserCaptionButtons[i]->Name) == "Backup")
            helps.push_back(Str(w.UserCaptionButtons[i]->Help));
    ASSERT_EQ(helps.size(), 2u);
    EXPECT_EQ(helps[0], "<name>Backup</name> button lets you backup presets for " + vendor +
                            " into a single file, so you can transfer it to a different machine and restore the "
                            "presets there for example.");
    EXPECT_EQ(helps[1], "<name>Restore from backup</name> button lets you restore presets for " + vendor +
                            " from a single file created by the <reference>Backup</reference> button.");
}
