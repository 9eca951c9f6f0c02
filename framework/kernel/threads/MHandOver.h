#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <mutex>
#include <thread>

// The hand-over of a record prepared by a builder (a main thread, one at a
// time under the builders' lock) to its taker (the audio thread, at a block
// boundary), without a lock on the taker's side. The builder prepares the
// record and its values while none is in flight, publishes them with a
// count, and the taker that sees the count move takes both; the taker never
// waits and never allocates.
//
// A builder that finds a record still in flight cannot build another (the
// taker may be reading the values right now): it tries to take the record
// itself where no taker can run (a set-up, a state load, an offline block:
// the caller's takeHere() says whether it could), and otherwise leaves the
// build to the taker, which finds the rebuild wished for once it has taken
// the record (TakeRebuildWish) and asks for it again. The wish is made
// before the builder looks, so that a taker taking the record right then
// sees it.
//
// Values is a plain copyable record: the builder writes it only while none
// is in flight, and the taker reads it only after it saw the count move.
template <class Values>
class MHandOverT
{
public:
    // One builder at a time. Never on the taker's thread.
    std::mutex& BuildersLock() noexcept { return builders; }

    // The builder, holding the builders' lock, before it builds: whether it
    // may build now. With a record in flight, takeHere() takes it where no
    // taker runs and returns true, or returns false where a taker may run:
    // the build then waits for that taker, which asks for it again.
    template <class TakeHere>
    bool BeginBuild(TakeHere&& takeHere)
    {
        rebuildWanted.store(true, std::memory_order_seq_cst);
        if (InFlight() && !takeHere())
            return false;
        rebuildWanted.store(false, std::memory_order_seq_cst);
        return true;
    }

    // The builder, after it published the record itself: its values, and
    // the count that hands both over.
    void Publish(Values const& values)
    {
        slot = values;
        published.fetch_add(1, std::memory_order_seq_cst);
    }

    // Whether a published record has not been taken yet.
    bool InFlight() const noexcept
    {
        return published.load(std::memory_order_seq_cst) != taken.load(std::memory_order_seq_cst);
    }

    // The taker: the values of the record in flight handed to
    // take(Values const&), and the record marked taken after it; false when
    // none is in flight. Never allocates (take must not either).
    template <class Taker>
    bool Take(Taker&& take)
    {
        std::int32_t const count = published.load(std::memory_order_seq_cst);
        if (count == taken.load(std::memory_order_relaxed))
            return false;
        Values const values = slot;
        take(values);
        taken.store(count, std::memory_order_seq_cst);
        return true;
    }

    // After a take: whether a build waited for that record (and is to be
    // asked for again); the wish is cleared.
    bool TakeRebuildWish() noexcept { return rebuildWanted.exchange(false, std::memory_order_seq_cst); }

    // The record in flight dropped untaken (its taker was reset). The
    // builders' lock is held.
    void Drop() noexcept { taken.store(published.load(std::memory_order_seq_cst), std::memory_order_seq_cst); }

    // The builders' lock once no record is in flight: takeHere() takes the
    // record where no taker runs (true), or returns false while a taker
    // runs, which takes it at its next boundary; the lock is tried again
    // after a millisecond then. Never on the taker's thread.
    template <class TakeHere>
    std::unique_lock<std::mutex> LockWithoutRecordInFlight(TakeHere&& takeHere)
    {
        for (;;)
        {
            std::unique_lock<std::mutex> lock(builders);
            if (!InFlight() || takeHere())
                return lock;
            lock.unlock();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }

private:
    Values slot{};
    std::atomic<std::int32_t> published{0};
    std::atomic<std::int32_t> taken{0};
    std::atomic<bool> rebuildWanted{false};
    std::mutex builders;
};
