/*
 * Checks the oscillator table transformations, which warp the read position or the value read by
 * an amount. One macro list of kernels is expanded twice: into the runner table for the
 * golden-case and zero-count tests, and into name and pointer pairs for the tests after them.
 * Those compare edge amounts with closed forms, a long call with single-element calls, and two
 * runs that differ only in the memory around the table. A kernel added to the list joins both
 * tables, but its edge rows have to be written by hand.
 */
#include "kernels/MWaveformTransformKernels.h"

#include "kernels/MOscillatorKernels.h"

#include "kernels/KernelGolden.h"
#include "kernels/KernelTables.h"
#include "kernels/OscillatorTables.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <stdexcept>
#include <string>
#include <vector>

// Expands to one runner table entry: the kernel's name as text and an adapter that calls the
// pointer of that name with Ptr appended. The kernels share one signature, so one body serves the
// whole list. The last three parameters are unused and exist because the list passes four values.
#define TRANSFORM_RUNNER(name, result, parameters, arguments)                                                          \
    {#name, [](KernelCall& c)                                                                                          \
     {                                                                                                                 \
         name##Ptr(FixtureTable(c.Int("table")), c.F("out"), c.F("positions"), c.F("amounts"), c.Int("shift"), c.N(),  \
                   static_cast<char>(c.Int("cubic")));                                                                 \
     }},

const KernelRunners& WaveformTransformKernelRunners()
{
    static const KernelRunners runners = {DRIFT_WAVEFORM_TRANSFORM_KERNELS(TRANSFORM_RUNNER)};
    return runners;
}

namespace
{
using TransformPointer = MKernelPointer<void DRIFT_WAVEFORM_TRANSFORM_PARAMETERS>;

struct Transform
{
    std::string name;
    // Refers to the dispatch pointer object itself, not to a function taken from it, so a call
    // uses the build that object is bound to. Nothing is owned.
    TransformPointer* pointer;
};

#define TRANSFORM_ENTRY(name, result, parameters, arguments) Transform{#name, &name##Ptr},

const std::vector<Transform>& Transforms()
{
    static const std::vector<Transform> all = {DRIFT_WAVEFORM_TRANSFORM_KERNELS(TRANSFORM_ENTRY)};
    return all;
}

// Searches the list in order and throws when nothing matches, so a misspelt family in a test row
// fails the test instead of being passed over.
TransformPointer& Named(const std::string& name)
{
    for (const Transform& t : Transforms())
        if (t.name == name)
            return *t.pointer;
    throw std::runtime_error("no transform " + name);
}
} // namespace

TEST(WaveformTransformKernels, MatchIndependentReference)
{
    RunGoldenCases(WaveformTransformKernelRunners());
}

TEST(WaveformTransformKernels, CountOfZeroOrLessTouchesNothing)
{
    RunWithCountsOfZeroOrLess(WaveformTransformKernelRunners());
}

// The transformations at their edge amounts, read from the ramp table, on
// which a read returns its own position: the warped position shows
// directly, and a value transformation sees F = p. Every row runs as a lane
// of a group of four and as a single element, with linear and cubic reads.
TEST(WaveformTransformKernels, EdgeValuesOnARampTable)
{
    // Gives 0.255. The pulse warp maps positions up to this width onto the first half of the cycle
    // and the rest onto the second, so 0.255 lands on 0.5 and 0.9 on 0.5 + 0.5 * 0.645 / 0.745,
    // about 0.933.
    const float pulse = 0.98f * 0.25f + 0.01f; // the pulse width at amount 0.25
    // Many expected values can be followed by hand. Sync at amount 1 repeats 16 times, so 0.1
    // becomes 1.6 and wraps to 0.6. Phase at 0.5 moves 0.75 to 1.25, which wraps to 0.25. Quantize
    // at 0.5 expects floor(0.5 * 27) / 27 = 13 / 27. ReverseBlend at 0.5 averages 0.2 with its
    // mirror 0.8.
    const struct Row
    {
        const char* family;
        // The tolerance is absolute and set per row. The Power row that expects 2^-20, near
        // 9.5e-7, uses 1e-10 because 1e-7 would already be a tenth of the value.
        float amount, position, expected, tolerance;
    } rows[] = {
        // Amount 0.5 leaves the positions of the pulse warps and the bend alone.
        {"MOscTransform_PWM", 0.5f, 0.3f, 0.3f, 1e-7f},
        {"MOscTransform_PWM", 0.5f, 0.8f, 0.8f, 1e-7f},
        {"MOscTransform_PWM", 0.25f, pulse, 0.5f, 1e-7f},
        {"MOscTransform_PWM", 0.25f, 0.9f, 0.5f + 0.5f * (0.9f - pulse) / (1.0f - pulse), 1e-7f},
        {"MOscTransform_PWMSmooth", 0.5f, 0.3f, 0.3f, 0.0f},
        {"MOscTransform_PWMSmooth", 1.0f, 0.5f, 0.00390625f, 0.0f},
        {"MOscTransform_PWMSmooth", 0.0f, 0.5f, 0.99609375f, 0.0f},
        {"MOscTransform_PWMPadded", 1.0f, 0.6f, 0.6f, 1e-7f},
        {"MOscTransform_PWMPadded", 0.0f, 0.5f, 0.0f, 0.0f},
        {"MOscTransform_PWMPadded", 0.0f, 0.005f, 0.5f, 1e-7f},
        // The sync warps repeat the cycle 1 to 16 times per period.
        {"MOscTransform_Sync", 0.0f, 0.3f, 0.3f, 0.0f},
        {"MOscTransform_Sync", 1.0f, 0.1f, 0.6f, 2e-7f},
        {"MOscTransform_SyncWindow", 0.0f, 0.25f, 0.25f, 0.0f},
        {"MOscTransform_SyncWindow", 0.0f, 0.75f, 0.75f, 0.0f},
        {"MOscTransform_SyncWindow", 0.0f, 0.5f, 0.5f, 0.0f},
        {"MOscTransform_SyncWindow", 0.0f, 0.125f, 0.0625f, 1e-7f},
        {"MOscTransform_SyncWindow", 0.1f, 1.0f, 0.0f, 1e-7f},
        {"MOscTransform_SyncWindowFull", 0.0f, 0.5f, 0.5f, 1e-7f},
        {"MOscTransform_SyncWindowFull", 0.0f, 0.25f, 0.125f, 1e-7f},
        {"MOscTransform_SyncAM", 0.0f, 0.25f, 0.25f, 1e-7f},
        {"MOscTransform_SyncAM", 0.0f, 0.75f, -0.75f, 1e-7f},
        {"MOscTransform_SyncAM", 0.2f, 0.125f, 0.0f, 1e-7f},
        {"MOscTransform_ASync", 0.0f, 0.3f, 0.3f, 0.0f},
        {"MOscTransform_ASync", 0.2f, 0.5f, 0.25f, 0.0f},
        {"MOscTransform_ASyncWindow", 0.0f, 0.3f, 0.3f, 0.0f},
        {"MOscTransform_ASyncWindow", 0.2f, 0.5f, 0.25f, 0.0f},
        {"MOscTransform_ASyncWindowFull", 0.0f, 0.5f, 0.5f, 1e-7f},
        {"MOscTransform_Bend", 0.5f, 0.3f, 0.3f, 0.0f},
        {"MOscTransform_Bend", 0.5f, 0.8f, 0.8f, 1e-7f},
        {"MOscTransform_Bend", 1.0f, 0.5f, 0.5f, 0.0f},
        {"MOscTransform_Bend", 0.75f, 0.25f, 0.5f * std::pow(0.5f, std::exp(2.0f)), 1e-7f},
        {"MOscTransform_Phase", 0.0f, 0.3f, 0.3f, 0.0f},
        {"MOscTransform_Phase", 0.25f, 0.5f, 0.75f, 0.0f},
        {"MOscTransform_Phase", 0.5f, 0.75f, 0.25f, 0.0f},
        // The mirrors play the cycle twice, or fold the period in the middle.
        {"MOscTransform_MirrorDouble", 0.5f, 0.25f, 0.5f, 1e-7f},
        {"MOscTransform_MirrorDouble", 0.5f, 0.75f, 0.5f, 1e-7f},
        {"MOscTransform_MirrorPWM", 0.5f, 0.25f, 0.5f, 1e-7f},
        {"MOscTransform_MirrorPWM", 0.5f, 0.9f, 0.8f, 2e-7f},
        {"MOscTransform_MirrorSmooth", 0.5f, 0.1f, 0.8f, 1e-7f},
        {"MOscTransform_MirrorSmooth", 1.0f, 0.25f, 0.00390625f, 0.0f},
        {"MOscTransform_Reverse", 0.0f, 0.0f, 0.0f, 0.0f},
        {"MOscTransform_Reverse", 0.0f, 0.25f, 0.75f, 0.0f},
        {"MOscTransform_Reverse", 1.0f, 0.3f, 0.3f, 0.0f},
        {"MOscTransform_Reverse", 0.5f, 0.7f, 1.0f - 0.7f, 0.0f},
        {"MOscTransform_Quantize", 0.0f, 0.3f, 0.0f, 0.0f},
        {"MOscTransform_Quantize", 0.0f, 0.7f, 0.5f, 1e-7f},
        {"MOscTransform_Quantize", 1.0f, 0.5f, 0.5f, 1e-7f},
        {"MOscTransform_Quantize", 0.5f, 0.5f, 13.0f / 27.0f, 1e-7f},
        // Value transformations of F = p.
        {"MOscTransform_ReverseBlend", 0.0f, 0.3f, 0.3f, 0.0f},
        {"MOscTransform_ReverseBlend", 1.0f, 0.3f, 0.7f, 1e-7f},
        {"MOscTransform_ReverseBlend", 0.5f, 0.2f, 0.5f, 1e-7f},
        {"MOscTransform_Invert", 0.5f, 0.3f, 0.3f, 0.0f},
        {"MOscTransform_Invert", 0.5f, 0.7f, -0.7f, 0.0f},
        {"MOscTransform_Invert", 0.3f, 0.3f, 0.3f, 0.0f},
        {"MOscTransform_Invert", 1.0f, 0.9f, 0.9f, 0.0f},
        {"MOscTransform_InvertVertical", 0.0f, 0.3f, -0.3f, 1e-7f},
        {"MOscTransform_InvertVertical", 1.0f, 0.3f, 0.3f, 0.0f},
        {"MOscTransform_InvertVertical", 0.6f, 0.5f, 0.7f, 1e-7f},
        {"MOscTransform_Maximize", 0.0f, 0.3f, 0.3f, 0.0f},
        {"MOscTransform_Maximize", 1.0f, 0.3f, 1.0f, 0.0f},
        {"MOscTransform_Maximize", 0.75f, 0.3f, 0.5f, 0.0f},
        {"MOscTransform_Maximize", 0.75f, 0.6f, 0.6f, 0.0f},
        {"MOscTransform_ZeroUnder", 0.0f, 0.3f, 0.3f, 0.0f},
        {"MOscTransform_ZeroUnder", 0.5f, 0.3f, 0.0f, 0.0f},
        {"MOscTransform_ZeroUnder", 0.5f, 0.5f, 0.5f, 0.0f},
        {"MOscTransform_ZeroUnder", 0.5f, 0.6f, 0.6f, 0.0f},
        {"MOscTransform_Power", 0.5f, 0.3f, 0.3f, 0.0f},
        {"MOscTransform_Power", 1.0f, 0.5f, 0x1p-20f, 1e-10f},
        {"MOscTransform_Power", 0.0f, 0.5f, std::pow(0.5f, 0.05f), 1e-6f},
        {"MOscTransform_SelfAM", 0.0f, 0.3f, 0.3f * 0.3f, 0.0f},
        {"MOscTransform_SelfAM", 0.25f, 0.5f, 0.375f, 0.0f},
        {"MOscTransform_ReversedAM", 0.0f, 0.3f, 0.3f, 0.0f},
        {"MOscTransform_ReversedAM", 1.0f, 0.25f, 0.1875f, 0.0f},
        {"MOscTransform_Recurse1", 0.0f, 0.3f, 0.3f, 0.0f},
        {"MOscTransform_Recurse1", 1.0f, 0.5f, 0.75f, 0.0f},
        {"MOscTransform_Recurse2", 0.0f, 0.3f, 0.3f, 0.0f},
        {"MOscTransform_Recurse2", 1.0f, 0.5f, 0.875f, 0.0f},
        {"MOscTransform_RecurseSynced1", 0.0f, 0.5f, 0.75f, 0.0f},
        {"MOscTransform_RecurseSynced1", 0.5f, 0.25f, 0.125f, 0.0f},
        {"MOscTransform_RecurseSynced2", 0.0f, 0.5f, 0.875f, 0.0f},
    };
    const MOscillatorInterpolator& ramp = RampTable();
    for (const Row& row : rows)
        for (char cubic : {0, 1})
        {
            TransformPointer& transform = Named(row.family);
            // One amount is enough because the calls below pass shift 30: the amount index is
            // shifted right by it, so elements 0 to 3 read amounts[0].
            const float amount[1] = {row.amount};
            const float positions[4] = {row.position, row.position, row.position, row.position};
            // A count of 4 fills a lane group and a count of 1 takes the single-element path; both
            // are held to the same expected value.
            float group[4], single[1];
            transform(ramp, group, positions, amount, 30, 4, cubic);
            transform(ramp, single, positions, amount, 30, 1, cubic);
            const std::string where = std::string(row.family) + " a=" + std::to_string(row.amount) +
                                      " p=" + std::to_string(row.position) + (cubic ? " cubic" : " linear");
            for (float v : group)
                EXPECT_NEAR(v, row.expected, row.tolerance) << where << " (group)";
            EXPECT_NEAR(single[0], row.expected, row.tolerance) << where << " (single)";
        }
}

// The amount of element i is amounts[i] with shift 0 and amounts[0] with
// shift 30, in any block of the multi-read families: a call of 600 elements
// gives, element by element, what 600 calls of one element give (up to the
// rounding differences between a group of four and a single element).
TEST(WaveformTransformKernels, LongCallAgreesWithSingleElements)
{
    const int n = 600;
    std::vector<float> positions(n), amounts(n);
    for (int i = 0; i < n; ++i)
    {
        // 601 is prime, so the 600 positions are distinct, scattered and below 1: i = 1 gives 37 /
        // 601, about 0.062. The amounts on the next line run over 0 / 598 to 598 / 598, so both
        // ends, 0 and 1, occur.
        positions[i] = static_cast<float>((i * 37 % 601) / 601.0);
        amounts[i] = static_cast<float>((i * 113 % 599) / 598.0);
    }
    const MOscillatorInterpolator& sine = SineTable();
    for (const Transform& t : Transforms())
        for (int shift : {0, 30})
            for (char cubic : {0, 1})
            {
                std::vector<float> whole(n);
                (*t.pointer)(sine, whole.data(), positions.data(), amounts.data(), shift, n, cubic);
                double worst = 0.0;
                int at = -1;
                for (int i = 0; i < n; ++i)
                {
                    // A one-element call reads its amount at index 0, so with shift 0 it is handed
                    // the address of its own amount. With shift 30 it gets the start of the array,
                    // because the long call uses amounts[0] throughout.
                    float single;
                    (*t.pointer)(sine, &single, &positions[i], shift == 0 ? &amounts[i] : amounts.data(), shift, 1,
                                 cubic);
                    const double difference = std::fabs(static_cast<double>(single) - whole[i]);
                    if (!(difference <= worst))
                    {
                        worst = difference;
                        at = i;
                    }
                }
                EXPECT_LT(worst, 2e-5) << t.name << " shift " << shift << " cubic " << int(cubic) << " at " << at;
            }
}

// Out-of-range positions and amounts give unspecified values but every read
// stays within t[-1] .. t[8193]: with anything else around the table
// changed, every result stays the same to the bit.
TEST(WaveformTransformKernels, HostileInputsReadOnlyInsideTheGuards)
{
    constexpr int size = MOscillatorInterpolator::TableSize;
    // Sentinel floats on each side of the table: a read up to 64 entries outside the guards picks
    // up a value that differs between the two runs.
    constexpr int margin = 64;
    constexpr float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // Mixes ordinary positions with negative, huge, infinite and NaN ones. Scaled by 8192 table
    // steps, 262143.99 comes out just below 2^31, the limit of a signed 32-bit index, and 2.7e5
    // goes past it.
    const std::vector<float> positions = {-0.3f, -5.0f, -1e-3f, 1e6f,  3e9f,  2.7e5f,    inf,
                                          -inf,  nan,   0.5f,   1e30f, 0.02f, 262143.99f};
    // Needs at least as many entries as positions, since the shift 0 call reads amounts[i] for
    // each of the n elements. By the pulse formula of the edge test, -0.0102 gives a width near
    // zero: 0.98 * -0.0102 + 0.01 = 0.000004.
    const std::vector<float> amounts = {-2.0f, 3.0f,     -0.6f, 1.5f,  nan,  inf, -inf,
                                        0.5f,  -0.0102f, 1e9f,  -1e9f, 0.0f, 1.0f};
    const int n = static_cast<int>(positions.size());
    auto run = [&](float sentinel)
    {
        // The 3 extra floats are the guards t[-1], t[size] and t[size + 1]; the margin is added on
        // both sides.
        std::vector<float> storage(size + 3 + 2 * margin, sentinel);
        const MOscillatorInterpolator& source = FixtureTable(1);
        std::copy(source.table - 1, source.table + size + 2, storage.begin() + margin);
        // Starts one past the margin, so that table[-1] is storage[64], the first copied value.
        // The interpolator points into storage, which has to outlive the calls below.
        const MOscillatorInterpolator table{storage.data() + margin + 1};
        std::vector<float> results;
        std::vector<float> out(n);
        for (const Transform& t : Transforms())
            for (char cubic : {0, 1})
            {
                (*t.pointer)(table, out.data(), positions.data(), amounts.data(), 0, n, cubic);
                results.insert(results.end(), out.begin(), out.end());
                // The call above pairs each position with one amount; here each amount is held for
                // the whole block, so all 13 by 13 pairs are covered.
                for (float amount : amounts)
                {
                    (*t.pointer)(table, out.data(), positions.data(), &amount, 30, n, cubic);
                    results.insert(results.end(), out.begin(), out.end());
                }
            }
        return results;
    };
    const std::vector<float> zero = run(0.0f), large = run(1e6f);
    // The comparison below reads zero.size() floats from both vectors, so a size mismatch has to
    // stop the test first.
    ASSERT_EQ(zero.size(), large.size());
    // Compares bytes because these inputs may give NaN results, and NaN never equals itself: ==
    // would reject identical outputs.
    EXPECT_EQ(std::memcmp(zero.data(), large.data(), zero.size() * sizeof(float)), 0);
}
