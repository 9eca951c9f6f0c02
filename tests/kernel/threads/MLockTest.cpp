#include "threads/MLock.h"
#include "threads/MSynchronizer.h"

#include <gtest/gtest.h>

#include <pthread.h>
#include <semaphore.h>
#include <signal.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <latch>
#include <string>
#include <thread>
#include <vector>

#include "runtime/MException.h"
#include "support/SanitizedBuild.h"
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

// A brief try (the audio thread's) on a lock another thread holds gives
// up without sleeping: the holder lets go only after the try returned, so
// a try that waited would never return.
TEST(Lock, ABriefTryGivesUpOnALockHeldElsewhereWithoutWaiting)
{
    MLock lock;
    std::atomic<int> stage{0};
    std::atomic<bool> heldAtReturn{false};
    std::thread holder(
        [&]
        {
            lock.Enter();
            stage.store(1);
            Eventually([&] { return stage.load() == 2; });
            lock.Exit();
        });
    ASSERT_TRUE(Eventually([&] { return stage.load() == 1; }));
    bool const got = lock.EnterBriefly(64);
    heldAtReturn.store(stage.load() == 1);
    stage.store(2);
    holder.join();
    EXPECT_FALSE(got);
    EXPECT_TRUE(heldAtReturn.load()) << "the try returned only once the holder let go";
    // Free, it takes the lock, and the owner re-enters without a try.
    ASSERT_TRUE(lock.EnterBriefly(1));
    EXPECT_TRUE(lock.EnterBriefly(0));
    EXPECT_EQ(lock.GetCount(), 2);
    EXPECT_FALSE(FreeElsewhere(lock));
    lock.ExitInLine();
    lock.ExitInLine();
    EXPECT_TRUE(FreeElsewhere(lock));
}

namespace MLockTest
{
// A waiter held still inside the lock's wait by a signal whose handler
// waits for the test: it is starving and spinning, but does not come for
// the lock handed to it.
sem_t inHandler;
sem_t resume;

void HoldStill(int)
{
    int const saved = errno;
    sem_post(&inHandler);
    while (sem_wait(&resume) != 0)
    {
    }
    errno = saved;
}

// The test thread holds the lock while a waiter waits for it, releasing it
// now and then and taking it again at once until the waiter has waited
// long; false, with
// the lock let go, when the waiter got it in between (the caller tries
// again).
bool HoldUntilTheWaiterStarves(MLock& lock, std::atomic<bool>& waiterGotIt)
{
    for (;;)
    {
        if (waiterGotIt.load())
        {
            lock.Exit();
            return false;
        }
        // A waiter counts the time it waited when a release wakes it; a
        // sleeper wakes later than this thread takes the lock again.
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
        if (lock.HasStarvingWaiter())
            return true;
        lock.Exit();
        // A waiter that got it in between lets go at once.
        while (!lock.Enter(false))
        {
        }
    }
}
} // namespace MLockTest

// A lock handed to a waiter that has waited long is left to it by plain
// tries, and taken over by a brief try when the waiter does not come for
// it (its thread not running); the waiter gets it at the next release.
TEST(Lock, ABriefTryTakesOverALockHandedToAWaiterThatDoesNotComeForIt)
{
    if (DRIFT_THREAD_SANITIZED_BUILD)
        GTEST_SKIP() << "the thread sanitizer defers a signal to a spinning thread's next intercepted call";
    using namespace MLockTest;
    ASSERT_EQ(sem_init(&inHandler, 0, 0), 0);
    ASSERT_EQ(sem_init(&resume, 0, 0), 0);
    struct sigaction action = {};
    struct sigaction previous = {};
    action.sa_handler = HoldStill;
    sigemptyset(&action.sa_mask);
    ASSERT_EQ(sigaction(SIGUSR1, &action, &previous), 0);
    MLock lock;
    bool starved = false;
    for (int attempt = 0; attempt < 20 && !starved; ++attempt)
    {
        std::atomic<bool> gotIt{false};
        lock.Enter();
        std::thread waiter(
            [&]
            {
                lock.Enter();
                gotIt.store(true);
                lock.Exit();
            });
        starved = HoldUntilTheWaiterStarves(lock, gotIt);
        if (!starved)
        {
            waiter.join();
            continue;
        }
        // The waiter spins for the lock: stop it there, then let go.
        pthread_kill(waiter.native_handle(), SIGUSR1);
        while (sem_wait(&inHandler) != 0)
        {
        }
        lock.Exit();
        EXPECT_FALSE(FreeElsewhere(lock)) << "a plain try leaves the lock to the waiter";
        bool tookOver = false;
        int countInside = 0;
        std::thread audio(
            [&]
            {
                tookOver = lock.EnterBriefly(4);
                if (tookOver)
                {
                    countInside = lock.GetCount();
                    lock.ExitInLine();
                }
            });
        audio.join();
        EXPECT_TRUE(tookOver);
        EXPECT_EQ(countInside, 1);
        EXPECT_FALSE(gotIt.load());
        // Still owed to the waiter: running again, it takes it.
        EXPECT_TRUE(lock.HasStarvingWaiter());
        sem_post(&resume);
        waiter.join();
        EXPECT_TRUE(gotIt.load());
    }
    sigaction(SIGUSR1, &previous, nullptr);
    sem_destroy(&inHandler);
    sem_destroy(&resume);
    ASSERT_TRUE(starved) << "the waiter never waited long";
    EXPECT_FALSE(lock.HasStarvingWaiter());
    EXPECT_TRUE(FreeElsewhere(lock));
}

// A waiter that has waited long gets the lock from a thread that takes it
// again with a brief try after each release, back to back (the audio
// thread), and that thread never waits: it only ever tries. Were it not
// so, this test would not end.
TEST(Lock, BriefTriesBackToBackDoNotKeepAWaiterOut)
{
    MLock lock;
    std::atomic<bool> stop{false};
    std::atomic<int> blocks{0};
    std::thread audio(
        [&]
        {
            while (!stop.load())
                if (lock.EnterBriefly(8))
                {
                    for (int i = 0; i < 2000; ++i)
                        MPrivate::MPause();
                    ++blocks;
                    lock.ExitInLine();
                }
        });
    ASSERT_TRUE(Eventually([&] { return blocks.load() > 0; }));
    for (int i = 0; i < 50; ++i)
    {
        lock.Enter();
        lock.Exit();
    }
    int const before = blocks.load();
    EXPECT_TRUE(Eventually([&] { return blocks.load() > before; }));
    stop = true;
    audio.join();
    EXPECT_FALSE(lock.HasStarvingWaiter());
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
