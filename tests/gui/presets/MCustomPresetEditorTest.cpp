// The custom preset browser over a prepared presets tree in a data home of
// its own, its questions and name entries answered by the dialog script:
// what the window shows, the folder and preset operations, the names it
// refuses, a failing load, names that differ only in case, and the
// plug-in's toggle that opens and closes it.
#include "presets/MCustomPresetEditor.h"

#include "MPluginServices.h"
#include "controls/MButton.h"
#include "controls/MStatic.h"
#include "core/MModalRun.h"
#include "core/MWindows.h"
#include "dialogs/MDialogs.h"
#include "core/MAudioPlugin.h"
#include "core/MCustomPluginData.h"
#include "dialogs/MEditTextDialog.h"
#include "files/MFile.h"
#include "text/MEdit.h"
#include "kernel/xml/XmlTestSupport.h"
#include "lists/MListBox.h"
#include "modulation/MMultiParameter.h"
#include "plugin/MPluginGuiInstaller.h"
#include "plugin/core/CoreTestSupport.h"
#include "runtime/MException.h"
#include "streams/MMemoryStream.h"
#include "core/MStyleEnums.h"
#include "presets/ShownWindow.h"
#include "support/gui/MControlTestRig.h"
#include "support/gui/MDialogScript.h"
#include "support/gui/MTestText.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

namespace MCustomPresetEditorTest
{
namespace fs = std::filesystem;
using MTestText::Str;
using Strings = std::vector<std::string>;
using Data = MAudioPlugin::MCustomPluginData;

// The argument is pasted into the attribute as it stands, so it must not hold a double quote. The
// tests pass "1" for a browser with a folder list and "0" for one without.
std::string Definition(char const* presetFolders)
{
    return std::string(R"(<plugin multi="2" publicmulti="2" name="Driftchamber" presetfolders=")") + presetFolders +
           R"("><presetid name="low">1</presetid></plugin>)";
}

// A product plug-in with two public multiparameters and the preset ID
// "low" besides the main one.
class Plugin : public CorePlugin
{
public:
    // The definition goes through a memory stream into LoadXML, then the multiparameters are
    // added, and InitializeCustomPlugin runs last, when both the data and the parameters are in
    // place.
    explicit Plugin(std::string const& definition)
    {
        customPluginData = new Data();
        MMemoryStream stream;
        XmlTest::Fill(stream, definition);
        customPluginData->LoadXML(stream);
        // Two parameters match multi="2" and publicmulti="2" in the definition, and each gets its
        // position in the list as its index.
        for (int i = 0; i < 2; ++i)
        {
            auto* multi = new MMultiParameter(*this);
            multi->index = i;
            multiParameters.Add(multi);
        }
        InitializeCustomPlugin();
    }
    // The first multiparameter's value stands for the whole sound in these tests: Save stores it
    // in a preset, and a load is recognised by it, for instance 0.3 after loading Beta.
    double Value() { return multiParameters[0]->GetParameter().value.GetValue(); }
    void SetValue(double v) { multiParameters[0]->SetLoadedValue(v); }
    // The ID's index picks the entry; the empty default is the main ID. Pass only IDs that the
    // definition has, "" or "low", because the index is used as it comes back.
    std::string Folder(char const* id = "") { return Str(customPluginData->presetFolders[0][Index(id)]); }
    std::string Name(char const* id = "") { return Str(customPluginData->presetNames[0][Index(id)]); }
    // Writes just the two names. No file is read and the value stays as it was, so a test may also
    // name a folder that does not exist.
    void SetCurrent(char const* folder, char const* name, char const* id = "")
    {
        customPluginData->presetFolders[0][Index(id)] = folder;
        customPluginData->presetNames[0][Index(id)] = name;
    }
    int Index(char const* id) { return customPluginData->GetPresetIDIndex(MStringT<60>(id)); }
};

// The documents folder inside the test's data home while it lives.
class DocumentsFolder
{
public:
    // Saves the variable, creates the folder, points XDG_DOCUMENTS_DIR at it and only then resets
    // SystemPath, so that the reset meets the new value. The environment belongs to the whole
    // process, hence the destructor puts it back.
    explicit DocumentsFolder(MTestDataHome const& home) : path(home.Root() + "/home/Documents")
    {
        // getenv returns a pointer into the environment that setenv may invalidate, so the text is
        // copied into previous before the variable changes.
        char const* const value = std::getenv("XDG_DOCUMENTS_DIR");
        // Unset and set to an empty text are two different states; the flag lets the destructor
        // restore the right one.
        wasSet = value != nullptr;
        previous = wasSet ? value : "";
        fs::create_directories(path);
        setenv("XDG_DOCUMENTS_DIR", path.c_str(), 1);
        MFile::SystemPath::Reset();
    }
    // Undoes the constructor in the same order, variable first and Reset second, so no path into
    // the test's data home is used by a later test.
    ~DocumentsFolder()
    {
        if (wasSet)
            setenv("XDG_DOCUMENTS_DIR", previous.c_str(), 1);
        else
            unsetenv("XDG_DOCUMENTS_DIR");
        MFile::SystemPath::Reset();
    }
    std::string const path;

private:
    bool wasSet = false;
    std::string previous;
};

// Reads in binary, so two results are equal exactly when the bytes are. A file that cannot be
// opened gives an empty string, so a test that must tell a missing file from a changed one also
// asks whether it exists.
std::string Bytes(fs::path const& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Copies the row texts from top to bottom. A null list, or one without items, gives no rows, so a
// missing list shows up as a failed comparison and not as a crash.
Strings Rows(MListBox const* list)
{
    Strings rows;
    if (list == nullptr || list->Items == nullptr)
        return rows;
    for (int i = 0; i < list->Items->GetCount(); ++i)
        rows.push_back(Str((*list->Items)[i]->Content.GetText()));
    return rows;
}

// What the script saw, as "caption|message" per window.
Strings Windows(MDialogScript const& script)
{
    Strings out;
    for (MDialogScript::Seen const& seen : script.seen)
        out.push_back(seen.caption + "|" + seen.message);
    return out;
}

// The prepared tree of the main ID: Alpha (0.4) and Beta (0.3) in the
// root, Halls/Large (0.1) and Halls/Small (0.2), an empty folder, another
// ID's "@" folder and a file that is not a preset.
class Fixture : public CoreTest
{
protected:
    // The members are built before this body runs, so the documents folder is already redirected
    // when the first preset is saved. The tree is written through the plug-in's own save, apart
    // from the two extra folders and the text file.
    explicit Fixture(char const* presetFolders = "1") : plugin(Definition(presetFolders))
    {
        rig.LoadFonts();
        rig.Initialize();
        MPluginGuiInstaller::Install();
        root = fs::path(documents.path) / "Tarvolin" / "Driftchamber";
        // Beta is saved before Alpha, and yet the tests expect Alpha in the first row, so the
        // order of creation does not decide the order in the list.
        for (auto const& [folder, name, value] :
             {std::tuple{"", "Beta", 0.3}, {"", "Alpha", 0.4}, {"Halls", "Large", 0.1}, {"Halls", "Small", 0.2}})
            Save(folder, name, value);
        fs::create_directories(root / "Empty");
        fs::create_directories(root / "@Other");
        std::ofstream(root / "notes.txt") << "not a preset";
        // The saves above leave the value at 0.2. From here the state is one that matches no
        // preset: INIT is no file in the tree and 0.9 is stored in none of the four, so a test can
        // tell a load from no load.
        plugin.SetCurrent("", "INIT");
        plugin.SetValue(0.9);
    }
    // Saves what the plug-in holds at that moment, so the value has to be set first. It stays set
    // afterwards; a caller that needs another value must set it again.
    void Save(char const* folder, char const* name, double value, char const* id = "")
    {
        plugin.SetValue(value);
        plugin.CustomSavePreset(MStringT<60>(folder), MStringT<60>(name), MStringT<60>(id));
    }
    // The new browser is built before the old one is destroyed. If the constructor throws, editor
    // keeps the previous browser; if it succeeds, references from earlier calls are dead.
    MCustomPresetEditor& Open(char const* id = "")
    {
        editor = std::make_unique<MCustomPresetEditor>(asker, plugin, MStringT<60>(id));
        return *editor;
    }

    // The order of these members matters. documents needs the rig's data home, plugin comes after
    // the redirected folder, and asker refers to the rig's window. Destruction runs backwards, so
    // the browser goes before the plug-in and the rig that it refers to.
    MControlTestRig rig;
    DocumentsFolder documents{rig.gui.dataHome};
    Plugin plugin;
    MControl& asker = *rig.Window;
    fs::path root;
    std::unique_ptr<MCustomPresetEditor> editor;
};

// The same tree and plug-in with presetfolders="0", the setting under which the browser has no
// folder list.
class NoFolders : public Fixture
{
protected:
    NoFolders() : Fixture("0") {}
};
} // namespace MCustomPresetEditorTest

using CustomPresetEditor = MCustomPresetEditorTest::Fixture;
using CustomPresetEditorNoFolders = MCustomPresetEditorTest::NoFolders;

// The window's frame, caption and lists; the current folder and preset of
// the ID selected; "@" folders and other files left out.
TEST_F(CustomPresetEditor, ShowsTheFoldersAndPresetsOfTheCurrentFolder)
{
    namespace T = MCustomPresetEditorTest;
    namespace fs = std::filesystem;
    // A mismatch ends the test here, before the lists are compared with a tree that they were not
    // read from.
    ASSERT_EQ(T::Str(plugin.GetCustomPresetsPath(MStringT<60>(), 0)), root.string()) << "the test's own tree";
    MCustomPresetEditor& e = Open();
    EXPECT_EQ(T::Str(e.ID), "Presets");
    EXPECT_EQ(T::Str(e.Caption), "Presets");
    EXPECT_EQ(e.CaptionType, MCaptionType::Large);
    EXPECT_EQ(e.MinimalClientSize.x, 300);
    EXPECT_EQ(e.MinimalClientSize.y, 300);
    EXPECT_FALSE(e.Has(MControl::WindowFlag::SaveSubControlState));
    ASSERT_NE(e.FolderList, nullptr);
    EXPECT_EQ(T::Str(e.FolderList->ID), "Folders");
    EXPECT_EQ(T::Str(e.FolderList->Caption), "Folders");
    EXPECT_EQ(T::Str(e.PresetList->ID), "Presets");
    EXPECT_EQ(T::Str(e.PresetList->Caption), "Presets");
    EXPECT_EQ(e.FolderList->CaptionButtons & 8, 0) << "no help button";
    // Row 0 is the presets root itself, so the folders on the disk start at row 1: Empty is 1 and
    // Halls is 2. The tests below pass these numbers to SetSelected.
    EXPECT_EQ(T::Rows(e.FolderList), (T::Strings{"Root", "Empty", "Halls"}));
    EXPECT_EQ(e.FolderList->Current, 0);
    EXPECT_EQ(T::Rows(e.PresetList), (T::Strings{"Alpha", "Beta"}));
    for (char const* text : {"Load", "New", "Replace", "Delete"})
        EXPECT_NE(MDialogScript::FindButton(*e.PresetList, text), nullptr) << text;
    EXPECT_NE(MDialogScript::FindButton(*e.FolderList, "New"), nullptr);
    EXPECT_NE(MDialogScript::FindButton(e, "Close"), nullptr);

    plugin.SetCurrent("Halls", "Small");
    // This call destroys the browser behind e, so e must not be used from here on.
    MCustomPresetEditor& halls = Open();
    EXPECT_EQ(halls.FolderList->Current, 2);
    EXPECT_EQ(T::Rows(halls.PresetList), (T::Strings{"Large", "Small"}));
    EXPECT_EQ(halls.PresetList->Current, 1);

    plugin.SetCurrent("Gone", "Small");
    EXPECT_EQ(Open().FolderList->Current, 0) << "an unknown folder selects the root";
}

// A user folder that an earlier call left empty: the browser shows the
// factory set, which opening it copied in; the user's other files stay.
TEST_F(CustomPresetEditor, AnEmptyUserFolderShowsTheFactorySet)
{
    namespace T = MCustomPresetEditorTest;
    namespace fs = std::filesystem;
    // The factory set lies under "global" in the same data home. Its files hold only an empty
    // element, which is enough because this test lists them and loads none.
    fs::path const factory = fs::path(rig.gui.dataHome.Root()) / "global" / "Tarvolin" / "Driftchamber";
    for (char const* file : {"Rooms/Vocal Booth.preset", "Rooms/Drum Room.preset", "Halls/Concert Hall.preset"})
    {
        fs::create_directories((factory / file).parent_path());
        std::ofstream(factory / file) << "<preset/>";
    }
    // Removes the whole prepared tree, including Empty and @Other, and puts back a folder with one
    // text file. With no preset and no subfolder in it, it still counts as empty.
    fs::remove_all(root);
    fs::create_directories(root);
    std::ofstream(root / "notes.txt") << "mine";
    MCustomPresetEditor& e = Open();
    EXPECT_EQ(T::Rows(e.FolderList), (T::Strings{"Root", "Halls", "Rooms"}));
    // The factory files all lie in subfolders, so the root's own list stays empty although the
    // folders have arrived.
    EXPECT_TRUE(T::Rows(e.PresetList).empty());
    plugin.SetCurrent("Rooms", "Vocal Booth");
    MCustomPresetEditor& rooms = Open();
    // Vocal Booth was written first but is listed second, so the current preset is row 1.
    EXPECT_EQ(T::Rows(rooms.PresetList), (T::Strings{"Drum Room", "Vocal Booth"}));
    EXPECT_EQ(rooms.PresetList->Current, 1);
    EXPECT_EQ(T::Bytes(root / "notes.txt"), "mine");
}

// An ID's caption names it in upper case; an unknown ID builds nothing and
// makes no folder.
TEST_F(CustomPresetEditor, NamesTheIDInTheCaptionAndRefusesAnUnknownOne)
{
    namespace T = MCustomPresetEditorTest;
    namespace fs = std::filesystem;
    EXPECT_EQ(T::Str(Open("low").Caption), "Presets for LOW");
    // The fixture makes no such folder, so opening the browser for "low" created it. It is new and
    // empty, which is why the next check finds the root row alone.
    EXPECT_TRUE(fs::is_directory(root / "@low"));
    EXPECT_EQ(T::Rows(editor->FolderList), (T::Strings{"Root"}));
    std::string message;
    try
    {
        // The constructor throws before the assignment inside Open, so the browser for "low" stays
        // in editor. Without an exception, message would stay empty and the comparison below would
        // fail.
        Open("Hall");
    }
    catch (MException const& failure)
    {
        message = T::Str(failure.GetMessage());
    }
    EXPECT_EQ(message, "Unknown preset ID.");
    EXPECT_FALSE(fs::exists(root / "@Hall"));
}

// With folders switched off the FolderList pointer is null and the preset list has no caption.
// Listing and saving still work, and a new preset lands directly in the root.
TEST_F(CustomPresetEditorNoFolders, ListsTheRootWithoutAFolderList)
{
    namespace T = MCustomPresetEditorTest;
    namespace fs = std::filesystem;
    MCustomPresetEditor& e = Open();
    EXPECT_EQ(e.FolderList, nullptr);
    EXPECT_EQ(T::Str(e.PresetList->Caption), "");
    EXPECT_EQ(T::Rows(e.PresetList), (T::Strings{"Alpha", "Beta"}));
    // The script has to exist and hold its answers before the handler runs, because the handler
    // opens its name window during the call.
    MDialogScript script(rig.gui.system);
    script.Type("Gamma").Return();
    MOnNotifyParams params;
    e.OnNewPreset(params);
    EXPECT_TRUE(fs::is_regular_file(root / "Gamma.preset"));
    EXPECT_EQ(T::Rows(e.PresetList), (T::Strings{"Alpha", "Beta", "Gamma"}));
}

// The operations, each from a fresh tree: what the user is asked, what is
// on the disk afterwards, the lists and the ID's current folder and name.
TEST_F(CustomPresetEditor, FolderAndPresetOperations)
{
    namespace T = MCustomPresetEditorTest;
    namespace fs = std::filesystem;
    using Act = std::function<void(MCustomPresetEditor&)>;
    // Builds the action of one row of the table: select a folder, refill the presets, select a
    // preset, call the handler. A row of -1 leaves the selection that Open made. For example,
    // (OnDeletePreset, 2, 1) goes to Halls and then to its second preset, Small.
    auto const on = [](void (MCustomPresetEditor::*handler)(MOnNotifyParams&), int folderRow, int presetRow)
    {
        // Captures by value, because the closure is called long after the parameters of the outer
        // lambda are gone.
        return [=](MCustomPresetEditor& e)
        {
            if (folderRow >= 0)
            {
                e.FolderList->SetSelected(folderRow, 0);
                // The refill must come before the preset row is set, since presetRow counts within
                // the newly selected folder.
                e.ActualisePresetList();
            }
            if (presetRow >= 0)
                e.PresetList->SetSelected(presetRow, 0);
            MOnNotifyParams params;
            (e.*handler)(params);
        };
    };
    std::string const replaceAlpha = "Question|Are you sure you want to replace preset 'Alpha'?";
    // One operation with its expected outcome. An empty answer means that no window is scripted,
    // and an empty disk means that the row has no check of its own beyond the one on Alpha.
    struct Case
    {
        char const* what;
        std::function<void(MDialogScript&)> answer;
        Act act;
        // The windows in the order in which they open. Creating over an existing name gives two,
        // the name entry and then the question.
        T::Strings windows;
        T::Strings folders;
        T::Strings presets;
        char const* folder; // the ID's current folder and name afterwards
        char const* name;
        std::function<bool(fs::path const&)> disk;
    };
    // Returns a check that is run later against the presets root. It keeps only the pointer, so
    // path must be a literal or something else that lives as long as the table.
    auto const exists = [](char const* path)
    {
        return [=](fs::path const& r)
        {
            return fs::exists(r / path);
        };
    };
    // The expected folder and name show which operations move the current preset: creating,
    // replacing and loading do, while making a folder, browsing to another one, deleting and
    // declining leave it at INIT. Row 1 is the empty folder, where load, replace and delete have
    // no preset to act on and open no window.
    Case const cases[] = {
        {"new folder",
         [](MDialogScript& d) { d.Type("Rooms").Return(); },
         on(&MCustomPresetEditor::OnNewFolder, -1, -1),
         {"Create new preset folder|"},
         {"Root", "Empty", "Halls", "Rooms"},
         {"Alpha", "Beta"},
         "",
         "INIT",
         exists("Rooms")},
        {"new folder cancelled",
         [](MDialogScript& d) { d.Type("Rooms").Click("Cancel"); },
         on(&MCustomPresetEditor::OnNewFolder, -1, -1),
         {"Create new preset folder|"},
         {"Root", "Empty", "Halls"},
         {"Alpha", "Beta"},
         "",
         "INIT",
         [](fs::path const& r)
         {
             return !fs::exists(r / "Rooms");
         }},
        {"new preset in a folder",
         [](MDialogScript& d) { d.Type("Medium").Return(); },
         on(&MCustomPresetEditor::OnNewPreset, 2, -1),
         {"Create new preset|"},
         {"Root", "Empty", "Halls"},
         {"Large", "Medium", "Small"},
         "Halls",
         "Medium",
         exists("Halls/Medium.preset")},
        {"new over an existing name, declined",
         [](MDialogScript& d) { d.Type("Alpha").Return().Click("No"); },
         on(&MCustomPresetEditor::OnNewPreset, -1, -1),
         {"Create new preset|", replaceAlpha},
         {"Root", "Empty", "Halls"},
         {"Alpha", "Beta"},
         "",
         "INIT",
         nullptr},
        {"new over an existing name, agreed",
         [](MDialogScript& d) { d.Type("Alpha").Return().Click("Yes"); },
         on(&MCustomPresetEditor::OnNewPreset, -1, -1),
         {"Create new preset|", replaceAlpha},
         {"Root", "Empty", "Halls"},
         {"Alpha", "Beta"},
         "",
         "Alpha",
         nullptr},
        {"replace, agreed",
         [](MDialogScript& d) { d.Click("Yes"); },
         on(&MCustomPresetEditor::OnReplacePreset, -1, 0),
         {replaceAlpha},
         {"Root", "Empty", "Halls"},
         {"Alpha", "Beta"},
         "",
         "Alpha",
         nullptr},
        {"replace, declined",
         [](MDialogScript& d) { d.Click("No"); },
         on(&MCustomPresetEditor::OnReplacePreset, -1, 0),
         {replaceAlpha},
         {"Root", "Empty", "Halls"},
         {"Alpha", "Beta"},
         "",
         "INIT",
         nullptr},
        {"delete, agreed",
         [](MDialogScript& d) { d.Click("Yes"); },
         on(&MCustomPresetEditor::OnDeletePreset, 2, 1),
         {"Question|Are you sure you want to delete preset 'Small'?"},
         {"Root", "Empty", "Halls"},
         {"Large"},
         "",
         "INIT",
         [](fs::path const& r)
         {
             return !fs::exists(r / "Halls/Small.preset");
         }},
        {"delete, declined",
         [](MDialogScript& d) { d.Click("No"); },
         on(&MCustomPresetEditor::OnDeletePreset, 2, 1),
         {"Question|Are you sure you want to delete preset 'Small'?"},
         {"Root", "Empty", "Halls"},
         {"Large", "Small"},
         "",
         "INIT",
         exists("Halls/Small.preset")},
        {"load",
         nullptr,
         on(&MCustomPresetEditor::OnLoadPreset, 2, 0),
         {},
         {"Root", "Empty", "Halls"},
         {"Large", "Small"},
         "Halls",
         "Large",
         nullptr},
        {"change folder",
         nullptr,
         on(&MCustomPresetEditor::OnChangeFolder, 2, -1),
         {},
         {"Root", "Empty", "Halls"},
         {"Large", "Small"},
         "",
         "INIT",
         nullptr},
        {"load in an empty folder",
         nullptr,
         on(&MCustomPresetEditor::OnLoadPreset, 1, -1),
         {},
         {"Root", "Empty", "Halls"},
         {},
         "",
         "INIT",
         nullptr},
        {"replace in an empty folder",
         nullptr,
         on(&MCustomPresetEditor::OnReplacePreset, 1, -1),
         {},
         {"Root", "Empty", "Halls"},
         {},
         "",
         "INIT",
         nullptr},
        {"delete in an empty folder",
         nullptr,
         on(&MCustomPresetEditor::OnDeletePreset, 1, -1),
         {},
         {"Root", "Empty", "Halls"},
         {},
         "",
         "INIT",
         nullptr},
    };
    // The original bytes are kept outside the loop, since two of the rows rewrite Alpha and each
    // following row must start from the same file.
    std::string const alpha = T::Bytes(root / "Alpha.preset");
    for (Case const& c : cases)
    {
        SCOPED_TRACE(c.what);
        std::string const before = T::Bytes(root / "Alpha.preset");
        MCustomPresetEditor& e = Open();
        // A script for each row, made before the action, so that seen holds this row's windows
        // alone.
        MDialogScript script(rig.gui.system);
        if (c.answer)
            c.answer(script);
        c.act(e);
        EXPECT_EQ(T::Windows(script), c.windows);
        // rfind with position 0 is a test for "starts with". Rows that end with the name entry
        // have no default answer to check here.
        if (!script.seen.empty() && c.windows.back().rfind("Question", 0) == 0)
        {
            EXPECT_EQ(script.seen.back().defaultButton, 0) << "\"Yes\" is the default";
        }
        EXPECT_EQ(T::Rows(e.FolderList), c.folders);
        EXPECT_EQ(T::Rows(e.PresetList), c.presets);
        EXPECT_EQ(plugin.Folder(), c.folder);
        EXPECT_EQ(plugin.Name(), c.name);
        if (c.disk)
        {
            EXPECT_TRUE(c.disk(root));
        }
        // The name "Alpha" is expected in just the two agreed rows, so it also tells whether the
        // file must have changed. The bytes do differ then: the file holds 0.4 and the plug-in
        // saves 0.9.
        bool const alphaWritten = std::string(c.name) == "Alpha";
        EXPECT_EQ(T::Bytes(root / "Alpha.preset") != before, alphaWritten) << "Alpha rewritten only when agreed";
        // Back to the prepared tree and state.
        fs::remove_all(root / "Rooms");
        // Removing a file that is not there is no error, so this can run after every row.
        fs::remove(root / "Halls/Medium.preset");
        {
            // The inner block closes the stream, so the bytes are on the disk before the next row
            // reads them.
            std::ofstream(root / "Alpha.preset", std::ios::binary) << alpha;
        }
        // Needed after the agreed delete. Save sets the value to 0.2, so the two resets below must
        // follow it.
        if (!fs::exists(root / "Halls/Small.preset"))
            Save("Halls", "Small", 0.2);
        // After the "load" row, for example, the plug-in stands at Halls and Large with the value
        // 0.1. Left like that, the next browser would open in Halls and not in the root.
        plugin.SetCurrent("", "INIT");
        plugin.SetValue(0.9);
    }
}

// A load takes the preset's values; a file that does not load reports its
// failure and leaves the current preset and the values as they were.
TEST_F(CustomPresetEditor, AFailingLoadKeepsTheCurrentPreset)
{
    namespace T = MCustomPresetEditorTest;
    namespace fs = std::filesystem;
    // The element is never closed, so the file is listed as a preset but cannot be parsed. The
    // temporary stream closes at the end of the statement, before the browser reads the folder.
    std::ofstream(root / "Broken.preset") << "<preset";
    // Sets only the names, so the value is still the fixture's 0.9 and not the 0.1 stored in
    // Large. The checks after the failed load rely on this difference.
    plugin.SetCurrent("Halls", "Large");
    MCustomPresetEditor& e = Open();
    // The browser opened in Halls because of the current preset; this moves it to the root, where
    // Broken is row 2.
    e.FolderList->SetSelected(0, 0);
    e.ActualisePresetList();
    ASSERT_EQ(T::Rows(e.PresetList), (T::Strings{"Alpha", "Beta", "Broken"}));
    MDialogScript script(rig.gui.system);
    MOnNotifyParams params;
    e.PresetList->SetSelected(2, 0);
    e.OnLoadPreset(params);
    ASSERT_EQ(script.seen.size(), 1u);
    EXPECT_EQ(script.seen[0].caption, "Error");
    EXPECT_EQ(plugin.Folder(), "Halls");
    EXPECT_EQ(plugin.Name(), "Large");
    EXPECT_DOUBLE_EQ(plugin.Value(), 0.9);

    // The same browser loads Beta after the failure. The count of windows stays at 1, so the
    // second load reported nothing.
    e.PresetList->SetSelected(1, 0);
    e.OnLoadPreset(params);
    EXPECT_EQ(script.seen.size(), 1u);
    EXPECT_EQ(plugin.Folder(), "");
    EXPECT_EQ(plugin.Name(), "Beta");
    EXPECT_NEAR(plugin.Value(), 0.3, 1e-9);
    EXPECT_EQ(e.PresetList->Current, 1);
}

// Names that would leave the root, reach another ID's hidden folder or
// name nothing are refused with a message, for folders and presets; any
// other character is kept.
TEST_F(CustomPresetEditor, RefusesUnsafeNames)
{
    namespace T = MCustomPresetEditorTest;
    namespace fs = std::filesystem;
    // The accepted names mark the limits of the rule: dots are refused when they are the whole
    // name but not in "..dots..", and "@" is refused in front but not in "x@y". In "tab\there" the
    // escape is a tab character followed by "here".
    struct Case
    {
        std::string name;
        bool accepted;
    } const cases[] = {{"", false},          {"a/b", false},         {"..", false},
                       {".", false},         {"../escape", false},   {"@low", false},
                       {"tab\there", false}, {"back\\slash", false}, {"Pad: wide & warm (v2)", true},
                       {"..dots..", true},   {"x@y", true}};
    for (Case const& c : cases)
    {
        SCOPED_TRACE(c.name);
        for (bool folder : {true, false})
        {
            // Reads editor anew at each call, so it must be called after Open and then shows the
            // rows before and after the operation. It picks the list that belongs to the kind of
            // name under test.
            auto const listed = [&]
            {
                return T::Rows(folder ? editor->FolderList : editor->PresetList);
            };
            MCustomPresetEditor& e = Open();
            T::Strings const before = listed();
            MDialogScript script(rig.gui.system);
            // Sets the text directly in the edit field, so the empty name and the one with a tab
            // reach the handler unchanged. The cast relies on the name entry being the first
            // window that opens.
            script
                .Call([&](MControl& w)
                      { static_cast<MEditTextDialog&>(w).Edit->SetText(MStringT<60>(c.name.c_str())); })
                .Return();
            MOnNotifyParams params;
            if (folder)
                e.OnNewFolder(params);
            else
                e.OnNewPreset(params);
            // The static check must give the same verdict as the whole path through the dialog,
            // for folders and presets alike.
            EXPECT_EQ(MCustomPresetEditor::IsAcceptableName(MStringT<60>(c.name.c_str()), folder), c.accepted);
            if (c.accepted)
            {
                EXPECT_EQ(script.seen.size(), 1u);
                // Accepted names stay on the disk and the lists grow from case to case, hence the
                // comparison with the count taken just before and not with a fixed number.
                EXPECT_EQ(listed().size(), before.size() + 1);
            }
            else
            {
                // The name entry comes first and the error second. ASSERT is needed because the
                // next lines index the second window.
                ASSERT_EQ(script.seen.size(), 2u);
                EXPECT_EQ(script.seen[1].caption, "Error");
                EXPECT_EQ(script.seen[1].message, folder ? "Invalid folder name." : "Invalid preset name.");
                EXPECT_EQ(listed(), before);
            }
        }
    }
    // The place where "../escape" would have ended up: one level above the root, with the
    // extension added.
    EXPECT_FALSE(fs::exists(root.parent_path() / "escape.preset"));
    EXPECT_FALSE(fs::exists(root / "@low" / "..preset"));
    EXPECT_TRUE(fs::is_directory(root / "Pad: wide & warm (v2)"));
    EXPECT_TRUE(fs::is_regular_file(root / "Pad: wide & warm (v2).preset"));
}

// Two folders and two presets whose names differ only in case are both
// listed; each selects and opens its own.
TEST_F(CustomPresetEditor, NamesDifferingInCaseStayApart)
{
    namespace T = MCustomPresetEditorTest;
    namespace fs = std::filesystem;
    // Three files that a comparison without regard to case would merge into one. Each has its own
    // value, and Pads holds just one of them.
    Save("Pads", "Soft", 0.25);
    Save("pads", "soft", 0.75);
    Save("pads", "Soft", 0.5);
    plugin.SetCurrent("pads", "soft");
    MCustomPresetEditor& e = Open();
    T::Strings const folders = T::Rows(e.FolderList);
    // Root, Empty, Halls, Pads and pads. The order of the last two is not fixed here, so the
    // checks go through Current and not through row numbers.
    ASSERT_EQ(folders.size(), 5u);
    ASSERT_EQ(T::Str(e.GetSelectedFolder()), "pads");
    EXPECT_EQ(folders[e.FolderList->Current], "pads");
    T::Strings const presets = T::Rows(e.PresetList);
    ASSERT_EQ(presets.size(), 2u);
    EXPECT_EQ(presets[e.PresetList->Current], "soft");
    // With two rows, 0 and 1, subtracting from 1 gives the one that is not selected.
    int const other = 1 - e.PresetList->Current;
    e.PresetList->SetSelected(other, 0);
    MOnNotifyParams params;
    e.OnLoadPreset(params);
    EXPECT_EQ(plugin.Folder(), "pads");
    EXPECT_EQ(plugin.Name(), "Soft");
    EXPECT_NEAR(plugin.Value(), 0.5, 1e-9);
    EXPECT_EQ(presets[e.PresetList->Current], "Soft");

    plugin.SetCurrent("Pads", "Soft");
    MCustomPresetEditor& upper = Open();
    EXPECT_EQ(T::Str(upper.GetSelectedFolder()), "Pads");
    // One row, although pads holds two files: the presets of the folder with the similar name do
    // not appear here.
    EXPECT_EQ(T::Rows(upper.PresetList), (T::Strings{"Soft"}));
}

// The preset name control's click opens the browser, the next one closes
// it; a hidden browser is rebuilt and shown; an unknown ID shows its error
// over the control and opens nothing.
TEST_F(CustomPresetEditor, ShowCustomPresetsOpensAndCloses)
{
    namespace T = MCustomPresetEditorTest;
    namespace fs = std::filesystem;
    MStringT<60> const none;
    plugin.ShowCustomPresets(asker, none);
    ASSERT_NE(plugin.customPresetWindow, nullptr);
    // Valid only until the next click, which closes this window.
    MControl& first = *plugin.customPresetWindow;
    EXPECT_NE(dynamic_cast<MCustomPresetEditor*>(&first), nullptr);
    EXPECT_TRUE(MEditorServices::Installed.Get()->IsControlShown(first));
    plugin.ShowCustomPresets(asker, none);
    EXPECT_EQ(plugin.customPresetWindow, nullptr) << "the second click closes it";
    // The plug-in's pointer is null and the window is also gone from the tree below the root, so
    // it was not merely forgotten.
    EXPECT_EQ(MDialogScript::Find(rig.gui.root, "Presets"), nullptr);

    plugin.ShowCustomPresets(asker, MStringT<60>("low"));
    ASSERT_NE(plugin.customPresetWindow, nullptr);
    plugin.customPresetWindow->Hide();
    // Marks the hidden window. If the next click only showed it again, the caption would still
    // read "hidden".
    plugin.customPresetWindow->Caption = "hidden";
    plugin.ShowCustomPresets(asker, none);
    ASSERT_NE(plugin.customPresetWindow, nullptr);
    EXPECT_EQ(T::Str(plugin.customPresetWindow->Caption), "Presets") << "rebuilt for the clicked ID";
    EXPECT_TRUE(MEditorServices::Installed.Get()->IsControlShown(*plugin.customPresetWindow));

    // Closes the browser that is still shown, so that the click for "Hall" is an opening one and
    // reaches the check of the ID.
    plugin.ShowCustomPresets(asker, none);
    MDialogScript script(rig.gui.system);
    plugin.ShowCustomPresets(asker, MStringT<60>("Hall"));
    EXPECT_EQ(plugin.customPresetWindow, nullptr);
    EXPECT_EQ(T::Windows(script), (T::Strings{"Error|Unknown preset ID."}));
}

// The browser open while its plug-in goes: the window goes with the
// editor's contents and nothing refers to it afterwards.
TEST_F(CustomPresetEditor, AnOpenBrowserGoesWithThePlugin)
{
    namespace T = MCustomPresetEditorTest;
    namespace fs = std::filesystem;
    // A second plug-in is used because the test destroys it. Its browser is opened over the
    // fixture's window, which outlives it.
    auto other = std::make_unique<T::Plugin>(T::Definition("1"));
    other->ShowCustomPresets(asker, MStringT<60>());
    ASSERT_NE(other->customPresetWindow, nullptr);
    // The browser is still open at this point; DestroyPlugin runs before the object itself is
    // deleted.
    other->DestroyPlugin();
    other.reset();
    EXPECT_EQ(MDialogScript::Find(rig.gui.root, "Presets"), nullptr);
    // One more round of the GUI after the plug-in is gone, in which anything that still refers to
    // the window would be used.
    rig.gui.Tick();
}

namespace MCustomPresetEditorTest
{
using ShownWindow::Shown;

// The browser inside a host's view.
class Hosted : public Fixture
{
protected:
    // The address of view serves as the parent handle. With a system parent set, the browser's
    // windows run modeless, which the tests below depend on.
    Hosted() { rig.Window->SetSystemParent(&view, nullptr); }
    // Every file and folder below the presets root with its bytes.
    std::string Snapshot() const
    {
        // The order of a directory iterator is unspecified, so the entries are sorted before they
        // are joined. Folders are entered with "/", so a new empty folder changes the result as
        // much as a changed byte in a file does.
        std::vector<std::string> entries;
        for (auto const& entry : std::filesystem::recursive_directory_iterator(root))
            entries.push_back(entry.path().string() + "=" + (entry.is_regular_file() ? Bytes(entry.path()) : "/"));
        std::sort(entries.begin(), entries.end());
        std::string out;
        for (std::string const& entry : entries)
            out += entry + "\n";
        return out;
    }
    int view = 0;
};
} // namespace MCustomPresetEditorTest

using CustomPresetEditorHosted = MCustomPresetEditorTest::Hosted;

// Inside a host the name window and the questions run modeless: each
// operation returns at once with its window open and nothing on the disk
// changed, the GUI timer ticks on, and the answer acts when the window
// closes. The rows run in order on one tree.
TEST_F(CustomPresetEditorHosted, TheNameAndQuestionWindowsActWhenTheyClose)
{
    namespace T = MCustomPresetEditorTest;
    namespace fs = std::filesystem;
    using Handler = void (MCustomPresetEditor::*)(MOnNotifyParams&);
    std::string const alpha = T::Bytes(root / "Alpha.preset");
    // A row may ask for a name, ask a question, or do both in that order; null skips the step.
    // disk is evaluated after all windows of the row have closed.
    struct Row
    {
        char const* what;
        Handler handler;
        char const* preset; // the row selected first, or null
        char const* name;   // typed into the name window, or null
        char const* answer; // of the question, or null for none
        char const* moveTo; // the row selected while the question is open
        std::function<bool()> disk;
        char const* message; // an error shown, or null
    };
    auto const has = [this](char const* path)
    {
        return fs::exists(root / path);
    };
    // The rows build on each other: the first one creates the Gamma that a later one deletes, and
    // the last deletes Beta, so that Alpha alone remains. The row with "Yes" over Alpha asks has()
    // as well, because a missing file reads as empty bytes and would also differ from alpha.
    Row const rows[] = {
        {"new preset", &MCustomPresetEditor::OnNewPreset, nullptr, "Gamma", nullptr, nullptr,
         [&] { return has("Gamma.preset"); }, nullptr},
        {"new folder", &MCustomPresetEditor::OnNewFolder, nullptr, "Rooms", nullptr, nullptr,
         [&] { return fs::is_directory(root / "Rooms"); }, nullptr},
        {"a refused name", &MCustomPresetEditor::OnNewPreset, nullptr, "@x", nullptr, nullptr,
         [&] { return !has("@x.preset"); }, "Invalid preset name."},
        {"new over an existing one, No", &MCustomPresetEditor::OnNewPreset, nullptr, "Alpha", "No", nullptr,
         [&] { return T::Bytes(root / "Alpha.preset") == alpha; }, nullptr},
        {"new over an existing one, Yes", &MCustomPresetEditor::OnNewPreset, nullptr, "Alpha", "Yes", nullptr,
         [&] { return has("Alpha.preset") && T::Bytes(root / "Alpha.preset") != alpha; }, nullptr},
        {"delete, No", &MCustomPresetEditor::OnDeletePreset, "Beta", nullptr, "No", nullptr,
         [&] { return has("Beta.preset"); }, nullptr},
        {"delete, another row selected meanwhile", &MCustomPresetEditor::OnDeletePreset, "Gamma", nullptr, "Yes",
         "Beta", [&] { return !has("Gamma.preset") && has("Beta.preset"); }, nullptr},
        {"delete, Yes", &MCustomPresetEditor::OnDeletePreset, "Beta", nullptr, "Yes", nullptr,
         [&] { return !has("Beta.preset") && has("Alpha.preset"); }, nullptr},
    };
    // Finds the row by its name, since the rows shift as presets come and go. A name that is not
    // listed leaves the selection unchanged.
    auto const select = [](MCustomPresetEditor& e, char const* name)
    {
        for (int i = 0; i < e.PresetNames.GetCount(); ++i)
            if (T::Str(e.PresetNames[i]) == name)
                e.PresetList->SetSelected(i, 0);
    };
    for (Row const& r : rows)
    {
        SCOPED_TRACE(r.what);
        MCustomPresetEditor& e = Open();
        if (r.preset != nullptr)
            select(e, r.preset);
        std::string const before = Snapshot();
        // Forgets the calls made while the browser opened, so the check for DoModal covers the
        // handler alone.
        rig.gui.system.calls.clear();
        MOnNotifyParams params;
        (e.*r.handler)(params);
        EXPECT_TRUE(rig.gui.system.Calls("DoModal").empty()) << "no nested loop";
        if (r.name != nullptr)
        {
            MEditTextDialog* const entry = T::Shown<MEditTextDialog>();
            ASSERT_NE(entry, nullptr);
            // The timer runs while the name window is open, and the tree must still be the same
            // after it.
            rig.gui.Tick();
            EXPECT_EQ(Snapshot(), before) << "nothing before the name";
            entry->Edit->SetText(MStringT<60>(r.name));
            entry->Ok->Click({0, 0});
            // The answer takes effect once the window has closed, so each click is followed by a
            // tick before anything is checked. For an existing name this is also when the question
            // appears.
            rig.gui.Tick();
            EXPECT_EQ(T::Shown<MEditTextDialog>(), nullptr);
        }
        if (r.answer != nullptr)
        {
            MMessageDialogWindow* const question = T::Shown<MMessageDialogWindow>();
            ASSERT_NE(question, nullptr);
            EXPECT_EQ(T::Str(question->Caption), "Question");
            rig.gui.Tick();
            // before was taken ahead of the handler, so for a new preset over Alpha this also
            // shows that entering the name has written nothing yet.
            EXPECT_EQ(Snapshot(), before) << "nothing before the answer";
            // The question concerns Gamma while the selection moves to Beta. The deletion must go
            // by the preset that was asked about, so Gamma goes and Beta stays.
            if (r.moveTo != nullptr)
                select(e, r.moveTo);
            static_cast<MButton*>(MDialogScript::FindButton(*question, r.answer))->Click({0, 0});
            rig.gui.Tick();
        }
        // Errors and questions share this window class, so the search comes after the question is
        // answered. A question left open would be found here, and its text would fail the
        // comparison.
        MMessageDialogWindow* const error = T::Shown<MMessageDialogWindow>();
        EXPECT_EQ(error != nullptr ? T::Str(error->Info->Content.GetText()) : std::string(),
                  r.message != nullptr ? r.message : "");
        if (error != nullptr)
        {
            // The error is a modeless run too and must be ended, or the open count below would not
            // be zero.
            error->EndModal(MModalValue::Ok);
            rig.gui.Tick();
        }
        EXPECT_TRUE(r.disk());
        EXPECT_EQ(MModalRun::GetOpenCount(), 0);
    }
    EXPECT_EQ(T::Rows(editor->PresetList), (T::Strings{"Alpha"}));
}

// The browser closed while its name window or question is open: the
// window goes with it, nothing is answered and no run is left behind.
TEST_F(CustomPresetEditorHosted, ABrowserClosedWhileItAsksLeavesNothingBehind)
{
    namespace T = MCustomPresetEditorTest;
    namespace fs = std::filesystem;
    std::string const alpha = T::Bytes(root / "Alpha.preset");
    using Handler = void (MCustomPresetEditor::*)(MOnNotifyParams&);
    // The first handler opens the name entry, the other two open a question about the selected
    // preset, Alpha.
    for (Handler const handler : {&MCustomPresetEditor::OnNewPreset, &MCustomPresetEditor::OnReplacePreset,
                                  &MCustomPresetEditor::OnDeletePreset})
    {
        MCustomPresetEditor& e = Open();
        e.PresetList->SetSelected(0, 0);
        MOnNotifyParams params;
        (e.*handler)(params);
        ASSERT_TRUE(T::Shown<MEditTextDialog>() != nullptr || T::Shown<MMessageDialogWindow>() != nullptr);
        // Destroys the browser while its window is waiting for an answer; e must not be used after
        // this.
        editor.reset();
        // Gives a delayed answer the chance to run, so the checks would notice one that still acts
        // without its browser.
        rig.gui.Tick();
        EXPECT_EQ(T::Shown<MEditTextDialog>(), nullptr);
        EXPECT_EQ(T::Shown<MMessageDialogWindow>(), nullptr);
        EXPECT_EQ(MModalRun::GetOpenCount(), 0);
    }
    // Alpha was selected for replacing and for deleting. Unchanged bytes here and both names in
    // the list below show that neither happened and that no preset was added.
    EXPECT_EQ(T::Bytes(root / "Alpha.preset"), alpha);
    EXPECT_EQ(T::Rows(Open().PresetList), (T::Strings{"Alpha", "Beta"}));
}
