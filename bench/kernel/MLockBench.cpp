// The recursive spin lock against std::recursive_mutex, uncontended and
// with threads taking turns, and the pool against the general heap.
#include "memory/MMemoryPool.h"
#include "threads/MLock.h"
#include "threads/MRWLock.h"

#include <benchmark/benchmark.h>

#include <mutex>

namespace
{
void LockEnterExit(benchmark::State& state)
{
    // Static, so the four threads of the second run contend for one lock; as an automatic variable
    // each thread would get its own. The counter is local to a thread and just gives the guarded
    // section some work.
    static MLock lock;
    long long counter = 0;
    for (auto _ : state)
    {
        MLockerT<1> locker(lock);
        benchmark::DoNotOptimize(++counter);
    }
}
BENCHMARK(LockEnterExit)->Threads(1)->Threads(4);

void RecursiveMutexLockUnlock(benchmark::State& state)
{
    static std::recursive_mutex mutex;
    long long counter = 0;
    for (auto _ : state)
    {
        std::lock_guard<std::recursive_mutex> guard(mutex);
        benchmark::DoNotOptimize(++counter);
    }
}
BENCHMARK(RecursiveMutexLockUnlock)->Threads(1)->Threads(4);

void LockReenter(benchmark::State& state)
{
    MLock lock;
    // Held across the whole loop, so each inner locker finds the lock already owned by this
    // thread. The first acquisition stays outside the timed part.
    MLockerT<1> outer(lock);
    for (auto _ : state)
    {
        MLockerT<1> inner(lock);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(LockReenter);

void RecursiveMutexReenter(benchmark::State& state)
{
    std::recursive_mutex mutex;
    std::lock_guard<std::recursive_mutex> outer(mutex);
    for (auto _ : state)
    {
        std::lock_guard<std::recursive_mutex> inner(mutex);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(RecursiveMutexReenter);

void RWLockShared(benchmark::State& state)
{
    static MRWLock lock;
    for (auto _ : state)
    {
        MLockerT<0> locker(lock, true, 0);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(RWLockShared)->Threads(1)->Threads(4);

struct PoolItem
{
    char bytes[96];
};

void PoolAllocRelease(benchmark::State& state)
{
    // One pool for all threads, so the run with four also measures how they share it: up to 4 * 64
    // = 256 blocks are out at once.
    static MMemoryPoolT<PoolItem, 1, 1048576> pool;
    void* held[64];
    for (auto _ : state)
    {
        // All 64 blocks are taken before the first goes back, so one block cannot serve the whole
        // round.
        for (void*& h : held)
            h = pool.Alloc();
        for (void* h : held)
            pool.Release(h);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * 64);
}
BENCHMARK(PoolAllocRelease)->Threads(1)->Threads(4);

void HeapNewDelete(benchmark::State& state)
{
    PoolItem* held[64];
    for (auto _ : state)
    {
        // PoolItem has no initializers, so new leaves its 96 bytes unset and the time is that of
        // the heap alone.
        for (PoolItem*& h : held)
            h = new PoolItem;
        for (PoolItem* h : held)
            delete h;
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * 64);
}
BENCHMARK(HeapNewDelete)->Threads(1)->Threads(4);
} // namespace
