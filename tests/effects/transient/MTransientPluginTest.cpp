#include "transient/MTransientPlugin.h"

#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "TransientTestSupport.h"
#include "core/MVoiceInfo.h"
#include "kernel/text/MStringTestSupport.h"
#include "values/MValueNumber.h"

// This file's helpers, apart from its neighbours' in a unity build.
namespace MTransientPluginTestFile
{

using namespace TransientTest;

namespace
{

using Kind = Module::Kind;

// 10^(dB/20).
double Linear(double decibels)
{
    return std::pow(10.0, decibels / 20.0);
}

} // namespace

TEST(TransientModule, IdentityBusesAndTheTwoFactories)
{
    for (Kind kind : {Kind::Basic, Kind::Full})
    {
        Module m(kind);
        MTransientPlugin& p = m.plugin;
        EXPECT_EQ(Text(p.GetPluginID()), "MTransient");
        EXPECT_EQ(Text(p.GetPluginCategory()), "Dynamics");
        EXPECT_EQ(Text(p.GetName()), "Driftchamber");
        EXPECT_EQ(p.inputBusCount, 2);
        EXPECT_EQ(p.GetTailSamples(), 0);
        EXPECT_FALSE(p.IsMultibandBand);
        bool const basic = kind == Kind::Basic;
        EXPECT_EQ(p.basic, basic);
        EXPECT_EQ(dynamic_cast<MTransientPluginBasic*>(&p) != nullptr, basic);
        // The 64 multiparameter slots are the full module's only.
        EXPECT_EQ(p.multiParameters.GetCount(), basic ? 0 : 64);
    }
}

// Every parameter in its order, with its stored name, range, default and
// help; outside a band there is no "SampleRateIndependent".
TEST(TransientModule, ParametersInOrderWithTheirIdentifiersRangesDefaultsAndHelp)
{
    struct Row
    {
        char const* name;
        char const* storedAs;                  // null: a group
        double minimum, maximum, defaultValue; // continuous rows
        char const* helpStart;
    };
    Row const rows[] = {
        {"Basic", nullptr, 0, 0, 0, "<name>Basic panel</name> contains the most important"},
        {"Output gain", "#OutputGain", -24.0, 24.0, 0.0, "<name>Output gain</name> defines the gain applied"},
        {"Attack", "#Attack", -24.0, 24.0, 0.0, "<name>Attack</name> defines the gain applied to the attack"},
        {"Sustain", "#Sustain", -24.0, 24.0, 0.0, "<name>Sustain</name> defines the gain applied to the sustain"},
        {"Saturation", "#Saturation", 0.0, 1.0, 0.0, "<name>Saturation</name> defines the amount"},
        {"Advanced", nullptr, 0, 0, 0, "<name>Advanced panel</name> contains more advanced"},
        {"Side-chain", "#SideChain", 0, 0, 0, "<name>Sidechain</name> switch makes the plugin follow"},
        {"Resolution", "#Resolution", 0.0, 0.2, 0.02, "<name>Resolution</name> determines the transient"},
        // Help from the product's documentation map, which a test has not.
        {"Link channels", "#linkchannels", 0.0, 1.0, 1.0, ""},
        {"Detector mode", "#DetectorMode", 0, 0, 0, "<name>Detector mode</name> selects the algorithm"},
        {"Automatic gain compensation", "#GainCompenasation", 0, 0, 0,
         "<name>Automatic gain compensation</name> provides"},
        {"Level independent", "#LevelIndependent", 0, 0, 0, "<name>Level independent</name> activates"},
        {"Output", "#Output", 0, 0, 0, "<name>Output</name> defines the type of the output signal."},
    };
    Module m;
    MTransientPlugin& p = m.plugin;
    int const count = static_cast<int>(std::size(rows));
    ASSERT_EQ(p.GetParameterListCount(), count);
    for (int i = 0; i < count; ++i)
    {
        Row const& row = rows[i];
        MParameterWithGUI& parameter = p.GetParameterListItem(i);
        SCOPED_TRACE(row.name);
        EXPECT_EQ(Text(parameter.GetName()), row.name);
        EXPECT_EQ(Text(parameter.GetHelpText()).rfind(row.helpStart, 0), 0u) << Text(parameter.GetHelpText());
        if (row.storedAs == nullptr)
        {
            EXPECT_EQ(parameter.GetParameterType(), MParameter::TypeGroup);
            continue;
        }
        EXPECT_EQ(Text(parameter.GetStorageIdentifier(1, 0)), row.storedAs);
        if (auto* continuous = dynamic_cast<MParameterDoubleBase*>(&parameter))
        {
            auto const& value = static_cast<MValueNumber<double, double, 0, 0> const&>(*continuous->GetValue());
            EXPECT_EQ(value.GetMinimum(), row.minimum);
            EXPECT_EQ(value.GetMaximum(), row.maximum);
            EXPECT_EQ(value.GetDefault(), row.defaultValue);
        }
    }
    EXPECT_EQ(Text(p.outputGain.GetAlternativeName()), "Output");
    EXPECT_EQ(p.sideChain.GetButtonType(), MParameterButtonType::Push);
    EXPECT_EQ(p.gainCompensation.GetButtonType(), MParameterButtonType::Switch);
    EXPECT_FALSE(p.sideChain.IsOn());
    EXPECT_FALSE(p.gainCompensation.IsOn());
    EXPECT_TRUE(p.levelIndependent.IsOn());
    EXPECT_EQ(p.detectorMode.GetIndex(), MTransientPlugin::MDetectorMode::Accurate);
    EXPECT_EQ(p.output.GetIndex(), MTransientPlugin::MOutputMode::Normal);
    ASSERT_EQ(p.detectorMode.value.GetItemCount(), 3);
    ASSERT_EQ(p.output.value.GetItemCount(), 3);
    char const* const modes[] = {"Approximated", "Accurate", "Hybrid"};
    char const* const outputs[] = {"Normal", "Difference", "Transients"};
    for (int i = 0; i < 3; ++i)
    {
        EXPECT_STREQ(p.detectorMode.value.GetNames()[i], modes[i]);
        EXPECT_STREQ(p.output.value.GetNames()[i], outputs[i]);
    }
    // The square-law control of "Resolution": half way is a quarter.
    EXPECT_NEAR(p.resolution.value.RatioToValue(0.5), 0.05, 1e-12);
    // Only the "Advanced" panel keeps its collapsed state.
    EXPECT_EQ(p.basicGroup.groupFlags & MParameterGroup::GroupCollapsible, 0);
    EXPECT_NE(p.advancedGroup.groupFlags & MParameterGroup::GroupCollapsible, 0);
}

TEST(TransientModule, ABandOfTheMultibandShaperAddsSampleRateIndependenceAndTakesItsDefaults)
{
    Module m(Kind::Band);
    MTransientPlugin& p = m.plugin;
    EXPECT_TRUE(p.IsMultibandBand);
    ASSERT_EQ(p.GetParameterListCount(), 14);
    MParameterWithGUI& added = p.GetParameterListItem(12);
    EXPECT_EQ(&added, &p.sampleRateIndependent);
    EXPECT_EQ(Text(added.GetName()), "Samplerate independent");
    EXPECT_EQ(Text(added.GetStorageIdentifier(1, 0)), "#SampleRateIndependent");
    EXPECT_EQ(Text(added.GetHelpText()).rfind("<name>Samplerate independent</name> makes the plugin", 0), 0u);
    EXPECT_EQ(&p.GetParameterListItem(13), &p.output);
    EXPECT_FALSE(p.sampleRateIndependent.IsOn());
    EXPECT_EQ(p.linkChannels.GetProcessingValue(), 0.0);
    EXPECT_EQ(p.detectorMode.GetIndex(), MTransientPlugin::MDetectorMode::Approximated);
    EXPECT_FALSE(p.levelIndependent.IsOn());

    // Only that identifier makes a band, compared with its letter case.
    for (char const* other : {"MTransientMb", "MTransientMBX", "MTransient"})
    {
        Configured configured;
        MAudioPlugin parent(GridParams());
        parent.InitializePluginID(other, "Dynamics");
        MAudioPlugin& made = MTransientPluginBasicInterface(GridParams());
        made.parent = &parent;
        made.InitializePlugin();
        EXPECT_FALSE(static_cast<MTransientPlugin&>(made).IsMultibandBand) << other;
        EXPECT_EQ(made.GetParameterListCount(), 13) << other;
        made.DestroyPlugin();
        delete &made;
    }
}

// The link amount is read by every block; every other parameter's change
// asks for AnyChangeNotify before the next block.
TEST(TransientModule, OnlyLinkChannelsChangesWithoutAskingForAnyChangeNotify)
{
    Module m(Kind::Band);
    MTransientPlugin& p = m.plugin;
    for (int i = 0; i < p.GetParameterListCount(); ++i)
    {
        MParameterWithGUI& parameter = p.GetParameterListItem(i);
        if (parameter.GetParameterType() == MParameter::TypeGroup)
            continue;
        p.TakeUpdateNeeded();
        parameter.SetParameterProcessing(0.75);
        EXPECT_EQ(p.TakeUpdateNeeded(), &parameter != &p.linkChannels) << Text(parameter.GetName());
    }
}

namespace
{

// One case of the derived-constant fixture: the settings and the values,
// NaN where the value must keep what it was.
struct ConstantsCase
{
    double fs;
    bool band, sampleRateIndependent;
    int mode;
    double resolution, attack, sustain;
    bool levelIndependent, compensation;
    int output;
    std::vector<double> expected;
};

std::vector<ConstantsCase> ReadConstants()
{
    std::ifstream file("transient/fixtures/transient_constants.txt");
    std::vector<ConstantsCase> cases;
    std::string text;
    auto numbers = [](std::istringstream& line)
    {
        std::vector<double> values;
        std::string token;
        while (line >> token)
        {
            double v = std::nan("");
            if (token != "keep")
                std::from_chars(token.data(), token.data() + token.size(), v);
            values.push_back(v);
        }
        return values;
    };
    while (std::getline(file, text))
    {
        std::istringstream line(text);
        std::string kind;
        line >> kind;
        std::vector<double> const f = numbers(line);
        if (kind == "case" && f.size() == 10)
            cases.push_back({f[0],
                             f[1] != 0.0,
                             f[2] != 0.0,
                             static_cast<int>(f[3]),
                             f[4],
                             f[5],
                             f[6],
                             f[7] != 0.0,
                             f[8] != 0.0,
                             static_cast<int>(f[9]),
                             {}});
        else if (kind == "expect" && !cases.empty())
            cases.back().expected = f;
    }
    return cases;
}

void ExpectClose(double actual, double expected, char const* what)
{
    EXPECT_NEAR(actual, expected, 1e-12 * std::max(1.0, std::fabs(expected))) << what;
}

} // namespace

// The fixture's values (make_transient_constants.py works them out from
// the shaper's rules): the cases of one sample rate and context run in order
// on one module, so that "keep" checks the values a change leaves alone.
TEST(TransientModule, DerivedValuesFollowTheIndependentModel)
{
    std::vector<ConstantsCase> const cases = ReadConstants();
    ASSERT_EQ(cases.size(), 270u);
    std::unique_ptr<Module> module;
    double moduleRate = 0.0;
    bool moduleBand = false, moduleIndependent = false;
    for (std::size_t k = 0; k < cases.size(); ++k)
    {
        ConstantsCase const& c = cases[k];
        ASSERT_EQ(c.expected.size(), 15u) << k;
        if (!module || moduleRate != c.fs || moduleBand != c.band || moduleIndependent != c.sampleRateIndependent)
        {
            module = std::make_unique<Module>(c.band ? Kind::Band : Kind::Basic, c.fs);
            moduleRate = c.fs;
            moduleBand = c.band;
            moduleIndependent = c.sampleRateIndependent;
        }
        MTransientPlugin& p = module->plugin;
        SCOPED_TRACE("case " + std::to_string(k));
        p.detectorMode.SetIndex(c.mode);
        DynamicsModuleTest::SetValue(p.resolution, c.resolution);
        DynamicsModuleTest::SetValue(p.attack, c.attack);
        DynamicsModuleTest::SetValue(p.sustain, c.sustain);
        SetSwitch(p.levelIndependent, c.levelIndependent);
        SetSwitch(p.gainCompensation, c.compensation);
        SetSwitch(p.sampleRateIndependent, c.sampleRateIndependent);
        p.output.SetIndex(c.output);
        double const before[] = {p.SustainFloor, p.TransformInputScale, p.TransformOutputScale};
        p.AnyChangeNotify();

        std::vector<double> const& e = c.expected;
        EXPECT_EQ(p.WindowedPower, e[0] != 0.0);
        EXPECT_EQ(p.WindowedLevel, e[1] != 0.0);
        ExpectClose(p.PowerStageLength, e[2], "PowerStageLength");
        ExpectClose(p.LevelStageLength, e[3], "LevelStageLength");
        EXPECT_EQ(p.LevelIndependentActive, e[4] != 0.0);
        EXPECT_EQ(p.AttackActive, e[5] != 0.0);
        EXPECT_EQ(p.SustainActive, e[6] != 0.0);
        ExpectClose(p.AttackFactor, e[7], "AttackFactor");
        ExpectClose(p.SustainFactor, e[8], "SustainFactor");
        ExpectClose(p.AttackCeiling, e[9], "AttackCeiling");
        ExpectClose(p.SustainFloor, std::isnan(e[10]) ? before[0] : e[10], "SustainFloor");
        ExpectClose(p.Sensitivity, e[11], "Sensitivity");
        ExpectClose(p.TransformInputScale, std::isnan(e[12]) ? before[1] : e[12], "TransformInputScale");
        ExpectClose(p.TransformOutputScale, std::isnan(e[13]) ? before[2] : e[13], "TransformOutputScale");
        ExpectClose(p.CompensationGain, e[14], "CompensationGain");
    }
}

// The worked values of the shaper's tables, to the digits they are given
// with.
TEST(TransientModule, DerivedValuesMatchTheWorkedExamples)
{
    double const ceilings[] = {1.0059974, 1.0060347, 1.0068374};
    double const floors[] = {0.9995583, 0.9987527, 0.9994868};
    for (int mode = 0; mode < 3; ++mode)
    {
        EXPECT_NEAR(MTransientPlugin::AttackCeilingOf(mode, 0.02), ceilings[mode], 5e-8) << mode;
        EXPECT_NEAR(MTransientPlugin::SustainFloorOf(mode, 0.02), floors[mode], 5e-8) << mode;
    }
    // Another mode number takes the "Hybrid" row.
    EXPECT_EQ(MTransientPlugin::AttackCeilingOf(7, 0.1), MTransientPlugin::AttackCeilingOf(2, 0.1));
    EXPECT_EQ(MTransientPlugin::SustainFloorOf(-1, 0.1), MTransientPlugin::SustainFloorOf(2, 0.1));

    {
        Module m(Kind::Basic, 44100.0);
        MTransientPlugin& p = m.plugin;
        p.detectorMode.SetIndex(0);
        DynamicsModuleTest::SetValue(p.attack, 6.0);
        DynamicsModuleTest::SetValue(p.sustain, 6.0);
        p.AnyChangeNotify();
        EXPECT_NEAR(p.AttackFactor, 115.52, 0.005);
        EXPECT_NEAR(p.SustainFactor, -1563.7, 0.05);
        // The ceiling raised to the attack factor is the attack gain, the
        // floor raised to the sustain factor the sustain gain.
        EXPECT_NEAR(std::pow(p.AttackCeiling, p.AttackFactor), Linear(6.0), 1e-12);
        EXPECT_NEAR(std::pow(p.SustainFloor, p.SustainFactor), Linear(6.0), 1e-10);
        DynamicsModuleTest::SetValue(p.resolution, 0.0);
        p.AnyChangeNotify();
        EXPECT_EQ(p.PowerStageLength, 441.0);
        EXPECT_EQ(p.LevelStageLength, 0.0);
        // Attack and sustain at 0 dB: inactive, and no gain under the ratio law.
        DynamicsModuleTest::SetValue(p.attack, 0.0);
        DynamicsModuleTest::SetValue(p.sustain, 0.0);
        p.AnyChangeNotify();
        EXPECT_FALSE(p.AttackActive);
        EXPECT_FALSE(p.SustainActive);
        EXPECT_EQ(p.AttackFactor, 0.0);
        EXPECT_EQ(p.SustainFactor, 0.0);
    }
    {
        Module m(Kind::Basic, 48000.0);
        MTransientPlugin& p = m.plugin;
        DynamicsModuleTest::SetValue(p.resolution, 0.2);
        p.AnyChangeNotify();
        EXPECT_NEAR(p.PowerStageLength, 9600.0, 1e-9);
        EXPECT_NEAR(p.LevelStageLength, 9600.0, 1e-9);
        // Outside a band the ratio law's sensitivity follows the rate.
        EXPECT_NEAR(p.Sensitivity, 1.0884, 5e-5);
        // "Approximated" falls below 1 at the top of the range.
        p.detectorMode.SetIndex(0);
        p.AnyChangeNotify();
        EXPECT_NEAR(p.AttackCeiling, 0.99990, 5e-6);
    }
    {
        Module m(Kind::Band, 44100.0);
        MTransientPlugin& p = m.plugin;
        p.AnyChangeNotify();
        EXPECT_EQ(p.Sensitivity, 4800.0);
        SetSwitch(p.levelIndependent, true);
        p.AnyChangeNotify();
        EXPECT_EQ(p.Sensitivity, 1.0);
    }
    {
        Module m(Kind::Band, 96000.0);
        MTransientPlugin& p = m.plugin;
        SetSwitch(p.sampleRateIndependent, true);
        p.AnyChangeNotify();
        EXPECT_NEAR(p.Sensitivity, 10449.0, 0.05);
    }
}

TEST(TransientModule, CompensationUndoesAPositiveAttackOnlyForTheDifferenceLawsGainOutputs)
{
    struct Case
    {
        double attack;
        bool compensation, levelIndependent;
        int output;
        double gain;
    } const cases[] = {
        {24.0, true, false, 0, Linear(-24.0)},
        {24.0, true, false, 1, Linear(-24.0)},
        {-6.0, true, false, 0, 1.0},
        {24.0, true, false, 2, 1.0},
        {24.0, true, true, 0, 1.0},
        {24.0, false, false, 0, 1.0},
        {3.0, true, false, 1, Linear(-3.0)},
    };
    Module m;
    MTransientPlugin& p = m.plugin;
    for (Case const& c : cases)
    {
        DynamicsModuleTest::SetValue(p.attack, c.attack);
        SetSwitch(p.gainCompensation, c.compensation);
        SetSwitch(p.levelIndependent, c.levelIndependent);
        p.output.SetIndex(c.output);
        p.AnyChangeNotify();
        EXPECT_NEAR(p.CompensationGain, c.gain, 1e-12)
            << c.attack << " " << c.compensation << " " << c.levelIndependent << " " << c.output;
    }
}

// Where the "Approximated" ceiling is exactly 1 its logarithm is 0: the
// attack factor and the "Transients" normaliser 1 / (ceiling - 1) would be
// infinite, and the curve position 0 / 0. The ceiling moves to the next
// number above 1, so that an attack sample counts as one at the ceiling.
TEST(TransientModule, ACeilingOfExactlyOneCountsAsTheNextNumberAboveOne)
{
    double const unit = 0.19695843334717256;
    ASSERT_EQ(MTransientPlugin::AttackCeilingOf(0, unit), 1.0);
    Module m;
    MTransientPlugin& p = m.plugin;
    p.detectorMode.SetIndex(0);
    DynamicsModuleTest::SetValue(p.resolution, unit);
    DynamicsModuleTest::SetValue(p.attack, 6.0);
    p.AnyChangeNotify();
    EXPECT_EQ(p.AttackCeiling, std::nextafter(1.0, 2.0));
    ASSERT_TRUE(std::isfinite(p.AttackFactor));
    // A rise u above 1 clamped to the ceiling: the full attack gain, a
    // "Transients" part of 1 and the curve read at 1.
    double const u = std::min(1.5, p.AttackCeiling);
    EXPECT_NEAR(std::pow(u, p.AttackFactor), Linear(6.0), 1e-12);
    EXPECT_EQ((u - 1.0) * (1.0 / (p.AttackCeiling - 1.0)), 1.0);
    EXPECT_NEAR(std::log(u) * (p.AttackFactor * p.TransformInputScale), 1.0, 1e-12);
}

// MainVoice follows every change at once; the voice system's voices see the
// settings count move on and re-initialise before their next block.
TEST(TransientModule, VoicesTakeChangedStageLengthsAtTheirNextBlock)
{
    Module m(Kind::Basic, 48000.0, 2);
    MTransientPlugin& p = m.plugin;
    int const size = p.AllocateVoice(nullptr);
    ASSERT_EQ(size, static_cast<int>(sizeof(MTransientPlugin::MVoice)));
    alignas(MTransientPlugin::MVoice) unsigned char memory[sizeof(MTransientPlugin::MVoice)];
    auto* data = reinterpret_cast<MVoiceData*>(memory);
    EXPECT_EQ(p.AllocateVoice(data), size);
    auto& voice = static_cast<MTransientPlugin::MVoice&>(*data);
    MVoiceInfo info;
    ASSERT_TRUE(p.CreateVoice(info, data));
    // "Accurate" at 0.02 s: both stages are windows of 960 samples.
    ASSERT_EQ(voice.PowerWindows.GetCount(), 2);
    EXPECT_EQ(voice.PowerWindows[1].GetWindowLength(), 960);
    EXPECT_EQ(voice.LevelWindows[1].GetWindowLength(), 960);

    DynamicsModuleTest::SetValue(p.resolution, 0.1);
    p.AnyChangeNotify();
    EXPECT_EQ(p.MainVoice.LevelWindows[0].GetWindowLength(), 4800);
    EXPECT_EQ(voice.LevelWindows[0].GetWindowLength(), 960) << "voices are not touched by the change itself";

    DynamicsModuleTest::Channels in(2, 64);
    DynamicsModuleTest::Channels out(2, 64);
    EXPECT_EQ(p.ProcessVoice(info, data, in.Get(), out.Get(), 64, 1), 0);
    for (int c = 0; c < 2; ++c)
    {
        EXPECT_EQ(voice.PowerWindows[c].GetWindowLength(), 4800);
        EXPECT_EQ(voice.LevelWindows[c].GetWindowLength(), 4800);
    }
    EXPECT_EQ(voice.InitializedSettingsCount, p.SettingsCount);
    data->~MVoiceData();
}

// Only the kind of stage the detector mode selects is set: a smoother gets
// e^(-1/L) and 1 - e^(-1/L) (1 and 0 for a stage of no length), a window
// the integer part of L (at least 1); the other kind keeps what it holds.
TEST(TransientModule, TheDetectorModeSelectsWhichStagesGetTheirLengths)
{
    Module m(Kind::Basic, 44100.0, 2);
    MTransientPlugin& p = m.plugin;
    MTransientPlugin::MVoice& v = p.MainVoice;
    // "Accurate", 0.02 s: windows of 882 samples; the smoothers untouched.
    EXPECT_EQ(v.PowerWindows[0].GetWindowLength(), 882);
    EXPECT_EQ(v.LevelWindows[1].GetWindowLength(), 882);
    EXPECT_EQ(v.PowerSmoothers[0].InputCoefficient, 0.0);
    EXPECT_EQ(v.LevelSmoothers[1].FeedbackCoefficient, 0.0);

    // "Hybrid" at 0: a 441-sample smoother, then a window of one sample.
    p.detectorMode.SetIndex(2);
    DynamicsModuleTest::SetValue(p.resolution, 0.0);
    v.PowerSmoothers[1].State = 0.25;
    p.AnyChangeNotify();
    for (int c = 0; c < 2; ++c)
    {
        EXPECT_DOUBLE_EQ(v.PowerSmoothers[c].FeedbackCoefficient, std::exp(-1.0 / 441.0));
        EXPECT_DOUBLE_EQ(v.PowerSmoothers[c].InputCoefficient, 1.0 - std::exp(-1.0 / 441.0));
        EXPECT_EQ(v.LevelWindows[c].GetWindowLength(), 1);
        // The power windows keep their old length.
        EXPECT_EQ(v.PowerWindows[c].GetWindowLength(), 882);
    }
    EXPECT_EQ(v.PowerSmoothers[1].State, 0.25);

    // "Approximated" at 0: the second smoother passes its input through.
    p.detectorMode.SetIndex(0);
    p.AnyChangeNotify();
    for (int c = 0; c < 2; ++c)
    {
        EXPECT_EQ(v.LevelSmoothers[c].InputCoefficient, 1.0);
        EXPECT_EQ(v.LevelSmoothers[c].FeedbackCoefficient, 0.0);
        EXPECT_EQ(v.LevelWindows[c].GetWindowLength(), 1);
    }
}

// A window's length change keeps its history, stretched in time.
TEST(TransientModule, ALengthChangeKeepsTheWindowsHistory)
{
    Module m(Kind::Basic, 1000.0, 1);
    MTransientPlugin& p = m.plugin;
    DynamicsModuleTest::SetValue(p.resolution, 0.004);
    p.AnyChangeNotify();
    MRMS& window = p.MainVoice.LevelWindows[0];
    ASSERT_EQ(window.GetWindowLength(), 4);
    float const values[] = {1.0f, 2.0f, 3.0f, 4.0f};
    window.WriteSamplesLinear(values, 4);
    DynamicsModuleTest::SetValue(p.resolution, 0.007);
    p.AnyChangeNotify();
    ASSERT_EQ(window.GetWindowLength(), 7);
    // 1..4 read at 7 evenly spaced positions.
    for (int i = 0; i < 7; ++i)
        EXPECT_NEAR(window.ring[i], 1.0 + 3.0 * i / 6.0, 1e-6) << i;
    EXPECT_NEAR(window.sum, 17.5, 1e-6);
}

// ---------------------------------------------------------------------------
// storage

TEST(TransientModule, SavesTheDefaultLineAndNoSwitchWhileTheCurveIsOff)
{
    Module m;
    MTransientPlugin& p = m.plugin;
    // The two-point line from the bottom to the top of the range is the
    // envelope's compact form 0 + 8.
    EXPECT_EQ(State(p), "<S #=\"1\" MaxLFOBlockSize=\"32\"><Transformation ENVPRESET=\"8\"/>\n</S>");
    p.TransformationEnabled = true;
    DynamicsModuleTest::SetValue(p.attack, 3.0);
    SetSwitch(p.levelIndependent, false);
    p.detectorMode.SetIndex(2);
    EXPECT_EQ(State(p), "<S #=\"1\" #Attack=\"3\" #DetectorMode=\"Hybrid\" #LevelIndependent=\"0\" "
                        "MaxLFOBlockSize=\"32\" TransformationEnabled=\"1\"><Transformation ENVPRESET=\"8\"/>\n</S>");
}

TEST(TransientModule, LoadsTheCurveAndTheSwitchAndFallsBackToTheDefaults)
{
    struct Case
    {
        char const* what;
        char const* stored;
        bool enabled;
        std::vector<double> ys; // the points' Y at x = 0 and 1
    } const cases[] = {
        {"a curve and the switch on",
         "#=\"1\" TransformationEnabled=\"1\"><Transformation><Point y=\"0.5\"/><Point x=\"1\" y=\"0.25\"/>"
         "</Transformation></S>",
         true,
         {0.5, 0.25}},
        {"the switch off",
         "#=\"1\" TransformationEnabled=\"0\"><Transformation ENVPRESET=\"2\"/></S>",
         false,
         {1.0, 0.0}},
        {"an empty curve", "#=\"1\" TransformationEnabled=\"1\"><Transformation/></S>", true, {0.0, 1.0}},
        {"no curve, no switch", "#=\"1\"/>", false, {0.0, 1.0}},
    };
    for (Case const& c : cases)
    {
        SCOPED_TRACE(c.what);
        Module m;
        MTransientPlugin& p = m.plugin;
        p.TransformationEnabled = !c.enabled;
        p.Transformation.AddEnvelopePoints(0.75, 0.75);
        Load(p, c.stored);
        EXPECT_EQ(p.TransformationEnabled, c.enabled);
        ASSERT_EQ(p.Transformation.items.GetCount(), 2);
        EXPECT_EQ(p.Transformation.items.Point(0).x, 0.0);
        EXPECT_EQ(p.Transformation.items.Point(1).x, 1.0);
        EXPECT_EQ(p.Transformation.items.Point(0).y, c.ys[0]);
        EXPECT_EQ(p.Transformation.items.Point(1).y, c.ys[1]);
    }
}

// The full module ("TransEx") keeps "Version" and the core's controller
// settings; the Basic one neither; both keep the curve and its switch.
TEST(TransientModule, TheFullModuleStoresItsVersionAndTheBasicOneDoesNot)
{
    for (Kind kind : {Kind::Full, Kind::Basic})
    {
        Module m(kind);
        m.plugin.TransformationEnabled = true;
        std::string const saved = State(m.plugin);
        bool const full = kind == Kind::Full;
        EXPECT_EQ(saved.find(" Version=\"") != std::string::npos, full) << saved;
        EXPECT_EQ(saved.find(" ControllersEnabled=\"") != std::string::npos, full) << saved;
        EXPECT_NE(saved.find("TransformationEnabled=\"1\""), std::string::npos) << saved;
        EXPECT_NE(saved.find("<Transformation ENVPRESET=\"8\"/>"), std::string::npos) << saved;
    }
}

// With the product's switch on, the curve's points are parameters of the
// extension "Shape"; without it the curve has none.
TEST(TransientModule, TheShapeExtensionExistsOnlyWhenTheProductAsksForIt)
{
    for (bool on : {true, false})
    {
        Configured configured;
        MAudioPlugin& made = MTransientPluginBasicInterface(GridParams());
        made.GetShared().moduleFeatures.TransientAutomateShapes = on ? 1 : 0;
        made.InitializePlugin();
        auto& p = static_cast<MTransientPlugin&>(made);
        EXPECT_EQ(p.ShapeExtension.envelope, on ? &p.Transformation : nullptr);
        EXPECT_EQ(p.ShapeExtension.GetParameterCount() > 0, on);
        if (on)
        {
            EXPECT_EQ(Text(p.ShapeExtension.sectionName), "Shape");
            EXPECT_EQ(Text(p.ShapeExtension.GetParameterName(0)), "Point 1 X");
            EXPECT_EQ(p.ShapeExtension.GetParameterCount(), 32 * MParameterExtEnvelope::Coordinates);
        }
        made.DestroyPlugin();
        delete &made;
    }
}

} // namespace MTransientPluginTestFile
