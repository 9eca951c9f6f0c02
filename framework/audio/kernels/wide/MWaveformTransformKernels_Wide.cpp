// The wide builds of the families of MWaveformTransformKernels.h, one source
// for both (MWideBuild.h). A family binds its wide builds once its routine
// is defined here; until then it binds its portable build at every level.
//
// Every transform walks its elements 8 lanes a block, then one 4-lane block,
// then the single elements: the portable build's tail of the same length.
// The position warps write the warped positions and then read the table
// there in place, through the read families' pointers; the value
// transforms read first and shape the values in place; the families that
// read the table twice or more work in chunks of 256 elements with two
// scratch arrays on the stack, the amount index counting from the start of
// the call. The arithmetic is the portable build's operations one for one
// (no fused step; the lane division is its reciprocal estimate with one
// unfused Newton step), so both builds warp to the same positions and the
// chunks read the same elements. Where the portable build calls the C
// library per lane (the smooth pulse width's, the bend's, the mirrored
// smooth curve's and the power's exponents and powers, the sync AM's sine,
// the windows' cosines) the blocks take the lane functions (MWideMath.h);
// single elements call the C library as it does. The amounts are loaded
// contiguously at shift 0, broadcast where a block shares one, and one by
// one otherwise (no gather instruction), in the loops here as in the
// drivers that run the processors (bend, mirrored smooth curve, power,
// self AM).
//
// out must not overlap the positions or the amounts (the portable
// families' rule: several read the positions again after out is written);
// a debug build asserts it.

#include "kernels/MOscillatorKernels.h"
#include "kernels/MWaveformTransformKernels.h"
#include "kernels/wide/MWideBuild.h"
#include "kernels/wide/MWideDrivers.h"
#include "kernels/wide/MWideMath.h"

#include "MIpp.h"

#include <assert.h>
#include <math.h>

#include <cstdint>

DRIFT_WIDE_GROUP(MWaveformTransformKernels)

namespace DRIFT_WIDE_NAMESPACE
{
namespace
{
constexpr float twoPi = 6.2831855f;
constexpr float fourPi = 12.566371f;
constexpr double twoPiDouble = 6.283185307179586;
constexpr double fourPiDouble = 12.566370614359172;

// The chunks of the families that read the table more than once: the
// length of their two scratch arrays on the stack.
constexpr int chunkLength = 256;

// Whether out (count elements) shares an element with the positions (count)
// or with the amounts the call reads (amounts[0 .. (count - 1) >> shift]).
inline bool SharesAnInput(const float* out, const float* positions, const float* amounts, int amountShift, int count)
{
    auto overlap = [](const float* a, long na, const float* b, long nb)
    {
        const auto x = reinterpret_cast<std::uintptr_t>(a);
        const auto y = reinterpret_cast<std::uintptr_t>(b);
        return x < y + sizeof(float) * static_cast<std::uintptr_t>(nb) &&
               y < x + sizeof(float) * static_cast<std::uintptr_t>(na);
    };
    const long amountCount = ((static_cast<long>(count) - 1) >> (amountShift & 31)) + 1;
    return overlap(out, count, positions, count) || overlap(out, count, amounts, amountCount);
}

// The start of every transform: false for a count of 0 or less (nothing is
// read or written); a debug build stops on arrays that break the aliasing rule.
inline bool Starts([[maybe_unused]] const float* out, [[maybe_unused]] const float* positions,
                   [[maybe_unused]] const float* amounts, [[maybe_unused]] int amountShift, int count)
{
    if (count <= 0)
        return false;
    assert(!SharesAnInput(out, positions, amounts, amountShift, count) &&
           "a waveform transform's output overlaps its positions or amounts");
    return true;
}

inline int ChunkAt(int first, int count)
{
    return count - first < chunkLength ? count - first : chunkLength;
}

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
inline bool Below(float a, float b)
{
    return a < b;
}
template <typename V>
inline V Below(V a, V b)
{
    return Less(a, b);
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
    if (!Starts(out, positions, amounts, amountShift, count))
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
    if (!Starts(out, positions, amounts, amountShift, count))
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
// with e = 2^(3 (1 - 2a)); else x^e with e = 2^(3 (2a - 1)), at most 1 when
// limited (the mirrored curve; a NaN gives 1).
template <bool limited>
inline float SmoothCurve(float x, float a)
{
    if (a < 0.5f)
    {
        const float e = ::exp2f(3.0f * (1.0f - 2.0f * a));
        return Max(1.0f - ::powf(1.0f - x, e), 0.0f);
    }
    const float bent = ::powf(x, ::exp2f(3.0f * (2.0f * a - 1.0f)));
    return limited ? Min(bent, 1.0f) : bent;
}
template <bool limited, MWideFloatVector V>
inline V SmoothCurve(V x, V a)
{
    const V low = Less(a, V(0.5f));
    const V t = Select(low, V(1.0f) - V(2.0f) * a, V(2.0f) * a - V(1.0f));
    // 2^(3t): ln 8 and log2 8.
    const V e = ExpBase(t, 2.0794415f, 3.0f);
    const V bent = Pow(Select(low, V(1.0f) - x, x), e);
    return Select(low, Max(V(1.0f) - bent, V(0.0f)), limited ? Min(bent, V(1.0f)) : bent);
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
        return SmoothCurve<false>(p, a);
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

// out[i] = op(out[i], second[i], a(first + i)) for count elements: the
// invert's sign by the positions, and the blends of the chunked families,
// whose amount index counts from the start of the call.
template <typename Op>
inline void Combine(float* out, const float* second, const float* amounts, int bits, int first, int count, const Op& op)
{
    int i = 0;
    for (; count - i >= 8; i += 8)
        op(MVec8F::Load(out + i), MVec8F::Load(second + i), AmountsAt<MVec8F>(amounts, bits, first + i)).Store(out + i);
    if (count - i >= 4)
    {
        op(MVec4F::Load(out + i), MVec4F::Load(second + i), AmountsAt<MVec4F>(amounts, bits, first + i)).Store(out + i);
        i += 4;
    }
    for (; i < count; ++i)
        out[i] = op(out[i], second[i], amounts[(first + i) >> bits]);
}

// out[i] = processor(in[i], a(i)) on the drivers: at shift 0 over both
// arrays contiguously; otherwise the blocks take each lane's amount by its
// index and the 0 to 3 elements after them go one by one.
template <typename Processor>
inline void WithAmounts(Processor& processor, float* out, const float* in, const float* amounts, int amountShift,
                        int count)
{
    const int bits = amountShift & 31;
    if (bits == 0)
    {
        MVectorize2to1<float, 16>(processor, out, in, amounts, count);
        return;
    }
    int position = 0;
    MVectorize2Sto1_<MVec8F, float, float>(processor, out, in, amounts, 0, bits, position, count);
    for (; position < count; ++position)
        out[position] = processor(in[position], amounts[position >> bits]);
}

// The mirrored position |2p - 1|: 1 at both ends of the cycle, 0 in its middle.
template <typename T>
inline T Mirror(T p)
{
    return Abs(T(2.0f) * p - T(1.0f));
}

// The reversed position max(1 - p, 0).
template <typename T>
inline T Reversed(T p)
{
    return Max(T(1.0f) - p, T(0.0f));
}

// x limited to [lo, hi]; a NaN gives hi.
template <typename T>
inline T Clamp(T x, float lo, float hi)
{
    return Max(Min(x, T(hi)), T(lo));
}

// A value of -1 .. 1 as a position of 0 .. 1.
template <typename T>
inline T ValueAsPosition(T v)
{
    return Clamp(T(0.5f) * v + T(0.5f), 0.0f, 1.0f);
}

// The bend: e = exp(8a - 4); 0.5 (2p)^e up to the half cycle, 1 - 0.5 (2 - 2p)^e
// after it, at most 1 (NaN gives 1). The blocks take the lane exponential and power.
struct MOscTransform_Bend_Processor
{
    template <MWideFloatVector V>
    V operator()(V p, V a) const
    {
        const V e = Exp(V(8.0f) * a - V(4.0f));
        const V first = LessEqual(p, V(0.5f));
        const V bent = Pow(Select(first, V(2.0f) * p, V(2.0f) - V(2.0f) * p), e);
        return Min(Select(first, V(0.5f) * bent, V(1.0f) - V(0.5f) * bent), V(1.0f));
    }
    float operator()(float p, float a) const
    {
        const float e = ::expf(8.0f * a - 4.0f);
        const float bent = p <= 0.5f ? 0.5f * ::powf(2.0f * p, e) : 1.0f - 0.5f * ::powf(2.0f - 2.0f * p, e);
        return Min(bent, 1.0f);
    }
};

// The smooth curve of the mirrored position, at most 1.
struct MOscTransform_MirrorSmooth_Processor
{
    template <typename T>
    T operator()(T p, T a) const
    {
        return SmoothCurve<true>(Mirror(p), a);
    }
};

// sign(v) |v|^e with e = 20^(2a - 1), from 1/20 to 20: in the blocks the lane
// exponential of base 20 and the lane power, on single elements
// 2^(8.643856 a - 4.321928) and the C library's power, as the portable build forms them.
struct MOscTransform_Power_Processor
{
    template <MWideFloatVector V>
    V operator()(V v, V a) const
    {
        // ln 20 and log2 20.
        const V e = ExpBase(V(2.0f) * a - V(1.0f), 2.9957323f, 4.321928f);
        return CopySign(Pow(Abs(v), e), v);
    }
    float operator()(float v, float a) const { return CopySign(::powf(Abs(v), ::exp2f(8.643856f * a - 4.321928f)), v); }
};

// The shifted position p + a of the self AM's second read.
struct MOscTransform_SelfAM_Processor
{
    template <typename T>
    T operator()(T p, T a) const
    {
        return p + a;
    }
};

struct PhaseWarp
{
    template <typename T>
    T operator()(T p, T a) const
    {
        return p + a;
    }
};
// The cycle twice: p / w before the pulse width, 1 + (p - 1) / (1 - w) from it on.
struct MirrorDoubleWarp
{
    template <typename T>
    T operator()(T p, T a) const
    {
        const T w = PulseWidth(a);
        return Select(Below(p, w), Divide(p, w), T(1.0f) + Divide(p - T(1.0f), PulseRest(a, w)));
    }
};
// The pulse-width warp of the mirrored position, 1 - w on single elements too.
struct MirrorPulseWidthWarp
{
    template <typename T>
    T operator()(T p, T a) const
    {
        const T w = PulseWidth(a);
        return PulseWarp(Mirror(p), w, T(1.0f) - w);
    }
};
struct ReverseWarp
{
    template <typename T>
    T operator()(T p, T a) const
    {
        return Select(Below(p, a), p, Reversed(p));
    }
};
// n = 100 a^2 + 2 steps: floor(p n) / n.
struct QuantizeWarp
{
    template <typename T>
    T operator()(T p, T a) const
    {
        const T steps = T(100.0f) * (a * a) + T(2.0f);
        return Divide(Floor(p * steps), steps);
    }
};

// The crossfade f + (g - f) a of two reads.
struct Crossfade
{
    template <typename T>
    T operator()(T f, T g, T a) const
    {
        return f + (g - f) * a;
    }
};

// The value stages of the families that read first, in place on out.
template <typename Shape>
inline void ReadThenShape(const MOscillatorInterpolator& interpolator, float* out, const float* positions,
                          const float* amounts, int amountShift, int count, char cubic, const Shape& shape)
{
    if (!Starts(out, positions, amounts, amountShift, count))
        return;
    Read(interpolator, out, positions, count, cubic);
    WarpPositions(out, out, amounts, amountShift & 31, count, shape);
}

// Reads the table at positions and, chunk by chunk, at the second positions
// that reposition(p) gives, then merges the two reads by the amount.
template <typename Reposition, typename Merge>
inline void ReadTwice(const MOscillatorInterpolator& interpolator, float* out, const float* positions,
                      const float* amounts, int amountShift, int count, char cubic, Reposition reposition,
                      const Merge& merge)
{
    if (!Starts(out, positions, amounts, amountShift, count))
        return;
    const int bits = amountShift & 31;
    float second[chunkLength], values[chunkLength];
    for (int first = 0; first < count; first += chunkLength)
    {
        const int n = ChunkAt(first, count);
        MVectorize1to1<float, 16>(reposition, second, positions + first, n);
        Read(interpolator, out + first, positions + first, n, cubic);
        Read(interpolator, values, second, n, cubic);
        Combine(out + first, values, amounts, bits, first, n, merge);
    }
}

// Reads the whole call, then, chunk by chunk, reads each value again as a
// position (depth times) and crossfades the plain read to the last one.
inline void Recurse(const MOscillatorInterpolator& interpolator, float* out, const float* positions,
                    const float* amounts, int amountShift, int count, char cubic, int depth)
{
    if (!Starts(out, positions, amounts, amountShift, count))
        return;
    const int bits = amountShift & 31;
    Read(interpolator, out, positions, count, cubic);
    auto asPosition = [](auto v)
    {
        return ValueAsPosition(v);
    };
    float again[chunkLength], values[chunkLength];
    for (int first = 0; first < count; first += chunkLength)
    {
        const int n = ChunkAt(first, count);
        MVectorize1to1<float, 16>(asPosition, again, out + first, n);
        Read(interpolator, values, again, n, cubic);
        for (int level = 1; level < depth; ++level)
        {
            MVectorize1to1<float, 16>(asPosition, again, values, n);
            Read(interpolator, values, again, n, cubic);
        }
        Combine(out + first, values, amounts, bits, first, n, Crossfade{});
    }
}

// Reads the whole call, then reads each value again, in place, at the
// position (clamp(v, -1, 1) + 1) scale(a), depth times.
template <typename Scale>
inline void RecurseSynced(const MOscillatorInterpolator& interpolator, float* out, const float* positions,
                          const float* amounts, int amountShift, int count, char cubic, int depth, const Scale& scale)
{
    if (!Starts(out, positions, amounts, amountShift, count))
        return;
    Read(interpolator, out, positions, count, cubic);
    for (int level = 0; level < depth; ++level)
    {
        WarpPositions(out, out, amounts, amountShift & 31, count,
                      [&](auto v, auto a) { return (Clamp(v, -1.0f, 1.0f) + decltype(v)(1.0f)) * scale(a); });
        Read(interpolator, out, out, count, cubic);
    }
}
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
    if (!Starts(out, positions, amounts, amountShift, count))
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

DRIFT_TRANSFORM_WIDE(MOscTransform_Bend)
{
    if (!Starts(out, positions, amounts, amountShift, count))
        return;
    MOscTransform_Bend_Processor processor;
    WithAmounts(processor, out, positions, amounts, amountShift, count);
    Read(interpolator, out, out, count, cubic);
}

DRIFT_TRANSFORM_WIDE(MOscTransform_Phase)
{
    WarpThenRead(interpolator, out, positions, amounts, amountShift, count, cubic, PhaseWarp{});
}

DRIFT_TRANSFORM_WIDE(MOscTransform_MirrorDouble)
{
    WarpThenRead(interpolator, out, positions, amounts, amountShift, count, cubic, MirrorDoubleWarp{});
}

DRIFT_TRANSFORM_WIDE(MOscTransform_MirrorPWM)
{
    WarpThenRead(interpolator, out, positions, amounts, amountShift, count, cubic, MirrorPulseWidthWarp{});
}

DRIFT_TRANSFORM_WIDE(MOscTransform_MirrorSmooth)
{
    if (!Starts(out, positions, amounts, amountShift, count))
        return;
    MOscTransform_MirrorSmooth_Processor processor;
    WithAmounts(processor, out, positions, amounts, amountShift, count);
    Read(interpolator, out, out, count, cubic);
}

DRIFT_TRANSFORM_WIDE(MOscTransform_Reverse)
{
    WarpThenRead(interpolator, out, positions, amounts, amountShift, count, cubic, ReverseWarp{});
}

DRIFT_TRANSFORM_WIDE(MOscTransform_ReverseBlend)
{
    ReadTwice(
        interpolator, out, positions, amounts, amountShift, count, cubic, [](auto p) { return Reversed(p); },
        Crossfade{});
}

DRIFT_TRANSFORM_WIDE(MOscTransform_Invert)
{
    if (!Starts(out, positions, amounts, amountShift, count))
        return;
    Read(interpolator, out, positions, count, cubic);
    // The unwarped positions again: -F beyond the amount (and where either is NaN).
    Combine(out, positions, amounts, amountShift & 31, 0, count,
            [](auto f, auto p, auto a) { return Select(AtMost(p, a), f, -f); });
}

DRIFT_TRANSFORM_WIDE(MOscTransform_InvertVertical)
{
    ReadThenShape(interpolator, out, positions, amounts, amountShift, count, cubic,
                  [](auto v, auto a)
                  {
                      using T = decltype(v);
                      const T level = T(2.0f) * a - T(1.0f);
                      return Select(Below(v, level), v, T(1.0f) - v + level);
                  });
}

DRIFT_TRANSFORM_WIDE(MOscTransform_Maximize)
{
    ReadThenShape(interpolator, out, positions, amounts, amountShift, count, cubic,
                  [](auto v, auto a)
                  {
                      using T = decltype(v);
                      return Max(v, T(2.0f) * a - T(1.0f));
                  });
}

DRIFT_TRANSFORM_WIDE(MOscTransform_ZeroUnder)
{
    ReadThenShape(interpolator, out, positions, amounts, amountShift, count, cubic,
                  [](auto v, auto a)
                  {
                      using T = decltype(v);
                      return Select(AtMost(a, Abs(v)), v, T(0.0f));
                  });
}

DRIFT_TRANSFORM_WIDE(MOscTransform_Power)
{
    if (!Starts(out, positions, amounts, amountShift, count))
        return;
    Read(interpolator, out, positions, count, cubic);
    MOscTransform_Power_Processor processor;
    WithAmounts(processor, out, out, amounts, amountShift, count);
}

DRIFT_TRANSFORM_WIDE(MOscTransform_Quantize)
{
    WarpThenRead(interpolator, out, positions, amounts, amountShift, count, cubic, QuantizeWarp{});
}

DRIFT_TRANSFORM_WIDE(MOscTransform_SelfAM)
{
    if (!Starts(out, positions, amounts, amountShift, count))
        return;
    MOscTransform_SelfAM_Processor processor;
    float shifted[chunkLength], values[chunkLength];
    for (int first = 0; first < count; first += chunkLength)
    {
        const int n = ChunkAt(first, count);
        // The driver's offset keeps the amount index counting from the start of the call.
        MVectorize2Sto1<float, 16>(processor, shifted, positions + first, amounts, first, amountShift, n);
        Read(interpolator, out + first, positions + first, n, cubic);
        Read(interpolator, values, shifted, n, cubic);
        ippsMul_32f_I(values, out + first, n);
    }
}

DRIFT_TRANSFORM_WIDE(MOscTransform_ReversedAM)
{
    ReadTwice(
        interpolator, out, positions, amounts, amountShift, count, cubic, [](auto p) { return Reversed(p); },
        [](auto f, auto g, auto a) { return f + (f * g - f) * a; });
}

DRIFT_TRANSFORM_WIDE(MOscTransform_Recurse1)
{
    Recurse(interpolator, out, positions, amounts, amountShift, count, cubic, 1);
}

DRIFT_TRANSFORM_WIDE(MOscTransform_Recurse2)
{
    Recurse(interpolator, out, positions, amounts, amountShift, count, cubic, 2);
}

DRIFT_TRANSFORM_WIDE(MOscTransform_RecurseSynced1)
{
    RecurseSynced(interpolator, out, positions, amounts, amountShift, count, cubic, 1,
                  [](auto a) { return decltype(a)(8.0f) * (a * a) + decltype(a)(0.5f); });
}

DRIFT_TRANSFORM_WIDE(MOscTransform_RecurseSynced2)
{
    RecurseSynced(interpolator, out, positions, amounts, amountShift, count, cubic, 2,
                  [](auto a) { return decltype(a)(2.0f) * (a * a) + decltype(a)(0.5f); });
}
