#include "kernels/MOscillatorKernels.h"

#include "kernels/KernelGolden.h"
#include "kernels/KernelTables.h"
#include "kernels/OscillatorTables.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <vector>

const KernelRunners& OscillatorKernelRunners()
{
    static const KernelRunners runners = {
        {"MOsc_GetFrom01ByIndices",
         [](KernelCall& c)
         {
             MOsc_GetFrom01ByIndicesPtr(FixtureTable(c.Int("table")), c.F("out"), c.F("positions"), c.N());
         }},
        {"MOsc_GetFrom01CubicByIndices",
         [](KernelCall& c)
         {
             MOsc_GetFrom01CubicByIndicesPtr(FixtureTable(c.Int("table")), c.F("out"), c.F("positions"), c.N());
         }},
        {"MOsc_GeneratePositions",
         [](KernelCall& c)
         {
             const double phase = MOsc_GeneratePositionsPtr(c.F("positions"), c.Real("phase"), c.Real("step"), c.N());
             if (c.N() > 0)
                 *c.D("result") = phase;
         }},
        {"MOsc_GetFrom01",
         [](KernelCall& c)
         {
             const double phase =
                 MOsc_GetFrom01Ptr(FixtureTable(c.Int("table")), c.F("out"), c.Real("phase"), c.Real("step"), c.N());
             if (c.N() > 0)
                 *c.D("result") = phase;
         }},
        {"MOsc_GetFrom01Cubic",
         [](KernelCall& c)
         {
             const double phase = MOsc_GetFrom01CubicPtr(FixtureTable(c.Int("table")), c.F("out"), c.Real("phase"),
                                                         c.Real("step"), c.N());
             if (c.N() > 0)
                 *c.D("result") = phase;
         }},
    };
    return runners;
}

namespace
{
constexpr int size = MOscillatorInterpolator::TableSize;

float At(const MOscillatorInterpolator& table, int k)
{
    return table.table[k];
}

// The Catmull-Rom cubic through four points at the fraction f, in double.
double CatmullRom(double ym1, double y0, double y1, double y2, double f)
{
    const double c = 0.5 * (y1 - ym1);
    const double b = ym1 - 2.5 * y0 + 2.0 * y1 - 0.5 * y2;
    const double a = 1.5 * (y0 - y1) + 0.5 * (y2 - ym1);
    return y0 + f * (c + f * (b + f * a));
}

// One position read as a lane of a group of four (every lane the same) and
// as a single element.
struct Both
{
    float group, single;
};

template <typename Pointer>
Both ReadBoth(Pointer& read, const MOscillatorInterpolator& table, float position)
{
    float positions[4] = {position, position, position, position};
    float out[4];
    read(table, out, positions, 4);
    for (int lane = 1; lane < 4; ++lane)
        EXPECT_EQ(std::memcmp(&out[lane], &out[0], sizeof(float)), 0) << position;
    float single;
    read(table, &single, positions, 1);
    return {out[0], single};
}
} // namespace

TEST(OscillatorKernels, MatchIndependentReference)
{
    RunGoldenCases(OscillatorKernelRunners());
}

TEST(OscillatorKernels, CountOfZeroOrLessTouchesNothing)
{
    RunWithCountsOfZeroOrLess(OscillatorKernelRunners());
}

// On the table with distinct guards (t[-1] = 4, t[8192] = 5, t[8193] = 6) the
// groups of four wrap their indices and the single elements read the guards.
TEST(OscillatorKernels, ReadsAtPointsHalfwayAndAtTheEndOfTheCycle)
{
    const MOscillatorInterpolator& t = FixtureTable(1);
    const double t0 = At(t, 0), t1 = At(t, 1), t2 = At(t, 2), t8190 = At(t, 8190), t8191 = At(t, 8191);
    struct Row
    {
        const char* what;
        float position;
        double linearGroup, linearSingle, cubicGroup, cubicSingle;
    };
    const Row rows[] = {
        {"a table point", 100.0f / size, At(t, 100), At(t, 100), At(t, 100), At(t, 100)},
        {"halfway", 100.5f / size, (At(t, 100) + At(t, 101)) / 2, (At(t, 100) + At(t, 101)) / 2,
         CatmullRom(At(t, 99), At(t, 100), At(t, 101), At(t, 102), 0.5),
         CatmullRom(At(t, 99), At(t, 100), At(t, 101), At(t, 102), 0.5)},
        {"one whole cycle", 1.0f, t0, t0, t0, t0},
        {"the position of zero", 0.0f, t0, t0, t0, t0},
        {"beyond the last point", 8191.5f / size, (t8191 + t0) / 2, (t8191 + 5.0) / 2,
         CatmullRom(t8190, t8191, t0, t1, 0.5), CatmullRom(t8190, t8191, 5.0, 6.0, 0.5)},
        {"before the second point", 0.25f / size, t0 + 0.25 * (t1 - t0), t0 + 0.25 * (t1 - t0),
         CatmullRom(t8191, t0, t1, t2, 0.25), CatmullRom(4.0, t0, t1, t2, 0.25)},
        {"a later cycle", 3.0f + 100.5f / size, (At(t, 100) + At(t, 101)) / 2, (At(t, 100) + At(t, 101)) / 2,
         CatmullRom(At(t, 99), At(t, 100), At(t, 101), At(t, 102), 0.5),
         CatmullRom(At(t, 99), At(t, 100), At(t, 101), At(t, 102), 0.5)},
    };
    for (const Row& row : rows)
    {
        const Both linear = ReadBoth(MOsc_GetFrom01ByIndicesPtr, t, row.position);
        const Both cubic = ReadBoth(MOsc_GetFrom01CubicByIndicesPtr, t, row.position);
        EXPECT_NEAR(linear.group, row.linearGroup, 4e-6) << row.what;
        EXPECT_NEAR(linear.single, row.linearSingle, 4e-6) << row.what;
        EXPECT_NEAR(cubic.group, row.cubicGroup, 4e-6) << row.what;
        EXPECT_NEAR(cubic.single, row.cubicSingle, 4e-6) << row.what;
    }
    // The linear phase read takes t[8192] at the last point in every element
    // (the phase scaled by 2^32 - 1 lands a few parts in 2^20 short of halfway).
    float out[6];
    MOsc_GetFrom01Ptr(t, out, 8191.5 / size, 0.0, 6);
    for (float v : out)
        EXPECT_NEAR(v, (t8191 + 5.0) / 2, 2e-5);
}

// A phase wraps into one cycle, a negative one from the top; a step of more
// than a cycle advances like its fraction, a negative one runs backwards.
// On the ramp table a read returns the phase it was taken at.
TEST(OscillatorKernels, PhaseReadsWrapAndRunBothWays)
{
    const MOscillatorInterpolator& ramp = RampTable();
    struct Row
    {
        double phase, step;
        float expected[4];
    };
    const Row rows[] = {
        {0.0, 0.25, {0.0f, 0.25f, 0.5f, 0.75f}},          {-0.25, 0.0625, {0.75f, 0.8125f, 0.875f, 0.9375f}},
        {2.5, 1.125, {0.5f, 0.625f, 0.75f, 0.875f}},      {0.5, -0.25, {0.5f, 0.25f, 0.0f, 0.75f}},
        {-3.125, -1.5, {0.875f, 0.375f, 0.875f, 0.375f}},
    };
    for (const Row& row : rows)
    {
        float linear[4], cubic[4], positions[4];
        MOsc_GetFrom01Ptr(ramp, linear, row.phase, row.step, 4);
        MOsc_GetFrom01CubicPtr(ramp, cubic, row.phase, row.step, 3); // single elements: no wrap of the ramp
        MOsc_GeneratePositionsPtr(positions, row.phase, row.step, 4);
        for (int i = 0; i < 4; ++i)
        {
            // The accumulator holds the phase times 2^32 - 1, truncated: a few
            // parts in 2^32 below the exact phase.
            EXPECT_NEAR(linear[i], row.expected[i], 1e-6) << row.phase << " " << i;
            EXPECT_NEAR(positions[i], row.expected[i], 1e-6) << row.phase << " " << i;
            if (i < 3)
            {
                EXPECT_NEAR(cubic[i], row.expected[i], 1e-6) << row.phase << " " << i;
            }
        }
    }
    // Step 1.25 is step 0.25 to the bit.
    float a[9], b[9];
    MOsc_GetFrom01CubicPtr(FixtureTable(0), a, 0.3, 1.25, 9);
    MOsc_GetFrom01CubicPtr(FixtureTable(0), b, 0.3, 0.25, 9);
    EXPECT_EQ(std::memcmp(a, b, sizeof(a)), 0);
}

// With nothing to write, the phase-driven families return the start phase
// wrapped into one cycle (the position generator in single precision).
TEST(OscillatorKernels, EmptyCallReturnsTheWrappedStartPhase)
{
    const struct
    {
        double phase, wrapped;
    } rows[] = {{2.5, 0.5}, {-0.25, 0.75}, {0.0, 0.0}, {1.0, 0.0}, {-1.75, 0.25}, {7.125, 0.125}};
    float out[1] = {-9.0f};
    for (const auto& row : rows)
        for (int count : {0, -4})
        {
            // The accumulator's truncation: a few parts in 2^32.
            EXPECT_NEAR(MOsc_GetFrom01Ptr(FixtureTable(0), out, row.phase, 0.1, count), row.wrapped, 1e-9) << row.phase;
            EXPECT_NEAR(MOsc_GetFrom01CubicPtr(FixtureTable(0), out, row.phase, 0.1, count), row.wrapped, 1e-9)
                << row.phase;
            EXPECT_NEAR(MOsc_GeneratePositionsPtr(out, row.phase, 0.1, count), row.wrapped, 0x1p-24) << row.phase;
        }
    EXPECT_EQ(out[0], -9.0f);
}

// The phase lives in a 32-bit accumulator: after a million steps every read
// is still at (a0 + i d) mod 2^32 exactly, where a phase accumulated in
// floating point would have drifted. The last read reaches position 1.0 of
// the generator (the accumulator's top, 2^32 - 1).
TEST(OscillatorKernels, PhaseNeverDriftsOverLongRuns)
{
    const int n = 1000000;
    const double phase = 0.3, step = 0.1234567;
    const std::uint32_t a0 = static_cast<std::uint32_t>(phase * 4294967295.0);
    const std::uint32_t d = static_cast<std::uint32_t>(step * 4294967295.0);
    std::vector<float> out(n), positions(n);
    const double end = MOsc_GetFrom01Ptr(RampTable(), out.data(), phase, step, n);
    MOsc_GeneratePositionsPtr(positions.data(), phase, step, n);
    double worst = 0.0;
    std::uint32_t a = a0;
    for (int i = 0; i < n; ++i, a += d)
    {
        const double exact = a * 0x1p-32;
        worst = std::max({worst, std::fabs(out[i] - exact), std::fabs(positions[i] - exact)});
    }
    EXPECT_LT(worst, 1.2e-7);
    EXPECT_EQ(end, a * (1.0 / 4294967295.0));

    float top;
    MOsc_GeneratePositionsPtr(&top, -1.5 / 4294967295.0, 0.0, 1);
    EXPECT_EQ(top, 1.0f);
}

// Out-of-range positions and phases give unspecified values but read only
// t[-1] .. t[8193]: with anything else around the table changed, every
// result stays the same to the bit.
TEST(OscillatorKernels, HostileInputsReadOnlyInsideTheGuards)
{
    constexpr int margin = 64;
    constexpr float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const std::vector<float> positions = {-0.3f, -5.0f, -1e-3f, 1e6f,  3e9f,   2.7e5f,    inf,
                                          -inf,  nan,   0.5f,   1e30f, -1e30f, 262143.99f};
    const double phases[] = {std::nan(""), HUGE_VAL, -HUGE_VAL, 1e300, -3e9, 2147483647.9, 0.5};
    const int n = static_cast<int>(positions.size());
    auto run = [&](float sentinel)
    {
        std::vector<float> storage(size + 3 + 2 * margin, sentinel);
        const MOscillatorInterpolator& source = FixtureTable(1);
        std::copy(source.table - 1, source.table + size + 2, storage.begin() + margin);
        const MOscillatorInterpolator table{storage.data() + margin + 1};
        std::vector<float> results;
        auto keep = [&](const float* out, int count)
        {
            results.insert(results.end(), out, out + count);
        };
        std::vector<float> out(n);
        MOsc_GetFrom01ByIndicesPtr(table, out.data(), positions.data(), n);
        keep(out.data(), n);
        MOsc_GetFrom01CubicByIndicesPtr(table, out.data(), positions.data(), n);
        keep(out.data(), n);
        for (double phase : phases)
            for (double step : phases)
            {
                results.push_back(static_cast<float>(MOsc_GetFrom01Ptr(table, out.data(), phase, step, n)));
                keep(out.data(), n);
                results.push_back(static_cast<float>(MOsc_GetFrom01CubicPtr(table, out.data(), phase, step, n)));
                keep(out.data(), n);
                results.push_back(static_cast<float>(MOsc_GeneratePositionsPtr(out.data(), phase, step, n)));
                keep(out.data(), n);
            }
        return results;
    };
    const std::vector<float> zero = run(0.0f), large = run(1e6f);
    ASSERT_EQ(zero.size(), large.size());
    EXPECT_EQ(std::memcmp(zero.data(), large.data(), zero.size() * sizeof(float)), 0);
}
