#pragma once

#include "containers/MList.h"

// A ring-buffer delay whose length glides to a new value instead of jumping:
// after SetCount(a) the read point moves so that the delay changes linearly
// from the old value to a over the next a output samples (the pitch bends
// while it glides). Delays of two samples or less jump at once, the ring
// filled with the last sample written. A line without a length passes the
// signal through.
//
// The line owns its ring (a power of two larger than the length). One thread
// at a time: the processing calls run on the audio thread and never
// allocate; SetCount may grow the ring, so owners size the line in set-up
// (a shorter length never allocates).
template <class T>
class MDelayMod
{
public:
    // Longest delay: longer requests are shortened to it.
    static constexpr int MaximumLength = 1 << 28;

    MDelayMod() = default;
    MDelayMod(const MDelayMod&) = default;
    MDelayMod(MDelayMod&&) noexcept = default;
    MDelayMod& operator=(const MDelayMod&) = default;
    MDelayMod& operator=(MDelayMod&&) noexcept = default;
    virtual ~MDelayMod();

    // Sets the target delay in samples; returns 1 when anything changed. A
    // length below 1 turns the line off (the ring storage stays).
    int SetCount(int length);
    // Delays a block in place, gliding while a glide runs.
    void ProcessSamples(T* buffer, int n);
    // Delays a block in place at the integer read point.
    void ProcessSamplesNonInterpolated(T* buffer, int n);
    // Rotates the ring left by readPosition when the write point lies before
    // it, so the ring can grow at its end without splitting the history.
    void EnsureWriteAfterRead(int readPosition);

    // Whether SetCount(length) and every glide to it run inside the storage
    // the ring has: a ring that grows while it glides rotates its history
    // into room behind it, so a length needs twice its ring.
    bool CanHold(int length) const noexcept;
    // The longest length the storage holds (0 for none).
    int GetHoldableLength() const noexcept;
    // Makes room for lengths up to length without touching the ring or its
    // samples. Set-up only: allocates when the storage is smaller.
    void Reserve(int length);
    // The zeroed storage (its count) that holds length.
    static int StorageFor(int length) noexcept;
    // Whether storage is larger than the ring's own and holds its samples.
    bool CanTake(const MStaticList<T, 0>& storage) const noexcept
    {
        return storage.GetCount() >= ring.GetCount() && storage.GetCapacity() > ring.GetCapacity();
    }
    // Takes zeroed storage (CanTake) in place of its own with the ring's
    // samples where they were; the old storage is left in storage for its
    // owner to free. Never allocates.
    void ExchangeStorage(MStaticList<T, 0>& storage) noexcept;

    int GetLength() const noexcept { return length; }
    int GetRequestedLength() const noexcept { return requestedLength; }
    int GetRingSize() const noexcept { return ringSize; }
    int GetWritePosition() const noexcept { return writePosition; }
    int GetReadPosition() const noexcept { return readPosition; }
    double GetGlidePosition() const noexcept { return glidePosition; }
    double GetGlideIncrement() const noexcept { return glideIncrement; }
    int GetGlideRemaining() const noexcept { return glideRemaining; }
    const MStaticList<T, 0>& GetRing() const noexcept { return ring; }

    // Set by the owner: the next SetCount discards a running glide together
    // with the whole ring. Cleared by that SetCount.
    bool resetPending = false;

private:
    void Wipe();
    void Rotate(int r);

    MStaticList<T, 0> ring;
    int length = 0;
    int requestedLength = 0;
    int ringSize = 0;
    int writePosition = 0;
    int readPosition = 0;
    double glidePosition = 0.0;
    double glideIncrement = 0.0;
    int glideRemaining = 0;
};

extern template class MDelayMod<float>;
