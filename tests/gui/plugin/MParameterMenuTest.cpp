// A parameter's context menu as the editor opens it: a right release on a
// parameter's control, the commands offered, each command chosen or none,
// modules inside another plug-in and modified clicks left alone, and the
// help window with its page.
#include "support/gui/MDialogRecorder.h"
#include <optional>
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "MPluginServices.h"
#include "content/MContent.h"
#include "plugin/core/CoreTestSupport.h"
#include "dialogs/MDialogs.h"
#include "events/MSystemEventParams.h"
#include "core/MWindows.h"
#include "menus/MMenu.h"
#include "plugin/MPluginGuiInstaller.h"
#include "support/gui/MControlTestRig.h"
#include "support/gui/MMenuTestChoice.h"
#include "support/gui/MTestText.h"

namespace MParameterMenuTest
{
using E = MSystemEventParams;
using MTestText::Str;

// The help mark-up every help page starts with, written out.
std::string const HelpMarkUp = "<tagset name=\"name\"><l1><cred></tagset>"
                               "<tagset name=\"shortcut\"><p><cgreen></tagset>"
                               "<tagset name=\"shortcutnop\"><cgreen></tagset>"
                               "<tagset name=\"control\"><cgreen></tagset>"
                               "<tagset name=\"value\"><cgreen></tagset>"
                               "<tagset name=\"reference\"><cred><i></tagset>"
                               "<tagset name=\"symbol\"><cgreen></tagset>"
                               "<tagset name=\"example\"><i></tagset>"
                               "<tagset name=\"range\"><cgreen></tagset>";

// A parameter whose default is 0.25.
class MenuParameter : public TestParameter
{
public:
    double GetParameterDefaultValue() override { return 0.25; }
};

struct Offered
{
    std::string text;
    std::string help;
    MStdIcon::Enum icon;
    long long id;
};

struct Shown
{
    MControl* window;
    std::string title;
    bool empty;
};

struct Log
{
    static inline std::vector<Offered> offered;
    static inline int menus = 0;
    static inline long long choice = -1;
    static inline std::vector<Shown> shown;
    static long long Choose(MMenu& menu)
    {
        ++menus;
        offered.clear();
        for (int i = 0; i < menu.GetItemCount(); ++i)
        {
            MMenuItem const& item = *menu.GetMenuItem(i);
            offered.push_back({Str(item.Text), Str(item.Description), item.Icon, item.Value});
        }
        return choice;
    }
    static void Show(MControl* window, MContent& content, MStringT<60> const& title)
    {
        shown.push_back({window, Str(title), content.IsEmpty()});
    }
};

// Counts the GUI timer's ticks.
struct TickCounter : MEventTarget
{
    void OnTick(MOnNotifyParams&) { ++ticks; }
    int ticks = 0;
};

// Two parameters (one with a help text) of a plug-in, a knob for them in
// the rig's window, and the GUI's hooks installed (and put back after).
class Fixture : public CoreTest
{
protected:
    Fixture() : savedEditor(MEditorServices::Installed.Get()) {}
    void SetUp() override
    {
        CoreTest::SetUp();
        MPluginGuiInstaller::Install();
        recorder.emplace(&Log::Show, nullptr);
        described.Initialize(&plugin, "Level", "", "Sets the <b>level</b>.");
        plain.Initialize(&plugin, "Mix", "", "");
        plugin.InitializeParameters(0);
        plugin.asleep = 0;
        knob = new MControl(*rig.Window, MStringT<60>("Knob"));
        rig.Initialize();
        MChooseInMenus(rig.gui.system, &Log::Choose);
        Log::offered.clear();
        Log::shown.clear();
        Log::menus = 0;
    }
    ~Fixture() override
    {
        plugin.pluginWindow = nullptr;
        plugin.systemWindow = nullptr;
        plugin.parent = nullptr;
        rig.gui.system.modalStep = nullptr;
        MEditorServices::Installed.Install(savedEditor);
        recorder.reset();
    }

    // A right release on the knob for the parameter, as the registry hands
    // it on; the event's type afterwards.
    int RightClick(MenuParameter& parameter, std::uint8_t flags)
    {
        E event;
        event.control = knob;
        event.type = E::RightRelease;
        event.flags = flags;
        plugin.TouchAutomation(plugin.GetParameterIndex(parameter), event);
        return event.type;
    }

    MEditorServices* savedEditor;
    std::optional<MDialogRecorder> recorder;
    MControlTestRig rig;
    CorePlugin plugin;
    CorePlugin host;
    MenuParameter described;
    MenuParameter plain;
    MControl* knob = nullptr;
};
} // namespace MParameterMenuTest

using ParameterMenu = MParameterMenuTest::Fixture;
using MParameterMenuTest::Log;

// Each row: the parameter (with or without help) at a value with a ramp
// toward 0.9 queued, a right release with modifiers on a plug-in standing
// alone or inside another one, the command the user chooses (-999: the menu
// dismissed); then what was offered, whether the click was taken, the
// values, the queue and the help windows shown.
TEST_F(ParameterMenu, CommandsOfferedChosenAndLeftAlone)
{
    using E = MSystemEventParams;
    struct Row
    {
        char const* what;
        bool withHelp;
        double start;
        std::uint8_t flags;
        bool inside;
        long long choose;
        int offered;
        bool taken;
        double edited;
        bool processingSet;
        int helpShown;
    } const rows[] = {
        {"Default value resets a moved parameter at once", true, 0.75, 0, false, 1, 2, true, 0.25, true, 0},
        {"Default value at the default changes nothing", true, 0.25, 0, false, 1, 2, true, 0.25, false, 0},
        {"Help shows the help window and changes nothing", true, 0.75, 0, false, 4, 2, true, 0.75, false, 1},
        {"a dismissed menu changes nothing", true, 0.75, 0, false, -999, 2, true, 0.75, false, 0},
        {"without a help text only Default value is offered", false, 0.75, 0, false, 1, 1, true, 0.25, true, 0},
        {"inside another plug-in no menu opens and the event goes on", true, 0.75, 0, true, 1, 0, false, 0.75, false,
         0},
        {"a right release with Ctrl is not the menu's", true, 0.75, E::FlagCommand, false, 1, 0, false, 0.75, false, 0},
        {"nor one with Shift", true, 0.75, E::FlagShift, false, 1, 0, false, 0.75, false, 0},
    };
    std::vector<MParameterMenuTest::Offered> const both = {
        {"Default value", "Resets the parameter to its default value.", MStdIcon::Reset, 1},
        {"Help", "Displays information about the parameter.", MStdIcon::Help, 4},
    };
    for (auto const& r : rows)
    {
        SCOPED_TRACE(r.what);
        MParameterMenuTest::MenuParameter& p = r.withHelp ? described : plain;
        p.edited = r.start;
        p.processing = 0.0;
        p.processingSets = 0;
        int const index = plugin.GetParameterIndex(p);
        plugin.InterpolationClear();
        plugin.ScheduleAutomationEvent(64, index, 0.9);
        ASSERT_EQ(plugin.GetAutomationQueueCount(), 1);
        plugin.parent = r.inside ? &host : nullptr;
        Log::choice = r.choose;
        Log::menus = 0;
        Log::shown.clear();

        int const type = RightClick(p, r.flags);

        EXPECT_EQ(Log::menus, r.offered > 0 ? 1 : 0);
        if (r.offered > 0)
        {
            ASSERT_EQ(int(Log::offered.size()), r.offered);
            for (int i = 0; i < r.offered; ++i)
            {
                EXPECT_EQ(Log::offered[i].text, both[i].text);
                EXPECT_EQ(Log::offered[i].help, both[i].help);
                EXPECT_EQ(Log::offered[i].icon, both[i].icon);
                EXPECT_EQ(Log::offered[i].id, both[i].id);
            }
        }
        EXPECT_EQ(type, r.taken ? int(E::TypeNone) : int(E::RightRelease));
        EXPECT_DOUBLE_EQ(p.edited, r.edited);
        EXPECT_EQ(p.processingSets, r.processingSet ? 1 : 0);
        EXPECT_DOUBLE_EQ(p.processing, r.processingSet ? 0.25 : 0.0);
        EXPECT_EQ(plugin.GetAutomationQueueCount(), r.processingSet ? 0 : 1) << "the ramp toward 0.9";
        EXPECT_EQ(int(Log::shown.size()), r.helpShown);
    }
}

// The help window: titled "Help", over the plug-in's window or else its
// system window, showing the help mark-up followed by the message.
TEST_F(ParameterMenu, HelpShowsTheMessageOverTheEditor)
{
    MControl* const editor = new MControl(*rig.Window, MStringT<60>("Editor"));
    MControl* const system = new MControl(*rig.Window, MStringT<60>("System"));
    struct Row
    {
        MControl* pluginWindow;
        MControl* systemWindow;
        MControl* owner;
    } const rows[] = {{editor, system, editor}, {nullptr, system, system}, {nullptr, nullptr, nullptr}};
    for (auto const& r : rows)
    {
        plugin.pluginWindow = r.pluginWindow;
        plugin.systemWindow = r.systemWindow;
        Log::shown.clear();
        plugin.ProcessParameterRClickMenu(plugin.GetParameterIndex(described), MAudioPlugin::MenuHelp, nullptr);
        ASSERT_EQ(Log::shown.size(), 1u);
        EXPECT_EQ(Log::shown[0].window, r.owner);
        EXPECT_EQ(Log::shown[0].title, "Help");
        EXPECT_FALSE(Log::shown[0].empty);
    }
    // Any other command, or one for an index outside the list, does nothing.
    described.edited = 0.75;
    int const index = plugin.GetParameterIndex(described);
    for (auto const& [at, id] : std::vector<std::pair<int, int>>{
             {index, 0}, {index, 2}, {index, 3}, {index, 5}, {index, -1}, {-1, 1}, {plugin.GetAutomationCount(), 1}})
    {
        Log::shown.clear();
        plugin.ProcessParameterRClickMenu(at, id, nullptr);
        EXPECT_DOUBLE_EQ(described.edited, 0.75) << at << ", " << id;
        EXPECT_EQ(described.processingSets, 0) << at << ", " << id;
        EXPECT_TRUE(Log::shown.empty()) << at << ", " << id;
    }
    EXPECT_EQ(MTestText::Str(MPluginGuiInstaller::GetParameterHelpPage(described.GetHelpMessage())),
              MParameterMenuTest::HelpMarkUp + "Sets the <b>level</b>.");
    EXPECT_EQ(MTestText::Str(MPluginGuiInstaller::GetParameterHelpPage(MStringT<60>())),
              MParameterMenuTest::HelpMarkUp);
}

// Inside a host the menu runs modeless: the right release is taken and
// answered at once with the menu open, the host's loop (the test's) and
// the GUI timer it drives tick on, and "Default value" chosen afterwards
// resets the parameter when the menu closes. With the blocking run the
// release would answer only after the menu had closed.
TEST_F(ParameterMenu, InsideAHostTheMenuLeavesTheHostLoopTickingAndActsWhenItCloses)
{
    int view = 0;
    rig.Window->SetSystemParent(&view, nullptr);
    MParameterMenuTest::TickCounter counter;
    MWindows::Instance->OnNotify.Add(&counter, &MParameterMenuTest::TickCounter::OnTick);
    described.edited = 0.75;
    described.processingSets = 0;
    rig.gui.system.calls.clear();
    EXPECT_EQ(RightClick(described, 0), int(MSystemEventParams::TypeNone));
    EXPECT_TRUE(rig.gui.system.Calls("DoModal").empty()) << "no nested loop";
    EXPECT_EQ(Log::menus, 0);
    auto* const menu = dynamic_cast<MMenu*>(rig.Window->GetTopLevelModalChild());
    ASSERT_NE(menu, nullptr) << "the menu is open";
    for (int i = 0; i < 5; ++i)
        rig.gui.Tick();
    EXPECT_GE(counter.ticks, 5);
    EXPECT_EQ(rig.Window->GetTopLevelModalChild(), menu) << "still open";
    EXPECT_DOUBLE_EQ(described.edited, 0.75);
    ASSERT_EQ(menu->GetMenuItem(0)->Value, MAudioPlugin::MenuDefaultValue);
    menu->Current = 0;
    menu->ExecuteSelected();
    rig.gui.Tick();
    EXPECT_EQ(rig.Window->GetTopLevelModalChild(), nullptr);
    EXPECT_DOUBLE_EQ(described.edited, 0.25);
    EXPECT_EQ(described.processingSets, 1);
    EXPECT_TRUE(rig.gui.system.Calls("DoModal").empty());
}
