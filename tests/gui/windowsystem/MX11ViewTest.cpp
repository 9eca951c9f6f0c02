// The X11 view and panel against a real X server (the display of DISPLAY):
// pointer events with their types, flags, double clicks and wheel steps
// (fed with chosen server times, and once through XTest), the modal rules,
// keys through xkbcommon-x11 and XTest, keys a host forwards, the X focus of
// an embedded view, panel activation and moves, the host resizing the view
// and XDND file drops from a source of the test's own. Without a display
// every test is skipped with the reason. Events are awaited with bounded
// waits, never sleeps.
#include "windowsystem/MX11View.h"

#include "core/MControl.h"
#include "core/MWindows.h"
#include "events/MSystemEventParams.h"
#include "support/gui/MX11DropSource.h"
#include "support/gui/MX11Test.h"
#include "support/gui/MX11TestDisplay.h"
#include "core/MCursor.h"
#include "text/MStringList.h"
#include "windowsystem/MWindowSystemX11.h"

#include <gtest/gtest.h>

#include <xkbcommon/xkbcommon-keysyms.h>

#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace MX11ViewTest
{
using CF = MControl::ControlFlag;
using WF = MControl::WindowFlag;
using EP = MSystemEventParams;
using V = MVector2DT<int>;

// What a window's control saw: one record per event.
struct Record
{
    int type;
    int x;
    int y;
    int flags;
    int key;
    int character;
    int wheel;
    bool operator==(Record const&) const = default;
};

std::ostream& operator<<(std::ostream& out, Record const& r)
{
    return out << "{type " << r.type << " at " << r.x << "," << r.y << " flags 0x" << std::hex << r.flags << std::dec
               << " key " << r.key << " char " << r.character << " wheel " << r.wheel << "}";
}

// A window that records its pointer and key events (and, when asked, its
// activations) and answers them as the test says.
class Recorder : public MControl
{
public:
    explicit Recorder(MControl& parent) : MControl(parent, MStringT<60>("R")) { Set(CF::AutoSize, false); }
    // The records are taken as the window system sent them, before the
    // dispatcher adds its own press state; the answers come from Event.
    int PreEvent(MControl* control, MSystemEventParams const& e) override
    {
        if ((e.type >= EP::LeftPress && e.type <= EP::Wheel) || (e.type >= EP::KeyDown && e.type <= EP::Character))
            records.push_back({e.type, e.pos.x, e.pos.y, e.flags, e.key, e.character, e.wheel});
        return MControl::PreEvent(control, e);
    }
    int Event(MSystemEventParams const& e) override
    {
        if (e.type == EP::ActivationChanged)
            activations.push_back(int(e.data1));
        if (answer &&
            ((e.type >= EP::LeftPress && e.type <= EP::Wheel) || (e.type >= EP::KeyDown && e.type <= EP::Character)))
            return answer(e);
        return MControl::Event(e);
    }
    int GetCursor(MVector2DT<int> position, MCursor** shown) override
    {
        if (cursor == nullptr)
            return MControl::GetCursor(position, shown);
        *shown = cursor;
        return 0;
    }
    bool AcceptFiles(MStringList& files) override
    {
        for (int i = 0; i < files.GetCount(); ++i)
            dropped.push_back(files[i]);
        return true;
    }
    bool PaintBackground(MDrawer& drawer) override
    {
        V const size = GetEffectiveSize();
        drawer.FillRectangle(MRectT<int>(0, 0, size.x - 1, size.y - 1), MColor(30, 30, 30, 255), MColorOp::Copy);
        return true;
    }
    void Paint(MDrawer&) override {}

    std::vector<Record> records;
    std::function<int(MSystemEventParams const&)> answer;
    std::vector<int> activations;
    // The cursor the window asks for; null: the default.
    MCursor* cursor = nullptr;
    std::vector<MStringT<60>> dropped;
};

class Fixture : public MX11GuiTest
{
protected:
    void TearDown() override
    {
        windows.clear();
        CloseDisplayAndGui();
    }

    // A window in a fake host's window (embedded) or a panel of its own.
    Recorder& MakeWindow(bool embedded, V size = {200, 120}, MControl* owner = nullptr)
    {
        windows.push_back(std::make_unique<Recorder>(gui->root));
        Recorder& window = *windows.back();
        window.Size = size;
        window.MakeWindow(owner, MStringT<60>("View test"), 1, {20, 20}, {0, 0}, embedded ? 1 : 0);
        if (embedded)
        {
            xcb_window_t const parent = display->CreateHostParent(size.x, size.y);
            window.SetSystemParent(reinterpret_cast<void*>(std::uintptr_t(parent)), nullptr);
        }
        window.Show();
        gui->Settle();
        return window;
    }
    MX11WindowDescriptor& Descriptor(MControl& window) { return *MWindowSystemX11::GetDescriptor(window); }

    // A button or motion event of the view as the server would send it.
    void Feed(MControl& window, int kind, int button, std::uint32_t time, V pos, std::uint16_t state)
    {
        xcb_button_press_event_t event{};
        event.response_type = std::uint8_t(kind);
        event.detail = std::uint8_t(button);
        event.time = time;
        event.root = display->Root();
        event.event = Descriptor(window).View;
        event.event_x = std::int16_t(pos.x);
        event.event_y = std::int16_t(pos.y);
        event.root_x = std::int16_t(pos.x);
        event.root_y = std::int16_t(pos.y);
        event.state = state;
        event.same_screen = 1;
        gui->system.DispatchEvent(reinterpret_cast<xcb_generic_event_t const&>(event));
    }

    std::vector<std::unique_ptr<Recorder>> windows;
};

// One input of a pointer sequence.
struct Input
{
    int kind; // XCB_BUTTON_PRESS, XCB_BUTTON_RELEASE or XCB_MOTION_NOTIFY
    int button;
    std::uint32_t time;
    V pos;
    std::uint16_t state;
};

constexpr int Press = XCB_BUTTON_PRESS, Release = XCB_BUTTON_RELEASE, Motion = XCB_MOTION_NOTIFY;
constexpr std::uint16_t B1 = XCB_BUTTON_MASK_1, B2 = XCB_BUTTON_MASK_2, B3 = XCB_BUTTON_MASK_3,
                        Ctrl = XCB_MOD_MASK_CONTROL, Alt = XCB_MOD_MASK_1, Shift = XCB_MOD_MASK_SHIFT;

Record P(int type, V pos, int flags, int wheel = 0)
{
    return {type, pos.x, pos.y, flags, 0, 0, wheel};
}
} // namespace MX11ViewTest

using X11View = MX11ViewTest::Fixture;

// Buttons, releases, motion and wheel give their types and flags; a second
// press of the same button within 400 ms and 4 pixels is a double click,
// and the press follows only when the double click was not taken.
TEST_F(X11View, PointerSequencesGiveTheirRecords)
{
    using namespace MX11ViewTest;
    struct Row
    {
        char const* name;
        std::vector<Input> inputs;
        bool doubleTaken;
        std::vector<Record> expected;
    };
    V const a{10, 20}, b{14, 24}, far{15, 20};
    // Times within a row; each row starts far from the one before.
    std::uint32_t const t = 0;
    Row const rows[] = {
        {"left click", {{Press, 1, t, a, 0}, {Release, 1, t + 50, a, B1}}, false, {P(0, a, 0x01), P(3, a, 0)}},
        {"right click with Ctrl and Shift",
         {{Press, 3, t, a, Ctrl | Shift}, {Release, 3, t + 50, a, B3 | Ctrl | Shift}},
         false,
         {P(1, a, 0x54), P(4, a, 0x50)}},
        {"middle click with Alt",
         {{Press, 2, t, a, Alt}, {Release, 2, t + 50, a, B2 | Alt}},
         false,
         {P(2, a, 0x22), P(5, a, 0x20)}},
        {"Ctrl+left stays a left click",
         {{Press, 1, t, a, Ctrl}, {Release, 1, t + 5, a, Ctrl | B1}},
         false,
         {P(0, a, 0x11), P(3, a, 0x10)}},
        {"a double click taken: no press",
         {{Press, 1, t, a, 0}, {Release, 1, t + 50, a, B1}, {Press, 1, t + 300, b, 0}, {Release, 1, t + 350, b, B1}},
         true,
         {P(0, a, 1), P(3, a, 0), P(6, b, 1), P(3, b, 0)}},
        {"a double click not taken: the press follows",
         {{Press, 1, t, a, 0}, {Release, 1, t + 50, a, B1}, {Press, 1, t + 400, a, 0}},
         false,
         {P(0, a, 1), P(3, a, 0), P(6, a, 1), P(0, a, 1)}},
        {"right and middle double clicks",
         {{Press, 3, t, a, 0}, {Press, 3, t + 10, a, 0}, {Press, 2, t + 20, a, 0}, {Press, 2, t + 30, a, 0}},
         true,
         {P(1, a, 4), P(7, a, 4), P(2, a, 2), P(8, a, 2)}},
        {"401 ms is too late", {{Press, 1, t, a, 0}, {Press, 1, t + 401, a, 0}}, true, {P(0, a, 1), P(0, a, 1)}},
        {"5 pixels is too far", {{Press, 1, t, a, 0}, {Press, 1, t + 10, far, 0}}, true, {P(0, a, 1), P(0, far, 1)}},
        {"another button is no double click",
         {{Press, 1, t, a, 0}, {Press, 3, t + 10, a, B1}},
         true,
         {P(0, a, 1), P(1, a, 5)}},
        {"the third press starts a new pair",
         {{Press, 1, t, a, 0}, {Press, 1, t + 10, a, 0}, {Press, 1, t + 20, a, 0}, {Press, 1, t + 30, a, 0}},
         true,
         {P(0, a, 1), P(6, a, 1), P(0, a, 1), P(6, a, 1)}},
        {"the server clock wrapping round",
         {{Press, 1, 0xffffff00u, a, 0}, {Press, 1, 0x10, a, 0}},
         true,
         {P(0, a, 1), P(6, a, 1)}},
        {"motion with the left button held", {{Motion, 0, t, b, B1 | Shift}}, false, {P(9, b, 0x41)}},
        {"wheel up and down; releases and horizontal buttons send nothing",
         {{Press, 4, t, a, 0},
          {Release, 4, t, a, 0},
          {Press, 5, t + 1, a, Ctrl},
          {Press, 6, t + 2, a, 0},
          {Press, 7, t + 3, a, 0},
          {Release, 7, t + 3, a, 0}},
         false,
         {P(10, a, 0, 120), P(10, a, 0x10, -120)}},
    };
    Recorder& window = MakeWindow(true);
    std::uint32_t base = 0;
    for (Row const& row : rows)
    {
        SCOPED_TRACE(row.name);
        base += 1000000;
        window.records.clear();
        window.answer = [&row](MSystemEventParams const& e)
        {
            return e.type >= 6 && e.type <= 8 && row.doubleTaken;
        };
        for (Input const& in : row.inputs)
            Feed(window, in.kind, in.button, base + in.time, in.pos, in.state);
        EXPECT_EQ(window.records, row.expected);
        // Every row ends with the buttons up for the next one.
        for (int button : {1, 2, 3})
            Feed(window, Release, button, base + 999000, {0, 0}, 0);
    }
}

// Real input through the server reaches the view: XTest presses, moves and
// turns the wheel over it.
TEST_F(X11View, XTestInputReachesTheView)
{
    using namespace MX11ViewTest;
    Recorder& window = MakeWindow(true);
    xcb_window_t const view = Descriptor(window).View;
    ASSERT_NE(view, 0u);
    // The host parent is at (10, 10) on the root.
    display->WarpPointer(10 + 30, 10 + 40);
    ASSERT_TRUE(gui->WaitFor([&] { return !window.records.empty(); })) << "no motion arrived";
    EXPECT_EQ(window.records.back(), P(9, {30, 40}, 0));
    window.records.clear();
    display->FakeButton(1, true);
    display->FakeButton(1, false);
    display->FakeButton(4, true);
    display->FakeButton(4, false);
    ASSERT_TRUE(gui->WaitFor([&] { return window.records.size() >= 3; }));
    EXPECT_EQ(window.records, (std::vector<Record>{P(0, {30, 40}, 1), P(3, {30, 40}, 0), P(10, {30, 40}, 0, 120)}));
    display->WarpPointer(0, 0);
}

// Without a control a pointer event counts as handled and a key goes back.
TEST_F(X11View, WithoutAControlPointerEventsAreHandledAndKeysAreNot)
{
    using MX11ViewTest::EP;
    MX11View view(nullptr, &gui->system);
    EXPECT_EQ(view.ProcessMouseEvent(EP::LeftPress, {1, 1}, 0), 1);
    MX11Key key;
    key.Valid = true;
    key.Code = 'A';
    EXPECT_FALSE(view.ProcessKeyEvent(key, EP::KeyDown, {1, 1}, 0));
    EXPECT_FALSE(view.ProcessForwardedKey(XKB_KEY_a, 0, true));
}

// With a modal child, motion is swallowed, presses and the wheel bring the
// modal window forward (or end it, with CloseOnDeactivation), releases pass
// and keys go to the host.
TEST_F(X11View, AModalChildSwallowsPointerEventsButReleases)
{
    using namespace MX11ViewTest;
    Recorder& owner = MakeWindow(false);
    Recorder& modal = MakeWindow(false, {100, 60}, &owner);
    modal.ShowModal();
    gui->Settle();
    ASSERT_EQ(owner.GetTopLevelModalChild(), &modal);
    MX11View& view = *Descriptor(owner).ViewObject;
    owner.records.clear();
    modal.activations.clear();
    EXPECT_EQ(view.ProcessMouseEvent(EP::MouseMove, {5, 5}, 0), 1);
    EXPECT_TRUE(modal.activations.empty()) << "motion is only swallowed";
    struct Step
    {
        int type;
        int wheel;
    } const steps[] = {{EP::LeftPress, 0}, {EP::LeftDoubleClick, 0}, {EP::Wheel, 120}};
    for (Step const& step : steps)
    {
        SCOPED_TRACE(step.type);
        std::size_t const before = modal.activations.size();
        EXPECT_EQ(view.ProcessMouseEvent(step.type, {5, 5}, 0, step.wheel), 1);
        EXPECT_GT(modal.activations.size(), before) << "the modal window is brought forward";
        EXPECT_EQ(modal.activations.back(), 1);
    }
    EXPECT_TRUE(owner.records.empty()) << owner.records.front();
    view.ProcessMouseEvent(EP::LeftRelease, {5, 5}, 0);
    EXPECT_EQ(owner.records, std::vector<Record>{P(3, {5, 5}, 0)});
    MX11Key key;
    key.Valid = true;
    key.Code = 'A';
    EXPECT_FALSE(view.ProcessKeyEvent(key, EP::KeyDown, {5, 5}, 0));
    // A modal window that closes on deactivation is ended with "cancel".
    modal.Set(WF::CloseOnDeactivation, true);
    owner.records.clear();
    EXPECT_EQ(view.ProcessMouseEvent(EP::RightPress, {5, 5}, 0), 1);
    EXPECT_EQ(modal.ModalResult, 2);
    EXPECT_TRUE(owner.records.empty());
    gui->Settle();
    EXPECT_EQ(owner.GetTopLevelModalChild(), nullptr);
    view.ProcessMouseEvent(EP::RightPress, {5, 5}, 0);
    EXPECT_EQ(owner.records, std::vector<Record>{P(1, {5, 5}, 4)});
}

// Entering the view asks the window for its cursor (not while a modal
// child is up); leaving it shows the arrow.
TEST_F(X11View, EnterUpdatesTheCursorAndLeaveShowsTheArrow)
{
    using namespace MX11ViewTest;
    Recorder& window = MakeWindow(false);
    MX11View& view = *Descriptor(window).ViewObject;
    // The pointer inside the panel.
    MRectT<int> const placed = gui->system.GetPositionAndSize(window);
    display->WarpPointer(placed.x1 + 10, placed.y1 + 10);
    MCursor custom;
    custom.Image = new MBitmap(V{16, 16});
    custom.Image->Fill(MColor(255, 255, 255, 255));
    window.cursor = &custom;
    gui->system.SetMouseCursor(window, custom, MStdCursor::Arrow);
    auto* const native = dynamic_cast<MX11Cursor*>(custom.Tags.Get(MX11Cursor::Key));
    ASSERT_NE(native, nullptr);
    ASSERT_NE(native->Cursor, 0u);
    EXPECT_EQ(view.CurrentCursor, native->Cursor);
    auto const crossing = [&](int type)
    {
        xcb_enter_notify_event_t event{};
        event.response_type = std::uint8_t(type);
        event.event = Descriptor(window).View;
        event.event_x = 5;
        event.event_y = 5;
        gui->system.DispatchEvent(reinterpret_cast<xcb_generic_event_t const&>(event));
    };
    crossing(XCB_LEAVE_NOTIFY);
    EXPECT_EQ(view.CurrentCursor, 0u) << "the arrow";
    crossing(XCB_ENTER_NOTIFY);
    EXPECT_EQ(view.CurrentCursor, native->Cursor) << "the window's own cursor again";
    Recorder& modal = MakeWindow(false, {50, 40}, &window);
    modal.ShowModal();
    gui->Settle();
    crossing(XCB_LEAVE_NOTIFY);
    crossing(XCB_ENTER_NOTIFY);
    EXPECT_EQ(view.CurrentCursor, 0u) << "no cursor of the window under a modal child";
    display->WarpPointer(0, 0);
    window.cursor = nullptr;
}

namespace MX11ViewTest
{
// One key typed through XTest with modifiers held, and what the window got.
struct KeyRow
{
    char const* name;
    std::vector<std::uint32_t> held;
    std::uint32_t keysym;
    std::vector<Record> expected;
};

Record K(int type, int key, int flags = 0)
{
    return {type, 0, 0, flags, key, 0, 0};
}
Record C(int character, int flags = 0)
{
    return {EP::Character, 0, 0, flags, 0, character, 0};
}
} // namespace MX11ViewTest

// Keys typed on the server's keyboard (xkbcommon-x11 reads its keymap):
// every named key, letters with Shift and Ctrl, the keypad with NumLock,
// character events only without Ctrl and Alt.
TEST_F(X11View, TypedKeysGiveKeyAndCharacterEvents)
{
    using namespace MX11ViewTest;
    ASSERT_NE(gui->system.GetKeyboard(), nullptr);
    if (!gui->system.GetKeyboard()->IsValid())
        GTEST_SKIP() << "the server has no XKB keyboard";
    constexpr std::uint32_t ShiftL = XKB_KEY_Shift_L, ControlL = XKB_KEY_Control_L, AltL = XKB_KEY_Alt_L;
    std::vector<KeyRow> const rows = {
        {"a", {}, XKB_KEY_a, {C('a'), K(13, 'A'), K(14, 'A')}},
        {"Shift+a", {ShiftL}, XKB_KEY_a, {C('A', 0x40), K(13, 'A', 0x40), K(14, 'A', 0x40)}},
        {"Ctrl+a: no character", {ControlL}, XKB_KEY_a, {K(13, 'A', 0x10), K(14, 'A', 0x10)}},
        {"Alt+z: no character", {AltL}, XKB_KEY_z, {K(13, 'Z', 0x20), K(14, 'Z', 0x20)}},
        {"Shift+1 is the 1 key", {ShiftL}, XKB_KEY_1, {C('!', 0x40), K(13, '1', 0x40), K(14, '1', 0x40)}},
        {"Return", {}, XKB_KEY_Return, {C(13), K(13, 13), K(14, 13)}},
        {"keypad Enter", {}, XKB_KEY_KP_Enter, {C(13), K(13, 13), K(14, 13)}},
        {"Tab", {}, XKB_KEY_Tab, {C(9), K(13, 9), K(14, 9)}},
        {"Shift+Tab", {ShiftL}, XKB_KEY_Tab, {C(9, 0x40), K(13, 9, 0x40), K(14, 9, 0x40)}},
        {"space", {}, XKB_KEY_space, {C(32), K(13, 32), K(14, 32)}},
        {"BackSpace", {}, XKB_KEY_BackSpace, {K(13, 8), K(14, 8)}},
        {"Escape", {}, XKB_KEY_Escape, {K(13, 27), K(14, 27)}},
        {"Delete", {}, XKB_KEY_Delete, {K(13, 127), K(14, 127)}},
        {"Home", {}, XKB_KEY_Home, {K(13, 1), K(14, 1)}},
        {"End", {}, XKB_KEY_End, {K(13, 4), K(14, 4)}},
        {"Insert", {}, XKB_KEY_Insert, {K(13, 5), K(14, 5)}},
        {"Prior", {}, XKB_KEY_Prior, {K(13, 11), K(14, 11)}},
        {"Next", {}, XKB_KEY_Next, {K(13, 12), K(14, 12)}},
        {"Left", {}, XKB_KEY_Left, {K(13, 28), K(14, 28)}},
        {"Right", {}, XKB_KEY_Right, {K(13, 29), K(14, 29)}},
        {"Up", {}, XKB_KEY_Up, {K(13, 30), K(14, 30)}},
        {"Down", {}, XKB_KEY_Down, {K(13, 31), K(14, 31)}},
        {"F1", {}, XKB_KEY_F1, {K(13, 300), K(14, 300)}},
        {"F12", {}, XKB_KEY_F12, {K(13, 311), K(14, 311)}},
        {"Print", {}, XKB_KEY_Print, {K(13, 321), K(14, 321)}},
        {"keypad multiply", {}, XKB_KEY_KP_Multiply, {C('*'), K(13, 266), K(14, 266)}},
        {"keypad add", {}, XKB_KEY_KP_Add, {C('+'), K(13, 267), K(14, 267)}},
        {"keypad subtract", {}, XKB_KEY_KP_Subtract, {C('-'), K(13, 268), K(14, 268)}},
        {"keypad divide", {}, XKB_KEY_KP_Divide, {C('/'), K(13, 270), K(14, 270)}},
        {"keypad Home without NumLock", {}, XKB_KEY_KP_Home, {K(13, 1), K(14, 1)}},
    };
    Recorder& window = MakeWindow(false);
    // Nobody takes the keys (Escape would close the window otherwise).
    window.answer = [](MSystemEventParams const&)
    {
        return 0;
    };
    xcb_window_t const frame = Descriptor(window).Frame;
    display->SetInputFocus(frame);
    gui->Settle();
    for (KeyRow const& row : rows)
    {
        SCOPED_TRACE(row.name);
        window.records.clear();
        for (std::uint32_t held : row.held)
            display->FakeKey(held, true);
        display->FakeKey(row.keysym, true);
        display->FakeKey(row.keysym, false);
        for (std::uint32_t held : row.held)
            display->FakeKey(held, false);
        EXPECT_TRUE(gui->WaitFor([&] { return window.records.size() >= row.expected.size(); }));
        gui->Settle();
        std::vector<Record> got = window.records;
        for (Record& r : got)
            r.x = r.y = 0; // the pointer's place does not matter here
        EXPECT_EQ(got, row.expected);
    }
    // NumLock turns the keypad into digits, which type their character.
    display->FakeKey(XKB_KEY_Num_Lock, true);
    display->FakeKey(XKB_KEY_Num_Lock, false);
    gui->Settle();
    for (int digit : {0, 7, 9})
    {
        SCOPED_TRACE(digit);
        window.records.clear();
        display->FakeKey(XKB_KEY_KP_0 + std::uint32_t(digit), true);
        display->FakeKey(XKB_KEY_KP_0 + std::uint32_t(digit), false);
        ASSERT_TRUE(gui->WaitFor([&] { return window.records.size() >= 3; }));
        ASSERT_EQ(window.records.size(), 3u);
        EXPECT_EQ(window.records[0].character, '0' + digit);
        EXPECT_EQ(window.records[1].key, 256 + digit);
    }
    display->FakeKey(XKB_KEY_Num_Lock, true);
    display->FakeKey(XKB_KEY_Num_Lock, false);
    display->SetInputFocus(XCB_INPUT_FOCUS_POINTER_ROOT);
    gui->Settle();
}

// Main-row digits answer handled even when nobody took them; keypad
// digits and other unhandled keys go back; a taken character event stops
// the key down. Forwarded host keys take the same decoding.
TEST_F(X11View, HandledAnswersOfKeysAndForwardedKeys)
{
    using namespace MX11ViewTest;
    Recorder& window = MakeWindow(true);
    MX11View& view = *Descriptor(window).ViewObject;
    struct Row
    {
        char const* name;
        std::uint32_t keysym;
        bool press;
        std::uint8_t flags;
        bool handled;
        std::vector<int> types;
    } const rows[] = {
        {"main-row 5", XKB_KEY_5, true, 0, true, {15, 13}},
        {"main-row 0 released", XKB_KEY_0, false, 0, true, {14}},
        {"keypad 5", XKB_KEY_KP_5, true, 0, false, {15, 13}},
        {"letter", XKB_KEY_q, true, 0, false, {15, 13}},
        {"letter with Ctrl", XKB_KEY_q, true, EP::FlagCommand, false, {13}},
        {"F5", XKB_KEY_F5, true, 0, false, {13}},
        {"a modifier alone has no code", XKB_KEY_Control_L, true, 0, false, {}},
    };
    for (Row const& row : rows)
    {
        SCOPED_TRACE(row.name);
        window.records.clear();
        EXPECT_EQ(view.ProcessForwardedKey(row.keysym, row.flags, row.press), row.handled);
        std::vector<int> types;
        for (Record const& r : window.records)
            types.push_back(r.type);
        EXPECT_EQ(types, row.types);
    }
    window.records.clear();
    window.answer = [](MSystemEventParams const& e)
    {
        return e.type == EP::Character ? 1 : 0;
    };
    EXPECT_TRUE(view.ProcessForwardedKey(XKB_KEY_x, 0, true));
    ASSERT_EQ(window.records.size(), 1u);
    EXPECT_EQ(window.records[0].character, 'x');
    window.answer = [](MSystemEventParams const& e)
    {
        return e.type == EP::KeyDown ? 1 : 0;
    };
    EXPECT_TRUE(view.ProcessForwardedKey(XKB_KEY_Escape, 0, true));
}

// Inside a host the view takes the X focus on a press only while a control
// has the focus and plug-in keyboard input is on, and gives it back to the
// host's window when no control has it any more.
TEST_F(X11View, AnEmbeddedViewTakesTheFocusOnlyForAFocusedControl)
{
    using namespace MX11ViewTest;
    bool const saved = MWindows::EnablePluginKeyboardInput;
    Recorder& window = MakeWindow(true);
    MX11WindowDescriptor& d = Descriptor(window);
    Recorder child(static_cast<MControl&>(window));
    display->SetInputFocus(d.HostParent);
    struct Row
    {
        char const* name;
        bool keyboardInput;
        bool focused;
        xcb_window_t expected;
    } const rows[] = {
        {"no focused control", true, false, d.HostParent},
        {"keyboard input off", false, true, d.HostParent},
        {"a focused control", true, true, d.View},
        {"the control lost the focus", true, false, d.HostParent},
    };
    // Server time "now": the focus request is not older than the test's own.
    std::uint32_t const now = XCB_CURRENT_TIME;
    for (Row const& row : rows)
    {
        SCOPED_TRACE(row.name);
        MWindows::EnablePluginKeyboardInput = row.keyboardInput;
        window.FocusControl = row.focused ? &child : nullptr;
        Feed(window, Press, 1, now, {5, 5}, 0);
        Feed(window, Release, 1, now, {5, 5}, B1);
        gui->Settle();
        window.FocusControl = row.focused ? &child : nullptr;
        EXPECT_EQ(display->InputFocus(), row.expected);
    }
    window.FocusControl = nullptr;
    MWindows::EnablePluginKeyboardInput = saved;
}

// A panel's focus is its activation; a move of its frame updates the
// window's position; the host resizing an embedded view resizes the window.
TEST_F(X11View, PanelFocusActivatesAndMovesAndHostResizesArrive)
{
    using namespace MX11ViewTest;
    Recorder& panel = MakeWindow(false);
    xcb_window_t const frame = Descriptor(panel).Frame;
    panel.activations.clear();
    display->SetInputFocus(frame);
    ASSERT_TRUE(gui->WaitFor([&] { return !panel.activations.empty(); }));
    EXPECT_EQ(panel.activations.back(), 1);
    panel.activations.clear();
    display->SetInputFocus(display->Root());
    ASSERT_TRUE(gui->WaitFor([&] { return !panel.activations.empty(); }));
    EXPECT_EQ(panel.activations.back(), 0);
    display->Move(frame, 123, 77);
    ASSERT_TRUE(gui->WaitFor([&] { return panel.Position == V(123, 77); }));

    Recorder& embedded = MakeWindow(true, {150, 90});
    display->Resize(Descriptor(embedded).View, 181, 97);
    ASSERT_TRUE(gui->WaitFor([&] { return embedded.Size == V(181, 97); }));
    display->SetInputFocus(XCB_INPUT_FOCUS_POINTER_ROOT);
}

namespace MX11ViewTest
{
// The drop's two answers: the status's and the finished message's accept bit.
std::pair<bool, bool> Answers(MX11DropSource::Result result)
{
    return {result.accepted, result.finished};
}

std::vector<std::string> Utf8Of(std::vector<MStringT<60>> const& list)
{
    std::vector<std::string> out;
    for (MStringT<60> const& s : list)
    {
        std::string text;
        for (int i = 0; i < s.GetLength(); ++i)
            text += s[i] < 0x80 ? char(s[i]) : '?';
        out.push_back(text);
    }
    return out;
}
} // namespace MX11ViewTest

// Files dropped by another program: only the local paths arrive, in order;
// a drop without a URI list is refused, and so is one whose data is not
// given; remote-only lists are ignored.
TEST_F(X11View, DroppedFilesArriveAsLocalPathsOnly)
{
    using namespace MX11ViewTest;
    Recorder& window = MakeWindow(true);
    window.Set(WF::AcceptsFiles, true);
    window.Show();
    gui->Settle();
    xcb_window_t const view = Descriptor(window).View;
    EXPECT_EQ(display->Property(view, display->Atom("XdndAware")), std::vector<std::uint32_t>{5});
    display->WarpPointer(10 + 50, 10 + 50);
    MX11DropSource source(*display, *gui);

    std::string const list = "file:///tmp/one.wav\r\n"
                             "http://example.com/two.wav\r\n"
                             "file://far.example.com/three.wav\r\n"
                             "file://localhost/tmp/My%20Kit/four.wav\r\n"
                             "file:///bad%00name\r\n"
                             "not a uri\r\n";
    EXPECT_EQ(Answers(source.Drop(view, &list, {"text/uri-list"}, 20, 20)), std::make_pair(true, true));
    EXPECT_EQ(Utf8Of(window.dropped), (std::vector<std::string>{"/tmp/one.wav", "/tmp/My Kit/four.wav"}));

    window.dropped.clear();
    std::string const remote = "file://far.example.com/x\r\n";
    EXPECT_EQ(Answers(source.Drop(view, &remote, {"text/uri-list"}, 20, 20)), std::make_pair(true, false));
    EXPECT_TRUE(window.dropped.empty());
    EXPECT_EQ(Answers(source.Drop(view, nullptr, {"text/uri-list"}, 20, 20)), std::make_pair(true, false))
        << "no data: refused";
    EXPECT_EQ(Answers(source.Drop(view, &list, {"text/plain"}, 20, 20)), std::make_pair(false, false))
        << "no URI list offered";
    EXPECT_TRUE(window.dropped.empty());
    display->WarpPointer(0, 0);
}
