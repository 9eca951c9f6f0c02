// The plug-in window object: made through the plug-in's
// CreatePluginWindowObject, it reports size changes to a bound host once
// per new size, clears the plug-in keyboard input for one host name only,
// and runs the plug-in's timer work on the GUI tick while it exists.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "MPluginServices.h"
#include "core/MControlType.h"
#include "core/MWindows.h"
#include "plugin/MPluginGuiInstaller.h"
#include "plugin/MPluginWindow.h"
#include "plugin/core/CoreTestSupport.h"
#include "support/gui/MTestGui.h"

namespace MPluginWindowTest
{
using V = MVector2DT<int>;

// A host that counts the editor sizes it is told; with answering set it
// grants each at once, inside the request, as some hosts do.
class SizeHost : public RecordingInterface
{
public:
    bool ChangeEditorSize(MVector2DT<int> size) override
    {
        sizes.push_back(size);
        if (answering != nullptr)
            answering->AcceptHostResize(size);
        return true;
    }
    std::vector<V> sizes;
    MControl* answering = nullptr;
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
    Fixture() : savedEditor(MEditorServices::Installed.Get()), savedKeyboard(MWindows::EnablePluginKeyboardInput)
    {
        MPluginGuiInstaller::Install();
    }
    ~Fixture() override
    {
        plugin.hostInterface = nullptr;
        MEditorServices::Installed.Install(savedEditor);
        MWindows::EnablePluginKeyboardInput = savedKeyboard;
    }
    MAudioPlugin::MPluginWindow* Make()
    {
        MControl* const made = plugin.CreatePluginWindowObject(gui.root, MStringT<60>("Editor"));
        auto* const window = dynamic_cast<MAudioPlugin::MPluginWindow*>(made);
        EXPECT_NE(window, nullptr);
        return window;
    }

    MEditorServices* savedEditor;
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
        host.answering = window;
        V previous{0, 0};
        for (V const size : r.sizes)
        {
            window->AfterChangeSize(previous, size);
            previous = size;
        }
        EXPECT_EQ(host.sizes, r.reported);
        EXPECT_EQ(window->GetLastSize(), r.sizes.back()) << "kept with and without a host";
        host.answering = nullptr;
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

// A host that answers later: the window's own sizes (a drag) wait while a
// request is unanswered, and only the newest follows the answer; what the
// host gives is taken as it is and never asked back.
TEST_F(PluginWindow, OneRequestIsOutstandingAndTheHostsSizesAreNeverAskedBack)
{
    plugin.hostInterface = &host;
    MAudioPlugin::MPluginWindow* const window = Make();
    ASSERT_NE(window, nullptr);
    window->MinimalSize = {100, 50};
    window->AfterChangeSize({0, 0}, {400, 300});
    window->AfterChangeSize({400, 300}, {420, 310});
    window->AfterChangeSize({420, 310}, {440, 320});
    EXPECT_EQ(host.sizes, (std::vector<V>{{400, 300}})) << "the later sizes wait";
    EXPECT_TRUE(window->IsRequestOutstanding());

    // The answer, a few pixels off: taken, and the newest waiting size asked.
    window->AcceptHostResize({402, 299});
    EXPECT_EQ(window->Size, V(402, 299));
    EXPECT_EQ(host.sizes, (std::vector<V>{{400, 300}, {440, 320}}));
    EXPECT_TRUE(window->IsRequestOutstanding());

    // Its answer, and then sizes of the host's own: none asked back.
    for (V const given : {V{441, 318}, V{600, 200}, V{300, 300}, V{300, 301}})
    {
        window->AcceptHostResize(given);
        EXPECT_EQ(window->Size, given) << "within the limits, as given";
        EXPECT_EQ(window->GetLastSize(), given);
    }
    EXPECT_EQ(host.sizes.size(), 2u);
    EXPECT_FALSE(window->IsRequestOutstanding());

    // A size that came back to the one asked for clears what waited.
    window->AfterChangeSize({300, 301}, {500, 400});
    window->AfterChangeSize({500, 400}, {510, 410});
    window->AfterChangeSize({510, 410}, {500, 400});
    ASSERT_EQ(host.sizes.size(), 3u);
    window->AcceptHostResize({500, 400});
    EXPECT_EQ(host.sizes.size(), 3u) << "nothing waited";
    EXPECT_EQ(window->Size, V(500, 400));
    delete window;
}

// A size a drag arrives at that the host answered with another is the
// other: the host's window has it already and would not answer again.
TEST_F(PluginWindow, ADragAtASizeTheHostAnsweredTakesTheAnswer)
{
    plugin.hostInterface = &host;
    MAudioPlugin::MPluginWindow* const window = Make();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->GrantedSize({640, 240}), V(640, 240));
    window->AfterChangeSize({0, 0}, {640, 240});
    EXPECT_EQ(window->GrantedSize({640, 240}), V(640, 240)) << "not answered yet";
    window->AcceptHostResize({638, 241});
    EXPECT_EQ(window->GrantedSize({640, 240}), V(638, 241));
    EXPECT_EQ(window->GrantedSize({641, 240}), V(641, 240));
    window->AcceptHostResize({638, 241});
    EXPECT_EQ(window->GrantedSize({640, 240}), V(638, 241)) << "the same size passed on again keeps it";
    // A resize of the host's own answers nothing.
    window->AcceptHostResize({700, 262});
    EXPECT_EQ(window->GrantedSize({640, 240}), V(640, 240));
    delete window;
}

// A host that never answers (it refused, or its window had the size
// already) holds the next size back only for the wait.
TEST_F(PluginWindow, AnUnansweredRequestIsGivenUpAfterTheWait)
{
    plugin.hostInterface = &host;
    MAudioPlugin::MPluginWindow* const window = Make();
    ASSERT_NE(window, nullptr);
    window->AfterChangeSize({0, 0}, {400, 300});
    window->AfterChangeSize({400, 300}, {450, 320});
    int const ticks =
        (MAudioPlugin::MPluginWindow::AnswerWaitMs + MWindows::GetTimerPeriod() - 1) / MWindows::GetTimerPeriod();
    for (int i = 1; i < ticks; ++i)
        gui.Tick();
    EXPECT_EQ(host.sizes.size(), 1u) << "still waiting";
    gui.Tick();
    EXPECT_EQ(host.sizes, (std::vector<V>{{400, 300}, {450, 320}}));
    delete window;
}

// A size of the host's own below the window's limits cannot be taken: the
// window keeps its smallest size and asks for it once; the host's answer,
// whatever it is, is not asked back.
TEST_F(PluginWindow, AHostSizeBelowTheLimitsIsFollowedByOneRequest)
{
    plugin.hostInterface = &host;
    MAudioPlugin::MPluginWindow* const window = Make();
    ASSERT_NE(window, nullptr);
    window->MinimalSize = {320, 120};
    window->AcceptHostResize({300, 100});
    EXPECT_EQ(window->Size, V(320, 120));
    EXPECT_EQ(host.sizes, (std::vector<V>{{320, 120}}));
    window->AcceptHostResize({300, 100});
    EXPECT_EQ(host.sizes.size(), 1u) << "the answer is not asked back";
    delete window;
}

// Closed and opened again, the editor's new host view owes no answer to a
// request of the last one.
TEST_F(PluginWindow, ANewHostViewAnswersNothingTheLastOneWasAsked)
{
    plugin.hostInterface = &host;
    MAudioPlugin::MPluginWindow* const window = Make();
    ASSERT_NE(window, nullptr);
    window->AfterChangeSize({0, 0}, {400, 300});
    ASSERT_TRUE(window->IsRequestOutstanding());
    window->SetSystemParent(nullptr, nullptr);
    EXPECT_FALSE(window->IsRequestOutstanding());
    window->AfterChangeSize({400, 300}, {420, 310});
    EXPECT_EQ(host.sizes, (std::vector<V>{{400, 300}, {420, 310}}));
    delete window;
}

// The host's window tells the size the view was told already (its notify
// comes later): no news, and no answer to a request made meanwhile.
TEST_F(PluginWindow, TheSizeTheHostGaveLastPassedOnAgainAnswersNothing)
{
    plugin.hostInterface = &host;
    MAudioPlugin::MPluginWindow* const window = Make();
    ASSERT_NE(window, nullptr);
    window->AcceptHostResize({640, 240});
    window->AfterChangeSize({640, 240}, {700, 262});
    window->AfterChangeSize({700, 262}, {720, 270});
    ASSERT_EQ(host.sizes, (std::vector<V>{{700, 262}}));
    window->AcceptHostResize({640, 240});
    EXPECT_TRUE(window->IsRequestOutstanding()) << "the echo answers nothing";
    EXPECT_EQ(host.sizes.size(), 1u);
    window->AcceptHostResize({701, 262});
    EXPECT_EQ(host.sizes, (std::vector<V>{{700, 262}, {720, 270}})) << "the answer lets the waiting size go";
    EXPECT_TRUE(window->IsRequestOutstanding());
    delete window;
}
