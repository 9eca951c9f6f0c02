#include "kernels/MSaturationKernels.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <numbers>
#include <string>
#include <vector>

namespace
{

// Restores the process-wide anti-aliasing switch when a test ends.
struct SwitchGuard
{
    char saved = MSaturation::SaturationAntialiasing.load();
    SwitchGuard() { MSaturation::SaturationAntialiasing.store(1); }
    ~SwitchGuard() { MSaturation::SaturationAntialiasing.store(saved); }
};

MSaturation Configured(int mode, double hardness, char compensate, char antiAlias, double wet = 1.0,
                       double analog = 0.0)
{
    MSaturation s;
    s.Initialize(mode, hardness, compensate, antiAlias);
    s.amount = static_cast<float>(wet);
    s.evenHarmonics = static_cast<float>(analog);
    return s;
}

float Shape(const MSaturation& s, float x)
{
    MSaturationState state;
    float y = 0.0f;
    s.vectorRoutine(s, state, &x, &y, 1);
    return y;
}

// Inputs across every region: inside the knee, on the curve, exactly at and
// beyond 1, folded twice, and their negatives.
std::vector<float> Inputs()
{
    std::vector<float> x;
    for (int i = -67; i <= 67; ++i)
        x.push_back(0.061f * static_cast<float>(i));
    for (float v : {0.0f, 1.0f, -1.0f, 0.9999999f, 1.0000001f, 2.0f, 3.0f, 1e9f, -3e9f})
        x.push_back(v);
    return x;
}

struct Setting
{
    int mode;
    double hardness;
    char compensate;
    char antiAlias;
};

std::vector<Setting> EverySetting()
{
    std::vector<Setting> settings;
    for (int mode = 0; mode <= 8; ++mode)
        for (double hardness : {0.0, 0.35})
            for (char compensate : {0, 1})
                settings.push_back({mode, hardness, compensate, char(mode < 7 && hardness == 0.0)});
    return settings;
}

std::string Describe(const Setting& s)
{
    return "mode " + std::to_string(s.mode) + " hardness " + std::to_string(s.hardness) + " compensate " +
           std::to_string(int(s.compensate)) + " anti-alias " + std::to_string(int(s.antiAlias));
}

bool SameBits(float a, float b)
{
    return std::memcmp(&a, &b, sizeof a) == 0;
}
} // namespace

TEST(SaturationKernels, PortableSelectorPicksTheRoutineOfModeAndFlags)
{
    EXPECT_EQ(nullptr, MGetSaturationProcessSamplesFn_Default(0, 0, 0, -1));
    EXPECT_EQ(nullptr, MGetSaturationProcessSamplesFn_Default(1, 0, 0, 9));
    EXPECT_EQ(nullptr, MGetSaturationProcessSamplesFn_Default(0, 1, 1, 100));
    std::vector<MSaturationProcessSamplesFn> seen;
    for (int mode = 0; mode <= 6; ++mode)
        for (char knee : {0, 1})
            for (char folder : {0, 1})
            {
                const MSaturationProcessSamplesFn plain = MGetSaturationProcessSamplesFn_Default(0, knee, folder, mode);
                ASSERT_NE(nullptr, plain);
                for (MSaturationProcessSamplesFn other : seen)
                    EXPECT_NE(other, plain) << mode << " " << int(knee) << " " << int(folder);
                seen.push_back(plain);
                // Anti-aliasing ignores the other flags.
                EXPECT_EQ(MGetSaturationProcessSamplesFn_Default(1, 0, 0, mode),
                          MGetSaturationProcessSamplesFn_Default(1, knee, folder, mode));
            }
    // The folders shape with the "Soft 2" and "Clip 3" curves.
    for (char knee : {0, 1})
    {
        EXPECT_EQ(MGetSaturationProcessSamplesFn_Default(0, knee, 1, 1),
                  MGetSaturationProcessSamplesFn_Default(0, knee, 1, 7));
        EXPECT_EQ(MGetSaturationProcessSamplesFn_Default(0, knee, 1, 6),
                  MGetSaturationProcessSamplesFn_Default(0, knee, 1, 8));
    }
    // The pointer binds the build of the kernel level (the wide builds of
    // kernels/wide at level 8 and above).
    (void)MGetSaturationProcessSamplesFnPtr(0, 0, 0, 0);
    const MKernelBuilds<MSaturationProcessSamplesFn (*)(char, char, char, int)> builds{
        &MGetSaturationProcessSamplesFn_Default, &MGetSaturationProcessSamplesFn_AVX2,
        &MGetSaturationProcessSamplesFn_AVX512};
    EXPECT_EQ(MKernelChooseBuild(builds, MKernelLevel()), MGetSaturationProcessSamplesFnPtr.Get());
}

// The portable build's vector step and single-sample step give the same
// bits: a whole block (four samples per step and a tail) equals the samples
// shaped one at a time, for every routine, with and without the
// even-harmonic term. (The wide builds' lanes may differ from their single
// samples in the last bits: the lane sine, the refined reciprocal.)
TEST(SaturationKernels, BlocksEqualSamplesShapedOneByOne)
{
    SwitchGuard guard;
    const std::vector<float> x = Inputs();
    const int n = static_cast<int>(x.size());
    for (const Setting& setting : EverySetting())
        for (double analog : {0.0, 0.3})
            for (char antiAlias : {char(0), setting.antiAlias})
            {
                MSaturation s = Configured(setting.mode, setting.hardness, setting.compensate, antiAlias, 0.8, analog);
                s.vectorRoutine = MGetSaturationProcessSamplesFn_Default(s.antialiasing, char(setting.hardness > 1e-8),
                                                                         char(setting.mode >= 7), setting.mode);
                MSaturationState blockState, sampleState;
                std::vector<float> block(x.size()), single(x.size());
                s.vectorRoutine(s, blockState, x.data(), block.data(), n);
                for (int i = 0; i < n; ++i)
                    s.vectorRoutine(s, sampleState, &x[size_t(i)], &single[size_t(i)], 1);
                for (int i = 0; i < n; ++i)
                    ASSERT_TRUE(SameBits(block[size_t(i)], single[size_t(i)]))
                        << Describe(setting) << " analog " << analog << " input " << x[size_t(i)] << ": "
                        << block[size_t(i)] << " vs " << single[size_t(i)];
            }
}

// The values the curves' closed forms give at their landmarks.
TEST(SaturationKernels, CurvesAtTheirLandmarks)
{
    SwitchGuard guard;
    // Soft 1 at 0.5: (2 / pi) sin(pi / 4) plain, sin(pi / 4) level compensated.
    EXPECT_NEAR(2.0 / std::numbers::pi * std::sin(std::numbers::pi / 4), Shape(Configured(0, 0.0, 0, 0), 0.5f), 1e-6);
    EXPECT_NEAR(std::sin(std::numbers::pi / 4), Shape(Configured(0, 0.0, 1, 0), 0.5f), 1e-6);

    struct
    {
        int mode;
        double peakArgument; // t*
        double scale;        // 1 / (P'(0) t*)
        double (*curve)(double);
    } curves[] = {
        {0, std::numbers::pi / 2, 2 / std::numbers::pi,
         [](double t)
         {
             return std::sin(t);
         }},
        {1, 1.1941919, 0.8373864,
         [](double t)
         {
             return t - 0.15 * t * t - 0.15 * t * t * t;
         }},
        {2, 1.0, 0.5,
         [](double t)
         {
             return 1 - (t - 1) * (t - 1);
         }},
        {3, 1.0, 1.0,
         [](double t)
         {
             return t / (1 + t * t);
         }},
        {4, std::numbers::pi, 1 / std::numbers::pi,
         [](double t)
         {
             return std::tanh(t);
         }},
        {5, 3.0, 1.0 / 3,
         [](double t)
         {
             return t * (t * t + 27) / (9 * t * t + 27);
         }},
        {6, 2 * std::numbers::pi, 1 / (2 * std::numbers::pi),
         [](double t)
         {
             return std::atan(t);
         }},
    };
    for (const auto& c : curves)
        for (double h : {0.0, 0.4})
        {
            const std::string where = "mode " + std::to_string(c.mode) + " hardness " + std::to_string(h);
            const double drive = 1.0 / (1.0 - h);
            const double m = (1.0 - h) * c.scale;
            const double full = c.curve(drive * c.peakArgument * (1.0 - h)) * m; // the curve's value at 1
            for (double x : {0.05, 0.3, 0.62, 0.97})
            {
                const double want = x < h ? x : h + c.curve(drive * c.peakArgument * (x - h)) * m;
                EXPECT_NEAR(want, Shape(Configured(c.mode, h, 0, 0), float(x)), 2e-6) << where << " x " << x;
                EXPECT_NEAR(-want, Shape(Configured(c.mode, h, 0, 0), float(-x)), 2e-6) << where << " x " << -x;
                // Level compensated: the same shape scaled to reach 1 at 1.
                EXPECT_NEAR(want / (h + full), Shape(Configured(c.mode, h, 1, 0), float(x)), 2e-6) << where;
            }
            // |x| >= 1 takes the ceiling level, which continues the curve.
            for (float x : {1.0f, 1.5f, 40.0f})
            {
                EXPECT_NEAR(h + full, Shape(Configured(c.mode, h, 0, 0), x), 2e-6) << where << " x " << x;
                EXPECT_NEAR(-1.0, Shape(Configured(c.mode, h, 1, 0), -x), 2e-6) << where;
            }
            const float below = std::nextafter(1.0f, 0.0f);
            EXPECT_NEAR(Shape(Configured(c.mode, h, 0, 0), below), Shape(Configured(c.mode, h, 0, 0), 1.0f), 1e-5)
                << where << ": the curve is continuous at 1";
        }
}

TEST(SaturationKernels, FoldersFoldTheArgumentBack)
{
    SwitchGuard guard;
    // Without a knee: u = 2 folds to 0, u = 3 to the peak again, 2.5 to the
    // value at 0.5 (up to the rounding of the wet mix, which starts from x).
    for (int mode : {7, 8})
    {
        const MSaturation folder = Configured(mode, 0.0, 0, 0);
        const MSaturation curve = Configured(mode == 7 ? 1 : 6, 0.0, 0, 0);
        EXPECT_EQ(0.0f, Shape(folder, 2.0f)) << mode;
        EXPECT_NEAR(Shape(curve, std::nextafter(1.0f, 0.0f)), Shape(folder, 3.0f), 1e-6) << mode;
        EXPECT_NEAR(Shape(curve, 0.5f), Shape(folder, 2.5f), 1e-6) << mode;
        EXPECT_NEAR(-Shape(curve, 0.5f), Shape(folder, -2.5f), 1e-6) << mode;
    }
    // With a knee h: where (u - h) D reaches 2 the value falls back to h g.
    const double h = 0.25;
    const MSaturation folder = Configured(7, h, 1, 0);
    const float u = static_cast<float>(h + 2.0 * (1.0 - h));
    EXPECT_NEAR(h * folder.outputGain, Shape(folder, u), 1e-6);
    // Beyond the range of a 32-bit integer the fold stays a number.
    EXPECT_TRUE(std::isfinite(Shape(folder, 3e12f)));
}

TEST(SaturationKernels, WetAndAnalogAmountsMixAsDefined)
{
    SwitchGuard guard;
    const std::vector<float> x = Inputs();
    for (const Setting& setting : EverySetting())
    {
        // Nothing wet: the input exactly, in every routine.
        const MSaturation dry =
            Configured(setting.mode, setting.hardness, setting.compensate, setting.antiAlias, 0.0, 0.5);
        std::vector<float> y(x.size());
        MSaturationState state;
        dry.vectorRoutine(dry, state, x.data(), y.data(), static_cast<int>(x.size()));
        for (size_t i = 0; i < x.size(); ++i)
            if (std::fabs(x[i]) < 1e6f)
            {
                ASSERT_EQ(x[i], y[i]) << Describe(setting);
            }

        // An analog amount of 1e-8 or less is exactly the plain mix; above
        // it the same term is added for both signs of the input.
        const MSaturation plain = Configured(setting.mode, setting.hardness, setting.compensate, 0, 0.7, 0.0);
        const MSaturation tiny = Configured(setting.mode, setting.hardness, setting.compensate, 0, 0.7, 1e-8);
        const MSaturation analog = Configured(setting.mode, setting.hardness, setting.compensate, 0, 0.7, 0.5);
        for (float v : {0.2f, 0.6f, 0.95f})
        {
            EXPECT_EQ(Shape(plain, v), Shape(tiny, v)) << Describe(setting);
            const float ys = (Shape(plain, v) - 0.3f * v) / 0.7f; // the shaped value
            const float d = ys - v;
            const float term = 0.7f * 0.5f * std::pow(std::min(std::fabs(d), std::fabs(ys)), 2.0f);
            EXPECT_NEAR(Shape(plain, v) + term, Shape(analog, v), 1e-6) << Describe(setting) << " " << v;
            EXPECT_NEAR(Shape(plain, -v) + term, Shape(analog, -v), 1e-6) << Describe(setting) << " " << -v;
        }
    }
}

// The anti-aliased routines carry their state across blocks, and while the
// input holds they give the curve at that input (the quotient's limit), not
// the last secant slope held.
TEST(SaturationKernels, AntiAliasedRoutinesCarryTheirState)
{
    SwitchGuard guard;
    for (int mode = 0; mode <= 6; ++mode)
    {
        const MSaturation s = Configured(mode, 0.0, 1, 1, 1.0, 0.0);
        ASSERT_TRUE(s.IsAntialiasingActive());
        const std::vector<float> x = {0.3f, 0.5f, 0.5f, 0.5f, -0.8f, 1.0f, 1.7f, 1.7f, -2.0f};
        MSaturationState whole, split, reference;
        std::vector<float> a(x.size()), b(x.size());
        s.vectorRoutine(s, whole, x.data(), a.data(), static_cast<int>(x.size()));
        s.vectorRoutine(s, split, x.data(), b.data(), 4);
        s.vectorRoutine(s, split, x.data() + 4, b.data() + 4, static_cast<int>(x.size()) - 4);
        EXPECT_EQ(a, b) << mode;
        EXPECT_EQ(a[3], a[2]) << mode;
        // Normalised, the curve at 0.5 is the plain routine's level there,
        // and beyond 1 the continuation's slope times the gain.
        EXPECT_NEAR(a[2], Shape(Configured(mode, 0.0, 1, 0), 0.5f), 2e-6) << mode;
        const double ends[7] = {1.0, 0.7248232177119183, 1.0, 0.5, 0.99627207622075, 1.0, 1.4129651365067377};
        EXPECT_NEAR(a[7], ends[mode] * s.outputGain, 1e-6) << mode;
        EXPECT_EQ(whole.previousInput, split.previousInput);
        EXPECT_EQ(whole.previousAntiderivative, split.previousAntiderivative);
    }
    // "Soft 1" from 0.3 to 0.5: the secant slope of 1 - cos(pi v / 2).
    const MSaturation soft1 = Configured(0, 0.0, 1, 1, 1.0, 0.0);
    MSaturationState state;
    const float x[2] = {0.3f, 0.5f};
    float y[2];
    soft1.vectorRoutine(soft1, state, x, y, 2);
    const double secant =
        (std::cos(std::numbers::pi / 2 * double(x[0])) - std::cos(std::numbers::pi / 2 * double(x[1]))) /
        (std::numbers::pi / 2 * (double(x[1]) - double(x[0])));
    EXPECT_NEAR(secant, y[1], 1e-6);
}
