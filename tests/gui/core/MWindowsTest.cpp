// The window registry: the GUI timer's tick and its order, the hand-over of
// dirty windows, the period, the tick without a run loop, the thread's
// floating-point mode, the style list and the invalidate queue.
#include "core/MWindows.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "MPlatformClock.h"
#include "core/MControl.h"
#include "core/MWindowsModule.h"
#include "events/MDeferredNotification.h"
#include "events/MRealTimeScope.h"
#include "runtime/MException.h"
#include "support/gui/MTestGui.h"
#include "support/gui/MTestStyle.h"

#if defined(__x86_64__)
#include <xmmintrin.h>
#endif

namespace MWindowsTest
{
using CF = MControl::ControlFlag;

// Writes down its notifications; value 1 throws an int, 2 an MException.
class Listener : public MEventTarget
{
public:
    Listener(std::vector<std::string>& log, char const* name) : log(log), name(name) {}
    void OnNotify(MOnNotifyParams& p)
    {
        log.push_back(name);
        if (p.Value == 1)
            throw 5;
        if (p.Value == 2)
            throw MException(MStringT<60>("quiet"));
    }
    std::vector<std::string>& log;
    std::string name;
};

// A control whose Invalidate is written down before it does its work.
class Logged : public MControl
{
public:
    Logged(MControl& parent, char const* id, std::vector<std::string>& log)
        : MControl(parent, MStringT<60>(id)), log(log)
    {
        Set(CF::AutoSize, false);
    }
    using MControl::Invalidate;
    void Invalidate() override
    {
        std::string id;
        for (int i = 0; i < ID.GetLength(); ++i)
            id += char(ID[i]);
        log.push_back("Invalidate " + id);
        if (throwing)
            throw 3;
        MControl::Invalidate();
    }
    std::vector<std::string>& log;
    bool throwing = false;
};

class Fixture : public ::testing::Test
{
protected:
    using CF = MWindowsTest::CF;
    using Listener = MWindowsTest::Listener;
    using Logged = MWindowsTest::Logged;

    Fixture()
    {
        gui.system.onCall = [this](std::string const& call)
        {
            if (call.rfind("Invalidate ", 0) == 0)
                log.push_back(call);
        };
    }

    // A registered, initialised window of 40 x 30 in incremental mode.
    std::unique_ptr<Logged> Window(char const* id)
    {
        auto window = std::make_unique<Logged>(gui.root, id, log);
        window->Size = {40, 30};
        gui.GiveSystemWindow(*window);
        window->Set(CF::FullRepaint, false);
        window->Set(CF::Initialized, true);
        window->InitializeAllControls();
        return window;
    }

    MTestGui gui;
    std::vector<std::string> log;
};
} // namespace MWindowsTest

using WindowsRegistry = MWindowsTest::Fixture;

// One tick in its order: the timer listeners, the deferred events, the
// queued controls' Invalidate, then the hand-over of every registered
// window; each dirty window goes to the window system once per tick, a
// clean one not at all. The tick runs from the run loop every period.
TEST_F(WindowsRegistry, ATickRunsListenersDeferredEventsQueueThenHandsOverDirtyWindows)
{
    auto a = Window("A");
    auto b = Window("B");
    Listener listener(log, "listener");
    Listener deferred(log, "deferred");
    MWindows::Instance->OnNotify.Add(&listener, &Listener::OnNotify);
    MEvent<MOnNotifyParams> event;
    event.Add(&deferred, &Listener::OnNotify);
    event.Execute(&MEventProcessor::Global, MOnNotifyParams(nullptr, nullptr));
    MWindows::Instance->QueueForInvalidate(*a);
    MWindows::Instance->QueueForInvalidate(*a);
    a->Invalidate(MRectT<int>(0, 0, 3, 3));
    log.clear();
    gui.loop.Advance(MWindows::GetTimerPeriod() - 1);
    EXPECT_TRUE(log.empty());
    gui.loop.Advance(1);
    EXPECT_EQ(log, (std::vector<std::string>{"listener", "deferred", "Invalidate A", "Invalidate A 0,0,40,30"}));
    EXPECT_FALSE(a->Has(CF::QueuedForInvalidate));
    log.clear();
    gui.Tick();
    EXPECT_EQ(log, (std::vector<std::string>{"listener"})) << "nothing dirty, nothing handed over";
    b->Invalidate(MRectT<int>(1, 1, 2, 2));
    b->Invalidate(MRectT<int>(5, 5, 6, 6));
    log.clear();
    gui.Tick();
    EXPECT_EQ(log, (std::vector<std::string>{"listener", "Invalidate B 1,1,7,7"}));
}

// What a real-time thread queues (a host value set on the audio thread,
// which its knob must show) runs on the next tick, once however often it
// was asked, and again after a later request.
TEST_F(WindowsRegistry, ATickRunsWhatARealTimeThreadQueued)
{
    Listener changed(log, "changed");
    MEvent<MOnNotifyParams> event;
    event.Add(&changed, &Listener::OnNotify);
    MDeferredNotification notification(event, MOnNotifyParams(nullptr, nullptr));
    for (int round = 1; round <= 2; ++round)
    {
        {
            MRealTimeScope realTime;
            notification.QueueOnce();
            notification.QueueOnce();
        }
        EXPECT_TRUE(notification.IsHandedOff());
        gui.Tick();
        EXPECT_FALSE(notification.IsHandedOff());
        EXPECT_EQ(log, std::vector<std::string>(std::size_t(round), "changed")) << round;
    }
}

// A failing listener does not stop the others; an exception elsewhere ends
// the tick (an int reported as "SYSTEM EXCEPTION! MWindows::OnTimer") and
// the next tick runs normally.
TEST_F(WindowsRegistry, AFailureEndsOnlyItsTick)
{
    MFatalExceptionLog fatal;
    auto a = Window("A");
    Listener first(log, "first");
    Listener second(log, "second");
    MWindows::Instance->OnNotify.Add(&first, &Listener::OnNotify);
    MWindows::Instance->OnNotify.Add(&second, &Listener::OnNotify);
    MEvent<MOnNotifyParams> event;
    event.Add(&first, &Listener::OnNotify);
    for (long long v : {1, 2, 0})
        event.Execute(&MEventProcessor::Global, MOnNotifyParams(nullptr, nullptr, v));
    a->throwing = true;
    MWindows::Instance->QueueForInvalidate(*a);
    log.clear();
    gui.Tick();
    EXPECT_EQ(log, (std::vector<std::string>{"first", "second", "first", "first", "first", "Invalidate A"}));
    EXPECT_EQ(fatal.Texts(), (std::vector<std::string>{"SYSTEM EXCEPTION! MEvent::ExecutePendingEvent",
                                                       "SYSTEM EXCEPTION! MWindows::OnTimer"}));
    EXPECT_FALSE(a->Has(CF::QueuedForInvalidate));
    log.clear();
    gui.Tick();
    EXPECT_EQ(log, (std::vector<std::string>{"first", "second"}));
}

// A queued control that goes before the tick leaves the queue.
TEST_F(WindowsRegistry, AControlDestroyedWhileQueuedIsNotInvalidated)
{
    auto a = Window("A");
    auto child = std::make_unique<Logged>(*a, "C", log);
    MWindows::Instance->QueueForInvalidate(*child);
    EXPECT_EQ(MWindows::Instance->InvalidateQueue.GetCount(), 1);
    child.reset();
    EXPECT_EQ(MWindows::Instance->InvalidateQueue.GetCount(), 0);
    log.clear();
    gui.Tick();
    EXPECT_TRUE(log.empty());
}

// The tick leaves the thread's floating-point control word as it found
// it; inside, denormals are treated as zero and flushed.
TEST_F(WindowsRegistry, TheTickRestoresTheThreadsFloatingPointMode)
{
#if defined(__x86_64__)
    unsigned inside = 0;
    struct Probe : MEventTarget
    {
        unsigned* seen = nullptr;
        void OnNotify(MOnNotifyParams&) { *seen = _mm_getcsr(); }
    } probe;
    probe.seen = &inside;
    MWindows::Instance->OnNotify.Add(&probe, &Probe::OnNotify);
    unsigned const saved = _mm_getcsr();
    for (unsigned start : {saved & ~0x8040u, saved | 0x8040u})
    {
        _mm_setcsr(start);
        gui.Tick();
        EXPECT_EQ(inside & 0x8040u, 0x8040u);
        EXPECT_EQ(_mm_getcsr(), start);
    }
    _mm_setcsr(saved);
#else
    GTEST_SKIP() << "x86-64 only";
#endif
}

// The period is 1000 / FPS in whole milliseconds with FPS taken within
// 1..200 (the stored value stays as read).
TEST(WindowsTimer, ThePeriodIsAThousandOverFPSWithinItsRange)
{
    struct Row
    {
        int fps;
        int period;
    } const rows[] = {{40, 25}, {60, 16}, {1, 1000}, {0, 1000}, {-5, 1000}, {200, 5}, {1000, 5}, {7, 142}};
    for (Row const& row : rows)
    {
        MWindows::FPS = row.fps;
        EXPECT_EQ(MWindows::GetTimerPeriod(), row.period) << row.fps;
        EXPECT_EQ(MWindows::FPS, row.fps);
    }
    MWindows::FPS = 60;
    {
        MTestGui gui;
        EXPECT_EQ(gui.loop.GetLastPeriod(), 16);
    }
    MWindows::FPS = 40;
}

// Without a run loop the registry's timer waits; PumpIfDue runs a tick
// whenever a period has passed on the clock, and nothing once a loop takes
// the timer over.
TEST(WindowsTimer, WithoutARunLoopPumpIfDueRunsTheDueTick)
{
    MPlatformSetManualClock(true, 1000);
    {
        MWindowsModule module;
        std::vector<std::string> log;
        MWindowsTest::Listener listener(log, "tick");
        MWindows::Instance->OnNotify.Add(&listener, &MWindowsTest::Listener::OnNotify);
        EXPECT_FALSE(MWindows::PumpIfDue());
        MPlatformAdvanceClock(24);
        EXPECT_FALSE(MWindows::PumpIfDue());
        MPlatformAdvanceClock(1);
        EXPECT_TRUE(MWindows::PumpIfDue());
        EXPECT_FALSE(MWindows::PumpIfDue());
        MPlatformAdvanceClock(30);
        EXPECT_TRUE(MWindows::PumpIfDue());
        EXPECT_EQ(log.size(), 2u);
        MFakeRunLoop loop;
        loop.MakeCurrent();
        MPlatformAdvanceClock(100);
        EXPECT_FALSE(MWindows::PumpIfDue());
        loop.Advance(25);
        EXPECT_EQ(log.size(), 3u);
    }
    EXPECT_FALSE(MWindows::PumpIfDue()) << "no registry";
    MPlatformSetManualClock(false);
}

// Registering counts a reference per holder; releasing lowers it and
// deletes the style with its last one; a style that is not listed is left
// alone. A shared style is not changed in place: PrepareChangeStyle hands
// out a registered copy of the same configuration for the same module.
TEST_F(WindowsRegistry, StylesAreCountedAndASharedOneIsCopiedBeforeItChanges)
{
    MWindows& registry = *MWindows::Instance;
    MTestStyle& style = gui.style;
    EXPECT_EQ(style.GetReferenceCount(), 1);
    EXPECT_EQ(registry.PrepareChangeStyle(style), &style);
    registry.RegisterStyle(style);
    EXPECT_EQ(style.GetReferenceCount(), 2);
    style.ResizeFactor = 1.4;
    style.Name = "Dark";
    auto a = Window("A");
    gui.system.calls.clear();
    MStyle* const copy = registry.PrepareChangeStyle(style);
    ASSERT_NE(copy, &style);
    EXPECT_EQ(gui.system.Calls("PrepareChangeStyle"), (std::vector<std::string>{"PrepareChangeStyle A"}));
    EXPECT_EQ(style.GetReferenceCount(), 1);
    EXPECT_EQ(copy->GetReferenceCount(), 1);
    EXPECT_EQ(copy->GetModule(), &gui.module);
    auto* testCopy = dynamic_cast<MTestStyle*>(copy);
    ASSERT_NE(testCopy, nullptr);
    EXPECT_EQ(testCopy->Loaded, (std::vector<std::string>{"1.40 Dark "}));
    EXPECT_EQ(registry.Styles.GetCount(), 2);
    registry.ReleaseStyle(*copy);
    EXPECT_EQ(registry.Styles.GetCount(), 1);
    MTestStyle stranger;
    registry.ReleaseStyle(stranger);
    EXPECT_EQ(registry.Styles.GetCount(), 1);
}

// After a style changed, windows drawn with it re-initialise and the
// others initialise; the window system's message flushing is held off
// meanwhile and comes back also after a failure.
TEST_F(WindowsRegistry, UpdateStyleReinitialisesTheWindowsAndRestoresFlushing)
{
    struct Failing : MControl
    {
        explicit Failing(MControl& parent) : MControl(parent, MStringT<60>("F")) {}
        void InitializeControl() override
        {
            seen = MWindows::FlushMessagesEnabled;
            if (fail)
                throw 1;
            MControl::InitializeControl();
        }
        int seen = 99;
        bool fail = false;
    };
    MFatalExceptionLog fatal;
    Failing window(gui.root);
    window.Size = {10, 10};
    window.Set(CF::AutoSize, false);
    gui.GiveSystemWindow(window);
    window.Set(CF::Initialized, true);
    MWindows::Instance->UpdateStyle(gui.style);
    EXPECT_EQ(window.seen, 0);
    EXPECT_EQ(MWindows::FlushMessagesEnabled, 1);
    window.fail = true;
    MWindows::Instance->UpdateStyle(gui.style);
    EXPECT_EQ(MWindows::FlushMessagesEnabled, 1);
    EXPECT_EQ(fatal.Texts(), (std::vector<std::string>{"SYSTEM EXCEPTION! MWindows::UpdateStyle"}));
}

// The window list answers for registered windows only; a window is visible
// when the window system shows it.
TEST_F(WindowsRegistry, ValidAndVisibleWindowsAreTheRegisteredOnes)
{
    MControl loose(gui.root, MStringT<60>("Loose"));
    EXPECT_FALSE(MWindows::Instance->IsValidWindow(loose));
    EXPECT_FALSE(MWindows::Instance->IsThereVisibleWindow());
    auto a = Window("A");
    EXPECT_TRUE(MWindows::Instance->IsValidWindow(*a));
    EXPECT_FALSE(MWindows::Instance->IsThereVisibleWindow());
    gui.system.Show(*a);
    EXPECT_TRUE(MWindows::Instance->IsThereVisibleWindow());
}

// The wait cursor is the registry's cursor override.
TEST_F(WindowsRegistry, TheWaitCursorIsTheCursorOverride)
{
    EXPECT_EQ(MWindows::Instance->GetCursor(), -1);
    MWaitCursor::SetWait();
    EXPECT_EQ(MWindows::Instance->GetCursor(), 1);
    MWaitCursor::SetNormal();
    EXPECT_EQ(MWindows::Instance->GetCursor(), -1);
}
