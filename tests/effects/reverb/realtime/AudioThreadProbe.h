#pragma once

// Counts, on the threads that arm it, every heap allocation and release
// (malloc, calloc, realloc, free and so operator new and delete) and every
// blocking mutex acquisition (pthread_mutex_lock). Try-locks are not counted.
// Without the counting allocator (sanitizer builds) Available() is false.
namespace AudioThreadProbe
{
struct Counts
{
    long allocations = 0;
    long releases = 0;
    long locks = 0;
};

bool Available();
void Arm(bool on);
Counts Read();
void Clear();
} // namespace AudioThreadProbe
