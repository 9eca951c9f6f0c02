#pragma once

#include <atomic>
#include <cstdint>

#include "containers/MList.h"
#include "threads/MLock.h"
#include "threads/MSpinLock.h"
#include "threads/MSynchronizer.h"

// The reader/writer lock. Any number of threads may hold shared access
// (mode 0) together; exclusive access excludes everybody else. Both are
// recursive, a writer may take shared access on top, and a thread that is
// the only reader may take exclusive access on top. Waiting writers are
// preferred: new readers give way to them, except on 8 of every 16 checks,
// so readers are not locked out either. Any thread.
//
// Readers do not meet: each thread reads through a slot of its own (two
// cache lines each), claimed with one locked instruction and given up with
// a plain store, so readers on several processors do not pass one cache
// line between them (2 KiB per lock). A writer announces itself and then
// looks at every slot; a reader that finds a writer announced gives its
// slot up again. Threads whose slot another thread holds, and a writer's
// reads on top, are counted in a list under a short guard.
class MRWLock : public MSynchronizer
{
public:
    // readersFirst: new readers never give way to waiting writers.
    explicit MRWLock(bool theReadersFirst = false) noexcept : readersFirst(theReadersFirst ? 1 : 0) {}
    MRWLock(const MRWLock&) = delete;
    MRWLock& operator=(const MRWLock&) = delete;
    ~MRWLock() = default;

    bool Enter(bool wait = true, int mode = 1, bool spinOnly = false) final;
    void Exit(int mode = 1) final;

private:
    // One thread's shared access: its id while it reads (0: free) and how
    // often it holds the lock (the owner's alone), padded to two cache
    // lines (processors fetch lines in pairs).
    struct ReaderSlot
    {
        std::atomic<std::uint32_t> thread{0};
        std::atomic<std::int32_t> count{0};
        char padding[120];
    };
    static constexpr int SlotCount = 16;

    // The calling thread's slot: threads are numbered in the order they
    // first read any MRWLock, so that up to SlotCount threads that read at
    // once have slots of their own.
    ReaderSlot& OwnSlot() noexcept;
    bool TryRead(std::uint32_t me, unsigned attempt);
    bool TryWrite(std::uint32_t me) noexcept;
    bool MayWrite(std::uint32_t me) const noexcept;
    int FindReader(std::uint32_t me) const noexcept;
    void AddReader(std::uint32_t me);

    ReaderSlot slots[SlotCount];
    MPrivate::MSpinLock guard;
    MListT<MThreadCounter::MThreadListItem, MItemType::Value, 1, 32> readers;
    std::atomic<std::int32_t> writerDepth{0};
    std::atomic<std::int32_t> waitingWriters{0};
    std::int32_t readersFirst;
    std::atomic<std::uint32_t> writer{0};
};
