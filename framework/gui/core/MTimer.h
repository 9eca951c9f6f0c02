#pragma once

#include "events/MEvent.h"
#include "linux/MRunLoop.h"

// The GUI's periodic timer: every period it calls the virtual OnTimer on
// the main thread, from the current run loop (MRunLoop); the base OnTimer
// runs the notify event's listeners at once, in the order they were added.
// Classes that need a tick derive from it and override OnTimer (the window
// registry's frame tick). Without a run loop a started timer waits for one
// (MRunLoopTimer). Stopped after construction; Start on a running timer
// restarts it with the new period; destruction stops it. Main thread.
class MTimer
{
public:
    MTimer();
    MTimer(MTimer const&) = delete;
    MTimer& operator=(MTimer const&) = delete;
    virtual ~MTimer();

    // Removes a running timer, then installs one whose first firing and
    // interval are both milliseconds; 0 fires once, at the loop's next turn.
    void Start(int milliseconds);
    void Stop();
    bool IsRunning() const { return timer.IsRunning(); }

    // Runs the notify event's listeners at once with empty parameters. A
    // listener's MException is dropped, anything else reported as "SYSTEM
    // EXCEPTION! {0}"; the next listener runs.
    virtual void OnTimer();

    // The listeners of every tick.
    MEvent<MOnNotifyParams, MHandlerNoAdditionals> OnNotify;

protected:
    MRunLoopTimer timer;
};
