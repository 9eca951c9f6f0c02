// The preset window on a real X server (the display of DISPLAY), driven
// with the real pointer and keyboard (XTest): the server shows what the
// software drawer painted, typing into "Search" filters the rows, a
// double click loads a preset once, a click on a folder lists its presets,
// and drags of a preset reorder the plain list or move the preset into a
// folder, the stored file read back by the independent MBX reader.
// Without a display or the fonts every test is skipped with the reason.
#include "presets/MPresetWindow.h"

#include "bitmap/MBitmap.h"
#include "color/MColor.h"
#include "core/MControl.h"
#include "core/MPresetBase.h"
#include "core/MModalRun.h"
#include "core/MWindows.h"
#include "dialogs/MDialogs.h"
#include "files/MFileDialog.h"
#include "drawer/MStyleEnums.h"
#include "events/MEvent.h"
#include "lists/MListBox.h"
#include "presets/MPresetManager.h"
#include "presets/ShownWindow.h"
#include "presets/StoredPresets.h"
#include "support/gui/MNamelessPresetGui.h"
#include "support/gui/MDialogScript.h"
#include "support/gui/MControlTestRig.h"
#include "support/gui/MTestText.h"
#include "support/gui/MX11Test.h"
#include "support/gui/MX11TestDisplay.h"
#include "text/MEdit.h"
#include "windowsystem/MWindowSystemX11.h"
#include "xml/MXmlItem.h"

#include <optional>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace X11PresetWindowTest
{
using MTestText::Str;
using Strings = std::vector<std::string>;
using V = MVector2DT<int>;
using Window = MPresetManager::MPresetWindow;
using Node = MPresetManager::MPresetTree;

// The default owner (rows show "name"), counting the loads.
class Owner : public MPresetBase
{
public:
    bool LoadPreset(MXmlItem& preset, MControl*) override
    {
        loaded.push_back(Str(preset.GetAttribute(MStringT<60>("name"), MStringT<60>("-"))));
        return true;
    }
    Strings loaded;
};

// Three folders, and presets at the root; named, so the window has its
// search and information fields.
char const* const ThreeFolders =
    "<Directory Name=\"Bass\"><preset name=\"deep bass lead\"/><preset name=\"sub\"/></Directory>"
    "<Directory Name=\"Keys\"><preset name=\"e piano\"/><preset name=\"organ\"/></Directory>"
    "<Directory Name=\"Pads\"><preset name=\"warm pad\" info=\"slow\"/></Directory>"
    "<preset name=\"bass lead one\"/><preset name=\"Bass pad\"/><preset name=\"lead two\" info=\"bass\"/>"
    "<preset name=\"keys\"/>";

class Fixture : public MX11Test
{
protected:
    using Strings = X11PresetWindowTest::Strings;
    using V = X11PresetWindowTest::V;
    using Node = X11PresetWindowTest::Node;
    static std::string Str(MStringT<60> const& text) { return MTestText::Str(text); }

    void SetUpOnDisplay() override
    {
        if (!std::filesystem::exists(MControlTestRig::DejaVuSansPath()))
            GTEST_SKIP() << "fonts-dejavu-core is not installed";
        presetGui.emplace();
        fonts = std::make_unique<MControlTestRig::FontSystem>();
        display = std::make_unique<MX11TestDisplay>();
        display->WarpPointer(0, 0);
        gui = std::make_unique<MX11TestGui>();
        ASSERT_TRUE(MControlTestRig::LoadFonts(gui->style));
        // Folder rows of a real style's height (the test style has none).
        gui->style.Metrics[MStyleMetrics::DefaultTreeItemHeight] = 16;
        hooked = true;
    }
    void TearDown() override
    {
        if (!hooked)
            return;
        display->FakeButton(1, false);
        display->WarpPointer(0, 0);
        manager.reset();
        window = nullptr;
        gui.reset();
        display.reset();
        fonts.reset();
        presetGui.reset();
    }

    std::string Path() const { return gui->dataHome.Data("xpw.presets"); }
    std::string Bytes() const
    {
        std::ifstream in(Path(), std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    Strings Stored(std::vector<int> const& path = {}) const { return StoredPresets::Read(Path(), path); }

    // The window over the database, shown and painted on the server; made
    // for over (the GUI's root unless given).
    Window& Open(std::string const& presets, MControl* over = nullptr)
    {
        std::filesystem::create_directories(std::filesystem::path(Path()).parent_path());
        std::ofstream(Path(), std::ios::binary) << "<xpwpresets>" + presets + "</xpwpresets>";
        manager = std::make_unique<MPresetManager>();
        manager->Initialize(owner, MStringT<60>("xpw"), nullptr, MStringT<60>());
        window = new Window(*manager, over != nullptr ? *over : gui->root);
        manager->SetPresetWindow(window);
        window->Show();
        gui->Settle();
        EXPECT_TRUE(gui->WaitFor(
            [&]
            {
                MX11WindowDescriptor* const d = MWindowSystemX11::GetDescriptor(*window);
                return d != nullptr && display->IsMapped(d->View);
            }));
        gui->Tick();
        gui->Settle();
        return *window;
    }

    Strings Rows() const
    {
        Strings out;
        for (int i = 0; i < window->PresetList->Items->GetCount(); ++i)
            out.push_back(Str((*window->PresetList->Items)[i]->Content.GetText()));
        return out;
    }

    // Points on the server's root window: a control's point in its own
    // coordinates, the middle of a row of the list, of a folder's row.
    V OnRoot(MControl& control, V local) const
    {
        V const origin = display->OnRoot(*window);
        return V(origin.x + control.WindowPosition.x + local.x, origin.y + control.WindowPosition.y + local.y);
    }
    V ListRow(int row) const
    {
        MRectT<int> const r = window->PresetList->GetItemRect(row);
        EXPECT_LE(r.x1, r.x2) << "row " << row << " is not shown";
        return OnRoot(*window->PresetList, V((r.x1 + r.x2) / 2, (r.y1 + r.y2) / 2));
    }
    V FolderRow(Node* node) const
    {
        MRectT<int> r(0, 0, -1, -1);
        EXPECT_GE(window->Tree->GetItemRect(node, r), 0) << "the folder's row is not shown";
        MRectT<int> const client = window->Tree->ClientRect;
        return OnRoot(*window->Tree, V((client.x1 + client.x2) / 2, (r.y1 + r.y2) / 2));
    }
    Node* Folder(char const* name) const
    {
        for (int i = 0; i < window->RootFolder->Children.GetCount(); ++i)
            if (Str(window->RootFolder->Children[i]->Name) == name)
                return window->RootFolder->Children[i];
        ADD_FAILURE() << "no folder " << name;
        return window->RootFolder;
    }

    void Pointer(V at)
    {
        display->WarpPointer(at.x, at.y);
        gui->Settle();
    }
    void Click(V at)
    {
        Pointer(at);
        display->FakeButton(1, true);
        display->FakeButton(1, false);
    }
    // Pumps the window system and the queued framework events until done.
    bool WaitFor(std::function<bool()> const& done)
    {
        return gui->WaitFor(
            [&]
            {
                MEventProcessor::Global.ExecuteEvents();
                return done();
            });
    }
    bool Dragging() const { return MWindows::Instance->DragSource == window->PresetList; }

    std::unique_ptr<MControlTestRig::FontSystem> fonts;
    std::unique_ptr<MX11TestDisplay> display;
    std::unique_ptr<MX11TestGui> gui;
    Owner owner;
    std::unique_ptr<MPresetManager> manager;
    Window* window = nullptr;
    bool hooked = false;
    std::optional<MNamelessPresetGui> presetGui;
};
} // namespace X11PresetWindowTest

using X11PresetWindow = X11PresetWindowTest::Fixture;

// The window's view on the server holds exactly the software drawer's back
// buffer: the folders, the rows, the fields and the buttons painted.
TEST_F(X11PresetWindow, TheServerShowsWhatTheSoftwareDrawerPainted)
{
    Open(X11PresetWindowTest::ThreeFolders);
    ASSERT_EQ(window->RootFolder->Children.GetCount(), 3);
    ASSERT_EQ(Rows(), (Strings{"bass lead one", "Bass pad", "lead two", "keys"}));
    MX11WindowDescriptor* const d = MWindowSystemX11::GetDescriptor(*window);
    ASSERT_NE(d, nullptr);
    MBitmap const& back = d->BackBuffer;
    ASSERT_GT(back.Width, 200);
    ASSERT_GT(back.Height, 300);
    std::vector<std::uint32_t> const shown = display->ReadPixels(d->View, back.Width, back.Height);
    ASSERT_EQ(shown.size(), std::size_t(back.Width) * std::size_t(back.Height));
    int wrong = 0;
    std::set<std::uint32_t> colours;
    for (int y = 0; y < back.Height; ++y)
        for (int x = 0; x < back.Width; ++x)
        {
            MColor const c = back.PixelAt(x, y);
            std::uint32_t const expected = std::uint32_t(c.R) << 16 | std::uint32_t(c.G) << 8 | c.B;
            std::uint32_t const got = shown[std::size_t(y) * std::size_t(back.Width) + std::size_t(x)];
            colours.insert(expected);
            if (got != expected && ++wrong <= 5)
                ADD_FAILURE() << "pixel " << x << "," << y << ": server " << std::hex << got << ", drawn " << expected;
        }
    EXPECT_EQ(wrong, 0);
    // Antialiased text gives many shades: the labels and rows were drawn.
    EXPECT_GT(colours.size(), 20u);
}

// "bass lead" typed into "Search" keeps the presets with both words in
// name or information, in all folders below the selected root.
TEST_F(X11PresetWindow, TypingIntoSearchFiltersTheRows)
{
    Open(X11PresetWindowTest::ThreeFolders);
    ASSERT_NE(window->SearchField, nullptr);
    MX11WindowDescriptor* const d = MWindowSystemX11::GetDescriptor(*window);
    ASSERT_NE(d, nullptr);
    // Without a window manager nobody gives the window the keyboard focus:
    // the test does, as a window manager would.
    display->SetInputFocus(d->Frame);
    MEdit& search = *window->SearchField;
    Click(OnRoot(search, V(search.Size.x / 2, search.Size.y / 2)));
    ASSERT_TRUE(WaitFor([&] { return window->FocusControl == &search; })) << "the click did not focus the field";
    for (char const c : std::string("bass lead"))
    {
        display->FakeKey(std::uint32_t(c), true);
        display->FakeKey(std::uint32_t(c), false);
    }
    ASSERT_TRUE(WaitFor([&] { return Str(search.GetText()) == "bass lead"; })) << Str(search.GetText());
    EXPECT_EQ(Rows(), (Strings{"deep bass lead", "bass lead one", "lead two"}));
    EXPECT_EQ(window->PresetList->Items->GetCount(), 3);
}

// A double click on a row loads that preset, once, and marks it current.
TEST_F(X11PresetWindow, ADoubleClickOnARowLoadsThePresetOnce)
{
    Open(X11PresetWindowTest::ThreeFolders);
    V const row = ListRow(1);
    Click(row);
    display->FakeButton(1, true);
    display->FakeButton(1, false);
    ASSERT_TRUE(WaitFor([&] { return !owner.loaded.empty(); })) << "no double click arrived";
    gui->Tick();
    gui->Settle();
    MEventProcessor::Global.ExecuteEvents();
    EXPECT_EQ(owner.loaded, (Strings{"Bass pad"}));
    EXPECT_EQ(Str(manager->GetCurrentPreset().currentPresetName), "Bass pad");
}

// A click on a folder's row lists that folder's presets; the root's row
// lists the root's again.
TEST_F(X11PresetWindow, AClickOnAFolderRowListsItsPresets)
{
    Open(X11PresetWindowTest::ThreeFolders);
    Node* const keys = Folder("Keys");
    Click(FolderRow(keys));
    ASSERT_TRUE(WaitFor([&] { return window->CurrentFolder == keys; })) << "no folder click arrived";
    EXPECT_EQ(Rows(), (Strings{"e piano", "organ"}));
    Pointer(V(0, 0));
    Click(FolderRow(window->RootFolder));
    ASSERT_TRUE(WaitFor([&] { return window->CurrentFolder == window->RootFolder; }));
    EXPECT_EQ(Rows(), (Strings{"bass lead one", "Bass pad", "lead two", "keys"}));
    EXPECT_TRUE(owner.loaded.empty());
}

// A press on the first row, moves over the next rows and a release reorder
// the plain list as the pointer went; the file stores the folders first and
// the preset where it was dropped, the moved preset still selected.
TEST_F(X11PresetWindow, ARealDragInThePlainListReordersTheStoredPresets)
{
    Open("<Directory Name=\"d1\"/><preset name=\"A\"/><Directory Name=\"d2\"/><preset name=\"B\"/>"
         "<preset name=\"C\"/>");
    ASSERT_EQ(Rows(), (Strings{"A", "B", "C"}));
    ASSERT_TRUE(window->PresetList->Has(MListBoxCore::Option::ItemMovable));
    V const first = ListRow(0);
    V const second = ListRow(1);
    V const third = ListRow(2);
    Pointer(first);
    display->FakeButton(1, true);
    ASSERT_TRUE(WaitFor([&] { return window->PresetList->Pressed; })) << "no press arrived";
    Pointer(second);
    ASSERT_TRUE(WaitFor([&] { return window->PresetList->Current == 1; })) << "no move arrived";
    EXPECT_TRUE(Dragging());
    Pointer(third);
    ASSERT_TRUE(WaitFor([&] { return window->PresetList->Current == 2; })) << "no second move arrived";
    display->FakeButton(1, false);
    ASSERT_TRUE(WaitFor([&] { return !window->PresetList->Pressed && !Dragging(); })) << "no release arrived";
    ASSERT_TRUE(WaitFor([&] { return Stored().size() == 5 && Stored()[4] == "preset:A"; }))
        << "the move was not stored";
    EXPECT_EQ(Stored(), (Strings{"Directory:d1", "Directory:d2", "preset:B", "preset:C", "preset:A"}));
    EXPECT_EQ(Rows(), (Strings{"B", "C", "A"}));
    EXPECT_EQ(window->PresetList->Current, 2);
    EXPECT_TRUE(owner.loaded.empty());
}

// A preset dragged out of the list over a folder's row (which lights up)
// and released there goes to the end of that folder; the list no longer
// shows it, and the tree shows the list's folder selected again.
TEST_F(X11PresetWindow, ARealDragOntoAFolderRowMovesThePresetThere)
{
    Open("<Directory Name=\"Keep\"><preset name=\"x\"/></Directory><preset name=\"p\"/><preset name=\"q\"/>");
    ASSERT_EQ(Rows(), (Strings{"p", "q"}));
    Node* const keep = Folder("Keep");
    V const row = ListRow(0);
    Pointer(row);
    display->FakeButton(1, true);
    ASSERT_TRUE(WaitFor([&] { return window->PresetList->Pressed; })) << "no press arrived";
    // A few pixels within the row start the drag without a reorder.
    Pointer(V(row.x + 3, row.y + 1));
    ASSERT_TRUE(WaitFor([&] { return Dragging(); })) << "no drag started";
    Pointer(FolderRow(keep));
    ASSERT_TRUE(WaitFor([&] { return window->Tree->GetSelectedItem() == keep; })) << "the folder did not light up";
    display->FakeButton(1, false);
    ASSERT_TRUE(WaitFor([&] { return !Dragging() && Rows() == Strings{"q"}; })) << "the drop was not taken";
    EXPECT_EQ(Stored(), (Strings{"Directory:Keep", "preset:q"}));
    EXPECT_EQ(Stored({0}), (Strings{"preset:x", "preset:p"}));
    EXPECT_EQ(window->Tree->GetSelectedItem(), window->RootFolder);
    EXPECT_EQ(window->CurrentFolder, window->RootFolder);
}

// Released over the tree below its last row, the dragged preset stays
// where it was and nothing is written.
TEST_F(X11PresetWindow, AReleaseOverEmptyTreeSpaceMovesNothing)
{
    Open("<Directory Name=\"Keep\"/><preset name=\"p\"/><preset name=\"q\"/>");
    std::string const before = Bytes();
    V const row = ListRow(0);
    Pointer(row);
    display->FakeButton(1, true);
    ASSERT_TRUE(WaitFor([&] { return window->PresetList->Pressed; })) << "no press arrived";
    Pointer(V(row.x + 3, row.y + 1));
    ASSERT_TRUE(WaitFor([&] { return Dragging(); })) << "no drag started";
    MPresetManager::MPresetTreeControl& tree = *window->Tree;
    V const empty = OnRoot(tree, V((tree.ClientRect.x1 + tree.ClientRect.x2) / 2, tree.ClientRect.y2 - 4));
    ASSERT_EQ(tree.ItemAtPos(tree.ClientRect.y2 - 4), nullptr);
    Pointer(empty);
    display->FakeButton(1, false);
    ASSERT_TRUE(WaitFor([&] { return !Dragging() && !window->PresetList->Pressed; })) << "no release arrived";
    gui->Tick();
    gui->Settle();
    MEventProcessor::Global.ExecuteEvents();
    EXPECT_EQ(Bytes(), before);
    EXPECT_EQ(Rows(), (Strings{"p", "q"}));
    EXPECT_EQ(window->Tree->GetSelectedItem(), window->RootFolder);
}
// A press on the row clicked just before is the second press of a double
// click: the preset loads and the moves that follow drag it out (for a
// folder) but never reorder the list.
TEST_F(X11PresetWindow, APressRightAfterAClickIsADoubleClickThatReordersNothing)
{
    Open("<preset name=\"A\"/><preset name=\"B\"/><preset name=\"C\"/>");
    std::string const before = Bytes();
    Click(ListRow(0));
    ASSERT_TRUE(WaitFor([&] { return !window->PresetList->Pressed && window->PresetList->Current == 0; }));
    Pointer(ListRow(0));
    display->FakeButton(1, true);
    ASSERT_TRUE(WaitFor([&] { return window->PresetList->Pressed; })) << "no press arrived";
    EXPECT_TRUE(window->PresetList->PressedByDoubleClick);
    Pointer(ListRow(1));
    ASSERT_TRUE(WaitFor([&] { return Dragging(); })) << "no move arrived";
    Pointer(ListRow(2));
    display->FakeButton(1, false);
    ASSERT_TRUE(WaitFor([&] { return !window->PresetList->Pressed && !Dragging(); })) << "no release arrived";
    gui->Tick();
    gui->Settle();
    MEventProcessor::Global.ExecuteEvents();
    EXPECT_EQ(owner.loaded, (Strings{"A"}));
    EXPECT_EQ(Rows(), (Strings{"A", "B", "C"}));
    EXPECT_EQ(Bytes(), before);
}

// Inside a host on the X server: the preset window belongs to an editor
// view embedded in the host's window. The import's file window and its
// add-or-replace question open mapped while the test's own loop, standing
// in for the host's, keeps its rounds; real clicks on their buttons close
// them, and the chosen file's presets replace the root's when the
// question's answer comes.
TEST_F(X11PresetWindow, InsideAHostTheImportsWindowsLeaveTheHostLoopTurning)
{
    namespace fs = std::filesystem;
    xcb_window_t const parent = display->CreateHostParent(320, 200);
    auto editor = std::make_unique<MControl>(gui->root, MStringT<60>("Editor"));
    editor->Set(MControl::ControlFlag::AutoSize, false);
    editor->Size = {320, 200};
    editor->MakeWindow(nullptr, MStringT<60>("Editor"), 1, {0, 0}, {0, 0}, 1);
    editor->SetSystemParent(reinterpret_cast<void*>(std::uintptr_t(parent)), nullptr);
    editor->Show();
    gui->Settle();
    std::string const folder = gui->dataHome.Data("imports");
    fs::create_directories(folder);
    MXmlItem exported(MStringT<60>("Directory"));
    for (char const* name : {"i1", "i2"})
        exported.AddSubItem(MStringT<60>("preset"))->SetAttribute(MStringT<60>("name"), MVariant(MStringT<60>(name)));
    exported.SaveMBX(MTestText::Owned(folder + "/in.mpresets"), 1);
    X11PresetWindowTest::Window& w = Open("<preset name=\"p\"/>", editor.get());
    ASSERT_TRUE(MModalRun::IsModeless(w));

    // The host's loop: a GUI tick, the window system's events and the
    // queued framework events per round, until done or five seconds.
    int rounds = 0;
    auto const turn = [&](std::function<bool()> const& done)
    {
        auto const end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (std::chrono::steady_clock::now() < end)
        {
            gui->Tick();
            gui->Settle();
            MEventProcessor::Global.ExecuteEvents();
            ++rounds;
            if (done())
                return true;
        }
        return false;
    };
    auto const mapped = [&](MControl* shown)
    {
        MX11WindowDescriptor* const d = shown != nullptr ? MWindowSystemX11::GetDescriptor(*shown) : nullptr;
        return d != nullptr && display->IsMapped(d->View);
    };
    auto const click = [&](MControl& top, char const* text)
    {
        MControl* const button = MDialogScript::FindButton(top, text);
        ASSERT_NE(button, nullptr) << text;
        V const origin = display->OnRoot(top);
        Click(V(origin.x + button->WindowPosition.x + button->Size.x / 2,
                origin.y + button->WindowPosition.y + button->Size.y / 2));
    };

    MOnNotifyParams params(nullptr, nullptr);
    w.OnImportDirectory(params);
    MFileDialog* const files = ShownWindow::Shown<MFileDialog>();
    ASSERT_NE(files, nullptr);
    int const before = rounds;
    ASSERT_TRUE(turn([&] { return mapped(files) && rounds > before + 3; })) << "the file window is not shown";
    files->SetSubPath(MTestText::Owned(folder.substr(1)), 0);
    files->SetFileName(MStringT<60>("in.mpresets"), 0);
    click(*files, "Ok");
    MMessageDialogWindow* question = nullptr;
    ASSERT_TRUE(turn(
        [&]
        {
            question = ShownWindow::Shown<MMessageDialogWindow>();
            return ShownWindow::Shown<MFileDialog>() == nullptr && mapped(question);
        }))
        << "no question after the file window";
    int const asked = rounds;
    ASSERT_TRUE(turn([&] { return rounds > asked + 3; }));
    EXPECT_EQ(Stored(), (Strings{"preset:p"})) << "nothing before the answer";
    click(*question, "Replace");
    ASSERT_TRUE(turn([&] { return ShownWindow::Shown<MMessageDialogWindow>() != question; }));
    EXPECT_EQ(Stored(), (Strings{"preset:i1", "preset:i2"}));
    // The information window about the import, closed by its button.
    MMessageDialogWindow* const info = ShownWindow::Shown<MMessageDialogWindow>();
    ASSERT_NE(info, nullptr);
    ASSERT_TRUE(turn([&] { return mapped(info); }));
    click(*info, "Close");
    ASSERT_TRUE(turn([&] { return ShownWindow::Shown<MMessageDialogWindow>() == nullptr; }));
    EXPECT_EQ(MModalRun::GetOpenCount(), 0);
    manager.reset();
    window = nullptr;
    editor.reset();
    display->Destroy(parent);
}
