/*
 * Checks the mid/side, panorama and stereo width kernels through their dispatch pointers. A table
 * maps kernel names to adapters that fetch a case's buffers and scalars by name, and both the
 * golden-case test and the zero-count test run through it. The remaining tests call the kernels
 * directly on a few samples worked out by hand, covering the closed-form laws, in-place use,
 * ramps, the add flag and the gain array. They share no buffers, so their order doesn't matter.
 */
#include "kernels/MStereoKernels.h"

#include "kernels/KernelGolden.h"
#include "kernels/KernelTables.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace
{
// Cases hold the flag as an integer while the kernels take a char; 0 overwrites the outputs and 1
// adds to them.
char Add(const KernelCall& c)
{
    return static_cast<char>(c.Int("add"));
}
} // namespace

// Built once, on the first call, and kept until the program ends, so the reference stays valid.
// The compiler can't check a name string against the pointer called beside it; each pair has to be
// kept matching by hand.
const KernelRunners& StereoKernelRunners()
{
    static const KernelRunners runners = {
        {"MArray_LRtoMS_Float",
         [](KernelCall& c)
         {
             MArray_LRtoMS_FloatPtr(c.F("mid"), c.F("side"), c.F("left"), c.F("right"), c.N());
         }},
        {"MArray_MStoLR_Float",
         [](KernelCall& c)
         {
             MArray_MStoLR_FloatPtr(c.F("left"), c.F("right"), c.F("mid"), c.F("side"), c.N());
         }},
        {"MArray_Panorama_Float",
         [](KernelCall& c)
         {
             // g and p hold for the whole block. The gain array is optional, and a null pointer
             // stands for none, as in the direct calls below.
             MArray_Panorama_FloatPtr(c.F("outL"), c.F("outR"), c.F("inL"), c.F("inR"), c.N(), c.Float("g"),
                                      c.Float("p"), Add(c), c.FOrNull("gainArray"));
         }},
        {"MArray_PanoramaIncreasing_Float",
         [](KernelCall& c)
         {
             // Each ramp is a start and a per-element step: element i uses start + i * step, so
             // the first element sees the start itself.
             MArray_PanoramaIncreasing_FloatPtr(c.F("outL"), c.F("outR"), c.F("inL"), c.F("inR"), c.N(),
                                                c.Float("gStart"), c.Float("gStep"), c.Float("pStart"),
                                                c.Float("pStep"), Add(c), c.FOrNull("gainArray"));
         }},
        {"MArray_PanoramaLaw_Float",
         [](KernelCall& c)
         {
             MArray_PanoramaLaw_FloatPtr(c.F("outL"), c.F("outR"), c.F("inL"), c.F("inR"), c.N(), c.Float("g"),
                                         c.Float("p"), c.Float("law"), Add(c), c.FOrNull("gainArray"));
         }},
        {"MArray_PanoramaLawIncreasing_Float",
         [](KernelCall& c)
         {
             // Three start and step pairs in the order gain, position, law. They are all floats,
             // so a swapped pair would still compile.
             MArray_PanoramaLawIncreasing_FloatPtr(c.F("outL"), c.F("outR"), c.F("inL"), c.F("inR"), c.N(),
                                                   c.Float("gStart"), c.Float("gStep"), c.Float("pStart"),
                                                   c.Float("pStep"), c.Float("lawStart"), c.Float("lawStep"), Add(c),
                                                   c.FOrNull("gainArray"));
         }},
        {"MArray_PanoramaWidening_Float",
         [](KernelCall& c)
         {
             MArray_PanoramaWidening_FloatPtr(c.F("outL"), c.F("outR"), c.F("inL"), c.F("inR"), c.N(), c.Float("g"),
                                              c.Float("p"), c.Float("width"), Add(c), c.FOrNull("gainArray"));
         }},
        {"MArray_StereoControl_Float",
         [](KernelCall& c)
         {
             MArray_StereoControl_FloatPtr(c.F("outL"), c.F("outR"), c.F("inL"), c.F("inR"), c.N(), c.Float("c"),
                                           static_cast<char>(c.Int("constantPower")));
         }},
        {"MArray_StereoControlInterpolated_Float",
         [](KernelCall& c)
         {
             MArray_StereoControlInterpolated_FloatPtr(c.F("outL"), c.F("outR"), c.F("inL"), c.F("inR"), c.N(),
                                                       c.Real("cStart"), c.Real("cStep"),
                                                       static_cast<char>(c.Int("constantPower")));
         }},
    };
    return runners;
}

TEST(StereoKernels, MatchIndependentReference)
{
    RunGoldenCases(StereoKernelRunners());
}

TEST(StereoKernels, CountOfZeroOrLessTouchesNothing)
{
    RunWithCountsOfZeroOrLess(StereoKernelRunners());
}

// Two input samples (inL, inR) through each configuration, against the
// outputs the laws give in closed form.
TEST(StereoKernels, PanoramaAndWidthLaws)
{
    // Both samples and their sum, 0.5, are exact in binary, which lets rows ask for a tolerance of
    // 0. Unequal values of opposite sign make swapped channels visible.
    const float l = 0.75f, r = -0.25f;
    const float root = std::sqrt(0.5f);
    struct Row
    {
        const char* what;
        void (*run)(float* outL, float* outR, const float* inL, const float* inR);
        // A tolerance of 0 demands equality; 1e-7 leaves room for rounding in the widening and
        // equal-power gains.
        float left, right, tolerance;
    };
    // Half right moves half of the left channel over: 0.375 stays on the left, and the right gets
    // 0.375 - 0.25 = 0.125. Width 2 starts from mid 0.25 and side 0.5, doubles the side to 1 and
    // gives 0.25 + 1 = 1.25 and 0.25 - 1 = -0.75.
    const Row rows[] = {
        {"centre passes the pair",
         [](float* a, float* b, const float* x, const float* y)
         { MArray_Panorama_FloatPtr(a, b, x, y, 1, 1.0f, 0.0f, 0, nullptr); },
         l, r, 0.0f},
        {"hard right",
         [](float* a, float* b, const float* x, const float* y)
         { MArray_Panorama_FloatPtr(a, b, x, y, 1, 1.0f, 1.0f, 0, nullptr); },
         0.0f, l + r, 0.0f},
        {"hard left",
         [](float* a, float* b, const float* x, const float* y)
         { MArray_Panorama_FloatPtr(a, b, x, y, 1, 1.0f, -1.0f, 0, nullptr); },
         l + r, 0.0f, 0.0f},
        {"half right",
         [](float* a, float* b, const float* x, const float* y)
         { MArray_Panorama_FloatPtr(a, b, x, y, 1, 1.0f, 0.5f, 0, nullptr); },
         0.5f * l, 0.5f * l + r, 0.0f},
        {"law 2 at hard right doubles",
         [](float* a, float* b, const float* x, const float* y)
         { MArray_PanoramaLaw_FloatPtr(a, b, x, y, 1, 1.0f, 1.0f, 2.0f, 0, nullptr); },
         0.0f, 2.0f * (l + r), 0.0f},
        {"law 2 in the centre is the plain law",
         [](float* a, float* b, const float* x, const float* y)
         { MArray_PanoramaLaw_FloatPtr(a, b, x, y, 1, 1.0f, 0.0f, 2.0f, 0, nullptr); },
         l, r, 0.0f},
        {"mono width at equal power",
         [](float* a, float* b, const float* x, const float* y)
         { MArray_PanoramaWidening_FloatPtr(a, b, x, y, 1, 1.0f, 0.0f, 0.0f, 0, nullptr); },
         root * (l + r), root * (l + r), 1e-7f},
        {"unit width changes nothing",
         [](float* a, float* b, const float* x, const float* y)
         { MArray_PanoramaWidening_FloatPtr(a, b, x, y, 1, 1.0f, 0.0f, 1.0f, 0, nullptr); },
         l, r, 1e-7f},
        {"stereo width 0 sums to mono",
         [](float* a, float* b, const float* x, const float* y)
         { MArray_StereoControl_FloatPtr(a, b, x, y, 1, 0.0f, 0); },
         (l + r) * 0.5f, (l + r) * 0.5f, 0.0f},
        {"stereo width 0 at constant power",
         [](float* a, float* b, const float* x, const float* y)
         { MArray_StereoControl_FloatPtr(a, b, x, y, 1, 0.0f, 1); },
         root * (l + r), root * (l + r), 1e-7f},
        {"stereo width 2 keeps mid and doubles side",
         [](float* a, float* b, const float* x, const float* y)
         { MArray_StereoControl_FloatPtr(a, b, x, y, 1, 2.0f, 0); },
         1.5f * l - 0.5f * r, 1.5f * r - 0.5f * l, 0.0f},
        {"steady interpolated width 1 is the identity",
         [](float* a, float* b, const float* x, const float* y)
         { MArray_StereoControlInterpolated_FloatPtr(a, b, x, y, 1, 1.0, 0.0, 1); },
         l, r, 0.0f},
    };
    for (const Row& row : rows)
    {
        // No row expects 99, so an output the kernel leaves unwritten fails the check.
        float outL = 99.0f, outR = 99.0f;
        row.run(&outL, &outR, &l, &r);
        EXPECT_NEAR(outL, row.left, row.tolerance) << row.what;
        EXPECT_NEAR(outR, row.right, row.tolerance) << row.what;
    }
}

TEST(StereoKernels, MidSideRoundTripIsExact)
{
    // These are short binary fractions, so halving their sums and differences loses no bits;
    // arbitrary floats could come back rounded.
    float a[] = {1.0f, -2.5f, 0.125f, 6.0f, 3.0f}, b[] = {3.0f, 0.5f, -0.375f, 2.0f, -1.0f};
    const std::vector<float> left(a, a + 5), right(b, b + 5);
    // Each output buffer is also an input, so the kernel must read both samples of an element
    // before it writes either.
    MArray_LRtoMS_FloatPtr(a, b, a, b, 5);
    // mid = (1 + 3) / 2 = 2 and side = (1 - 3) / 2 = -1; mid + side and mid - side then give back
    // 1 and 3.
    EXPECT_EQ(a[0], 2.0f);
    EXPECT_EQ(b[0], -1.0f);
    MArray_MStoLR_FloatPtr(a, b, a, b, 5);
    EXPECT_EQ(std::vector<float>(a, a + 5), left);
    EXPECT_EQ(std::vector<float>(b, b + 5), right);
}

// The branch of the law is taken per element: over p = -0.5, -0.25, 0, 0.25
// the first two keep the left output at full gain, the last two the right.
TEST(StereoKernels, RampedPanoramaChoosesTheBranchPerElement)
{
    const float inL[] = {1, 1, 1, 1}, inR[] = {0, 0, 0, 0};
    float outL[4], outR[4];
    // The gain stays 1 while p climbs by 0.25. For negative p it is the silent right channel that
    // moves, so the left stays 1; at p = 0.25 the left drops to 0.75 and the right gets 0.25. At p
    // = 0 both branches agree.
    MArray_PanoramaIncreasing_FloatPtr(outL, outR, inL, inR, 4, 1.0f, 0.0f, -0.5f, 0.25f, 0, nullptr);
    EXPECT_EQ(std::vector<float>(outL, outL + 4), (std::vector<float>{1.0f, 1.0f, 1.0f, 0.75f}));
    EXPECT_EQ(std::vector<float>(outR, outR + 4), (std::vector<float>{0.0f, 0.0f, 0.0f, 0.25f}));
}

// With the add flag, silent input leaves the outputs; a gain array of zeros
// silences without it.
TEST(StereoKernels, AddFlagAndGainArray)
{
    const float zeros[5] = {}, ones[5] = {1, 1, 1, 1, 1};
    float outL[5] = {1, 2, 3, 4, 5}, outR[5] = {-1, -2, -3, -4, -5};
    // Adding scaled silence changes nothing, so the starting values survive; a kernel that ignored
    // the flag would write zeros here.
    MArray_Panorama_FloatPtr(outL, outR, zeros, zeros, 5, 0.7f, 0.2f, 1, nullptr);
    EXPECT_EQ(outL[4], 5.0f);
    EXPECT_EQ(outR[2], -3.0f);
    MArray_Panorama_FloatPtr(outL, outR, ones, ones, 5, 0.7f, 0.2f, 1, zeros);
    EXPECT_EQ(outL[0], 1.0f);
    MArray_Panorama_FloatPtr(outL, outR, ones, ones, 5, 0.7f, 0.2f, 0, zeros);
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(outL[i] + outR[i], 0.0f);
}
