#pragma once

#include "text/MString.h"

// The lock that puts the changes of a file shared between instances and
// processes one after the other: an advisory lock (flock) on the file
// "<file>.lock" beside it, created when missing and never deleted. Only
// writers take it; readers need none, because every write replaces the file
// by an atomic rename, so that a reader sees either the whole old or the
// whole new file. A writer takes the lock, checks that the file is still the
// one it last saw (MFileStamp), writes and lets go.
//
// The lock is re-entrant on the thread that holds it, and the process keeps
// one descriptor per lock file for all its holders; another thread of the
// process waits for it as another process does. A waiter tries again as
// soon as the lock file is closed anywhere (holders close it when they let
// go), else every few milliseconds. Waiting processes take turns: a waiter
// marks itself (a shared lock on the lock file's second byte), and a taker
// that finds another's mark lets it go first, for at most a second, so that
// a process saving again and again cannot keep a waiter out until its wait
// runs out. The wait lasts at most
// WaitMilliseconds, then the constructor throws MException with a message
// that names the file and asks to try again. Where the file system has no
// lock support, or the lock file cannot be opened (a folder without write
// permission), nothing is locked: IsHeld is false and only the writer's own
// stamp check guards; the write itself then reports its own failure.
//
// Held for a scope: never across a modal window or a call that may ask the
// user something. Any thread.
class MFileLock
{
public:
    static constexpr int WaitMilliseconds = 2000;

    // Takes the lock of file (the shared file's path, not the lock file's).
    explicit MFileLock(MStringT<60> const& file);
    ~MFileLock();
    MFileLock(MFileLock const&) = delete;
    MFileLock& operator=(MFileLock const&) = delete;

    // Whether the system lock is taken (false without lock support).
    bool IsHeld() const;

    // "<file>.lock" beside the file.
    static MStringT<60> GetLockPath(MStringT<60> const& file);

    // The process's record of one lock file it holds.
    struct Holding;

private:
    Holding* holding;
};
