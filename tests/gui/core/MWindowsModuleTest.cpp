// The GUI side of a module: the registry's reference count across modules,
// starting and stopping a module's GUI, and fitting a window to the screen
// by shrinking the module's style.
#include "core/MWindowsModule.h"

#include "MPluginServices.h"
#include "core/MControl.h"
#include "core/MWindows.h"
#include "dialogs/MDialogs.h"
#include "files/MPathFormat.h"
#include "runtime/MException.h"
#include "support/gui/MRecordingWindowSystem.h"
#include "support/gui/MTestGui.h"
#include "support/gui/MTestStyle.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace MWindowsModuleTest
{
// A window system that cannot start.
class FailingSystem : public MRecordingWindowSystem
{
public:
    void Initialize(MWindows&) override { throw MException(MStringT<60>("no display")); }
};

// A test style that says when it is deleted.
class WatchedStyle : public MTestStyle
{
public:
    explicit WatchedStyle(bool& deleted) : deleted(deleted) {}
    ~WatchedStyle() override { deleted = true; }
    bool& deleted;
};

// A window whose content needs Base pixels scaled by its style's resize
// factor, and half of that in the "Neon" style.
class Scaled : public MControl
{
public:
    Scaled(MControl& parent, MVector2DT<int> base) : MControl(parent, MStringT<60>("Scaled")), base(base) {}
    void GetMinimalClientAreaSize(int& width, int& height) override
    {
        auto* style = dynamic_cast<MTestStyle*>(GetWindowStyle());
        double const factor = style != nullptr ? style->ResizeFactor * (style->Name == "Neon" ? 0.5 : 1.0) : 1.0;
        width = int(base.x * factor);
        height = int(base.y * factor);
    }
    MVector2DT<int> base;
};

std::vector<std::string>* FatalTexts = nullptr;
void RecordFatal(MStringT<60> const& text)
{
    std::string out;
    for (int i = 0; i < text.GetLength(); ++i)
        out += char(text[i]);
    FatalTexts->push_back(out);
}
// Messages that record the fatal errors and show nothing else.
struct FatalRecorder final : MPluginMessages
{
    bool ShowFatalError(MStringT<60> const& text) override
    {
        RecordFatal(text);
        return true;
    }
};
} // namespace MWindowsModuleTest

// The first module creates the registry, a second one counts itself in, and
// the last one to go deletes it; a later module makes a fresh one.
TEST(WindowsModule, TheRegistryIsSharedByModulesAndGoesWithTheLast)
{
    ASSERT_EQ(MWindows::Instance, nullptr);
    auto first = std::make_unique<MWindowsModule>();
    MWindows* const registry = MWindows::Instance;
    ASSERT_NE(registry, nullptr);
    EXPECT_EQ(registry->ReferenceCount.load(), 1);
    auto second = std::make_unique<MWindowsModule>();
    EXPECT_EQ(MWindows::Instance, registry);
    EXPECT_EQ(registry->ReferenceCount.load(), 2);
    first.reset();
    EXPECT_EQ(MWindows::Instance, registry);
    EXPECT_EQ(registry->ReferenceCount.load(), 1);
    second.reset();
    EXPECT_EQ(MWindows::Instance, nullptr);
    MWindowsModule third;
    ASSERT_NE(MWindows::Instance, nullptr);
    EXPECT_EQ(MWindows::Instance->ReferenceCount.load(), 1);
}

// Starting a module's GUI with a style registers it once and initialises it
// for the module; the root control belongs to the module; a second window
// system offered later is not taken. Closing deletes the root and the
// style with its last reference.
TEST(WindowsModule, InitMWindowsTakesTheWindowSystemRootAndStyleAndCloseGivesThemBack)
{
    bool deleted = false;
    auto* style = new MWindowsModuleTest::WatchedStyle(deleted);
    auto* system = new MRecordingWindowSystem;
    MWindowsModule module;
    module.InitMWindows(nullptr, style, system);
    EXPECT_EQ(MWindows::Instance->WindowSystem, system);
    EXPECT_EQ(system->calls, (std::vector<std::string>{"Initialize"}));
    ASSERT_NE(module.RootControl, nullptr);
    EXPECT_TRUE(module.RootControl->Has(MControl::ControlFlag::Root));
    EXPECT_EQ(module.RootControl->Module, &module);
    EXPECT_EQ(module.DefaultStyle, style);
    EXPECT_EQ(style->GetReferenceCount(), 1);
    EXPECT_EQ(style->GetModule(), &module);
    ASSERT_EQ(MWindows::Instance->Styles.GetCount(), 1);

    MRecordingWindowSystem other;
    MWindows::Instance->Initialize(&other);
    EXPECT_EQ(MWindows::Instance->WindowSystem, system);
    EXPECT_TRUE(other.calls.empty());

    module.CloseMWindows();
    EXPECT_EQ(module.RootControl, nullptr);
    EXPECT_EQ(module.DefaultStyle, nullptr);
    EXPECT_TRUE(deleted);
    EXPECT_EQ(MWindows::Instance->Styles.GetCount(), 0);
}

// A window system that cannot start: the fatal error text with its message,
// no root control, no default style, the exception passed on and no window
// system kept, so that a later start can try again.
TEST(WindowsModule, AFailedStartShowsTheFatalErrorAndKeepsNothing)
{
    std::vector<std::string> texts;
    MWindowsModuleTest::FatalTexts = &texts;
    MWindowsModuleTest::FatalRecorder fatal;
    MScopedService<MPluginMessages> const installed(MPluginMessages::Installed, fatal);
    MTestStyle* style = new MTestStyle;
    {
        MWindowsModule module;
        EXPECT_THROW(module.InitMWindows(nullptr, style, new MWindowsModuleTest::FailingSystem), MException);
        EXPECT_EQ(texts, (std::vector<std::string>{"Could not initialize the GUI subsystem.\n\nError: no display"}));
        EXPECT_EQ(module.RootControl, nullptr);
        EXPECT_EQ(module.DefaultStyle, nullptr);
        EXPECT_EQ(MWindows::Instance->WindowSystem, nullptr);
        EXPECT_EQ(style->GetReferenceCount(), 0);
        module.InitMWindows(nullptr, style, new MRecordingWindowSystem);
        EXPECT_NE(MWindows::Instance->WindowSystem, nullptr);
        EXPECT_EQ(module.DefaultStyle, style);
    }
}

// Starting a GUI gives the plug-in's messages the message box when none are
// installed; messages a host adapter installed already stay.
TEST(WindowsModule, StartingTheGuiGivesUnsetMessageHooksTheMessageBox)
{
    MTestDataHome const home;
    MTestMessages const keep;
    MWindowsModuleTest::FatalRecorder fatal;
    MPluginMessages::Installed.Install(&fatal);
    {
        MWindowsModule module;
        module.InitMWindows(nullptr, new MTestStyle, new MRecordingWindowSystem);
        EXPECT_EQ(MPluginMessages::Installed.Get(), &fatal);
    }
    MPluginMessages::Installed.Install(nullptr);
    {
        MWindowsModule module;
        module.InitMWindows(nullptr, new MTestStyle, new MRecordingWindowSystem);
        MPluginMessages* const box = MPluginMessages::Installed.Get();
        ASSERT_NE(box, nullptr);
        EXPECT_NE(box, &fatal);
        EXPECT_NE(box, static_cast<MPluginMessages const*>(&keep));
    }
}

// Each row: the style's "Resize" factor, the screen's DPI factor, the
// window's base size, whether it may be larger than the screen, the extra
// room asked for; the configurations the style was given in order and the
// answer. The screen is 1000 x 700.
TEST(WindowsModule, EnsureWindowFitsTheScreenShrinksTheStyleInStepsThenFallsBackToNeon)
{
    struct Row
    {
        char const* name;
        double resize;
        double dpi;
        MVector2DT<int> base;
        bool allowBigger;
        MVector2DT<int> extra;
        std::vector<std::string> loaded;
        bool fits;
    } const rows[] = {
        {"larger windows allowed", 1.0, 1.0, {5000, 5000}, true, {0, 0}, {}, true},
        {"fits as it is", 1.0, 1.0, {900, 600}, false, {0, 0}, {}, true},
        {"extra room does not fit", 1.0, 1.0, {900, 690}, false, {0, 50}, {"1.00 Neon 1"}, true},
        {"ordinary screen at 1.0 goes to Neon", 1.0, 1.0, {1200, 500}, false, {0, 0}, {"1.00 Neon 1"}, true},
        {"1.6 on a DPI factor of 2 fits at 0.6",
         1.6,
         2.0,
         {1600, 600},
         false,
         {0, 0},
         {"1.40  ", "1.20  ", "1.00  ", "0.80  ", "0.60  "},
         true},
        {"1.6 on a DPI factor of 2 fits at 1.2", 1.6, 2.0, {800, 500}, false, {0, 0}, {"1.40  ", "1.20  "}, true},
        {"1.6 on an ordinary screen stops at 1.0",
         1.6,
         1.0,
         {4000, 600},
         false,
         {0, 0},
         {"1.40  ", "1.20  ", "1.00  ", "1.00 Neon 1"},
         false},
        {"0.05 starts at 5 steps", 0.05, 1.0, {50000, 600}, false, {0, 0}, {"0.05 Neon 1"}, false},
        {"0.05 on a DPI factor of 2",
         0.05,
         2.0,
         {30000, 600},
         false,
         {0, 0},
         {"0.80  ", "0.60  ", "0.60 Neon 1"},
         false},
    };
    for (Row const& row : rows)
    {
        SCOPED_TRACE(row.name);
        MTestGui gui;
        gui.system.screen = {0, 0, 999, 699};
        gui.system.dpiFactor = row.dpi;
        gui.style.ResizeFactor = row.resize;
        MWindows::AllowWindowsBiggerThanScreen = row.allowBigger;
        MWindowsModuleTest::Scaled window(gui.root, row.base);
        EXPECT_EQ(gui.module.EnsureWindowFitsTheScreen(window, false, row.extra), row.fits);
        EXPECT_EQ(gui.style.Loaded, row.loaded);
        EXPECT_EQ(gui.module.DefaultStyle, &gui.style) << "a style held once is changed in place";
        MWindows::AllowWindowsBiggerThanScreen = false;
    }
}

// The style settings' place: the module's own user folder, or the root of
// the user data folder.
TEST(WindowsModule, TheStyleSettingsLiveInTheModulesFolderOrTheSharedRoot)
{
    MWindowsModule module;
    MStringT<60> const name("StyleSettingsV13.cfg");
    MStringT<60> const shared = MPathFormat<0>::AppendPath(MModule::GetDataPath_User(MStringT<60>(), 0), name);
    MStringT<60> const own = MPathFormat<0>::AppendPath(MModule::GetDataPath_User(module.GetModuleName(), 0), name);
    EXPECT_EQ(MStringT<60>::CompareStringsCS(module.GetStyleSettingsPath(false), 0, shared, 0, 0x7FFFFFFF), 0);
    EXPECT_EQ(MStringT<60>::CompareStringsCS(module.GetStyleSettingsPath(true), 0, own, 0, 0x7FFFFFFF), 0);
}
