// The X11 window system against a real X server (the display of DISPLAY):
// the connection and its answers, a plug-in view inside a fake host's
// window (tree, XEmbed, painting read back from the server, the host
// resizing and destroying its window), top-level panels, screens and work
// areas, the desktop scale, modal loops, cursors, the pointer and event
// flushing. Without a display every test here is skipped with the reason.
// Events are awaited with bounded waits on the connection, never sleeps.
#include "windowsystem/MWindowSystemX11.h"

#include "core/MControl.h"
#include "core/MControlType.h"
#include "core/MWindows.h"
#include "runtime/MException.h"
#include "core/MCursor.h"
#include "support/gui/MX11Test.h"
#include "support/gui/MX11TestDisplay.h"

#include <gtest/gtest.h>

#include <poll.h>
#include <sys/uio.h>
#include <xcb/randr.h>
#include <xcb/xcbext.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace MWindowSystemX11Test
{
using CF = MControl::ControlFlag;
using V = MVector2DT<int>;
using R = MRectT<int>;

// A window (or child) that fills its rectangle with one colour and, when it
// has one, a smaller rectangle with a second, blended one (the software
// drawer's own arithmetic then decides the pixels).
class Filled : public MControl
{
public:
    Filled(MControl& parent, char const* id, MColor fill, MColor blend)
        : MControl(parent, MStringT<60>(id)), fill(fill), blend(blend)
    {
        Set(CF::AutoSize, false);
    }
    bool PaintBackground(MDrawer& drawer) override
    {
        V const size = GetEffectiveSize();
        drawer.FillRectangle(R(0, 0, size.x - 1, size.y - 1), fill, MColorOp::Copy);
        if (blend.A != 0)
            drawer.FillRectangle(R(2, 2, size.x / 2, size.y / 2), blend, MColorOp::AlphaBlend);
        ++paints;
        return true;
    }
    void Paint(MDrawer&) override {}
    // The sizes the host gave, recorded.
    void AcceptHostResize(V size) override
    {
        hostSizes.push_back(size);
        MControl::AcceptHostResize(size);
    }

    MColor fill;
    MColor blend;
    int paints = 0;
    std::vector<V> hostSizes;
};

// The environment variable put back when the test ends.
class EnvironmentKeeper
{
public:
    explicit EnvironmentKeeper(char const* name) : name(name)
    {
        if (char const* value = std::getenv(name))
        {
            had = true;
            saved = value;
        }
    }
    ~EnvironmentKeeper()
    {
        if (had)
            setenv(name, saved.c_str(), 1);
        else
            unsetenv(name);
    }
    EnvironmentKeeper(EnvironmentKeeper const&) = delete;
    EnvironmentKeeper& operator=(EnvironmentKeeper const&) = delete;

private:
    char const* name;
    bool had = false;
    std::string saved;
};

class Fixture : public MX11GuiTest
{
protected:
    using CF = MWindowSystemX11Test::CF;
    using V = MWindowSystemX11Test::V;
    using R = MWindowSystemX11Test::R;
    using Filled = MWindowSystemX11Test::Filled;

    void TearDown() override
    {
        windows.clear();
        CloseDisplayAndGui();
    }

    MWindowSystemX11& System() { return gui->system; }

    // A window of the given size whose system window is a view for a host
    // (viewOnly) or a panel of its own.
    Filled& MakeWindow(V size, bool viewOnly, V position = {0, 0}, MColor fill = {40, 90, 200, 255},
                       MColor blend = {250, 120, 10, 128})
    {
        windows.push_back(std::make_unique<Filled>(gui->root, "W", fill, blend));
        Filled& window = *windows.back();
        window.Size = size;
        window.MakeWindow(nullptr, MStringT<60>("Test window"), 1, position, {0, 0}, viewOnly ? 1 : 0);
        return window;
    }
    // A view for a host of the given size, shown in a host window of that
    // size made for it (parent).
    Filled& ShowInHost(V size, xcb_window_t& parent, MColor fill = {40, 90, 200, 255},
                       MColor blend = {250, 120, 10, 128})
    {
        parent = display->CreateHostParent(size.x, size.y);
        Filled& window = MakeWindow(size, true, {0, 0}, fill, blend);
        window.SetSystemParent(reinterpret_cast<void*>(std::uintptr_t(parent)), nullptr);
        window.Show();
        gui->Settle();
        return window;
    }
    MX11WindowDescriptor& Descriptor(MControl& window)
    {
        MX11WindowDescriptor* const d = MWindowSystemX11::GetDescriptor(window);
        EXPECT_NE(d, nullptr);
        return *d;
    }
    // The view's pixels on the server against the back buffer, exactly
    // (alpha aside); the number of differing pixels.
    int DifferingPixels(MX11WindowDescriptor& d)
    {
        MBitmap const& back = d.BackBuffer;
        std::vector<std::uint32_t> const shown = display->ReadPixels(d.View, back.Width, back.Height);
        EXPECT_EQ(shown.size(), std::size_t(back.Width) * std::size_t(back.Height));
        int differing = 0;
        for (int y = 0; y < back.Height; ++y)
            for (int x = 0; x < back.Width; ++x)
            {
                MColor const c = back.PixelAt(x, y);
                std::uint32_t const expected = std::uint32_t(c.R) << 16 | std::uint32_t(c.G) << 8 | c.B;
                std::size_t const i = std::size_t(y) * std::size_t(back.Width) + std::size_t(x);
                if (i >= shown.size() || shown[i] != expected)
                    ++differing;
            }
        return differing;
    }

    std::vector<std::unique_ptr<Filled>> windows;
};
} // namespace MWindowSystemX11Test

using X11WindowSystem = MWindowSystemX11Test::Fixture;

// Without a display the registry is left without a window system, and the
// next start, with one, gets it.
TEST(X11WindowSystemStart, NoDisplayIsAClearErrorAndTheNextStartTriesAgain)
{
    MWindowSystemX11Test::EnvironmentKeeper keep("DISPLAY");
    std::string const why = MX11TestDisplay::Unavailable();
    std::string const original = std::getenv("DISPLAY") != nullptr ? std::getenv("DISPLAY") : "";
    unsetenv("DISPLAY");
    MTestDataHome home;
    MWindowsModule module;
    ASSERT_NE(MWindows::Instance, nullptr);
    try
    {
        MWindows::Instance->Initialize(nullptr);
        ADD_FAILURE() << "no exception";
    }
    catch (MException const& e)
    {
        MStringT<60> const message = e.GetMessage();
        std::string text;
        for (int i = 0; i < message.GetLength(); ++i)
            text += char(message[i]);
        EXPECT_EQ(text, "Could not open the X display.");
    }
    EXPECT_EQ(MWindows::GetWindowSystem(), nullptr);
    if (!why.empty())
        GTEST_SKIP() << "the second start needs a display: " << why;
    setenv("DISPLAY", original.c_str(), 1);
    MWindows::Instance->Initialize(nullptr);
    EXPECT_NE(dynamic_cast<MWindowSystemX11*>(MWindows::GetWindowSystem()), nullptr);
}

TEST_F(X11WindowSystem, InitializeAnswersInfoCapabilitiesAndWatchesTheConnection)
{
    MWindowSystem::Info const info = System().GetInfo();
    EXPECT_EQ(info.Version, 0);
    std::string name, vendor;
    for (int i = 0; i < info.Name.GetLength(); ++i)
        name += char(info.Name[i]);
    for (int i = 0; i < info.Description.GetLength(); ++i)
        vendor += char(info.Description[i]);
    EXPECT_EQ(name, "X11 window-system");
    EXPECT_EQ(vendor, display->Vendor());
    EXPECT_EQ(System().GetCapabilities(), 3);
    std::vector<int> const fds = System().GetFds();
    ASSERT_EQ(fds.size(), 2u);
    EXPECT_EQ(fds[0], System().GetConnection()->GetFd());
    // Both descriptors are on the run loop that was current at Initialize.
    EXPECT_TRUE(gui->loop.Ready(fds[0]));
    EXPECT_TRUE(gui->loop.Ready(fds[1]));
}

// The editor's view is a child of the host's window, mapped, with
// _XEMBED_INFO, and shows exactly the back buffer the software drawer
// painted, through MIT-SHM and through plain put-image requests.
TEST_F(X11WindowSystem, AnEmbeddedViewShowsExactlyTheBackBuffer)
{
    for (bool shm : {true, false})
    {
        SCOPED_TRACE(shm ? "MIT-SHM" : "put-image");
        System().SetUseSharedMemory(shm);
        xcb_window_t const parent = display->CreateHostParent(300, 200);
        Filled& window = MakeWindow({203, 121}, true);
        MX11WindowDescriptor& d = Descriptor(window);
        EXPECT_EQ(d.Frame, 0u) << "a view for a host has no panel";
        window.SetSystemParent(reinterpret_cast<void*>(std::uintptr_t(parent)), nullptr);
        window.Show();
        gui->Settle();
        ASSERT_NE(d.View, 0u);
        EXPECT_EQ(display->Children(parent), std::vector<xcb_window_t>{d.View});
        EXPECT_TRUE(display->IsMapped(d.View));
        xcb_atom_t const info = display->Atom("_XEMBED_INFO");
        EXPECT_EQ(display->Property(d.View, info), (std::vector<std::uint32_t>{0, 1}));
        ASSERT_EQ(d.BackBuffer.Width, 203);
        ASSERT_EQ(d.BackBuffer.Height, 121);
        EXPECT_GT(window.paints, 0);
        // The drawer's pixels: the fill, and the blend over it.
        MColor const plain = d.BackBuffer.PixelAt(150, 100);
        EXPECT_EQ((std::vector<int>{plain.R, plain.G, plain.B}), (std::vector<int>{40, 90, 200}));
        MColor const blended = d.BackBuffer.PixelAt(10, 10);
        EXPECT_NE(blended.GetWord() & 0xffffffu, plain.GetWord() & 0xffffffu);
        EXPECT_EQ(DifferingPixels(d), 0);
        // A repaint of a part after a change shows the new pixels.
        window.fill = MColor(5, 250, 60, 255);
        window.Invalidate(R(0, 0, 202, 120));
        gui->Tick();
        gui->Settle();
        EXPECT_EQ(d.BackBuffer.PixelAt(150, 100).G, 250);
        EXPECT_EQ(DifferingPixels(d), 0);
        windows.clear();
        display->Destroy(parent);
    }
}

// The host resizing its window lays the editor out at the new size, and the
// view follows; taking the view out destroys it, putting it back makes a
// new child, ten times over.
TEST_F(X11WindowSystem, TheHostResizesDetachesAndReattachesTheView)
{
    xcb_window_t parent = 0;
    Filled& window = ShowInHost({160, 100}, parent, {200, 10, 10, 255}, {0, 0, 0, 0});
    MX11WindowDescriptor& d = Descriptor(window);
    display->Resize(parent, 240, 130);
    ASSERT_TRUE(gui->WaitFor([&] { return window.Size == V{240, 130}; })) << "no ConfigureNotify of the parent";
    gui->Tick();
    gui->Settle();
    EXPECT_EQ(d.BackBuffer.Width, 240);
    EXPECT_EQ(d.BackBuffer.Height, 130);
    EXPECT_EQ(DifferingPixels(d), 0);

    std::vector<xcb_window_t> views;
    for (int cycle = 0; cycle < 10; ++cycle)
    {
        window.SetSystemParent(nullptr, nullptr);
        gui->Settle();
        EXPECT_TRUE(display->Children(parent).empty()) << "cycle " << cycle;
        EXPECT_EQ(d.View, 0u);
        window.SetSystemParent(reinterpret_cast<void*>(std::uintptr_t(parent)), nullptr);
        gui->Settle();
        ASSERT_EQ(display->Children(parent).size(), 1u) << "cycle " << cycle;
        views.push_back(d.View);
    }
    EXPECT_NE(views.front(), views.back()) << "each attach makes a new view";
    EXPECT_EQ(DifferingPixels(d), 0);
}

// Two resizes of the host's window before the editor's turn: the notify of
// the first is stale (the window has the second size already) and is not
// taken, or the editor would go back to it and answer it; the second is
// taken as the host's size. A move of the host's window passes its size on
// again, as the answer to a request it may be.
TEST_F(X11WindowSystem, AStaleNotifyOfTheHostsWindowIsNotTaken)
{
    xcb_window_t parent = 0;
    Filled& window = ShowInHost({160, 100}, parent);
    window.hostSizes.clear();
    display->Resize(parent, 200, 120);
    display->Resize(parent, 240, 130);
    ASSERT_TRUE(gui->WaitFor([&] { return window.Size == V{240, 130}; })) << "no ConfigureNotify of the parent";
    gui->Settle();
    EXPECT_EQ(window.hostSizes, (std::vector<V>{{240, 130}}));
    EXPECT_EQ(display->Placement(Descriptor(window).View).GetWidth(), 240);
    display->Move(parent, 30, 40);
    ASSERT_TRUE(gui->WaitFor([&] { return window.hostSizes.size() == 2; }));
    EXPECT_EQ(window.hostSizes.back(), (V{240, 130}));
    EXPECT_EQ(window.Size, (V{240, 130}));
}

// A host that destroys its window before taking the view out leaves the
// view forgotten; detaching and destroying afterwards touch nothing of it.
TEST_F(X11WindowSystem, AParentDestroyedBeforeDetachIsForgotten)
{
    xcb_window_t parent = 0;
    Filled& window = ShowInHost({120, 80}, parent);
    MX11WindowDescriptor& d = Descriptor(window);
    display->Destroy(parent);
    ASSERT_TRUE(gui->WaitFor([&] { return d.View == 0; })) << "no DestroyNotify";
    EXPECT_EQ(d.HostParent, 0u);
    window.SetSystemParent(nullptr, nullptr);
    window.DestroySystemWindow();
    gui->Settle();
    EXPECT_FALSE(System().GetConnection()->HasError());
    EXPECT_EQ(MWindowSystemX11::GetDescriptor(window), nullptr);
}

// Taken out after the host destroyed its window but before that news came:
// the requests on the dead windows fail with BadWindow, which is logged and
// not fatal.
TEST_F(X11WindowSystem, ADetachAfterTheParentDiedIsNotFatal)
{
    xcb_window_t parent = 0;
    Filled& window = ShowInHost({120, 80}, parent);
    display->Destroy(parent);
    window.SetSystemParent(nullptr, nullptr);
    window.SetSystemParent(reinterpret_cast<void*>(std::uintptr_t(parent)), nullptr);
    gui->Settle();
    EXPECT_FALSE(System().GetConnection()->HasError());
    EXPECT_EQ(Descriptor(window).View, 0u) << "the view made in the dead window is forgotten";
    xcb_window_t const again = display->CreateHostParent(120, 80);
    window.SetSystemParent(reinterpret_cast<void*>(std::uintptr_t(again)), nullptr);
    gui->Settle();
    EXPECT_EQ(display->Children(again), std::vector<xcb_window_t>{Descriptor(window).View});
}

// A panel is an undecorated top-level dialog that answers the window
// manager's close request; it is placed, moved, shown and hidden.
TEST_F(X11WindowSystem, APanelIsAnUndecoratedTopLevelWindow)
{
    Filled& window = MakeWindow({180, 90}, false, {100, 60});
    MX11WindowDescriptor& d = Descriptor(window);
    ASSERT_NE(d.Frame, 0u);
    gui->Settle();
    EXPECT_EQ(display->Children(d.Frame), std::vector<xcb_window_t>{d.View});
    EXPECT_EQ(display->Property(d.Frame, display->Atom("_MOTIF_WM_HINTS")),
              (std::vector<std::uint32_t>{2, 0, 0, 0, 0}));
    EXPECT_EQ(display->Property(d.Frame, display->Atom("_NET_WM_WINDOW_TYPE")),
              std::vector<std::uint32_t>{display->Atom("_NET_WM_WINDOW_TYPE_DIALOG")});
    EXPECT_EQ(display->Property(d.Frame, display->Atom("WM_PROTOCOLS")),
              std::vector<std::uint32_t>{display->Atom("WM_DELETE_WINDOW")});
    std::vector<std::uint32_t> const name = display->Property(d.Frame, display->Atom("_NET_WM_NAME"));
    EXPECT_EQ(std::string(name.begin(), name.end()), "Test window");
    EXPECT_EQ(System().GetPositionAndSize(window), R(100, 60, 279, 149));
    EXPECT_EQ(System().IsVisible(window), 0);

    window.Show();
    gui->Settle();
    EXPECT_EQ(System().IsVisible(window), 1);
    EXPECT_TRUE(display->IsMapped(d.Frame));
    EXPECT_EQ(DifferingPixels(d), 0);
    window.SetWindowPositionAndSize(R(200, 150, 399, 249));
    gui->Settle();
    EXPECT_EQ(System().GetPositionAndSize(window), R(200, 150, 399, 249));
    ASSERT_TRUE(gui->WaitFor([&] { return window.Size == V{200, 100}; }));
    EXPECT_EQ(window.Position, V(200, 150));

    // The window manager's close button.
    display->SendClientMessage(d.Frame, display->Atom("WM_PROTOCOLS"), {display->Atom("WM_DELETE_WINDOW"), 0});
    ASSERT_TRUE(gui->WaitFor([&] { return System().IsVisible(window) == 0; }));
    EXPECT_FALSE(window.Has(CF::Visible));
}

// Screens: the RandR monitor of the Xvfb screen, cut by the work area when
// a desktop publishes one; a position on no screen gives the main one.
TEST_F(X11WindowSystem, ScreensAreTheMonitorsCutByTheWorkArea)
{
    R const whole(0, 0, display->ScreenWidth() - 1, display->ScreenHeight() - 1);
    xcb_atom_t const workArea = display->Atom("_NET_WORKAREA");
    display->DeleteProperty(display->Root(), workArea);
    EXPECT_EQ(System().GetScreenRect(nullptr), whole);
    V const outside{-500, -500};
    EXPECT_EQ(System().GetScreenRect(&outside), whole);

    display->SetProperty(display->Root(), workArea, XCB_ATOM_CARDINAL, 32,
                         {0, 30, std::uint32_t(display->ScreenWidth()), std::uint32_t(display->ScreenHeight() - 60)});
    R const visible(0, 30, whole.x2, whole.y2 - 30);
    V const inside{20, 40};
    EXPECT_EQ(System().GetScreenRect(nullptr), visible);
    EXPECT_EQ(System().GetScreenRect(&inside), visible);
    Filled& window = MakeWindow({100, 50}, false, {300, 300});
    EXPECT_EQ(System().GetControlScreenRect(window), visible);
    // A menu placed at the bottom right stays on the visible area.
    window.SetMenuPosition(V(whole.x2, whole.y2));
    EXPECT_EQ(window.Position, V(whole.x2 - 99, visible.y2 - 49));
    display->DeleteProperty(display->Root(), workArea);
}

// With high-DPI handling the desktop's Xft.dpi / 96 is the factor (never
// below 1); without it, 1.
TEST_F(X11WindowSystem, TheDesktopScaleIsXftDpiOver96)
{
    struct Row
    {
        char const* resources;
        bool hdpi;
        double factor;
    } const rows[] = {
        {"Xft.antialias:\t1\nXft.dpi:\t192\n", true, 2.0},
        {"Xft.dpi: 144", true, 1.5},
        {"Xft.dpi:\t72\n", true, 1.0},
        {"Xft.dpi:\tlarge\n", true, 1.0},
        {"Xft.dpi:\t192\n", false, 1.0},
    };
    bool const hdpi = MWindows::EnableHDPI;
    for (Row const& row : rows)
    {
        SCOPED_TRACE(row.resources);
        display->SetText(display->Root(), XCB_ATOM_RESOURCE_MANAGER, row.resources);
        MWindows::EnableHDPI = row.hdpi;
        MWindowSystemX11 system;
        system.Initialize(*MWindows::Instance);
        EXPECT_DOUBLE_EQ(system.GetDefaultFactor(), row.factor);
    }
    MWindows::EnableHDPI = hdpi;
    display->DeleteProperty(display->Root(), XCB_ATOM_RESOURCE_MANAGER);
}

// A 2x desktop (Xft.dpi 192) scales stand-alone windows and panels by 2;
// a view made to live inside a host's window is scaled only by the host's
// factor: 1 until the host gives one, then that one.
TEST_F(X11WindowSystem, TheDesktopScalesPanelsAndOnlyTheHostScalesItsEditor)
{
    bool const hdpi = MWindows::EnableHDPI;
    MWindows::EnableHDPI = true;
    display->SetText(display->Root(), XCB_ATOM_RESOURCE_MANAGER, "Xft.dpi:\t192\n");
    {
        MWindowSystemX11 system;
        system.Initialize(*MWindows::Instance);
        MControl panel(gui->root, MStringT<60>("Panel"));
        MControl editor(gui->root, MStringT<60>("Editor"));
        system.CreateWindowControl(panel, MStringT<60>("Panel"), 0, {10, 10}, {60, 40}, 0);
        system.CreateWindowControl(editor, MStringT<60>("Editor"), 0, {0, 0}, {60, 40}, 1);
        EXPECT_DOUBLE_EQ(system.GetDPIFactor(panel), 2.0);
        EXPECT_DOUBLE_EQ(system.GetDPIFactor(editor), 1.0);
        system.UpdateDPIFactor(editor);
        EXPECT_DOUBLE_EQ(system.GetDPIFactor(editor), 1.0) << "no factor from the host yet";
        MWindowSystemX11::GetDescriptor(editor)->SetContentScale(1.5);
        system.UpdateDPIFactor(editor);
        EXPECT_DOUBLE_EQ(system.GetDPIFactor(editor), 1.5);
        system.UpdateDPIFactor(panel);
        EXPECT_DOUBLE_EQ(system.GetDPIFactor(panel), 2.0);
        system.DestroyWindowControl(editor);
        system.DestroyWindowControl(panel);
    }
    MWindows::EnableHDPI = hdpi;
    display->DeleteProperty(display->Root(), XCB_ATOM_RESOURCE_MANAGER);
}

// A modal panel runs a nested loop in which the GUI tick goes on; the first
// EndModal's result is kept. The window manager's close request ends it
// too, also at an FPS of 0 from a hand-edited settings file (whose tick
// then comes once a second instead of dividing by zero).
TEST_F(X11WindowSystem, DoModalTicksUntilTheFirstEndModal)
{
    struct Row
    {
        std::int32_t fps;
        bool closedByTheWindowManager;
        int ticks;
        int result;
    } const rows[] = {{200, false, 3, MModalValue::Ok}, {0, true, 0, MModalValue::Cancel}};
    std::int32_t const fps = MWindows::FPS;
    for (Row const& row : rows)
    {
        SCOPED_TRACE(row.fps);
        MWindows::FPS = row.fps;
        Filled& window = MakeWindow({120, 60}, false, {50, 50});
        MX11WindowDescriptor& d = Descriptor(window);
        int ticks = 0;
        bool modalShown = false;
        struct Listener : MEventTarget
        {
            std::function<void()> body;
            void OnNotify(MOnNotifyParams&) { body(); }
        } listener;
        listener.body = [&]
        {
            if (++ticks == 1)
                modalShown =
                    display->IsMapped(d.Frame) && display->Property(d.Frame, display->Atom("_NET_WM_STATE")) ==
                                                      std::vector<std::uint32_t>{display->Atom("_NET_WM_STATE_MODAL")};
            if (ticks == row.ticks)
            {
                window.EndModal(MModalValue::Ok);
                window.EndModal(MModalValue::Cancel);
            }
        };
        MWindows::Instance->OnNotify.Add(&listener, &Listener::OnNotify);
        if (row.closedByTheWindowManager)
            display->SendClientMessage(d.Frame, display->Atom("WM_PROTOCOLS"), {display->Atom("WM_DELETE_WINDOW"), 0});
        EXPECT_EQ(window.DoModal(), row.result);
        EXPECT_EQ(ticks, row.ticks);
        EXPECT_EQ(modalShown, row.ticks > 0);
        gui->Settle();
        EXPECT_FALSE(display->IsMapped(d.Frame)) << "hidden after the modal run";
        windows.clear();
    }
    MWindows::FPS = fps;
}

// A modal run never waits without end: Escape that no control takes, the
// window destroyed by another client (a host taking its window) and the
// window's system window going each end it as cancelled. Each way is taken
// at the first tick; a run that did not end is ended with Ok after 100
// ticks, so a failure shows as a wrong result rather than a hang.
TEST_F(X11WindowSystem, AModalRunAlwaysHasAWayOut)
{
    enum Way
    {
        Escape,
        DestroyedByAnotherClient,
        SystemWindowGone
    };
    struct Row
    {
        char const* name;
        Way way;
    } const rows[] = {{"Escape", Escape},
                      {"destroyed by another client", DestroyedByAnotherClient},
                      {"system window gone", SystemWindowGone}};
    std::int32_t const fps = MWindows::FPS;
    MWindows::FPS = 200;
    for (Row const& row : rows)
    {
        SCOPED_TRACE(row.name);
        Filled& window = MakeWindow({120, 60}, false, {50, 50});
        MX11WindowDescriptor& d = Descriptor(window);
        xcb_window_t const frame = d.Frame, view = d.View;
        int ticks = 0;
        struct Listener : MEventTarget
        {
            std::function<void()> body;
            void OnNotify(MOnNotifyParams&) { body(); }
        } listener;
        listener.body = [&]
        {
            ++ticks;
            if (ticks == 1 && row.way == Escape)
            {
                display->SetInputFocus(view);
                display->FakeKey(0xff1b, true);
                display->FakeKey(0xff1b, false);
            }
            else if (ticks == 1 && row.way == DestroyedByAnotherClient)
                display->Destroy(frame);
            else if (ticks == 1 && row.way == SystemWindowGone)
                window.DestroySystemWindow();
            else if (ticks == 100)
                window.EndModal(MModalValue::Ok);
        };
        MWindows::Instance->OnNotify.Add(&listener, &Listener::OnNotify);
        EXPECT_EQ(window.DoModal(), MModalValue::Cancel);
        EXPECT_LT(ticks, 100);
        gui->Settle();
        windows.clear();
    }
    MWindows::FPS = fps;
}

// A style cursor becomes one ARGB cursor, made once and kept in the
// cursor's tag set; a cursor without a picture shows the standard one.
TEST_F(X11WindowSystem, ACustomCursorIsMadeOnceAndKept)
{
    Filled& window = MakeWindow({64, 64}, false, {10, 10});
    MCursor cursor;
    cursor.Image = new MBitmap(V{16, 16});
    cursor.Image->Fill(MColor(255, 255, 255, 255));
    cursor.HotSpotX = 3;
    cursor.HotSpotY = 4;
    System().SetMouseCursor(window, cursor, MStdCursor::Arrow);
    auto* const native = dynamic_cast<MX11Cursor*>(cursor.Tags.Get(MX11Cursor::Key));
    ASSERT_NE(native, nullptr);
    EXPECT_NE(native->Cursor, 0u);
    System().SetMouseCursor(window, cursor, MStdCursor::Link);
    EXPECT_EQ(cursor.Tags.Get(MX11Cursor::Key), native);

    MCursor plain;
    for (int standard : {0, 4, 5, 10, 14, 15, 16, -1})
        System().SetMouseCursor(window, plain, MStdCursor::Enum(standard));
    auto* const none = dynamic_cast<MX11Cursor*>(plain.Tags.Get(MX11Cursor::Key));
    ASSERT_NE(none, nullptr);
    EXPECT_EQ(none->Cursor, 0u);
    gui->Settle();
    EXPECT_FALSE(System().GetConnection()->HasError());
}

// The pointer: its screen position, its position in a window (none beyond
// 10000 pixels) and no buttons held.
TEST_F(X11WindowSystem, ThePointerIsReadFromTheServer)
{
    Filled& window = MakeWindow({100, 80}, false, {200, 100});
    window.Show();
    gui->Settle();
    R const placed = System().GetPositionAndSize(window);
    display->WarpPointer(placed.x1 + 30, placed.y1 + 50);
    EXPECT_EQ(System().GetMouseCursorPos(), V(placed.x1 + 30, placed.y1 + 50));
    EXPECT_EQ(System().GetWindowMouseCursorPos(window), V(30, 50));
    EXPECT_EQ(System().GetButtons(), 0);
    EXPECT_EQ(System().SetWindowMouseCursorPos(window, V(1, 1)), 0);
    Filled& embedded = MakeWindow({50, 50}, true);
    embedded.Position = {-20000, 0};
    EXPECT_EQ(System().GetWindowMouseCursorPos(embedded), V(0, 0)) << "no view: the pointer less Position";
}

// FlushMessages dispatches at most 100 events a call, none while flushing
// is disabled.
TEST_F(X11WindowSystem, FlushMessagesDispatchesAtMostAHundredEvents)
{
    Filled& window = MakeWindow({40, 40}, false, {10, 10});
    gui->Settle();
    MX11WindowDescriptor& d = Descriptor(window);
    xcb_atom_t const unknown = display->Atom("DRIFT_TEST_MESSAGE");
    for (int i = 0; i < 150; ++i)
        display->SendClientMessage(d.View, unknown, {std::uint32_t(i)});
    System().GetConnection()->Sync();
    std::int32_t const enabled = MWindows::FlushMessagesEnabled;
    MWindows::FlushMessagesEnabled = 0;
    EXPECT_EQ(System().FlushMessages(window), 0);
    MWindows::FlushMessagesEnabled = enabled;
    EXPECT_EQ(System().FlushMessages(window), 100);
    EXPECT_EQ(System().FlushMessages(window), 50);
    EXPECT_EQ(System().FlushMessages(window), 0);
}

// A screenshot is the back buffer, opaque.
TEST_F(X11WindowSystem, AScreenshotIsTheOpaqueBackBuffer)
{
    Filled& window = MakeWindow({30, 20}, false, {10, 10}, {10, 20, 30, 255}, {0, 0, 0, 0});
    window.Show();
    MBitmap shot;
    ASSERT_EQ(System().GetScreenshot(window, shot), 1);
    ASSERT_EQ(shot.Width, 30);
    ASSERT_EQ(shot.Height, 20);
    MColor const c = shot.PixelAt(5, 5);
    EXPECT_EQ((std::vector<int>{c.R, c.G, c.B, c.A}), (std::vector<int>{10, 20, 30, 255}));
}

// XEmbed: the embedder's EMBEDDED_NOTIFY maps the view, WINDOW_ACTIVATE and
// DEACTIVATE reach the window as activation events.
TEST_F(X11WindowSystem, XEmbedMessagesMapAndActivateTheView)
{
    xcb_window_t parent = 0;
    Filled& window = ShowInHost({100, 60}, parent);
    MX11WindowDescriptor& d = Descriptor(window);
    xcb_unmap_window(display->Get(), d.View);
    display->Sync();
    EXPECT_FALSE(display->IsMapped(d.View));
    xcb_atom_t const xembed = display->Atom("_XEMBED");
    display->SendClientMessage(d.View, xembed, {0, 0 /* EMBEDDED_NOTIFY */, 0, parent, 0});
    ASSERT_TRUE(gui->WaitFor([&] { return display->IsMapped(d.View); }));
    window.Set(CF::Active, false);
    display->SendClientMessage(d.View, xembed, {0, 1 /* WINDOW_ACTIVATE */, 0, 0, 0});
    ASSERT_TRUE(gui->WaitFor([&] { return window.Has(CF::Active); }));
}

// A panel owned by the embedded editor is transient for the host's
// top-level window.
TEST_F(X11WindowSystem, APanelOfTheEditorIsTransientForTheHostsTopLevel)
{
    xcb_window_t const top = display->CreateHostParent(200, 150);
    xcb_window_t const inner = xcb_generate_id(display->Get());
    xcb_create_window(display->Get(), XCB_COPY_FROM_PARENT, inner, top, 5, 5, 150, 100, 0,
                      XCB_WINDOW_CLASS_INPUT_OUTPUT, XCB_COPY_FROM_PARENT, 0, nullptr);
    xcb_map_window(display->Get(), inner);
    display->Sync();
    Filled& editor = MakeWindow({150, 100}, true);
    editor.SetSystemParent(reinterpret_cast<void*>(std::uintptr_t(inner)), nullptr);
    editor.Show();
    windows.push_back(std::make_unique<Filled>(gui->root, "P", MColor(1, 2, 3, 255), MColor(0, 0, 0, 0)));
    Filled& panel = *windows.back();
    panel.Size = {80, 40};
    panel.MakeWindow(&editor, MStringT<60>("Panel"), 0, {30, 30}, {0, 0}, 0);
    gui->Settle();
    EXPECT_EQ(panel.OwnerWindow, &editor);
    EXPECT_EQ(display->Property(Descriptor(panel).Frame, XCB_ATOM_WM_TRANSIENT_FOR), std::vector<std::uint32_t>{top});
}

// The host's content scale becomes the window's factor at the next
// UpdateDPIFactor (high-DPI handling on); a change below 1e-10 is none.
TEST_F(X11WindowSystem, TheHostsContentScaleIsTheEditorsFactor)
{
    bool const hdpi = MWindows::EnableHDPI;
    MWindows::EnableHDPI = true;
    Filled& window = MakeWindow({100, 60}, true);
    MX11WindowDescriptor& d = Descriptor(window);
    EXPECT_DOUBLE_EQ(System().GetDPIFactor(window), System().GetDefaultFactor());
    d.SetContentScale(2.0);
    System().UpdateDPIFactor(window);
    EXPECT_DOUBLE_EQ(System().GetDPIFactor(window), 2.0);
    d.SetContentScale(2.0 + 1e-12);
    System().UpdateDPIFactor(window);
    EXPECT_DOUBLE_EQ(d.Scale, 2.0);
    MWindows::EnableHDPI = false;
    EXPECT_DOUBLE_EQ(System().GetDPIFactor(window), System().GetDefaultFactor());
    MWindows::EnableHDPI = hdpi;
}

// Maximize fills the visible screen and keeps the old rectangle, which
// UnMaximize puts back; a second Maximize does nothing.
TEST_F(X11WindowSystem, MaximizeFillsTheScreenAndUnMaximizeRestores)
{
    Filled& window = MakeWindow({200, 100}, false, {40, 50});
    window.Show();
    gui->Settle();
    R const before = System().GetPositionAndSize(window);
    System().Maximize(window);
    System().Maximize(window);
    gui->Settle();
    EXPECT_EQ(System().IsMaximized(window), 1);
    EXPECT_EQ(System().GetPositionAndSize(window), System().GetScreenRect(nullptr));
    EXPECT_EQ(Descriptor(window).RestoreRect, before);
    System().UnMaximize(window);
    gui->Settle();
    EXPECT_EQ(System().IsMaximized(window), 0);
    EXPECT_EQ(System().GetPositionAndSize(window), before);
}

// The buttons and modifiers held, as event flags.
TEST_F(X11WindowSystem, GetButtonsReadsTheHeldButtonsAndModifiers)
{
    struct Row
    {
        char const* name;
        std::vector<int> buttons;
        std::vector<std::uint32_t> keys;
        int flags;
    } const rows[] = {
        {"left", {1}, {}, 0x01},         {"middle", {2}, {}, 0x02},
        {"right", {3}, {}, 0x04},        {"Shift and left", {1}, {0xffe1}, 0x41},
        {"Control", {}, {0xffe3}, 0x10}, {"Alt", {}, {0xffe9}, 0x20},
        {"nothing", {}, {}, 0},
    };
    for (Row const& row : rows)
    {
        SCOPED_TRACE(row.name);
        for (std::uint32_t key : row.keys)
            display->FakeKey(key, true);
        for (int button : row.buttons)
            display->FakeButton(button, true);
        EXPECT_EQ(System().GetButtons(), row.flags);
        for (int button : row.buttons)
            display->FakeButton(button, false);
        for (std::uint32_t key : row.keys)
            display->FakeKey(key, false);
    }
}

namespace MWindowSystemX11Test
{
// The window's pixels as xwd(1) dumps them (0xRRGGBB), read by another
// program through Xlib; empty when xwd is missing or its dump is not a
// 32-bit TrueColor image.
std::vector<std::uint32_t> ReadWithXwd(xcb_window_t window)
{
    std::vector<std::uint32_t> pixels;
    std::string const command = "xwd -silent -id " + std::to_string(window) + " 2>/dev/null";
    FILE* const pipe = popen(command.c_str(), "r");
    if (pipe == nullptr)
        return pixels;
    std::vector<std::uint8_t> bytes;
    std::uint8_t buffer[65536];
    for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;)
        bytes.insert(bytes.end(), buffer, buffer + n);
    pclose(pipe);
    // The header: 25 big-endian 32-bit fields, the window name, then ncolors
    // 12-byte colour entries and the image.
    auto const field = [&](int i) -> std::uint32_t
    {
        std::size_t const at = std::size_t(i) * 4u;
        return at + 4 > bytes.size() ? 0
                                     : std::uint32_t(bytes[at]) << 24 | std::uint32_t(bytes[at + 1]) << 16 |
                                           std::uint32_t(bytes[at + 2]) << 8 | bytes[at + 3];
    };
    std::uint32_t const headerSize = field(0), width = field(4), height = field(5), byteOrder = field(7);
    std::uint32_t const bitsPerPixel = field(11), bytesPerLine = field(12), colours = field(19);
    if (field(1) != 7 || bitsPerPixel != 32 || field(14) != 0xff0000u || field(16) != 0xffu)
        return pixels;
    std::size_t const start = std::size_t(headerSize) + std::size_t(colours) * 12u;
    if (bytes.size() < start + std::size_t(bytesPerLine) * height)
        return pixels;
    for (std::uint32_t y = 0; y < height; ++y)
        for (std::uint32_t x = 0; x < width; ++x)
        {
            std::uint8_t const* p = bytes.data() + start + std::size_t(y) * bytesPerLine + std::size_t(x) * 4u;
            pixels.push_back(byteOrder == 0 ? (std::uint32_t(p[2]) << 16 | std::uint32_t(p[1]) << 8 | p[0])
                                            : (std::uint32_t(p[1]) << 16 | std::uint32_t(p[2]) << 8 | p[3]));
        }
    return pixels;
}
} // namespace MWindowSystemX11Test

// Another program (xwd) reads the same pixels from the view as the back
// buffer holds.
TEST_F(X11WindowSystem, XwdDumpsTheBackBuffer)
{
    xcb_window_t parent = 0;
    Filled& window = ShowInHost({90, 70}, parent);
    MX11WindowDescriptor& d = Descriptor(window);
    std::vector<std::uint32_t> const dumped = MWindowSystemX11Test::ReadWithXwd(d.View);
    if (dumped.empty())
        GTEST_SKIP() << "xwd is missing (scripts/setup installs x11-apps) or dumped another format";
    ASSERT_EQ(dumped.size(), std::size_t(90 * 70));
    int differing = 0;
    for (int y = 0; y < 70; ++y)
        for (int x = 0; x < 90; ++x)
        {
            MColor const c = d.BackBuffer.PixelAt(x, y);
            differing += dumped[std::size_t(y * 90 + x)] != (std::uint32_t(c.R) << 16 | std::uint32_t(c.G) << 8 | c.B);
        }
    EXPECT_EQ(differing, 0);
}

// DoMWindows runs the GUI on a loop of its own until EndMWindows; the run
// loop current before is current again afterwards.
TEST_F(X11WindowSystem, DoMWindowsRunsTheTickUntilEndMWindows)
{
    std::int32_t const fps = MWindows::FPS;
    MWindows::FPS = 200;
    MWindows::Instance->Start(MWindows::GetTimerPeriod());
    int ticks = 0;
    struct Listener : MEventTarget
    {
        std::function<void()> body;
        void OnNotify(MOnNotifyParams&) { body(); }
    } listener;
    listener.body = [&]
    {
        if (++ticks == 2)
            System().EndMWindows();
    };
    MWindows::Instance->OnNotify.Add(&listener, &Listener::OnNotify);
    System().DoMWindows();
    EXPECT_EQ(ticks, 2);
    EXPECT_EQ(MRunLoop::GetCurrent(), &gui->loop);
    MWindows::FPS = fps;
}

namespace MWindowSystemX11Test
{
// RandR's SetMonitor as raw bytes (the generated xcb_randr_set_monitor
// trips over its own request length): the request header, the window and
// one monitor without outputs.
xcb_generic_error_t* SetMonitor(xcb_connection_t* c, xcb_window_t root, xcb_randr_monitor_info_t const& monitor)
{
    xcb_query_extension_reply_t const* const randr = xcb_get_extension_data(c, &xcb_randr_id);
    if (randr == nullptr || !randr->present)
        return static_cast<xcb_generic_error_t*>(std::calloc(1, sizeof(xcb_generic_error_t)));
    std::uint8_t request[8 + sizeof monitor] = {};
    request[0] = randr->major_opcode;
    request[1] = XCB_RANDR_SET_MONITOR;
    std::uint16_t const length = sizeof request / 4;
    std::memcpy(request + 2, &length, 2);
    std::memcpy(request + 4, &root, 4);
    std::memcpy(request + 8, &monitor, sizeof monitor);
    iovec parts[3];
    parts[2].iov_base = request;
    parts[2].iov_len = sizeof request;
    xcb_protocol_request_t const protocol{1, nullptr, 0, 1};
    unsigned const sequence = xcb_send_request(c, XCB_REQUEST_CHECKED | XCB_REQUEST_RAW, parts + 2, &protocol);
    return xcb_request_check(c, xcb_void_cookie_t{sequence});
}
} // namespace MWindowSystemX11Test

// With two RandR monitors side by side, a position is on the one that holds
// it, a panel on the one that holds its centre, and the primary monitor is
// the main screen.
TEST_F(X11WindowSystem, PanelsAreOnTheRandRMonitorThatHoldsThem)
{
    xcb_connection_t* const c = display->Get();
    int const half = display->ScreenWidth() / 2, height = display->ScreenHeight();
    xcb_atom_t const left = display->Atom("DRIFT-TEST-LEFT"), right = display->Atom("DRIFT-TEST-RIGHT");
    xcb_randr_monitor_info_t monitors[2] = {};
    monitors[0].name = left;
    monitors[0].width = std::uint16_t(half);
    monitors[0].height = std::uint16_t(height);
    monitors[1].name = right;
    monitors[1].primary = 1;
    monitors[1].x = std::int16_t(half);
    monitors[1].width = std::uint16_t(display->ScreenWidth() - half);
    monitors[1].height = std::uint16_t(height);
    xcb_generic_error_t* error = MWindowSystemX11Test::SetMonitor(c, display->Root(), monitors[0]);
    if (error == nullptr)
        error = MWindowSystemX11Test::SetMonitor(c, display->Root(), monitors[1]);
    if (error != nullptr)
    {
        std::free(error);
        xcb_randr_delete_monitor(c, display->Root(), left);
        display->Sync();
        GTEST_SKIP() << "the server takes no monitors of ours (RandR 1.5)";
    }
    R const rightRect(half, 0, display->ScreenWidth() - 1, height - 1);
    V const onRight{half + 10, 10};
    EXPECT_EQ(System().GetScreenRect(nullptr), rightRect) << "the primary monitor";
    EXPECT_EQ(System().GetScreenRect(&onRight), rightRect);
    Filled& panel = MakeWindow({100, 60}, false, {half + 100, 200});
    EXPECT_EQ(System().GetControlScreenRect(panel), rightRect);
    panel.SetMenuPosition(V(display->ScreenWidth() - 20, height - 20));
    EXPECT_EQ(panel.Position, V(display->ScreenWidth() - 100, height - 60));
    xcb_randr_delete_monitor(c, display->Root(), left);
    xcb_randr_delete_monitor(c, display->Root(), right);
    display->Sync();
}

namespace MWindowSystemX11Test
{
} // namespace MWindowSystemX11Test

// A menu's panel is an override-redirect pop-up menu: no window manager
// places or decorates it. Shown modally it holds the pointer and keyboard
// grab, which a press outside every window of ours ends with cancel,
// unmapping it and giving the grab back; a panel is not override-redirect.
TEST_F(X11WindowSystem, AMenuPanelIsAPopupMenuThatGrabsUntilAPressOutside)
{
    using WF = MControl::WindowFlag;
    windows.push_back(std::make_unique<Filled>(gui->root, "M", MColor(9, 9, 9, 255), MColor(0, 0, 0, 0)));
    Filled& menu = *windows.back();
    menu.Size = {60, 80};
    menu.ControlType = MControlType::Menu;
    menu.MakeWindow(nullptr, MStringT<60>(), 0, {10, 10}, {0, 0}, 0);
    menu.Set(WF::CloseOnDeactivation, true);
    menu.Set(WF::MoveToScreenCenter, false);
    Filled& panel = MakeWindow({100, 60}, false, {300, 300});
    gui->Settle();
    xcb_window_t const frame = Descriptor(menu).Frame;
    EXPECT_EQ(display->Property(frame, display->Atom("_NET_WM_WINDOW_TYPE")),
              std::vector<std::uint32_t>{display->Atom("_NET_WM_WINDOW_TYPE_POPUP_MENU")});
    EXPECT_TRUE(display->IsOverrideRedirect(frame));
    EXPECT_FALSE(display->IsOverrideRedirect(Descriptor(panel).Frame));
    EXPECT_TRUE(display->OthersCanGrab(true));

    menu.ShowModal();
    gui->Settle();
    EXPECT_TRUE(display->IsMapped(frame));
    EXPECT_EQ(System().GetPositionAndSize(menu), R(10, 10, 69, 89));
    EXPECT_EQ(System().GetGrabWindow(), &menu);
    EXPECT_FALSE(display->OthersCanGrab(true));
    // A press inside keeps it.
    display->WarpPointer(30, 40);
    display->FakeButton(1, true);
    display->FakeButton(1, false);
    gui->Settle();
    EXPECT_EQ(menu.ModalResult, MModalValue::None);
    EXPECT_TRUE(display->IsMapped(frame));
    display->WarpPointer(900, 700);
    display->FakeButton(1, true);
    display->FakeButton(1, false);
    EXPECT_TRUE(gui->WaitFor([&] { return menu.ModalResult == MModalValue::Cancel; }));
    gui->Settle();
    EXPECT_FALSE(display->IsMapped(frame));
    EXPECT_EQ(System().GetGrabWindow(), nullptr);
    EXPECT_TRUE(display->OthersCanGrab(true));
    // Destroyed while it holds the grab: the grab goes with it.
    menu.ShowModal();
    gui->Settle();
    EXPECT_FALSE(display->OthersCanGrab(true));
    windows.erase(windows.begin());
    gui->Settle();
    EXPECT_EQ(System().GetGrabWindow(), nullptr);
    EXPECT_TRUE(display->OthersCanGrab(true));
}

// Iconic is the window manager's state (WM_STATE); UnMaximize of an iconic
// panel maps it again and clears maximized.
TEST_F(X11WindowSystem, UnMaximizeBringsBackAnIconicPanel)
{
    Filled& window = MakeWindow({100, 60}, false, {30, 30});
    window.Show();
    gui->Settle();
    MX11WindowDescriptor& d = Descriptor(window);
    System().Maximize(window);
    xcb_atom_t const state = display->Atom("WM_STATE");
    EXPECT_EQ(System().IsMinimized(window), 0);
    System().Minimize(window);
    xcb_unmap_window(display->Get(), d.Frame);
    display->SetProperty(d.Frame, state, state, 32, {3, 0});
    EXPECT_EQ(System().IsMinimized(window), 1);
    System().UnMaximize(window);
    gui->Settle();
    EXPECT_TRUE(display->IsMapped(d.Frame));
    EXPECT_EQ(System().IsMaximized(window), 0);
    display->SetProperty(d.Frame, state, state, 32, {1, 0});
    EXPECT_EQ(System().IsMinimized(window), 0);
}

// A repaint asked for between two pumps wakes the run loop through the
// wake-up descriptor; an area that another window uncovers (Expose) is
// shown again from the back buffer.
TEST_F(X11WindowSystem, InvalidationWakesTheLoopAndExposedAreasAreShownAgain)
{
    xcb_window_t parent = 0;
    Filled& window = ShowInHost({120, 90}, parent);
    MX11WindowDescriptor& d = Descriptor(window);
    int const wake = System().GetFds()[1];
    pollfd idle{wake, POLLIN, 0};
    EXPECT_EQ(::poll(&idle, 1, 0), 0);
    System().Invalidate(window, R(0, 0, 9, 9));
    pollfd woken{wake, POLLIN, 0};
    EXPECT_EQ(::poll(&woken, 1, 0), 1);
    int const paints = window.paints;
    EXPECT_TRUE(gui->loop.Ready(wake)) << "the loop's callback pumps";
    EXPECT_GT(window.paints, paints);
    pollfd drained{wake, POLLIN, 0};
    EXPECT_EQ(::poll(&drained, 1, 0), 0);

    // Another client's window over the view, then gone.
    xcb_window_t const cover = xcb_generate_id(display->Get());
    std::uint32_t const values[] = {0x00ff00ffu, 1};
    xcb_create_window(display->Get(), XCB_COPY_FROM_PARENT, cover, display->Root(), 0, 0, 200, 200, 0,
                      XCB_WINDOW_CLASS_INPUT_OUTPUT, XCB_COPY_FROM_PARENT, XCB_CW_BACK_PIXEL | XCB_CW_OVERRIDE_REDIRECT,
                      values);
    xcb_map_window(display->Get(), cover);
    display->Sync();
    display->Destroy(cover);
    EXPECT_GT(DifferingPixels(d), 0) << "the uncovered view still shows the other window";
    ASSERT_TRUE(gui->WaitFor([&] { return DifferingPixels(d) == 0; })) << "no repaint after the Expose";
}

// With a window manager (the test client playing one: substructure
// redirection on the root and _NET_SUPPORTING_WM_CHECK), activation asks
// for _NET_ACTIVE_WINDOW and a move of the press being handled is handed to
// it as _NET_WM_MOVERESIZE; without one the core moves the window itself.
TEST_F(X11WindowSystem, TheWindowManagerActivatesAndMovesPanels)
{
    Filled& window = MakeWindow({100, 60}, false, {40, 40});
    window.Show();
    gui->Settle();
    MX11WindowDescriptor& d = Descriptor(window);
    d.Press = {345, 210, 1};
    EXPECT_EQ(System().StartWindowMoving(window), 0) << "no window manager";

    xcb_window_t const check = xcb_generate_id(display->Get());
    xcb_create_window(display->Get(), XCB_COPY_FROM_PARENT, check, display->Root(), -10, -10, 1, 1, 0,
                      XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, 0, nullptr);
    xcb_atom_t const checkAtom = display->Atom("_NET_SUPPORTING_WM_CHECK");
    display->SetProperty(check, checkAtom, XCB_ATOM_WINDOW, 32, {check});
    display->SetProperty(display->Root(), checkAtom, XCB_ATOM_WINDOW, 32, {check});
    if (!display->SelectEvents(display->Root(),
                               XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY))
    {
        display->DeleteProperty(display->Root(), checkAtom);
        GTEST_SKIP() << "another window manager runs on this display";
    }
    System().Activate(window);
    EXPECT_EQ(display->WaitForClientMessage(display->Atom("_NET_ACTIVE_WINDOW")),
              (std::vector<std::uint32_t>{1, 0, 0, 0, 0}));
    EXPECT_EQ(System().StartWindowMoving(window), 1);
    EXPECT_EQ(display->WaitForClientMessage(display->Atom("_NET_WM_MOVERESIZE")),
              (std::vector<std::uint32_t>{345, 210, 8, 1, 1}));
    d.Press = {};
    EXPECT_EQ(System().StartWindowMoving(window), 0) << "no press being handled";
    display->SelectEvents(display->Root(), XCB_EVENT_MASK_NO_EVENT);
    display->DeleteProperty(display->Root(), checkAtom);
    display->Destroy(check);
}
