#pragma once

#include <string>

// Keeps the call stack of every allocation the allocation trap counts and
// of every wait the wait probe counts, so that a report can say where each
// came from: each distinct stack once, with how often it was seen. Storage
// is preallocated; a new stack beyond MaxEvents is only counted. Stacks are
// return addresses; Symbolize names the function an address lies in from
// the symbol tables of its file, so functions of a loaded module that
// exports nothing are named as well.
//
// Start and Stop on the test's thread while nothing is counted; the
// recording itself runs on the counted threads.
class MRealTimeRecorder
{
public:
    static constexpr int MaxEvents = 4096;
    static constexpr int MaxFrames = 48;

    struct Event
    {
        char const* what; // "malloc", "futex wait", ...
        long count;       // how often this stack was seen
        int frames;
        void* stack[MaxFrames];
    };

    struct Frame
    {
        std::string function; // demangled; empty when unknown
        std::string file;     // the object file the address lies in
    };

    // Observes both counters from now on and forgets earlier events.
    static void Start();
    static void Stop();
    // Distinct stacks recorded.
    static int GetEventCount() noexcept;
    // Events of stacks that found the storage full.
    static long GetOverflowCount() noexcept;
    static Event const& GetEvent(int index) noexcept;
    static Frame Symbolize(void const* address);
};
