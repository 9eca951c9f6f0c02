#pragma once

// The 128-bit vector types of the portable kernel build: four floats or two
// doubles, unaligned loads and stores, SSE2 operations only. The operators
// are the plain IEEE lane-wise operations, so a formula written once as a
// generic lambda gives bit-identical results on a vector and on a single
// element; evaluation order is exactly the order written. Min and Max follow
// the processor's rule on both: Min(a, b) = a < b ? a : b and
// Max(a, b) = a > b ? a : b, so a NaN in either operand yields b.
//
// Only the kernel builds include this header; everything is in namespace
// MSimd, so that these short names never meet another library's. Any
// thread; no state.

#include <emmintrin.h>

#include <bit>
#include <cmath>
#include <cstdint>

namespace MSimd
{
// Four single-precision lanes.
struct MFloat4
{
    __m128 v;

    MFloat4() = default;
    MFloat4(__m128 value) : v(value) {}
    // A scalar broadcast to every lane, so that formulas mix vectors and constants.
    MFloat4(float value) : v(_mm_set1_ps(value)) {}

    static MFloat4 Load(const float* p) { return _mm_loadu_ps(p); }
    static MFloat4 Lanes(float a, float b, float c, float d) { return _mm_setr_ps(a, b, c, d); }
    void Store(float* p) const { _mm_storeu_ps(p, v); }
    float Lane(int k) const
    {
        alignas(16) float lanes[4];
        _mm_store_ps(lanes, v);
        return lanes[k];
    }

    friend MFloat4 operator+(MFloat4 a, MFloat4 b) { return _mm_add_ps(a.v, b.v); }
    friend MFloat4 operator-(MFloat4 a, MFloat4 b) { return _mm_sub_ps(a.v, b.v); }
    friend MFloat4 operator*(MFloat4 a, MFloat4 b) { return _mm_mul_ps(a.v, b.v); }
    friend MFloat4 operator/(MFloat4 a, MFloat4 b) { return _mm_div_ps(a.v, b.v); }
    friend MFloat4 Min(MFloat4 a, MFloat4 b) { return _mm_min_ps(a.v, b.v); }
    friend MFloat4 Max(MFloat4 a, MFloat4 b) { return _mm_max_ps(a.v, b.v); }
    // The sign bit cleared or flipped; NaNs keep their payload.
    friend MFloat4 Abs(MFloat4 a) { return _mm_andnot_ps(_mm_set1_ps(-0.0f), a.v); }
    friend MFloat4 FlipSign(MFloat4 a) { return _mm_xor_ps(_mm_set1_ps(-0.0f), a.v); }
    friend MFloat4 Sqrt(MFloat4 a) { return _mm_sqrt_ps(a.v); }
    // Lane-wise a where mask is set, else b (mask lanes all ones or all zeros).
    friend MFloat4 Select(MFloat4 mask, MFloat4 a, MFloat4 b)
    {
        return _mm_or_ps(_mm_and_ps(mask.v, a.v), _mm_andnot_ps(mask.v, b.v));
    }
    // A per-element library function (floorf, sinf, powf, ...) on every lane.
    template <typename F>
    friend MFloat4 PerLane(MFloat4 a, F f)
    {
        alignas(16) float lanes[4];
        _mm_store_ps(lanes, a.v);
        return _mm_setr_ps(f(lanes[0]), f(lanes[1]), f(lanes[2]), f(lanes[3]));
    }
    template <typename F>
    friend MFloat4 PerLane(MFloat4 a, MFloat4 b, F f)
    {
        alignas(16) float x[4], y[4];
        _mm_store_ps(x, a.v);
        _mm_store_ps(y, b.v);
        return _mm_setr_ps(f(x[0], y[0]), f(x[1], y[1]), f(x[2], y[2]), f(x[3], y[3]));
    }
};

// Two double-precision lanes.
struct MDouble2
{
    __m128d v;

    MDouble2() = default;
    MDouble2(__m128d value) : v(value) {}
    MDouble2(double value) : v(_mm_set1_pd(value)) {}

    static MDouble2 Load(const double* p) { return _mm_loadu_pd(p); }
    static MDouble2 Lanes(double a, double b) { return _mm_setr_pd(a, b); }
    void Store(double* p) const { _mm_storeu_pd(p, v); }
    double Lane(int k) const
    {
        alignas(16) double lanes[2];
        _mm_store_pd(lanes, v);
        return lanes[k];
    }

    friend MDouble2 operator+(MDouble2 a, MDouble2 b) { return _mm_add_pd(a.v, b.v); }
    friend MDouble2 operator-(MDouble2 a, MDouble2 b) { return _mm_sub_pd(a.v, b.v); }
    friend MDouble2 operator*(MDouble2 a, MDouble2 b) { return _mm_mul_pd(a.v, b.v); }
    friend MDouble2 operator/(MDouble2 a, MDouble2 b) { return _mm_div_pd(a.v, b.v); }
    friend MDouble2 Min(MDouble2 a, MDouble2 b) { return _mm_min_pd(a.v, b.v); }
    friend MDouble2 Max(MDouble2 a, MDouble2 b) { return _mm_max_pd(a.v, b.v); }
    friend MDouble2 Abs(MDouble2 a) { return _mm_andnot_pd(_mm_set1_pd(-0.0), a.v); }
    friend MDouble2 FlipSign(MDouble2 a) { return _mm_xor_pd(_mm_set1_pd(-0.0), a.v); }
    friend MDouble2 Sqrt(MDouble2 a) { return _mm_sqrt_pd(a.v); }
    friend MDouble2 Select(MDouble2 mask, MDouble2 a, MDouble2 b)
    {
        return _mm_or_pd(_mm_and_pd(mask.v, a.v), _mm_andnot_pd(mask.v, b.v));
    }
    template <typename F>
    friend MDouble2 PerLane(MDouble2 a, F f)
    {
        alignas(16) double lanes[2];
        _mm_store_pd(lanes, a.v);
        return _mm_setr_pd(f(lanes[0]), f(lanes[1]));
    }
};

// Scalar twins of the lane operations, with the same NaN rules.
inline float Min(float a, float b)
{
    return a < b ? a : b;
}
inline float Max(float a, float b)
{
    return a > b ? a : b;
}
inline double Min(double a, double b)
{
    return a < b ? a : b;
}
inline double Max(double a, double b)
{
    return a > b ? a : b;
}
inline float Abs(float a)
{
    return std::bit_cast<float>(std::bit_cast<std::uint32_t>(a) & 0x7fffffffu);
}
inline double Abs(double a)
{
    return std::bit_cast<double>(std::bit_cast<std::uint64_t>(a) & 0x7fffffffffffffffull);
}
inline float FlipSign(float a)
{
    return std::bit_cast<float>(std::bit_cast<std::uint32_t>(a) ^ 0x80000000u);
}
inline double FlipSign(double a)
{
    return std::bit_cast<double>(std::bit_cast<std::uint64_t>(a) ^ 0x8000000000000000ull);
}
inline float Sqrt(float a)
{
    return std::sqrt(a);
}
inline double Sqrt(double a)
{
    return std::sqrt(a);
}
template <typename F>
inline float PerLane(float a, F f)
{
    return f(a);
}
template <typename F>
inline float PerLane(float a, float b, F f)
{
    return f(a, b);
}
template <typename F>
inline double PerLane(double a, F f)
{
    return f(a);
}

// Conversions between the precisions, lane by lane, rounding to nearest.
inline MFloat4 ToFloat4(MDouble2 low, MDouble2 high)
{
    return _mm_movelh_ps(_mm_cvtpd_ps(low.v), _mm_cvtpd_ps(high.v));
}
inline MDouble2 LowToDouble2(MFloat4 a)
{
    return _mm_cvtps_pd(a.v);
}
inline MDouble2 HighToDouble2(MFloat4 a)
{
    return _mm_cvtps_pd(_mm_movehl_ps(a.v, a.v));
}

// Conversion to a 32-bit integer with rounding toward zero, and back to the
// same precision. Values outside the integer range (and NaN) give the
// processor's integer indefinite value, -2^31, on vectors and single elements
// alike.
struct MInt4
{
    __m128i v;
    static MInt4 Truncate(MFloat4 a) { return {_mm_cvttps_epi32(a.v)}; }
    // Lanes 0 and 1 from a, 2 and 3 from b.
    static MInt4 Truncate(MDouble2 a, MDouble2 b)
    {
        return {_mm_unpacklo_epi64(_mm_cvttpd_epi32(a.v), _mm_cvttpd_epi32(b.v))};
    }
    MFloat4 ToFloat4() const { return _mm_cvtepi32_ps(v); }
    MDouble2 LowToDouble2() const { return _mm_cvtepi32_pd(v); }
    MDouble2 HighToDouble2() const { return _mm_cvtepi32_pd(_mm_unpackhi_epi64(v, v)); }
    // All ones in the lanes whose integer is odd.
    MFloat4 OddMask() const
    {
        const __m128i one = _mm_set1_epi32(1);
        return _mm_castsi128_ps(_mm_cmpeq_epi32(_mm_and_si128(v, one), one));
    }
};
inline std::int32_t TruncateToInt(float a)
{
    return _mm_cvtt_ss2si(_mm_set_ss(a));
}
inline std::int32_t TruncateToInt(double a)
{
    return _mm_cvttsd_si32(_mm_set_sd(a));
}

// Rounding toward zero through a 32-bit integer, back in the same precision.
inline float TruncateToReal(float a)
{
    return static_cast<float>(TruncateToInt(a));
}
inline double TruncateToReal(double a)
{
    return static_cast<double>(TruncateToInt(a));
}
inline MFloat4 TruncateToReal(MFloat4 a)
{
    return MInt4::Truncate(a).ToFloat4();
}
inline MDouble2 TruncateToReal(MDouble2 a)
{
    return _mm_cvtepi32_pd(_mm_cvttpd_epi32(a.v));
}

// Whether the 32-bit integer a rounds to toward zero is odd: a bool for one
// element, a lane mask for vectors.
inline bool TruncatesToOdd(float a)
{
    return (TruncateToInt(a) & 1) != 0;
}
inline bool TruncatesToOdd(double a)
{
    return (TruncateToInt(a) & 1) != 0;
}
inline MFloat4 TruncatesToOdd(MFloat4 a)
{
    return MInt4::Truncate(a).OddMask();
}
inline MDouble2 TruncatesToOdd(MDouble2 a)
{
    const __m128i one = _mm_set1_epi32(1);
    const __m128i odd = _mm_cmpeq_epi32(_mm_and_si128(_mm_cvttpd_epi32(a.v), one), one);
    // Lanes 0 and 1 of the integers widened to the two 64-bit lanes.
    return _mm_castsi128_pd(_mm_shuffle_epi32(odd, _MM_SHUFFLE(1, 1, 0, 0)));
}

// a < b: a bool for one element, a lane mask for vectors (false for NaN).
inline bool LessThan(float a, float b)
{
    return a < b;
}
inline bool LessThan(double a, double b)
{
    return a < b;
}
inline MFloat4 LessThan(MFloat4 a, MFloat4 b)
{
    return _mm_cmplt_ps(a.v, b.v);
}
inline MDouble2 LessThan(MDouble2 a, MDouble2 b)
{
    return _mm_cmplt_pd(a.v, b.v);
}
template <typename T>
inline T Select(bool mask, T a, T b)
{
    return mask ? a : b;
}

// Library functions lane by lane: floor, sine and power in the lanes'
// precision.
inline float Floor(float a)
{
    return std::floor(a);
}
inline double Floor(double a)
{
    return std::floor(a);
}
inline MFloat4 Floor(MFloat4 a)
{
    return PerLane(a, [](float e) { return std::floor(e); });
}
inline MDouble2 Floor(MDouble2 a)
{
    return PerLane(a, [](double e) { return std::floor(e); });
}
inline float Sine(float a)
{
    return std::sin(a);
}
inline double Sine(double a)
{
    return std::sin(a);
}
inline MFloat4 Sine(MFloat4 a)
{
    return PerLane(a, [](float e) { return std::sin(e); });
}
inline MDouble2 Sine(MDouble2 a)
{
    return PerLane(a, [](double e) { return std::sin(e); });
}
inline float Power(float a, float exponent)
{
    return std::pow(a, exponent);
}
inline double Power(double a, double exponent)
{
    return std::pow(a, exponent);
}
inline MFloat4 Power(MFloat4 a, float exponent)
{
    return PerLane(a, [=](float e) { return std::pow(e, exponent); });
}
inline MDouble2 Power(MDouble2 a, double exponent)
{
    return PerLane(a, [=](double e) { return std::pow(e, exponent); });
}

// True when two arrays of count elements share memory without starting at
// the same address: the kernels' vector loops handle identical arrays (each
// step reads all its lanes before it writes), not arrays shifted against
// each other.
template <typename T, typename U>
inline bool PartlyOverlaps(const T* a, const U* b, int count)
{
    const auto x = reinterpret_cast<std::uintptr_t>(a);
    const auto y = reinterpret_cast<std::uintptr_t>(b);
    if (x == y)
        return false;
    const std::uintptr_t bytesA = sizeof(T) * static_cast<std::uintptr_t>(count);
    const std::uintptr_t bytesB = sizeof(U) * static_cast<std::uintptr_t>(count);
    return x < y + bytesB && y < x + bytesA;
}
} // namespace MSimd
