#include "events/MEvent.h"

#include <gtest/gtest.h>

#include "events/MEventTestSupport.h"

#include <barrier>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <type_traits>
#include <vector>

#include "runtime/MException.h"
#include "text/MString.h"
#include "text/MStringTestSupport.h"

namespace
{
MControl* const SomeControl = reinterpret_cast<MControl*>(0x1000);

struct Call
{
    int handler;
    long long value;
    MEventProcessor* processor;
    bool operator==(Call const&) const = default;
};

// A target whose handlers log their calls.
class Recorder : public MEventTarget
{
public:
    Recorder(std::vector<Call>& theLog, int theId) : log(theLog), id(theId) {}
    void OnNotify(MOnNotifyParams& p) { log.push_back({id, p.Value, p.Processor}); }
    void OnItem(MOnItemParams<int>& p) { log.push_back({id, p.Item, p.Processor}); }
    void Throw(MOnNotifyParams&) { throw MException("handler failed"); }
    void ThrowOther(MOnNotifyParams&) { throw 42; }

private:
    std::vector<Call>& log;
    int id;
};

// Each test starts and ends with an empty global queue.
class Event : public EventLockTest
{
protected:
    void SetUp() override
    {
        EventLockTest::SetUp();
        MEventProcessor::Global.ExecuteEvents();
    }
    void TearDown() override
    {
        EXPECT_EQ(MEventProcessor::Global.GetQueuedCount(), 0);
        EXPECT_EQ(TestEventLock.GetCount(), 0);
    }

    MEventProcessor* const global = &MEventProcessor::Global;
    std::vector<Call> log;
};

MOnNotifyParams Notify(long long value)
{
    return MOnNotifyParams(nullptr, SomeControl, value);
}
} // namespace

TEST_F(Event, ExecuteWithoutHandlerQueuesNothing)
{
    MEvent<MOnNotifyParams> event;
    EXPECT_FALSE(event.Execute(global, Notify(1)));
    EXPECT_EQ(event.GetProcessor(), nullptr);
    EXPECT_EQ(MEventProcessor::Global.GetQueuedCount(), 0);
    MOnNotifyParams p = Notify(1);
    EXPECT_FALSE(event.ExecuteImmediately(p));
    event.ExecutePendingEvent(); // nothing pending: no effect
}

TEST_F(Event, ImmediateRunPassesTheRaisersProcessorWord)
{
    MEvent<MOnNotifyParams> event;
    Recorder a(log, 1), b(log, 2);
    event.Add(&a, &Recorder::OnNotify);
    event.Add(&b, &Recorder::OnNotify);
    MOnNotifyParams p = Notify(7);
    EXPECT_TRUE(event.ExecuteImmediately(p));
    EXPECT_EQ(log, (std::vector<Call>{{1, 7, nullptr}, {2, 7, nullptr}}));
}

TEST_F(Event, DeferredRecordsRunOnlyOnTheTickInOrder)
{
    MEvent<MOnNotifyParams> a, b;
    Recorder ra(log, 1), rb(log, 2);
    a.Add(&ra, &Recorder::OnNotify);
    b.Add(&rb, &Recorder::OnNotify);
    EXPECT_TRUE(a.Execute(global, Notify(1)));
    EXPECT_TRUE(b.Execute(global, Notify(2)));
    EXPECT_TRUE(a.Execute(global, Notify(3)));
    EXPECT_TRUE(a.Execute(global, Notify(4)));
    EXPECT_EQ(a.GetProcessor(), global);
    EXPECT_TRUE(log.empty());
    EXPECT_EQ(MEventProcessor::Global.GetQueuedCount(), 4);
    MEventProcessor::Global.ExecuteEvents();
    // First in, first out over all events, each occurrence with its own record,
    // and the processor word tells the handler it was deferred.
    EXPECT_EQ(log, (std::vector<Call>{{1, 1, global}, {2, 2, global}, {1, 3, global}, {1, 4, global}}));
}

TEST_F(Event, ExecuteOnceNoCheckKeepsOneOccurrence)
{
    MEvent<MOnNotifyParams> event;
    Recorder r(log, 1);
    EXPECT_FALSE(event.ExecuteOnceNoCheck(global, Notify(1)));
    event.Add(&r, &Recorder::OnNotify);
    EXPECT_TRUE(event.ExecuteOnceNoCheck(global, Notify(1)));
    EXPECT_TRUE(event.ExecuteOnceNoCheck(global, Notify(2)));
    EXPECT_EQ(MEventProcessor::Global.GetQueuedCount(), 1);
    MEventProcessor::Global.ExecuteEvents();
    EXPECT_EQ(log, (std::vector<Call>{{1, 1, global}}));
}

TEST_F(Event, RemovePendingEventsDropsQueuedRecords)
{
    MEvent<MOnNotifyParams> event, other;
    Recorder r(log, 1);
    event.Add(&r, &Recorder::OnNotify);
    other.Add(&r, &Recorder::OnNotify);
    event.Execute(global, Notify(1));
    other.Execute(global, Notify(2));
    event.Execute(global, Notify(3));
    event.RemovePendingEvents();
    EXPECT_EQ(event.GetPendingCount(), 0);
    EXPECT_EQ(MEventProcessor::Global.GetQueuedCount(), 1);
    MEventProcessor::Global.ExecuteEvents();
    EXPECT_EQ(log, (std::vector<Call>{{1, 2, global}}));
}

namespace
{
class Reraiser : public MEventTarget
{
public:
    MEvent<MOnNotifyParams> event;
    int calls = 0;
    void OnNotify(MOnNotifyParams& p)
    {
        ++calls;
        if (p.Value > 0)
            event.Execute(p.Processor, MOnNotifyParams(nullptr, nullptr, p.Value - 1));
    }
};
} // namespace

TEST_F(Event, EventQueuedByItsHandlerWaitsForTheNextTick)
{
    Reraiser r;
    r.event.Add(&r, &Reraiser::OnNotify);
    r.event.Execute(global, Notify(2));
    for (int tick = 1; tick <= 3; ++tick)
    {
        MEventProcessor::Global.ExecuteEvents();
        EXPECT_EQ(r.calls, tick);
    }
    MEventProcessor::Global.ExecuteEvents();
    EXPECT_EQ(r.calls, 3);
}

TEST_F(Event, FailingHandlerDoesNotStopTheOthers)
{
    MEvent<MOnNotifyParams> event;
    Recorder r(log, 1);
    event.Add(&r, &Recorder::Throw);
    MOnNotifyParams p = Notify(5);
    EXPECT_FALSE(event.ExecuteImmediately(p)); // no handler returned normally
    event.Add(&r, &Recorder::ThrowOther);
    event.Add(&r, &Recorder::OnNotify);
    EXPECT_TRUE(event.ExecuteImmediately(p));
    event.Execute(global, p);
    MEventProcessor::Global.ExecuteEvents(); // nothing escapes the tick
    EXPECT_EQ(log, (std::vector<Call>{{1, 5, nullptr}, {1, 5, global}}));
}

TEST_F(Event, DestroyingATargetRemovesItsHandlersEverywhere)
{
    MEvent<MOnNotifyParams> e1, e2, e3;
    Recorder stays(log, 1);
    auto goes = std::make_unique<Recorder>(log, 2);
    for (auto* e : {&e1, &e2, &e3})
    {
        e->Add(goes.get(), &Recorder::OnNotify);
        e->Add(&stays, &Recorder::OnNotify);
        e->Add(goes.get(), &Recorder::OnNotify);
    }
    e2.Execute(global, Notify(9)); // queued before the target goes
    goes.reset();
    for (auto* e : {&e1, &e2, &e3})
        EXPECT_EQ(e->GetHandlerCount(), 1);
    MOnNotifyParams p = Notify(1);
    e1.ExecuteImmediately(p);
    e3.ExecuteImmediately(p);
    MEventProcessor::Global.ExecuteEvents();
    EXPECT_EQ(log, (std::vector<Call>{{1, 1, nullptr}, {1, 1, nullptr}, {1, 9, global}}));
}

// Adding under a lock already held, by member function or as a copy of a
// prepared handler given its target, gives the handlers, their order and
// the targets' registrations plain adding gives: the runs match, and a
// target that goes takes its handlers with it either way.
TEST_F(Event, HandlersAddedUnderTheHeldLockActAsAddedOnes)
{
    enum Way
    {
        Plain,
        Locked,
        Prepared
    };
    struct Case
    {
        char const* name;
        Way ways[3]; // how the three handlers of each event are added
    };
    Case const cases[] = {
        {"all plain", {Plain, Plain, Plain}},
        {"all under the lock", {Locked, Locked, Locked}},
        {"mixed", {Locked, Plain, Locked}},
        {"all prepared", {Prepared, Prepared, Prepared}},
        {"prepared among the others", {Prepared, Locked, Plain}},
    };
    for (Case const& c : cases)
    {
        SCOPED_TRACE(c.name);
        log.clear();
        MEvent<MOnNotifyParams> e1, e2;
        Recorder stays(log, 1);
        auto goes = std::make_unique<Recorder>(log, 2);
        Recorder* const order[3] = {goes.get(), &stays, goes.get()};
        Recorder* const noTarget = nullptr;
        MEvent<MOnNotifyParams>::Handler prepared(noTarget, &Recorder::OnNotify);
        for (auto* e : {&e1, &e2})
            for (int i = 0; i < 3; ++i)
            {
                if (c.ways[i] == Plain)
                {
                    e->Add(order[i], &Recorder::OnNotify);
                    continue;
                }
                MEventSynchronizer lock;
                if (c.ways[i] == Locked)
                    e->AddLocked(order[i], &Recorder::OnNotify);
                else
                {
                    prepared.target = order[i];
                    e->AddHandlerLocked(prepared);
                }
            }
        MOnNotifyParams p = Notify(5);
        e1.ExecuteImmediately(p);
        e2.Execute(global, Notify(6));
        MEventProcessor::Global.ExecuteEvents();
        EXPECT_EQ(
            log,
            (std::vector<Call>{
                {2, 5, nullptr}, {1, 5, nullptr}, {2, 5, nullptr}, {2, 6, global}, {1, 6, global}, {2, 6, global}}));
        log.clear();
        goes.reset();
        for (auto* e : {&e1, &e2})
            EXPECT_EQ(e->GetHandlerCount(), 1);
        e2.ExecuteImmediately(p);
        EXPECT_EQ(log, (std::vector<Call>{{1, 5, nullptr}}));
    }
}

TEST_F(Event, DestroyingAnEventRemovesItFromQueueAndTargets)
{
    Recorder r(log, 1);
    MEvent<MOnNotifyParams> other;
    other.Add(&r, &Recorder::OnNotify);
    {
        MEvent<MOnNotifyParams> event;
        event.Add(&r, &Recorder::OnNotify);
        event.Execute(global, Notify(1));
        other.Execute(global, Notify(2));
        event.Execute(global, Notify(3));
        EXPECT_EQ(MEventProcessor::Global.GetQueuedCount(), 3);
    }
    EXPECT_EQ(MEventProcessor::Global.GetQueuedCount(), 1);
    MEventProcessor::Global.ExecuteEvents();
    EXPECT_EQ(log, (std::vector<Call>{{1, 2, global}}));
}

TEST_F(Event, HandlerOfABaseRecordReceivesTheDerivedRecord)
{
    MEvent<MOnItemParams<int>> event;
    Recorder r(log, 1);
    MControl* seen = nullptr;
    struct Reader : MEventTarget
    {
        MControl** seen;
        void OnNotify(MOnNotifyParams& p) { *seen = p.GetControl(); }
    } reader;
    reader.seen = &seen;
    event.Add(&reader, &Reader::OnNotify);
    event.Add(&r, &Recorder::OnItem);
    MOnItemParams<int> p(nullptr, SomeControl, 0, 17);
    EXPECT_TRUE(event.ExecuteImmediately(p));
    EXPECT_EQ(seen, SomeControl);
    EXPECT_EQ(log, (std::vector<Call>{{1, 17, nullptr}}));
}

TEST_F(Event, ForwardedEventFollowsTheWayTheRecordCame)
{
    MEvent<MOnNotifyParams> a, b;
    Recorder r(log, 1);
    a.Add(&b, &MEvent<MOnNotifyParams>::OnEvent);
    b.Add(&r, &Recorder::OnNotify);
    MOnNotifyParams p = Notify(1);
    a.ExecuteImmediately(p);
    EXPECT_EQ(log, (std::vector<Call>{{1, 1, nullptr}}));
    log.clear();

    a.Execute(global, Notify(2));
    MEventProcessor::Global.ExecuteEvents(); // runs a, which queues b
    EXPECT_TRUE(log.empty());
    EXPECT_EQ(b.GetProcessor(), global);
    MEventProcessor::Global.ExecuteEvents();
    EXPECT_EQ(log, (std::vector<Call>{{1, 2, global}}));
}

namespace
{
// Handlers that remove handlers of the running event.
class Remover : public MEventTarget
{
public:
    std::vector<int>* calls;
    int id;
    std::unique_ptr<Remover>* victim = nullptr;                // destroyed when called
    std::unique_ptr<MEvent<MOnNotifyParams>>* owner = nullptr; // the event, destroyed when called
    std::unique_ptr<Remover>* self = nullptr;
    void OnNotify(MOnNotifyParams&)
    {
        calls->push_back(id);
        if (victim)
            victim->reset();
        if (self)
            self->reset(); // destroys this: nothing may be touched afterwards
        else if (owner)
            owner->reset();
    }
};
} // namespace

TEST_F(Event, HandlersRemovedWhileRunningAreNotCalled)
{
    std::vector<int> calls;
    auto event = std::make_unique<MEvent<MOnNotifyParams>>();
    std::unique_ptr<Remover> r[5];
    for (int i = 0; i < 5; ++i)
    {
        r[i] = std::make_unique<Remover>();
        r[i]->calls = &calls;
        r[i]->id = i;
        event->Add(r[i].get(), &Remover::OnNotify);
    }
    r[1]->victim = &r[3]; // a later handler goes
    r[2]->self = &r[2];   // the running handler's own target goes
    r[4]->victim = &r[0]; // an earlier handler goes
    MOnNotifyParams p = Notify(0);
    event->ExecuteImmediately(p);
    EXPECT_EQ(calls, (std::vector<int>{0, 1, 2, 4}));
    EXPECT_EQ(event->GetHandlerCount(), 2); // 1 and 4 remain
    calls.clear();
    event->ExecuteImmediately(p);
    EXPECT_EQ(calls, (std::vector<int>{1, 4}));

    // A handler destroying the event itself ends the run.
    calls.clear();
    auto first = std::make_unique<Remover>();
    first->calls = &calls;
    first->id = 7;
    first->owner = &event;
    MEvent<MOnNotifyParams>* raw = new MEvent<MOnNotifyParams>();
    event.reset(raw);
    raw->Add(first.get(), &Remover::OnNotify);
    raw->Add(r[1].get(), &Remover::OnNotify);
    r[1]->victim = nullptr;
    raw->ExecuteImmediately(p);
    EXPECT_EQ(calls, (std::vector<int>{7}));
    EXPECT_EQ(event, nullptr);
}

TEST_F(Event, HandlerAddedWhileRunningWaitsForTheNextRun)
{
    MEvent<MOnNotifyParams> event;
    Recorder r(log, 1);
    struct Adder : MEventTarget
    {
        MEvent<MOnNotifyParams>* event;
        Recorder* r;
        void OnNotify(MOnNotifyParams&) { event->Add(r, &Recorder::OnNotify); }
    } adder;
    adder.event = &event;
    adder.r = &r;
    event.Add(&adder, &Adder::OnNotify);
    MOnNotifyParams p = Notify(3);
    event.ExecuteImmediately(p);
    EXPECT_TRUE(log.empty());
    EXPECT_EQ(event.GetHandlerCount(), 2);
}

namespace
{
struct TextParams : MEventParams
{
    MStringT<60> Text;
};

class TextReader : public MEventTarget
{
public:
    std::vector<MStringT<60>> seen;
    void OnText(TextParams& p) { seen.push_back(p.Text); }
};
} // namespace

// A deferred record that holds a text keeps its own reference to it: the
// raiser's copy may go long before the tick.
TEST_F(Event, DeferredRecordKeepsItsText)
{
    MEvent<TextParams> event;
    TextReader reader;
    event.Add(&reader, &TextReader::OnText);
    char const* long1 = "a text far too long for the inline buffer of any string, number one";
    char const* long2 = "a text far too long for the inline buffer of any string, number two";
    {
        auto p = std::make_unique<TextParams>();
        // Appending copies the texts into shared heap blocks.
        p->Text << long1;
        event.Execute(global, *p);
        p->Text = MStringT<60>();
        p->Text << long2;
        event.Execute(global, *p);
    }
    MEventProcessor::Global.ExecuteEvents();
    ASSERT_EQ(reader.seen.size(), 2u);
    EXPECT_EQ(Text(reader.seen[0]), long1);
    EXPECT_EQ(Text(reader.seen[1]), long2);
}

// Other threads queue notifications while the main thread drains the queue;
// every record arrives once, in the order each thread queued it.
TEST_F(Event, EventsQueuedOnOtherThreadsRunOnTheTick)
{
    constexpr int Threads = 4, PerThread = 300;
    struct Counter : MEventTarget
    {
        std::vector<long long> last = std::vector<long long>(Threads, -1);
        int received = 0, outOfOrder = 0;
        void OnNotify(MOnNotifyParams& p)
        {
            int const thread = static_cast<int>(p.Value / PerThread);
            if (p.Value <= last[thread])
                ++outOfOrder;
            last[thread] = p.Value;
            ++received;
        }
    } counter;
    MEvent<MOnNotifyParams> events[Threads];
    for (auto& e : events)
        e.Add(&counter, &Counter::OnNotify);

    std::barrier start(Threads + 1);
    std::vector<std::thread> threads;
    for (int t = 0; t < Threads; ++t)
        threads.emplace_back(
            [&, t]
            {
                start.arrive_and_wait();
                for (int i = 0; i < PerThread; ++i)
                    events[t].Execute(global, Notify(t * PerThread + i));
            });
    start.arrive_and_wait();
    // Bounded: the producers finish, so the queue drains well within this.
    for (int tick = 0; tick < 10000000 && counter.received < Threads * PerThread; ++tick)
        MEventProcessor::Global.ExecuteEvents();
    for (auto& th : threads)
        th.join();
    MEventProcessor::Global.ExecuteEvents();
    EXPECT_EQ(counter.received, Threads * PerThread);
    EXPECT_EQ(counter.outOfOrder, 0);
}

namespace
{
// A target holding handlers in many events, below and past the count where
// it starts indexing them: events destroyed in a scattered order leave it,
// handlers added twice count once, and clearing it (or destroying it)
// empties every event that is left, so none calls it again.
TEST_F(Event, ATargetOfManyEventsForgetsEachAndClearsTheRest)
{
    for (int const n : {1, 2, 3, 4, 11, 12, 13, 40, 3000})
    {
        std::vector<std::unique_ptr<MEvent<MOnNotifyParams>>> events;
        for (int i = 0; i < n; ++i)
            events.push_back(std::make_unique<MEvent<MOnNotifyParams>>());
        auto target = std::make_unique<Recorder>(log, 7);
        for (int i = 0; i < n; ++i)
        {
            events[static_cast<std::size_t>(i)]->Add(target.get(), &Recorder::OnNotify);
            if (i % 5 == 0)
                events[static_cast<std::size_t>(i)]->Add(target.get(), &Recorder::OnNotify);
        }
        EXPECT_EQ(target->GetEventCount(), n) << n;
        // Every third event goes (in an order unlike the registration's).
        int gone = 0;
        for (int i = n - 1; i >= 0; i -= 3)
        {
            events[static_cast<std::size_t>(i)].reset();
            ++gone;
        }
        EXPECT_EQ(target->GetEventCount(), n - gone) << n;
        log.clear();
        for (auto& event : events)
            if (event != nullptr)
            {
                MOnNotifyParams record(nullptr, nullptr, 1);
                event->ExecuteImmediately(record);
            }
        int const expected = static_cast<int>(log.size());
        EXPECT_GE(expected, n - gone) << n;
        if (n % 2 == 0)
            target->Clear();
        target.reset();
        for (auto& event : events)
            if (event != nullptr)
            {
                EXPECT_EQ(event->GetHandlerCount(), 0) << n;
            }
        log.clear();
        for (auto& event : events)
            if (event != nullptr)
            {
                MOnNotifyParams record(nullptr, nullptr, 1);
                event->ExecuteImmediately(record);
            }
        EXPECT_TRUE(log.empty()) << n;
    }
}

// A target that grows past the events it holds in place and past the index,
// loses them all and grows again keeps count of exactly the events that hold
// it, each of which still calls it, at every size on the way.
TEST_F(Event, ATargetEmptiedGrowsAgainFromItsOwnRoom)
{
    auto target = std::make_unique<Recorder>(log, 3);
    for (int round = 0; round < 3; ++round)
    {
        int const n = round == 1 ? 5 : 30;
        std::vector<std::unique_ptr<MEvent<MOnNotifyParams>>> events;
        for (int i = 0; i < n; ++i)
        {
            events.push_back(std::make_unique<MEvent<MOnNotifyParams>>());
            events.back()->Add(target.get(), &Recorder::OnNotify);
            EXPECT_EQ(target->GetEventCount(), i + 1) << round;
        }
        // From the front: the last event moves into every freed place.
        for (int i = 0; i < n; ++i)
        {
            log.clear();
            for (int k = i; k < n; ++k)
            {
                MOnNotifyParams record(nullptr, nullptr, k);
                events[static_cast<std::size_t>(k)]->ExecuteImmediately(record);
            }
            EXPECT_EQ(static_cast<int>(log.size()), n - i) << round << " " << i;
            events[static_cast<std::size_t>(i)].reset();
            EXPECT_EQ(target->GetEventCount(), n - i - 1) << round << " " << i;
        }
    }
}
} // namespace

// An event's handler and pending rooms only say what is held without an
// allocation: past them the lists grow, and what the event does is the
// same whatever the rooms (a parameter's events use several sizes), and
// whether or not the event can itself be a handler's target.
TEST_F(Event, RoomsChangeNothingOfWhatAnEventDoes)
{
    auto run = [&](auto& event)
    {
        std::vector<Call> calls;
        Recorder r1(calls, 1), r2(calls, 2), r3(calls, 3);
        auto goes = std::make_unique<Recorder>(calls, 4);
        event.Add(&r1, &Recorder::OnNotify);
        event.Add(goes.get(), &Recorder::OnNotify);
        event.Add(&r2, &Recorder::OnNotify);
        event.Add(&r3, &Recorder::OnNotify);
        event.Add(goes.get(), &Recorder::OnNotify);
        MOnNotifyParams p = Notify(5);
        event.ExecuteImmediately(p);
        EXPECT_TRUE(event.Execute(global, Notify(6)));
        EXPECT_TRUE(event.Execute(global, Notify(7)));
        EXPECT_EQ(event.GetPendingCount(), 2);
        goes.reset();
        EXPECT_EQ(event.GetHandlerCount(), 3);
        MEventProcessor::Global.ExecuteEvents();
        return calls;
    };
    MEvent<MOnNotifyParams> standard;
    MEvent<MOnNotifyParams, MHandlerNoAdditionals, 1, 0> small;
    MEvent<MOnNotifyParams, MHandlerNoAdditionals, 3, 0> three;
    MEvent<MOnNotifyParams, MHandlerNoAdditionals, 8, 4> roomy;
    MEvent<MOnNotifyParams, MHandlerNoAdditionals, 2, 1, false> standardNoTarget;
    MEvent<MOnNotifyParams, MHandlerNoAdditionals, 1, 0, false> smallNoTarget;
    MEvent<MOnNotifyParams, MHandlerNoAdditionals, 0, 0, false> noRoomNoTarget;
    std::vector<Call> const expected{{1, 5, nullptr}, {4, 5, nullptr}, {2, 5, nullptr}, {3, 5, nullptr},
                                     {4, 5, nullptr}, {1, 6, global},  {2, 6, global},  {3, 6, global},
                                     {1, 7, global},  {2, 7, global},  {3, 7, global}};
    EXPECT_EQ(run(standard), expected);
    EXPECT_EQ(run(small), expected);
    EXPECT_EQ(run(three), expected);
    EXPECT_EQ(run(roomy), expected);
    EXPECT_EQ(run(standardNoTarget), expected);
    EXPECT_EQ(run(smallNoTarget), expected);
    EXPECT_EQ(run(noRoomNoTarget), expected);
}

// An event that is no target is the event without a target's bookkeeping:
// smaller by exactly a target, and its going still takes it out of the
// queue and out of its handlers' targets.
TEST_F(Event, AnEventThatIsNoTargetKeepsNoTargetsBookkeeping)
{
    using WithTarget = MEvent<MOnNotifyParams, MHandlerNoAdditionals, 4, 0>;
    using NoTarget = MEvent<MOnNotifyParams, MHandlerNoAdditionals, 4, 0, false>;
    static_assert(std::is_base_of_v<MEventTarget, WithTarget>);
    static_assert(!std::is_base_of_v<MEventTarget, NoTarget>);
    EXPECT_EQ(sizeof(NoTarget) + sizeof(MEventTarget), sizeof(WithTarget));
    Recorder r(log, 1);
    MEvent<MOnNotifyParams> other;
    other.Add(&r, &Recorder::OnNotify);
    {
        MEvent<MOnNotifyParams, MHandlerNoAdditionals, 1, 1, false> event;
        event.Add(&r, &Recorder::OnNotify);
        EXPECT_EQ(r.GetEventCount(), 2);
        event.Execute(global, Notify(1));
        other.Execute(global, Notify(2));
        event.Execute(global, Notify(3));
        EXPECT_EQ(MEventProcessor::Global.GetQueuedCount(), 3);
    }
    EXPECT_EQ(r.GetEventCount(), 1);
    EXPECT_EQ(MEventProcessor::Global.GetQueuedCount(), 1);
    MEventProcessor::Global.ExecuteEvents();
    EXPECT_EQ(log, (std::vector<Call>{{1, 2, global}}));
}

// One registration per target and member function: a second one of the
// same pair adds nothing, another member or target adds; the handler still
// goes with its target.
TEST_F(Event, AddAvoidDuplicatesRegistersEachPairOnce)
{
    MEvent<MOnNotifyParams> e;
    Recorder first(log, 1);
    auto second = std::make_unique<Recorder>(log, 2);
    e.AddAvoidDuplicates(&first, &Recorder::OnNotify);
    e.AddAvoidDuplicates(&first, &Recorder::OnNotify);
    EXPECT_EQ(e.GetHandlerCount(), 1);
    e.AddAvoidDuplicates(&first, &Recorder::Throw);
    e.AddAvoidDuplicates(second.get(), &Recorder::OnNotify);
    e.AddAvoidDuplicates(second.get(), &Recorder::OnNotify);
    EXPECT_EQ(e.GetHandlerCount(), 3);
    second.reset();
    EXPECT_EQ(e.GetHandlerCount(), 2);
    // A plain Add after it still adds.
    e.Add(&first, &Recorder::OnNotify);
    EXPECT_EQ(e.GetHandlerCount(), 3);
}

namespace MEventTestFile
{
// A handler that logs its id and, when called, may destroy another target,
// add a handler of a late target to the running event, or clear a target.
class Actor : public MEventTarget
{
public:
    Actor(std::vector<int>& theCalls, int theId) : calls(theCalls), id(theId) {}
    void OnNotify(MOnNotifyParams&)
    {
        calls.push_back(id);
        if (victim != nullptr)
            victim->reset();
        if (add)
            add();
        if (cleared != nullptr)
            cleared->Clear();
    }

    std::vector<int>& calls;
    int id;
    std::unique_ptr<Actor>* victim = nullptr;
    std::function<void()> add;
    MEventTarget* cleared = nullptr;
};

// Rooms below, at and above the handlers' count as it moves: the removal
// inside the run takes the list back into its room (room 4) or leaves it on
// the heap (rooms 0, 1, 3), the add after it spills it again; every run
// calls the handlers in the order they were added, none twice, no removed
// one, and no handler added during the run.
template <int Room>
std::vector<int> RunThroughRemovalsAndAdds()
{
    std::vector<int> calls;
    MEvent<MOnNotifyParams, MHandlerNoAdditionals, Room, 0, false> event;
    Actor a(calls, 0), b(calls, 1), c(calls, 3), d(calls, 5), late(calls, 6);
    auto x = std::make_unique<Actor>(calls, 2);
    for (Actor* actor : {&a, &b, x.get(), &c, x.get(), &d})
        event.Add(actor, &Actor::OnNotify);
    b.victim = &x;
    c.add = [&]
    {
        event.Add(&late, &Actor::OnNotify);
    };
    MOnNotifyParams p(nullptr, nullptr, 0);
    event.ExecuteImmediately(p);
    c.add = nullptr;
    calls.push_back(-1);
    event.ExecuteImmediately(p);
    calls.push_back(event.GetHandlerCount());
    return calls;
}
} // namespace MEventTestFile

namespace MEventTestFile
{
// A run whose second handler destroys every other target of the event and
// takes its own handler out, so that the last handler goes in the middle of
// the run (the
// handlers' block of an event without room goes with it); then the event
// takes two handlers again and runs them, twice. The calls, and -1 between
// the runs.
template <int Room>
std::vector<int> RunWhileEveryHandlerGoes()
{
    std::vector<int> calls;
    MEvent<MOnNotifyParams, MHandlerNoAdditionals, Room, 0, false> event;
    std::unique_ptr<Actor> a = std::make_unique<Actor>(calls, 0);
    std::unique_ptr<Actor> b = std::make_unique<Actor>(calls, 1);
    std::unique_ptr<Actor> c = std::make_unique<Actor>(calls, 2);
    for (Actor* actor : {a.get(), b.get(), c.get(), a.get()})
        event.Add(actor, &Actor::OnNotify);
    b->add = [&]
    {
        a.reset();
        c.reset();
        event.Delete(b.get());
    };
    MOnNotifyParams p(nullptr, nullptr, 0);
    event.ExecuteImmediately(p);
    calls.push_back(-1);
    calls.push_back(event.GetHandlerCount());
    Actor d(calls, 3), e(calls, 4);
    event.Add(&d, &Actor::OnNotify);
    event.Add(&e, &Actor::OnNotify);
    event.ExecuteImmediately(p);
    calls.push_back(-1);
    event.ExecuteImmediately(p);
    calls.push_back(event.GetHandlerCount());
    return calls;
}
} // namespace MEventTestFile

// The last handler going inside a run ends the run there, whether the
// handlers were in the event's room, past it, or in the block of an event
// without room; the event starts again from nothing.
TEST_F(Event, ARunEndsWhereTheLastHandlerGoes)
{
    using namespace MEventTestFile;
    std::vector<int> const expected{0, 1, -1, 0, 3, 4, -1, 3, 4, 2};
    EXPECT_EQ(RunWhileEveryHandlerGoes<0>(), expected);
    EXPECT_EQ(RunWhileEveryHandlerGoes<1>(), expected);
    EXPECT_EQ(RunWhileEveryHandlerGoes<4>(), expected);
}

TEST_F(Event, HandlersPastTheRoomKeepTheirOrderWhileTheListMoves)
{
    using namespace MEventTestFile;
    std::vector<int> const expected{0, 1, 3, 5, -1, 0, 1, 3, 5, 6, 5};
    EXPECT_EQ(RunThroughRemovalsAndAdds<0>(), expected);
    EXPECT_EQ(RunThroughRemovalsAndAdds<1>(), expected);
    EXPECT_EQ(RunThroughRemovalsAndAdds<3>(), expected);
    EXPECT_EQ(RunThroughRemovalsAndAdds<4>(), expected);
    EXPECT_EQ(RunThroughRemovalsAndAdds<8>(), expected);
}

// Clearing a target takes its handlers out of every event, also of one that
// is running them (the run goes on with the others), leaves the other
// targets' handlers in their order, and lets the target join again; an
// event that goes before the target and one that goes after it both leave
// it knowing exactly the events that remain.
TEST_F(Event, AClearedTargetLeavesEveryEventAndMayJoinAgain)
{
    using namespace MEventTestFile;
    std::vector<int> calls;
    Actor a(calls, 0), b(calls, 1), c(calls, 2);
    auto t = std::make_unique<Actor>(calls, 9);
    MEvent<MOnNotifyParams, MHandlerNoAdditionals, 1, 0, false> spilled;
    MEvent<MOnNotifyParams, MHandlerNoAdditionals, 4, 0, false> inPlace;
    auto early = std::make_unique<MEvent<MOnNotifyParams, MHandlerNoAdditionals, 0, 0, false>>();
    for (Actor* actor : {&a, t.get(), &b, t.get(), &c})
    {
        spilled.Add(actor, &Actor::OnNotify);
        inPlace.Add(actor, &Actor::OnNotify);
    }
    early->Add(t.get(), &Actor::OnNotify);
    EXPECT_EQ(t->GetEventCount(), 3);
    early.reset();
    EXPECT_EQ(t->GetEventCount(), 2);

    a.cleared = t.get(); // the first handler clears the target mid-run
    MOnNotifyParams p(nullptr, nullptr, 0);
    spilled.ExecuteImmediately(p);
    EXPECT_EQ(calls, (std::vector<int>{0, 1, 2}));
    EXPECT_EQ(t->GetEventCount(), 0);
    a.cleared = nullptr;
    calls.clear();
    inPlace.ExecuteImmediately(p);
    EXPECT_EQ(calls, (std::vector<int>{0, 1, 2}));

    inPlace.Add(t.get(), &Actor::OnNotify);
    EXPECT_EQ(t->GetEventCount(), 1);
    calls.clear();
    inPlace.ExecuteImmediately(p);
    spilled.ExecuteImmediately(p);
    EXPECT_EQ(calls, (std::vector<int>{0, 1, 2, 9, 0, 1, 2}));
    t.reset(); // the target goes before its event
    EXPECT_EQ(inPlace.GetHandlerCount(), 3);
    calls.clear();
    inPlace.ExecuteImmediately(p);
    EXPECT_EQ(calls, (std::vector<int>{0, 1, 2}));
}

namespace MEventTestFile
{
// Many member functions of one class: each is a call of its own.
struct Marks : MEventTarget
{
    std::vector<int> seen;
    template <int I>
    void Note(MOnNotifyParams&)
    {
        seen.push_back(I);
    }
};

// In folds of a hundred (a compiler nests a fold's expressions).
template <int Base, int... I>
void AddNotes(MEvent<MOnNotifyParams>& event, Marks& marks, std::integer_sequence<int, I...>)
{
    (event.Add(&marks, &Marks::template Note<Base + I>), ...);
}

template <int... Hundred>
void AddEveryNote(MEvent<MOnNotifyParams>& event, Marks& marks, std::integer_sequence<int, Hundred...>)
{
    (AddNotes<Hundred * 100>(event, marks, std::make_integer_sequence<int, 100>()), ...);
}

struct Voice : MEventTarget
{
    std::vector<int>* seen;
    virtual void Speak(MOnNotifyParams&) { seen->push_back(1); }
};
struct LoudVoice : Voice
{
    void Speak(MOnNotifyParams&) override { seen->push_back(2); }
};
} // namespace MEventTestFile

// Handlers of more distinct member functions than a process usually has
// each call their own, in order (past the calls kept in static room and the
// first table); one virtual member function handled by objects of two
// classes calls each object's own override.
TEST_F(Event, EveryMemberFunctionCallsItsOwnWhateverTheirNumber)
{
    using namespace MEventTestFile;
    constexpr int Count = 1100;
    MEvent<MOnNotifyParams> event;
    Marks marks;
    AddEveryNote(event, marks, std::make_integer_sequence<int, Count / 100>());
    MOnNotifyParams p(nullptr, nullptr, 0);
    event.ExecuteImmediately(p);
    ASSERT_EQ(static_cast<int>(marks.seen.size()), Count);
    for (int i = 0; i < Count; ++i)
        EXPECT_EQ(marks.seen[static_cast<std::size_t>(i)], i);

    std::vector<int> seen;
    Voice plain;
    LoudVoice loud;
    plain.seen = &seen;
    loud.seen = &seen;
    MEvent<MOnNotifyParams> spoken;
    spoken.Add(&loud, &Voice::Speak);
    spoken.Add(&plain, &Voice::Speak);
    spoken.AddAvoidDuplicates(&loud, &Voice::Speak);
    spoken.ExecuteImmediately(p);
    EXPECT_EQ(seen, (std::vector<int>{2, 1}));
}

// An event without room for records keeps no processor until it is queued,
// then keeps it; it queues, runs, drops and detaches its records as any other.
TEST_F(Event, AnEventWithoutPendingRoomQueuesAsAnyOther)
{
    using Roomless = MEvent<MOnNotifyParams, MHandlerNoAdditionals, 1, 0, false>;
    Recorder r(log, 1);
    Roomless event;
    EXPECT_FALSE(event.Execute(global, Notify(1)));
    EXPECT_EQ(event.GetProcessor(), nullptr);
    event.Add(&r, &Recorder::OnNotify);
    EXPECT_TRUE(event.Execute(global, Notify(2)));
    EXPECT_TRUE(event.ExecuteOnceNoCheck(global, Notify(3)));
    EXPECT_EQ(event.GetPendingCount(), 1);
    EXPECT_EQ(event.GetProcessor(), global);
    event.RemovePendingEvents();
    EXPECT_EQ(MEventProcessor::Global.GetQueuedCount(), 0);
    EXPECT_EQ(event.GetProcessor(), global);
    EXPECT_TRUE(event.Execute(global, Notify(4)));
    EXPECT_TRUE(event.Execute(global, Notify(5)));
    MEventProcessor::Global.ExecuteEvents();
    EXPECT_EQ(log, (std::vector<Call>{{1, 4, global}, {1, 5, global}}));
    {
        Roomless goes;
        goes.Add(&r, &Recorder::OnNotify);
        goes.Execute(global, Notify(6));
        EXPECT_EQ(MEventProcessor::Global.GetQueuedCount(), 1);
    }
    EXPECT_EQ(MEventProcessor::Global.GetQueuedCount(), 0);
}

// Many events without record room queued at once each keep their own
// records and processor, whichever of them go or drop their records first.
TEST_F(Event, EventsWithoutPendingRoomKeepEachTheirOwnRecords)
{
    using Roomless = MEvent<MOnNotifyParams, MHandlerNoAdditionals, 1, 0, false>;
    constexpr int Count = 300;
    Recorder r(log, 1);
    std::vector<std::unique_ptr<Roomless>> events;
    for (int i = 0; i < Count; ++i)
    {
        events.push_back(std::make_unique<Roomless>());
        events.back()->Add(&r, &Recorder::OnNotify);
    }
    for (int round = 0; round < 2; ++round)
        for (int i = 0; i < Count; ++i)
            if (round == 0 || i % 2 == 0)
            {
                EXPECT_TRUE(events[static_cast<std::size_t>(i)]->Execute(global, Notify(i)));
            }
    for (int i = Count - 1; i >= 0; i -= 3)
        events[static_cast<std::size_t>(i)].reset();
    for (int i = 0; i < Count; i += 5)
        if (events[static_cast<std::size_t>(i)] != nullptr)
            events[static_cast<std::size_t>(i)]->RemovePendingEvents();
    std::vector<Call> expected;
    for (int round = 0; round < 2; ++round)
        for (int i = 0; i < Count; ++i)
            if ((round == 0 || i % 2 == 0) && events[static_cast<std::size_t>(i)] != nullptr && i % 5 != 0)
                expected.push_back({1, i, global});
    for (int i = 0; i < Count; ++i)
        if (Roomless const* event = events[static_cast<std::size_t>(i)].get())
        {
            EXPECT_EQ(event->GetProcessor(), global) << i;
            EXPECT_EQ(event->GetPendingCount(), i % 5 == 0 ? 0 : (i % 2 == 0 ? 2 : 1)) << i;
        }
    MEventProcessor::Global.ExecuteEvents();
    EXPECT_EQ(log, expected);
}

// What an event is made of, word by word: its table pointer and the
// handlers' room (two words each, which also keep the count and the capacity
// past the room); without room, only the pointer to the handlers' block,
// which keeps their count; without record room, nothing for the records. A
// handler with additionals (a shortcut's filter) keeps a word for the count.
// A parameter carries six of these.
TEST_F(Event, AnEventIsItsTableItsCountAndItsRoom)
{
    constexpr std::size_t Word = sizeof(void*);
    EXPECT_EQ(sizeof(MHandler<MOnNotifyParams, MEventTarget, MHandlerNoAdditionals>), 2 * Word);
    // A target (a parameter, a registry's record) is its table pointer and
    // the three words of its events' set, whose count they keep.
    EXPECT_EQ(sizeof(MEventTarget), 4 * Word);
    struct Size
    {
        int room;
        std::size_t size;
        std::size_t expected;
    };
    Size const sizes[] = {
        {0, sizeof(MEvent<MOnNotifyParams, MHandlerNoAdditionals, 0, 0, false>), 2 * Word},
        {1, sizeof(MEvent<MOnNotifyParams, MHandlerNoAdditionals, 1, 0, false>), Word + 2 * Word},
        {3, sizeof(MEvent<MOnSystemEventParams, MHandlerNoAdditionals, 3, 0, false>), Word + 6 * Word},
        {4, sizeof(MEvent<MOnNotifyParams, MHandlerNoAdditionals, 4, 0, false>), Word + 8 * Word},
    };
    for (Size const& s : sizes)
        EXPECT_EQ(s.size, s.expected) << s.room;
}
