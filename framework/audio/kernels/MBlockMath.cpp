#include "kernels/MBlockMath.h"

#include "kernels/MArrayDoubleKernels.h"

#include <bit>
#include <cmath>
#include <cstdint>

namespace MBlockMathDetail
{
// Elements evaluated per pass; the inputs of a pass are kept for the
// library fallback.
inline constexpr int Pass = 64;
// Adding then subtracting 1.5 x 2^52 rounds a double of magnitude below
// 2^51 to an integer (ties to even); the sum's low bits hold that integer.
inline constexpr double RoundShift = 6755399441055744.0;
inline constexpr std::uint64_t RoundShiftBits = 0x4338000000000000ull;

// The ranges the evaluations cover, tested on the bits (integer
// comparisons, which the compiler vectorises where it would not compare
// floating-point values without a branch): |x| < 1.5e6 for the sine (the
// high word of 1.5e6; its low word is zero); 0 < x < infinity for the
// logarithm; |x| < 88 for the exponential.
inline bool SineInside(double x)
{
    const auto high = static_cast<std::int32_t>((std::bit_cast<std::uint64_t>(x) >> 32) & 0x7FFFFFFFu);
    return high < 0x4136E360;
}

inline bool LogInside(float x)
{
    const auto bits = std::bit_cast<std::int32_t>(x);
    return (bits > 0) & (bits < 0x7F800000);
}

inline bool ExpInside(float x)
{
    return (std::bit_cast<std::int32_t>(x) & 0x7FFFFFFF) < 0x42B00000;
}

inline double SineKernel(double x, double y)
{
    // sin(x + y) for |x| <= pi / 4, |y| well below ulp(x).
    constexpr double S1 = -1.66666666666666324348e-01;
    constexpr double S2 = 8.33333333332248946124e-03;
    constexpr double S3 = -1.98412698298579493134e-04;
    constexpr double S4 = 2.75573137070700676789e-06;
    constexpr double S5 = -2.50507602534068634195e-08;
    constexpr double S6 = 1.58969099521155010221e-10;
    const double z = x * x;
    const double v = z * x;
    const double r = S2 + z * (S3 + z * (S4 + z * (S5 + z * S6)));
    return x - ((z * (0.5 * y - v * r) - y) - v * S1);
}

inline double CosineKernel(double x, double y)
{
    // cos(x + y) for |x| <= pi / 4, |y| well below ulp(x).
    constexpr double C1 = 4.16666666666666019037e-02;
    constexpr double C2 = -1.38888888888741095749e-03;
    constexpr double C3 = 2.48015872894767294178e-05;
    constexpr double C4 = -2.75573143513906633035e-07;
    constexpr double C5 = 2.08757232129817482790e-09;
    constexpr double C6 = -1.13596475577881948265e-11;
    const double z = x * x;
    const double w = z * z;
    const double r = z * (C1 + z * (C2 + z * C3)) + w * w * (C4 + z * (C5 + z * C6));
    const double hz = 0.5 * z;
    const double u = 1.0 - hz;
    return u + (((1.0 - u) - hz) + (z * r - x * y));
}

// x - n pi / 2 as head + tail, and the quadrant n (its low two bits).
struct SineReduction
{
    double head;
    double tail;
    std::uint64_t quadrant;
};

inline SineReduction ReduceSine(double x)
{
    // x - n pi / 2 with pi / 2 in three 33-bit parts (each product with n,
    // |n| < 2^20, is exact) and the tail carried into the kernels.
    constexpr double InversePiHalf = 6.36619772367581382433e-01;
    constexpr double P1 = 1.57079632673412561417e+00;
    constexpr double P2 = 6.07710050630396597660e-11;
    constexpr double P2Tail = 2.02226624879595063154e-21;
    constexpr double P3 = 2.02226624871116645580e-21;
    constexpr double P3Tail = 8.47842766036889956997e-32;
    const double shifted = x * InversePiHalf + RoundShift;
    const double n = shifted - RoundShift;
    const std::uint64_t quadrant = std::bit_cast<std::uint64_t>(shifted) & 3u;
    double r = x - n * P1;
    double t = r;
    double w = n * P2;
    r = t - w;
    w = n * P2Tail - ((t - r) - w);
    t = r;
    w = n * P3;
    r = t - w;
    w = n * P3Tail - ((t - r) - w);
    const double head = r - w;
    const double tail = (r - head) - w;
    return {head, tail, quadrant};
}

// The kernel's value with the quadrant's sign: negated in quadrants 2 and 3.
inline double SignOfQuadrant(double v, std::uint64_t quadrant)
{
    return std::bit_cast<double>(std::bit_cast<std::uint64_t>(v) ^ ((quadrant & 2u) << 62));
}

inline double SineReduced(const SineReduction& reduced)
{
    const double s = SineKernel(reduced.head, reduced.tail);
    const double c = CosineKernel(reduced.head, reduced.tail);
    // The quadrant picks the kernel and the sign by masks, not branches.
    const std::uint64_t cosine = 0u - (reduced.quadrant & 1u);
    const std::uint64_t picked =
        (std::bit_cast<std::uint64_t>(c) & cosine) | (std::bit_cast<std::uint64_t>(s) & ~cosine);
    return SignOfQuadrant(std::bit_cast<double>(picked), reduced.quadrant);
}

inline double LogOfFloat(float x)
{
    // x = m 2^e with m in [sqrt(1/2), sqrt(2)) about; ln m = 2 atanh(s),
    // s = (m - 1) / (m + 1), |s| <= 0.1716, the series to s^13. A float
    // subnormal is a normal double, so it needs no special step.
    const std::uint64_t bits = std::bit_cast<std::uint64_t>(static_cast<double>(x));
    const double exponentField = std::bit_cast<double>((bits >> 52) | RoundShiftBits) - RoundShift;
    // high is 1 when the mantissa's leading 20 fraction bits pass those of
    // sqrt(2) (an integer step: no comparison of doubles in the loop).
    const std::uint64_t high = (0x6A09Eull - ((bits >> 32) & 0xFFFFFull)) >> 63;
    const double m = std::bit_cast<double>((bits & 0x000FFFFFFFFFFFFFull) | ((1023u - high) << 52));
    const double e = exponentField - 1023.0 + (std::bit_cast<double>(high | RoundShiftBits) - RoundShift);
    const double f = m - 1.0;
    const double s = f / (2.0 + f);
    const double z = s * s;
    // 1 / (2k + 1) from k = 6 down to 1, by Horner's rule in z.
    constexpr double Odd[] = {1.0 / 13.0, 1.0 / 11.0, 1.0 / 9.0, 1.0 / 7.0, 1.0 / 5.0, 1.0 / 3.0};
    double series = Odd[0];
    for (int k = 1; k < 6; ++k)
        series = series * z + Odd[k];
    series *= z;
    const double logM = 2.0 * s + 2.0 * s * series;
    return e * 0.69314718055994530942 + logM;
}

inline double ExpOfFloat(float x)
{
    // e^x = 2^n e^r, n = x log2(e) rounded, r = x - n ln 2 (|r| <= 0.347)
    // with ln 2 in two parts, e^r by its Taylor polynomial to r^11; 2^n from
    // the bits of the rounding sum.
    constexpr double Log2E = 1.44269504088896338700;
    constexpr double Ln2High = 6.93147180369123816490e-01;
    constexpr double Ln2Low = 1.90821492927058770002e-10;
    const double xd = x;
    const double shifted = xd * Log2E + RoundShift;
    const double n = shifted - RoundShift;
    const double r = (xd - n * Ln2High) - n * Ln2Low;
    // 1 / k! from k = 11 down to 0, by Horner's rule.
    constexpr double Factors[] = {
        1.0 / 39916800.0, 1.0 / 3628800.0, 1.0 / 362880.0, 1.0 / 40320.0, 1.0 / 5040.0, 1.0 / 720.0,
        1.0 / 120.0,      1.0 / 24.0,      1.0 / 6.0,      1.0 / 2.0,     1.0,          1.0};
    double p = Factors[0];
    for (int k = 1; k < 12; ++k)
        p = p * r + Factors[k];
    const std::uint64_t scaleBits = (std::bit_cast<std::uint64_t>(shifted) - RoundShiftBits + 1023u) << 52;
    return p * std::bit_cast<double>(scaleBits);
}

// Evaluates a pass at a time: every element through evaluate (which must
// give some value for any input, in or out of its range), then, where one
// of the pass's inputs lies outside the range, those elements again
// through the library. The inputs are kept, so out may be in.
template <class T, class Inside, class Evaluate, class Library>
inline void EvaluateInPasses(T* out, const T* in, int count, Inside inside, Evaluate evaluate, Library library)
{
    for (int first = 0; first < count; first += Pass)
    {
        const int n = count - first < Pass ? count - first : Pass;
        T kept[Pass];
        for (int i = 0; i < n; ++i)
            kept[i] = in[first + i];
        int outside = 0;
        for (int i = 0; i < n; ++i)
        {
            outside |= static_cast<int>(!inside(kept[i]));
            out[first + i] = evaluate(kept[i]);
        }
        if (outside != 0)
            for (int i = 0; i < n; ++i)
                if (!inside(kept[i]))
                    out[first + i] = library(kept[i]);
    }
}
} // namespace MBlockMathDetail

// The portable build of the block sine, out[i] = sin(in[i]) (the wide
// builds take its steps in their order, on wider lanes). A pass is reduced
// first; where all of its elements lie in quadrants of one parity (the
// phases of a slow modulation nearly always do) only the kernel that those
// quadrants pick is evaluated, else both and the pick by masks: every
// element gets the same value either way.
void MArray_Sin_Double_Default(double* out, const double* in, int count)
{
    using namespace MBlockMathDetail;
    for (int first = 0; first < count; first += Pass)
    {
        const int n = count - first < Pass ? count - first : Pass;
        double kept[Pass];
        for (int i = 0; i < n; ++i)
            kept[i] = in[first + i];
        double head[Pass];
        double tail[Pass];
        std::uint64_t quadrant[Pass];
        int outside = 0;
        std::uint64_t anyOdd = 0;
        std::uint64_t allOdd = 1;
        for (int i = 0; i < n; ++i)
        {
            outside |= static_cast<int>(!SineInside(kept[i]));
            const SineReduction r = ReduceSine(kept[i]);
            head[i] = r.head;
            tail[i] = r.tail;
            quadrant[i] = r.quadrant;
            anyOdd |= r.quadrant & 1u;
            allOdd &= r.quadrant;
        }
        double* const to = out + first;
        if (anyOdd == 0)
            for (int i = 0; i < n; ++i)
                to[i] = SignOfQuadrant(SineKernel(head[i], tail[i]), quadrant[i]);
        else if ((allOdd & 1u) != 0)
            for (int i = 0; i < n; ++i)
                to[i] = SignOfQuadrant(CosineKernel(head[i], tail[i]), quadrant[i]);
        else
            for (int i = 0; i < n; ++i)
                to[i] = SineReduced({head[i], tail[i], quadrant[i]});
        if (outside != 0)
            for (int i = 0; i < n; ++i)
                if (!SineInside(kept[i]))
                    to[i] = std::sin(kept[i]);
    }
}

// out[i] = sin(in[i]), on the widest lanes the processor has.
void MBlockSin(double* out, const double* in, int count)
{
    MArray_Sin_DoublePtr(out, in, count);
}

// out[i] = ln(in[i]).
void MBlockLogF(float* out, const float* in, int count)
{
    using namespace MBlockMathDetail;
    EvaluateInPasses(
        out, in, count, [](float x) { return LogInside(x); }, [](float x) { return static_cast<float>(LogOfFloat(x)); },
        [](float x) { return std::log(x); });
}

// out[i] = e^in[i].
void MBlockExpF(float* out, const float* in, int count)
{
    using namespace MBlockMathDetail;
    EvaluateInPasses(
        out, in, count, [](float x) { return ExpInside(x); },
        [](float x)
        {
            // Outside its range the polynomial is evaluated on 0 instead
            // (a NaN would pass through the integer steps).
            const std::uint32_t keep = 0u - static_cast<std::uint32_t>(ExpInside(x));
            const float safe = std::bit_cast<float>(std::bit_cast<std::uint32_t>(x) & keep);
            return static_cast<float>(ExpOfFloat(safe));
        },
        [](float x) { return std::exp(x); });
}
