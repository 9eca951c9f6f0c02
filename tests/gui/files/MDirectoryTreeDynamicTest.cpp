// Folder tree nodes over temporary folders: the sibling order (priority,
// files before folders, natural names), the folder settings file in all its
// broken forms, emptiness without reading, rereading after closing through
// the tree control, and the system root's user folders.
#include "files/MDirectoryTreeDynamic.h"

#include "files/MFile.h"
#include "lists/MTreeControlT.h"
#include "runtime/MException.h"
#include "support/gui/MControlTestRig.h"
#include "support/gui/MTestDataHome.h"
#include "support/gui/MTestText.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace MDirectoryTreeDynamicTest
{
namespace fs = std::filesystem;
using Node = MDirectoryTreeDynamic;

// The observer is a plain function without a context argument, so the reports have to be collected
// in a global. Folder clears it for each test; a test that expects it empty shows that its odd
// input was handled without a report.
std::vector<std::string> g_reports;
void Observe(MStringT<60> const& text)
{
    g_reports.push_back(MTestText::Str(text));
}

// A temporary folder (and data home) for one test.
struct Folder
{
    // The folder is made before any node reads it. The observer that was installed earlier is kept
    // in previous, and the destructor puts it back so that later tests are not affected.
    Folder() : root(home.Root() + "/tree")
    {
        fs::create_directories(root);
        previous = MSetFatalExceptionObserver(&Observe);
        g_reports.clear();
    }
    ~Folder() { MSetFatalExceptionObserver(previous); }
    // Makes a folder, with missing parents, and writes its settings file if settings is not empty.
    // The stream is a temporary that closes at the end of its statement, so the file is complete
    // when the path is returned.
    std::string Make(std::string const& name, std::string const& settings = std::string())
    {
        std::string const path = root + "/" + name;
        fs::create_directories(path);
        if (!settings.empty())
            std::ofstream(path + "/.dirsettings") << settings;
        return path;
    }
    // The names keep the order of GetChildren, so comparing the list also checks the sorting. The
    // call reads the folder if that has not happened yet.
    static std::vector<std::string> Names(Node& node)
    {
        std::vector<std::string> names;
        for (Node* child : node.GetChildren())
            names.push_back(MTestText::Str(child->Name));
        return names;
    }
    // Looks at direct children only and answers null for an unknown name.
    Node* Child(Node& node, std::string const& name)
    {
        for (Node* child : node.GetChildren())
            if (MTestText::Str(child->Name) == name)
                return child;
        return nullptr;
    }

    // Declared before root, whose initial value is taken from it.
    MTestDataHome home;
    std::string root;
    MFatalExceptionObserver previous = nullptr;
};

TEST(DirectoryTreeDynamic, SiblingsSortByPriorityThenFilesThenNaturalNames)
{
    Folder folder;
    // Lower numbers come first and a folder without settings counts as 0, so b with -5 leads and a
    // with 3 ends the list, against the alphabet.
    folder.Make("a", "<d priority=\"3\"/>");
    folder.Make("b", "<d priority=\"-5\"/>");
    folder.Make("c");
    folder.Make("Take 10");
    folder.Make("Take 9");
    folder.Make(".hidden");
    std::ofstream(folder.root + "/zfile.txt") << "x";
    std::ofstream(folder.root + "/.hiddenfile") << "x";

    // The second argument includes files and the third turns on icons, which is also what makes
    // the priorities be read. In the expected list Take 9 stands before Take 10 because digits
    // compare as numbers, c stands before Take although capitals come first in byte order, and
    // .hidden is left out.
    Node folders(MStringT<60>(folder.root.c_str()), 0, 1, 0);
    EXPECT_EQ(Folder::Names(folders), (std::vector<std::string>{"b", "c", "Take 9", "Take 10", "a"}));
    // Files come before folders of their priority and are not filtered.
    Node files(MStringT<60>(folder.root.c_str()), 1, 1, 0);
    EXPECT_EQ(Folder::Names(files),
              (std::vector<std::string>{"b", ".hiddenfile", "zfile.txt", "c", "Take 9", "Take 10", "a"}));
    // The links follow the sorted order, one level down.
    auto& children = files.GetChildren();
    // Previous and Next must be set after sorting, not in the order in which the directory was
    // read, and they are null at the two ends.
    for (int i = 0; i < children.GetCount(); ++i)
    {
        EXPECT_EQ(children[i]->Parent, &files);
        EXPECT_EQ(children[i]->Level, 1);
        EXPECT_EQ(children[i]->Previous, i > 0 ? children[i - 1] : nullptr);
        EXPECT_EQ(children[i]->Next, i + 1 < children.GetCount() ? children[i + 1] : nullptr);
    }
    // The sub path is relative to the root node, while GetPath puts the root's path in front.
    EXPECT_EQ(MTestText::Str(folder.Child(files, "Take 9")->GetSubPath()), "Take 9");
    EXPECT_EQ(MTestText::Str(folder.Child(files, "Take 9")->GetPath()), folder.root + "/Take 9");
    EXPECT_TRUE(g_reports.empty());
}

TEST(DirectoryTreeDynamic, SettingsChooseTheFontAndBrokenFilesChangeNothing)
{
    // The content of one settings file with the font and priority that the node must get from it.
    struct Row
    {
        std::string settings;
        int font, priority;
    };
    // Font names ignore case: BOLD gives 1 and Large3 gives 6. An unknown or empty name gives 0,
    // whereas a missing attribute leaves -1, as a file that cannot be parsed does. The fifth row
    // shows that a font on a nested element is not taken for the folder's own.
    std::vector<Row> const rows = {
        {"<d font=\"BOLD\"/>", 1, 0},
        {"<d font=\"Large3\" priority=\"-2\"/>", 6, -2},
        {"<d font=\"heavy\"/>", 0, 0},
        {"<d font=\"\"/>", 0, 0},
        {"<d other=\"1\"><x font=\"bold\"/></d>", -1, 0},
        {"<d font=\"bold\"", -1, 0},
        {"not a document at all", -1, 0},
    };
    Folder folder;
    // The folder name carries the row's index, so f1 belongs to rows[1]; the loop further down
    // finds the nodes in the same way.
    for (std::size_t i = 0; i < rows.size(); ++i)
        folder.Make("f" + std::to_string(i), rows[i].settings);
    std::string const fifo = folder.Make("fifo");
    // Opening a pipe for reading normally blocks until someone writes to it. Nobody does here, so
    // a plain open would hang the test instead of failing it.
    ASSERT_EQ(mkfifo((fifo + "/.dirsettings").c_str(), 0600), 0);
    std::string const large = folder.Make("large");
    // The content is well formed and asks for bold, so its length of more than 70000 characters is
    // the sole reason for the font to stay at -1.
    std::ofstream(large + "/.dirsettings") << "<d font=\"bold\" x=\"" << std::string(70000, 'x') << "\"/>";

    Node withIcons(MStringT<60>(folder.root.c_str()), 0, 1, 0);
    for (std::size_t i = 0; i < rows.size(); ++i)
    {
        SCOPED_TRACE(rows[i].settings);
        Node* const node = folder.Child(withIcons, "f" + std::to_string(i));
        ASSERT_NE(node, nullptr);
        EXPECT_EQ(node->Font, rows[i].font);
        EXPECT_EQ(node->Priority, rows[i].priority);
    }
    EXPECT_EQ(folder.Child(withIcons, "fifo")->Font, -1);
    EXPECT_EQ(folder.Child(withIcons, "large")->Font, -1);
    EXPECT_TRUE(g_reports.empty());

    // The font reaches the row's content.
    MContent const bold = folder.Child(withIcons, "f0")->GetContent(MContent(), 0);
    EXPECT_EQ(MTestText::Str(bold.GetText()), "f0");
    EXPECT_EQ(bold.GetData()->Font, MStdFont::Bold);
    EXPECT_EQ(bold.GetTextFlags(), 24);

    // Without icons no settings are read.
    Node plain(MStringT<60>(folder.root.c_str()), 0, 0, 0);
    EXPECT_EQ(folder.Child(plain, "f0")->Font, -1);
    EXPECT_EQ(folder.Child(plain, "f1")->Priority, 0);
    EXPECT_EQ(folder.Child(plain, "f0")->Icon, nullptr);
    EXPECT_EQ(folder.Child(plain, "f0")->GetContent(MContent(), 0).GetData()->Font, MStdFont::ControlFont);
}

TEST(DirectoryTreeDynamic, EmptinessIsProbedWithoutReadingTheChildren)
{
    Folder folder;
    // Three cases: a folder holding just a hidden folder, one holding just a file, and one with a
    // visible folder beside a hidden one. Only the last counts as not empty.
    folder.Make("hidden/.a");
    folder.Make("empty");
    folder.Make("one/visible");
    folder.Make("one/.other");
    std::ofstream(folder.root + "/empty/file.txt") << "x";
    std::ofstream(folder.root + "/plain.txt") << "x";

    Node root(MStringT<60>(folder.root.c_str()), 1, 0, 0);
    EXPECT_TRUE(folder.Child(root, "hidden")->IsEmpty());
    EXPECT_TRUE(folder.Child(root, "empty")->IsEmpty());
    Node* const one = folder.Child(root, "one");
    EXPECT_FALSE(one->IsEmpty());
    // Asking for emptiness must not load the children, so a tree can ask it about closed rows
    // without reading them.
    EXPECT_FALSE(one->Loaded);
    // A file is a node as well; it is empty and its list of children can be asked for.
    Node* const file = folder.Child(root, "plain.txt");
    EXPECT_TRUE(file->IsEmpty());
    EXPECT_EQ(file->GetChildren().GetCount(), 0);
    // The answer is kept: a folder made later is seen only once reloaded.
    folder.Make("hidden/now");
    // The first call stored its answer, so the new folder goes unnoticed until GetChildren reads
    // the directory, after which IsEmpty answers anew.
    EXPECT_TRUE(folder.Child(root, "hidden")->IsEmpty());
    EXPECT_EQ(folder.Child(root, "hidden")->GetChildren().GetCount(), 1);
    EXPECT_FALSE(folder.Child(root, "hidden")->IsEmpty());
}

TEST(DirectoryTreeDynamic, ClosingThroughTheTreeForgetsTheChildrenAndReopeningRereads)
{
    Folder folder;
    folder.Make("top/first");
    MControlTestRig rig(MVector2DT<int>(200, 200));
    auto* const tree = new MTreeControlT<Node>(*rig.Window, MStringT<60>("Tree"));
    tree->SetRoot(new Node(MStringT<60>(folder.root.c_str()), 0, 0, 0));
    rig.Initialize();
    Node* const top = folder.Child(*tree->GetRoot(), "top");
    ASSERT_NE(top, nullptr);
    // Opening the row loads its children; the next lines depend on that, hence the assertion.
    tree->ToggleOpenItem(top);
    ASSERT_TRUE(top->Loaded);
    // The selected node is one that closing the branch will drop. The selection must move up to
    // top, or it would point to a node that no longer exists.
    tree->SetSelectedItem(top->GetChildren()[0], 0);
    // Made while the branch is open, so it can appear only if reopening reads the folder again.
    folder.Make("top/second");
    tree->ToggleOpenItem(top);
    EXPECT_FALSE(top->Loaded);
    EXPECT_EQ(top->Children.GetCount(), 0);
    EXPECT_EQ(tree->GetSelectedItem(), top);
    tree->ToggleOpenItem(top);
    EXPECT_EQ(Folder::Names(*top), (std::vector<std::string>{"first", "second"}));
    // Collapsing the whole tree forgets every opened branch.
    tree->_ExpandTree(nullptr, 0);
    EXPECT_FALSE(top->Loaded);
    // Takes the window and its tree down while the temporary folder still exists.
    rig.Window.reset();
}

TEST(DirectoryTreeDynamic, TheSystemRootEndsWithTheFourUserFolders)
{
    Folder folder;
    Node root(MStringT<60>("/"), 0, 0, 0);
    auto& children = root.GetChildren();
    // The loops below count back from the end by four, so a shorter list has to stop the test
    // here.
    ASSERT_GE(children.GetCount(), 4);
    std::vector<std::string> expected;
    for (auto which : {MFile::SystemPath::Home, MFile::SystemPath::DesktopAlias, MFile::SystemPath::Documents,
                       MFile::SystemPath::Downloads})
        expected.push_back(MTestText::Str(MFile::SystemPath::Get(which)));
    // The four share priority 1 and are therefore sorted by name among themselves. The order of
    // the enumerators means nothing, so the expected paths are sorted too.
    std::sort(expected.begin(), expected.end());
    std::vector<std::string> last;
    for (int i = children.GetCount() - 4; i < children.GetCount(); ++i)
    {
        // For these four, Name is a full path and not just one part of it, so the row needs a
        // separate Caption made of the last part.
        last.push_back(MTestText::Str(children[i]->Name));
        EXPECT_EQ(children[i]->Priority, 1);
        EXPECT_EQ(MTestText::Str(children[i]->Caption),
                  MTestText::Str(MPathFormat<0>::ExtractFileName(children[i]->Name)));
    }
    EXPECT_EQ(last, expected);
    // The other children keep priority 0, which is what places them before the user folders
    // whatever their names are.
    for (int i = 0; i < children.GetCount() - 4; ++i)
        EXPECT_EQ(children[i]->Priority, 0);
}
} // namespace MDirectoryTreeDynamicTest
