#include "kernels/MBlockMath.h"

#include "kernels/MArrayDoubleKernels.h"

#include <math.h>

#include <bit>
#include <cmath>
#include <cstdint>

namespace MBlockMathDetail
{
#include "kernels/MBlockMathEvaluations.inc"

// The range the sine covers, tested on the bits: |x| < 1.5e6 (the high
// word of 1.5e6; its low word is zero).
inline bool SineInside(double x)
{
    const auto high = static_cast<std::int32_t>((std::bit_cast<std::uint64_t>(x) >> 32) & 0x7FFFFFFFu);
    return high < 0x4136E360;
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
    MBlockMathDetail::BlockLogF(out, in, count);
}

// out[i] = e^in[i].
void MBlockExpF(float* out, const float* in, int count)
{
    MBlockMathDetail::BlockExpF(out, in, count);
}
