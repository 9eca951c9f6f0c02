#pragma once

#include "containers/MList.h"

// The plain integer-sample delay line: a ring of samples whose length is the
// delay. It compensates latency in the plug-in pipeline, delays branches of
// the module grid and the band splitters, and stores the reverb network's
// delays, combs and all-passes.
//
// A fresh line (no length set) and a line whose last requested length was 0
// or less pass the signal through unchanged; a request of 0 or less still
// keeps a one-sample ring so that a later request of 1 resumes at once. The
// length can change three ways: SetCount stretches the stored signal to the
// new length, SetCountZeroIfChanged clears it, SetCountNoInterpolation leaves
// the samples unspecified (its callers clear the line right after).
//
// The line owns its samples; copies are deep. One thread at a time. The
// processing calls and GetSamplesAndMultiply run on the audio thread and
// never allocate (the in-place form uses 128 samples of stack scratch); the
// setters allocate only when the storage's capacity cannot hold the new
// length (CanHold), so audio-thread owners reserve their lines in set-up
// (Reserve) or have longer storage made elsewhere and hand it over between
// blocks (ExchangeStorage). EnsureBeginning never allocates.
template <class T>
class MDelay
{
public:
    // Shrinking below this many samples keeps the storage, so that a delay
    // moving up and down does not reallocate each time.
    static constexpr int KeepStorageBelow = 1250000;

    MDelay() = default;
    MDelay(const MDelay&) = default;
    MDelay(MDelay&&) noexcept = default;
    MDelay& operator=(const MDelay&) = default;
    MDelay& operator=(MDelay&&) noexcept = default;
    virtual ~MDelay();

    // Changes the length keeping the stored signal, resampled to the new
    // length by linear interpolation so the output continues without a jump.
    // Compares max(length, 1) with the delay length; false when unchanged.
    bool SetCount(int length);
    // SetCount without turning the ring: the same samples, oldest first, and
    // the same answer, but while the oldest sample lies within the first
    // eighth of the ring and the storage holds the new length and the
    // samples before the oldest once more within its capacity, the stretch
    // runs where the ring lies (those samples copied behind it, and what
    // the stretch leaves past the new length back to the front), so that
    // the oldest sample keeps its index instead of the whole ring moving to
    // index 0; otherwise it is SetCount. For owners that read the line only
    // through its position (an automated length stretches the line every
    // block: it turns once in several blocks). Never allocates where
    // SetCount would not.
    bool SetCountKeepingPosition(int length);
    // Changes the length leaving the samples unspecified. Compares the
    // request itself with the delay length; false when unchanged.
    bool SetCountNoInterpolation(int length);
    // Changes the length and clears the line; when the request equals the
    // delay length nothing changes (false) and the signal is kept.
    bool SetCountZeroIfChanged(int length);

    // Rotates the ring so that its oldest sample sits at index 0; in place
    // when the storage holds no room for a copy. Never allocates.
    void EnsureBeginning();

    // Whether the storage holds length samples without allocating: a
    // setter asked for it (or a shorter length) allocates nothing.
    bool CanHold(int length) const noexcept;
    // The longest length the storage holds without allocating (0 for none).
    int GetHoldableLength() const noexcept;
    // Makes room for lengths up to length, keeping the ring. Set-up only:
    // allocates when the storage is smaller.
    void Reserve(int length);
    // The zeroed storage (its count) that a line of length takes over to
    // hold it: the count rule's power of two, so that the line grows within
    // it without a new block.
    static int StorageFor(int length) noexcept
    {
        return static_cast<int>(MListBase::FitCapacity(length > 1 ? length : 1, 0));
    }
    // Whether storage is worth taking over: larger than the line's own and
    // long enough for its ring.
    bool CanTake(const MStaticList<T, 0>& storage) const noexcept
    {
        return storage.GetCount() >= delayLength && storage.GetCapacity() > samples.GetCapacity();
    }
    // Takes storage (at least the delay length long, zeroed past it by its
    // maker) in place of its own, keeping the ring with its oldest sample at
    // index 0; the line's old storage is left in storage for its owner to
    // free. Never allocates.
    void ExchangeStorage(MStaticList<T, 0>& storage) noexcept;

    // Delays a block in place.
    void ProcessSamples(T* samples, int count);
    // Delays in into out; the same buffer for both is the in-place form,
    // other overlaps are not supported.
    void ProcessSamples(const T* in, T* out, int count);

    // Reads count stored samples starting offset samples after the oldest one
    // (offset 0 is the oldest, D - t the sample written t samples ago),
    // multiplied by gain, into out, or added to out when add is set. Every
    // offset and count wraps around the ring; a line without a length reads
    // as silence. Does not change the line.
    void GetSamplesAndMultiply(int offset, T* out, int count, T gain, char add) const;

    // Chunk access for owners that compute each loop value from the delayed
    // one (combs, all-passes): ReadChunk copies the count (1 to length)
    // samples that leave the line next, without moving the position;
    // WriteChunk then stores count values there and advances the position
    // (a whole-length chunk rewrites the ring from index 0). Never allocate.
    void ReadChunk(T* out, int count) const noexcept;
    void WriteChunk(const T* in, int count) noexcept;
    // ReadChunk, a computation and WriteChunk in one pass over the ring,
    // without the two copies: step(i, v) gets the i-th of the count (1 to
    // length) samples that leave the line next and returns the value that
    // takes its place. The position then advances by count; a whole-length
    // chunk leaves it where it was, with the ring holding the same samples
    // from it as WriteChunk leaves from index 0. Never allocates.
    template <class Step>
    void UpdateChunk(int count, Step&& step) noexcept
    {
        T* const ring = samples.GetData();
        int const first = count < delayLength - position ? count : delayLength - position;
        T* const at = ring + position;
        for (int i = 0; i < first; ++i)
            at[i] = step(i, at[i]);
        T* const wrapped = ring - first;
        for (int i = first; i < count; ++i)
            wrapped[i] = step(i, wrapped[i]);
        position += count;
        if (position >= delayLength)
            position -= delayLength;
    }

    int GetDelayLength() const noexcept { return delayLength; }
    int GetRequestedLength() const noexcept { return requestedLength; }
    int GetPosition() const noexcept { return position; }
    // For owners that write the ring themselves (within 0 .. length - 1).
    void SetPosition(int index) noexcept { position = index; }
    bool IsBypassed() const noexcept { return requestedLength <= 0; }

    // The sample storage; its first GetDelayLength() elements form the ring,
    // the oldest at GetPosition(). The element count may exceed the length.
    MStaticList<T, 0>& GetSamples() noexcept { return samples; }
    const MStaticList<T, 0>& GetSamples() const noexcept { return samples; }

private:
    void SetStorageCount(int n);
    void ReadRing(T* out, int count) const;
    void WriteRing(const T* in, int count);

    MStaticList<T, 0> samples;
    int delayLength = 0;
    int requestedLength = 0;
    int position = 0;
};

extern template class MDelay<float>;
