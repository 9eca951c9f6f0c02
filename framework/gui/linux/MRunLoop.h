#pragma once

#include <cstdint>
#include <functional>

// The main thread's loop on Linux, where the plug-in has no GUI thread of
// its own: repeating timers and readable file descriptors, each with a
// callback that runs on the loop's thread between other events. A host
// supplies its own (the VST3 host's IRunLoop, the VST2 host's idle calls);
// MPollRunLoop serves tests, stand-alone runs and nested modal loops.
//
// One loop is current at a time (SetCurrent): MRunLoopTimer objects, and so
// every MTimer of the GUI, are installed on it and move with it. Callbacks
// may add and remove timers and descriptors, their own included. Main
// thread only.
class MRunLoop
{
public:
    using Callback = std::function<void()>;

    MRunLoop() = default;
    MRunLoop(MRunLoop const&) = delete;
    MRunLoop& operator=(MRunLoop const&) = delete;
    virtual ~MRunLoop();

    // A repeating timer whose first firing and interval are both
    // milliseconds (a period below 1 counts as 1); the id to remove it by,
    // above 0.
    virtual int AddTimer(int milliseconds, Callback callback) = 0;
    // Unknown ids are ignored.
    virtual void RemoveTimer(int id) = 0;
    // Calls callback whenever fd is readable; a second AddFd for the same
    // descriptor replaces its callback.
    virtual void AddFd(int fd, Callback callback) = 0;
    virtual void RemoveFd(int fd) = 0;

    // The loop every MRunLoopTimer runs on; null while there is none.
    static MRunLoop* GetCurrent();
    // Makes loop current (null: none): every started MRunLoopTimer leaves
    // the previous loop and is installed on this one, or waits for a loop.
    static void SetCurrent(MRunLoop* loop);
};

// A repeating timer on the current run loop. Started while a loop is
// current it is installed there and moves with MRunLoop::SetCurrent;
// without one it is pending: RunIfDue fires it when its period has passed
// on MPlatformMilliseconds since it started or last fired, so that an
// adapter without a loop can still drive it from its main-thread entry
// points. The callback runs on the loop's thread and may stop, restart or
// destroy the timer. Started timers are listed process-wide under a lock
// of their own, so they may be made and destroyed on any host thread; the
// loops themselves are the main thread's.
class MRunLoopTimer
{
public:
    explicit MRunLoopTimer(MRunLoop::Callback callback);
    MRunLoopTimer(MRunLoopTimer const&) = delete;
    MRunLoopTimer& operator=(MRunLoopTimer const&) = delete;
    // Stops the timer: no firing afterwards.
    ~MRunLoopTimer();

    // Removes a running timer first, then starts one of this period.
    void Start(int milliseconds);
    void Stop();
    bool IsRunning() const { return running; }
    // Started, but no loop is current.
    bool IsPending() const { return running && loop == nullptr; }
    int GetPeriod() const { return period; }

    // For a pending timer whose period has passed: fires it once and counts
    // the next period from now; true when it fired. Nothing for a timer on
    // a loop or stopped.
    bool RunIfDue();
    // RunIfDue for every started timer: for hosts without a loop (a VST2
    // host's idle calls). The number that fired. Main thread.
    static int RunAllDue();

private:
    friend class MRunLoop;

    void Install(MRunLoop* target);
    void Uninstall();
    void Fire();

    MRunLoop::Callback callback;
    bool running = false;
    int period = 0;
    MRunLoop* loop = nullptr;
    int loopTimer = 0;
    // When a pending timer is next due, in MPlatformMilliseconds.
    std::int64_t due = 0;
};
