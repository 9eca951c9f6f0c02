// The text parameter's editors: the file editor's favourites kept in the
// module's user data folder, files dropped on it, its "Custom path" switch,
// and the folder and plain editors showing the parameter's value.
#include "plugin/MParameterTextEditors.h"

#include "controls/MCheckBox.h"
#include "core/MControl.h"
#include "events/MEvent.h"
#include "files/MDirectoryTreeControl.h"
#include "files/MFileFilter.h"
#include "files/MFileListBox.h"
#include "layouts/MLayoutSide.h"
#include "containers/MPtr.h"
#include "menus/MMenuItem.h"
#include "menus/MMenu.h"
#include "parameters/MParameterText.h"
#include "runtime/MModule.h"
#include "text/MEdit.h"
#include "text/MStringList.h"
#include "xml/MXmlItem.h"

#include "support/gui/MControlTestRig.h"
#include "support/gui/MMenuTestChoice.h"
#include "support/gui/MTestText.h"

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace MParameterTextEditorsTest
{
namespace fs = std::filesystem;
using MTestText::Owned;
using MTestText::Str;

// Records the texts the parameter's change handler read, and when.
struct Recorder : MEventTarget
{
    // Reads the parameter itself when the event arrives, not the event's arguments, so each entry
    // is the value a listener would see at that moment. The parameter pointer has to be set before
    // the handler is bound, as Scene does.
    void OnChange(MOnNotifyParams&) { texts.push_back(Str(parameter->GetText())); }
    MParameterText* parameter = nullptr;
    std::vector<std::string> texts;
};

// One file editor in a live window, with its parameter, its files on disk and a recorder of its
// changes. The tests build a fresh Scene per case, so no file, menu text or recorded change
// carries over to the next one.
struct Scene
{
    // A file parameter under root (made with the files given, relative to
    // the data home) and its editor in the window.
    Scene(std::string const& rootFolder, std::vector<std::string> const& files, bool wavOnly = false)
    {
        // Names are joined to this path by plain concatenation, so the folders and files passed in
        // start with a slash: "/Lib/Kick/k1.wav" lands at home + "/Lib/Kick/k1.wav".
        home = rig.gui.dataHome.Root();
        for (std::string const& name : files)
        {
            // An output stream creates a file but not the folders above it, so these come first.
            fs::create_directories(fs::path(home + name).parent_path());
            std::ofstream(home + name) << "x";
        }
        root = home + rootFolder;
        // Made even when none of the files lies under it, as with the roots "/Lib/Sound" and
        // "/Samples" in the drop cases.
        fs::create_directories(root);
        wav.Add(MStringT<60>("Wave"), MStringT<60>("wav"));
        // The filter is filled in either case, but the parameter gets its address only with
        // wavOnly; otherwise it gets null and the text file is not ruled out by a filter.
        parameter.SetT(nullptr, MStringT<4>("Sample"), MStringT<4>("Sample"), MStringT<4>(""), MStringT<60>(),
                       MParameterText::TypeFilePath, wavOnly ? &wav : nullptr);
        parameter.SetBaseFolder(Owned(root));
        // The parameter makes its editor through the hooks installed here, so this comes before
        // CreateParameterEditorNoLabel. For TypeFilePath they make the selector class that the
        // cast expects.
        InstallParameterTextEditors();
        MPtr<MControl, false> slot;
        editor = dynamic_cast<ParameterEditCustomFileSelector*>(
            parameter.CreateParameterEditorNoLabel(*rig.Window, slot, nullptr));
        recorder.parameter = &parameter;
        // Bound before the window is initialized, so a change raised during the set-up would be
        // recorded too. Tests that expect an empty list after a drop or a menu choice thereby
        // check the set-up as well.
        editor->OnChange.Add(&recorder, &Recorder::OnChange);
        rig.Window->SetClientLayout(editor);
        rig.Initialize();
    }
    ~Scene()
    {
        // The parameter lets go of the editor while the editor still exists. The window goes last
        // in this body, which runs before the members are destroyed, so the parameter, filter and
        // recorder are still alive at that point.
        parameter.RemoveEditorReferences();
        rig.gui.system.modalStep = nullptr;
        rig.Window.reset();
    }
    std::string FavouritesFile() const
    {
        // Asks the editor's own module for the path, so that a test prepares and reads the file in
        // the folder this module uses.
        return Str(editor->Module->GetDataPath_File_User(MStringT<60>("FavoriteDirectories.xml")));
    }
    // Presses "Favourites", records the menu's texts and chooses the entry
    // whose text is choice (none: the menu is closed).
    void Favourites(std::string const& choice)
    {
        // The answer is prepared first, because the menu opens and is answered inside the
        // OnFileFavorites call below. The texts are appended to menuTexts, so a second call on the
        // same scene would add to the first menu's list.
        MChooseInMenus(rig.gui.system,
                       [this, choice](MMenu& menu) -> long long
                       {
                           menuId = Str(menu.ID);
                           // Stays at this value when no entry matches, which is how an empty
                           // choice closes the menu. The loop does not stop at a match, so among
                           // entries with equal texts the last one would be chosen.
                           long long chosen = -2;
                           for (int i = 0; i < menu.GetItemCount(); ++i)
                           {
                               MMenuItem* const item = menu.GetMenuItem(i);
                               // Entries have texts ("default" for an empty
                               // path); the separator has none.
                               bool const separator = item->Text.IsEmpty();
                               menuTexts.push_back(separator ? std::string("<hline>") : Str(item->Text));
                               // Separators are excluded before comparing: their text is empty, so
                               // the empty choice would otherwise match one and return its value
                               // instead of closing the menu. The comparison respects case, so
                               // "kick" does not choose "Kick".
                               if (!separator && Str(item->Text) == choice)
                                   chosen = item->Value;
                           }
                           return chosen;
                       });
        // The handler is called directly, with the button passed along as in a press; no mouse
        // event is simulated.
        MOnNotifyParams params(nullptr, editor->Favourites);
        editor->OnFileFavorites(params);
    }
    std::string Folder() const
    {
        // The selected folder relative to the tree's root, so the same folder reads differently
        // after the root changes: under "/" it is the full path without its first slash.
        return Str(editor->DirectoryTree->GetSubPath(editor->DirectoryTree->GetSelectedItem()));
    }
    std::string RootShown() const { return Str(editor->DirectoryTree->GetRootPath()); }

    // Declared first, so it is built before and destroyed after the members that are used with its
    // window.
    MControlTestRig rig{{500, 400}};
    std::string home;
    std::string root;
    // Declared before the parameter that may be given its address, and so destroyed after it.
    MFileFilter wav;
    MParameterText parameter;
    ParameterEditCustomFileSelector* editor = nullptr;
    Recorder recorder;
    std::string menuId;
    std::vector<std::string> menuTexts;
};

std::string ReadText(std::string const& path)
{
    // A file that is missing or cannot be opened yields an empty string, the same as an empty
    // file; no error is reported.
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// The favourites of a file, read independently: each "Dir" line as
// path|global, from the writer's one-element-per-line form.
std::vector<std::string> FavouriteLines(std::string const& path)
{
    // Works on lines, so two "Dir" elements on one line would count as one. A missing attribute
    // shows as "-": <Dir Path="b"/> gives "b|-", while <Dir Path="a" Global="0"/> gives "a|0". The
    // root element is not picked up, since "<FavoriteDirectories" does not contain "<Dir".
    std::vector<std::string> lines;
    std::istringstream in(ReadText(path));
    std::string line;
    auto attribute = [](std::string const& text, std::string const& name)
    {
        std::string const key = name + "=\"";
        size_t const at = text.find(key);
        if (at == std::string::npos)
            return std::string("-");
        // The value runs from behind the opening quote to the next one. In <Dir Path="a"/> the key
        // Path=" is found at 5 and is 6 long, the closing quote is at 12, so the length is 12 - 5
        // - 6 = 1.
        size_t const end = text.find('"', at + key.size());
        return text.substr(at + key.size(), end - at - key.size());
    };
    while (std::getline(in, line))
        if (line.find("<Dir") != std::string::npos)
            lines.push_back(attribute(line, "Path") + "|" + attribute(line, "Global"));
    return lines;
}

// One press of the button: the favourites file and the parameter's value and switch before it, the
// entry chosen, the menu expected, and the same three things afterwards. An empty choice closes
// the menu.
struct FavouriteCase
{
    char const* title;
    char const* file; // the favourites file before, null for none
    char const* value;
    bool customPath;
    char const* choice;
    std::vector<std::string> menu;
    std::vector<std::string> after; // path|global per "Dir"; empty: unchanged
    char const* valueAfter;
    bool customAfter;
};

TEST(ParameterTextEditors, FavouritesMenuRestoresCreatesAndDeletes)
{
    std::string const sep = "<hline>";
    // The last entry depends on the value: "Delete this favorite" when a favourite equals it
    // regardless of case, else "Create new favorite". "KICK" matches both "Kick" and "kick", and
    // the later one goes. In that case "b" had no Global attribute, yet is expected back as "b|0",
    // so the list is written anew with the attribute filled in.
    std::vector<FavouriteCase> const cases = {
        // A separator needs an entry above it.
        {"no file",
         nullptr,
         "Kick/k1.wav",
         false,
         "Create new favorite",
         {"Create new favorite"},
         {"Kick/k1.wav|0"},
         "Kick/k1.wav",
         false},
        {"create keeps the custom path",
         "<FavoriteDirectories><Dir Path=\"a\" Global=\"0\"/></FavoriteDirectories>",
         "/x/y.wav",
         true,
         "Create new favorite",
         {"a", sep, "Create new favorite"},
         {"a|0", "/x/y.wav|1"},
         "/x/y.wav",
         true},
        {"delete removes the later of two equal ones",
         "<FavoriteDirectories><Dir Path=\"Kick\" Global=\"0\" Other=\"1\"/><Dir Path=\"b\"/>"
         "<Dir Path=\"kick\" Global=\"1\"/></FavoriteDirectories>",
         "KICK",
         false,
         "Delete this favorite",
         {"Kick", "b", "kick", sep, "Delete this favorite"},
         {"Kick|0", "b|0"},
         "KICK",
         false},
        {"a global favourite ticks the custom path",
         "<FavoriteDirectories><Dir Path=\"/opt/lib\" Global=\"1\"/></FavoriteDirectories>",
         "Kick",
         false,
         "/opt/lib",
         {"/opt/lib", sep, "Create new favorite"},
         {},
         "/opt/lib",
         true},
        {"a path as the element's text",
         "<FavoriteDirectories><Dir>Snares/s1.wav</Dir></FavoriteDirectories>",
         "",
         true,
         "Snares/s1.wav",
         {"Snares/s1.wav", sep, "Create new favorite"},
         {},
         "Snares/s1.wav",
         false},
        {"an empty path is the default",
         "<Other><Dir Path=\"\" Global=\"0\"/></Other>",
         "Kick",
         true,
         "default",
         {"default", sep, "Create new favorite"},
         {},
         "",
         false},
        {"closed without a choice",
         "<FavoriteDirectories><Dir Path=\"a\"/></FavoriteDirectories>",
         "Kick",
         false,
         "",
         {"a", sep, "Create new favorite"},
         {},
         "Kick",
         false},
    };
    for (FavouriteCase const& c : cases)
    {
        SCOPED_TRACE(c.title);
        Scene scene("/Lib", {"/Lib/Kick/k1.wav", "/Lib/Snares/s1.wav"});
        std::string const file = scene.FavouritesFile();
        // Checks that the path begins with the test's data home and ends the test otherwise,
        // because the next lines create folders and overwrite the file there.
        ASSERT_EQ(file.rfind(scene.home, 0), 0u) << file;
        fs::create_directories(fs::path(file).parent_path());
        std::string before;
        if (c.file != nullptr)
        {
            before = std::string("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n") + c.file + "\n";
            // The temporary stream is closed at the end of this statement, so the whole text is on
            // disk before the editor reads it.
            std::ofstream(file) << before;
        }
        scene.parameter.SetText(Owned(c.value));
        scene.parameter.SetCustomPath(c.customPath);
        scene.Favourites(c.choice);
        EXPECT_EQ(scene.menuId, "FavoriteDirectoriesMenu");
        EXPECT_EQ(scene.menuTexts, c.menu);
        if (c.after.empty())
        {
            // Compares the whole text, so even a rewrite with the same favourites in another
            // layout would be noticed.
            EXPECT_EQ(ReadText(file), before) << "the file stays as it was";
        }
        else
        {
            EXPECT_EQ(FavouriteLines(file), c.after);
        }
        EXPECT_EQ(Str(scene.parameter.GetText()), c.valueAfter);
        EXPECT_EQ(scene.parameter.HasCustomPath(), c.customAfter);
        EXPECT_EQ(scene.editor->CustomPath->GetCheck(), c.customAfter ? 1 : 0);
        EXPECT_TRUE(scene.recorder.texts.empty()) << "the change is queued";
        scene.rig.Pump();
        // Restoring a favourite raises one change, since it alters the parameter. Closing the
        // menu, or creating or deleting a favourite, raises none: "/opt/lib" with an empty after
        // list expects 1, "Create new favorite" expects 0.
        EXPECT_EQ(scene.recorder.texts.size(), std::string(c.choice).empty() || !c.after.empty() ? 0u : 1u);
        if (std::string(c.choice) == "/opt/lib")
        {
            EXPECT_EQ(scene.RootShown(), "/");
        }
    }
}

// A file size limit below the new file's length, with the signal it sends
// ignored: the file's write fails with EFBIG, for the super-user too.
class FileSizeLimit
{
public:
    // The order matters: the old limit is saved first, and the signal is ignored before the limit
    // drops, since its default action ends the process. Both settings are process-wide, so other
    // writes are limited too while the object lives.
    explicit FileSizeLimit(rlim_t bytes)
    {
        getrlimit(RLIMIT_FSIZE, &before);
        previous = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit = before;
        // Lowers the soft limit and keeps the hard one, so the destructor can raise it again
        // without special rights.
        limit.rlim_cur = bytes;
        applied = setrlimit(RLIMIT_FSIZE, &limit) == 0;
    }
    ~FileSizeLimit()
    {
        // Undone in reverse: the limit is lifted before the signal gets its old handling back, so
        // no write meets the low limit with the signal active.
        setrlimit(RLIMIT_FSIZE, &before);
        std::signal(SIGXFSZ, previous);
    }
    // A copy's destructor would lift the limit while the first object is still meant to hold it.
    FileSizeLimit(FileSizeLimit const&) = delete;
    FileSizeLimit& operator=(FileSizeLimit const&) = delete;
    bool applied = false;

private:
    rlimit before{};
    void (*previous)(int) = SIG_DFL;
};

// The new list cannot be written: a folder without write permission (which
// does not stop the super-user, so that way runs only for others), or a
// write stopped short by the file size limit.
TEST(ParameterTextEditors, AFailedFavouritesWriteKeepsTheOldFile)
{
    for (bool const readOnlyFolder : {true, false})
    {
        SCOPED_TRACE(readOnlyFolder ? "a read-only folder" : "a file size limit");
        if (readOnlyFolder && geteuid() == 0)
            continue;
        Scene scene("/Lib", {"/Lib/k1.wav"});
        std::string const file = scene.FavouritesFile();
        std::string const folder = fs::path(file).parent_path().string();
        fs::create_directories(folder);
        std::string const before = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<FavoriteDirectories><Dir "
                                   "Path=\"a\"/></FavoriteDirectories>\n";
        std::ofstream(file) << before;
        scene.parameter.SetText(MStringT<60>("k1.wav"));
        if (readOnlyFolder)
        {
            // Without write permission on the folder no entry in it can be created, renamed or
            // removed, but the existing file keeps its own permissions. An overwrite in place
            // could therefore still succeed, and the comparison below would show it.
            chmod(folder.c_str(), 0555);
            scene.Favourites("Create new favorite");
            chmod(folder.c_str(), 0755);
        }
        else
        {
            // The XML declaration alone is longer than 16 bytes, so a new list cannot fit. The
            // limit ends with this block, also when the assertion leaves the test early, and so is
            // gone before the file is read back.
            FileSizeLimit const limit(16);
            ASSERT_TRUE(limit.applied);
            scene.Favourites("Create new favorite");
        }
        EXPECT_EQ(ReadText(file), before);
        EXPECT_EQ(Str(scene.parameter.GetText()), "k1.wav");
    }
}

// One drop on a fresh editor whose parameter starts out empty with the switch off; a refused drop
// must leave both that way.
struct DropCase
{
    char const* title;
    char const* root;
    std::vector<std::string> dropped; // relative to the data home
    bool wavOnly;
    bool accepted;
    char const* value; // "@" + text: the data home's path + text
    bool customPath;
};

TEST(ParameterTextEditors, DropsAreTakenRelativeToTheRootOrWhole)
{
    // Made for each case alike. With several files dropped, only the first counts: k1.wav becomes
    // the value and k2.wav has no effect.
    std::vector<std::string> const files = {"/Lib/Sounds/Kick/k1.wav", "/Users/x/k2.wav", "/Lib/Sounds/k1.wav",
                                            "/samples/k3.wav", "/Lib/Sounds/notes.txt"};
    std::vector<DropCase> const cases = {
        {"under the root", "/Lib/Sounds", {"/Lib/Sounds/Kick/k1.wav"}, false, true, "Kick/k1.wav", false},
        {"elsewhere", "/Lib/Sounds", {"/Users/x/k2.wav"}, false, true, "@/Users/x/k2.wav", true},
        // Beside the root, though its folder begins with the root's name:
        // the whole path, so that the drop is not lost.
        {"a root that is a prefix", "/Lib/Sound", {"/Lib/Sounds/k1.wav"}, false, true, "@/Lib/Sounds/k1.wav", true},
        {"a root with a slash at the end",
         "/Lib/Sounds/",
         {"/Lib/Sounds/Kick/k1.wav"},
         false,
         true,
         "Kick/k1.wav",
         false},
        {"a root differing in case", "/Samples", {"/samples/k3.wav"}, false, true, "@/samples/k3.wav", true},
        {"a missing file", "/Lib/Sounds", {"/Lib/Sounds/none.wav"}, false, false, "", false},
        {"a text file with a wave filter", "/Lib/Sounds", {"/Lib/Sounds/notes.txt"}, true, false, "", false},
        {"several files",
         "/Lib/Sounds",
         {"/Lib/Sounds/Kick/k1.wav", "/Users/x/k2.wav"},
         false,
         true,
         "Kick/k1.wav",
         false},
        {"nothing", "/Lib/Sounds", {}, false, false, "", false},
    };
    for (DropCase const& c : cases)
    {
        SCOPED_TRACE(c.title);
        Scene scene(c.root, files, c.wavOnly);
        MStringList dropped;
        for (std::string const& name : c.dropped)
            dropped.Add(Owned(scene.home + name));
        EXPECT_EQ(scene.editor->AcceptFiles(dropped), c.accepted);
        std::string value = c.value;
        // The data home is known only once the scene exists, so the table marks it:
        // "@/Users/x/k2.wav" becomes the home path followed by "/Users/x/k2.wav".
        if (!value.empty() && value[0] == '@')
            value = scene.home + value.substr(1);
        EXPECT_EQ(Str(scene.parameter.GetText()), value);
        EXPECT_EQ(scene.parameter.HasCustomPath(), c.customPath);
        if (c.accepted)
        {
            EXPECT_TRUE(scene.recorder.texts.empty()) << "the change is queued, not run";
            scene.rig.Pump();
            ASSERT_EQ(scene.recorder.texts.size(), 1u);
            // The selection under "/" names the same file relative to it.
            // A value above the root folder cannot be shown by the
            // selector, which then reads back its root.
            if (value.rfind("../", 0) != 0)
            {
                // With the custom path on, the value starts with a slash but the text read back
                // does not: "/h/Users/x/k2.wav" is recorded as "h/Users/x/k2.wav". Under the root
                // folder both are "Kick/k1.wav".
                EXPECT_EQ(scene.recorder.texts[0], c.customPath ? value.substr(1) : value)
                    << "the selection reads back the value";
            }
            // The root is expected exactly as it was given, so in the case with a slash at the end
            // that slash is still there.
            EXPECT_EQ(scene.RootShown(), c.customPath ? "/" : scene.root);
        }
        else
        {
            // A refused drop queues nothing, so pumping finds no work.
            EXPECT_EQ(scene.rig.Pump(), 0);
        }
    }
}

TEST(ParameterTextEditors, TheFileEditorIsBuiltAsDescribed)
{
    Scene scene("/Lib", {"/Lib/Kick/k1.wav"});
    ParameterEditCustomFileSelector& editor = *scene.editor;
    EXPECT_EQ(editor.Options, 0x38);
    EXPECT_EQ(editor.MinimalClientSize.x, 400);
    EXPECT_EQ(editor.DirectoryTree->MinVisibleRows, 8);
    EXPECT_EQ(editor.FileList->MinVisibleRows, 8);
    // Walks up from the editor and checks each control before testing whether it is the top-level
    // one, so the window itself is included.
    for (MControl* c = &editor; c != nullptr; c = c->Parent)
    {
        EXPECT_TRUE(c->Has(MControl::WindowFlag::AcceptsFiles)) << Str(c->ID);
        if (c->IsTopLevel())
            break;
    }
    EXPECT_EQ(Str(editor.CustomPath->ID), "CustomPath");
    EXPECT_EQ(Str(editor.Favourites->ID), "Favourites");
    EXPECT_EQ(Str(editor.Favourites->Help).rfind("<name>Favourites</name> button lets you manage", 0), 0u);
    // Ends the test if there are no layouts, because Layouts[0] is read below.
    ASSERT_GT(editor.Layouts.GetCount(), 0);
    EXPECT_EQ(editor.CustomPath->Parent, &editor);
    EXPECT_NE(dynamic_cast<MLayoutBottom*>(editor.Layouts[0]), nullptr) << "the bottom row comes first";
    EXPECT_EQ(editor.DetectResizability(), 3);
    EXPECT_TRUE(editor.HasHelpInfo());
}

TEST(ParameterTextEditors, CustomPathRunsTheHandlerInsideTheToggle)
{
    Scene scene("/Lib", {"/Lib/Kick/k1.wav"});
    std::string const full = scene.home + "/Lib/Kick";
    // A full path is stored while the switch is off, and Initialize then brings the editor in line
    // with that state, so the toggle below starts from the root folder.
    scene.parameter.SetText(Owned(full));
    scene.parameter.SetCustomPath(false);
    scene.editor->Initialize();
    // The box writes the flag itself before its change event runs.
    *scene.parameter.GetCustomPathStorage() = 1;
    MOnNotifyParams params(nullptr, scene.editor->CustomPath);
    scene.editor->OnCustomPathChange(params);
    // Nothing has been pumped yet: unlike a drop or a restored favourite, this change reaches the
    // listener inside the handler's own call.
    ASSERT_EQ(scene.recorder.texts.size(), 1u) << "run at once";
    // Relative to "/", which names the same folder (where the list has
    // its first file current).
    EXPECT_EQ(scene.recorder.texts[0].rfind(full.substr(1), 0), 0u) << "read back under the new root";
    EXPECT_EQ(scene.RootShown(), "/");
    EXPECT_EQ(scene.Folder(), full.substr(1));
    // And back: relative to the root folder again.
    *scene.parameter.GetCustomPathStorage() = 0;
    scene.editor->OnCustomPathChange(params);
    ASSERT_EQ(scene.recorder.texts.size(), 2u);
    EXPECT_EQ(scene.RootShown(), scene.root);
    // The two changes above were delivered directly; nothing may be queued as well, or listeners
    // would hear of a toggle twice.
    EXPECT_EQ(scene.rig.Pump(), 0);
}

TEST(ParameterTextEditors, FolderAndPlainEditorsShowTheValue)
{
    MControlTestRig rig{{300, 200}};
    MParameterText folder;
    folder.SetT(nullptr, MStringT<4>("Folder"), MStringT<4>("Folder"), MStringT<4>(""), MStringT<60>("/opt/lib"),
                MParameterText::TypeFolderPath, nullptr);
    auto* const field = new ParameterEditCustomDirectoryEdit(*rig.Window, MStringT<60>("Folder"), folder);
    EXPECT_EQ(Str(field->Field->GetText()), "/opt/lib");
    EXPECT_EQ(Str(field->Root), "/");
    folder.SetText(MStringT<60>("/"));
    // Makes the control read the parameter again after SetText. The value "/" is then shown as an
    // empty field, whereas "/opt/lib" is shown in full.
    field->InitializeControl();
    EXPECT_EQ(Str(field->Field->GetText()), "");
    {
        // Restoring the state tells of it at once.
        Recorder restored;
        restored.parameter = &folder;
        field->OnStateRestored.Add(&restored, &Recorder::OnChange);
        // The state is an empty element with nothing to restore; the event is still expected once.
        MXmlItem state(MStringT<60>("state"));
        field->LoadState(state);
        EXPECT_EQ(restored.texts.size(), 1u);
    }

    for (bool multiLine : {false, true})
    {
        MParameterText text;
        text.SetT(nullptr, MStringT<4>("Name"), MStringT<4>("Name"), MStringT<4>(""), MStringT<60>("first"),
                  MParameterText::TypeFreeText, nullptr);
        // Set before the editor is made; the resizability, height ratio and line count checked
        // below depend on this flag.
        if (multiLine)
            text.kindFlags |= MParameterText::KindMultiLine;
        auto* const edit = new ParameterEditCustomEdit(*rig.Window, MStringT<60>("Name"), text);
        EXPECT_EQ(Str(edit->GetText()), "first");
        EXPECT_EQ(edit->DetectResizability(), multiLine ? 3 : 1);
        EXPECT_TRUE(edit->HasHelpInfo());
        if (multiLine)
        {
            EXPECT_EQ(edit->LayoutRatio.y, 100);
            EXPECT_EQ(edit->MinimalLineCount, 5);
        }
        text.SetText(MStringT<60>("second"));
        edit->InitializeControl();
        EXPECT_EQ(Str(edit->GetText()), "second");
        // Deleted in each round, before the parameter it was made for goes out of scope at the end
        // of the loop body.
        delete edit;
    }
    // The folder parameter is declared after the rig and would be destroyed before it, so the
    // window is dropped here while that parameter still exists.
    rig.Window.reset();
}

TEST(ParameterTextEditors, TheHooksMakeTheKindsEditor)
{
    InstallParameterTextEditors();
    MControlTestRig rig{{300, 200}};
    // Pairs a parameter type with a test for the editor class it must get. The lambdas capture
    // nothing, so they convert to plain function pointers.
    struct Kind
    {
        int type;
        bool (*is)(MControl*);
    } const kinds[] = {
        {MParameterText::TypeFilePath,
         [](MControl* c)
         {
             return dynamic_cast<ParameterEditCustomFileSelector*>(c) != nullptr;
         }},
        {MParameterText::TypeFolderPath,
         [](MControl* c)
         {
             return dynamic_cast<ParameterEditCustomDirectoryEdit*>(c) != nullptr;
         }},
        {MParameterText::TypeFreeText,
         [](MControl* c)
         {
             return dynamic_cast<ParameterEditCustomEdit*>(c) != nullptr;
         }},
    };
    for (Kind const& kind : kinds)
    {
        SCOPED_TRACE(kind.type);
        MParameterText parameter;
        parameter.SetT(nullptr, MStringT<4>("P"), MStringT<4>("P"), MStringT<4>(""), MStringT<60>(), kind.type,
                       nullptr);
        parameter.SetBaseFolder(Owned(rig.gui.dataHome.Root()));
        MPtr<MControl, false> slot;
        MControl* const editor = parameter.CreateParameterEditorNoLabel(*rig.Window, slot, nullptr);
        EXPECT_TRUE(kind.is(editor));
        if (kind.type == MParameterText::TypeFreeText)
        {
            // The way back from control to parameter: the text is set in the editor, and the
            // parameter's change handler is called directly with that editor in its arguments.
            static_cast<MEdit*>(editor)->SetText(MStringT<60>("typed"));
            MOnNotifyParams params(nullptr, editor);
            parameter.OnChangeNormal(params);
            EXPECT_EQ(Str(parameter.GetText()), "typed");
        }
        // The parameter drops its references before the editor is deleted, so it is not left
        // pointing at a destroyed control. One window serves all the kinds, hence the deletion in
        // each round.
        parameter.RemoveEditorReferences();
        delete editor;
    }
    rig.Window.reset();
}
} // namespace MParameterTextEditorsTest
