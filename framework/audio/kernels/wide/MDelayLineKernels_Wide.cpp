// The wide builds of the families of MDelayLineKernels.h, one source for
// both (MWideBuild.h). The four-line step runs 8 lanes at a time, then 4,
// then single samples, each with the portable build's operations in its
// order and nothing fused: every path gives the portable build's bits.

#include "kernels/MDelayLineKernels.h"
#include "kernels/wide/MWideBuild.h"
#include "kernels/wide/MWideVector.h"

#include <type_traits>

DRIFT_WIDE_GROUP(MDelayLineKernels)

namespace DRIFT_WIDE_NAMESPACE
{
// Helpers of this source only (a name of their own, for unity batches).
namespace MWideDelayLineDetail
{
struct Steps
{
    float* out;
    float* d[4];
    const float* s[4];
    const float* in;
};

template <typename V>
inline V LoadAt(const float* p, int i)
{
    if constexpr (std::is_same_v<V, float>)
        return p[i];
    else
        return V::Load(p + i);
}

template <typename V>
inline void StoreAt(V v, float* p, int i)
{
    if constexpr (std::is_same_v<V, float>)
        p[i] = v;
    else
        v.Store(p + i);
}

// Samples i .. i + lanes - 1 of the step (V: MVec8F, MVec4F or float).
template <typename V, bool Dense, bool Accumulate>
inline void Step(const Steps& a, const float* k, int i)
{
    const V v0 = LoadAt<V>(a.s[0], i), v1 = LoadAt<V>(a.s[1], i), v2 = LoadAt<V>(a.s[2], i), v3 = LoadAt<V>(a.s[3], i);
    const V sum = (V(k[0]) * v0 + V(k[1]) * v1) + (V(k[2]) * v2 + V(k[3]) * v3);
    if constexpr (Accumulate)
        StoreAt<V>(LoadAt<V>(a.out, i) + sum, a.out, i);
    else
        StoreAt<V>(sum, a.out, i);
    const V x = LoadAt<V>(a.in, i);
    const V a0(k[4]), a1(k[5]), a2(k[6]), a3(k[7]);
    const V g0(k[8]), g1(k[9]), g2(k[10]), g3(k[11]);
    if constexpr (Dense)
    {
        const V t0 = g0 * v0, t1 = g1 * v1, t2 = g2 * v2, t3 = g3 * v3;
        StoreAt<V>((t1 - (t0 + t2 + t3)) + a0 * x, a.d[0], i);
        StoreAt<V>((t2 - (t0 + t1 + t3)) + a1 * x, a.d[1], i);
        StoreAt<V>((t3 - (t0 + t1 + t2)) + a2 * x, a.d[2], i);
        StoreAt<V>((t0 - (t1 + t2 + t3)) + a3 * x, a.d[3], i);
    }
    else
    {
        StoreAt<V>((g2 * v2 + g1 * v1) + a0 * x, a.d[0], i);
        StoreAt<V>((-(g3 * v3) - g0 * v0) + a1 * x, a.d[1], i);
        StoreAt<V>((-(g3 * v3) + g0 * v0) + a2 * x, a.d[2], i);
        StoreAt<V>((g1 * v1 - g2 * v2) + a3 * x, a.d[3], i);
    }
}

template <bool Dense, bool Accumulate>
void FourLineStep(const Steps& a, const float* k, int n)
{
    int i = 0;
    for (; n - i >= 8; i += 8)
        Step<MVec8F, Dense, Accumulate>(a, k, i);
    if (n - i >= 4)
    {
        Step<MVec4F, Dense, Accumulate>(a, k, i);
        i += 4;
    }
    for (; i < n; ++i)
        Step<float, Dense, Accumulate>(a, k, i);
}
} // namespace MWideDelayLineDetail
} // namespace DRIFT_WIDE_NAMESPACE

using namespace DRIFT_WIDE_NAMESPACE::MWideDelayLineDetail;

void DRIFT_WIDE_NAME(MDelayLines_FourLineStep_Float)(float* out, float* d0, float* d1, float* d2, float* d3,
                                                     const float* s0, const float* s1, const float* s2, const float* s3,
                                                     const float* in, const float* k, int n, char dense,
                                                     char accumulate)
{
    if (n <= 0)
        return;
    const Steps a{out, {d0, d1, d2, d3}, {s0, s1, s2, s3}, in};
    if (dense)
    {
        if (accumulate)
            FourLineStep<true, true>(a, k, n);
        else
            FourLineStep<true, false>(a, k, n);
    }
    else if (accumulate)
        FourLineStep<false, true>(a, k, n);
    else
        FourLineStep<false, false>(a, k, n);
}
