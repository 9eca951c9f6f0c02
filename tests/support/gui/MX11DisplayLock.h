#pragma once

#include <chrono>
#include <string>

// One X11 test at a time on an X server, across processes. CTest's resource
// lock keeps apart the X11 tests of one CTest run; two runs given the same
// DISPLAY (the sanitizer trees' suites side by side, say) would still put a
// test's windows over another's, which then reads back the wrong pixels and
// sends its clicks to the other test's editor. The lock is an exclusive
// flock on a file named after the server (its host and display number, not
// the screen), held from a test's set-up to the end of its fixture;
// ending the process releases it too. Locks of two objects exclude each
// other as those of two processes do. A process that the holder started
// (a death test's child, which runs the test's set-up again) belongs to the
// holder's test: it finds the holder in its environment and has the lock
// without taking it.
class MX11DisplayLock
{
public:
    // The lock of the server that a display name of DISPLAY's form names;
    // not held yet.
    explicit MX11DisplayLock(std::string const& displayName);
    ~MX11DisplayLock();
    MX11DisplayLock(MX11DisplayLock const&) = delete;
    MX11DisplayLock& operator=(MX11DisplayLock const&) = delete;

    // Takes the lock if no other holder has it: whether it is held.
    bool TryTake();
    // Waits until no other holder has it, at most bound: whether it is
    // held.
    bool Take(std::chrono::milliseconds bound);
    // Take as an X11 test waits: at once when the server is free, else
    // with a line on standard error that says why the test waits, for as
    // long as a hung holder only could take (ten minutes).
    bool TakeForATest();
    bool Held() const { return held; }

    // The lock file of the server a display name names: the same for every
    // name of one server (":5", ":5.1", "unix:5").
    static std::string PathFor(std::string const& displayName);
    // The environment variable through which the holder's own processes
    // find it: "<holder's process id> <lock file>".
    static constexpr char const* HolderVariable = "DRIFT_X11_DISPLAY_HOLDER";

private:
    std::string name;
    std::string path;
    int descriptor = -1;
    bool held = false;
};
