#pragma once

#include <atomic>
#include <mutex>

#include "containers/MArray.h"
#include "containers/MChainList.h"
#include "containers/MList.h"
#include "threads/MBoundedQueue.h"
#include "threads/MLock.h"
#include "threads/MFastSemaphore.h"
#include "text/MString.h"
#include "threads/MThread.h"

// A pool of worker threads fed from five priority queues of tasks (0 to 4,
// 4 served first, first in first out within a priority). The process shares
// one pool; each user calls Initialize(-1) before its first AddTask, queues
// its task objects and waits for them or cancels them. Every operation may
// be called from any thread, also from a task's own work, except that a
// task must not wait for or cancel-and-wait itself, and Initialize and
// DestroyThreads (which wait for the workers) must not run inside a task.
//
// The host's audio thread queues through PostTask only: a bounded ring of
// requests that it fills with one compare-exchange and a worker empties
// into the queues under the queue lock, and a wake-up that never waits.
class MThreadPool
{
public:
    static constexpr int Priorities = 5;

    class ThreadType;

    // A unit of work. Task objects belong to their users (usually members of
    // the object doing the work); the pool only links them. A task must not be
    // destroyed while it is queued or running: cancel it with enough wait
    // rounds, or wait for it, first.
    class Task : public MChainItemT<Task>
    {
    public:
        enum State
        {
            Idle = 0,
            Queued = 1,
            Running = 2
        };

        Task() = default;
        Task(Task const&) = delete;
        Task& operator=(Task const&) = delete;
        virtual ~Task() = default;

        // The work, run on a worker thread.
        virtual void ProcessTask() = 0;
        // The object's address as 16 upper-case hexadecimal digits.
        virtual MStringT<60> GetTaskName() const;

        // Runs the work once and settles the follow-up and the state.
        void Process(MThreadPool& pool, ThreadType* worker);
        // Returns when the task is idle, spinning with growing pauses and
        // (without spinOnly) yielding the processor between rounds.
        void TaskWait(bool spinOnly);
        // Records the task to queue when this run ends. Throws "Next task
        // already set." when one is recorded. Call it from the task's own work
        // or while the task is neither queued nor running.
        void SetNextTask(Task* next, int priority);

        // Queued also while a request posted for an idle task waits in the
        // pool's ring.
        int GetState() const
        {
            int const word = state.load(std::memory_order_acquire);
            int const s = word & StateMask;
            return s == Idle && (word & PostedBit) != 0 ? Queued : s;
        }
        bool IsCancelled() const { return cancel.load(std::memory_order_acquire) != 0; }
        // The messages of the exceptions the work raised, one per line. Read it
        // once the task is idle.
        MStringT<60> const& GetErrorText() const { return errorText; }

    private:
        friend class MThreadPool;

        int queuePriority = -1; // the queue holding the task, -1 for none
        std::atomic<int> cancel{0};
        // The state in the low bits and, with PostedBit set, a request from
        // PostTask not yet taken into the queues (PostedAgain for again, the
        // priority from PostedShift on). One word, so that nobody sees the
        // task idle between the request being taken and the task queued.
        static constexpr int StateMask = 3, PostedBit = 4, PostedAgain = 8, PostedShift = 4;
        std::atomic<int> state{Idle};
        Task* followUp = nullptr;
        int followUpPriority = 0;
        MStringT<60> errorText;

        // Sets the state and keeps a posted request.
        void SetState(int newState) noexcept;
        int GetPlainState() const noexcept { return state.load(std::memory_order_acquire) & StateMask; }
    };

    // A worker: takes one unit of the work counter, asks the pool for a task
    // and processes it, until asked to stop.
    class ThreadType : public MThread
    {
    public:
        explicit ThreadType(MThreadPool* thePool) : pool(thePool) {}
        ~ThreadType() override;
        int Thread() override;

        Task* GetCurrentTask() const { return currentTask.load(std::memory_order_acquire); }

    private:
        friend class MThreadPool;
        MThreadPool* pool;
        std::atomic<Task*> currentTask{nullptr};
    };

    MThreadPool();
    MThreadPool(MThreadPool const&) = delete;
    MThreadPool& operator=(MThreadPool const&) = delete;
    ~MThreadPool();

    // Makes the pool have count workers; a negative count means the number of
    // hardware threads, but at least 8. Calls may overlap: they are serialised,
    // and a call that finds the pool already at the count returns at once.
    void Initialize(int count);
    // Queues task at priority (clamped to 0..4). A running task with again
    // set is recorded to run once more, at priority 2, when its run ends.
    // False when the task is queued already, or running without again.
    char AddTask(Task& task, int priority, char again);
    // AddTask with again set, that never throws: where the running task
    // already has its one further run recorded, that request stands and the
    // result is true, instead of the exception a second
    // run-again request raises (throwing would allocate).
    char AddTaskKeepingRunAgain(Task& task, int priority);
    // The audio thread's AddTaskKeepingRunAgain: never locks, allocates,
    // throws or waits. The request goes into a ring of SubmissionCapacity
    // requests and a worker is woken without waiting; the next worker to
    // look at the queues applies it as AddTaskKeepingRunAgain would (again
    // 0: a queued or running task is left as it is). A task with a request
    // standing takes no second one (true; again adds to it). False only
    // when the ring is full: nothing was queued, and the caller asks again
    // at its next block. Any thread.
    char PostTask(Task& task, int priority, char again) noexcept;
    static constexpr int SubmissionCapacity = 1024;
    // The next task for worker, or null with all queues empty. The worker's
    // unit of the work counter is given back while a post is half done.
    Task* GetTaskToProcess(ThreadType& worker);
    // Takes task out of its queue; its state is left to the caller.
    void RemoveTask(Task& task);
    // Cancels task: a queued one is taken out (true); for a running one with
    // waitRounds > 0 the caller sleeps up to waitRounds milliseconds for the
    // run to end (true). Otherwise false. A running task is not interrupted;
    // its work may look at IsCancelled().
    char CancelTask(Task& task, int waitRounds);
    // Stops and deletes every worker; queued tasks stay queued.
    void DestroyThreads();
    // Forgets every queued task: each is unlinked, its follow-up dropped and
    // its state set to idle, so waiting for or cancelling it returns at once
    // and its owner may destroy it. Meant for teardown after DestroyThreads;
    // with workers still running, a task that is running now may queue
    // itself or its follow-up again when its run ends.
    void ClearQueues();

    int GetThreadCount() const;
    // Whether no task is queued, posted or running: everything handed to the
    // pool has ended, follow-ups included (a task turns idle together with
    // its follow-up being queued). A snapshot for a thread that hands the
    // pool nothing meanwhile (tests, teardown); a task queued from another
    // thread right after it is not seen.
    bool IsIdle();

private:
    // Under the queue lock.
    void Append(Task& task, int priority);
    void Unlink(Task& task);
    // keepRunAgain: a running task with a follow-up recorded already keeps
    // it instead of raising "Next task already set." (true when it is its
    // own further run, false when it is another task).
    bool Enqueue(Task& task, int priority, char again, bool& appended, bool keepRunAgain);
    // Enqueue under the queue lock, then wakes a worker for an appended task.
    char Submit(Task& task, int priority, char again, bool keepRunAgain);
    void DestroyThreadsLocked();
    // Under the queue lock: moves the posted requests into the queues and
    // answers how many tasks were appended.
    int TakePostedTasks() noexcept;

    // One queue of waiting tasks per priority; the pool only links them.
    MArray<MChainListT<Task, 0>, Priorities, 0> queues;
    MLock queueLock;
    MFastSemaphore workCounter;
    // PostTask's requests, sized once at construction.
    MBoundedQueueT<Task*> postedTasks{SubmissionCapacity};
    // Serialises Initialize and DestroyThreads, which create, start, stop and
    // join workers: a blocking mutex, since a waiter may wait for a while and
    // should sleep rather than spin.
    std::mutex workersLock;
    MList<ThreadType, 0> workers;
    std::atomic<int> workerCount{0};
};
