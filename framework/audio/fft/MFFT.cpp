/*
 * Runs the real transform through vDSP for float and double. Create, Destroy and Run are
 * overloaded on the sample pointer type, so the template picks the single or double precision call
 * at compile time; the null pointers passed to them only select the overload. SetSize has to come
 * before a transform, because Forward and Inverse read the setup, log2Size and inverseSize it
 * stores.
 */
#include "fft/MFFT.h"

#include <cmath>
#include <new>

#include "MAccelerate.h"

namespace
{
void Create(void*& setup, int log2, float*)
{
    setup = vDSP_create_fftsetup(static_cast<vDSP_Length>(log2), kFFTRadix2);
}
void Create(void*& setup, int log2, double*)
{
    setup = vDSP_create_fftsetupD(static_cast<vDSP_Length>(log2), kFFTRadix2);
}
void Destroy(void* setup, float*)
{
    vDSP_destroy_fftsetup(static_cast<FFTSetup>(setup));
}
void Destroy(void* setup, double*)
{
    vDSP_destroy_fftsetupD(static_cast<FFTSetupD>(setup));
}
// The packed layout is the interleaved view of the split complex form.
void Run(void* setup, float* data, int log2, FFTDirection direction)
{
    // Real parts lie at even and imaginary parts at odd elements, hence the two pointers one apart
    // and the stride of 2. vDSP puts the Nyquist value in the imaginary slot of bin 0, which is
    // data[1].
    DSPSplitComplex c{data, data + 1};
    vDSP_fft_zrip(static_cast<FFTSetup>(setup), &c, 2, static_cast<vDSP_Length>(log2), direction);
}
void Run(void* setup, double* data, int log2, FFTDirection direction)
{
    DSPDoubleSplitComplex c{data, data + 1};
    vDSP_fft_zripD(static_cast<FFTSetupD>(setup), &c, 2, static_cast<vDSP_Length>(log2), direction);
}
} // namespace

template <class T>
MFFT<T>::~MFFT()
{
    Release();
}

template <class T>
void MFFT<T>::Release()
{
    if (setup != nullptr)
        Destroy(setup, static_cast<T*>(nullptr));
    setup = nullptr;
}

template <class T>
void MFFT<T>::SetSize(int newSize)
{
    if (newSize == size)
        return;
    Release();
    int log2 = 0;
    // 1024 takes ten halvings, so log2 is 10; sizes of 1 and below give 0 and get no setup.
    for (int n = newSize; n > 1; n >>= 1)
        ++log2;
    log2Size = log2;
    if (log2 >= 1)
    {
        Create(setup, log2, static_cast<T*>(nullptr));
        if (setup == nullptr)
            throw std::bad_alloc();
    }
    inverseSize = newSize > 0 ? T(1) / T(newSize) : T(0);
    size = newSize;
}

template <class T>
void MFFT<T>::Forward(T* data)
{
    // A single value is its own spectrum, so it is only doubled to match the factor 2 of vDSP's
    // forward real transform. With size 0 the data stay untouched.
    if (setup != nullptr)
        Run(setup, data, log2Size, kFFTDirection_Forward);
    else if (size == 1)
        data[0] *= T(2);
}

template <class T>
void MFFT<T>::Inverse(T* data)
{
    if (size < 1)
        return;
    if (setup != nullptr)
        Run(setup, data, log2Size, kFFTDirection_Inverse);
    // For size 8 with normalise set and outputScale 1 the factor is 0.125.
    const double factor = normalise ? double(outputScale) * double(inverseSize) : double(outputScale);
    if (std::fabs(factor - 1) < 1e-10)
        return;
    const T f = static_cast<T>(factor);
    for (int i = 0; i < size; ++i)
        data[i] *= f;
}

// The header declares these instantiations extern, so the member definitions are emitted here.
template class MFFT<float>;
template class MFFT<double>;
