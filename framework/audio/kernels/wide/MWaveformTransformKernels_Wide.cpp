// The wide builds of the families of MWaveformTransformKernels.h, one source
// for both (MWideBuild.h). A family binds its wide builds once its routine
// is defined here; until then it binds its portable build at every level.
//
// Written so far: the pulse-width and sync transforms. Each warps the
// positions 8 lanes a block (then one 4-lane block, then the single
// elements: the portable build's tail of the same length) and reads the
// table there in place through the read families' pointers; the windowed
// ones then multiply by the window of the unwarped position. The arithmetic
// warps are the portable build's operations one for one (no fused step; the
// lane division is its reciprocal estimate with one unfused Newton step),
// so they give the same positions. The smooth pulse width takes its
// exponent and power, the sync AM its sine and the windows their cosines
// from the lane functions (MWideMath.h) where the portable build calls the C
// library per lane; single elements call the C library as it does. The
// amounts are loaded contiguously at shift 0, broadcast where a block shares
// one, and one by one otherwise (no gather instruction).

#include "kernels/MOscillatorKernels.h"
#include "kernels/MWaveformTransformKernels.h"
#include "kernels/wide/MWideBuild.h"
#include "kernels/wide/MWideMath.h"

#include <math.h>

DRIFT_WIDE_GROUP(MWaveformTransformKernels)

namespace DRIFT_WIDE_NAMESPACE
{
namespace
{
constexpr float twoPi = 6.2831855f;
constexpr float fourPi = 12.566371f;
constexpr double twoPiDouble = 6.283185307179586;
constexpr double fourPiDouble = 12.566370614359172;

// The table read at positions, in place when out is positions.
inline void Read(const MOscillatorInterpolator& interpolator, float* out, const float* positions, int count, char cubic)
{
    if (cubic)
        MOsc_GetFrom01CubicByIndicesPtr(interpolator, out, positions, count);
    else
        MOsc_GetFrom01ByIndicesPtr(interpolator, out, positions, count);
}

// The amounts of the elements first .. first + lanes - 1: amounts[(first + k) >> bits].
template <typename V>
inline V AmountsAt(const float* amounts, int bits, int first)
{
    if (bits == 0)
        return V::Load(amounts + first);
    const int low = first >> bits;
    if (low == (first + V::lanes - 1) >> bits)
        return V(amounts[low]);
    alignas(32) float lane[V::lanes];
    for (int k = 0; k < V::lanes; ++k)
        lane[k] = amounts[(first + k) >> bits];
    return V::Load(lane);
}

inline bool AtMost(float a, float b)
{
    return a <= b;
}
template <typename V>
inline V AtMost(V a, V b)
{
    return LessEqual(a, b);
}

// x / y: a true division on a single element; in lanes the portable build's
// reciprocal estimate r refined by one unfused Newton step, x r + (x - y (x r)) r.
inline float Divide(float x, float y)
{
    return x / y;
}
inline MVec8F Reciprocal(MVec8F y)
{
    return _mm256_rcp_ps(y.v);
}
inline MVec4F Reciprocal(MVec4F y)
{
    return _mm_rcp_ps(y.v);
}
template <typename V>
inline V Divide(V x, V y)
{
    const V r = Reciprocal(y);
    const V q = x * r;
    return q + (x - y * q) * r;
}

// out[i] = warp(positions[i], a(i)) for count elements.
template <typename Warp>
inline void WarpPositions(float* out, const float* positions, const float* amounts, int bits, int count,
                          const Warp& warp)
{
    int i = 0;
    for (; count - i >= 8; i += 8)
        warp(MVec8F::Load(positions + i), AmountsAt<MVec8F>(amounts, bits, i)).Store(out + i);
    if (count - i >= 4)
    {
        warp(MVec4F::Load(positions + i), AmountsAt<MVec4F>(amounts, bits, i)).Store(out + i);
        i += 4;
    }
    for (; i < count; ++i)
        out[i] = warp(positions[i], amounts[i >> bits]);
}

template <typename Warp>
inline void WarpThenRead(const MOscillatorInterpolator& interpolator, float* out, const float* positions,
                         const float* amounts, int amountShift, int count, char cubic, const Warp& warp)
{
    if (count <= 0)
        return;
    WarpPositions(out, positions, amounts, amountShift & 31, count, warp);
    Read(interpolator, out, out, count, cubic);
}

// The windows over the unwarped position: lane cosines in blocks, the
// double-precision C library rounded on single elements.
struct EdgeWindow
{
    // Rises over the first quarter of the period, falls over the last.
    template <typename V>
    V operator()(V p) const
    {
        const V folded = Select(LessEqual(V(0.5f), p), p - V(0.5f), p);
        const V rising = V(0.5f) - V(0.5f) * Cos(V(fourPi) * folded);
        return Select(Greater(Abs(p - V(0.5f)), V(0.25f)), rising, V(1.0f));
    }
    float operator()(float p) const
    {
        const double x = static_cast<double>(p);
        if (x < 0.25)
            return static_cast<float>(0.5 - 0.5 * ::cos(fourPiDouble * x));
        if (x > 0.75)
            return static_cast<float>(0.5 - 0.5 * ::cos(fourPiDouble * x - twoPiDouble));
        return 1.0f;
    }
};

struct FullWindow
{
    template <typename V>
    V operator()(V p) const
    {
        return V(0.5f) - V(0.5f) * Cos(V(twoPi) * p);
    }
    float operator()(float p) const
    {
        return static_cast<float>(0.5 - 0.5 * ::cos(twoPiDouble * static_cast<double>(p)));
    }
};

template <typename Warp, typename Window>
inline void WarpReadAndWindow(const MOscillatorInterpolator& interpolator, float* out, const float* positions,
                              const float* amounts, int amountShift, int count, char cubic, const Warp& warp,
                              const Window& window)
{
    if (count <= 0)
        return;
    WarpThenRead(interpolator, out, positions, amounts, amountShift, count, cubic, warp);
    int i = 0;
    for (; count - i >= 8; i += 8)
        (MVec8F::Load(out + i) * window(MVec8F::Load(positions + i))).Store(out + i);
    if (count - i >= 4)
    {
        (MVec4F::Load(out + i) * window(MVec4F::Load(positions + i))).Store(out + i);
        i += 4;
    }
    for (; i < count; ++i)
        out[i] = out[i] * window(positions[i]);
}

// The pulse width w = 0.98 a + 0.01 and 1 - w, which a single element forms
// from the amount as 0.99 - 0.98 a.
template <typename T>
inline T PulseWidth(T a)
{
    return T(0.98f) * a + T(0.01f);
}
inline float PulseRest(float a, float)
{
    return 0.99f - 0.98f * a;
}
template <typename V>
inline V PulseRest(V, V w)
{
    return V(1.0f) - w;
}

template <typename T>
inline T PulseWarp(T x, T w, T rest)
{
    return Select(AtMost(x, w), Divide(T(0.5f) * x, w), T(0.5f) + Divide(T(0.5f) * (x - w), rest));
}

// The smooth pulse-width curve: a < 0.5 bends toward the start, max(1 - (1 - x)^e, 0)
// with e = 2^(3 (1 - 2a)); else x^e with e = 2^(3 (2a - 1)).
inline float SmoothCurve(float x, float a)
{
    if (a < 0.5f)
    {
        const float e = ::exp2f(3.0f * (1.0f - 2.0f * a));
        return Max(1.0f - ::powf(1.0f - x, e), 0.0f);
    }
    return ::powf(x, ::exp2f(3.0f * (2.0f * a - 1.0f)));
}
template <typename V>
inline V SmoothCurve(V x, V a)
{
    const V low = Less(a, V(0.5f));
    const V t = Select(low, V(1.0f) - V(2.0f) * a, V(2.0f) * a - V(1.0f));
    // 2^(3t): ln 8 and log2 8.
    const V e = ExpBase(t, 2.0794415f, 3.0f);
    const V bent = Pow(Select(low, V(1.0f) - x, x), e);
    return Select(low, Max(V(1.0f) - bent, V(0.0f)), bent);
}

// The sync warp p (15 a + 1) and the async warp p + 15 a p^2.
template <typename T>
inline T SyncWarp(T p, T a)
{
    return p * (T(15.0f) * a + T(1.0f));
}
template <typename T>
inline T AsyncWarp(T p, T a)
{
    return p + T(15.0f) * a * (p * p);
}

inline float SyncAM(float f, float p, float a)
{
    return f * ::sinf(twoPi * p * (15.0f * a + 1.0f));
}
template <typename V>
inline V SyncAM(V f, V p, V a)
{
    return f * Sin(V(twoPi) * p * (V(15.0f) * a + V(1.0f)));
}

struct PulseWidthWarp
{
    template <typename T>
    T operator()(T p, T a) const
    {
        const T w = PulseWidth(a);
        return PulseWarp(p, w, PulseRest(a, w));
    }
};
struct SmoothWarp
{
    template <typename T>
    T operator()(T p, T a) const
    {
        return SmoothCurve(p, a);
    }
};
struct PaddedWarp
{
    template <typename T>
    T operator()(T p, T a) const
    {
        const T v = T(0.99f) * a + T(0.01f);
        return Select(AtMost(p, v), Divide(p, v), T(0.0f));
    }
};
struct Sync
{
    template <typename T>
    T operator()(T p, T a) const
    {
        return SyncWarp(p, a);
    }
};
struct Async
{
    template <typename T>
    T operator()(T p, T a) const
    {
        return AsyncWarp(p, a);
    }
};
} // namespace
} // namespace DRIFT_WIDE_NAMESPACE

using namespace DRIFT_WIDE_NAMESPACE;

#define DRIFT_TRANSFORM_WIDE(name)                                                                                     \
    void DRIFT_WIDE_NAME(name)(const MOscillatorInterpolator& interpolator, float* out, const float* positions,        \
                               const float* amounts, int amountShift, int count, char cubic)

DRIFT_TRANSFORM_WIDE(MOscTransform_PWM)
{
    WarpThenRead(interpolator, out, positions, amounts, amountShift, count, cubic, PulseWidthWarp{});
}

DRIFT_TRANSFORM_WIDE(MOscTransform_PWMSmooth)
{
    WarpThenRead(interpolator, out, positions, amounts, amountShift, count, cubic, SmoothWarp{});
}

DRIFT_TRANSFORM_WIDE(MOscTransform_PWMPadded)
{
    WarpThenRead(interpolator, out, positions, amounts, amountShift, count, cubic, PaddedWarp{});
}

DRIFT_TRANSFORM_WIDE(MOscTransform_Sync)
{
    WarpThenRead(interpolator, out, positions, amounts, amountShift, count, cubic, Sync{});
}

DRIFT_TRANSFORM_WIDE(MOscTransform_SyncWindow)
{
    WarpReadAndWindow(interpolator, out, positions, amounts, amountShift, count, cubic, Sync{}, EdgeWindow{});
}

DRIFT_TRANSFORM_WIDE(MOscTransform_SyncWindowFull)
{
    WarpReadAndWindow(interpolator, out, positions, amounts, amountShift, count, cubic, Sync{}, FullWindow{});
}

DRIFT_TRANSFORM_WIDE(MOscTransform_SyncAM)
{
    if (count <= 0)
        return;
    Read(interpolator, out, positions, count, cubic);
    const int bits = amountShift & 31;
    int i = 0;
    for (; count - i >= 8; i += 8)
        SyncAM(MVec8F::Load(out + i), MVec8F::Load(positions + i), AmountsAt<MVec8F>(amounts, bits, i)).Store(out + i);
    if (count - i >= 4)
    {
        SyncAM(MVec4F::Load(out + i), MVec4F::Load(positions + i), AmountsAt<MVec4F>(amounts, bits, i)).Store(out + i);
        i += 4;
    }
    for (; i < count; ++i)
        out[i] = SyncAM(out[i], positions[i], amounts[i >> bits]);
}

DRIFT_TRANSFORM_WIDE(MOscTransform_ASync)
{
    WarpThenRead(interpolator, out, positions, amounts, amountShift, count, cubic, Async{});
}

DRIFT_TRANSFORM_WIDE(MOscTransform_ASyncWindow)
{
    WarpReadAndWindow(interpolator, out, positions, amounts, amountShift, count, cubic, Async{}, EdgeWindow{});
}

DRIFT_TRANSFORM_WIDE(MOscTransform_ASyncWindowFull)
{
    WarpReadAndWindow(interpolator, out, positions, amounts, amountShift, count, cubic, Async{}, FullWindow{});
}
