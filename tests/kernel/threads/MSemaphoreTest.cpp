/*
 * Checks that a counting semaphore gives out units through Enter and takes them back through Exit
 * up to its maximum, and that a blocked Enter ends only with a unit, even when signals interrupt
 * it.
 */
#include "threads/MSemaphore.h"
#include "support/SanitizedBuild.h"
#include "threads/MThreadTestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <latch>
#include <thread>

#include <pthread.h>
#include <signal.h>

TEST(Semaphore, CountsUnitsUpToItsMaximum)
{
    // Maximum 2, one unit at the start: the first Enter takes it, the three Exits bring the count
    // to 1, 2 and still 2, so exactly two more Enters succeed.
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
    // The latch shows only that the waiter is about to call Enter; with no units this holds
    // whether or not it is blocked yet.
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
    if (DRIFT_THREAD_SANITIZED_BUILD)
        GTEST_SKIP() << "the thread sanitizer defers signals that arrive just before a thread blocks";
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
        // Each delivery is awaited before the next signal is sent, because a SIGUSR1 sent while
        // one is pending merges with it and the count would fall short.
        ASSERT_TRUE(Eventually([i] { return gInterruptions.load() >= i; }));
    }
    semaphore.Exit();
    waiter.join();
    EXPECT_TRUE(result.load());
    EXPECT_FALSE(semaphore.Enter(false)); // the one unit was taken once
    sigaction(SIGUSR1, &previous, nullptr);
}
