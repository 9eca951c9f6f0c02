#include "dynamics/limiter/DOveveroMBPlugin.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "effects/dynamics/DynamicsPluginTestSupport.h"
#include "core/MAudioPluginInterface.h"
#include "dynamics/limiter/DOveveroPlugin.h"
#include "dynamics/MSaturatorPlugin.h"
#include "kernel/text/MStringTestSupport.h"

namespace DOveveroMBPluginTest
{
using DynamicsModuleTest::Configured;
using DynamicsModuleTest::QuietAdapter;
using DynamicsModuleTest::SetValue;
using DynamicsPluginTest::Load;
using DynamicsPluginTest::ParamsWithModule;
using DynamicsPluginTest::State;

// The multiband limiter as the registry makes it, bound to an adapter
// (which owns it from then on) and set up for 48 kHz stereo.
struct Multiband : Configured
{
    Multiband() : plugin(static_cast<DOveveroMBPlugin&>(DOveveroMBPluginInterface(ParamsWithModule())))
    {
        adapter.Adopt(plugin, 256);
    }
    DOveveroPlugin& Band(int i) { return dynamic_cast<DOveveroPlugin&>(plugin.GetBandPlugin(i)); }

    // Six bands at the given edges (Hz).
    void SetEdges(std::vector<double> const& hertz)
    {
        plugin.CreateDefaultBands(6, 0);
        for (std::size_t i = 0; i < hertz.size(); ++i)
            SetValue(*plugin.bandLimits[i], std::log10(hertz[i]));
    }
    // The per-block step, then the bands' rebuilds it asked for (served as
    // the framework serves them before a band's block).
    void Step()
    {
        plugin.UpdateBandThresholds();
        for (int b = 0; b < plugin.GetBandPluginCount(); ++b)
            if (plugin.GetBandPlugin(b).TakeUpdateNeeded())
                plugin.GetBandPlugin(b).AnyChangeNotify();
    }
    // Stereo blocks of 256 samples through the adapter; the left output.
    std::vector<float> Render(std::vector<float> const& x) { return adapter.RenderLeft(x); }

    DOveveroMBPlugin& plugin;
    QuietAdapter adapter;
};

struct OffsetCase
{
    double slope;
    std::vector<double> edges;
    std::vector<double> offsets;
    std::vector<double> compensated;
};

std::vector<double> List(std::string const& text)
{
    std::vector<double> values;
    std::istringstream in(text);
    std::string item;
    while (std::getline(in, item, ','))
        values.push_back(std::stod(item));
    return values;
}

// The "offsets" lines of the numpy model (make_limiter_fixtures.py).
std::vector<OffsetCase> ReadOffsets()
{
    std::vector<OffsetCase> cases;
    std::ifstream file("dynamics/fixtures/limiter_model.txt");
    std::string text;
    while (std::getline(file, text))
    {
        std::istringstream line(text);
        std::string kind;
        line >> kind;
        if (kind != "offsets")
            continue;
        OffsetCase c;
        std::string pair;
        while (line >> pair)
        {
            std::size_t const eq = pair.find('=');
            std::string const key = pair.substr(0, eq);
            std::string const value = pair.substr(eq + 1);
            if (key == "slope")
                c.slope = std::stod(value);
            else if (key == "edges")
                c.edges = List(value);
            else if (key == "u")
                c.offsets = List(value);
            else if (key == "compensated")
                c.compensated = List(value);
        }
        cases.push_back(c);
    }
    return cases;
}

} // namespace DOveveroMBPluginTest

using namespace DOveveroMBPluginTest;

TEST(LimiterMultiband, IdentityBandsAndPostStage)
{
    Multiband m;
    DOveveroMBPlugin& p = m.plugin;
    EXPECT_EQ(Text(p.GetPluginID()), "DOveveroMB");
    EXPECT_EQ(Text(p.GetPluginCategory()), "Dynamics");
    EXPECT_EQ(Text(p.name2), "RAzivuDuvoDorovuv");
    EXPECT_EQ(Text(p.name3), "RAzivuDuvoDorovuv");
    EXPECT_FALSE(p.basic);
    ASSERT_EQ(p.GetBandPluginCount(), 6);
    for (int b = 0; b < 6; ++b)
    {
        DOveveroPlugin& band = m.Band(b);
        EXPECT_TRUE(band.basic);
        EXPECT_TRUE(band.IsBandRole()) << b;
        EXPECT_EQ(band.thresholdCompensation, &p.thresholdCompensation);
    }
    auto* stage = dynamic_cast<MSaturatorPlugin*>(p.GetMasterPlugin());
    ASSERT_NE(stage, nullptr);
    EXPECT_EQ(stage->GetRole(), MSaturatorPlugin::Role::LimiterStage);
    EXPECT_EQ(Text(p.slope.GetName()), "Slope");
    EXPECT_EQ(p.slope.GetHostNumber(), 30);
    EXPECT_EQ(p.slope.GetEditedValue(), -3.0);
    EXPECT_EQ(p.GetMode(), DOveveroMBMode::Manual);

    // "Threshold" resolves to the post stage's threshold.
    int const direct = p.GetParameterByID(MStringT<60>("Saturation - Threshold"), nullptr);
    ASSERT_GE(direct, 0);
    EXPECT_EQ(p.GetParameterByID(MStringT<60>("Threshold"), nullptr), direct);
    EXPECT_EQ(p.GetAutomaton(direct).parameter, &stage->threshold);

    // The ceiling is the post stage's; without it, none.
    EXPECT_EQ(p.GetCeiling(), 1.0);
    p.masterEnabled = false;
    EXPECT_EQ(p.GetCeiling(), -1.0);
}

// The band offsets against the numpy model, the defaults running from -4.2
// dB (at 20 Hz) to -7.2 dB (at 20 kHz), and the threshold compensation that
// makes every band limit at its share of full scale.
TEST(LimiterMultiband, SlopeOffsetsAndCompensationMatchTheModel)
{
    auto const cases = ReadOffsets();
    ASSERT_EQ(cases.size(), 4u) << "dynamics/fixtures/limiter_model.txt";
    for (OffsetCase const& c : cases)
    {
        SCOPED_TRACE(c.slope);
        Multiband m;
        m.SetEdges(c.edges);
        SetValue(m.plugin.slope, c.slope);
        m.Step();
        for (int b = 0; b < 6; ++b)
            EXPECT_NEAR(m.Band(b).bandThresholdOffset, c.offsets[b], 1e-9) << b;

        m.plugin.SetMode(DOveveroMBMode::ThresholdCompensation);
        m.Step();
        double sum = 0.0;
        for (int b = 0; b < 6; ++b)
        {
            EXPECT_NEAR(m.Band(b).GetBuiltValues().thresholdGain, c.compensated[b], 1e-9) << b;
            sum += m.Band(b).GetBuiltValues().thresholdGain;
        }
        EXPECT_NEAR(sum, 1.0, 1e-9);
        EXPECT_EQ(m.plugin.outputFactor, 1.0f);
    }
    // A band shrunk to 20 Hz sits at -4.2 dB, one shrunk to 20 kHz at -7.2.
    double const edges[5] = {std::log10(20.0), 2.5, 3.0, 3.5, std::log10(20000.0)};
    double offsets[6];
    DOveveroMBPlugin::ComputeOffsets(-3.0, edges, 6, offsets);
    EXPECT_NEAR(offsets[0], -4.2, 1e-12);
    EXPECT_NEAR(offsets[5], -7.2, 1e-12);
}

// The modes: six bands at one offset each limit at 1/6 in the threshold
// mode; the output mode scales the sum instead; back to "Manual" the factor
// is 1 again and every band rebuilds.
TEST(LimiterMultiband, CompensationModes)
{
    Multiband m;
    m.SetEdges({100.0, 300.0, 1000.0, 3000.0, 8000.0});
    SetValue(m.plugin.slope, 0.0);
    m.Step();
    double const u = std::pow(10.0, -7.2 / 20.0);
    for (int b = 0; b < 6; ++b)
        EXPECT_NEAR(m.Band(b).GetBuiltValues().thresholdGain, u, 1e-12);

    struct Case
    {
        DOveveroMBMode::Enum mode;
        double compensation;
        float output;
        double bandGain;
        unsigned marked;
    } const cases[] = {
        {DOveveroMBMode::ThresholdCompensation, 1.0 / (6.0 * u), 1.0f, 1.0 / 6.0, 0x3f},
        {DOveveroMBMode::Manual, 1.0, 1.0f, u, 0x3f},
        {DOveveroMBMode::OutputGainCompensation, 1.0, static_cast<float>(1.0 / (6.0 * u)), u, 0},
        {DOveveroMBMode::Manual, 1.0, 1.0f, u, 0},
    };
    for (Case const& c : cases)
    {
        SCOPED_TRACE(DOveveroMBMode::Names[c.mode]);
        m.plugin.SetMode(c.mode);
        m.Step();
        EXPECT_NEAR(m.plugin.GetThresholdCompensation(), c.compensation, 1e-12);
        EXPECT_FLOAT_EQ(m.plugin.outputFactor, c.output);
        EXPECT_EQ(m.plugin.GetLastMarkedBands(), c.marked);
        for (int b = 0; b < 6; ++b)
            EXPECT_NEAR(m.Band(b).GetBuiltValues().thresholdGain, c.bandGain, 1e-12) << b;
    }
}

// Moving one crossover frequency moves the two bands beside it: only those
// rebuild.
TEST(LimiterMultiband, OnlyTheBandsThatMovedRebuild)
{
    Multiband m;
    m.SetEdges({100.0, 300.0, 1000.0, 3000.0, 8000.0});
    m.Step();
    m.Step();
    EXPECT_EQ(m.plugin.GetLastMarkedBands(), 0u);
    SetValue(*m.plugin.bandLimits[1], std::log10(400.0));
    m.plugin.UpdateBandThresholds();
    EXPECT_EQ(m.plugin.GetLastMarkedBands(), 0x6u);
    for (int b = 0; b < 6; ++b)
        EXPECT_EQ(m.plugin.GetBandPlugin(b).TakeUpdateNeeded(), b == 1 || b == 2) << b;
}

TEST(LimiterMultiband, StoresSlopeWhenItDiffersAndTheModeAlways)
{
    Multiband m;
    DOveveroMBPlugin& p = m.plugin;
    std::string const fresh = State(p);
    EXPECT_EQ(fresh.find("LimiterSlope"), std::string::npos) << fresh;
    EXPECT_NE(fresh.find("LimiterMode=\"Manual\""), std::string::npos) << fresh;

    SetValue(p.slope, -5.5);
    p.SetMode(DOveveroMBMode::ThresholdCompensation);
    std::string const saved = State(p);
    EXPECT_NE(saved.find("LimiterSlope=\"-5.5\""), std::string::npos) << saved;
    EXPECT_NE(saved.find("LimiterMode=\"Automatic threshold compensation\""), std::string::npos) << saved;

    struct Case
    {
        char const* inside;
        double slope;
        int mode;
    } const cases[] = {
        // Absent: the slope's default, the mode kept.
        {"/>", -3.0, DOveveroMBMode::ThresholdCompensation},
        {"LimiterSlope=\"40\" LimiterMode=\"Automatic output gain compensation\"/>", 12.0,
         DOveveroMBMode::OutputGainCompensation},
        {"LimiterSlope=\"-2\" LimiterMode=\"\"/>", -2.0, DOveveroMBMode::Manual},
        {"LimiterMode=\"Something else\"/>", -3.0, DOveveroMBMode::Manual},
    };
    for (Case const& c : cases)
    {
        SCOPED_TRACE(c.inside);
        p.SetMode(DOveveroMBMode::ThresholdCompensation);
        Load(p, c.inside);
        EXPECT_EQ(p.slope.GetEditedValue(), c.slope);
        EXPECT_EQ(p.GetMode(), c.mode);
    }
}

// Loud noise through the six band limiters and the post stage stays under
// the stage's ceiling.
TEST(LimiterMultiband, OutputStaysUnderThePostStagesCeiling)
{
    Multiband m;
    auto& stage = dynamic_cast<MSaturatorPlugin&>(*m.plugin.GetMasterPlugin());
    SetValue(stage.outputGain, -3.0);
    stage.AnyChangeNotify();
    std::vector<float> x(48000);
    unsigned state = 12345;
    for (float& s : x)
    {
        state = state * 1664525u + 1013904223u;
        s = 4.0f * (static_cast<float>(state >> 8) / 8388608.0f - 1.0f);
    }
    std::vector<float> const y = m.Render(x);
    float const c = static_cast<float>(std::pow(10.0, -3.0 / 20.0));
    float peak = 0.0f;
    for (float s : y)
        peak = std::max(peak, std::fabs(s));
    EXPECT_LE(peak, c * (1.0f + 1e-6f));
    EXPECT_GT(peak, 0.1f);
    EXPECT_NEAR(m.plugin.GetCeiling(), c, 1e-6);
}
