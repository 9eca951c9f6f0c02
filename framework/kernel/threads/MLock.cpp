#include "threads/MLock.h"

#include <sched.h>
#include <sys/syscall.h>
#include <unistd.h>

#include "runtime/MException.h"

std::uint32_t MThreadCounter::QueryCurrentThreadID() noexcept
{
    return static_cast<std::uint32_t>(::syscall(SYS_gettid));
}

namespace MPrivate
{
void MYieldProcessor() noexcept
{
    ::sched_yield();
}

void MSpinLock::LockSlow() noexcept
{
    // Spin with pauses for a short while: most sections are a few
    // instructions long.
    for (int tries = 0; tries < 100; ++tries)
    {
        MPause();
        if (TryLock())
            return;
    }
    // Then sleep on the word, marked as having sleepers, until it is
    // taken from free.
    std::uint32_t seen = fWord.exchange(2, std::memory_order_acquire);
    while (seen != 0)
    {
        fWord.wait(2, std::memory_order_relaxed);
        seen = fWord.exchange(2, std::memory_order_acquire);
    }
}

void MSpinLock::WakeOne() noexcept
{
    fWord.notify_one();
}
} // namespace MPrivate

void MThrowCouldNotAcquireLock()
{
    throw MException(MStringT<60>("Could not acquire lock."));
}

namespace
{
// The back-off between two attempts of a waiting MRWLock: quick checks
// first, then checks spaced by more and more pauses, and finally one
// yield (or, spinning only, a last round of long pauses). Returns as
// soon as a check succeeds.
template <class Check>
void BackOff(bool spinOnly, Check&& check)
{
    auto pauses = [](int n)
    {
        for (int i = 0; i < n; ++i)
            MPrivate::MPause();
    };
    for (int i = 0; i < 64; ++i)
        if (check())
            return;
    for (int i = 0; i < 256; ++i)
    {
        pauses(1);
        if (check())
            return;
    }
    for (int i = 0; i < 256; ++i)
    {
        pauses(4);
        if (check())
            return;
    }
    if (spinOnly)
    {
        for (int i = 0; i < 256; ++i)
        {
            pauses(16);
            if (check())
                return;
        }
    }
    else
        MPrivate::MYieldProcessor();
}

struct GuardScope
{
    MPrivate::MSpinLock& Guard;
    explicit GuardScope(MPrivate::MSpinLock& guard) noexcept : Guard(guard) { Guard.Lock(); }
    ~GuardScope() { Guard.Unlock(); }
};
} // namespace

int MRWLock::FindReader(std::uint32_t me) const noexcept
{
    for (int i = 0; i < fReaders.GetCount(); ++i)
        if (fReaders[i].Thread == me)
            return i;
    return -1;
}

void MRWLock::AddReader(std::uint32_t me)
{
    const int index = FindReader(me);
    if (index >= 0)
        ++fReaders[index].Count;
    else
        fReaders.Add(MThreadCounter::MThreadListItem{me, 1});
}

// Guard held.
bool MRWLock::CanWrite(std::uint32_t me) const noexcept
{
    if (fWriter.load(std::memory_order_relaxed) != 0)
        return false;
    const int n = fReaders.GetCount();
    return n == 0 || (n == 1 && fReaders[0].Thread == me);
}

// Guard held.
bool MRWLock::CanRead(std::uint32_t me, unsigned attempt) const noexcept
{
    if (fWriter.load(std::memory_order_relaxed) != 0)
        return false;
    if (fReadersFirst != 0 || fWaitingWriters.load(std::memory_order_relaxed) <= 0 || attempt % 16 >= 8)
        return true;
    const int index = FindReader(me);
    return index >= 0 && fReaders[index].Count > 0;
}

bool MRWLock::Enter(bool wait, int mode, bool spinOnly)
{
    const std::uint32_t me = MThreadCounter::GetCurrentThreadID();

    if (mode != 0)
    {
        if (fWriter.load(std::memory_order_relaxed) == me)
        {
            fWriterDepth.fetch_add(1, std::memory_order_relaxed);
            return true;
        }
        fWaitingWriters.fetch_add(1, std::memory_order_relaxed);
        for (;;)
        {
            {
                GuardScope scope(fGuard);
                if (CanWrite(me))
                {
                    fWaitingWriters.fetch_sub(1, std::memory_order_relaxed);
                    fWriterDepth.store(1, std::memory_order_relaxed);
                    fWriter.store(me, std::memory_order_relaxed);
                    return true;
                }
            }
            if (!wait)
            {
                fWaitingWriters.fetch_sub(1, std::memory_order_relaxed);
                return false;
            }
            BackOff(spinOnly,
                    [&]
                    {
                        if (fWriter.load(std::memory_order_relaxed) != 0)
                            return false;
                        GuardScope scope(fGuard);
                        return CanWrite(me);
                    });
        }
    }

    if (fWriter.load(std::memory_order_relaxed) == me)
    {
        GuardScope scope(fGuard);
        AddReader(me);
        return true;
    }
    unsigned attempt = 0;
    for (;;)
    {
        {
            GuardScope scope(fGuard);
            if (CanRead(me, attempt))
            {
                AddReader(me);
                return true;
            }
        }
        if (!wait)
            return false;
        BackOff(spinOnly,
                [&]
                {
                    ++attempt;
                    if (fWriter.load(std::memory_order_relaxed) != 0)
                        return false;
                    GuardScope scope(fGuard);
                    return CanRead(me, attempt);
                });
    }
}

void MRWLock::Exit(int mode)
{
    const std::uint32_t me = MThreadCounter::GetCurrentThreadID();
    GuardScope scope(fGuard);
    if (mode != 0)
    {
        if (fWriterDepth.fetch_sub(1, std::memory_order_relaxed) - 1 <= 0)
            fWriter.store(0, std::memory_order_relaxed);
        return;
    }
    const int index = FindReader(me);
    if (index >= 0 && --fReaders[index].Count <= 0)
        fReaders.Delete(index);
}
