/*
 * Drives MThread through a normal run, a body that throws MException, a body that throws something
 * else, and destruction before the start signal. TestThread parks its body on a semaphore, so a
 * test can inspect the object after the start event and before the body ends, while Listener
 * records the thread and processor that came with each event. Tests that count queued
 * notifications first drain the global event processor, because that queue outlives a single test.
 * The last test covers the priority names.
 */
#include "threads/MThread.h"

#include <gtest/gtest.h>

#include "events/MEventTestSupport.h"

#include <atomic>
#include <chrono>
#include <semaphore>
#include <thread>

#include "runtime/MException.h"
#include "support/text/KeywordTableChecks.h"

namespace
{
using namespace std::chrono_literals;
constexpr auto Patience = 30s;

// A thread whose body waits for permission and then does what the test set.
class TestThread : public MThread
{
public:
    enum class Ending
    {
        Value,
        MException,
        Foreign
    };

    struct Counts
    {
        // Kept outside TestThread so that a test can read them after the thread object is gone;
        // atomic because the body's thread writes them while the test polls.
        std::atomic<int> bodies{0}, finishes{0};
    };

    explicit TestThread(Counts& counts) : counts(counts) {}
    // Joining here, not in a base destructor, matters: the body uses the semaphores and calls
    // overrides of this class, which must still exist until it ends.
    ~TestThread() override { StopSystemThread(); }

    int Thread() override
    {
        bodyThread = std::this_thread::get_id();
        ++counts.bodies;
        // Publishes bodyThread, a plain field: a test may read it once it has acquired this
        // semaphore.
        entered.release();
        // If permission never comes, the body returns a value no test expects, so the join in the
        // destructor can't hang.
        if (!proceed.try_acquire_for(Patience))
            return -100;
        if (ending == Ending::MException)
            throw MException("body failed");
        if (ending == Ending::Foreign)
            throw 3;
        return 7;
    }
    void FinishThread() override { ++counts.finishes; }

    Counts& counts;
    Ending ending = Ending::Value;
    std::thread::id bodyThread;
    std::binary_semaphore entered{0}, proceed{0};
};

class Listener : public MEventTarget
{
public:
    void OnStart(MOnThreadNotifyParams& p)
    {
        startThread = std::this_thread::get_id();
        started = p.thread;
        startProcessor = p.Processor;
    }
    void OnFinish(MOnThreadNotifyParams& p)
    {
        finished = p.thread;
        finishProcessor = p.Processor;
    }
    std::thread::id startThread;
    MThread* started = nullptr;
    MThread* finished = nullptr;
    // Starts non-null so that the null expected later proves OnStart ran and received it.
    MEventProcessor* startProcessor = reinterpret_cast<MEventProcessor*>(1);
    MEventProcessor* finishProcessor = nullptr;
};

// Waits, boundedly, until the condition holds.
template <class F>
bool WaitFor(F condition)
{
    auto const deadline = std::chrono::steady_clock::now() + Patience;
    while (!condition())
    {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::yield();
    }
    return true;
}
} // namespace

using Thread = EventLockTest;

TEST_F(Thread, BodyRunsOnItsOwnThreadBetweenTheTwoEvents)
{
    MEventProcessor::Global.ExecuteEvents();
    TestThread::Counts counts;
    TestThread t(counts);
    Listener l;
    t.startEvent.Add(&l, &Listener::OnStart);
    t.finishEvent.Add(&l, &Listener::OnFinish);
    t.SetEventProcessor(&MEventProcessor::Global);
    EXPECT_EQ(t.GetResult(), MThread::ResultNeverStarted);
    t.Run();
    ASSERT_TRUE(t.entered.try_acquire_for(Patience));
    EXPECT_NE(t.bodyThread, std::this_thread::get_id());
    // The start event ran directly on the new thread, before the body, although a processor is
    // set; hence the null processor below.
    EXPECT_EQ(l.startThread, t.bodyThread);
    EXPECT_EQ(l.started, &t);
    EXPECT_EQ(l.startProcessor, nullptr);
    t.proceed.release();
    ASSERT_TRUE(WaitFor([&] { return counts.finishes == 1 && t.GetResult() == 7; }));
    // The finish notification is queued after FinishThread and waits for the
    // tick.
    ASSERT_TRUE(WaitFor([] { return MEventProcessor::Global.GetQueuedCount() == 1; }));
    EXPECT_EQ(l.finished, nullptr);
    // Runs the queued finish handler on the test's own thread.
    MEventProcessor::Global.ExecuteEvents();
    EXPECT_EQ(l.finished, &t);
    EXPECT_EQ(l.finishProcessor, &MEventProcessor::Global);
}

TEST_F(Thread, MExceptionEndsTheBodyAndStillFinishes)
{
    TestThread::Counts counts;
    TestThread t(counts);
    t.ending = TestThread::Ending::MException;
    t.Run();
    // No need to wait for the body: the semaphore keeps the permit until it is asked for.
    t.proceed.release();
    ASSERT_TRUE(WaitFor([&] { return counts.finishes == 1; }));
    EXPECT_EQ(t.GetResult(), MThread::ResultStarted); // the body returned nothing
}

TEST_F(Thread, ForeignExceptionIsCaughtByTheStartRoutine)
{
    MEventProcessor::Global.ExecuteEvents();
    TestThread::Counts counts;
    Listener l;
    {
        TestThread t(counts);
        t.ending = TestThread::Ending::Foreign;
        t.SetEventProcessor(&MEventProcessor::Global);
        t.finishEvent.Add(&l, &Listener::OnFinish);
        t.Run();
        // Without this wait, the destructor could stop the thread before its body began, and
        // bodies would stay 0.
        ASSERT_TRUE(t.entered.try_acquire_for(Patience));
        t.proceed.release();
    } // joins: the exception ended the thread, not the process
    EXPECT_EQ(counts.bodies, 1);
    EXPECT_EQ(counts.finishes, 0); // skipped, and so is the notification
    EXPECT_EQ(MEventProcessor::Global.GetQueuedCount(), 0);
}

TEST_F(Thread, ThreadStoppedBeforeItsStartSkipsTheBody)
{
    TestThread::Counts counts;
    {
        TestThread t(counts);
        // Creates the system thread without Run, so the destructor meets one that still waits for
        // its start signal.
        t.CreateSystemThread();
        EXPECT_TRUE(t.HasSystemThread());
    } // stop request, start signal, join
    EXPECT_EQ(counts.bodies, 0);
    EXPECT_EQ(counts.finishes, 0);
}

namespace MThreadTestPriority
{
TEST(MThread, PrioritiesReadTheirNamesInAnyCaseElseNormal)
{
    KeywordTableChecks::ExpectKeywordTable<MThread::Priority>(7, MThread::Priority::Normal);
    char const* const names[] = {"Idle", "Lowest", "Low", "Normal", "High", "Highest", "Critical"};
    for (int v = 0; v < MThread::Priority::Count; ++v)
        EXPECT_STREQ(MThread::Priority::Names[v], names[v]);
}
} // namespace MThreadTestPriority
