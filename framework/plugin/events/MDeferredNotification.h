#pragma once

#include "events/MEvent.h"
#include "events/MRealTimeScope.h"

#include <atomic>

// Queues one event "once" on the global event processor from any thread,
// the audio thread included. Between two services of the processor any
// number of requests give one run of the event's handlers, and an event
// without handlers queues nothing.
//
// On an ordinary thread a request goes straight to the event's
// ExecuteOnceNoCheck under the event lock. On a real-time thread (inside an
// MRealTimeScope) it takes no lock and allocates nothing: an atomic pending
// mark lets only the first request through, and that one pushes this object
// onto a lock-free hand-off list whose links live in the objects themselves.
// ServicePending, called on the main thread before the global processor
// runs its queue, moves the handed-off requests to the events in the order
// they came. The next ordinary request, on any thread, services the list
// too.
//
// Owned by the object whose event it queues, declared after the event; its
// destructor takes it out of the hand-off. The record is built when the
// request is serviced, so it must not refer to anything that dies first.
class MDeferredNotification
{
public:
    // Any event of notify records, whatever room it keeps. The record's
    // processor word is not kept: queueing sets it to the global processor.
    template <class A, int HandlerRoom, int PendingRoom, bool Target>
    MDeferredNotification(MEvent<MOnNotifyParams, A, HandlerRoom, PendingRoom, Target>& event,
                          MOnNotifyParams const& record) noexcept
        : event(event), forward(&ForwardTo<MEvent<MOnNotifyParams, A, HandlerRoom, PendingRoom, Target>>),
          control(record.Control), value(record.Value)
    {
    }
    ~MDeferredNotification();
    MDeferredNotification(MDeferredNotification const&) = delete;
    MDeferredNotification& operator=(MDeferredNotification const&) = delete;

    // Queues the event once. Any thread; on a real-time thread lock-free and
    // allocation-free. A real-time request while one is pending changes
    // nothing, so it returns here without a call (a meter asks every block).
    void QueueOnce()
    {
        if (MRealTimeScope::IsActive())
        {
            // The fence puts the caller's writes (the value the handlers
            // will read) before the mark's read, as the service puts
            // clearing the mark before the handlers' reads: either this
            // request finds the mark cleared and queues again, or the run
            // it finds pending sees what the caller wrote.
            std::atomic_thread_fence(std::memory_order_seq_cst);
            if (pending.load(std::memory_order_relaxed))
                return;
        }
        Request();
    }

    // QueueOnce of first, then of second, for a caller that has written what
    // both events' handlers will read: on a real-time thread one fence puts
    // those writes before either mark's read.
    static void QueueOnceBoth(MDeferredNotification& first, MDeferredNotification& second)
    {
        if (MRealTimeScope::IsActive())
        {
            std::atomic_thread_fence(std::memory_order_seq_cst);
            if (!first.pending.load(std::memory_order_relaxed))
                first.Request();
            if (!second.pending.load(std::memory_order_relaxed))
                second.Request();
            return;
        }
        first.Request();
        second.Request();
    }

    // Whether a real-time request waits in the hand-off.
    bool IsHandedOff() const noexcept { return pending.load(std::memory_order_acquire); }

    // Moves every handed-off request to its event (ExecuteOnceNoCheck on the
    // global processor). Main thread (or any thread that is not real-time).
    static void ServicePending();
    // Whether requests wait in the hand-off. Any thread.
    static bool HasPending() noexcept { return head.load(std::memory_order_acquire) != nullptr; }

private:
    // QueueOnce past its pending test.
    void Request();
    void Forward();
    template <class E>
    static void ForwardTo(MEventBase& event, MOnNotifyParams const& record)
    {
        static_cast<E&>(event).ExecuteOnceNoCheck(&MEventProcessor::Global, record);
    }
    // Moves the hand-off to the events, oldest first, leaving out one object
    // that is being destroyed. The caller holds the service mutex.
    static void ServiceLocked(MDeferredNotification* leaving);

    MEventBase& event;
    void (*forward)(MEventBase& event, MOnNotifyParams const& record);
    // The record without its processor word (a parameter keeps one of these).
    MControl* control;
    long long value;
    std::atomic<bool> pending{false};
    std::atomic<MDeferredNotification*> next{nullptr};

    // The newest handed-off request first.
    static std::atomic<MDeferredNotification*> head;
};
