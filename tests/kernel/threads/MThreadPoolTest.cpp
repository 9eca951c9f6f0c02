#include "threads/MThreadPool.h"

#include <gtest/gtest.h>

#include "events/MEventTestSupport.h"

#include <algorithm>
#include <atomic>
#include <barrier>
#include <charconv>
#include <chrono>
#include <climits>
#include <functional>
#include <memory>
#include <mutex>
#include <semaphore>
#include <string>
#include <thread>
#include <vector>

#include "runtime/MException.h"
#include "text/MStringTestSupport.h"
#include "runtime/MSystemInformation.h"

namespace
{
using namespace std::chrono_literals;

// Every wait in these tests is bounded, so that a hang fails the test.
constexpr auto PoolPatience = 30s;

// A one-way signal between threads.
class Gate
{
public:
    void Open(int n = 1) { semaphore.release(n); }
    bool Wait() { return semaphore.try_acquire_for(PoolPatience); }

private:
    std::counting_semaphore<1 << 20> semaphore{0};
};

class FunctionTask : public MThreadPool::Task
{
public:
    explicit FunctionTask(std::function<void()> theWork = {}) : work(std::move(theWork)) {}
    void ProcessTask() override
    {
        ++runs;
        if (work)
            work();
    }
    std::atomic<int> runs{0};

private:
    std::function<void()> work;
};

bool WaitIdle(MThreadPool::Task const& task)
{
    auto const deadline = std::chrono::steady_clock::now() + PoolPatience;
    while (task.GetState() != MThreadPool::Task::Idle)
    {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::yield();
    }
    return true;
}

// Occupies one worker until released.
class Blocker
{
public:
    Blocker()
        : task(
              [this]
              {
                  started.Open();
                  release.Wait();
              })
    {
    }
    // Queues the blocker at the top priority and waits until a worker runs it.
    bool Occupy(MThreadPool& pool)
    {
        pool.AddTask(task, 4, 0);
        return started.Wait();
    }
    Gate started, release;
    FunctionTask task;
};

// Tasks that log their name in the order they run.
struct OrderLog
{
    std::mutex mutex;
    std::vector<std::string> names;
    std::function<void()> Entry(std::string name)
    {
        return [this, name]
        {
            std::lock_guard<std::mutex> lock(mutex);
            names.push_back(name);
        };
    }
};
} // namespace

using ThreadPool = EventLockTest;

TEST_F(ThreadPool, InitializeMakesAtLeastEightWorkers)
{
    MThreadPool pool;
    EXPECT_EQ(pool.GetThreadCount(), 0);
    pool.Initialize(-1);
    EXPECT_EQ(pool.GetThreadCount(), std::max(8, MSystemInformation::GetCPUCount()));
    pool.Initialize(-1);
    EXPECT_EQ(pool.GetThreadCount(), std::max(8, MSystemInformation::GetCPUCount()));
    pool.Initialize(3);
    EXPECT_EQ(pool.GetThreadCount(), 3);
    FunctionTask task;
    pool.AddTask(task, 2, 0);
    ASSERT_TRUE(WaitIdle(task));
    EXPECT_EQ(task.runs, 1);
}

TEST_F(ThreadPool, ConcurrentInitializeMakesOneSetOfWorkers)
{
    MThreadPool pool;
    constexpr int Users = 8;
    std::barrier start(Users);
    std::vector<std::thread> users;
    std::vector<std::unique_ptr<FunctionTask>> tasks;
    for (int i = 0; i < Users; ++i)
        tasks.push_back(std::make_unique<FunctionTask>());
    for (int i = 0; i < Users; ++i)
        users.emplace_back(
            [&, i]
            {
                start.arrive_and_wait();
                pool.Initialize(-1);
                pool.AddTask(*tasks[i], i % 5, 0);
            });
    for (auto& u : users)
        u.join();
    EXPECT_EQ(pool.GetThreadCount(), std::max(8, MSystemInformation::GetCPUCount()));
    for (auto& t : tasks)
    {
        ASSERT_TRUE(WaitIdle(*t));
        EXPECT_EQ(t->runs, 1);
    }
}

TEST_F(ThreadPool, HighestPriorityIsServedFirstAndEqualOnesInOrder)
{
    MThreadPool pool;
    pool.Initialize(1);
    Blocker blocker;
    ASSERT_TRUE(blocker.Occupy(pool));
    OrderLog log;
    struct Queued
    {
        char const* name;
        int priority;
    };
    Queued const queued[] = {{"0a", 0}, {"2a", 2}, {"4a", 4}, {"2b", 2}, {"0b", 0}, {"4b", 4}, {"3", 3}, {"1", 1}};
    std::vector<std::unique_ptr<FunctionTask>> tasks;
    for (Queued const& q : queued)
    {
        tasks.push_back(std::make_unique<FunctionTask>(log.Entry(q.name)));
        EXPECT_TRUE(pool.AddTask(*tasks.back(), q.priority, 0));
    }
    blocker.release.Open();
    for (auto& t : tasks)
        ASSERT_TRUE(WaitIdle(*t));
    EXPECT_EQ(log.names, (std::vector<std::string>{"4a", "4b", "3", "2a", "2b", "1", "0a", "0b"}));
}

TEST_F(ThreadPool, AddTaskOnAQueuedTaskLeavesItWhereItIs)
{
    MThreadPool pool;
    pool.Initialize(1);
    Blocker blocker;
    ASSERT_TRUE(blocker.Occupy(pool));
    OrderLog log;
    FunctionTask low(log.Entry("low")), high(log.Entry("high"));
    EXPECT_TRUE(pool.AddTask(low, 0, 0));
    EXPECT_TRUE(pool.AddTask(high, 3, 0));
    EXPECT_FALSE(pool.AddTask(low, 4, 0)); // still at priority 0
    EXPECT_FALSE(pool.AddTask(low, 4, 1));
    blocker.release.Open();
    ASSERT_TRUE(WaitIdle(low));
    ASSERT_TRUE(WaitIdle(high));
    EXPECT_EQ(log.names, (std::vector<std::string>{"high", "low"}));
    EXPECT_EQ(low.runs, 1);
}

TEST_F(ThreadPool, RunningTaskAddedAgainRunsOnceMoreAtPriorityTwo)
{
    MThreadPool pool;
    pool.Initialize(1);
    OrderLog log;
    Gate started, release;
    FunctionTask task(
        [&]
        {
            log.Entry("task")();
            started.Open();
            release.Wait();
        });
    FunctionTask three(log.Entry("3")), one(log.Entry("1"));
    pool.AddTask(task, 4, 0);
    ASSERT_TRUE(started.Wait());
    EXPECT_EQ(task.GetState(), MThreadPool::Task::Running);
    EXPECT_FALSE(pool.AddTask(task, 4, 0));
    EXPECT_TRUE(pool.AddTask(task, 4, 1)); // the priority given does not count
    try
    {
        pool.AddTask(task, 4, 1);
        ADD_FAILURE() << "a second run-again request must throw";
    }
    catch (MException const& e)
    {
        EXPECT_EQ(Text(e.GetMessage()), "Next task already set.");
    }
    pool.AddTask(three, 3, 0);
    pool.AddTask(one, 1, 0);
    release.Open(2);
    ASSERT_TRUE(WaitIdle(one));
    ASSERT_TRUE(WaitIdle(task));
    EXPECT_EQ(task.runs, 2);
    EXPECT_EQ(log.names, (std::vector<std::string>{"task", "3", "task", "1"}));
}

// The audio thread's form of run-again: repeated requests during one run
// stand as the one further run, without the exception; an idle task is
// queued as by AddTask.
TEST_F(ThreadPool, KeepingRunAgainRepeatsWithoutThrowingAndRunsOnceMore)
{
    MThreadPool pool;
    pool.Initialize(1);
    Gate started, release;
    FunctionTask task(
        [&]
        {
            started.Open();
            release.Wait();
        });
    pool.AddTask(task, 4, 0);
    ASSERT_TRUE(started.Wait());
    for (int k = 0; k < 3; ++k)
        EXPECT_TRUE(pool.AddTaskKeepingRunAgain(task, 4)) << k;
    release.Open(2);
    ASSERT_TRUE(WaitIdle(task));
    EXPECT_EQ(task.runs, 2);
    release.Open(1);
    EXPECT_TRUE(pool.AddTaskKeepingRunAgain(task, 4));
    ASSERT_TRUE(WaitIdle(task));
    EXPECT_EQ(task.runs, 3);
}

TEST_F(ThreadPool, CancelledQueuedTaskNeverRunsUntilAddedAgain)
{
    MThreadPool pool;
    pool.Initialize(1);
    Blocker blocker;
    ASSERT_TRUE(blocker.Occupy(pool));
    FunctionTask task, marker, idle;
    pool.AddTask(task, 2, 0);
    EXPECT_TRUE(pool.CancelTask(task, 0));
    EXPECT_EQ(task.GetState(), MThreadPool::Task::Idle);
    EXPECT_TRUE(task.IsCancelled());
    EXPECT_FALSE(pool.CancelTask(idle, 5)); // idle: nothing to cancel
    pool.AddTask(marker, 0, 0);
    blocker.release.Open();
    ASSERT_TRUE(WaitIdle(marker));
    EXPECT_EQ(task.runs, 0);

    EXPECT_TRUE(pool.AddTask(task, 2, 0));
    EXPECT_FALSE(task.IsCancelled());
    ASSERT_TRUE(WaitIdle(task));
    EXPECT_EQ(task.runs, 1);
}

TEST_F(ThreadPool, CancelOfARunningTaskWaitsForItsEnd)
{
    MThreadPool pool;
    pool.Initialize(2);
    Gate started, release;
    std::atomic<bool> sawCancel{false};
    FunctionTask task(
        [&]
        {
            started.Open();
            release.Wait();
            sawCancel = true;
        });
    pool.AddTask(task, 2, 0);
    ASSERT_TRUE(started.Wait());
    // Too few rounds: returns with the task still running, but flagged.
    EXPECT_TRUE(pool.CancelTask(task, 5));
    EXPECT_EQ(task.GetState(), MThreadPool::Task::Running);
    EXPECT_TRUE(task.IsCancelled());
    EXPECT_FALSE(pool.CancelTask(task, 0)); // running, no wait asked

    // A run-again request made now is dropped by the cancel.
    EXPECT_TRUE(pool.AddTask(task, 2, 1));
    // Waits (bounded: 30 s) while the task runs; true when it found it
    // running, false when the opener was quicker and the task had ended.
    std::thread opener([&] { release.Open(); });
    pool.CancelTask(task, 30000);
    opener.join();
    EXPECT_EQ(task.GetState(), MThreadPool::Task::Idle);
    EXPECT_TRUE(sawCancel);
    EXPECT_EQ(task.runs, 1);
}

TEST_F(ThreadPool, TaskErrorsAreCollectedOnePerLine)
{
    MThreadPool pool;
    pool.Initialize(2);
    int run = 0;
    FunctionTask task([&] { throw MException(++run == 1 ? "first" : "second"); });
    for (int i = 0; i < 2; ++i)
    {
        pool.AddTask(task, 2, 0);
        ASSERT_TRUE(WaitIdle(task));
    }
    EXPECT_EQ(Text(task.GetErrorText()), "first\nsecond");
}

// A task failing with something other than MException still ends, and its
// worker goes on serving: with one worker, the next task proves it.
TEST_F(ThreadPool, ForeignExceptionEndsTheTaskAndKeepsTheWorker)
{
    MThreadPool pool;
    pool.Initialize(1);
    FunctionTask failing([] { throw std::string("not an MException"); });
    FunctionTask next;
    pool.AddTask(failing, 2, 0);
    ASSERT_TRUE(WaitIdle(failing));
    EXPECT_FALSE(failing.GetErrorText().IsEmpty());
    EXPECT_FALSE(pool.CancelTask(failing, INT_MAX)); // idle: returns at once
    pool.AddTask(next, 2, 0);
    ASSERT_TRUE(WaitIdle(next));
    EXPECT_EQ(next.runs, 1);
}

TEST_F(ThreadPool, FollowUpTaskIsQueuedWhenTheRunEnds)
{
    MThreadPool pool;
    pool.Initialize(1);
    OrderLog log;
    FunctionTask second(log.Entry("second"));
    FunctionTask first(log.Entry("first"));
    first.SetNextTask(&second, 3);
    EXPECT_THROW(first.SetNextTask(&second, 3), MException);
    pool.AddTask(first, 1, 0);
    ASSERT_TRUE(WaitIdle(first));
    // The follow-up was queued before the first task turned idle.
    ASSERT_TRUE(WaitIdle(second));
    EXPECT_EQ(log.names, (std::vector<std::string>{"first", "second"}));
}

// The pool is idle only once nothing is queued (with or without workers),
// posted or running, and a follow-up counts until it has run.
TEST_F(ThreadPool, IsIdleOnceEveryQueuedPostedRunningAndFollowUpTaskHasEnded)
{
    MThreadPool pool;
    EXPECT_TRUE(pool.IsIdle());
    FunctionTask early;
    pool.AddTask(early, 2, 0);
    EXPECT_FALSE(pool.IsIdle()) << "queued without workers";
    pool.Initialize(1);
    ASSERT_TRUE(WaitIdle(early));
    // The worker lets go of a task as it turns idle.
    EXPECT_TRUE(pool.IsIdle());

    Blocker blocker;
    ASSERT_TRUE(blocker.Occupy(pool));
    EXPECT_FALSE(pool.IsIdle()) << "running";
    Gate started, release;
    FunctionTask second;
    FunctionTask first(
        [&]
        {
            started.Open();
            release.Wait();
        });
    first.SetNextTask(&second, 3);
    ASSERT_TRUE(pool.PostTask(first, 1, 0));
    blocker.release.Open();
    ASSERT_TRUE(WaitIdle(blocker.task));
    EXPECT_FALSE(pool.IsIdle()) << "posted";
    ASSERT_TRUE(started.Wait());
    EXPECT_FALSE(pool.IsIdle()) << "running with a follow-up";
    release.Open();
    auto const deadline = std::chrono::steady_clock::now() + PoolPatience;
    while (!pool.IsIdle() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::yield();
    ASSERT_TRUE(pool.IsIdle());
    EXPECT_EQ(first.runs, 1);
    EXPECT_EQ(second.runs, 1) << "idle before the follow-up ran";
}

TEST_F(ThreadPool, TaskWaitReturnsOnceTheTaskIsIdle)
{
    MThreadPool pool;
    pool.Initialize(2);
    FunctionTask task;
    task.TaskWait(false); // idle: at once
    for (int i = 0; i < 100; ++i)
    {
        pool.AddTask(task, i % 5, 0);
        task.TaskWait(i % 2 == 0);
        EXPECT_EQ(task.GetState(), MThreadPool::Task::Idle);
    }
    EXPECT_EQ(task.runs, 100);
}

TEST_F(ThreadPool, TaskNameIsItsAddressInSixteenHexDigits)
{
    FunctionTask task;
    char digits[17] = {};
    auto r = std::to_chars(digits, digits + 16, reinterpret_cast<uintptr_t>(&task), 16);
    std::string hex(digits, r.ptr);
    std::transform(hex.begin(), hex.end(), hex.begin(), [](char c) { return static_cast<char>(std::toupper(c)); });
    hex.insert(0, 16 - hex.size(), '0');
    EXPECT_EQ(Text(task.GetTaskName()), hex);
}

TEST_F(ThreadPool, DestroyThreadsWaitsForRunningWork)
{
    MThreadPool pool;
    pool.Initialize(2);
    Gate started, release;
    std::atomic<bool> ended{false};
    FunctionTask running(
        [&]
        {
            started.Open();
            release.Wait();
            ended = true;
        });
    pool.AddTask(running, 4, 0);
    ASSERT_TRUE(started.Wait());
    std::atomic<bool> endedBeforeReturn{false};
    std::thread destroyer(
        [&]
        {
            pool.DestroyThreads();
            endedBeforeReturn = ended.load();
        });
    release.Open();
    destroyer.join();
    EXPECT_TRUE(endedBeforeReturn);
    EXPECT_EQ(pool.GetThreadCount(), 0);
}

TEST_F(ThreadPool, TasksQueuedWithoutWorkersRunOnceWorkersStart)
{
    MThreadPool pool;
    pool.Initialize(1);
    pool.DestroyThreads();
    FunctionTask waiting;
    EXPECT_TRUE(pool.AddTask(waiting, 0, 0));
    EXPECT_EQ(waiting.GetState(), MThreadPool::Task::Queued);
    pool.DestroyThreads(); // no workers: nothing happens to the queue
    EXPECT_EQ(waiting.GetState(), MThreadPool::Task::Queued);
    pool.Initialize(2);
    ASSERT_TRUE(WaitIdle(waiting));
    EXPECT_EQ(waiting.runs, 1);
}

TEST_F(ThreadPool, DestroyingThePoolForgetsQueuedTasks)
{
    FunctionTask waiting;
    {
        MThreadPool pool;
        pool.Initialize(1);
        Blocker blocker;
        ASSERT_TRUE(blocker.Occupy(pool));
        pool.AddTask(waiting, 0, 0);
        blocker.release.Open();
        pool.CancelTask(blocker.task, 30000);
    }
    EXPECT_NE(waiting.GetState(), MThreadPool::Task::Running);
    EXPECT_NE(waiting.GetState(), MThreadPool::Task::Queued);
}

// The teardown of the globals stops the workers and then forgets the tasks
// still queued; their owners (module objects) destroy them right after. Done
// once with the only worker blocked in a task and once, in the teardown's
// own order, with the workers stopped; the pool must go on serving after
// both, and none of the forgotten tasks may run.
TEST_F(ThreadPool, ClearedQueuesLeaveTasksIdleForTheirOwners)
{
    MThreadPool pool;
    pool.Initialize(1);
    std::atomic<int> forgottenRuns{0};
    FunctionTask followUp, withFollowUp, probe;

    auto queueClearAndDestroy = [&]
    {
        std::vector<std::unique_ptr<FunctionTask>> tasks;
        for (int priority : {0, 1, 2, 2, 3, 4})
        {
            tasks.push_back(std::make_unique<FunctionTask>([&] { ++forgottenRuns; }));
            ASSERT_TRUE(pool.AddTask(*tasks.back(), priority, 0));
        }
        pool.ClearQueues();
        for (auto& task : tasks)
        {
            ASSERT_EQ(task->GetState(), MThreadPool::Task::Idle);
            EXPECT_EQ(task->GetPrevious(), nullptr);
            EXPECT_EQ(task->GetNext(), nullptr);
            task->TaskWait(false);
            EXPECT_FALSE(pool.CancelTask(*task, INT_MAX)); // idle: nothing to wait for
            task.reset(); // the owner's part; a task left linked would be used after this
        }
    };
    auto serves = [&]
    {
        pool.AddTask(probe, 2, 0);
        return WaitIdle(probe);
    };

    Blocker blocker;
    ASSERT_TRUE(blocker.Occupy(pool));
    withFollowUp.SetNextTask(&followUp, 4);
    ASSERT_TRUE(pool.AddTask(withFollowUp, 1, 0));
    queueClearAndDestroy();
    EXPECT_EQ(withFollowUp.GetState(), MThreadPool::Task::Idle);
    blocker.release.Open();
    ASSERT_TRUE(WaitIdle(blocker.task));
    ASSERT_TRUE(serves());

    pool.DestroyThreads();
    queueClearAndDestroy();
    pool.Initialize(1);
    ASSERT_TRUE(serves());
    EXPECT_EQ(forgottenRuns, 0);
    EXPECT_EQ(probe.runs, 2);

    // The follow-up recorded for the forgotten run was dropped with it: a
    // later run queues nothing (a follow-up is queued before its task idles).
    pool.AddTask(withFollowUp, 2, 0);
    ASSERT_TRUE(WaitIdle(withFollowUp));
    EXPECT_EQ(withFollowUp.runs, 1);
    EXPECT_EQ(followUp.GetState(), MThreadPool::Task::Idle);
    EXPECT_EQ(followUp.runs, 0);
}

// Many producers queue and re-queue tasks while all workers run them.
TEST_F(ThreadPool, EveryTaskRunsUnderContention)
{
    constexpr int Producers = 4, TasksEach = 50, Rounds = 20;
    std::atomic<int> total{0};
    // The tasks outlive the pool, so that a failure leaves nothing queued
    // that is already gone.
    std::vector<std::unique_ptr<FunctionTask>> tasks;
    for (int i = 0; i < Producers * TasksEach; ++i)
        tasks.push_back(std::make_unique<FunctionTask>([&] { ++total; }));
    MThreadPool pool;
    pool.Initialize(-1);
    std::barrier start(Producers);
    std::vector<std::thread> producers;
    std::atomic<int> queued{0};
    for (int p = 0; p < Producers; ++p)
        producers.emplace_back(
            [&, p]
            {
                start.arrive_and_wait();
                for (int round = 0; round < Rounds; ++round)
                    for (int i = 0; i < TasksEach; ++i)
                    {
                        FunctionTask& task = *tasks[p * TasksEach + i];
                        // Wait for the previous run before queueing the next.
                        task.TaskWait(false);
                        if (pool.AddTask(task, (i + round) % 5, 0))
                            ++queued;
                    }
            });
    for (auto& p : producers)
        p.join();
    for (auto& t : tasks)
        ASSERT_TRUE(WaitIdle(*t));
    EXPECT_EQ(queued, Producers * TasksEach * Rounds);
    EXPECT_EQ(total, Producers * TasksEach * Rounds);
}

// The audio thread's submission: requests wait in the ring until a worker
// looks at the queues, then run at their priority; a task with a request
// standing takes no second one.
TEST_F(ThreadPool, PostedTasksRunAtTheirPriorityAndARepeatedPostStandsAsOneRequest)
{
    MThreadPool pool;
    pool.Initialize(1);
    OrderLog log;
    Blocker blocker;
    ASSERT_TRUE(blocker.Occupy(pool));
    FunctionTask low(log.Entry("low")), high(log.Entry("high"));
    EXPECT_TRUE(pool.PostTask(low, 1, 0));
    EXPECT_TRUE(pool.PostTask(high, 3, 0));
    EXPECT_TRUE(pool.PostTask(low, 4, 1)); // stands: the first request's priority holds
    EXPECT_EQ(low.GetState(), MThreadPool::Task::Queued);
    blocker.release.Open();
    ASSERT_TRUE(WaitIdle(low));
    ASSERT_TRUE(WaitIdle(high));
    EXPECT_EQ(log.names, (std::vector<std::string>{"high", "low"}));
    EXPECT_EQ(low.runs, 1);
}

// A post for a running task with again runs it once more when the run
// ends, however often it is posted; without again it is left alone.
TEST_F(ThreadPool, PostingARunningTaskAgainRunsItOnceMore)
{
    MThreadPool pool;
    pool.Initialize(1);
    Gate started, release;
    FunctionTask task(
        [&]
        {
            started.Open();
            release.Wait();
        });
    ASSERT_TRUE(pool.PostTask(task, 4, 0));
    ASSERT_TRUE(started.Wait());
    EXPECT_TRUE(pool.PostTask(task, 2, 0));
    release.Open();
    ASSERT_TRUE(WaitIdle(task));
    EXPECT_EQ(task.runs, 1);

    ASSERT_TRUE(pool.PostTask(task, 4, 0));
    ASSERT_TRUE(started.Wait());
    for (int k = 0; k < 5; ++k)
        EXPECT_TRUE(pool.PostTask(task, 4, 1)) << k;
    release.Open(2);
    ASSERT_TRUE(WaitIdle(task));
    EXPECT_EQ(task.runs, 3);
}

// With the ring full a post is refused and nothing is queued; the caller's
// request made again later runs.
TEST_F(ThreadPool, AFullRingRefusesAPostAndALaterOneRuns)
{
    MThreadPool pool;
    std::vector<std::unique_ptr<FunctionTask>> tasks;
    for (int i = 0; i < MThreadPool::SubmissionCapacity; ++i)
    {
        tasks.push_back(std::make_unique<FunctionTask>());
        ASSERT_TRUE(pool.PostTask(*tasks.back(), i % 5, 0)) << i;
    }
    FunctionTask refused;
    EXPECT_FALSE(pool.PostTask(refused, 2, 0));
    EXPECT_EQ(refused.GetState(), MThreadPool::Task::Idle);
    pool.Initialize(2);
    for (auto& task : tasks)
        ASSERT_TRUE(WaitIdle(*task));
    EXPECT_TRUE(pool.PostTask(refused, 2, 0));
    ASSERT_TRUE(WaitIdle(refused));
    EXPECT_EQ(refused.runs, 1);
    for (auto& task : tasks)
        EXPECT_EQ(task->runs, 1);
}

// Cancelling a task whose post no worker has taken yet leaves nothing of it
// in the pool: its owner may destroy it at once (AddressSanitizer watches
// the pool's later rounds), and a later post runs it normally.
TEST_F(ThreadPool, CancelTakesAPostedRequestOutOfThePool)
{
    MThreadPool pool;
    auto task = std::make_unique<FunctionTask>();
    FunctionTask kept;
    ASSERT_TRUE(pool.PostTask(*task, 2, 0));
    ASSERT_TRUE(pool.PostTask(kept, 2, 0));
    EXPECT_TRUE(pool.CancelTask(*task, 0));
    EXPECT_EQ(task->GetState(), MThreadPool::Task::Idle);
    task.reset();
    pool.Initialize(1);
    ASSERT_TRUE(WaitIdle(kept));
    EXPECT_EQ(kept.runs, 1);
    EXPECT_TRUE(pool.CancelTask(kept, 0) == 0);
    ASSERT_TRUE(pool.PostTask(kept, 2, 0));
    ASSERT_TRUE(WaitIdle(kept));
    EXPECT_EQ(kept.runs, 2);
}

// Posts from several threads, mixed with AddTask, while every worker runs
// them: each accepted request runs exactly once.
TEST_F(ThreadPool, EveryPostedTaskRunsUnderContention)
{
    constexpr int Producers = 4, TasksEach = 50, Rounds = 20;
    std::atomic<int> total{0};
    // The tasks outlive the pool, so that a failure leaves nothing queued
    // that is already gone.
    std::vector<std::unique_ptr<FunctionTask>> tasks;
    for (int i = 0; i < Producers * TasksEach; ++i)
        tasks.push_back(std::make_unique<FunctionTask>([&] { ++total; }));
    MThreadPool pool;
    pool.Initialize(-1);
    std::barrier start(Producers);
    std::vector<std::thread> producers;
    std::atomic<int> queued{0};
    for (int p = 0; p < Producers; ++p)
        producers.emplace_back(
            [&, p]
            {
                start.arrive_and_wait();
                for (int round = 0; round < Rounds; ++round)
                    for (int i = 0; i < TasksEach; ++i)
                    {
                        FunctionTask& task = *tasks[p * TasksEach + i];
                        // A wake-up lost would leave the task queued for ever.
                        if (!WaitIdle(task))
                        {
                            ADD_FAILURE() << "A task stayed queued in round " << round;
                            return;
                        }
                        bool const ok = (i + round) % 3 == 0 ? pool.AddTask(task, i % 5, 0) != 0
                                                             : pool.PostTask(task, i % 5, 0) != 0;
                        if (ok)
                            ++queued;
                    }
            });
    for (auto& p : producers)
        p.join();
    for (auto& t : tasks)
        ASSERT_TRUE(WaitIdle(*t));
    EXPECT_EQ(queued, Producers * TasksEach * Rounds);
    EXPECT_EQ(total, Producers * TasksEach * Rounds);
}
