// The folder browser's buttons and menus: the root-folder buttons of a tree
// over the whole disk, the drive menu, and the favourites menu with the
// favourites file it reads and writes.
#include "files/MDirectoryTreeControl.h"

#include "controls/MButton.h"
#include "core/MControlType.h"
#include "events/MEvent.h"
#include "files/MFavoriteFolders.h"
#include "files/MFile.h"
#include "files/MFileLock.h"
#include "menus/MMenu.h"
#include "text/MStringList.h"

#include "support/gui/MControlTestRig.h"
#include "support/gui/MDialogScript.h"
#include "support/gui/MTestText.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace MDirectoryTreeFavouritesTest
{
namespace fs = std::filesystem;
using MTestText::Str;

// A folder browser over a small tree, with helpers that work the favourites menu as a user would.
// The rig is declared first because root and favourites are paths inside its data home. The
// favourites file is not created here, so each test decides whether there is one.
struct Scene
{
    // An empty rootPath stands for the scene's own folder; "/" gives a tree over the whole disk.
    explicit Scene(std::string const& rootPath = std::string())
        : root(rig.gui.dataHome.Root() + "/tree"), favourites(rig.gui.dataHome.Data("FavouritePaths.xml"))
    {
        // The names a and A are two folders on a file system that tells case apart. The test that
        // adds favourites needs the pair.
        for (char const* path : {"a/inner", "A", "b", "c"})
            fs::create_directories(root + "/" + path);
        tree = new MDirectoryTreeControl(*rig.Window, MStringT<60>("tree"), Path(rootPath.empty() ? root : rootPath), 0,
                                         0);
        rig.Initialize();
    }
    ~Scene() { rig.Window.reset(); }
    static MStringT<60> Path(std::string const& text) { return MTestText::Owned(text); }
    // This is the full path, so it can still be compared after the tree has been given another
    // root.
    std::string Selected() { return Str(tree->GetPath(tree->GetSelectedItem())); }
    void Select(std::string const& sub) { tree->SetSelectedSubPath(Path(sub), 0); }

    // Opens the favourites menu and answers its rows.
    std::vector<std::string> OpenFavourites()
    {
        MOnNotifyParams params;
        // The handler leaves the open menu in PopupMenu, where Choose picks it up afterwards.
        tree->OnFavourites(params);
        std::vector<std::string> rows;
        MMenu& menu = *tree->PopupMenu;
        for (int i = 0; i < menu.GetItemCount(); ++i)
        {
            MMenuItem* const item = menu.GetMenuItem(i);
            // An enabled row becomes text=value; a disabled one, such as the separator between the
            // favourites and the commands, becomes "-".
            rows.push_back(item->Enabled ? Str(item->Text) + "=" + std::to_string(item->Value) : "-");
        }
        return rows;
    }
    // Chooses the row of value in the open menu as the user does; the close
    // event reaches the tree at the next tick.
    void Choose(long long value)
    {
        MMenu& menu = *tree->PopupMenu;
        for (int i = 0; i < menu.GetItemCount(); ++i)
            if (menu.GetMenuItem(i)->Value == value && menu.GetMenuItem(i)->Enabled)
            {
                // ExecuteSelected acts on the current row, so that must be set first. The choice
                // takes effect only once events have been pumped, and the return right after it
                // keeps the loop from touching the menu again.
                menu.Current = i;
                menu.ExecuteSelected();
                rig.Pump();
                rig.Pump();
                return;
            }
        ADD_FAILURE() << "no row " << value;
    }
    // The commands act on the selected folder, so the selection comes before the menu is opened.
    // The menu is opened afresh for each command, since choosing a row closes it.
    void Favourite(std::string const& sub, long long command)
    {
        Select(sub);
        OpenFavourites();
        Choose(command);
    }
    // Read as binary so that the tests compare the exact bytes. A missing file gives an empty
    // string.
    std::string File() const
    {
        std::ifstream in(favourites, std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }
    // Writes a file that differs from what the program writes: another root element and an extra
    // Kept element, to show that neither disturbs reading or changing the list. The paths go in
    // without escaping, so they must not contain markup characters.
    void WriteFile(std::vector<std::string> const& paths) const
    {
        // The data folder need not exist yet, and an output stream does not create one.
        fs::create_directories(rig.gui.dataHome.Data());
        std::ofstream out(favourites, std::ios::binary);
        out << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Other>";
        for (std::string const& path : paths)
            out << "<Path>" << path << "</Path>";
        out << "<Kept/></Other>\n";
    }

    MControlTestRig rig{{300, 300}};
    std::string root;
    std::string favourites;
    MDirectoryTreeControl* tree = nullptr;
};

// A listener that counts how often it is told of a change.
struct Counter : MEventTarget
{
    void OnNotify(MOnNotifyParams&) { ++calls; }
    int calls = 0;
};

// The names of the control's buttons, in order.
std::vector<std::string> ButtonNames(MControl& control)
{
    std::vector<std::string> names;
    // The control has sub controls other than buttons; the cast leaves them out.
    for (int i = 0; i < control.SubControls.GetCount(); ++i)
        if (dynamic_cast<MButton*>(control.SubControls[i]) != nullptr)
            names.push_back(Str(control.SubControls[i]->ID));
    return names;
}

TEST(DirectoryTreeButtons, OnlyATreeOverTheWholeDiskGetsTheRootDrivesAndFavouritesButtons)
{
    std::vector<std::string> const folderButtons = {"create", "rename", "delete"};
    // The wider tree has the three folder buttons first and then seven more. The lists are
    // compared whole, so the order and any surplus button matter too.
    std::vector<std::string> all = folderButtons;
    for (char const* name : {"Root", "Home", "Desktop", "Documents", "Downloads", "Drives", "Favourites"})
        all.push_back(name);
    struct Row
    {
        std::string root; // "*": the scene's folder
        char noBackground;
        std::vector<std::string> names;
    };
    // The "/" rows differ in noBackground alone, which must change the look of the buttons but not
    // which ones there are. The last row is a tree over an ordinary folder and gets just the
    // three.
    std::vector<Row> const rows = {{"/", 0, all}, {"/", 1, all}, {"*", 0, folderButtons}};
    for (Row const& r : rows)
    {
        SCOPED_TRACE(r.root);
        Scene scene(r.root == "*" ? std::string() : r.root);
        scene.tree->CreateButtons(nullptr, r.noBackground);
        EXPECT_EQ(ButtonNames(*scene.tree), r.names);
        for (std::string const& name : r.names)
        {
            MControl* const button = MDialogScript::Find(*scene.tree, name);
            ASSERT_NE(button, nullptr);
            EXPECT_FALSE(button->Has(MControl::ControlFlag::TabStop)) << name;
            // Compared as two truth values, so the style must be absent when it was not asked for
            // as well as present when it was.
            EXPECT_EQ(button->ControlType == MControlType::NoBackground, r.noBackground != 0) << name;
        }
    }
}

TEST(DirectoryTreeButtons, TheRootButtonsShowTheWellKnownFoldersAndTheMenusCarryIcons)
{
    Scene scene("/");
    scene.tree->CreateButtons(nullptr, 0);
    using P = MFile::SystemPath;
    std::vector<std::string> const expected = {"/", Str(P::Get(P::Home)), Str(P::Get(P::DesktopAlias)),
                                               Str(P::Get(P::Documents)), Str(P::Get(P::Downloads))};
    // The list has one path for each of Root, Home, Desktop, Documents and Downloads, in that
    // order. Drives and Favourites open menus and have no path in it.
    ASSERT_EQ(scene.tree->RootButtonPaths.GetCount(), 5);
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(Str(scene.tree->RootButtonPaths[i]), expected[size_t(i)]);
    // Home starts below the test's data home, so the button shows it.
    EXPECT_EQ(expected[1].rfind(scene.rig.gui.dataHome.Root(), 0), 0u);

    struct Row
    {
        char const* name;
        MStdIcon::Enum icon;
        MColor colour;
    };
    // The two menu buttons share one layout, with the text at the bottom and a standard icon, and
    // differ in icon and colour.
    for (Row const& r : {Row{"Drives", MStdIcon::Drive, MColor(0, 127, 27, 255)},
                         Row{"Favourites", MStdIcon::HeartFull, MColor(127, 0, 0, 255)}})
    {
        auto* const button = dynamic_cast<MButton*>(MDialogScript::Find(*scene.tree, r.name));
        ASSERT_NE(button, nullptr);
        MContent const& content = button->GetContentRef();
        EXPECT_EQ(Str(content.GetText()), r.name);
        EXPECT_EQ(content.GetData()->Side, MSide::Bottom);
        EXPECT_EQ(content.GetData()->ImageKind, MContentData::StdIcon);
        EXPECT_EQ(content.GetData()->Image.Number, r.icon);
        EXPECT_EQ(MColor::FromWord(static_cast<std::uint32_t>(button->Colorize)).GetWord(), r.colour.GetWord());
    }

    // "Home" roots the tree at the home folder, labelled with its path, and
    // tells the listeners; "Root" goes back to "/" labelled "Root".
    Counter changes;
    scene.tree->OnChange.Add(&changes, &Counter::OnNotify);
    // The click is built by hand. One handler serves the five root buttons, so the control in the
    // event tells it which folder is meant; changing that field below is enough to press another
    // one.
    MOnClickParams click(nullptr, MDialogScript::Find(*scene.tree, "Home"), {0, 0});
    scene.tree->OnRootDirectoryButton(click);
    EXPECT_EQ(Str(scene.tree->GetRootPath()), expected[1]);
    EXPECT_EQ(Str(scene.tree->RootLabel.GetText()), expected[1]);
    click.Control = MDialogScript::Find(*scene.tree, "Root");
    scene.tree->OnRootDirectoryButton(click);
    EXPECT_EQ(Str(scene.tree->GetRootPath()), "/");
    EXPECT_EQ(Str(scene.tree->RootLabel.GetText()), "Root");
    // The count is read after pumping and must be 2, one for each press.
    scene.rig.Pump();
    EXPECT_EQ(changes.calls, 2);
}

TEST(DirectoryTreeButtons, TheDriveMenuListsTheMountedVolumesAndOpensNoneWithout)
{
    Scene scene("/");
    // The volumes depend on the machine running the test, so the expected rows come from the same
    // list the menu is built from and not from fixed names.
    MStringList volumes;
    MFile::GetDriveList(volumes);
    MOnNotifyParams params;
    scene.tree->OnSelectRootDrive(params);
    // Without volumes there is nothing to choose from, and the handler must not open an empty
    // menu.
    if (volumes.GetCount() == 0)
    {
        EXPECT_EQ(scene.tree->PopupMenu, nullptr);
        return;
    }
    ASSERT_NE(scene.tree->PopupMenu, nullptr);
    ASSERT_EQ(scene.tree->PopupMenu->GetItemCount(), volumes.GetCount());
    // The row's value is its index in the list of volumes, so 0 must lead to volumes[0].
    scene.Choose(0);
    EXPECT_EQ(Str(scene.tree->GetRootPath()), Str(volumes[0]));
}

TEST(Favourites, WithoutAFileTheMenuHoldsTheTwoCommandsOnly)
{
    Scene scene;
    // Neither creating the tree nor opening the menu may create the file; the check at the end
    // covers closing the menu without a choice.
    EXPECT_FALSE(fs::exists(scene.favourites));
    EXPECT_EQ(scene.OpenFavourites(), (std::vector<std::string>{"Add selected directory to favourites=10000",
                                                                "Remove selected directory from favourites=10001"}));
    EXPECT_EQ(scene.tree->PopupMenu->GetMenuItem(0)->Icon, MStdIcon::Add);
    EXPECT_EQ(scene.tree->PopupMenu->GetMenuItem(1)->Icon, MStdIcon::Delete);
    // Nothing chosen changes nothing.
    scene.tree->PopupMenu->CloseMenuWindows(MModalValue::Cancel);
    scene.rig.Pump();
    EXPECT_FALSE(fs::exists(scene.favourites));
}

TEST(Favourites, AddingAppendsToTheFileAndTheMenuListsThemSorted)
{
    Scene scene;
    // Added in the order b, a on purpose. The file keeps that order while the menu sorts, so a
    // gets the value 0 and b the value 1: the values follow the sorted rows and not the places in
    // the file.
    scene.Favourite("b", MDirectoryTreeControl::AddFavourite);
    scene.Favourite("a", MDirectoryTreeControl::AddFavourite);
    std::string const b = scene.root + "/b", a = scene.root + "/a";
    EXPECT_EQ(scene.File(), "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<FavouritePaths>\n\t<Path>\n\t\t" + b +
                                "\n\t</Path>\n\t<Path>\n\t\t" + a + "\n\t</Path>\n</FavouritePaths>\n");
    // Each change was made under the file's lock.
    EXPECT_TRUE(fs::exists(Str(MFileLock::GetLockPath(scene.Path(scene.favourites)))));
    // An outside check that the file is well formed, made only where the tool is installed. The
    // quotes keep the path together for the shell.
    if (fs::exists("/usr/bin/xmllint"))
    {
        EXPECT_EQ(std::system(("/usr/bin/xmllint --noout '" + scene.favourites + "'").c_str()), 0);
    }

    EXPECT_EQ(scene.OpenFavourites(),
              (std::vector<std::string>{a + "=0", b + "=1", "-", "Add selected directory to favourites=10000",
                                        "Remove selected directory from favourites=10001"}));
    EXPECT_EQ(scene.tree->PopupMenu->GetMenuItem(0)->Icon, MStdIcon::Directory);

    // "A" differs from the favourite "a" only in case: refused.
    scene.Select("A");
    MDialogScript script(scene.rig.gui.system);
    scene.OpenFavourites();
    scene.Choose(MDirectoryTreeControl::AddFavourite);
    ASSERT_EQ(script.seen.size(), 1u);
    EXPECT_EQ(script.seen[0].caption, "Information");
    EXPECT_EQ(script.seen[0].message, "Directory '" + scene.root + "/A' already is in the Favourites.");

    // Removing "b" keeps "a".
    scene.Favourite("b", MDirectoryTreeControl::RemoveFavourite);
    EXPECT_EQ(scene.File(), "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<FavouritePaths>\n\t<Path>\n\t\t" + a +
                                "\n\t</Path>\n</FavouritePaths>\n");
}

TEST(Favourites, RemovingWhatIsNotThereIsToldAndAMissingFileIsAnError)
{
    Scene scene;
    {
        // There is no favourites file yet, so removing is an error about the file. The block ends
        // this script before the next one starts.
        MDialogScript script(scene.rig.gui.system);
        scene.Favourite("c", MDirectoryTreeControl::RemoveFavourite);
        ASSERT_EQ(script.seen.size(), 1u);
        EXPECT_EQ(script.seen[0].caption, "Error");
        EXPECT_NE(script.seen[0].message.find("could not be opened"), std::string::npos) << script.seen[0].message;
    }
    // Now the file exists but does not list c, and the same command gives plain information in
    // place of an error.
    scene.WriteFile({scene.root + "/a"});
    MDialogScript script(scene.rig.gui.system);
    scene.Favourite("c", MDirectoryTreeControl::RemoveFavourite);
    ASSERT_EQ(script.seen.size(), 1u);
    EXPECT_EQ(script.seen[0].caption, "Information");
    EXPECT_EQ(script.seen[0].message, "Directory '" + scene.root + "/c' is not present in the Favourites.");
}

TEST(Favourites, AFavouriteThatIsGoneIsOfferedForRemoval)
{
    Scene scene;
    std::string const gone = scene.root + "/gone";
    // The missing folder is written first, yet it sorts after a, so it is row 1 of the menu with
    // the value 1.
    scene.WriteFile({gone, scene.root + "/a"});
    std::string const before = scene.File();
    // "No" has to come first: it leaves the entry in the file, so the second round finds the same
    // row again and can remove it with "Yes".
    for (char const* answer : {"No", "Yes"})
    {
        SCOPED_TRACE(answer);
        MDialogScript script(scene.rig.gui.system);
        script.Click(answer);
        ASSERT_EQ(scene.OpenFavourites()[1], gone + "=1");
        scene.Choose(1);
        ASSERT_EQ(script.seen.size(), 1u);
        EXPECT_EQ(script.seen[0].message,
                  "Directory '" + gone + "' doesn't exist. Do you want to remove it from the favourites?");
        EXPECT_EQ(script.seen[0].defaultButton, 0);
        // Whichever answer is given, the tree must not move to a folder that does not exist.
        EXPECT_EQ(Str(scene.tree->GetRootPath()), scene.root);
    }
    // Only the missing one went; the other children stay.
    EXPECT_NE(before, scene.File());
    MStringList paths;
    // Reads the list back through the program's own reader, which also shows that the foreign root
    // element is accepted.
    MFavoriteFolders::Read(paths);
    ASSERT_EQ(paths.GetCount(), 1);
    EXPECT_EQ(Str(paths[0]), scene.root + "/a");
    // The change must edit the document in place; writing a new one from the list of paths would
    // lose this element.
    EXPECT_NE(scene.File().find("<Kept"), std::string::npos);
}

TEST(Favourites, OpeningAFavouriteShowsTheWholeDiskAndSelectsIt)
{
    Scene scene;
    // The tree is rooted at the scene's folder and the favourite is two levels below it. Choosing
    // it must still widen the root to "/" and not just select the folder within the present root.
    scene.WriteFile({scene.root + "/a/inner"});
    scene.OpenFavourites();
    scene.Choose(0);
    EXPECT_EQ(Str(scene.tree->GetRootPath()), "/");
    EXPECT_EQ(Str(scene.tree->RootLabel.GetText()), "Root");
    EXPECT_EQ(scene.Selected(), scene.root + "/a/inner");
    // The favourite is deep in the tree, so the selected row can be seen only if the branch above
    // it has been opened.
    EXPECT_TRUE(scene.tree->IsItemOpen(scene.tree->GetSelectedItem()->Parent));
}
} // namespace MDirectoryTreeFavouritesTest
