// The shared kernel objects under contention, each against a named
// reference run in the same benchmark with the same threads: MTemp
// take/return against malloc/free, the pool's New/Delete against the
// general heap's new/delete, MLock against std::recursive_mutex, and
// MRWLock readers against one reader alone. The threads start together
// from a latch; every thread does the same number of operations.
//
// Counters: "ratio" is our time per operation over the reference's (below
// 1 is faster); "p9999_us" is the 99.99th percentile of a single call in
// microseconds, timed one call at a time in a separate pass, and
// "reference_p9999_us" the same of the reference (what the machine's
// preemptions alone cost); for MRWLock, "ratio" is the time per read with
// that many readers over one reader.
#include "memory/MMemoryPool.h"
#include "memory/MTemp.h"
#include "threads/MLock.h"
#include "threads/MRWLock.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <latch>
#include <mutex>
#include <thread>
#include <vector>

namespace
{
using Clock = std::chrono::steady_clock;

// Operations of each thread, not of all together: four threads make 800000 calls.
constexpr int Operations = 200000;

// Nanoseconds per operation when threads run body(operations) together.
template <class Body>
double NanosecondsPerOperation(int threads, int operations, Body body)
{
    // The calling thread is the extra party. No worker can pass the latch before it arrives, which
    // it does only after reading the clock, so thread creation stays out of the time. With 4
    // threads the count is 5.
    std::latch start(threads + 1);
    std::vector<std::thread> workers;
    for (int t = 0; t < threads; ++t)
        workers.emplace_back(
            [&]
            {
                start.arrive_and_wait();
                // All workers call the same body object through the reference capture, so it must
                // tolerate concurrent calls. The bodies passed here capture nothing and reach
                // shared objects through statics.
                body(operations);
            });
    auto const begin = Clock::now();
    start.arrive_and_wait();
    // The clock is read after the last join, so the slowest thread sets the result.
    for (auto& w : workers)
        w.join();
    double const ns = std::chrono::duration<double, std::nano>(Clock::now() - begin).count();
    // Divided by one thread's operations, not the total. If 4 threads make 200000 calls each in 20
    // ms, the result is 100 ns. Threads that do not hinder each other therefore score about the
    // same as one alone, while fully serialised ones score about four times as much.
    return ns / operations;
}

// The 99.99th percentile of one call of op, in microseconds, with threads
// calling it together.
template <class Op>
double Percentile9999(int threads, int operations, Op op)
{
    // Sized before any thread starts, so the outer vector never moves while workers use it. Each
    // worker appends only to its own element, so no lock is needed.
    std::vector<std::vector<float>> samples(threads);
    // No extra party here, unlike in NanosecondsPerOperation: only single calls are timed, so the
    // calling thread just waits in join.
    std::latch start(threads);
    std::vector<std::thread> workers;
    // The index t is captured by value. By reference, a worker could see the loop's later values
    // and write to another worker's samples.
    for (int t = 0; t < threads; ++t)
        workers.emplace_back(
            [&, t]
            {
                // Reserved before the latch, so that growing the vector does not call the heap
                // during the run and disturb the calls being timed.
                samples[t].reserve(operations);
                start.arrive_and_wait();
                for (int i = 0; i < operations; ++i)
                {
                    auto const a = Clock::now();
                    op();
                    // The second clock reading is taken while the argument is evaluated, before
                    // push_back stores it, so a sample holds the call and the clock's own cost but
                    // not the storing.
                    samples[t].push_back(std::chrono::duration<float, std::micro>(Clock::now() - a).count());
                }
            });
    for (auto& w : workers)
        w.join();
    std::vector<float> all;
    for (auto& s : samples)
        all.insert(all.end(), s.begin(), s.end());
    // The index is always below the size for a non-empty set; there must be at least one sample.
    // With 4 threads, 800000 samples give index 799920, leaving 79 samples after it; one thread
    // gives 199980.
    auto const at = all.begin() + static_cast<std::ptrdiff_t>(all.size() * 9999 / 10000);
    // Only the element at that position has to be in its sorted place, so a partial selection
    // replaces a full sort. It reorders the samples.
    std::nth_element(all.begin(), at, all.end());
    return *at;
}

// Runs both bodies under the same thread count, one after the other and never at once. Each pass
// overwrites the times, so the counters show the last iteration, not an average.
template <class Ours, class Reference>
void Compare(benchmark::State& state, Ours ours, Reference reference)
{
    int const threads = static_cast<int>(state.range(0));
    double oursNs = 0, referenceNs = 0;
    for (auto _ : state)
    {
        referenceNs = NanosecondsPerOperation(threads, Operations, reference);
        oursNs = NanosecondsPerOperation(threads, Operations, ours);
    }
    state.counters["ours_ns"] = oursNs;
    state.counters["reference_ns"] = referenceNs;
    state.counters["ratio"] = oursNs / referenceNs;
}

void TempAgainstMalloc(benchmark::State& state)
{
    {
        // One MTemp is made and destroyed before the first timed pass, so that one-time setup
        // shared by the process is not charged to it.
        MTemp warm(1024);
    }
    Compare(
        state,
        [](int n)
        {
            for (int i = 0; i < n; ++i)
            {
                MTemp t(1024);
                benchmark::DoNotOptimize(t.Take(1024));
            }
        },
        [](int n)
        {
            for (int i = 0; i < n; ++i)
            {
                void* p = std::malloc(1024);
                // The compiler may drop a malloc and free pair whose pointer is never used;
                // letting the pointer escape keeps both calls.
                benchmark::DoNotOptimize(p);
                std::free(p);
            }
        });
    state.counters["p9999_us"] = Percentile9999(static_cast<int>(state.range(0)), Operations,
                                                []
                                                {
                                                    MTemp t(1024);
                                                    benchmark::DoNotOptimize(t.Take(1024));
                                                });
    state.counters["reference_p9999_us"] = Percentile9999(static_cast<int>(state.range(0)), Operations,
                                                          []
                                                          {
                                                              void* p = std::malloc(1024);
                                                              benchmark::DoNotOptimize(p);
                                                              std::free(p);
                                                          });
}
BENCHMARK(TempAgainstMalloc)->Arg(1)->Arg(4)->Iterations(3)->UseRealTime()->Unit(benchmark::kMillisecond);

// A plain array without initialisers, so new Item runs no constructor work and compares fairly
// with the pool's raw blocks.
struct Item
{
    char bytes[96];
};
using ItemPool = MMemoryPoolT<Item, 1, 1048576>;
ItemPool& Pool()
{
    // Built on the first call, which the language makes safe between threads, and kept until the
    // process ends, so later runs reuse the pool as earlier ones left it. Our side's times include
    // the check for whether it is built.
    static ItemPool pool;
    return pool;
}

void PoolAgainstNew(benchmark::State& state)
{
    // Blocks are taken 16 at a time before any is returned, so more than one is live per thread.
    // The count should divide Operations, as the loops round up to whole batches: 200000 / 16 is
    // exactly 12500.
    constexpr int Held = 16;
    Compare(
        state,
        [](int n)
        {
            // The array is local to the body, so each thread returns only blocks it took itself.
            void* held[Held];
            for (int i = 0; i < n; i += Held)
            {
                for (void*& h : held)
                    h = Pool().New(sizeof(Item));
                for (void* h : held)
                    Pool().Delete(h, sizeof(Item));
            }
        },
        [](int n)
        {
            Item* held[Held];
            for (int i = 0; i < n; i += Held)
            {
                for (Item*& h : held)
                    h = new Item;
                for (Item* h : held)
                    delete h;
                benchmark::ClobberMemory();
            }
        });
    // Unlike the batches above, one sample here is a single New and Delete pair with nothing else
    // held by the thread.
    state.counters["p9999_us"] = Percentile9999(static_cast<int>(state.range(0)), Operations,
                                                []
                                                {
                                                    void* p = Pool().New(sizeof(Item));
                                                    benchmark::DoNotOptimize(p);
                                                    Pool().Delete(p, sizeof(Item));
                                                });
    state.counters["reference_p9999_us"] = Percentile9999(static_cast<int>(state.range(0)), Operations,
                                                          []
                                                          {
                                                              Item* p = new Item;
                                                              benchmark::DoNotOptimize(p);
                                                              delete p;
                                                          });
}
BENCHMARK(PoolAgainstNew)->Arg(1)->Arg(4)->Iterations(3)->UseRealTime()->Unit(benchmark::kMillisecond);

void LockAgainstRecursiveMutex(benchmark::State& state)
{
    static MLock lock;
    static std::recursive_mutex mutex;
    // A plain integer, guarded by whichever lock is being measured. This holds because Compare
    // joins all threads of one side before starting the other, so the two locks never guard it at
    // the same time.
    static long long counter = 0;
    Compare(
        state,
        [](int n)
        {
            for (int i = 0; i < n; ++i)
            {
                MLockerT<1> locker(lock);
                benchmark::DoNotOptimize(++counter);
            }
        },
        [](int n)
        {
            for (int i = 0; i < n; ++i)
            {
                std::lock_guard<std::recursive_mutex> guard(mutex);
                benchmark::DoNotOptimize(++counter);
            }
        });
}
BENCHMARK(LockAgainstRecursiveMutex)->Arg(1)->Arg(4)->Iterations(3)->UseRealTime()->Unit(benchmark::kMillisecond);

void RWLockReadersAgainstOne(benchmark::State& state)
{
    static MRWLock lock;
    auto read = [](int n)
    {
        for (int i = 0; i < n; ++i)
        {
            MLockerT<0> locker(lock, true, 0);
            // A barrier for the compiler only, with no processor fence, so the loop's time is
            // almost entirely that of the locker.
            benchmark::ClobberMemory();
        }
    };
    int const readers = static_cast<int>(state.range(0));
    double one = 0, many = 0;
    for (auto _ : state)
    {
        // The baseline is measured again in every pass with the same body, just before the many
        // readers. If one reader takes 20 ns and four take 60 ns each, the ratio is 3; readers
        // that do not slow each other stay near 1.
        one = NanosecondsPerOperation(1, Operations, read);
        many = NanosecondsPerOperation(readers, Operations, read);
    }
    state.counters["one_reader_ns"] = one;
    state.counters["readers_ns"] = many;
    state.counters["ratio"] = many / one;
}
BENCHMARK(RWLockReadersAgainstOne)->Arg(4)->Iterations(3)->UseRealTime()->Unit(benchmark::kMillisecond);
} // namespace
