/*
 * Checks that a hook calls its function as an armed thread ends, with the data that thread armed
 * last, and that Stop ends this even for threads already armed.
 */
#include "threads/MThreadEndHook.h"

#include <gtest/gtest.h>

#include <atomic>
#include <latch>
#include <thread>

namespace
{
void CountEnd(void* data)
{
    static_cast<std::atomic<int>*>(data)->fetch_add(1);
}
} // namespace

TEST(ThreadEndHook, CallsItsFunctionOnceWhenAnArmedThreadEnds)
{
    MThreadEndHook hook{&CountEnd};
    std::atomic<int> first{0}, second{0};
    // Plain bools suffice, since they are read only after join, which orders the worker's writes
    // before the reads.
    bool armed = false, rearmed = false;
    std::thread armedThread(
        [&]
        {
            armed = hook.Arm(&first);
            rearmed = hook.Arm(&second); // replaces the data
        });
    armedThread.join();
    EXPECT_TRUE(armed);
    EXPECT_TRUE(rearmed);
    EXPECT_EQ(first.load(), 0);
    EXPECT_EQ(second.load(), 1);

    std::thread plainThread([] {}); // never arms: nothing is called for it
    plainThread.join();
    EXPECT_EQ(second.load(), 1);
    EXPECT_FALSE(hook.Arm(nullptr));
    hook.Stop();
}

TEST(ThreadEndHook, StoppedHookCallsNothingAndCannotBeArmed)
{
    MThreadEndHook hook{&CountEnd};
    std::atomic<int> ends{0};
    // The latches fix the order as Arm, Stop, second Arm, and keep the worker alive past Stop, so
    // its end meets a stopped hook.
    std::latch armed(1), stopped(1);
    bool armedAfterStop = true;
    std::thread worker(
        [&]
        {
            EXPECT_TRUE(hook.Arm(&ends));
            armed.count_down();
            stopped.wait();
            armedAfterStop = hook.Arm(&ends);
        });
    armed.wait();
    hook.Stop();
    stopped.count_down();
    worker.join();
    EXPECT_FALSE(armedAfterStop);
    EXPECT_EQ(ends.load(), 0);
}
