// The product editor's context menu on a real X server (the display of
// DISPLAY) driven by XTest: a right click on the editor's window opens the
// menu with its entries in order and a press on an entry acts ("150%"
// resizes the window on the server); "Copy settings" puts a "$" line on
// the CLIPBOARD selection that `xclip -o` reads and an independent decoder
// (decode_settings.py) reads back, texts that xclip owns paste back, and
// with no owner "Paste settings" says so and loads nothing;
// "Save screenshot" writes a file that pngcheck accepts, of the editor's
// size, holding the window capture's pixels (compare_screenshot.py decodes
// it); the GPU and sleep switches land in GPU.xml as Python's xml module
// reads it. The user's steps run from the GUI timer's ticks inside the
// menu's modal loop. Without a display, xclip or pngcheck the tests that
// need them are skipped with the reason.
#include "plugin/MCustomEditor.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "DriftBuildPaths.h"
#include "bitmap/MBitmapRepository.h"
#include "clipboard/MClipboard.h"
#include "core/MCustomPluginData.h"
#include "core/MModalRun.h"
#include "core/MWindows.h"
#include "events/MEvent.h"
#include "files/MFileDialog.h"
#include "files/MFileSelector.h"
#include "linux/MX11Connection.h"
#include "linux/MX11Selection.h"
#include "menus/MMenuItem.h"
#include "menus/MMenu.h"
#include "modulation/MMultiParameter.h"
#include "plugin/MPluginGuiInstaller.h"
#include "plugin/core/CoreTestSupport.h"
#include "support/gui/MDialogScript.h"
#include "support/gui/MTestChildProcess.h"
#include "support/gui/MTestText.h"
#include "support/gui/MTestTexturedStyle.h"
#include "support/gui/MX11Test.h"
#include "support/gui/MX11TestDisplay.h"
#include "windowsystem/MWindowSystemX11.h"
#include "xml/MXmlItem.h"

namespace X11CustomEditorMenuTest
{
using Multi = MAudioPlugin::MMultiParameter;
using MTestText::Str;
using V = MVector2DT<int>;
namespace fs = std::filesystem;

bool Installed(char const* tool)
{
    return std::system((std::string("command -v ") + tool + " >/dev/null 2>&1").c_str()) == 0;
}

std::string ReadFile(std::string const& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// What a shell command writes to its standard output and error.
std::string Output(std::string const& command)
{
    std::string out;
    if (FILE* pipe = popen((command + " 2>&1").c_str(), "r"))
    {
        char chunk[512];
        std::size_t n;
        while ((n = std::fread(chunk, 1, sizeof chunk, pipe)) > 0)
            out.append(chunk, n);
        pclose(pipe);
    }
    return out;
}

// 240 x 160, every pixel its own opaque colour: the editor's design size.
void RegisterBackground()
{
    MBitmapRepository& repository = MGlobalBitmapRepository();
    if (repository.Get(MStringT<60>("X11MenuTestBackground")) != nullptr)
        return;
    auto* item = new MBitmapOnDemand;
    item->bitmap.Create({240, 160});
    for (int y = 0; y < 160; ++y)
        for (int x = 0; x < 240; ++x)
            item->bitmap.PixelAt(x, y) = MColor(std::uint8_t(x), std::uint8_t(y), std::uint8_t(x * 3 + y), 255);
    item->loaded = 1;
    repository.Add(MStringT<60>("X11MenuTestBackground"), item);
}

// The path the save panel answers.
std::string PanelAnswer;
void AnswerPanel(MControl&, char, MStringT<60> const&, MFileFilter*, MFileDialog::Chosen chosen)
{
    chosen(MTestText::Owned(PanelAnswer));
}
struct AnsweringPanel final : MFilePanel
{
    void Run(MControl& control, char save, MStringT<60> const& title, MFileFilter* filter,
             MFileDialog::Chosen chosen) override
    {
        AnswerPanel(control, save, title, filter, std::move(chosen));
    }
} Answering;

// Calls step on every tick of the GUI timer.
struct Ticker : MEventTarget
{
    void OnTick(MOnNotifyParams&)
    {
        if (step)
            step();
    }
    std::function<void()> step;
};

class Fixture : public MX11GuiFixture<CoreTest>
{
protected:
    void SetUpOnDisplay() override
    {
        MPluginGuiInstaller::Install();
        RegisterBackground();
        gpu = MWindows::EnableGPU;
        sleep = MWindows::PluginDisableOnSilence;
        OpenDisplayAndGui();
        for (char const* name : {"Width", "Freeze"})
        {
            auto* multi = new Multi(plugin);
            multi->index = plugin.multiParameters.GetCount();
            multi->name = MTestText::Owned(name);
            plugin.multiParameters.Add(multi);
        }
        plugin.customPluginData = new MAudioPlugin::MCustomPluginData;
        plugin.sleepOnSilenceAvailableActive = false;
        parsed = MTestTexturedStyle::ParseXml(
            "<plugin Background='X11MenuTestBackground' multi='2' publicmulti='2'><menu target='2'/></plugin>");
        static_cast<MXmlItem&>(*plugin.customPluginData) = *parsed;
        editor = std::make_unique<MAudioPlugin::MCustomEditor>(gui->root, MStringT<60>("Editor"), plugin);
        editor->Load(plugin.customPluginData);
        gui->ShowTopWindow(*editor, "Editor", editor->Size, {40, 40}, 1);
        corner = display->OnRoot(*editor);
        MWindows::Instance->OnNotify.Add(&ticker, &Ticker::OnTick);
        folder = gui->dataHome.Root() + "/x11menu";
        fs::create_directories(folder);
        // Nobody owns the clipboard when a test starts.
        xcb_set_selection_owner(display->Get(), XCB_NONE, display->Atom("CLIPBOARD"), XCB_CURRENT_TIME);
        display->Sync();
    }
    void TearDown() override
    {
        ticker.step = nullptr;
        if (editor != nullptr)
        {
            display->WarpPointer(0, 0);
            editor->DestroySystemWindow();
            editor.reset();
        }
        // The GPU switch draws the editor with OpenGL.
        MX11TestDisplay::PinDriDrivers();
        CloseDisplayAndGui();
        MWindows::EnableGPU = gpu;
        MWindows::PluginDisableOnSilence = sleep;
        MFilePanel::Installed.Install(&MFileDialog::BuiltInPanel());
        CoreTest::TearDown();
    }

    Multi& M(int number) { return *plugin.multiParameters[number - 1]; }

    // The context menu while it is open, else null.
    MMenu* OpenMenu() const { return dynamic_cast<MMenu*>(editor->GetTopLevelModalChild()); }

    // A right click by XTest on the editor; once the menu is mapped, its
    // entries ("caption icon value", "-" for a separator) are recorded and
    // the entry of caption is pressed by XTest (none: a press outside the
    // menu). Any other window that opens is closed, its message kept in
    // messages. False when the menu never opened or never closed.
    bool Choose(std::string const& caption)
    {
        entries.clear();
        messages.clear();
        bool pressed = false;
        int waited = 0;
        ticker.step = [&]
        {
            MMenu* const menu = OpenMenu();
            if (!pressed)
            {
                MX11WindowDescriptor* const d = menu != nullptr ? MWindowSystemX11::GetDescriptor(*menu) : nullptr;
                if (d == nullptr || !display->IsMapped(d->Frame))
                {
                    if (++waited > 400 && menu != nullptr)
                    {
                        pressed = true;
                        menu->EndModal(MModalValue::Cancel);
                    }
                    return;
                }
                V at{corner.x - 20, corner.y - 20};
                for (int i = 0; i < menu->GetItemCount(); ++i)
                {
                    MMenuItem const& item = *menu->GetMenuItem(i);
                    if (!item.Enabled)
                    {
                        entries.push_back("-");
                        continue;
                    }
                    entries.push_back(Str(item.Text) + " " + MStdIcon::Names[item.Icon] + " " +
                                      std::to_string(item.Value) + (item.Bold ? " bold" : ""));
                    if (Str(item.Text) == caption)
                    {
                        MRectT<int> const row = menu->GetItemRect(i);
                        at = {menu->Position.x + (row.x1 + row.x2) / 2, menu->Position.y + (row.y1 + row.y2) / 2};
                    }
                }
                pressed = true;
                display->WarpPointer(at.x, at.y);
                display->FakeButton(1, true);
                display->FakeButton(1, false);
                return;
            }
            if (MControl* const other = editor->GetTopLevelModalChild())
                if (dynamic_cast<MMenu*>(other) == nullptr)
                {
                    messages.push_back(MDialogScript::Look(*other).message);
                    other->EndModal(MModalValue::Cancel);
                }
        };
        display->WarpPointer(corner.x + 30, corner.y + 30);
        gui->Settle();
        display->FakeButton(3, true);
        display->FakeButton(3, false);
        // The release queues the editor's right-click handler; the GUI
        // tick runs it, and the menu's modal loop with it.
        gui->Settle();
        gui->Tick();
        bool const closed = gui->WaitFor([&] { return pressed && OpenMenu() == nullptr; });
        ticker.step = nullptr;
        gui->Settle();
        return closed && !entries.empty();
    }

    // Pumps the window system until done() holds, waiting on the X
    // connection and on child's output, at most five seconds.
    bool Await(std::function<bool()> const& done, MTestChildProcess* child = nullptr)
    {
        return MAwaitWithChild([this] { gui->system.Pump(); }, gui->system.GetConnection()->GetFd(), done, child, 5);
    }

    std::string GpuSettings()
    {
        return Output("python3 -c 'import sys, xml.etree.ElementTree as T; r = T.parse(sys.argv[1]).getroot(); "
                      "print(r.tag, r.get(\"Enable\"), r.get(\"PluginDisableOnSilence\"))' '" +
                      gui->dataHome.Data("GPU.xml") + "'");
    }

    CorePlugin plugin;
    std::unique_ptr<MXmlItem> parsed;
    std::unique_ptr<MAudioPlugin::MCustomEditor> editor;
    Ticker ticker;
    V corner{-1, -1};
    std::string folder;
    std::vector<std::string> entries;
    std::vector<std::string> messages;
    std::int32_t gpu = 0;
    bool sleep = true;
};
} // namespace X11CustomEditorMenuTest

using X11EditorMenu = X11CustomEditorMenuTest::Fixture;
using X11CustomEditorMenuTest::V;

TEST_F(X11EditorMenu, ARightClickOpensTheMenuInOrderAndAPressedEntryActs)
{
    ASSERT_GE(corner.x, 0);
    // Opened at the background's half-sized variant.
    ASSERT_EQ(editor->Size, V(120, 80));
    MWindows::EnableGPU = 0;
    M(2).GetParameter().SetValues(1.0);
    // Pressed outside the menu: nothing chosen.
    ASSERT_TRUE(Choose(""));
    std::vector<std::string> const expected = {
        "Freeze checkboxon 1000",
        "-",
        "50% zoomout 0",
        "75% zoomout 1",
        "100% zoomdefault 2",
        "150% zoomin 3",
        "200% zoomin 4",
        "Copy settings clipboardcopy 220",
        "Paste settings clipboardpaste 221",
        "Save screenshot save 210",
        "-",
        "WWW www 200",
        "Documentation help 201",
        "Contact support mail 202",
        "Open presets folder directory 203",
        "Version: 2.1 www 200",
        "-",
        "GPU acceleration checkboxoff 300",
    };
    EXPECT_EQ(entries, expected);
    EXPECT_EQ(M(2).GetParameter().value.GetValue(), 1.0);
    EXPECT_EQ(editor->Size, V(120, 80));

    ASSERT_TRUE(Choose("Freeze"));
    EXPECT_EQ(M(2).GetParameter().value.GetValue(), 0.0);
    // 150% is 0.75 of the background's largest variant, 240 x 160.
    ASSERT_TRUE(Choose("150%"));
    EXPECT_EQ(entries.front(), "Freeze checkboxoff 1000");
    EXPECT_EQ(editor->Size, V(180, 120));
    MX11WindowDescriptor* const d = MWindowSystemX11::GetDescriptor(*editor);
    ASSERT_NE(d, nullptr);
    MRectT<int> const shown = display->Placement(d->View);
    EXPECT_EQ(shown.x2 - shown.x1 + 1, 180);
    EXPECT_EQ(shown.y2 - shown.y1 + 1, 120);
    EXPECT_EQ(messages, std::vector<std::string>{});
}

TEST_F(X11EditorMenu, CopyAndPasteSettingsGoThroughTheXClipboard)
{
    if (!X11CustomEditorMenuTest::Installed("xclip"))
        GTEST_SKIP() << "xclip is not installed";
    M(1).GetParameter().SetValues(0.75);
    ASSERT_TRUE(Choose("Copy settings"));
    std::string text;
    {
        MTestChildProcess child({"xclip", "-o", "-selection", "clipboard", "-t", "UTF8_STRING"});
        ASSERT_TRUE(Await([&child] { return child.ended && child.exited; }, &child));
        ASSERT_TRUE(child.Succeeded());
        text = child.output;
    }
    ASSERT_FALSE(text.empty());
    EXPECT_EQ(text[0], '$');
    std::string const copied = folder + "/copied.txt";
    std::ofstream(copied, std::ios::binary) << text;
    std::string const decoded = X11CustomEditorMenuTest::Output(std::string("python3 ") + DRIFT_SETTINGS_DECODER +
                                                                " --clipboard '" + copied + "'");
    EXPECT_EQ(decoded.rfind("settings 1=0.75 ", 0), 0u) << decoded;

    // The same text, and a plain XML one, owned by xclip paste back.
    std::string const plain = folder + "/plain.txt";
    std::ofstream(plain, std::ios::binary) << "<settings 1=\"0.375\"/>";
    struct Case
    {
        std::string file;
        double value;
    };
    for (Case const& c : {Case{copied, 0.75}, Case{plain, 0.375}})
    {
        SCOPED_TRACE(c.file);
        M(1).GetParameter().SetValues(0.125);
        MClipboard::Set(MStringT<60>("placeholder"));
        MX11Selection& selection = *gui->system.GetSelection();
        MTestChildProcess owner({"xclip", "-i", "-quiet", "-selection", "clipboard", "-t", "UTF8_STRING", c.file});
        ASSERT_TRUE(Await([&selection] { return !selection.IsOwner(); })) << "xclip did not take the clipboard";
        ASSERT_TRUE(Choose("Paste settings"));
        EXPECT_EQ(M(1).GetParameter().value.GetValue(), c.value);
        EXPECT_EQ(messages, std::vector<std::string>{});
    }

    // Nobody owns the clipboard: told so by the system clipboard's own
    // message, and the settings stay.
    xcb_set_selection_owner(display->Get(), XCB_NONE, display->Atom("CLIPBOARD"), XCB_CURRENT_TIME);
    display->Sync();
    M(1).GetParameter().SetValues(0.125);
    ASSERT_TRUE(Choose("Paste settings"));
    EXPECT_EQ(messages, std::vector<std::string>{"System clipboard is empty."});
    EXPECT_EQ(M(1).GetParameter().value.GetValue(), 0.125);
}

TEST_F(X11EditorMenu, AScreenshotIsAValidPngOfTheWindowsPixels)
{
    if (!X11CustomEditorMenuTest::Installed("pngcheck"))
        GTEST_SKIP() << "pngcheck is not installed";
    MFilePanel::Installed.Install(&X11CustomEditorMenuTest::Answering);
    X11CustomEditorMenuTest::PanelAnswer = folder + "/shot";
    ASSERT_TRUE(Choose("Save screenshot"));
    EXPECT_EQ(messages, std::vector<std::string>{});
    std::string const png = folder + "/shot.png";
    ASSERT_TRUE(std::filesystem::exists(png));
    EXPECT_EQ(std::system(("pngcheck -q '" + png + "' >/dev/null").c_str()), 0)
        << X11CustomEditorMenuTest::Output("pngcheck -v '" + png + "'");

    editor->Invalidate();
    gui->Tick();
    gui->Settle();
    MX11WindowDescriptor* const d = MWindowSystemX11::GetDescriptor(*editor);
    ASSERT_NE(d, nullptr);
    V const size = editor->Size;
    std::vector<std::uint32_t> const shown = display->ReadPixels(d->View, size.x, size.y);
    ASSERT_EQ(shown.size(), std::size_t(size.x) * std::size_t(size.y));
    std::string const capture = folder + "/capture.bin";
    {
        std::ofstream out(capture, std::ios::binary);
        for (std::uint32_t const word : shown)
        {
            char const bytes[4] = {char(word & 0xFF), char((word >> 8) & 0xFF), char((word >> 16) & 0xFF),
                                   char((word >> 24) & 0xFF)};
            out.write(bytes, 4);
        }
    }
    std::string const compared =
        X11CustomEditorMenuTest::Output(std::string("python3 ") + DRIFT_SCREENSHOT_COMPARISON + " '" + png + "' '" +
                                        capture + "' " + std::to_string(size.x) + " " + std::to_string(size.y));
    EXPECT_EQ(compared, std::to_string(size.x) + " " + std::to_string(size.y) + " 0\n");
}

// Inside a host "Save screenshot" leaves the host's loop ticking: the
// call returns with the built-in save panel open over the editor, and the
// PNG, of the editor's size, is written when a name typed through XTest
// confirms the panel.
TEST_F(X11EditorMenu, InsideAHostTheScreenshotIsWrittenWhenItsPanelCloses)
{
    xcb_window_t const host = display->CreateHostParent(editor->Size.x, editor->Size.y);
    editor->SetSystemParent(reinterpret_cast<void*>(std::uintptr_t(host)), nullptr);
    gui->Settle();
    ASSERT_TRUE(MModalRun::IsModeless(*editor));
    int ticks = 0;
    int nested = 0;
    ticker.step = [&]
    {
        // A window run blocking would hold the host's loop: ended after a
        // while, so that the old run fails instead of hanging.
        MControl* const open = editor->GetTopLevelModalChild();
        if (open == nullptr || open->Has(MControl::WindowFlag::ModelessModal))
            ++ticks;
        else if (++nested > 200)
            open->EndModal(MModalValue::Cancel);
    };
    editor->SaveScreenshot();
    EXPECT_EQ(nested, 0) << "no nested loop";
    MFileDialog* panel = nullptr;
    ASSERT_TRUE(gui->WaitFor(
        [&]
        {
            gui->Tick();
            panel = dynamic_cast<MFileDialog*>(editor->GetTopLevelModalChild());
            MX11WindowDescriptor* const d = panel != nullptr ? MWindowSystemX11::GetDescriptor(*panel) : nullptr;
            return d != nullptr && display->IsMapped(d->Frame);
        }));
    int const before = ticks;
    for (int i = 0; i < 5; ++i)
        gui->Tick();
    EXPECT_EQ(ticks - before, 5) << "the host's loop keeps ticking";
    std::string const png = folder + "/shot.png";
    EXPECT_FALSE(std::filesystem::exists(png)) << "nothing before the close";
    panel->Selector->SetFilePath(MTestText::Owned(folder));
    gui->Settle();
    display->SetInputFocus(MWindowSystemX11::GetDescriptor(*panel)->Frame);
    for (char const c : std::string("shot"))
    {
        display->FakeKey(std::uint32_t(c), true);
        display->FakeKey(std::uint32_t(c), false);
    }
    display->FakeKey(0xff0d, true);
    display->FakeKey(0xff0d, false);
    ASSERT_TRUE(gui->WaitFor(
        [&]
        {
            gui->Tick();
            return editor->GetTopLevelModalChild() == nullptr && MModalRun::GetOpenCount() == 0;
        }));
    ticker.step = nullptr;
    EXPECT_EQ(nested, 0);
    std::string const bytes = X11CustomEditorMenuTest::ReadFile(png);
    ASSERT_GE(bytes.size(), 24u);
    EXPECT_EQ(bytes.substr(0, 8), std::string("\x89PNG\r\n\x1a\n", 8));
    auto be32 = [&](std::size_t at)
    {
        return (std::uint32_t(std::uint8_t(bytes[at])) << 24) | (std::uint32_t(std::uint8_t(bytes[at + 1])) << 16) |
               (std::uint32_t(std::uint8_t(bytes[at + 2])) << 8) | std::uint32_t(std::uint8_t(bytes[at + 3]));
    };
    EXPECT_EQ(be32(16), std::uint32_t(editor->Size.x));
    EXPECT_EQ(be32(20), std::uint32_t(editor->Size.y));
    editor->SetSystemParent(nullptr, nullptr);
    display->Destroy(host);
}

TEST_F(X11EditorMenu, TheGpuAndSleepSwitchesLandInGpuXml)
{
    plugin.sleepOnSilenceAvailableActive = true;
    plugin.asleep = 0;
    MWindows::PluginDisableOnSilence = true;
    MWindows::EnableGPU = 0;
    ASSERT_TRUE(Choose("Intelligent sleep on silence"));
    EXPECT_EQ(entries.back(), "Current status: Active signal 302");
    EXPECT_FALSE(MWindows::PluginDisableOnSilence);
    EXPECT_EQ(GpuSettings(), "GPU 0 0\n");
    ASSERT_TRUE(Choose("Intelligent sleep on silence"));
    EXPECT_EQ(entries.back(), "Intelligent sleep on silence checkboxoff 301");
    EXPECT_TRUE(MWindows::PluginDisableOnSilence);
    // On is the default, stored as no attribute.
    EXPECT_EQ(GpuSettings(), "GPU 0 None\n");

    // A stored 1 shows checked and turns off; then on as 2.
    MWindows::EnableGPU = 1;
    ASSERT_TRUE(Choose("GPU acceleration"));
    EXPECT_EQ(entries[entries.size() - 3], "GPU acceleration checkboxon 300");
    EXPECT_EQ(MWindows::EnableGPU, 0);
    EXPECT_EQ(GpuSettings(), "GPU 0 None\n");
    ASSERT_TRUE(Choose("GPU acceleration"));
    EXPECT_EQ(MWindows::EnableGPU, 2);
    EXPECT_EQ(GpuSettings(), "GPU 2 None\n");
    // The software drawing the other X11 tests expect.
    MWindows::EnableGPU = 0;
    EXPECT_EQ(messages, std::vector<std::string>{});
}
