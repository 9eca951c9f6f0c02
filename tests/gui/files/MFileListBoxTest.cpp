// The file list over temporary folders: show names under one, two and no
// extensions, natural order, dot names, renaming and deleting through the
// scripted question windows, the kept index and the row height.
#include "files/MFileListBox.h"

#include "files/MFileFilter.h"
#include "lists/MListBoxCore.h"

#include "support/gui/MControlTestRig.h"
#include "support/gui/MDialogScript.h"
#include "support/gui/MTestText.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace MFileListBoxTest
{
namespace fs = std::filesystem;

// Each test creates files through Touch, has the list read the folder through List, then calls the
// list's own handlers and compares Shown, the texts as displayed, with OnDisk, the real files.
// Handlers that open a window need an MDialogScript set up before the call. The list is created
// with the rig's window as its parent and is never deleted here.
struct Scene
{
    explicit Scene(char showFolders = 0, char showIcons = 0)
    {
        root = rig.gui.dataHome.Root() + "/files";
        fs::create_directories(root);
        list = new MFileListBox(*rig.Window, MStringT<60>("list"), showFolders, showIcons);
        rig.Initialize();
    }
    // Drops the window while the rig is still whole; "list" must not be used after this.
    ~Scene() { rig.Window.reset(); }
    void Touch(std::string const& name) { std::ofstream(root + "/" + name) << "x"; }
    static MStringT<60> Path(std::string const& text) { return MTestText::Owned(text); }
    // Reads the folder again on each call, so files touched later appear only after another List.
    // The filter is passed as a pointer, which is why the tests keep it in a named variable.
    void List(MFileFilter const* filter) { list->SetPath(Path(root), filter); }
    std::vector<std::string> Shown() const
    {
        std::vector<std::string> names;
        for (int i = 0; i < list->GetItemCount(); ++i)
            names.push_back(MTestText::Str((*list->Items)[i]->ShowName));
        return names;
    }
    // Asks the disk and not the list, so a row that changed without its file is noticed.
    bool OnDisk(std::string const& name) const { return fs::exists(root + "/" + name); }

    MControlTestRig rig{{300, 200}};
    std::string root;
    MFileListBox* list = nullptr;
};

MFileFilter Filter(char const* extensions)
{
    MFileFilter filter;
    filter.Add(MStringT<60>("Files"), MStringT<60>(extensions));
    return filter;
}

TEST(FileListBox, OneExtensionIsHiddenAndPutBackOnRename)
{
    Scene scene;
    scene.Touch("Take 1.wav");
    scene.Touch("other.aif");
    MFileFilter const wav = Filter("wav");
    scene.List(&wav);
    EXPECT_EQ(scene.Shown(), (std::vector<std::string>{"Take 1"}));
    // Nothing was selected by hand: after listing, the first row is the selected one. The full
    // name is returned although the row shows only "Take 1".
    EXPECT_EQ(MTestText::Str(scene.list->GetSelectedFileName()), "Take 1.wav");
    EXPECT_EQ(MTestText::Str(scene.list->GetSelectedFilePath()), scene.root + "/Take 1.wav");

    MDialogScript script(scene.rig.gui.system);
    // The spaces around the typed name are removed and the hidden extension is put back, so " Take
    // 2 " becomes "Take 2.wav".
    script.Type(" Take 2 ").Return();
    MOnNotifyParams params;
    // The call returns only after the rename window has closed, so the disk and the list can be
    // checked right away.
    scene.list->OnFileRename(params);
    ASSERT_EQ(script.seen.size(), 1u);
    EXPECT_EQ(script.seen[0].caption, "Rename file \"Take 1\" to");
    EXPECT_TRUE(scene.OnDisk("Take 2.wav"));
    EXPECT_FALSE(scene.OnDisk("Take 1.wav"));
    // The row keeps its real name, its shown name and its drawn text separately, and a rename has
    // to update all three.
    EXPECT_EQ(MTestText::Str((*scene.list->Items)[0]->Name), "Take 2.wav");
    EXPECT_EQ(scene.Shown(), (std::vector<std::string>{"Take 2"}));
    EXPECT_EQ(MTestText::Str((*scene.list->Items)[0]->Content.GetText()), "Take 2");
}

TEST(FileListBox, TwoExtensionsOrNoneShowAndKeepTheTypedName)
{
    // This is one type with two extensions. A hidden extension could then not be told from the
    // other, so full names are shown and typed names are used unchanged.
    MFileFilter const two = Filter("wav;aif");
    // The cast gives both entries the same type; a plain nullptr beside a pointer would not
    // compile in this braced list.
    for (MFileFilter const* filter : {&two, static_cast<MFileFilter const*>(nullptr)})
    {
        Scene scene;
        scene.Touch("a.wav");
        scene.Touch("b.aif");
        scene.List(filter);
        EXPECT_EQ(scene.Shown(), (std::vector<std::string>{"a.wav", "b.aif"}));
        MDialogScript script(scene.rig.gui.system);
        script.Type("c.wav").Return();
        MOnNotifyParams params;
        scene.list->OnFileRename(params);
        EXPECT_TRUE(scene.OnDisk("c.wav"));
        EXPECT_FALSE(scene.OnDisk("c.wav.wav"));
        // a.wav, the selected first row, became c.wav and now sorts behind b.aif.
        EXPECT_EQ(scene.Shown(), (std::vector<std::string>{"b.aif", "c.wav"}));
        // The renamed entry stays selected at its new place.
        EXPECT_EQ(scene.list->Current, 1);
    }
}

TEST(FileListBox, NamesSortNaturallyFilesBeforeFoldersAndDotFoldersAreSkipped)
{
    Scene scene(1, 0);
    // The names tell natural order from byte order, which would put "B" before "a" and "Take 10"
    // before "Take 9".
    for (char const* name : {"Take 10", "Take 9", "B", "a", ".dot"})
        scene.Touch(name);
    fs::create_directories(scene.root + "/.hidden");
    fs::create_directories(scene.root + "/Album");
    scene.List(nullptr);
    // The dot file is listed since no filter is set, while the folder .hidden is left out. Album
    // comes last because folders follow files, whatever their names.
    EXPECT_EQ(scene.Shown(), (std::vector<std::string>{".dot", "a", "B", "Take 9", "Take 10", "Album"}));
    MFileListBoxItem const& folder = *(*scene.list->Items)[5];
    EXPECT_TRUE(folder.IsDirectory());
    // Folders always get an image, here the system's folder icon.
    EXPECT_NE(folder.Content.GetData()->Image.Bitmap, nullptr);
    // The filter decides about dot files.
    MFileFilter const wav = Filter("wav");
    scene.Touch(".quiet.wav");
    scene.List(&wav);
    // The wav filter removes the files without that extension but does not apply to folders, so
    // Album stays.
    EXPECT_EQ(scene.Shown(), (std::vector<std::string>{".quiet", "Album"}));
}

TEST(FileListBox, DeletingAsksAndThePositionIsKept)
{
    Scene scene;
    for (char const* name : {"a", "b", "c"})
        scene.Touch(name);
    scene.List(nullptr);
    scene.list->SetSelected(2, 0);
    {
        // The script lives in its own block, so it is gone before the next one is attached to the
        // same system.
        MDialogScript no(scene.rig.gui.system);
        no.Click("No");
        scene.list->OnFileDelete();
        ASSERT_EQ(no.seen.size(), 1u);
        EXPECT_EQ(no.seen[0].caption, "Question");
        EXPECT_EQ(no.seen[0].defaultButton, 1);
        EXPECT_EQ(no.seen[0].buttons, (std::vector<std::string>{"Yes", "No"}));
        EXPECT_TRUE(scene.OnDisk("c"));
    }
    MDialogScript yes(scene.rig.gui.system);
    yes.Click("Yes");
    // The Delete key takes the same way through the question, and true reports that the key was
    // used.
    EXPECT_TRUE(scene.list->OnDeleteKey());
    EXPECT_FALSE(scene.OnDisk("c"));
    EXPECT_EQ(scene.Shown(), (std::vector<std::string>{"a", "b"}));
    // Row 2 no longer exists after the deletion, so the selection moves to the last remaining row,
    // 1, which is "b".
    EXPECT_EQ(MTestText::Str(scene.list->GetSelectedFileName()), "b");
}

TEST(FileListBox, DeletingTheOnlyEntryLeavesNoSelection)
{
    Scene single;
    single.Touch("only");
    single.List(nullptr);
    MDialogScript again(single.rig.gui.system);
    again.Click("Yes");
    single.list->OnFileDelete();
    EXPECT_FALSE(single.OnDisk("only"));
    // With no rows left the selected item is null, while the file name is just empty, so callers
    // must check the item before using it.
    EXPECT_EQ(single.list->GetSelectedItem(), nullptr);
    EXPECT_TRUE(single.list->GetSelectedFileName().IsEmpty());
}

TEST(FileListBox, DeleteInAnEmptyListAsksThenReportsTheMissingFile)
{
    Scene scene;
    scene.List(nullptr);
    MDialogScript script(scene.rig.gui.system);
    script.Click("Yes").Click("Close");
    // The question comes even without a selected row. Only after "Yes" is the missing file
    // noticed, and "Close" answers that error.
    scene.list->OnFileDelete();
    ASSERT_EQ(script.seen.size(), 2u);
    EXPECT_EQ(script.seen[1].caption, "Error");
    EXPECT_EQ(script.seen[1].message, "There is no file \"\".");
}

TEST(FileListBox, TheDeleteQuestionEscapesTheName)
{
    EXPECT_EQ(MTestText::Str(MFileListBox::DeleteFileQuestion(MStringT<60>("x<y&z"))),
              "Are you sure you want to delete the file?<p><p singleline=1><cred>x&lt;y&amp;z</cred>");
}

TEST(FileListBox, RenameRefusesPathsAndNeverReplacesAFile)
{
    // After trimming, the cases are an empty name, a single dot, the parent folder, a path leading
    // out of the folder and one leading into another. Each must be refused before the disk is
    // touched.
    for (std::string const name : {"  ", " . ", "..", "../x", "a/b"})
    {
        SCOPED_TRACE(name);
        Scene scene;
        scene.Touch("keep");
        scene.List(nullptr);
        MDialogScript script(scene.rig.gui.system);
        script.Type(name).Return();
        MOnNotifyParams params;
        scene.list->OnFileRename(params);
        // The first window asks for the name and the second reports the error.
        ASSERT_EQ(script.seen.size(), 2u);
        EXPECT_EQ(script.seen[1].message, "Invalid file name.");
        EXPECT_TRUE(scene.OnDisk("keep"));
        // This is where "../x" would have ended up had the typed text been joined to the folder.
        EXPECT_FALSE(fs::exists(scene.root + "/../x"));
    }
    Scene scene;
    scene.Touch("first");
    scene.Touch("second");
    scene.List(nullptr);
    MDialogScript script(scene.rig.gui.system);
    // "first" is the selected row, so this asks to rename it to a name already in use. The file
    // that has the name must stay, and so must the list.
    script.Type("second").Return();
    MOnNotifyParams params;
    scene.list->OnFileRename(params);
    ASSERT_EQ(script.seen.size(), 2u);
    EXPECT_EQ(script.seen[1].caption, "Error");
    // Only the beginning of the message is searched for; what follows it is left open.
    EXPECT_NE(script.seen[1].message.find("Could not rename file"), std::string::npos) << script.seen[1].message;
    EXPECT_TRUE(scene.OnDisk("first"));
    EXPECT_EQ(scene.Shown(), (std::vector<std::string>{"first", "second"}));
}

TEST(FileListBox, AnotherFolderKeepsTheIndex)
{
    Scene scene;
    for (char const* name : {"a", "b", "c"})
        scene.Touch(name);
    scene.List(nullptr);
    // Row 2 is "c" here. After the change of folder the index counts and not the name, so row 2 of
    // v, w, x, y is "x".
    scene.list->SetSelected(2, 0);
    std::string const other = scene.root + "/../other";
    fs::create_directories(other);
    for (char const* name : {"v", "w", "x", "y"})
        std::ofstream(other + "/" + name) << "x";
    scene.list->SetPath(Scene::Path(other), nullptr);
    EXPECT_EQ(MTestText::Str(scene.list->GetSelectedFileName()), "x");
    // A folder that does not exist gives an empty list without a selection, instead of keeping the
    // old rows.
    scene.list->SetPath(Scene::Path(scene.root + "/missing"), nullptr);
    EXPECT_EQ(scene.list->GetItemCount(), 0);
    EXPECT_EQ(scene.list->GetSelectedItem(), nullptr);
    EXPECT_EQ(scene.list->ItemHeightSetting, 0);
    EXPECT_TRUE(scene.list->Has(MListBoxCore::Option::ComputeColumnCount));
}

TEST(FileListBox, IconsFixTheRowHeight)
{
    Scene icons(0, 1);
    // With icons the height setting is fixed at 18; without them it stays 0, as the test above
    // checks.
    EXPECT_EQ(icons.list->ItemHeightSetting, 18);
}

TEST(FileListBox, TheButtonsAreRenameAndDeleteOutOfTheTabOrder)
{
    Scene scene;
    scene.list->CreateButtons(nullptr, 0);
    for (char const* name : {"rename", "delete"})
    {
        MControl* const button = MDialogScript::Find(*scene.list, name);
        ASSERT_NE(button, nullptr) << name;
        // The buttons can be clicked, but Tab does not stop at them on its way through the
        // controls.
        EXPECT_FALSE(button->Has(MControl::ControlFlag::TabStop));
    }
}

TEST(FileListBox, SelectedOnlyLeavesOneMarkInAMultipleSelection)
{
    Scene scene;
    for (char const* name : {"a", "b", "c"})
        scene.Touch(name);
    scene.List(nullptr);
    // Without this option two rows could not be marked together, and the check below would prove
    // nothing.
    scene.list->SetOption(MListBoxCore::Option::MultiSelect, true);
    scene.list->SetSelected(0, 1, 0);
    scene.list->SetSelected(1, 1, 0);
    // Must clear the marks of rows 0 and 1 as well as set row 2, which also becomes the current
    // row.
    scene.list->SetSelectedOnly(2, 0);
    EXPECT_EQ(scene.list->Current, 2);
    std::vector<bool> marks;
    for (int i = 0; i < 3; ++i)
        marks.push_back((*scene.list->Items)[i]->Selected);
    EXPECT_EQ(marks, (std::vector<bool>{false, false, true}));
}
} // namespace MFileListBoxTest
