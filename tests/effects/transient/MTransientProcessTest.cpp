// The transient shaper's block routine: the flags a block runs with, the
// detector signal (link amount, side chain), the output gain, long blocks
// and the curve's evaluator, against the independent model of
// make_transient_kernels.py where values are compared.

#include <gtest/gtest.h>

#include <cmath>
#include <latch>
#include <string>
#include <thread>
#include <vector>

#include "effects/transient/TransientKernelFixture.h"
#include "effects/transient/TransientTestSupport.h"
#include "threads/MSynchronizer.h"

// This file's helpers, apart from its neighbours' in a unity build.
namespace MTransientProcessTestFile
{

using namespace TransientTest;

namespace
{

using Flags = MTransientPlugin::MKernelFlags;
using Mode = MTransientPlugin::MDetectorMode;
using Output = MTransientPlugin::MOutputMode;

// The fixture's input, main channels from index 0 and, swapped, as the side
// chain from the module's side-chain offset on.
struct Signal
{
    explicit Signal(MTransientPlugin& p, int channels = 2, int repeat = 1)
    {
        KernelFixture const& fx = KernelFixture::Get();
        int const n = fx.Length() * repeat;
        for (int c = 0; c < channels; ++c)
        {
            std::vector<float> x(static_cast<std::size_t>(n));
            for (int j = 0; j < n; ++j)
                x[static_cast<std::size_t>(j)] =
                    fx.inputs[static_cast<std::size_t>(c % 2)][static_cast<std::size_t>(j % fx.Length())] *
                    (1.0f + 0.25f * static_cast<float>(c / 2));
            input.push_back(x);
        }
        output.assign(input.size(), std::vector<float>(static_cast<std::size_t>(n), 0.0f));
        in.assign(static_cast<std::size_t>(p.channelSlots + channels), nullptr);
        for (int c = 0; c < channels; ++c)
        {
            in[static_cast<std::size_t>(c)] = input[static_cast<std::size_t>(c)].data();
            in[static_cast<std::size_t>(p.channelSlots + c)] = input[static_cast<std::size_t>(channels - 1 - c)].data();
            out.push_back(output[static_cast<std::size_t>(c)].data());
        }
    }
    int Length() const { return static_cast<int>(input[0].size()); }

    std::vector<std::vector<float>> input, output;
    std::vector<float*> in, out;
};

// A module at the fixture's rate and resolution.
struct Shaper : Module
{
    explicit Shaper(int channels = 2) : Module(Kind::Basic, KernelFixture::Get().rate, channels)
    {
        DynamicsModuleTest::SetValue(plugin.resolution, KernelFixture::Get().resolution);
        plugin.AnyChangeNotify();
    }
};

std::vector<std::vector<float>> Shaped(double link, int channels = 2, Mode::Enum mode = Mode::Accurate)
{
    Shaper s(channels);
    MTransientPlugin& p = s.plugin;
    DynamicsModuleTest::SetValue(p.linkChannels, link);
    DynamicsModuleTest::SetValue(p.attack, 6.0);
    DynamicsModuleTest::SetValue(p.sustain, -6.0);
    p.detectorMode.SetIndex(mode);
    p.AnyChangeNotify();
    Signal signal(p, channels);
    p.ProcessBasicPlugin(signal.in.data(), signal.out.data(), signal.Length());
    return signal.output;
}

} // namespace

// The flags follow the cached values, "Output" and the saturation amount in
// single precision; the curve only shapes an active attack; "Hybrid" is an
// approximated first and an exact second stage.
TEST(TransientDispatch, FlagsFollowTheSettings)
{
    struct Case
    {
        int mode;
        bool levelIndependent;
        double attack, sustain;
        bool curve;
        int output;
        float amount;
        Flags expected;
    };
    float const smallest = static_cast<float>(1e-8);
    Case const cases[] = {
        {Mode::Accurate,
         true,
         0.0,
         0.0,
         false,
         Output::Normal,
         0.0f,
         {0, false, true, true, true, false, false, false}},
        {Mode::Hybrid, true, 6.0, 0.0, true, Output::Difference, 0.5f, {1, true, true, false, true, true, true, false}},
        {Mode::Approximated,
         false,
         0.0,
         -3.0,
         true,
         Output::Transients,
         smallest,
         {2, false, false, false, false, false, false, true}},
        {Mode::Accurate,
         true,
         0.0,
         6.0,
         true,
         Output::Normal,
         std::nextafter(smallest, 1.0f),
         {0, true, true, true, true, false, false, true}},
        {Mode::Hybrid, false, -6.0, 6.0, false, Output::Normal, 1.0f, {0, true, false, false, true, false, true, true}},
    };
    Module m;
    MTransientPlugin& p = m.plugin;
    for (Case const& c : cases)
    {
        p.detectorMode.SetIndex(c.mode);
        SetSwitch(p.levelIndependent, c.levelIndependent);
        DynamicsModuleTest::SetValue(p.attack, c.attack);
        DynamicsModuleTest::SetValue(p.sustain, c.sustain);
        p.output.SetIndex(c.output);
        p.TransformationEnabled = c.curve;
        p.AnyChangeNotify();
        Flags const f = p.GetKernelFlags(c.amount);
        Flags const& e = c.expected;
        std::string const what = "mode " + std::to_string(c.mode) + " output " + std::to_string(c.output);
        EXPECT_EQ(f.OutputMode, e.OutputMode) << what;
        EXPECT_EQ(f.Saturate, e.Saturate) << what;
        EXPECT_EQ(f.LevelIndependent, e.LevelIndependent) << what;
        EXPECT_EQ(f.WindowedPower, e.WindowedPower) << what;
        EXPECT_EQ(f.WindowedLevel, e.WindowedLevel) << what;
        EXPECT_EQ(f.Transform, e.Transform) << what;
        EXPECT_EQ(f.AttackActive, e.AttackActive) << what;
        EXPECT_EQ(f.SustainActive, e.SustainActive) << what;
    }
}

// Whole blocks (detector, kernel, output gain) against the model: a half
// and a full link, the side chain with saturation, and the output gain with
// the compensation.
TEST(TransientDispatch, WholeBlocksMatchTheModel)
{
    KernelFixture const& fx = KernelFixture::Get();
    ASSERT_EQ(fx.blocks.size(), 4u);
    for (KernelFixture::BlockCase const& b : fx.blocks)
    {
        auto setting = [&](char const* key)
        {
            auto const found = b.settings.find(key);
            return found == b.settings.end() ? 0.0 : found->second;
        };
        Shaper s;
        MTransientPlugin& p = s.plugin;
        DynamicsModuleTest::SetValue(p.linkChannels, setting("link"));
        SetSwitch(p.levelIndependent, setting("li") != 0.0);
        p.detectorMode.SetIndex(static_cast<int>(setting("mode")));
        DynamicsModuleTest::SetValue(p.attack, setting("attack"));
        DynamicsModuleTest::SetValue(p.sustain, setting("sustain"));
        p.output.SetIndex(static_cast<int>(setting("output")));
        DynamicsModuleTest::SetValue(p.saturation, setting("saturation"));
        SetSwitch(p.sideChain, setting("sidechain") != 0.0);
        SetSwitch(p.gainCompensation, setting("compensation") != 0.0);
        DynamicsModuleTest::SetValue(p.outputGain, setting("gain"));
        p.AnyChangeNotify();
        Signal signal(p);
        p.ProcessBasicPlugin(signal.in.data(), signal.out.data(), signal.Length());
        ExpectMatches(fx.Output(b.output), signal.out.data(), signal.Length(), b.name);
    }
}

// "SideChain" reports the two input buses it reads, and one again after the
// next block without it.
TEST(TransientDispatch, TheSideChainReportsTwoUsedBusesUntilTheNextBlockWithoutIt)
{
    Shaper s;
    MTransientPlugin& p = s.plugin;
    Signal signal(p);
    SetSwitch(p.sideChain, true);
    p.ProcessBasicPlugin(signal.in.data(), signal.out.data(), 16);
    EXPECT_EQ(p.inputBusesInUse, 2);
    SetSwitch(p.sideChain, false);
    EXPECT_EQ(p.inputBusesInUse, 2);
    p.ProcessBasicPlugin(signal.in.data(), signal.out.data(), 16);
    EXPECT_EQ(p.inputBusesInUse, 1);
}

// Link amounts below 1e-5 give each channel its own squares and above
// 0.99999 one shared mean; 1e-5 and 0.99999 themselves already blend. With
// one channel the link changes nothing.
TEST(TransientDispatch, TheLinkAmountSwitchesAtItsThresholds)
{
    std::vector<std::vector<float>> const own = Shaped(0.0);
    std::vector<std::vector<float>> const shared = Shaped(1.0);
    EXPECT_NE(own, shared);
    EXPECT_EQ(Shaped(0.99e-5), own);
    EXPECT_NE(Shaped(1e-5), own);
    EXPECT_EQ(Shaped(0.999991), shared);
    EXPECT_NE(Shaped(0.99999), shared);
    EXPECT_EQ(Shaped(0.5, 1), Shaped(0.0, 1));
    EXPECT_EQ(Shaped(1.0, 1), Shaped(0.0, 1));
}

// Fully linked channels share one detector: from equal (cleared) states
// they get equal gains on every sample, whatever their own signals.
TEST(TransientDispatch, FullyLinkedChannelsGetEqualGains)
{
    for (Mode::Enum mode : {Mode::Approximated, Mode::Accurate, Mode::Hybrid})
    {
        std::vector<std::vector<float>> const out = Shaped(1.0, 4, mode);
        Shaper s(4);
        Signal signal(s.plugin, 4);
        int compared = 0;
        for (int j = 0; j < signal.Length(); ++j)
        {
            double gains[4];
            bool usable = true;
            for (int c = 0; c < 4; ++c)
            {
                float const x = signal.input[static_cast<std::size_t>(c)][static_cast<std::size_t>(j)];
                usable = usable && std::fabs(x) > 1e-3f;
                gains[c] = usable ? out[static_cast<std::size_t>(c)][static_cast<std::size_t>(j)] / x : 0.0;
            }
            if (!usable)
                continue;
            ++compared;
            for (int c = 1; c < 4; ++c)
                EXPECT_NEAR(gains[c], gains[0], 1e-6 * std::fabs(gains[0])) << "mode " << mode << " sample " << j;
        }
        EXPECT_GT(compared, 50);
    }
}

// A block longer than the scratch runs through the kernel in pieces: the
// result is that of a module whose scratch holds the whole block. A block
// of no samples changes nothing.
TEST(TransientDispatch, LongBlocksRunInPiecesWithTheSameResult)
{
    auto run = [](int maxBlock, int count)
    {
        Shaper s;
        MTransientPlugin& p = s.plugin;
        p.maxBlockSize = maxBlock;
        p.SetupBasicPlugin();
        DynamicsModuleTest::SetValue(p.attack, 6.0);
        DynamicsModuleTest::SetValue(p.sustain, -6.0);
        DynamicsModuleTest::SetValue(p.saturation, 0.6);
        DynamicsModuleTest::SetValue(p.linkChannels, 0.5);
        p.AnyChangeNotify();
        Signal signal(p, 2, 8);
        p.ProcessBasicPlugin(signal.in.data(), signal.out.data(), count);
        return std::pair(p.GetKernelScratchLength(), signal.output);
    };
    auto const [pieces, inPieces] = run(64, 1280);
    auto const [whole, inOne] = run(2048, 1280);
    EXPECT_EQ(pieces, 64);
    EXPECT_EQ(whole, 2048);
    EXPECT_EQ(inPieces, inOne);

    Shaper s;
    MTransientPlugin& p = s.plugin;
    Signal signal(p);
    for (auto& y : signal.output)
        std::fill(y.begin(), y.end(), 7.0f);
    double const before = p.MainVoice.LevelWindows[0].sum;
    p.ProcessBasicPlugin(signal.in.data(), signal.out.data(), 0);
    EXPECT_EQ(signal.output[0][0], 7.0f);
    EXPECT_EQ(p.MainVoice.LevelWindows[0].sum, before);
}

// With the curve enabled every block brings its evaluator up to date, also
// while the attack is at 0 dB and the block runs without the curve.
TEST(TransientDispatch, TheCurvesEvaluatorFollowsEditsAlsoWithoutAnActiveAttack)
{
    Shaper s;
    MTransientPlugin& p = s.plugin;
    p.TransformationEnabled = true;
    DynamicsModuleTest::SetValue(p.attack, 0.0);
    p.AnyChangeNotify();
    ASSERT_FALSE(p.GetKernelFlags(0.0f).Transform);
    ASSERT_NEAR(p.TransformationComputer.Get(0.2), 0.2, 1e-12);
    SetCurve(p.Transformation, KernelFixture::Get().curve);
    Signal signal(p);
    p.ProcessBasicPlugin(signal.in.data(), signal.out.data(), signal.Length());
    EXPECT_NEAR(p.TransformationComputer.Get(0.2), 0.35, 1e-12);
    EXPECT_EQ(signal.output, signal.input) << "no attack, no sustain: the input passes";
}

// While another thread holds the curve's lock a block does not wait: it
// runs with the curve compiled last and the next block compiles the edit.
TEST(TransientDispatch, ABusyCurveRunsTheBlockWithTheCurveCompiledLast)
{
    Shaper s;
    MTransientPlugin& p = s.plugin;
    p.TransformationEnabled = true;
    DynamicsModuleTest::SetValue(p.attack, 6.0);
    p.AnyChangeNotify();
    Signal signal(p);
    ASSERT_NE(p.Transformation.synchronizer, nullptr);
    std::latch held(1), processed(1);
    std::thread editor(
        [&]
        {
            MSynchronizer& lock = *p.Transformation.synchronizer;
            lock.Enter(true, 1, false);
            SetCurve(p.Transformation, KernelFixture::Get().curve);
            held.count_down();
            processed.wait();
            lock.Exit(1);
        });
    held.wait();
    p.ProcessBasicPlugin(signal.in.data(), signal.out.data(), 32);
    EXPECT_NEAR(p.TransformationComputer.Get(0.2), 0.2, 1e-12) << "the default line, compiled last";
    processed.count_down();
    editor.join();
    p.ProcessBasicPlugin(signal.in.data(), signal.out.data(), 32);
    EXPECT_NEAR(p.TransformationComputer.Get(0.2), 0.35, 1e-12);
}

// A loaded curve is compiled by the load itself, with room for its points.
TEST(TransientDispatch, ALoadedCurveIsCompiledByTheLoad)
{
    Shaper s;
    MTransientPlugin& p = s.plugin;
    std::string points;
    for (int i = 0; i <= 40; ++i)
        points += "<Point x=\"" + std::to_string(i / 40.0) + "\" y=\"" + std::to_string((i % 2) * 0.5) + "\"/>";
    Load(p, "#=\"1\" TransformationEnabled=\"1\"><Transformation>" + points + "</Transformation></S>");
    ASSERT_EQ(p.Transformation.items.GetCount(), 41);
    EXPECT_TRUE(p.TransformationEnabled);
    EXPECT_NEAR(p.TransformationComputer.Get(1.0 / 40.0), 0.5, 1e-9);
    EXPECT_NEAR(p.TransformationComputer.Get(2.0 / 40.0), 0.0, 1e-9);
}

} // namespace MTransientProcessTestFile
