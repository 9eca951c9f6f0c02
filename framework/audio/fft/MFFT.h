#pragma once

// The power-of-two real FFT of the signal code, in the packed spectrum layout:
// element 0 is the real DC value X[0], element 1 the real Nyquist value
// X[N/2], elements 2k and 2k+1 the real and imaginary parts of X[k] for
// k = 1 .. N/2 - 1, with X[k] = sum of x[n] e^(-2 pi i k n / N).
//
// Forward transforms in place and yields twice that spectrum (every user
// multiplies by 0.5 at once). Inverse transforms a packed spectrum of X[k]
// in place into N x[n] and then multiplies by the output scale, and by 1/N
// while normalise is set (skipped when the product is within 1e-10 of 1).
//
// SetSize makes the platform set-up (planning and memory: set-up time only);
// the transforms allocate nothing and may run on the audio thread. One
// object belongs to one user and one thread at a time. Instances exist for
// float and double.
template <class T>
class MFFT
{
public:
    MFFT() = default;
    MFFT(MFFT const&) = delete;
    MFFT& operator=(MFFT const&) = delete;
    ~MFFT();

    // Nothing when size is the current size; otherwise releases the set-up
    // and makes one for size (a power of two; log2 counts the halvings down
    // to 1). Sizes below 2 need no set-up.
    void SetSize(int size);
    void Forward(T* data);
    void Inverse(T* data);

    int GetSize() const { return size; }
    int GetLog2Size() const { return log2Size; }

    char normalise = 1;
    float outputScale = 1;

private:
    void Release();

    int size = 0;
    int log2Size = 0;
    T inverseSize = 0;
    void* setup = nullptr;
};

extern template class MFFT<float>;
extern template class MFFT<double>;
