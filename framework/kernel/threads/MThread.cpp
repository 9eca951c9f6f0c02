/*
 * Drives a virtual body on one POSIX thread through two semaphores. Run and StopSystemThread both
 * set startSignal, and MThreadProc decides from the stop count whether the wake-up means run or
 * skip. threadLock serialises creating, starting and joining; the new thread never takes it here.
 */
#include "threads/MThread.h"

#include <cstdint>

#include "runtime/MException.h"
#include "text/MKeywordResolver.h"

// Indexed by Enum, so the order must match; the null ends the list.
char const* const MThread::Priority::Names[Count + 1] = {"Idle", "Lowest",  "Low",      "Normal",
                                                         "High", "Highest", "Critical", nullptr};

MKEYWORD_PARSESTRING(MThread::Priority, MThread::Priority::Count, MThread::Priority::Normal)

MThread::MThread() : startSignal(), bodyLock(65535, 1) {}

MThread::~MThread()
{
    StopSystemThread();
}

void MThread::CreateSystemThread()
{
    MLockerT<1> lock(threadLock, true, 1);
    if (hasSystemThread.load(std::memory_order_acquire))
        return;
    // Default attributes: the system's stack size and priority.
    if (pthread_create(&systemThread, nullptr, MThreadProc, this) == 0)
        hasSystemThread.store(true, std::memory_order_release);
}

void MThread::Run()
{
    MLockerT<1> lock(threadLock, true, 1);
    // Both resets precede the signal: a stop request left standing would make the woken thread
    // skip its body.
    result.store(ResultStarted, std::memory_order_release);
    stopRequests.store(0, std::memory_order_release);
    CreateSystemThread();
    startSignal.Exit(1);
}

int MThread::Thread()
{
    return 0;
}

void MThread::FinishThread() {}

void MThread::StopSystemThread()
{
    MLockerT<1> lock(threadLock, true, 1);
    if (!hasSystemThread.load(std::memory_order_acquire))
        return;
    RequestStop();
    // A thread still waiting to start wakes, sees the request and skips its
    // body.
    startSignal.Exit(1);
    // threadLock stays held during the join, so the body must not call Run on its own object here.
    pthread_join(systemThread, nullptr);
    hasSystemThread.store(false, std::memory_order_release);
}

void* MThreadProc(void* argument)
{
    if (argument == nullptr)
        return nullptr;
    MThread& thread = *static_cast<MThread*>(argument);
    // A failed wait (an interrupted system call) is simply retried.
    while (!thread.startSignal.Enter(true, 1, false))
    {
    }
    // The semaphore starts with one unit; holding it marks the body as unfinished, which
    // MThreadPool waits on.
    while (!thread.bodyLock.Enter(true, 1, false))
    {
    }
    intptr_t value = 0;
    try
    {
        if (!thread.IsStopRequested())
        {
            MOnThreadNotifyParams started(nullptr, &thread);
            thread.startEvent.ExecuteImmediately(started);
            // The inner try lets FinishThread and the finish event follow an MException; other
            // exceptions skip both.
            try
            {
                int const result = thread.Thread();
                thread.result.store(result, std::memory_order_release);
                value = result;
            }
            catch (MException const&)
            {
                value = -1; // the result field keeps ResultStarted
            }
            thread.FinishThread();
            if (thread.eventProcessor != nullptr)
                thread.finishEvent.Execute(thread.eventProcessor, MOnThreadNotifyParams(nullptr, &thread));
        }
    }
    catch (...)
    {
        MReportUnexpectedException("MThreadProc");
        value = 0;
    }
    // Reached on every path, including a skipped body.
    thread.bodyLock.Exit(1);
    return reinterpret_cast<void*>(value);
}
