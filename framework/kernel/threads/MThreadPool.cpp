#include "threads/MThreadPool.h"

#include <algorithm>
#include <cstdint>
#include <thread>
#include <unistd.h>

#include "runtime/MException.h"
#include "runtime/MSystemInformation.h"

namespace
{
int ClampPriority(int priority)
{
    return std::clamp(priority, 0, MThreadPool::Priorities - 1);
}

void Pause()
{
#if defined(__x86_64__) || defined(__i386__)
    __builtin_ia32_pause();
#elif defined(__aarch64__)
    __asm__ volatile("yield");
#endif
}
} // namespace

// ---------------------------------------------------------------------------
// Task

MStringT<60> MThreadPool::Task::GetTaskName() const
{
    static char const digits[] = "0123456789ABCDEF";
    uint64_t address = reinterpret_cast<uintptr_t>(this);
    char text[17];
    for (int i = 15; i >= 0; --i, address >>= 4)
        text[i] = digits[address & 15];
    text[16] = 0;
    // Appended, not constructed: a text made from a char pointer would only
    // borrow this local buffer.
    MStringT<60> name;
    name << text;
    return name;
}

void MThreadPool::Task::SetState(int newState) noexcept
{
    int word = state.load(std::memory_order_relaxed);
    while (!state.compare_exchange_weak(word, (word & ~StateMask) | newState, std::memory_order_acq_rel,
                                        std::memory_order_relaxed))
    {
    }
}

void MThreadPool::Task::SetNextTask(Task* next, int priority)
{
    if (followUp != nullptr)
        throw MException("Next task already set.");
    followUp = next;
    followUpPriority = ClampPriority(priority);
}

void MThreadPool::Task::Process(MThreadPool& pool, ThreadType* worker)
{
    bool cancelled;
    {
        MLockerT<1> lock(pool.queueLock, true, 1);
        cancelled = cancel.load(std::memory_order_acquire) != 0;
        if (cancelled)
            followUp = nullptr;
    }
    if (!cancelled)
    {
        try
        {
            ProcessTask();
        }
        catch (MException const& e)
        {
            if (!errorText.IsEmpty())
                errorText << "\n";
            errorText << e.GetMessage();
        }
        catch (...)
        {
            // Anything else is reported, and the task still ends: its owner may
            // be waiting for it, and the worker must go on serving the others.
            MReportUnexpectedException("MThreadPool::Task::Process");
            if (!errorText.IsEmpty())
                errorText << "\n";
            errorText << "SYSTEM EXCEPTION! MThreadPool::Task::Process";
        }
    }

    bool wake = false;
    {
        MLockerT<1> lock(pool.queueLock, true, 1);
        // A request posted while the task ran becomes its further run.
        pool.TakePostedTasks();
        if (worker != nullptr)
            worker->currentTask.store(nullptr, std::memory_order_release);
        Task* theFollowUp = followUp;
        followUp = nullptr;
        // A task cancelled while it ran has no follow-up, as one cancelled
        // before its run has none: in particular it does not run again, since
        // its owner may free it as soon as the cancel's wait sees it end.
        if (cancel.load(std::memory_order_acquire) != 0)
            theFollowUp = nullptr;
        if (theFollowUp == this)
        {
            // Straight from running to queued again.
            pool.Append(*this, followUpPriority);
            SetState(Queued);
            wake = true;
        }
        else
        {
            // The follow-up is queued before this task turns idle, so whoever
            // sees the task idle also sees its follow-up queued.
            if (theFollowUp != nullptr)
            {
                bool appended = false;
                try
                {
                    pool.Enqueue(*theFollowUp, followUpPriority, 1, appended, false);
                }
                catch (MException const& e)
                {
                    // A running follow-up with a follow-up of its own already: the
                    // request is dropped, but this task still ends.
                    if (!errorText.IsEmpty())
                        errorText << "\n";
                    errorText << e.GetMessage();
                }
                wake = appended;
            }
            // The state turns idle together with the worker letting go of the
            // task, so "running" always means a worker holds it.
            SetState(Idle);
        }
    }
    if (wake)
        pool.workCounter.Exit(1);
}

void MThreadPool::Task::TaskWait(bool spinOnly)
{
    auto idle = [this]
    {
        return GetState() == Idle;
    };
    if (idle())
        return;
    for (;;)
    {
        for (int i = 0; i < 64; ++i)
            if (idle())
                return;
        for (int i = 0; i < 256; ++i)
        {
            Pause();
            if (idle())
                return;
        }
        for (int i = 0; i < 256; ++i)
        {
            for (int k = 0; k < 4; ++k)
                Pause();
            if (idle())
                return;
        }
        if (spinOnly)
        {
            for (int i = 0; i < 256; ++i)
            {
                for (int k = 0; k < 16; ++k)
                    Pause();
                if (idle())
                    return;
            }
        }
        else
            std::this_thread::yield();
    }
}

// ---------------------------------------------------------------------------
// ThreadType

MThreadPool::ThreadType::~ThreadType()
{
    StopSystemThread();
}

int MThreadPool::ThreadType::Thread()
{
    for (;;)
    {
        if (IsStopRequested())
            return 1;
        // A failed system wait is retried after looking at the stop request.
        if (!pool->workCounter.Enter(true, 1, false))
            continue;
        if (IsStopRequested())
            return 1;
        try
        {
            if (Task* task = pool->GetTaskToProcess(*this))
                task->Process(*pool, this);
        }
        catch (MException const&)
        {
        }
        catch (...)
        {
            MReportUnexpectedException("MThreadPool::ThreadType::Thread");
        }
    }
}

// ---------------------------------------------------------------------------
// MThreadPool

MThreadPool::MThreadPool() = default;

MThreadPool::~MThreadPool()
{
    DestroyThreads();
    ClearQueues();
}

void MThreadPool::ClearQueues()
{
    MLockerT<1> lock(queueLock, true, 1);
    TakePostedTasks();
    for (int priority = 0; priority < Priorities; ++priority)
        while (Task* task = queues[priority].GetFirst())
        {
            // Links cleared before the task turns idle: an owner who sees it idle
            // may destroy it at once. The units it left in the work counter only
            // wake a worker that then finds nothing to do.
            Unlink(*task);
            // A follow-up recorded for a run that never comes must not be queued
            // by some later run of the task.
            task->followUp = nullptr;
            task->SetState(Task::Idle);
        }
}

void MThreadPool::Initialize(int count)
{
    if (count < 0)
        count = std::max(8, MSystemInformation::GetCPUCount());
    std::lock_guard<std::mutex> guard(workersLock);
    if (workers.GetCount() == count)
        return;
    DestroyThreadsLocked();
    for (int i = 0; i < count; ++i)
    {
        ThreadType* worker = new ThreadType(this);
        worker->Run();
        workers.Add(worker);
    }
    workerCount.store(count, std::memory_order_release);
}

int MThreadPool::GetThreadCount() const
{
    return workerCount.load(std::memory_order_acquire);
}

bool MThreadPool::IsIdle()
{
    // The worker list changes only under its own lock; the queues, the
    // posted requests and what each worker holds under the queue lock.
    std::lock_guard<std::mutex> guard(workersLock);
    MLockerT<1> lock(queueLock, true, 1);
    TakePostedTasks();
    // A poster that claimed a place in the ring and has not filled it yet.
    if (!postedTasks.IsEmpty())
        return false;
    for (int priority = 0; priority < Priorities; ++priority)
        if (queues[priority].GetFirst() != nullptr)
            return false;
    for (int i = 0; i < workers.GetCount(); ++i)
        if (workers[i]->GetCurrentTask() != nullptr)
            return false;
    return true;
}

void MThreadPool::Append(Task& task, int priority)
{
    queues[priority].Add(&task);
    task.queuePriority = priority;
}

void MThreadPool::Unlink(Task& task)
{
    if (task.queuePriority < 0)
        return;
    queues[task.queuePriority].Delete(&task, true);
    task.queuePriority = -1;
}

bool MThreadPool::Enqueue(Task& task, int priority, char again, bool& appended, bool keepRunAgain)
{
    appended = false;
    int const state = task.GetPlainState();
    if (state == Task::Queued)
        return false;
    if (state == Task::Running)
    {
        if (!again)
            return false;
        if (keepRunAgain && task.followUp != nullptr)
            return task.followUp == &task;
        task.SetNextTask(&task, 2);
        return true;
    }
    task.cancel.store(0, std::memory_order_release);
    task.SetState(Task::Queued);
    Append(task, ClampPriority(priority));
    appended = true;
    return true;
}

char MThreadPool::Submit(Task& task, int priority, char again, bool keepRunAgain)
{
    bool appended = false;
    bool result;
    {
        MLockerT<1> lock(queueLock, true, 1);
        result = Enqueue(task, priority, again, appended, keepRunAgain);
    }
    if (appended)
        workCounter.Exit(1);
    return result;
}

char MThreadPool::PostTask(Task& task, int priority, char again) noexcept
{
    int const request =
        Task::PostedBit | (again ? Task::PostedAgain : 0) | (ClampPriority(priority) << Task::PostedShift);
    int word = task.state.load(std::memory_order_relaxed);
    for (;;)
    {
        if ((word & Task::PostedBit) != 0)
        {
            // One request per task in the ring; a later one only adds again.
            if (!again || (word & Task::PostedAgain) != 0)
                return 1;
            if (task.state.compare_exchange_weak(word, word | Task::PostedAgain, std::memory_order_acq_rel,
                                                 std::memory_order_relaxed))
                return 1;
            continue;
        }
        if (task.state.compare_exchange_weak(word, word | request, std::memory_order_acq_rel,
                                             std::memory_order_relaxed))
            break;
    }
    if (!postedTasks.Push(&task))
    {
        task.state.fetch_and(Task::StateMask, std::memory_order_acq_rel);
        return 0;
    }
    // One unit per request in the ring. With a worker asleep this is one
    // atomic operation and one futex wake, neither of which ever waits.
    workCounter.ExitWithoutWaiting();
    return 1;
}

int MThreadPool::TakePostedTasks() noexcept
{
    int appended = 0;
    Task* task = nullptr;
    while (postedTasks.Pop(task))
    {
        int const request = task->state.load(std::memory_order_acquire);
        if ((request & Task::PostedBit) == 0)
            continue;
        int const priority = request >> Task::PostedShift;
        // Queued (or running) before the request is cleared, in the same
        // word, so that nobody sees the task idle in between. With
        // keepRunAgain set, Enqueue neither throws nor allocates.
        bool added = false;
        Enqueue(*task, priority, (request & Task::PostedAgain) != 0 ? 1 : 0, added, true);
        appended += added ? 1 : 0;
        int const last = task->state.fetch_and(Task::StateMask, std::memory_order_acq_rel);
        // A post meanwhile may have added again to the standing request.
        if ((last & Task::PostedAgain) != 0 && (request & Task::PostedAgain) == 0)
        {
            Enqueue(*task, priority, 1, added, true);
            appended += added ? 1 : 0;
        }
    }
    return appended;
}

char MThreadPool::AddTaskKeepingRunAgain(Task& task, int priority)
{
    return Submit(task, priority, 1, true);
}

char MThreadPool::AddTask(Task& task, int priority, char again)
{
    return Submit(task, priority, again, false);
}

MThreadPool::Task* MThreadPool::GetTaskToProcess(ThreadType& worker)
{
    {
        MLockerT<1> lock(queueLock, true, 1);
        TakePostedTasks();
        for (int priority = Priorities - 1; priority >= 0; --priority)
            if (Task* task = queues[priority].GetFirst())
            {
                Unlink(*task);
                worker.currentTask.store(task, std::memory_order_release);
                task->SetState(Task::Running);
                return task;
            }
        if (postedTasks.IsEmpty())
            return nullptr;
    }
    // A poster has claimed a place in the ring but not yet filled it, so the
    // requests behind it, whose units were posted, are out of reach until it
    // has: the unit taken may be one of theirs. It is given back rather than
    // lost (whoever takes those requests in leaves their units as they are),
    // and the poster is let run.
    workCounter.Exit(1);
    std::this_thread::yield();
    return nullptr;
}

void MThreadPool::RemoveTask(Task& task)
{
    MLockerT<1> lock(queueLock, true, 1);
    TakePostedTasks();
    Unlink(task);
}

char MThreadPool::CancelTask(Task& task, int waitRounds)
{
    {
        MLockerT<1> lock(queueLock, true, 1);
        // A posted request is queued first, so that it is cancelled with
        // the task and the ring keeps no reference to it.
        TakePostedTasks();
        task.cancel.store(1, std::memory_order_release);
        int const state = task.GetPlainState();
        if (state == Task::Queued)
        {
            Unlink(task);
            task.SetState(Task::Idle);
            task.followUp = nullptr;
            return 1;
        }
        if (state != Task::Running || waitRounds <= 0)
            return 0;
    }
    // A task is running exactly while a worker holds it, so waiting for the
    // state to change is waiting for the worker to let go of it.
    for (int round = 0; round < waitRounds && task.GetState() == Task::Running; ++round)
        usleep(1000);
    return 1;
}

void MThreadPool::DestroyThreads()
{
    std::lock_guard<std::mutex> guard(workersLock);
    DestroyThreadsLocked();
}

void MThreadPool::DestroyThreadsLocked()
{
    int const count = workers.GetCount();
    if (count == 0)
        return;
    for (int i = 0; i < count; ++i)
    {
        workers[i]->RequestStop();
        workers[i]->startSignal.Exit(1);
    }
    for (int i = 0; i < count; ++i)
        workCounter.Exit(1);
    // Wait until every body that started has ended.
    for (int i = 0; i < count; ++i)
    {
        ThreadType* worker = workers[i];
        if (worker->GetResult() == MThread::ResultStarted && worker->HasSystemThread())
        {
            while (!worker->bodyLock.Enter(true, 1, false))
            {
            }
            worker->bodyLock.Exit(1);
        }
    }
    workerCount.store(0, std::memory_order_release);
    workers.Clear(0, 1);
}
