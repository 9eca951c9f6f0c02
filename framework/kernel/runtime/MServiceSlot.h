#pragma once

#include <atomic>
#include <type_traits>

// Where a lower library finds the implementation of one of its interfaces
// that a higher library (or a test) provides: the seam through which a
// library calls up without including anything above it. The higher library
// installs its implementation where the layers meet (its install call, the
// module's entry, a test's fixture); the lower one asks the slot and does
// nothing visible when it is empty.
//
// A slot is constant-initialised, so it can be read during static
// initialisation and after the other globals are gone; a read is one
// acquire load that never waits. The installed object must outlive every
// call through the slot: a process-wide implementation is MProcessService's
// instance, never torn down.
template <class Interface>
class MServiceSlot
{
public:
    constexpr MServiceSlot() noexcept = default;
    MServiceSlot(MServiceSlot const&) = delete;
    MServiceSlot& operator=(MServiceSlot const&) = delete;

    // The installed implementation; null when there is none.
    Interface* Get() const noexcept { return installed.load(std::memory_order_acquire); }
    // Installs service (null empties the slot) and answers the one before.
    Interface* Install(Interface* service) noexcept { return installed.exchange(service, std::memory_order_acq_rel); }

private:
    std::atomic<Interface*> installed{nullptr};
};

// Installs an implementation for a scope and puts back the one before
// (tests).
template <class Interface>
class MScopedService
{
public:
    MScopedService(MServiceSlot<Interface>& slot, Interface& service) noexcept
        : slot(slot), previous(slot.Install(&service))
    {
    }
    ~MScopedService() { slot.Install(previous); }
    MScopedService(MScopedService const&) = delete;
    MScopedService& operator=(MScopedService const&) = delete;

private:
    MServiceSlot<Interface>& slot;
    Interface* previous;
};

// The process's one instance of an implementation that a library installs:
// a static object that is never torn down, so calls through a slot during
// the other globals' destruction still reach it. Its interface's destructor
// is protected and not virtual and the implementation holds nothing, so it
// is trivially destructible.
template <class Implementation>
Implementation& MProcessService() noexcept
{
    static_assert(std::is_trivially_destructible_v<Implementation>,
                  "an installed implementation must outlive every call through its slot");
    static Implementation service;
    return service;
}
