// The directory window and the directory field: what the window holds, its
// stored root and folder coming back, and the field taking the folder
// chosen in the window (relative to its root) only on "Ok".
#include "files/MDirectoryDialog.h"
#include "files/MDirectoryEdit.h"

#include "controls/MButton.h"
#include "controls/MContainer.h"
#include "events/MEvent.h"
#include "files/MDirectoryTreeControl.h"
#include "text/MEdit.h"

#include "support/gui/MControlTestRig.h"
#include "support/gui/MDialogScript.h"
#include "support/gui/MTestText.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace MDirectoryDialogTest
{
namespace fs = std::filesystem;
using MTestText::Str;

struct Counter : MEventTarget
{
    void OnNotify(MOnNotifyParams&) { ++calls; }
    int calls = 0;
};

// Shared fixture: a window with one directory field over a real folder tree, plus a counter on the
// field's change event. Each test builds its own Scene, so the counts and the text start fresh.
struct Scene
{
    // home reads from rig and root from home, so the members must stay declared in that order:
    // rig, home, root.
    Scene() : home(rig.gui.dataHome.Root()), root(home + "/root")
    {
        // "out" lies beside root, not below it, which gives the tests a folder that can only be
        // reached from root through "..".
        for (char const* path : {"root/a/b", "root/c", "out"})
            fs::create_directories(home + "/" + path);
        edit = new MDirectoryEdit(*rig.Window, MStringT<60>("folder"), Path(root));
        edit->OnChange.Add(&changes, &Counter::OnNotify);
        rig.Initialize();
    }
    // Members die in reverse order, so changes would go before rig. Dropping the window first ends
    // the controls while the counter they notify still exists.
    ~Scene() { rig.Window.reset(); }
    static MStringT<60> Path(std::string const& text) { return MTestText::Owned(text); }
    // The cast is to a reference, so a window of another type throws std::bad_cast instead of
    // yielding null.
    static MDirectoryDialog& Dialog(MControl& window) { return dynamic_cast<MDirectoryDialog&>(window); }
    // Opens the field's window, lets step act in it, then presses button.
    void Choose(std::function<void(MDirectoryDialog&)> step, std::string const& button)
    {
        // The script has to be in place before OnSelect opens the window, since it supplies the
        // step and the button press that closes it.
        MDialogScript script(rig.gui.system);
        script.Call([step](MControl& window) { step(Dialog(window)); }).Click(button);
        MOnClickParams click(nullptr, edit->Select, {0, 0});
        edit->OnSelect(click);
        rig.Pump();
        // A failed ASSERT returns from Choose only. The calling test runs on, and seen then keeps
        // its value from the previous call.
        ASSERT_EQ(script.seen.size(), 1u);
        seen = script.seen[0];
    }
    std::string Text() const { return Str(edit->Field->GetText()); }

    MControlTestRig rig{{300, 60}};
    std::string home;
    std::string root;
    MDirectoryEdit* edit = nullptr;
    Counter changes;
    MDialogScript::Seen seen;
};

TEST(DirectoryDialog, HoldsTheFolderTreeTheCustomAreaAndOkAndCancel)
{
    Scene scene;
    for (char withButtons : {1, 0})
    {
        // The cast makes the trace print 1 or 0; a plain char would print as a control character.
        SCOPED_TRACE(int(withButtons));
        MDirectoryDialog window(*scene.rig.Window, MStringT<60>("Pick"), MStringT<60>("Choose"),
                                Scene::Path(scene.root), withButtons);
        EXPECT_EQ(Str(window.ID), "Directory_Pick");
        EXPECT_EQ(Str(window.Tree->ID), "tree");
        EXPECT_EQ(window.Tree->MinimalClientSize, (MVector2DT<int>{300, 300}));
        EXPECT_EQ(window.Tree->Icons, 1);
        EXPECT_EQ(window.Tree->IncludeFiles, 0);
        EXPECT_EQ(Str(window.Tree->GetRootPath()), scene.root);
        EXPECT_EQ(Str(window.Custom->ID), "custom");
        EXPECT_NE(MDialogScript::Find(window, "create"), nullptr);
        // Not a tree over the whole disk: no root-folder buttons.
        EXPECT_EQ(MDialogScript::Find(window, "Home"), nullptr);
        EXPECT_EQ(MDialogScript::FindButton(window, "Ok") != nullptr, withButtons != 0);
        EXPECT_EQ(MDialogScript::FindButton(window, "Cancel") != nullptr, withButtons != 0);
        EXPECT_EQ(Str(window.GetPath()), scene.root);
    }
}

TEST(DirectoryDialog, TheStoredRootAndFolderComeBackUnlessTheCallerPresetsTheTree)
{
    Scene scene;
    // Each call builds a new window with the same name and starting root, so a different result
    // can only come from stored state. The path and root are read before step runs, which makes
    // the result what the window opened with, not what step chose.
    auto open = [&scene](bool preset, std::function<void(MDirectoryDialog&)> step, std::string const& button)
    {
        MDirectoryDialog window(*scene.rig.Window, MStringT<60>("Kept"), MStringT<60>("Choose"),
                                Scene::Path(scene.root), 1);
        if (preset)
            window.Tree->Set(MControl::WindowFlag::EnableSaveState, false);
        MDialogScript script(scene.rig.gui.system);
        std::string shown;
        script.Call([&](MControl&) { shown = Str(window.GetPath()) + " in " + Str(window.Tree->GetRootPath()); });
        script.Call([&](MControl&) { step(window); }).Click(button);
        window.DoModal();
        return shown;
    };
    std::string const a = scene.root + "/a";
    auto pickB = [&](MDirectoryDialog& window)
    {
        // The root moves down to "a" first, then the folder below it is selected by its full path.
        window.Tree->SetRootPath(Scene::Path(a), 0, 1);
        window.Tree->SetSelectedPath(Scene::Path(a + "/b"), 0);
    };
    auto nothing = [](MDirectoryDialog&) {
    };
    // These three calls depend on their order. The first finds nothing stored and shows the root,
    // then Ok leaves "a/b in a" behind. The second shows that pair, and the third, with saving off
    // on the tree, shows the caller's root again.
    EXPECT_EQ(open(false, pickB, "Ok"), scene.root + " in " + scene.root);
    EXPECT_EQ(open(false, nothing, "Cancel"), a + "/b in " + a);
    EXPECT_EQ(open(true, nothing, "Cancel"), scene.root + " in " + scene.root);
}

TEST(DirectoryEdit, OkPutsTheChosenFolderIntoTheFieldAndAlwaysTellsOfIt)
{
    Scene scene;
    EXPECT_EQ(Str(scene.edit->Field->ID), "path");
    EXPECT_EQ(Str(scene.edit->Select->ID), "select");
    EXPECT_EQ(scene.edit->Select->LayoutRatio.x, 0);
    EXPECT_EQ(scene.edit->Select->MinimalClientSize.x, 50);
    EXPECT_TRUE(scene.edit->Field->Has(MControl::ControlFlag::UseParentHelp));
    // A typed change is the field's change.
    scene.edit->Field->ExecuteOnChange();
    scene.rig.Pump();
    scene.rig.Pump();
    EXPECT_EQ(scene.changes.calls, 1);
    // Cleared so that the counts below come from the window alone.
    scene.changes.calls = 0;

    std::string opened;
    scene.Choose(
        [&](MDirectoryDialog& window)
        {
            opened = Str(window.GetPath());
            window.Tree->SetSelectedSubPath(MStringT<60>("a/b"), 0);
        },
        "Ok");
    EXPECT_EQ(scene.seen.name, "Directory_folder");
    EXPECT_EQ(scene.seen.caption, "Select path");
    EXPECT_EQ(opened, scene.root);
    EXPECT_EQ(scene.Text(), "a/b");
    EXPECT_EQ(scene.changes.calls, 1);

    // The window opens on the field's folder; Ok without a change still
    // tells of it.
    scene.Choose([&](MDirectoryDialog& window) { opened = Str(window.GetPath()); }, "Ok");
    // The field holds only "a/b", so the window's full path shows that the text was joined to the
    // root.
    EXPECT_EQ(opened, scene.root + "/a/b");
    EXPECT_EQ(scene.Text(), "a/b");
    // The counter was not reset after the first Ok, so 2 means one more notification, although the
    // text stayed the same.
    EXPECT_EQ(scene.changes.calls, 2);
}

TEST(DirectoryEdit, CancelLeavesTheTextAndTellsNothing)
{
    Scene scene;
    // Setting the text from code does not count as a change either: the total is still 0 at the
    // end.
    scene.edit->Field->SetText(MStringT<60>("c"));
    scene.Choose([](MDirectoryDialog& window) { window.Tree->SetSelectedSubPath(MStringT<60>("a"), 0); }, "Cancel");
    EXPECT_EQ(scene.Text(), "c");
    EXPECT_EQ(scene.changes.calls, 0);
}

TEST(DirectoryEdit, AFolderOutsideTheRootIsKeptRelativeAndJoinedBack)
{
    Scene scene;
    scene.Choose(
        [&](MDirectoryDialog& window)
        {
            // Only the tree in the window gets the wider root; the field keeps its own, and the
            // result is measured against that.
            window.Tree->SetRootPath(Scene::Path(scene.home), 0, 1);
            window.Tree->SetSelectedSubPath(MStringT<60>("out"), 0);
        },
        "Ok");
    // From home/root, one step up and into "out" gives "../out". Joining it back yields home/out
    // with the ".." resolved.
    EXPECT_EQ(scene.Text(), "../out");
    EXPECT_EQ(Str(scene.edit->GetSelectedPath()), scene.home + "/out");

    // An absolute text names its folder as well.
    scene.edit->Field->SetText(Scene::Path(scene.root + "/a"));
    std::string opened;
    scene.Choose([&](MDirectoryDialog& window) { opened = Str(window.GetPath()); }, "Cancel");
    // The absolute text is used as it stands; putting the root in front would have doubled the
    // path.
    EXPECT_EQ(opened, scene.root + "/a");
}
} // namespace MDirectoryDialogTest
