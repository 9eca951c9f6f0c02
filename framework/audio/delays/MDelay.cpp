#include "delays/MDelay.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>
#include <type_traits>
#include <utility>

#include "MAccelerate.h"
#include "delays/MDelayCopy.h"
#include "interpolation/MInterpolation.h"
#include "MIpp.h"

namespace
{
// Stands for the kernel MArray_MultiplyAdd_Float: dst[i] += src[i] * factor.
void MultiplyAdd(float* dst, const float* src, int count, float factor)
{
    for (int i = 0; i < count; ++i)
        dst[i] += src[i] * factor;
}

// Whether all count samples before end hold the bits of +0, what a cleared
// line and silence fed into it leave. From the last sample down, and
// stopping at the first group of 32 with other bits: a ring scanned from its
// newest sample on finds a sounding signal at once.
bool AllPositiveZeroBefore(const float* end, int count) noexcept
{
    constexpr int Group = 32;
    const float* at = end;
    for (; count >= Group; count -= Group)
    {
        at -= Group;
        std::uint32_t bits = 0;
        for (int j = 0; j < Group; ++j)
            bits |= std::bit_cast<std::uint32_t>(at[j]);
        if (bits != 0)
            return false;
    }
    std::uint32_t bits = 0;
    for (int j = 1; j <= count; ++j)
        bits |= std::bit_cast<std::uint32_t>(at[-j]);
    return bits == 0;
}
} // namespace

template <class T>
MDelay<T>::~MDelay() = default;

template <class T>
void MDelay<T>::SetStorageCount(int n)
{
    if (n != samples.GetCount())
        samples.SetCountZeroIfChanged(n);
    else if (MListBase::FitCapacity(n, 0) != samples.GetCapacity())
        samples.AllocateSpecific(static_cast<int>(MListBase::FitCapacity(n, 0)));
}

template <class T>
bool MDelay<T>::SetCountZeroIfChanged(int length)
{
    requestedLength = length;
    if (length == delayLength)
        return false;
    const int n = std::max(length, 1);
    SetStorageCount(n);
    vDSP_vclr(samples.GetData(), 1, static_cast<vDSP_Length>(n));
    delayLength = n;
    position = 0;
    return true;
}

template <class T>
bool MDelay<T>::SetCountNoInterpolation(int length)
{
    requestedLength = length;
    if (length == delayLength)
        return false;
    const int n = std::max(length, 1);
    SetStorageCount(n);
    delayLength = n;
    position = 0;
    return true;
}

template <class T>
void MDelay<T>::EnsureBeginning()
{
    if (position <= 0)
        return;
    const int d = delayLength;
    T* p = samples.GetData();
    if (samples.GetCount() < d + position)
        // No room behind the ring for the copy: rotate in place.
        std::rotate(p, p + position, p + d);
    else
    {
        MDelayCopySamples(p, p + d, position);
        ippsMove_32f(p + position, p, d);
    }
    position = 0;
}

template <class T>
bool MDelay<T>::CanHold(int length) const noexcept
{
    return MListBase::FitCapacity(std::max(length, 1), 0) <= samples.GetCapacity();
}

template <class T>
int MDelay<T>::GetHoldableLength() const noexcept
{
    // The count rule rounds up to powers of two: the largest one within the
    // capacity bounds what grows without a new block.
    const int capacity = samples.GetCapacity();
    return capacity <= 0 ? 0 : static_cast<int>(std::bit_floor(static_cast<unsigned>(capacity)));
}

template <class T>
void MDelay<T>::Reserve(int length)
{
    const long long wanted = MListBase::FitCapacity(std::max(length, 1), 0);
    if (wanted > samples.GetCapacity())
        samples.AllocateSpecific(static_cast<int>(wanted));
}

template <class T>
void MDelay<T>::ExchangeStorage(MStaticList<T, 0>& storage) noexcept
{
    const int d = delayLength;
    if (storage.GetCount() < d)
        return;
    EnsureBeginning();
    if (d > 0)
        MDelayCopySamples(samples.GetData(), storage.GetData(), d);
    std::swap(samples, storage);
    position = 0;
}

template <class T>
bool MDelay<T>::SetCount(int length)
{
    requestedLength = length;
    const int n = std::max(length, 1);
    const int d = delayLength;
    if (n == d)
        return false;
    if constexpr (std::is_same_v<T, float>)
        if (d > 0 && AllPositiveZeroBefore(samples.GetData() + position, position) &&
            AllPositiveZeroBefore(samples.GetData() + d, d - position))
        {
            // Interpolating between zeros gives zeros: a silent ring becomes
            // a silent ring of the new length, with the storage as the
            // stretch leaves it, but without turning or resampling it.
            if (d < n)
            {
                const int kept = std::min(samples.GetCount(), n);
                if (samples.GetCount() < n)
                    samples.SetCountZeroIfChanged(n);
                if (kept > d)
                    std::memset(samples.GetData() + d, 0, sizeof(T) * static_cast<std::size_t>(kept - d));
            }
            else if (n >= KeepStorageBelow)
                SetStorageCount(n);
            delayLength = n;
            position = 0;
            return true;
        }
    EnsureBeginning();
    if (d < n)
    {
        if (samples.GetCount() < n)
            samples.SetCountZeroIfChanged(n);
        MInterpolation::ResizeBuffer<T>(samples.GetData(), d, n);
    }
    else
    {
        MInterpolation::ResizeBuffer<T>(samples.GetData(), d, n);
        if (n >= KeepStorageBelow)
            SetStorageCount(n);
    }
    delayLength = n;
    return true;
}

template <class T>
bool MDelay<T>::SetCountKeepingPosition(int length)
{
    const int n = std::max(length, 1);
    const int d = delayLength;
    const int at = position;
    const int room = std::max(d, n) + at;
    // Copying the newest samples twice costs less than turning the whole
    // ring only while they are few: a line whose length changes every
    // block keeps its position for some blocks (while it moves within the
    // first eighth of the ring), then turns once.
    if (n == d || at <= 0 || at >= n || at > d / 8 || n >= KeepStorageBelow || !CanHold(room))
        return SetCount(length);
    // A silent ring takes SetCount's short way (nothing to stretch).
    if (AllPositiveZeroBefore(samples.GetData() + at, at) && AllPositiveZeroBefore(samples.GetData() + d, d - at))
        return SetCount(length);
    requestedLength = length;
    // The ring's newest samples (before index at) copied behind its end make
    // the oldest-first signal contiguous from index at on; the kernel
    // stretches it in place there, and the at samples it leaves past index
    // n wrap to the front: the ring of length n with its oldest sample at
    // index at holds what SetCount would have put at index 0 on.
    if (samples.GetCount() < room)
        samples.SetCountZeroIfChanged(room);
    T* const p = samples.GetData();
    MDelayCopySamples(p, p + d, at);
    MInterpolation::ResizeBuffer<T>(p + at, d, n);
    MDelayCopySamples(p + n, p, at);
    delayLength = n;
    return true;
}

// count samples from the position on, wrapping at the length (count <= D).
template <class T>
void MDelay<T>::ReadRing(T* out, int count) const
{
    const T* ring = samples.GetData();
    const int first = std::min(count, delayLength - position);
    MDelayCopySamples(ring + position, out, first);
    MDelayCopySamples(ring, out + first, count - first);
}

// Writes count samples at the position (count < D) and advances it.
template <class T>
void MDelay<T>::WriteRing(const T* in, int count)
{
    T* ring = samples.GetData();
    const int first = std::min(count, delayLength - position);
    MDelayCopySamples(in, ring + position, first);
    MDelayCopySamples(in + first, ring, count - first);
    position += count;
    if (position >= delayLength)
        position -= delayLength;
}

template <class T>
void MDelay<T>::ProcessSamples(T* block, int count)
{
    const int d = delayLength;
    if (requestedLength <= 0 || count <= 0 || d <= 0)
        return;
    // Pieces of up to 128 samples and at most the length: a short block goes
    // through in one piece (each piece reads, writes and copies back once).
    int step = 1;
    if (count >= 16 && d >= 16)
        step = std::min(std::min(count, 128), d);

    if (step == 1)
    {
        T* ring = samples.GetData();
        int p = position;
        for (int i = 0; i < count; ++i)
        {
            std::swap(block[i], ring[p]);
            if (++p == d)
                p = 0;
        }
        position = p;
        return;
    }

    T scratch[128];
    for (int done = 0; done < count;)
    {
        const int c = std::min(step, count - done);
        T* piece = block + done;
        if (c >= d)
        {
            ReadRing(scratch, c);
            MDelayCopySamples(piece + (c - d), samples.GetData(), d);
            position = 0;
            MDelayCopySamples(scratch, piece, c);
        }
        else
        {
            // Shorter than the line: the piece and the samples it replaces
            // trade places, in one pass over each of the ring's (at most two)
            // stretches, which never overlap.
            T* ring = samples.GetData();
            const int first = std::min(c, d - position);
            MDelaySwapSamples(piece, ring + position, first);
            MDelaySwapSamples(piece + first, ring, c - first);
            position += c;
            if (position >= d)
                position -= d;
        }
        done += c;
    }
}

template <class T>
void MDelay<T>::ProcessSamples(const T* in, T* out, int count)
{
    if (in == out)
    {
        ProcessSamples(out, count);
        return;
    }
    if (count <= 0)
        return;
    const int d = delayLength;
    if (requestedLength <= 0 || d <= 0)
    {
        MDelayCopySamples(in, out, count);
        return;
    }
    if (count <= d || d > 15)
    {
        for (int done = 0; done < count;)
        {
            const int c = std::min(count - done, d);
            if (c < d && c > 32)
            {
                ReadRing(out + done, c);
                WriteRing(in + done, c);
            }
            else if (c < d)
            {
                // A short piece: the samples leaving the line and the ones
                // taking their places trade in one pass over each of the
                // ring's (at most two) stretches, as a read and then a write
                // of them would (longer ones copy faster in two passes).
                T* ring = samples.GetData();
                const int first = std::min(c, d - position);
                MDelayExchangeSamples(in + done, out + done, ring + position, first);
                MDelayExchangeSamples(in + done + first, out + done + first, ring, c - first);
                position += c;
                if (position >= d)
                    position -= d;
            }
            else
            {
                ReadRing(out + done, c);
                MDelayCopySamples(in + done, samples.GetData(), d);
                position = 0;
            }
            done += c;
        }
        return;
    }
    T* ring = samples.GetData();
    int p = position;
    for (int i = 0; i < count; ++i)
    {
        out[i] = ring[p];
        ring[p] = in[i];
        if (++p == d)
            p = 0;
    }
    position = p;
}

template <class T>
void MDelay<T>::GetSamplesAndMultiply(int offset, T* out, int count, T gain, char add) const
{
    if (count <= 0)
        return;
    const int d = delayLength;
    if (d <= 0)
    {
        if (!add)
            vDSP_vclr(out, 1, static_cast<vDSP_Length>(count));
        return;
    }
    // The remainder only where the start lies outside the ring (a division
    // costs more than a short block's copy).
    long long start = static_cast<long long>(offset) + position;
    if (start < 0 || start >= d)
    {
        start %= d;
        if (start < 0)
            start += d;
    }
    const T* ring = samples.GetData();
    int at = static_cast<int>(start);
    for (int done = 0; done < count;)
    {
        const int c = std::min(count - done, d - at);
        if (add)
            MultiplyAdd(out + done, ring + at, c, gain);
        else
            vDSP_vsmul(ring + at, 1, &gain, out + done, 1, static_cast<vDSP_Length>(c));
        done += c;
        at = 0;
    }
}

template <class T>
void MDelay<T>::ReadChunk(T* out, int count) const noexcept
{
    ReadRing(out, count);
}

template <class T>
void MDelay<T>::WriteChunk(const T* in, int count) noexcept
{
    if (count >= delayLength)
    {
        MDelayCopySamples(in, samples.GetData(), delayLength);
        position = 0;
        return;
    }
    WriteRing(in, count);
}

template class MDelay<float>;
