// The wide builds of the waveform transforms against the portable build on
// smooth guard-filled tables (periodic and not), bit for bit against each
// other, their worked values through every build's own name on ramp tables,
// the amount index across the chunks of the families that read twice, and
// the aliasing rule's assertion.

#include "kernels/MWaveformTransformKernels.h"

#include "kernels/wide/WideTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

// Named, so that the file-local names stay apart from a unity batch's other files.
namespace WideWaveformTransformTestFile
{
namespace
{
using Transform = void(*) DRIFT_WAVEFORM_TRANSFORM_PARAMETERS;

struct Family
{
    const char* name;
    Transform builds[3];
};

// Against the portable build, absolute: the warps and value stages that are
// its operations one for one read the same positions and give the same
// values (the bound allows another processor's reciprocal estimate); the
// lane exponentials, powers, sine and cosines move the result by their
// error, times the table's slope where they warp a position (here at most
// about 6e-7, in the smooth pulse width's power; the bend's and the mirrored
// curve's about 4e-7, the power transform's 1e-7).
constexpr float tolerance = 1e-6f;

// Every waveform transform, in the order of its kernel list.
#define DRIFT_WIDE_TRANSFORM_FAMILY(name, result, parameters, arguments)                                               \
    Family{#name, {&name##_Default, &name##_AVX2, &name##_AVX512}},
const Family families[] = {DRIFT_WAVEFORM_TRANSFORM_KERNELS(DRIFT_WIDE_TRANSFORM_FAMILY)};
#undef DRIFT_WIDE_TRANSFORM_FAMILY

const Family& Named(const std::string& name)
{
    for (const Family& family : families)
        if (name == family.name)
            return family;
    throw std::runtime_error("no family " + name);
}

// A table of 8192 points and its guards: a sine (slope 2 pi per cycle at
// most), the guards repeating it when periodic and off it otherwise.
struct Table
{
    std::vector<float> data = std::vector<float>(8195);
    MOscillatorInterpolator interpolator;

    explicit Table(bool periodic)
    {
        float* t = data.data() + 1;
        for (int k = -1; k < 8194; ++k)
            t[k] = std::sin(6.2831855f * static_cast<float>(k) / 8192.0f);
        if (!periodic)
        {
            t[-1] = 0.5f;
            t[8192] = -0.5f;
            t[8193] = 0.75f;
        }
        interpolator.table = t;
    }
};

// The elements: the switch points first (each pulse width's knee, mirrored
// too, and the padded width's end at their amounts, the amount itself for
// the reverse and the invert, the windows' quarters, 0, 0.5 and 1 at
// amounts 0, 0.5 and 1, a quantizer's step), then seeded positions and
// amounts in 0 .. 1: 600 elements, three chunks of the families that read twice.
struct Elements
{
    std::vector<float> positions, amounts;

    Elements()
    {
        const float switches[] = {0.0f, 0.5f, 1.0f, 0.25f, 0.75f, 0.001f, 0.999f, 0.4999999f};
        for (float a : switches)
        {
            const float w = 0.98f * a + 0.01f;
            for (float p : {w, 0.99f * a + 0.01f, 0.0f, 0.5f, 1.0f, 0.25f, 0.75f, a, 0.5f * (1.0f + w),
                            0.5f * (1.0f - w), 1.0f / (100.0f * (a * a) + 2.0f)})
            {
                positions.push_back(p);
                amounts.push_back(a);
            }
        }
        std::mt19937 random(11);
        std::uniform_real_distribution<float> unit(0.0f, 1.0f);
        while (positions.size() < 600)
        {
            positions.push_back(unit(random));
            amounts.push_back(unit(random));
        }
    }
};

class WideWaveformTransform : public testing::TestWithParam<WideBuild>
{
protected:
    void SetUp() override
    {
        const std::string reason = WideBuildUnavailable(GetParam());
        if (!reason.empty())
            GTEST_SKIP() << reason;
    }
};

class WideWaveformTransformWorked : public testing::TestWithParam<WideBuild>
{
protected:
    void SetUp() override
    {
        if (GetParam() != WideBuild::Portable)
        {
            const std::string reason = WideBuildUnavailable(GetParam());
            if (!reason.empty())
                GTEST_SKIP() << reason;
        }
    }
};

bool Near(float a, float b, float tolerance)
{
    if (std::isnan(a) || std::isnan(b))
        return std::isnan(a) && std::isnan(b);
    return std::fabs(a - b) <= tolerance;
}
} // namespace

// Every family, both reads, amounts per element, per four elements and one
// for the call, every split of blocks and tail: within its tolerance of the
// portable build, and nothing written past the count.
TEST_P(WideWaveformTransform, FollowsThePortableBuild)
{
    const int build = static_cast<int>(GetParam());
    const Elements elements;
    for (bool periodic : {true, false})
    {
        const Table table(periodic);
        for (const Family& family : families)
        {
            for (char cubic : {0, 1})
                for (int shift : {0, 2, 8, 30})
                    for (int count : {0, 1, 3, 4, 7, 8, 9, 13, 16, 37, 255, 256, 257, 300, 600})
                    {
                        std::vector<float> a(count + 1, 42.0f), b(count + 1, 42.0f);
                        family.builds[build](table.interpolator, a.data(), elements.positions.data(),
                                             elements.amounts.data(), shift, count, cubic);
                        family.builds[0](table.interpolator, b.data(), elements.positions.data(),
                                         elements.amounts.data(), shift, count, cubic);
                        for (int i = 0; i < count; ++i)
                        {
                            ASSERT_TRUE(Near(a[i], b[i], tolerance))
                                << family.name << " periodic " << periodic << " cubic " << int(cubic) << " shift "
                                << shift << " count " << count << " element " << i << " (p " << elements.positions[i]
                                << ", a " << elements.amounts[i] << "): " << a[i] << " against " << b[i];
                        }
                        ASSERT_EQ(a[count], 42.0f) << family.name << " wrote past the count";
                    }
        }
    }
}

// The worked values on a ramp table (t[k] = k / 8192, so that R(x) is x
// modulo one cycle), for 13 elements (a block of 8, one of 4 and a single
// element) with one amount for the call.
TEST_P(WideWaveformTransformWorked, WarpsAtTheirKnees)
{
    std::vector<float> data(8195);
    for (int k = 0; k < 8195; ++k)
        data[static_cast<std::size_t>(k)] = static_cast<float>(k - 1) / 8192.0f;
    MOscillatorInterpolator ramp;
    ramp.table = data.data() + 1;
    struct Row
    {
        const char* family;
        float p, a, expected;
    };
    const Row rows[] = {
        // The pulse width of amount 0 is 0.01: its knee reads halfway.
        {"MOscTransform_PWM", 0.005f, 0.0f, 0.25f},
        {"MOscTransform_PWM", 0.01f, 0.0f, 0.5f},
        {"MOscTransform_PWM", 0.505f, 0.0f, 0.75f},
        {"MOscTransform_PWM", 0.99f, 1.0f, 0.5f},
        {"MOscTransform_PWM", 0.5f, 0.5f, 0.5f},
        // Exponent 2^(3 (2a - 1)): 8 at both ends, 1 at a = 0.5.
        {"MOscTransform_PWMSmooth", 0.5f, 1.0f, 0.00390625f},
        {"MOscTransform_PWMSmooth", 0.5f, 0.0f, 0.99609375f},
        {"MOscTransform_PWMSmooth", 0.375f, 0.5f, 0.375f},
        {"MOscTransform_PWMSmooth", 0.75f, 0.75f, static_cast<float>(std::pow(0.75, std::exp2(1.5)))},
        {"MOscTransform_PWMPadded", 0.005f, 0.0f, 0.5f},
        {"MOscTransform_PWMPadded", 0.02f, 0.0f, 0.0f},
        {"MOscTransform_PWMPadded", 0.5f, 1.0f, 0.5f},
        // 16 cycles at a = 1.
        {"MOscTransform_Sync", 0.03125f, 1.0f, 0.5f},
        {"MOscTransform_Sync", 0.25f, 1.0f, 0.0f},
        {"MOscTransform_Sync", 0.375f, 0.0f, 0.375f},
        // The window of the unwarped phase: 0.5 at p = 0.125, 1 in the middle.
        {"MOscTransform_SyncWindow", 0.125f, 0.0f, 0.0625f},
        {"MOscTransform_SyncWindow", 0.5f, 0.0f, 0.5f},
        {"MOscTransform_SyncWindow", 0.875f, 0.0f, 0.4375f},
        {"MOscTransform_SyncWindowFull", 0.25f, 0.0f, 0.125f},
        {"MOscTransform_SyncWindowFull", 0.5f, 0.0f, 0.5f},
        // F sin(2 pi p (15 a + 1)).
        {"MOscTransform_SyncAM", 0.25f, 0.0f, 0.25f},
        {"MOscTransform_SyncAM", 0.75f, 0.0f, -0.75f},
        {"MOscTransform_SyncAM", 0.5f / 16.0f, 1.0f, 0.0f},
        // p + 15 a p^2: 0.25 to 1.1875, 0.5 to 4.25, 1 to 16.
        {"MOscTransform_ASync", 0.25f, 1.0f, 0.1875f},
        {"MOscTransform_ASync", 0.5f, 1.0f, 0.25f},
        {"MOscTransform_ASync", 1.0f, 1.0f, 0.0f},
        {"MOscTransform_ASyncWindow", 0.5f, 1.0f, 0.25f},
        {"MOscTransform_ASyncWindow", 0.125f, 1.0f, 0.5f * (0.125f + 15.0f / 64.0f)},
        {"MOscTransform_ASyncWindowFull", 0.5f, 1.0f, 0.25f},
    };
    const int build = static_cast<int>(GetParam());
    constexpr int count = 13;
    for (const Row& row : rows)
    {
        const Family& family = Named(row.family);
        const std::vector<float> positions(count, row.p);
        for (char cubic : {0, 1})
        {
            std::vector<float> out(count);
            family.builds[build](ramp, out.data(), positions.data(), &row.a, 30, count, cubic);
            for (int i = 0; i < count; ++i)
                EXPECT_NEAR(out[i], row.expected, 2e-5f)
                    << row.family << " p " << row.p << " a " << row.a << " cubic " << int(cubic) << " element " << i;
        }
    }
}

namespace
{
// Ramp tables on which a read shows its position (R(x) = x modulo one
// cycle) or maps it onto a value of -1 .. 1 (R(x) = 2x - 1), the guards
// continuing the line: exact at table points, for the linear and the cubic read.
struct Ramps
{
    std::vector<float> rising = std::vector<float>(8195), bipolar = std::vector<float>(8195);
    MOscillatorInterpolator ramp, twoWay;

    Ramps()
    {
        for (int k = 0; k < 8195; ++k)
        {
            rising[static_cast<std::size_t>(k)] = static_cast<float>(k - 1) / 8192.0f;
            bipolar[static_cast<std::size_t>(k)] = static_cast<float>(k - 1) / 4096.0f - 1.0f;
        }
        ramp.table = rising.data() + 1;
        twoWay.table = bipolar.data() + 1;
    }
};

enum class On
{
    Ramp,    // R(x) = x
    Bipolar, // R(x) = 2x - 1
    Sine     // R(x) = sin(2 pi x), periodic (Table)
};

struct WorkedRow
{
    On table;
    const char* family;
    float p, a, expected;
    float tolerance; // 0: exact
};

// 0.5 (2p)^e or 1 - 0.5 (2 - 2p)^e with e = exp(8a - 4), in double precision.
float BendAt(double p, double a)
{
    const double e = std::exp(8.0 * a - 4.0);
    return static_cast<float>(p <= 0.5 ? 0.5 * std::pow(2.0 * p, e) : 1.0 - 0.5 * std::pow(2.0 - 2.0 * p, e));
}
} // namespace

// The worked values of the shape, blend, amplitude-modulation and recursive
// transforms, for 13 elements (a block of 8, one of 4 and a single element)
// with one amount for the call: exact where the positions and values fall
// on table points and the formulas neither divide nor take a lane function,
// else within that approximation.
TEST_P(WideWaveformTransformWorked, ShapesAtTheirWorkedValues)
{
    const Ramps ramps;
    const Table sine(true);
    const float mirrorKnee = 0.5f * (1.0f + (0.98f * 0.25f + 0.01f));
    const WorkedRow rows[] = {
        // The bend keeps 0, the half cycle and 1 (which reads the table's start) for every amount.
        {On::Ramp, "MOscTransform_Bend", 0.0f, 0.0f, 0.0f, 0.0f},
        {On::Ramp, "MOscTransform_Bend", 0.0f, 1.0f, 0.0f, 0.0f},
        {On::Ramp, "MOscTransform_Bend", 0.5f, 0.0f, 0.5f, 0.0f},
        {On::Ramp, "MOscTransform_Bend", 0.5f, 0.25f, 0.5f, 0.0f},
        {On::Ramp, "MOscTransform_Bend", 0.5f, 1.0f, 0.5f, 0.0f},
        {On::Ramp, "MOscTransform_Bend", 1.0f, 0.0f, 0.0f, 0.0f},
        {On::Ramp, "MOscTransform_Bend", 1.0f, 1.0f, 0.0f, 0.0f},
        // a = 0.5: exponent 1, the position itself.
        {On::Ramp, "MOscTransform_Bend", 0.3f, 0.5f, 0.3f, 1e-6f},
        {On::Ramp, "MOscTransform_Bend", 0.8f, 0.5f, 0.8f, 1e-6f},
        // 0.5 * 0.5^54.6 (about 1.1e-17); 0.5 * 0.5^0.0183 = 0.4937; e^2 after the half cycle.
        {On::Ramp, "MOscTransform_Bend", 0.25f, 1.0f, BendAt(0.25, 1.0), 1e-6f},
        {On::Ramp, "MOscTransform_Bend", 0.25f, 0.0f, BendAt(0.25, 0.0), 1e-6f},
        {On::Ramp, "MOscTransform_Bend", 0.75f, 0.75f, BendAt(0.75, 0.75), 1e-6f},
        // p + a: one cycle ahead reads what the phase reads.
        {On::Ramp, "MOscTransform_Phase", 0.25f, 0.0f, 0.25f, 0.0f},
        {On::Ramp, "MOscTransform_Phase", 0.75f, 0.5f, 0.25f, 0.0f},
        {On::Ramp, "MOscTransform_Phase", 0.375f, 1.0f, 0.375f, 0.0f},
        // The cycle twice, the second pass from the pulse width w on (w = 0.5 at a = 0.5, 0.01 at a = 0).
        {On::Ramp, "MOscTransform_MirrorDouble", 0.25f, 0.5f, 0.5f, 1e-6f},
        {On::Ramp, "MOscTransform_MirrorDouble", 0.75f, 0.5f, 0.5f, 1e-6f},
        // The knee starts the second pass at 0 (to within rounding, so on a table without a jump there).
        {On::Sine, "MOscTransform_MirrorDouble", 0.5f, 0.5f, 0.0f, 1e-6f},
        {On::Ramp, "MOscTransform_MirrorDouble", 0.499f, 0.5f, 0.998f, 1e-6f},
        {On::Ramp, "MOscTransform_MirrorDouble", 0.005f, 0.0f, 0.5f, 1e-6f},
        {On::Ramp, "MOscTransform_MirrorDouble", 0.505f, 0.0f, 0.5f, 1e-6f},
        // The pulse width of |2p - 1|: at a = 0.5 the mirrored position itself, 0.5 at the knee.
        {On::Ramp, "MOscTransform_MirrorPWM", 0.25f, 0.5f, 0.5f, 1e-6f},
        {On::Ramp, "MOscTransform_MirrorPWM", 0.9f, 0.5f, 0.8f, 1e-6f},
        {On::Ramp, "MOscTransform_MirrorPWM", 0.5f, 0.3f, 0.0f, 0.0f},
        {On::Ramp, "MOscTransform_MirrorPWM", mirrorKnee, 0.25f, 0.5f, 1e-6f},
        // Exponents 1 (a = 0.5) and 8 (a = 0 and 1); 0 in the middle, 1 (the table's start) at the ends.
        {On::Ramp, "MOscTransform_MirrorSmooth", 0.1f, 0.5f, 0.8f, 1e-6f},
        {On::Ramp, "MOscTransform_MirrorSmooth", 0.25f, 1.0f, 0.00390625f, 1e-6f},
        {On::Ramp, "MOscTransform_MirrorSmooth", 0.25f, 0.0f, 0.99609375f, 1e-6f},
        {On::Ramp, "MOscTransform_MirrorSmooth", 0.5f, 0.0f, 0.0f, 0.0f},
        {On::Ramp, "MOscTransform_MirrorSmooth", 0.5f, 0.3f, 0.0f, 0.0f},
        {On::Ramp, "MOscTransform_MirrorSmooth", 0.5f, 1.0f, 0.0f, 0.0f},
        {On::Ramp, "MOscTransform_MirrorSmooth", 0.0f, 0.0f, 0.0f, 0.0f},
        {On::Ramp, "MOscTransform_MirrorSmooth", 1.0f, 1.0f, 0.0f, 0.0f},
        // Backwards from the amount on.
        {On::Ramp, "MOscTransform_Reverse", 0.25f, 0.5f, 0.25f, 0.0f},
        {On::Ramp, "MOscTransform_Reverse", 0.5f, 0.5f, 0.5f, 0.0f},
        {On::Ramp, "MOscTransform_Reverse", 0.75f, 0.5f, 0.25f, 0.0f},
        {On::Ramp, "MOscTransform_Reverse", 1.0f, 0.5f, 0.0f, 0.0f},
        {On::Ramp, "MOscTransform_Reverse", 0.25f, 0.0f, 0.75f, 0.0f},
        {On::Ramp, "MOscTransform_Reverse", 0.375f, 1.0f, 0.375f, 0.0f},
        // n = 100 a^2 + 2 steps: 2 at a = 0 (positions 0 and 0.5 only), 27 at a = 0.5, 102 at a = 1.
        {On::Ramp, "MOscTransform_Quantize", 0.3f, 0.0f, 0.0f, 0.0f},
        {On::Ramp, "MOscTransform_Quantize", 0.4999f, 0.0f, 0.0f, 0.0f},
        {On::Ramp, "MOscTransform_Quantize", 0.7f, 0.0f, 0.5f, 1e-6f},
        {On::Ramp, "MOscTransform_Quantize", 0.5f, 1.0f, 0.5f, 1e-6f},
        {On::Ramp, "MOscTransform_Quantize", 0.99f, 0.5f, 26.0f / 27.0f, 1e-6f},
        {On::Ramp, "MOscTransform_Quantize", 0.5f, 0.5f, 13.0f / 27.0f, 1e-6f},
        // F + (R(1 - p) - F) a: the plain read at 0, the reversed one at 1.
        {On::Bipolar, "MOscTransform_ReverseBlend", 0.375f, 0.0f, -0.25f, 0.0f},
        {On::Bipolar, "MOscTransform_ReverseBlend", 0.375f, 1.0f, 0.25f, 0.0f},
        {On::Bipolar, "MOscTransform_ReverseBlend", 0.25f, 0.25f, -0.25f, 0.0f},
        // -F beyond the amount, F up to and at it.
        {On::Bipolar, "MOscTransform_Invert", 0.375f, 0.5f, -0.25f, 0.0f},
        {On::Bipolar, "MOscTransform_Invert", 0.5f, 0.5f, 0.0f, 0.0f},
        {On::Bipolar, "MOscTransform_Invert", 0.75f, 0.5f, -0.5f, 0.0f},
        {On::Bipolar, "MOscTransform_Invert", 0.875f, 1.0f, 0.75f, 0.0f},
        {On::Bipolar, "MOscTransform_Invert", 0.125f, 0.0f, 0.75f, 0.0f},
        // From the level 2a - 1 up, values fold down: at a = 0.5, 0.2 to 0.8, 0 to 1, -0.3 stays.
        {On::Bipolar, "MOscTransform_InvertVertical", 0.6f, 0.5f, 0.8f, 1e-6f},
        {On::Bipolar, "MOscTransform_InvertVertical", 0.35f, 0.5f, -0.3f, 1e-6f},
        {On::Bipolar, "MOscTransform_InvertVertical", 0.625f, 0.5f, 0.75f, 0.0f},
        {On::Bipolar, "MOscTransform_InvertVertical", 0.5f, 0.5f, 1.0f, 0.0f},
        {On::Bipolar, "MOscTransform_InvertVertical", 0.75f, 0.0f, -0.5f, 0.0f},
        {On::Bipolar, "MOscTransform_InvertVertical", 0.875f, 1.0f, 0.75f, 0.0f},
        // At least 2a - 1.
        {On::Bipolar, "MOscTransform_Maximize", 0.25f, 0.5f, 0.0f, 0.0f},
        {On::Bipolar, "MOscTransform_Maximize", 0.75f, 0.5f, 0.5f, 0.0f},
        {On::Bipolar, "MOscTransform_Maximize", 0.125f, 0.0f, -0.75f, 0.0f},
        {On::Bipolar, "MOscTransform_Maximize", 0.75f, 1.0f, 1.0f, 0.0f},
        // 0 below the amount: at a = 0.5, 0.4 to 0, -0.5 and 0.75 stay.
        {On::Bipolar, "MOscTransform_ZeroUnder", 0.7f, 0.5f, 0.0f, 0.0f},
        {On::Bipolar, "MOscTransform_ZeroUnder", 0.25f, 0.5f, -0.5f, 0.0f},
        {On::Bipolar, "MOscTransform_ZeroUnder", 0.875f, 0.5f, 0.75f, 0.0f},
        {On::Bipolar, "MOscTransform_ZeroUnder", 0.625f, 0.0f, 0.25f, 0.0f},
        {On::Bipolar, "MOscTransform_ZeroUnder", 0.25f, 1.0f, 0.0f, 0.0f},
        // sign(v) |v|^(20^(2a - 1)): 0 and -1 stay for every amount; 0.5^20, 0.5^0.05.
        {On::Bipolar, "MOscTransform_Power", 0.5f, 0.0f, 0.0f, 0.0f},
        {On::Bipolar, "MOscTransform_Power", 0.5f, 0.3f, 0.0f, 0.0f},
        {On::Bipolar, "MOscTransform_Power", 0.5f, 1.0f, 0.0f, 0.0f},
        {On::Bipolar, "MOscTransform_Power", 0.0f, 0.0f, -1.0f, 0.0f},
        {On::Bipolar, "MOscTransform_Power", 0.0f, 0.7f, -1.0f, 0.0f},
        {On::Bipolar, "MOscTransform_Power", 0.0f, 1.0f, -1.0f, 0.0f},
        {On::Bipolar, "MOscTransform_Power", 0.625f, 0.5f, 0.25f, 1e-6f},
        {On::Bipolar, "MOscTransform_Power", 0.75f, 1.0f, static_cast<float>(std::pow(0.5, 20.0)), 1e-9f},
        {On::Bipolar, "MOscTransform_Power", 0.25f, 1.0f, static_cast<float>(-std::pow(0.5, 20.0)), 1e-9f},
        {On::Bipolar, "MOscTransform_Power", 0.75f, 0.0f, static_cast<float>(std::pow(0.5, 0.05)), 1e-6f},
        // F R(p + a): the square at a = 0.
        {On::Bipolar, "MOscTransform_SelfAM", 0.375f, 0.0f, 0.0625f, 0.0f},
        {On::Bipolar, "MOscTransform_SelfAM", 0.875f, 0.0f, 0.5625f, 0.0f},
        {On::Bipolar, "MOscTransform_SelfAM", 0.25f, 0.5f, -0.25f, 0.0f},
        // Half a cycle apart on a sine: minus the square.
        {On::Sine, "MOscTransform_SelfAM", 0.25f, 0.5f, -1.0f, 1e-6f},
        // F + (F R(1 - p) - F) a: the plain read at 0, the product at 1 (at p = 0.5 the square).
        {On::Bipolar, "MOscTransform_ReversedAM", 0.375f, 0.0f, -0.25f, 0.0f},
        {On::Bipolar, "MOscTransform_ReversedAM", 0.25f, 1.0f, -0.25f, 0.0f},
        {On::Ramp, "MOscTransform_ReversedAM", 0.5f, 1.0f, 0.25f, 0.0f},
        // F + (R(0.5 F + 0.5) - F) a, once or twice.
        {On::Ramp, "MOscTransform_Recurse1", 0.375f, 0.0f, 0.375f, 0.0f},
        {On::Ramp, "MOscTransform_Recurse1", 0.5f, 1.0f, 0.75f, 0.0f},
        {On::Ramp, "MOscTransform_Recurse1", 0.25f, 0.5f, 0.4375f, 0.0f},
        {On::Ramp, "MOscTransform_Recurse2", 0.375f, 0.0f, 0.375f, 0.0f},
        {On::Ramp, "MOscTransform_Recurse2", 0.5f, 1.0f, 0.875f, 0.0f},
        // R((clamp(F, -1, 1) + 1) k), k = 8a^2 + 0.5 (2a^2 + 0.5, twice): at a = 0 a value of -1
        // reads position 0; at a = 1 a value of 0 reads 8.5 (2.5), that is 0.5.
        {On::Ramp, "MOscTransform_RecurseSynced1", 0.5f, 0.0f, 0.75f, 0.0f},
        {On::Ramp, "MOscTransform_RecurseSynced1", 0.0f, 1.0f, 0.5f, 0.0f},
        {On::Ramp, "MOscTransform_RecurseSynced1", 0.25f, 0.5f, 0.125f, 0.0f},
        {On::Bipolar, "MOscTransform_RecurseSynced1", 0.0f, 0.0f, -1.0f, 0.0f},
        {On::Ramp, "MOscTransform_RecurseSynced2", 0.5f, 0.0f, 0.875f, 0.0f},
        {On::Ramp, "MOscTransform_RecurseSynced2", 0.0f, 1.0f, 0.75f, 0.0f},
    };
    const int build = static_cast<int>(GetParam());
    constexpr int count = 13;
    for (const WorkedRow& row : rows)
    {
        const Family& family = Named(row.family);
        const MOscillatorInterpolator& table = row.table == On::Ramp      ? ramps.ramp
                                               : row.table == On::Bipolar ? ramps.twoWay
                                                                          : sine.interpolator;
        const std::vector<float> positions(count, row.p);
        for (char cubic : {0, 1})
        {
            std::vector<float> out(count);
            family.builds[build](table, out.data(), positions.data(), &row.a, 30, count, cubic);
            for (int i = 0; i < count; ++i)
            {
                if (row.tolerance == 0.0f)
                    EXPECT_EQ(out[i], row.expected) << row.family << " p " << row.p << " a " << row.a << " cubic "
                                                    << int(cubic) << " element " << i;
                else
                    EXPECT_NEAR(out[i], row.expected, row.tolerance) << row.family << " p " << row.p << " a " << row.a
                                                                     << " cubic " << int(cubic) << " element " << i;
            }
        }
    }
}

// The families that read twice or more work in chunks of 256 elements, the
// amount index counting from the start of the call: 300 = 256 + 44 and
// 600 = 256 + 256 + 88 elements give, element by element, what one element
// with its own amount amounts[i >> shift] gives, and with shift 8 the second
// chunk takes amounts[1].
TEST_P(WideWaveformTransformWorked, ChunksKeepTheAmountIndex)
{
    const int build = static_cast<int>(GetParam());
    const Table sine(true);
    const Elements elements;
    std::vector<float> amounts(600);
    for (int k = 0; k < 600; ++k)
        amounts[static_cast<std::size_t>(k)] = static_cast<float>((k * 37) % 101) / 100.0f;
    for (const char* name : {"MOscTransform_ReverseBlend", "MOscTransform_SelfAM", "MOscTransform_ReversedAM",
                             "MOscTransform_Recurse1", "MOscTransform_Recurse2"})
    {
        const Transform transform = Named(name).builds[build];
        for (int count : {300, 600})
            for (int shift : {0, 2, 8})
                for (char cubic : {0, 1})
                {
                    std::vector<float> whole(count);
                    transform(sine.interpolator, whole.data(), elements.positions.data(), amounts.data(), shift, count,
                              cubic);
                    for (int i = 0; i < count; ++i)
                    {
                        float single = 0.0f;
                        transform(sine.interpolator, &single, &elements.positions[static_cast<std::size_t>(i)],
                                  &amounts[static_cast<std::size_t>(i >> shift)], 0, 1, cubic);
                        // A single element reads in double precision, and every further
                        // read multiplies the difference by the table's slope: 2e-5, as
                        // the portable build's own check; a wrong amount moves it by 1e-3 and more.
                        ASSERT_TRUE(Near(whole[static_cast<std::size_t>(i)], single, 2e-5f))
                            << name << " count " << count << " shift " << shift << " cubic " << int(cubic)
                            << " element " << i << ": " << whole[static_cast<std::size_t>(i)] << " against " << single;
                    }
                }
    }
    // Shift 8 over 600 elements: amounts 0, 1 and 0.5 for the three chunks.
    const Ramps ramps;
    const std::vector<float> positions(600, 0.375f);
    const float three[] = {0.0f, 1.0f, 0.5f};
    std::vector<float> out(600);
    Named("MOscTransform_ReverseBlend").builds[build](ramps.twoWay, out.data(), positions.data(), three, 8, 600, 0);
    for (int i = 0; i < 600; ++i)
        ASSERT_EQ(out[static_cast<std::size_t>(i)], i < 256 ? -0.25f : i < 512 ? 0.25f : 0.0f) << "element " << i;
}

// Both wide builds are one source: the same bits for every family, read,
// shift and split of blocks and chunks.
TEST(WideWaveformTransformBuilds, SecondBuildEqualsTheFirstBitForBit)
{
    DRIFT_WIDE_REQUIRE_AVX2();
    const Elements elements;
    for (bool periodic : {true, false})
    {
        const Table table(periodic);
        for (const Family& family : families)
            for (char cubic : {0, 1})
                for (int shift : {0, 2, 30})
                    for (int count : {13, 300, 600})
                    {
                        std::vector<float> a(count), b(count);
                        family.builds[1](table.interpolator, a.data(), elements.positions.data(),
                                         elements.amounts.data(), shift, count, cubic);
                        family.builds[2](table.interpolator, b.data(), elements.positions.data(),
                                         elements.amounts.data(), shift, count, cubic);
                        ASSERT_EQ(std::memcmp(a.data(), b.data(), a.size() * sizeof(float)), 0)
                            << family.name << " periodic " << periodic << " cubic " << int(cubic) << " shift " << shift
                            << " count " << count;
                    }
    }
}

// The output must not overlap the positions or the amounts (several
// families read the positions again after writing the output): a debug
// build stops on the same array, a partial overlap and an overlap of the
// amounts it reads (at shift 2, 16 elements read amounts[0 .. 3]).
TEST(WideWaveformTransformBuilds, OverlappingArraysStopADebugBuild)
{
    DRIFT_WIDE_REQUIRE_AVX2();
    const Table sine(true);
    std::vector<float> positions(40, 0.25f), amounts(40, 0.5f);
    EXPECT_DEBUG_DEATH(
        MOscTransform_Bend_AVX2(sine.interpolator, positions.data(), positions.data(), amounts.data(), 0, 16, 0),
        "overlaps its positions or amounts");
    EXPECT_DEBUG_DEATH(
        MOscTransform_Invert_AVX2(sine.interpolator, positions.data() + 4, positions.data(), amounts.data(), 0, 16, 0),
        "overlaps its positions or amounts");
    EXPECT_DEBUG_DEATH(MOscTransform_ReverseBlend_AVX512(sine.interpolator, amounts.data() + 2, positions.data(),
                                                         amounts.data(), 2, 16, 1),
                       "overlaps its positions or amounts");
    // Right after the amounts it reads is no overlap: the call runs, and reads amounts 0.5.
    MOscTransform_ReverseBlend_AVX512(sine.interpolator, amounts.data() + 4, positions.data(), amounts.data(), 2, 16,
                                      1);
    EXPECT_NEAR(amounts[4], 0.0f, 1e-6f) << "the blend halfway between sin(pi / 2) and sin(3 pi / 2)";
}

INSTANTIATE_TEST_SUITE_P(Builds, WideWaveformTransform, testing::Values(WideBuild::AVX2, WideBuild::AVX512),
                         [](const testing::TestParamInfo<WideBuild>& info)
                         { return std::string(WideBuildName(info.param)); });
INSTANTIATE_TEST_SUITE_P(Builds, WideWaveformTransformWorked,
                         testing::Values(WideBuild::Portable, WideBuild::AVX2, WideBuild::AVX512),
                         [](const testing::TestParamInfo<WideBuild>& info)
                         { return std::string(WideBuildName(info.param)); });
} // namespace WideWaveformTransformTestFile
