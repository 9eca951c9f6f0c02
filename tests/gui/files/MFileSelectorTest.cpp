// The file selector over temporary folders: stepping and random choice
// (the rows from the shared generator's Python rule), double clicks,
// dropped files, paths, filters, the list-only option and the state that
// comes back in two passes.
#include "files/MFileSelector.h"

#include "DriftBuildPaths.h"
#include "common/MRand.h"
#include "controls/MButton.h"
#include "events/MEvent.h"
#include "events/MSystemEventParams.h"
#include "files/MDirectoryTreeControl.h"
#include "files/MFileFilter.h"
#include "files/MFileListBox.h"
#include "text/MStringList.h"
#include "xml/MXmlItem.h"

#include "support/gui/MControlTestRig.h"
#include "support/gui/MDialogScript.h"
#include "support/gui/MTestText.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace MFileSelectorTest
{
namespace fs = std::filesystem;

// Counts the chosen-file events.
class Listener : public MEventTarget
{
public:
    void OnChosen(MOnNotifyParams&) { ++chosen; }
    int chosen = 0;
};

// Each test gets a selector over a temporary root with the nested folder "sub/deeper" and the
// named files. The selector's OnFileDblClick is tied to the listener, so "chosen" counts choices
// made by step buttons as well as by double clicks. Events may wait in a queue, hence the pump
// before counts are read. The default options include 128, which brings the step buttons that
// Press looks for.
struct Scene
{
    explicit Scene(std::vector<std::string> const& files, std::uint16_t options = 128 | 2 | 4)
    {
        root = rig.gui.dataHome.Root() + "/root";
        fs::create_directories(root + "/sub/deeper");
        for (std::string const& name : files)
            std::ofstream(root + "/" + name) << "x";
        selector = new MFileSelector(*rig.Window, MStringT<60>("selector"), Path(root), nullptr, options);
        selector->OnFileDblClick.Add(&listener, &Listener::OnChosen);
        rig.Window->SetClientLayout(selector);
        rig.Initialize();
    }
    // The window is destroyed here, before the listener and the rig, so the event's target is
    // still alive while the controls go.
    ~Scene() { rig.Window.reset(); }
    static MStringT<60> Path(std::string const& text) { return MTestText::Owned(text); }
    MFileListBox& List() { return *selector->FileList; }
    std::string Selected() { return MTestText::Str(List().GetSelectedFileName()); }
    // The folder is given relative to the root, with slashes between its parts, as in
    // "sub/deeper".
    std::string Folder()
    {
        return MTestText::Str(selector->DirectoryTree->GetSubPath(selector->DirectoryTree->GetSelectedItem()));
    }
    void Press(char const* button)
    {
        MControl* const control = MDialogScript::Find(*selector, button);
        // A fatal assertion leaves only this helper and not the test that called it, so the checks
        // after a failed Press still run.
        ASSERT_NE(control, nullptr) << button;
        // The button is handed over as the sender. Previous and Next share OnNextFile, so the
        // sender is what tells the direction.
        MOnNotifyParams params(&MEventProcessor::Global, control);
        if (std::string(button) == "Random")
            selector->OnRandomFile(params);
        else
            selector->OnNextFile(params);
        // Lets the chosen-file event reach the listener before the caller reads its count.
        rig.Pump();
    }

    MControlTestRig rig{{400, 300}};
    std::string root;
    MFileSelector* selector = nullptr;
    Listener listener;
};

// With a single file there is nowhere to go, so none of the three buttons may report a choice.
TEST(FileSelector, OneFileIsNeitherSteppedNorDrawn)
{
    Scene scene({"only.wav"});
    for (char const* button : {"Previous", "Next", "Random"})
        scene.Press(button);
    EXPECT_EQ(scene.listener.chosen, 0);
    EXPECT_EQ(scene.Selected(), "only.wav");
}

TEST(FileSelector, NextStopsAtTheLastFileAndStillChoosesIt)
{
    Scene scene({"a", "b", "c"});
    EXPECT_EQ(scene.Selected(), "a");
    scene.List().SetSelected(2, 0);
    // "c" is already the last row, so the selection stays there, but the press still counts as a
    // choice. Next does not wrap around to "a".
    scene.Press("Next");
    EXPECT_EQ(scene.Selected(), "c");
    EXPECT_EQ(scene.listener.chosen, 1);
    scene.Press("Previous");
    EXPECT_EQ(scene.Selected(), "b");
    EXPECT_EQ(scene.listener.chosen, 2);
}

TEST(FileSelector, RandomPicksTheRowOfTheSharedGenerator)
{
    // The path comes from the build. Each case in the file is a seed, a number of rows and the row
    // expected for them.
    std::ifstream reference(DRIFT_RANDOM_FILE_REFERENCE);
    ASSERT_TRUE(reference.good()) << DRIFT_RANDOM_FILE_REFERENCE;
    std::uint64_t seed = 0;
    int rows = 0;
    int expected = 0;
    int cases = 0;
    auto& generator = MRandT<MRandBase, unsigned int>::Global;
    // The generator is shared by the whole program, so its seed is saved here and put back after
    // the loop, to leave other tests unaffected.
    std::uint64_t const saved = generator.GetSeed();
    while (reference >> seed >> rows >> expected)
    {
        SCOPED_TRACE(seed);
        std::vector<std::string> names;
        for (int i = 0; i < rows; ++i)
            names.push_back("f" + std::to_string(i));
        // The scene is built before the seed is set, so a random number drawn during its
        // construction cannot shift the one the button draws.
        Scene scene(names);
        generator.SetSeed(seed);
        scene.Press("Random");
        EXPECT_EQ(scene.List().Current, expected);
        EXPECT_EQ(scene.listener.chosen, 1);
        ++cases;
    }
    generator.SetSeed(saved);
    // Reading stops at the first entry that cannot be parsed. The count makes sure that an empty
    // or damaged reference does not pass unnoticed.
    EXPECT_EQ(cases, 5);
}

TEST(FileSelector, ADoubleClickBelowTheLastRowChoosesTheSelectedFile)
{
    Scene scene({"a", "b"}, 64);
    scene.List().SetSelected(1, 0);
    MRectT<int> const list = scene.List().GetRect();
    // Two rows must leave free space beneath them, or the click 8 pixels above the bottom edge
    // could land on a row.
    ASSERT_GT(list.GetHeight(), 60);
    scene.rig.Inject(MSystemEventParams::LeftDoubleClick, {list.x1 + 5, list.y2 - 8});
    // The second pump gives an event queued while the click was handled its own turn.
    scene.rig.Pump();
    scene.rig.Pump();
    EXPECT_EQ(scene.listener.chosen, 1);
    EXPECT_EQ(scene.Selected(), "b");
}

TEST(FileSelector, DroppedFilesSelectTheFirstUnlessDisabled)
{
    Scene scene({"a", "b"});
    std::ofstream(scene.root + "/sub/x") << "x";
    std::ofstream(scene.root + "/sub/y") << "x";
    MStringList files;
    // The files lie in different folders, so the result shows which one was used: "y" in "sub",
    // the first entry, and not "b" in the root.
    files.Add(Scene::Path(scene.root + "/sub/y"));
    files.Add(Scene::Path(scene.root + "/b"));
    EXPECT_TRUE(scene.selector->AcceptFiles(files));
    EXPECT_EQ(scene.Folder(), "sub");
    EXPECT_EQ(scene.Selected(), "y");
    EXPECT_TRUE(scene.rig.Window->Has(MControl::WindowFlag::AcceptsFiles));
    MStringList none;
    // An empty list is refused, and so is a good one while the selector is disabled; the folder
    // then stays where it was.
    EXPECT_FALSE(scene.selector->AcceptFiles(none));
    scene.selector->SetEnabled(0);
    MStringList again;
    again.Add(Scene::Path(scene.root + "/b"));
    EXPECT_FALSE(scene.selector->AcceptFiles(again));
    EXPECT_EQ(scene.Folder(), "sub");
}

TEST(FileSelector, FilePathsSelectFoldersFilesAndTheDeepestExistingFolder)
{
    Scene scene({"a"});
    std::ofstream(scene.root + "/sub/deeper/z") << "x";
    scene.selector->SetFilePath(Scene::Path(scene.root + "/sub/deeper/z"));
    EXPECT_EQ(scene.Folder(), "sub/deeper");
    EXPECT_EQ(scene.Selected(), "z");
    scene.selector->SetFilePath(Scene::Path(scene.root + "/sub"));
    EXPECT_EQ(scene.Folder(), "sub");
    EXPECT_TRUE(scene.List().IsEnabled());
    // "missing" does not exist, so the walk down the path ends at "sub", the last folder that
    // does.
    scene.selector->SetFilePath(Scene::Path(scene.root + "/sub/missing/a"));
    EXPECT_EQ(scene.Folder(), "sub");
    // A sub path starts at the root and not at the current folder, so this leaves "sub" and
    // selects the root's "a".
    scene.selector->SetFileSubPath(Scene::Path("a"));
    EXPECT_EQ(scene.Selected(), "a");

    MStringList paths;
    paths.Add(MStringT<60>("kept"));
    // The list allows only one selection here, so the call adds nothing and leaves the entry
    // already in the list alone.
    scene.selector->GetFilePathMultiSelect(paths);
    ASSERT_EQ(paths.GetCount(), 1);
    EXPECT_EQ(MTestText::Str(paths[0]), "kept");
}

TEST(FileSelector, AMissingRootDisablesTheListAndTheWholeDiskIsMarked)
{
    Scene scene({"a"});
    // The root disappears under a living selector, which finds out only when the list is loaded
    // again.
    fs::remove_all(scene.root);
    scene.selector->ReloadFileList(MStringT<60>());
    EXPECT_FALSE(scene.List().IsEnabled());
    EXPECT_EQ(scene.List().GetItemCount(), 0);
    EXPECT_EQ(scene.selector->WholeFileSystem, 0);
    EXPECT_EQ(scene.selector->DetectResizability(), 3);
}

TEST(FileSelector, ANewFilterKeepsTheFileByName)
{
    Scene scene({"a.aif", "b.wav", "c.wav"});
    scene.List().SetSelected(1, 0);
    MFileFilter wav;
    wav.Add(MStringT<60>("Wave"), MStringT<60>("wav"));
    scene.selector->SetFilter(&wav);
    // b.wav was row 1 and is now row 0. Had the index been kept, c.wav would be selected.
    EXPECT_EQ(scene.Selected(), "b.wav");
    EXPECT_EQ(scene.List().Current, 0);
    EXPECT_EQ(MTestText::Str((*scene.List().Items)[0]->ShowName), "b");
    // The filter is a local that is destroyed before the scene, so the selector is made to let go
    // of its pointer first.
    scene.selector->SetFilter(nullptr);
}

TEST(FileSelector, ListOnlyHidesTheTreeAndMakesNoSplitter)
{
    Scene scene({"a"}, 64);
    EXPECT_EQ(MDialogScript::Find(*scene.selector, "splitter"), nullptr);
    EXPECT_FALSE(scene.selector->DirectoryTree->Has(MControl::ControlFlag::Visible));
    // With no splitter to hold both parts, the list itself fills the selector.
    EXPECT_EQ(scene.selector->ClientControl, scene.selector->FileList);
    EXPECT_EQ(MDialogScript::Find(*scene.selector, "Next"), nullptr);
}

TEST(FileSelector, TheStateBringsBackFolderAndFileInTwoPasses)
{
    // Declared outside the block, so the saved state outlives the first selector and can be loaded
    // into a second one.
    MXmlItem state;
    {
        Scene scene({"a"});
        std::ofstream(scene.root + "/sub/p") << "x";
        std::ofstream(scene.root + "/sub/q") << "x";
        scene.selector->SetSubPath(Scene::Path("sub"), Scene::Path("q"));
        EXPECT_EQ(scene.Selected(), "q");
        scene.selector->SaveState(state);
    }
    Scene scene({"a"});
    std::ofstream(scene.root + "/sub/p") << "x";
    std::ofstream(scene.root + "/sub/q") << "x";
    // The files must be there before loading: the folder has to be opened and listed before "q"
    // can be selected in it.
    scene.selector->LoadState(state);
    EXPECT_EQ(scene.Folder(), "sub");
    EXPECT_EQ(scene.Selected(), "q");
    // Both child controls must have their own state saving switched on after the load, or a later
    // save would leave them out.
    EXPECT_TRUE(scene.List().Has(MControl::WindowFlag::EnableSaveState));
    EXPECT_TRUE(scene.selector->DirectoryTree->Has(MControl::WindowFlag::EnableSaveState));
}
} // namespace MFileSelectorTest

namespace MFileSelectorTest
{
TEST(FileSelector, CaptionsStepButtonsHelpAndColourComeFromTheOptions)
{
    // Bit 1 brings the captions and bit 128 the step buttons. No other bit is set, so there is no
    // rename button either.
    Scene scene({"a"}, 1 | 128);
    EXPECT_EQ(MTestText::Str(scene.selector->DirectoryTree->Caption), "Directory tree");
    EXPECT_EQ(MTestText::Str(scene.List().Caption), "Available files");
    EXPECT_EQ(scene.selector->DirectoryTree->MinVisibleRows, 4);
    EXPECT_TRUE(scene.List().Has(MControl::ControlFlag::UseParentHelp));
    std::vector<std::string> order;
    for (char const* name : {"Previous", "Random", "Next"})
    {
        MControl* const button = MDialogScript::Find(scene.List(), name);
        ASSERT_NE(button, nullptr) << name;
        // The first tag of each button holds its step: -1 for back, 1 for forward, and 0 for the
        // random choice.
        order.push_back(std::to_string(std::intptr_t(button->GetTagSet().Get(0))));
    }
    EXPECT_EQ(order, (std::vector<std::string>{"-1", "0", "1"}));
    EXPECT_EQ(MDialogScript::Find(scene.List(), "rename"), nullptr);

    MXmlItem page;
    scene.selector->GetHelpInfo(page);
    // The check also places the item on the attribute that GetAttribute reads next, so each
    // HasAttribute belongs to the line after it.
    ASSERT_TRUE(page.HasAttribute(MStringAndHashT<24>(MStringT<60>("controlname"))));
    EXPECT_EQ(MTestText::Str(page.GetAttribute().GetString()), "File selector");
    ASSERT_TRUE(page.HasAttribute(MStringAndHashT<24>(MStringT<60>("control"))));
    // rfind with position 0 can match only at the very start, so this tests how the help text
    // begins and leaves the rest free to change.
    EXPECT_EQ(MTestText::Str(page.GetAttribute().GetString()).rfind("File selector contains a directory tree", 0), 0u);

    scene.selector->Colorize = 0x123456;
    // The colour is handed to the list and the tree during initialization, so it is run again
    // after the change.
    scene.selector->InitializeControl();
    EXPECT_EQ(scene.List().Colorize, 0x123456);
    EXPECT_EQ(scene.selector->DirectoryTree->Colorize, 0x123456);
}
} // namespace MFileSelectorTest
