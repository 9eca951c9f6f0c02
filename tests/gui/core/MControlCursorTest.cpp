// The cursor a window shows (the controls' answers, fall-through to the
// next sibling, passive controls, inactive windows, the override, the
// resize border), moving the pointer, internal drag and drop, and files
// dropped onto a window.
#include "core/MControl.h"
#include "controls/MNormalCursor.h"
#include "support/gui/MTestText.h"

#include "core/MWindows.h"
#include "events/MSystemEventParams.h"
#include "runtime/MException.h"
#include "core/MCursor.h"
#include "support/gui/MTestGui.h"
#include "text/MStringList.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace MControlCursorTest
{
using CF = MControl::ControlFlag;
using WF = MControl::WindowFlag;
using E = MSystemEventParams;
using V = MVector2DT<int>;

using MTestText::Str;

// A control with a scripted cursor (-2: the base answer), drop answers and
// file answer, writing down what it is asked.
class Spot : public MControl
{
public:
    Spot(MControl& parent, char const* id, std::vector<std::string>& log, V position, V size)
        : MControl(parent, MStringT<60>(id)), log(log)
    {
        Set(CF::AutoSize, false);
        Position = position;
        Size = size;
    }
    int GetCursor(MVector2DT<int> position, MCursor** out) override
    {
        if (object != nullptr)
            *out = object;
        return cursor == -2 ? MControl::GetCursor(position, out) : cursor;
    }
    bool CanDrop(MControl& source, MStringT<60> const& name, MVector2DT<int> position) override
    {
        log.push_back("candrop " + Str(ID) + " " + Str(source.ID) + " " + Str(name) + " " + std::to_string(position.x) +
                      "," + std::to_string(position.y));
        return canDrop;
    }
    bool ProcessDrop(MControl& source, MStringT<60> const& name, MVector2DT<int> position) override
    {
        log.push_back("drop " + Str(ID) + " " + Str(source.ID) + " " + Str(name) + " " + std::to_string(position.x) +
                      "," + std::to_string(position.y));
        if (throwing)
            throw 4;
        bool const answer = acceptDrop;
        // A copy runs: the drop may destroy this control with its members.
        if (std::function<void()> const run = onDrop)
            run();
        return answer;
    }
    void AfterDragDrop(MControl& target, MStringT<60> const& name, MVector2DT<int>, char accepted) override
    {
        log.push_back("after " + Str(ID) + " " + Str(target.ID) + " " + Str(name) + " " + std::to_string(accepted));
    }
    bool AcceptFiles(MStringList& files) override
    {
        log.push_back("files " + Str(ID) + " " + std::to_string(files.GetCount()));
        return acceptFiles;
    }

    std::vector<std::string>& log;
    int cursor = -2;
    MCursor* object = nullptr;
    bool canDrop = false;
    bool acceptDrop = false;
    bool acceptFiles = true;
    bool throwing = false;
    // Run by the drop (which may destroy controls).
    std::function<void()> onDrop;
};

class Fixture : public ::testing::Test
{
protected:
    using CF = MControlCursorTest::CF;
    using WF = MControlCursorTest::WF;
    using E = MControlCursorTest::E;
    using V = MControlCursorTest::V;
    using Spot = MControlCursorTest::Spot;
    static std::string Str(MStringT<60> const& text) { return MControlCursorTest::Str(text); }

    // A 100 x 80 window, registered and active: A (10,10 30x30) lying over
    // the later B (20,20 30x30), and the drag target T (60,10 30x30).
    Fixture()
    {
        window = std::make_unique<Spot>(gui.root, "W", log, V{0, 0}, V{100, 80});
        a = new Spot(*window, "A", log, {10, 10}, {30, 30});
        b = new Spot(*window, "B", log, {20, 20}, {30, 30});
        t = new Spot(*window, "T", log, {60, 10}, {30, 30});
        gui.GiveSystemWindow(*window);
        window->Set(CF::Initialized, true);
        window->InitializeAllControls();
    }

    int Send(int type, V pos, int key = 0)
    {
        MSystemEventParams event;
        event.control = window.get();
        event.type = type;
        event.pos = pos;
        event.key = key;
        return window->EventDispatcher(event);
    }

    // The cursor shown last since the last call (every event a control
    // processes, enter and leave events included, updates it); "" for none.
    std::string Cursor()
    {
        std::vector<std::string> const shown = gui.system.Calls("SetMouseCursor");
        gui.system.calls.clear();
        return shown.empty() ? std::string() : shown.back();
    }

    // The log's entries that start with one of the prefixes.
    std::vector<std::string> Logged(std::vector<std::string> const& prefixes) const
    {
        std::vector<std::string> out;
        for (std::string const& entry : log)
            for (std::string const& prefix : prefixes)
                if (entry.rfind(prefix, 0) == 0)
                    out.push_back(entry);
        return out;
    }

    MTestGui gui;
    std::vector<std::string> log;
    std::unique_ptr<Spot> window;
    Spot* a = nullptr;
    Spot* b = nullptr;
    Spot* t = nullptr;
};
} // namespace MControlCursorTest

using ControlCursor = MControlCursorTest::Fixture;

// Each row sets A's and B's answers (A lies over B at (25, 25)) and the
// window's state, and names the cursor a move to (25, 25) shows.
TEST_F(ControlCursor, TheCursorComesFromTheControlsUnderThePointer)
{
    MCursor own;
    struct Row
    {
        char const* name;
        int a;
        bool aObject;
        int b;
        bool aFiresPress;
        bool active;
        bool viewOnly;
        bool keyboard;
        int override;
        int shown;
        bool ownObject;
    } const rows[] = {
        {"the control's own answer", 6, false, -2, false, true, false, false, -1, 6, false},
        {"no opinion: the next sibling under the pointer", -1, false, 7, false, true, false, false, -1, 7, false},
        {"no opinion anywhere: the arrow", -1, false, -1, false, true, false, false, -1, 0, false},
        {"a cursor object of its own ends the search", -1, true, 7, false, true, false, false, -1, 0, true},
        {"FiresPress: the link cursor", -2, false, -2, true, true, false, false, -1, 4, false},
        {"an inactive window with its panel: the arrow", 6, false, -2, false, false, false, false, -1, 0, false},
        {"an inactive editor view keeps the controls'", 6, false, -2, false, false, true, false, -1, 6, false},
        {"... unless it takes keyboard input", 6, false, -2, false, false, true, true, -1, 0, false},
        {"the override wins", 6, false, -2, false, true, false, false, 1, 1, false},
    };
    for (auto const& row : rows)
    {
        SCOPED_TRACE(row.name);
        a->cursor = row.a;
        a->object = row.aObject ? &own : nullptr;
        b->cursor = row.b;
        a->Set(CF::FiresPress, row.aFiresPress);
        window->Set(CF::Active, row.active);
        window->Set(WF::ViewOnly, row.viewOnly);
        MWindows::EnablePluginKeyboardInput = row.keyboard;
        MWindows::Instance->CursorOverride = row.override;
        Cursor();
        Send(E::MouseMove, {25, 25});
        EXPECT_EQ(Cursor(), "SetMouseCursor W " + std::to_string(row.shown));
        EXPECT_EQ(gui.system.lastCursor == &own, row.ownObject);
    }
    MWindows::EnablePluginKeyboardInput = false;
    MWindows::Instance->CursorOverride = -1;
}

// A passive control takes its parent's cursor.
TEST_F(ControlCursor, APassiveControlTakesItsParentsCursor)
{
    a->Set(CF::FiresPress, true);
    auto* inner = new Spot(*a, "I", log, {5, 5}, {10, 10});
    inner->Set(CF::Passive, true);
    window->InitializeAllControls();
    Cursor();
    Send(E::MouseMove, {18, 18});
    EXPECT_EQ(Cursor(), "SetMouseCursor W 4");
}

// On the window's border the resize cursors: a corner, the top, the left;
// none over a control or on a window that does not resize.
TEST_F(ControlCursor, TheWindowsBorderShowsTheResizeCursors)
{
    struct Row
    {
        V pos;
        int shown;
    } const rows[] = {{{1, 1}, 10},   {{50, 2}, 11},  {{2, 50}, 12}, {{98, 40}, 12},
                      {{98, 60}, 10}, {{50, 78}, 11}, {{50, 60}, 0}};
    for (auto const& row : rows)
    {
        Cursor();
        Send(E::MouseMove, row.pos);
        EXPECT_EQ(Cursor(), "SetMouseCursor W " + std::to_string(row.shown)) << row.pos.x << "," << row.pos.y;
    }
    window->Set(WF::ResizableX, false);
    window->Set(WF::ResizableY, false);
    Send(E::MouseMove, {1, 1});
    EXPECT_EQ(Cursor(), "SetMouseCursor W 0");
}

// Outside the control UpdateCursor shows the default cursor, or the resize
// cursor of the edges being dragged; inside, the deepest control's.
TEST_F(ControlCursor, UpdateCursorFollowsThePointer)
{
    gui.system.pointer = {25, 25};
    b->cursor = 3;
    a->cursor = 2;
    Cursor();
    window->UpdateCursor();
    EXPECT_EQ(Cursor(), "SetMouseCursor W 2");
    gui.system.pointer = {200, 10};
    window->UpdateCursor();
    EXPECT_EQ(gui.system.Calls("SetDefaultMouseCursor"), (std::vector<std::string>{"SetDefaultMouseCursor W"}));
    window->ResizeEdges = 2 | 8;
    Cursor();
    window->UpdateCursor();
    EXPECT_EQ(Cursor(), "SetMouseCursor W 10");
    window->ResizeEdges = 0;
}

// The wait cursor shows at once in the active window.
TEST_F(ControlCursor, TheWaitCursorShowsAtOnceInTheActiveWindow)
{
    gui.system.Activate(*window);
    gui.system.pointer = {25, 25};
    a->cursor = 6;
    Cursor();
    MWaitCursor::SetWait();
    EXPECT_EQ(Cursor(), "SetMouseCursor W 1");
    MWaitCursor::SetNormal();
    EXPECT_EQ(Cursor(), "SetMouseCursor W 6");
}

// A normal-cursor guard over the wait cursor shows the control's own cursor
// while it lives and the wait cursor again after it.
TEST_F(ControlCursor, ANormalCursorGuardLiftsTheWaitCursorWhileItLives)
{
    gui.system.Activate(*window);
    gui.system.pointer = {25, 25};
    a->cursor = 6;
    Cursor();
    MWaitCursor::SetWait();
    EXPECT_EQ(Cursor(), "SetMouseCursor W 1");
    {
        MNormalCursor guard(*window);
        EXPECT_EQ(Cursor(), "SetMouseCursor W 6");
    }
    EXPECT_EQ(Cursor(), "SetMouseCursor W 1");
    MWaitCursor::SetNormal();
    EXPECT_EQ(Cursor(), "SetMouseCursor W 6");
}

// The pointer moves only when asked without keep, outside tablet mode and
// when the window system can move it; otherwise the fallback is answered.
TEST_F(ControlCursor, SetCursorPosMovesThePointerOrAnswersTheFallback)
{
    struct Row
    {
        char const* name;
        bool keep;
        bool tablet;
        bool moves;
        V answer;
        bool asked;
    } const rows[] = {
        {"moved", false, false, true, {3, 4}, true},
        {"kept", true, false, true, {9, 9}, false},
        {"tablet mode", false, true, true, {9, 9}, false},
        {"the system cannot", false, false, false, {9, 9}, true},
    };
    for (auto const& row : rows)
    {
        SCOPED_TRACE(row.name);
        gui.system.calls.clear();
        gui.system.movesPointer = row.moves;
        MWindows::EnableTabletMode = row.tablet;
        V const answer = a->SetCursorPos({3, 4}, {9, 9}, row.keep);
        EXPECT_EQ(answer.x, row.answer.x);
        EXPECT_EQ(answer.y, row.answer.y);
        EXPECT_EQ(gui.system.Calls("SetWindowMouseCursorPos"),
                  row.asked ? std::vector<std::string>{"SetWindowMouseCursorPos W 13,14"} : std::vector<std::string>{});
    }
    MWindows::EnableTabletMode = false;
    gui.system.pointer = {13, 14};
    EXPECT_EQ(a->GetLocalCursorPos().x, 3);
    EXPECT_EQ(a->GetGlobalCursorPos().y, 14);
}

// A drag: the press captures, the drag releases the capture, moves ask the
// control under the pointer and show the drop cursors, the release drops on
// the control under the pointer and tells the source, whether the drop was
// taken or refused.
TEST_F(ControlCursor, ADragDropsOnTheControlUnderThePointerAndTellsTheSource)
{
    for (bool accept : {true, false})
    {
        SCOPED_TRACE(accept ? "taken" : "refused");
        log.clear();
        t->canDrop = accept;
        t->acceptDrop = accept;
        Send(E::LeftPress, {15, 15});
        EXPECT_EQ(window->CaptureChild, a);
        gui.system.calls.clear();
        a->StartDragDrop(MStringT<60>("item"));
        EXPECT_EQ(window->CaptureChild, nullptr);
        EXPECT_EQ(gui.system.Calls("SetMouseCapture"), (std::vector<std::string>{"SetMouseCapture W 0"}));
        Cursor();
        Send(E::MouseMove, {70, 20});
        EXPECT_EQ(Cursor(), "SetMouseCursor W " + std::to_string(accept ? 14 : 15));
        Send(E::LeftRelease, {70, 20});
        EXPECT_NE(std::find(log.begin(), log.end(), "candrop T A item 10,10"), log.end());
        EXPECT_EQ(
            Logged({"drop", "after"}),
            (std::vector<std::string>{"drop T A item 10,10", "after A T item " + std::to_string(accept ? 1 : 0)}));
        EXPECT_EQ(MWindows::Instance->DragSource, nullptr);
        EXPECT_FALSE(a->Has(CF::LeftPressed));
        EXPECT_EQ(Str(MWindows::Instance->DragName), "item") << "the name stays";
    }
}

// A press abandons a drag without telling anybody; Escape abandons it and
// tells the control that took the key.
TEST_F(ControlCursor, APressOrEscapeAbandonsADrag)
{
    a->StartDragDrop(MStringT<60>("item"));
    Send(E::RightPress, {70, 20});
    Send(E::RightRelease, {70, 20});
    EXPECT_EQ(MWindows::Instance->DragSource, nullptr);
    EXPECT_TRUE(Logged({"drop", "after"}).empty());
    t->SetFocus();
    a->StartDragDrop(MStringT<60>("again"));
    EXPECT_EQ(Send(E::KeyDown, {70, 20}, E::KeyEscape), 1);
    EXPECT_EQ(MWindows::Instance->DragSource, nullptr);
    EXPECT_EQ(Logged({"drop", "after"}), (std::vector<std::string>{"after T T again 0"}));
    EXPECT_TRUE(gui.system.Calls("Hide").empty()) << "the Escape ended the drag, not the window";
}

// A failing drop ends the drag all the same, the failure reported.
TEST_F(ControlCursor, AFailingDropEndsTheDrag)
{
    MFatalExceptionLog fatal;
    t->throwing = true;
    a->StartDragDrop(MStringT<60>("item"));
    Send(E::LeftRelease, {70, 20});
    EXPECT_EQ(MWindows::Instance->DragSource, nullptr);
    EXPECT_EQ(fatal.Texts(), (std::vector<std::string>{"SYSTEM EXCEPTION! MControl::FinishDragDrop"}));
}

// A drop whose handler destroys the source, or the target and its
// siblings, ends the drag without telling or touching a gone control; a
// destroyed source ends a drag it started.
TEST_F(ControlCursor, ADropThatDestroysControlsTouchesNoneOfThem)
{
    t->acceptDrop = true;
    t->onDrop = [this]
    {
        delete a;
        a = nullptr;
    };
    a->StartDragDrop(MStringT<60>("item"));
    MSystemEventParams release;
    release.control = window.get();
    release.type = E::LeftRelease;
    release.pos = {70, 20};
    t->FinishDragDrop(release);
    EXPECT_EQ(Logged({"drop", "after"}), (std::vector<std::string>{"drop T A item 10,10"}));
    EXPECT_EQ(MWindows::Instance->DragSource, nullptr);

    // The target goes with its window's other controls.
    log.clear();
    b->StartDragDrop(MStringT<60>("item"));
    t->onDrop = [this]
    {
        delete b;
        b = nullptr;
        delete t;
    };
    Spot* const target = t;
    t = nullptr;
    target->FinishDragDrop(release);
    EXPECT_EQ(Logged({"drop", "after"}), (std::vector<std::string>{"drop T B item 10,10"}));
    EXPECT_EQ(MWindows::Instance->DragSource, nullptr);

    // A source destroyed while its drag runs ends the drag.
    auto* const c = new Spot(*window, "C", log, {10, 50}, {20, 20});
    c->StartDragDrop(MStringT<60>("item"));
    delete c;
    EXPECT_EQ(MWindows::Instance->DragSource, nullptr);
    log.clear();
    Send(E::MouseMove, {15, 55});
    Send(E::LeftRelease, {15, 55});
    EXPECT_TRUE(Logged({"drop", "after", "candrop"}).empty());
}

// Dropped files go to the first control from the one under the pointer up
// that takes files; nobody taking them answers false, and so does a window
// while a modal window of the application is open over it.
TEST_F(ControlCursor, DroppedFilesGoToTheControlThatTakesThem)
{
    auto* inner = new Spot(*t, "I", log, {5, 5}, {10, 10});
    window->InitializeAllControls();
    MStringList files;
    files.Add(MStringT<60>("/tmp/a.wav"));
    files.Add(MStringT<60>("/tmp/b.wav"));
    gui.system.pointer = {68, 18};
    EXPECT_FALSE(window->PerformAcceptFiles(files)) << "nobody takes files";
    EXPECT_TRUE(log.empty());
    t->Set(WF::AcceptsFiles, true);
    EXPECT_TRUE(window->PerformAcceptFiles(files));
    EXPECT_EQ(log, (std::vector<std::string>{"files T 2"}));
    (void)inner;

    Spot modal(gui.root, "M", log, {0, 0}, {40, 40});
    gui.GiveSystemWindow(modal);
    modal.Set(CF::Modal, true);
    modal.OwnerWindow = window.get();
    window->OwnedWindows.Add(&modal);
    log.clear();
    EXPECT_FALSE(window->PerformAcceptFiles(files));
    modal.Set(WF::AcceptsFiles, true);
    gui.system.pointer = {5, 5};
    EXPECT_TRUE(modal.PerformAcceptFiles(files)) << "the modal window itself takes them";
    EXPECT_EQ(log, (std::vector<std::string>{"files M 2"}));
    window->OwnedWindows.Clear();
    modal.OwnerWindow = nullptr;
}
