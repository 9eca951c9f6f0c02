// The preset window's commands on presets and folders against hand-built
// databases, answered by the dialog script: which questions come and what
// the file holds afterwards, with an owner that writes, refuses or throws.
#include "presets/MPresetWindow.h"

#include "DriftBuildPaths.h"
#include "common/MRand.h"
#include "core/MControl.h"
#include "core/MPresetBase.h"
#include "core/MModalRun.h"
#include "core/MModalValue.h"
#include "core/MWindows.h"
#include "dialogs/MDialogs.h"
#include "dialogs/MEditTextDialog.h"
#include "controls/MButton.h"
#include "controls/MStatic.h"
#include "events/MSystemEventParams.h"
#include "files/MDirectoryDialog.h"
#include "files/MDirectoryTreeControl.h"
#include "files/MFileDialog.h"
#include "lists/MListBox.h"
#include "presets/MPresetCommands.h"
#include "presets/MPresetManager.h"
#include "presets/ShownWindow.h"
#include "presets/StoredPresets.h"
#include "runtime/MException.h"
#include "support/gui/MNamelessPresetGui.h"
#include "support/gui/MControlTestRig.h"
#include "support/gui/MDialogScript.h"
#include "support/gui/MTestText.h"
#include "text/MEdit.h"
#include "xml/MXmlItem.h"
#include "xml/MXmlLoadBounds.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

namespace MPresetWindowCommandsTest
{
using MTestText::Str;
using Strings = std::vector<std::string>;
using Window = MPresetManager::MPresetWindow;

// Counts loads and saves; a save writes "data", or refuses, or throws.
class Owner : public MPresetBase
{
public:
    // Chosen by a test before it runs a command. SavePreset reads it at the moment of the save, so
    // one owner can fail first and write later without being replaced.
    enum class Mode : char
    {
        Write,
        Refuse,
        Throw
    };
    bool LoadPreset(MXmlItem& preset, MControl*) override
    {
        // A preset without a name is recorded as "-", so a load of a nameless preset still leaves
        // an entry and differs from no load at all.
        loaded.push_back(Str(preset.GetAttribute(MStringT<60>("name"), MStringT<60>("-"))));
        return true;
    }
    bool SavePreset(MXmlItem& preset, int, MControl&, char silent, MStringT<60> const& name) override
    {
        // Counted before the mode is looked at, so a refused or throwing save counts too. A test
        // that expects 0 therefore proves that the owner was not even asked.
        ++saves;
        if (mode == Mode::Refuse)
            return false;
        if (mode == Mode::Throw)
            throw MException(MStringT<60>("owner failed"));
        // The marker "data" with the value "new" shows later that the stored content came from
        // this owner and not from the database text the test wrote.
        preset.SetAttribute(MStringT<60>("data"), MVariant(MStringT<60>("new")));
        // With silent 0 the owner also names the preset: a given name is taken as it is, an empty
        // one becomes "fresh". With another value of silent the name attribute is left untouched.
        if (silent == 0)
            preset.SetAttribute(MStringT<60>("name"), MVariant(name.IsEmpty() ? MStringT<60>("fresh") : name));
        return true;
    }
    Strings loaded;
    int saves = 0;
    Mode mode = Mode::Write;
};

using ShownWindow::Shown;

// TEST_F makes each test a class derived from this one, outside the namespace of the helpers. The
// aliases and Str are repeated here as members so that the test bodies can use them unqualified.
class Fixture : public ::testing::Test
{
protected:
    using Window = MPresetManager::MPresetWindow;
    using Strings = std::vector<std::string>;
    using Mode = Owner::Mode;
    static std::string Str(MStringT<60> const& text) { return MTestText::Str(text); }

    Fixture() { rig.Initialize(); }
    // The window is destroyed first, while the manager, the owner and the rig are still alive,
    // since members go only after this body. Many tests have already destroyed their window, so
    // the call also has to work with none open. The switch is a static and would otherwise carry
    // over into the next test.
    ~Fixture() override
    {
        manager.DestroyPresetWindow();
        window = nullptr;
        MWindows::EnableSecretFeatures = false;
    }

    std::string Path() { return rig.gui.dataHome.Data("pw.presets"); }
    // The argument is raw XML placed between the root tags, so special characters in names must
    // come already escaped, as in "a&lt;b". Tests call this again in loops: each call replaces the
    // whole file and initialises the same manager anew.
    void Database(std::string const& presets)
    {
        std::filesystem::create_directories(std::filesystem::path(Path()).parent_path());
        // The stream is a temporary and closes at the end of this statement, so the file is
        // complete before the manager is initialised on it.
        std::ofstream(Path(), std::ios::binary) << "<pwpresets>" + presets + "</pwpresets>";
        manager.Initialize(owner, MStringT<60>("pw"), rig.Window.get(), MStringT<60>());
    }
    // Call it after Database, because the window shows what the manager holds. Actualise fills the
    // rows, so a test can select one right away. The reference is good until DestroyPresetWindow,
    // after which a test must also set the member window to null.
    Window& Open()
    {
        window = new Window(manager, *rig.Window);
        manager.SetPresetWindow(window);
        window->Actualise();
        return *window;
    }
    // The raw file content. Comparing it before and after a command is stricter than comparing
    // Stored, because it also notices a rewrite that leaves the same presets. A file that can't be
    // opened gives an empty string.
    std::string Bytes()
    {
        std::ifstream in(Path(), std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    // The children of the stored folder at path (child indexes from the
    // root), read from the file by the independent MBX reader.
    Strings Stored(std::vector<int> const& path = {}) { return StoredPresets::Read(Path(), path); }
    // The texts as the list displays them, in row order. Together with Stored it tells apart a
    // change that reached the file and one that reached the view.
    Strings Rows()
    {
        Strings out;
        for (int i = 0; i < window->PresetList->Items->GetCount(); ++i)
            out.push_back(Str((*window->PresetList->Items)[i]->Content.GetText()));
        return out;
    }
    void SelectRow(int row)
    {
        // No selection is set straight through Current; a real row goes through SetSelected with 0
        // as its second argument.
        if (row < 0)
            window->PresetList->Current = -1;
        else
            window->PresetList->SetSelected(row, 0);
    }
    // The child index counts in the root's tree nodes, which are folders only, not in the stored
    // elements. Actualise then makes the list show that folder's presets, so a row chosen
    // afterwards belongs to it.
    void SelectFolder(int child)
    {
        window->Tree->SetSelectedItem(window->RootFolder->Children[child], 0);
        window->Actualise();
    }
    // Sets a text window's edit field (its fields are all "Editor": the
    // text first, then the information).
    static void SetField(MControl& dialog, int index, char const* text)
    {
        // Counts the matching fields across the whole depth-first walk, not per parent, so the
        // index holds however deeply the fields are nested.
        int seen = 0;
        // A std::function rather than a plain lambda, because the walk calls itself for each
        // child. True means the field was found and set, and it ends the search on every level at
        // once.
        std::function<bool(MControl&)> walk = [&](MControl& control)
        {
            for (int i = 0; i < control.SubControls.GetCount(); ++i)
            {
                MControl& child = *control.SubControls[i];
                // The count goes up for each "Editor", but only after the comparison. With index 1
                // the first field compares 0 with 1 and is passed over, the second compares 1 with
                // 1 and gets the text.
                if (auto* const edit = dynamic_cast<MEdit*>(&child); edit != nullptr && Str(child.ID) == "Editor")
                    if (seen++ == index)
                    {
                        edit->SetText(MStringT<60>(text));
                        return true;
                    }
                if (walk(child))
                    return true;
            }
            return false;
        };
        // Reports a dialog that has too few fields, which would otherwise leave the text unset and
        // let the test go on with the proposal.
        EXPECT_TRUE(walk(dialog));
    }

    // The order of these members matters: they are built from top to bottom and destroyed from
    // bottom to top. The manager thus goes before the owner and the rig's window that Database
    // handed to it.
    MNamelessPresetGui presetGui;
    MControlTestRig rig;
    Owner owner;
    MPresetManager manager;
    Window* window = nullptr;
    // An event with neither of its two pointers set, passed to the commands in place of a real
    // click.
    MOnNotifyParams params{nullptr, nullptr};
};
} // namespace MPresetWindowCommandsTest

using PresetWindowCommands = MPresetWindowCommandsTest::Fixture;

// Every command in the list must return without a question, a save or a write when no preset is
// selected. The database holds a preset, so the missing selection is the sole reason to do
// nothing.
TEST_F(PresetWindowCommands, CommandsOnTheSelectedPresetDoNothingWithoutOne)
{
    using Command = void (Window::*)(MOnNotifyParams&);
    for (Command command : {&Window::OnReplace, &Window::OnDelete, &Window::OnRename, &Window::OnEditInfo,
                            &Window::OnFavourite, &Window::OnRandomRename})
    {
        Database("<preset name=\"p\" info=\"i\"/>");
        Window& w = Open();
        // Clears the selection explicitly, because an opened window can already have a row
        // selected.
        SelectRow(-1);
        std::string const before = Bytes();
        {
            // The script gets no answers. An unexpected question would still be noted in seen,
            // which the check below requires to be empty.
            MDialogScript script(rig.gui.system);
            (w.*command)(params);
            EXPECT_TRUE(script.seen.empty());
        }
        EXPECT_EQ(Bytes(), before);
        EXPECT_EQ(owner.saves, 0);
        manager.DestroyPresetWindow();
        window = nullptr;
    }
}

// Both answers are given to the same window, so the test also shows that "No" leaves the selection
// in place: the second OnDelete runs without selecting the row again.
TEST_F(PresetWindowCommands, DeleteAsksWithTheNameWithoutTagsAndRemovesThePreset)
{
    // The escapes decode to the name <b>Lead</b>, so the stored name itself contains tags.
    Database("<preset name=\"&lt;b&gt;Lead&lt;/b&gt;\"/><preset name=\"q\"/>");
    Window& w = Open();
    SelectRow(0);
    {
        MDialogScript script(rig.gui.system);
        script.Click("No");
        w.OnDelete(params);
        ASSERT_EQ(script.seen.size(), 1u);
        EXPECT_EQ(script.seen[0].buttons, (Strings{"Yes", "No"}));
        // The default is the button with index 0, which is "Yes" in the list above.
        EXPECT_EQ(script.seen[0].defaultButton, 0);
    }
    EXPECT_EQ(Stored().size(), 2u);
    {
        MDialogScript script(rig.gui.system);
        script.Click("Yes");
        w.OnDelete(params);
    }
    EXPECT_EQ(Stored(), (Strings{"preset:q"}));
    EXPECT_EQ(Rows(), (Strings{"q"}));
}

// Inside a host the delete question runs modeless: the command answers
// at once with the question open and nothing deleted, the GUI timer ticks
// on, and the answer acts when the question closes: "No" keeps the
// preset, "Yes" deletes it, and a selection moved meanwhile deletes
// nothing.
TEST_F(PresetWindowCommands, InsideAHostTheDeleteQuestionActsWhenItCloses)
{
    // The address of this local serves as the host's view. Once it is set as the rig window's
    // system parent, the command opens its question modeless instead of in a nested loop.
    int view = 0;
    rig.Window->SetSystemParent(&view, nullptr);
    auto question = []
    {
        return MPresetWindowCommandsTest::Shown<MMessageDialogWindow>();
    };
    struct Row
    {
        char const* answer;
        // The row to select while the question is open, or -1 to leave the selection alone. In the
        // second entry the question was asked for p and the selection moves to q, so "Yes" must
        // delete neither.
        int moveTo;
        Strings stored;
    } const rows[] = {
        {"No", -1, {"preset:p", "preset:q"}}, {"Yes", 1, {"preset:p", "preset:q"}}, {"Yes", -1, {"preset:q"}}};
    for (Row const& r : rows)
    {
        SCOPED_TRACE(std::string(r.answer) + (r.moveTo >= 0 ? " moved" : ""));
        Database("<preset name=\"p\"/><preset name=\"q\"/>");
        Window& w = Open();
        SelectRow(0);
        // Drops the calls recorded during the setup, so the DoModal check below judges this
        // command alone.
        rig.gui.system.calls.clear();
        w.OnDelete(params);
        EXPECT_TRUE(rig.gui.system.Calls("DoModal").empty()) << "no nested loop";
        MMessageDialogWindow* const asked = question();
        ASSERT_NE(asked, nullptr);
        // A round of the timer with the question still open must not count as an answer.
        rig.gui.Tick();
        EXPECT_EQ(Stored().size(), 2u) << "nothing before the answer";
        if (r.moveTo >= 0)
            SelectRow(r.moveTo);
        static_cast<MButton*>(MDialogScript::FindButton(*asked, r.answer))->Click({0, 0});
        rig.gui.Tick();
        // Looked up afresh instead of through asked, because the question has been closed and the
        // old pointer may no longer be valid.
        EXPECT_EQ(question(), nullptr);
        EXPECT_EQ(Stored(), r.stored);
        manager.DestroyPresetWindow();
        window = nullptr;
    }
}

// Each case opens a fresh window, sets the row to start from and runs one command. The load the
// owner sees and the list's selection must agree on the row reached.
TEST_F(PresetWindowCommands, PreviousNextAndRandomWrapAndLoad)
{
    struct Case
    {
        int selected;
        void (Window::*command)(MOnNotifyParams&);
        int rows;
        char const* loaded;
    };
    Case const cases[] = {
        {2, &Window::OnSelectNextPreset, 3, "c"},  {0, &Window::OnSelectPrevPreset, 3, "c"},
        {-1, &Window::OnSelectNextPreset, 3, "a"}, {-1, &Window::OnSelectPrevPreset, 3, "b"},
        {-1, &Window::OnSelectPrevPreset, 1, "a"}, {0, &Window::OnSelectPrevPreset, 1, "a"},
        {0, &Window::OnSelectNextPreset, 1, "a"},  {0, &Window::OnSelectRandomPresetFromList, 1, "a"},
        {1, &Window::OnSelectNextPreset, 3, "c"},
    };
    for (Case const& c : cases)
    {
        Database(c.rows == 1 ? "<preset name=\"a\"/>" : "<preset name=\"b\"/><preset name=\"c\"/><preset name=\"a\"/>");
        Window& w = Open();
        // Rows in stored order: b, c, a.
        SelectRow(c.selected);
        // Forgets loads made while opening and selecting, so the comparison below sees just the
        // command's own load.
        owner.loaded.clear();
        (w.*c.command)(params);
        if (c.rows == 1)
        {
            // With a single row each of the commands comes back to it, also when nothing was
            // selected before.
            EXPECT_EQ(owner.loaded, (Strings{"a"}));
        }
        else
        {
            Strings const order{"b", "c", "a"};
            // Next adds 1 and Previous adds 2, which is one step back modulo 3 without going
            // negative. From the last row 2, Next gives 3 % 3 = 0, so b; from row 0, Previous
            // gives 2, so a. With no row, -1, Next gives 0 and Previous gives 1, so c.
            int const expected = c.command == &Window::OnSelectNextPreset ? (c.selected + 1) % 3 : (c.selected + 2) % 3;
            EXPECT_EQ(owner.loaded, (Strings{order[std::size_t(expected)]})) << c.selected;
            EXPECT_EQ(w.PresetList->Current, expected);
        }
        manager.DestroyPresetWindow();
        window = nullptr;
    }
}

// The two windows treat an empty information differently. In the rename window it means that the
// old one stays, in the information window it is stored as an empty value.
TEST_F(PresetWindowCommands, RenameKeepsAnEmptiedInfoAndEditInfoStoresEmpty)
{
    Database("<preset name=\"p\" info=\"old\"/>");
    Window& w = Open();
    SelectRow(0);
    {
        MDialogScript script(rig.gui.system);
        // Both calls act on the same window before Ok is clicked: field 0 is the name, field 1 the
        // information.
        script.Call([](MControl& d) { SetField(d, 0, "renamed"); })
            .Call([](MControl& d) { SetField(d, 1, ""); })
            .Click("Ok");
        w.OnRename(params);
        ASSERT_EQ(script.seen.size(), 1u);
        EXPECT_EQ(script.seen[0].caption, "Rename preset");
    }
    EXPECT_EQ(Stored(), (Strings{"preset:renamed info=old"}));
    // The rename has rebuilt the rows, so the test selects the renamed preset again before the
    // next command.
    SelectRow(0);
    {
        MDialogScript script(rig.gui.system);
        // This window has the information as its first field, hence index 0 here and 1 in the
        // rename above.
        script.Call([](MControl& d) { SetField(d, 0, ""); }).Click("Ok");
        w.OnEditInfo(params);
        ASSERT_EQ(script.seen.size(), 1u);
        EXPECT_EQ(script.seen[0].caption, "Edit preset information");
    }
    // The attribute is still there with an empty value, which the reader prints as "info=" with
    // nothing after it. An attribute that had been removed would not be printed.
    EXPECT_EQ(Stored(), (Strings{"preset:renamed info="}));
}

// The failing modes run first on one and the same database, so the final successful replace also
// proves that the failures left the preset usable.
TEST_F(PresetWindowCommands, ReplaceKeepsNameInfoAndFavouriteAndAFailingOwnerChangesNothing)
{
    Database("<preset name=\"p\" info=\"i\" Favourite=\"1\" old=\"x\"/>");
    for (auto mode : {Mode::Refuse, Mode::Throw})
    {
        Window& w = Open();
        SelectRow(0);
        std::string const before = Bytes();
        owner.mode = mode;
        {
            MDialogScript script(rig.gui.system);
            script.Click("Yes");
            w.OnReplace(params);
            if (mode == Mode::Throw)
            {
                // The first window is the question, the second shows the text of the exception the
                // owner threw. The exception must be caught inside the command, since nothing here
                // catches it.
                ASSERT_EQ(script.seen.size(), 2u);
                EXPECT_EQ(script.seen[1].caption, "Error");
                EXPECT_EQ(script.seen[1].message, "owner failed");
            }
        }
        // Raw bytes, because a refused or failed save must not write the file at all.
        EXPECT_EQ(Bytes(), before);
        manager.DestroyPresetWindow();
        window = nullptr;
    }
    owner.mode = Mode::Write;
    Window& w = Open();
    SelectRow(0);
    {
        MDialogScript script(rig.gui.system);
        script.Click("Yes");
        w.OnReplace(params);
        ASSERT_EQ(script.seen.size(), 1u);
    }
    // The line shows the kept name, information and favourite mark. The owner's "data" does not
    // appear in it, so the content is looked at separately below.
    EXPECT_EQ(Stored(), (Strings{"preset:p info=i Favourite=1"}));
    manager.LoadXML();
    MXmlItem* const stored = manager.GetDocument().GetFirstSubItem();
    ASSERT_NE(stored, nullptr);
    MXmlItem content;
    // Unpacks the stored preset into an item of its own, which is what an owner's content looks
    // like after loading. The former "old" must be gone and "data" present: the content is
    // replaced, not merged.
    MPresetManager::LoadPresetXML(*stored, content);
    EXPECT_FALSE(content.HasAttribute(MStringT<60>("old")));
    EXPECT_EQ(Str(content.GetAttribute(MStringT<60>("data"), MStringT<60>())), "new");
}

// The second use must remove the attribute and not store a 0, so that the preset reads again
// exactly as it did before the first.
TEST_F(PresetWindowCommands, FavouriteTwiceLeavesNoAttribute)
{
    Database("<preset name=\"p\"/>");
    Window& w = Open();
    SelectRow(0);
    w.OnFavourite(params);
    EXPECT_EQ(Stored(), (Strings{"preset:p Favourite=1"}));
    // Selected again, because the command has changed the database and the rows are refilled.
    SelectRow(0);
    w.OnFavourite(params);
    EXPECT_EQ(Stored(), (Strings{"preset:p"}));
}

// Covers the refusal and then the successful add, each in its own window. The folder F is there to
// show that the preset lands in the root beside it and not inside it.
TEST_F(PresetWindowCommands, AddGoesToTheRootWithoutAFolderAndARefusalWritesNothing)
{
    Database("<Directory Name=\"F\"><preset name=\"in\"/></Directory><preset name=\"p\"/>");
    {
        Window& w = Open();
        w.Tree->SetSelectedItem(nullptr, 0);
        owner.mode = Mode::Refuse;
        std::string const before = Bytes();
        MDialogScript script(rig.gui.system);
        script.Click("Ok");
        w.OnAdd(params);
        EXPECT_EQ(script.seen.size(), 1u);
        EXPECT_EQ(Bytes(), before);
        // The owner was asked once and declined. The unchanged file is therefore the effect of the
        // refusal and not of a command that stopped earlier.
        EXPECT_EQ(owner.saves, 1);
        // A refusal must not close the window.
        EXPECT_EQ(manager.GetPresetWindow(), window);
        manager.DestroyPresetWindow();
        window = nullptr;
    }
    owner.mode = Mode::Write;
    Window& w = Open();
    w.Tree->SetSelectedItem(nullptr, 0);
    SelectRow(0);
    MDialogScript script(rig.gui.system);
    // Ok is clicked without typing, so the proposed text becomes the name. This also shows that a
    // name already present in the folder is accepted: two presets p are stored.
    script.Click("Ok");
    w.OnAdd(params);
    ASSERT_EQ(script.seen.size(), 1u);
    EXPECT_EQ(script.seen[0].caption, "Enter the name of the new preset");
    // The proposal is the selected preset's name.
    EXPECT_EQ(Stored(), (Strings{"Directory:F", "preset:p", "preset:p"}));
    // The added preset becomes the current one, so the owner's display follows the add.
    EXPECT_EQ(Str(manager.GetCurrentPreset().currentPresetName), "p");
}

// The three names tell several orders apart. Sorting with regard to case would give Bass, Chord,
// alpha, and putting folders first would give Bass, alpha, Chord.
TEST_F(PresetWindowCommands, SortOrdersFoldersAndPresetsTogetherByName)
{
    Database("<Directory Name=\"F\"><preset name=\"Chord\"/><Directory Name=\"Bass\"/><preset "
             "name=\"alpha\"/></Directory>");
    Window& w = Open();
    // The command sorts the folder selected in the tree, here F, whose children the path {0} then
    // reads.
    SelectFolder(0);
    w.OnSortPresets(params);
    EXPECT_EQ(Stored({0}), (Strings{"preset:alpha", "Directory:Bass", "preset:Chord"}));
}

// The change comes between the question and its answer. That is the moment a check made only when
// the command starts would miss.
TEST_F(PresetWindowCommands, AStaleDatabaseRefusesTheCommand)
{
    Database("<preset name=\"p\"/>");
    Window& w = Open();
    SelectRow(0);
    {
        // Another instance writes the file while the question is open.
        MDialogScript script(rig.gui.system);
        script
            .Call(
                [this](MControl&)
                {
                    // A second manager on the same database name "pw" writes the same file. It
                    // ends with this step, so at the click on "Yes" just its saved file is left.
                    MPresetManager other;
                    MPresetWindowCommandsTest::Owner otherOwner;
                    other.Initialize(otherOwner, MStringT<60>("pw"), nullptr, MStringT<60>());
                    other.LoadXML();
                    other.GetDocument()
                        .AddSubItem(MStringT<60>("preset"))
                        ->SetAttribute(MStringT<60>("name"), MVariant(MStringT<60>("r")));
                    other.Save();
                })
            .Click("Yes");
        w.OnDelete(params);
        // First the question, then the message that the database is stale. The deletion the user
        // confirmed is not carried out.
        ASSERT_EQ(script.seen.size(), 2u);
        EXPECT_EQ(script.seen[1].message, MPresetCommands::StaleMessage);
    }
    EXPECT_EQ(Stored(), (Strings{"preset:p", "preset:r"}));
    // The refusal also refreshes the view: the row r of the other instance appears without the
    // window being opened again.
    EXPECT_EQ(Rows(), (Strings{"p", "r"}));
}

// Stored order and tree order differ here. The file keeps b, a and then the new folder, while a
// rebuilt tree sorts its nodes by name.
TEST_F(PresetWindowCommands, FolderAddKeepsTheBlankAndGoesLastUntilARebuild)
{
    Database("<Directory Name=\"b\"/><Directory Name=\"a\"/>");
    Window& w = Open();
    w.Tree->SetSelectedItem(nullptr, 0);
    {
        MDialogScript script(rig.gui.system);
        script.Click("Ok");
        w.OnAddDirectory(params);
        ASSERT_EQ(script.seen.size(), 1u);
        EXPECT_EQ(script.seen[0].caption, "Enter the name of the new folder");
    }
    // The proposed name ends with a blank, and the blank must reach the file.
    EXPECT_EQ(Stored(), (Strings{"Directory:b", "Directory:a", "Directory:New folder "}));
    ASSERT_EQ(w.RootFolder->Children.GetCount(), 3);
    EXPECT_EQ(Str(w.RootFolder->Children[2]->Name), "New folder ");
    // The new folder is selected, and the rename below relies on it: it acts on the selection
    // without the test choosing a folder.
    EXPECT_EQ(w.Tree->GetSelectedItem(), w.RootFolder->Children[2]);
    {
        MDialogScript script(rig.gui.system);
        script.Call([](MControl& d) { SetField(d, 0, "0"); }).Click("Ok");
        w.OnRenameDirectory(params);
    }
    EXPECT_EQ(Stored(), (Strings{"Directory:b", "Directory:a", "Directory:0"}));
    // The renamed node keeps its place although "0" sorts before "a" and "b". Only the ReloadTree
    // below brings it to the front.
    EXPECT_EQ(Str(w.RootFolder->Children[2]->Name), "0");
    w.ReloadTree();
    EXPECT_EQ(Str(w.RootFolder->Children[0]->Name), "0");
}

// Inside a host the folder's name window runs modeless: the command
// answers at once with the window open, and the folder is made (or
// renamed) with the name typed when the window ends with ok; a cancel
// changes nothing.
TEST_F(PresetWindowCommands, InsideAHostAFolderNameIsTakenWhenItsWindowCloses)
{
    // As the rig window's system parent, this stands for a host's view and makes the name windows
    // modeless.
    int view = 0;
    rig.Window->SetSystemParent(&view, nullptr);
    Database("<Directory Name=\"a\"/>");
    Window& w = Open();
    w.Tree->SetSelectedItem(nullptr, 0);
    auto asked = []
    {
        return MPresetWindowCommandsTest::Shown<MEditTextDialog>();
    };
    rig.gui.system.calls.clear();
    w.OnAddDirectory(params);
    EXPECT_TRUE(rig.gui.system.Calls("DoModal").empty()) << "no nested loop";
    MEditTextDialog* dialog = asked();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(Str(dialog->Caption), "Enter the name of the new folder");
    // The name is typed before the timer round, so the unchanged file below shows that typing
    // alone has no effect until the window closes.
    SetField(*dialog, 0, "Drums");
    rig.gui.Tick();
    EXPECT_EQ(Stored(), (Strings{"Directory:a"})) << "nothing before the close";
    dialog->Ok->Click({0, 0});
    rig.gui.Tick();
    EXPECT_EQ(asked(), nullptr);
    EXPECT_EQ(Stored(), (Strings{"Directory:a", "Directory:Drums"}));
    ASSERT_EQ(w.RootFolder->Children.GetCount(), 2);
    // The rename that follows takes this selection, so it concerns "Drums" and not "a".
    EXPECT_EQ(w.Tree->GetSelectedItem(), w.RootFolder->Children[1]);

    w.OnRenameDirectory(params);
    dialog = asked();
    ASSERT_NE(dialog, nullptr);
    SetField(*dialog, 0, "Keys");
    dialog->Cancel->Click({0, 0});
    rig.gui.Tick();
    EXPECT_EQ(Stored(), (Strings{"Directory:a", "Directory:Drums"})) << "cancelled";
    w.OnRenameDirectory(params);
    // Each command opens a window of its own, so the pointer is fetched again. The one from before
    // belongs to a window that has been closed.
    dialog = asked();
    ASSERT_NE(dialog, nullptr);
    SetField(*dialog, 0, "Keys");
    dialog->Ok->Click({0, 0});
    rig.gui.Tick();
    EXPECT_EQ(Stored(), (Strings{"Directory:a", "Directory:Keys"}));
}

// Three deletions in a row, each acting on the selection the one before left behind: the inner
// folder, then its parent, then the root.
TEST_F(PresetWindowCommands, FolderDeleteEscapesTheNameRemovesTheBranchAndSelectsTheParent)
{
    Database("<Directory Name=\"a&lt;b&amp;c\"><Directory Name=\"in\"><preset name=\"x\"/></Directory></Directory>"
             "<preset name=\"p\"/>");
    Window& w = Open();
    MPresetManager::MPresetTree* const folder = w.RootFolder->Children[0];
    // The same bit that "Open all" sets on a folder. It is set here before the child inside is
    // selected.
    folder->Flags |= 16;
    w.Tree->SetSelectedItem(folder->Children[0], 0);
    {
        MDialogScript script(rig.gui.system);
        script.Click("Yes");
        w.OnDeleteDirectory(params);
        EXPECT_EQ(script.seen.size(), 1u);
    }
    // The folder itself is still there with no children left; the inner folder went together with
    // its preset x.
    EXPECT_EQ(Stored({0}), (Strings{}));
    EXPECT_EQ(w.Tree->GetSelectedItem(), folder);
    {
        MDialogScript script(rig.gui.system);
        script.Click("Yes");
        w.OnDeleteDirectory(params);
        EXPECT_EQ(script.seen.size(), 1u);
    }
    EXPECT_EQ(Stored(), (Strings{"preset:p"}));
    // With its last folder gone the tree falls back to the root, which is the selection the last
    // step needs.
    EXPECT_EQ(w.Tree->GetSelectedItem(), w.RootFolder);
    // The root is never deleted.
    {
        // Without a scripted answer: for the root not even a question may appear.
        MDialogScript script(rig.gui.system);
        w.OnDeleteDirectory(params);
        EXPECT_TRUE(script.seen.empty());
    }
}

// The nested folders show how far each command reaches. Folder c has no children and is there to
// make b a folder that can be opened.
TEST_F(PresetWindowCommands, OpenAllAndCloseAll)
{
    Database("<Directory Name=\"a\"><Directory Name=\"b\"><Directory Name=\"c\"/></Directory></Directory>");
    Window& w = Open();
    auto* const root = w.RootFolder;
    auto* const a = root->Children[0];
    auto* const b = a->Children[0];
    // Clears bit 16 and keeps the others. The complement is an int, -17, and the cast brings it to
    // 239, a mask of the width of the flags.
    root->Flags &= std::uint8_t(~16);
    a->Flags &= std::uint8_t(~16);
    b->Flags &= std::uint8_t(~16);
    w.OnOpenAll(params);
    // "Open all" sets the bit on the folders below the root and leaves the root as it was.
    EXPECT_EQ(root->Flags & 16, 0);
    EXPECT_NE(a->Flags & 16, 0);
    EXPECT_NE(b->Flags & 16, 0);
    w.OnCloseAll(params);
    EXPECT_NE(root->Flags & 16, 0);
    // "Close all" clears the folders directly below the root and sets the root itself, so the
    // first level stays visible. Folder b keeps its bit and will show open again once a is opened.
    EXPECT_EQ(a->Flags & 16, 0);
    EXPECT_NE(b->Flags & 16, 0);
}

// The two kinds of name are treated differently. Tags in a preset's name are formatting and are
// stripped, while a folder's name is plain text, so its special characters are escaped for a
// message that understands tags.
TEST_F(PresetWindowCommands, QuestionsShowNamesWithoutTagsAndEscapeFolderNames)
{
    MXmlItem preset(MStringT<60>("preset"));
    preset.SetAttribute(MStringT<60>("name"), MVariant(MStringT<60>("<b>Lead</b>")));
    EXPECT_EQ(Str(Window::PresetQuestion("delete", preset, true)),
              "Are you sure you want to delete the selected preset <cred>Lead</cred> ?");
    EXPECT_EQ(Str(Window::PresetQuestion("replace", preset, true)),
              "Are you sure you want to replace the selected preset <cred>Lead</cred> ?");
    // With false as the last argument the question leaves the name out, together with the blank
    // before the question mark.
    EXPECT_EQ(Str(Window::PresetQuestion("delete", preset, false)),
              "Are you sure you want to delete the selected preset?");
    EXPECT_EQ(Str(Window::PresetQuestion("replace", preset, false)),
              "Are you sure you want to replace the selected preset?");
    EXPECT_EQ(Str(Window::FolderDeleteQuestion(MStringT<60>("a<b&c"))),
              "Are you sure you want to delete the selected folder <cred>a&lt;b&amp;c</cred> including all its "
              "presets and sub-folders?");
}

namespace MPresetWindowCommandsTest
{
// What the list shows after its rows were dragged: row i takes the content
// and preset of row order[i].
void ShowMoved(Window& window, std::vector<int> const& order)
{
    // The test does by hand what the list does in a drag, because the window is told of a move
    // after the rows have changed places.
    auto& items = *window.PresetList->Items;
    std::vector<MContent> contents;
    std::vector<void*> presets;
    // All rows are copied first. Writing straight from row to row would overwrite contents that a
    // later row still needs.
    for (int i = 0; i < items.GetCount(); ++i)
    {
        contents.push_back(items[i]->Content);
        presets.push_back(items[i]->UserData);
    }
    // With the order {1, 2, 0} the rows A, B, C become B, C, A. The preset pointer travels with
    // the text, so the window can tell which preset a row stands for.
    for (std::size_t i = 0; i < order.size(); ++i)
    {
        items[int(i)]->Content = contents[std::size_t(order[i])];
        items[int(i)]->UserData = presets[std::size_t(order[i])];
    }
}

// Reports the move as the list would, with the old row as x and the new one as y. Call ShowMoved
// first, so that the rows already show the new order.
void Move(Window& window, int from, int to)
{
    MOnItemParams<MVector2DT<int>> moved(nullptr, nullptr, 0, MVector2DT<int>(from, to));
    window.OnListBoxMove(moved);
}
} // namespace MPresetWindowCommandsTest

// The folders lie between the presets in the file, so a row number is not a child index. After the
// move the file holds the folders in their old order and then the presets as the rows show them.
TEST_F(PresetWindowCommands, AMoveStoresFoldersFirstAndThePresetByIdentity)
{
    Database("<Directory Name=\"d1\"/><preset name=\"A\"/><Directory Name=\"d2\"/><preset name=\"B\"/><preset "
             "name=\"C\"/>");
    Window& w = Open();
    EXPECT_TRUE(w.PresetList->Has(MListBoxCore::Option::ItemMovable));
    MPresetWindowCommandsTest::ShowMoved(w, {1, 2, 0});
    // The dragged preset A is now in row 2 and selected, and it must still be selected after the
    // window has refreshed.
    w.PresetList->SetSelected(2, 0);
    MPresetWindowCommandsTest::Move(w, 0, 2);
    EXPECT_EQ(Stored(), (Strings{"Directory:d1", "Directory:d2", "preset:B", "preset:C", "preset:A"}));
    EXPECT_EQ(Rows(), (Strings{"B", "C", "A"}));
    EXPECT_EQ(w.PresetList->Current, 2);
}

// The nameless preset counts among the stored elements but not among the rows. C is row 2 but
// element 3, so using the row number as an index would move B instead.
TEST_F(PresetWindowCommands, AMovePastAPresetWithoutARowMovesTheRightElement)
{
    // The owner shows no row for the nameless preset.
    Database("<preset name=\"A\"/><preset info=\"nameless\"/><preset name=\"B\"/><preset name=\"C\"/>");
    Window& w = Open();
    ASSERT_EQ(Rows(), (Strings{"A", "B", "C"}));
    MPresetWindowCommandsTest::ShowMoved(w, {2, 0, 1});
    MPresetWindowCommandsTest::Move(w, 2, 0);
    // C goes in front of A, and the nameless preset keeps its place between A and B.
    EXPECT_EQ(Stored(), (Strings{"preset:C", "preset:A", "preset: info=nameless", "preset:B"}));
    EXPECT_EQ(Rows(), (Strings{"C", "A", "B"}));
}

// In these views the rows are not the stored order, or not all of it, so a dragged row would have
// no clear place in the file. The option must therefore go when the view changes.
TEST_F(PresetWindowCommands, NoMoveIsOfferedInSortedFavouriteOrSearchViews)
{
    Database("<preset name=\"b\" Favourite=\"1\"/><preset name=\"a\" Favourite=\"1\"/>");
    Window& w = Open();
    EXPECT_TRUE(w.PresetList->Has(MListBoxCore::Option::ItemMovable));
    // One switch at a time, each set back to 0 before the next, so each must block moving by
    // itself and neither is on during the search below.
    for (char* flag : {&w.SortSwitch, &w.FavouritesSwitch})
    {
        *flag = 1;
        w.Actualise();
        EXPECT_FALSE(w.PresetList->Has(MListBoxCore::Option::ItemMovable));
        *flag = 0;
    }
    w.SearchField->SetText(MStringT<60>("a"));
    w.Actualise();
    EXPECT_FALSE(w.PresetList->Has(MListBoxCore::Option::ItemMovable));
}

// Calls the tree and the list in the order of a drag: CanDrop while hovering, ProcessDrop at the
// release, AfterDragDrop on the source.
TEST_F(PresetWindowCommands, ADropOnAFolderRowMovesThePresetToItsEnd)
{
    Database("<Directory Name=\"F\"><preset name=\"x\"/></Directory><preset name=\"p\"/><preset name=\"q\"/>");
    Window& w = Open();
    // The rows' height as a laid-out tree has it.
    w.Tree->ActualiseItemHeight();
    w.Tree->Actualise();
    MRectT<int> rect;
    auto* const folder = w.RootFolder->Children[0];
    // Another type is refused; a preset is accepted also between rows.
    EXPECT_FALSE(w.Tree->CanDrop(*w.PresetList, MStringT<60>("file"), MVector2DT<int>(0, 0)));
    // A point far below the last row is accepted while hovering, though the drop there is refused
    // a few lines later.
    EXPECT_TRUE(w.Tree->CanDrop(*w.PresetList, MStringT<60>("preset"), MVector2DT<int>(0, 100000)));
    SelectRow(0);
    // Below the last row: nothing moves.
    EXPECT_FALSE(w.Tree->ProcessDrop(*w.PresetList, MStringT<60>("preset"), MVector2DT<int>(0, 100000)));
    EXPECT_EQ(Stored(), (Strings{"Directory:F", "preset:p", "preset:q"}));
    ASSERT_GE(w.Tree->GetItemRect(folder, rect), 0);
    // A point just inside the folder's left edge and halfway down its row, so it hits the row
    // whatever its height.
    MVector2DT<int> const onFolder(rect.x1 + 2, (rect.y1 + rect.y2) / 2);
    EXPECT_TRUE(w.Tree->CanDrop(*w.PresetList, MStringT<60>("preset"), onFolder));
    // Hovering over a folder selects it as a sign of the target.
    EXPECT_EQ(w.Tree->GetSelectedItem(), folder);
    // Puts the selection back to the root, so the drop must find its folder from the position and
    // not from what the hover selected.
    w.Tree->SetSelectedItem(w.RootFolder, 0);
    EXPECT_TRUE(w.Tree->ProcessDrop(*w.PresetList, MStringT<60>("preset"), onFolder));
    w.PresetList->AfterDragDrop(*w.Tree, MStringT<60>("preset"), onFolder, 1);
    EXPECT_EQ(Stored(), (Strings{"Directory:F", "preset:q"}));
    EXPECT_EQ(Stored({0}), (Strings{"preset:x", "preset:p"}));
    EXPECT_EQ(Rows(), (Strings{"q"}));
    // The drop leaves the view where it was: the root stays selected and its list has lost p.
    EXPECT_EQ(w.Tree->GetSelectedItem(), w.RootFolder);
    // Onto the folder that holds it: to its end.
    SelectFolder(0);
    SelectRow(0);
    ASSERT_GE(w.Tree->GetItemRect(folder, rect), 0);
    EXPECT_TRUE(w.Tree->ProcessDrop(*w.PresetList, MStringT<60>("preset"),
                                    MVector2DT<int>(rect.x1 + 2, (rect.y1 + rect.y2) / 2)));
    // The folder held x and then p, and row 0 was x. Dropped on its own folder, x goes behind p.
    EXPECT_EQ(Stored({0}), (Strings{"preset:p", "preset:x"}));
}

// Stand-alone a command's window runs in the window system's nested loop,
// where the host may close the editor, and with it the preset window: the
// answer given afterwards finds the window gone, touches nothing of it
// and changes nothing in the file.
TEST_F(PresetWindowCommands, AnAnswerAfterTheWindowWentChangesNothing)
{
    struct Row
    {
        char const* command;
        // The command under test, called through a member pointer so that one loop covers all
        // eight.
        void (Window::*run)(MOnNotifyParams&);
        char const* answer;
    } const rows[] = {
        {"add folder", &Window::OnAddDirectory, "Ok"},
        {"rename folder", &Window::OnRenameDirectory, "Ok"},
        {"delete folder", &Window::OnDeleteDirectory, "Yes"},
        {"add", &Window::OnAdd, "Ok"},
        {"rename", &Window::OnRename, "Ok"},
        {"edit info", &Window::OnEditInfo, "Ok"},
        {"replace", &Window::OnReplace, "Yes"},
        {"delete", &Window::OnDelete, "Yes"},
    };
    for (Row const& r : rows)
    {
        SCOPED_TRACE(r.command);
        Database("<Directory Name=\"F\"><preset name=\"x\"/></Directory>");
        Window& w = Open();
        // A folder and one of its presets are selected, so each command finds what it acts on and
        // really gets as far as its window.
        SelectFolder(0);
        SelectRow(0);
        ASSERT_EQ(Rows(), (Strings{"x"}));
        std::string const before = Bytes();
        owner.saves = 0;
        {
            MDialogScript script(rig.gui.system);
            script.Call(
                [this, &r](MControl& asked)
                {
                    // The answer is given before the window is destroyed. The command thus returns
                    // from its nested loop with a positive result, and the missing window is what
                    // must stop it.
                    static_cast<MButton*>(MDialogScript::FindButton(asked, r.answer))->Click({0, 0});
                    manager.DestroyPresetWindow();
                    window = nullptr;
                });
            (w.*r.run)(params);
            // One window means that no error or stale message follows for a window that is gone.
            // From here on the test goes through the manager and not through w.
            EXPECT_EQ(script.seen.size(), 1u);
        }
        EXPECT_EQ(manager.GetPresetWindow(), nullptr);
        // No modal run may be left over, as it would count as open for whatever runs next.
        EXPECT_EQ(MModalRun::GetOpenCount(), 0);
        EXPECT_EQ(owner.saves, 0);
        EXPECT_EQ(Bytes(), before);
    }
}

// The drop onto a folder of a stale window is refused, and its stale
// message waits for the end of the pointer event (a modal window inside
// the event's dispatch would let the host destroy the window under it).
// The host closes the editor, and with it the preset window, while the
// message is open: the message ends, the other instance's preset stays.
TEST_F(PresetWindowCommands, ADropsMessageWaitsForTheEndOfTheEvent)
{
    Database("<Directory Name=\"F\"/><preset name=\"p\"/>");
    Window& w = Open();
    // GetItemRect needs the rows' height and positions, which the tree has only after these two
    // calls.
    w.Tree->ActualiseItemHeight();
    w.Tree->Actualise();
    SelectRow(0);
    MRectT<int> rect;
    ASSERT_GE(w.Tree->GetItemRect(w.RootFolder->Children[0], rect), 0);
    {
        // The other instance lives just for this block. Its save leaves a file newer than what the
        // window shows, which makes the drop below stale.
        MPresetManager other;
        MPresetWindowCommandsTest::Owner otherOwner;
        other.Initialize(otherOwner, MStringT<60>("pw"), nullptr, MStringT<60>());
        other.LoadXML();
        other.GetDocument()
            .AddSubItem(MStringT<60>("preset"))
            ->SetAttribute(MStringT<60>("name"), MVariant(MStringT<60>("r")));
        other.Save();
    }
    std::vector<std::string> messages;
    // Takes the place of a dialog script: it notes each message's text and, at the first one,
    // closes the preset window underneath before it ends the message.
    rig.gui.system.modalStep = [this, &messages](MControl& dialog)
    {
        messages.push_back(MDialogScript::Look(dialog).message);
        if (messages.size() == 1)
        {
            manager.DestroyPresetWindow();
            window = nullptr;
        }
        dialog.EndModal(MModalValue::Cancel);
    };
    rig.Pump();
    w.PresetList->StartDragDrop(MStringT<60>("preset"));
    MSystemEventParams release;
    release.type = MSystemEventParams::LeftRelease;
    // The release is given in window coordinates, so the tree's own position is added to the row's
    // rectangle.
    release.pos = {w.Tree->WindowPosition.x + rect.x1 + 2, w.Tree->WindowPosition.y + (rect.y1 + rect.y2) / 2};
    w.Tree->FinishDragDrop(release);
    // The message is due but must not have run inside the pointer event; the Pump below is what
    // brings it up.
    EXPECT_TRUE(messages.empty()) << "a message inside the drop";
    EXPECT_EQ(MWindows::Instance->DragSource, nullptr);
    // The list is already up to date although the message has not been shown yet.
    EXPECT_EQ(Rows(), (Strings{"p", "r"})) << "the refusal read the file again";
    rig.Pump();
    // The step holds a reference to the local messages, so it is taken out before that list ends.
    rig.gui.system.modalStep = nullptr;
    // Exactly one message: closing the window under it caused no second one.
    EXPECT_EQ(messages, (std::vector<std::string>{MPresetCommands::StaleMessage}));
    EXPECT_EQ(manager.GetPresetWindow(), nullptr);
    EXPECT_EQ(Stored(), (Strings{"Directory:F", "preset:p", "preset:r"}));
}

// The failure is forced by lowering the size limit for documents, so the file system itself needs
// no tampering.
TEST_F(PresetWindowCommands, AFailedWriteShowsTheErrorAndReadsTheFileAgain)
{
    Database("<preset name=\"p\"/>");
    Window& w = Open();
    SelectRow(0);
    std::string const before = Bytes();
    unsigned long long const shown = w.ShownGeneration;
    // Restores the limit in its destructor, so it is lifted again even if an ASSERT leaves the
    // block early. The limit is a static and would otherwise spoil the tests that follow.
    struct Bound
    {
        // Eight bytes is less than the text Database writes: the opening tag alone takes 11.
        Bound() { MLibraryInternals::MXmlLoadBounds::documentBytes = 8; }
        ~Bound() { MLibraryInternals::MXmlLoadBounds::documentBytes = MXmlItem::MaxDocumentBytes; }
    };
    {
        Bound const bound;
        MDialogScript script(rig.gui.system);
        w.OnFavourite(params);
        ASSERT_EQ(script.seen.size(), 1u);
        EXPECT_EQ(script.seen[0].caption, "Error");
        EXPECT_FALSE(script.seen[0].message.empty());
    }
    EXPECT_EQ(Bytes(), before);
    // The file was read again (under the lowered bound it reads as
    // nothing) and the tree rebuilt from it.
    EXPECT_NE(w.ShownGeneration, shown);
    EXPECT_EQ(w.ShownGeneration, manager.GetGeneration());
    EXPECT_EQ(Stored(), (Strings{"preset:p"}));
}

TEST_F(PresetWindowCommands, AutoOpenFollowsTheSwitch)
{
    Database("<Directory Name=\"F\"/>");
    Window& w = Open();
    // On first and then off, so both directions are checked whatever the flag was at the start.
    for (char on : {1, 0})
    {
        w.AutoOpenSwitch = on;
        w.OnAutoOpen(params);
        EXPECT_EQ(w.Tree->HasTreeFlag(MTreeControlCore::TreeFlag::AutoOpen), on != 0);
    }
}

// The preset list draws its row as the file selector does: one output of
// the shared generator modulo the number of rows, so both share the
// reference written on the generator's rule.
TEST_F(PresetWindowCommands, RandomLoadsTheRowOfTheSharedGenerator)
{
    std::ifstream reference(DRIFT_RANDOM_FILE_REFERENCE);
    ASSERT_TRUE(reference.good()) << DRIFT_RANDOM_FILE_REFERENCE;
    // The generator is global to the program, so its seed is saved here and put back after the
    // loop for the tests that follow.
    auto& generator = MRandT<MRandBase, unsigned int>::Global;
    std::uint64_t const saved = generator.GetSeed();
    std::uint64_t seed = 0;
    int rows = 0;
    int expected = 0;
    int cases = 0;
    // Each entry holds a seed, a number of rows and the expected row. Reading stops at the end of
    // the file or at the first entry that does not parse.
    while (reference >> seed >> rows >> expected)
    {
        SCOPED_TRACE(seed);
        std::string presets;
        // The names carry their row number, so with an expected row of 2 the owner must have
        // loaded "r2".
        for (int i = 0; i < rows; ++i)
            presets += "<preset name=\"r" + std::to_string(i) + "\"/>";
        Database(presets);
        Window& w = Open();
        owner.loaded.clear();
        // Seeded directly before the command. A number drawn while the window opens would
        // otherwise shift the sequence and change the row.
        generator.SetSeed(seed);
        w.OnSelectRandomPresetFromList(params);
        EXPECT_EQ(w.PresetList->Current, expected);
        EXPECT_EQ(owner.loaded, (Strings{"r" + std::to_string(expected)}));
        manager.DestroyPresetWindow();
        window = nullptr;
        ++cases;
    }
    // The loop uses EXPECT and not ASSERT, so a wrong row still lets the test reach this line.
    generator.SetSeed(saved);
    // Guards against an empty or damaged reference file, with which the loop would check nothing
    // and pass.
    EXPECT_EQ(cases, 5);
}

namespace MPresetWindowCommandsTest
{
// The preset window inside a host's view, with a folder of files to
// import: "in.mpresets" holds the presets i1 and i2.
class Hosted : public Fixture
{
protected:
    // The rig is already initialised by the base constructor, so its window exists and can be
    // given the view as its parent.
    Hosted()
    {
        rig.Window->SetSystemParent(&view, nullptr);
        folder = rig.gui.dataHome.Data("imports");
        std::filesystem::create_directories(folder);
        WriteImport("in.mpresets", {"i1", "i2"});
    }
    // Writes an export as the import commands read it: a "Directory" item with one preset per
    // name, which has no attribute but its name.
    void WriteImport(char const* file, std::vector<char const*> const& names)
    {
        MXmlItem exported(MStringT<60>("Directory"));
        for (char const* name : names)
            exported.AddSubItem(MStringT<60>("preset"))
                ->SetAttribute(MStringT<60>("name"), MVariant(MStringT<60>(name)));
        exported.SaveMBX(MTestText::Owned(folder + "/" + file), 1);
    }
    template <class W>
    static W* Shown()
    {
        // The namespace must be written out, since the plain name would find this member and call
        // itself.
        return MPresetWindowCommandsTest::Shown<W>();
    }
    // The file window open over the window answered with file: Ok clicked
    // and the close taken through the timer's rounds.
    void ChooseFile(char const* file)
    {
        auto* const dialog = Shown<MFileDialog>();
        // A failing ASSERT leaves this helper only, not the test, so the callers check for the
        // next window themselves.
        ASSERT_NE(dialog, nullptr);
        // The dialog takes the folder without its leading separator: "/a/imports" is passed as
        // "a/imports".
        dialog->SetSubPath(MTestText::Owned(folder.substr(1)), 0);
        dialog->SetFileName(MStringT<60>(file), 0);
        static_cast<MButton*>(MDialogScript::FindButton(*dialog, "Ok"))->Click({0, 0});
        for (int i = 0; i < 3; ++i)
            rig.gui.Tick();
    }
    // Closes every message window open over the window; their texts.
    Strings CloseMessages()
    {
        Strings texts;
        // The tick after each close lets the window go before the next search. Without it the same
        // window could be found again and the loop would not end.
        while (MMessageDialogWindow* const shown = Shown<MMessageDialogWindow>())
        {
            texts.push_back(Str(shown->Info->Content.GetText()));
            shown->EndModal(MModalValue::Ok);
            rig.gui.Tick();
        }
        return texts;
    }

    int view = 0;
    std::string folder;
};
} // namespace MPresetWindowCommandsTest

using PresetWindowHosted = MPresetWindowCommandsTest::Hosted;

// Inside a host the import's file window and then its add-or-replace
// question run modeless: the command answers at once, the GUI timer ticks
// on with each window open, nothing changes before the question's answer,
// and the answer acts when it closes: "Add" merges, "Replace" replaces,
// "Cancel" and the close box change nothing, and a database another
// instance replaced while the question was open is refused.
TEST_F(PresetWindowHosted, TheImportsFileWindowAndQuestionActWhenTheyClose)
{
    struct Row
    {
        char const* answer; // a button, or "" for the close box
        // True makes another database take the file's place while the question is open.
        bool replacedMeanwhile;
        Strings stored;
        Strings messages;
    } const rows[] = {
        {"Add", false, {"preset:p", "preset:i1", "preset:i2"}, {"2 new presets have been added."}},
        {"Replace", false, {"preset:i1", "preset:i2"}, {"The contents have been replaced with 2 new presets."}},
        {"Cancel", false, {"preset:p"}, {}},
        {"", false, {"preset:p"}, {}},
        {"Replace", true, {"preset:other"}, {MPresetCommands::StaleMessage}},
    };
    for (Row const& r : rows)
    {
        SCOPED_TRACE(std::string(r.answer) + (r.replacedMeanwhile ? " replaced meanwhile" : ""));
        Database("<preset name=\"p\"/>");
        Window& w = Open();
        // Calls from earlier rows of the table are dropped, so the DoModal check concerns this
        // import alone.
        rig.gui.system.calls.clear();
        w.OnImportDirectory(params);
        EXPECT_TRUE(rig.gui.system.Calls("DoModal").empty()) << "no nested loop";
        ASSERT_NE(Shown<MFileDialog>(), nullptr);
        rig.gui.Tick();
        ChooseFile("in.mpresets");
        EXPECT_EQ(Shown<MFileDialog>(), nullptr);
        // The question comes up after the file has been chosen, in the rounds ChooseFile runs, and
        // not within the command.
        MMessageDialogWindow* const question = Shown<MMessageDialogWindow>();
        ASSERT_NE(question, nullptr);
        EXPECT_EQ(Str(question->Info->Content.GetText()),
                  "Do you want to replace the contents of the selected folder or add the imported presets next to "
                  "existing presets?");
        rig.gui.Tick();
        EXPECT_EQ(Stored(), (Strings{"preset:p"})) << "nothing before the answer";
        if (r.replacedMeanwhile)
        {
            std::ofstream(Path(), std::ios::binary) << "<pwpresets><preset name=\"other\"/></pwpresets>";
            // Brings the manager to the new file while the open question still belongs to the old
            // one. "Replace" must then be refused, although the manager and the file agree.
            manager.LoadXMLForced();
        }
        if (*r.answer != 0)
            static_cast<MButton*>(MDialogScript::FindButton(*question, r.answer))->Click({0, 0});
        else
            question->EndModal(MModalValue::Cancel);
        rig.gui.Tick();
        // Read and closed before the check for open runs below, because a message still on screen
        // would count as one.
        EXPECT_EQ(CloseMessages(), r.messages);
        EXPECT_EQ(Stored(), r.stored);
        EXPECT_EQ(MModalRun::GetOpenCount(), 0);
        manager.DestroyPresetWindow();
        window = nullptr;
    }
}

// Inside a host "Import all"'s folder window runs modeless and the chosen
// folder's files are merged when it closes; a cancel merges nothing.
TEST_F(PresetWindowHosted, ImportAllTakesTheFolderWhenItsWindowCloses)
{
    // A second file beside "in.mpresets", so the import must go through the whole folder and not
    // take a single file.
    WriteImport("more.mpresets", {"m1"});
    for (bool const ok : {false, true})
    {
        SCOPED_TRACE(ok ? "Ok" : "Cancel");
        Database("<preset name=\"p\"/>");
        Window& w = Open();
        rig.gui.system.calls.clear();
        w.OnImportDirectoryAll(params);
        EXPECT_TRUE(rig.gui.system.Calls("DoModal").empty()) << "no nested loop";
        auto* const dialog = Shown<MDirectoryDialog>();
        ASSERT_NE(dialog, nullptr);
        rig.gui.Tick();
        // The folder is chosen in both rounds, so "Cancel" has to drop a real choice and not an
        // empty one.
        dialog->Tree->SetSelectedPath(MTestText::Owned(folder), 0);
        rig.gui.Tick();
        EXPECT_EQ(Stored(), (Strings{"preset:p"})) << "nothing before the close";
        static_cast<MButton*>(MDialogScript::FindButton(*dialog, ok ? "Ok" : "Cancel"))->Click({0, 0});
        rig.gui.Tick();
        EXPECT_EQ(Shown<MDirectoryDialog>(), nullptr);
        EXPECT_EQ(CloseMessages(), ok ? Strings{"3 new presets have been added."} : Strings{});
        // With Ok the root holds p and the 2 + 1 presets of the two files, 4 in all; with Cancel
        // just p.
        EXPECT_EQ(Stored().size(), ok ? 4u : 1u);
        manager.DestroyPresetWindow();
        window = nullptr;
    }
}

// The host closes the preset window while one of the import's windows is
// open: the window goes with it, nothing is answered or changed, and no
// run is left behind.
TEST_F(PresetWindowHosted, AWindowClosedWhileTheImportAsksLeavesNothingBehind)
{
    // The two moments differ in what is open: the file window straight after the command, or the
    // question after a file has been chosen.
    for (bool const atQuestion : {false, true})
    {
        SCOPED_TRACE(atQuestion ? "at the question" : "at the file window");
        Database("<preset name=\"p\"/>");
        Window& w = Open();
        w.OnImportDirectory(params);
        if (atQuestion)
            ChooseFile("in.mpresets");
        // Both branches are cast to the common base, since the two pointer types could not
        // otherwise stand in one conditional.
        ASSERT_NE(atQuestion ? static_cast<MControl*>(Shown<MMessageDialogWindow>())
                             : static_cast<MControl*>(Shown<MFileDialog>()),
                  nullptr);
        manager.DestroyPresetWindow();
        window = nullptr;
        // Gives anything still pending a chance to run without the window. It must find nothing to
        // do.
        rig.gui.Tick();
        EXPECT_EQ(Shown<MFileDialog>(), nullptr);
        EXPECT_EQ(Shown<MMessageDialogWindow>(), nullptr);
        EXPECT_EQ(MModalRun::GetOpenCount(), 0);
        EXPECT_EQ(Stored(), (Strings{"preset:p"}));
    }
}

// Inside a host "Add" asks the name modeless: the command answers at once
// with the naming window open and no nested loop, the timer ticks on,
// nothing is added before the answer; Ok adds the owner's preset with the
// typed name and information, Cancel and the close box add nothing.
TEST_F(PresetWindowHosted, AddTakesTheNameWhenTheNamingWindowCloses)
{
    struct Row
    {
        char const* answer; // a button, or "" for the close box
        Strings stored;
    } const rows[] = {
        {"Ok", {"preset:p", "preset:typed info=about"}},
        {"Cancel", {"preset:p"}},
        {"", {"preset:p"}},
    };
    for (Row const& r : rows)
    {
        SCOPED_TRACE(r.answer);
        Database("<preset name=\"p\"/>");
        Window& w = Open();
        // The owner lives through all rows of the table, so its count starts again for each.
        owner.saves = 0;
        rig.gui.system.calls.clear();
        w.OnAdd(params);
        EXPECT_TRUE(rig.gui.system.Calls("DoModal").empty()) << "no nested loop";
        auto* const naming = Shown<MEditTextDialog>();
        ASSERT_NE(naming, nullptr);
        // The test selects no row itself, so this is the preset that was selected when the window
        // opened.
        EXPECT_EQ(Str(naming->GetText()), "p") << "the selected preset's name proposed";
        rig.gui.Tick();
        EXPECT_EQ(Stored(), (Strings{"preset:p"})) << "nothing before the answer";
        EXPECT_EQ(owner.saves, 0);
        // Typed before each of the answers, so "Cancel" and the close box are shown to drop text
        // that was really entered.
        SetField(*naming, 0, "typed");
        SetField(*naming, 1, "about");
        if (*r.answer != 0)
            static_cast<MButton*>(MDialogScript::FindButton(*naming, r.answer))->Click({0, 0});
        else
            naming->EndModal(MModalValue::Cancel);
        rig.gui.Tick();
        EXPECT_EQ(Shown<MEditTextDialog>(), nullptr);
        EXPECT_EQ(Stored(), r.stored);
        // Just "Ok" starts with an O, so the first letter is enough to tell it from "Cancel" and
        // from the empty answer.
        EXPECT_EQ(owner.saves, *r.answer == 'O' ? 1 : 0) << "the owner writes only after Ok";
        EXPECT_EQ(MModalRun::GetOpenCount(), 0);
        manager.DestroyPresetWindow();
        window = nullptr;
    }
}

// The host closes the preset window while "Add"'s naming window is open:
// the naming window goes with it and nothing is added.
TEST_F(PresetWindowHosted, AWindowClosedWhileAddAsksTheNameAddsNothing)
{
    Database("<preset name=\"p\"/>");
    Window& w = Open();
    w.OnAdd(params);
    ASSERT_NE(Shown<MEditTextDialog>(), nullptr);
    manager.DestroyPresetWindow();
    window = nullptr;
    rig.gui.Tick();
    EXPECT_EQ(Shown<MEditTextDialog>(), nullptr);
    EXPECT_EQ(MModalRun::GetOpenCount(), 0);
    // The owner is not asked for its state either, so nothing ran on behalf of the closed window.
    EXPECT_EQ(owner.saves, 0);
    EXPECT_EQ(Stored(), (Strings{"preset:p"}));
}
