#include "events/MDeferredNotification.h"

#include "events/MRealTimeScope.h"
#include "runtime/MException.h"

#include <mutex>
#include <new>

std::atomic<MDeferredRequest*> MDeferredRequest::handOffHead{nullptr};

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

void MDeferredRequest::Withdraw() noexcept
{
    // Always under the mutex: a service on another thread may be about to
    // forward this request.
    std::lock_guard<std::mutex> guard(ServiceMutex());
    if (handOffLink.load(std::memory_order_acquire) != nullptr)
        ServiceLocked(this);
}

void MDeferredRequest::Request()
{
    if (MRealTimeScope::IsActive())
    {
        // Only the first request since the last service goes on the list,
        // so a request is on it at most once and the list never needs room.
        // A request already pending changes nothing: a plain read finds it
        // without the exchange's locked write (QueueOnce has read it once
        // already; it may have been served since). The link stays set from
        // the claim on, so the request reads as pending throughout.
        MDeferredRequest* unclaimed = nullptr;
        if (handOffLink.load(std::memory_order_acquire) != nullptr ||
            !handOffLink.compare_exchange_strong(unclaimed, Oldest(), std::memory_order_acq_rel))
            return;
        MDeferredRequest* first = handOffHead.load(std::memory_order_relaxed);
        do
            handOffLink.store(first != nullptr ? first : Oldest(), std::memory_order_relaxed);
        while (!handOffHead.compare_exchange_weak(first, this, std::memory_order_release, std::memory_order_relaxed));
        return;
    }
    if (HasPending())
        ServicePending();
    handOffForward(*this);
}

void MDeferredRequest::ServicePending()
{
    if (!HasPending())
        return;
    std::lock_guard<std::mutex> guard(ServiceMutex());
    ServiceLocked(nullptr);
}

void MDeferredRequest::ServiceLocked(MDeferredRequest* leaving)
{
    // Take the whole list at once (pushes only ever touch the head), then
    // turn it round so that the oldest request comes first. The links stay
    // set while the list turns, so every request on it still reads pending.
    MDeferredRequest* newest = handOffHead.exchange(nullptr, std::memory_order_acquire);
    MDeferredRequest* oldest = Oldest();
    while (newest != nullptr && newest != Oldest())
    {
        MDeferredRequest* const after = newest->handOffLink.load(std::memory_order_relaxed);
        newest->handOffLink.store(oldest, std::memory_order_relaxed);
        oldest = newest;
        newest = after;
    }
    while (oldest != Oldest())
    {
        // Read the link before the mark is cleared: from then on a real-time
        // request may put the request on the list again.
        MDeferredRequest* const after = oldest->handOffLink.load(std::memory_order_relaxed);
        oldest->handOffLink.store(nullptr, std::memory_order_release);
        // Clearing the mark comes before the handlers read what the request
        // reports (see QueueOnce): without the fence a request made meanwhile
        // could find the mark still set while its value is not yet seen here,
        // and its change would never be reported.
        std::atomic_thread_fence(std::memory_order_seq_cst);
        if (oldest != leaving)
            MCatchAll("MDeferredNotification::ServicePending", [oldest] { oldest->handOffForward(*oldest); });
        oldest = after;
    }
}
