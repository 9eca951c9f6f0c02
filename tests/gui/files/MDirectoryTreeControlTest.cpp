// The folder browser over a temporary tree: root labels, paths found part
// by part, selecting paths inside and outside the root, the saved state
// coming back, and a tree without a root doing nothing.
#include "files/MDirectoryTreeControl.h"

#include "events/MEvent.h"
#include "files/MFile.h"

#include "support/gui/MControlTestRig.h"
#include "support/gui/MDialogScript.h"
#include "support/gui/MTestDataHome.h"
#include "support/gui/MTestText.h"
#include "xml/MXmlItem.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace MDirectoryTreeControlTest
{
namespace fs = std::filesystem;
using Node = MDirectoryTreeDynamic;

// Each test builds its own temporary tree and a folder browser over it. The member order matters:
// home is declared before root because the constructor derives root from home.Root(), and rig
// comes before tree because the control is made on the rig's window. The tree pointer is not
// deleted here, so it must not be used after the window has been reset.
struct Scene
{
    Scene() : root(home.Root() + "/tree")
    {
        // create_directories also makes missing parents, so these three paths give five folders:
        // a, a/b, a/b/c, a/Take 9 and d. They must exist before the control is made with this
        // path. The root's children are then a at index 0 and d at index 1, which the renaming
        // test relies on.
        for (char const* path : {"a/b/c", "a/Take 9", "d"})
            fs::create_directories(root + "/" + path);
        tree = new MDirectoryTreeControl(*rig.Window, MStringT<60>("tree"), Path(root), 0, 0);
        rig.Initialize();
    }
    // The window goes first, while the rest of the rig and the temporary folder still exist.
    ~Scene() { rig.Window.reset(); }
    static MStringT<60> Path(std::string const& text) { return MStringT<60>(text.c_str()); }
    // The path is relative to the root, so a selected root reads as an empty string. A test that
    // has to tell the root from no selection compares GetSelectedItem() as well.
    std::string Selected() { return MTestText::Str(tree->GetSubPath(tree->GetSelectedItem())); }

    MTestDataHome home;
    std::string root;
    MControlTestRig rig{{200, 200}};
    MDirectoryTreeControl* tree = nullptr;
};

TEST(DirectoryTreeControl, TheRootLabelShowsThePathOnlyWhenAskedAndNotForTheSystemRoot)
{
    Scene scene;
    EXPECT_EQ(MTestText::Str(scene.tree->RootLabel.GetText()), "Root");
    EXPECT_TRUE(scene.tree->IsItemOpen(scene.tree->GetRoot()));
    // One call of SetRootPath with the label it must give.
    struct Row
    {
        std::string path;
        char showPath;
        std::string label;
    };
    // Asking for the path has no effect for "/" or for an empty path, which both stay "Root". The
    // last two rows use the same folder and differ only in showPath, so the flag alone decides
    // between the path and "Root".
    std::vector<Row> const rows = {
        {"/", 1, "Root"}, {"", 1, "Root"}, {scene.root, 1, scene.root}, {scene.root, 0, "Root"}};
    for (Row const& r : rows)
    {
        SCOPED_TRACE(r.path);
        // The same control is used for all rows, so a label left over from the row before would
        // show: the last row must turn the full path back into "Root".
        scene.tree->SetRootPath(Scene::Path(r.path), 0, r.showPath);
        EXPECT_EQ(MTestText::Str(scene.tree->RootLabel.GetText()), r.label);
        EXPECT_EQ(scene.tree->RootLabel.GetData()->Font, MStdFont::Italic);
        EXPECT_EQ(scene.tree->RootLabel.GetTextFlags(), 24);
        EXPECT_EQ(MTestText::Str(scene.tree->GetRootPath()), r.path);
        // A new root starts without a selection; the root itself is not selected in its place.
        EXPECT_EQ(scene.tree->GetSelectedItem(), nullptr);
    }
}

TEST(DirectoryTreeControl, SubPathsAreFoundPartByPart)
{
    Scene scene;
    struct Row
    {
        std::string path;
        char bestEffort;
        std::string found; // "-" for none
    };
    // With bestEffort the search answers the deepest folder it reached: a/x/c stops at a because x
    // does not exist, and ../elsewhere stops at the root. Without it a path that breaks off gives
    // no node. A leading slash makes no difference, and an empty path is the root, whose own sub
    // path is empty; that is why "no node" needs the separate mark "-".
    std::vector<Row> const rows = {
        {"a/b/c", 0, "a/b/c"}, {"/a/b", 0, "a/b"},          {"a/x/c", 0, "-"},       {"a/x/c", 1, "a"},
        {"", 0, ""},           {"a/Take 9", 0, "a/Take 9"}, {"../elsewhere", 1, ""}, {"../elsewhere", 0, "-"},
    };
    for (Row const& r : rows)
    {
        SCOPED_TRACE(r.path);
        Node* const node = scene.tree->GetSubPathItem(Scene::Path(r.path), r.bestEffort);
        EXPECT_EQ(node == nullptr ? std::string("-") : MTestText::Str(node->GetSubPath()), r.found);
    }
}

TEST(DirectoryTreeControl, SelectingAPathOpensTheWayAndStopsAtTheDeepestFolder)
{
    Scene scene;
    // The path is absolute here, unlike in SetSelectedSubPath. The last part does not exist, so
    // the selection settles on a/b, and its parent a has to be open for that row to be visible.
    scene.tree->SetSelectedPath(Scene::Path(scene.root + "/a/b/missing"), 0);
    EXPECT_EQ(scene.Selected(), "a/b");
    EXPECT_TRUE(scene.tree->IsItemOpen(scene.tree->GetSubPathItem(Scene::Path("a"), 0)));
    // This folder is beside the tree, not below it. The earlier selection a/b is given up and the
    // root is selected, which the empty sub path and the node comparison confirm together.
    scene.tree->SetSelectedPath(Scene::Path(scene.home.Root() + "/outside"), 0);
    EXPECT_EQ(scene.Selected(), "");
    EXPECT_EQ(scene.tree->GetSelectedItem(), scene.tree->GetRoot());
}

TEST(DirectoryTreeControl, TheSavedStateBringsBackTheOpenFoldersAndTheSelection)
{
    Scene scene;
    scene.tree->SetSelectedSubPath(Scene::Path("a/b/c"), 0);
    MXmlItem state;
    EXPECT_EQ(scene.tree->SaveState(state), 1);
    // Setting the same root again drops the selection. Without this step the checks after
    // LoadState would pass on what was already there.
    scene.tree->SetRootPath(Scene::Path(scene.root), 0, 0);
    EXPECT_EQ(scene.tree->GetSelectedItem(), nullptr);
    scene.tree->LoadState(state);
    EXPECT_EQ(scene.Selected(), "a/b/c");
    // Selecting a/b/c had opened a/b, and the loaded state must open it again for the selected row
    // to be shown.
    EXPECT_TRUE(scene.tree->IsItemOpen(scene.tree->GetSubPathItem(Scene::Path("a/b"), 0)));
}

TEST(DirectoryTreeControl, WithoutARootNothingIsFoundAndANewRootKeepsTheOptions)
{
    Scene scene;
    // From here to the next SetRootPath the tree has no root, and lookups and selections must give
    // empty answers: a null node even with best effort, an empty root path and no selected item.
    scene.tree->DeleteItem(scene.tree->GetRoot(), 0);
    EXPECT_EQ(scene.tree->GetRoot(), nullptr);
    EXPECT_EQ(scene.tree->GetSubPathItem(Scene::Path("a"), 1), nullptr);
    EXPECT_EQ(MTestText::Str(scene.tree->GetRootPath()), "");
    scene.tree->SetSelectedPath(Scene::Path(scene.root + "/a"), 1);
    EXPECT_EQ(scene.tree->GetSelectedItem(), nullptr);
    scene.tree->SetRootPath(Scene::Path(scene.root), 0, 1);
    // The lines below dereference the root, so the test stops here if none was made.
    ASSERT_NE(scene.tree->GetRoot(), nullptr);
    // The old root is deleted, so its options cannot be copied from it; the new root must still
    // have the values that the control was created with.
    EXPECT_EQ(scene.tree->GetRoot()->Icons, 0);
    EXPECT_EQ(scene.tree->GetRoot()->IncludeFiles, 0);
    EXPECT_NE(scene.tree->GetSubPathItem(Scene::Path("d"), 0), nullptr);
}

// True for a folder below the scene's root; a plain file of that name does not count.
bool Exists(Scene& scene, std::string const& sub)
{
    return fs::is_directory(scene.root + "/" + sub);
}

TEST(DirectoryTreeControl, CreatingTrimsTheNameAndSelectsTheNewFolder)
{
    Scene scene;
    scene.tree->SetSelectedSubPath(Scene::Path("a"), 0);
    // The answers are scripted before the handler is called, and the dialogs it opened are read
    // from seen right after it returns.
    MDialogScript script(scene.rig.gui.system);
    // The blanks at both ends must go while the one inside stays: "  New one  " becomes the folder
    // "New one", made below the selected a.
    script.Type("  New one  ").Return();
    MOnNotifyParams params;
    scene.tree->OnDirectoryCreate(params);
    // One dialog means that the name was asked for and no error followed.
    ASSERT_EQ(script.seen.size(), 1u);
    EXPECT_EQ(script.seen[0].caption, "Enter new directory name");
    EXPECT_TRUE(Exists(scene, "a/New one"));
    EXPECT_EQ(scene.Selected(), "a/New one");
}

TEST(DirectoryTreeControl, NamesThatAreNotOneFolderAreRefused)
{
    // Trimming comes before the check, so " . " counts as ".". The last two names contain a
    // separator and would lead to another level of the tree.
    for (std::string const name : {"", " . ", "..", "x/y", "../escaped"})
    {
        SCOPED_TRACE(name);
        Scene scene;
        // Counting starts at the data home, one level above the tree, so that a folder made beside
        // the tree by "../escaped" would change the number too.
        auto const before = std::distance(fs::recursive_directory_iterator(scene.home.Root()), {});
        MDialogScript script(scene.rig.gui.system);
        script.Type(name).Return();
        MOnNotifyParams params;
        scene.tree->OnDirectoryCreate(params);
        // The first dialog asks for the name and the second one refuses it.
        ASSERT_EQ(script.seen.size(), 2u);
        EXPECT_EQ(script.seen[1].message, "Invalid directory name.");
        EXPECT_EQ(std::distance(fs::recursive_directory_iterator(scene.home.Root()), {}), before);

        // Renaming refuses them as well (typing replaces the folder's name).
        if (name.empty())
            continue;
        // Renaming needs a selected folder other than the root, since the root is refused for a
        // different reason.
        scene.tree->SetSelectedSubPath(Scene::Path("d"), 0);
        MDialogScript rename(scene.rig.gui.system);
        rename.Type(name).Return();
        scene.tree->OnDirectoryRename(params);
        ASSERT_EQ(rename.seen.size(), 2u);
        EXPECT_EQ(rename.seen[1].message, "Invalid directory name.");
        EXPECT_TRUE(Exists(scene, "d"));
    }
}

TEST(DirectoryTreeControl, RenamingChangesTheRowInPlace)
{
    Scene scene;
    scene.tree->SetSelectedSubPath(Scene::Path("d"), 0);
    // The node is kept to show that renaming changes this very object and does not replace it, so
    // the selection stays on it.
    Node* const node = scene.tree->GetSelectedItem();
    MDialogScript script(scene.rig.gui.system);
    script.Type(" renamed ").Return();
    MOnNotifyParams params;
    scene.tree->OnDirectoryRename(params);
    ASSERT_EQ(script.seen.size(), 1u);
    EXPECT_EQ(script.seen[0].caption, "Rename directory \"d\" to");
    EXPECT_TRUE(Exists(scene, "renamed"));
    EXPECT_FALSE(Exists(scene, "d"));
    EXPECT_EQ(scene.tree->GetSelectedItem(), node);
    EXPECT_EQ(MTestText::Str(node->Caption), "renamed");
    EXPECT_EQ(MTestText::Str(scene.tree->GetItemContent(*node, 0).GetText()), "renamed");
    // Its place stays until the parent is read again.
    EXPECT_EQ(scene.tree->GetRoot()->GetChildren()[1], node);
}

TEST(DirectoryTreeControl, DeletingAsksWithTheEscapedNameAndPassesTheSelectionOn)
{
    Scene scene;
    // The name holds two characters that have a meaning in markup, so the question must show them
    // as &lt; and &amp; while the folder on disk keeps the plain name. The inner folder proves
    // that deletion takes subfolders along.
    fs::create_directories(scene.root + "/a/x<y&z/inner");
    scene.tree->SetSelectedSubPath(Scene::Path("a/x<y&z"), 0);
    MDialogScript no(scene.rig.gui.system);
    no.Click("No");
    MOnNotifyParams params;
    scene.tree->OnDirectoryDelete(params);
    ASSERT_EQ(no.seen.size(), 1u);
    EXPECT_EQ(no.seen[0].caption, "Question");
    EXPECT_EQ(MTestText::Str(MDirectoryTreeControl::DeleteQuestion(Scene::Path("x<y&z"))),
              "Are you sure you want to delete directory<p><p singleline=1><cred>x&lt;y&amp;z</cred><p><p>and all "
              "subdirectories?");
    EXPECT_EQ(no.seen[0].buttons, (std::vector<std::string>{"Yes", "No"}));
    EXPECT_EQ(no.seen[0].defaultButton, 1);
    EXPECT_TRUE(Exists(scene, "a/x<y&z/inner"));

    MDialogScript yes(scene.rig.gui.system);
    yes.Click("Yes");
    scene.tree->OnDirectoryDelete(params);
    EXPECT_FALSE(Exists(scene, "a/x<y&z"));
    // The children of a were b, Take 9 and x<y&z in that order. The deleted one was last, so the
    // selection moves to the sibling before it.
    EXPECT_EQ(scene.Selected(), "a/Take 9");
    EXPECT_EQ(scene.tree->GetSubPathItem(Scene::Path("a/x<y&z"), 0), nullptr);
}

TEST(DirectoryTreeControl, TheRootIsNeverDeletedOrRenamedAndNothingIsAsked)
{
    Scene scene;
    MOnNotifyParams params;
    // Both handlers have the same signature, so one loop can call them through a member pointer.
    // No folder is selected beforehand.
    for (auto handler : {&MDirectoryTreeControl::OnDirectoryDelete, &MDirectoryTreeControl::OnDirectoryRename})
    {
        MDialogScript script(scene.rig.gui.system);
        // If a deletion were offered, this answer would accept it. The single dialog must instead
        // be the error, and the folders must still be there after the loop.
        script.Click("Yes");
        (scene.tree->*handler)(params);
        ASSERT_EQ(script.seen.size(), 1u);
        EXPECT_EQ(script.seen[0].caption, "Error");
        EXPECT_NE(script.seen[0].message.find("cannot be"), std::string::npos) << script.seen[0].message;
    }
    EXPECT_TRUE(fs::is_directory(scene.root + "/a/b/c"));
}

TEST(DirectoryTreeControl, TheButtonsAreCreateRenameAndDelete)
{
    Scene scene;
    scene.tree->CreateButtons(nullptr, 0);
    std::vector<std::string> names;
    for (int i = 0; i < scene.tree->SubControls.GetCount(); ++i)
        names.push_back(MTestText::Str(scene.tree->SubControls[i]->ID));
    // The search ignores the order and any further sub controls. The buttons must also stay out of
    // the tab order.
    for (char const* name : {"create", "rename", "delete"})
    {
        EXPECT_NE(std::find(names.begin(), names.end(), name), names.end()) << name;
        EXPECT_FALSE(MDialogScript::Find(*scene.tree, name)->Has(MControl::ControlFlag::TabStop));
    }
}
} // namespace MDirectoryTreeControlTest
