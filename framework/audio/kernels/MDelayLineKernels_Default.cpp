// The portable builds of the delay-line kernels: plain loops, which the
// compiler vectorises four lanes wide with the operations as written.

#include "kernels/MDelayLineKernels.h"

namespace
{
template <bool Dense>
void FourLineStep(float* __restrict out, float* __restrict d0, float* __restrict d1, float* __restrict d2,
                  float* __restrict d3, const float* __restrict s0, const float* __restrict s1,
                  const float* __restrict s2, const float* __restrict s3, const float* __restrict in,
                  const float* __restrict k, int n, bool accumulate)
{
    const float o0 = k[0], o1 = k[1], o2 = k[2], o3 = k[3];
    const float a0 = k[4], a1 = k[5], a2 = k[6], a3 = k[7];
    const float g0 = k[8], g1 = k[9], g2 = k[10], g3 = k[11];
    if (accumulate)
        for (int i = 0; i < n; ++i)
            out[i] += (o0 * s0[i] + o1 * s1[i]) + (o2 * s2[i] + o3 * s3[i]);
    else
        for (int i = 0; i < n; ++i)
            out[i] = (o0 * s0[i] + o1 * s1[i]) + (o2 * s2[i] + o3 * s3[i]);
    for (int i = 0; i < n; ++i)
    {
        const float x = in[i];
        if constexpr (Dense)
        {
            const float t0 = g0 * s0[i], t1 = g1 * s1[i], t2 = g2 * s2[i], t3 = g3 * s3[i];
            d0[i] = (t1 - (t0 + t2 + t3)) + a0 * x;
            d1[i] = (t2 - (t0 + t1 + t3)) + a1 * x;
            d2[i] = (t3 - (t0 + t1 + t2)) + a2 * x;
            d3[i] = (t0 - (t1 + t2 + t3)) + a3 * x;
        }
        else
        {
            const float v0 = s0[i], v1 = s1[i], v2 = s2[i], v3 = s3[i];
            d0[i] = (g2 * v2 + g1 * v1) + a0 * x;
            d1[i] = (-(g3 * v3) - g0 * v0) + a1 * x;
            d2[i] = (-(g3 * v3) + g0 * v0) + a2 * x;
            d3[i] = (g1 * v1 - g2 * v2) + a3 * x;
        }
    }
}
} // namespace

void MDelayLines_FourLineStep_Float_Default(float* out, float* d0, float* d1, float* d2, float* d3, const float* s0,
                                            const float* s1, const float* s2, const float* s3, const float* in,
                                            const float* k, int n, char dense, char accumulate)
{
    if (n <= 0)
        return;
    if (dense)
        FourLineStep<true>(out, d0, d1, d2, d3, s0, s1, s2, s3, in, k, n, accumulate != 0);
    else
        FourLineStep<false>(out, d0, d1, d2, d3, s0, s1, s2, s3, in, k, n, accumulate != 0);
}

void MDelayLines_CubicVibrato_Float_Default(float* out, const float* in, float* ring, int length, int writeIndex,
                                            const double* positions, double offset, int n)
{
    const int mask = length - 1;
    int w = writeIndex;
    for (int j = 0; j < n; ++j)
    {
        // The input first: out may be in.
        const float x = in[j];
        const double a = positions[j] + offset;
        const int k = static_cast<int>(a);
        const float t = static_cast<float>(a - k);
        const int i = w + length + k;
        const float p0 = ring[(i - 1) & mask];
        const float p1 = ring[i & mask];
        const float p2 = ring[(i + 1) & mask];
        const float p3 = ring[(i + 2) & mask];
        const float c1 = 0.5f * (p2 - p0);
        const float c2 = p0 - 2.5f * p1 + 2.0f * p2 - 0.5f * p3;
        const float c3 = 0.5f * (p3 - p0) + 1.5f * (p1 - p2);
        out[j] = ((c3 * t + c2) * t + c1) * t + p1;
        ring[w] = x;
        w = (w + 1) & mask;
    }
}

void MDelayLines_Stretch_Float_Default(float* p, int oldLength, int newLength)
{
    if (newLength < 2 || oldLength == newLength || oldLength <= 0)
        return;
    const int m = newLength - 1;
    if (oldLength == 1)
    {
        for (int i = 1; i < newLength; ++i)
            p[i] = p[0];
        return;
    }
    const double inverse = 1.0 / static_cast<double>(m);
    const double span = static_cast<double>(oldLength - 1);
    auto at = [&](int i)
    {
        const double a = static_cast<double>(i) * span * inverse;
        const int k = static_cast<int>(a);
        const double lower = static_cast<double>(p[k]);
        return static_cast<float>(lower + (static_cast<double>(p[k + 1]) - lower) * (a - static_cast<double>(k)));
    };
    if (oldLength > newLength)
    {
        // Squeezing reads ahead of what it writes: ascending order.
        for (int i = 1; i < m; ++i)
            p[i] = at(i);
        p[m] = p[oldLength - 1];
    }
    else
    {
        // Stretching reads behind what it writes: descending order.
        p[m] = p[oldLength - 1];
        for (int i = newLength - 2; i >= 1; --i)
            p[i] = at(i);
    }
}
