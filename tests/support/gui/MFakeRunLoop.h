#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "linux/MRunLoop.h"

// A run loop for GUI tests on a clock of its own that only the test moves:
// Advance fires every timer that falls due on the way, in order of time
// (timers due at the same moment in the order they were added), each time
// as often as its period fits; a descriptor's callback runs when the test
// calls Ready. Callbacks may add and remove timers and descriptors, their
// own included. Not current by itself: MakeCurrent, and the destructor
// leaves the current loop unset when it is this one.
class MFakeRunLoop : public MRunLoop
{
public:
    MFakeRunLoop();
    ~MFakeRunLoop() override;

    int AddTimer(int milliseconds, Callback callback) override;
    void RemoveTimer(int id) override;
    void AddFd(int fd, Callback callback) override;
    void RemoveFd(int fd) override;

    void MakeCurrent() { MRunLoop::SetCurrent(this); }
    // Moves the clock on by milliseconds, firing what falls due.
    void Advance(std::int64_t milliseconds);
    // Runs the callback watching fd; false when none does.
    bool Ready(int fd);

    std::int64_t Now() const { return now; }
    int GetTimerCount() const { return int(timers.size()); }
    // The period of the timer added last (0 without timers).
    int GetLastPeriod() const { return timers.empty() ? 0 : timers.back().period; }

private:
    struct Timer
    {
        int id;
        int period;
        std::int64_t due;
        std::shared_ptr<Callback> callback;
    };
    struct Watch
    {
        int fd;
        std::shared_ptr<Callback> callback;
    };

    std::int64_t now = 0;
    int lastId = 0;
    std::vector<Timer> timers;
    std::vector<Watch> watches;
};
