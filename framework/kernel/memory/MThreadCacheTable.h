#pragma once

#include "threads/MCacheGuard.h"
#include "threads/MLock.h"
#include "threads/MSpinLock.h"
#include "threads/MThreadEndHook.h"

namespace MPrivate
{

// A fixed table of per-thread caches for the scratch memory and the memory
// pools: a thread claims a free entry on its first use, and the end hook
// gives it back when the thread ends. Cache is a struct with members
// Active and InUse (both false when free) and a guard. Constant-
// initialised and trivially destructible, so it may be used during static
// initialisation and destruction. Any thread; lock holders never allocate.
template <class Cache, int N>
struct MThreadCacheTable
{
    MSpinLock Lock;
    bool tornDown = false;
    MThreadEndHook endHook;
    Cache entries[N];

    explicit constexpr MThreadCacheTable(MThreadEndHook::Function onThreadEnd) noexcept : endHook(onThreadEnd) {}

    // Holds the table's lock for a scope.
    struct Scope
    {
        explicit Scope(MThreadCacheTable& table) noexcept : table(table) { table.Lock.Lock(); }
        ~Scope() { table.Lock.Unlock(); }
        Scope(Scope const&) = delete;
        Scope& operator=(Scope const&) = delete;
        MThreadCacheTable& table;
    };

    // The calling thread's first use: takes a free entry and arms the hook
    // that gives it back when the thread ends. Null when the table is full,
    // torn down, or the system has no per-thread slot left; the caller then
    // goes without a cache.
    Cache* Claim() noexcept
    {
        MCacheGuardPrepare();
        Scope scope(*this);
        Cache* c = nullptr;
        if (!tornDown)
            for (Cache& candidate : entries)
                if (!candidate.inUse)
                {
                    c = &candidate;
                    break;
                }
        if (c == nullptr || !endHook.Arm(c))
            return nullptr;
        c->inUse = true;
        c->Active = true;
        return c;
    }
};

} // namespace MPrivate
