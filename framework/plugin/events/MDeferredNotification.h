#pragma once

#include "events/MEvent.h"
#include "events/MRealTimeScope.h"

#include <atomic>
#include <cstdint>

// One request that any thread, the audio thread included, may hand to the
// main thread: between two services of the hand-off any number of requests
// give one forward. An owner derives from it, gives it the function that
// forwards its request and calls Withdraw in its destructor, before anything
// that function reads goes.
//
// On an ordinary thread a request is forwarded at once. On a real-time
// thread (inside an MRealTimeScope) it takes no lock and allocates nothing:
// the request's one link word, set only by the first request, marks it
// pending and puts it on a lock-free hand-off list whose links live in the
// requests themselves. ServicePending, called on the main thread before the
// global processor runs its queue, forwards the handed-off requests in the
// order they came. The next ordinary request, on any thread, services the
// list too.
class MDeferredRequest
{
public:
    MDeferredRequest(MDeferredRequest const&) = delete;
    MDeferredRequest& operator=(MDeferredRequest const&) = delete;

    // Forwards the request once. Any thread; on a real-time thread lock-free
    // and allocation-free. A real-time request while one is pending changes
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
            if (IsPendingRelaxed())
                return;
        }
        Request();
    }

    // QueueOnce of first, then of second, for a caller that has written what
    // both requests' handlers will read: on a real-time thread one fence
    // puts those writes before either mark's read.
    static void QueueOnceBoth(MDeferredRequest& first, MDeferredRequest& second)
    {
        if (MRealTimeScope::IsActive())
        {
            std::atomic_thread_fence(std::memory_order_seq_cst);
            if (!first.IsPendingRelaxed())
                first.Request();
            if (!second.IsPendingRelaxed())
                second.Request();
            return;
        }
        first.Request();
        second.Request();
    }

    // Whether a real-time request waits in the hand-off.
    bool IsHandedOff() const noexcept { return handOffLink.load(std::memory_order_acquire) != nullptr; }

    // Forwards every handed-off request. Main thread (or any thread that is
    // not real-time).
    static void ServicePending();
    // Whether requests wait in the hand-off. Any thread.
    static bool HasPending() noexcept { return handOffHead.load(std::memory_order_acquire) != nullptr; }

protected:
    using Forwarder = void (*)(MDeferredRequest& request);
    explicit MDeferredRequest(Forwarder forward) noexcept : handOffForward(forward) {}
    // The owner calls Withdraw first; nothing left to do here.
    ~MDeferredRequest() = default;

    // Takes the request out of the hand-off, and waits for a service on
    // another thread that is forwarding it. The owner's destructor calls
    // it before what the forward reads goes; no request may follow.
    void Withdraw() noexcept;

private:
    bool IsPendingRelaxed() const noexcept { return handOffLink.load(std::memory_order_relaxed) != nullptr; }
    // QueueOnce past its pending test.
    void Request();
    // Moves the hand-off to the owners, oldest first, leaving out one request
    // that is being withdrawn. The caller holds the service mutex.
    static void ServiceLocked(MDeferredRequest* leaving);
    // What a pending request links to when no older one waits.
    static MDeferredRequest* Oldest() noexcept { return reinterpret_cast<MDeferredRequest*>(std::uintptr_t{1}); }

    // Null while the request is not handed off; otherwise the next older
    // handed-off request, or Oldest(). One word is the mark and the link.
    std::atomic<MDeferredRequest*> handOffLink{nullptr};
    Forwarder handOffForward;

    // The newest handed-off request first.
    static std::atomic<MDeferredRequest*> handOffHead;
};

// Queues one event "once" on the global event processor from any thread
// (MDeferredRequest): the event's ExecuteOnceNoCheck under the event lock,
// with the record given at construction, and an event without handlers
// queues nothing.
//
// Owned by the object whose event it queues, declared after the event; its
// destructor takes it out of the hand-off. The record is built when the
// request is serviced, so it must not refer to anything that dies first.
class MDeferredNotification : public MDeferredRequest
{
public:
    // Any event of notify records, whatever room it keeps. The record's
    // processor word is not kept: queueing sets it to the global processor.
    template <class A, int HandlerRoom, int PendingRoom, bool Target>
    MDeferredNotification(MEvent<MOnNotifyParams, A, HandlerRoom, PendingRoom, Target>& event,
                          MOnNotifyParams const& record) noexcept
        : MDeferredRequest(&ForwardTo<MEvent<MOnNotifyParams, A, HandlerRoom, PendingRoom, Target>>), event(event),
          control(record.Control), value(record.Value)
    {
    }
    ~MDeferredNotification() { Withdraw(); }

private:
    template <class E>
    static void ForwardTo(MDeferredRequest& request)
    {
        MDeferredNotification& self = static_cast<MDeferredNotification&>(request);
        static_cast<E&>(self.event)
            .ExecuteOnceNoCheck(&MEventProcessor::Global,
                                MOnNotifyParams(&MEventProcessor::Global, self.control, self.value));
    }

    MEventBase& event;
    // The record without its processor word.
    MControl* control;
    long long value;
};
