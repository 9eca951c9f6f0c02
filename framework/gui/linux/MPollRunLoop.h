#pragma once

#include <memory>
#include <vector>

#include "MRunLoop.h"

// A run loop of its own on poll(2), each timer a timerfd (CLOCK_MONOTONIC):
// for tests, stand-alone runs and the nested loops of modal windows. A
// timer that fell behind fires once, not once per missed period. Run may
// nest (a callback running a modal loop); each Run returns after the Quit
// meant for it. Main thread only.
class MPollRunLoop : public MRunLoop
{
public:
    MPollRunLoop();
    // Closes the timers' descriptors; the watched descriptors stay open.
    ~MPollRunLoop() override;

    // Throws MException when the system has no timer descriptor left.
    int AddTimer(int milliseconds, Callback callback) override;
    void RemoveTimer(int id) override;
    void AddFd(int fd, Callback callback) override;
    void RemoveFd(int fd) override;

    // Waits up to timeoutMs (-1: without limit) for due timers and readable
    // descriptors and runs their callbacks once each, in the order they
    // were added (timers first); the number of callbacks run. Returns 0 at
    // once when nothing is installed.
    int RunOnce(int timeoutMs);
    // Runs rounds until Quit is called for this run.
    void Run();
    // Ends the innermost Run after the current round.
    void Quit();

private:
    struct Entry
    {
        int id = 0; // timers: the id given out; descriptors: a serial
        int fd = -1;
        bool timer = false;
        std::shared_ptr<Callback> callback;
    };

    int IndexOf(int id) const;

    std::vector<Entry> entries;
    int lastId = 0;
    std::vector<bool*> quitFlags;
};
