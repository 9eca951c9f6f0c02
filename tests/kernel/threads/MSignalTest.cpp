/*
 * Checks both modes of the signal: by default a successful Enter uses up the setting, while one
 * built with false stays set for later Enters.
 */
#include "threads/MSignal.h"
#include "threads/MThreadTestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <latch>
#include <thread>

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
    // This may run before the waiter blocks; the setting then stands until its Enter takes it, so
    // the wake-up is not lost.
    signal.Exit();
    waiter.join();
    EXPECT_TRUE(woken.load());
    EXPECT_FALSE(signal.Enter(false));
}
