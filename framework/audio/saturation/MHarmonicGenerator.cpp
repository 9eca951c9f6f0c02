/*
 * Builds the weighted harmonics block by block with the recurrence T(k) = 2x * T(k-1) - T(k-2).
 * Orders 0 and 1 take short cuts; higher ones rotate three stack buffers through the recurrence
 * and write the sum back over the input.
 */
#include "saturation/MHarmonicGenerator.h"

#include <cmath>

#include "MAccelerate.h"
#include "MIpp.h"
#include "kernels/MArrayKernels.h"

namespace
{

constexpr int Chunk = 256;

} // namespace

template <int N>
template <class T>
void MHarmonicGenerator<N>::Process(const Settings& settings, T* data, int n)
{
    static_assert(sizeof(T) == sizeof(float), "float blocks");
    if (n <= 0)
        return;
    int order = 0;
    for (int k = N; k >= 1; --k)
        if (std::fabs(settings.weights[k - 1]) > 1e-8)
        {
            order = k;
            break;
        }
    if (order == 0)
    {
        vDSP_vclr(data, 1, static_cast<vDSP_Length>(n));
        return;
    }
    if (order == 1)
    {
        // The linear term is not limited in the general path either, so this short cut gives the
        // same result.
        const float factor = static_cast<float>(settings.weights[0] * settings.gain);
        vDSP_vsmul(data, 1, &factor, data, 1, static_cast<vDSP_Length>(n));
        return;
    }

    float w[N];
    for (int k = 0; k < N; ++k)
        w[k] = static_cast<float>(settings.weights[k]);
    const float gain = static_cast<float>(settings.gain);
    const float two = 2.0f;
    const float minusOne = -1.0f;

    alignas(16) float a[Chunk];
    alignas(16) float acc[Chunk];
    alignas(16) float x2[Chunk]; // 2x
    alignas(16) float t[3][Chunk];
    for (int start = 0; start < n; start += Chunk)
    {
        const int m = n - start < Chunk ? n - start : Chunk;
        float* block = data + start;
        const vDSP_Length len = static_cast<vDSP_Length>(m);
        vDSP_vsmul(block, 1, &gain, a, 1, len);
        vDSP_vsmul(a, 1, &w[0], acc, 1, len);
        float* older = t[0]; // T(k-2)
        float* old = t[1];   // T(k-1)
        float* spare = t[2];
        // The polynomials stay within [-1, 1] only for such inputs; T4(2) would already be 97.
        MArray_Limit_FloatPtr(old, a, m, -1.0f, 1.0f); // T1 = x
        vDSP_vsmul(old, 1, &two, x2, 1, len);
        vDSP_vmul(x2, 1, old, 1, older, 1, len); // P = 2x * x
        // The sum takes P before 1 is subtracted, as P = T2 + 1 is 0 at x = 0. For x = 0.5, P is
        // 0.5, T2 is -0.5 and T3 becomes 1 * -0.5 - 0.5 = -1.
        MArray_MultiplyAdd_FloatPtr(acc, older, m, w[1]);
        vDSP_vsadd(older, 1, &minusOne, older, 1, len); // T2 = P - 1
        // Rotate so that old = T2, older = T1.
        float* t1 = old;
        old = older;
        older = t1;
        for (int k = 3; k <= order; ++k)
        {
            vDSP_vmul(x2, 1, old, 1, spare, 1, len); // 2x * T(k-1)
            ippsSub_32f_I(older, spare, m);          // - T(k-2)
            if ((k & 1) != 0)
                MArray_MultiplyAdd_FloatPtr(acc, spare, m, w[k - 1]);
            else
            {
                // With N = 5 the only even order here is 4, and T4(0) = 1, so subtracting 1 keeps
                // silence at 0.
                for (int i = 0; i < m; ++i)
                    acc[i] += (spare[i] - 1.0f) * w[k - 1];
            }
            // The buffer of T(k-2) is no longer needed and receives the next order.
            float* freed = older;
            older = old;
            old = spare;
            spare = freed;
        }
        ippsCopy_32f(acc, block, m);
    }
}

template class MHarmonicGenerator<5>;
template void MHarmonicGenerator<5>::Process<float>(const Settings&, float*, int);
