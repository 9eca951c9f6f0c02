/*
 * Puts wrappers in front of the C library's locking, waiting, sleeping and file calls, counts on
 * the calling thread the ones that matter, and forwards each to the system's own function found
 * through dlsym. A call counts only while that thread has at least one MWaitProbe open and no
 * Hold. The counters are per thread and only grow; a probe copies them when it opens and reports
 * differences, so scopes can nest. One observer, shared by all threads, hears of each counted call
 * while counting is held. In sanitized builds the wrappers are left out and the counters stay at
 * zero.
 */
#include "support/realtime/MWaitProbe.h"
#include "support/SanitizedBuild.h"

#include <atomic>
#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <typeinfo>

#include <dlfcn.h>
#include <fcntl.h>
#include <linux/futex.h>
#include <pthread.h>
#include <sched.h>
#include <semaphore.h>
#include <sys/syscall.h>
#include <time.h>
#include <unistd.h>

// Used both in an #if and as a plain expression in Available(), so it has to stay valid in both
// places.
#define DRIFT_WAIT_PROBE (!DRIFT_SANITIZED_BUILD)

namespace
{
// Number of probes open on this thread, a depth and not a flag: closing an inner probe leaves the
// outer one counting.
thread_local int armed = 0;
// Depth of holds, raised by Hold and by Count() around the observer. Any value above 0 outweighs
// every open probe.
thread_local int held = 0;
// Running totals, not reset when a probe opens, since an outer probe may still be measuring from
// an earlier value.
thread_local long counted[MWaitProbe::KindCount] = {};
// Shared by all threads, unlike the counters above, and therefore atomic.
std::atomic<MWaitProbe::Observer> observer{nullptr};

// Indexed by Kind, so the order must follow the enum. A kind added there without a name here would
// leave a null entry.
char const* const KindNames[MWaitProbe::KindCount] = {"mutex wait",     "rwlock wait", "condition wait",
                                                      "semaphore wait", "futex wait",  "sleep",
                                                      "yield",          "file I/O",    "exception thrown"};

// Whether calls on this thread count now.
inline bool Counting() noexcept
{
    return armed > 0 && held == 0;
}

// Adds one to the kind and tells the observer. It checks Counting() itself, so wrappers may call
// it unconditionally.
void Count(MWaitProbe::Kind kind) noexcept
{
    if (!Counting())
        return;
    ++counted[kind];
    // Loaded once into a local, so that clearing the observer on another thread cannot make it
    // null between the test and the call.
    if (MWaitProbe::Observer const o = observer.load(std::memory_order_acquire))
    {
        // An observer that locks or writes comes back through these wrappers; without the hold it
        // would call itself again and again.
        ++held;
        o(KindNames[kind]);
        --held;
    }
}
} // namespace

MWaitProbe::MWaitProbe() noexcept
{
    // With the counter at 5 when an outer probe opens and at 8 when an inner one does, a counter
    // of 10 reads as 5 for the outer and 2 for the inner.
    for (int k = 0; k < KindCount; ++k)
        start[k] = counted[k];
    ++armed;
}

MWaitProbe::~MWaitProbe()
{
    // Lowers the depth of the thread that runs it, so a probe has to end on the thread that opened
    // it.
    --armed;
}

// Reads the calling thread's counter, which matches start only on the thread that opened the
// probe. The kind must be below KindCount; it is not checked here.
long MWaitProbe::GetCount(Kind kind) const noexcept
{
    return counted[kind] - start[kind];
}

long MWaitProbe::GetTotal() const noexcept
{
    long total = 0;
    for (int k = 0; k < KindCount; ++k)
        total += GetCount(static_cast<Kind>(k));
    return total;
}

// KindCount and values outside the enum give an empty string, not null.
char const* MWaitProbe::GetKindName(Kind kind) noexcept
{
    return kind >= 0 && kind < KindCount ? KindNames[kind] : "";
}

// Where this is false every count is 0 whatever the code did, so a test has to ask here before it
// takes a zero as a result.
bool MWaitProbe::Available() noexcept
{
    return DRIFT_WAIT_PROBE != 0;
}

// Null turns notification off. A thread that loaded the previous observer just before may still
// call it after this returns, so that function has to stay callable.
void MWaitProbe::SetObserver(Observer theObserver) noexcept
{
    // Pairs with the acquire in Count(): whatever was set up before this store is visible to the
    // observer when it runs.
    observer.store(theObserver, std::memory_order_release);
}

// Affects the constructing thread only and may be nested; open probes keep their starting values
// and go on counting once the last hold ends.
MWaitProbe::Hold::Hold() noexcept
{
    ++held;
}

MWaitProbe::Hold::~Hold()
{
    --held;
}

#if DRIFT_WAIT_PROBE
namespace
{
// The system's own entry behind each replaced one, looked up once. Plain
// atomics, not function statics: a static's guard could itself wait on a
// futex and come back here.
template <class F>
F Next(std::atomic<void*>& slot, char const* name, char const* version = nullptr) noexcept
{
    // Two threads may both find the slot empty and look the name up; they store the same address,
    // so no lock is needed.
    void* p = slot.load(std::memory_order_acquire);
    if (p == nullptr)
    {
        // RTLD_NEXT searches the objects after this one, which skips the wrapper itself; a default
        // search could find the wrapper and recurse. A version that is not found falls back to the
        // plain name.
        p = version != nullptr ? ::dlvsym(RTLD_NEXT, name, version) : nullptr;
        if (p == nullptr)
            p = ::dlsym(RTLD_NEXT, name);
        slot.store(p, std::memory_order_release);
    }
    return reinterpret_cast<F>(p);
}

// Each use is its own lambda and so has its own slot. The slot is constant-initialized, which
// needs no guard, and decltype gives the looked-up pointer the signature of the declared function.
#define DRIFT_NEXT(name, ...)                                                                                          \
    (                                                                                                                  \
        []() noexcept                                                                                                  \
        {                                                                                                              \
            static std::atomic<void*> slot{nullptr};                                                                   \
            return Next<decltype(&::name)>(slot, #name __VA_OPT__(, ) __VA_ARGS__);                                    \
        }())

// A lock call that is tried first: only a failed try counts, then the
// waiting call runs.
template <class Try, class Wait>
int TryThenWait(MWaitProbe::Kind kind, Try&& attempt, Wait&& wait) noexcept
{
    // Off the probe the waiting call runs directly, so threads that are not measured make no extra
    // try.
    if (!Counting())
        return wait();
    int const tried = attempt();
    // Only EBUSY means the lock was taken. 0 means it is now ours, and so does EOWNERDEAD of a
    // robust mutex, so going on to the waiting call would lock it twice. Other errors go to the
    // caller as they are.
    if (tried != EBUSY)
        return tried;
    // Counted before blocking, so the observer runs while the lock is still to be obtained.
    Count(kind);
    return wait();
}
} // namespace

// C linkage gives these functions the plain symbol names that the dynamic linker matches against
// callers.
extern "C"
{
    // ---- mutexes ------------------------------------------------------------------
    int pthread_mutex_lock(pthread_mutex_t* m)
    {
        return TryThenWait(
            MWaitProbe::MutexWait, [&] { return DRIFT_NEXT(pthread_mutex_trylock)(m); },
            [&] { return DRIFT_NEXT(pthread_mutex_lock)(m); });
    }

    int pthread_mutex_timedlock(pthread_mutex_t* m, timespec const* at)
    {
        // A free mutex is taken by the try without looking at the deadline, so even a time already
        // past succeeds then and counts nothing.
        return TryThenWait(
            MWaitProbe::MutexWait, [&] { return DRIFT_NEXT(pthread_mutex_trylock)(m); },
            [&] { return DRIFT_NEXT(pthread_mutex_timedlock)(m, at); });
    }

    int pthread_mutex_clocklock(pthread_mutex_t* m, clockid_t clock, timespec const* at)
    {
        return TryThenWait(
            MWaitProbe::MutexWait, [&] { return DRIFT_NEXT(pthread_mutex_trylock)(m); },
            [&] { return DRIFT_NEXT(pthread_mutex_clocklock)(m, clock, at); });
    }

    // ---- reader/writer locks --------------------------------------------------------
    int pthread_rwlock_rdlock(pthread_rwlock_t* l)
    {
        // Sharing with other readers normally lets the try succeed and counts nothing; a writer
        // holding the lock makes it EBUSY.
        return TryThenWait(
            MWaitProbe::RWLockWait, [&] { return DRIFT_NEXT(pthread_rwlock_tryrdlock)(l); },
            [&] { return DRIFT_NEXT(pthread_rwlock_rdlock)(l); });
    }

    int pthread_rwlock_wrlock(pthread_rwlock_t* l)
    {
        return TryThenWait(
            MWaitProbe::RWLockWait, [&] { return DRIFT_NEXT(pthread_rwlock_trywrlock)(l); },
            [&] { return DRIFT_NEXT(pthread_rwlock_wrlock)(l); });
    }

    int pthread_rwlock_timedrdlock(pthread_rwlock_t* l, timespec const* at)
    {
        return TryThenWait(
            MWaitProbe::RWLockWait, [&] { return DRIFT_NEXT(pthread_rwlock_tryrdlock)(l); },
            [&] { return DRIFT_NEXT(pthread_rwlock_timedrdlock)(l, at); });
    }

    int pthread_rwlock_timedwrlock(pthread_rwlock_t* l, timespec const* at)
    {
        return TryThenWait(
            MWaitProbe::RWLockWait, [&] { return DRIFT_NEXT(pthread_rwlock_trywrlock)(l); },
            [&] { return DRIFT_NEXT(pthread_rwlock_timedwrlock)(l, at); });
    }

    int pthread_rwlock_clockrdlock(pthread_rwlock_t* l, clockid_t clock, timespec const* at)
    {
        return TryThenWait(
            MWaitProbe::RWLockWait, [&] { return DRIFT_NEXT(pthread_rwlock_tryrdlock)(l); },
            [&] { return DRIFT_NEXT(pthread_rwlock_clockrdlock)(l, clock, at); });
    }

    int pthread_rwlock_clockwrlock(pthread_rwlock_t* l, clockid_t clock, timespec const* at)
    {
        return TryThenWait(
            MWaitProbe::RWLockWait, [&] { return DRIFT_NEXT(pthread_rwlock_trywrlock)(l); },
            [&] { return DRIFT_NEXT(pthread_rwlock_clockwrlock)(l, clock, at); });
    }

    // ---- condition variables (every wait counts) ---------------------------------------
    // The unversioned name would find the old ABI's entries.
    int pthread_cond_wait(pthread_cond_t* c, pthread_mutex_t* m)
    {
        Count(MWaitProbe::ConditionWait);
        return DRIFT_NEXT(pthread_cond_wait, "GLIBC_2.3.2")(c, m);
    }

    int pthread_cond_timedwait(pthread_cond_t* c, pthread_mutex_t* m, timespec const* at)
    {
        // Counts even if the deadline has already passed, since there is no try that could tell
        // beforehand.
        Count(MWaitProbe::ConditionWait);
        return DRIFT_NEXT(pthread_cond_timedwait, "GLIBC_2.3.2")(c, m, at);
    }

    int pthread_cond_clockwait(pthread_cond_t* c, pthread_mutex_t* m, clockid_t clock, timespec const* at)
    {
        // glibc has a single version of this entry, so the plain lookup finds the right one.
        Count(MWaitProbe::ConditionWait);
        return DRIFT_NEXT(pthread_cond_clockwait)(c, m, clock, at);
    }

    // ---- semaphores ----------------------------------------------------------------------
    int sem_wait(sem_t* s)
    {
        // A successful try has already taken a unit, so it must return here; waiting as well would
        // take two. With a value of 1 the try leaves 0 and nothing counts; with 0 it fails, counts
        // and waits.
        if (Counting() && DRIFT_NEXT(sem_trywait)(s) == 0)
            return 0;
        Count(MWaitProbe::SemaphoreWait);
        return DRIFT_NEXT(sem_wait)(s);
    }

    int sem_timedwait(sem_t* s, timespec const* at)
    {
        if (Counting() && DRIFT_NEXT(sem_trywait)(s) == 0)
            return 0;
        Count(MWaitProbe::SemaphoreWait);
        return DRIFT_NEXT(sem_timedwait)(s, at);
    }

    int sem_clockwait(sem_t* s, clockid_t clock, timespec const* at)
    {
        if (Counting() && DRIFT_NEXT(sem_trywait)(s) == 0)
            return 0;
        Count(MWaitProbe::SemaphoreWait);
        return DRIFT_NEXT(sem_clockwait)(s, clock, at);
    }

    // ---- futexes through the system-call entry ----------------------------------------------
    long syscall(long number, ...)
    {
        // The number of arguments depends on the call, so six are always fetched, the most a Linux
        // system call takes, and passed on.
        va_list arguments;
        va_start(arguments, number);
        long a[6];
        for (long& x : a)
            x = va_arg(arguments, long);
        va_end(arguments);
        // Runs before the counting, unlike in the other wrappers, because only the result tells
        // whether a futex call slept.
        long const result = DRIFT_NEXT(syscall)(number, a[0], a[1], a[2], a[3], a[4], a[5]);
        if (Counting() && number == SYS_futex)
        {
            // Removes flag bits such as FUTEX_PRIVATE_FLAG: a private wait, 0 | 128, becomes 0
            // again and compares equal to FUTEX_WAIT.
            int const op = static_cast<int>(a[1]) & FUTEX_CMD_MASK;
            bool const waits =
                op == FUTEX_WAIT || op == FUTEX_WAIT_BITSET || op == FUTEX_LOCK_PI || op == FUTEX_WAIT_REQUEUE_PI;
            // A value that had changed already (EAGAIN) means no sleep.
            if (waits && (result == 0 || errno == ETIMEDOUT || errno == EINTR))
            {
                // The caller tells a timeout from an interruption by errno, which the observer run
                // by Count() may overwrite.
                int const saved = errno;
                Count(MWaitProbe::FutexWait);
                errno = saved;
            }
        }
        return result;
    }

    // ---- sleeps and yields ------------------------------------------------------------------
    int nanosleep(timespec const* duration, timespec* left)
    {
        // Counts the request and not the time slept, so a zero duration counts too.
        Count(MWaitProbe::Sleep);
        return DRIFT_NEXT(nanosleep)(duration, left);
    }

    int clock_nanosleep(clockid_t clock, int flags, timespec const* duration, timespec* left)
    {
        Count(MWaitProbe::Sleep);
        return DRIFT_NEXT(clock_nanosleep)(clock, flags, duration, left);
    }

    int usleep(useconds_t microseconds)
    {
        Count(MWaitProbe::Sleep);
        return DRIFT_NEXT(usleep)(microseconds);
    }

    unsigned int sleep(unsigned int seconds)
    {
        Count(MWaitProbe::Sleep);
        return DRIFT_NEXT(sleep)(seconds);
    }

    int sched_yield()
    {
        // In libstdc++ std::this_thread::yield ends up here, so yielding spin loops show as one
        // count per round.
        Count(MWaitProbe::Yield);
        return DRIFT_NEXT(sched_yield)();
    }

    // ---- files ---------------------------------------------------------------------------------
    int open(char const* path, int flags, ...)
    {
        // Stays 0 when the flags ask for no new file; the system ignores the mode then.
        mode_t mode = 0;
        if ((flags & (O_CREAT | O_TMPFILE)) != 0)
        {
            va_list arguments;
            va_start(arguments, flags);
            mode = static_cast<mode_t>(va_arg(arguments, unsigned));
            va_end(arguments);
        }
        // Counted before the attempt, so an open that fails counts as well.
        Count(MWaitProbe::FileIO);
        return DRIFT_NEXT(open)(path, flags, mode);
    }

    // Code built for 64-bit file offsets calls the names ending in 64, which are separate symbols
    // and need wrappers of their own.
    int open64(char const* path, int flags, ...)
    {
        mode_t mode = 0;
        if ((flags & (O_CREAT | O_TMPFILE)) != 0)
        {
            va_list arguments;
            va_start(arguments, flags);
            mode = static_cast<mode_t>(va_arg(arguments, unsigned));
            va_end(arguments);
        }
        Count(MWaitProbe::FileIO);
        return DRIFT_NEXT(open64)(path, flags, mode);
    }

    int openat(int directory, char const* path, int flags, ...)
    {
        mode_t mode = 0;
        if ((flags & (O_CREAT | O_TMPFILE)) != 0)
        {
            va_list arguments;
            va_start(arguments, flags);
            mode = static_cast<mode_t>(va_arg(arguments, unsigned));
            va_end(arguments);
        }
        Count(MWaitProbe::FileIO);
        return DRIFT_NEXT(openat)(directory, path, flags, mode);
    }

    FILE* fopen(char const* path, char const* mode)
    {
        Count(MWaitProbe::FileIO);
        return DRIFT_NEXT(fopen)(path, mode);
    }

    FILE* fopen64(char const* path, char const* mode)
    {
        Count(MWaitProbe::FileIO);
        return DRIFT_NEXT(fopen64)(path, mode);
    }

    ssize_t read(int fd, void* buffer, size_t bytes)
    {
        // The descriptor is not examined: reading a pipe or a socket counts as file I/O too.
        Count(MWaitProbe::FileIO);
        return DRIFT_NEXT(read)(fd, buffer, bytes);
    }

    ssize_t write(int fd, void const* buffer, size_t bytes)
    {
        Count(MWaitProbe::FileIO);
        return DRIFT_NEXT(write)(fd, buffer, bytes);
    }

    ssize_t pread(int fd, void* buffer, size_t bytes, off_t at)
    {
        Count(MWaitProbe::FileIO);
        return DRIFT_NEXT(pread)(fd, buffer, bytes, at);
    }

    ssize_t pwrite(int fd, void const* buffer, size_t bytes, off_t at)
    {
        Count(MWaitProbe::FileIO);
        return DRIFT_NEXT(pwrite)(fd, buffer, bytes, at);
    }

    ssize_t pread64(int fd, void* buffer, size_t bytes, off64_t at)
    {
        Count(MWaitProbe::FileIO);
        return DRIFT_NEXT(pread64)(fd, buffer, bytes, at);
    }

    ssize_t pwrite64(int fd, void const* buffer, size_t bytes, off64_t at)
    {
        Count(MWaitProbe::FileIO);
        return DRIFT_NEXT(pwrite64)(fd, buffer, bytes, at);
    }

    size_t fread(void* buffer, size_t size, size_t count, FILE* file)
    {
        // Counts each call, even one served from the stream's buffer without reaching the system.
        Count(MWaitProbe::FileIO);
        return DRIFT_NEXT(fread)(buffer, size, count, file);
    }

    size_t fwrite(void const* buffer, size_t size, size_t count, FILE* file)
    {
        Count(MWaitProbe::FileIO);
        return DRIFT_NEXT(fwrite)(buffer, size, count, file);
    }

    int fsync(int fd)
    {
        Count(MWaitProbe::FileIO);
        return DRIFT_NEXT(fsync)(fd);
    }

    // ---- exceptions --------------------------------------------------------------------------------
    [[noreturn]] void __cxa_throw(void* object, std::type_info* type, void (*destroy)(void*))
    {
        // Must come first, as the call below does not return. A rethrow by a plain throw; goes
        // through __cxa_rethrow and is not counted here.
        Count(MWaitProbe::Throw);
        using Throw = void (*)(void*, std::type_info*, void (*)(void*));
        static std::atomic<void*> slot{nullptr};
        Next<Throw>(slot, "__cxa_throw")(object, type, destroy);
        // The system's function unwinds or terminates, which keeps the [[noreturn]] promise.
        __builtin_unreachable();
    }
}
#endif
