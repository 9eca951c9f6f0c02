#pragma once

// The lane functions of the wide builds: exponential, logarithm, power,
// sine, cosine, hyperbolic tangent and arctangent on MVec8F and MVec4F
// lanes, and sine and cosine on MVec4D and MVec2D lanes. They call no
// library function and take no branch per lane; each polynomial is
// evaluated with fused multiply-adds, so both builds and every compiler give
// the same bits. Special lanes (NaN, infinities, zeros, subnormals, the
// ranges where a reduction fails) are blended in only when some lane of the
// block needs it, which gives the same result as blending always. Every
// lane follows its own rule: no lane's value depends on its neighbours.
//
// The single-element overloads (float and double) call the C library; the
// processors' single-element forms use them.
//
// Accuracy of the lanes, against a float64 reference: exp and log within 4
// ulp over their ranges, sine and cosine within 2e-6 for |x| <= 1e4,
// tanh and atan within 1e-6, pow within 1e-6 * (1 + |y ln x|) relative.

#include "kernels/wide/MWideVector.h"

#include <math.h>

#include <type_traits>

namespace DRIFT_WIDE_NAMESPACE
{

template <typename V>
concept MWideFloatVector = std::is_same_v<V, MVec8F> || std::is_same_v<V, MVec4F>;
template <typename V>
concept MWideDoubleVector = std::is_same_v<V, MVec4D> || std::is_same_v<V, MVec2D>;

// Single elements: the C library.
inline float Exp(float x)
{
    return ::expf(x);
}
inline float Log(float x)
{
    return ::logf(x);
}
inline float Pow(float base, float exponent)
{
    return ::powf(base, exponent);
}
inline float Sin(float x)
{
    return ::sinf(x);
}
inline float Cos(float x)
{
    return ::cosf(x);
}
inline float Tanh(float x)
{
    return ::tanhf(x);
}
inline float Atan(float x)
{
    return ::atanf(x);
}
inline double Sin(double x)
{
    return ::sin(x);
}
inline double Cos(double x)
{
    return ::cos(x);
}

namespace MWideMathDetail
{
inline constexpr float infinity = __builtin_inff();
// The smallest normal float.
inline constexpr float smallestNormal = 1.17549435e-38f;
} // namespace MWideMathDetail

// e^x for a lane x and its n = x * log2(e) rounded to an integer (ties to
// even), which a caller may form otherwise (a base's logarithm, a doubled
// argument). x - n ln 2 in two fused parts, the Taylor polynomial to the
// seventh power, 2^n from the bits of n + 2^23 + 127. Lanes with |x| of 87.3
// or more, or not finite: a NaN stays, a negative x gives +0, any other
// gives +infinity.
template <MWideFloatVector V>
inline V ExpReduced(V x, V n)
{
    const V r = MulSub(n, V(0.00021219444f), MulSub(n, V(0.693359375f), x));
    const V r2 = r * r;
    const V r4 = r2 * r2;
    const V low = MulAdd(V(0.16666667f), r, V(0.5f));
    const V middle = MulAdd(V(0.008333334f), r, V(0.041666668f));
    const V high = MulAdd(V(0.0001984127f), r, V(0.0013888889f));
    const V p = MulAdd(r4, high, MulAdd(r2, middle, low));
    const V scale = V::FromBits(ShiftLeft<23>((n + V(8388735.0f)).Bits()));
    V y = MulAdd(scale, MulAdd(p, r2, r), scale);
    const V valid = Less(Abs(x), V(87.3f));
    if (!All(valid))
        y = Select(valid, y, Select(IsNaN(x), x, Select(Less(x, V(0.0f)), V(0.0f), V(MWideMathDetail::infinity))));
    return y;
}

template <MWideFloatVector V>
inline V Exp(V x)
{
    return ExpReduced(x, RoundEven(x * V(1.442695f)));
}

// B^t for a fixed base B, given ln B and log2 B: x = t ln B, n = t log2 B
// rounded (for example 2^(3t): 2.0794415 and 3; 20^t: 2.9957323 and 4.321928).
template <MWideFloatVector V>
inline V ExpBase(V t, float logBase, float log2Base)
{
    return ExpReduced(t * V(logBase), RoundEven(t * V(log2Base)));
}

// ln y: the mantissa m in [0.5, 1) and the exponent e, switched at the
// square root of one half (f = m - 1 above it, 2m - 1 below, e one higher
// above), the Cephes polynomial, e ln 2 in two parts. Special lanes: +inf
// and NaN come back unchanged; +0, -0 and subnormals give -inf; -inf and
// negative numbers give the quiet NaN 0x7FC00101.
template <MWideFloatVector V>
inline V Log(V y)
{
    using I = typename V::Int;
    const I bits = y.Bits();
    const V m = V::FromBits((bits & I(0x7FFFFF)) | I(0x3F000000));
    const I exponent = ShiftRightLogical<23>(bits) & I(255);
    const V above = Greater(m, V(0.70710677f));
    const V e = V::FromInt(exponent - I(127)) + (above & V(1.0f));
    const V f = (m - V(1.0f)) + AndNot(m, above);
    const V z = f * f;
    V p = MulSub(V(0.070376836f), f, V(0.1151461f));
    p = MulAdd(p, f, V(0.116769984f));
    p = MulSub(p, f, V(0.12420141f));
    p = MulAdd(p, f, V(0.14249323f));
    p = MulSub(p, f, V(0.16668057f));
    p = MulAdd(p, f, V(0.20000714f));
    p = MulSub(p, f, V(0.24999994f));
    p = MulAdd(p, f, V(0.3333333f));
    const V q = f * z * p;
    V result = MulSub(V(0.693359375f), e, MulSub(V(0.5f), z, f) + MulSub(V(0.00021219444f), e, q));
    const V special = V::Mask(Equal(exponent, I(255))) | Less(y, V(MWideMathDetail::smallestNormal));
    if (Any(special))
    {
        result = Select(IsNaN(y) | Equal(y, V(MWideMathDetail::infinity)), y, result);
        result = Select(Less(Abs(y), V(MWideMathDetail::smallestNormal)), V(-MWideMathDetail::infinity), result);
        result = Select(LessEqual(y, V(-MWideMathDetail::smallestNormal)), V::FromBits(I(0x7FC00101)), result);
    }
    return result;
}

// base^exponent = e^(exponent * ln base) with the two lane functions above:
// a base of 0 gives 0 for a positive exponent, a negative base NaN.
template <MWideFloatVector V>
inline V Pow(V base, V exponent)
{
    return Exp(exponent * Log(base));
}

namespace MWideMathDetail
{
// The Cephes sine and cosine of |x| reduced by the multiple j of pi/4 (even,
// from a * 4/pi truncated, plus 1, its lowest bit cleared), pi/4 in three
// parts. A finite lane whose a * 4/pi leaves the 32-bit range (j negative)
// takes s = 0 and c = 1; an infinite or NaN lane gives NaN.
template <typename V, bool cosine>
inline V SineOrCosine(V x)
{
    using I = typename V::Int;
    const V a = Abs(x);
    const I j = (Truncate(a * V(1.27323949f)) + I(1)) & I(~1);
    const V y = V::FromInt(j);
    V z = NegMulAdd(y, V(0.78515625f), a);
    z = NegMulAdd(y, V(0.000241875648f), z);
    z = NegMulAdd(y, V(3.77489506e-8f), z);
    const V zz = z * z;
    const V z4 = zz * zz;
    V s = MulAdd(V(-0.000195152956f), z4, MulAdd(V(0.00833216123f), zz, V(-0.166666552f)));
    s = MulAdd(z * zz, s, z);
    V c = MulAdd(V(0.0000244331568f), z4, MulAdd(V(-0.00138873165f), zz, V(0.0416666456f)));
    c = MulAdd(z4, c, NegMulAdd(V(0.5f), zz, V(1.0f)));
    const V overflow = V::Mask(Greater(I(0), j));
    const bool anyOverflow = Any(overflow);
    if (anyOverflow)
    {
        s = Select(overflow, V(0.0f), s);
        c = Select(overflow, V(1.0f), c);
    }
    const V odd = V::Mask(Equal(j & I(2), I(2)));
    V result;
    if constexpr (cosine)
        result = V::FromBits(Select(odd, s, c).Bits() ^ (ShiftLeft<29>(j + I(2)) & I(INT32_MIN)));
    else
        result = V::FromBits(Select(odd, c, s).Bits() ^ ((ShiftLeft<29>(j) ^ x.Bits()) & I(INT32_MIN)));
    // Infinite and NaN lanes reduce to a negative j as well.
    if (anyOverflow)
        result = Select(IsFinite(x), result, x - x);
    return result;
}

template <typename V, bool cosine>
inline V SineOrCosineDouble(V x)
{
    using I = typename V::Int;
    const V a = Abs(x);
    const I j = (Truncate(a * V(1.2732395447351628)) + I(1)) & I(~1);
    const V y = V::FromInt(j);
    V r = NegMulAdd(y, V(0.7853981554508209), a);
    r = NegMulAdd(y, V(7.946627356147928e-9), r);
    r = NegMulAdd(y, V(3.061616997868383e-17), r);
    const V z = r * r;
    V s = MulAdd(V(1.5896230157654656e-10), z, V(-2.5050747762857807e-8));
    s = MulAdd(s, z, V(2.7557313621385722e-6));
    s = MulAdd(s, z, V(-0.0001984126982958954));
    s = MulAdd(s, z, V(0.008333333333322118));
    s = MulAdd(s, z, V(-0.1666666666666663));
    s = MulAdd(r * z, s, r);
    V c = MulAdd(V(-1.1358536521387682e-11), z, V(2.087570084197473e-9));
    c = MulAdd(c, z, V(-2.755731417929674e-7));
    c = MulAdd(c, z, V(2.4801587288851704e-5));
    c = MulAdd(c, z, V(-0.0013888888888873056));
    c = MulAdd(c, z, V(0.041666666666666595));
    c = MulAdd(z * z, c, NegMulAdd(V(0.5), z, V(1.0)));
    const V overflow = V::Mask(Greater(I(0), j));
    const bool anyOverflow = Any(overflow);
    if (anyOverflow)
    {
        s = Select(overflow, V(0.0), s);
        c = Select(overflow, V(1.0), c);
    }
    const V odd = V::Mask(Equal(j & I(2), I(2)));
    const V signBit(-0.0);
    V result;
    if constexpr (cosine)
        result = Select(odd, s, c) ^ (V::Mask(Equal((j + I(2)) & I(4), I(4))) & signBit);
    else
        result = Select(odd, c, s) ^ (V::Mask(Equal(j & I(4), I(4))) & signBit) ^ (x & signBit);
    if (anyOverflow)
        result = Select(IsFinite(x), result, x - x);
    return result;
}
} // namespace MWideMathDetail

template <MWideFloatVector V>
inline V Sin(V x)
{
    return MWideMathDetail::SineOrCosine<V, false>(x);
}
template <MWideFloatVector V>
inline V Cos(V x)
{
    return MWideMathDetail::SineOrCosine<V, true>(x);
}
template <MWideDoubleVector V>
inline V Sin(V x)
{
    return MWideMathDetail::SineOrCosineDouble<V, false>(x);
}
template <MWideDoubleVector V>
inline V Cos(V x)
{
    return MWideMathDetail::SineOrCosineDouble<V, true>(x);
}

// tanh: a polynomial up to |x| = 0.625, above it 1 - 2/(e^(2|x|) + 1) with
// the lane exponential and the packed division; exactly 1 wherever that
// exponential is infinite (2|x| from 87.3 on) and above 44.4; the sign of x
// put back last. Each branch only when some lane needs it.
template <MWideFloatVector V>
inline V Tanh(V x)
{
    const V v = Abs(x);
    const V small = LessEqual(v, V(0.625f));
    V poly(0.0f);
    V large(0.0f);
    if (Any(small))
    {
        const V z = v * v;
        const V z2 = z * z;
        V p = MulAdd(z2, MulAdd(V(0.020639088f), z, V(-0.0537397154f)), MulAdd(V(0.133314416f), z, V(-0.333332807f)));
        p = MulAdd(V(-0.00570498873f), z2 * z2, p);
        poly = MulAdd(v * z, p, v);
    }
    if (!All(small))
    {
        const V e = ExpReduced(v + v, RoundEven(v * V(2.88539004f)));
        large = V(1.0f) + V(-2.0f) / (e + V(1.0f));
        large = Select(Equal(e, V(MWideMathDetail::infinity)), V(1.0f), large);
    }
    const V result = Select(Greater(v, V(44.4f)), V(1.0f), Select(small, poly, large));
    return CopySign(result, x);
}

// atan: three ranges split at tan(pi/8) and tan(3pi/8), both bounds of the
// middle one included: w = a, (a - 1)/(a + 1) or -1/a, formed as one packed
// quotient, with offsets 0, pi/4 and pi/2; the Cephes polynomial; the sign
// of x.
template <MWideFloatVector V>
inline V Atan(V x)
{
    const V a = Abs(x);
    const V lowerBound = GreaterEqual(a, V(0.414213568f));
    const V upperBound = LessEqual(a, V(2.41421366f));
    const V n = (upperBound & a) + (lowerBound & V(-1.0f));
    const V d = (lowerBound & a) + (upperBound & V(1.0f));
    const V w = n / d;
    const V offset = Select(upperBound, lowerBound & V(0.785398185f), V(1.57079637f));
    const V w2 = w * w;
    const V p =
        MulAdd(MulSub(V(0.0805374458f), w2, V(0.138776854f)), w2 * w2, MulSub(V(0.199777111f), w2, V(0.333329499f)));
    return CopySign(offset + MulAdd(w * w2, p, w), x);
}

} // namespace DRIFT_WIDE_NAMESPACE
