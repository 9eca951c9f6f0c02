#pragma once

#include "containers/MList.h"
#include "delays/MDelayCopy.h"

#include <algorithm>

// A delay line with a read cursor and a write cursor of its own. A node can
// take a chunk of delayed samples out of the line, run it through filters
// and sub-networks, and write the chunk's loop signal back afterwards, or
// read ahead of its writes. Both cursors always move by the same counts over
// time, so the line delays by exactly its length; a chunk read before its
// write must not be longer than the line.
//
// The length changes only through SetCount, which stretches or squeezes the
// stored signal onto the new length (a sounding delay glides instead of
// clicking). A new or cleared line has no length and must not process.
//
// The line owns its samples; copies are deep. One thread at a time. Read,
// Write and the processing calls never allocate (the in-place form uses 128
// samples of stack scratch); SetCount and EnsureBeginning allocate when the
// storage must grow, so owners call them in set-up.
template <class T>
class MDelaySeparateRead
{
public:
    // Shrinking below this many samples keeps the storage.
    static constexpr int KeepStorageBelow = 1250000;

    MDelaySeparateRead() = default;
    MDelaySeparateRead(const MDelaySeparateRead&) = default;
    MDelaySeparateRead(MDelaySeparateRead&&) noexcept = default;
    MDelaySeparateRead& operator=(const MDelaySeparateRead&) = default;
    MDelaySeparateRead& operator=(MDelaySeparateRead&&) noexcept = default;
    virtual ~MDelaySeparateRead();

    // Sets the length to max(count, 1), resampling the stored signal onto it
    // and restarting both cursors at 0; false (nothing touched) when the
    // length is unchanged.
    bool SetCount(int count);
    // Rotates the ring so that the write cursor becomes 0, keeping what the
    // line will deliver.
    void EnsureBeginning();
    // Empties the line: no length, cursors 0, storage freed.
    void Clear() noexcept;

    // Copies the next count (1 <= count <= length) delayed samples to out
    // and advances the read cursor.
    void Read(T* out, int count) noexcept;
    // Stores count (at most length) samples at the write cursor and advances it.
    void Write(const T* in, int count) noexcept;
    // Reading in place, for owners that use the delayed samples where they
    // lie instead of copying them: the next ReadRun() samples Read would
    // deliver start at ReadPointer(), those after them at the ring's start
    // (GetBuffer()); SkipRead then moves the read cursor as Read(count)
    // would.
    const T* ReadPointer() const noexcept { return buffer.GetData() + readCursor; }
    int ReadRun() const noexcept { return length - readCursor; }
    void SkipRead(int count) noexcept
    {
        readCursor += count;
        if (readCursor >= length)
        {
            readCursor -= length;
            TakeBackFrom(readCursor);
        }
    }

    // Writing in place, for owners that compute the loop signal straight
    // into the line: the next WriteRun() samples Write would store go from
    // WritePointer() on, those after them from the ring's start
    // (WriteBuffer()); SkipWrite then moves the write cursor as
    // Write(count) would.
    T* WritePointer() noexcept { return buffer.GetData() + writeCursor; }
    T* WriteBuffer() noexcept
    {
        TakeBackFrom(0);
        return buffer.GetData();
    }
    int WriteRun() const noexcept { return length - writeCursor; }
    void SkipWrite(int count) noexcept
    {
        Overwritten(count);
        writeCursor += count;
        if (writeCursor >= length)
        {
            writeCursor -= length;
            TakeBackFrom(writeCursor);
        }
    }

    // Running on past the ring's end, for owners whose chunks pass it and
    // would rather take them in one run than in two pieces: the storage may
    // hold samples beyond the ring (GetSpare() of them; ReserveSpare makes
    // room in set-up, a long line only within the storage it has, and
    // SetCount may take it back when a long line shrinks).
    // MirrorStart(count) copies the ring's first count samples (at most
    // GetSpare()) there, so the next ReadRun() + count samples Read would
    // deliver lie in one run from ReadPointer(). An owner that has written
    // count samples (at most the length and WriteRun() + GetSpare()) in one run from
    // WritePointer() moves the write cursor with SkipWriteRun(count), which
    // first moves those that lie past the ring's end to its start, where
    // Write would have put them. Until then the samples past the end stand
    // for the ring's first ones: a read or write of those in between must
    // run on past the end too.
    //
    // The samples a run wrote past the end stay there as the ring's first
    // ones (lent) until something reaches the ring's start other than the
    // next run through the end: every other access moves them back first
    // (the storage's start, Read, Write, the processing and set-up calls),
    // and a cursor that passes the end moves back those it would stand on,
    // so a line whose every pass of its end is a run copies only the part
    // by which one run's samples past the end outnumber the next one's.
    int GetSpare() const noexcept { return buffer.GetCount() - length; }
    void ReserveSpare(int count);
    // Makes room for count samples of storage (ring and spare together),
    // keeping the ring and the length: a fresh line that will take room past
    // its end takes one block for both instead of growing twice. Set-up
    // only: allocates when the storage is smaller.
    void Reserve(int count);
    // (In line: an owner takes them for each of its lines that passes an
    // end, about as often as a block.)
    // The samples past the end that still equal the ring's first ones (the
    // last run through the end moved them there, or the last mirror copied
    // them) are not copied again.
    void MirrorStart(int count) noexcept
    {
        if (count <= mirrored)
            return;
        T* p = buffer.GetData();
        MDelayCopySamples(p + mirrored, p + length + mirrored, count - mirrored);
        mirrored = count;
    }
    void SkipWriteRun(int count) noexcept
    {
        const int past = count - (length - writeCursor);
        if (past > 0)
        {
            // The run wrote the ring from the write cursor to its end, and
            // its first past samples past the end, where they stay lent;
            // those lent before beyond them go back to the ring, where the
            // write cursor now stands, and so do any the read cursor stands
            // on.
            TakeBackFrom(past);
            lent = past;
            TakeBackFrom(readCursor);
            mirrored = std::max(past, std::min(mirrored, writeCursor));
            writeCursor = past;
            return;
        }
        SkipWrite(count);
    }

    // Delays a block from in to out (the same buffer is the in-place form).
    void ProcessSamples(const T* in, T* out, int count) noexcept;
    // Delays a block in place.
    void ProcessSamples(T* samples, int count) noexcept;

    int GetLength() const noexcept { return length; }
    int GetReadCursor() const noexcept { return readCursor; }
    int GetWriteCursor() const noexcept { return writeCursor; }
    // The storage; its first GetLength() elements form the ring.
    const MStaticList<T, 0>& GetBuffer() const noexcept
    {
        TakeBackFrom(0);
        return buffer;
    }

private:
    // A write of count samples from the write cursor on leaves the samples
    // past the end equal to the ring's first ones only before the cursor
    // (none where it wraps to the start).
    void Overwritten(int count) noexcept
    {
        if (writeCursor + count > length)
            mirrored = 0;
        else if (writeCursor < mirrored)
            mirrored = writeCursor;
    }

    // Moves the lent samples from index from on back to the ring (they stay
    // past the end too, so they still count as mirrored): both cursors
    // always stand at or after the lent ones.
    void TakeBackFrom(int from) const noexcept
    {
        if (lent > from)
            TakeBack(from);
    }
    void TakeBack(int from) const noexcept;

    // Mutable for TakeBack: the ring's content as every caller sees it
    // does not change when the lent samples move back.
    mutable MStaticList<T, 0> buffer;
    int length = 0;
    int writeCursor = 0;
    int readCursor = 0;
    // How many of the ring's first samples the samples past its end equal
    // (never fewer than are lent).
    int mirrored = 0;
    // How many of the ring's first samples lie past its end alone: the
    // ring's own places hold older ones.
    mutable int lent = 0;
};

extern template class MDelaySeparateRead<float>;
