#include "delays/MDelayMod.h"

#include <algorithm>
#include <bit>
#include <cmath>

#include "delays/MDelayCopy.h"
#include "MAccelerate.h"
#include "MIpp.h"

namespace
{
// The count samples of block leave for to, those of from take their
// places (the three lie apart): block is copied out before from is copied
// in, short pieces in line (a loop of both would become two calls of the
// library's block move).
inline void DelayModExchange(const float* from, float* to, float* block, int count) noexcept
{
    MDelayCopySamples(block, to, count);
    MDelayCopySamples(from, block, count);
}
} // namespace

template <class T>
MDelayMod<T>::~MDelayMod() = default;

template <class T>
void MDelayMod<T>::Wipe()
{
    length = 0;
    ringSize = 0;
    writePosition = 0;
    readPosition = 0;
    glidePosition = 0.0;
    glideIncrement = 0.0;
    glideRemaining = 0;
}

template <class T>
int MDelayMod<T>::SetCount(int a)
{
    if (a < 1)
    {
        Wipe();
        requestedLength = 0;
        return 1;
    }
    a = std::min(a, MaximumLength);
    if (resetPending)
    {
        resetPending = false;
        if (glideRemaining > 0)
        {
            ring.Clear(false, true);
            Wipe();
        }
    }
    if (a == length)
        return 0;

    // The smallest power of two above a, at least 2.
    const int size = std::max(2, static_cast<int>(std::bit_ceil(static_cast<unsigned>(a) + 1u)));
    if (length == 0)
    {
        ringSize = size;
        if (ring.GetCount() < ringSize)
            ring.SetCountZeroIfChanged(ringSize);
        vDSP_vclr(ring.GetData(), 1, static_cast<vDSP_Length>(ringSize));
        glidePosition = 0.0;
        glideIncrement = 0.0;
        glideRemaining = 0;
        requestedLength = length = a;
        readPosition = 0;
        writePosition = a;
        return 1;
    }

    // The current delay and the newest sample, taken before the ring grows.
    const double current = glideRemaining > 0
                               ? std::fmod(writePosition - glidePosition + ringSize, static_cast<double>(ringSize))
                               : static_cast<double>(length);
    const T last = ring[(writePosition - 1 + ringSize) % ringSize];
    if (a > length && ringSize < size)
    {
        // A glide reads the history between the read and the write point, so
        // it must not be split by the new end of the ring.
        const int r = glideRemaining > 0 ? static_cast<int>(glidePosition) : readPosition;
        if (current > 2.0 && writePosition < r)
            Rotate(r);
        ringSize = size;
        if (ring.GetCount() < ringSize)
            ring.SetCountZeroIfChanged(ringSize);
    }

    requestedLength = a;
    if (current > 2.0)
    {
        if (glideRemaining <= 0)
            glidePosition = readPosition;
        glideIncrement = current / a;
        glideRemaining = a;
        length = a;
        return 1;
    }

    // Short delays jump: the whole ring holds the last sample written.
    glideRemaining = 0;
    readPosition = ((writePosition - a) % ringSize + ringSize) % ringSize;
    vDSP_vfill(&last, ring.GetData(), 1, static_cast<vDSP_Length>(ringSize));
    length = a;
    return 1;
}

template <class T>
void MDelayMod<T>::ProcessSamples(T* buffer, int n)
{
    if (length <= 0 || n <= 0)
        return;
    if (glideRemaining <= 0)
    {
        ProcessSamplesNonInterpolated(buffer, n);
        return;
    }
    T* p = ring.GetData();
    const int mask = ringSize - 1;
    const double size = static_cast<double>(ringSize);
    const int k = std::min(glideRemaining, n);
    double g = glidePosition;
    int w = writePosition;
    for (int i = 0; i < k; ++i)
    {
        const int j = static_cast<int>(g);
        const double lower = static_cast<double>(p[j]);
        const double y = lower + (g - j) * (static_cast<double>(p[(j + 1) & mask]) - lower);
        g = std::fmod(g + glideIncrement, size);
        p[w] = buffer[i];
        w = (w + 1) & mask;
        buffer[i] = static_cast<T>(y);
    }
    glidePosition = g;
    writePosition = w;
    glideRemaining -= k;
    if (glideRemaining == 0)
        readPosition = static_cast<int>(std::rint(g)) & mask;
    if (k < n)
        ProcessSamplesNonInterpolated(buffer + k, n - k);
}

template <class T>
void MDelayMod<T>::ProcessSamplesNonInterpolated(T* buffer, int n)
{
    if (length <= 0 || n <= 0)
        return;
    T* p = ring.GetData();
    const int size = ringSize;
    const int mask = size - 1;
    // Chunks of at most the length: a short block goes through in one.
    int step = 1;
    if (n >= 16 && length >= 16)
        step = std::min(n, length);
    // A chunk reads everything before it writes, which equals sample by
    // sample only while no sample written in the chunk is read in it again.
    const int distance = (writePosition - readPosition) & mask;
    step = std::min(step, distance == 0 ? size : distance);

    int r = readPosition;
    int w = writePosition;
    if (step <= 1)
    {
        for (int i = 0; i < n; ++i)
        {
            const T out = p[r];
            p[w] = buffer[i];
            buffer[i] = out;
            r = (r + 1) & mask;
            w = (w + 1) & mask;
        }
    }
    else if (r + n <= size && w + n <= size && (w >= r + n || w + n <= r))
    {
        // A block whose reads and writes lie apart, neither passing the
        // ring's end (the usual short block): no sample it writes is read
        // within it, so each sample leaves and takes its place in one pass,
        // as one by one.
        DelayModExchange(p + r, p + w, buffer, n);
        r += n;
        w += n;
        r = r == size ? 0 : r;
        w = w == size ? 0 : w;
    }
    else
    {
        // Each chunk's reads before its writes; within a stretch where
        // neither passes the ring's end and the two lie apart (the usual
        // case: the line is shorter than its ring by more than the stretch)
        // the samples leave and take their places in one pass each, where
        // they meet through a copy of the reads.
        T scratch[128];
        for (int done = 0; done < n;)
        {
            const int c = std::min(step, n - done);
            for (int at = 0; at < c;)
            {
                T* piece = buffer + done + at;
                int m = std::min({c - at, size - r, size - w});
                if (w >= r + m || w + m <= r)
                    DelayModExchange(p + r, p + w, piece, m);
                else
                {
                    m = std::min(m, 128);
                    MDelayCopySamples(p + r, scratch, m);
                    MDelayCopySamples(piece, p + w, m);
                    MDelayCopySamples(scratch, piece, m);
                }
                r = (r + m) & mask;
                w = (w + m) & mask;
                at += m;
            }
            done += c;
        }
    }
    readPosition = r;
    writePosition = w;
}

template <class T>
void MDelayMod<T>::EnsureWriteAfterRead(int r)
{
    if (length <= 1 || writePosition >= r)
        return;
    Rotate(r);
}

template <class T>
void MDelayMod<T>::Rotate(int r)
{
    const int size = ringSize;
    if (r <= 0 || r >= size)
        return;
    if (ring.GetCount() < size + r)
        ring.SetCountZeroIfChanged(size + r);
    T* p = ring.GetData();
    ippsCopy_32f(p, p + size, r);
    ippsMove_32f(p + r, p, size);
    readPosition = ((readPosition - r) % size + size) % size;
    writePosition = ((writePosition - r) % size + size) % size;
    glidePosition = std::fmod(glidePosition + size - r, static_cast<double>(size));
}

template <class T>
int MDelayMod<T>::StorageFor(int a) noexcept
{
    a = std::clamp(a, 1, MaximumLength);
    // The ring of a (the smallest power of two above it, at least 2) and
    // the room a rotation takes behind it.
    return 2 * std::max(2, static_cast<int>(std::bit_ceil(static_cast<unsigned>(a) + 1u)));
}

template <class T>
bool MDelayMod<T>::CanHold(int a) const noexcept
{
    return a < 1 || StorageFor(a) <= ring.GetCapacity();
}

template <class T>
int MDelayMod<T>::GetHoldableLength() const noexcept
{
    // StorageFor(a) <= capacity for every a below half the largest power of
    // two within the capacity.
    const int capacity = ring.GetCapacity();
    if (capacity < 4)
        return 0;
    return static_cast<int>(std::bit_floor(static_cast<unsigned>(capacity))) / 2 - 1;
}

template <class T>
void MDelayMod<T>::Reserve(int a)
{
    if (a < 1 || CanHold(a))
        return;
    ring.AllocateSpecific(StorageFor(a));
}

template <class T>
void MDelayMod<T>::ExchangeStorage(MStaticList<T, 0>& storage) noexcept
{
    if (!CanTake(storage))
        return;
    const int n = ring.GetCount();
    if (n > 0)
        ippsCopy_32f(ring.GetData(), storage.GetData(), n);
    std::swap(ring, storage);
}

template class MDelayMod<float>;
