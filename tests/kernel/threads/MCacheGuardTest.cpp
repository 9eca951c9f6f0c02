#include "threads/MCacheGuard.h"

#include <gtest/gtest.h>

#include <atomic>
#include <latch>
#include <mutex>
#include <thread>
#include <vector>

TEST(CacheGuard, OwnerCannotEnterWhileAnotherThreadHoldsIt)
{
    MPrivate::MCacheGuard guard;
    ASSERT_TRUE(guard.TryEnter());
    guard.Leave();
    std::latch locked(1), checked(1);
    std::thread other(
        [&]
        {
            guard.Lock();
            locked.count_down();
            checked.wait();
            guard.Unlock();
        });
    locked.wait();
    EXPECT_FALSE(guard.TryEnter()); // a failed try leaves nothing behind
    checked.count_down();
    other.join();
    EXPECT_TRUE(guard.TryEnter());
    guard.Leave();
}

// The owner works on two plain counters inside the guard while other
// threads lock it and work on them too: the counters never part, and no
// step is lost (the thread sanitizer build checks the accesses themselves).
TEST(CacheGuard, OwnerAndLockersNeverOverlap)
{
    constexpr int Lockers = 3, OwnerSteps = 200000, LockerSteps = 300;
    MPrivate::MCacheGuardPrepare(); // the owner's light path where the system allows
    MPrivate::MCacheGuard guard;
    long long a = 0, b = 0;
    int ownerDone = 0, mismatches = 0;
    std::mutex lockers; // callers of Lock serialise themselves
    std::latch start(Lockers + 1);
    std::vector<std::thread> threads;
    for (int t = 0; t < Lockers; ++t)
        threads.emplace_back(
            [&]
            {
                start.arrive_and_wait();
                for (int i = 0; i < LockerSteps; ++i)
                {
                    std::lock_guard<std::mutex> serial(lockers);
                    guard.Lock();
                    if (a != b)
                        ++mismatches;
                    a += 1000000;
                    b += 1000000;
                    guard.Unlock();
                }
            });
    start.arrive_and_wait();
    while (ownerDone < OwnerSteps)
    {
        if (!guard.TryEnter())
            continue; // a locker is in: the owner goes another way
        if (a != b)
            ++mismatches;
        ++a;
        ++b;
        ++ownerDone;
        guard.Leave();
    }
    for (auto& t : threads)
        t.join();
    EXPECT_EQ(mismatches, 0);
    long long const expected = OwnerSteps + 1000000LL * Lockers * LockerSteps;
    EXPECT_EQ(a, expected);
    EXPECT_EQ(b, expected);
}
