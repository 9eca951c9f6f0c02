// The preset caption buttons of a window on a real X server (the display of
// DISPLAY), in the textured style's caption: XTest clicks on "Next" load the
// next preset and the caption's control shows its name, a click on
// "Presets" with Control held loads a random preset, "Copy" puts text on the
// CLIPBOARD selection that xclip reads (Base64 of compressed MBX, checked by
// an independent script; with Alt text XML that xmllint accepts), and text
// that xclip owns is pasted into the owner. Without a display, xclip or
// xmllint every test is skipped with the reason.
#include "DriftBuildPaths.h"
#include "controls/MBuiltinStyleScene.h"
#include "presets/MPresetManagerCaptionButton.h"

#include "MPluginServices.h"
#include "support/gui/MForwardingServices.h"
#include "clipboard/MClipboard.h"
#include "content/MContent.h"
#include "controls/MButton.h"
#include "core/MCaptionButton.h"
#include "core/MControl.h"
#include "core/MControlType.h"
#include "core/MPresetBase.h"
#include "linux/MX11Connection.h"
#include "linux/MX11Selection.h"
#include "presets/MPresetManager.h"
#include "support/gui/MControlTestRig.h"
#include "support/gui/MTestChildProcess.h"
#include "support/gui/MTestText.h"
#include "support/gui/MTestTexturedStyle.h"
#include "styles/MTexturedStyleCaptions.h"
#include "support/gui/MX11Test.h"
#include "support/gui/MX11Test.h"
#include "support/gui/MX11TestDisplay.h"
#include "windowsystem/MWindowSystemX11.h"
#include "xml/MXmlItem.h"

#include <gtest/gtest.h>

#include <poll.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <optional>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

namespace X11PresetCaptionButtonsTest
{
using CF = MControl::ControlFlag;
using Child = MTestChildProcess;
using MTestText::Owned;
using MTestText::Str;
using V = MVector2DT<int>;

// Drives real caption buttons through an X server and checks the results from outside the program.
// The fixture gives a window three stored presets and a manager, and the owner records what the
// manager loads. Each click goes through the server, returns as an event and runs from the event
// queue while a replaceable condition is polled; that condition must read zero before the click,
// or the wait proves nothing. The last test uses no fixture state: it paints one window headless,
// shows an equally dressed one on the server and compares pixels.
constexpr std::uint32_t KeyControl = 0xffe3, KeyAlt = 0xffe9;

// Settings of one "Level" attribute.
class LevelOwner : public MPresetBase
{
public:
    bool SavePreset(MXmlItem& preset, int, MControl&, char silent, MStringT<60> const&) override
    {
        // Saving succeeds only when silent is non-zero; with zero the preset item stays untouched
        // and the caller gets false.
        if (silent == 0)
            return false;
        preset.SetAttribute(MStringT<60>("Level"), MVariant(Owned(level)));
        return true;
    }
    bool LoadPreset(MXmlItem& preset, MControl*) override
    {
        // Records the name of each load in order, with "-" for an item that has no name attribute,
        // so the size of this list doubles as the count of loads.
        loaded.push_back(Str(preset.GetAttribute(MStringT<60>("name"), MStringT<60>("-"))));
        // A missing Level leaves the level empty instead of keeping the old value.
        level = Str(preset.GetAttribute(MStringT<60>("Level"), MStringT<60>()));
        return true;
    }
    std::string level = "5";
    std::vector<std::string> loaded;
};

// The textured test style with a window caption band of 20 pixels.
class CaptionStyle : public MTestTexturedStyle
{
public:
    CaptionStyle()
    {
        std::unique_ptr<MXmlItem> element =
            ParseXml("<window><normalcaption captionheight='20' topborder='3'/></window>");
        // The painters take the 20-pixel band from this element, so it must be loaded before a
        // window asks the style for its caption height.
        CaptionPainters->Window.Load(*element, *this);
    }
    int GetCaptionHeight(MControlType::Enum type, MCaptionType::Enum caption, char withoutTopBorder) override
    {
        // Calls the MTexturedStyle version by name, which passes over any height
        // MTestTexturedStyle gives, so the height loaded in the constructor counts.
        return MTexturedStyle::GetCaptionHeight(type, caption, withoutTopBorder);
    }
};

// A window of size in the caption style with a manager's caption buttons
// as the editors make them; the test style's icons measure nothing, so the
// buttons get room to click. Answers "Presets".
MCaptionButton* Dress(MControl& window, MVector2DT<int> size, MTexturedStyle& style, MPresetManager& manager)
{
    // Automatic sizing is switched off first so that the size set next is the one that stays.
    window.Set(CF::AutoSize, false);
    window.Size = size;
    window.ControlType = MControlType::Window;
    window.SetCaption(MStringT<60>("Presets"), MCaptionType::Normal);
    // Clears the standard caption buttons, which leaves the ones the manager adds below.
    window.CaptionButtons = 0;
    window.SetStyle(&style);
    manager.CreateCaptionButtonRandom(window, 1, 1);
    MCaptionButton* const presets = manager.CreateCaptionButton(window, 1, 0, 1, 1);
    manager.CreateCaptionButtonsCopyPaste(window);
    // "Presets" is left out because it has a caption text to give it width; the others would have
    // next to nothing to hit without a minimum.
    for (int i = 0; i < window.UserCaptionButtons.GetCount(); ++i)
        if (window.UserCaptionButtons[i] != presets)
            window.UserCaptionButtons[i]->MinimalWidth = 24;
    return presets;
}

class Fixture : public MX11GuiTest
{
protected:
    void SetUpOnDisplay() override
    {
        // The shell's exit status tells whether a tool exists. The skip returns from here before a
        // window or a preset file is made.
        for (char const* tool : {"xclip", "xmllint"})
            if (std::system((std::string("command -v ") + tool + " >/dev/null 2>&1").c_str()) != 0)
                GTEST_SKIP() << tool << " is not installed";
        unmeasured.emplace();
        MPresetGui::Install();
        OpenDisplayAndGui();
        style = std::make_unique<CaptionStyle>();
        // Leaves the clipboard without an owner, so a selection left over from earlier cannot pass
        // for the result of a copy.
        xcb_set_selection_owner(display->Get(), XCB_NONE, display->Atom("CLIPBOARD"), XCB_CURRENT_TIME);
        display->Sync();

        std::string const path = gui->dataHome.Data("capt.presets");
        std::filesystem::create_directories(std::filesystem::path(path).parent_path());
        // The file must be complete before the manager is initialized with the matching name
        // "capt". Its order matters too: the first "Next" gives One, the second Two.
        std::ofstream(path, std::ios::binary) << "<captpresets><preset name=\"One\" Level=\"1\"/>"
                                                 "<preset name=\"Two\" Level=\"2\"/>"
                                                 "<preset name=\"Three\" Level=\"3\"/></captpresets>";

        window = std::make_unique<MControl>(gui->root, MStringT<60>("Editor"));
        manager = std::make_unique<MPresetManager>();
        manager->Initialize(owner, MStringT<60>("capt"), window.get(), MStringT<60>());
        presets = Dress(*window, {640, 120}, *style, *manager);
        gui->ShowTopWindow(*window, "Presets", {0, 0}, {60, 60});
    }
    void TearDown() override
    {
        // Without a display nothing was built, so there is nothing to take down.
        if (display == nullptr)
            return;
        display->WarpPointer(0, 0);
        // The system window goes while its control and the connection still exist. Then the
        // control goes before the manager and the style, since it was given a raw pointer to the
        // style, and all of them go before the display closes.
        if (window != nullptr)
            window->DestroySystemWindow();
        window.reset();
        manager.reset();
        style.reset();
        CloseDisplayAndGui();
        for (std::string const& f : files)
            std::remove(f.c_str());
        unmeasured.reset();
    }

    MCaptionButton& Button(char const* name)
    {
        // Searches by the button's own name, not by the text its control shows, which changes once
        // a preset is loaded. An unknown name throws and so fails the test.
        for (int i = 0; i < window->UserCaptionButtons.GetCount(); ++i)
            if (Str(window->UserCaptionButtons[i]->Name) == name)
                return *window->UserCaptionButtons[i];
        throw std::runtime_error(name);
    }

    // An XTest click in the middle of the caption's control of the button,
    // with the keys held.
    void Click(char const* name, std::vector<std::uint32_t> const& keys = {})
    {
        MControl* const control = Button(name).Control;
        ASSERT_NE(nullptr, control) << name;
        // WindowPosition is relative to the window, so the window's place on the root is added.
        // With an origin of 60, a position of 600 and a width of 24, the pointer goes to x = 60 +
        // 600 + 12 = 672.
        V const origin = display->OnRoot(*window);
        ASSERT_GE(origin.x, 0);
        for (std::uint32_t key : keys)
            display->FakeKey(key, true);
        display->WarpPointer(origin.x + control->WindowPosition.x + control->Size.x / 2,
                             origin.y + control->WindowPosition.y + control->Size.y / 2);
        display->FakeButton(1, true);
        display->FakeButton(1, false);
        // The button's click is queued: run the queue as the events come.
        bool const released = gui->WaitFor(
            [&]
            {
                // Runs inside the polled condition, because the handler that changes clicks() is
                // executed here and not when the X event arrives.
                MEventProcessor::Global.ExecuteEvents();
                return clicks() > 0;
            });
        // The keys go up only after the wait, so the queued handler still finds them held. No
        // early return lies between, so they are released after a timeout as well.
        for (std::uint32_t key : keys)
            display->FakeKey(key, false);
        gui->Settle();
        EXPECT_TRUE(released) << "the click on " << name << " did not arrive at " << origin.x << "," << origin.y
                              << " + " << control->WindowPosition.x << "," << control->WindowPosition.y << " size "
                              << control->Size.x << "," << control->Size.y << " window " << window->Size.x << ","
                              << window->Size.y << " visible " << control->IsVisibleButMayBeEmpty();
    }

    // Pumps the window system until done() holds, waiting on the X
    // connection and on child's output up to five seconds.
    bool Await(std::function<bool()> const& done, Child* child = nullptr)
    {
        return MAwaitWithChild([this] { gui->system.Pump(); }, gui->system.GetConnection()->GetFd(), done, child, 5);
    }

    // The clipboard's text as xclip reads it, in a file of its own.
    std::string ReadWithXclip()
    {
        // This process owns the selection, so xclip gets its answer only while Await pumps the
        // window system; simply blocking on the child would leave both waiting.
        Child child({"xclip", "-o", "-selection", "clipboard", "-t", "UTF8_STRING"});
        EXPECT_TRUE(Await([&child] { return child.ended && child.exited; }, &child));
        EXPECT_TRUE(child.Succeeded());
        std::string const path = TempFile();
        std::ofstream(path, std::ios::binary) << child.output;
        return path;
    }

    std::string TempFile()
    {
        // The process id keeps parallel runs apart and the count of files keeps names within a
        // test apart: the first ends in _0, the next in _1.
        std::string const path =
            ::testing::TempDir() + "x11presets_" + std::to_string(::getpid()) + "_" + std::to_string(files.size());
        files.push_back(path);
        return path;
    }

    static std::string ReadFile(std::string const& path)
    {
        // A file that cannot be opened reads as an empty string.
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

    // What Click waits for: above zero means the click took effect. The default counts loads;
    // tests whose button loads nothing, or loads without a stored name, put their own condition
    // here.
    std::function<int()> clicks = [this]
    {
        return int(owner.loaded.size());
    };
    std::unique_ptr<CaptionStyle> style;
    LevelOwner owner;
    std::unique_ptr<MControl> window;
    std::unique_ptr<MPresetManager> manager;
    // Borrowed from the window's buttons, so it is usable only while the window lives.
    MCaptionButton* presets = nullptr;
    std::vector<std::string> files;
    std::optional<MUnmeasuredWindows> unmeasured;
};
} // namespace X11PresetCaptionButtonsTest

using X11PresetCaptionButtons = X11PresetCaptionButtonsTest::Fixture;

TEST_F(X11PresetCaptionButtons, NextLoadsTheNextPresetAndTheCaptionShowsItsName)
{
    auto* const control = dynamic_cast<MButton*>(presets->Control);
    ASSERT_NE(nullptr, control);
    EXPECT_EQ("Presets", X11PresetCaptionButtonsTest::Str(control->AdaptiveContent.GetText()));
    Click("Next");
    EXPECT_EQ((std::vector<std::string>{"One"}), owner.loaded);
    EXPECT_EQ("One", X11PresetCaptionButtonsTest::Str(control->AdaptiveContent.GetText()));
    // Without this the load of One would still count, and the second Click could end its wait
    // before Two is loaded.
    owner.loaded.clear();
    Click("Next");
    EXPECT_EQ((std::vector<std::string>{"Two"}), owner.loaded);
    EXPECT_EQ("Two", X11PresetCaptionButtonsTest::Str(control->AdaptiveContent.GetText()));
}

TEST_F(X11PresetCaptionButtons, PresetsWithControlHeldLoadsARandomPreset)
{
    Click("Presets", {X11PresetCaptionButtonsTest::KeyControl});
    // Guards the index below. The name is random, so the caption is compared with whatever was
    // recorded.
    ASSERT_EQ(1u, owner.loaded.size());
    auto* const control = dynamic_cast<MButton*>(presets->Control);
    ASSERT_NE(nullptr, control);
    EXPECT_EQ(owner.loaded[0], X11PresetCaptionButtonsTest::Str(control->AdaptiveContent.GetText()));
}

TEST_F(X11PresetCaptionButtons, CopyGivesBase64OfCompressedMBXAndWithAltTextXML)
{
    // Copying loads nothing: wait for the selection instead.
    MX11Selection& selection = *gui->system.GetSelection();
    clicks = [&selection]
    {
        return selection.IsOwner() ? 1 : 0;
    };
    // Neither the initial 5 nor a stored level of 1 to 3, so a 7 on the clipboard must come from
    // the owner's present state.
    owner.level = "7";
    Click("Copy");
    std::string const binary = ReadWithXclip();
    std::string const check = std::string("python3 ") + DRIFT_PRESET_CLIPBOARD_CHECK + " " + binary + " capt Level 7";
    EXPECT_EQ(0, std::system(check.c_str())) << ReadFile(binary);

    // Takes the clipboard away again, otherwise clicks() would already be 1 and the next Click
    // would not wait for the new copy. The loss of ownership arrives as an event, hence the
    // pumping.
    xcb_set_selection_owner(display->Get(), XCB_NONE, display->Atom("CLIPBOARD"), XCB_CURRENT_TIME);
    display->Sync();
    EXPECT_TRUE(Await([&selection] { return !selection.IsOwner(); }));
    owner.level = "8";
    Click("Copy", {X11PresetCaptionButtonsTest::KeyAlt});
    std::string const xml = ReadWithXclip();
    EXPECT_EQ(0, std::system(("xmllint --noout " + xml).c_str())) << ReadFile(xml);
    // The closing bracket is left out of the search, so further attributes may follow Level.
    EXPECT_NE(std::string::npos, ReadFile(xml).find("<capt Level=\"8\"")) << ReadFile(xml);
}

TEST_F(X11PresetCaptionButtons, TextThatXclipOwnsIsPastedIntoTheOwner)
{
    MX11Selection& selection = *gui->system.GetSelection();
    // Owning the clipboard first makes the takeover visible: IsOwner() has to go from true to
    // false when xclip claims it.
    MClipboard::Set(MStringT<60>("placeholder"));
    std::string const path = TempFile();
    std::ofstream(path, std::ios::binary) << "<capt Level=\"9\"/>";
    // With -quiet xclip stays in the foreground, so this child is the process that serves the text
    // and must live until the paste is done.
    MTestChildProcess child({"xclip", "-i", "-quiet", "-selection", "clipboard", "-t", "UTF8_STRING", path});
    ASSERT_TRUE(Await([&selection] { return !selection.IsOwner(); })) << "xclip did not take the clipboard";
    // The level starts as "5", which would satisfy the condition below before anything is pasted.
    owner.level.clear();
    clicks = [this]
    {
        return owner.level.empty() ? 0 : 1;
    };
    Click("Paste");
    EXPECT_EQ("9", owner.level);
}

class X11PresetCaptionScreenshot : public MX11Test
{
};

// The window on the server, in the product's built-in style, shows what
// the software drawer paints headless for the same window, pixel for pixel.
TEST_F(X11PresetCaptionScreenshot, TheCaptionOnTheServerEqualsTheHeadlessRender)
{
    if (!std::filesystem::exists(MBuiltinStyleScene::BuiltinStylePath()))
        GTEST_SKIP() << "the built-in style was not built";
    MVector2DT<int> const size{640, 120};
    std::vector<std::uint32_t> headless;
    {
        // The block ends the headless rig before the X11 display and gui are created.
        MControlTestRig rig(size);
        // Declared after the rig and so destroyed before it, which is why the rig's window is
        // reset by hand at the end of the block.
        std::unique_ptr<MTexturedStyle> const style = MBuiltinStyleScene::LoadBuiltinStyle(rig.gui.module);
        MPresetManager manager;
        X11PresetCaptionButtonsTest::Dress(*rig.Window, size, *style, manager);
        rig.Drawer.Style = style.get();
        // The server's window starts white: what the caption leaves
        // translucent shows that.
        rig.Clear = MColor(255, 255, 255, 255);
        rig.Initialize();
        rig.Paint();
        for (int y = 0; y < size.y; ++y)
            for (int x = 0; x < size.x; ++x)
            {
                MColor const c = rig.Pixel(x, y);
                // Packs a pixel as 0xRRGGBB without alpha, row by row, the layout the server's
                // pixels are compared in: 16, 32, 48 becomes 0x102030.
                headless.push_back(std::uint32_t(c.R) << 16 | std::uint32_t(c.G) << 8 | c.B);
            }
        // The window goes before its style.
        rig.Window.reset();
    }
    MX11TestDisplay display;
    MX11TestGui gui;
    std::unique_ptr<MTexturedStyle> const style = MBuiltinStyleScene::LoadBuiltinStyle(gui.module);
    MPresetManager manager;
    // Declared after the style and the manager, so it is destroyed before both.
    MControl window(gui.root, MStringT<60>("Editor"));
    MCaptionButton* const presets = X11PresetCaptionButtonsTest::Dress(window, size, *style, manager);
    window.MakeWindow(nullptr, MStringT<60>("Presets"), 0, {60, 60}, {0, 0}, 0);
    window.Show();
    gui.Tick();
    gui.Settle();
    MX11WindowDescriptor* const d = MWindowSystemX11::GetDescriptor(window);
    ASSERT_NE(nullptr, d);
    std::vector<std::uint32_t> const shown = display.ReadPixels(d->View, size.x, size.y);
    // Equal sizes are required because the loop below indexes both images with one counter.
    ASSERT_EQ(headless.size(), shown.size());
    int wrong = 0, drawn = 0;
    for (std::size_t i = 0; i < shown.size(); ++i)
    {
        // Counts headless pixels that differ from the top left one, so two equally blank images
        // cannot pass.
        drawn += headless[i] != headless[0] ? 1 : 0;
        // Every mismatch is counted but only the first five are reported. Index 1290 at width 640
        // is reported as pixel 10,2.
        if (shown[i] != headless[i] && ++wrong <= 5)
            ADD_FAILURE() << "pixel " << i % std::size_t(size.x) << "," << i / std::size_t(size.x) << ": server "
                          << std::hex << shown[i] << ", headless " << headless[i];
    }
    EXPECT_EQ(0, wrong);
    EXPECT_GT(drawn, 50) << "the caption is drawn";
    // "Presets" shows its icon and name: more than a flat button.
    MControl* const control = presets->Control;
    ASSERT_NE(nullptr, control);
    std::set<std::uint32_t> colours;
    for (int y = control->WindowPosition.y; y < control->WindowPosition.y + control->Size.y; ++y)
        for (int x = control->WindowPosition.x; x < control->WindowPosition.x + control->Size.x; ++x)
            if (x >= 0 && y >= 0 && x < size.x && y < size.y)
                colours.insert(shown[std::size_t(y * size.x + x)]);
    EXPECT_GT(colours.size(), 8u) << "Presets at " << control->WindowPosition.x << "," << control->WindowPosition.y;
    window.DestroySystemWindow();
}
