// Windows and their system windows through the recording window system:
// making and restoring system windows (the 16-pixel and display-scale
// rules), owner windows hidden depth first, placement on scripted screens
// (screen centre, menus, over a control, the fit after a size change), an
// editor embedded in a host view, a control shown as a window and put back,
// the pop-up menu window and the plug-in core's window hooks.
#include "core/MControl.h"
#include "support/gui/MTestText.h"

#include "MPluginServices.h"
#include "core/MShowControlAsWindow.h"
#include "core/MWindow.h"
#include "core/MWindows.h"
#include "layouts/MLayout.h"
#include "support/gui/MTestGui.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace MControlWindowTest
{
using CF = MControl::ControlFlag;
using WF = MControl::WindowFlag;
using V = MVector2DT<int>;
using R = MRectT<int>;

using MTestText::Str;

// A window of fixed size: no size follows its minimal size.
std::unique_ptr<MControl> FixedWindow(MControl& root, char const* id, V size)
{
    auto window = std::make_unique<MControl>(root, MStringT<60>(id));
    window->Set(CF::AutoSize, false);
    window->Size = size;
    return window;
}

// Counts its size notifications and, when asked, places itself again from
// inside them.
class Reentrant : public MControl
{
public:
    Reentrant(MControl& root, char const* id) : MControl(root, MStringT<60>(id)) {}
    void AfterChangeSize(V, V) override
    {
        ++notifications;
        UpdateSystemWindowPositionAndSize();
    }
    int notifications = 0;
};

class Fixture : public ::testing::Test
{
protected:
    using CF = MControlWindowTest::CF;
    using WF = MControlWindowTest::WF;
    using V = MControlWindowTest::V;
    using R = MControlWindowTest::R;
    static std::string Str(MStringT<60> const& text) { return MControlWindowTest::Str(text); }
    std::unique_ptr<MControl> Fixed(char const* id, V size) { return FixedWindow(gui.root, id, size); }

    MTestGui gui;
    MRecordingWindowSystem& system = gui.system;
};
} // namespace MControlWindowTest

using ControlWindow = MControlWindowTest::Fixture;

// MakeWindow takes a position other than (0, 0) and then a size of width 2
// or more (standard units); the window system gets at least 16 pixels, a
// whole multiple of the display scale, while the control keeps its size.
TEST_F(ControlWindow, MakeWindowTakesPositionAndSizeAndTheSystemGetsWholeScaledSizes)
{
    struct Row
    {
        char const* name;
        V before;
        V position;
        V size;
        int standardScale;
        double dpi;
        V expectedSize;
        char const* created;
    } const rows[] = {
        {"position (0, 0) ignores the size",
         {30, 40},
         {0, 0},
         {200, 100},
         1,
         1.0,
         {30, 40},
         "CreateWindowControl W Title 1 0,0 30,40 0"},
        {"a width below 2 ignores the size",
         {30, 40},
         {10, 0},
         {1, 200},
         1,
         1.0,
         {30, 40},
         "CreateWindowControl W Title 1 10,0 30,40 0"},
        {"the size in standard units",
         {30, 40},
         {10, 20},
         {50, 60},
         2,
         1.0,
         {100, 120},
         "CreateWindowControl W Title 1 10,20 100,120 0"},
        {"a 10 x 10 window gets 16 x 16",
         {10, 10},
         {0, 0},
         {0, 0},
         1,
         1.0,
         {10, 10},
         "CreateWindowControl W Title 1 0,0 16,16 0"},
        {"scale 2 rounds 17 up to 18",
         {17, 33},
         {0, 0},
         {0, 0},
         1,
         2.0,
         {17, 33},
         "CreateWindowControl W Title 1 0,0 18,34 0"},
        {"scale 3 rounds 16 up to 18",
         {16, 20},
         {0, 0},
         {0, 0},
         1,
         3.0,
         {16, 20},
         "CreateWindowControl W Title 1 0,0 18,21 0"},
    };
    for (Row const& row : rows)
    {
        SCOPED_TRACE(row.name);
        gui.style.StandardScale = row.standardScale;
        system.dpiFactor = row.dpi;
        system.calls.clear();
        auto window = Fixed("W", row.before);
        window->MakeWindow(nullptr, MStringT<60>("Title"), 1, row.position, row.size, 0);
        EXPECT_EQ(window->Size, row.expectedSize);
        EXPECT_EQ(system.Calls("CreateWindowControl"), std::vector<std::string>{row.created});
    }
}

TEST_F(ControlWindow, MakeWindowSetsTheWindowFlagsTypeAndCaption)
{
    struct Row
    {
        int type;
        int expectedType;
    } const rows[] = {{3, 2}, {4, 2}, {0, 0}, {1, 1}, {23, 23}};
    for (Row const& row : rows)
    {
        SCOPED_TRACE(row.type);
        auto window = Fixed("W", {40, 30});
        window->ControlType = row.type;
        window->Set(CF::Modal, true);
        window->Set(WF::Movable, false);
        window->Set(WF::ResizableX, false);
        window->Set(WF::ResizableY, false);
        window->MakeWindow(nullptr, MStringT<60>("Title"), 1, {0, 0}, {0, 0}, 0);
        EXPECT_EQ(window->ControlType, row.expectedType);
        EXPECT_FALSE(window->Has(CF::TabStop));
        EXPECT_FALSE(window->Has(CF::Modal));
        EXPECT_TRUE(window->Has(WF::Movable));
        EXPECT_TRUE(window->Has(WF::ResizableX)) << "AutoDetectResizability is set by default";
        EXPECT_TRUE(window->Has(WF::ResizableY));
        EXPECT_EQ(window->CaptionType, MCaptionType::Large);
        EXPECT_EQ(Str(window->Caption), "Title");
        EXPECT_TRUE(window->Has(CF::HasSystemWindow));
        EXPECT_FALSE(window->Has(CF::Visible)) << "shown later";
        EXPECT_TRUE(MWindows::Instance->IsValidWindow(*window));
        EXPECT_NE(window->Renderer, nullptr);
    }
    auto kept = Fixed("K", {40, 30});
    kept->CaptionType = MCaptionType::Small;
    kept->Set(WF::AutoDetectResizability, false);
    kept->Set(WF::ResizableY, false);
    kept->MakeWindow(nullptr, MStringT<60>(), 0, {0, 0}, {0, 0}, 1);
    EXPECT_EQ(kept->CaptionType, MCaptionType::Small);
    EXPECT_FALSE(kept->Has(WF::ResizableY));
    EXPECT_TRUE(kept->Has(WF::ViewOnly));
}

// The owner counts only with a system window and when it is not the root
// control; the window takes the owner window's own style.
TEST_F(ControlWindow, MakeWindowFindsTheOwnerWindowAndItsStyle)
{
    MTestStyle ownStyle;
    auto owner = Fixed("O", {100, 100});
    owner->MakeWindow(nullptr, MStringT<60>("Owner"), 1, {0, 0}, {0, 0}, 0);
    owner->Style = &ownStyle;
    auto* panel = new MControl(*owner, MStringT<60>("P"));
    auto owned = Fixed("A", {40, 30});
    owned->MakeWindow(panel, MStringT<60>("Owned"), 1, {0, 0}, {0, 0}, 0);
    EXPECT_EQ(owned->OwnerWindow, owner.get());
    EXPECT_EQ(owner->OwnedWindows.GetCount(), 1);
    EXPECT_EQ(owned->Style, &ownStyle);
    EXPECT_EQ(system.Calls("SetParent A"), std::vector<std::string>{"SetParent A O 0"});

    auto byRoot = Fixed("B", {40, 30});
    byRoot->MakeWindow(&gui.root, MStringT<60>(), 1, {0, 0}, {0, 0}, 0);
    EXPECT_EQ(byRoot->OwnerWindow, nullptr);
    auto hidden = Fixed("H", {40, 30});
    auto byHidden = Fixed("C", {40, 30});
    byHidden->MakeWindow(hidden.get(), MStringT<60>(), 1, {0, 0}, {0, 0}, 0);
    EXPECT_EQ(byHidden->OwnerWindow, nullptr) << "an owner without a system window does not count";
    owned.reset();
    EXPECT_EQ(owner->OwnedWindows.GetCount(), 0);
}

// RestoreSystemWindow raises the stored size to the window system's rules,
// keeps the owner as it was and answers false while the window exists.
TEST_F(ControlWindow, RestoreSystemWindowCreatesOnceFromTheStoredCaptionPositionAndSize)
{
    system.dpiFactor = 2.0;
    auto editor = Fixed("E", {9, 101});
    editor->Caption = "Editor";
    editor->Position = {30, 40};
    editor->ControlType = MControlType::Panel;
    EXPECT_TRUE(editor->RestoreSystemWindow(0, 1));
    EXPECT_EQ(editor->Size, (V{16, 102}));
    EXPECT_EQ(system.Calls("CreateWindowControl"),
              std::vector<std::string>{"CreateWindowControl E Editor 0 30,40 16,102 1"});
    EXPECT_TRUE(editor->Has(WF::ViewOnly));
    EXPECT_EQ(editor->ControlType, MControlType::Window);
    EXPECT_TRUE(MWindows::Instance->IsValidWindow(*editor));
    EXPECT_FALSE(editor->RestoreSystemWindow(1, 0));
    EXPECT_EQ(system.Calls("CreateWindowControl").size(), 1u);
    editor->DestroySystemWindow();
    EXPECT_FALSE(MWindows::Instance->IsValidWindow(*editor));
    EXPECT_TRUE(editor->RestoreSystemWindow(1, 0));
    EXPECT_FALSE(editor->Has(WF::ViewOnly));
}

// Hiding an owner hides its owned windows first, each after the windows it
// owns, and every hidden window leaves the screen and tells its controls.
TEST_F(ControlWindow, HidingAnOwnerHidesItsOwnedWindowsDepthFirst)
{
    auto owner = Fixed("O", {300, 200});
    owner->MakeWindow(nullptr, MStringT<60>(), 1, {0, 0}, {0, 0}, 0);
    auto a = Fixed("A", {100, 50});
    a->MakeWindow(owner.get(), MStringT<60>(), 1, {0, 0}, {0, 0}, 0);
    auto a1 = Fixed("A1", {60, 40});
    a1->MakeWindow(a.get(), MStringT<60>(), 1, {0, 0}, {0, 0}, 0);
    auto b = Fixed("B", {100, 50});
    b->MakeWindow(owner.get(), MStringT<60>(), 1, {0, 0}, {0, 0}, 0);
    for (MControl* w : {owner.get(), a.get(), a1.get(), b.get()})
        w->Show();
    ASSERT_TRUE(a1->IsWindowVisible());
    owner->Set(CF::Modal, true);
    system.calls.clear();
    owner->Hide();
    EXPECT_EQ(system.Calls("Hide"), (std::vector<std::string>{"Hide A1", "Hide A", "Hide B", "Hide O"}));
    for (MControl* w : {owner.get(), a.get(), a1.get(), b.get()})
    {
        EXPECT_FALSE(w->IsWindowVisible());
        EXPECT_FALSE(w->Has(CF::Visible));
    }
    EXPECT_FALSE(owner->Has(CF::Modal));
    EXPECT_TRUE(a->Has(WF::Shown)) << "Hide keeps Shown, so the owner's Show shows them again";
    system.calls.clear();
    owner->Show();
    EXPECT_EQ(system.Calls("Show"), (std::vector<std::string>{"Show O", "Show A", "Show A1", "Show B"}));
}

TEST_F(ControlWindow, MoveToScreenCenterUsesTheOwnersScreenOrTheMainOne)
{
    struct Row
    {
        char const* name;
        R screen;
        V size;
        bool collapsed;
        char const* expected;
    } const rows[] = {
        {"main screen", {0, 0, 1919, 1079}, {200, 100}, false, "SetPosition W 859,489"},
        {"odd halves round towards zero", {0, 0, 1920, 1080}, {201, 101}, false, "SetPosition W 860,490"},
        {"a screen off the origin", {100, 50, 1099, 849}, {200, 100}, false, "SetPosition W 499,399"},
        {"larger than the screen starts at 0", {0, 0, 799, 599}, {1000, 700}, false, "SetPosition W 0,0"},
        {"collapsed: the collapsed height", {0, 0, 1919, 1079}, {200, 100}, true, "SetPosition W 859,529"},
    };
    for (Row const& row : rows)
    {
        SCOPED_TRACE(row.name);
        system.screen = row.screen;
        gui.style.CollapsedSize = {180, 21};
        auto window = Fixed("W", row.size);
        window->MakeWindow(nullptr, MStringT<60>(), 1, {0, 0}, {0, 0}, 0);
        window->CollapsedSize = {180, 21};
        window->OwnCollapsed = row.collapsed ? 1 : 0;
        system.calls.clear();
        window->MoveToScreenCenter();
        EXPECT_EQ(system.Calls("SetPosition W"), std::vector<std::string>{row.expected});
        EXPECT_EQ(system.Calls("GetScreenRect").size(), 1u) << "no owner: the main screen";
    }
    auto owner = Fixed("O", {100, 100});
    owner->MakeWindow(nullptr, MStringT<60>(), 1, {0, 0}, {0, 0}, 0);
    auto owned = Fixed("W", {100, 100});
    owned->MakeWindow(owner.get(), MStringT<60>(), 1, {0, 0}, {0, 0}, 0);
    system.calls.clear();
    owned->MoveToScreenCenter();
    EXPECT_EQ(system.Calls("GetControlScreenRect"), std::vector<std::string>{"GetControlScreenRect O"});
    auto bare = Fixed("N", {100, 100});
    system.calls.clear();
    bare->MoveToScreenCenter();
    EXPECT_TRUE(system.Calls("SetPosition").empty()) << "nothing without a system window";
}

// The first initialisation centres the window unless its state file gave
// its position.
TEST_F(ControlWindow, TheFirstPassCentresTheWindowOnce)
{
    auto window = Fixed("W", {200, 100});
    window->MakeWindow(nullptr, MStringT<60>(), 1, {0, 0}, {0, 0}, 0);
    ASSERT_TRUE(window->Has(WF::MoveToScreenCenter));
    window->Show();
    EXPECT_EQ(system.Calls("SetPosition W"), std::vector<std::string>{"SetPosition W 859,489"});
    EXPECT_FALSE(window->Has(WF::MoveToScreenCenter));
    window->Initialize();
    EXPECT_EQ(system.Calls("SetPosition W").size(), 1u);
}

// The whole menu stays on the screen that holds the position.
TEST_F(ControlWindow, SetMenuPositionKeepsTheWholeMenuOnItsScreen)
{
    struct Row
    {
        char const* name;
        V size;
        V at;
        char const* expected;
    } const rows[] = {
        {"inside", {100, 200}, {50, 60}, "SetPosition M 50,60"},
        {"bottom-right corner", {100, 200}, {1900, 1000}, "SetPosition M 1820,880"},
        {"right edge", {100, 200}, {1900, 10}, "SetPosition M 1820,10"},
        {"exactly fitting", {100, 200}, {1820, 880}, "SetPosition M 1820,880"},
        {"above and left of the screen", {100, 200}, {-20, -30}, "SetPosition M 0,0"},
        {"wider than the screen starts at its left", {2000, 100}, {10, 10}, "SetPosition M 0,10"},
        {"second screen's corner", {100, 200}, {3800, 1050}, "SetPosition M 3740,880"},
        {"second screen's top-left", {100, 200}, {1930, 5}, "SetPosition M 1930,5"},
    };
    system.screens = {R{1920, 0, 3839, 1079}};
    for (Row const& row : rows)
    {
        SCOPED_TRACE(row.name);
        auto menu = Fixed("M", row.size);
        menu->MakeWindow(nullptr, MStringT<60>(), 1, {0, 0}, {0, 0}, 0);
        system.calls.clear();
        menu->SetMenuPosition(row.at);
        EXPECT_EQ(system.Calls("SetPosition"), std::vector<std::string>{row.expected});
        EXPECT_EQ(menu->Size, row.size);
    }
}

// Centred over the anchor (or just below it), moved left or up at the
// screen's right or bottom edge, never resized by the placement itself; a
// window wider than the screen ends at the left edge and is cut there.
TEST_F(ControlWindow, PlaceWindowOverControlMovesButNeverResizes)
{
    struct Row
    {
        char const* name;
        V origin;
        V size;
        char below;
        V position;
        char const* handed;
    } const rows[] = {
        {"centred over", {300, 200}, {200, 100}, 0, {330, 250}, "SetPositionAndSize P 330,250,529,349"},
        {"below", {300, 200}, {200, 100}, 1, {330, 270}, "SetPositionAndSize P 330,270,529,369"},
        {"right edge", {1800, 200}, {200, 100}, 0, {1720, 250}, "SetPositionAndSize P 1720,250,1919,349"},
        {"bottom edge", {300, 1000}, {200, 100}, 1, {330, 980}, "SetPositionAndSize P 330,980,529,1079"},
        {"left edge", {-120, 200}, {200, 100}, 0, {0, 250}, "SetPositionAndSize P 0,250,199,349"},
        {"wider than the screen", {300, 200}, {2000, 100}, 0, {0, 250}, "SetPositionAndSize P 0,250,1919,349"},
    };
    for (Row const& row : rows)
    {
        SCOPED_TRACE(row.name);
        auto window = Fixed("A", {600, 400});
        window->MakeWindow(nullptr, MStringT<60>(), 1, {0, 0}, {0, 0}, 0);
        auto* anchor = new MControl(*window, MStringT<60>("K"));
        anchor->Set(CF::AutoSize, false);
        anchor->Size = {60, 20};
        anchor->WindowPosition = {100, 50};
        system.windowOrigin = row.origin;
        auto placed = Fixed("P", row.size);
        placed->MakeWindow(nullptr, MStringT<60>(), 1, {0, 0}, {0, 0}, 0);
        system.calls.clear();
        placed->PlaceWindowOverControl(*anchor, row.below);
        EXPECT_EQ(placed->Position, row.position);
        EXPECT_EQ(system.Calls("SetPositionAndSize"), std::vector<std::string>{row.handed});
        EXPECT_EQ(placed->Size.y, row.size.y);
        EXPECT_FALSE(placed->Has(WF::MoveToScreenCenter));
        EXPECT_FALSE(placed->Has(WF::SaveWindowPos));
        EXPECT_TRUE(placed->Has(CF::MinimalSizeDetected));
    }
}

// A window that fits keeps its place even partly off the screen; a larger
// one is moved onto the screen and cut; sizes become multiples of the
// display scale, and the window system gets at least 16 pixels. A changed
// size re-initialises the window.
TEST_F(ControlWindow, TheFitAfterASizeChangeMovesOnlyWindowsLargerThanTheScreen)
{
    struct Row
    {
        char const* name;
        V position;
        V size;
        double dpi;
        char const* handed;
        V expectedSize;
    } const rows[] = {
        {"fits", {100, 50}, {300, 200}, 1.0, "SetPositionAndSize W 100,50,399,249", {300, 200}},
        {"fits partly off the screen",
         {1800, 1000},
         {200, 100},
         1.0,
         "SetPositionAndSize W 1800,1000,1999,1099",
         {200, 100}},
        {"taller than the screen", {100, 50}, {300, 1200}, 1.0, "SetPositionAndSize W 100,0,399,1079", {300, 1080}},
        {"wider than the screen", {500, 50}, {2500, 100}, 1.0, "SetPositionAndSize W 0,50,1919,149", {1920, 100}},
        {"scale 2", {100, 50}, {301, 201}, 2.0, "SetPositionAndSize W 100,50,401,251", {302, 202}},
        {"a small window is handed 16 pixels", {100, 50}, {10, 0}, 1.0, "SetPositionAndSize W 100,50,115,65", {10, 0}},
    };
    for (Row const& row : rows)
    {
        SCOPED_TRACE(row.name);
        system.dpiFactor = row.dpi;
        auto window = Fixed("W", {100, 100});
        window->MakeWindow(nullptr, MStringT<60>(), 1, {0, 0}, {0, 0}, 0);
        window->Position = row.position;
        window->Size = row.size;
        window->Set(CF::Initialized, true);
        system.calls.clear();
        window->UpdateSystemWindowPositionAndSize();
        EXPECT_EQ(system.Calls("SetPositionAndSize"), std::vector<std::string>{row.handed});
        EXPECT_EQ(window->Size, row.expectedSize);
        bool const changed = row.expectedSize != row.size;
        EXPECT_EQ(system.Calls("InitializeWindowControl").size(), changed ? 1u : 0u) << "re-initialised";
    }
    MControlWindowTest::Reentrant reentrant(gui.root, "Z");
    reentrant.MakeWindow(nullptr, MStringT<60>(), 1, {0, 0}, {0, 0}, 0);
    reentrant.Size = {100, 100};
    system.calls.clear();
    reentrant.UpdateSystemWindowPositionAndSize();
    EXPECT_EQ(reentrant.notifications, 1);
    EXPECT_EQ(system.Calls("SetPositionAndSize").size(), 1u) << "the call from inside itself does nothing";
    EXPECT_EQ(reentrant.WindowUpdateDepth, 0);
}

// The plug-in editor made for a host's view: a bare view, embedded with
// SetSystemParent, neither movable nor minimizable while embedded.
TEST_F(ControlWindow, AnEditorEmbeddedInAHostView)
{
    auto editor = Fixed("E", {400, 300});
    ASSERT_TRUE(editor->RestoreSystemWindow(0, 1));
    EXPECT_TRUE(editor->Has(WF::ViewOnly));
    int hostView = 0, hostWindow = 0;
    editor->SetSystemParent(&hostView, &hostWindow);
    EXPECT_TRUE(editor->Has(WF::HostEmbedded));
    EXPECT_FALSE(editor->IsMovable());
    EXPECT_FALSE(editor->IsMinimizable());
    editor->SetSystemParent(nullptr, nullptr);
    EXPECT_FALSE(editor->Has(WF::HostEmbedded));
    EXPECT_TRUE(editor->IsMovable());
    EXPECT_TRUE(editor->IsMinimizable());
    EXPECT_EQ(system.Calls("SetSystemParent"),
              (std::vector<std::string>{"SetSystemParent E attach", "SetSystemParent E detach"}));
    auto bare = Fixed("N", {40, 30});
    bare->SetSystemParent(&hostView, nullptr);
    EXPECT_TRUE(bare->Has(WF::HostEmbedded));
    EXPECT_EQ(system.Calls("SetSystemParent").size(), 2u) << "no call without a system window";
}

// A control shown as a window leaves its layout and comes back at its old
// index with its types; the window's place at Hide is used by the next
// Show. A client control comes back as the client control.
TEST_F(ControlWindow, ShowControlAsWindowRoundTripsTheLayoutIndex)
{
    auto window = Fixed("W", {400, 300});
    window->MakeWindow(nullptr, MStringT<60>(), 1, {0, 0}, {0, 0}, 0);
    window->Show();
    auto* layout = new MLayout();
    window->Layouts.Add(layout);
    MControl* controls[3];
    char const* ids[3] = {"A", "B", "C"};
    for (int i = 0; i < 3; ++i)
    {
        controls[i] = new MControl(*window, MStringT<60>(ids[i]));
        controls[i]->Set(CF::AutoSize, false);
        controls[i]->Size = {50, 40};
        layout->Add(*controls[i]);
    }
    MControl& b = *controls[1];
    b.ControlType = MControlType::Panel;
    b.Caption = "Panel B";
    MShowControlAsWindow shown;
    shown.Show(b, *window, MStringT<60>());
    EXPECT_EQ(shown.Control, &b);
    EXPECT_EQ(shown.LayoutIndex, 1);
    EXPECT_TRUE(b.IsTopLevel());
    EXPECT_EQ(b.Parent, nullptr);
    EXPECT_EQ(b.OwnerWindow, window.get());
    EXPECT_TRUE(b.IsWindowVisible());
    EXPECT_TRUE(b.Has(CF::HelpRoot));
    EXPECT_FALSE(b.Has(WF::SaveSubControlState));
    EXPECT_EQ(b.ControlType, MControlType::Window);
    EXPECT_EQ(layout->controls.GetCount(), 2);
    EXPECT_EQ(window->SubControls.GetCount(), 2);
    EXPECT_EQ(system.Calls("CreateWindowControl B"),
              std::vector<std::string>{"CreateWindowControl B Panel B 1 0,0 50,40 0"});
    EXPECT_EQ(system.Calls("SetPosition B"), std::vector<std::string>{"SetPosition B 934,519"}) << "centred";
    b.SetWindowPosition({400, 300});
    shown.Hide();
    EXPECT_EQ(shown.Control, nullptr);
    EXPECT_EQ(shown.FormerParent, nullptr);
    EXPECT_EQ(b.Parent, window.get());
    EXPECT_FALSE(b.Has(CF::HasSystemWindow));
    EXPECT_EQ(b.ControlType, MControlType::Panel);
    EXPECT_EQ(b.CaptionType, MCaptionType::None);
    ASSERT_EQ(layout->controls.GetCount(), 3);
    EXPECT_EQ(layout->controls[1], &b) << "back at its old index";
    EXPECT_EQ(b.Layout, layout);
    EXPECT_TRUE(b.Has(CF::Visible));
    EXPECT_TRUE(shown.HasWindowRect);
    EXPECT_EQ(shown.WindowRect, (R{400, 300, 449, 339}));
    EXPECT_EQ(system.Calls("DestroyWindowControl"), std::vector<std::string>{"DestroyWindowControl B"});

    system.calls.clear();
    shown.Show(b, *window, MStringT<60>("Again"));
    EXPECT_EQ(b.Position, (V{400, 300})) << "the last window rectangle";
    EXPECT_EQ(Str(b.Caption), "Again");
    shown.Hide();

    MControl& c = *controls[2];
    layout->Delete(c);
    window->SetClientLayout(&c);
    shown.Show(c, gui.root, MStringT<60>());
    EXPECT_TRUE(shown.WasClientControl);
    EXPECT_EQ(window->ClientControl, nullptr);
    EXPECT_EQ(c.OwnerWindow, nullptr) << "the root control owns no window";
    shown.Hide();
    EXPECT_EQ(window->ClientControl, &c);
    EXPECT_TRUE(c.Has(CF::IsClientControl));
}

// The pop-up menu window: owned by the owner's window, no caption, no
// centring or stored state, closes when another window is clicked; run at
// the pointer, kept on the screen.
TEST_F(ControlWindow, TheMenuWindowRunsModallyAtThePointer)
{
    auto window = Fixed("W", {400, 300});
    window->MakeWindow(nullptr, MStringT<60>(), 1, {0, 0}, {0, 0}, 0);
    window->Show();
    auto* item = new MControl(*window, MStringT<60>("Item"));
    MWindowMenu menu(*item, MStringT<60>("Menu"));
    EXPECT_EQ(menu.OwnerWindow, window.get());
    EXPECT_TRUE(menu.IsTopLevel());
    EXPECT_EQ(menu.ControlType, MControlType::Menu);
    EXPECT_EQ(menu.CaptionType, MCaptionType::None);
    EXPECT_FALSE(menu.Has(WF::CaptionMove));
    EXPECT_FALSE(menu.Has(WF::MoveToScreenCenter));
    EXPECT_FALSE(menu.Has(WF::AutoSaveState));
    EXPECT_TRUE(menu.Has(WF::CloseOnDeactivation));
    EXPECT_TRUE(MWindows::Instance->IsValidWindow(menu));
    menu.MinimalClientSize = {100, 200};
    system.pointer = {1900, 1000};
    system.calls.clear();
    system.modalStep = [](MControl& w)
    {
        w.EndModal(MModalValue::Ok);
    };
    EXPECT_EQ(menu.ExecuteModal(), MModalValue::Ok);
    EXPECT_EQ(system.Calls("SetPosition Menu")[0], "SetPosition Menu 1820,880");
    EXPECT_EQ(system.Calls("DoModal"), (std::vector<std::string>{"DoModal Menu", "DoModal ended Menu"}));
    MWindowMenu top(gui.root, MStringT<60>("Top"));
    EXPECT_EQ(top.OwnerWindow, nullptr);
}

// What the plug-in core asks of its editor window: its geometry, a client
// size it requests, and the measuring pass.
TEST_F(ControlWindow, ThePluginHooksMeasureAndSizeTheEditorWindow)
{
    ASSERT_NE(MPluginControlServices::Installed.Get(), nullptr);
    gui.style.Border = {2, 3};
    gui.style.CaptionHeight = 10;
    gui.style.ResizeFactor = 1.5;
    system.screen = {0, 20, 1599, 899};
    auto window = Fixed("E", {204, 116});
    window->MakeWindow(nullptr, MStringT<60>(), 1, {0, 0}, {0, 0}, 0);
    MPluginControlServices::WindowGeometry geometry;
    ASSERT_TRUE(MPluginControlServices::Installed.Get()->GetWindowGeometry(*window, geometry));
    EXPECT_EQ(geometry.zoom, 1.5);
    EXPECT_EQ(geometry.clientWidth, 200);
    EXPECT_EQ(geometry.clientHeight, 100);
    EXPECT_EQ(geometry.screenLeft, 0);
    EXPECT_EQ(geometry.screenTop, 20);
    EXPECT_EQ(geometry.screenRight, 1599);
    EXPECT_EQ(geometry.screenBottom, 899);
    system.calls.clear();
    MPluginControlServices::Installed.Get()->SetRequestedClientSize(*window, 300, 150);
    EXPECT_EQ(window->Size, (V{304, 166}));
    EXPECT_EQ(system.Calls("SetPositionAndSize").size(), 1u);
    window->MinimalClientSize = {400, 50};
    MPluginControlServices::Installed.Get()->InitializeWindow(*window);
    EXPECT_EQ(window->MinimalSize, (V{404, 66}));
}
