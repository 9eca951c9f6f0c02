// The worked values of the float array, stereo and modulation families, run
// for every build through its own name (_Default, _AVX2, _AVX512), one table
// per family group; the stereo width with outputs crossed onto its inputs;
// and the arguments that must make a family do nothing.

#include "kernels/MArrayKernels.h"
#include "kernels/MModulationKernels.h"
#include "kernels/MStereoKernels.h"

#include "kernels/wide/WideTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <vector>

namespace WideWorkedValuesTestFile
{

namespace
{
// The families of the three groups, of one build.
struct Kernels
{
// Each list entry becomes one function pointer member, named like the family and carrying its
// exact signature, so a family added to a kernel list appears here without an edit. The null start
// value only lasts until KernelsOf has filled the table.
#define DRIFT_WORKED_MEMBER(name, result, parameters, arguments) result(*name) parameters = nullptr;
    DRIFT_ARRAY_FLOAT_KERNELS(DRIFT_WORKED_MEMBER)
    DRIFT_STEREO_KERNELS(DRIFT_WORKED_MEMBER)
    DRIFT_MODULATION_KERNELS(DRIFT_WORKED_MEMBER)
#undef DRIFT_WORKED_MEMBER
};

// Fills the whole table from one build. Only addresses are taken here, so a table for a build this
// processor cannot run may still be made; calling through it is what the fixture's skip prevents.
Kernels KernelsOf(WideBuild build)
{
    Kernels k;
// Whatever is neither Portable nor AVX2 gets the _AVX512 name, so a further build would need its
// own case here. The assignment also checks signatures: a build declared with other parameters
// than its list entry does not compile.
#define DRIFT_WORKED_SET(name, result, parameters, arguments)                                                          \
    k.name = build == WideBuild::Portable ? &name##_Default : build == WideBuild::AVX2 ? &name##_AVX2 : &name##_AVX512;
    DRIFT_ARRAY_FLOAT_KERNELS(DRIFT_WORKED_SET)
    DRIFT_STEREO_KERNELS(DRIFT_WORKED_SET)
    DRIFT_MODULATION_KERNELS(DRIFT_WORKED_SET)
#undef DRIFT_WORKED_SET
    return k;
}

using Floats = std::vector<float>;

// One worked case: what it shows, the run on a build, the values it must
// give, and how close (0: the exact bits).
struct Row
{
    // Printed with every failure, followed by the index of the value in the concatenated result.
    const char* what;
    // Takes the kernel table as its argument, so one row serves every build. The row outlives the
    // function that made it and must own or copy what it captures.
    std::function<Floats(const Kernels&)> run;
    Floats expected;
    // Rows that leave it out are compared exactly. It is given where a factor such as 0.7 or
    // 0.7071 has no exact float.
    double tolerance = 0.0;
};

// Runs each row once and compares it with fixed values, not with another build. It returns void
// because the ASSERT macros leave the function with a plain return.
void Check(const std::vector<Row>& rows, const Kernels& k)
{
    for (const Row& row : rows)
    {
        const Floats got = row.run(k);
        // The loop below indexes expected by the size of got, so a mismatch must stop here. It
        // ends the whole check, including the rows after this one, while a wrong value only
        // records a failure and goes on.
        ASSERT_EQ(got.size(), row.expected.size()) << row.what;
        for (std::size_t e = 0; e < got.size(); ++e)
            if (row.tolerance == 0.0)
                EXPECT_EQ(got[e], row.expected[e]) << row.what << " [" << e << "]";
            else
                EXPECT_NEAR(got[e], row.expected[e], row.tolerance) << row.what << " [" << e << "]";
    }
}

// The first argument is a copy that is extended and returned, so the caller's vector keeps its
// values and may be passed as both arguments.
Floats Concat(Floats a, const Floats& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// Thirteen samples: an 8-lane block, a 4-lane block and a single one.
const Floats left13 = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13};
// Mixed signs, a zero and only binary fractions: sums, halves and products with factors such as
// 1.5 come out exact in float, for example (6 + 0.25) / 2 = 3.125. That is what lets most stereo
// rows compare without a tolerance.
const Floats right13 = {-3, 0.5f, 2, -1, 4, 0.25f, -2, 6, 1, -5, 3, 0, 7};

// A stereo family run on left13 and right13: (outL, outR) concatenated.
using StereoRun = std::function<void(const Kernels&, float*, float*, const float*, const float*, int)>;
// The outputs are taken by value and start at 0 unless the caller gives contents, which the adding
// runs need. In the result, indices 0 to 12 are the left output and 13 to 25 the right one.
Floats Stereo(const Kernels& k, const StereoRun& run, Floats outL = Floats(13), Floats outR = Floats(13))
{
    run(k, outL.data(), outR.data(), left13.data(), right13.data(), 13);
    return Concat(outL, outR);
}
// Builds expected values in the layout Stereo returns. Both functions receive the left and the
// right input of the same element, so each output can be written as a mix of the two.
Floats Pair(const std::function<float(float, float)>& left, const std::function<float(float, float)>& right)
{
    Floats l, r;
    for (std::size_t i = 0; i < left13.size(); ++i)
    {
        l.push_back(left(left13[i], right13[i]));
        r.push_back(right(left13[i], right13[i]));
    }
    return Concat(l, r);
}

std::vector<Row> ArrayRows()
{
    // The reciprocals are rounded to float before use. The moving average rows compare exactly, so
    // their expected values are the window's sum times this rounded reciprocal, which need not be
    // the same float as the sum divided by the window.
    const float third = static_cast<float>(1.0 / 3), quarter = 0.25f, sixth = static_cast<float>(1.0 / 6),
                ninth = static_cast<float>(1.0 / 9);
    return {
        {"limit: 2, -3, 0.5 within [-1, 1]",
         [](const Kernels& k)
         {
             Floats d(3);
             const float s[] = {2.0f, -3.0f, 0.5f};
             k.MArray_Limit_Float(d.data(), s, 3, -1.0f, 1.0f);
             return d;
         },
         {1.0f, -1.0f, 0.5f}},
        {"limit with low 1 above high 0 gives 1 everywhere",
         [](const Kernels& k)
         {
             // Fixes the order of the two limits: the upper one first, then the lower one. 7 goes
             // to 0 and then to 1; the other order would end at 0. Nine samples cover a block of 8
             // and a single element.
             Floats d(9);
             const float s[] = {-5, 0, 0.5f, 7, 1, 2, -1, 3, INFINITY};
             k.MArray_Limit_Float(d.data(), s, 9, 1.0f, 0.0f);
             return d;
         },
         Floats(9, 1.0f)},
        {"part above the floor: -0.25 and -1e-9 (exactly 1), -1e-8, 2.75",
         [](const Kernels& k)
         {
             // The value minus its floor: -0.25 + 1 = 0.75 and 2.75 - 2 = 0.75. For -1e-9 and
             // -1e-8 the sum with 1 lies closer to 1 than to the next float below it, so the
             // result can be 1 itself and the range is closed at the top.
             Floats d(4);
             const float s[] = {-0.25f, -1e-9f, -1e-8f, 2.75f};
             k.MArray_Mod1_Float(d.data(), s, 4);
             return d;
         },
         {0.75f, 1.0f, 1.0f, 0.75f}},
        {"split of 5 writes two to each and ignores the fifth",
         [](const Kernels& k)
         {
             // The count is that of the source: 5 makes two pairs, 1 and 3 going to the first
             // output, 2 and 4 to the second. The third slot of each keeps -7, which shows that
             // nothing is written for the odd sample.
             Floats d1(3, -7.0f), d2(3, -7.0f);
             const float s[] = {1, 2, 3, 4, 5};
             k.MArray_Split_Float(d1.data(), d2.data(), s, 5);
             return Concat(d1, d2);
         },
         {1, 3, -7, 2, 4, -7}},
        {"decimation by 4 of 3 reads 0, 4, 8; adding with step 1 and step 3",
         [](const Kernels& k)
         {
             // Each source value is its own index, so the outputs show which positions were read.
             Floats source(12);
             for (int i = 0; i < 12; ++i)
                 source[static_cast<std::size_t>(i)] = static_cast<float>(i);
             Floats d(3), once = {1, 2}, third(4, 100.0f);
             // The count is that of the outputs, so the source must reach index (count - 1) *
             // step: 3 outputs at step 4 read up to index 8, and 4 outputs at step 3 read 0, 3, 6
             // and 9.
             k.MArray_Unpad_Float(d.data(), source.data(), 3, 4);
             const float s[] = {0.5f, 0.25f};
             k.MArray_UnpadAdd_Float(once.data(), s, 2, 1);
             k.MArray_UnpadAdd_Float(third.data(), source.data(), 4, 3);
             return Concat(Concat(d, once), third);
         },
         {0, 4, 8, 1.5f, 2.25f, 100, 103, 106, 109}},
        {"differences over 1, 3, 6 from 0 return 6; then 10 from 6",
         [](const Kernels& k)
         {
             Floats d(5);
             const float s[] = {1, 3, 6}, next[] = {10};
             // The return value is the last source sample, 6, and is handed to the next call as
             // its previous sample. A stream cut into blocks so gives the same differences as one
             // call: 10 - 6 = 4.
             d[3] = k.MArray_Derivative_Float(d.data(), s, 3, 0.0f);
             k.MArray_Derivative_Float(d.data() + 4, next, 1, d[3]);
             return d;
         },
         {1, 2, 3, 6, 4}},
        {"second differences: a ramp from -1 with difference 1 gives zeros; 1, 3, 6 from 0, 0",
         [](const Kernels& k)
         {
             Floats zeros(4), ones(3);
             const float ramp[] = {0, 1, 2, 3}, s[] = {1, 3, 6};
             // Both are passed by reference and carried on by the call: the last sample and the
             // last first difference. Starting from -1 and 1, the sample 0 has difference 1 and
             // second difference 0.
             float previous = -1.0f, difference = 1.0f;
             k.MArray_Derivative2_Float(zeros.data(), ramp, 4, previous, difference);
             // Keeps the state after the first call, 3 and 1, before the two variables are reset
             // for the second run. That run has differences 1, 2, 3, second differences 1, 1, 1,
             // and ends with 6 and 3.
             const Floats first = {previous, difference};
             previous = 0.0f;
             difference = 0.0f;
             k.MArray_Derivative2_Float(ones.data(), s, 3, previous, difference);
             return Concat(Concat(zeros, first), Concat(ones, {previous, difference}));
         },
         {0, 0, 0, 0, 3, 1, 1, 1, 1, 6, 3}},
        {"ramp from 0 by 0.25",
         [](const Kernels& k)
         {
             Floats d(5);
             k.MArray_CopyIncreasing_Float(d.data(), 5, 0.0, 0.25);
             return d;
         },
         {0, 0.25f, 0.5f, 0.75f, 1.0f}},
        {"(1, 2) times the conjugate of (3, 4)",
         [](const Kernels& k)
         {
             // Complex numbers lie as real and imaginary part side by side, and the count is in
             // complex numbers, so 1 covers two floats. (1 + 2i)(3 - 4i) = 3 + 8 + (6 - 4)i = 11 +
             // 2i.
             Floats d(2);
             const float a[] = {1, 2}, b[] = {3, 4};
             k.MArray_MultiplyArraysComplexConjugate_Float(d.data(), a, b, 1);
             return d;
         },
         {11, 2}},
        {"2 x 2 matrix product; size 0 writes nothing",
         [](const Kernels& k)
         {
             // Matrices are stored row by row: the first value is 1 * 5 + 2 * 7 = 19 and the third
             // 3 * 5 + 4 * 7 = 43. The fifth slot is the target of the call with size 0 and must
             // keep its -1.
             Floats d(5, -1.0f);
             const float a[] = {1, 2, 3, 4}, b[] = {5, 6, 7, 8};
             k.MArray_MatrixMultiply_Float(d.data(), a, b, 2);
             k.MArray_MatrixMultiply_Float(d.data() + 4, a, b, 0);
             return d;
         },
         {19, 22, 43, 50, -1}},
        {"moving average of 1, 1, 1, 1 over 3 and 4; of five ones over 6",
         [](const Kernels& k)
         {
             // Samples outside the array count as 0 and the divisor stays the full window, so the
             // averages fall at the ends. An even window reaches one sample further back than
             // ahead: over 4, element 0 sees samples 0 and 1 (2 quarters) and element 2 sees
             // samples 0 to 3 (4 quarters).
             const float ones[] = {1, 1, 1, 1, 1};
             Floats three(4), four(4), six(5);
             k.MArray_MovingAverage_Float(three.data(), ones, 4, 3, 0);
             k.MArray_MovingAverage_Float(four.data(), ones, 4, 4, 0);
             k.MArray_MovingAverage_Float(six.data(), ones, 5, 6, 0);
             return Concat(Concat(three, four), six);
         },
         {2 * third, 3 * third, 3 * third, 2 * third, 2 * quarter, 3 * quarter, 4 * quarter, 3 * quarter, 3 * sixth,
          4 * sixth, 5 * sixth, 5 * sixth, 4 * sixth}},
        {"moving average over 9 of three values; negatives to 0 only when clamped",
         [](const Kernels& k)
         {
             // A window of 9 reaches 4 samples to each side, so every element sees all three
             // values: 2 - 5 + 1 = -2, divided by 9. Window 1 returns the samples themselves,
             // which leaves the last argument's clamp as the only difference between the other two
             // runs.
             const float s[] = {2, -5, 1}, negative[] = {-3, 0, 3};
             Floats wide(3), kept(3), clamped(3);
             k.MArray_MovingAverage_Float(wide.data(), s, 3, 9, 0);
             k.MArray_MovingAverage_Float(kept.data(), negative, 3, 1, 0);
             k.MArray_MovingAverage_Float(clamped.data(), negative, 3, 1, 1);
             return Concat(Concat(wide, kept), clamped);
         },
         {-2 * ninth, -2 * ninth, -2 * ninth, -3, 0, 3, 0, 0, 3}},
        {"sum of squares of three channels of 1, 2, 3; times 0.5",
         [](const Kernels& k)
         {
             // One sample in each of three channels: 1 + 4 + 9 = 14, and half of it is 7. The
             // arguments after the channel pointers are the channel count and then the sample
             // count.
             float one[] = {1}, two[] = {2}, three[] = {3};
             float* channels[] = {one, two, three};
             Floats d(2);
             k.MArray_SumSquares_Float(d.data(), channels, 3, 1);
             k.MArray_SumSquaresAndMultiply_Float(d.data() + 1, channels, 3, 1, 0.5f);
             return d;
         },
         {14, 7}},
        {"threshold test: -0.5 at 0.5; 0.1, -0.7, 0.2 at 0.7 and 0.71; count 0",
         [](const Kernels& k)
         {
             // The test includes equality, since a magnitude of 0.5 passes at 0.5, and it looks at
             // magnitudes, since -0.7 passes at 0.7. Without samples the answer is no, even at
             // threshold 0.
             const float half[] = {-0.5f}, s[] = {0.1f, -0.7f, 0.2f};
             return Floats{float(k.MArray_IsAboveThresholdAbs_Float(half, 1, 0.5f)),
                           float(k.MArray_IsAboveThresholdAbs_Float(s, 3, 0.7f)),
                           float(k.MArray_IsAboveThresholdAbs_Float(s, 3, 0.71f)),
                           float(k.MArray_IsAboveThresholdAbs_Float(s, 0, 0.0f))};
         },
         {1, 1, 0, 0}},
    };
}

std::vector<Row> StereoRows()
{
    // Binds the settings of one panorama into a run for Stereo. The gain array is captured as a
    // pointer only, so it must live until the run has ended; the rows below keep it as a local of
    // the lambda that calls Stereo.
    auto panorama = [](float g, float p, char add = 0, const float* gain = nullptr)
    {
        return [=](const Kernels& k, float* oL, float* oR, const float* l, const float* r, int n)
        {
            // For a pan p of 0 or more the outputs are g (1 - p) inL and g (p inL + inR); a
            // negative pan mirrors this. At g = 2 and p = 0.5 that is 1 inL on the left, and 1 inL
            // + 2 inR on the right.
            k.MArray_Panorama_Float(oL, oR, l, r, n, g, p, add, gain);
        };
    };
    return {
        {"centre at gain 1 returns the inputs", [=](const Kernels& k) { return Stereo(k, panorama(1.0f, 0.0f)); },
         Concat(left13, right13)},
        {"hard right: the left output silent, the right one the sum",
         [=](const Kernels& k) { return Stereo(k, panorama(1.0f, 1.0f)); },
         Pair([](float, float) { return 0.0f; }, [](float l, float r) { return l + r; })},
        {"hard left: the sum on the left, the right output silent",
         [=](const Kernels& k) { return Stereo(k, panorama(1.0f, -1.0f)); },
         Pair([](float l, float r) { return l + r; }, [](float, float) { return 0.0f; })},
        {"pan -0.5 at gain 2: 2 inL + inR and inR", [=](const Kernels& k) { return Stereo(k, panorama(2.0f, -0.5f)); },
         Pair([](float l, float r) { return 2 * l + r; }, [](float, float r) { return r; })},
        {"pan 0.5 at gain 2: inL and inL + 2 inR", [=](const Kernels& k) { return Stereo(k, panorama(2.0f, 0.5f)); },
         Pair([](float l, float) { return l; }, [](float l, float r) { return l + 2 * r; })},
        {"the add flag adds to outputs of 1; a null gain array as ones",
         [=](const Kernels& k)
         {
             // The first half passes no gain array and the second an array of ones, both adding to
             // outputs that start at 1. The pan of 0.3 has no exact float, hence this row's
             // tolerance.
             const Floats ones(13, 1.0f);
             return Concat(Stereo(k, panorama(1.0f, 0.0f, 1), ones, ones),
                           Stereo(k, panorama(1.0f, 0.3f, 1, ones.data()), ones, ones));
         },
         Concat(Pair([](float l, float) { return l + 1; }, [](float, float r) { return r + 1; }),
                Pair([](float l, float) { return 1 + 0.7f * l; }, [](float l, float r) { return 1 + (0.3f * l + r); })),
         1e-5},
        {"a gain array of zeros silences the mix and, adding, leaves the outputs",
         [=](const Kernels& k)
         {
             // The gain array scales the new mix and not what the output already holds: writing
             // gives 0, adding leaves the twos.
             const Floats zeros(13, 0.0f), twos(13, 2.0f);
             return Concat(Stereo(k, panorama(1.0f, 0.2f, 0, zeros.data())),
                           Stereo(k, panorama(1.0f, 0.2f, 1, zeros.data()), twos, twos));
         },
         Concat(Floats(26, 0.0f), Floats(26, 2.0f))},
        {"law 2 hard right doubles the sum; law 0.5 halves it hard left; law at the centre is the plain panorama",
         [](const Kernels& k)
         {
             // The law is the number after the pan. It scales the sum fully at either end of the
             // pan and has no effect at the centre, where law 3 leaves only the gain of 1.5.
             return Concat(
                 Concat(Stereo(k, [](const Kernels& kk, float* oL, float* oR, const float* l, const float* r, int n)
                               { kk.MArray_PanoramaLaw_Float(oL, oR, l, r, n, 1, 1, 2, 0, nullptr); }),
                        Stereo(k, [](const Kernels& kk, float* oL, float* oR, const float* l, const float* r, int n)
                               { kk.MArray_PanoramaLaw_Float(oL, oR, l, r, n, 1, -1, 0.5f, 0, nullptr); })),
                 Stereo(k, [](const Kernels& kk, float* oL, float* oR, const float* l, const float* r, int n)
                        { kk.MArray_PanoramaLaw_Float(oL, oR, l, r, n, 1.5f, 0, 3, 0, nullptr); }));
         },
         Concat(Concat(Pair([](float, float) { return 0.0f; }, [](float l, float r) { return 2 * (l + r); }),
                       Pair([](float l, float r) { return 0.5f * (l + r); }, [](float, float) { return 0.0f; })),
                Pair([](float l, float) { return 1.5f * l; }, [](float, float r) { return 1.5f * r; }))},
        {"a ramp of steps 0 is the steady panorama",
         [](const Kernels& k)
         {
             // The gain and the pan are each followed by their step per sample, here 2 by 0 and
             // -0.5 by 0.
             return Stereo(k, [](const Kernels& kk, float* oL, float* oR, const float* l, const float* r, int n)
                           { kk.MArray_PanoramaIncreasing_Float(oL, oR, l, r, n, 2, 0, -0.5f, 0, 0, nullptr); });
         },
         Pair([](float l, float r) { return 2 * l + r; }, [](float, float r) { return r; })},
        {"a pan ramp crossing 0 switches sides at the first negative pan (10/16 down by 1/16)",
         [](const Kernels& k)
         {
             // Feeds one input at a time with ones, so the outputs are the mix factors themselves:
             // a and b are what the left input gives to the left and right output, c and d what
             // the right input gives.
             const Floats onlyLeft(13, 1.0f), silent(13, 0.0f);
             Floats a(13), b(13), c(13), d(13);
             // The pan is 0 at element 10 and first negative at element 11. With blocks of 8, 4
             // and 1 the change falls inside the block of elements 8 to 11, so the side has to be
             // chosen per element and not per block.
             k.MArray_PanoramaIncreasing_Float(a.data(), b.data(), onlyLeft.data(), silent.data(), 13, 1, 0, 0.625f,
                                               -0.0625f, 0, nullptr);
             k.MArray_PanoramaIncreasing_Float(c.data(), d.data(), silent.data(), onlyLeft.data(), 13, 1, 0, 0.625f,
                                               -0.0625f, 0, nullptr);
             return Concat(Concat(a, b), Concat(c, d));
         },
         []
         {
             Floats a, b, c, d;
             for (int i = 0; i < 13; ++i)
             {
                 // Steps of 1/16 are exact in float, so this product equals a running sum and the
                 // row needs no tolerance. At i = 11, p = -0.0625 gives a = 1, b = 0, c = 0.0625
                 // and d = 0.9375.
                 const float p = 0.625f - 0.0625f * static_cast<float>(i);
                 a.push_back(p >= 0 ? 1 - p : 1);
                 b.push_back(p >= 0 ? p : 0);
                 c.push_back(p >= 0 ? 0 : -p);
                 d.push_back(p >= 0 ? 1 : 1 + p);
             }
             return Concat(Concat(a, b), Concat(c, d));
         }()},
        {"width 0 without constant power: both outputs the mean",
         [](const Kernels& k)
         {
             return Stereo(k, [](const Kernels& kk, float* oL, float* oR, const float* l, const float* r, int n)
                           { kk.MArray_StereoControl_Float(oL, oR, l, r, n, 0, 0); });
         },
         Pair([](float l, float r) { return (l + r) / 2; }, [](float l, float r) { return (l + r) / 2; })},
        {"width 0 at constant power: both outputs 0.7071 times the sum",
         [](const Kernels& k)
         {
             // The last argument selects constant power, which at width 0 replaces the factor 0.5
             // of the row above by 0.7071.
             return Stereo(k, [](const Kernels& kk, float* oL, float* oR, const float* l, const float* r, int n)
                           { kk.MArray_StereoControl_Float(oL, oR, l, r, n, 0, 1); });
         },
         Pair([](float l, float r) { return 0.70710678f * (l + r); },
              [](float l, float r) { return 0.70710678f * (l + r); }),
         1e-5},
        {"width -1 swaps, width 1 copies, width 2 gives 1.5 inL - 0.5 inR",
         [](const Kernels& k)
         {
             // Without constant power the left output is (1 + w) / 2 inL + (1 - w) / 2 inR, and
             // the right one the same with the inputs exchanged. Width -1 gives 0 and 1, width 2
             // gives 1.5 and -0.5.
             auto width = [&](float w)
             {
                 return Stereo(k, [w](const Kernels& kk, float* oL, float* oR, const float* l, const float* r, int n)
                               { kk.MArray_StereoControl_Float(oL, oR, l, r, n, w, 0); });
             };
             return Concat(Concat(width(-1), width(1)), width(2));
         },
         Concat(Concat(Concat(right13, left13), Concat(left13, right13)),
                Pair([](float l, float r) { return 1.5f * l - 0.5f * r; },
                     [](float l, float r) { return 1.5f * r - 0.5f * l; }))},
        {"mid/side and back returns the pair",
         [](const Kernels& k)
         {
             // Checks the two conversions only as a pair: whatever scale one applies, the other
             // must undo exactly for these samples.
             Floats mid(13), side(13), l(13), r(13);
             k.MArray_LRtoMS_Float(mid.data(), side.data(), left13.data(), right13.data(), 13);
             k.MArray_MStoLR_Float(l.data(), r.data(), mid.data(), side.data(), 13);
             return Concat(l, r);
         },
         Concat(left13, right13)},
        {"interpolated width from 1 by 0 reproduces the inputs, at both scales",
         [](const Kernels& k)
         {
             // The width and its step are doubles. At width 1 the constant power flag must make no
             // difference, so both halves expect the plain inputs.
             return Concat(Stereo(k, [](const Kernels& kk, float* oL, float* oR, const float* l, const float* r, int n)
                                  { kk.MArray_StereoControlInterpolated_Float(oL, oR, l, r, n, 1.0, 0.0, 0); }),
                           Stereo(k, [](const Kernels& kk, float* oL, float* oR, const float* l, const float* r, int n)
                                  { kk.MArray_StereoControlInterpolated_Float(oL, oR, l, r, n, 1.0, 0.0, 1); }));
         },
         Concat(Concat(left13, right13), Concat(left13, right13))},
        {"widening at width 1, gain 1, centre passes the inputs",
         [](const Kernels& k)
         {
             return Stereo(k, [](const Kernels& kk, float* oL, float* oR, const float* l, const float* r, int n)
                           { kk.MArray_PanoramaWidening_Float(oL, oR, l, r, n, 1, 0, 1, 0, nullptr); });
         },
         Concat(left13, right13), 1e-5},
    };
}

std::vector<Row> ModulationRows()
{
    return {
        {"add and subtract 0.5 times 2 on 1, 2",
         [](const Kernels& k)
         {
             // These families work in place, and the scalar source and the amount enter as their
             // product: 0.5 * 2 = 1 is added to or taken from every value.
             Floats a = {1, 2}, s = {1, 2};
             k.MModulationOp_Add_Float(a.data(), 2, 0.5f, 2.0f);
             k.MModulationOp_Sub_Float(s.data(), 2, 0.5f, 2.0f);
             return Concat(a, s);
         },
         {2, 3, 0, 1}},
        {"subtract 2 times 0.25",
         [](const Kernels& k)
         {
             Floats v = {1, -1, 0.5f};
             k.MModulationOp_Sub_Float(v.data(), 3, 2.0f, 0.25f);
             return v;
         },
         {0.5f, -1.5f, 0}},
        {"maximum with 0.5: amount 1 raises 0.2 and keeps 0.7; amount 0.5 gives 0.35",
         [](const Kernels& k)
         {
             // The amount moves a value part of the way towards the maximum: 0.2 + 0.5 * (0.5 -
             // 0.2) = 0.35. A value already above the source is its own maximum and stays.
             Floats v = {0.2f, 0.7f}, half = {0.2f};
             k.MModulationOp_Max_Float(v.data(), 2, 0.5f, 1.0f);
             k.MModulationOp_Max_Float(half.data(), 1, 0.5f, 0.5f);
             return Concat(v, half);
         },
         {0.5f, 0.7f, 0.35f},
         1e-7},
        {"maximum and minimum with 3 at amount 0.5 on 1, 5",
         [](const Kernels& k)
         {
             Floats up = {1, 5}, down = {1, 5};
             k.MModulationOp_Max_Float(up.data(), 2, 3.0f, 0.5f);
             k.MModulationOp_Min_Float(down.data(), 2, 3.0f, 0.5f);
             return Concat(up, down);
         },
         {2, 5, 1, 4}},
        {"a NaN source value leaves the values",
         [](const Kernels& k)
         {
             // A NaN source must not spread into the buffer. The processor's packed maximum and
             // minimum return their second operand when either one is NaN, so an implementation
             // built on them must keep the value, not the source, in that place.
             Floats up = {1, -5}, down = {1, -5};
             k.MModulationOp_Max_Float(up.data(), 2, NAN, 0.5f);
             k.MModulationOp_Min_Float(down.data(), 2, NAN, 0.5f);
             return Concat(up, down);
         },
         {1, -5, 1, -5}},
        {"stream product: amount 1 multiplies, 0 leaves, 0.5 with source 0 halves",
         [](const Kernels& k)
         {
             // The factor is 1 + (source - 1) * amount, so the amount fades between leaving the
             // value and the full product: source 0 at amount 0.5 gives 0.5, and 2, 4 become 1, 2.
             const float source[] = {3, -0.5f}, zeros[] = {0, 0};
             Floats one = {2, 4}, none = {2, 4}, half = {2, 4};
             k.MModulationOp_Var_Mul_Float(one.data(), source, 2, 1.0f);
             k.MModulationOp_Var_Mul_Float(none.data(), source, 2, 0.0f);
             k.MModulationOp_Var_Mul_Float(half.data(), zeros, 2, 0.5f);
             return Concat(Concat(one, none), half);
         },
         {6, -2, 2, 4, 1, 2}},
        {"stream maximum and minimum at amount 1 with source 0, 4 on 1, 1",
         [](const Kernels& k)
         {
             const float source[] = {0, 4};
             Floats up = {1, 1}, down = {1, 1};
             k.MModulationOp_Var_Max_Float(up.data(), source, 2, 1.0f);
             k.MModulationOp_Var_Min_Float(down.data(), source, 2, 1.0f);
             return Concat(up, down);
         },
         {1, 4, 0, 1}},
        {"stream add and subtract of 0.5 times the source; the buffer as its own source",
         [](const Kernels& k)
         {
             // The third run passes one buffer as both target and source, which doubles it at
             // amount 1. Each element must therefore be read before it is written.
             const float source[] = {2, -4};
             Floats add = {1, 1}, sub = {1, 1}, self = {1, -3};
             k.MModulationOp_Var_Add_Float(add.data(), source, 2, 0.5f);
             k.MModulationOp_Var_Sub_Float(sub.data(), source, 2, 0.5f);
             k.MModulationOp_Var_Add_Float(self.data(), self.data(), 2, 1.0f);
             return Concat(Concat(add, sub), self);
         },
         {2, -1, 0, 3, 2, -6}},
        {"a count of 0 changes nothing",
         [](const Kernels& k)
         {
             // A negative count is treated like 0. The values 1 and 2 would become 10 and 11, 9
             // and 9, or 9 and 18 if one of the first three calls ran.
             Floats v = {1, 2};
             const float source[] = {9, 9};
             k.MModulationOp_Add_Float(v.data(), 0, 1.0f, 1.0f);
             k.MModulationOp_Max_Float(v.data(), 0, 9.0f, 1.0f);
             k.MModulationOp_Var_Mul_Float(v.data(), source, 0, 1.0f);
             k.MModulationOp_Var_Min_Float(v.data(), source, -1, 1.0f);
             return v;
         },
         {1, 2}},
    };
}

class WideWorked : public testing::TestWithParam<WideBuild>
{
protected:
    // A skip in SetUp keeps GoogleTest from running the test body, so no kernel is called for a
    // build that is reported as unavailable.
    void SetUp() override
    {
        const std::string reason = WideBuildUnavailable(GetParam());
        if (!reason.empty())
            GTEST_SKIP() << reason;
    }
};
} // namespace

TEST_P(WideWorked, ArrayValues)
{
    Check(ArrayRows(), KernelsOf(GetParam()));
}

TEST_P(WideWorked, StereoValues)
{
    Check(StereoRows(), KernelsOf(GetParam()));
}

TEST_P(WideWorked, ModulationValues)
{
    Check(ModulationRows(), KernelsOf(GetParam()));
}

// Outputs crossed onto the inputs (the left output the right input's array)
// keep both channels: at width 1 the copy exchanges the arrays, with one
// output crossed it copies the right input away first; the mixes equal
// those into separate arrays.
TEST_P(WideWorked, StereoOutputsCrossedOntoTheInputsKeepBothChannels)
{
    // The crossed calls must equal the separate ones exactly, without a tolerance: overlap may
    // change the order of loads and stores but not the arithmetic.
    const Kernels k = KernelsOf(GetParam());
    for (const float width : {1.0f, 0.5f, -1.0f})
        for (const char constantPower : {0, 1})
        {
            // Fresh copies for every combination, because the crossed call overwrites both inputs.
            Floats a = left13, b = right13, separateL(13), separateR(13);
            k.MArray_StereoControl_Float(separateL.data(), separateR.data(), left13.data(), right13.data(), 13, width,
                                         constantPower);
            // The left output is b, the right input's array, and the right output is a. At width 1
            // b must end as left13 and a as right13, so neither array can be copied over the other
            // without first saving it.
            k.MArray_StereoControl_Float(b.data(), a.data(), a.data(), b.data(), 13, width, constantPower);
            EXPECT_EQ(b, separateL) << "width " << width;
            EXPECT_EQ(a, separateR) << "width " << width;
        }
    // One output crossed: the left output on the right input, the right output apart.
    Floats a = left13, b = right13, c(13);
    // Copying left to left first would destroy the right input in b before it reaches c.
    k.MArray_StereoControl_Float(b.data(), c.data(), a.data(), b.data(), 13, 1.0f, 0);
    EXPECT_EQ(b, left13);
    EXPECT_EQ(c, right13);
    // The right output on the left input, the left output apart.
    a = left13;
    b = right13;
    // The mirrored case: here it is the copy to the right output that would destroy the left input
    // in a, so a fixed copy order cannot serve both cases unaided.
    k.MArray_StereoControl_Float(c.data(), a.data(), a.data(), b.data(), 13, 1.0f, 0);
    EXPECT_EQ(c, left13);
    EXPECT_EQ(a, right13);
    // A panorama and the mid/side pair written crossed.
    a = left13;
    b = right13;
    Floats pl(13), pr(13);
    // Both outputs depend on both inputs here, so each block has to load the left and the right
    // samples before it stores either output.
    k.MArray_Panorama_Float(pl.data(), pr.data(), left13.data(), right13.data(), 13, 1.5f, -0.25f, 0, nullptr);
    k.MArray_Panorama_Float(b.data(), a.data(), a.data(), b.data(), 13, 1.5f, -0.25f, 0, nullptr);
    EXPECT_EQ(b, pl);
    EXPECT_EQ(a, pr);
    a = left13;
    b = right13;
    // Reuses pl and pr for the mid and side values computed into separate arrays.
    k.MArray_LRtoMS_Float(pl.data(), pr.data(), left13.data(), right13.data(), 13);
    k.MArray_LRtoMS_Float(b.data(), a.data(), a.data(), b.data(), 13);
    EXPECT_EQ(b, pl);
    EXPECT_EQ(a, pr);
}

// A channel count, a window or a decimation factor of 0 or less makes the
// family do nothing: it reads no channel and no source and writes nothing.
TEST_P(WideWorked, ArgumentsOfZeroOrLessDoNothing)
{
    const Kernels k = KernelsOf(GetParam());
    // No value is 0, so a sum over no channels that was still written would show up as a change.
    const Floats initial = {4, 5, 6, 7, 8, 9, 10, 11, 12};
    for (const int bad : {0, -1, -5})
    {
        Floats d = initial;
        // The channel list is null while the sample count of 9 stays valid: only the check of the
        // channel count can keep the call from reading through the null pointer.
        k.MArray_SumSquares_Float(d.data(), nullptr, bad, 9);
        k.MArray_SumSquaresAndMultiply_Float(d.data(), nullptr, bad, 9, 2.0f);
        EXPECT_EQ(d, initial) << "channel count " << bad;
        const Floats source(9, 1.0f);
        // Run with and without the clamp, as both settings must stop at the window before they
        // divide by it or write anything.
        k.MArray_MovingAverage_Float(d.data(), source.data(), 9, bad, 0);
        k.MArray_MovingAverage_Float(d.data(), source.data(), 9, bad, 1);
        EXPECT_EQ(d, initial) << "window " << bad;
        // The source holds ones, so with factor 0 an unchecked call would read its first sample
        // nine times, overwriting d with ones or adding 1 to each value.
        k.MArray_Unpad_Float(d.data(), source.data(), 9, bad);
        k.MArray_UnpadAdd_Float(d.data(), source.data(), 9, bad);
        EXPECT_EQ(d, initial) << "factor " << bad;
    }
}

// The name generator skips the first character of the build's name by stepping the character
// pointer, so that name must not be empty. GoogleTest needs the remaining names to be unique and
// made of letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Wide, WideWorked, testing::Values(WideBuild::Portable, WideBuild::AVX2, WideBuild::AVX512),
                         [](const testing::TestParamInfo<WideBuild>& info)
                         { return std::string(WideBuildName(info.param) + 1); });

} // namespace WideWorkedValuesTestFile
