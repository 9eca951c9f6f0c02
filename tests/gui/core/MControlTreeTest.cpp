/*
 * Exercises the life of controls in a window's tree: creation, order, moving, visibility,
 * enabling, focus, collapsing and destruction. The fixture supplies a recorded window system and a
 * root, and most trees are built with new and left for the parent to delete. Probe classes write
 * the notifications they get into the fixture's log, and the window system's hook adds destroyed
 * system windows to the same log, so one list shows the order of both. Windows given a system
 * window by hand also stand in the global window list and have to leave it before they are gone.
 */
#include "core/MControl.h"
#include "support/gui/MTestText.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "MPluginServices.h"
#include "core/MWindows.h"
#include "events/MSystemEventParams.h"
#include "runtime/MException.h"
#include "support/gui/MRecordingWindowSystem.h"
#include "support/gui/MTestGui.h"

namespace MControlTreeTest
{
using CF = MControl::ControlFlag;
using WF = MControl::WindowFlag;

using MTestText::Str;

// Logs the OnDestroy notifications it is given: an object of its own, as
// a control's own handlers would run after its derived part has gone.
class DestroyLog : public MEventTarget
{
public:
    explicit DestroyLog(std::vector<std::string>* log) : log(log) {}
    void OnDestroyHandler(MOnNotifyParams& params)
    {
        if (log != nullptr)
            log->push_back("OnDestroy " + Str(params.Control->ID));
    }
    // Borrowed, and may be null, which turns the logging off. The list must outlive the controls
    // that report to it.
    std::vector<std::string>* log;
};

// A control whose destruction is logged and which counts its collapse
// notifications.
class Logged : public MControl
{
public:
    // With a null destroyLog nothing is attached and the control merely counts. Otherwise the
    // control keeps a pointer to the log object, which must still exist when the control is
    // destroyed.
    Logged(MControl& parent, char const* id, DestroyLog* destroyLog) : MControl(parent, MStringT<60>(id))
    {
        if (destroyLog != nullptr)
            OnDestroy.Add(destroyLog, &DestroyLog::OnDestroyHandler);
    }
    void OnCollapsedChanged() override { ++collapseCalls; }
    int collapseCalls = 0;
};

// Records the hide notifications it gets.
class HideProbe : public MControl
{
public:
    HideProbe(MControl& parent, char const* id, std::vector<std::string>& log)
        : MControl(parent, MStringT<60>(id)), log(log)
    {
    }
    // Two identifiers are logged because the receiver and the control named in the record may
    // differ. No event is passed on to the base class, and 0 is returned for each.
    int Event(MSystemEventParams const& event) override
    {
        if (event.type == MSystemEventParams::ControlHidden)
            log.push_back("Hidden " + Str(ID) + " for " + Str(event.control->ID));
        return 0;
    }
    std::vector<std::string>& log;
};

// The order of the members matters: system refers into gui, destroyLog points to log, and root
// comes last so that it is destroyed while the others still exist.
class Fixture : public ::testing::Test
{
protected:
    // The names the tests use, as members: unity builds batch this file
    // with others, so nothing of it is brought into the global namespace.
    using CF = MControlTreeTest::CF;
    using WF = MControlTreeTest::WF;
    using Logged = MControlTreeTest::Logged;
    using HideProbe = MControlTreeTest::HideProbe;
    static std::string Str(MStringT<60> const& text) { return MControlTreeTest::Str(text); }

    void SetUp() override
    {
        // Only the destruction of system windows is logged. Other calls would fill the list that
        // the destruction test compares as a whole.
        system.onCall = [this](std::string const& call)
        {
            if (call.rfind("DestroyWindowControl", 0) == 0)
                log.push_back(call);
        };
    }

    // A window with a system window, as the window registry lists it.
    static void GiveSystemWindow(MControl& window)
    {
        // Flag and list entry are set directly, without asking the window system. The list holds a
        // bare pointer, so a window has to be taken out again, by DestroySystemWindow(), by its
        // deletion or by clearing the list.
        window.Set(CF::HasSystemWindow, true);
        MWindows::Instance->Windows.Add(&window);
    }

    MTestGui gui;
    MRecordingWindowSystem& system = gui.system;
    std::vector<std::string> log;
    DestroyLog destroyLog{&log};
    MControl root;
};
} // namespace MControlTreeTest

using ControlTree = MControlTreeTest::Fixture;

TEST_F(ControlTree, AControlUnderTheRootIsAWindowAndTheRootKeepsNone)
{
    EXPECT_TRUE(root.Has(CF::Root));
    EXPECT_EQ(Str(root.ID), "IDNotDefined");
    MControl window(root, MStringT<60>("Main"));
    // A window is its own Window, and its sub-controls point to it at whatever depth.
    EXPECT_EQ(window.Window, &window);
    // The root passed in only makes the control a window. It becomes no parent and lists nothing,
    // so it will not delete the window either: one made with new belongs to the test.
    EXPECT_EQ(window.Parent, nullptr);
    EXPECT_TRUE(window.IsTopLevel());
    EXPECT_EQ(root.SubControls.GetCount(), 0);
    MControl child(window, MStringT<60>("Child"));
    EXPECT_EQ(child.Window, &window);
    EXPECT_EQ(child.Parent, &window);
    ASSERT_EQ(window.SubControls.GetCount(), 1);
    EXPECT_EQ(window.SubControls[0], &child);
    EXPECT_EQ(window.ControlType, 4);
    EXPECT_TRUE(child.Has(CF::Enabled) && child.Has(CF::Visible) && child.Has(CF::TabStop));
    EXPECT_TRUE(child.Has(WF::EnableSubControls) && child.Has(WF::AutoSaveState));
    EXPECT_FALSE(child.Has(CF::Initialized));
}

TEST_F(ControlTree, CompoundIdsJoinNamedAncestorsCutToTheLimit)
{
    auto* window = new MControl(root, MStringT<60>("Main"));
    auto* panel = new MControl(*window, MStringT<60>(""));
    auto* knob = new MControl(*panel, MStringT<60>("Gain"));
    // The limit holds for each part and not for the whole: "Main" and "Gain" are cut to "Mai" and
    // "Gai", and the result has seven characters. The panel without an identifier is passed over
    // and leaves no second underscore.
    EXPECT_EQ(Str(knob->GetCompoundID(3)), "Mai_Gai");
    EXPECT_EQ(Str(knob->GetCompoundID(1000)), "Main_Gain");
    window->ID = "";
    EXPECT_EQ(Str(knob->GetCompoundID(1000)), "Gain");
    delete window;
}

TEST_F(ControlTree, TheChainIsACircleParentsBeforeChildren)
{
    MControl window(root, MStringT<60>("W"));
    auto* a = new MControl(window, MStringT<60>("a"));
    auto* a1 = new MControl(*a, MStringT<60>("a1"));
    auto* b = new MControl(window, MStringT<60>("b"));
    window.ActualiseControlChain();
    std::vector<MControl*> order;
    MControl* c = &window;
    // The limit of ten ends the loop if the circle is broken and never comes back to the window.
    do
    {
        order.push_back(c);
        c = c->NextInChain;
    } while (c != &window && order.size() < 10);
    // Depth first: a1 follows its parent a before the sibling b has its turn. The circle closes
    // backwards too, from the window to b.
    EXPECT_EQ(order, (std::vector<MControl*>{&window, a, a1, b}));
    EXPECT_EQ(window.PrevInChain, b);
    EXPECT_EQ(window.GetSubControlTotalCount(), 3);
}

TEST_F(ControlTree, SetParentMovesTheSubTreeAndResetsTheNewWindow)
{
    MControl first(root, MStringT<60>("First"));
    MControl second(root, MStringT<60>("Second"));
    auto* panel = new MControl(first, MStringT<60>("Panel"));
    auto* knob = new MControl(*panel, MStringT<60>("Knob"));
    // These pointers are planted by hand, some at the moved panel and one at the knob inside it,
    // to show that the former window lets go of the whole sub-tree.
    first.HoverChild = panel;
    first.FocusChild = panel;
    first.FocusControl = knob;
    // Set to something other than null, so that the null found after the move proves a reset.
    second.FocusControl = &second;
    panel->SetParent(&second);
    EXPECT_EQ(first.SubControls.GetCount(), 0);
    EXPECT_EQ(panel->Window, &second);
    EXPECT_EQ(knob->Window, &second);
    EXPECT_EQ(second.FocusControl, nullptr);
    // The former window keeps no pointer into the moved tree.
    EXPECT_EQ(first.HoverChild, nullptr);
    EXPECT_EQ(first.FocusChild, nullptr);
    EXPECT_EQ(first.FocusControl, nullptr);
    // Without a parent the knob becomes a top-level window. Nobody owns it from then on, so the
    // test deletes it itself.
    knob->SetParent(nullptr);
    EXPECT_TRUE(knob->IsTopLevel());
    EXPECT_EQ(panel->SubControls.GetCount(), 0);
    delete knob;
}

TEST_F(ControlTree, FirstInitializeFixesTheWindowTypeAndRunsOnce)
{
    MControl window(root, MStringT<60>("W"));
    GiveSystemWindow(window);
    struct Case
    {
        int type;
        int expected;
    };
    // 1, 2 and 23 are kept. 4, the type a new window starts with, becomes 2, and so do 0 and 24.
    for (Case c : {Case{1, 1}, Case{2, 2}, Case{23, 23}, Case{4, 2}, Case{0, 2}, Case{24, 2}})
    {
        window.ControlType = c.type;
        window.FirstInitialize();
        EXPECT_EQ(window.ControlType, c.expected) << c.type;
    }
    EXPECT_TRUE(window.Has(CF::Initialized));
    EXPECT_FALSE(window.Has(CF::Initializing));
    EXPECT_TRUE(window.Has(WF::StateLoaded));
    EXPECT_FALSE(window.Has(WF::MoveToScreenCenter));
    // One call for each of the six rows: calling FirstInitialize() on an initialised window runs
    // the pass again.
    EXPECT_EQ(system.Calls("InitializeWindowControl").size(), 6u);
    // Undone by hand, so that the window's destructor meets no system window and the list keeps no
    // pointer to a dead one.
    window.Set(CF::HasSystemWindow, false);
    MWindows::Instance->Windows.Clear();
}

TEST_F(ControlTree, SetVisibleReportsChangesAndHidesOnlyShowingControls)
{
    MControl window(root, MStringT<60>("W"));
    auto* shown = new MControl(window, MStringT<60>("a"));
    // The result is 1 if the flag changed and 0 if not. The control starts visible, so asking for
    // 1, 0, 0, 1 gives 0, 1, 0, 1.
    EXPECT_EQ(shown->SetVisible(1), 0);
    EXPECT_EQ(shown->SetVisible(0), 1);
    EXPECT_FALSE(shown->Has(CF::Visible));
    EXPECT_EQ(shown->SetVisible(0), 0);
    EXPECT_EQ(shown->SetVisible(1), 1);
    auto* linked = new MControl(window, MStringT<60>("label"));
    shown->LinkedControl = linked;
    // Hiding a control hides the one linked to it as well.
    shown->SetVisible(0);
    EXPECT_FALSE(linked->Has(CF::Visible));
    // The link is a bare pointer held by the other control, so the deletion has to find and clear
    // it there.
    delete linked;
    EXPECT_EQ(shown->LinkedControl, nullptr);
}

// Hiding or disabling the focused control moves the focus on along the
// chain; with nothing else to take it, the control keeps it.
TEST_F(ControlTree, FocusMovesOnHideAndDisable)
{
    struct Case
    {
        bool hide;
        bool otherFocusable;
    };
    for (Case c : {Case{true, true}, Case{true, false}, Case{false, true}, Case{false, false}})
    {
        MControl window(root, MStringT<60>("W"));
        // The window must not be able to take the focus itself, or it could stand in for the
        // missing second control.
        window.Set(CF::TabStop, false);
        auto* a = new MControl(window, MStringT<60>("a"));
        auto* b = new MControl(window, MStringT<60>("b"));
        b->Set(CF::TabStop, c.otherFocusable);
        // The window never gets on the screen here, so a and b can take the focus although they
        // were given no size.
        window.FirstInitialize();
        a->SetFocus();
        ASSERT_EQ(window.FocusControl, a);
        if (c.hide)
            a->SetVisible(0);
        else
            a->SetEnabled(0);
        // With b not focusable, a keeps the focus even though it is now hidden or disabled;
        // FocusControl does not fall back to null.
        EXPECT_EQ(window.FocusControl, c.otherFocusable ? b : a) << c.hide << c.otherFocusable;
    }
}

// A focusable control is a tab stop, enabled, accepting input and shown;
// not shown counts only while its window is off the screen.
TEST_F(ControlTree, IsFocusableNeedsATabStopInputAndAShownControlOnScreen)
{
    struct Case
    {
        bool tabStop, enabled, acceptsInput, sized, visible, windowOnScreen;
        bool expected;
    };
    // The first row meets every condition and the next five each lack one. The last two repeat the
    // missing size and the missing flag with the window off the screen, where neither matters any
    // more.
    Case const cases[] = {
        {true, true, true, true, true, true, true},   {false, true, true, true, true, true, false},
        {true, false, true, true, true, true, false}, {true, true, false, true, true, true, false},
        {true, true, true, false, true, true, false}, {true, true, true, true, false, true, false},
        {true, true, true, false, true, false, true}, {true, true, true, true, false, false, true},
    };
    for (Case const& c : cases)
    {
        MControl window(root, MStringT<60>("W"));
        window.Size = {100, 100};
        auto* knob = new MControl(window, MStringT<60>("k"));
        knob->Set(CF::TabStop, c.tabStop);
        knob->Set(CF::Enabled, c.enabled);
        knob->Set(CF::AcceptsInput, c.acceptsInput);
        knob->Size = c.sized ? MVector2DT<int>{10, 10} : MVector2DT<int>{0, 0};
        knob->Set(CF::Visible, c.visible);
        GiveSystemWindow(window);
        if (c.windowOnScreen)
            system.Show(window);
        EXPECT_EQ(knob->IsFocusable(), c.expected)
            << c.tabStop << c.enabled << c.acceptsInput << c.sized << c.visible << c.windowOnScreen;
        // Takes the window out of the global list before the next row puts a new one there.
        window.DestroySystemWindow();
    }
}

TEST_F(ControlTree, IsEnabledFollowsTheParentsSwitches)
{
    struct Case
    {
        bool parentEnabled;
        bool enableSubControls;
        bool ignoreParentEnable;
        bool ignoreParentSubControlEnable;
        bool expected;
    };
    // The two switches differ in strength. Where only EnableSubControls is off, either ignore flag
    // of the knob overrides it (third and fourth row). Where the parent itself is disabled,
    // neither helps, not even both together (sixth row).
    Case const cases[] = {
        {true, true, false, false, true},   {true, false, false, false, false}, {true, false, true, false, true},
        {true, false, false, true, true},   {false, true, false, false, false}, {false, true, true, true, false},
        {false, false, true, false, false},
    };
    for (Case const& c : cases)
    {
        MControl window(root, MStringT<60>("W"));
        auto* panel = new MControl(window, MStringT<60>("p"));
        auto* knob = new MControl(*panel, MStringT<60>("k"));
        panel->Set(CF::Enabled, c.parentEnabled);
        panel->Set(WF::EnableSubControls, c.enableSubControls);
        knob->Set(CF::IgnoreParentEnable, c.ignoreParentEnable);
        knob->Set(WF::IgnoreParentSubControlEnable, c.ignoreParentSubControlEnable);
        EXPECT_EQ(knob->IsEnabled(), c.expected)
            << c.parentEnabled << c.enableSubControls << c.ignoreParentEnable << c.ignoreParentSubControlEnable;
    }
    MControl window(root, MStringT<60>("W"));
    auto* a = new MControl(window, MStringT<60>("a"));
    auto* b = new MControl(*a, MStringT<60>("b"));
    auto* c = new MControl(*b, MStringT<60>("c"));
    // The disabled window is three levels above c, and the flags of c and of the controls between
    // are still on, so the whole way up has to be looked at.
    window.Set(CF::Enabled, false);
    EXPECT_FALSE(c->IsEnabled()) << "any ancestor without Enabled";
}

TEST_F(ControlTree, SharedCollapsedCharsAndCollapseLinks)
{
    MControl window(root, MStringT<60>("W"));
    char shared = 0;
    auto* a = new Logged(window, "a", nullptr);
    auto* b = new Logged(window, "b", nullptr);
    auto* c = new Logged(window, "c", nullptr);
    // Given a pointer, SetCollapsed() ties the control's state to that char; given a value, it
    // writes to the char the control is tied to. So the third call, made on a alone, sets shared
    // to 1 and b reads as collapsed at once.
    a->SetCollapsed(MTypeStorage<char, char>(&shared));
    b->SetCollapsed(MTypeStorage<char, char>(&shared));
    a->SetCollapsed(MTypeStorage<char, char>(char(1)));
    EXPECT_TRUE(b->IsCollapsed()) << "bound to the same char";
    EXPECT_EQ(shared, 1);
    // A ring a -> c -> a: c follows without its notification.
    a->CollapseLink = c;
    c->CollapseLink = a;
    int const before = c->collapseCalls;
    // Opened first, as a is still collapsed from above and the next call would otherwise change
    // nothing.
    a->SetCollapsed(MTypeStorage<char, char>(char(0)));
    EXPECT_FALSE(a->IsCollapsed());
    a->SetCollapsed(MTypeStorage<char, char>(char(1)));
    EXPECT_TRUE(c->IsCollapsed());
    EXPECT_EQ(c->collapseCalls, before);
    delete c;
    // The link is carried past c to its target, which is a itself. A control linked to itself
    // makes no sense, so the link becomes null.
    EXPECT_EQ(a->CollapseLink, nullptr) << "the ring closed over the deleted control";
}

TEST_F(ControlTree, DestroyControlsKeepsTheFirstAndTheKeptOnes)
{
    MControl window(root, MStringT<60>("W"));
    std::vector<MControl*> subs;
    for (char const* id : {"0", "1", "2", "3", "4"})
        subs.push_back(new MControl(window, MStringT<60>(id)));
    subs[3]->Set(CF::KeepOnPartialDestroy, true);
    window.FocusControl = subs[4];
    // The number tells how many stay at the front. Of five, 0 and 1 stay for their place and 3 for
    // its flag, while 2 and 4 are deleted, so only the other three pointers in subs may still be
    // used.
    EXPECT_TRUE(window.DestroyControls(2));
    ASSERT_EQ(window.SubControls.GetCount(), 3);
    EXPECT_EQ(window.SubControls[0], subs[0]);
    EXPECT_EQ(window.SubControls[1], subs[1]);
    EXPECT_EQ(window.SubControls[2], subs[3]);
    // With 0 even the flagged control goes. The result is false with nothing left, and was true
    // above with three remaining.
    EXPECT_FALSE(window.DestroyControls(0));
    EXPECT_EQ(window.SubControls.GetCount(), 0);
}

// Sub-controls go before the window leaves anything, owned windows are
// closed, and the system window goes last.
TEST_F(ControlTree, DestructionOrderSubControlsThenSystemWindow)
{
    auto* owner = new Logged(root, "Owner", &destroyLog);
    GiveSystemWindow(*owner);
    auto* panel = new Logged(*owner, "Panel", &destroyLog);
    new Logged(*panel, "Knob", &destroyLog);
    new Logged(*owner, "Button", &destroyLog);
    auto* owned = new Logged(root, "Owned", &destroyLog);
    GiveSystemWindow(*owned);
    // Ownership is stored on both sides, so the test sets both: the owner needs its list to close
    // the window, and the owned window's pointer back has to be cleared.
    owned->OwnerWindow = owner;
    owner->OwnedWindows.Add(owned);
    owned->Show();
    delete owner;
    // The owner reports before its sub-controls, and the panel's knob comes before the panel's
    // sibling. "Owned" is missing because it is closed but not destroyed; it stays in the window
    // list until the test deletes it.
    EXPECT_EQ(log, (std::vector<std::string>{"OnDestroy Owner", "OnDestroy Panel", "OnDestroy Knob", "OnDestroy Button",
                                             "DestroyWindowControl Owner"}));
    EXPECT_EQ(owned->OwnerWindow, nullptr);
    EXPECT_FALSE(owned->Has(WF::Shown)) << "the owned window was closed";
    EXPECT_EQ(MWindows::Instance->Windows.GetCount(), 1);
    delete owned;
    EXPECT_EQ(MWindows::Instance->Windows.GetCount(), 0);
}

TEST_F(ControlTree, CloseEndsShowModalAndDoModalWithCancel)
{
    MControl modeless(root, MStringT<60>("Modeless"));
    GiveSystemWindow(modeless);
    // ShowModal() returns at once with the window showing, unlike DoModal() below, which comes
    // back only after the window was closed.
    modeless.ShowModal();
    EXPECT_TRUE(modeless.IsWindowVisible());
    modeless.Close();
    EXPECT_EQ(modeless.ModalResult, 2);
    EXPECT_FALSE(modeless.IsWindowVisible());

    MControl blocking(root, MStringT<60>("Blocking"));
    GiveSystemWindow(blocking);
    // Runs while DoModal() is in progress and takes the place of the user, closing the window from
    // inside the call.
    system.modalStep = [](MControl& window)
    {
        window.Close();
    };
    EXPECT_EQ(blocking.DoModal(), 2);
    // One call only, for the blocking window: closing the modeless one ended no modal loop.
    EXPECT_EQ(system.Calls("EndModal"), (std::vector<std::string>{"EndModal Blocking 2"}));
    EXPECT_FALSE(blocking.Has(CF::Modal));
    modeless.DestroySystemWindow();
    blocking.DestroySystemWindow();
}

TEST_F(ControlTree, BaseServicesAnswerAsDocumented)
{
    MControl window(root, MStringT<60>("W"));
    // Caught by hand, not with EXPECT_THROW, because the message is compared too.
    try
    {
        window.GetPlasticClientSize(0, 10);
        FAIL() << "no exception";
    }
    catch (MException const& e)
    {
        EXPECT_EQ(Str(e.GetMessage()), "Service \"compute plastic control size\" is not implemented.");
    }
    MControl other(root, MStringT<60>("X"));
    EXPECT_THROW(other.SubControls.Delete(-1), MException);
}

// Deleting the hovered, captured or focused control clears every pointer
// to it; events sent to the window afterwards find none (run under ASan).
TEST_F(ControlTree, DeletedControlsLeaveNoBackReferences)
{
    for (int which = 0; which < 4; ++which)
    {
        MControl window(root, MStringT<60>("W"));
        auto* panel = new MControl(window, MStringT<60>("p"));
        auto* knob = new MControl(*panel, MStringT<60>("k"));
        auto* other = new MControl(window, MStringT<60>("o"));
        window.FirstInitialize();
        // In the last round the panel goes and takes the knob with it; in the others the knob
        // alone is deleted.
        MControl* victim = which == 3 ? panel : knob;
        // Hover and capture lead down step by step, from the window to the panel and from there to
        // the knob, so both levels hold a pointer that has to be cleared.
        window.HoverChild = panel;
        panel->HoverChild = knob;
        window.CaptureChild = panel;
        panel->CaptureChild = knob;
        knob->SetFocus();
        other->LinkedControl = knob;
        delete victim;
        EXPECT_EQ(window.FocusControl, nullptr);
        EXPECT_EQ(other->LinkedControl, nullptr);
        // A deleted panel can no longer be read, so null takes its place in the list. From here on
        // victim is only compared as an address.
        for (MControl* c : {&window, which == 3 ? nullptr : panel})
        {
            if (c == nullptr)
                continue;
            EXPECT_NE(c->HoverChild, victim);
            EXPECT_NE(c->CaptureChild, victim);
            EXPECT_NE(c->FocusChild, victim);
        }
        for (MControl* c = window.NextInChain; c != nullptr && c != &window; c = c->NextInChain)
            EXPECT_NE(c, victim);
        MSystemEventParams event;
        event.control = &window;
        event.type = MSystemEventParams::MouseMove;
        // A mouse move makes the window use its hover and capture pointers, and the next pass
        // visits the tree again, so a pointer left behind would be followed here.
        window.Event(event);
        window.FirstInitialize();
    }
}

// The plug-in core reaches controls through its hooks, set by the GUI's
// static initialisation: deleting (with the destruction's notifications),
// initialising a window, and reading an integer entry of the tag set.
TEST_F(ControlTree, PluginHooksDeleteInitializeAndReadTags)
{
    ASSERT_NE(MPluginControlServices::Installed.Get(), nullptr);
    auto* window = new Logged(root, "Editor", &destroyLog);
    new Logged(*window, "Knob", &destroyLog);
    // For a window the hook leaves the work undone and Initialized off. FirstInitialize() does it
    // and also prepares the style of the sub-controls.
    MPluginControlServices::Installed.Get()->InitializeControl(*window);
    EXPECT_FALSE(window->Has(CF::Initialized)) << "a window is first initialised by its own pass";
    window->FirstInitialize();
    EXPECT_TRUE(window->Has(CF::Initialized));
    EXPECT_TRUE(window->SubControls[0]->Has(CF::StyleInitialized));

    // The value -5 is there to be seen again: a tag that is not found must leave the caller's
    // variable alone.
    long long value = -5;
    EXPECT_FALSE(MPluginControlServices::Installed.Get()->GetControlTag(*window, 0, value));
    EXPECT_EQ(value, -5);
    struct Tagged
    {
        std::int32_t tag;
        long long value;
    };
    // The numbers are stored as the pointers themselves and lead to no object, so nothing may
    // follow them.
    for (Tagged t : {Tagged{0, 3}, Tagged{0x49424343, 7}, Tagged{16, 0}})
        window->GetTagSet().Attach(t.tag, reinterpret_cast<MTagObject*>(static_cast<std::intptr_t>(t.value)), false);
    for (Tagged t : {Tagged{0, 3}, Tagged{0x49424343, 7}})
    {
        EXPECT_TRUE(MPluginControlServices::Installed.Get()->GetControlTag(*window, t.tag, value)) << t.tag;
        EXPECT_EQ(value, t.value);
    }
    MPluginControlServices::Installed.Get()->DeleteControl(window);
    // The window is deleted with its knob, parent first. No system window was given to it, so the
    // log has no line for one.
    EXPECT_EQ(log, (std::vector<std::string>{"OnDestroy Editor", "OnDestroy Knob"}));
}

// Hiding a showing control tells it and its visible sub-controls, each
// with the window as the record's control; one still of size (0, 0) is
// not told.
TEST_F(ControlTree, HideNotifiesShowingControlsAndTheirVisibleChildren)
{
    MControl window(root, MStringT<60>("W"));
    window.Size = {100, 100};
    auto* panel = new HideProbe(window, "Panel", log);
    new HideProbe(*panel, "Shown", log);
    auto* hidden = new HideProbe(*panel, "Hidden", log);
    hidden->Set(CF::Visible, false);
    panel->SetVisible(0);
    // The flag did change, but a control without a size was not to be seen, so nobody is told.
    EXPECT_TRUE(log.empty()) << "size (0, 0) is not showing";
    // Made visible again before it gets a size, since only a real change from shown to hidden is
    // reported.
    panel->SetVisible(1);
    panel->Size = {50, 50};
    panel->SetVisible(0);
    // "Shown" never got a size and is told all the same: the size counts for the control being
    // hidden, while its sub-controls need only their own Visible flag. "Hidden" lacks it and is
    // left out.
    EXPECT_EQ(log, (std::vector<std::string>{"Hidden Panel for W", "Hidden Shown for W"}));
}

TEST_F(ControlTree, SortBySortIndexIsStableAndSigned)
{
    MControl window(root, MStringT<60>("W"));
    // In order the keys are -128, -1, 0, 0, 3, 3. Taken as unsigned, -128 and -1 would be 128 and
    // 255 and come last. Equal keys keep their order of creation, so made[2] stands before made[5]
    // and made[0] before made[3].
    std::int8_t const keys[] = {3, -1, 0, 3, -128, 0};
    std::vector<MControl*> made;
    for (std::int8_t k : keys)
    {
        made.push_back(new MControl(window, MStringT<60>("c")));
        made.back()->SortIndex = k;
    }
    window.SortBySortIndex();
    std::vector<MControl*> const expected = {made[4], made[1], made[2], made[5], made[0], made[3]};
    ASSERT_EQ(window.SubControls.GetCount(), 6);
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(window.SubControls[i], expected[i]) << i;
}

TEST_F(ControlTree, DetectAcceptFilesLooksAtTheSubTreeOnly)
{
    MControl window(root, MStringT<60>("W"));
    auto* panel = new MControl(window, MStringT<60>("p"));
    auto* drop = new MControl(*panel, MStringT<60>("d"));
    window.Set(WF::AcceptsFiles, false);
    EXPECT_FALSE(window.DetectAcceptFiles());
    EXPECT_FALSE(window.Has(WF::AcceptsFiles));
    drop->Set(WF::AcceptsFiles, true);
    // The flag is found two levels down, and the answer is also stored in the window's own flag.
    EXPECT_TRUE(window.DetectAcceptFiles());
    EXPECT_TRUE(window.Has(WF::AcceptsFiles));
    MControl lone(root, MStringT<60>("L"));
    lone.Set(WF::AcceptsFiles, true);
    // The control has the flag but no sub-controls, so there is nothing to find and the answer is
    // no.
    EXPECT_FALSE(lone.DetectAcceptFiles()) << "the control's own flag is not looked at";
}

// Collapsing a panel that shrinks its window takes the panel's lost height
// off the window; adapting the window drops its stored size. Nothing is
// resized before the window's first pass.
TEST_F(ControlTree, CollapseShrinksTheWindowOnceInitialized)
{
    struct Case
    {
        bool initialized;
        bool shrinkWidth, shrinkHeight, adapt;
        MVector2DT<int> expected;
    };
    // Collapsing takes 100 - 20 = 80 off the panel's height, so the window goes from 300 to 220.
    // Across, it loses 200 - 200 = 0, which is why the width is 200 in each row.
    Case const cases[] = {
        {true, false, true, false, {200, 220}},
        {true, true, false, false, {200, 300}}, // the collapsed width is the full width
        {true, true, true, true, {200, 220}},
        {true, false, false, false, {200, 300}},
        {false, true, true, false, {200, 300}},
    };
    for (Case const& c : cases)
    {
        MControl window(root, MStringT<60>("W"));
        window.Size = {200, 300};
        // The window keeps the size it is given: its pass measures its
        // minimal size but does not size it.
        window.Set(CF::AutoSize, false);
        auto* panel = new Logged(window, "p", nullptr);
        panel->Size = {200, 100};
        panel->CollapsedSize = {200, 20};
        panel->Set(CF::Collapsable, true);
        // The collapse flags have to be set before SetCollapsed(), which reads them when it
        // resizes the window.
        panel->Set(CF::ShrinkWidthOnCollapse, c.shrinkWidth);
        panel->Set(CF::ShrinkHeightOnCollapse, c.shrinkHeight);
        panel->Set(CF::AdaptWindowOnCollapse, c.adapt);
        if (c.initialized)
            window.FirstInitialize();
        panel->SetCollapsed(MTypeStorage<char, char>(char(1)));
        // The notification comes in each row, also before the first pass, where the window is not
        // resized.
        EXPECT_EQ(panel->collapseCalls, 1);
        EXPECT_EQ(window.Size, c.expected) << c.initialized << c.shrinkWidth << c.shrinkHeight;
        // The flag for storing the window's size is dropped only where the window adapts to the
        // panel; merely shrinking it leaves the flag on.
        EXPECT_EQ(window.Has(WF::SaveWindowSize), !c.adapt);
        EXPECT_EQ(panel->GetEffectiveSize(), (MVector2DT<int>{200, 20}));
    }
}
