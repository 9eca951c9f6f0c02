#include "threads/MRWLock.h"
#include "threads/MSpinLock.h"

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
    MPrivate::MSpinLock& guard;
    explicit GuardScope(MPrivate::MSpinLock& theGuard) noexcept : guard(theGuard) { guard.Lock(); }
    ~GuardScope() { guard.Unlock(); }
};
} // namespace

int MRWLock::FindReader(std::uint32_t me) const noexcept
{
    for (int i = 0; i < readers.GetCount(); ++i)
        if (readers[i].thread == me)
            return i;
    return -1;
}

void MRWLock::AddReader(std::uint32_t me)
{
    const int index = FindReader(me);
    if (index >= 0)
        ++readers[index].Count;
    else
        readers.Add(MThreadCounter::MThreadListItem{me, 1});
}

// Guard held.
bool MRWLock::CanWrite(std::uint32_t me) const noexcept
{
    if (writer.load(std::memory_order_relaxed) != 0)
        return false;
    const int n = readers.GetCount();
    return n == 0 || (n == 1 && readers[0].thread == me);
}

// Guard held.
bool MRWLock::CanRead(std::uint32_t me, unsigned attempt) const noexcept
{
    if (writer.load(std::memory_order_relaxed) != 0)
        return false;
    if (readersFirst != 0 || waitingWriters.load(std::memory_order_relaxed) <= 0 || attempt % 16 >= 8)
        return true;
    const int index = FindReader(me);
    return index >= 0 && readers[index].Count > 0;
}

bool MRWLock::Enter(bool wait, int mode, bool spinOnly)
{
    const std::uint32_t me = MThreadCounter::GetCurrentThreadID();

    if (mode != 0)
    {
        if (writer.load(std::memory_order_relaxed) == me)
        {
            writerDepth.fetch_add(1, std::memory_order_relaxed);
            return true;
        }
        waitingWriters.fetch_add(1, std::memory_order_relaxed);
        for (;;)
        {
            {
                GuardScope scope(guard);
                if (CanWrite(me))
                {
                    waitingWriters.fetch_sub(1, std::memory_order_relaxed);
                    writerDepth.store(1, std::memory_order_relaxed);
                    writer.store(me, std::memory_order_relaxed);
                    return true;
                }
            }
            if (!wait)
            {
                waitingWriters.fetch_sub(1, std::memory_order_relaxed);
                return false;
            }
            BackOff(spinOnly,
                    [&]
                    {
                        if (writer.load(std::memory_order_relaxed) != 0)
                            return false;
                        GuardScope scope(guard);
                        return CanWrite(me);
                    });
        }
    }

    if (writer.load(std::memory_order_relaxed) == me)
    {
        GuardScope scope(guard);
        AddReader(me);
        return true;
    }
    unsigned attempt = 0;
    for (;;)
    {
        {
            GuardScope scope(guard);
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
                    if (writer.load(std::memory_order_relaxed) != 0)
                        return false;
                    GuardScope scope(guard);
                    return CanRead(me, attempt);
                });
    }
}

void MRWLock::Exit(int mode)
{
    const std::uint32_t me = MThreadCounter::GetCurrentThreadID();
    GuardScope scope(guard);
    if (mode != 0)
    {
        if (writerDepth.fetch_sub(1, std::memory_order_relaxed) - 1 <= 0)
            writer.store(0, std::memory_order_relaxed);
        return;
    }
    const int index = FindReader(me);
    if (index >= 0 && --readers[index].Count <= 0)
        readers.Delete(index);
}
