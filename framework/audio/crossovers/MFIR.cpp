#include "crossovers/MFIR.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <mutex>
#include <new>

#include <fftw3.h>

#include "memory/MTemp.h"

namespace
{
constexpr double Pi = 3.141592653589793;

// FFTW's planner is not thread-safe; executing a plan is.
std::mutex& PlannerLock()
{
    static std::mutex lock;
    return lock;
}

// Stands for MSignalWindow<float> of type "Kaiser": w[i] = I0(beta sqrt(1 -
// ((2i - N) / N)^2)) / I0(beta), beta = 0.1102 (A - 8.7) for A >= 20 dB.
double BesselI0(double x)
{
    const double y = x / 2.0;
    double term = 1.0;
    double sum = 1.0;
    for (int k = 1; k <= 25; ++k)
    {
        term *= y / k;
        const double square = term * term;
        sum += square;
        if (square < 1e-8 * sum)
            break;
    }
    return sum;
}

void KaiserWindow(float* w, int n, double attenuation)
{
    const double halfBeta = attenuation >= 20.0 ? 0.0551 * attenuation - 0.47937 : 0.0;
    const double beta = 2.0 * halfBeta;
    const double denominator = BesselI0(beta);
    for (int i = 0; i < n; ++i)
    {
        const double r = (2.0 * i - n) / n;
        w[i] = static_cast<float>(BesselI0(beta * std::sqrt(std::max(0.0, 1.0 - r * r))) / denominator);
    }
}
} // namespace

template <class T>
void MFIR<T>::SetTapCount(int count)
{
    taps.SetCountZeroIfChanged(std::max(count, 0));
}

template <class T>
void MFIR<T>::InitializeLowPass(double cutoff, double sampleRate, int count, double transition, char window)
{
    const int t = std::max(count, 0) | 1;
    activeLength = t;
    SetTapCount(t);
    if (transition > 0.0)
    {
        const double estimate = 180.0 * sampleRate / (transition * 14.357078426905355);
        if (estimate < t)
            activeLength = std::min(t, static_cast<int>(estimate) | 1);
    }
    T* p = taps.GetData();
    std::fill(p, p + t, T(0));
    const int centre = (t - 1) / 2;
    const double a = 2.0 * cutoff / sampleRate;
    p[centre] = static_cast<T>(a);
    for (int i = 1; i <= (activeLength - 1) / 2; ++i)
    {
        const T v = static_cast<T>(std::sin(a * i * Pi) / (i * Pi));
        p[centre - i] = v;
        p[centre + i] = v;
    }
    if (window)
        ApplyKaiserWindow();
}

template <class T>
void MFIR<T>::ApplyKaiserWindow()
{
    const int t = taps.GetCount();
    const int l = activeLength;
    if (l <= 0 || l > t)
        return;
    MTemp temp(l * static_cast<int>(sizeof(float)));
    float* w = temp.Take<float>(l);
    KaiserWindow(w, l, windowAttenuation);
    T* p = taps.GetData() + (t - l) / 2;
    for (int j = 0; j < l; ++j)
        p[j] *= w[j];
}

// Stands for MFFT<float>: the packed real FFT of one power-of-two size. The
// forward transform yields the plain DFT X[k] in the packed layout, the
// inverse of a packed spectrum holding X[k] yields S x[n].
template <class T>
struct MFIRFFT<T>::Transform
{
    int size = 0;
    float* real = nullptr;
    fftwf_complex* bins = nullptr;
    fftwf_plan forward = nullptr;
    fftwf_plan inverse = nullptr;

    explicit Transform(int n) : size(n)
    {
        std::lock_guard<std::mutex> guard(PlannerLock());
        real = static_cast<float*>(fftwf_malloc(sizeof(float) * static_cast<size_t>(n)));
        bins = static_cast<fftwf_complex*>(fftwf_malloc(sizeof(fftwf_complex) * static_cast<size_t>(n / 2 + 1)));
        if (real != nullptr && bins != nullptr)
        {
            forward = fftwf_plan_dft_r2c_1d(n, real, bins, FFTW_ESTIMATE);
            inverse = fftwf_plan_dft_c2r_1d(n, bins, real, FFTW_ESTIMATE);
        }
        if (forward == nullptr || inverse == nullptr)
        {
            Release();
            throw std::bad_alloc();
        }
    }

    ~Transform()
    {
        std::lock_guard<std::mutex> guard(PlannerLock());
        Release();
    }

    // Called with the planner lock held.
    void Release() noexcept
    {
        if (forward != nullptr)
            fftwf_destroy_plan(forward);
        if (inverse != nullptr)
            fftwf_destroy_plan(inverse);
        fftwf_free(real);
        fftwf_free(bins);
        forward = inverse = nullptr;
        real = nullptr;
        bins = nullptr;
    }

    void Forward(float* data) noexcept
    {
        std::memcpy(real, data, sizeof(float) * static_cast<size_t>(size));
        fftwf_execute(forward);
        const int half = size / 2;
        data[0] = bins[0][0];
        data[1] = bins[half][0];
        for (int k = 1; k < half; ++k)
        {
            data[2 * k] = bins[k][0];
            data[2 * k + 1] = bins[k][1];
        }
    }

    void Inverse(float* data) noexcept
    {
        const int half = size / 2;
        bins[0][0] = data[0];
        bins[0][1] = 0.0f;
        bins[half][0] = data[1];
        bins[half][1] = 0.0f;
        for (int k = 1; k < half; ++k)
        {
            bins[k][0] = data[2 * k];
            bins[k][1] = data[2 * k + 1];
        }
        fftwf_execute(inverse);
        std::memcpy(data, real, sizeof(float) * static_cast<size_t>(size));
    }
};

template <class T>
void MFIRFFT<T>::StateFFT::Reset() noexcept
{
    input.Clear();
    output.Clear();
    std::fill(overlap.begin(), overlap.end(), T(0));
    prime = 1;
}

template <class T>
MFIRFFT<T>::MFIRFFT() = default;

template <class T>
MFIRFFT<T>::~MFIRFFT()
{
    delete fft;
}

template <class T>
void MFIRFFT<T>::InitializeFFT()
{
    const int t = this->taps.GetCount();
    // At least 2, so that a one-tap filter still works in blocks of 1.
    const int needed = std::max(2 * t - 2, 2);
    const int s = static_cast<int>(std::bit_ceil(static_cast<unsigned>(needed)));
    if (fft == nullptr || fft->size != s)
    {
        Transform* made = new Transform(s);
        delete fft;
        fft = made;
    }
    fftSize = s;
    spectrum.SetCountZeroIfChanged(s);
    T* p = spectrum.GetData();
    std::fill(p, p + s, T(0));
    std::copy(this->taps.GetData(), this->taps.GetData() + std::min(t, s), p);
    fft->Forward(p);
}

template <class T>
void MFIRFFT<T>::Reserve(StateFFT& state, int maximumBlock) const
{
    const int b = fftSize / 2;
    if (state.overlap.GetCount() < b)
        state.overlap.SetCountZeroIfChanged(b);
    state.input.Reserve(b + std::max(maximumBlock, 0));
    state.output.Reserve(b + std::max(maximumBlock, 0));
    if (fftSize > 0)
        MTemp warm(fftSize * static_cast<int>(sizeof(T)));
}

template <class T>
void MFIRFFT<T>::ProcessSamplesFFT(StateFFT& state, const T* in, T* out, int n)
{
    if (n <= 0)
        return;
    const int s = fftSize;
    const int b = s / 2;
    if (fft == nullptr || b < 1)
    {
        if (in != out)
            std::memmove(out, in, static_cast<size_t>(n) * sizeof(T));
        return;
    }
    if (state.overlap.GetCount() < b)
        state.overlap.SetCountZeroIfChanged(b);
    if (state.prime)
    {
        state.prime = 0;
        state.output.Put(T(0), b);
    }
    state.input.Put(in, n);
    if (state.input.GetCount() >= b)
    {
        MTemp temp(s * static_cast<int>(sizeof(T)));
        T* block = temp.Take<T>(s);
        const T* h = spectrum.GetData();
        T* overlap = state.overlap.GetData();
        const T scale = static_cast<T>(1.0 / s);
        const bool rescale = std::fabs(static_cast<double>(scale) - 1.0) >= 1e-10;
        while (state.input.GetCount() >= b)
        {
            state.input.Get(block, b);
            std::fill(block + b, block + s, T(0));
            fft->Forward(block);
            block[0] *= h[0];
            block[1] *= h[1];
            for (int k = 1; k < b; ++k)
            {
                const T re = block[2 * k], im = block[2 * k + 1];
                const T hr = h[2 * k], hi = h[2 * k + 1];
                block[2 * k] = re * hr - im * hi;
                block[2 * k + 1] = re * hi + im * hr;
            }
            fft->Inverse(block);
            if (rescale)
                for (int i = 0; i < s; ++i)
                    block[i] *= scale;
            for (int i = 0; i < b; ++i)
                block[i] += overlap[i];
            state.output.Put(block, b);
            std::copy(block + b, block + s, overlap);
        }
    }
    state.output.Get(out, n);
}

template class MFIR<float>;
template class MFIRFFT<float>;
