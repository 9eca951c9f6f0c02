// The plug-in window object: made through the plug-in's
// CreatePluginWindowObject, it reports size changes to a bound host once
// per new size, clears the plug-in keyboard input for one host name only,
// and runs the plug-in's timer work on the GUI tick while it exists.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "MPluginHooks.h"
#include "core/MControlType.h"
#include "core/MWindows.h"
#include "plugin/MPluginGuiHooks.h"
#include "plugin/MPluginWindow.h"
#include "plugin/core/CoreTestSupport.h"
#include "support/gui/MTestGui.h"

namespace MPluginWindowTest
{
using V = MVector2DT<int>;

// A host that counts the editor sizes it is told.
class SizeHost : public RecordingInterface
{
public:
    bool ChangeEditorSize(MVector2DT<int> size) override
    {
        sizes.push_back(size);
        return true;
    }
    std::vector<V> sizes;
};

class TimedPlugin : public CorePlugin
{
public:
    void OnTimer() override { ++ticks; }
    int ticks = 0;
};

class Fixture : public CoreTest
{
protected:
    Fixture() : savedCreate(MPluginHooks::CreatePluginWindowObject), savedKeyboard(MWindows::EnablePluginKeyboardInput)
    {
        MPluginGuiHooks::Install();
    }
    ~Fixture() override
    {
        plugin.hostInterface = nullptr;
        MPluginHooks::CreatePluginWindowObject = savedCreate;
        MWindows::EnablePluginKeyboardInput = savedKeyboard;
    }
    MAudioPlugin::MPluginWindow* Make()
    {
        MControl* const made = plugin.CreatePluginWindowObject(gui.root, MStringT<60>("Editor"));
        auto* const window = dynamic_cast<MAudioPlugin::MPluginWindow*>(made);
        EXPECT_NE(window, nullptr);
        return window;
    }

    MControl* (*savedCreate)(MControl&, MStringT<60> const&, MAudioPlugin&);
    bool savedKeyboard;
    MTestGui gui;
    TimedPlugin plugin;
    SizeHost host;
};
} // namespace MPluginWindowTest

using PluginWindow = MPluginWindowTest::Fixture;
using MPluginWindowTest::V;

TEST_F(PluginWindow, EveryNewSizeIsReportedOnceToABoundHost)
{
    struct Row
    {
        char const* what;
        bool bound;
        std::vector<V> sizes;
        std::vector<V> reported;
    } const rows[] = {
        {"the same size twice reports once", true, {{400, 300}, {400, 300}}, {{400, 300}}},
        {"the size it starts from is no change", true, {{0, 0}, {320, 200}}, {{320, 200}}},
        {"width or height alone is a change",
         true,
         {{400, 300}, {400, 301}, {401, 301}},
         {{400, 300}, {400, 301}, {401, 301}}},
        {"back to an earlier size is a change",
         true,
         {{400, 300}, {500, 300}, {400, 300}},
         {{400, 300}, {500, 300}, {400, 300}}},
        {"no host, no report", false, {{400, 300}, {500, 300}}, {}},
    };
    for (auto const& r : rows)
    {
        SCOPED_TRACE(r.what);
        host.sizes.clear();
        plugin.hostInterface = r.bound ? &host : nullptr;
        MAudioPlugin::MPluginWindow* const window = Make();
        ASSERT_NE(window, nullptr);
        EXPECT_EQ(window->ControlType, int(MControlType::Window));
        EXPECT_EQ(window->GetLastSize(), V(0, 0));
        V previous{0, 0};
        for (V const size : r.sizes)
        {
            window->AfterChangeSize(previous, size);
            previous = size;
        }
        EXPECT_EQ(host.sizes, r.reported);
        EXPECT_EQ(window->GetLastSize(), r.sizes.back()) << "kept with and without a host";
        delete window;
    }
}

TEST_F(PluginWindow, OnlyTheWholeKeyboardTakingHostNameClearsPluginKeyboardInput)
{
    struct Row
    {
        char const* name;
        bool bound;
        bool cleared;
    } const rows[] = {
        {"Reason", true, true},   {"REASON", true, true}, {"reason", true, true},  {"Reason Studios 12", true, true},
        {"", true, false},        {"Reas", true, false},  {"Reaper", true, false}, {"Logic", true, false},
        {"Reason", false, false},
    };
    for (auto const& r : rows)
    {
        SCOPED_TRACE(std::string("\"") + r.name + "\"" + (r.bound ? "" : " unbound"));
        MWindows::EnablePluginKeyboardInput = true;
        host.hostApplicationName = MStringT<60>(r.name);
        plugin.hostInterface = r.bound ? &host : nullptr;
        delete Make();
        EXPECT_EQ(MWindows::EnablePluginKeyboardInput, !r.cleared);
    }
}

TEST_F(PluginWindow, TheGuiTickRunsThePluginsTimerWorkUntilTheWindowGoes)
{
    MAudioPlugin::MPluginWindow* const window = Make();
    ASSERT_NE(window, nullptr);
    gui.Tick();
    gui.Tick();
    EXPECT_EQ(plugin.ticks, 2);
    MAudioPlugin::MPluginWindow* const second = Make();
    gui.Tick();
    EXPECT_EQ(plugin.ticks, 4) << "each window runs it";
    delete window;
    gui.Tick();
    EXPECT_EQ(plugin.ticks, 5);
    delete second;
    gui.Tick();
    gui.Tick();
    EXPECT_EQ(plugin.ticks, 5);
}
