#pragma once

#include <cstdint>

#include "threads/MLock.h"
#include "threads/MSpinLock.h"

// Calls a function of this module when a thread that asked for it ends, so
// that per-thread caches can give their contents back. Unlike a
// thread_local object with a destructor, an armed hook does not keep the
// module file loaded after the host unloads it: Stop, from the module's
// static destruction, detaches it, and threads that end afterwards call
// nothing. Threads that never arm it cost nothing.
//
// Meant for objects of static storage duration: the hook is constant-
// initialised and trivially destructible, so it may be armed during static
// initialisation and destruction alike. A hook that goes away while threads
// are armed must be stopped first. Any thread.
class MThreadEndHook
{
public:
    using Function = void (*)(void* data);

    explicit constexpr MThreadEndHook(Function theFunction) noexcept : function(theFunction) {}
    MThreadEndHook(MThreadEndHook const&) = delete;
    MThreadEndHook& operator=(MThreadEndHook const&) = delete;

    // Calls function(data) on the calling thread when it ends (data not
    // null; a second call on one thread replaces the data). False when the
    // hook is stopped or the system has no per-thread slot left, and then
    // nothing is called for this thread. The first call of a thread may
    // allocate the system's per-thread slot.
    bool Arm(void* data) noexcept;
    // Detaches the hook: threads that end from now on call nothing, and
    // Arm fails. A function that is running on an ending thread finishes.
    void Stop() noexcept;

private:
    Function function;
    MPrivate::MSpinLock lock;
    std::uint32_t key = 0;
    bool created = false;
    bool stopped = false;
};
