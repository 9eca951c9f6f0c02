// Modal runs that hand their result over when the window closes: blocking
// in the nested loop stand-alone, modeless inside a host (the host's own
// loop, here the test's, keeps ticking while the window is open), the
// result delivered at the close either way, and nothing left behind when
// the opener goes first or done takes the opener with it.
#include "core/MModalRun.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/MControl.h"
#include "core/MWindows.h"
#include "menus/MMenuItem.h"
#include "menus/MMenu.h"
#include "support/gui/MTestGui.h"

namespace MModalRunTest
{
using CF = MControl::ControlFlag;

// A window with an opener control in it, embedded in a host's view or
// standing alone, and a two-item menu for the opener.
class Fixture : public ::testing::Test
{
protected:
    void MakeWindow(bool embedded)
    {
        window = std::make_unique<MControl>(gui.root, MStringT<60>("W"));
        window->Set(CF::AutoSize, false);
        window->Size = {200, 100};
        window->MakeWindow(nullptr, MStringT<60>("W"), 1, {0, 0}, {0, 0}, 0);
        if (embedded)
            window->SetSystemParent(&hostView, nullptr);
        window->Show();
        opener = new MControl(*window, MStringT<60>("Opener"));
    }
    std::unique_ptr<MMenu> Menu()
    {
        auto menu = std::make_unique<MMenu>(*opener, MStringT<60>("M"));
        menu->AddItem(new MMenuItem(MStringT<60>("One"), MStdIcon::Reset, 1, 0));
        menu->AddItem(new MMenuItem(MStringT<60>("Two"), MStdIcon::Help, 2, 0));
        return menu;
    }
    // Chooses the item of value in the menu open over the window.
    bool Choose(long long value)
    {
        auto* const menu = dynamic_cast<MMenu*>(window->GetTopLevelModalChild());
        if (menu == nullptr)
            return false;
        for (int i = 0; i < menu->GetItemCount(); ++i)
            if (menu->GetMenuItem(i)->Value == value)
            {
                menu->Current = i;
                menu->ExecuteSelected();
                return true;
            }
        return false;
    }
    bool Registered(MControl const* control) const
    {
        for (int i = 0; i < MWindows::Instance->Windows.GetCount(); ++i)
            if (MWindows::Instance->Windows[i] == control)
                return true;
        return false;
    }

    MTestGui gui;
    MRecordingWindowSystem& system = gui.system;
    int hostView = 0;
    std::unique_ptr<MControl> window;
    MControl* opener = nullptr;
};
} // namespace MModalRunTest

using ModalRun = MModalRunTest::Fixture;

// Stand-alone the menu runs in the nested loop, and done has the choice
// before Open answers, the menu already off the screen and the registry.
TEST_F(ModalRun, StandAloneTheRunBlocksAndDoneRunsBeforeOpenAnswers)
{
    MakeWindow(false);
    EXPECT_FALSE(MModalRun::IsModeless(*opener));
    system.modalStep = [](MControl& w)
    {
        auto& menu = dynamic_cast<MMenu&>(w);
        menu.Current = 1;
        menu.ExecuteSelected();
    };
    std::vector<long long> results;
    bool registeredInDone = true;
    MModalRun::Open(*opener, Menu(),
                    [&](MMenu& closed)
                    {
                        results.push_back(closed.Result);
                        registeredInDone = Registered(&closed);
                    });
    EXPECT_EQ(results, std::vector<long long>{2});
    EXPECT_FALSE(registeredInDone);
    EXPECT_EQ(system.Calls("DoModal M").size(), 1u);
    EXPECT_EQ(MModalRun::GetOpenCount(), 0);
}

// Inside a host Open answers at once with the menu showing and no nested
// loop; the host's loop ticks on with the menu open, and the choice
// reaches done when the menu closes, once; the close without a choice
// hands -1 over.
TEST_F(ModalRun, InsideAHostTheHostLoopTicksOnAndTheResultComesAtTheClose)
{
    for (long long const choice : {2LL, -1LL})
    {
        SCOPED_TRACE(choice);
        MakeWindow(true);
        EXPECT_TRUE(MModalRun::IsModeless(*opener));
        system.calls.clear();
        std::vector<long long> results;
        MModalRun::Open(*opener, Menu(), [&](MMenu& closed) { results.push_back(closed.Result); });
        EXPECT_TRUE(system.Calls("DoModal").empty()) << "no nested loop";
        ASSERT_NE(window->GetTopLevelModalChild(), nullptr) << "the menu is open";
        EXPECT_TRUE(window->GetTopLevelModalChild()->IsWindowVisible());
        EXPECT_EQ(MModalRun::GetOpenCount(), 1);
        int hostTicks = 0;
        for (int i = 0; i < 5; ++i)
        {
            gui.Tick();
            ++hostTicks;
        }
        EXPECT_EQ(hostTicks, 5);
        EXPECT_TRUE(results.empty()) << "nothing before the close";
        if (choice > 0)
            ASSERT_TRUE(Choose(choice));
        else
            window->GetTopLevelModalChild()->Close();
        for (int i = 0; i < 3; ++i)
            gui.Tick();
        EXPECT_EQ(results, std::vector<long long>{choice});
        EXPECT_EQ(window->GetTopLevelModalChild(), nullptr);
        EXPECT_EQ(MModalRun::GetOpenCount(), 0);
        window.reset();
    }
}

// The opener destroyed while the menu is open (the host closing the
// editor): the menu goes with it, done never runs, and a close queued
// before the destruction finds nobody.
TEST_F(ModalRun, AnOpenerDestroyedFirstTakesTheWindowAndDoneNeverRuns)
{
    for (bool const closedFirst : {false, true})
    {
        SCOPED_TRACE(closedFirst ? "close queued" : "open");
        MakeWindow(true);
        int calls = 0;
        MModalRun::Open(*opener, Menu(), [&](MMenu&) { ++calls; });
        MControl* const menu = window->GetTopLevelModalChild();
        ASSERT_NE(menu, nullptr);
        if (closedFirst)
        {
            ASSERT_TRUE(Choose(1));
        }
        delete opener;
        EXPECT_EQ(MModalRun::GetOpenCount(), 0);
        EXPECT_FALSE(Registered(menu)) << "the menu is gone";
        for (int i = 0; i < 3; ++i)
            gui.Tick();
        EXPECT_EQ(calls, 0);
        window.reset();
    }
    // The whole window going takes the opener and its run alike.
    MakeWindow(true);
    int calls = 0;
    MModalRun::Open(*opener, Menu(), [&](MMenu&) { ++calls; });
    window.reset();
    gui.Tick();
    EXPECT_EQ(MModalRun::GetOpenCount(), 0);
    EXPECT_EQ(calls, 0);
}

// done may destroy the opener (a choice that rebuilds the editor) and
// open the next run from the same opener before that.
TEST_F(ModalRun, DoneMayOpenTheNextRunAndDestroyTheOpener)
{
    MakeWindow(true);
    std::vector<long long> results;
    MModalRun::Open(*opener, Menu(),
                    [&](MMenu& closed)
                    {
                        results.push_back(closed.Result);
                        MModalRun::Open(*opener, Menu(), [&](MMenu& next) { results.push_back(next.Result); });
                    });
    ASSERT_TRUE(Choose(1));
    gui.Tick();
    EXPECT_EQ(results, std::vector<long long>{1});
    EXPECT_EQ(MModalRun::GetOpenCount(), 1) << "the second menu";
    ASSERT_TRUE(Choose(2));
    gui.Tick();
    EXPECT_EQ(results, (std::vector<long long>{1, 2}));

    MModalRun::Open(*opener, Menu(),
                    [&](MMenu& closed)
                    {
                        results.push_back(closed.Result);
                        delete opener;
                        opener = nullptr;
                    });
    ASSERT_TRUE(Choose(2));
    gui.Tick();
    EXPECT_EQ(results, (std::vector<long long>{1, 2, 2}));
    EXPECT_EQ(opener, nullptr);
    EXPECT_EQ(MModalRun::GetOpenCount(), 0);
}
