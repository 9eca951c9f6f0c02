/*
 * Runs a read and a write cursor round one ring whose first samples may for a while lie only past
 * its end (lent). SetCount rotates the ring through EnsureBeginning before resampling it, and the
 * processing calls pair Read with Write in chunks no longer than the line, or go sample by sample
 * for short runs. Code here that reaches the ring's start calls TakeBackFrom first, so lent
 * samples are home before that.
 */
#include "delays/MDelaySeparateRead.h"

#include <algorithm>

#include "delays/MDelayCopy.h"
#include "interpolation/MInterpolation.h"
#include "MIpp.h"

template <class T>
MDelaySeparateRead<T>::~MDelaySeparateRead() = default;

// Copies the first w samples behind the ring, then slides d samples down from w, so old index (w +
// i) % d ends at i. With d = 8 and w = 3, a read cursor of 1 becomes (8 + 1 - 3) % 8 = 6. A line
// without a length has w = 0 and returns before the modulo.
template <class T>
void MDelaySeparateRead<T>::EnsureBeginning()
{
    TakeBackFrom(0);
    const int w = writeCursor;
    if (w == 0)
        return;
    const int d = length;
    if (buffer.GetCount() < d + w)
        buffer.SetCountZeroIfChanged(d + w);
    T* p = buffer.GetData();
    MDelayCopySamples(p, p + d, w);
    ippsMove_32f(p + w, p, d);
    mirrored = 0;
    readCursor = (d + readCursor - w) % d;
    writeCursor = 0;
}

template <class T>
bool MDelaySeparateRead<T>::SetCount(int count)
{
    const int n = std::max(count, 1);
    const int d = length;
    if (n == d)
        return false;
    EnsureBeginning();
    // Growing needs its room before the stretch; shrinking squeezes while the old samples are
    // still stored. Below KeepStorageBelow the count stays, so going from 1000 to 600 leaves at
    // least 400 spare samples.
    if (n > d)
    {
        if (buffer.GetCount() < n)
            buffer.SetCountZeroIfChanged(n);
        MInterpolation::ResizeBuffer<T>(buffer.GetData(), d, n);
    }
    else
    {
        MInterpolation::ResizeBuffer<T>(buffer.GetData(), d, n);
        if (n >= KeepStorageBelow)
        {
            buffer.SetCountZeroIfChanged(n);
            if (MListBase::FitCapacity(n, 0) != buffer.GetCapacity())
                buffer.AllocateSpecific(static_cast<int>(MListBase::FitCapacity(n, 0)));
        }
    }
    length = n;
    readCursor = 0;
    mirrored = 0;
    return true;
}

template <class T>
void MDelaySeparateRead<T>::Clear() noexcept
{
    buffer.Clear(false, true);
    lent = 0;
    length = 0;
    writeCursor = 0;
    readCursor = 0;
    mirrored = 0;
}

template <class T>
void MDelaySeparateRead<T>::Read(T* out, int count) noexcept
{
    const int first = std::min(count, length - readCursor);
    // Only a wrapping read touches the ring's start: 5 samples from cursor 8 of 10 are 2 from the
    // end and 3 from index 0.
    if (first < count)
        TakeBackFrom(0);
    const T* ring = buffer.GetData();
    MDelayCopySamples(ring + readCursor, out, first);
    MDelayCopySamples(ring, out + first, count - first);
    readCursor += count;
    if (readCursor >= length)
    {
        readCursor -= length;
        TakeBackFrom(readCursor);
    }
}

template <class T>
void MDelaySeparateRead<T>::Write(const T* in, int count) noexcept
{
    const int first = std::min(count, length - writeCursor);
    const int past = count - first;
    T* ring = buffer.GetData();
    // Must precede the copies: lent samples moved home afterwards would overwrite the new ones.
    if (past > 0)
        TakeBackFrom(0);
    Overwritten(count);
    MDelayCopySamples(in, ring + writeCursor, first);
    MDelayCopySamples(in + first, ring, past);
    writeCursor += count;
    if (writeCursor >= length)
    {
        writeCursor -= length;
        TakeBackFrom(writeCursor);
    }
}

template <class T>
void MDelaySeparateRead<T>::ReserveSpare(int count)
{
    if (count <= 0 || buffer.GetCount() >= length + count)
        return;
    // A long line takes the room only within the storage it has: where the
    // storage would grow to the next power of two, that is as much again.
    if (length >= KeepStorageBelow && length + count > buffer.GetCapacity())
        return;
    TakeBackFrom(0);
    buffer.SetCountZeroIfChanged(length + count);
    mirrored = 0;
}

template <class T>
void MDelaySeparateRead<T>::Reserve(int count)
{
    const long long wanted = MListBase::FitCapacity(std::max(count, 1), 0);
    TakeBackFrom(0);
    if (wanted > buffer.GetCapacity())
        buffer.AllocateSpecific(static_cast<int>(wanted));
}

template <class T>
void MDelaySeparateRead<T>::ProcessSamples(const T* in, T* out, int count) noexcept
{
    // The chunk loop below fills out before Write reads in, so a shared buffer would lose its
    // input.
    if (in == out)
    {
        ProcessSamples(out, count);
        return;
    }
    if (count <= 0 || length <= 0)
        return;
    TakeBackFrom(0);
    // The short loop writes the ring without calling Overwritten, so the mirror is dropped up
    // front.
    mirrored = 0;
    const int d = length;
    if (count > d && d <= 16)
    {
        T* ring = buffer.GetData();
        for (int i = 0; i < count; ++i)
        {
            out[i] = ring[readCursor];
            ring[writeCursor] = in[i];
            if (++readCursor == d)
                readCursor = 0;
            if (++writeCursor == d)
                writeCursor = 0;
        }
        return;
    }
    for (int done = 0; done < count;)
    {
        const int c = std::min(d, count - done);
        Read(out + done, c);
        Write(in + done, c);
        done += c;
    }
}

template <class T>
void MDelaySeparateRead<T>::ProcessSamples(T* samples, int count) noexcept
{
    if (count <= 0 || length <= 0)
        return;
    TakeBackFrom(0);
    mirrored = 0;
    const int d = length;
    // A step never exceeds d, since each chunk is read before it is written: 300 samples through d
    // = 200 go as 128, 128 and 44.
    int step = 1;
    if (count >= 128 && d >= 128)
        step = 128;
    else if (count >= 16 && d >= 16)
        step = 16;
    if (step == 1)
    {
        T* ring = buffer.GetData();
        for (int i = 0; i < count; ++i)
        {
            const T y = ring[readCursor];
            ring[writeCursor] = samples[i];
            samples[i] = y;
            if (++readCursor == d)
                readCursor = 0;
            if (++writeCursor == d)
                writeCursor = 0;
        }
        return;
    }
    T scratch[128];
    for (int done = 0; done < count;)
    {
        const int c = std::min(step, count - done);
        Read(scratch, c);
        Write(samples + done, c);
        MDelayCopySamples(scratch, samples + done, c);
        done += c;
    }
}

// With lent = 5 and from = 2, samples 2 to 4 are copied home and 0 and 1 stay lent. The copies
// past the end remain, so mirrored still holds.
template <class T>
void MDelaySeparateRead<T>::TakeBack(int from) const noexcept
{
    T* p = buffer.GetData();
    MDelayCopySamples(p + length + from, p + from, lent - from);
    lent = from;
}

template class MDelaySeparateRead<float>;
