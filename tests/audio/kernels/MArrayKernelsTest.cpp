/*
 * Runs the single-precision array kernels against golden cases, then against small inputs whose
 * results can be worked by hand. The table's lambdas turn a KernelCall's named buffers and scalars
 * into kernel arguments, and a value the kernel returns goes into the case's result buffer so that
 * the harness can check it like an array. The later tests skip the harness and call the kernel
 * pointers directly, mostly comparing bit patterns. They cover signed zeros, NaN, empty counts,
 * and the agreement of the combined limit-and-peak kernel with the two separate kernels it must
 * match.
 */
#include "kernels/MArrayKernels.h"

#include "kernels/KernelGolden.h"
#include "kernels/KernelTables.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <vector>

namespace
{
// The channel arrays c0, c1, ... of a sum of squares.
std::vector<float*> Channels(KernelCall& c)
{
    // A case's channelCount may be at most 4, the number of names here; a wider case needs more
    // entries.
    static const char* const names[] = {"c0", "c1", "c2", "c3"};
    std::vector<float*> channels;
    for (int k = 0; k < c.Int("channelCount"); ++k)
        channels.push_back(c.F(names[k]));
    return channels;
}
} // namespace

const KernelRunners& ArrayKernelRunners()
{
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid for every test that uses it. The keys must equal the family names in the golden cases,
    // since a family without any case fails the run.
    static const KernelRunners runners = {
        {"MArray_IsAboveThresholdAbs_Float",
         [](KernelCall& c)
         {
             const bool above = MArray_IsAboveThresholdAbs_FloatPtr(c.F("s"), c.N(), c.Float("threshold"));
             // The returned value is stored only for a positive count. With a count of zero or
             // less the harness expects every buffer unchanged, and result is one of them, so even
             // storing false could count as a change. The bool lands in a 64-bit integer buffer as
             // 0 or 1.
             if (c.N() > 0)
                 *c.I("result") = above;
         }},
        {"MArray_MaxMagnitudePair_Float",
         [](KernelCall& c)
         {
             const float peak = MArray_MaxMagnitudePair_FloatPtr(c.F("a"), c.F("b"), c.N());
             if (c.N() > 0)
                 *c.F("result") = peak;
         }},
        {"MArray_NegI_Float",
         [](KernelCall& c)
         {
             MArray_NegI_FloatPtr(c.F("v"), c.N());
         }},
        {"MArray_CopyIncreasing_Float",
         [](KernelCall& c)
         {
             // Start and step are passed as double although the output is float; fetching them
             // with c.Float would round them before the ramp is computed.
             MArray_CopyIncreasing_FloatPtr(c.F("d"), c.N(), c.Real("start"), c.Real("step"));
         }},
        {"MArray_ModConst_Float",
         [](KernelCall& c)
         {
             MArray_ModConst_FloatPtr(c.F("d"), c.F("s"), c.N(), c.Float("divisor"));
         }},
        {"MArray_SubtractFrom_Float",
         [](KernelCall& c)
         {
             MArray_SubtractFrom_FloatPtr(c.F("d"), c.F("s"), c.N(), c.Float("value"));
         }},
        {"MArray_Derivative_Float",
         [](KernelCall& c)
         {
             // The previous sample goes in by value and the new one comes back as the return
             // value, unlike the second-difference kernel below, which updates its references.
             const float last = MArray_Derivative_FloatPtr(c.F("d"), c.F("s"), c.N(), c.Float("previous"));
             if (c.N() > 0)
                 *c.F("result") = last;
         }},
        {"MArray_MultiplyAdd_Float",
         [](KernelCall& c)
         {
             MArray_MultiplyAdd_FloatPtr(c.F("d"), c.F("s"), c.N(), c.Float("factor"));
         }},
        {"MArray_Multiply_Float",
         [](KernelCall& c)
         {
             MArray_Multiply_FloatPtr(c.F("d"), c.F("s"), c.N(), c.Float("factor"));
         }},
        {"MArray_Log_Float",
         [](KernelCall& c)
         {
             MArray_Log_FloatPtr(c.F("d"), c.F("s"), c.N());
         }},
        {"MArray_Exp_Float",
         [](KernelCall& c)
         {
             MArray_Exp_FloatPtr(c.F("d"), c.F("s"), c.N());
         }},
        {"MArray_Mod_Float",
         [](KernelCall& c)
         {
             MArray_Mod_FloatPtr(c.F("d"), c.F("a"), c.F("b"), c.N());
         }},
        {"MArray_MultiplyArraysComplexConjugate_Float",
         [](KernelCall& c)
         {
             // The count is in complex values, each a real and an imaginary float side by side, so
             // the buffers hold twice that many floats.
             MArray_MultiplyArraysComplexConjugate_FloatPtr(c.F("d"), c.F("a"), c.F("b"), c.N());
         }},
        {"MArray_MatrixMultiply_Float",
         [](KernelCall& c)
         {
             // Here the count is the side of the square matrices, not their element count: 2 means
             // four floats in each buffer.
             MArray_MatrixMultiply_FloatPtr(c.F("d"), c.F("a"), c.F("b"), c.N());
         }},
        {"MArray_Mod1_Float",
         [](KernelCall& c)
         {
             MArray_Mod1_FloatPtr(c.F("d"), c.F("s"), c.N());
         }},
        {"MArray_Sqr4_Float",
         [](KernelCall& c)
         {
             MArray_Sqr4_FloatPtr(c.F("d"), c.F("s"), c.N());
         }},
        {"MArray_Limit_Float",
         [](KernelCall& c)
         {
             MArray_Limit_FloatPtr(c.F("d"), c.F("s"), c.N(), c.Float("low"), c.Float("high"));
         }},
        {"MArray_LimitFinite_Float",
         [](KernelCall& c)
         {
             MArray_LimitFinite_FloatPtr(c.F("d"), c.F("s"), c.N(), c.Float("low"), c.Float("high"));
         }},
        {"MArray_LimitFinitePair_Float",
         [](KernelCall& c)
         {
             // There is no separate destination: both arrays are limited in place.
             MArray_LimitFinitePair_FloatPtr(c.F("a"), c.F("b"), c.N(), c.Float("low"), c.Float("high"));
         }},
        {"MArray_LimitFinitePairPeak_Float",
         [](KernelCall& c)
         {
             const float peak =
                 MArray_LimitFinitePairPeak_FloatPtr(c.F("a"), c.F("b"), c.N(), c.Float("low"), c.Float("high"));
             if (c.N() > 0)
                 *c.F("result") = peak;
         }},
        {"MArray_AddThenMultiply_Float",
         [](KernelCall& c)
         {
             MArray_AddThenMultiply_FloatPtr(c.F("d"), c.F("s"), c.N(), c.Float("add"), c.Float("factor"));
         }},
        {"MArray_MultiplyThenAdd_Float",
         [](KernelCall& c)
         {
             MArray_MultiplyThenAdd_FloatPtr(c.F("d"), c.F("s"), c.N(), c.Float("factor"), c.Float("add"));
         }},
        {"MArray_CombineI_Float",
         [](KernelCall& c)
         {
             MArray_CombineI_FloatPtr(c.F("d"), c.F("s"), c.N(), c.Float("factorD"), c.Float("factorS"));
         }},
        {"MArray_Derivative2_Float",
         [](KernelCall& c)
         {
             // The two references bind straight to guarded buffers, so the state the kernel
             // carries forward is checked as output. No test of the count is needed here, because
             // the kernel itself must leave both values alone when there is nothing to process.
             MArray_Derivative2_FloatPtr(c.F("d"), c.F("s"), c.N(), *c.F("previous"), *c.F("previousDifference"));
         }},
        {"MArray_Split_Float",
         [](KernelCall& c)
         {
             // The count is that of the source floats; each destination receives half of it,
             // rounded down.
             MArray_Split_FloatPtr(c.F("d1"), c.F("d2"), c.F("s"), c.N());
         }},
        {"MArray_Unpad_Float",
         [](KernelCall& c)
         {
             // The count is that of the destination. The source is read at steps of factor, so it
             // spans about factor times as many floats.
             MArray_Unpad_FloatPtr(c.F("d"), c.F("s"), c.N(), c.Int("factor"));
         }},
        {"MArray_UnpadAdd_Float",
         [](KernelCall& c)
         {
             MArray_UnpadAdd_FloatPtr(c.F("d"), c.F("s"), c.N(), c.Int("factor"));
         }},
        {"MArray_MultiplyIncreasing_Float",
         [](KernelCall& c)
         {
             MArray_MultiplyIncreasing_FloatPtr(c.F("d"), c.F("s"), c.N(), c.Real("start"), c.Real("step"));
         }},
        {"MArray_MultiplyAddIncreasing_Float",
         [](KernelCall& c)
         {
             MArray_MultiplyAddIncreasing_FloatPtr(c.F("d"), c.F("s"), c.N(), c.Real("start"), c.Real("step"));
         }},
        {"MArray_AddThenMultiplyAndLimit_Float",
         [](KernelCall& c)
         {
             MArray_AddThenMultiplyAndLimit_FloatPtr(c.F("d"), c.F("s"), c.N(), c.Float("add"), c.Float("factor"),
                                                     c.Float("low"), c.Float("high"));
         }},
        {"MArray_Multiply2Dst_Float",
         [](KernelCall& c)
         {
             MArray_Multiply2Dst_FloatPtr(c.F("d1"), c.F("d2"), c.F("s"), c.N(), c.Float("factor"));
         }},
        {"MArray_Multiply2DstAdd_Float",
         [](KernelCall& c)
         {
             MArray_Multiply2DstAdd_FloatPtr(c.F("d1"), c.F("d2"), c.F("s"), c.N(), c.Float("factor"));
         }},
        {"MArray_MultiplyArrays2Dst_Float",
         [](KernelCall& c)
         {
             MArray_MultiplyArrays2Dst_FloatPtr(c.F("d1"), c.F("d2"), c.F("a"), c.F("b"), c.N());
         }},
        {"MArray_MultiplyArrays2DstAdd_Float",
         [](KernelCall& c)
         {
             MArray_MultiplyArrays2DstAdd_FloatPtr(c.F("d1"), c.F("d2"), c.F("a"), c.F("b"), c.N());
         }},
        {"MArray_MultiplyArraysMul_Float",
         [](KernelCall& c)
         {
             MArray_MultiplyArraysMul_FloatPtr(c.F("d"), c.F("a"), c.F("b"), c.N(), c.Float("factor"));
         }},
        {"MArray_MultiplyArraysMulAdd_Float",
         [](KernelCall& c)
         {
             MArray_MultiplyArraysMulAdd_FloatPtr(c.F("d"), c.F("a"), c.F("b"), c.N(), c.Float("factor"));
         }},
        {"MArray_Combine_Float",
         [](KernelCall& c)
         {
             MArray_Combine_FloatPtr(c.F("d"), c.F("a"), c.F("b"), c.N(), c.Float("factorA"), c.Float("factorB"));
         }},
        {"MArray_CombineByArrays_Float",
         [](KernelCall& c)
         {
             // The count comes before the two weight arrays, not last; the in-place variant below
             // keeps the same order.
             MArray_CombineByArrays_FloatPtr(c.F("d"), c.F("a"), c.F("b"), c.N(), c.F("weightsA"), c.F("weightsB"));
         }},
        {"MArray_CombineByArraysI_Float",
         [](KernelCall& c)
         {
             MArray_CombineByArraysI_FloatPtr(c.F("d"), c.F("s"), c.N(), c.F("weightsD"), c.F("weightsS"));
         }},
        {"MArray_CombineIncreasing_Float",
         [](KernelCall& c)
         {
             MArray_CombineIncreasing_FloatPtr(c.F("d"), c.F("a"), c.F("b"), c.N(), c.Real("startA"), c.Real("stepA"),
                                               c.Real("startB"), c.Real("stepB"));
         }},
        {"MArray_DryWet_Float",
         [](KernelCall& c)
         {
             MArray_DryWet_FloatPtr(c.F("d"), c.F("dry"), c.F("wet"), c.N(), c.F("mix"));
         }},
        {"MArray_SumSquares_Float",
         [](KernelCall& c)
         {
             // The kernel takes an array of channel pointers. The vector is a named local so that
             // the array behind data() lives through the call. Only N() is replaced in the runs
             // with counts of zero or less; channelCount keeps the case's value, so the pointers
             // stay valid there too.
             std::vector<float*> channels = Channels(c);
             MArray_SumSquares_FloatPtr(c.F("d"), channels.data(), c.Int("channelCount"), c.N());
         }},
        {"MArray_SumSquaresAndMultiply_Float",
         [](KernelCall& c)
         {
             std::vector<float*> channels = Channels(c);
             MArray_SumSquaresAndMultiply_FloatPtr(c.F("d"), channels.data(), c.Int("channelCount"), c.N(),
                                                   c.Float("factor"));
         }},
        {"MArray_MovingAverage_Float",
         [](KernelCall& c)
         {
             // The fixture holds the clamp flag as an integer, while the kernel is given a char,
             // hence the cast.
             MArray_MovingAverage_FloatPtr(c.F("d"), c.F("s"), c.N(), c.Int("window"),
                                           static_cast<char>(c.Int("clampNegative")));
         }},
    };
    return runners;
}

TEST(ArrayKernels, MatchIndependentReference)
{
    RunGoldenCases(ArrayKernelRunners());
}

TEST(ArrayKernels, CountOfZeroOrLessTouchesNothing)
{
    RunWithCountsOfZeroOrLess(ArrayKernelRunners());
}

namespace
{
// Lets a comparison tell +0 from -0 and accept a NaN that has the same bits, neither of which
// float equality does.
std::uint32_t Bits(float x)
{
    return std::bit_cast<std::uint32_t>(x);
}
} // namespace

// The values the families' descriptions work through, one row each.
TEST(ArrayKernels, WorkedValues)
{
    // The lambdas capture nothing, so they convert to the plain function pointer. Each returns
    // everything it wants checked in one vector, including returned values and updated references,
    // so one loop can compare all rows.
    struct Row
    {
        const char* what;
        std::vector<float> (*run)();
        std::vector<float> expected;
    };
    const Row rows[] = {
        {"limit with low above high gives low",
         []
         {
             std::vector<float> d(3);
             const float s[] = {-5.0f, 0.0f, 7.0f};
             // The bounds are crossed, low 1 and high -1. The high bound must act first and the
             // low bound last: 7 goes to -1 and then to 1. The other order would give -1 for every
             // element.
             MArray_Limit_FloatPtr(d.data(), s, 3, 1.0f, -1.0f);
             return d;
         },
         {1.0f, 1.0f, 1.0f}},
        {"limit clamps infinity",
         []
         {
             std::vector<float> d(3);
             const float s[] = {-2.0f, 0.5f, INFINITY};
             MArray_Limit_FloatPtr(d.data(), s, 3, -1.0f, 1.0f);
             return d;
         },
         {-1.0f, 0.5f, 1.0f}},
        {"remainder keeps the dividend's sign; part above the floor",
         []
         {
             std::vector<float> d(4);
             const float a[] = {-2.5f, 2.5f};
             // Three kernels share one output. -2.5 by 1 leaves -0.5, the sign of the dividend.
             MArray_ModConst_FloatPtr(d.data(), a, 1, 1.0f);
             const float m[] = {-0.25f, -1e-9f};
             // The part above the floor of -0.25 is -0.25 + 1 = 0.75. For -1e-9 the sum lies so
             // close to 1 that it rounds to 1.0f, so callers can't rely on a result strictly below
             // 1.
             MArray_Mod1_FloatPtr(d.data() + 1, m, 2);
             const float divisor = -1.0f;
             // a + 1 points at 2.5; with divisor -1 the remainder is 0.5, so the divisor's sign
             // has no effect.
             MArray_Mod_FloatPtr(d.data() + 3, a + 1, &divisor, 1);
             return d;
         },
         {-0.5f, 0.75f, 1.0f, 0.5f}},
        {"first differences return the last sample",
         []
         {
             std::vector<float> d(4);
             const float s[] = {1.0f, 3.0f, 6.0f};
             // With 0 before the first sample the differences are 1 - 0, 3 - 1 and 6 - 3. The
             // returned 6 is what a following block would pass as its previous sample.
             d[3] = MArray_Derivative_FloatPtr(d.data(), s, 3, 0.0f);
             return d;
         },
         {1.0f, 2.0f, 3.0f, 6.0f}},
        {"second differences carry both references",
         []
         {
             std::vector<float> d(5);
             const float s[] = {1.0f, 3.0f, 6.0f};
             float previous = 0.0f, difference = 0.0f;
             // The first differences are 1, 2, 3, and each minus the one before it, starting from
             // 0, gives 1, 1, 1. The references end at the last sample, 6, and the last first
             // difference, 3, ready for a next block.
             MArray_Derivative2_FloatPtr(d.data(), s, 3, previous, difference);
             d[3] = previous;
             d[4] = difference;
             return d;
         },
         {1.0f, 1.0f, 1.0f, 6.0f, 3.0f}},
        {"split ignores a last odd float",
         []
         {
             std::vector<float> d(4, -1.0f);
             const float s[] = {1.0f, 2.0f, 3.0f, 4.0f, 5.0f};
             // Five floats make two whole pairs: 1 and 3 go to the first half, 2 and 4 to the
             // second, and 5 is dropped. The fill of -1 would show any element left unwritten.
             MArray_Split_FloatPtr(d.data(), d.data() + 2, s, 5);
             return d;
         },
         {1.0f, 3.0f, 2.0f, 4.0f}},
        {"decimation by three",
         []
         {
             std::vector<float> d(3);
             const float s[] = {0, 1, 2, 3, 4, 5, 6, 7, 8};
             MArray_Unpad_FloatPtr(d.data(), s, 3, 3);
             return d;
         },
         {0.0f, 3.0f, 6.0f}},
        {"ramp from 1 by 0.5",
         []
         {
             std::vector<float> d(4);
             MArray_CopyIncreasing_FloatPtr(d.data(), 4, 1.0, 0.5);
             return d;
         },
         {1.0f, 1.5f, 2.0f, 2.5f}},
        {"product with the conjugate",
         []
         {
             std::vector<float> d(2);
             const float a[] = {1.0f, 2.0f}, b[] = {3.0f, 4.0f};
             // (1 + 2i)(3 - 4i) = 3 + 8 + (6 - 4)i = 11 + 2i, so the second operand is the
             // conjugated one.
             MArray_MultiplyArraysComplexConjugate_FloatPtr(d.data(), a, b, 1);
             return d;
         },
         {11.0f, 2.0f}},
        {"two by two matrix product",
         []
         {
             std::vector<float> d(4);
             const float a[] = {1, 2, 3, 4}, b[] = {5, 6, 7, 8};
             // Matrices are stored row by row: the first element is 1*5 + 2*7 = 19 and the last
             // 3*6 + 4*8 = 50.
             MArray_MatrixMultiply_FloatPtr(d.data(), a, b, 2);
             return d;
         },
         {19.0f, 22.0f, 43.0f, 50.0f}},
        {"moving average of window 3",
         []
         {
             std::vector<float> d(4);
             const float s[] = {3, 6, 9, 12};
             // The window is centred and samples outside the signal count as 0, while the divisor
             // stays 3. The ends are therefore (0 + 3 + 6) / 3 = 3 and (9 + 12 + 0) / 3 = 7.
             MArray_MovingAverage_FloatPtr(d.data(), s, 4, 3, 0);
             return d;
         },
         {3.0f, 6.0f, 9.0f, 7.0f}},
        {"moving average wider than the signal divides by the window",
         []
         {
             std::vector<float> d(5);
             const float s[] = {1, 1, 1, 1, 1};
             // An even window reaches one sample further back than ahead: with 6, element i sums i
             // - 3 to i + 2. Inside the five ones that covers 3, 4, 5, 5 and 4 samples. The
             // expected values round 1/6 to float first and the product once more, since the
             // comparison is bit for bit.
             MArray_MovingAverage_FloatPtr(d.data(), s, 5, 6, 0);
             return d;
         },
         {float(3.0 * float(1.0 / 6)), float(4.0 * float(1.0 / 6)), float(5.0 * float(1.0 / 6)),
          float(5.0 * float(1.0 / 6)), float(4.0 * float(1.0 / 6))}},
        {"clamped moving average sets negatives to 0",
         []
         {
             std::vector<float> d(3);
             const float s[] = {-3.0f, 0.0f, 3.0f};
             // Window 1 leaves each sample as it is, so only the clamp changes anything: -3
             // becomes 0.
             MArray_MovingAverage_FloatPtr(d.data(), s, 3, 1, 1);
             return d;
         },
         {0.0f, 0.0f, 3.0f}},
        {"sums of squares over two and three channels",
         []
         {
             std::vector<float> d(3);
             float c0[] = {1, 2}, c1[] = {3, 4}, one[] = {1}, two[] = {2}, three[] = {3};
             float* pair[] = {c0, c1};
             float* triple[] = {one, two, three};
             MArray_SumSquares_FloatPtr(d.data(), pair, 2, 2);
             // The third output is a separate call with three channels of one sample: 1 + 4 + 9 =
             // 14. The pair before it gives 1 + 9 and 4 + 16.
             MArray_SumSquares_FloatPtr(d.data() + 2, triple, 3, 1);
             return d;
         },
         {10.0f, 20.0f, 14.0f}},
        {"multiply-add in place doubles the product term",
         []
         {
             std::vector<float> d = {1.0f, -2.0f, 3.0f};
             // Source and destination are the same array, so each element becomes d + 0.5 * d: -2
             // turns into -3. The kernel must read an element before it overwrites it.
             MArray_MultiplyAdd_FloatPtr(d.data(), d.data(), 3, 0.5f);
             return d;
         },
         {1.5f, -3.0f, 4.5f}},
        {"decimation adds with factor 1",
         []
         {
             std::vector<float> d = {1.0f, 2.0f};
             const float s[] = {0.5f, 0.25f};
             MArray_UnpadAdd_FloatPtr(d.data(), s, 2, 1);
             return d;
         },
         {1.5f, 2.25f}},
    };
    for (const Row& row : rows)
    {
        const std::vector<float> got = row.run();
        // A size mismatch ends the test here, because the loop below indexes expected by the size
        // of got.
        ASSERT_EQ(got.size(), row.expected.size()) << row.what;
        for (std::size_t k = 0; k < got.size(); ++k)
            EXPECT_EQ(Bits(got[k]), Bits(row.expected[k])) << row.what << " [" << k << "]: " << got[k];
    }
}

TEST(ArrayKernels, NegationFlipsTheSignBitOfZerosAndNans)
{
    // Negation has to flip the sign bit alone. Computing 0 - x would turn +0 into +0 instead of
    // -0, and the NaN's low bit shows that its payload survives.
    float v[] = {0.0f, -0.0f, std::bit_cast<float>(0x7fc00001u), 1.5f};
    MArray_NegI_FloatPtr(v, 4);
    EXPECT_EQ(Bits(v[0]), 0x80000000u);
    EXPECT_EQ(Bits(v[1]), 0x00000000u);
    EXPECT_EQ(Bits(v[2]), 0xffc00001u);
    EXPECT_EQ(v[3], -1.5f);
}

TEST(ArrayKernels, ThresholdTestAndDifferencesAtCountsOfZeroOrLess)
{
    // 9 is above the threshold of 0, so a kernel that looked at even one element would return true
    // or a nonzero peak.
    const float s[] = {9.0f};
    float previous = 2.0f, difference = -1.0f;
    for (int n : {0, -3})
    {
        EXPECT_FALSE(MArray_IsAboveThresholdAbs_FloatPtr(s, n, 0.0f));
        EXPECT_EQ(Bits(MArray_MaxMagnitudePair_FloatPtr(s, s, n)), 0u) << "+0";
        // The null destination means that any write would fault. With nothing to process, the
        // previous sample passed in comes back unchanged, so a chain of blocks can continue across
        // an empty one.
        EXPECT_EQ(MArray_Derivative_FloatPtr(nullptr, s, n, 4.25f), 4.25f);
        MArray_Derivative2_FloatPtr(nullptr, s, n, previous, difference);
        EXPECT_EQ(previous, 2.0f);
        EXPECT_EQ(difference, -1.0f);
    }
}

// The output clamp that measures what it leaves: the arrays as the pair's
// limit leaves them and the peak a scan of them then finds, bit for bit,
// at every count around the vector widths, with infinities, NaNs, signed
// zeros and samples beyond the bounds among them, on two arrays and on one
// array given twice.
TEST(ArrayKernels, LimitedPairPeakIsTheLimitThenTheScan)
{
    const float specials[] = {INFINITY, -INFINITY, NAN, -0.0f, 0.0f, 3.0e5f, -2.0e5f, 99999.5f, -1.5f, 0.25f};
    // Besides a wide and a narrow range, two pairs have a bound at 0, where the sign of a zero
    // result matters, and one has no finite upper limit.
    const float bounds[][2] = {{-100000.0f, 100000.0f}, {-1.0f, 1.0f}, {0.0f, INFINITY}, {-1.0f, 0.0f}};
    // A fixed seed makes every run use the same data. The arithmetic is unsigned, so it wraps
    // modulo 2^32 by definition, and the lambda's reference capture lets the sequence run on from
    // one case to the next.
    std::uint32_t state = 12345u;
    auto next = [&state]
    {
        state = state * 1664525u + 1013904223u;
        return state;
    };
    for (int n = -1; n <= 70; ++n)
        for (const auto& bound : bounds)
            for (int same = 0; same < 2; ++same)
            {
                // Two more elements than the largest count, so there is always a tail past n that
                // the comparison below also covers.
                std::vector<float> a(72), b(72);
                for (int i = 0; i < 72; ++i)
                {
                    const std::uint32_t r = next();
                    // A draw whose low three bits are zero picks a special value. Other draws give
                    // multiples of 1/16 from -250 to 250, which float holds exactly: 4000 / 16 -
                    // 250 = 0.
                    a[i] =
                        (r & 7u) == 0 ? specials[(r >> 3) % 10] : static_cast<float>((r >> 8) % 8001) / 16.0f - 250.0f;
                    const std::uint32_t q = next();
                    b[i] =
                        (q & 7u) == 0 ? specials[(q >> 3) % 10] : static_cast<float>((q >> 8) % 8001) / 16.0f - 250.0f;
                }
                // Both limiters work in place, so the second set must be copied before the first
                // call changes the data.
                std::vector<float> a2 = a, b2 = b;
                // When same is 1 the kernel gets one array as both arguments, and b must stay as
                // it was filled.
                float* const second = same != 0 ? a.data() : b.data();
                float* const second2 = same != 0 ? a2.data() : b2.data();
                const float peak = MArray_LimitFinitePairPeak_FloatPtr(a.data(), second, n, bound[0], bound[1]);
                MArray_LimitFinitePair_FloatPtr(a2.data(), second2, n, bound[0], bound[1]);
                // The scan must come after the limit, because the peak to match is that of the
                // limited samples, not of the input.
                const float scanned = MArray_MaxMagnitudePair_FloatPtr(a2.data(), second2, n);
                EXPECT_EQ(Bits(peak), Bits(scanned)) << n << " " << bound[0] << " " << same;
                // All 72 elements are compared, not just the first n, so a write past the count by
                // only one of the kernels shows up as a difference.
                for (int i = 0; i < 72; ++i)
                {
                    EXPECT_EQ(Bits(a[i]), Bits(a2[i])) << n << " a[" << i << "]";
                    EXPECT_EQ(Bits(b[i]), Bits(b2[i])) << n << " b[" << i << "]";
                }
            }
}
