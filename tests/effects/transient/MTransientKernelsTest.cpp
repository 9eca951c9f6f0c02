// The transient shaper's block kernels: every flag combination against the
// independent model (make_transient_kernels.py), block splits, the bodies
// that combinations share, and the edge cases of the two laws.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "effects/transient/TransientKernelFixture.h"
#include "effects/transient/TransientTestSupport.h"

// This file's helpers, apart from its neighbours' in a unity build.
namespace MTransientKernelsTestFile
{

using namespace TransientTest;

namespace
{

using Flags = MTransientPlugin::MKernelFlags;

double Linear(double dB)
{
    return std::exp(dB * 0.11512925464970228);
}

int DetectorModeOf(Flags const& f)
{
    return f.WindowedPower ? MTransientPlugin::MDetectorMode::Accurate
                           : (f.WindowedLevel ? MTransientPlugin::MDetectorMode::Hybrid
                                              : MTransientPlugin::MDetectorMode::Approximated);
}

// A module with the fixture's settings for one combination's law and
// detector mode (attack and sustain always active: the flags alone decide
// what the kernel does with them), its curve compiled, and the fixture's
// input with its squares as the detector.
struct KernelRun
{
    explicit KernelRun(Flags const& f, double rate = KernelFixture::Get().rate) : module(Module::Kind::Basic, rate, 2)
    {
        KernelFixture const& fx = KernelFixture::Get();
        MTransientPlugin& p = module.plugin;
        p.detectorMode.SetIndex(DetectorModeOf(f));
        DynamicsModuleTest::SetValue(p.resolution, fx.resolution);
        DynamicsModuleTest::SetValue(p.attack, fx.attack);
        DynamicsModuleTest::SetValue(p.sustain, fx.sustain);
        SetSwitch(p.levelIndependent, f.LevelIndependent);
        p.AnyChangeNotify();
        SetCurve(p.Transformation, fx.curve);
        p.TransformationComputer.Initialize(p.Transformation, 0, 1);
        flags = f;
        input = fx.inputs;
        for (auto const& x : input)
        {
            std::vector<float> d(x.size());
            for (std::size_t j = 0; j < x.size(); ++j)
                d[j] = x[j] * x[j];
            detector.push_back(d);
        }
        output.assign(input.size(), std::vector<float>(input[0].size(), 0.0f));
    }

    // The kernel over samples from .. from + count of every channel.
    void Run(int from, int count)
    {
        std::vector<float*> in, det, out;
        for (std::size_t c = 0; c < input.size(); ++c)
        {
            in.push_back(input[c].data() + from);
            det.push_back(detector[c].data() + from);
            out.push_back(output[c].data() + from);
        }
        MTransientPlugin& p = module.plugin;
        (p.*MTransientPlugin::SelectKernel(flags))(p.MainVoice, in.data(), det.data(), out.data(), count,
                                                   static_cast<float>(KernelFixture::Get().saturation));
    }
    void RunInBlocks(int block)
    {
        int const n = static_cast<int>(input[0].size());
        for (int from = 0; from < n; from += block)
            Run(from, std::min(block, n - from));
    }
    std::vector<float*> Outputs()
    {
        std::vector<float*> out;
        for (auto& y : output)
            out.push_back(y.data());
        return out;
    }

    Module module;
    Flags flags;
    std::vector<std::vector<float>> input, detector, output;
};

std::string NameOf(Flags const& f)
{
    static char const* const modes[] = {"Normal", "Difference", "Transients"};
    static char const* const detectors[] = {"Approximated", "Accurate", "Hybrid"};
    std::string name = modes[f.OutputMode];
    name += f.Saturate ? "Saturated" : "";
    name += f.LevelIndependent ? "Ratio" : "Difference";
    name += detectors[DetectorModeOf(f)];
    name += f.Transform ? "Curve" : "";
    name += f.AttackActive ? "Attack" : "";
    name += f.SustainActive ? "Sustain" : "";
    return name;
}

std::vector<KernelFixture::KernelCase> KernelCases()
{
    return KernelFixture::Get().kernels;
}

class TransientKernelTable : public testing::TestWithParam<KernelFixture::KernelCase>
{
};

} // namespace

// The table holds every combination the dispatcher can select: 3 output
// modes x saturation x law x 3 detector modes x 3 (Transform, Attack) pairs
// x sustain.
TEST(TransientKernels, TheTableCoversAllTwoHundredSixteenCombinations)
{
    EXPECT_EQ(KernelFixture::Get().kernels.size(), 216u);
    EXPECT_EQ(MTransientPlugin::GetKernelCombinationCount(), 216);
    EXPECT_EQ(KernelFixture::Get().Length(), 160);
}

TEST_P(TransientKernelTable, MatchesTheModelInOneBlockAndInBlocksOfOneSevenAndOneHundredTwentyEight)
{
    KernelFixture::KernelCase const& k = GetParam();
    KernelRun whole(k.flags);
    int const n = KernelFixture::Get().Length();
    whole.Run(0, n);
    ExpectMatches(KernelFixture::Get().Output(k.output), whole.Outputs().data(), n, "one block");
    for (int block : {1, 7, 128})
    {
        KernelRun split(k.flags);
        split.RunInBlocks(block);
        EXPECT_EQ(split.output, whole.output) << "blocks of " << block;
    }
}

INSTANTIATE_TEST_SUITE_P(Combinations, TransientKernelTable, testing::ValuesIn(KernelCases()),
                         [](testing::TestParamInfo<KernelFixture::KernelCase> const& info)
                         { return NameOf(info.param.flags); });

// The difference law and the "Transients" output do not read the attack,
// sustain and curve switches, so those combinations share a body; every
// other combination has its own. A curve without an active attack is the
// body without the curve.
TEST(TransientKernels, CombinationsThatBehaveAlikeShareABody)
{
    EXPECT_EQ(MTransientPlugin::GetKernelBodyCount(), 96);
    std::vector<MTransientPlugin::Kernel> normalRatio;
    for (KernelFixture::KernelCase const& k : KernelFixture::Get().kernels)
    {
        Flags plain = k.flags;
        plain.Transform = plain.AttackActive = plain.SustainActive = false;
        bool const ignoresSwitches = !k.flags.LevelIndependent || k.flags.OutputMode == 2;
        bool const plainAlready = !k.flags.Transform && !k.flags.AttackActive && !k.flags.SustainActive;
        if (!plainAlready)
        {
            EXPECT_EQ(MTransientPlugin::SelectKernel(k.flags) == MTransientPlugin::SelectKernel(plain), ignoresSwitches)
                << NameOf(k.flags);
        }
        if (k.flags.OutputMode == 0 && k.flags.LevelIndependent)
            normalRatio.push_back(MTransientPlugin::SelectKernel(k.flags));
    }
    ASSERT_EQ(normalRatio.size(), 36u);
    for (std::size_t i = 0; i < normalRatio.size(); ++i)
        for (std::size_t j = i + 1; j < normalRatio.size(); ++j)
            EXPECT_NE(normalRatio[i], normalRatio[j]) << i << " " << j;

    Flags curveWithoutAttack;
    curveWithoutAttack.LevelIndependent = true;
    curveWithoutAttack.Transform = true;
    Flags withoutCurve = curveWithoutAttack;
    withoutCurve.Transform = false;
    EXPECT_EQ(MTransientPlugin::SelectKernel(curveWithoutAttack), MTransientPlugin::SelectKernel(withoutCurve));
}

// A block of no samples reads and writes nothing: the detector state, the
// saturation state and the output stay as they were.
TEST(TransientKernels, ABlockOfNoSamplesLeavesStateAndOutputUntouched)
{
    for (KernelFixture::KernelCase const& k : KernelFixture::Get().kernels)
    {
        KernelRun run(k.flags);
        run.Run(0, 100);
        MTransientPlugin::MVoice& v = run.module.plugin.MainVoice;
        auto const snapshot = [&]
        {
            std::vector<double> s;
            for (int c = 0; c < 2; ++c)
            {
                s.push_back(v.PowerSmoothers[c].State);
                s.push_back(v.LevelSmoothers[c].State);
                s.push_back(v.PowerWindows[c].sum);
                s.push_back(v.LevelWindows[c].sum);
                s.push_back(v.PowerWindows[c].position);
                s.push_back(v.LevelWindows[c].position);
                s.push_back(v.AttackSaturatorStates[c].previousInput);
            }
            return s;
        };
        std::vector<double> const before = snapshot();
        std::vector<std::vector<float>> const written = run.output;
        run.Run(100, 0);
        EXPECT_EQ(snapshot(), before) << NameOf(k.flags);
        EXPECT_EQ(run.output, written) << NameOf(k.flags);
    }
}

// With the ratio law a rise steep enough to reach the ceiling U gives the
// attack gain Ga exactly (U^PA = Ga), with the curve's default line as well;
// and without attack or sustain "Normal" passes the input and "Difference"
// is silent while the detector still runs.
TEST(TransientKernels, TheRatioLawReachesTheFullAttackGainAndPassesTheInputWhenBothSidesAreOff)
{
    Module m(Module::Kind::Basic, 44100.0, 1);
    MTransientPlugin& p = m.plugin;
    DynamicsModuleTest::SetValue(p.attack, 6.0);
    DynamicsModuleTest::SetValue(p.sustain, 0.0);
    p.AnyChangeNotify();
    ASSERT_TRUE(p.LevelIndependentActive);
    ASSERT_TRUE(p.WindowedPower);
    ASSERT_NEAR(p.AttackCeiling, 1.006035, 1e-6);
    ASSERT_NEAR(p.AttackFactor, 114.81, 0.01);

    int const n = 2000;
    std::vector<float> x(n, 0.0f);
    for (int j = 1000; j < n; ++j)
        x[j] = 0.9f;
    std::vector<float> d(n);
    for (int j = 0; j < n; ++j)
        d[j] = x[j] * x[j];
    auto run = [&](Flags const& f)
    {
        std::vector<float> y(n, 0.0f);
        float* in[] = {x.data()};
        float* det[] = {d.data()};
        float* out[] = {y.data()};
        p.MainVoice.Setup(p);
        p.MainVoice.Initialize(p);
        (p.*MTransientPlugin::SelectKernel(f))(p.MainVoice, in, det, out, n, 0.0f);
        return y;
    };
    Flags f;
    f.LevelIndependent = f.WindowedPower = f.WindowedLevel = f.AttackActive = true;
    std::vector<float> const power = run(f);
    double peak = 0.0;
    for (int j = 1000; j < n; ++j)
        peak = std::max(peak, static_cast<double>(power[j]) / x[j]);
    EXPECT_NEAR(peak, Linear(6.0), 1e-6);

    f.Transform = true;
    p.TransformationComputer.Initialize(p.Transformation, 0, 1);
    std::vector<float> const curved = run(f);
    for (int j = 0; j < n; ++j)
        EXPECT_NEAR(curved[j], power[j], 1e-6 * std::fabs(power[j]) + 1e-9) << j;

    DynamicsModuleTest::SetValue(p.attack, 0.0);
    p.AnyChangeNotify();
    Flags off;
    off.LevelIndependent = off.WindowedPower = off.WindowedLevel = true;
    EXPECT_EQ(run(off), x);
    EXPECT_GT(p.MainVoice.LevelWindows[0].sum, 0.0) << "the detector ran";
    off.OutputMode = MTransientPlugin::MOutputMode::Difference;
    EXPECT_EQ(run(off), std::vector<float>(n, 0.0f));
}

// The difference law's attack gain stops at 1 + PA = Ga; a fast fall drives
// 1 - o PS below 0 for a sustain cut, and the gain stops at 0 instead of
// turning the sustain's polarity over.
TEST(TransientKernels, TheDifferenceLawsGainsStayBetweenZeroAndTheAttackGain)
{
    Module m(Module::Kind::Basic, 44100.0, 1);
    MTransientPlugin& p = m.plugin;
    SetSwitch(p.levelIndependent, false);
    // Short windows: the level falls by far more than 1 / k per sample.
    DynamicsModuleTest::SetValue(p.resolution, 0.001);
    DynamicsModuleTest::SetValue(p.attack, 6.0);
    DynamicsModuleTest::SetValue(p.sustain, -12.0);
    p.AnyChangeNotify();
    ASSERT_DOUBLE_EQ(p.Sensitivity, 1190.0);

    int const n = 6000;
    std::vector<float> x(n);
    for (int j = 0; j < n; ++j)
        x[j] = static_cast<float>((j < 1000 ? 0.0 : (j < 3000 ? 0.9 : 0.01)) * std::sin(0.05 * j));
    std::vector<float> d(n), y(n);
    for (int j = 0; j < n; ++j)
        d[j] = x[j] * x[j];
    float* in[] = {x.data()};
    float* det[] = {d.data()};
    float* out[] = {y.data()};
    Flags f;
    f.WindowedPower = f.WindowedLevel = true;
    (p.*MTransientPlugin::SelectKernel(f))(p.MainVoice, in, det, out, n, 0.0f);
    double lowest = 1e9, highest = -1e9;
    int cut = 0;
    for (int j = 0; j < n; ++j)
        if (std::fabs(x[j]) > 1e-3f)
        {
            double const g = static_cast<double>(y[j]) / x[j];
            lowest = std::min(lowest, g);
            highest = std::max(highest, g);
            cut += y[j] == 0.0f ? 1 : 0;
        }
    EXPECT_GE(lowest, 0.0);
    EXPECT_GT(cut, 0) << "the fall is fast enough to reach the stop";
    EXPECT_LE(highest, Linear(6.0) * (1.0 + 1e-6));
    EXPECT_GT(highest, Linear(6.0) * (1.0 - 1e-6)) << "the rise is fast enough to reach the cap";
}

// Near the top of the resolution range the "Approximated" ceiling falls
// below 1: every attack sample of the ratio law gets the full attack gain
// however small the rise, and "Transients" passes it at unit gain.
TEST(TransientKernels, ACeilingBelowOneGivesEveryAttackTheFullGain)
{
    Module m(Module::Kind::Basic, 44100.0, 1);
    MTransientPlugin& p = m.plugin;
    p.detectorMode.SetIndex(MTransientPlugin::MDetectorMode::Approximated);
    DynamicsModuleTest::SetValue(p.resolution, 0.2);
    DynamicsModuleTest::SetValue(p.attack, 6.0);
    p.AnyChangeNotify();
    ASSERT_LT(p.AttackCeiling, 1.0);

    int const n = 4000;
    std::vector<float> x(n), d(n);
    for (int j = 0; j < n; ++j)
    {
        x[j] = static_cast<float>((0.1 + 0.2 * j / n) * (j % 2 == 0 ? 1.0 : -1.0));
        d[j] = x[j] * x[j];
    }
    // "Normal": the full gain or, on the sustain side (0 dB), 1;
    // "Transients": 1 or 0.
    for (auto [mode, rising, other] : {std::tuple{MTransientPlugin::MOutputMode::Normal, Linear(6.0), 1.0},
                                       std::tuple{MTransientPlugin::MOutputMode::Transients, 1.0, 0.0}})
    {
        p.MainVoice.Setup(p);
        p.MainVoice.Initialize(p);
        std::vector<float> y(n);
        float* in[] = {x.data()};
        float* det[] = {d.data()};
        float* out[] = {y.data()};
        Flags f;
        f.OutputMode = mode;
        f.LevelIndependent = f.AttackActive = true;
        (p.*MTransientPlugin::SelectKernel(f))(p.MainVoice, in, det, out, n, 0.0f);
        int attacks = 0;
        for (int j = 0; j < n; ++j)
        {
            double const g = static_cast<double>(y[j]) / x[j];
            bool const attack = std::fabs(g - rising) <= 1e-6;
            EXPECT_TRUE(attack || std::fabs(g - other) <= 1e-6) << mode << " sample " << j << ": gain " << g;
            attacks += attack ? 1 : 0;
        }
        EXPECT_GT(attacks, n / 2) << mode << ": the level keeps rising";
    }
}

// A window one sample long holds just the value pushed: its mean is that
// value and its position stays 0.
TEST(TransientKernels, AWindowOfOneSampleIsTheValueJustPushed)
{
    Module m(Module::Kind::Basic, 100.0, 1);
    MTransientPlugin& p = m.plugin;
    DynamicsModuleTest::SetValue(p.resolution, 0.0);
    p.AnyChangeNotify();
    ASSERT_EQ(p.MainVoice.PowerWindows[0].GetWindowLength(), 1);
    ASSERT_EQ(p.MainVoice.LevelWindows[0].GetWindowLength(), 1);
    std::vector<float> x = {0.25f, 0.5f, -0.75f, 0.125f};
    std::vector<float> d(x.size()), y(x.size());
    for (std::size_t j = 0; j < x.size(); ++j)
        d[j] = x[j] * x[j];
    float* in[] = {x.data()};
    float* det[] = {d.data()};
    float* out[] = {y.data()};
    Flags f;
    f.LevelIndependent = f.WindowedPower = f.WindowedLevel = true;
    for (int j = 0; j < 4; ++j)
    {
        float* inJ[] = {in[0] + j};
        float* detJ[] = {det[0] + j};
        float* outJ[] = {out[0] + j};
        (p.*MTransientPlugin::SelectKernel(f))(p.MainVoice, inJ, detJ, outJ, 1, 0.0f);
        MRMS const& power = p.MainVoice.PowerWindows[0];
        MRMS const& level = p.MainVoice.LevelWindows[0];
        EXPECT_EQ(power.position, 0);
        EXPECT_EQ(level.position, 0);
        EXPECT_EQ(power.GetMean(), static_cast<double>(d[j]));
        EXPECT_EQ(level.GetMean(), static_cast<double>(static_cast<float>(std::sqrt(static_cast<double>(d[j])))));
    }
}

} // namespace MTransientKernelsTestFile
