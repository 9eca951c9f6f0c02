/*
 * Compares the biquad runners, single section, cascade, fused fourth-order pair, first-order
 * smoother and saturating form, with reference tables included from a fixture file. Most tests
 * build sections from fixture coefficients, cut the signal into blocks and pass the same states
 * from block to block, so the result must not depend on where the cuts fall. Cascades are run
 * through one dispatcher that picks the entry by form and sample type, and fusing is switched on
 * through the first section's pairable flag. Further tests cover instability, not-a-number input,
 * decay to zero, empty calls and which build each kernel pointer has bound.
 */
#include "kernels/MFilterRunners.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

// This file's helpers, apart from its neighbours' in a unity build.
namespace MFilterRunnersTestFile
{

namespace
{
#include "kernels/MFilterRunnerFixtures.inc"

// The order is b0, b1, b2, f1, f2, and the reference-to-array parameter makes the compiler reject
// a list of another length. The remaining members keep what default construction gives them; tests
// that want pairing set pairable afterwards.
MFilter Section(const double (&c)[5])
{
    MFilter f;
    f.b0 = c[0];
    f.b1 = c[1];
    f.b2 = c[2];
    f.f1 = c[3];
    f.f2 = c[4];
    return f;
}

// Takes the first count rows of the coefficient table. The index is not checked, so count must not
// exceed RunnerSections.
std::vector<MFilter> FixtureSections(int count)
{
    std::vector<MFilter> sections;
    for (int k = 0; k < count; ++k)
        sections.push_back(Section(RunnerCoefficients[k]));
    return sections;
}

// Returns a fresh copy converted to T, so a test may filter it in place without spoiling the
// signal for the next case.
template <class T>
std::vector<T> Input()
{
    return std::vector<T>(RunnerInput, RunnerInput + RunnerLength);
}

// Block lengths that add up to the whole signal: the pattern repeats and the
// last block takes what is left.
std::vector<int> Blocks(const std::vector<int>& pattern)
{
    // With 20 samples the pattern {7, 8, 263, 1, 30} would give 7, 8, 5. The pattern must not be
    // empty, because its size is used as a divisor, and its entries must be positive or the loop
    // would not end.
    std::vector<int> blocks;
    int done = 0;
    for (size_t i = 0; done < RunnerLength; ++i)
    {
        const int n = std::min(pattern[i % pattern.size()], RunnerLength - done);
        blocks.push_back(n);
        done += n;
    }
    return blocks;
}

// The whole signal at once, single samples, blocks of exactly four, and two irregular mixes whose
// lengths are mostly not multiples of four. The mixes make a runner that works in groups deal with
// leftovers and then resume from the state they left.
const std::vector<std::vector<int>> Splits = {{RunnerLength}, {1}, {7, 8, 263, 1, 30}, {3, 5, 2, 256, 9}, {4}};

// Each number is followed by a space, so callers can append the next word directly, as in "split 3
// 5 2 256 9 section 0".
std::string SplitName(const std::vector<int>& split)
{
    std::string s;
    for (int n : split)
        s += std::to_string(n) + " ";
    return s;
}

// The tolerance is absolute for signals that peak at or below 1 and scales with the peak above
// that: 1e-5 with a peak of 4 allows 4e-5. A not-a-number sample fails, since its difference never
// compares as within bounds. The assertion leaves only this helper, so the caller goes on with its
// next case after one report.
template <class T>
void ExpectClose(const std::vector<T>& got, const double* want, double tolerance, const std::string& where)
{
    double peak = 0.0;
    for (int i = 0; i < RunnerLength; ++i)
        peak = std::max(peak, std::fabs(want[i]));
    for (int i = 0; i < RunnerLength; ++i)
        ASSERT_NEAR(static_cast<double>(got[static_cast<size_t>(i)]), want[i], tolerance * std::max(1.0, peak))
            << where << " sample " << i;
}

// The four entries of the cascade runner, plain and pointer forms.
enum class Form
{
    // Failure messages print the form as a number, so 0 to 3 follow this order.
    Contiguous,
    Pointers,
    NoVec,
    NoVecPointers
};

// Runs one block through the entry chosen by form and T. The pointer lists are rebuilt on each
// call and point into the caller's vectors, so filter and state changes are seen by the caller and
// carry over to the next block. There must be at least as many states as sections, because states
// are indexed by section without a check.
template <class T>
void RunCascade(Form form, std::vector<MFilter>& sections, std::vector<MFilterState>& states, const T* in, T* out,
                int count, char pairing)
{
    std::vector<MFilter*> f;
    std::vector<MFilterState*> s;
    for (size_t k = 0; k < sections.size(); ++k)
    {
        f.push_back(&sections[k]);
        s.push_back(&states[k]);
    }
    const int n = static_cast<int>(sections.size());
    // The choice has to be made at compile time: the float entries would not compile with double
    // buffers, nor the double ones with float buffers.
    if constexpr (std::is_same_v<T, float>)
    {
        if (form == Form::Contiguous)
            MFilterMultiProcessSamplesPtr(sections.data(), states.data(), n, in, out, count, pairing);
        else if (form == Form::Pointers)
            MFilterMultiProcessSamples_PointersPtr(f.data(), s.data(), n, in, out, count, pairing);
        else if (form == Form::NoVec)
            MFilterMultiProcessSamples_NoVec(sections.data(), states.data(), n, in, out, count, pairing);
        else
            MFilterMultiProcessSamples_NoVec_Pointers(f.data(), s.data(), n, in, out, count, pairing);
    }
    else
    {
        if (form == Form::Contiguous)
            MFilterMultiProcessSamplesDoublePtr(sections.data(), states.data(), n, in, out, count, pairing);
        else if (form == Form::Pointers)
            MFilterMultiProcessSamplesDouble_PointersPtr(f.data(), s.data(), n, in, out, count, pairing);
        else if (form == Form::NoVec)
            MFilterMultiProcessSamples_NoVecDouble(sections.data(), states.data(), n, in, out, count, pairing);
        else
            MFilterMultiProcessSamples_NoVecDouble_Pointers(f.data(), s.data(), n, in, out, count, pairing);
    }
}

// The single-section counterpart of RunCascade; it has just one entry per sample type, so no form
// is needed.
template <class T>
void RunSingle(MFilter& f, MFilterState& s, const T* in, T* out, int count)
{
    if constexpr (std::is_same_v<T, float>)
        MFilterProcessSamplesFloatPtr(f, s, in, out, count);
    else
        MFilterProcessSamplesDoublePtr(f, s, in, out, count);
}

// The single-section runner, section after section over the whole signal
// cut into blocks, gives every cascade of scipy's sosfilt.
template <class T>
void CheckSingleRunner(double tolerance)
{
    for (const std::vector<int>& split : Splits)
    {
        // Declared outside the section loop on purpose: section k filters what section k - 1 left
        // in x. After section k the buffer therefore holds the output of k + 1 sections, which is
        // what row k of the reference describes.
        std::vector<T> x = Input<T>();
        for (int k = 0; k < RunnerSections; ++k)
        {
            // Filter and state are new for each section but shared by all its blocks. Resetting
            // the state per block would cut the recursion at every block edge.
            MFilter f = Section(RunnerCoefficients[k]);
            MFilterState s;
            int start = 0;
            for (int n : Blocks(split))
            {
                RunSingle<T>(f, s, x.data() + start, x.data() + start, n);
                start += n;
            }
            ExpectClose(x, RunnerCascade[k], tolerance, "split " + SplitName(split) + "section " + std::to_string(k));
        }
    }
}

TEST(FilterRunner, SectionAfterSectionGivesTheScipyCascades)
{
    // The float limit is wider because the samples are rounded to float between the sections.
    CheckSingleRunner<double>(1e-12);
    CheckSingleRunner<float>(2e-6);
}

// Every cascade entry, float and double, contiguous and through pointers,
// vector and one-sample forms, unpaired and fused, over every block split,
// for 1 to 9 sections (one group of four and more, odd and even counts).
template <class T>
void CheckCascades(double tolerance)
{
    for (Form form : {Form::Contiguous, Form::Pointers, Form::NoVec, Form::NoVecPointers})
        for (char pairing : {0, 1})
            for (const std::vector<int>& split : Splits)
                for (int count = 1; count <= RunnerSections; ++count)
                {
                    // Sections and states are rebuilt for each combination, since a paired run
                    // attaches a fused filter to the section and leaves history in the states.
                    std::vector<MFilter> sections = FixtureSections(count);
                    // Only the first section carries the permission for the whole cascade.
                    sections[0].pairable = pairing;
                    std::vector<MFilterState> states(sections.size());
                    const std::vector<T> x = Input<T>();
                    std::vector<T> y(x.size(), T(0));
                    int start = 0;
                    for (int n : Blocks(split))
                    {
                        // The last argument stays 1 in both pairing cases, so it is the pairable
                        // flag alone that decides whether sections are fused.
                        RunCascade<T>(form, sections, states, x.data() + start, y.data() + start, n, 1);
                        start += n;
                    }
                    ExpectClose(y, RunnerCascade[count - 1], tolerance,
                                "form " + std::to_string(int(form)) + " pairing " + std::to_string(pairing) +
                                    " split " + SplitName(split) + "sections " + std::to_string(count));
                    // Matching output alone would not show which path ran. A fused filter must
                    // exist exactly when pairing is allowed and there is a partner: a single
                    // section stays unfused even with the flag set.
                    EXPECT_EQ(pairing != 0 && count > 1, sections[0].order4 != nullptr);
                }
}

TEST(FilterRunner, CascadesMatchScipyInEveryForm)
{
    // These limits are looser than the single runner's, as they have to hold for the fused
    // fourth-order path too.
    CheckCascades<double>(1e-9);
    CheckCascades<float>(1e-5);
}

// A cascade may run in place, in the vector and the one-sample forms.
TEST(FilterRunner, CascadesRunInPlace)
{
    for (char pairing : {0, 1})
        for (Form form : {Form::Contiguous, Form::NoVec})
        {
            std::vector<MFilter> sections = FixtureSections(RunnerSections);
            sections[0].pairable = pairing;
            std::vector<MFilterState> states(sections.size());
            std::vector<float> x = Input<float>();
            // Input and output are the same buffer, so a runner that wrote a sample before it had
            // read it would corrupt its own input.
            RunCascade<float>(form, sections, states, x.data(), x.data(), RunnerLength, 1);
            ExpectClose(x, RunnerCascade[RunnerSections - 1], 1e-5, "in place");
        }
}

// Fusing two biquads multiplies their transfer functions, giving five numerator and four feedback
// coefficients. For example, numerators 1, 2, 0 and 1, 3, 0 multiply to 1, 5, 6, 0, 0. The loop
// fuses each section with its neighbour, so the pairs overlap.
TEST(FilterRunner, FusedPairsAreTheProductsOfTheirSections)
{
    for (int k = 0; k + 1 < RunnerSections; ++k)
    {
        const MFilter first = Section(RunnerCoefficients[k]);
        const MFilter second = Section(RunnerCoefficients[k + 1]);
        MFilterOrder4 fused;
        MFilterOrder4InitializePtr(fused, first, second);
        // The order has to match the fixture's rows: b0 to b4, then a1 to a4.
        const double got[9] = {fused.b0, fused.b1, fused.b2, fused.b3, fused.b4,
                               fused.a1, fused.a2, fused.a3, fused.a4};
        for (int i = 0; i < 9; ++i)
            EXPECT_NEAR(got[i], RunnerFused[k][i], 1e-15 * std::max(1.0, std::fabs(RunnerFused[k][i])))
                << "pair " << k << " coefficient " << i;
        // Initializing sets the coefficients only and marks the matrix as stale; the update call
        // in the next test is what clears the mark.
        EXPECT_EQ(1, fused.arraysStale);
    }
}

// Row r of the fourth-order matrix is what the recursion makes of the r-th
// known value over four steps, so the matrix times the known values gives
// the next four outputs at once.
TEST(FilterRunner, FourthOrderMatrixGivesFourOutputsAtOnce)
{
    MFilterOrder4 fused;
    MFilterOrder4InitializePtr(fused, Section(RunnerCoefficients[3]), Section(RunnerCoefficients[4]));
    // Must come after initializing and before the matrix is read, because it is the step that
    // builds the matrix from the coefficients.
    MFilterOrder4UpdateArraysPtr(fused);
    ASSERT_NE(nullptr, fused.matrix);
    // A 32-byte boundary is what aligned 256-bit loads require.
    EXPECT_EQ(0u, reinterpret_cast<std::uintptr_t>(fused.matrix) % 32);
    EXPECT_EQ(0, fused.arraysStale);

    const double xHistory[4] = {0.3, -0.7, 0.2, 0.9};   // x[n-1] .. x[n-4]
    const double xNext[4] = {-0.4, 0.8, 0.1, -0.6};     // x[n] .. x[n+3]
    const double yHistory[4] = {0.25, 0.5, -0.35, 0.1}; // y[n-1] .. y[n-4]
    // The state lists the four past inputs and then the four past outputs, newest first in both.
    MFilterOrder4State state{xHistory[0], xHistory[1], xHistory[2], xHistory[3],
                             yHistory[0], yHistory[1], yHistory[2], yHistory[3]};
    // The block is filtered in place, so xNext keeps the original inputs for the matrix sum below.
    double data[4] = {xNext[0], xNext[1], xNext[2], xNext[3]};
    MFilterOrder4ProcessSamplesBlock4Ptr(fused, state, data, 4);

    // The layout follows the matrix rows: 0 to 3 past inputs, 4 to 7 the new inputs, 8 to 11 past
    // outputs. Changing the order here would pair values with the wrong rows.
    double known[12];
    std::copy(xHistory, xHistory + 4, known);
    std::copy(xNext, xNext + 4, known + 4);
    std::copy(yHistory, yHistory + 4, known + 8);
    for (int j = 0; j < 4; ++j)
    {
        double y = 0.0;
        // Each row holds four neighbouring entries, one per output. Entry 5 * 4 + 2 = 22, for
        // instance, is the share of x[n+1] in y[n+2].
        for (int r = 0; r < 12; ++r)
            y += fused.matrix[r * 4 + j] * known[r];
        EXPECT_NEAR(data[j], y, 1e-12) << "output " << j;
    }
}

TEST(FilterRunner, FirstOrderSmootherFollowsItsRecursion)
{
    const double gain = RunnerOrder1[0], feedback = RunnerOrder1[1], start = RunnerOrder1[2];
    for (const std::vector<int>& split : Splits)
    {
        const std::vector<float> x = Input<float>();
        std::vector<float> y(x.size());
        double s = start;
        int begin = 0;
        for (int n : Blocks(split))
        {
            // The smoother takes its memory by value and returns the new one, so the result has to
            // be passed into the next block; dropping it would restart each block from the old
            // value.
            s = MFilterOrder1ProcessSamplesPtr(y.data() + begin, x.data() + begin, n, gain, feedback, s);
            begin += n;
        }
        ExpectClose(y, RunnerOrder1Output, 1e-6, "split " + SplitName(split));
        // The returned memory is checked far more tightly than the float samples, which shows that
        // it is kept in double and not read back from the rounded output.
        EXPECT_NEAR(RunnerOrder1Output[RunnerLength - 1], s, 1e-12);
    }
    // With a count of 0 the given memory must come back unchanged and the sample must not be
    // written.
    float unused = 5.0f;
    EXPECT_EQ(0.375, MFilterOrder1ProcessSamplesPtr(&unused, &unused, 0, gain, feedback, 0.375));
    EXPECT_EQ(5.0f, unused);
}

TEST(FilterRunner, SaturatedFeedbackFollowsItsDefinition)
{
    for (int a = 0; a < 3; ++a)
        for (const std::vector<int>& split : Splits)
        {
            MFilter f = Section(RunnerSaturatingSection);
            MFilterState s;
            std::vector<float> x = Input<float>();
            // The stored outputs belong to the input scaled by 30, so this factor and the fixture
            // have to change together.
            for (float& v : x)
                v *= 30.0f;
            int begin = 0;
            for (int n : Blocks(split))
            {
                MFilterProcessSamplesFloatWithSaturationPtr(f, s, x.data() + begin, x.data() + begin, n,
                                                            RunnerSaturatingAmounts[a]);
                begin += n;
            }
            ExpectClose(x, RunnerSaturating[a], 2e-6,
                        "amount " + std::to_string(RunnerSaturatingAmounts[a]) + " split " + SplitName(split));
        }
}

TEST(FilterRunner, SaturationCurveMeetsItsLinearBranch)
{
    EXPECT_EQ(0.0, MFilterSaturationCurve(0.0));
    EXPECT_NEAR(0.76185, MFilterSaturationCurve(1.0), 1e-5);
    // Exact equality with the linear formula shows that 2.65 itself already belongs to the linear
    // branch.
    EXPECT_EQ(0.9461024711289657 + 0.016643047382363805 * 2.65, MFilterSaturationCurve(2.65));
    // The nearest double below 2.65 takes the other branch, so this bounds the jump where the two
    // meet.
    EXPECT_NEAR(MFilterSaturationCurve(std::nextafter(2.65, 0.0)), MFilterSaturationCurve(2.65), 1e-5);
    EXPECT_NEAR(0.99021, MFilterSaturationCurve(2.65), 1e-5);
    // The curve must be odd to the last bit, on both sides of the branch point.
    for (double u : {0.1, 0.8, 2.0, 2.65, 7.0, 1000.0})
        EXPECT_EQ(-MFilterSaturationCurve(u), MFilterSaturationCurve(-u)) << u;
    // Amount 0 is the plain biquad.
    MFilter f = Section(RunnerCoefficients[0]);
    // Separate states let both runs start from silence; sharing one would give the second run the
    // first one's history.
    MFilterState s1, s2;
    std::vector<float> plain = Input<float>(), saturated = Input<float>();
    MFilterProcessSamplesFloatPtr(f, s1, plain.data(), plain.data(), RunnerLength);
    MFilterProcessSamplesFloatWithSaturationPtr(f, s2, saturated.data(), saturated.data(), RunnerLength, 0.0);
    ExpectClose(saturated, RunnerCascade[0], 2e-6, "amount 0");
    ExpectClose(plain, RunnerCascade[0], 2e-6, "plain");
}

// An unstable section driven for a long time: every runner keeps its output
// and its memories finite and within the bound, whether the section runs
// alone, in the pair form of the single runner (blocks of 8), paired or
// fused in a cascade, in the vector or the one-sample form.
TEST(FilterRunner, RunawaySectionsStayWithinTheBound)
{
    // Whichever sign the feedback has, one pole lies outside: z^2 - 1.9z - 0.5 has a root near
    // 2.13, and z^2 + 1.9z + 0.5 one near -1.58.
    const double unstable[5] = {1.0, 0.5, 0.25, 1.9, 0.5}; // poles outside the unit circle
    // The assertions return from the lambda only, so one failing combination does not stop the
    // others from being tried. The memories are checked as well as the output, because a bad
    // memory would surface only in a later block.
    auto expectBounded =
        [](const std::vector<float>& y, const std::vector<MFilterState>& states, const std::string& where)
    {
        for (float v : y)
            ASSERT_TRUE(std::isfinite(v) && std::fabs(v) <= MFilterRunnerLimit) << where << " output " << v;
        for (const MFilterState& s : states)
            for (double v : {s.y1, s.x1, s.y2, s.x2})
                ASSERT_TRUE(std::isfinite(v) && std::fabs(v) <= MFilterRunnerLimit) << where << " memory " << v;
    };
    // Long enough to matter: growing by a factor of 1.58 per sample, an unlimited double would
    // overflow in fewer than 1,600 samples.
    const std::vector<float> x(4000, 0.5f);
    // Lengths below, at and above 8. Blocks of 7 leave a last block of 3 samples, and blocks of
    // 256 leave one of 160.
    for (int block : {7, 8, 256, 4000})
    {
        {
            std::vector<MFilterState> s(1);
            MFilter f = Section(unstable);
            std::vector<float> y(x.size());
            for (int i = 0; i < 4000; i += block)
                MFilterProcessSamplesFloatPtr(f, s[0], x.data() + i, y.data() + i, std::min(block, 4000 - i));
            expectBounded(y, s, "single, blocks of " + std::to_string(block));
        }
        for (Form form : {Form::Contiguous, Form::NoVec})
            for (char pairing : {0, 1})
                for (int count : {2, 3, 5})
                {
                    std::vector<MFilter> sections(static_cast<size_t>(count), Section(unstable));
                    sections[0].pairable = pairing;
                    std::vector<MFilterState> states(sections.size());
                    std::vector<float> y(x.size());
                    for (int i = 0; i < 4000; i += block)
                        RunCascade<float>(form, sections, states, x.data() + i, y.data() + i, std::min(block, 4000 - i),
                                          1);
                    expectBounded(y, states,
                                  "cascade form " + std::to_string(int(form)) + " pairing " + std::to_string(pairing) +
                                      " sections " + std::to_string(count) + " blocks of " + std::to_string(block));
                }
    }
}

// One not-a-number sample passes through the memories and is gone: the
// section recovers instead of producing not-a-number for good.
TEST(FilterRunner, ANotANumberSampleDoesNotStickInTheMemories)
{
    for (char pairing : {0, 1})
    {
        std::vector<MFilter> sections = FixtureSections(4);
        sections[0].pairable = pairing;
        std::vector<MFilterState> states(sections.size());
        std::vector<float> x = Input<float>();
        // In a plain recursion this value would feed back into every later output.
        x[100] = std::numeric_limits<float>::quiet_NaN();
        RunCascade<float>(Form::Contiguous, sections, states, x.data(), x.data(), RunnerLength, 1);
        // The ten samples from 100 to 109 are not checked, which leaves the bad value time to pass
        // through the four sections.
        for (int i = 110; i < RunnerLength; ++i)
            ASSERT_TRUE(std::isfinite(x[static_cast<size_t>(i)])) << "pairing " << int(pairing) << " sample " << i;
        for (const MFilterState& s : states)
            EXPECT_TRUE(std::isfinite(s.y1) && std::isfinite(s.y2) && std::isfinite(s.x1) && std::isfinite(s.x2));
    }
}

// After an impulse, blocks of silence leave exact zeros in every memory:
// nothing subnormal is carried from block to block.
TEST(FilterRunner, SilenceSettlesToExactZeros)
{
    // Compares with == so that negative zero counts as zero, while the smallest subnormal does
    // not.
    auto isZero = [](const MFilterState& s)
    {
        return s.y1 == 0.0 && s.x1 == 0.0 && s.y2 == 0.0 && s.x2 == 0.0;
    };
    for (char pairing : {0, 1})
    {
        std::vector<MFilter> sections = FixtureSections(5);
        sections[0].pairable = pairing;
        std::vector<MFilterState> states(sections.size());
        MFilter single = Section(RunnerCoefficients[2]);
        MFilterState singleState;
        std::vector<double> block(64, 0.0);
        block[0] = 1.0;
        bool settled = false;
        for (int b = 0; b < 2000 && !settled; ++b)
        {
            MFilterMultiProcessSamplesDoublePtr(sections.data(), states.data(), 5, block.data(), block.data(), 64, 1);
            // Filters the cascade's output, so this section receives pure silence only once the
            // cascade has gone quiet. It settles last or together with the cascade.
            MFilterProcessSamplesDoublePtr(single, singleState, block.data(), block.data(), 64);
            for (double v : block)
                ASSERT_NE(FP_SUBNORMAL, std::fpclassify(v)) << "block " << b;
            // The block was filtered in place and now holds the tail; without clearing it the tail
            // would be fed back in as new input.
            std::fill(block.begin(), block.end(), 0.0);
            settled = isZero(singleState) && std::all_of(states.begin(), states.end(), isZero);
        }
        EXPECT_TRUE(settled) << "pairing " << int(pairing);
    }
}

// Counts of 0 or less and cascades without sections.
TEST(FilterRunner, EmptyCallsChangeNothing)
{
    MFilter f = Section(RunnerCoefficients[0]);
    // Four different values, in the order y1, x1, y2, x2, so that a cleared or swapped memory
    // would be noticed.
    const MFilterState history{0.1, 0.2, 0.3, 0.4};
    for (int count : {0, -5})
    {
        MFilterState s = history;
        float x = 3.0f;
        double d = 3.0;
        MFilterProcessSamplesFloatPtr(f, s, &x, &x, count);
        MFilterProcessSamplesDoublePtr(f, s, &d, &d, count);
        MFilterProcessSamplesFloatWithSaturationPtr(f, s, &x, &x, count, 1.0);
        EXPECT_EQ(3.0f, x);
        EXPECT_EQ(3.0, d);
        EXPECT_TRUE(s.y1 == 0.1 && s.x1 == 0.2 && s.y2 == 0.3 && s.x2 == 0.4);
    }
    const std::vector<float> in = {1.0f, 2.0f, 3.0f};
    std::vector<float> out(3, 9.0f);
    // Without sections the vector entry acts as a plain copy, and the null section and state lists
    // must not be read.
    MFilterMultiProcessSamplesPtr(nullptr, nullptr, 0, in.data(), out.data(), 3, 1);
    EXPECT_EQ(in, out);
    // The marker value is restored because the one-sample entry behaves differently: with no
    // sections it leaves the output untouched.
    std::fill(out.begin(), out.end(), 9.0f);
    MFilterMultiProcessSamples_NoVec(nullptr, nullptr, 0, in.data(), out.data(), 3, 1);
    EXPECT_EQ(std::vector<float>(3, 9.0f), out);
    // A count of 0 has to return before the null state list is used.
    MFilterMultiProcessSamplesPtr(&f, nullptr, 1, in.data(), out.data(), 0, 1);
    EXPECT_EQ(std::vector<float>(3, 9.0f), out);
}

// The first fused run of a pair starts it from silence whatever its records
// held; without the first section's permission nothing is fused.
TEST(FilterRunner, PairingNeedsPermissionAndStartsFromSilence)
{
    for (char permission : {0, 1})
    {
        // Four sections form the pairs 0-1 and 2-3, and the fused filter hangs on the first
        // section of each, which is why 0 and 2 are examined below.
        std::vector<MFilter> sections = FixtureSections(4);
        sections[0].pairable = permission;
        std::vector<MFilterState> states(4, MFilterState{0.5, -0.25, 0.125, 0.75});
        std::vector<float> x = Input<float>();
        RunCascade<float>(Form::Contiguous, sections, states, x.data(), x.data(), RunnerLength, 1);
        EXPECT_EQ(permission != 0, sections[0].order4 != nullptr);
        EXPECT_EQ(permission != 0, sections[2].order4 != nullptr);
        // The reference starts from silence. A fused run discards the nonzero records and matches
        // it at the first sample, while an unfused run still hears them and must be clearly off.
        const double start = std::fabs(double(x[0]) - RunnerCascade[3][0]);
        if (permission)
            EXPECT_LT(start, 1e-6);
        else
            EXPECT_GT(start, 1e-3);
    }
}

// Every family binds the build of the kernel level (its wide build at level
// 8 and above, where the processor or DRIFT_KERNEL_LEVEL allows it).
TEST(FilterRunner, EveryFamilyBindsTheBuildOfTheKernelLevel)
{
    // The calls use tiny buffers and check no output; what is verified is the binding compared at
    // the end.
    MFilter f = Section(RunnerCoefficients[0]);
    MFilter g = Section(RunnerCoefficients[1]);
    MFilterState s[2];
    MFilter* fp[2] = {&f, &g};
    MFilterState* sp[2] = {&s[0], &s[1]};
    float x[8] = {1.0f};
    double d[8] = {1.0};
    MFilterOrder4 o;
    MFilterOrder4State os;
    MFilterProcessSamplesDoublePtr(f, s[0], d, d, 8);
    MFilterProcessSamplesBlock4Ptr(f, s[0], d, d, 8);
    MFilterProcessSamplesFloatPtr(f, s[0], x, x, 8);
    {
        MFilterState* lineStates[1] = {&s[0]};
        float* lines[1] = {x};
        MFilterProcessSamplesFloatLinesPtr(f, lineStates, lines, 1, 8);
        MFilterState* secondStates[1] = {&s[1]};
        MFilterProcessSamplesFloatLinesSeriesPtr(f, g, lineStates, secondStates, lines, 1, 8);
    }
    MFilterProcessSamplesFloatWithSaturationPtr(f, s[0], x, x, 8, 0.5);
    MFilterOrder1ProcessSamplesPtr(x, x, 8, 0.5, 0.5, 0.0);
    // The fused filter gets its coefficients here, before it is run and before its arrays are
    // updated.
    MFilterOrder4InitializePtr(o, f, g);
    MFilterOrder4ProcessSamplesBlock4Ptr(o, os, d, 8);
    MFilterUpdateArraysPtr(f);
    MFilterOrder4UpdateArraysPtr(o);
    MFilterMultiProcessSamplesPtr(&f, s, 1, x, x, 8, 1);
    MFilterMultiProcessSamples_PointersPtr(fp, sp, 2, x, x, 8, 1);
    MFilterMultiProcessSamplesDoublePtr(&f, s, 1, d, d, 8, 1);
    MFilterMultiProcessSamplesDouble_PointersPtr(fp, sp, 2, d, d, 8, 1);
// Pastes the three build suffixes onto a family's name and expects the pointer to hold the build
// that MKernelChooseBuild picks for the current level. It compares addresses, not results. The
// arguments parameter goes unused, but the family list passes four values to the macro.
#define EXPECT_LEVEL_BUILD(name, result, parameters, arguments)                                                        \
    {                                                                                                                  \
        const MKernelBuilds<result(*) parameters> builds{&name##_Default, &name##_AVX2, &name##_AVX512};               \
        ASSERT_NE(nullptr, builds.avx2) << #name;                                                                      \
        EXPECT_EQ(name##Ptr.Get(), MKernelChooseBuild(builds, MKernelLevel())) << #name;                               \
    }
    // The list expands the macro once per family, so a family added to it is checked without a new
    // line here.
    DRIFT_FILTER_RUNNER_KERNELS(EXPECT_LEVEL_BUILD)
#undef EXPECT_LEVEL_BUILD
}
} // namespace

} // namespace MFilterRunnersTestFile
