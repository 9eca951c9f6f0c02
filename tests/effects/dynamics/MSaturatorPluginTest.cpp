/*
 * Checks the saturator module's roles, parameter declarations, stored state and audio, comparing
 * the sound with closed formulas, a fixture file or a second saturator. The Saturator fixture
 * delivers a ready module; tests then set values, call AnyChangeNotify where needed and push
 * blocks through Process. SetValue puts a value in place at once while MoveValue leaves a ramp for
 * the next block. Ramps, anti-aliasing memory and the compander's follower carry over between
 * blocks, so modules under comparison have to be fed in step. ReferenceCompander recomputes the
 * compander's gains, and Voice runs the module through its voice path.
 */
#include "dynamics/MSaturatorPlugin.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "DynamicsModuleTestSupport.h"
#include "core/MVoiceInfo.h"
#include "kernel/text/MStringTestSupport.h"
#include "xml/MXmlStore.h"

// This file's helpers, apart from its neighbours' in a unity build.
namespace MSaturatorPluginTestFile
{

using namespace DynamicsModuleTest;

namespace
{

constexpr double Rate = 48000.0;
constexpr double DecibelToFactor = 0.11512925464970228;

// A saturator as the grid makes it (or inside a parent, or with a role of
// its own), initialised and set up for a channel count.
struct Saturator : Configured
{
    explicit Saturator(int channels = 2, MAudioPlugin* parent = nullptr, MSaturatorPlugin::Role const* role = nullptr)
        : plugin(static_cast<MSaturatorPlugin&>(MSaturatorPluginBasicInterface(GridParams())))
    {
        // The parent and an explicit role go in before InitializePlugin, because the role decides
        // which parameters are declared and under which keys. The parent is not owned and has to
        // outlive this object, so tests declare it first.
        plugin.parent = parent;
        if (role != nullptr)
            plugin.SetRole(*role);
        plugin.InitializePlugin();
        Prepare(channels);
    }
    ~Saturator()
    {
        // One test stores the address of a plain int here. Clearing it first keeps the teardown
        // from treating that address as a control.
        plugin.systemWindow = nullptr;
        plugin.DestroyPlugin();
        delete &plugin;
    }
    // What the core's set-up does for the module: the layout, the basic
    // set-up, then the change notification.
    void Prepare(int channels)
    {
        plugin.sampleRate = Rate;
        plugin.dspChannels = channels;
        plugin.processingChannels = channels;
        plugin.SetupBasicPlugin();
        plugin.AnyChangeNotify();
    }
    // Takes the input by value and processes the copy in place, with the same pointers as input
    // and output, so the caller's signal stays intact for a comparison. There must be at least one
    // channel, and all must be as long as the first, which sets the block length.
    std::vector<std::vector<float>> Process(std::vector<std::vector<float>> in)
    {
        std::vector<float*> pointers;
        for (auto& channel : in)
            pointers.push_back(channel.data());
        plugin.ProcessBasicPlugin(pointers.data(), pointers.data(), static_cast<int>(in[0].size()));
        return in;
    }

    MSaturatorPlugin& plugin;
};

// A plug-in standing in for a parent, with an identifier of the test's.
struct Parent : Configured
{
    // The parent is given an identifier but is not initialised or prepared, which is enough for a
    // child that only looks at it. With full set, featureSetInitialised makes it count as a full
    // plug-in, and the child's gains then span 48 dB.
    explicit Parent(char const* id, bool full = false) : plugin(GridParams())
    {
        plugin.InitializePluginID(MStringT<60>(id), MStringT<60>("Tests"));
        plugin.featureSetInitialised = full;
    }
    MAudioPlugin plugin;
};

// Gives a repeatable test signal: a sine under a slow envelope that moves between 0.2 and 1, so
// the peak stays within the amplitude. Channels differ by one radian of phase, which exposes
// mixed-up channels. Each call starts again at sample 0, so equal arguments give equal signals.
std::vector<std::vector<float>> Signal(int channels, int n, double amplitude = 1.2)
{
    std::vector<std::vector<float>> s(channels, std::vector<float>(n));
    for (int c = 0; c < channels; ++c)
        for (int i = 0; i < n; ++i)
            s[c][i] = static_cast<float>(amplitude * std::sin(0.05 * i + c) * (0.6 + 0.4 * std::cos(0.003 * i)));
    return s;
}

// Lists the stored keys in declaration order. That order is part of what the tests check, since it
// is also the order the host sees.
std::vector<std::string> StorageIdentifiers(MSaturatorPlugin& p)
{
    std::vector<std::string> ids;
    for (int i = 0; i < p.GetParameterListCount(); ++i)
        ids.push_back(Text(p.GetParameterListItem(i).GetStorageIdentifier(1, 0)));
    return ids;
}

// The cast is unchecked, so this works only for a parameter whose value is a plain double number
// with limits and a default.
MValueNumber<double, double, 0, 0> const& Number(MParameterDoubleBase& parameter)
{
    return static_cast<MValueNumber<double, double, 0, 0> const&>(*parameter.GetValue());
}

// Goes through the edited value, where 1 stands for on and 0 for off. Like the other setters, it
// is followed by AnyChangeNotify in the tests before a block is expected to use it.
void SetSwitch(MParameterWithGUI& parameter, bool on)
{
    parameter.SetParameterEdited(on ? 1.0 : 0.0);
}

} // namespace

TEST(SaturatorModule, IdentityNamesAndReports)
{
    Saturator s;
    MSaturatorPlugin& p = s.plugin;
    EXPECT_EQ(Text(p.GetPluginID()), "MSaturator");
    EXPECT_EQ(Text(p.GetPluginCategory()), "Distortion");
    EXPECT_EQ(Text(p.visualName), "MSaturator");
    EXPECT_EQ(Text(p.name2), "DOvevero");
    EXPECT_EQ(Text(p.name3), "DOvevero");
    EXPECT_EQ(Text(p.GetName()), "Driftchamber");
    EXPECT_TRUE(p.basic);
    EXPECT_EQ(p.multiParameterCount, 0);
    EXPECT_EQ(p.GetTailSamples(), 0);
    EXPECT_EQ(p.GetLatency(), 0);
    EXPECT_TRUE(p.hasCeiling);
    // A standalone saturator reports -1 as its ceiling, a value no real gain factor can have. The
    // limiter stage test below gets a positive factor instead.
    EXPECT_EQ(p.GetCeiling(), -1.0);
    EXPECT_EQ(p.GetRole(), MSaturatorPlugin::Role::Standalone);
}

// The role comes from the parent's identifier, compared with letter case.
TEST(SaturatorModule, RoleFollowsTheParentsIdentifierCaseSensitively)
{
    using Role = MSaturatorPlugin::Role;
    struct Case
    {
        // The last three rows are near misses: wrong letter case, another multiband module, and a
        // known identifier with one letter more. All of them fall back to Standalone, so the match
        // is exact and covers the whole name.
        char const* parent;
        Role role;
    } const cases[] = {
        {nullptr, Role::Standalone},        {"MSaturatorMB", Role::Band},      {"DOveveroMB", Role::LimiterStage},
        {"msaturatormb", Role::Standalone}, {"MDynamicsMB", Role::Standalone}, {"DOveveroMBX", Role::Standalone},
    };
    for (Case const& c : cases)
    {
        SCOPED_TRACE(c.parent != nullptr ? c.parent : "no parent");
        // Declared before the saturator, so it is destroyed after it and the child's parent
        // pointer stays valid throughout.
        std::unique_ptr<Parent> parent(c.parent != nullptr ? new Parent(c.parent) : nullptr);
        Saturator s(2, parent ? &parent->plugin : nullptr);
        EXPECT_EQ(s.plugin.GetRole(), c.role);
    }
    // A role named by the owner wins over the parent's identifier.
    Parent band("MSaturatorMB");
    Role const limiter = Role::LimiterStage;
    Saturator s(2, &band.plugin, &limiter);
    EXPECT_EQ(s.plugin.GetRole(), Role::LimiterStage);
    // A band would declare 21 parameters. Finding 5 proves that the explicit role was already in
    // force when the parameters were declared, not merely reported afterwards.
    EXPECT_EQ(s.plugin.GetParameterListCount(), 5);
}

TEST(SaturatorModule, StandaloneDeclaresTwentyOneParametersInHostOrder)
{
    Saturator s;
    MSaturatorPlugin& p = s.plugin;
    std::vector<std::string> const expected = {"#Gain",
                                               "#OutputGain",
                                               "#depth",
                                               "#threshold",
                                               "#evenharmonics",
                                               "#mode",
                                               "#Clip",
                                               "#Antialiasing",
                                               "#Harmonics",
                                               "#HGain",
                                               "#H2",
                                               "#H3",
                                               "#H4",
                                               "#H5",
                                               "#EnableCompander",
                                               "#CompanderDryWet",
                                               "#CompanderOutput",
                                               "#CompanderThreshold",
                                               "#CompanderRatio",
                                               "#CompanderAttack",
                                               "#CompanderRelease"};
    EXPECT_EQ(StorageIdentifiers(p), expected);

    struct Row
    {
        MParameterDoubleBase* parameter;
        char const* name;
        double minimum, maximum, defaultValue;
        // Compared with GetHostNumber of the parameter, which differs between groups of parameters
        // but not inside the compander's group.
        int version;
    } const rows[] = {
        {&p.gain, "Gain", -24.0, 24.0, 0.0, 0},
        {&p.outputGain, "Output gain", -24.0, 24.0, 0.0, 0},
        {&p.depth, "Dry/Wet", 0.0, 1.0, 1.0, 0},
        {&p.threshold, "Threshold", 1e-40, 1.0, 1e-40, 0},
        {&p.evenHarmonics, "Even harmonics", 0.0, 5.0, 0.5, 0},
        {&p.harmonicsGain, "Gain", -24.0, 24.0, 0.0, 6},
        {&p.h2, "2nd", -1.0, 1.0, 0.0, 6},
        {&p.h5, "5th", -1.0, 1.0, 0.0, 6},
        {&p.companderDryWet, "Dry/Wet", 0.0, 1.0, 1.0, 140500},
        {&p.companderOutput, "Output", -20.0, 20.0, 0.0, 140500},
        {&p.companderThreshold, "Threshold", 0.009999999776482582, 1.0, 0.1, 140500},
        {&p.companderRatio, "Ratio", 1.0, 20.0, 20.0, 140500},
        {&p.companderAttack, "Attack", 0.0, 1.0, 0.01, 140500},
        {&p.companderRelease, "Release", 0.001, 10.0, 0.1, 140500},
    };
    for (Row const& row : rows)
    {
        SCOPED_TRACE(Text(row.parameter->GetStorageIdentifier(1, 0)));
        EXPECT_EQ(Text(row.parameter->GetName()), row.name);
        EXPECT_EQ(Number(*row.parameter).GetMinimum(), row.minimum);
        EXPECT_EQ(Number(*row.parameter).GetMaximum(), row.maximum);
        EXPECT_EQ(Number(*row.parameter).GetDefault(), row.defaultValue);
        EXPECT_EQ(row.parameter->GetHostNumber(), row.version);
    }
    EXPECT_EQ(Text(p.gain.GetAlternativeName()), "Input");
    EXPECT_EQ(Text(p.outputGain.GetAlternativeName()), "Output");
    EXPECT_EQ(Text(p.evenHarmonics.GetAlternativeName()), "Analog");
    EXPECT_EQ(Text(p.gain.GetHelpText()), "<name>Input gain</name> defines the input gain.");
    EXPECT_EQ(Text(p.mode.GetHelpText()), "<name>Mode</name> defines the limiting shape. When disabled the whole "
                                          "saturation unit is disabled leaving only the harmonics processor.");

    EXPECT_EQ(p.mode.GetParameterValueCount(), 10);
    // The position 1.0 is the last of the ten entries, index 9. The tests that disable the
    // saturation select it by that index, so adding or moving a mode affects them.
    EXPECT_EQ(Text(p.mode.GetParameterValueTextFrom01(1.0)), "Disabled");
    EXPECT_EQ(p.mode.value.GetIndex(), 0);
    EXPECT_TRUE(p.clip.IsOn());
    EXPECT_EQ(p.clip.GetHostNumber(), 110000);
    EXPECT_TRUE(p.antialiasing.IsOn());
    EXPECT_FALSE(p.harmonics.IsOn());
    EXPECT_TRUE(p.harmonics.HasSwitch());
    EXPECT_EQ(p.harmonics.GetHostNumber(), 6);
    EXPECT_FALSE(p.companderGroup.IsOn());
    EXPECT_EQ(p.companderGroup.displayColor, 0xff005d7fu);
    EXPECT_EQ(p.companderGroup.GetHostNumber(), 140500);
    // 20 is the infinite ratio.
    EXPECT_EQ(Text(p.companderRatio.GetParameterValueText()), "Infinity");
}

TEST(SaturatorModule, BandStoresItsGainsAsGainInAndGain)
{
    Parent multiband("MSaturatorMB");
    Saturator s(2, &multiband.plugin);
    MSaturatorPlugin& p = s.plugin;
    std::vector<std::string> const ids = StorageIdentifiers(p);
    ASSERT_EQ(ids.size(), 21u);
    // In a band the key of the input gain becomes #GainIn, and #Gain names the harmonics gain at
    // position 9. A standalone saturator uses #Gain for its input gain, so the same key means
    // different parameters in the two roles and the states are not interchangeable.
    EXPECT_EQ(ids[0], "#GainIn");
    EXPECT_EQ(ids[9], "#Gain");
    EXPECT_EQ(Text(p.gain.GetName()), "Gain");
    EXPECT_EQ(p.gain.GetHostNumber(), 90000);
    EXPECT_EQ(p.clip.GetHostNumber(), 712);

    // The stored form round-trips under those keys.
    SetValue(p.gain, 7.5);
    // Both test values are exact in binary, so the stored text is short and the loaded values can
    // be compared without a tolerance.
    SetValue(p.harmonicsGain, -3.25);
    MXmlItem state(MStringT<60>("S"));
    {
        // The second argument chooses the direction: true writes the parameters into the item,
        // false reads them back through the same Store method. The inner block ends the writing
        // store before the text is inspected.
        MXmlStore save(state, true);
        p.Store(save);
    }
    std::string const text = XmlText(state);
    EXPECT_NE(text.find("#GainIn=\"7.5\""), std::string::npos) << text;
    EXPECT_NE(text.find("#Gain=\"-3.25\""), std::string::npos) << text;
    // The receiver must have the same kind of parent. Otherwise it would look for its input gain
    // under another key.
    Saturator other(2, &multiband.plugin);
    MXmlStore load(state, false);
    other.plugin.Store(load);
    EXPECT_EQ(other.plugin.gain.GetEditedValue(), 7.5);
    EXPECT_EQ(other.plugin.harmonicsGain.GetEditedValue(), -3.25);
}

TEST(SaturatorModule, LimiterStageDeclaresExactlyFiveParametersAndReportsItsCeiling)
{
    Parent limiter("DOveveroMB");
    Saturator s(2, &limiter.plugin);
    MSaturatorPlugin& p = s.plugin;
    std::vector<std::string> const expected = {"#OutputGain", "#depth", "#threshold", "#evenharmonics", "#mode"};
    EXPECT_EQ(StorageIdentifiers(p), expected);
    EXPECT_EQ(Text(p.outputGain.GetName()), "Ceiling");
    EXPECT_EQ(Number(p.outputGain).GetMinimum(), -24.0);
    EXPECT_EQ(Number(p.outputGain).GetMaximum(), 0.0);
    EXPECT_EQ(Number(p.depth).GetDefault(), 0.2);
    // The default of 0.2 has to reach the processing value as well, so that the first block
    // already runs with it and not with the 1.0 of the other roles.
    EXPECT_EQ(p.depth.GetProcessingValue(), 0.2);
    EXPECT_EQ(p.mode.GetParameterValueCount(), 9);
    EXPECT_EQ(Text(p.mode.GetHelpText()), "<name>Mode</name> defines the limiting shape.");
    EXPECT_FALSE(p.IsFullVariant());
    // Before any block has run the ceiling is the factor 1, which matches the Ceiling parameter's
    // upper limit of 0 dB. The block below turns it into about 0.5012 for -6 dB.
    EXPECT_EQ(p.GetCeiling(), 1.0);

    // Drive 1 whatever the (undeclared) input gain; the ceiling follows the
    // Ceiling after every block.
    SetValue(p.gain, 24.0);
    SetValue(p.outputGain, -6.0);
    std::vector<std::vector<float>> const out = s.Process(Signal(2, 64));
    EXPECT_DOUBLE_EQ(p.GetCeiling(), std::exp(-6.0 * DecibelToFactor));
    // The input peaks near 1.2 and the output must not pass the ceiling. The slack of one part in
    // a million covers the rounding of float samples and nothing more.
    for (auto const& channel : out)
        for (float y : channel)
            ASSERT_LE(std::fabs(y), std::exp(-6.0 * DecibelToFactor) * (1 + 1e-6));
}

// ±48 dB only where the plug-in, or one hosting it, is a full plug-in.
TEST(SaturatorModule, GainsSpanTwentyFourDecibelsWithoutTheWideRangeFlag)
{
    struct Case
    {
        // The second and third rows share an identifier and differ only in the flag, so it is the
        // parent's full state that widens the range and not its name. The last row shows the same
        // for a real band.
        char const* parent;
        bool fullParent;
        double range;
    } const cases[] = {
        {nullptr, false, 24.0},
        {"MXXX", false, 24.0},
        {"MXXX", true, 48.0},
        {"MSaturatorMB", true, 48.0},
    };
    for (Case const& c : cases)
    {
        SCOPED_TRACE(std::string(c.parent != nullptr ? c.parent : "none") + (c.fullParent ? " full" : ""));
        std::unique_ptr<Parent> parent(c.parent != nullptr ? new Parent(c.parent, c.fullParent) : nullptr);
        Saturator s(2, parent ? &parent->plugin : nullptr);
        for (MParameterDoubleBase* gain : {static_cast<MParameterDoubleBase*>(&s.plugin.gain),
                                           static_cast<MParameterDoubleBase*>(&s.plugin.outputGain),
                                           static_cast<MParameterDoubleBase*>(&s.plugin.harmonicsGain)})
        {
            EXPECT_EQ(Number(*gain).GetMinimum(), -c.range);
            EXPECT_EQ(Number(*gain).GetMaximum(), c.range);
        }
        // The compander's output keeps its own range.
        EXPECT_EQ(Number(s.plugin.companderOutput).GetMaximum(), 20.0);
    }
}

// ---------------------------------------------------------------------------
// the block against the independent model (make_saturator_fixtures.py)

namespace
{

// Reads numbers up to the end of the line or the first token that is not a number. The first word
// of the line has already been taken by the caller.
std::vector<float> ReadValues(std::istringstream& line)
{
    std::vector<float> v;
    double x = 0.0;
    while (line >> x)
        v.push_back(static_cast<float>(x));
    return v;
}

// One block of a case: the settings that change before it, and the expected samples for the two
// channels. Settings not mentioned keep the value of the block before, because the saturator lives
// for the whole case.
struct FixtureBlock
{
    std::map<std::string, double> settings;
    std::vector<float> out[2];
};

struct FixtureCase
{
    std::string label;
    std::vector<FixtureBlock> blocks;
};

// Parses the fixture by the first word of each line. The input lines are shared by all cases; a
// case line opens a case, a block line adds a block to the newest case, and the output lines fill
// the newest block. The lines must therefore come in that order. Returns false if the file cannot
// be opened or holds no case; the path is relative to the working directory.
bool ReadFixture(std::vector<float> (&in)[2], std::vector<FixtureCase>& cases)
{
    std::ifstream file("dynamics/fixtures/saturator_blocks.txt");
    if (!file)
        return false;
    std::string text;
    while (std::getline(file, text))
    {
        std::istringstream line(text);
        std::string head;
        line >> head;
        if (head == "in0" || head == "in1")
            in[head == "in1"] = ReadValues(line);
        else if (head == "case")
        {
            cases.push_back({});
            // Skipping the white space first drops the gap after the word, and getline then keeps
            // the rest of the line, so a label may contain spaces.
            std::getline(line >> std::ws, cases.back().label);
        }
        else if (head == "block")
        {
            cases.back().blocks.push_back({});
            std::string pair;
            while (line >> pair)
            {
                std::size_t const equals = pair.find('=');
                // Each pair is split at its equals sign, so depth=0.5 becomes the key depth with
                // the value 0.5. Switches and the mode travel as numbers too and are converted in
                // Apply.
                cases.back().blocks.back().settings[pair.substr(0, equals)] = std::stod(pair.substr(equals + 1));
            }
        }
        else if (head == "out0" || head == "out1")
            cases.back().blocks.back().out[head == "out1"] = ReadValues(line);
    }
    return !cases.empty();
}

// The fixture's settings on the saturator: continuous values set (first
// block) or moved so that the block ramps (later blocks).
void Apply(MSaturatorPlugin& p, std::map<std::string, double> const& settings, bool first)
{
    std::map<std::string, MParameterDoubleBase*> const continuous = {
        {"threshold", &p.threshold},
        {"depth", &p.depth},
        {"gain", &p.gain},
        {"even", &p.evenHarmonics},
        {"hgain", &p.harmonicsGain},
        {"h2", &p.h2},
        {"h3", &p.h3},
        {"h4", &p.h4},
        {"h5", &p.h5},
        {"out", &p.outputGain},
    };
    for (auto const& [key, value] : settings)
    {
        if (key == "mode")
            p.mode.SetIndex(static_cast<int>(value));
        else if (key == "aa")
            SetSwitch(p.antialiasing, value != 0.0);
        else if (key == "clip")
            SetSwitch(p.clip, value != 0.0);
        else if (key == "harm")
            SetSwitch(p.harmonics, value != 0.0);
        else
        {
            // An unknown key makes at() throw, so a misspelt setting stops the test instead of
            // being ignored. The base type is not enough for SetValue and MoveValue, so the
            // concrete type is found by casts; a new continuous key needs its type among these
            // four.
            MParameterDoubleBase* parameter = continuous.at(key);
            auto* gain = dynamic_cast<MSaturatorPlugin::Gain*>(parameter);
            auto* percent = dynamic_cast<MSaturatorPlugin::Percent*>(parameter);
            auto* signedPercent = dynamic_cast<MSaturatorPlugin::SignedPercent*>(parameter);
            auto* volume = dynamic_cast<MSaturatorPlugin::Volume*>(parameter);
            if (first)
            {
                if (gain)
                    SetValue(*gain, value);
                if (percent)
                    SetValue(*percent, value);
                if (signedPercent)
                    SetValue(*signedPercent, value);
                if (volume)
                    SetValue(*volume, value);
            }
            else
            {
                if (gain)
                    MoveValue(*gain, value);
                if (percent)
                    MoveValue(*percent, value);
                if (signedPercent)
                    MoveValue(*signedPercent, value);
                if (volume)
                    MoveValue(*volume, value);
            }
        }
    }
    // One notification after the whole set lets the module see the settings together.
    p.AnyChangeNotify();
}

} // namespace

TEST(SaturatorModule, BlocksFollowTheIndependentModel)
{
    std::vector<float> in[2];
    std::vector<FixtureCase> cases;
    ASSERT_TRUE(ReadFixture(in, cases)) << "the fixture is missing";
    for (FixtureCase const& c : cases)
    {
        SCOPED_TRACE(c.label);
        Saturator s;
        int offset = 0;
        for (std::size_t b = 0; b < c.blocks.size(); ++b)
        {
            FixtureBlock const& block = c.blocks[b];
            // Only the first block sets its values outright. Later ones move them, so the expected
            // samples include the ramp from the old to the new value.
            Apply(s.plugin, block.settings, b == 0);
            int const n = static_cast<int>(block.out[0].size());
            std::vector<std::vector<float>> input(2);
            // The blocks of a case read consecutive stretches of the one input, while each case
            // starts again at offset 0 with a new saturator. The input has to be at least as long
            // as the blocks of the longest case together.
            for (int ch = 0; ch < 2; ++ch)
                input[ch].assign(in[ch].begin() + offset, in[ch].begin() + offset + n);
            std::vector<std::vector<float>> const out = s.Process(input);
            for (int ch = 0; ch < 2; ++ch)
                for (int i = 0; i < n; ++i)
                    ASSERT_NEAR(out[ch][i], block.out[ch][i], 2e-5 * std::max(1.0f, std::fabs(block.out[ch][i])))
                        << "block " << b << " channel " << ch << " sample " << i;
            offset += n;
        }
    }
}

// The clamp's rule at its edges, on a hot input that the curve holds at 1:
// y = 1 + even * 1 for depth 1, so an even amount of 1e-5 stays unclamped.
TEST(SaturatorModule, DepthOneWithoutEvenHarmonicsIsNotClamped)
{
    struct Case
    {
        // With the curve holding the input of 4 at 1, depth 0.9 gives 0.9 * 1 + 0.1 * 4 = 1.3
        // unclamped and 1 with the clip. At depth 1 an even amount of 2e-5 is enough to bring the
        // clamp back, while 1e-5 still passes as 1.00001.
        double depth, even;
        bool clip;
        double expected;
    } const cases[] = {
        {1.0, 1e-5, true, 1.0 + 1e-5}, {1.0, 2e-5, true, 1.0},
        {0.9, 0.0, true, 1.0},         {0.9, 0.0, false, 1.0 + 0.1 * (4.0 - 1.0)},
        {1.0, 0.5, false, 1.5},
    };
    for (Case const& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "depth " << c.depth << " even " << c.even << " clip " << c.clip);
        Saturator s(1);
        // Anti-aliasing is off so that a sample depends on the current input alone and the closed
        // formula holds exactly.
        SetSwitch(s.plugin.antialiasing, false);
        SetSwitch(s.plugin.clip, c.clip);
        SetValue(s.plugin.depth, c.depth);
        SetValue(s.plugin.evenHarmonics, c.even);
        s.plugin.AnyChangeNotify();
        std::vector<std::vector<float>> const out = s.Process({std::vector<float>(32, 4.0f)});
        EXPECT_NEAR(out[0][31], c.expected, 1e-6);
    }
}

TEST(SaturatorModule, DisabledModeLeavesGainDepthAndClipOutOfThePlainPath)
{
    Saturator s;
    MSaturatorPlugin& p = s.plugin;
    // Index 9 is the Disabled entry. The gain, depth and even amount set next would each change
    // the signal clearly if any of them were still applied.
    p.mode.SetIndex(9);
    SetValue(p.gain, 18.0);
    SetValue(p.depth, 0.25);
    SetValue(p.evenHarmonics, 3.0);
    p.AnyChangeNotify();
    EXPECT_FALSE(p.IsSaturationOn());
    std::vector<std::vector<float>> const in = Signal(2, 300, 2.5);
    // The comparison is exact, not approximate: the samples must come through untouched. The
    // signal reaches well above 1, so a clamp that was still active would show as well.
    EXPECT_EQ(s.Process(in), in);
    // Changes of depth, drive and even amount while disabled pass as well.
    MoveValue(p.gain, -6.0);
    MoveValue(p.depth, 1.0);
    EXPECT_EQ(s.Process(in), in);
}

TEST(SaturatorModule, ARampStartsWhereThePreviousBlockEnded)
{
    // One block ramps the depth from 0.2 to 0.8 and the drive from 0 to
    // +6 dB, the next holds them. "Soft 1" without knee or even harmonics
    // is s = sin(pi u / 2), so y = u + depth (s - u) for u = drive x.
    Saturator s(1);
    MSaturatorPlugin& p = s.plugin;
    // The expected values come from the bare curve, so the anti-aliasing memory must stay out. The
    // even harmonics are set to 0 for the same reason.
    SetSwitch(p.antialiasing, false);
    SetValue(p.depth, 0.2);
    SetValue(p.evenHarmonics, 0.0);
    p.AnyChangeNotify();
    std::vector<float> const dc(128, 0.01f);
    (void)s.Process({dc});
    // The block before this one has settled the old values, depth 0.2 and drive 1. Those are the
    // starting points of the ramp that the two moves request.
    MoveValue(p.depth, 0.8);
    MoveValue(p.gain, 6.0);
    std::vector<std::vector<float>> const ramp = s.Process({dc});
    std::vector<std::vector<float>> const held = s.Process({dc});
    double const drive = std::exp(6.0 * DecibelToFactor);
    auto expected = [](double depth, double drive)
    {
        double const u = drive * 0.01;
        return u + depth * (std::sin(1.5707963267948966 * u) - u);
    };
    for (int i : {0, 1, 64, 127})
    {
        // The ramp takes n equal steps over n samples, so sample 0 still has the old values and
        // the last one stops a step short of the target. At i = 64, t is 0.5, the depth is 0.5 and
        // the drive is 1 + 0.9953 * 0.5 = 1.4976. The full target appears first at sample 0 of the
        // held block.
        double const t = i / 128.0;
        EXPECT_NEAR(ramp[0][i], expected(0.2 + 0.6 * t, 1.0 + (drive - 1.0) * t), 1e-8) << i;
        EXPECT_NEAR(held[0][i], expected(0.8, drive), 1e-8) << i;
    }
    // Once the ramp is done the target becomes the previous value, which is why the held block has
    // nothing left to ramp.
    EXPECT_EQ(p.depth.GetPreviousValue(), 0.8);
    EXPECT_EQ(p.gain.GetPreviousValue(), 6.0);
}

// Steady settings: a block processed in two pieces gives what one block
// gives, anti-aliasing memory, compander follower and all.
TEST(SaturatorModule, ASplitBlockEqualsTheWholeBlock)
{
    for (bool compander : {false, true})
    {
        SCOPED_TRACE(compander ? "compander on" : "compander off");
        auto configure = [&](MSaturatorPlugin& p)
        {
            p.mode.SetIndex(4);
            SetValue(p.gain, 5.0);
            SetValue(p.depth, 0.8);
            SetSwitch(p.harmonics, true);
            SetValue(p.h3, 0.3);
            SetSwitch(p.companderGroup, compander);
            SetValue(p.companderThreshold, 0.3);
            SetValue(p.companderRatio, 4.0);
            p.AnyChangeNotify();
        };
        // Two separate modules are needed because processing changes a module's memory. Running
        // the whole and the split signal through one of them would start the second run from a
        // used state.
        Saturator whole;
        Saturator split;
        configure(whole.plugin);
        configure(split.plugin);
        std::vector<std::vector<float>> const in = Signal(2, 1500);
        std::vector<std::vector<float>> const one = whole.Process(in);
        std::vector<std::vector<float>> out(2);
        // The pieces have unequal lengths, 700 and 800 samples, and the cut falls in the middle of
        // the signal. State that was dropped or restarted at sample 700 would show in the samples
        // after it.
        for (auto [begin, end] : {std::pair{0, 700}, std::pair{700, 1500}})
        {
            std::vector<std::vector<float>> piece(2);
            for (int c = 0; c < 2; ++c)
                piece[c].assign(in[c].begin() + begin, in[c].begin() + end);
            piece = split.Process(piece);
            for (int c = 0; c < 2; ++c)
                out[c].insert(out[c].end(), piece[c].begin(), piece[c].end());
        }
        for (int c = 0; c < 2; ++c)
            for (std::size_t i = 0; i < out[c].size(); ++i)
                ASSERT_NEAR(out[c][i], one[c][i], 1e-6) << c << " " << i;
    }
}

// The harmonic terms are shifted to vanish at 0, and the compander's undo
// divides a silent block by a finite gain: silence stays silence.
TEST(SaturatorModule, SilenceInGivesSilenceOut)
{
    // The modes include Disabled, where the harmonics still run. The other settings sit at the
    // ends of their ranges, so a small offset at zero input would be amplified and become visible.
    for (int mode : {0, 3, 7, 9})
    {
        SCOPED_TRACE(mode);
        Saturator s;
        MSaturatorPlugin& p = s.plugin;
        p.mode.SetIndex(mode);
        SetValue(p.gain, 24.0);
        SetValue(p.evenHarmonics, 5.0);
        SetSwitch(p.harmonics, true);
        SetValue(p.harmonicsGain, 24.0);
        for (MSaturatorPlugin::SignedPercent* h : {&p.h2, &p.h3, &p.h4, &p.h5})
            SetValue(*h, -1.0);
        SetSwitch(p.companderGroup, true);
        SetValue(p.companderOutput, 20.0);
        p.AnyChangeNotify();
        std::vector<std::vector<float>> const silence(2, std::vector<float>(700, 0.0f));
        // Repeated blocks also cover what the first one leaves behind in the states. The
        // comparison treats -0 and 0 as equal, so only the magnitude of the silence is checked.
        for (int block = 0; block < 3; ++block)
            EXPECT_EQ(s.Process(silence), silence);
    }
}

// ---------------------------------------------------------------------------
// the compander

TEST(SaturatorModule, CompanderRecordFollowsItsParameters)
{
    MSaturatorPlugin::CompanderValues values;
    values.sampleRate = 44100.0;
    values.dryWet = 0.7;
    values.outputDb = 6.0;
    values.threshold = 0.2;
    // Just under the end of the range at 20, where the ratio would be replaced by the infinite
    // one. Here it has to arrive unchanged in the curve.
    values.ratio = 19.99;
    values.attack = 0.02;
    values.release = 0.3;
    MDynamicsProcessor::Settings settings;
    MSaturatorPlugin::FillCompanderSettings(values, settings);
    EXPECT_EQ(settings.SampleRate, 44100.0);
    EXPECT_EQ(settings.Attack, 0.02);
    EXPECT_EQ(settings.Release, 0.3);
    // The engine is fed with squared samples, so the threshold is squared too: 0.2 becomes 0.04.
    // The output gain is an amplitude factor and is not squared, with 6 dB giving about 1.9953.
    EXPECT_DOUBLE_EQ(settings.Threshold, 0.04);
    EXPECT_EQ(settings.Mix, 0.7);
    EXPECT_DOUBLE_EQ(settings.OutputGain, std::pow(10.0, 6.0 / 20.0));
    EXPECT_EQ(settings.AutoGain, 0.5);

    // The curve: one item at the squared threshold, no knee, unlimited,
    // above, with the curve's end at +20 dB.
    MDynamicsProcessor::ItemSettings const item = MSaturatorPlugin::CompanderItem(0.04, 19.99);
    EXPECT_EQ(item.threshold, 0.04);
    EXPECT_EQ(item.ratio, 19.99);
    EXPECT_EQ(item.knee, 0.0);
    EXPECT_EQ(item.range, 96.0);
    EXPECT_TRUE(item.above);
    MEnvelope shape;
    // Builds the expected curve from the same item by the engine's own method, then compares it
    // point by point with the one in the record.
    MDynamicsProcessor::CreateShape(&item, 1, nullptr, shape, 20.0, 0);
    // These two are assertions because the loop relies on them: equal counts keep its indices
    // valid, and a count above zero keeps it from passing without having compared anything.
    ASSERT_EQ(settings.Shape.items.GetCount(), shape.items.GetCount());
    ASSERT_GT(shape.items.GetCount(), 0);
    for (int i = 0; i < shape.items.GetCount(); ++i)
    {
        EXPECT_EQ(settings.Shape.items.ElementAt(i).x, shape.items.ElementAt(i).x);
        EXPECT_EQ(settings.Shape.items.ElementAt(i).y, shape.items.ElementAt(i).y);
    }
    // 20 is passed as the infinite ratio; 19.99 stays finite.
    EXPECT_EQ(MSaturatorPlugin::CompanderItem(0.04, 20.0).ratio, 1.7e308);
    EXPECT_TRUE(std::isfinite(MSaturatorPlugin::CompanderItem(0.04, 19.99).ratio));
}

namespace
{

// The compander of a saturator run on its own: the engine with the record
// the saturator's values give, from silence.
struct ReferenceCompander
{
    explicit ReferenceCompander(MSaturatorPlugin& p, int channels) : states(channels)
    {
        Reinitialise(p);
        for (auto& state : states)
        {
            engine.ReserveState(state, 1);
            engine.ResetState(state);
            engine.InitializeState(state);
        }
    }
    // Takes the saturator's present values into a new record and initialises the states for it
    // without resetting them. The follower therefore keeps its level, which is what the test of
    // switching off and on again needs.
    void Reinitialise(MSaturatorPlugin& p)
    {
        MDynamicsProcessor::Settings settings;
        MSaturatorPlugin::FillCompanderSettings(p.GetCompanderValues(), settings);
        engine.Initialize(settings);
        for (auto& state : states)
            engine.InitializeState(state);
    }
    // The gain of every sample of every channel.
    std::vector<std::vector<float>> Gains(std::vector<std::vector<float>> const& in)
    {
        std::vector<std::vector<float>> t = in;
        for (std::size_t c = 0; c < t.size(); ++c)
        {
            for (float& x : t[c])
                x *= x;
            engine.ProcessSamples(states[c], t[c].data(), static_cast<int>(t[c].size()));
        }
        return t;
    }

    MDynamicsProcessor engine;
    std::vector<MDynamicsProcessor::State> states;
};

// Gives both saturators of a comparison the same settings apart from the compander's switch, so
// that the plain one delivers exactly the shaping that lies between the compander's two gain
// stages.
void ConfigureCompanded(MSaturatorPlugin& p, bool compander)
{
    p.mode.SetIndex(4);
    SetValue(p.gain, 6.0);
    SetValue(p.depth, 0.9);
    SetValue(p.evenHarmonics, 0.7);
    SetSwitch(p.harmonics, true);
    SetValue(p.h2, 0.2);
    SetValue(p.h3, -0.3);
    SetSwitch(p.companderGroup, compander);
    SetValue(p.companderThreshold, 0.2);
    SetValue(p.companderRatio, 6.0);
    SetValue(p.companderAttack, 0.002);
    SetValue(p.companderRelease, 0.05);
    SetValue(p.companderOutput, 4.0);
    p.AnyChangeNotify();
}

} // namespace

// The order of the stages: the compander's gain T before the drive, the
// shaper, the clamp and the harmonics, and the division by T after them.
TEST(SaturatorModule, CompanderGainIsUndoneAfterTheSaturation)
{
    Saturator companded;
    Saturator plain;
    ConfigureCompanded(companded.plugin, true);
    ConfigureCompanded(plain.plugin, false);
    EXPECT_TRUE(companded.plugin.IsCompanderOn());
    ReferenceCompander reference(companded.plugin, 2);
    for (int block = 0; block < 4; ++block)
    {
        // The amplitude rises by 0.4 per block from 0.3 to 1.5, which carries the follower from
        // moderate levels to ones far above the threshold of 0.2.
        std::vector<std::vector<float>> const in = Signal(2, 400, 0.3 + 0.4 * block);
        std::vector<std::vector<float>> const gains = reference.Gains(in);
        std::vector<std::vector<float>> scaled = in;
        for (int c = 0; c < 2; ++c)
            for (std::size_t i = 0; i < scaled[c].size(); ++i)
                scaled[c][i] *= gains[c][i];
        // The plain saturator receives the input already multiplied by the gains. Dividing its
        // result by the same gains has to reproduce the companded output, which would fail if the
        // gain were applied or undone at another stage, since the shaper is not linear.
        std::vector<std::vector<float>> const shaped = plain.Process(scaled);
        std::vector<std::vector<float>> const out = companded.Process(in);
        bool reduced = false;
        for (int c = 0; c < 2; ++c)
            for (std::size_t i = 0; i < out[c].size(); ++i)
            {
                ASSERT_NEAR(out[c][i], shaped[c][i] / gains[c][i], 1e-5 * std::max(1.0f, std::fabs(out[c][i])))
                    << block << " " << c << " " << i;
                // Records whether any gain fell clearly below 1. Without this check an idle
                // compander, with all gains at 1, would satisfy the comparison as well.
                reduced = reduced || gains[c][i] < 0.9f;
            }
        if (block == 3)
        {
            EXPECT_TRUE(reduced) << "the compander never acted";
        }
    }
}

TEST(SaturatorModule, CompanderAtDryWetZeroLeavesTheSignalAlone)
{
    Saturator companded;
    Saturator plain;
    ConfigureCompanded(companded.plugin, true);
    ConfigureCompanded(plain.plugin, false);
    // Only the mix differs from the working compander, which still runs. The gains must be exactly
    // 1, since the outputs are compared without a tolerance.
    SetValue(companded.plugin.companderDryWet, 0.0);
    companded.plugin.AnyChangeNotify();
    std::vector<std::vector<float>> const in = Signal(2, 700);
    EXPECT_EQ(companded.Process(in), plain.Process(in));
}

// Off, the compander keeps its states (the follower's level included); on
// again, its states are re-initialised for the settings of then, without
// being reset.
TEST(SaturatorModule, CompanderOffKeepsItsStatesAndOnAgainReinitialisesThem)
{
    Saturator companded;
    Saturator plain;
    ConfigureCompanded(companded.plugin, true);
    ConfigureCompanded(plain.plugin, false);
    ReferenceCompander reference(companded.plugin, 2);
    // Advances the reference, the plain saturator and the companded one by the same block, so that
    // their memories stay aligned. Anything processed outside it must be given to both saturators,
    // or later comparisons drift apart.
    auto check = [&](std::vector<std::vector<float>> const& in)
    {
        std::vector<std::vector<float>> const gains = reference.Gains(in);
        std::vector<std::vector<float>> scaled = in;
        for (int c = 0; c < 2; ++c)
            for (std::size_t i = 0; i < scaled[c].size(); ++i)
                scaled[c][i] *= gains[c][i];
        std::vector<std::vector<float>> const shaped = plain.Process(scaled);
        std::vector<std::vector<float>> const out = companded.Process(in);
        for (int c = 0; c < 2; ++c)
            for (std::size_t i = 0; i < out[c].size(); ++i)
                ASSERT_NEAR(out[c][i], shaped[c][i] / gains[c][i], 1e-5 * std::max(1.0f, std::fabs(out[c][i])))
                    << c << " " << i;
    };
    check(Signal(2, 600, 1.5));
    // The count is noted after the first block, so the record taken for the starting settings is
    // already included.
    int const taken = companded.plugin.GetCompanderRecordsTaken();

    // Off: the saturator alone, and no record is built.
    SetSwitch(companded.plugin.companderGroup, false);
    // Changes the attack from 0.002 to 0.02 while the compander is off. The count below must not
    // move, and the new value takes effect only when the compander is switched on again.
    SetValue(companded.plugin.companderAttack, 0.02);
    companded.plugin.AnyChangeNotify();
    EXPECT_FALSE(companded.plugin.IsCompanderOn());
    // This quiet block goes to both saturators but not to the reference. A follower that kept
    // running would drop towards the low level here, whereas the reference still holds the level
    // of the loud block before.
    std::vector<std::vector<float>> const quiet = Signal(2, 300, 0.05);
    EXPECT_EQ(companded.Process(quiet), plain.Process(quiet));
    EXPECT_EQ(companded.plugin.GetCompanderRecordsTaken(), taken);

    // On: the new attack, from the level the follower kept.
    SetSwitch(companded.plugin.companderGroup, true);
    companded.plugin.AnyChangeNotify();
    // Brings the reference to the new attack in the same way, without a reset. A reset on either
    // side would make the first samples of the next check differ.
    reference.Reinitialise(companded.plugin);
    check(Signal(2, 600, 1.0));
    EXPECT_EQ(companded.plugin.GetCompanderRecordsTaken(), taken + 1);
}

TEST(SaturatorModule, CompanderGainsAreKeptAwayFromZeroWithTheirSign)
{
    // Covers both zeros, magnitudes below the limit with either sign, ordinary gains, the limit
    // itself and a NaN.
    float gains[] = {0.0f, -0.0f, 1e-30f, -1e-30f, 0.5f, -2.0f, 1e-20f, std::nanf("")};
    MSaturatorPlugin::GuardCompanderGains(gains, 8);
    // Only magnitudes below 1e-20 are raised to it, with the sign kept even for -0, and larger
    // ones pass unchanged. The NaN has no entry because only the magnitude of its replacement is
    // checked, further down.
    float const expected[] = {1e-20f, -1e-20f, 1e-20f, -1e-20f, 0.5f, -2.0f, 1e-20f};
    for (int i = 0; i < 7; ++i)
        EXPECT_EQ(gains[i], expected[i]) << i;
    // A NaN becomes a tiny finite gain too. The division below then gives at most 0.5 / 1e-20 =
    // 5e19, well inside the range of a float.
    EXPECT_EQ(std::fabs(gains[7]), 1e-20f);
    // Dividing by a guarded gain stays finite.
    for (float g : gains)
        EXPECT_TRUE(std::isfinite(0.5f / g));
}

// ---------------------------------------------------------------------------
// level, voices

TEST(SaturatorModule, OnlyAStandaloneSaturatorWithAnEditorMeasuresTheInputLevel)
{
    // Any address other than null will do, because processing only has to ask whether an editor is
    // attached. This variable is no control, so the pointer must not be used as one.
    int window = 0;
    auto* editor = reinterpret_cast<MControl*>(&window);
    // The larger magnitude of the two channels is 0.5, and that is the one found in the expected
    // levels below.
    std::vector<std::vector<float>> const in = {std::vector<float>(64, 0.5f), std::vector<float>(64, -0.25f)};
    double const drive = std::exp(6.0 * DecibelToFactor);
    {
        Saturator s;
        SetValue(s.plugin.gain, 6.0);
        (void)s.Process(in);
        EXPECT_EQ(s.plugin.GetInputLevel(), 0.0) << "no editor";
        s.plugin.systemWindow = editor;
        (void)s.Process(in);
        // A block adds 0.8 times the driven peak to a fifth of the old level. From 0 that is 0.8 *
        // 1.9953 * 0.5 = 0.7981.
        EXPECT_DOUBLE_EQ(s.plugin.GetInputLevel(), 0.8 * drive * 0.5);
        (void)s.Process(in);
        // The second block gives 0.2 * 0.7981 + 0.7981 = 0.9577. The odd constant is what 1 - 0.8
        // yields in double arithmetic, written out so that the last digits agree.
        EXPECT_DOUBLE_EQ(s.plugin.GetInputLevel(), 0.19999999999999996 * (0.8 * drive * 0.5) + 0.8 * drive * 0.5);
    }
    Parent multiband("MSaturatorMB");
    Saturator band(2, &multiband.plugin);
    band.plugin.systemWindow = editor;
    (void)band.Process(in);
    EXPECT_EQ(band.plugin.GetInputLevel(), 0.0);
}

namespace
{

// Holds one voice of a saturator in memory of its own. AllocateVoice is called twice: with null it
// returns the size, with a pointer it sets the voice up there; CreateVoice then makes it ready.
// The saturator is only referred to and has to outlive the voice.
struct Voice
{
    explicit Voice(MSaturatorPlugin& p) : plugin(p), memory(static_cast<std::size_t>(p.AllocateVoice(nullptr)))
    {
        data = reinterpret_cast<MVoiceData*>(memory.data());
        EXPECT_EQ(plugin.AllocateVoice(data), static_cast<int>(sizeof(MSaturatorPlugin::MVoice)));
        EXPECT_TRUE(plugin.CreateVoice(info, data));
    }
    // The voice was placed in memory the vector provides, so its destructor is called explicitly.
    // The vector then frees the bytes without knowing about the object in them.
    ~Voice() { data->~MVoiceData(); }
    std::vector<std::vector<float>> Process(std::vector<std::vector<float>> in)
    {
        // Unlike the plain path, the voice gets separate input and output buffers. The output
        // starts as a copy of the input and is the result returned.
        std::vector<std::vector<float>> out = in;
        std::vector<float*> i, o;
        for (std::size_t c = 0; c < in.size(); ++c)
        {
            i.push_back(in[c].data());
            o.push_back(out[c].data());
        }
        EXPECT_EQ(plugin.ProcessVoice(info, data, i.data(), o.data(), static_cast<int>(in[0].size()), 1), 0);
        return out;
    }

    MSaturatorPlugin& plugin;
    MVoiceInfo info;
    // The byte count serves as the number of elements, so the buffer is larger than needed, and
    // its element type gives it an alignment fit for any ordinary object.
    std::vector<std::max_align_t> memory;
    MVoiceData* data = nullptr;
};

} // namespace

// The voice path applies the input gain and the depth once, as the plain
// path does, and every voice of a block takes the same ramps.
TEST(SaturatorModule, EachVoiceGivesWhatThePlainBlockGives)
{
    Saturator plain;
    Saturator voiced;
    for (Saturator* s : {&plain, &voiced})
    {
        s->plugin.mode.SetIndex(5);
        SetValue(s->plugin.gain, 9.0);
        SetValue(s->plugin.depth, 0.6);
        SetValue(s->plugin.outputGain, -3.0);
        SetSwitch(s->plugin.harmonics, true);
        SetValue(s->plugin.h2, 0.4);
        SetSwitch(s->plugin.companderGroup, true);
        s->plugin.AnyChangeNotify();
    }
    Voice first(voiced.plugin);
    Voice second(voiced.plugin);
    for (int block = 0; block < 3; ++block)
    {
        // The first block runs with steady values, the second ramps three of them and the third
        // holds the new ones. Both saturators get the same moves, otherwise their ramps would
        // differ.
        if (block == 1)
            for (Saturator* s : {&plain, &voiced})
            {
                MoveValue(s->plugin.gain, 3.0);
                MoveValue(s->plugin.depth, 0.95);
                MoveValue(s->plugin.evenHarmonics, 1.5);
            }
        std::vector<std::vector<float>> const in = Signal(2, 256, 0.8);
        std::vector<std::vector<float>> const expected = plain.Process(in);
        // Comes once per block, before any voice, and covers the block's full length. The ramps
        // are prepared here for all voices together; doing it per voice would let the second voice
        // start from where the first had ended.
        voiced.plugin.ProcessVoicesBefore(256);
        std::vector<std::vector<float>> const a = first.Process(in);
        std::vector<std::vector<float>> const b = second.Process(in);
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < 256; ++i)
            {
                // The voices are compared with the plain path within a tolerance but with each
                // other exactly. They run the same path over the same input, so any difference
                // between them would mean that one voice affects the other.
                ASSERT_NEAR(a[c][i], expected[c][i], 1e-6) << block << " " << c << " " << i;
                ASSERT_EQ(b[c][i], a[c][i]) << block << " " << c << " " << i;
            }
    }
}

} // namespace MSaturatorPluginTestFile
