#pragma once

// Marks the calling thread as a real-time thread (the host's audio thread)
// for the life of the scope; scopes nest. Code that would otherwise take the
// event lock or grow a list asks IsActive() and takes its lock-free path
// instead. The plug-in core opens one around block processing and host
// automation requests. Any thread; costs one thread-local counter.
class MRealTimeScope
{
public:
    MRealTimeScope() noexcept { ++depth; }
    ~MRealTimeScope() { --depth; }
    MRealTimeScope(MRealTimeScope const&) = delete;
    MRealTimeScope& operator=(MRealTimeScope const&) = delete;

    // Whether the calling thread is inside a scope.
    static bool IsActive() noexcept { return depth > 0; }

private:
    // Initial-exec: one read relative to the thread pointer, without a call,
    // also in a module loaded at run time (whose thread-local block is in the
    // static block already, see MRSScratch.cpp).
    [[gnu::tls_model("initial-exec")]] static inline thread_local int depth = 0;
};
