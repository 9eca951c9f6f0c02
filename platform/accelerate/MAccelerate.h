#pragma once

// The subset of the platform's vector arithmetic (vDSP) and vector mathematics
// (vForce) interfaces that the signal-processing code calls, with their
// documented meaning: strides count elements (a stride of 1 walks an array
// densely), lengths count the elements processed, and a length of 0 does
// nothing. Inputs and outputs may be the same array when the strides match
// (in-place use); other overlaps are not supported. Any thread may call; no
// call allocates or keeps state.

#include <cstddef>

typedef long vDSP_Stride;
typedef unsigned long vDSP_Length;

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

    // vForce: element-wise functions over *n dense elements (nothing for *n <= 0).
    void vvexpf(float* y, const float* x, const int* n);
    void vvexp(double* y, const double* x, const int* n);
    void vvsinf(float* y, const float* x, const int* n);
    // z[i] = sin(x[i]), y[i] = cos(x[i])
    void vvsincosf(float* z, float* y, const float* x, const int* n);
}
