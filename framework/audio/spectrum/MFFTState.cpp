/*
 * Turns a spectrum of magnitudes into decibels in place and moves it to and from the XML store as
 * raw floats. Loading adapts another stored length to Count, so a spectrum saved at a different
 * resolution still fills the whole array.
 */
#include "spectrum/MFFTState.h"

#include <bit>
#include <cmath>
#include <cstring>
#include <memory>

#include "interpolation/MInterpolation.h"
#include "streams/MMemoryStream.h"
#include "xml/MXmlItem.h"
#include "xml/MXmlStore.h"

static_assert(std::endian::native == std::endian::little, "spectra are stored as the machine's floats");

template <int Count, class T, int FloordB>
T MFFTState<Count, T, FloordB>::GetNoiseLevel()
{
    static T const level = T(std::pow(10.0, FloordB / 20.0));
    return level;
}

template <int Count, class T, int FloordB>
void MFFTState<Count, T, FloordB>::ConvertTodB()
{
    T const floor = GetNoiseLevel();
    // The factor is 20 / ln 10, which turns a natural logarithm into decibels: 0.5 gives -0.693 *
    // 8.686 = -6.02, and 0 is raised to the floor first and gives -200.
    for (int i = 0; i < Count; ++i)
        values[i] = std::log(values[i] < floor ? floor : values[i]) * T(8.68588924407959);
}

template <int Count, class T, int FloordB>
void MFFTState<Count, T, FloordB>::Store(MXmlStore& store)
{
    static_assert(sizeof(T) == 4, "stored as 4-byte values");
    constexpr int bytes = Count * int(sizeof(T));
    if (store.IsSaving())
    {
        store.StoreBinary(values, bytes, 0);
        return;
    }
    MVariant const& value = store.GetItem().GetValue();
    if (value.IsEmpty())
        return;
    // Longer stored spectra than a few million points are no spectra of
    // ours; only what fits that bound is read.
    constexpr long long limit = 1LL << 24;
    MMemoryStream memory;
    long long const got = value.GetBuffer(memory, 0, 1, limit);
    if (got < 4)
        return;
    // Up to three trailing bytes are dropped here: 4098 bytes count as 1024 floats and take the
    // direct path below.
    int const n = int(got / 4);
    if (n == Count)
    {
        memory.Seek(0, MStream::FromStart);
        if (memory.Read(values, bytes) != bytes)
            MStream::ThrowOperatorError();
        return;
    }
    std::unique_ptr<T[]> stored(new T[n > Count ? n : Count]);
    memory.Seek(0, MStream::FromStart);
    if (memory.Read(stored.get(), n * 4LL) != n * 4LL)
        MStream::ThrowOperatorError();
    MInterpolation::ResizeBufferOutPlace<T>(stored.get(), n, values);
}

template class MFFTState<1024, float, -200>;
