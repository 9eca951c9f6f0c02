#pragma once

#include <cstdlib>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "support/gui/MX11DisplayLock.h"
#include "support/gui/MX11TestDisplay.h"

// The fixture of the tests on the X server (of DISPLAY: the Xvfb that
// scripts/test starts), over a fixture of the test's own (Base, whose
// SetUp runs first). A test is skipped, with the reason, where no server
// can be reached, before anything of it is made. What a fixture sets up
// beyond that goes into SetUpOnDisplay, which runs only when the server is
// there. A test that makes its connection and GUI module itself (locals,
// in an order of its own) uses this fixture for the skip alone. From
// before SetUpOnDisplay to the end of the fixture the test has the server
// to itself, also against the X11 tests of other processes
// (MX11DisplayLock).
template <class Base = ::testing::Test>
class MX11Fixture : public Base
{
protected:
    void SetUp() final
    {
        Base::SetUp();
        if (Base::IsSkipped() || Base::HasFatalFailure())
            return;
        std::string const why = MX11TestDisplay::Unavailable();
        if (!why.empty())
            GTEST_SKIP() << why;
        char const* const name = std::getenv("DISPLAY");
        displayLock = std::make_unique<MX11DisplayLock>(name);
        if (!displayLock->TakeForATest())
            GTEST_FAIL() << "the X display " << name << " stayed held by another process's X11 test";
        SetUpOnDisplay();
    }
    virtual void SetUpOnDisplay() {}

private:
    // Destroyed after the deriving fixture's members: its windows are gone
    // before another test may take the server.
    std::unique_ptr<MX11DisplayLock> displayLock;
};

// The same with the test's own connection (display) and a GUI module on
// the X11 window system (gui) as the fixture's: OpenDisplayAndGui opens
// them in that order (all that SetUpOnDisplay does unless a fixture says
// more), TearDown closes them in the other (the destructor too, after the
// deriving fixture's own members).
template <class Base = ::testing::Test>
class MX11GuiFixture : public MX11Fixture<Base>
{
protected:
    void SetUpOnDisplay() override { OpenDisplayAndGui(); }
    void TearDown() override
    {
        CloseDisplayAndGui();
        Base::TearDown();
    }

    void OpenDisplayAndGui()
    {
        display = std::make_unique<MX11TestDisplay>();
        gui = std::make_unique<MX11TestGui>();
    }
    void CloseDisplayAndGui()
    {
        gui.reset();
        display.reset();
    }

    std::unique_ptr<MX11TestDisplay> display;
    std::unique_ptr<MX11TestGui> gui;
};

using MX11Test = MX11Fixture<>;
using MX11GuiTest = MX11GuiFixture<>;
