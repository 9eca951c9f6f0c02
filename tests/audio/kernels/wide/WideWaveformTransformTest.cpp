// The wide builds of the pulse-width and sync waveform transforms against
// the portable build on smooth guard-filled tables (periodic and not), and
// their worked values through every build's own name on a ramp table.

#include "kernels/MWaveformTransformKernels.h"

#include "kernels/wide/WideTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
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

// Against the portable build, absolute: the warps that are its operations
// one for one read the same positions (the bound allows another processor's
// reciprocal estimate); the lane power, sine and cosines move the result by
// their error times the table's slope (here at most about 7e-7, in the
// smooth pulse width's power).
constexpr float tolerance = 1e-6f;

#define DRIFT_WIDE_TRANSFORM_FAMILY(name)                                                                              \
    Family                                                                                                             \
    {                                                                                                                  \
#name,                                                                                                         \
        {                                                                                                              \
            &name##_Default, &name##_AVX2, &name##_AVX512                                                              \
        }                                                                                                              \
    }

const Family families[] = {
    DRIFT_WIDE_TRANSFORM_FAMILY(MOscTransform_PWM),         DRIFT_WIDE_TRANSFORM_FAMILY(MOscTransform_PWMSmooth),
    DRIFT_WIDE_TRANSFORM_FAMILY(MOscTransform_PWMPadded),   DRIFT_WIDE_TRANSFORM_FAMILY(MOscTransform_Sync),
    DRIFT_WIDE_TRANSFORM_FAMILY(MOscTransform_SyncWindow),  DRIFT_WIDE_TRANSFORM_FAMILY(MOscTransform_SyncWindowFull),
    DRIFT_WIDE_TRANSFORM_FAMILY(MOscTransform_SyncAM),      DRIFT_WIDE_TRANSFORM_FAMILY(MOscTransform_ASync),
    DRIFT_WIDE_TRANSFORM_FAMILY(MOscTransform_ASyncWindow), DRIFT_WIDE_TRANSFORM_FAMILY(MOscTransform_ASyncWindowFull),
};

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

// The elements: the switch points first (each pulse width's knee and the
// padded width's end at their amounts, the windows' quarters, 0, 0.5 and
// 1 at amounts 0, 0.5 and 1), then seeded positions and amounts in 0 .. 1.
struct Elements
{
    std::vector<float> positions, amounts;

    Elements()
    {
        const float switches[] = {0.0f, 0.5f, 1.0f, 0.25f, 0.75f, 0.001f, 0.999f, 0.4999999f};
        for (float a : switches)
        {
            for (float p : {0.98f * a + 0.01f, 0.99f * a + 0.01f, 0.0f, 0.5f, 1.0f, 0.25f, 0.75f})
            {
                positions.push_back(p);
                amounts.push_back(a);
            }
        }
        std::mt19937 random(11);
        std::uniform_real_distribution<float> unit(0.0f, 1.0f);
        while (positions.size() < 400)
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
                for (int shift : {0, 2, 30})
                    for (int count : {0, 1, 3, 4, 7, 8, 9, 13, 16, 37, 400})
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
        const Family* family = nullptr;
        for (const Family& f : families)
            if (std::string(f.name) == row.family)
                family = &f;
        ASSERT_NE(family, nullptr) << row.family;
        const std::vector<float> positions(count, row.p);
        for (char cubic : {0, 1})
        {
            std::vector<float> out(count);
            family->builds[build](ramp, out.data(), positions.data(), &row.a, 30, count, cubic);
            for (int i = 0; i < count; ++i)
                EXPECT_NEAR(out[i], row.expected, 2e-5f)
                    << row.family << " p " << row.p << " a " << row.a << " cubic " << int(cubic) << " element " << i;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Builds, WideWaveformTransform, testing::Values(WideBuild::AVX2, WideBuild::AVX512),
                         [](const testing::TestParamInfo<WideBuild>& info)
                         { return std::string(WideBuildName(info.param)); });
INSTANTIATE_TEST_SUITE_P(Builds, WideWaveformTransformWorked,
                         testing::Values(WideBuild::Portable, WideBuild::AVX2, WideBuild::AVX512),
                         [](const testing::TestParamInfo<WideBuild>& info)
                         { return std::string(WideBuildName(info.param)); });
} // namespace WideWaveformTransformTestFile
