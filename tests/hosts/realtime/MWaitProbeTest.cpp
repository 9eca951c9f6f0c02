// The wait probe sees every kind of wait it promises, on the counting
// thread inside its scope only; the recorder keeps where each came from.
#include "support/realtime/MRealTimeRecorder.h"
#include "support/realtime/MWaitProbe.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <semaphore.h>
#include <stdexcept>
#include <string>
#include <thread>

#include <linux/futex.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace
{
using namespace std::chrono_literals;

// Runs release on another thread a little later, while this thread waits.
template <class Release>
std::thread Later(Release release)
{
    // The delay lets the calling thread reach its wait first. The callers' lambdas capture locals
    // by reference, so each thread is joined before those locals end.
    return std::thread(
        [release]
        {
            std::this_thread::sleep_for(20ms);
            release();
        });
}
} // namespace

// One probe lives through the whole test and its counts add up, so each kind is checked right
// after the step that causes it.
TEST(WaitProbe, EachKindOfWaitCountsWhereItHadToWait)
{
    if (!MWaitProbe::Available())
        GTEST_SKIP() << "the sanitizer owns the lock entry points";
    std::mutex free;
    sem_t semaphore;
    sem_init(&semaphore, 0, 0);
    std::uint32_t word = 0;
    std::condition_variable condition;
    bool ready = false;

    MWaitProbe probe;
    {
        std::lock_guard<std::mutex> uncontended(free);
    }
    EXPECT_EQ(probe.GetTotal(), 0) << "a lock taken at once is no wait";

    std::thread t3 = Later([&] { sem_post(&semaphore); });
    sem_wait(&semaphore);
    t3.join();
    EXPECT_EQ(probe.GetCount(MWaitProbe::SemaphoreWait), 1);

    std::thread t4 = Later(
        [&]
        {
            __atomic_store_n(&word, 1, __ATOMIC_SEQ_CST);
            syscall(SYS_futex, &word, FUTEX_WAKE_PRIVATE, 1, nullptr, nullptr, 0);
        });
    // A futex wait may return early, or at once when the word is already 1. The loop therefore
    // tests the word again, and the count is only bounded from below.
    while (__atomic_load_n(&word, __ATOMIC_SEQ_CST) == 0)
        syscall(SYS_futex, &word, FUTEX_WAIT_PRIVATE, 0, nullptr, nullptr, 0);
    t4.join();
    EXPECT_GE(probe.GetCount(MWaitProbe::FutexWait), 1);

    std::thread t5 = Later(
        [&]
        {
            std::lock_guard<std::mutex> h(free);
            ready = true;
            condition.notify_one();
        });
    {
        std::unique_lock<std::mutex> hold(free);
        // The predicate covers a notification sent before the wait and a wake-up without one; the
        // latter can add a wait, hence at least one.
        condition.wait(hold, [&] { return ready; });
    }
    t5.join();
    EXPECT_GE(probe.GetCount(MWaitProbe::ConditionWait), 1);

    // The check takes the difference, so it does not depend on sleeps counted earlier in the test.
    long const sleeps = probe.GetCount(MWaitProbe::Sleep);
    std::this_thread::sleep_for(1ms);
    EXPECT_EQ(probe.GetCount(MWaitProbe::Sleep), sleeps + 1);
    std::this_thread::yield();
    EXPECT_EQ(probe.GetCount(MWaitProbe::Yield), 1);

    if (FILE* file = std::fopen("/proc/self/stat", "r"))
    {
        char bytes[16];
        EXPECT_GT(std::fread(bytes, 1, sizeof bytes, file), 0u);
        std::fclose(file);
    }
    EXPECT_GE(probe.GetCount(MWaitProbe::FileIO), 2);

    try
    {
        throw std::runtime_error("thrown on purpose");
    }
    catch (std::runtime_error const&)
    {
    }
    EXPECT_EQ(probe.GetCount(MWaitProbe::Throw), 1);
    sem_destroy(&semaphore);
}

// A mutex another thread holds counts as a wait when this thread has to
// wait for it; its stack is recorded and names the function that waited.
TEST(WaitProbe, AWaitedMutexIsCountedAndItsStackRecorded)
{
    if (!MWaitProbe::Available())
        GTEST_SKIP() << "the sanitizer owns the lock entry points";
    std::mutex mutex;
    std::atomic<bool> held{false};
    // The holder sets held only once it owns the mutex and then keeps it for 30 ms, so the lock
    // below finds it taken.
    std::thread holder(
        [&]
        {
            std::lock_guard<std::mutex> h(mutex);
            held = true;
            std::this_thread::sleep_for(30ms);
        });
    while (!held)
        std::this_thread::yield();
    // Started only after the yielding loop, so that the mutex wait is the single event expected
    // below.
    MRealTimeRecorder::Start();
    long waits = 0;
    {
        MWaitProbe probe;
        mutex.lock();
        // Read while the probe is still alive and kept in a local, so the assertions can run after
        // the recording has stopped.
        waits = probe.GetCount(MWaitProbe::MutexWait);
        mutex.unlock();
    }
    MRealTimeRecorder::Stop();
    holder.join();
    EXPECT_EQ(waits, 1);
    ASSERT_EQ(MRealTimeRecorder::GetEventCount(), 1);
    MRealTimeRecorder::Event const& e = MRealTimeRecorder::GetEvent(0);
    EXPECT_EQ(std::string(e.what), "mutex wait");
    bool named = false;
    // The TEST macro builds its class name from the suite and the test name, so the frame of this
    // test's body contains the text searched for.
    for (int f = 0; f < e.frames; ++f)
        named =
            named || MRealTimeRecorder::Symbolize(e.stack[f])
                             .function.find("WaitProbe_AWaitedMutexIsCountedAndItsStackRecorded") != std::string::npos;
    EXPECT_TRUE(named);
}

// Nothing counts outside a scope, nor on another thread.
TEST(WaitProbe, CountsNothingOutsideItsScopeOrOnOtherThreads)
{
    if (!MWaitProbe::Available())
        GTEST_SKIP() << "the sanitizer owns the lock entry points";
    MWaitProbe probe;
    std::thread other([] { std::this_thread::sleep_for(1ms); });
    {
        // Joining is itself a wait on this thread. Held out of the count, it leaves the zero below
        // to speak of the other thread's sleep.
        MWaitProbe::Hold hold;
        other.join();
    }
    EXPECT_EQ(probe.GetTotal(), 0);
}
