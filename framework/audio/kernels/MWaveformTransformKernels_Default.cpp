// The portable build of the waveform transformations. Each one states its
// formula once as a generic lambda over a float (a single element) or an
// MFloat4 (a group of four); the few places where the two paths compute
// differently (divisions, windows, the exponent of Power, 1 - w of the pulse
// widths) branch on the type.

#include "kernels/MOscillatorKernels.h"
#include "kernels/MVectorize.h"
#include "kernels/MWaveformTransformKernels.h"

#include "MIpp.h"

#include <algorithm>
#include <cmath>
#include <type_traits>

using namespace MSimd;

namespace
{
// Blocks of the families that read the table more than once: the bound of
// their two scratch arrays on the stack.
constexpr int blockLength = 256;

constexpr float twoPi = 6.2831855f;
constexpr float fourPi = 12.566371f;
constexpr double twoPiDouble = 6.283185307179586;
constexpr double fourPiDouble = 12.566370614359172;

template <typename T>
constexpr bool isSingle = std::is_same_v<T, float>;

// The amount of element i of the call.
struct Amounts
{
    const float* amounts;
    int bits; // amount shift mod 32; 0 reads one amount per element

    float At(int i) const { return amounts[i >> bits]; }
    MFloat4 At4(int i) const
    {
        if (bits == 0)
            return MFloat4::Load(amounts + i);
        return MFloat4::Lanes(amounts[i >> bits], amounts[(i + 1) >> bits], amounts[(i + 2) >> bits],
                              amounts[(i + 3) >> bits]);
    }
};

Amounts AmountsOf(const float* amounts, int amountShift)
{
    return {amounts, amountShift & 31};
}

// Comparisons: a bool for one element, a lane mask for a group.
bool AtMost(float a, float b)
{
    return a <= b;
}
MFloat4 AtMost(MFloat4 a, MFloat4 b)
{
    return _mm_cmple_ps(a.v, b.v);
}
MFloat4 Above(MFloat4 a, MFloat4 b)
{
    return _mm_cmpgt_ps(a.v, b.v);
}

// x / y: a true division on a single element; on a group the reciprocal
// estimate r refined by one Newton step, x r + (x - y (x r)) r.
float Divide(float x, float y)
{
    return x / y;
}
MFloat4 Divide(MFloat4 x, MFloat4 y)
{
    const MFloat4 r = _mm_rcp_ps(y.v);
    const MFloat4 q = x * r;
    return q + (x - y * q) * r;
}

// x limited to [lo, hi]; a NaN gives hi.
template <typename T>
T Clamp(T x, float lo, float hi)
{
    return Max(Min(x, T(hi)), T(lo));
}

// The table read at positions, in place when out is positions.
void Read(const MOscillatorInterpolator& interpolator, float* out, const float* positions, int count, char cubic)
{
    if (cubic)
        MOsc_GetFrom01CubicByIndicesPtr(interpolator, out, positions, count);
    else
        MOsc_GetFrom01ByIndicesPtr(interpolator, out, positions, count);
}

// out[i] = warp(positions[i], a(first + i)) for count elements, groups of four first.
template <typename Warp>
void WarpPositions(float* out, const float* positions, const Amounts& amounts, int first, int count, const Warp& warp)
{
    int i = 0;
    for (; i + 4 <= count; i += 4)
        warp(MFloat4::Load(positions + i), amounts.At4(first + i)).Store(out + i);
    for (; i < count; ++i)
        out[i] = warp(positions[i], amounts.At(first + i));
}

// A generic formula op(value, second, amount) as the processor of
// MVectorize2Sto1, which indexes the amounts by the call's shift.
template <typename Op>
struct ShapeProcessor
{
    const Op& op;
    MFloat4 Process4(MFloat4 value, MFloat4 second, MFloat4 amount) const { return op(value, second, amount); }
    float Process1(float value, float second, float amount) const { return op(value, second, amount); }
};

// out[i] = op(out[i], second[i], a(first + i)) for count elements.
template <typename Op>
void Shape(float* out, const float* second, const float* amounts, int amountShift, int first, int count, const Op& op)
{
    MVectorize2Sto1(ShapeProcessor<Op>{op}, out, second, amounts, first, amountShift, count);
}

// The common frame of the position warps: warp every position into out,
// read the table there in place.
template <typename Warp>
void WarpThenRead(const MOscillatorInterpolator& interpolator, float* out, const float* positions, const float* amounts,
                  int amountShift, int count, char cubic, const Warp& warp)
{
    if (count <= 0)
        return;
    WarpPositions(out, positions, AmountsOf(amounts, amountShift), 0, count, warp);
    Read(interpolator, out, out, count, cubic);
}

// The windows of the windowed sync families over the unwarped position: in
// single precision on groups, in double precision rounded to float on
// single elements.
struct EdgeWindow
{
    // Rises over the first quarter of the period, falls over the last.
    MFloat4 operator()(MFloat4 p) const
    {
        const MFloat4 folded = Select(AtMost(MFloat4(0.5f), p), p - 0.5f, p);
        const MFloat4 rising = 0.5f - 0.5f * PerLane(fourPi * folded, [](float x) { return std::cos(x); });
        return Select(Above(Abs(p - 0.5f), MFloat4(0.25f)), rising, MFloat4(1.0f));
    }
    float operator()(float p) const
    {
        const double x = static_cast<double>(p);
        if (x < 0.25)
            return static_cast<float>(0.5 - 0.5 * std::cos(fourPiDouble * x));
        if (x > 0.75)
            return static_cast<float>(0.5 - 0.5 * std::cos(fourPiDouble * x - twoPiDouble));
        return 1.0f;
    }
};

struct FullWindow
{
    MFloat4 operator()(MFloat4 p) const
    {
        return 0.5f - 0.5f * PerLane(twoPi * p, [](float x) { return std::cos(x); });
    }
    float operator()(float p) const
    {
        return static_cast<float>(0.5 - 0.5 * std::cos(twoPiDouble * static_cast<double>(p)));
    }
};

template <typename Warp, typename Window>
void WarpReadAndWindow(const MOscillatorInterpolator& interpolator, float* out, const float* positions,
                       const float* amounts, int amountShift, int count, char cubic, const Warp& warp,
                       const Window& window)
{
    if (count <= 0)
        return;
    WarpThenRead(interpolator, out, positions, amounts, amountShift, count, cubic, warp);
    int i = 0;
    for (; i + 4 <= count; i += 4)
        (MFloat4::Load(out + i) * window(MFloat4::Load(positions + i))).Store(out + i);
    for (; i < count; ++i)
        out[i] = out[i] * window(positions[i]);
}

// The pulse width w = 0.98 a + 0.01 and 1 - w, which a single element forms
// from the amount as 0.99 - 0.98 a.
template <typename T>
T PulseWidth(T a)
{
    return 0.98f * a + 0.01f;
}
template <typename T>
T PulseRest(T a, T w)
{
    if constexpr (isSingle<T>)
        return 0.99f - 0.98f * a;
    else
        return 1.0f - w;
}

// The pulse-width warp of position x with width w and rest 1 - w.
template <typename T>
T PulseWarp(T x, T w, T rest)
{
    return Select(AtMost(x, w), Divide(0.5f * x, w), 0.5f + Divide(0.5f * (x - w), rest));
}

// The smooth pulse-width curve of x: a < 0.5 bends toward the start with the
// exponent 2^(3 (1 - 2a)) and never goes below 0; a >= 0.5 bends toward the
// end with 2^(3 (2a - 1)) and, when limited, never goes above 1.
template <bool limited>
float SmoothCurve(float x, float a)
{
    if (a < 0.5f)
    {
        const float e = std::exp2(3.0f * (1.0f - 2.0f * a));
        return Max(1.0f - std::pow(1.0f - x, e), 0.0f);
    }
    const float e = std::exp2(3.0f * (2.0f * a - 1.0f));
    const float bent = std::pow(x, e);
    return limited ? Min(bent, 1.0f) : bent;
}

template <typename T>
T Mirror(T p)
{
    return Abs(2.0f * p - 1.0f);
}

template <typename T>
T Reversed(T p)
{
    return Max(1.0f - p, T(0.0f));
}

// The sync warp p (15 a + 1) and the async warp p + 15 a p^2.
template <typename T>
T SyncWarp(T p, T a)
{
    return p * (15.0f * a + 1.0f);
}
template <typename T>
T AsyncWarp(T p, T a)
{
    return p + 15.0f * a * (p * p);
}

// Work through a call in blocks that fit the scratch arrays.
template <typename Body>
void InBlocks(int count, const Body& body)
{
    for (int first = 0; first < count; first += blockLength)
        body(first, std::min(blockLength, count - first));
}
} // namespace

#define DRIFT_TRANSFORM_DEFAULT(name)                                                                                  \
    void name##_Default(const MOscillatorInterpolator& interpolator, float* out, const float* positions,               \
                        const float* amounts, int amountShift, int count, char cubic)

DRIFT_TRANSFORM_DEFAULT(MOscTransform_PWM)
{
    WarpThenRead(interpolator, out, positions, amounts, amountShift, count, cubic,
                 [](auto p, auto a)
                 {
                     const auto w = PulseWidth(a);
                     return PulseWarp(p, w, PulseRest(a, w));
                 });
}

DRIFT_TRANSFORM_DEFAULT(MOscTransform_PWMSmooth)
{
    WarpThenRead(interpolator, out, positions, amounts, amountShift, count, cubic,
                 [](auto p, auto a)
                 { return PerLane(p, a, [](float x, float b) { return SmoothCurve<false>(x, b); }); });
}

DRIFT_TRANSFORM_DEFAULT(MOscTransform_PWMPadded)
{
    WarpThenRead(interpolator, out, positions, amounts, amountShift, count, cubic,
                 [](auto p, auto a)
                 {
                     using T = decltype(p);
                     const T v = 0.99f * a + 0.01f;
                     return Select(AtMost(p, v), Divide(p, v), T(0.0f));
                 });
}

DRIFT_TRANSFORM_DEFAULT(MOscTransform_Sync)
{
    WarpThenRead(interpolator, out, positions, amounts, amountShift, count, cubic,
                 [](auto p, auto a) { return SyncWarp(p, a); });
}

DRIFT_TRANSFORM_DEFAULT(MOscTransform_SyncWindow)
{
    WarpReadAndWindow(
        interpolator, out, positions, amounts, amountShift, count, cubic, [](auto p, auto a) { return SyncWarp(p, a); },
        EdgeWindow{});
}

DRIFT_TRANSFORM_DEFAULT(MOscTransform_SyncWindowFull)
{
    WarpReadAndWindow(
        interpolator, out, positions, amounts, amountShift, count, cubic, [](auto p, auto a) { return SyncWarp(p, a); },
        FullWindow{});
}

DRIFT_TRANSFORM_DEFAULT(MOscTransform_SyncAM)
{
    if (count <= 0)
        return;
    Read(interpolator, out, positions, count, cubic);
    Shape(out, positions, amounts, amountShift, 0, count,
          [](auto f, auto p, auto a) { return f * Sine(twoPi * p * (15.0f * a + 1.0f)); });
}

DRIFT_TRANSFORM_DEFAULT(MOscTransform_ASync)
{
    WarpThenRead(interpolator, out, positions, amounts, amountShift, count, cubic,
                 [](auto p, auto a) { return AsyncWarp(p, a); });
}

DRIFT_TRANSFORM_DEFAULT(MOscTransform_ASyncWindow)
{
    WarpReadAndWindow(
        interpolator, out, positions, amounts, amountShift, count, cubic,
        [](auto p, auto a) { return AsyncWarp(p, a); }, EdgeWindow{});
}

DRIFT_TRANSFORM_DEFAULT(MOscTransform_ASyncWindowFull)
{
    WarpReadAndWindow(
        interpolator, out, positions, amounts, amountShift, count, cubic,
        [](auto p, auto a) { return AsyncWarp(p, a); }, FullWindow{});
}

DRIFT_TRANSFORM_DEFAULT(MOscTransform_Bend)
{
    WarpThenRead(interpolator, out, positions, amounts, amountShift, count, cubic,
                 [](auto p, auto a)
                 {
                     return PerLane(p, a,
                                    [](float x, float b)
                                    {
                                        const float e = std::exp(8.0f * b - 4.0f);
                                        const float bent = x <= 0.5f ? 0.5f * std::pow(2.0f * x, e)
                                                                     : 1.0f - 0.5f * std::pow(2.0f - 2.0f * x, e);
                                        return Min(bent, 1.0f);
                                    });
                 });
}

DRIFT_TRANSFORM_DEFAULT(MOscTransform_Phase)
{
    WarpThenRead(interpolator, out, positions, amounts, amountShift, count, cubic,
                 [](auto p, auto a) { return p + a; });
}

DRIFT_TRANSFORM_DEFAULT(MOscTransform_MirrorDouble)
{
    WarpThenRead(interpolator, out, positions, amounts, amountShift, count, cubic,
                 [](auto p, auto a)
                 {
                     const auto w = PulseWidth(a);
                     return Select(LessThan(p, w), Divide(p, w), 1.0f + Divide(p - 1.0f, PulseRest(a, w)));
                 });
}

DRIFT_TRANSFORM_DEFAULT(MOscTransform_MirrorPWM)
{
    WarpThenRead(interpolator, out, positions, amounts, amountShift, count, cubic,
                 [](auto p, auto a)
                 {
                     const auto w = PulseWidth(a);
                     return PulseWarp(Mirror(p), w, 1.0f - w);
                 });
}

DRIFT_TRANSFORM_DEFAULT(MOscTransform_MirrorSmooth)
{
    WarpThenRead(interpolator, out, positions, amounts, amountShift, count, cubic,
                 [](auto p, auto a)
                 { return PerLane(Mirror(p), a, [](float m, float b) { return SmoothCurve<true>(m, b); }); });
}

DRIFT_TRANSFORM_DEFAULT(MOscTransform_Reverse)
{
    WarpThenRead(interpolator, out, positions, amounts, amountShift, count, cubic,
                 [](auto p, auto a) { return Select(LessThan(p, a), p, Reversed(p)); });
}

DRIFT_TRANSFORM_DEFAULT(MOscTransform_ReverseBlend)
{
    const Amounts a = AmountsOf(amounts, amountShift);
    float reversed[blockLength], values[blockLength];
    InBlocks(count,
             [&](int first, int n)
             {
                 WarpPositions(reversed, positions + first, a, first, n, [](auto p, auto) { return Reversed(p); });
                 Read(interpolator, out + first, positions + first, n, cubic);
                 Read(interpolator, values, reversed, n, cubic);
                 Shape(out + first, values, amounts, amountShift, first, n,
                       [](auto f, auto g, auto b) { return f + (g - f) * b; });
             });
}

DRIFT_TRANSFORM_DEFAULT(MOscTransform_Invert)
{
    if (count <= 0)
        return;
    Read(interpolator, out, positions, count, cubic);
    Shape(out, positions, amounts, amountShift, 0, count,
          [](auto f, auto p, auto a) { return Select(AtMost(p, a), f, FlipSign(f)); });
}

DRIFT_TRANSFORM_DEFAULT(MOscTransform_InvertVertical)
{
    if (count <= 0)
        return;
    Read(interpolator, out, positions, count, cubic);
    Shape(out, positions, amounts, amountShift, 0, count,
          [](auto v, auto, auto a)
          {
              const auto t = 2.0f * a - 1.0f;
              return Select(LessThan(v, t), v, 1.0f - v + t);
          });
}

DRIFT_TRANSFORM_DEFAULT(MOscTransform_Maximize)
{
    if (count <= 0)
        return;
    Read(interpolator, out, positions, count, cubic);
    Shape(out, positions, amounts, amountShift, 0, count, [](auto f, auto, auto a) { return Max(f, 2.0f * a - 1.0f); });
}

DRIFT_TRANSFORM_DEFAULT(MOscTransform_ZeroUnder)
{
    if (count <= 0)
        return;
    Read(interpolator, out, positions, count, cubic);
    Shape(out, positions, amounts, amountShift, 0, count,
          [](auto f, auto, auto a)
          {
              using T = decltype(f);
              return Select(AtMost(a, Abs(f)), f, T(0.0f));
          });
}

DRIFT_TRANSFORM_DEFAULT(MOscTransform_Power)
{
    if (count <= 0)
        return;
    Read(interpolator, out, positions, count, cubic);
    // log2(20) in single precision: exponents from 1/20 to 20.
    constexpr float range = 4.321928f;
    Shape(out, positions, amounts, amountShift, 0, count,
          [](auto v, auto, auto a)
          {
              auto power = [](float x, float e)
              {
                  return std::copysign(std::pow(std::fabs(x), e), x);
              };
              if constexpr (isSingle<decltype(v)>)
                  return power(v, std::exp2(8.643856f * a - range));
              else
                  return PerLane(v, PerLane((2.0f * a - 1.0f) * range, [](float x) { return std::exp2(x); }), power);
          });
}

DRIFT_TRANSFORM_DEFAULT(MOscTransform_Quantize)
{
    WarpThenRead(interpolator, out, positions, amounts, amountShift, count, cubic,
                 [](auto p, auto a)
                 {
                     const auto steps = 100.0f * (a * a) + 2.0f;
                     return Divide(Floor(p * steps), steps);
                 });
}

DRIFT_TRANSFORM_DEFAULT(MOscTransform_SelfAM)
{
    const Amounts a = AmountsOf(amounts, amountShift);
    float shifted[blockLength], values[blockLength];
    InBlocks(count,
             [&](int first, int n)
             {
                 WarpPositions(shifted, positions + first, a, first, n, [](auto p, auto b) { return p + b; });
                 Read(interpolator, out + first, positions + first, n, cubic);
                 Read(interpolator, values, shifted, n, cubic);
                 ippsMul_32f_I(values, out + first, n);
             });
}

DRIFT_TRANSFORM_DEFAULT(MOscTransform_ReversedAM)
{
    const Amounts a = AmountsOf(amounts, amountShift);
    float reversed[blockLength], values[blockLength];
    InBlocks(count,
             [&](int first, int n)
             {
                 WarpPositions(reversed, positions + first, a, first, n, [](auto p, auto) { return Reversed(p); });
                 Read(interpolator, out + first, positions + first, n, cubic);
                 Read(interpolator, values, reversed, n, cubic);
                 Shape(out + first, values, amounts, amountShift, first, n,
                       [](auto f, auto g, auto b) { return f + (f * g - f) * b; });
             });
}

namespace
{
// The value v, mapped from -1 .. 1 to 0 .. 1, as a position.
template <typename T>
T ValueAsPosition(T v)
{
    return Clamp(0.5f * v + 0.5f, 0.0f, 1.0f);
}

// Reads the values of out (count values) again as positions, once or twice,
// and blends the last read into out by the amount.
void Recurse(const MOscillatorInterpolator& interpolator, float* out, const float* positions, const float* amounts,
             int amountShift, int count, char cubic, int depth)
{
    if (count <= 0)
        return;
    const Amounts a = AmountsOf(amounts, amountShift);
    Read(interpolator, out, positions, count, cubic);
    float again[blockLength], values[blockLength];
    InBlocks(count,
             [&](int first, int n)
             {
                 WarpPositions(again, out + first, a, first, n, [](auto v, auto) { return ValueAsPosition(v); });
                 Read(interpolator, values, again, n, cubic);
                 for (int level = 1; level < depth; ++level)
                 {
                     WarpPositions(again, values, a, first, n, [](auto v, auto) { return ValueAsPosition(v); });
                     Read(interpolator, values, again, n, cubic);
                 }
                 Shape(out + first, values, amounts, amountShift, first, n,
                       [](auto f, auto g, auto b) { return f + (g - f) * b; });
             });
}

// Reads the whole call, then reads each value again at the position
// (clamp(v, -1, 1) + 1) * scale(a), depth times, in place.
template <typename Scale>
void RecurseSynced(const MOscillatorInterpolator& interpolator, float* out, const float* positions,
                   const float* amounts, int amountShift, int count, char cubic, int depth, const Scale& scale)
{
    if (count <= 0)
        return;
    Read(interpolator, out, positions, count, cubic);
    for (int level = 0; level < depth; ++level)
    {
        Shape(out, positions, amounts, amountShift, 0, count,
              [&](auto v, auto, auto b) { return (Clamp(v, -1.0f, 1.0f) + 1.0f) * scale(b); });
        Read(interpolator, out, out, count, cubic);
    }
}
} // namespace

DRIFT_TRANSFORM_DEFAULT(MOscTransform_Recurse1)
{
    Recurse(interpolator, out, positions, amounts, amountShift, count, cubic, 1);
}

DRIFT_TRANSFORM_DEFAULT(MOscTransform_Recurse2)
{
    Recurse(interpolator, out, positions, amounts, amountShift, count, cubic, 2);
}

DRIFT_TRANSFORM_DEFAULT(MOscTransform_RecurseSynced1)
{
    RecurseSynced(interpolator, out, positions, amounts, amountShift, count, cubic, 1,
                  [](auto a) { return 8.0f * (a * a) + 0.5f; });
}

DRIFT_TRANSFORM_DEFAULT(MOscTransform_RecurseSynced2)
{
    RecurseSynced(interpolator, out, positions, amounts, amountShift, count, cubic, 2,
                  [](auto a) { return 2.0f * (a * a) + 0.5f; });
}
