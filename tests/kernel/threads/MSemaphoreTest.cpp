#include "threads/MSemaphore.h"
#include "threads/MThreadTestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <latch>
#include <thread>
#include <vector>

#include <pthread.h>
#include <signal.h>

TEST(Semaphore, CountsUnitsUpToItsMaximum)
{
    MSemaphore semaphore(2, 1);
    EXPECT_TRUE(semaphore.Enter(false));
    EXPECT_FALSE(semaphore.Enter(false));
    semaphore.Exit();
    semaphore.Exit();
    semaphore.Exit(); // beyond the maximum: dropped
    EXPECT_TRUE(semaphore.Enter(false));
    EXPECT_TRUE(semaphore.Enter(false));
    EXPECT_FALSE(semaphore.Enter(false));
}

TEST(Semaphore, BlockingEnterReturnsOnceAnotherThreadExits)
{
    MSemaphore semaphore(10, 0);
    std::latch waiting(1);
    std::atomic<bool> entered{false};
    std::thread waiter(
        [&]
        {
            waiting.count_down();
            entered = semaphore.Enter(true);
        });
    waiting.wait();
    EXPECT_FALSE(entered.load());
    semaphore.Exit();
    waiter.join();
    EXPECT_TRUE(entered.load());
}

namespace
{
std::atomic<int> gInterruptions{0};
void CountInterruption(int)
{
    gInterruptions.fetch_add(1);
}
} // namespace

TEST(Semaphore, WaitSurvivesInterruptingSignals)
{
    struct sigaction action = {}, previous = {};
    action.sa_handler = CountInterruption;
    sigemptyset(&action.sa_mask);
    action.sa_flags = 0; // no SA_RESTART: sem_wait returns EINTR
    ASSERT_EQ(sigaction(SIGUSR1, &action, &previous), 0);

    MSemaphore semaphore(10, 0);
    std::latch started(1);
    std::atomic<bool> result{false};
    std::thread waiter(
        [&]
        {
            started.count_down();
            result = semaphore.Enter(true);
        });
    started.wait();
    gInterruptions = 0;
    for (int i = 1; i <= 20; ++i)
    {
        pthread_kill(waiter.native_handle(), SIGUSR1);
        ASSERT_TRUE(Eventually([i] { return gInterruptions.load() >= i; }));
    }
    semaphore.Exit();
    waiter.join();
    EXPECT_TRUE(result.load());
    EXPECT_FALSE(semaphore.Enter(false)); // the one unit was taken once
    sigaction(SIGUSR1, &previous, nullptr);
}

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
    ASSERT_TRUE(Eventually([&] { return semaphore.GetCount() == -1; }));
    EXPECT_FALSE(entered.load());
    semaphore.Exit();
    waiter.join();
    EXPECT_TRUE(entered.load());
    EXPECT_EQ(semaphore.GetCount(), 0);
}

TEST(Semaphore, FastSemaphoreHandsEveryUnitToExactlyOneConsumer)
{
    MFastSemaphore semaphore;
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

TEST(Semaphore, SignalAutoResetConsumesOneSetting)
{
    MSignal signal;
    EXPECT_FALSE(signal.Enter(false));
    signal.Exit();
    signal.Exit(); // settings do not accumulate
    EXPECT_TRUE(signal.Enter(false));
    EXPECT_FALSE(signal.Enter(false));

    MSignal manual(false);
    manual.Exit();
    EXPECT_TRUE(manual.Enter(true));
    EXPECT_TRUE(manual.Enter(false)); // stays set
    EXPECT_TRUE(manual.Enter(true));
}

TEST(Semaphore, SignalWakesAWaitingThread)
{
    MSignal signal;
    std::latch started(1);
    std::atomic<bool> woken{false};
    std::thread waiter(
        [&]
        {
            started.count_down();
            woken = signal.Enter(true);
        });
    started.wait();
    signal.Exit();
    waiter.join();
    EXPECT_TRUE(woken.load());
    EXPECT_FALSE(signal.Enter(false));
}
