#pragma once

// The window registry's timer. OnTimer is the GUI timer's tick, called on
// the host's main thread every 1000 / FPS milliseconds; it is the only place
// where deferred events run.
class MWindows
{
public:
    // Sets denormals-are-zero and flush-to-zero for this thread, then runs the
    // events queued on MEventProcessor::Global. No exception leaves it.
    static void OnTimer();
};
