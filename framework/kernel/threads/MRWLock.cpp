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

namespace
{
std::atomic<unsigned> gThreadsThatRead{0};
} // namespace

MRWLock::ReaderSlot& MRWLock::OwnSlot() noexcept
{
    thread_local const unsigned number = gThreadsThatRead.fetch_add(1, std::memory_order_relaxed);
    return slots[number % SlotCount];
}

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

// Guard held. Whether no thread but me reads: the slots and the list.
bool MRWLock::MayWrite(std::uint32_t me) const noexcept
{
    const int n = readers.GetCount();
    if (!(n == 0 || (n == 1 && readers[0].thread == me)))
        return false;
    for (const ReaderSlot& slot : slots)
    {
        const std::uint32_t thread = slot.thread.load(std::memory_order_seq_cst);
        if (thread != 0 && thread != me)
            return false;
    }
    return true;
}

// Guard held. The writer is announced before the slots are looked at, and a
// new reader claims its slot before it looks for a writer: one of the two
// always sees the other.
bool MRWLock::TryWrite(std::uint32_t me) noexcept
{
    if (writer.load(std::memory_order_relaxed) != 0)
        return false;
    writer.store(me, std::memory_order_seq_cst);
    if (MayWrite(me))
        return true;
    writer.store(0, std::memory_order_release);
    return false;
}

// A read that this thread does not yet hold in its slot.
bool MRWLock::TryRead(std::uint32_t me, unsigned attempt)
{
    const bool giveWay = readersFirst == 0 && waitingWriters.load(std::memory_order_relaxed) > 0 && attempt % 16 < 8;
    ReaderSlot& slot = OwnSlot();
    if (!giveWay && writer.load(std::memory_order_relaxed) == 0)
    {
        std::uint32_t expected = 0;
        if (slot.thread.load(std::memory_order_relaxed) == 0 &&
            slot.thread.compare_exchange_strong(expected, me, std::memory_order_seq_cst))
        {
            slot.count.store(1, std::memory_order_relaxed);
            if (writer.load(std::memory_order_seq_cst) == 0)
                return true;
            // A writer came in between, perhaps only trying (it announces
            // itself before it looks at the slots): the slot is given up
            // and the guard, inside which every try of a writer runs,
            // tells which.
            slot.count.store(0, std::memory_order_relaxed);
            slot.thread.store(0, std::memory_order_release);
        }
    }
    // The slot is another thread's, a writer is or was about, or writers
    // wait: the list decides, where a thread that reads already never gives
    // way (it would wait for itself).
    GuardScope scope(guard);
    if (writer.load(std::memory_order_relaxed) != 0)
        return false;
    const int index = FindReader(me);
    if (index >= 0)
    {
        ++readers[index].Count;
        return true;
    }
    if (giveWay)
        return false;
    readers.Add(MThreadCounter::MThreadListItem{me, 1});
    return true;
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
                if (TryWrite(me))
                {
                    waitingWriters.fetch_sub(1, std::memory_order_relaxed);
                    writerDepth.store(1, std::memory_order_relaxed);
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
                        return MayWrite(me);
                    });
        }
    }

    if (writer.load(std::memory_order_relaxed) == me)
    {
        GuardScope scope(guard);
        AddReader(me);
        return true;
    }
    // Held already in the slot: only its owner writes the count.
    ReaderSlot& slot = OwnSlot();
    if (slot.thread.load(std::memory_order_relaxed) == me)
    {
        slot.count.store(slot.count.load(std::memory_order_relaxed) + 1, std::memory_order_relaxed);
        return true;
    }
    unsigned attempt = 0;
    for (;;)
    {
        if (TryRead(me, attempt))
            return true;
        if (!wait)
            return false;
        BackOff(spinOnly,
                [&]
                {
                    ++attempt;
                    return writer.load(std::memory_order_relaxed) == 0;
                });
    }
}

void MRWLock::Exit(int mode)
{
    const std::uint32_t me = MThreadCounter::GetCurrentThreadID();
    if (mode != 0)
    {
        GuardScope scope(guard);
        if (writerDepth.fetch_sub(1, std::memory_order_relaxed) - 1 <= 0)
            writer.store(0, std::memory_order_release);
        return;
    }
    ReaderSlot& slot = OwnSlot();
    if (slot.thread.load(std::memory_order_relaxed) == me)
    {
        const std::int32_t left = slot.count.load(std::memory_order_relaxed) - 1;
        slot.count.store(left, std::memory_order_relaxed);
        if (left <= 0)
            slot.thread.store(0, std::memory_order_release);
        return;
    }
    GuardScope scope(guard);
    const int index = FindReader(me);
    if (index >= 0 && --readers[index].Count <= 0)
        readers.Delete(index);
}
