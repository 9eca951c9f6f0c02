/*
 * Verifies that `MOscillatorTransformation` sends each transformation number to the right kernel
 * and feeds it the right data. Most tests run a kernel directly and through the dispatcher on the
 * same input, then compare the output bit for bit with `memcmp`, so no tolerance hides a wrong
 * kernel or argument. `ProcessSamplesByIndices` takes ready positions and amounts;
 * `ProcessSamples` derives both from a start and a step and returns the phase for the next block.
 * Number 0 is the plain table read, 1 to 29 are the transformations, and other numbers must leave
 * the output alone.
 */
#include "oscillators/MOscillatorTransformation.h"

#include "kernels/MOscillatorKernels.h"
#include "kernels/MWaveformTransformKernels.h"
#include "kernels/OscillatorTables.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

// This file's helpers, apart from its neighbours' in a unity build.
namespace MOscillatorTransformationTestFile
{

namespace
{
using TransformPointer = MKernelPointer<void DRIFT_WAVEFORM_TRANSFORM_PARAMETERS>;

// The transformation numbers as the signal generator's editors and
// modulators use them, typed out by name: entry n - 1 is number n.
TransformPointer* const Numbered[29] = {
    &MOscTransform_PWMPtr,
    &MOscTransform_PWMSmoothPtr,
    &MOscTransform_PWMPaddedPtr,
    &MOscTransform_SyncPtr,
    &MOscTransform_SyncWindowPtr,
    &MOscTransform_SyncWindowFullPtr,
    &MOscTransform_SyncAMPtr,
    &MOscTransform_ASyncPtr,
    &MOscTransform_ASyncWindowPtr,
    &MOscTransform_ASyncWindowFullPtr,
    &MOscTransform_BendPtr,
    &MOscTransform_PhasePtr,
    &MOscTransform_MirrorDoublePtr,
    &MOscTransform_MirrorPWMPtr,
    &MOscTransform_MirrorSmoothPtr,
    &MOscTransform_ReversePtr,
    &MOscTransform_ReverseBlendPtr,
    &MOscTransform_InvertPtr,
    &MOscTransform_InvertVerticalPtr,
    &MOscTransform_MaximizePtr,
    &MOscTransform_ZeroUnderPtr,
    &MOscTransform_PowerPtr,
    &MOscTransform_QuantizePtr,
    &MOscTransform_SelfAMPtr,
    &MOscTransform_ReversedAMPtr,
    &MOscTransform_Recurse1Ptr,
    &MOscTransform_Recurse2Ptr,
    &MOscTransform_RecurseSynced1Ptr,
    &MOscTransform_RecurseSynced2Ptr,
};

// t[k] = k for k = -1 .. 8193.
const MOscillatorInterpolator& IndexTable()
{
    // Static, because the interpolator below is built on a pointer into this storage and must not
    // outlive it.
    static std::vector<float> storage = []
    {
        std::vector<float> s(MOscillatorInterpolator::TableSize + 3);
        for (int k = 0; k < static_cast<int>(s.size()); ++k)
            s[k] = static_cast<float>(k - 1);
        return s;
    }();
    // Starting one element in makes index -1 valid: `storage[0]` holds -1 and `storage[1]` holds
    // 0. The extra entries on both sides give interpolation its neighbours at the ends of the
    // table.
    static MOscillatorInterpolator const table{storage.data() + 1};
    return table;
}

constexpr int count = 37; // groups of four and a tail
// Marker for samples nobody wrote; it is compared exactly, so even a write of zeros would show.
constexpr float untouched = -12345.0f;

// Fixed inputs that repeat on every run: positions scattered over 0 to 1 and amounts rising evenly
// from 0 to 1.
struct Inputs
{
    float positions[count];
    float amounts[count];
    Inputs()
    {
        for (int i = 0; i < count; ++i)
        {
            // Keeps the fractional part by subtracting the truncated product: i = 2 gives 1.236 -
            // 1 = 0.236. Successive positions jump around the table instead of walking through it.
            positions[i] = static_cast<float>((i * 0.6180339887) - static_cast<int>(i * 0.6180339887));
            // Dividing by `count - 1` makes the last amount exactly 1, so both ends of the range
            // are covered.
            amounts[i] = static_cast<float>(i) / (count - 1);
        }
    }
};

TEST(MOscillatorTransformation, PlainReadOfTheMiddleOfAnIndexTable)
{
    for (char cubic : {char(0), char(1)})
    {
        float const position = 0.5f;
        float const amount = 0.9f;
        float out = untouched;
        MOscillatorTransformation::ProcessSamplesByIndices(IndexTable(), 0, &out, &position, &amount, 0, 1, cubic);
        // Position 0.5 of 8192 entries is index 4096, where the table holds its own index. Linear
        // and cubic interpolation both reproduce a straight ramp, so the two modes share one
        // expected value. The amount of 0.9 must have no effect.
        EXPECT_FLOAT_EQ(out, 4096.0f) << int(cubic);
    }
}

TEST(MOscillatorTransformation, PlainReadIsTheTableReadAndIgnoresTheAmounts)
{
    Inputs in;
    float zeros[count] = {};
    for (char cubic : {char(0), char(1)})
    {
        float direct[count], dispatched[count];
        if (cubic != 0)
            MOsc_GetFrom01CubicByIndicesPtr(SineTable(), direct, in.positions, count);
        else
            MOsc_GetFrom01ByIndicesPtr(SineTable(), direct, in.positions, count);
        MOscillatorTransformation::ProcessSamplesByIndices(SineTable(), 0, dispatched, in.positions, zeros, 0, count,
                                                           cubic);
        EXPECT_EQ(0, std::memcmp(direct, dispatched, sizeof direct)) << int(cubic);
    }
}

TEST(MOscillatorTransformation, EveryNumberReachesItsTransformation)
{
    Inputs in;
    for (int type = 1; type <= 29; ++type)
        for (int shift : {0, 2, 30})
            for (char cubic : {char(0), char(1)})
            {
                // `Numbered` stores addresses of the kernel pointers, so the dereference picks up
                // whichever kernel is set at the time of the call, the same one the dispatcher
                // should reach.
                float direct[count], dispatched[count];
                (*Numbered[type - 1])(SineTable(), direct, in.positions, in.amounts, shift, count, cubic);
                MOscillatorTransformation::ProcessSamplesByIndices(SineTable(), type, dispatched, in.positions,
                                                                   in.amounts, shift, count, cubic);
                EXPECT_EQ(0, std::memcmp(direct, dispatched, sizeof direct))
                    << "type " << type << " shift " << shift << " cubic " << int(cubic);
            }
}

TEST(MOscillatorTransformation, NeighbouringNumbersDiffer)
{
    // Catches a list shifted by one: each number's output differs from the
    // next number's transformation on the same input.
    Inputs in;
    // Stops at 28 because `Numbered[type]` is the entry for number `type + 1`; 29 would read past
    // the end of the array.
    for (int type = 1; type < 29; ++type)
    {
        float mine[count], next[count];
        MOscillatorTransformation::ProcessSamplesByIndices(SineTable(), type, mine, in.positions, in.amounts, 0, count,
                                                           0);
        (*Numbered[type])(SineTable(), next, in.positions, in.amounts, 0, count, 0);
        EXPECT_NE(0, std::memcmp(mine, next, sizeof mine)) << type;
    }
}

TEST(MOscillatorTransformation, OtherNumbersWriteNothing)
{
    Inputs in;
    // -1 and 30 sit directly outside the valid range 0 to 29 and catch a bound that is off by one.
    for (int type : {-1, 30, 31, 1000})
    {
        float out[count];
        // Refilled for each number, so a write caused by one number is not blamed on the next.
        for (float& v : out)
            v = untouched;
        MOscillatorTransformation::ProcessSamplesByIndices(SineTable(), type, out, in.positions, in.amounts, 0, count,
                                                           1);
        for (float v : out)
            ASSERT_EQ(v, untouched) << type;
    }
}
TEST(MOscillatorTransformation, PhaseReadOfTypeZeroIsTheDirectRead)
{
    for (char cubic : {char(0), char(1)})
    {
        float direct[count], read[count];
        // 37 steps of 0.031 from 0.3 add up to 1.447, so the run crosses the end of the cycle and
        // the wrap is compared too.
        double const expected = cubic != 0 ? MOsc_GetFrom01CubicPtr(SineTable(), direct, 0.3, 0.031, count)
                                           : MOsc_GetFrom01Ptr(SineTable(), direct, 0.3, 0.031, count);
        // The start amount 5.0 and step 0.5 lie far outside 0 to 1 on purpose: type 0 must ignore
        // them. The returned phase is compared exactly, since any difference would carry over into
        // the next block.
        double const next =
            MOscillatorTransformation::ProcessSamples(SineTable(), 0, read, 0.3, 0.031, 5.0, 0.5, count, cubic);
        EXPECT_EQ(next, expected) << int(cubic);
        EXPECT_EQ(0, std::memcmp(direct, read, sizeof direct)) << int(cubic);
    }
}

// The transformed phase read against the kernel fed by hand: positions from
// the generator, amounts built here in double and clamped (or the single
// unclamped start amount), for counts on the stack and beyond it.
TEST(MOscillatorTransformation, PhaseReadFeedsTheTransformationItsAmounts)
{
    struct Case
    {
        int n;
        double amountStart, amountStep;
    };
    // The first case has no step and keeps 1.5 unclamped. The second is clamped at 0 before i = 5
    // and at 1 after i = 30. The third has a step too small to count, so it is treated as
    // constant. The fourth leaves 0 at i = 500 and reaches 1 at i = 1500, so half of its 3000
    // samples are clamped.
    for (Case c : {Case{count, 1.5, 0.0}, Case{count, -0.2, 0.04}, Case{3000, 0.25, 1e-11}, Case{3000, -0.5, 0.001}})
        for (int type : {1, 12, 22, 29})
        {
            std::vector<float> positions(c.n), amounts(c.n), direct(c.n), read(c.n);
            // The generator supplies the positions and also the expected next phase. 3000 steps of
            // 1/997 cover about three cycles, so the phase wraps several times.
            double const expected = MOsc_GeneratePositionsPtr(positions.data(), 0.7, 1.0 / 997, c.n);
            // Must match the threshold used by `ProcessSamples`: a step of 1e-11 falls below it
            // and selects the constant amount.
            bool const perSample = std::fabs(c.amountStep) >= 1e-10;
            for (int i = 0; i < c.n; ++i)
            {
                // Multiplied out for each sample instead of summed, because a running sum could
                // round to different floats and break the bitwise comparison.
                double a = c.amountStart + i * c.amountStep;
                // Without a step every entry holds the same start amount, so the direct call gets
                // that value whichever entry it reads.
                amounts[i] = static_cast<float>(perSample ? (a < 0 ? 0 : a > 1 ? 1 : a) : c.amountStart);
            }
            (*Numbered[type - 1])(SineTable(), direct.data(), positions.data(), amounts.data(), perSample ? 0 : 30, c.n,
                                  0);
            double const next = MOscillatorTransformation::ProcessSamples(
                SineTable(), type, read.data(), 0.7, 1.0 / 997, c.amountStart, c.amountStep, c.n, 0);
            EXPECT_EQ(next, expected) << type;
            EXPECT_EQ(0, std::memcmp(direct.data(), read.data(), sizeof(float) * c.n))
                << "type " << type << " n " << c.n << " start " << c.amountStart << " step " << c.amountStep;
        }
}

TEST(MOscillatorTransformation, PhaseReadOfOtherTypesWritesNothingButAdvances)
{
    float positions[count];
    double const expected = MOsc_GeneratePositionsPtr(positions, 0.9, 0.013, count);
    for (int type : {30, -1})
    {
        float out[count];
        for (float& v : out)
            v = untouched;
        // The phase has to move on even when nothing is written, so that a caller keeping it
        // between blocks stays in time. Here 0.9 + 37 * 0.013 = 1.381 also passes the end of the
        // cycle.
        EXPECT_EQ(MOscillatorTransformation::ProcessSamples(SineTable(), type, out, 0.9, 0.013, 0.5, 0.0, count, 0),
                  expected);
        for (float v : out)
            ASSERT_EQ(v, untouched) << type;
    }
}
} // namespace

} // namespace MOscillatorTransformationTestFile
