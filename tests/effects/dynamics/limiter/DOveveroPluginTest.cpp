#include "dynamics/limiter/DOveveroPlugin.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <fstream>
#include <map>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "effects/dynamics/DynamicsPluginTestSupport.h"
#include "core/MVoiceInfo.h"
#include "kernel/text/MStringTestSupport.h"

namespace DOveveroPluginTest
{
using DynamicsModuleTest::Configured;
using DynamicsModuleTest::GridParams;
using DynamicsModuleTest::SetValue;
using DynamicsModuleTest::XmlText;
using DynamicsPluginTest::Load;
using DynamicsPluginTest::ParamsWithModule;
using DynamicsPluginTest::State;

constexpr double DecibelToFactor = 0.11512925464970228;

// A plug-in standing in for a parent, with an identifier of the test's.
struct Parent : Configured
{
    explicit Parent(char const* id) : plugin(GridParams())
    {
        plugin.InitializePluginID(MStringT<60>(id), MStringT<60>("Tests"));
    }
    MAudioPlugin plugin;
};

// A limiter as the grid makes it (or inside a parent), initialised and set
// up for a rate and a channel count.
struct Limiter : Configured
{
    explicit Limiter(double rate = 48000.0, int channels = 2, MAudioPlugin* parent = nullptr)
        : plugin(static_cast<DOveveroPlugin&>(DOveveroPluginBasicInterface(ParamsWithModule())))
    {
        plugin.parent = parent;
        plugin.InitializePlugin();
        Prepare(rate, channels);
    }
    ~Limiter()
    {
        plugin.DestroyPlugin();
        delete &plugin;
    }
    void Prepare(double rate, int channels) { DynamicsModuleTest::PrepareModule(plugin, rate, channels); }
    // A change as the framework serves it outside a block.
    void Change() { plugin.AnyChangeNotify(); }

    // The signal through the block routine in blocks; the output.
    std::vector<std::vector<float>> Render(std::vector<std::vector<float>> x, int block = 256)
    {
        int const samples = static_cast<int>(x[0].size());
        for (int at = 0; at < samples; at += block)
        {
            int const n = std::min(block, samples - at);
            std::vector<float*> pointers;
            for (auto& channel : x)
                pointers.push_back(channel.data() + at);
            plugin.ProcessBasicPlugin(pointers.data(), pointers.data(), n);
        }
        return x;
    }

    DOveveroPlugin& plugin;
};

std::vector<std::string> StorageIdentifiers(MAudioPlugin& p)
{
    std::vector<std::string> ids;
    for (int i = 0; i < p.GetParameterListCount(); ++i)
        ids.push_back(Text(p.GetParameterListItem(i).GetStorageIdentifier(1, 0)));
    return ids;
}

std::vector<std::string> Names(MAudioPlugin& p)
{
    std::vector<std::string> names;
    for (int i = 0; i < p.GetParameterListCount(); ++i)
        names.push_back(Text(p.GetParameterListItem(i).GetName()));
    return names;
}

// Bursts of white noise at +12 dBFS (peaks up to 4) with quiet gaps.
std::vector<std::vector<float>> NoiseBursts(int channels, int samples, unsigned seed)
{
    std::mt19937 random(seed);
    std::uniform_real_distribution<float> noise(-4.0f, 4.0f);
    std::vector<std::vector<float>> x(channels, std::vector<float>(samples));
    for (int c = 0; c < channels; ++c)
        for (int i = 0; i < samples; ++i)
            x[c][i] = ((i / 2000) % 2 == 0 ? 1.0f : 0.05f) * noise(random);
    return x;
}

// The numpy model's lines (make_limiter_fixtures.py): key=value pairs by
// kind.
std::vector<std::pair<std::string, std::map<std::string, std::string>>> ReadModel()
{
    std::vector<std::pair<std::string, std::map<std::string, std::string>>> lines;
    std::ifstream file("dynamics/fixtures/limiter_model.txt");
    std::string text;
    while (std::getline(file, text))
    {
        std::istringstream line(text);
        std::string kind;
        line >> kind;
        std::map<std::string, std::string> values;
        std::string pair;
        while (line >> pair)
        {
            std::size_t const eq = pair.find('=');
            values[pair.substr(0, eq)] = pair.substr(eq + 1);
        }
        lines.emplace_back(kind, values);
    }
    return lines;
}

std::vector<double> List(std::string const& text)
{
    std::vector<double> values;
    std::istringstream in(text);
    std::string item;
    while (std::getline(in, item, ','))
        values.push_back(std::stod(item));
    return values;
}

} // namespace DOveveroPluginTest

using namespace DOveveroPluginTest;

TEST(LimiterModule, IdentityNamesAndCeiling)
{
    Limiter l;
    DOveveroPlugin& p = l.plugin;
    EXPECT_EQ(Text(p.GetPluginID()), "MBrickton");
    EXPECT_EQ(Text(p.visualName), "DOvevero");
    EXPECT_EQ(Text(p.name2), "ZAdezerudIrazivi");
    EXPECT_EQ(Text(p.name3), "ZAdezerudIrazivi");
    EXPECT_EQ(Text(p.name4), "MBrickton");
    EXPECT_EQ(Text(p.GetPluginCategory()), "Dynamics");
    EXPECT_TRUE(p.basic);
    EXPECT_TRUE(p.reportsGainReduction);
    EXPECT_TRUE(p.reportsLevelDetector);
    EXPECT_FALSE(p.AreMetersOn());
    EXPECT_EQ(p.GetCeiling(), 1.0);
    EXPECT_EQ(p.GetTailSamples(), 0);
    EXPECT_EQ(p.GetLatency(), 0);
}

// The parent's identifier "DOveveroMB", compared with letter case, gives the
// band set; anything else the stand-alone set.
TEST(LimiterModule, RoleDecidesTheParameterSet)
{
    std::vector<std::string> const standalone = {
        "#gain",      "#ceiling",    "#threshold1", "#kneesize1",           "#Advanced",
        "#attack",    "#release",    "#peakhold",   "#LookAheadRatio",      "#shapemode",
        "#character", "#Saturation", "#saturation", "#saturationthreshold", "#saturationmode"};
    std::vector<std::string> const band = {"#threshold", "#outputgain", "#kneesize1", "#Advanced",
                                           "#attack",    "#release",    "#peakhold",  "#LookAheadRatio",
                                           "#shapemode", "#character",  "#saturation"};
    struct Case
    {
        char const* parent;
        bool band;
    } const cases[] = {{nullptr, false}, {"DOveveroMB", true}, {"doveveromb", false}, {"MSaturatorMB", false}};
    for (Case const& c : cases)
    {
        SCOPED_TRACE(c.parent != nullptr ? c.parent : "no parent");
        Parent parent(c.parent != nullptr ? c.parent : "unused");
        Limiter l(48000.0, 2, c.parent != nullptr ? &parent.plugin : nullptr);
        EXPECT_EQ(l.plugin.IsBandRole(), c.band);
        EXPECT_EQ(StorageIdentifiers(l.plugin), c.band ? band : standalone);
    }
    // Row 15 is the band's "Saturation" member under the panel's name.
    Limiter l;
    std::vector<std::string> const names = Names(l.plugin);
    EXPECT_EQ(names[11], "Saturation");
    EXPECT_EQ(names[12], "Dry/Wet");
    EXPECT_EQ(Text(l.plugin.saturation.GetName()), "Dry/Wet");
    EXPECT_EQ(l.plugin.saturationMode.GetParameterValueCount(), 9);
    EXPECT_EQ(l.plugin.character.GetParameterValueCount(), 2);
    EXPECT_EQ(l.plugin.saturation.displayColor, 0xff00007fu);
}

TEST(LimiterModule, StoredSettingsKeepTheirDefaultsAndFallbacks)
{
    using Mode = DOveveroPlugin::CurveMode;
    Limiter l;
    DOveveroPlugin& p = l.plugin;
    std::string const fresh = State(p);
    // True hold on writes nothing; both curve modes are written by name.
    EXPECT_EQ(fresh.find("TrueHold"), std::string::npos) << fresh;
    EXPECT_NE(fresh.find("AttackMode=\"Fast\""), std::string::npos) << fresh;
    EXPECT_NE(fresh.find("ReleaseMode=\"Fast\""), std::string::npos) << fresh;
    EXPECT_EQ(fresh.find("CustomShapes"), std::string::npos) << fresh;
    EXPECT_EQ(fresh.find("MDynamicsMeters2"), std::string::npos) << fresh;

    p.trueHold = false;
    EXPECT_NE(State(p).find("TrueHold=\"0\""), std::string::npos) << State(p);

    struct Case
    {
        char const* inside;
        Mode::Enum attack;
        Mode::Enum release;
        bool trueHold;
    } const cases[] = {
        {"/>", Mode::Fast, Mode::Slow, true},
        {"AttackMode=\"Nothing\" ReleaseMode=\"\"/>", Mode::Fast, Mode::Fast, true},
        {"AttackMode=\"Extreme\" ReleaseMode=\"Slowest\" TrueHold=\"0\"/>", Mode::Extreme, Mode::Slowest, false},
    };
    for (Case const& c : cases)
    {
        SCOPED_TRACE(c.inside);
        p.attackMode = Mode::Custom;
        p.releaseMode = Mode::Custom;
        p.trueHold = !c.trueHold;
        Load(p, c.inside);
        EXPECT_EQ(p.attackMode, c.attack);
        EXPECT_EQ(p.releaseMode, c.release);
        EXPECT_EQ(p.trueHold, c.trueHold);
    }

    // A custom attack with a fast release stores the attack curve alone.
    p.attackMode = Mode::Custom;
    p.releaseMode = Mode::Fast;
    std::string const custom = State(p);
    EXPECT_NE(custom.find("<CustomShapes><CustomAttackShape"), std::string::npos) << custom;
    EXPECT_EQ(custom.find("CustomReleaseShape"), std::string::npos) << custom;
}

// The curve and the make-up gain of the engine record.
TEST(LimiterModule, ThresholdGivesAFlatCurveWithMakeUpGain)
{
    Limiter l;
    DOveveroPlugin& p = l.plugin;
    SetValue(p.threshold, 0.1);
    SetValue(p.kneeSize, 0.25);
    l.Change();
    MDynamicsProcessor::Settings const& s = p.GetBuiltSettings();
    EXPECT_DOUBLE_EQ(p.GetBuiltValues().thresholdGain, 0.01);
    EXPECT_DOUBLE_EQ(s.Threshold, 0.01);
    EXPECT_EQ(s.AutoGain, 1.0);
    EXPECT_EQ(s.InputGain, 1.0);
    EXPECT_EQ(s.OutputGain, 1.0);
    EXPECT_TRUE(s.HasShowShape);
    EXPECT_EQ(s.RMSLength, 0.0);

    // A fresh curve in the engine's domain after Prepare: rebuild the
    // points to read them.
    MEnvelope shape;
    DOveveroPlugin::CreateLimiterShape(shape, 0.01, 0.25, false);
    ASSERT_EQ(shape.items.GetCount(), 3);
    double const points[3][2] = {{0.0, 0.0}, {0.01, 0.01}, {1.0, 0.01}};
    for (int i = 0; i < 3; ++i)
    {
        EXPECT_EQ(shape.items.Point(i).x, points[i][0]);
        EXPECT_EQ(shape.items.Point(i).y, points[i][1]);
        EXPECT_EQ(shape.items.Point(i).curvature, 0.0);
    }
    EXPECT_FALSE(shape.items.Point(0).HasFlag(MEnvelopeItem::FixedX | MEnvelopeItem::FixedY));
    EXPECT_TRUE(shape.items.Point(2).HasFlag(MEnvelopeItem::FixedX));
    EXPECT_EQ(shape.items.Point(1).smoothX1, 0.25);
    EXPECT_EQ(shape.items.Point(1).smoothX2, 0.25);

    // "Clean" differs from "Crisp" only in the knee's rounding room.
    MEnvelope clean;
    DOveveroPlugin::CreateLimiterShape(clean, 0.01, 0.25, true);
    for (int i = 0; i < 3; ++i)
    {
        MEnvelopeItem const& a = shape.items.Point(i);
        MEnvelopeItem const& b = clean.items.Point(i);
        EXPECT_EQ(a.x, b.x);
        EXPECT_EQ(a.y, b.y);
        EXPECT_EQ(a.smoothX1, b.smoothX1);
        unsigned char const differs = i == 1 ? MEnvelopeItem::SymmetricWidthLimits : 0;
        EXPECT_EQ(a.flags ^ b.flags, differs) << i;
    }

    // The band role: no make-up; the threshold in dB with the offset and
    // the compensation factor.
    Parent parent("DOveveroMB");
    Limiter band(48000.0, 2, &parent.plugin);
    std::atomic<double> factor{0.5};
    band.plugin.thresholdCompensation = &factor;
    band.plugin.bandThresholdOffset = -6.0;
    SetValue(band.plugin.bandThreshold, 2.0);
    SetValue(band.plugin.outputGain, 6.0);
    band.Change();
    EXPECT_EQ(band.plugin.GetBuiltSettings().AutoGain, 0.0);
    EXPECT_EQ(band.plugin.GetBuiltSettings().InputGain, 1.0);
    EXPECT_NEAR(band.plugin.GetBuiltSettings().OutputGain, std::pow(10.0, 6.0 / 20.0), 1e-12);
    EXPECT_NEAR(band.plugin.GetBuiltValues().thresholdGain, 0.5 * std::pow(10.0, -4.0 / 20.0), 1e-12);
}

// Steady levels and latencies against the numpy model.
TEST(LimiterModule, SteadyLevelsAndLatenciesMatchTheModel)
{
    auto const model = ReadModel();
    ASSERT_FALSE(model.empty()) << "dynamics/fixtures/limiter_model.txt";
    int steady = 0;
    int latencies = 0;
    for (auto const& [kind, v] : model)
    {
        if (kind == "steady")
        {
            SCOPED_TRACE("v=" + v.at("v") + " gain=" + v.at("gain") + " level=" + v.at("level"));
            Limiter l;
            SetValue(l.plugin.threshold, std::stod(v.at("v")));
            SetValue(l.plugin.inputGain, std::stod(v.at("gain")));
            SetValue(l.plugin.ceilingGain, std::stod(v.at("ceiling")));
            SetValue(l.plugin.kneeSize, 0.0);
            l.Change();
            float const level = static_cast<float>(std::stod(v.at("level")));
            auto const y = l.Render(std::vector<std::vector<float>>(2, std::vector<float>(4096, level)));
            EXPECT_NEAR(y[0].back(), std::stod(v.at("out")), 2e-5);
            EXPECT_NEAR(y[1].back(), std::stod(v.at("out")), 2e-5);
            ++steady;
        }
        else if (kind == "latency")
        {
            double const rate = std::stod(v.at("rate"));
            SCOPED_TRACE("attack=" + v.at("attack") + " hold=" + v.at("hold") + " ratio=" + v.at("ratio"));
            Limiter l(rate);
            SetValue(l.plugin.attack, std::stod(v.at("attack")));
            SetValue(l.plugin.peakHold, std::stod(v.at("hold")));
            SetValue(l.plugin.lookAhead, std::stod(v.at("ratio")));
            l.Change();
            l.Render({{0.0f}, {0.0f}}, 1);
            EXPECT_EQ(l.plugin.GetLatency(), std::stoi(v.at("samples")));
            ++latencies;
        }
    }
    EXPECT_EQ(steady, 10);
    EXPECT_EQ(latencies, 7);
}

// The reported latency is the delay an impulse below the threshold takes.
TEST(LimiterModule, ReportedLatencyIsTheMeasuredImpulseDelay)
{
    struct Case
    {
        double rate;
        double attack;
        double hold;
        double ratio;
    } const cases[] = {
        {48000.0, 0.01, 0.05, 1.0}, {44100.0, 0.003, 0.0, 2.0}, {96000.0, 0.0, 0.0, 1.0}, {96000.0, 0.001, 0.002, 0.5}};
    for (Case const& c : cases)
    {
        SCOPED_TRACE(c.rate);
        Limiter l(c.rate);
        SetValue(l.plugin.attack, c.attack);
        SetValue(l.plugin.peakHold, c.hold);
        SetValue(l.plugin.lookAhead, c.ratio);
        l.Change();
        std::vector<std::vector<float>> x(2, std::vector<float>(8192, 0.0f));
        x[0][100] = 0.5f;
        x[1][100] = 0.5f;
        auto const y = l.Render(x);
        int const latency = l.plugin.GetLatency();
        int first = -1;
        for (int i = 0; i < 8192 && first < 0; ++i)
            if (std::fabs(y[0][i]) > 1e-6f)
                first = i;
        EXPECT_EQ(first - 100, latency);
        EXPECT_NEAR(y[0][100 + latency], 0.5f, 1e-6f);
    }
}

// Whatever goes in, no output sample of a stand-alone limiter exceeds its
// ceiling, at every rate.
TEST(LimiterModule, OutputNeverExceedsTheCeiling)
{
    double const rates[] = {44100.0, 48000.0, 96000.0};
    double const ceilings[] = {-6.0, -1.0, 0.0};
    unsigned seed = 1;
    for (double rate : rates)
        for (double ceilingDb : ceilings)
        {
            SCOPED_TRACE(std::to_string(rate) + " Hz, ceiling " + std::to_string(ceilingDb));
            Limiter l(rate);
            SetValue(l.plugin.ceilingGain, ceilingDb);
            SetValue(l.plugin.threshold, 0.7);
            SetValue(l.plugin.attack, 0.002);
            SetValue(l.plugin.release, 0.05);
            SetValue(l.plugin.saturation, 0.5);
            SetValue(l.plugin.saturationThreshold, 0.5);
            l.Change();
            auto const y = l.Render(NoiseBursts(2, 20000, seed++), 128);
            float const c = static_cast<float>(std::min(std::exp(ceilingDb * DecibelToFactor), 1.0));
            EXPECT_FLOAT_EQ(static_cast<float>(l.plugin.GetCeiling()), c);
            for (auto const& channel : y)
                for (float s : channel)
                    ASSERT_LE(std::fabs(s), c);
            // 0 dB only clamps: the loudest samples sit at full scale.
            if (ceilingDb == 0.0)
            {
                float peak = 0.0f;
                for (float s : y[0])
                    peak = std::max(peak, std::fabs(s));
                EXPECT_EQ(peak, 1.0f);
            }
        }
}

// The ceiling of every block is that of its level, through a level that
// holds, changes, comes back and takes a zero of either sign and the ends
// of its range.
TEST(LimiterModule, TheCeilingFollowsEachChangeOfItsLevel)
{
    Limiter l(48000.0);
    double const levels[] = {-6.0, -6.0, -1.0, -6.0, 0.0, -0.0, -24.0, -3.5, -6.0};
    unsigned seed = 7;
    for (double const ceilingDb : levels)
    {
        SetValue(l.plugin.ceilingGain, ceilingDb);
        l.Change();
        auto const y = l.Render(NoiseBursts(2, 1024, seed++), 128);
        float const c = static_cast<float>(std::min(std::exp(ceilingDb * DecibelToFactor), 1.0));
        EXPECT_EQ(static_cast<float>(l.plugin.GetCeiling()), c) << ceilingDb;
        for (auto const& channel : y)
            for (float s : channel)
                ASSERT_LE(std::fabs(s), c) << ceilingDb;
    }
}

// A band leaves its output unclamped (the multiband limiter has the
// ceiling); with saturation 0 it is the engine's output.
TEST(LimiterModule, BandRoleLeavesTheOutputUnclamped)
{
    Parent parent("DOveveroMB");
    Limiter band(48000.0, 2, &parent.plugin);
    SetValue(band.plugin.outputGain, 12.0);
    band.Change();
    auto const y = band.Render(std::vector<std::vector<float>>(2, std::vector<float>(2048, 0.9f)));
    // The threshold is 0 dB: 0.9 passes, then +12 dB.
    EXPECT_NEAR(y[0].back(), 0.9 * std::pow(10.0, 12.0 / 20.0), 1e-4);
    EXPECT_GT(y[0].back(), 1.0f);
}

// Saturation 0 held over blocks is no saturation at all; a move ramps over
// the next block, per voice, so that a second voice ramps as the first.
TEST(LimiterModule, SaturationRampsPerVoice)
{
    Limiter plain;
    Limiter saturated;
    SetValue(saturated.plugin.saturationThreshold, 0.3);
    saturated.plugin.saturationMode.SetIndex(MSaturationMode::Clip1);
    saturated.Change();
    auto const signal = NoiseBursts(2, 512, 7);
    EXPECT_EQ(plain.Render(signal), saturated.Render(signal));

    DOveveroPlugin& p = saturated.plugin;
    MVoiceInfo info;
    std::size_t const size = static_cast<std::size_t>(p.AllocateVoice(nullptr));
    std::vector<std::vector<char>> memory(3, std::vector<char>(size));
    DOveveroPlugin::MVoice* voices[3];
    for (int v = 0; v < 3; ++v)
    {
        p.AllocateVoice(reinterpret_cast<MVoiceData*>(memory[v].data()));
        voices[v] = reinterpret_cast<DOveveroPlugin::MVoice*>(memory[v].data());
        p.CreateVoice(info, voices[v]);
    }
    // The third voice is at 0.5 already: no ramp.
    voices[2]->previousAmount = 0.5;
    SetValue(p.saturation, 0.5);
    std::vector<std::vector<float>> outs[3];
    for (int v = 0; v < 3; ++v)
    {
        outs[v] = signal;
        float* pointers[] = {outs[v][0].data(), outs[v][1].data()};
        EXPECT_EQ(p.ProcessVoice(info, voices[v], pointers, pointers, 512, 0), 0);
    }
    // The second voice ramps as the first did.
    EXPECT_EQ(outs[0], outs[1]);
    // Without anti-aliasing and even harmonics the mix is linear in the
    // amount: the ramp's sample i lies between the dry and the fully
    // ramped output by i / 512.
    Limiter fresh;
    auto const dry = fresh.Render(signal, 512);
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < 512; ++i)
        {
            float const share = static_cast<float>(i) / 512.0f;
            ASSERT_NEAR(outs[0][c][i], dry[c][i] + share * (outs[2][c][i] - dry[c][i]), 2e-6f) << i;
        }
    EXPECT_NE(outs[2], dry);
    for (auto* voice : voices)
        voice->~MVoice();
}
