// Event routing through the recording window system: scripted pointer and
// key sequences over nested controls with the answers and the queued
// notifications (run by one fake tick), focus moves, shortcuts, Escape and
// the help keys, default buttons, activation, and a pointer move that
// allocates nothing.
#include "support/gui/MDialogRecorder.h"
#include "core/MControl.h"
#include "support/gui/MTestText.h"

#include "controls/MButton.h"
#include "core/MWindows.h"
#include "dialogs/MDialogs.h"
#include "xml/MXmlItem.h"
#include "events/MSystemEventParams.h"
#include "menus/MMenu.h"
#include "support/gui/MMenuTestChoice.h"
#include "support/gui/MTestGui.h"
#include "support/realtime/MAllocationTrap.h"

#include <optional>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace MControlEventsTest
{
using CF = MControl::ControlFlag;
using WF = MControl::WindowFlag;
using E = MSystemEventParams;
using V = MVector2DT<int>;

using MTestText::Str;

// Writes down the events its Event sees (not moves, enters and leaves) and
// its click notifications with their positions.
class Probe : public MControl
{
public:
    Probe(MControl& parent, char const* id, std::vector<std::string>& log, V position, V size)
        : MControl(parent, MStringT<60>(id)), log(log)
    {
        Set(CF::AutoSize, false);
        Position = position;
        Size = size;
        OnClick.Add(this, &Probe::Clicked);
        OnRClick.Add(this, &Probe::RightClicked);
        OnMClick.Add(this, &Probe::MiddleClicked);
        OnPress.Add(this, &Probe::Pressed);
        OnDblClick.Add(this, &Probe::DoubleClicked);
        Help = MStringT<60>(id);
    }
    void GetHelpInfo(MXmlItem& item) override
    {
        log.push_back("asked " + Str(ID));
        MControl::GetHelpInfo(item);
    }
    int Event(MSystemEventParams const& event) override
    {
        if (event.type != E::MouseMove && event.type != E::MouseEnter && event.type != E::MouseLeave)
            log.push_back(Str(ID) + " " + std::to_string(event.type) +
                          (event.type == E::ActivationChanged ? " " + std::to_string(event.data1 & 0xff) : ""));
        return MControl::Event(event);
    }
    void Note(char const* what, MOnClickParams& p)
    {
        log.push_back(std::string(what) + " " + Str(p.Control->ID) + " " + std::to_string(p.Pos.x) + "," +
                      std::to_string(p.Pos.y));
    }
    void Clicked(MOnClickParams& p) { Note("click", p); }
    void RightClicked(MOnClickParams& p) { Note("rclick", p); }
    void MiddleClicked(MOnClickParams& p) { Note("mclick", p); }
    void Pressed(MOnClickParams& p) { Note("press", p); }
    void DoubleClicked(MOnClickParams& p) { Note("dblclick", p); }
    void Shortcut(MOnKeyboardShortcutParams& p)
    {
        log.push_back("shortcut " + std::to_string(p.key) + " " + std::to_string(p.value));
    }

    std::vector<std::string>& log;
};

// What the help keys and the help menu ask for: the help page asks the
// control first ("asked"), the information window is shown ("shown").
std::vector<std::string>* HelpLog = nullptr;
void RecordHelp(MControl*, MContent&, MStringT<60> const& title)
{
    HelpLog->push_back("shown " + Str(title));
}

// The control whose help was shown: the first asked before "shown Help".
std::vector<std::string> HelpAsked(std::vector<std::string> const& log)
{
    std::string first;
    for (std::string const& entry : log)
    {
        if (first.empty() && entry.rfind("asked ", 0) == 0)
            first = entry.substr(6);
        if (entry == "shown Help")
            return {"help " + first};
    }
    return {};
}

long long ChooseHelp(MMenu& menu)
{
    HelpLog->push_back("menu " + Str(menu.GetMenuItem(0)->Text) + " " + std::to_string(menu.GetMenuItem(0)->Value));
    return menu.GetMenuItem(0)->Value;
}

struct Step
{
    int type;
    V pos;
    int flags = 0;
    int key = 0;
    int forwarded = 0;
};

// A 100 x 80 window: panel P (10,10 50x40) holding P1 (15,15 20x10) and
// P2 (15,30 20x10), Q (70,10 20x20) and the disabled D (70,40 20x20), in
// window coordinates; registered with a system window, active, initialised,
// its focus chain linked. The help keys and the help menu write down what
// they ask for.
struct Scene
{
    Scene()
    {
        HelpLog = &log;
        recorder.emplace(&RecordHelp, nullptr);
        window = std::make_unique<Probe>(gui.root, "W", log, V{0, 0}, V{100, 80});
        p = new Probe(*window, "P", log, {10, 10}, {50, 40});
        p1 = new Probe(*p, "P1", log, {5, 5}, {20, 10});
        p2 = new Probe(*p, "P2", log, {5, 20}, {20, 10});
        q = new Probe(*window, "Q", log, {70, 10}, {20, 20});
        d = new Probe(*window, "D", log, {70, 40}, {20, 20});
        d->Set(CF::Enabled, false);
        gui.GiveSystemWindow(*window);
        window->Set(CF::Initialized, true);
        window->InitializeAllControls();
        window->ActualiseControlChain();
    }
    ~Scene()
    {
        window.reset();
        recorder.reset();
        gui.system.modalStep = nullptr;
        HelpLog = nullptr;
    }

    int Send(Step const& step)
    {
        MSystemEventParams event;
        event.control = window.get();
        event.type = step.type;
        event.pos = step.pos;
        event.flags = std::uint8_t(step.flags);
        event.key = step.key;
        event.forwarded = step.forwarded;
        return window->EventDispatcher(event);
    }
    // A key event with the pointer at (50, 60), over no sub-control.
    int Key(int type, int key, int flags = 0) { return Send({type, {50, 60}, flags, key}); }

    MTestGui gui;
    std::vector<std::string> log;
    std::unique_ptr<Probe> window;
    Probe* p = nullptr;
    Probe* p1 = nullptr;
    Probe* p2 = nullptr;
    Probe* q = nullptr;
    Probe* d = nullptr;
    std::optional<MDialogRecorder> recorder;
};

class Fixture : public ::testing::Test
{
protected:
    using CF = MControlEventsTest::CF;
    using WF = MControlEventsTest::WF;
    using E = MControlEventsTest::E;
    using V = MControlEventsTest::V;
    using Probe = MControlEventsTest::Probe;
    using Step = MControlEventsTest::Step;
    using Scene = MControlEventsTest::Scene;
    static std::string Str(MStringT<60> const& text) { return MControlEventsTest::Str(text); }

    void Reset()
    {
        s.reset();
        s = std::make_unique<Scene>();
    }

    std::unique_ptr<Scene> s = std::make_unique<Scene>();
};
} // namespace MControlEventsTest

using ControlEvents = MControlEventsTest::Fixture;

// Each row: a scripted sequence, the answer to each event, what the
// controls' Event saw followed by the notifications that the next tick
// ran, and whether the window holds the capture at the end.
TEST_F(ControlEvents, PointerSequencesGiveTheirAnswersAndNotifications)
{
    struct Row
    {
        char const* name;
        std::vector<MControlEventsTest::Step> steps;
        std::vector<int> answers;
        std::vector<std::string> seen;
        bool captured;
        bool firesPress;
        bool captionMove = true;
        bool movable = true;
    } const rows[] = {
        {"a press takes the focus and the capture", {{E::LeftPress, {20, 18}}}, {1}, {"P1 16", "P1 0"}, true, false},
        {"press and release on a nested child",
         {{E::LeftPress, {20, 18}}, {E::LeftRelease, {20, 18}}},
         {1, 0},
         {"P1 16", "P1 0", "P1 3", "click P1 20,18"},
         false,
         false},
        {"release over another control goes to the pressed one, no click",
         {{E::LeftPress, {20, 18}}, {E::MouseMove, {80, 15}}, {E::LeftRelease, {80, 15}}},
         {1, 0, 0},
         {"P1 16", "P1 0", "P1 3"},
         false,
         false},
        {"a press fires only with FiresPress",
         {{E::LeftPress, {20, 33}}, {E::LeftRelease, {20, 33}}},
         {1, 0},
         {"P2 16", "P2 0", "P2 3", "press P2 20,33", "click P2 20,33"},
         false,
         true},
        {"a press on a disabled child goes to its parent, which activates",
         {{E::LeftPress, {75, 45}}, {E::LeftRelease, {75, 45}}},
         {1, 0},
         {"W 18 1", "P 18 1", "P1 18 1", "P2 18 1", "Q 18 1", "D 18 1", "W 16", "W 0", "W 3", "click W 75,45"},
         false,
         false},
        {"unhandled right and middle presses answer 1",
         {{E::RightPress, {75, 15}},
          {E::RightRelease, {75, 15}},
          {E::MiddlePress, {75, 15}},
          {E::MiddleRelease, {75, 15}}},
         {1, 0, 1, 0},
         {"Q 16", "Q 1", "Q 4", "Q 2", "Q 5", "rclick Q 75,15", "mclick Q 75,15"},
         false,
         false},
        {"a release without a press does nothing", {{E::LeftRelease, {20, 18}}}, {0}, {}, false, false},
        {"an unhandled double click goes on to every ancestor (no press rule)",
         {{E::LeftDoubleClick, {20, 18}}, {E::LeftRelease, {20, 18}}},
         {0, 0},
         {"P1 6", "P 6", "W 6", "P1 3", "P 3", "W 3", "dblclick P1 20,18", "dblclick P 20,18", "dblclick W 20,18",
          "click P1 20,18", "click P 20,18", "click W 20,18"},
         false,
         false},
        {"a forwarded press takes neither focus nor capture",
         {{E::LeftPress, {20, 18}, 0, 0, 1}},
         {1},
         {"P1 0"},
         false,
         false},
        {"without CaptionMove an unhandled press on a fixed window goes on up to it and answers 0",
         {{E::LeftPress, {20, 18}}, {E::LeftRelease, {20, 18}}},
         {0, 0},
         {"P1 16", "P1 0", "P1 17", "P 16", "P 0", "W 18 1", "P 18 1", "P1 18 1", "P2 18 1", "Q 18 1", "D 18 1", "P 17",
          "W 16", "W 0", "W 3", "click W 20,18"},
         false,
         false,
         false,
         false},
    };
    for (auto const& row : rows)
    {
        SCOPED_TRACE(row.name);
        Reset();
        s->p2->Set(CF::FiresPress, row.firesPress);
        s->window->Set(WF::CaptionMove, row.captionMove);
        s->window->Set(WF::Movable, row.movable);
        std::vector<int> answers;
        for (auto const& step : row.steps)
            answers.push_back(s->Send(step));
        EXPECT_EQ(answers, row.answers);
        s->gui.Tick();
        EXPECT_EQ(s->log, row.seen);
        EXPECT_EQ(s->window->CaptureChild != nullptr, row.captured);
    }
}

// Each row: the controls that take the focus, the one focused first, the
// keys, and the focus after each key (down and up both answer 1).
TEST_F(ControlEvents, TabShiftTabAndTheArrowsWalkTheFocusChain)
{
    struct Row
    {
        char const* name;
        std::vector<char const*> focusable;
        char const* start;
        std::vector<std::pair<int, int>> keys; // key, flags
        std::vector<char const*> focus;
    } const rows[] = {
        {"Tab walks forward past the disabled one and wraps",
         {"P1", "P2", "Q", "D"},
         "P1",
         {{E::KeyTab, 0}, {E::KeyTab, 0}, {E::KeyTab, 0}},
         {"P2", "Q", "P1"}},
        {"Shift+Tab walks backward", {"P1", "P2", "Q"}, "P1", {{E::KeyTab, E::FlagShift}}, {"Q"}},
        {"the arrows",
         {"P1", "P2", "Q"},
         "P2",
         {{E::KeyArrowRight, 0}, {E::KeyArrowLeft, 0}, {E::KeyArrowUp, 0}, {E::KeyArrowDown, 0}},
         {"Q", "P2", "P1", "P2"}},
        {"one focusable control keeps the focus", {"Q"}, "Q", {{E::KeyTab, 0}, {E::KeyTab, E::FlagShift}}, {"Q", "Q"}},
    };
    for (auto const& row : rows)
    {
        SCOPED_TRACE(row.name);
        Reset();
        for (MControl* c :
             {static_cast<MControl*>(s->window.get()), static_cast<MControl*>(s->p), static_cast<MControl*>(s->p1),
              static_cast<MControl*>(s->p2), static_cast<MControl*>(s->q), static_cast<MControl*>(s->d)})
        {
            bool tab = false;
            for (char const* id : row.focusable)
                tab = tab || Str(c->ID) == id;
            c->Set(CF::TabStop, tab);
        }
        MControl* const start = Str(s->p1->ID) == row.start   ? static_cast<MControl*>(s->p1)
                                : Str(s->p2->ID) == row.start ? static_cast<MControl*>(s->p2)
                                                              : static_cast<MControl*>(s->q);
        start->SetFocus();
        for (std::size_t i = 0; i < row.keys.size(); ++i)
        {
            EXPECT_EQ(s->Key(E::KeyDown, row.keys[i].first, row.keys[i].second), 1);
            EXPECT_EQ(s->Key(E::KeyUp, row.keys[i].first, row.keys[i].second), 1);
            ASSERT_NE(s->window->FocusControl, nullptr);
            EXPECT_EQ(Str(s->window->FocusControl->ID), row.focus[i]) << "after key " << i;
        }
    }
}

// The focus moves with a focus-lost event to the old control and a
// focus-gained event to the new one.
TEST_F(ControlEvents, FocusChangesAreToldToBothControls)
{
    s->p1->SetFocus();
    s->q->SetFocus();
    EXPECT_EQ(s->log, (std::vector<std::string>{"P1 16", "P1 17", "Q 16"}));
    EXPECT_EQ(s->window->FocusControl, s->q);
    EXPECT_EQ(s->window->FocusChild, s->q);
}

// Each row: a key down and what it answers at once, and the shortcut
// handlers the next tick ran. The window's shortcuts: Command+S (value 5,
// after the focused control), Command+B (value 6, before it), Command+A
// with other modifiers allowed (value 7).
TEST_F(ControlEvents, ShortcutsAnswerAtOnceAndRunOnTheNextTick)
{
    struct Row
    {
        char const* name;
        int type;
        int key;
        int flags;
        int answer;
        std::vector<std::string> seen;
    } const rows[] = {
        {"exact modifiers", E::KeyDown, 'S', 0x10, 1, {"P1 13", "shortcut 83 5"}},
        {"another modifier as well", E::KeyDown, 'S', 0x50, 0, {"P1 13"}},
        {"a mouse button held", E::KeyDown, 'S', 0x11, 1, {"P1 13", "shortcut 83 5"}},
        {"before the focused control, which never sees it", E::KeyDown, 'B', 0x10, 1, {"shortcut 66 6"}},
        {"other modifiers allowed", E::KeyDown, 'A', 0x50, 1, {"P1 13", "shortcut 65 7"}},
        {"a key up matches and runs nothing", E::KeyUp, 'S', 0x10, 1, {"P1 14"}},
        {"a key up keeps its buttons", E::KeyUp, 'S', 0x11, 0, {"P1 14"}},
    };
    for (auto const& row : rows)
    {
        SCOPED_TRACE(row.name);
        Reset();
        Probe& w = *s->window;
        w.OnKeyboardShortcut.Add(&w, &Probe::Shortcut, MKeyboardShortcut{'S', 0x10, 0, 0, 5, 0});
        w.OnKeyboardShortcut.Add(&w, &Probe::Shortcut, MKeyboardShortcut{'B', 0x10, 0, 1, 6, 0});
        w.OnKeyboardShortcut.Add(&w, &Probe::Shortcut, MKeyboardShortcut{'A', 0x10, 1, 0, 7, 0});
        s->p1->SetFocus();
        s->log.clear();
        EXPECT_EQ(s->Key(row.type, row.key, row.flags), row.answer);
        EXPECT_EQ(s->log.size(), row.seen.size() - (row.seen.back().rfind("shortcut", 0) == 0 ? 1 : 0));
        s->gui.Tick();
        EXPECT_EQ(s->log, row.seen);
    }
}

// Escape closes a window with CloseOnEscape (down and up answer 1); without
// it both answer 0.
TEST_F(ControlEvents, EscapeClosesOnlyAWindowThatClosesOnEscape)
{
    s->p1->SetFocus();
    s->window->Set(CF::CloseOnEscape, false);
    EXPECT_EQ(s->Key(E::KeyDown, E::KeyEscape), 0);
    EXPECT_EQ(s->Key(E::KeyUp, E::KeyEscape), 0);
    EXPECT_TRUE(s->gui.system.Calls("Hide").empty());
    s->window->Set(CF::CloseOnEscape, true);
    EXPECT_EQ(s->Key(E::KeyDown, E::KeyEscape), 1);
    EXPECT_EQ(s->gui.system.Calls("Hide"), (std::vector<std::string>{"Hide W"}));
    EXPECT_EQ(s->Key(E::KeyUp, E::KeyEscape), 1);
}

// F1 and Command+H ask for help on the deepest control under the pointer,
// a disabled one too, while the window has HelpKeys.
TEST_F(ControlEvents, TheHelpKeysAskForTheControlUnderThePointer)
{
    struct Row
    {
        char const* name;
        MVector2DT<int> pointer;
        int key;
        int flags;
        bool helpKeys;
        std::vector<std::string> help;
    } const rows[] = {
        {"F1 over a disabled control", {75, 45}, E::KeyF1, 0, true, {"help D"}},
        {"Command+H over a nested control", {20, 18}, 'H', E::FlagCommand, true, {"help P1"}},
        {"H alone", {20, 18}, 'H', 0, true, {}},
        {"F1 over the background", {50, 60}, E::KeyF1, 0, true, {"help W"}},
        {"without HelpKeys", {20, 18}, E::KeyF1, 0, false, {}},
    };
    for (auto const& row : rows)
    {
        SCOPED_TRACE(row.name);
        Reset();
        s->window->Set(CF::HelpKeys, row.helpKeys);
        s->p1->SetFocus();
        s->log.clear();
        s->Send({E::KeyDown, row.pointer, row.flags, row.key});
        EXPECT_EQ(MControlEventsTest::HelpAsked(s->log), row.help);
    }
}

// A right release over a control with a help text and no right-click
// handler runs the help menu; choosing "Help" asks for the control's help.
TEST_F(ControlEvents, ARightReleaseOverAControlWithHelpRunsTheHelpMenu)
{
    auto* helped = new MControl(*s->window, MStringT<60>("H"));
    helped->Set(CF::AutoSize, false);
    helped->Position = {70, 65};
    helped->Size = {10, 10};
    helped->Help = "Some help";
    s->window->InitializeAllControls();
    EXPECT_EQ(s->Send({E::RightPress, {72, 68}}), 1);
    EXPECT_EQ(s->Send({E::RightRelease, {72, 68}}), 1) << "nobody chooses: nothing chosen";
    EXPECT_TRUE(MControlEventsTest::HelpAsked(s->log).empty());
    MChooseInMenus(s->gui.system, &MControlEventsTest::ChooseHelp);
    s->log.clear();
    s->Send({E::RightPress, {72, 68}});
    EXPECT_EQ(s->Send({E::RightRelease, {72, 68}}), 1);
    // The menu is a real modal window: the window is deactivated while it
    // runs and activated again afterwards.
    std::vector<std::string> menuAndHelp;
    for (std::string const& entry : s->log)
        if (entry.rfind("menu ", 0) == 0 || entry.rfind("shown ", 0) == 0)
            menuAndHelp.push_back(entry);
    EXPECT_EQ(menuAndHelp, (std::vector<std::string>{"menu Help 2", "shown Help"}));
    EXPECT_EQ(s->log.back(), "shown Help");
}

// Return goes to the window's default buttons when nothing else took it:
// the key down presses the button, the key up clicks it (queued), or with
// a modal value ends the window's run at once.
TEST_F(ControlEvents, ReturnClicksTheDefaultButton)
{
    auto* button = new MButton(*s->window, MStringT<60>("B"));
    button->OnClick.Add(s->q, &Probe::Clicked);
    s->window->DefaultButtons.Add(button);
    s->p1->SetFocus();
    s->log.clear();
    EXPECT_EQ(s->Key(E::KeyDown, E::KeyReturn), 1);
    EXPECT_TRUE(button->GetControlState() & MControlState::Pressed);
    EXPECT_EQ(s->Key(E::KeyUp, E::KeyReturn), 1);
    EXPECT_FALSE(button->GetControlState() & MControlState::Pressed);
    s->gui.Tick();
    EXPECT_EQ(s->log, (std::vector<std::string>{"P1 13", "P1 14", "click B 50,60"}));
    button->ModalValue = MModalValue::Ok;
    s->log.clear();
    s->Key(E::KeyDown, E::KeyReturn);
    s->Key(E::KeyUp, E::KeyReturn);
    EXPECT_EQ(s->log, (std::vector<std::string>{"P1 13", "P1 14", "click B 50,60", "W 19", "P 19", "P1 19", "P2 19",
                                                "Q 19", "D 19"}))
        << "at once, and the window that closes tells its controls they are hidden";
    EXPECT_EQ(s->window->ModalResult, MModalValue::Ok);
}

// Activating a window tells its owner it is deactivated (with the control
// being activated), activates it through the window system and gives every
// control the activation event 18 (never a "popup finished" 21); a modal
// window open above is activated in its place.
TEST_F(ControlEvents, ActivationTellsTheOwnerAndGivesTheTreeTheActivationEvent)
{
    std::vector<std::string> ownerLog;
    Probe owner(s->gui.root, "O", ownerLog, {0, 0}, {50, 50});
    s->gui.GiveSystemWindow(owner);
    s->window->OwnerWindow = &owner;
    owner.OwnedWindows.Add(s->window.get());
    s->gui.system.calls.clear();
    s->window->Activate();
    EXPECT_EQ(ownerLog, (std::vector<std::string>{"O 18 0"}));
    EXPECT_EQ(s->log, (std::vector<std::string>{"W 18 1", "P 18 1", "P1 18 1", "P2 18 1", "Q 18 1", "D 18 1"}));
    EXPECT_EQ(s->gui.system.Calls("Activate"), (std::vector<std::string>{"Activate W"}));
    EXPECT_TRUE(s->window->Has(CF::Active));

    Probe modal(s->gui.root, "M", ownerLog, {0, 0}, {30, 30});
    s->gui.GiveSystemWindow(modal);
    modal.Set(CF::Modal, true);
    modal.OwnerWindow = s->window.get();
    s->window->OwnedWindows.Add(&modal);
    s->log.clear();
    s->gui.system.calls.clear();
    s->window->Activate();
    EXPECT_EQ(s->gui.system.Calls("Activate"), (std::vector<std::string>{"Activate M"}));
    EXPECT_TRUE(s->log.empty());
    s->window->OwnedWindows.Clear();
    owner.OwnedWindows.Clear();
    s->window->OwnerWindow = nullptr;
    modal.OwnerWindow = nullptr;
}

// The style sees every event first; a non-zero answer consumes it.
TEST_F(ControlEvents, TheStyleHookSeesEveryEventFirst)
{
    std::vector<std::string> styleSaw;
    s->gui.style.EventHook = [&](MControl& control, MSystemEventParams const& event)
    {
        styleSaw.push_back(Str(control.ID) + " " + std::to_string(event.type));
        return event.type == E::RightPress ? 7 : 0;
    };
    EXPECT_EQ(s->Send({E::RightPress, {20, 18}}), 7);
    EXPECT_EQ(styleSaw, (std::vector<std::string>{"W 11", "W 1"})) << "the pointer entered the window first";
    EXPECT_TRUE(s->log.empty());
    s->gui.style.EventHook = nullptr;
}

// The system-event hook runs at once and may consume a pointer event.
TEST_F(ControlEvents, TheSystemEventHookMayConsumeAPointerEvent)
{
    struct Hook : MEventTarget
    {
        void OnSystemEvent(MOnSystemEventParams& p)
        {
            ++calls;
            if (p.Event->type == MSystemEventParams::LeftPress)
                p.Event->type = MSystemEventParams::TypeNone;
        }
        int calls = 0;
    } hook;
    s->window->OnSystemEvent.Add(&hook, &Hook::OnSystemEvent);
    EXPECT_EQ(s->Send({E::LeftPress, {20, 18}}), 1);
    EXPECT_TRUE(s->log.empty()) << "consumed before anything else";
    EXPECT_EQ(s->Send({E::MouseMove, {20, 18}}), 0);
    EXPECT_EQ(hook.calls, 3) << "the window's enter event, the press, the move";
}

namespace MControlEventsTest
{
// A control whose Event destroys the whole window when it sees one event
// type, as a handler does that runs a question closing its window or lets
// the host close the editor: the dispatchers above it on the stack must not
// touch the gone controls again (AddressSanitizer sees any such access).
class Closer : public Probe
{
public:
    Closer(Scene& scene, MControl& parent, int trigger)
        : Probe(parent, "X", scene.log, {27, 5}, {20, 10}), scene(scene), trigger(trigger)
    {
    }
    int Event(MSystemEventParams const& event) override
    {
        if (event.type != trigger)
            return Probe::Event(event);
        Scene& owner = scene;
        owner.window.reset();
        owner.log.push_back("closed");
        return 0;
    }
    Scene& scene;
    int trigger;
};
} // namespace MControlEventsTest

// A handler that destroys the window while the event is dispatched ends the
// dispatch there: nothing runs on the gone controls, and what the window
// system holds (the answer) still comes back.
TEST_F(ControlEvents, AHandlerThatDestroysTheWindowEndsTheDispatch)
{
    struct Case
    {
        char const* name;
        int trigger;
        std::vector<Step> steps;
    };
    Case const cases[] = {
        {"a press over a nested control", E::LeftPress, {{E::LeftPress, {45, 18}}}},
        {"a release while it holds the capture",
         E::LeftRelease,
         {{E::LeftPress, {45, 18}}, {E::LeftRelease, {45, 18}}}},
        {"a right release (the help menu's way)",
         E::RightRelease,
         {{E::RightPress, {45, 18}}, {E::RightRelease, {45, 18}}}},
        {"a key to the focused control", E::KeyDown, {{E::KeyDown, {50, 60}, 0, 'A'}}},
    };
    for (Case const& c : cases)
    {
        Reset();
        auto* closer = new MControlEventsTest::Closer(*s, *s->p, c.trigger);
        s->window->InitializeAllControls();
        s->window->ActualiseControlChain();
        closer->SetFocus();
        MControl* const window = s->window.get();
        for (Step const& step : c.steps)
        {
            if (s->window == nullptr)
                break;
            MSystemEventParams event;
            event.control = window;
            event.type = step.type;
            event.pos = step.pos;
            event.key = step.key;
            window->EventDispatcher(event);
        }
        EXPECT_EQ(s->window, nullptr) << c.name;
        ASSERT_FALSE(s->log.empty()) << c.name;
        EXPECT_EQ(s->log.back(), "closed") << c.name << ": nothing was dispatched after the window went";
        s->gui.Tick();
    }
}

// Pointer moves back and forth over nested controls (entering and leaving
// them, the cursor updated each time) allocate nothing.
TEST(ControlEventsAllocation, APointerMoveAllocatesNothing)
{
    if (!MAllocationTrap::Available())
        GTEST_SKIP() << "the allocation trap is not available in this build";
    MTestGui gui;
    gui.system.recording = false;
    MControl window(gui.root, MStringT<60>("W"));
    window.Set(MControl::ControlFlag::AutoSize, false);
    window.Size = {100, 80};
    MControl* parent = &window;
    for (int level = 0; level < 4; ++level)
    {
        auto* c = new MControl(*parent, MStringT<60>("C"));
        c->Set(MControl::ControlFlag::AutoSize, false);
        c->Set(MControl::ControlFlag::HoverHighlight, true);
        c->Position = {4, 4};
        c->Size = {80 - 10 * level, 60 - 10 * level};
        parent = c;
    }
    gui.GiveSystemWindow(window);
    window.Set(MControl::ControlFlag::Initialized, true);
    window.InitializeAllControls();
    MSystemEventParams move;
    move.control = &window;
    move.type = MSystemEventParams::MouseMove;
    auto const sweep = [&]
    {
        for (int x = 0; x < 100; x += 3)
        {
            move.pos = {x, x * 3 / 4};
            window.EventDispatcher(move);
        }
    };
    sweep();
    long allocations = 0;
    {
        MAllocationTrap trap;
        sweep();
        sweep();
        allocations = trap.GetCount();
    }
    EXPECT_EQ(allocations, 0);
}

namespace MControlEventsTest
{
// A control that counts its repaint requests.
class Counting : public MControl
{
public:
    using MControl::Invalidate;
    using MControl::MControl;
    void Invalidate() override { ++invalidations; }
    int invalidations = 0;
};
} // namespace MControlEventsTest

// The repaint relay: bound twice to one event for one control it is there
// once, and each run of the event repaints the control once.
TEST(ControlRepaintRelay, BoundTwiceItRepaintsOncePerRun)
{
    MControl root;
    MControlEventsTest::Counting control(root, MStringT<60>("c"));
    MControlEventsTest::Counting other(root, MStringT<60>("d"));
    MEvent<MOnNotifyParams, MHandlerNoAdditionals> refresh;
    refresh.AddAvoidDuplicates(&control, &MControl::OnPerformInvalidate);
    refresh.AddAvoidDuplicates(&control, &MControl::OnPerformInvalidate);
    refresh.AddAvoidDuplicates(&other, &MControl::OnPerformInvalidate);
    EXPECT_EQ(refresh.GetHandlerCount(), 2);
    MOnNotifyParams params(nullptr, nullptr);
    refresh.ExecuteImmediately(params);
    refresh.ExecuteImmediately(params);
    EXPECT_EQ(control.invalidations, 2);
    EXPECT_EQ(other.invalidations, 2);
}
