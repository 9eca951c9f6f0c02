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
    bool CanWrite(std::uint32_t me) const noexcept;
    bool CanRead(std::uint32_t me, unsigned attempt) const noexcept;
    int FindReader(std::uint32_t me) const noexcept;
    void AddReader(std::uint32_t me);

    MPrivate::MSpinLock guard;
    MListT<MThreadCounter::MThreadListItem, MItemType::Value, 1, 32> readers;
    std::atomic<std::int32_t> writerDepth{0};
    std::atomic<std::int32_t> waitingWriters{0};
    std::int32_t readersFirst;
    std::atomic<std::uint32_t> writer{0};
};
