/*
 * Implements the vDSP and vForce entry points as plain loops over the caller's arrays, with
 * nothing kept between calls. Most float operations with one or two input arrays hand a lambda to
 * Unary or Binary, which choose between a dense and a strided loop. Sums, fills, conversions,
 * swaps and the double versions carry their own loops. The vDSP calls take signed strides and an
 * unsigned length by value, while the vv calls take dense arrays and a signed length through a
 * pointer.
 */
#include "MAccelerate.h"

#include <algorithm>
#include <cmath>
#include <cstring>

// Dense arrays take a loop the compiler vectorises; strided ones the general
// walk. Results are those of the plain formulas, element by element.
namespace
{
// The operation is a template parameter, so the lambda's body can be inlined into the loop instead
// of being called per element. Element i is read before it is written, which is what lets c be the
// same array as a at equal strides.
template <typename Op>
inline void Unary(const float* a, vDSP_Stride ia, float* c, vDSP_Stride ic, vDSP_Length n, Op op)
{
    if (ia == 1 && ic == 1)
    {
        for (vDSP_Length i = 0; i < n; ++i)
            c[i] = op(a[i]);
        return;
    }
    // The index is made signed before it meets the stride, as an unsigned length would turn a
    // negative stride into a huge number. With ia = -1 element 2 is a[-2], so the pointer names
    // the first element processed, not the lowest address.
    for (vDSP_Length i = 0; i < n; ++i)
        c[static_cast<vDSP_Stride>(i) * ic] = op(a[static_cast<vDSP_Stride>(i) * ia]);
}

template <typename Op>
inline void Binary(const float* a, vDSP_Stride ia, const float* b, vDSP_Stride ib, float* c, vDSP_Stride ic,
                   vDSP_Length n, Op op)
{
    // A single stride other than 1 sends the whole call to the general walk below. There an input
    // stride of 0 works as a constant: b[k * 0] is b[0] for each k.
    if (ia == 1 && ib == 1 && ic == 1)
    {
        for (vDSP_Length i = 0; i < n; ++i)
            c[i] = op(a[i], b[i]);
        return;
    }
    for (vDSP_Length i = 0; i < n; ++i)
    {
        const vDSP_Stride k = static_cast<vDSP_Stride>(i);
        c[k * ic] = op(a[k * ia], b[k * ib]);
    }
}
} // namespace

extern "C"
{
    void vDSP_vadd(const float* A, vDSP_Stride IA, const float* B, vDSP_Stride IB, float* C, vDSP_Stride IC,
                   vDSP_Length N)
    {
        Binary(A, IA, B, IB, C, IC, N, [](float a, float b) { return a + b; });
    }

    void vDSP_vmul(const float* A, vDSP_Stride IA, const float* B, vDSP_Stride IB, float* C, vDSP_Stride IC,
                   vDSP_Length N)
    {
        Binary(A, IA, B, IB, C, IC, N, [](float a, float b) { return a * b; });
    }

    void vDSP_vma(const float* A, vDSP_Stride IA, const float* B, vDSP_Stride IB, const float* C, vDSP_Stride IC,
                  float* D, vDSP_Stride ID, vDSP_Length N)
    {
        // Three inputs do not fit Binary, so the split into dense and strided loops is repeated
        // here by hand. D[i] is stored after A[i], B[i] and C[i] are read, so D may be one of the
        // inputs at the same stride.
        if (IA == 1 && IB == 1 && IC == 1 && ID == 1)
        {
            for (vDSP_Length i = 0; i < N; ++i)
            {
                const float product = A[i] * B[i];
                D[i] = product + C[i];
            }
            return;
        }
        for (vDSP_Length i = 0; i < N; ++i)
        {
            const vDSP_Stride k = static_cast<vDSP_Stride>(i);
            const float product = A[k * IA] * B[k * IB];
            D[k * ID] = product + C[k * IC];
        }
    }

    void vDSP_vsmul(const float* A, vDSP_Stride IA, const float* B, float* C, vDSP_Stride IC, vDSP_Length N)
    {
        // The factor is read once, before the first write, so B may point into C: with A = C = {2,
        // 3} and B at C[0] the result is {4, 6}, where a fresh read would make the second value
        // 12. For N = 0, B is not dereferenced.
        const float b = N > 0 ? *B : 0.0f;
        Unary(A, IA, C, IC, N, [b](float a) { return a * b; });
    }

    void vDSP_vsadd(const float* A, vDSP_Stride IA, const float* B, float* C, vDSP_Stride IC, vDSP_Length N)
    {
        // As in vDSP_vsmul, the addend is fixed before the loop and is left unread for an empty
        // array.
        const float b = N > 0 ? *B : 0.0f;
        Unary(A, IA, C, IC, N, [b](float a) { return a + b; });
    }

    void vDSP_vsq(const float* A, vDSP_Stride IA, float* C, vDSP_Stride IC, vDSP_Length N)
    {
        Unary(A, IA, C, IC, N, [](float a) { return a * a; });
    }

    void vDSP_vsqD(const double* A, vDSP_Stride IA, double* C, vDSP_Stride IC, vDSP_Length N)
    {
        // Unary takes float arrays only, so the double version walks the strides itself.
        for (vDSP_Length i = 0; i < N; ++i)
        {
            const vDSP_Stride k = static_cast<vDSP_Stride>(i);
            C[k * IC] = A[k * IA] * A[k * IA];
        }
    }

    void vDSP_sve(const float* A, vDSP_Stride IA, float* C, vDSP_Length N)
    {
        // Terms are added first to last in single precision, so small terms can vanish beside a
        // large sum: 16777216 + 1 stays 16777216. Another summing order may change the last
        // digits. *C is written after the loop, so it may lie inside A.
        float sum = 0.0f;
        for (vDSP_Length i = 0; i < N; ++i)
            sum += A[static_cast<vDSP_Stride>(i) * IA];
        *C = sum;
    }

    void vDSP_dotpr(const float* A, vDSP_Stride IA, const float* B, vDSP_Stride IB, float* C, vDSP_Length N)
    {
        // Accumulates in float and in order, like vDSP_sve: {1, 2, 3} and {4, 5, 6} give 4 + 10 +
        // 18 = 32.
        float sum = 0.0f;
        for (vDSP_Length i = 0; i < N; ++i)
            sum += A[static_cast<vDSP_Stride>(i) * IA] * B[static_cast<vDSP_Stride>(i) * IB];
        *C = sum;
    }

    void vDSP_vclr(float* C, vDSP_Stride IC, vDSP_Length N)
    {
        // Dense: the C library's clear (all bits zero is +0.0f), which the
        // long delay lines of the reverbs take at every set-up.
        if (IC == 1)
        {
            // memset demands a valid pointer even for zero bytes, so the test lets an empty clear
            // come with a null C.
            if (N > 0)
                std::memset(C, 0, N * sizeof(float));
            return;
        }
        // Elements between the strides keep their values: IC = 2 clears C[0], C[2], C[4] and
        // leaves C[1] and C[3].
        for (vDSP_Length i = 0; i < N; ++i)
            C[static_cast<vDSP_Stride>(i) * IC] = 0.0f;
    }

    void vDSP_vfill(const float* A, float* C, vDSP_Stride IC, vDSP_Length N)
    {
        // Read once up front, so A may point into C, and not read at all when N is 0.
        const float a = N > 0 ? *A : 0.0f;
        if (IC == 1)
        {
            std::fill_n(C, N, a);
            return;
        }
        for (vDSP_Length i = 0; i < N; ++i)
            C[static_cast<vDSP_Stride>(i) * IC] = a;
    }

    void vDSP_vfillD(const double* A, double* C, vDSP_Stride IC, vDSP_Length N)
    {
        const double a = N > 0 ? *A : 0.0;
        for (vDSP_Length i = 0; i < N; ++i)
            C[static_cast<vDSP_Stride>(i) * IC] = a;
    }

    void vDSP_vdpsp(const double* A, vDSP_Stride IA, float* C, vDSP_Stride IC, vDSP_Length N)
    {
        for (vDSP_Length i = 0; i < N; ++i)
        {
            const vDSP_Stride k = static_cast<vDSP_Stride>(i);
            // Narrowing rounds to a nearby float, so converting to float and back need not return
            // the same double. vDSP_vspdp, the other direction, is exact.
            C[k * IC] = static_cast<float>(A[k * IA]);
        }
    }

    void vDSP_vspdp(const float* A, vDSP_Stride IA, double* C, vDSP_Stride IC, vDSP_Length N)
    {
        for (vDSP_Length i = 0; i < N; ++i)
        {
            const vDSP_Stride k = static_cast<vDSP_Stride>(i);
            C[k * IC] = static_cast<double>(A[k * IA]);
        }
    }

    void vDSP_vdiv(const float* B, vDSP_Stride IB, const float* A, vDSP_Stride IA, float* C, vDSP_Stride IC,
                   vDSP_Length N)
    {
        // The parameters arrive divisor first but are passed on dividend first, so the lambda's a
        // / b is A / B: B = {2} and A = {6} give 3. Zero divisors are not tested for and follow
        // floating-point division.
        Binary(A, IA, B, IB, C, IC, N, [](float a, float b) { return a / b; });
    }

    void vDSP_vabs(const float* A, vDSP_Stride IA, float* C, vDSP_Stride IC, vDSP_Length N)
    {
        Unary(A, IA, C, IC, N, [](float a) { return std::fabs(a); });
    }

    void vDSP_vmax(const float* A, vDSP_Stride IA, const float* B, vDSP_Stride IB, float* C, vDSP_Stride IC,
                   vDSP_Length N)
    {
        // The order of the operands matters: when the comparison is false b is returned, so a NaN
        // in B comes through as NaN, while a NaN in A is replaced by B's value.
        Binary(A, IA, B, IB, C, IC, N, [](float a, float b) { return a > b ? a : b; });
    }

    void vDSP_vmin(const float* A, vDSP_Stride IA, const float* B, vDSP_Stride IB, float* C, vDSP_Stride IC,
                   vDSP_Length N)
    {
        Binary(A, IA, B, IB, C, IC, N, [](float a, float b) { return a < b ? a : b; });
    }

    void vDSP_maxmgv(const float* A, vDSP_Stride IA, float* C, vDSP_Length N)
    {
        // Zero is both the answer for an empty array and a floor below which no magnitude lies:
        // {-0.5, 0.25} gives 0.5.
        float largest = 0.0f;
        for (vDSP_Length i = 0; i < N; ++i)
        {
            float const magnitude = std::fabs(A[static_cast<vDSP_Stride>(i) * IA]);
            if (magnitude > largest)
                largest = magnitude;
        }
        *C = largest;
    }

    void vDSP_vswap(float* A, vDSP_Stride IA, float* B, vDSP_Stride IB, vDSP_Length N)
    {
        for (vDSP_Length i = 0; i < N; ++i)
        {
            const vDSP_Stride k = static_cast<vDSP_Stride>(i);
            const float t = A[k * IA];
            A[k * IA] = B[k * IB];
            B[k * IB] = t;
        }
    }

    void vvexpf(float* y, const float* x, const int* n)
    {
        // The count is read through the pointer in the loop test, so n must stay valid and
        // unchanged during the call.
        for (int i = 0; i < *n; ++i)
            y[i] = std::exp(x[i]);
    }

    void vvexp(double* y, const double* x, const int* n)
    {
        for (int i = 0; i < *n; ++i)
            y[i] = std::exp(x[i]);
    }

    void vvsqrtf(float* y, const float* x, const int* n)
    {
        for (int i = 0; i < *n; ++i)
            y[i] = std::sqrt(x[i]);
    }

    void vvlogf(float* y, const float* x, const int* n)
    {
        for (int i = 0; i < *n; ++i)
            y[i] = std::log(x[i]);
    }

    void vvsinf(float* y, const float* x, const int* n)
    {
        for (int i = 0; i < *n; ++i)
            y[i] = std::sin(x[i]);
    }

    void vvcosf(float* y, const float* x, const int* n)
    {
        for (int i = 0; i < *n; ++i)
            y[i] = std::cos(x[i]);
    }

    void vvtanf(float* y, const float* x, const int* n)
    {
        for (int i = 0; i < *n; ++i)
            y[i] = std::tan(x[i]);
    }

    void vvatanf(float* y, const float* x, const int* n)
    {
        for (int i = 0; i < *n; ++i)
            y[i] = std::atan(x[i]);
    }

    void vvtanhf(float* y, const float* x, const int* n)
    {
        for (int i = 0; i < *n; ++i)
            y[i] = std::tanh(x[i]);
    }

    void vvrecf(float* y, const float* x, const int* n)
    {
        for (int i = 0; i < *n; ++i)
            y[i] = 1.0f / x[i];
    }

    void vvpowf(float* z, const float* y, const float* x, const int* n)
    {
        // The exponent array is the first input but the second argument of std::pow: y = {3} and x
        // = {2} give 8, not 9.
        for (int i = 0; i < *n; ++i)
            z[i] = std::pow(x[i], y[i]);
    }

    // z and y must be different arrays, or the cosine would overwrite the sine just stored.
    void vvsincosf(float* z, float* y, const float* x, const int* n)
    {
        for (int i = 0; i < *n; ++i)
        {
            const float v = x[i]; // x may be z or y (in place)
            z[i] = std::sin(v);
            y[i] = std::cos(v);
        }
    }
}
