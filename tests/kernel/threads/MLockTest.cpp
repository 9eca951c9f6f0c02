#include "threads/MLock.h"
#include "threads/MSynchronizer.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <latch>
#include <string>
#include <thread>
#include <vector>

#include "runtime/MException.h"
#include "threads/MThreadTestSupport.h"

namespace
{
std::string MessageOf(const MException& e)
{
    std::string out;
    for (int i = 0; i < e.GetMessage().GetLength(); ++i)
        out += static_cast<char>(static_cast<char16_t>(e.GetMessage()[i]));
    return out;
}
} // namespace

TEST(Lock, OwnerReentersAndOtherThreadsGetInOnlyAfterTheLastExit)
{
    MLock lock;
    EXPECT_TRUE(lock.Enter(true));
    EXPECT_TRUE(lock.Enter(false)); // a try by the owner never fails
    EXPECT_TRUE(lock.Enter(true));
    EXPECT_EQ(lock.GetCount(), 3);
    auto otherTry = [&lock]
    {
        const bool got = lock.Enter(false);
        if (got)
            lock.Exit();
        return got;
    };
    EXPECT_FALSE(OnOtherThread(otherTry));
    lock.Exit();
    lock.Exit();
    EXPECT_FALSE(OnOtherThread(otherTry));
    lock.Exit();
    EXPECT_TRUE(OnOtherThread(otherTry));
    EXPECT_FALSE(lock.IsOwnedByCurrentThread());
}

TEST(Lock, ThreadsIncrementingUnderTheLockLoseNoUpdate)
{
    MLock lock;
    long long counter = 0;
    constexpr int threads = 4, rounds = 20000;
    std::latch start(threads);
    std::vector<std::thread> workers;
    for (int t = 0; t < threads; ++t)
        workers.emplace_back(
            [&]
            {
                start.arrive_and_wait();
                for (int i = 0; i < rounds; ++i)
                {
                    MLockerT<1> outer(lock);
                    MLockerT<1> inner(&lock); // recursion on the same thread
                    ++counter;
                }
            });
    for (auto& w : workers)
        w.join();
    EXPECT_EQ(counter, static_cast<long long>(threads) * rounds);
    EXPECT_EQ(lock.GetCount(), 0);
}

// A thread that takes the lock again right after each release (an audio
// thread trying it for every block, back to back) does not keep a thread
// that waits for it out: once the waiter has slept a while, a released
// lock goes to it. Were it not so, this test would not end.
TEST(Lock, ThreadTryingAgainAndAgainDoesNotKeepAWaiterOut)
{
    MLock lock;
    std::atomic<bool> stop{false};
    std::atomic<int> blocks{0};
    std::thread trier(
        [&]
        {
            while (!stop.load())
                if (lock.Enter(false))
                {
                    for (int i = 0; i < 2000; ++i)
                        MPrivate::MPause();
                    ++blocks;
                    lock.Exit();
                }
        });
    while (blocks.load() == 0)
        std::this_thread::yield();
    int entered = 0;
    for (int i = 0; i < 50; ++i)
    {
        lock.Enter();
        ++entered;
        lock.Exit();
    }
    // And the lock is not left reserved for sleepers that are gone: the
    // trier gets it again.
    const int before = blocks.load();
    EXPECT_TRUE(Eventually([&] { return blocks.load() > before; }));
    stop = true;
    trier.join();
    EXPECT_EQ(entered, 50);
}

TEST(Lock, CopyOfALockIsANewFreeLock)
{
    MLock lock;
    lock.Enter();
    MLock copy(lock);
    EXPECT_EQ(copy.GetCount(), 0);
    EXPECT_TRUE(OnOtherThread(
        [&copy]
        {
            const bool got = copy.Enter(false);
            if (got)
                copy.Exit();
            return got;
        }));
    lock.Exit();
}

TEST(Locker, FailedTryThrowsCouldNotAcquireLock)
{
    MLock lock;
    std::latch held(1), done(1);
    std::thread owner(
        [&]
        {
            lock.Enter();
            held.count_down();
            done.wait();
            lock.Exit();
        });
    held.wait();
    try
    {
        MLockerT<1> locker(lock, false, 1);
        ADD_FAILURE() << "the busy lock was taken";
    }
    catch (const MException& e)
    {
        EXPECT_EQ(MessageOf(e), "Could not acquire lock.");
        EXPECT_EQ(e.GetCode(), 0);
    }
    done.count_down();
    owner.join();
    MLockerT<1> locker(lock, false, 1); // free again
    EXPECT_TRUE(locker.IsHolding());
}

TEST(Locker, NullPointerHoldsNothingAndReleaseIsIdempotent)
{
    {
        MLockerT<1> nothing(static_cast<MSynchronizer*>(nullptr));
        EXPECT_FALSE(nothing.IsHolding());
    }
    MLock lock;
    {
        MLockerT<0> locker(lock, true, 0);
        EXPECT_EQ(lock.GetCount(), 1);
        locker.Release();
        EXPECT_EQ(lock.GetCount(), 0);
        locker.Release();
        EXPECT_EQ(lock.GetCount(), 0);
    }
    EXPECT_EQ(lock.GetCount(), 0);
}

// ---------------------------------------------------------------------------
// Event lock

TEST(EventSynchronizer, LocksNothingUntilTheGlobalsAttachTheEventLock)
{
    // Whatever lock the process had attached is put back at the end, so
    // later tests in this process still run their event code locked.
    MLock* const previous = MEventSynchronizer::GetEventLock();
    MLock eventLock;
    MEventSynchronizer::AttachEventLock(nullptr);
    auto otherTry = [&eventLock]
    {
        return OnOtherThread(
            [&eventLock]
            {
                const bool got = eventLock.Enter(false);
                if (got)
                    eventLock.Exit();
                return got;
            });
    };
    {
        MEventSynchronizer sync;
        EXPECT_TRUE(otherTry());
    }
    MEventSynchronizer::AttachEventLock(&eventLock);
    {
        MEventSynchronizer sync;
        MEventSynchronizer nested; // recursive on one thread
        EXPECT_FALSE(otherTry());
        // Detaching while held still lets the holder leave what it entered.
        MEventSynchronizer::AttachEventLock(nullptr);
    }
    EXPECT_EQ(eventLock.GetCount(), 0);
    EXPECT_TRUE(otherTry());
    MEventSynchronizer::AttachEventLock(previous);
}
