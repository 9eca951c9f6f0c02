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
// other as those of two processes do.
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
    bool Held() const { return held; }

    // The lock file of the server a display name names: the same for every
    // name of one server (":5", ":5.1", "unix:5").
    static std::string PathFor(std::string const& displayName);

private:
    std::string path;
    int descriptor = -1;
    bool held = false;
};
