#pragma once

// Counts the blocking mutex acquisitions (pthread_mutex_lock; try-locks are
// not counted) that the calling thread makes while counting is on. The
// program replaces the C library's entry point for this; in a sanitized
// build, whose runtime owns the entry point, nothing is counted.
namespace LockCounter
{
extern thread_local bool counting;
extern thread_local long locks;
} // namespace LockCounter
