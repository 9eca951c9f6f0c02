#pragma once

#include "containers/MList.h"

// The maximum of the last N values pushed, at a constant amortised cost per
// value: a ring of the last N values and a queue of ring positions whose
// values decrease from front to back (a value that a newer, larger value
// outlives can never be the maximum again, so it leaves the queue). The
// front of the queue is the window's maximum; it leaves when its slot is
// overwritten, N values later.
//
// The dynamics follower holds one per channel for its true peak hold. Both
// arrays hold N entries when N is below 3 and the next power of two at or
// above N otherwise (the list's own capacity rule). SetWindowSize allocates
// when the window grows, so owners call it in set-up; Reset and
// ProcessSamples run on the audio thread and never allocate. One thread at
// a time. Instantiated for float in the source file.
template <class T>
class MRunningMaximumT
{
public:
    // A window of one value.
    MRunningMaximumT() { SetWindowSize(1, 1); }

    // Sets N = max(1, n). Nothing happens when N is unchanged and force is
    // not set; otherwise both arrays are resized and the window restarts as
    // Reset leaves it.
    void SetWindowSize(int n, char force);
    // Restarts the window: write position 0, ring values 0, the queue holding
    // position 0 only and a last value of -3.4e38, so that the first value
    // pushed becomes the maximum whatever its sign.
    void Reset();
    // Pushes every input value; out[i] is the maximum of the last N values
    // up to and including in[i]. out may be in.
    void ProcessSamples(const T* in, T* out, int count);

    int GetWindowSize() const noexcept { return window; }

    int window = 1;
    int writePosition = 0;
    MStaticList<T, 2> ring; // the last window values
    T lastValue = static_cast<T>(-3.4e38);
    int queueLength = 1;
    int queueHead = 0;
    MStaticList<int, 2> queue; // ring positions, indexed modulo queueModulus
    int queueModulus = 1;
};

extern template class MRunningMaximumT<float>;
