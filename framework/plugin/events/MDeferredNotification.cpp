#include "events/MDeferredNotification.h"

#include "events/MRealTimeScope.h"
#include "runtime/MException.h"

#include <mutex>
#include <new>

std::atomic<MDeferredNotification*> MDeferredNotification::head{nullptr};

namespace
{
// Serialises the services of the hand-off with each other and with the
// destructors. Real-time threads never take it. Never destroyed, so that
// objects destroyed with the process's statics can still use it; built in
// static storage rather than on the heap, so that a module file unloaded
// and loaded again leaves nothing behind.
std::mutex& ServiceMutex()
{
    alignas(std::mutex) static unsigned char storage[sizeof(std::mutex)];
    static std::mutex* const mutex = new (storage) std::mutex;
    return *mutex;
}
} // namespace

MDeferredNotification::~MDeferredNotification()
{
    // Always under the mutex: a service on another thread may be about to
    // forward this object.
    std::lock_guard<std::mutex> guard(ServiceMutex());
    if (pending.load(std::memory_order_acquire))
        ServiceLocked(this);
}

void MDeferredNotification::Request()
{
    if (MRealTimeScope::IsActive())
    {
        // Only the first request since the last service goes on the list,
        // so an object is on it at most once and the list never needs room.
        // A request already pending changes nothing: a plain read finds it
        // without the exchange's locked write (QueueOnce has read it once
        // already; it may have been served since).
        if (pending.load(std::memory_order_acquire) || pending.exchange(true, std::memory_order_acq_rel))
            return;
        MDeferredNotification* first = head.load(std::memory_order_relaxed);
        do
            next.store(first, std::memory_order_relaxed);
        while (!head.compare_exchange_weak(first, this, std::memory_order_release, std::memory_order_relaxed));
        return;
    }
    if (HasPending())
        ServicePending();
    Forward();
}

void MDeferredNotification::ServicePending()
{
    if (!HasPending())
        return;
    std::lock_guard<std::mutex> guard(ServiceMutex());
    ServiceLocked(nullptr);
}

void MDeferredNotification::ServiceLocked(MDeferredNotification* leaving)
{
    // Take the whole list at once (pushes only ever touch the head), then
    // turn it round so that the oldest request comes first.
    MDeferredNotification* newest = head.exchange(nullptr, std::memory_order_acquire);
    MDeferredNotification* oldest = nullptr;
    while (newest != nullptr)
    {
        MDeferredNotification* const after = newest->next.load(std::memory_order_relaxed);
        newest->next.store(oldest, std::memory_order_relaxed);
        oldest = newest;
        newest = after;
    }
    while (oldest != nullptr)
    {
        // Read the link before the mark is cleared: from then on a real-time
        // request may put the object on the list again.
        MDeferredNotification* const after = oldest->next.load(std::memory_order_relaxed);
        oldest->next.store(nullptr, std::memory_order_relaxed);
        oldest->pending.store(false, std::memory_order_release);
        // Clearing the mark comes before the handlers read what the request
        // reports (see QueueOnce): without the fence a request made meanwhile
        // could find the mark still set while its value is not yet seen here,
        // and its change would never be reported.
        std::atomic_thread_fence(std::memory_order_seq_cst);
        if (oldest != leaving)
            MCatchAll("MDeferredNotification::ServicePending", [oldest] { oldest->Forward(); });
        oldest = after;
    }
}

void MDeferredNotification::Forward()
{
    forward(event, MOnNotifyParams(&MEventProcessor::Global, control, value));
}
