#include "dynamics/MDynamicsPlugin.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "DynamicsPluginTestSupport.h"
#include "events/MTryLocker.h"
#include "graphs/MZoomState.h"
#include "kernel/text/MStringTestSupport.h"
#include "support/plugin/NumberValueRange.h"
#include "values/MValueNumber.h"

namespace MDynamicsPluginTestCases
{
using namespace DynamicsPluginTest;

using Curve = MDynamicsPlugin::CurveMode;
constexpr double Rate = 48000.0;

double Db(double decibels)
{
    return std::pow(10.0, decibels / 20.0);
}

// The block applies the record in flight: a block of no samples.
void Take(MDynamicsPlugin& p)
{
    p.ProcessBasicPlugin(nullptr, nullptr, 0);
}

// The curve CreateShape makes of these items and gate, in linear amplitudes.
MEnvelope Expected(std::vector<MDynamicsProcessor::ItemSettings> const& items,
                   MDynamicsProcessor::GateSettings const* gate)
{
    MEnvelope shape;
    MDynamicsProcessor::CreateShape(items.data(), static_cast<int>(items.size()), gate, shape, 0.0, 0);
    return shape;
}

void ExpectSamePoints(MEnvelope const& actual, MEnvelope const& expected, double tolerance = 1e-12)
{
    ASSERT_EQ(actual.items.GetCount(), expected.items.GetCount());
    for (int i = 0; i < actual.items.GetCount(); ++i)
    {
        EXPECT_NEAR(actual.items.Point(i).x, expected.items.Point(i).x, tolerance) << "point " << i;
        EXPECT_NEAR(actual.items.Point(i).y, expected.items.Point(i).y, tolerance) << "point " << i;
        EXPECT_NEAR(actual.items.Point(i).smoothX1, expected.items.Point(i).smoothX1, tolerance) << "point " << i;
    }
}

MDynamicsProcessor::ItemSettings Item(double threshold, double ratio, double knee, double range = 96.0,
                                      bool above = true)
{
    MDynamicsProcessor::ItemSettings item;
    item.threshold = threshold;
    item.ratio = ratio;
    item.knee = knee;
    item.range = range;
    item.above = above;
    return item;
}

// A hand-built state of the fixtures folder (run from tests/effects), its
// line breaks removed.
std::string Fixture(char const* name)
{
    std::ifstream file(std::string("dynamics/fixtures/") + name);
    std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    text.erase(std::remove(text.begin(), text.end(), '\n'), text.end());
    return text;
}

bool HasAttribute(std::string const& state, std::string const& attribute)
{
    return state.find(" " + attribute + "=") != std::string::npos;
}

std::string AttributeValue(std::string const& state, std::string const& attribute)
{
    std::size_t const at = state.find(" " + attribute + "=\"");
    if (at == std::string::npos)
        return "(none)";
    std::size_t const from = at + attribute.size() + 3;
    return state.substr(from, state.find('"', from) - from);
}

// ---- the cases (in the namespace, so that a unity batch keeps them apart)

// ---- parameters ------------------------------------------------------------

TEST(DynamicsModule, ParametersFollowTheTableInOrder)
{
    struct Row
    {
        char const* name;
        char const* storedAs;
        double minimum, maximum, defaultValue; // continuous rows
        int version;
        char const* help; // the whole text; empty: a documentation entry
    };
    // The documentation texts come from the product's map, which a test
    // process has not: their help is empty.
    Row const rows[] = {
        {"General parameters", "#General", 0, 0, 0, 0, "<name>General parameters panel</name> contains the"},
        {"Input gain", "#gain", -24, 24, 0, 0, "<name>Input gain</name> defines gain applied to the incoming"},
        {"Output gain", "#outputgain", -24, 24, 0, 0, "<name>Output gain</name> defines the gain applied to the"},
        {"Temp gain", "#subgain", -24, 24, 0, 0, ""},
        {"Dry/Wet", "#depth", 0, 1, 1, 0, ""},
        {"Mode", "#ShapeMode", 0, 0, 0, 0, ""},
        {"Maximize", "#Maximize", 0, 1, 0, 0, "<name>Maximize</name> controls the automatic output gain"},
        {"Invert", "#Invert", 0, 0, 0, 110600, "<name>Invert</name> reverts the polarity of the compressed"},
        {"Link channels", "#LinkChannels", 0, 1, 1, 0, ""},
        {"Dynamic detection", "#Detector", 0, 0, 0, 0, "<name>Dynamic detection panel</name> contains the"},
        {"Attack", "#Attack", 0, 1, 0.01, 0, ""},
        {"Release", "#Release", 0.001, 5, 0.1, 0, ""},
        {"Release mode", "#ReleaseMode", 0, 0, 0, 0, ""},
        {"Auto speed", "#Speed", 0.001, 10, 1, 0, ""},
        {"Peak hold", "#PeakHold", 0, 1, 0, 0, ""},
        {"RMS length", "#RMSLength", 0, 0.1, 0.001, 0, ""},
        {"Look-ahead", "#LookAhead", 0, 1, 0, 0, ""},
        {"Side-chain", "#SideChain", 0, 0, 0, 0, ""},
        {"Minimal", "#sidechainhighpass", 20, 20000, 20, 0, "<name>Minimal frequency</name> defines the side-chain"},
        {"Maximal", "#sidechainlowpass", 20, 20000, 20000, 0, "<name>Maximal frequency</name> defines the side-"},
        {"Resonance", "#resonance", 0, 1, 0.5, 0, "<name>Resonance</name> defines the resonance of side-chain"},
        {"Side-chain gain", "#sidechaingain", -24, 24, 0, 110000, "<name>Side-chain gain</name> defines gain"},
        {"Use secondary input channel", "#usesecondarychannel", 0, 0, 0, 0, "<name>Use side-chain input</name>"},
        {"Gate", "#Gate", 0, 0, 0, 0, "<name>Gate panel</name> contains parameters for the noise-gate."},
        {"Threshold", "#gatethreshold", 0.01, 1, 0.2, 0, "<name>Threshold</name> defines the maximal signal level"},
        {"Size", "#gatesize", 0, 24, 6, 0, "<name>Size</name> defines size of the interval between the gate"},
        {"Knee", "#gateknee", 0, 1, 0.25, 0, "<name>Knee</name> defines the size of the smoothing knee."},
        {"Bottom", "#gatebottom", 0, 0.01, 0, 0, "<name>Bottom</name> defines the volume reached when the gate"},
        {"Processor 1", "#Processor1", 0, 0, 0, 0, "<name>Processor 1 panel</name> contains parameters of the"},
        {"Threshold", "#threshold1", 0.01, 1, 0.5, 0, "<name>Threshold</name> determines minimal signal level"},
        {"Ratio", "#ratio1", -1, 20, 1, 0, "<name>Ratio</name> defines the compression ratio of the input"},
        {"Knee size", "#kneesize1", 0, 1, 0.25, 0, "<name>Knee size</name> defines size of the knee."},
        {"Range", "#range1", 1, 96, 96, 0, "<name>Range</name> defines size of the interval above the threshold"},
        {"Processor 2", "#Processor2", 0, 0, 0, 0, "<name>Processor 2 panel</name> contains parameters of the"},
        {"Threshold", "#threshold2", 0.01, 1, 0.25, 0, "<name>Threshold</name> determines minimal signal level"},
        {"Ratio", "#ratio2", -1, 20, 1, 0, "<name>Ratio</name> defines the compression ratio of the input"},
        {"Knee size", "#kneesize2", 0, 1, 0.25, 0, "<name>Knee size</name> defines size of the knee."},
        {"Range", "#range2", 1, 96, 96, 0, "<name>Range</name> defines size of the interval above the threshold"},
    };
    Module m;
    MDynamicsPlugin& p = m.plugin;
    int const count = static_cast<int>(std::size(rows));
    ASSERT_EQ(p.GetParameterListCount(), count);
    for (int i = 0; i < count; ++i)
    {
        Row const& row = rows[i];
        MParameterWithGUI& parameter = p.GetParameterListItem(i);
        SCOPED_TRACE(std::to_string(i + 1) + " " + row.name);
        EXPECT_EQ(Text(parameter.GetName()), row.name);
        EXPECT_EQ(Text(parameter.GetStorageIdentifier(1, 0)), row.storedAs);
        EXPECT_EQ(parameter.GetHostNumber(), row.version);
        std::string const help = Text(parameter.GetHelpText());
        if (row.help[0] == '\0')
            EXPECT_EQ(help, "");
        else
            EXPECT_EQ(help.rfind(row.help, 0), 0u) << help;
        if (auto* continuous = dynamic_cast<MParameterDoubleBase*>(&parameter))
        {
            NumberValueRange const range = RangeOfNumberValue(*continuous->GetValue());
            EXPECT_EQ(range.minimum, row.minimum);
            EXPECT_EQ(range.maximum, row.maximum);
            EXPECT_EQ(range.defaultValue, row.defaultValue);
            EXPECT_EQ(continuous->GetParameterEdited(), continuous->GetValue()->ValueToRatio(row.defaultValue));
        }
    }
    // Two help texts checked word for word, not only by their start.
    EXPECT_EQ(Text(p.invert.GetHelpText()),
              "<name>Invert</name> reverts the polarity of the compressed signal, so the <reference>Dry/Wet"
              "</reference> can then be used to invert the transfer shape. It can be used to convert a gate into a "
              "ducker for example, dry/wet can then serve as amount of ducking.");
    EXPECT_EQ(Text(p.gateBottom.GetHelpText()),
              "<name>Bottom</name> defines the volume reached when the gate is fully closed, hence the Threshold "
              "minus Size. In most cases you can leave this set to <value>silence</value>.");

    // Sections and switches.
    EXPECT_FALSE(p.generalGroup.HasSwitch());
    EXPECT_FALSE(p.detectorGroup.HasSwitch());
    EXPECT_EQ(p.detectorGroup.displayColor, 0xff7d7f00u);
    EXPECT_EQ(p.sideChainGroup.displayColor, 0xff1b7f00u);
    struct Section
    {
        MParameterGroup& group;
        bool on;
    } const sections[] = {
        {p.sideChainGroup, false}, {p.gateGroup, false}, {p.processor1Group, true}, {p.processor2Group, false}};
    for (Section const& s : sections)
    {
        EXPECT_TRUE(s.group.HasSwitch()) << Text(s.group.GetName());
        EXPECT_EQ(s.group.IsOn(), s.on) << Text(s.group.GetName());
    }
    EXPECT_EQ(p.invert.GetButtonType(), MParameterButtonType::Push);
    EXPECT_EQ(p.useSecondaryChannel.GetButtonType(), MParameterButtonType::Switch);
    EXPECT_EQ(Text(p.inputGain.GetAlternativeName()), "Input");
    EXPECT_EQ(Text(p.outputGain.GetAlternativeName()), "Output");
    EXPECT_EQ(Text(p.minimalFrequency.GetAlternativeName()), "Min freq");
    EXPECT_EQ(Text(p.maximalFrequency.GetAlternativeName()), "Max freq");
    EXPECT_EQ(Text(p.useSecondaryChannel.GetAlternativeName()), "Use side-chain input");

    // Enumerations, their defaults and the "Off" ends.
    EXPECT_EQ(p.shapeMode.GetIndex(), MDynamicsProcessor::MShapeProcessor::Mode::Squared);
    ASSERT_EQ(p.shapeMode.value.GetItemCount(), 3);
    EXPECT_STREQ(p.shapeMode.value.GetNames()[2], "Logarithmic");
    EXPECT_EQ(p.releaseTimeMode.GetIndex(), MDynamicsProcessorFollower::MReleaseTimeProcessor::Mode::Manual);
    ASSERT_EQ(p.releaseTimeMode.value.GetItemCount(), 6);
    EXPECT_STREQ(p.releaseTimeMode.value.GetNames()[5], "Opto");
    EXPECT_EQ(Text(p.lookAhead.GetParameterValueTextFrom01(0.0)), "Off");
    EXPECT_EQ(Text(p.rmsLength.GetParameterValueTextFrom01(0.0)), "Off");
    EXPECT_EQ(Text(p.minimalFrequency.GetParameterValueTextFrom01(0.0)), "Off");
    EXPECT_EQ(Text(p.maximalFrequency.GetParameterValueTextFrom01(1.0)), "Off");
    EXPECT_EQ(Text(p.range1.GetParameterValueTextFrom01(1.0)), "Off");
    EXPECT_TRUE(p.lookAhead.IsStepped()) << "the look-ahead is never interpolated";
    EXPECT_FALSE(p.threshold1.IsStepped());
    // The ratio's control is drawn from 1, which lies at 2/21 of -1 .. 20.
    EXPECT_DOUBLE_EQ(p.ratio1.value.GetOriginPosition(), 2.0 / 21.0);
    EXPECT_EQ(p.range2.value.GetOriginPosition(), 0.0);
    EXPECT_EQ(p.gateSize.value.GetOriginPosition(), 0.0);

    // The flags a new module starts with.
    EXPECT_TRUE(p.trueHold);
    EXPECT_EQ(p.attackMode, Curve::Fast);
    EXPECT_EQ(p.releaseMode, Curve::Fast);
    EXPECT_FALSE(p.expander1 || p.expander2 || p.enabledCustomShape || p.doNotLimitAbove0dB);
}

// The full module has the wide gain range and its modulators; its
// parameters are the Basic variant's, and it registers them with the
// custom shape's points (version 61) and the side-chain equalizer's 42 band
// parameters (version 100100) behind them.
TEST(DynamicsModule, FullAndBasicVariantsShareTheParametersAndTheFullOneRegistersTheExtensions)
{
    Module basic;
    Module full(true);
    EXPECT_TRUE(basic.plugin.basic);
    EXPECT_FALSE(full.plugin.basic);
    ASSERT_EQ(full.plugin.GetParameterListCount(), basic.plugin.GetParameterListCount());
    for (int i = 0; i < basic.plugin.GetParameterListCount(); ++i)
        EXPECT_EQ(Text(full.plugin.GetParameterListItem(i).GetStorageIdentifier(1, 0)),
                  Text(basic.plugin.GetParameterListItem(i).GetStorageIdentifier(1, 0)));
    EXPECT_EQ(full.plugin.inputGain.value.GetMaximum(), 48.0);
    EXPECT_EQ(full.plugin.tempGain.value.GetMinimum(), -48.0);
    EXPECT_EQ(full.plugin.sideChainGain.value.GetMaximum(), 48.0);
    EXPECT_EQ(full.plugin.lfos.GetCount(), 4);
    EXPECT_EQ(full.plugin.multiParameterCount, 64);
    EXPECT_EQ(basic.plugin.lfos.GetCount(), 0);
    EXPECT_EQ(Text(full.plugin.GetPluginID()), "MDynamics");
    EXPECT_EQ(Text(full.plugin.GetPluginCategory()), "Dynamics");
    EXPECT_EQ(full.plugin.inputBusCount, 2);
    EXPECT_TRUE(full.plugin.reportsGainReduction && full.plugin.reportsLevelDetector);
    EXPECT_TRUE(full.plugin.auditionDifferenceAvailable);

    MDynamicsPlugin& p = full.plugin;
    int customShape = 0;
    int equalizer = 0;
    for (int i = 0; i < p.GetAutomationCount(); ++i)
    {
        std::string const name = p.GetAutomaton(i).hostName;
        int const version = p.GetAutomaton(i).parameter->GetHostNumber();
        if (name.rfind("Custom shape - ", 0) == 0)
        {
            ++customShape;
            EXPECT_EQ(version, 61) << name;
        }
        else if (name.rfind("EQ ", 0) == 0)
        {
            ++equalizer;
            EXPECT_GE(version, 100100) << name;
        }
    }
    EXPECT_EQ(customShape, 128);
    EXPECT_EQ(equalizer, 42);
}

// A plug-in that offers its modules no side chain reduces the bus count
// before their parameters are made: no side-chain gain and no secondary
// input switch, and one bus in use whatever the side-chain section says.
TEST(DynamicsModule, OneInputBusLeavesOutTheSideChainInputParameters)
{
    DynamicsModuleTest::Configure();
    auto& p = static_cast<MDynamicsPlugin&>(MDynamicsPluginBasicInterface(ParamsWithModule()));
    p.inputBusCount = 1;
    p.InitializePlugin();
    p.sampleRate = Rate;
    p.dspChannels = 2;
    p.SetupBasicPlugin();
    EXPECT_EQ(p.GetParameterListCount(), 36);
    EXPECT_EQ(Text(p.GetParameterListItem(21).GetName()), "Gate");
    SetSection(p.sideChainGroup, true);
    p.AnyChangeNotify();
    Take(p);
    EXPECT_TRUE(p.GetBuiltValues().sideChainEnabled);
    EXPECT_FALSE(p.GetBuiltValues().secondaryChannel);
    EXPECT_EQ(p.GetBuiltValues().sideChainGain, 1.0);
    EXPECT_EQ(p.inputBusesInUse, 1);
    p.DestroyPlugin();
    delete &p;
}

// ---- storage ---------------------------------------------------------------

TEST(DynamicsModule, AFreshModuleSavesTrueHoldAndTheFastReleaseCurveButNotTheAttackCurve)
{
    Module m;
    std::string const state = State(m.plugin);
    EXPECT_EQ(AttributeValue(state, "TrueHold"), "1");
    EXPECT_EQ(AttributeValue(state, "ReleaseMode"), "Fast");
    EXPECT_FALSE(HasAttribute(state, "AttackMode"));
    for (char const* off : {"DoNotLimitAbove0dB", "EnabledCustomShape", "Expander1", "Expander2"})
        EXPECT_FALSE(HasAttribute(state, off)) << off;
    // The engine's own keys are always written.
    EXPECT_EQ(AttributeValue(state, "LinkChannels"), "1");
    EXPECT_EQ(AttributeValue(state, "LookAheadDelay"), "0");
    EXPECT_EQ(AttributeValue(state, "EnabledSideChain"), "0");
    EXPECT_NE(state.find("<graph>"), std::string::npos);
    EXPECT_NE(state.find("<CustomShapes/>"), std::string::npos);
    EXPECT_EQ(state.find("<Zoom"), std::string::npos) << "a full view leaves no trace";
}

// The asymmetries of the stored flags and curve modes, from hand-built
// states: a missing true hold is off although a new module has it on, a
// missing release mode is "Slow" while an empty or unknown one is "Fast",
// and an unknown attack mode is "Fast".
TEST(DynamicsModule, LoadingGivesTheFlagsAndModesTheirStoredMeaning)
{
    struct Case
    {
        char const* inside;
        bool trueHold;
        Curve::Enum attack;
        Curve::Enum release;
        bool custom, expander1, expander2, limit;
    } const cases[] = {
        {"/>", false, Curve::Fast, Curve::Slow, false, false, false, false},
        {"ReleaseMode=\"Nonsense\"/>", false, Curve::Fast, Curve::Fast, false, false, false, false},
        {"ReleaseMode=\"\"/>", false, Curve::Fast, Curve::Fast, false, false, false, false},
        {"TrueHold=\"1\" ReleaseMode=\"Fast\"/>", true, Curve::Fast, Curve::Fast, false, false, false, false},
        {"AttackMode=\"Extreme\" ReleaseMode=\"Medium\"/>", false, Curve::Extreme, Curve::Medium, false, false, false,
         false},
        {"AttackMode=\"bogus\" ReleaseMode=\"Slowest\"/>", false, Curve::Fast, Curve::Slowest, false, false, false,
         false},
        {"AttackMode=\"Custom (logarithmic)\" ReleaseMode=\"Custom\"/>", false, Curve::CustomLogarithmic, Curve::Custom,
         false, false, false, false},
        {"EnabledCustomShape=\"1\" Expander1=\"1\" Expander2=\"1\" DoNotLimitAbove0dB=\"1\"/>", false, Curve::Fast,
         Curve::Slow, true, true, true, true},
    };
    for (Case const& c : cases)
    {
        SCOPED_TRACE(c.inside);
        Module m;
        MDynamicsPlugin& p = m.plugin;
        Load(p, c.inside);
        EXPECT_EQ(p.trueHold, c.trueHold);
        EXPECT_EQ(p.attackMode, c.attack);
        EXPECT_EQ(p.releaseMode, c.release);
        EXPECT_EQ(p.enabledCustomShape, c.custom);
        EXPECT_EQ(p.expander1, c.expander1);
        EXPECT_EQ(p.expander2, c.expander2);
        EXPECT_EQ(p.doNotLimitAbove0dB, c.limit);
        // What the follower runs with.
        EXPECT_EQ(p.GetBuiltSettings().TrueHold, c.trueHold);
        EXPECT_EQ(p.GetBuiltSettings().AttackMode, c.attack);
        EXPECT_EQ(p.GetBuiltSettings().ReleaseMode, c.release);
        // Saved again, each flag and mode comes back as it was loaded.
        std::string const state = State(p);
        EXPECT_EQ(HasAttribute(state, "TrueHold"), c.trueHold);
        EXPECT_EQ(HasAttribute(state, "AttackMode"), c.attack != Curve::Fast);
        EXPECT_EQ(HasAttribute(state, "ReleaseMode"), c.release != Curve::Slow);
        EXPECT_EQ(HasAttribute(state, "Expander2"), c.expander2);
    }
}

// The same asymmetries from the hand-built fixture files, and a fresh
// module's stored form: its start tag exactly (the core's marker and LFO
// block size, then the module's settings in their order, nothing at its
// default but these) and its children in order.
TEST(DynamicsModule, TheStorageFixtures)
{
    {
        Module m;
        std::string const state = State(m.plugin);
        std::string const fixture = Fixture("dynamics_fresh_state.xml");
        EXPECT_EQ(state.substr(0, state.find('>') + 1), fixture.substr(0, fixture.find('>') + 1));
        EXPECT_LT(state.find("<graph>"), state.find("<CustomShapes/>"));
        EXPECT_EQ(state.find("<graph>"), state.find('>') + 1) << "the graph is the first child";
    }
    struct Case
    {
        char const* file;
        bool trueHold;
        Curve::Enum attack;
        Curve::Enum release;
    } const cases[] = {
        {"dynamics_without_release_mode.xml", true, Curve::Fast, Curve::Slow},
        {"dynamics_unknown_release_mode.xml", true, Curve::Medium, Curve::Fast},
        {"dynamics_without_true_hold.xml", false, Curve::Fast, Curve::Fast},
        {"dynamics_custom_release.xml", true, Curve::Fast, Curve::CustomLogarithmic},
    };
    for (Case const& c : cases)
    {
        SCOPED_TRACE(c.file);
        Module m;
        MDynamicsPlugin& p = m.plugin;
        std::string const text = Fixture(c.file);
        ASSERT_FALSE(text.empty());
        Load(p, text.substr(3));
        EXPECT_EQ(p.trueHold, c.trueHold);
        EXPECT_EQ(p.attackMode, c.attack);
        EXPECT_EQ(p.releaseMode, c.release);
        EXPECT_EQ(p.GetBuiltSettings().TrueHold, c.trueHold);
        EXPECT_EQ(p.GetBuiltSettings().ReleaseMode, c.release);
    }
    // The custom release curve is loaded; the attack curve, its mode not
    // custom, is not.
    Module fresh;
    int const attackPoints = fresh.plugin.engine.GetAttackCurve().items.GetCount();
    Module m;
    Load(m.plugin, Fixture("dynamics_custom_release.xml").substr(3));
    MEnvelope const& release = m.plugin.engine.GetReleaseCurve();
    ASSERT_EQ(release.items.GetCount(), 3);
    EXPECT_DOUBLE_EQ(release.items.Point(1).x, 0.4);
    EXPECT_DOUBLE_EQ(release.items.Point(1).y, 2.0);
    EXPECT_EQ(m.plugin.engine.GetAttackCurve().items.GetCount(), attackPoints);
    std::string const state = State(m.plugin);
    EXPECT_NE(state.find("<CustomReleaseShape>"), std::string::npos);
    EXPECT_EQ(state.find("<CustomAttackShape"), std::string::npos);
}

// A custom curve is stored only in a custom mode: a release curve kept in a
// state whose release mode is not custom is not loaded, so the follower's
// default stays.
TEST(DynamicsModule, ACustomReleaseCurveIsStoredOnlyInACustomReleaseMode)
{
    Module source;
    MDynamicsPlugin& p = source.plugin;
    p.releaseMode = Curve::Custom;
    MEnvelope& curve = p.engine.GetReleaseCurve();
    curve.items.Clear();
    curve.items.Add(new MEnvelopeItem(0.0, 0.5, 0.0));
    curve.items.Add(new MEnvelopeItem(0.4, 2.0, 0.0));
    curve.items.Add(new MEnvelopeItem(1.0, 1.0, 0.0));
    std::string const custom = State(p);
    std::size_t const at = custom.find("<CustomShapes>");
    ASSERT_NE(at, std::string::npos) << custom;
    EXPECT_NE(custom.find("<CustomReleaseShape", at), std::string::npos);
    EXPECT_EQ(custom.find("<CustomAttackShape", at), std::string::npos);
    std::string const shapes = custom.substr(at, custom.find("</CustomShapes>") - at) + "</CustomShapes>";

    // Loaded in a custom mode, the curve comes back.
    {
        Module target;
        Load(target.plugin, "ReleaseMode=\"Custom\">" + shapes + "</S>");
        MEnvelope const& loaded = target.plugin.engine.GetReleaseCurve();
        ASSERT_EQ(loaded.items.GetCount(), 3);
        EXPECT_DOUBLE_EQ(loaded.items.Point(1).x, 0.4);
        EXPECT_DOUBLE_EQ(loaded.items.Point(1).y, 2.0);
    }
    // In another mode it is neither loaded nor saved.
    {
        Module target;
        int const before = target.plugin.engine.GetReleaseCurve().items.GetCount();
        Load(target.plugin, "ReleaseMode=\"Medium\">" + shapes + "</S>");
        EXPECT_EQ(target.plugin.engine.GetReleaseCurve().items.GetCount(), before);
        EXPECT_EQ(State(target.plugin).find("CustomReleaseShape"), std::string::npos);
    }
}

// Both side-chain frequencies store the base-10 logarithm of their value.
TEST(DynamicsModule, SideChainFrequenciesStoreTheirLogarithm)
{
    Module m;
    MDynamicsPlugin& p = m.plugin;
    SetValue(p.minimalFrequency, 1000.0);
    SetValue(p.maximalFrequency, 100.0);
    std::string const state = State(p);
    EXPECT_EQ(AttributeValue(state, "#sidechainhighpass"), "3");
    EXPECT_EQ(AttributeValue(state, "#sidechainlowpass"), "2");

    Module other;
    Load(other.plugin, "#=\"1\" #sidechainhighpass=\"3\" #sidechainlowpass=\"4\"/>");
    EXPECT_NEAR(other.plugin.minimalFrequency.GetEditedValue(), 1000.0, 1e-9);
    EXPECT_NEAR(other.plugin.maximalFrequency.GetEditedValue(), 10000.0, 1e-9);
}

// The graph's zoom, which only the graph editor changes, goes back as it
// came; the side-chain section's switch is the preprocessor's "EnabledSideChain".
TEST(DynamicsModule, TheZoomGoesBackAsItCameAndTheSideChainSwitchIsTheEnginesFlag)
{
    Module m;
    MDynamicsPlugin& p = m.plugin;
    Load(p, "EnabledSideChain=\"1\"><Zoom MinX=\"0.25\" MaxY=\"0.5\" LX=\"1\"/></S>");
    EXPECT_TRUE(p.sideChainGroup.IsOn());
    EXPECT_TRUE(p.engine.preprocessor.sideChainEnabled);
    std::string const state = State(p);
    EXPECT_NE(state.find("<Zoom MinX=\"0.25\" MaxY=\"0.5\" LX=\"1\"/>"), std::string::npos) << state;
    EXPECT_EQ(AttributeValue(state, "EnabledSideChain"), "1");
    // The element the module keeps is what a graph editor's zoom state reads.
    MXmlItem holder(MStringT<60>("holder"));
    *holder.GetSubItem(MStringT<60>("Zoom")) = p.zoomState;
    MZoomState zoom;
    MXmlStore zoomStore(holder, false);
    zoom.Store(zoomStore, MStringT<60>("Zoom"));
    EXPECT_EQ(zoom.MinX, 0.25);
    EXPECT_EQ(zoom.MaxX, 1);
    EXPECT_EQ(zoom.MaxY, 0.5);
    EXPECT_EQ(zoom.LX, 1);
    EXPECT_EQ(zoom.LY, 0);

    SetSection(p.sideChainGroup, false);
    Load(p, "/>");
    EXPECT_FALSE(p.sideChainGroup.IsOn());
    EXPECT_EQ(State(p).find("<Zoom"), std::string::npos);
}

// The saved switch is the section's, also while every section is off and
// the engine keeps the preprocessor as it was.
TEST(DynamicsModule, TheSavedSideChainSwitchIsTheSectionsWithTheDynamicsOff)
{
    Module m;
    MDynamicsPlugin& p = m.plugin;
    SetSection(p.processor1Group, false);
    SetSection(p.sideChainGroup, true);
    m.Change();
    Take(p);
    EXPECT_TRUE(p.engine.dynamicsOff);
    EXPECT_FALSE(p.engine.preprocessor.sideChainEnabled);
    EXPECT_EQ(AttributeValue(State(p), "EnabledSideChain"), "1");
    EXPECT_FALSE(p.engine.preprocessor.sideChainEnabled) << "saving leaves the engine alone";
}

// Saving reads what the blocks apply: with a record in flight and a block
// running on another thread, it waits until that block has taken the record,
// without holding the block up.
TEST(DynamicsModule, SavingWaitsForTheRunningBlockToTakeTheRecordInFlight)
{
    Module m;
    MDynamicsPlugin& p = m.plugin;
    Take(p);
    int const before = p.GetRecordsTaken();
    std::atomic<bool> holding{false};
    std::atomic<bool> saving{false};
    std::thread audio(
        [&]
        {
            MTryLocker block(p.GetProcessingLock());
            holding = block.IsHolding();
            while (!saving)
                std::this_thread::yield();
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            m.Render(Sine(2, 256, -20.0));
        });
    while (!holding)
        std::this_thread::yield();
    SetValue(p.lookAhead, 0.005);
    m.Change();
    EXPECT_EQ(p.GetRecordsTaken(), before) << "a block runs: the record waits for the next one";
    saving = true;
    std::string const state = State(p);
    audio.join();
    EXPECT_EQ(p.GetRecordsTaken(), before + 1);
    EXPECT_EQ(AttributeValue(state, "LookAheadDelay"), "240");
}

// A stored graph of fewer than two points is the straight line again.
TEST(DynamicsModule, AGraphOfFewerThanTwoPointsLoadsAsTheStraightLine)
{
    Module m;
    MDynamicsPlugin& p = m.plugin;
    p.enabledCustomShape = true;
    Load(p, "EnabledCustomShape=\"1\"><graph><Point x=\"0.3\" y=\"0.7\"/></graph></S>");
    ASSERT_EQ(p.shapeEnvelope.items.GetCount(), 2);
    EXPECT_EQ(p.shapeEnvelope.items.Point(0).y, 0.0);
    EXPECT_EQ(p.shapeEnvelope.items.Point(1).x, 1.0);
    EXPECT_EQ(p.shapeEnvelope.items.Point(1).y, 1.0);
}

// ---- the engine settings a change gives ------------------------------------

TEST(DynamicsModule, RatiosReachTheCurveAsTheirEngineRatio)
{
    struct Case
    {
        double ratio;
        double engine;
    } const cases[] = {
        {20.0, 1.7e308}, {19.999, 19.999}, {4.0, 4.0}, {1.0, 1.0}, {0.5, 1.0 / 1.5}, {0.0, 0.5}, {-1.0, 1.0 / 3.0},
    };
    for (Case const& c : cases)
    {
        SCOPED_TRACE(c.ratio);
        EXPECT_EQ(MDynamicsPlugin::EngineRatio(c.ratio), c.engine);
        Module m;
        MDynamicsPlugin& p = m.plugin;
        SetValue(p.threshold1, 0.3);
        SetValue(p.ratio1, c.ratio);
        SetValue(p.knee1, 0.1);
        SetValue(p.range1, 40.0);
        m.Change();
        ExpectSamePoints(p.GetBuiltSettings().Shape, Expected({Item(0.09, c.engine, 0.1, 40.0)}, nullptr));
    }
}

// Both processors in their order, an expander working below its threshold,
// and a threshold of exactly 0 dB without its knee.
TEST(DynamicsModule, ProcessorsBecomeCurveItemsInTheirOrder)
{
    Module m;
    MDynamicsPlugin& p = m.plugin;
    SetValue(p.threshold1, 0.5);
    SetValue(p.ratio1, 4.0);
    SetValue(p.knee1, 0.3);
    SetSection(p.processor2Group, true);
    SetValue(p.threshold2, 0.1);
    SetValue(p.ratio2, 2.0);
    SetValue(p.knee2, 0.2);
    SetValue(p.range2, 12.0);
    p.expander2 = true;
    m.Change();
    ExpectSamePoints(p.GetBuiltSettings().Shape,
                     Expected({Item(0.25, 4.0, 0.3), Item(0.01, 2.0, 0.2, 12.0, false)}, nullptr));
    EXPECT_DOUBLE_EQ(p.GetBuiltSettings().Threshold, 0.01) << "the lowest item threshold";

    SetValue(p.threshold1, 1.0);
    m.Change();
    ExpectSamePoints(p.GetBuiltSettings().Shape,
                     Expected({Item(1.0, 4.0, 0.0), Item(0.01, 2.0, 0.2, 12.0, false)}, nullptr));
}

TEST(DynamicsModule, WithOnlyTheGateOnTheGateAloneShapesTheCurve)
{
    Module m;
    MDynamicsPlugin& p = m.plugin;
    SetSection(p.processor1Group, false);
    SetSection(p.gateGroup, true);
    SetValue(p.gateThreshold, 0.3);
    SetValue(p.gateSize, 10.0);
    SetValue(p.gateKnee, 0.1);
    SetValue(p.gateBottom, 0.005);
    m.Change();
    MDynamicsProcessor::GateSettings gate;
    gate.threshold = 0.09;
    gate.size = 10.0;
    gate.knee = 0.1;
    gate.bottom = 0.005 * 0.005;
    ExpectSamePoints(p.GetBuiltSettings().Shape, Expected({}, &gate));
    EXPECT_DOUBLE_EQ(p.GetBuiltSettings().Threshold, MDynamicsPlugin::DefaultDetectorThreshold)
        << "no item gives a threshold";
    EXPECT_FALSE(p.GetBuiltValues().dynamicsOff);
}

// The temporary gain drives the detector and the curve harder; the output
// removes it, divided by the first processor's ratio when that one
// compresses; a negative one is removed in full.
TEST(DynamicsModule, TheTemporaryGainIsRemovedAtTheOutputByTheFirstRatio)
{
    struct Case
    {
        double temp;
        bool processor1;
        double ratio;
        double input, output; // dB
        double inputDb, outputDb;
    } const cases[] = {
        {12.0, true, 4.0, 0.0, 0.0, 12.0, -3.0},  {12.0, false, 4.0, 0.0, 0.0, 12.0, -12.0},
        {-6.0, true, 4.0, 0.0, 0.0, -6.0, 6.0},   {12.0, true, 0.5, 0.0, 0.0, 12.0, -12.0},
        {12.0, true, 1.0, 0.0, 0.0, 12.0, -12.0}, {6.0, true, 20.0, 3.0, -2.0, 9.0, -2.3},
    };
    for (Case const& c : cases)
    {
        SCOPED_TRACE(c.temp);
        Module m;
        MDynamicsPlugin& p = m.plugin;
        SetValue(p.tempGain, c.temp);
        SetValue(p.inputGain, c.input);
        SetValue(p.outputGain, c.output);
        SetValue(p.ratio1, c.ratio);
        SetSection(p.processor1Group, c.processor1);
        SetSection(p.processor2Group, !c.processor1); // some section stays on
        m.Change();
        EXPECT_NEAR(p.GetBuiltSettings().InputGain, Db(c.inputDb), 1e-12);
        EXPECT_NEAR(p.GetBuiltSettings().OutputGain, Db(c.outputDb), 1e-12);
        Take(p);
        EXPECT_NEAR(p.engine.inputGain, Db(c.inputDb), 1e-12);
    }
}

// Every section off: the engine is off, the states start again, the graph is
// the straight line and the latency is 0 whatever the look-ahead; a section
// switched on again brings the look-ahead back.
TEST(DynamicsModule, EverySectionOffTurnsTheEngineOffWithoutLatency)
{
    Module m;
    MDynamicsPlugin& p = m.plugin;
    SetValue(p.lookAhead, 0.005);
    m.Change();
    Take(p);
    EXPECT_EQ(p.GetLatency(), 240);
    EXPECT_FALSE(p.engine.dynamicsOff);

    SetSection(p.processor1Group, false);
    m.Change();
    Take(p);
    EXPECT_TRUE(p.engine.dynamicsOff);
    EXPECT_EQ(p.GetLatency(), 0);
    ASSERT_EQ(p.shapeEnvelope.items.GetCount(), 2);
    EXPECT_EQ(p.shapeEnvelope.items.Point(1).y, 1.0);
    // With the engine off, the block passes the signal at once.
    auto const impulse = []
    {
        std::vector<std::vector<float>> x(2, std::vector<float>(512, 0.0f));
        x[0][0] = 1.0f;
        x[1][0] = 1.0f;
        return x;
    }();
    auto y = m.Render(impulse);
    EXPECT_EQ(y[0][0], 1.0f);

    // With the gate on, a loud step (the gate open) starts after the
    // look-ahead.
    SetSection(p.gateGroup, true);
    m.Change();
    Take(p);
    EXPECT_EQ(p.GetLatency(), 240);
    std::vector<std::vector<float>> const step(2, std::vector<float>(512, 0.9f));
    y = m.Render(step);
    int first = 0;
    while (first < 512 && y[0][first] == 0.0f)
        ++first;
    EXPECT_EQ(first, 240) << "the audio is delayed by the look-ahead";
    EXPECT_GT(y[0][300], 0.5f);
}

// The side chain's section gives the preprocessor its limits and Q and, with
// the side-chain input, the secondary detector and its gain; off, the
// secondary input is unused and one bus is in use.
TEST(DynamicsModule, TheSideChainSectionDecidesTheDetectorInput)
{
    Module m;
    MDynamicsPlugin& p = m.plugin;
    SetSwitch(p.useSecondaryChannel, true);
    SetValue(p.sideChainGain, 6.0);
    SetValue(p.minimalFrequency, 100.0);
    SetValue(p.maximalFrequency, 5000.0);
    SetValue(p.resonance, 0.2);
    m.Change();
    Take(p);
    EXPECT_FALSE(p.engine.sideChainSecondaryChannel);
    EXPECT_EQ(p.inputBusesInUse, 1);
    EXPECT_EQ(p.engine.preprocessor.gain, 1.0);

    SetSection(p.sideChainGroup, true);
    m.Change();
    Take(p);
    EXPECT_TRUE(p.engine.sideChainSecondaryChannel);
    EXPECT_TRUE(p.engine.detectorFromSecondary);
    EXPECT_EQ(p.inputBusesInUse, 2);
    EXPECT_TRUE(p.engine.preprocessor.sideChainEnabled);
    EXPECT_NEAR(p.engine.preprocessor.gain, Db(6.0), 1e-12);
    EXPECT_DOUBLE_EQ(p.engine.preprocessor.minimumFrequency, 100.0);
    EXPECT_DOUBLE_EQ(p.engine.preprocessor.maximumFrequency, 5000.0);
    EXPECT_NEAR(p.engine.preprocessor.lowPassQ, 10.0 * 0.008 + 0.1, 1e-12);

    // Off again: the limits and Q keep their last values.
    SetSection(p.sideChainGroup, false);
    SetValue(p.minimalFrequency, 300.0);
    m.Change();
    Take(p);
    EXPECT_FALSE(p.engine.sideChainSecondaryChannel);
    EXPECT_FALSE(p.engine.preprocessor.sideChainEnabled);
    EXPECT_EQ(p.inputBusesInUse, 1);
    EXPECT_DOUBLE_EQ(p.engine.preprocessor.minimumFrequency, 100.0);
}

// The detector follows the secondary input: a loud side chain compresses a
// quiet main input.
TEST(DynamicsModule, TheSecondaryInputDrivesTheDetector)
{
    Module m;
    MDynamicsPlugin& p = m.plugin;
    SetValue(p.threshold1, std::sqrt(0.1));
    SetValue(p.ratio1, 4.0);
    SetValue(p.knee1, 0.0);
    SetValue(p.rmsLength, 0.0);
    SetValue(p.peakHold, 0.01);
    SetSection(p.sideChainGroup, true);
    SetSwitch(p.useSecondaryChannel, true);
    m.Change();
    auto const quiet = Sine(2, 24000, -30.0);
    auto const loud = Sine(2, 24000, 0.0);
    auto const y = m.Render(quiet, &loud);
    // The loud side chain asks for -15 dB of gain.
    EXPECT_NEAR(PeakDb(y[0], 19200, 24000), -45.0, 0.1);
}

// The custom shape reaches the engine with its points squared; Maximize and
// Invert leave it alone and the graph keeps the user's curve.
TEST(DynamicsModule, TheCustomShapeReachesTheEngineSquared)
{
    Module m;
    MDynamicsPlugin& p = m.plugin;
    p.enabledCustomShape = true;
    SetValue(p.maximize, 1.0);
    SetSwitch(p.invert, true);
    p.shapeEnvelope.items.Clear();
    p.shapeEnvelope.items.Add(new MEnvelopeItem(0.0, 0.0, 0.0));
    p.shapeEnvelope.items.Add(new MEnvelopeItem(0.5, 0.5, 0.0));
    p.shapeEnvelope.items.Add(new MEnvelopeItem(1.0, 0.8, 0.0));
    m.Change();
    EXPECT_TRUE(p.IsShapeEditable());
    MDynamicsProcessor::Settings const& s = p.GetBuiltSettings();
    ASSERT_EQ(s.Shape.items.GetCount(), 3);
    EXPECT_DOUBLE_EQ(s.Shape.items.Point(1).x, 0.25);
    EXPECT_DOUBLE_EQ(s.Shape.items.Point(1).y, 0.25);
    EXPECT_DOUBLE_EQ(s.Shape.items.Point(2).y, 0.64);
    EXPECT_DOUBLE_EQ(s.Threshold, 0.25) << "the first point above silence";
    EXPECT_EQ(s.AutoGain, 0.0);
    EXPECT_FALSE(s.Invert);
    EXPECT_EQ(p.shapeEnvelope.items.Point(2).y, 0.8) << "the graph keeps the drawn curve";

    // The engine reads the curve on square roots of amplitudes, where the
    // drawn points are (0.5, 0.5) and (1, 0.8): a 0.5 sine (square root
    // 0.707) comes out at the square of the line between them.
    SetValue(p.rmsLength, 0.0);
    SetValue(p.peakHold, 0.01);
    m.Change();
    auto const y = m.Render(Sine(2, 24000, 20.0 * std::log10(0.5)));
    double const root = 0.5 + (std::sqrt(0.5) - 0.5) / 0.5 * 0.3;
    EXPECT_NEAR(PeakDb(y[0], 19200, 24000), 20.0 * std::log10(root * root), 0.05);

    // Switched off, the graph shows the processors' curve again.
    p.enabledCustomShape = false;
    m.Change();
    EXPECT_FALSE(p.IsShapeEditable());
    EXPECT_EQ(p.shapeEnvelope.items.GetCount(), p.GetBuiltSettings().Shape.items.GetCount());
}

// The graph shows the curve on the square-root scale, raised by Maximize so
// that its end reaches the top.
TEST(DynamicsModule, TheGraphShowsTheCurveOnTheSquareRootScale)
{
    Module m;
    MDynamicsPlugin& p = m.plugin;
    SetValue(p.threshold1, 0.5);
    SetValue(p.ratio1, 4.0);
    m.Change();
    MEnvelope const& shape = p.GetBuiltSettings().Shape;
    ASSERT_EQ(p.shapeEnvelope.items.GetCount(), shape.items.GetCount());
    for (int i = 0; i < shape.items.GetCount(); ++i)
    {
        EXPECT_DOUBLE_EQ(p.shapeEnvelope.items.Point(i).x, std::sqrt(shape.items.Point(i).x));
        EXPECT_DOUBLE_EQ(p.shapeEnvelope.items.Point(i).y, std::sqrt(shape.items.Point(i).y));
    }
    SetValue(p.maximize, 1.0);
    m.Change();
    EXPECT_NEAR(p.shapeEnvelope.Get(1.0), 1.0, 1e-9);
    EXPECT_EQ(p.GetBuiltSettings().AutoGain, 1.0);
}

// Regrouping happens only when the link moves to or from full linking:
// leaving it, the second channel continues from the common level; between
// partial amounts it keeps its own.
TEST(DynamicsModule, OnlyALinkMovingToOrFromFullRegroupsTheStates)
{
    Module m;
    MDynamicsPlugin& p = m.plugin;
    std::vector<std::vector<float>> x = Sine(2, 4800, -6.0);
    std::fill(x[1].begin(), x[1].end(), 0.0f);
    m.Render(x);
    double const common = p.GetState(0).level;
    ASSERT_GT(common, 0.1);

    SetValue(p.linkChannels, 0.99);
    m.Change();
    Take(p);
    EXPECT_EQ(p.GetState(1).level, common) << "from full linking";

    m.Render(x);
    double const own = p.GetState(1).level;
    ASSERT_NE(own, p.GetState(0).level);
    SetValue(p.linkChannels, 0.5);
    m.Change();
    Take(p);
    EXPECT_EQ(p.GetState(1).level, own) << "between partial amounts";

    SetValue(p.linkChannels, 1.0);
    m.Change();
    Take(p);
    EXPECT_EQ(p.GetState(1).level, 0.0) << "to full linking the second follower starts again";
}

// A -20 dB threshold at 4:1 on a 0 dBFS sine, peak-detected: -20 + 20/4.
TEST(DynamicsModule, ACompressorSettlesOnItsStaticCurve)
{
    Module m;
    MDynamicsPlugin& p = m.plugin;
    SetValue(p.threshold1, std::sqrt(0.1));
    SetValue(p.ratio1, 4.0);
    SetValue(p.knee1, 0.0);
    SetValue(p.rmsLength, 0.0);
    SetValue(p.peakHold, 0.01);
    m.Change();
    auto const y = m.Render(Sine(2, 48000, 0.0));
    EXPECT_NEAR(PeakDb(y[0], 38400, 48000), -15.0, 0.1);
    EXPECT_NEAR(PeakDb(y[1], 38400, 48000), -15.0, 0.1);
}

} // namespace MDynamicsPluginTestCases
