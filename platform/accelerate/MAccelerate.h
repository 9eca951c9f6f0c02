#pragma once

// The subset of the platform's vector arithmetic (vDSP) and vector mathematics
// (vForce) interfaces that the signal-processing code calls, with their
// documented meaning: strides count elements (a stride of 1 walks an array
// densely), lengths count the elements processed, and a length of 0 does
// nothing. Inputs and outputs may be the same array when the strides match
// (in-place use); other overlaps are not supported. Any thread may call; no
// call allocates or keeps state, except the FFT set-ups below.

#include <cstddef>

typedef long vDSP_Stride;
typedef unsigned long vDSP_Length;

// The packed real FFT. A set-up made for log2n serves every transform of
// 2^m points with 1 <= m <= log2n; making one plans all of those sizes (it
// may take a while and allocates: set-up time only) and destroying one frees
// them. Making and destroying set-ups may happen on any thread at any time.
// A transform allocates nothing and is safe to run on the audio thread, but
// a set-up works in memory of its own: one thread at a time may transform
// with a given set-up.
typedef struct OpaqueFFTSetup* FFTSetup;
typedef struct OpaqueFFTSetupD* FFTSetupD;
typedef int FFTDirection;
typedef int FFTRadix;
enum
{
    kFFTDirection_Forward = 1,
    kFFTDirection_Inverse = -1
};
enum
{
    kFFTRadix2 = 0,
    kFFTRadix3 = 1,
    kFFTRadix5 = 2
};
// n/2 complex values as two arrays (element i at realp[i * stride] and
// imagp[i * stride]); realp = data, imagp = data + 1 with stride 2 views n
// interleaved floats.
struct DSPSplitComplex
{
    float* realp;
    float* imagp;
};
struct DSPDoubleSplitComplex
{
    double* realp;
    double* imagp;
};

extern "C"
{
    // C[n] = A[n] + B[n]
    void vDSP_vadd(const float* A, vDSP_Stride IA, const float* B, vDSP_Stride IB, float* C, vDSP_Stride IC,
                   vDSP_Length N);
    // C[n] = A[n] * B[n]
    void vDSP_vmul(const float* A, vDSP_Stride IA, const float* B, vDSP_Stride IB, float* C, vDSP_Stride IC,
                   vDSP_Length N);
    // D[n] = A[n] * B[n] + C[n]
    void vDSP_vma(const float* A, vDSP_Stride IA, const float* B, vDSP_Stride IB, const float* C, vDSP_Stride IC,
                  float* D, vDSP_Stride ID, vDSP_Length N);
    // C[n] = A[n] * *B
    void vDSP_vsmul(const float* A, vDSP_Stride IA, const float* B, float* C, vDSP_Stride IC, vDSP_Length N);
    // C[n] = A[n] + *B
    void vDSP_vsadd(const float* A, vDSP_Stride IA, const float* B, float* C, vDSP_Stride IC, vDSP_Length N);
    // C[n] = A[n] * A[n]
    void vDSP_vsq(const float* A, vDSP_Stride IA, float* C, vDSP_Stride IC, vDSP_Length N);
    void vDSP_vsqD(const double* A, vDSP_Stride IA, double* C, vDSP_Stride IC, vDSP_Length N);
    // *C = sum of A[n] (0 for N = 0)
    void vDSP_sve(const float* A, vDSP_Stride IA, float* C, vDSP_Length N);
    // *C = sum of A[n] * B[n] (0 for N = 0)
    void vDSP_dotpr(const float* A, vDSP_Stride IA, const float* B, vDSP_Stride IB, float* C, vDSP_Length N);
    // C[n] = 0
    void vDSP_vclr(float* C, vDSP_Stride IC, vDSP_Length N);
    // C[n] = *A
    void vDSP_vfill(const float* A, float* C, vDSP_Stride IC, vDSP_Length N);
    void vDSP_vfillD(const double* A, double* C, vDSP_Stride IC, vDSP_Length N);
    // Precision conversions: C[n] = (float)A[n], C[n] = (double)A[n].
    void vDSP_vdpsp(const double* A, vDSP_Stride IA, float* C, vDSP_Stride IC, vDSP_Length N);
    void vDSP_vspdp(const float* A, vDSP_Stride IA, double* C, vDSP_Stride IC, vDSP_Length N);
    // Exchanges A[n] and B[n].
    void vDSP_vswap(float* A, vDSP_Stride IA, float* B, vDSP_Stride IB, vDSP_Length N);
    // C[n] = A[n] / B[n]: the divisor comes first, as on the platform.
    void vDSP_vdiv(const float* B, vDSP_Stride IB, const float* A, vDSP_Stride IA, float* C, vDSP_Stride IC,
                   vDSP_Length N);
    // C[n] = |A[n]|
    void vDSP_vabs(const float* A, vDSP_Stride IA, float* C, vDSP_Stride IC, vDSP_Length N);
    // C[n] = A[n] > B[n] ? A[n] : B[n], and C[n] = A[n] < B[n] ? A[n] : B[n]
    // (a NaN in A gives B[n]).
    void vDSP_vmax(const float* A, vDSP_Stride IA, const float* B, vDSP_Stride IB, float* C, vDSP_Stride IC,
                   vDSP_Length N);
    void vDSP_vmin(const float* A, vDSP_Stride IA, const float* B, vDSP_Stride IB, float* C, vDSP_Stride IC,
                   vDSP_Length N);
    // *C = the largest |A[n]| (0 for N = 0; NaN elements are passed over).
    void vDSP_maxmgv(const float* A, vDSP_Stride IA, float* C, vDSP_Length N);

    // Makes a set-up for transforms of up to 2^log2n points (radix 2 only);
    // null when log2n is 0 or above 30, for another radix, or when memory or
    // the planner fail.
    FFTSetup vDSP_create_fftsetup(vDSP_Length log2n, FFTRadix radix);
    FFTSetupD vDSP_create_fftsetupD(vDSP_Length log2n, FFTRadix radix);
    // Frees a set-up; null is allowed.
    void vDSP_destroy_fftsetup(FFTSetup setup);
    void vDSP_destroy_fftsetupD(FFTSetupD setup);
    // In-place real FFT of n = 2^log2n points held as n/2 split complex values
    // (x[2i] in realp, x[2i+1] in imagp). Forward: the packed spectrum of
    // 2 X[k], X[k] = sum of x[j] e^(-2 pi i k j / n): realp[0] = 2 X[0],
    // imagp[0] = 2 X[n/2], realp[k], imagp[k] = 2 Re X[k], 2 Im X[k] for
    // k = 1 .. n/2 - 1. Inverse: from a packed spectrum of X[k], the
    // unnormalised sum n x[j] in the even/odd split. Nothing happens when
    // log2n is 0 or above the set-up's.
    void vDSP_fft_zrip(FFTSetup setup, const DSPSplitComplex* C, vDSP_Stride IC, vDSP_Length log2n,
                       FFTDirection direction);
    void vDSP_fft_zripD(FFTSetupD setup, const DSPDoubleSplitComplex* C, vDSP_Stride IC, vDSP_Length log2n,
                        FFTDirection direction);

    // vForce: element-wise functions over *n dense elements (nothing for *n <= 0).
    void vvexpf(float* y, const float* x, const int* n);
    void vvexp(double* y, const double* x, const int* n);
    // y[i] = sqrt(x[i]) (NaN for negative x), y[i] = ln(x[i]) (-inf for 0, NaN
    // for negative x)
    void vvsqrtf(float* y, const float* x, const int* n);
    void vvlogf(float* y, const float* x, const int* n);
    void vvsinf(float* y, const float* x, const int* n);
    // z[i] = sin(x[i]), y[i] = cos(x[i])
    void vvsincosf(float* z, float* y, const float* x, const int* n);
    void vvcosf(float* y, const float* x, const int* n);
    void vvtanf(float* y, const float* x, const int* n);
    void vvatanf(float* y, const float* x, const int* n);
    void vvtanhf(float* y, const float* x, const int* n);
    // y[i] = 1 / x[i]
    void vvrecf(float* y, const float* x, const int* n);
    // z[i] = x[i] raised to y[i] (the exponent array comes first, as on the
    // platform; NaN for a negative base and a non-integer exponent)
    void vvpowf(float* z, const float* y, const float* x, const int* n);
}
