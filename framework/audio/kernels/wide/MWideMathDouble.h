#pragma once

// The double-precision lane exponential, logarithm and power of the wide
// builds (MVec4D and MVec2D lanes), for the double exponential curves. No
// library call and no branch per lane; each polynomial step is one fused
// multiply-add, so both builds give the same bits. Special lanes are blended
// in only when some lane of the block needs it.
//
// exp: n = x log2(e) rounded to even, r = x - n ln 2 in two fused parts, the
// Taylor polynomial of e^r - 1 to r^13, 2^n from the bits of n + 2^52 + 1023.
// Lanes with |x| of 708.39 or more, or not finite: a NaN stays, a negative x
// gives +0, any other +infinity. exp(0) is exactly 1.
//
// log: the mantissa m in [0.5, 1) and the exponent, switched at the square
// root of one half, the Cephes rational function P/Q, e ln 2 in two parts;
// log(1) is exactly 0. Special lanes: +infinity and NaN come back unchanged;
// +0, -0 and subnormals give -infinity; -infinity and negative numbers give
// the quiet NaN 0x7FF8000000000101.
//
// pow(b, k) = exp(k log b): b = 0 with k > 0 gives +0, a negative b NaN.

#include "kernels/wide/MWideVector.h"

#include <cstdint>

namespace DRIFT_WIDE_NAMESPACE
{
namespace MWideMathDoubleDetail
{
inline __m256i Bits(MVec4D a)
{
    return _mm256_castpd_si256(a.v);
}
inline __m128i Bits(MVec2D a)
{
    return _mm_castpd_si128(a.v);
}
inline MVec4D FromBits(__m256i a)
{
    return _mm256_castsi256_pd(a);
}
inline MVec2D FromBits(__m128i a)
{
    return _mm_castsi128_pd(a);
}
inline __m256i Splat(MVec4D, std::int64_t a)
{
    return _mm256_set1_epi64x(a);
}
inline __m128i Splat(MVec2D, std::int64_t a)
{
    return _mm_set1_epi64x(a);
}
inline __m256i And(__m256i a, __m256i b)
{
    return _mm256_and_si256(a, b);
}
inline __m128i And(__m128i a, __m128i b)
{
    return _mm_and_si128(a, b);
}
inline __m256i Or(__m256i a, __m256i b)
{
    return _mm256_or_si256(a, b);
}
inline __m128i Or(__m128i a, __m128i b)
{
    return _mm_or_si128(a, b);
}
template <int n>
inline __m256i ShiftRight(__m256i a)
{
    return _mm256_srli_epi64(a, n);
}
template <int n>
inline __m128i ShiftRight(__m128i a)
{
    return _mm_srli_epi64(a, n);
}
template <int n>
inline __m256i ShiftLeft(__m256i a)
{
    return _mm256_slli_epi64(a, n);
}
template <int n>
inline __m128i ShiftLeft(__m128i a)
{
    return _mm_slli_epi64(a, n);
}
} // namespace MWideMathDoubleDetail

template <typename V>
inline V ExpDouble(V x)
{
    using namespace MWideMathDoubleDetail;
    const V n = RoundEven(x * V(1.4426950408889634));
    const V r = MulAdd(n, V(-1.4286068203094173e-6), -MulSub(n, V(0.693145751953125), x));
    const V z = r * r;
    const V z2 = z * z;
    const V z4 = z2 * z2;
    const V a = MulAdd(r, V(1.0 / 6.0), V(0.5));
    const V b = MulAdd(z, MulAdd(r, V(1.0 / 5040.0), V(1.0 / 720.0)), MulAdd(r, V(1.0 / 120.0), V(1.0 / 24.0)));
    const V c = MulAdd(
        z2, MulAdd(r, V(1.0 / 6227020800.0), V(1.0 / 479001600.0)),
        MulAdd(z, MulAdd(r, V(1.0 / 39916800.0), V(1.0 / 3628800.0)), MulAdd(r, V(1.0 / 362880.0), V(1.0 / 40320.0))));
    const V p = MulAdd(z4, c, MulAdd(z2, b, MulAdd(z, a, r)));
    const V scale = FromBits(ShiftLeft<52>(Bits(n + V(4503599627371519.0))));
    V result = MulAdd(p, scale, scale);
    const V invalid = GreaterEqual(Abs(x), V(708.39)) | IsNaN(x);
    if (Any(invalid))
    {
        const V limit = Select(Less(x, V(0.0)), V(0.0), V(__builtin_inf()));
        result = Select(invalid, Select(IsNaN(x), x, limit), result);
    }
    return result;
}

template <typename V>
inline V LogDouble(V y)
{
    using namespace MWideMathDoubleDetail;
    const auto bits = Bits(y);
    const V m = FromBits(Or(And(bits, Splat(y, 0x000FFFFFFFFFFFFFll)), Splat(y, 0x3FE0000000000000ll)));
    // The biased exponent as a double: its bits OR those of 2^52, less 2^52.
    const V biased =
        FromBits(Or(ShiftRight<52>(And(bits, Splat(y, 0x7FF0000000000000ll))), Splat(y, 0x4330000000000000ll))) -
        V(4503599627370496.0);
    const V upper = Greater(m, V(0.70710678118654757));
    const V e = biased - Select(upper, V(1022.0), V(1023.0));
    const V f = Select(upper, m - V(1.0), (m + m) - V(1.0));
    const V z = f * f;
    const V z2 = z * z;
    const V p = MulAdd(z2, MulAdd(f, V(1.0187566380458093e-4), V(0.49749499497674698)),
                       MulAdd(z, MulAdd(f, V(4.705791198788817), V(14.498922534161093)),
                              MulAdd(f, V(17.936867850781983), V(7.7083873375588539))));
    const V q = MulAdd(z2, f + V(11.287358718916746),
                       MulAdd(z, MulAdd(f, V(45.227914583753225), V(82.987526691277665)),
                              MulAdd(f, V(71.154475061856388), V(23.125162012676533))));
    const V r = ((f * z) * p) / q;
    V result = MulAdd(e, V(0.693359375), -((MulSub(V(0.5), z, f)) + MulSub(e, V(0.00021219444005469057), r)));
    const V special = Less(y, V(2.2250738585072014e-308)) | Equal(Abs(y), V(__builtin_inf())) | IsNaN(y);
    if (Any(special))
    {
        const V nan = FromBits(Splat(y, 0x7FF8000000000101ll));
        V s = Select(Less(y, V(0.0)), nan, V(-__builtin_inf()));
        s = Select(Equal(y, V(__builtin_inf())) | IsNaN(y), y, s);
        result = Select(special, s, result);
    }
    return result;
}

template <typename V>
inline V PowDouble(V base, V exponent)
{
    return ExpDouble(exponent * LogDouble(base));
}

} // namespace DRIFT_WIDE_NAMESPACE
