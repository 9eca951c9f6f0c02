#pragma once

#include <atomic>
#include <pthread.h>

#include "events/MEvent.h"
#include "threads/MLock.h"
#include "threads/MSemaphore.h"
#include "threads/MSignal.h"

template <int N>
class MStringT;

// A system thread with a virtual body. The object owns one POSIX thread:
// Run starts it, the new thread raises StartEvent at once and runs Thread(),
// then FinishThread() and, when an event processor is set, queues FinishEvent
// there. Exceptions never leave the body: an MException ends it with the
// value -1, anything else is reported and ends it with 0.
//
// The destructor asks the thread to stop and joins it. A derived class whose
// body uses its own members must end the body before those members go: call
// StopSystemThread() in its destructor. A thread must not destroy its own
// MThread object. Run, the destructor and StopSystemThread may be called from
// any other thread.
class MThread
{
public:
    // The scheduling priorities of a thread, by the names that definitions
    // and settings use ("threadpriority"): "Idle", "Lowest", "Low",
    // "Normal", "High", "Highest", "Critical". The lookup ignores ASCII case
    // and gives 3 "Normal" for an empty or unknown text. Any thread.
    struct Priority
    {
        enum Enum : int
        {
            Idle = 0,
            Lowest = 1,
            Low = 2,
            Normal = 3,
            High = 4,
            Highest = 5,
            Critical = 6,
            Count = 7
        };
        static char const* const Names[Count + 1];
        static Enum ParseString(MStringT<60> const& text);
    };

    static constexpr int ResultNeverStarted = static_cast<int>(0x80000001u);
    static constexpr int ResultStarted = static_cast<int>(0x80000000u);

    MThread();
    MThread(MThread const&) = delete;
    MThread& operator=(MThread const&) = delete;
    virtual ~MThread();

    // Creates the system thread, which waits for Run before its body.
    void CreateSystemThread();
    // Starts the body, creating the system thread when needed. The body runs
    // once per system thread: Run on a thread that has started already only
    // resets the result and the stop requests.
    void Run();

    // The body; its value becomes the result. The base returns 0.
    virtual int Thread();
    // Called after the body on the thread itself. The base does nothing.
    virtual void FinishThread();

    // ResultNeverStarted, ResultStarted while running, then the body's value.
    int GetResult() const { return result.load(std::memory_order_acquire); }
    // Asks the body to end; bodies poll IsStopRequested().
    void RequestStop() { stopRequests.fetch_add(1, std::memory_order_acq_rel); }
    bool IsStopRequested() const { return stopRequests.load(std::memory_order_acquire) > 0; }
    bool HasSystemThread() const { return hasSystemThread.load(std::memory_order_acquire); }

    // Where FinishEvent is queued; null (the default) means no notification.
    void SetEventProcessor(MEventProcessor* processor) { eventProcessor = processor; }

    // Raised on the new thread just before the body, and through the event
    // processor after it.
    MEvent<MOnThreadNotifyParams> startEvent;
    MEvent<MOnThreadNotifyParams> finishEvent;

protected:
    // Asks the thread to stop, lets a thread still waiting to start skip its
    // body, and joins it. Does nothing when there is no system thread.
    void StopSystemThread();

private:
    friend void* MThreadProc(void* thread);
    friend class MThreadPool;

    pthread_t systemThread{};
    std::atomic<bool> hasSystemThread{false};
    MSignal startSignal;
    std::atomic<int> result{ResultNeverStarted};
    std::atomic<int> stopRequests{0};
    MLock threadLock;
    MSemaphore bodyLock;
    MEventProcessor* eventProcessor = nullptr;
};

// The start routine of every system thread made by MThread.
void* MThreadProc(void* thread);
