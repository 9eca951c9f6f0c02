/*
 * Checks a semaphore by the count it reports: a free unit is taken without blocking, a blocked
 * thread is woken by Exit, and under load each unit given is taken once. Enter(false) only tries,
 * while Enter(true) waits for a unit.
 */
#include "threads/MFastSemaphore.h"
#include "threads/MThreadTestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <latch>
#include <thread>
#include <vector>

TEST(Semaphore, FastSemaphoreUsesItsCountWhenNobodyWaits)
{
    MFastSemaphore semaphore;
    EXPECT_FALSE(semaphore.Enter(false));
    EXPECT_EQ(semaphore.GetCount(), 0); // a failed try takes nothing
    semaphore.Exit();
    EXPECT_EQ(semaphore.GetCount(), 1);
    EXPECT_TRUE(semaphore.Enter(true));
    EXPECT_EQ(semaphore.GetCount(), 0);
}

TEST(Semaphore, FastSemaphoreWakesABlockedThread)
{
    MFastSemaphore semaphore;
    std::atomic<bool> entered{false};
    std::thread waiter([&] { entered = semaphore.Enter(true); });
    // A count of -1 shows that the waiter has registered. Without this step Exit could come first,
    // and no thread would be woken.
    ASSERT_TRUE(Eventually([&] { return semaphore.GetCount() == -1; }));
    EXPECT_FALSE(entered.load());
    semaphore.Exit();
    waiter.join();
    EXPECT_TRUE(entered.load());
    // Exit raised the count from -1 to 0: the unit went to the waiter and none is left over.
    EXPECT_EQ(semaphore.GetCount(), 0);
}

TEST(Semaphore, FastSemaphoreHandsEveryUnitToExactlyOneConsumer)
{
    MFastSemaphore semaphore;
    // Both sides must handle the same total, here 9000 units, or a consumer would stay blocked in
    // Enter and the join would not return.
    constexpr int producers = 3, consumers = 3, units = 3000;
    std::atomic<int> taken{0};
    std::latch start(producers + consumers);
    std::vector<std::thread> threads;
    for (int c = 0; c < consumers; ++c)
        threads.emplace_back(
            [&]
            {
                start.arrive_and_wait();
                for (int i = 0; i < units; ++i)
                    if (semaphore.Enter(true))
                        taken.fetch_add(1);
            });
    for (int p = 0; p < producers; ++p)
        threads.emplace_back(
            [&]
            {
                start.arrive_and_wait();
                for (int i = 0; i < units; ++i)
                    semaphore.Exit();
            });
    for (auto& t : threads)
        t.join();
    EXPECT_EQ(taken.load(), consumers * units);
    EXPECT_EQ(semaphore.GetCount(), 0);
}
