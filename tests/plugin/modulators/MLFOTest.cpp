/*
 * Tests an LFO modulator from its declared defaults through to its saved form. The tests build a
 * small plug-in with numbered parameters (P0, P1 and so on), create one or two LFOs in it, attach
 * targets, and then act on the LFO through the same calls a running plug-in uses: the enabled
 * switch, ProcessNote, Process and DriveTargets. Results are read back from the driven parameters
 * or from the LFO's own state. Plug-ins are local to a test or to one case of its loop, so no LFO
 * state passes between them. Two tests compare against text fixtures opened by relative path, so
 * the working directory matters.
 */
#include "modulators/MLFO.h"
#include "modulation/MParameterExtADSR.h"

#include "LFOStoreSupport.h"

#include "MPluginCreateParams.h"
#include "kernel/events/MEventTestSupport.h"
#include "core/StateTestSupport.h"
#include "kernel/text/MStringTestSupport.h"
#include "kernel/xml/XmlTestSupport.h"
#include "xml/MXmlItem.h"
#include "xml/MXmlStore.h"
#include "midi/MMIDINoteParams.h"
#include "parameters/MParameterDouble.h"
#include "values/MValuePercents.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <memory>
#include <set>
#include <sstream>
#include <thread>
#include <atomic>
#include <string>
#include <vector>

// This file's helpers, apart from its neighbours' in a unity build.
namespace MLFOTestFile
{

namespace
{

using namespace LFOTesting;

// Adds nothing to its base. It gives these tests a suite name of their own, while the set-up comes
// from EventLockTest.
class LFOTest : public EventLockTest
{
};

// ---------------------------------------------------------------------------
// defaults

struct Default
{
    char const* name;
    MParameterDoubleBase* parameter;
    double minimum, maximum, initial;
};

// A template, because the parameters passed in need only share the members used here. It holds for
// a freshly created LFO only: besides the declared default it checks that the edited value still
// equals it, which stops being true after any edit or load.
template <class P>
void ExpectRange(P& p, char const* name, double minimum, double maximum, double initial)
{
    SCOPED_TRACE(name);
    EXPECT_EQ(Text(p.GetParameterName(0)), name);
    EXPECT_DOUBLE_EQ(p.value.GetMinimum(), minimum);
    EXPECT_DOUBLE_EQ(p.value.GetMaximum(), maximum);
    EXPECT_DOUBLE_EQ(p.value.GetDefault(), initial);
    EXPECT_DOUBLE_EQ(p.GetEditedValue(), initial);
    EXPECT_FALSE(p.IsStored()) << "declared with \"~\": the LFO stores it itself";
}

// Pins the declared tables: name, range and starting value of each parameter checked. These
// starting values are not the ones used for keys missing from a saved file. Frequency starts at
// 1.0 here, for instance, but loads as 0.1 when its key is absent, so changing one set must not be
// assumed to change the other.
TEST_F(LFOTest, ANewLFOHasTheInitialValuesOfItsTables)
{
    LFOPlugin plugin;
    plugin.CreateLFOs(1);
    MLFO& lfo = plugin.Lfo();
    EXPECT_FALSE(lfo.enabled.IsOn());
    EXPECT_EQ(lfo.mode, MLFOMode::Normal);
    EXPECT_EQ(lfo.phase, 1.0);
    EXPECT_EQ(lfo.GetCount(), 0);
    ExpectRange(lfo.frequency, "Frequency", 0.001, 100.0, 1.0);
    EXPECT_EQ(Text(lfo.frequency.GetHelpText()), "<name>Frequency</name> defines the modulation speed.");
    EXPECT_EQ(Text(lfo.sideChain.GetHelpText()),
              "<name>Side-chain input</name> makes the modulator analyze the side-chain input instead of the regular "
              "input.");
    EXPECT_EQ(lfo.sideChain.GetButtonType(), MParameterButtonType::Push);

    auto& f = lfo.follower;
    ExpectRange(f.lfoModulation, "LFO modulation", 0, 1, 0);
    ExpectRange(f.levelMin, "Level min", -120, 0, -50);
    ExpectRange(f.levelMax, "Level max", -120, 0, 0);
    ExpectRange(f.attack, "Attack", 0, 1, 0.01);
    ExpectRange(f.release, "Release", 0, 10, 0.1);
    ExpectRange(f.hold, "Hold", 0, 10, 0);
    ExpectRange(f.rmsLength, "RMS length", 0, 1, 0.01);
    ExpectRange(f.delay, "Delay", 0, 10, 0);
    ExpectRange(f.projection.phaseShift, "Phase", 0, 1, 0.75);
    ExpectRange(f.projection.intervalSize, "Interval size", 0, 2, 0.5);
    ExpectRange(f.threshold, "Threshold", 0, 1, 0.025);
    ExpectRange(f.bandPass.bandPassMin, "Bandpass min", 20, 20000, 20);
    ExpectRange(f.bandPass.bandPassMax, "Bandpass max", 20, 20000, 20000);
    ExpectRange(f.bandPass.bandPassQ, "Bandpass Q", 0.05, 10, 0.7071067811865476);
    EXPECT_EQ(Text(f.bandPass.bandPassQ.GetShortName()), "Q");
    EXPECT_EQ(f.followerMode, MLFOFollowerMode::Logarithmic);
    EXPECT_EQ(f.maximize, 0);
    EXPECT_EQ(f.projection.project, 0);

    auto& e = lfo.envelope;
    // The starting mode depends on the plug-in's inputs, not on a constant. The same check on a
    // plug-in built with 0 inputs expects MIDI.
    EXPECT_EQ(e.envelopeMode, MLFOEnvelopeMode::Audio) << "with an audio input";
    EXPECT_EQ(e.actionOn, MLFOEnvelopeAction::StartSingle);
    EXPECT_EQ(e.actionOff, MLFOEnvelopeAction::StopSingle);
    ExpectRange(e.thresholdOn, "Threshold on", -80, 0, -40);
    ExpectRange(e.thresholdOff, "Threshold off", -80, 0, -60);
    // The parameter name carries the "Detector" prefix while the short name drops it. Other parts
    // of the same LFO, such as the follower, also have an "Attack", so the full name is what tells
    // the two apart.
    ExpectRange(e.attack, "Detector Attack", 0, 1, 0.01);
    EXPECT_EQ(Text(e.attack.GetShortName()), "Attack");
    ExpectRange(e.release, "Detector Release", 0, 10, 0.01);
    ExpectRange(e.hold, "Detector Hold", 0, 10, 0.02);
    ExpectRange(e.rmsLength, "RMS length", 0, 1, 0.02);
    EXPECT_EQ(e.midiNoteMin, 0);
    EXPECT_EQ(e.midiNoteMax, 127);

    auto& r = lfo.random;
    ExpectRange(r.speed, "Speed", -10, 10, 0);
    ExpectRange(r.smoothness, "Smoothness", 0, 1, 1);
    EXPECT_EQ(Text(r.speed.GetHelpText()), "<name>Speed</name> defines the speed of the random changes proportional to "
                                           "the current tempo. 0% means that the speed is the same as your song's "
                                           "tempo.");
    EXPECT_EQ(r.randomMode, MLFORandomMode::Smooth);

    auto& p = lfo.pitch;
    // The pitch limits are held as base-10 logarithms, unlike the band-pass limits above, which
    // are plain values. 10 to the power 1.30103 is 20 and 10 to the power 4.30103 is 20000, so the
    // two pairs describe the same span. The recognised range starts narrower, at 50 (1.69897) to
    // 1000 (3.0).
    ExpectRange(p.minFrequency, "Min frequency", 1.3010299956639813, 4.301029995663981, 1.3010299956639813);
    ExpectRange(p.maxFrequency, "Max frequency", 1.3010299956639813, 4.301029995663981, 4.301029995663981);
    ExpectRange(p.minFrequencyRec, "Min recognized frequency", 1.3010299956639813, 4.301029995663981,
                1.6989700043360187);
    ExpectRange(p.maxFrequencyRec, "Max recognized frequency", 1.3010299956639813, 4.301029995663981, 3.0);
    EXPECT_EQ(Text(p.maxFrequencyRec.GetShortName()), "Max recognized");
    ExpectRange(p.stabilization, "Stabilization", 0, 1, 0.01);
    ExpectRange(p.speed, "Speed", 0, 1, 0.75);
    ExpectRange(p.threshold, "Threshold", 0, 1, 0.1);
    ExpectRange(p.accuracy, "Detection accuracy", 0, 1, 0.8);
    ExpectRange(p.shiftCents, "Shift cents", -100, 100, 0);
    // The size is an exponent of two, so 8 to 14 means 256 to 16384 points. The default 12 gives
    // 4096 points at 48000 Hz, as the test of the detector lengths shows.
    EXPECT_EQ(p.fftSize.value.GetMinimum(), 8);
    EXPECT_EQ(p.fftSize.value.GetMaximum(), 14);
    EXPECT_EQ(p.fftSize.value.GetValue(), 12);
    EXPECT_EQ(p.shiftSemitones.value.GetMinimum(), -24);
    EXPECT_EQ(p.shiftOctaves.value.GetMaximum(), 10);
}

// With 0 inputs the parameters that analyse audio are never declared, and an undeclared parameter
// is recognised here by its empty name. The last check makes sure that the envelope's own LFO
// modulation, which needs no audio, is still declared.
TEST_F(LFOTest, WithoutAudioInputTheEnvelopeStartsInMIDIModeAndNoDetectorIsDeclared)
{
    LFOPlugin plugin(3, 0);
    plugin.CreateLFOs(1);
    MLFO& lfo = plugin.Lfo();
    EXPECT_EQ(lfo.envelope.envelopeMode, MLFOEnvelopeMode::MIDI);
    EXPECT_TRUE(Text(lfo.follower.attack.GetParameterName(0)).empty());
    EXPECT_TRUE(Text(lfo.pitch.accuracy.GetParameterName(0)).empty());
    EXPECT_TRUE(Text(lfo.envelope.thresholdOn.GetParameterName(0)).empty());
    EXPECT_EQ(Text(lfo.envelope.lfoModulation.GetParameterName(0)), "LFO modulation");
}

// The tables are indexed by the enumeration values, and the mode names are also the text written
// to and read from saved settings ("Mode=Normal", "MIDI Envelope"). Reordering or rewording an
// entry would therefore change both what is displayed and how stored files load. One late entry
// per table is enough to notice an inserted or removed name before it.
TEST_F(LFOTest, TheNameTablesInOrder)
{
    EXPECT_STREQ(MLFOMode::Names[2], "MIDI Envelope");
    EXPECT_STREQ(MLFOTransientMode::Names[2], "Enhanced (attack only)");
    EXPECT_STREQ(MLFOFollowerMode::Names[3], "Direct");
    EXPECT_STREQ(MLFOEnvelopeAction::Names[3], "Start legato");
    EXPECT_STREQ(MLFOEnvelopeAction::Names[6], "Ignore");
    EXPECT_STREQ(MLFORandomMode::Names[2], "Change on MIDI note");
    EXPECT_STREQ(MLFOReleaseTimeMode::Names[2], "Automatic fast");
}

// ---------------------------------------------------------------------------
// the host list

struct Row
{
    std::string tag, name;
    int number;
};

// Reads one block of the fixture. A block starts with a heading such as "case 0 90000 1 0" (LFO
// index, automation base, inputs, proxies) and runs to the next heading. Its rows are
// tab-separated: tag, name, number. If the file or the block is missing the result is an empty
// list, so callers have to check the size.
std::vector<Row> ExpectedHostList(int lfo, int base, int inputs, int proxies)
{
    std::ifstream in("modulators/fixtures/lfo_host_lists.txt");
    // A value-returning function cannot use the ASSERT macros, so a missing file is only recorded
    // as a failure here and the loop below then reads nothing.
    EXPECT_TRUE(in.good()) << "the fixture is missing (the tests run from tests/plugin)";
    std::string line;
    std::string const wanted = "case " + std::to_string(lfo) + " " + std::to_string(base) + " " +
                               std::to_string(inputs) + " " + std::to_string(proxies);
    std::vector<Row> rows;
    bool inCase = false;
    while (std::getline(in, line))
    {
        // rfind with position 0 can match only at the start of the line, so this tests for a
        // prefix without searching the whole line. The heading is then compared whole, which keeps
        // "case 0 0 1 0" from being taken for another case that begins with the same digits.
        if (line.rfind("case ", 0) == 0)
        {
            inCase = line == wanted;
            continue;
        }
        if (!inCase)
            continue;
        std::istringstream fields(line);
        Row row;
        std::string number;
        std::getline(fields, row.tag, '\t');
        std::getline(fields, row.name, '\t');
        std::getline(fields, number, '\t');
        // stoi throws on a missing or non-numeric third field, so a malformed row ends the test
        // with an exception instead of passing as number 0.
        row.number = std::stoi(number);
        rows.push_back(row);
    }
    return rows;
}

// Registers one LFO's parameters and compares the rows, in order, with the fixture, by host name
// and host number. The cases vary the LFO index, the numbering base, the audio inputs and the
// per-target range proxies, since each of these can change the list.
TEST_F(LFOTest, HostListsMatchTheTable)
{
    struct Case
    {
        int lfo, base, inputs, proxies;
    };
    for (Case c : {Case{0, 0, 1, 0}, Case{0, 0, 0, 0}, Case{0, 90000, 1, 0}, Case{1, 0, 1, 1}, Case{0, 90000, 0, 1}})
    {
        SCOPED_TRACE(testing::Message() << c.lfo << " " << c.base << " " << c.inputs << " " << c.proxies);
        LFOPlugin plugin(1, c.inputs);
        plugin.CreateLFOs(c.lfo + 1);
        MLFO& lfo = plugin.Lfo(c.lfo);
        // The base, the proxy flag and UpdateParameterSet all come before AddAutomation, because
        // the rows compared below are those registered by that one call under these settings.
        lfo.automationBase = c.base;
        lfo.parameterRangesEnabled = static_cast<char>(c.proxies);
        lfo.UpdateParameterSet();
        // The plug-in may already have rows of its own. Counting from here limits the comparison
        // to what this LFO adds.
        int const first = plugin.GetAutomationCount();
        lfo.AddAutomation();
        std::vector<Row> const expected = ExpectedHostList(c.lfo, c.base, c.inputs, c.proxies);
        // Guards the loop below: an empty or cut-off fixture block would leave little or nothing
        // to compare. ASSERT leaves the whole test, so the remaining cases are not run either.
        ASSERT_GT(expected.size(), 15u);
        // An "ext" row stands for the rows an extension registers itself:
        // they are passed over up to the next row of the table.
        int k = first;
        int const end = plugin.GetAutomationCount();
        for (size_t i = 0; i < expected.size(); ++i)
        {
            if (expected[i].tag == "ext")
            {
                int const start = k;
                // The end of an extension's rows is found by the name of the row that follows it
                // in the fixture. If "ext" is the last row, everything up to the end belongs to
                // it. If the next name never turns up, k reaches the end and the ASSERT_LT of the
                // next row reports it.
                while (k < end && (i + 1 == expected.size() || expected[i + 1].name != plugin.GetAutomaton(k).hostName))
                    ++k;
                EXPECT_GT(k, start) << "the extension registered rows: " << expected[i].name;
                continue;
            }
            ASSERT_LT(k, end) << expected[i].name;
            auto& record = plugin.GetAutomaton(k++);
            EXPECT_EQ(std::string(record.hostName), expected[i].name);
            EXPECT_EQ(record.parameter->GetHostNumber(), expected[i].number) << expected[i].name;
        }
        // The loop alone would accept surplus rows after the last expected one. This requires that
        // every registered row was consumed.
        EXPECT_EQ(k, end);
        EXPECT_TRUE(lfo.sync.count.HasFlag(MParameter::FlagShownToHost));
        EXPECT_FALSE(lfo.enabled.HasFlag(MParameter::FlagBit7));
        if (c.proxies)
        {
            EXPECT_FALSE(lfo.GetProxyParameter(7, 2)->HasFlag(MParameter::FlagBit7));
        }
    }
}

// A host refers to automation by the registered list, so the rows must be the same whichever mode
// is selected before registration. Mode 0 supplies the reference and every other mode is compared
// with it by name and order.
TEST_F(LFOTest, TheModeDoesNotChangeTheHostList)
{
    std::vector<std::string> first;
    for (int mode = 0; mode < MLFOMode::Count; ++mode)
    {
        LFOPlugin plugin(1, 1);
        plugin.CreateLFOs(1);
        plugin.Lfo().mode = mode;
        int const start = plugin.GetAutomationCount();
        plugin.Lfo().AddAutomation();
        std::vector<std::string> names;
        for (int i = start; i < plugin.GetAutomationCount(); ++i)
            names.push_back(plugin.GetAutomaton(i).hostName);
        if (mode == 0)
            first = names;
        EXPECT_EQ(names, first) << mode;
    }
}

// ---------------------------------------------------------------------------
// driving the targets

TEST_F(LFOTest, DrivingFollowsTheRangeModes)
{
    struct Case
    {
        int fullRange;
        double value, range, maxValue, v;
        char invert;
        double expected;
    };
    // Columns are range mode, value, range, maximum, LFO value v from -1 to 1, invert, result.
    // Mode 0 swings round the value and narrows at a limit: 0.9 with range 1 has only 0.1 above
    // it, so it covers 0.8 to 1.0. Mode 2 goes up from the value (0.3 + 0.5 = 0.8) and mode 3 down
    // (0.7 - 0.5 / 2 = 0.45 at v = 0), both clipped to 0 to 1. Mode 4 runs from value to maximum,
    // in either direction. Modes 7 and -1 are outside the table and give the plain value.
    Case const cases[] = {
        {0, 0.9, 1.0, 1.0, 1.0, 0, 1.0},   {0, 0.9, 1.0, 1.0, -1.0, 0, 0.8}, {0, 0.5, 0.4, 1.0, 1.0, 0, 0.7},
        {1, 0.9, 1.0, 1.0, 1.0, 0, 1.0},   {1, 0.9, 1.0, 1.0, -1.0, 0, 0.0}, {1, 0.9, 1.0, 1.0, 0.0, 0, 0.5},
        {2, 0.3, 0.5, 1.0, 1.0, 0, 0.8},   {2, 0.8, 0.5, 1.0, 1.0, 0, 1.0},  {2, 0.3, 0.5, 1.0, -1.0, 0, 0.3},
        {3, 0.3, 0.5, 1.0, 1.0, 0, 0.0},   {3, 0.7, 0.5, 1.0, 0.0, 0, 0.45}, {4, 0.2, 1.0, 0.6, 1.0, 0, 0.6},
        {4, 0.6, 1.0, 0.2, 1.0, 0, 0.2},   {4, 0.2, 1.0, 0.6, 1.0, 1, 0.2},  {7, 0.4, 1.0, 1.0, 1.0, 0, 0.4},
        {-1, 0.4, 1.0, 1.0, -1.0, 0, 0.4},
    };
    for (Case const& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.fullRange << " V " << c.value << " R " << c.range << " v " << c.v);
        LFOPlugin plugin;
        plugin.CreateLFOs(1);
        auto& t = AddTarget(plugin.Lfo(), plugin, "P0");
        t.fullRange = c.fullRange;
        t.value.SetParameterEdited(c.value);
        t.range.SetParameterEdited(c.range);
        t.maxValue.SetParameterEdited(c.maxValue);
        t.invert = c.invert;
        ASSERT_TRUE(plugin.Lfo().DriveTargets(c.v, nullptr, 0));
        EXPECT_NEAR(plugin.Target(0), c.expected, 1e-12);
    }
}

// Both targets ask for the first one's range, 0.2 to 0.4. With v = 1 the first lands on 0.4. The
// second ignores its own 0.9 to 1.0 but keeps its own invert flag, so it lands on the other end,
// 0.2.
TEST_F(LFOTest, UseFirstRangeTakesTheFirstTargetsRangeButItsOwnInvert)
{
    LFOPlugin plugin;
    plugin.CreateLFOs(1);
    MLFO& lfo = plugin.Lfo();
    auto& first = AddTarget(lfo, plugin, "P0");
    auto& second = AddTarget(lfo, plugin, "P1");
    first.fullRange = 4;
    first.value.SetParameterEdited(0.2);
    first.maxValue.SetParameterEdited(0.4);
    first.useFirstRange = 1;
    second.fullRange = 4;
    second.value.SetParameterEdited(0.9);
    second.maxValue.SetParameterEdited(1.0);
    second.useFirstRange = 1;
    second.invert = 1;
    lfo.DriveTargets(1.0, nullptr, 0);
    EXPECT_NEAR(plugin.Target(0), 0.4, 1e-12) << "the first target uses its own range";
    EXPECT_NEAR(plugin.Target(1), 0.2, 1e-12) << "the second the first's range, inverted by its own flag";
}

// Covers three reasons to pass over a target: switched off, no parameter found for its name (a
// negative index), and an index beyond the plug-in's parameters. The valid target comes last on
// purpose, so that its result proves the loop went on past the others.
TEST_F(LFOTest, DisabledAndUnresolvedTargetsAreSkippedAndABusyListWritesNothing)
{
    LFOPlugin plugin;
    plugin.CreateLFOs(1);
    MLFO& lfo = plugin.Lfo();
    auto& off = AddTarget(lfo, plugin, "P0");
    off.parameterEnabled = 0;
    auto& missing = AddTarget(lfo, plugin, "Nothing");
    EXPECT_LT(missing.targetIndex, 0);
    auto& bad = AddTarget(lfo, plugin, "P1");
    bad.targetIndex = 1000;
    auto& good = AddTarget(lfo, plugin, "P2");
    good.fullRange = 4;
    good.value.SetParameterEdited(0.5);
    double const before0 = plugin.Target(0);
    double const before1 = plugin.Target(1);
    EXPECT_TRUE(lfo.DriveTargets(1.0, nullptr, 0));
    EXPECT_EQ(plugin.Target(0), before0);
    EXPECT_EQ(plugin.Target(1), before1);
    // Mode 4 with value 0.5 gives the maximum, 1.0, at v = 1. The later call with v = -1 would
    // give 0.5, so the two results tell a skipped call from one that wrote.
    EXPECT_NEAR(plugin.Target(2), 1.0, 1e-12);

    // The lock is held by another thread, because the case under test is a list in use elsewhere
    // while a block is processed. DriveTargets must return false at once instead of waiting: this
    // thread sets release only after the call, so a waiting call would never come back.
    std::thread holder;
    std::atomic<bool> held{false}, release{false};
    holder = std::thread(
        [&]
        {
            lfo.GetLock().Enter();
            held = true;
            while (!release)
                std::this_thread::yield();
            lfo.GetLock().Exit();
        });
    // Waits until the lock is really taken. Without this the call below could run before the other
    // thread got there, and would succeed.
    while (!held)
        std::this_thread::yield();
    EXPECT_FALSE(lfo.DriveTargets(-1.0, nullptr, 0)) << "a busy list skips the sub-block";
    EXPECT_NEAR(plugin.Target(2), 1.0, 1e-12);
    release = true;
    holder.join();
    EXPECT_TRUE(lfo.DriveTargets(-1.0, nullptr, 0));
    EXPECT_NEAR(plugin.Target(2), 0.5, 1e-12);
}

// ---------------------------------------------------------------------------
// the switch

TEST_F(LFOTest, RestoreWhenDisabledBacksUpAtTheSwitchAndRestoresWhenSwitchedOff)
{
    // Follows one on-off cycle with two targets. Switching on records 0.3 and 0.6, blocks then
    // move the targets, and switching off writes the recorded values back. The order matters: the
    // parameters must have their values before the switch goes on, since that is the moment they
    // are read.
    LFOPlugin plugin;
    plugin.CreateLFOs(1);
    MLFO& lfo = plugin.Lfo();
    lfo.restoreWhenDisabled = 1;
    lfo.mode = MLFOMode::Random;
    AddTarget(lfo, plugin, "P0");
    auto& second = AddTarget(lfo, plugin, "P1");
    plugin.parameters[0]->SetParameterEdited(0.3);
    plugin.parameters[1]->SetParameterEdited(0.6);
    lfo.enabled.SetParameterEdited(1.0);
    EXPECT_NEAR(lfo.GetItem(0).valueBackup, 0.3, 1e-12) << "recorded by the switch itself";
    EXPECT_NEAR(second.valueBackup, 0.6, 1e-12);
    plugin.parameters[0]->SetParameterEdited(0.9);
    for (int i = 0; i < 50; ++i)
        lfo.Process(nullptr, 32, 1);
    EXPECT_NEAR(lfo.GetItem(0).valueBackup, 0.3, 1e-12) << "taken once per switch, not again by a block";
    // A backup below 0 stands for "nothing recorded", which cannot clash with a real value because
    // targets lie in 0 to 1. P1 is set to 0.11 afterwards, so a wrong restore would show either as
    // -1 clipped to a limit or as the old 0.6.
    second.valueBackup = -1.0;
    plugin.parameters[1]->SetParameterEdited(0.11);
    lfo.enabled.SetParameterEdited(0.0);
    EXPECT_NEAR(plugin.Target(0), 0.3, 1e-12);
    EXPECT_NEAR(plugin.Target(1), 0.11, 1e-12) << "a negative backup is left alone";
    EXPECT_FALSE(lfo.IsEnabled());
}

// The danger guarded against is a stale backup. If switching on with a busy list left the 0.3 of
// the earlier cycle in place, switching off would throw the target back to 0.3 instead of leaving
// or restoring 0.7.
TEST_F(LFOTest, SwitchingOffRestoresOnlyWhatThisSwitchingOnBackedUp)
{
    // Every case starts from an earlier on-off cycle that left the backup
    // 0.3; the target then stands at 0.7 when the switch goes on again. The
    // list may be busy at that moment (the first block then takes the
    // backup), and a block may or may not run before the switch goes off.
    struct Case
    {
        char const* what;
        bool busyAtSwitch;
        bool blockBetween;
    };
    for (Case c :
         {Case{"free list, off before any block", false, false}, Case{"busy list, off before any block", true, false},
          Case{"free list, one block", false, true}, Case{"busy list, one block", true, true}})
    {
        SCOPED_TRACE(c.what);
        LFOPlugin plugin;
        plugin.CreateLFOs(1);
        MLFO& lfo = plugin.Lfo();
        lfo.restoreWhenDisabled = 1;
        lfo.mode = MLFOMode::Random;
        AddTarget(lfo, plugin, "P0");
        plugin.parameters[0]->SetParameterEdited(0.3);
        lfo.enabled.SetParameterEdited(1.0);
        lfo.Process(nullptr, 32, 1);
        lfo.enabled.SetParameterEdited(0.0);
        ASSERT_NEAR(plugin.Target(0), 0.3, 1e-12);

        plugin.parameters[0]->SetParameterEdited(0.7);
        std::atomic<bool> held{false}, release{false};
        std::thread holder;
        if (c.busyAtSwitch)
        {
            holder = std::thread(
                [&]
                {
                    lfo.GetLock().Enter();
                    held = true;
                    while (!release)
                        std::this_thread::yield();
                    lfo.GetLock().Exit();
                });
            while (!held)
                std::this_thread::yield();
        }
        // In the busy cases the switch itself must not block either: the holder lets go only after
        // this returns.
        lfo.enabled.SetParameterEdited(1.0);
        if (c.busyAtSwitch)
        {
            // Released before the block runs, so that Process finds the list free, can take the
            // delayed backup of 0.7 and only then moves the target.
            release = true;
            holder.join();
        }
        if (c.blockBetween)
        {
            lfo.Process(nullptr, 32, 1);
            EXPECT_GT(std::fabs(plugin.Target(0) - 0.7), 1e-6) << "the block moved the target";
        }
        lfo.enabled.SetParameterEdited(0.0);
        EXPECT_NEAR(plugin.Target(0), 0.7, 1e-12) << "never the backup of the earlier cycle";
    }
}

// Tries two ways of announcing the same value again: setting the switch to 1 when it is 1 already,
// which reports false for no change, and calling the notification directly. The value 0.25 is
// planted as a marker; a repeated backup would overwrite it with the target's present, already
// modulated value.
TEST_F(LFOTest, AnUnchangedSwitchChangesNothing)
{
    LFOPlugin plugin;
    plugin.CreateLFOs(1);
    MLFO& lfo = plugin.Lfo();
    lfo.restoreWhenDisabled = 1;
    AddTarget(lfo, plugin, "P0");
    lfo.enabled.SetParameterEdited(1.0);
    lfo.Process(nullptr, 32, 1);
    lfo.GetItem(0).valueBackup = 0.25;
    EXPECT_FALSE(lfo.enabled.SetParameterEdited(1.0));
    MOnNotifyParams params{};
    lfo.OnLFOEnableChanged(params);
    lfo.Process(nullptr, 32, 1);
    EXPECT_EQ(lfo.GetItem(0).valueBackup, 0.25) << "no second backup for the same value";
}

// The plug-in's flag is true when at least one LFO is both switched on and has a target. The last
// case is the telling one: LFO 0 is on without a target and LFO 1 has a target but is off, so
// neither qualifies although both conditions occur. The flag must also agree with what the LFOs
// say of themselves.
TEST_F(LFOTest, TheAnyLFOFlagNeedsAnEnabledLFOWithATarget)
{
    struct Case
    {
        bool on0, target0, on1, target1, any;
    };
    for (Case c : {Case{false, false, false, false, false}, Case{true, false, false, false, false},
                   Case{false, true, false, true, false}, Case{true, true, false, false, true},
                   Case{false, true, true, true, true}, Case{true, false, false, true, false}})
    {
        LFOPlugin plugin;
        plugin.CreateLFOs(2);
        if (c.target0)
            AddTarget(plugin.Lfo(0), plugin, "P0");
        if (c.target1)
            AddTarget(plugin.Lfo(1), plugin, "P1");
        plugin.Lfo(0).enabled.SetParameterEdited(c.on0);
        plugin.Lfo(1).enabled.SetParameterEdited(c.on1);
        plugin.UpdateAnyLFOProcessing();
        EXPECT_EQ(plugin.anyLFOProcessing.load(), c.any) << c.on0 << c.target0 << c.on1 << c.target1;
        EXPECT_EQ(plugin.Lfo(0).QualifiesForProcessing() || plugin.Lfo(1).QualifiesForProcessing(), c.any);
    }
}

TEST_F(LFOTest, MIDIResetSetsThePhaseOnlyWhileEnabled)
{
    LFOPlugin plugin;
    plugin.CreateLFOs(1);
    MLFO& lfo = plugin.Lfo();
    // Two fields are called phase. The qualified one belongs to the reset processor and holds the
    // phase to jump to; the plain one is the LFO's running phase. A reset copies the first into
    // the second, and leaves the second alone while the LFO is off.
    lfo.MMIDIResetProcessor::phase = 0.25;
    lfo.phase = 3.5;
    lfo.MIDIReset();
    EXPECT_EQ(lfo.phase, 3.5);
    lfo.enabled.SetParameterEdited(1.0);
    lfo.MIDIReset();
    EXPECT_EQ(lfo.phase, 0.25);
}

// ---------------------------------------------------------------------------
// the pure helpers against their reference script

TEST_F(LFOTest, HelpersMatchTheReferenceScript)
{
    // Each fixture line has three tab-separated fields: the helper's kind, its arguments separated
    // by spaces, and the expected result. The order of the arguments is that of the fixture, not
    // always of the function: "law" lists the level last and "steps" lists the step parameter
    // first, so they are passed on rearranged below.
    std::ifstream in("modulators/fixtures/lfo_helpers.txt");
    ASSERT_TRUE(in.good());
    std::string line;
    int count = 0;
    while (std::getline(in, line))
    {
        std::istringstream fields(line);
        std::string kind, args, result;
        std::getline(fields, kind, '\t');
        std::getline(fields, args, '\t');
        std::getline(fields, result, '\t');
        std::istringstream a(args);
        double const expected = std::stod(result);
        double actual = 0.0;
        if (kind == "noise")
        {
            unsigned long long x = std::stoull(args);
            actual = MLFO::Noise(x);
        }
        else if (kind == "law")
        {
            int law;
            double lmin, lmax, x;
            a >> law >> lmin >> lmax >> x;
            actual = MLFO::MapLevel(law, x, lmin, lmax);
        }
        else if (kind == "steps")
        {
            double s, r;
            a >> s >> r;
            actual = MLFO::Quantise(r, s);
        }
        else if (kind == "smooth")
        {
            double p0, p1, p2, p3, t, s;
            a >> p0 >> p1 >> p2 >> p3 >> t >> s;
            actual = MLFO::Smooth(p0, p1, p2, p3, t, s);
        }
        // The square-root law magnifies the last bit of a level at the lower
        // end (exp against a power of ten) to 1e-9.
        else if (kind == "fft")
        {
            double rate;
            int e;
            a >> rate >> e;
            actual = MLFO::PitchFFTPoints(rate, e);
        }
        else if (kind == "overlap")
            actual = MLFO::PitchOverlap(std::stod(args));
        else if (kind == "pitch")
        {
            double f, lo, hi, shift;
            int level;
            a >> f >> lo >> hi >> shift >> level;
            actual = MLFO::MapPitch(f, lo, hi, shift, level != 0);
        }
        EXPECT_NEAR(actual, expected, kind == "law" ? 1e-9 : 1e-12) << line;
        ++count;
    }
    // Keeps the test from passing on an empty or shortened fixture, where the loop would find
    // nothing to compare.
    EXPECT_GT(count, 150);
}

// ---------------------------------------------------------------------------
// random mode

TEST_F(LFOTest, ThePhaseGrowsByTheRateEachSubBlockAndTheResetButtonRetriggers)
{
    LFOPlugin plugin;
    plugin.CreateLFOs(1);
    MLFO& lfo = plugin.Lfo();
    AddTarget(lfo, plugin, "P0");
    // At 1 Hz and 48000 samples a second the phase grows by 1/48000 per sample, so a block of 32
    // adds about 0.000667. It starts at 1.0 and is expected to go on above 1 without being
    // wrapped.
    lfo.Initialize();
    for (int k = 1; k <= 10; ++k)
    {
        lfo.Process(nullptr, 32, 1);
        EXPECT_NEAR(lfo.phase, 1.0 + k * 32.0 / 48000.0, 1e-12);
        EXPECT_NEAR(lfo.increment, 1.0 / 48000.0, 1e-18);
    }
    lfo.retriggerEnabled = true;
    lfo.MMIDIResetProcessor::phase = 0.25;
    lfo.resetButton.SetParameterEdited(1.0);
    // The reset is applied before the block advances, so the phase reads 0.25 plus one block, not
    // 0.25. In the next call the button is still down; only the change from 0 to 1 counts,
    // otherwise the phase would stay at one block past 0.25 for as long as the button is held.
    lfo.Process(nullptr, 32, 1);
    EXPECT_NEAR(lfo.phase, 0.25 + 32.0 / 48000.0, 1e-12) << "the button's edge resets, then the block advances";
    lfo.Process(nullptr, 32, 1);
    EXPECT_NEAR(lfo.phase, 0.25 + 64.0 / 48000.0, 1e-12) << "a held button resets once";
}

// The exponent sets the size for rates around 44100 to 48000 Hz, and the length follows the rate
// so that it spans a similar time: 12 means 4096 points there, twice that at 96000 and half at
// 32000. Exponents above 14 are limited before use, so 20 gives 16384.
TEST_F(LFOTest, PitchDetectorLengthsByRate)
{
    EXPECT_EQ(MLFO::PitchFFTPoints(44100.0, 12), 4096);
    EXPECT_EQ(MLFO::PitchFFTPoints(48000.0, 12), 4096);
    EXPECT_EQ(MLFO::PitchFFTPoints(96000.0, 12), 8192);
    EXPECT_EQ(MLFO::PitchFFTPoints(32000.0, 12), 2048);
    EXPECT_EQ(MLFO::PitchFFTPoints(48000.0, 20), 16384) << "a stored 20 is used as 14";
}

// A low smoothness gives few steps: at 0.05 the output may take only five values, 0.5 apart. The
// run of 3000 blocks of 256 samples lasts 16 seconds, enough for every level to occur. The set
// compares doubles exactly, so a level off by one bit would show up as a sixth entry.
TEST_F(LFOTest, RandomStepsAtSmoothness005FallOnFiveLevels)
{
    LFOPlugin plugin;
    plugin.CreateLFOs(1);
    MLFO& lfo = plugin.Lfo();
    lfo.mode = MLFOMode::Random;
    lfo.random.randomMode = MLFORandomMode::Steps;
    lfo.random.smoothness.SetParameterEdited(0.05);
    lfo.random.smoothness.InitializeByEdited();
    AddTarget(lfo, plugin, "P0");
    lfo.Initialize();
    std::set<double> levels;
    for (int i = 0; i < 3000; ++i)
    {
        lfo.Process(nullptr, 256, 1);
        levels.insert(lfo.GetValue());
    }
    EXPECT_EQ(levels, (std::set<double>{-1.0, -0.5, 0.0, 0.5, 1.0}));
}

// There are 64 separate random streams and target i uses stream i modulo 64. Target 64 therefore
// repeats target 0 exactly, while target 1 differs. The plug-in needs 65 parameters so that every
// target has one of its own.
TEST_F(LFOTest, EachTargetDifferentWrapsAfter64Targets)
{
    LFOPlugin plugin(65);
    plugin.CreateLFOs(1);
    MLFO& lfo = plugin.Lfo();
    lfo.mode = MLFOMode::Random;
    lfo.random.eachTargetDifferent = 1;
    for (int i = 0; i < 65; ++i)
    {
        std::string const id = "P" + std::to_string(i);
        AddTarget(lfo, plugin, id.c_str()).fullRange = 4;
    }
    lfo.Initialize();
    lfo.Process(nullptr, 32, 1);
    EXPECT_EQ(plugin.Target(64), plugin.Target(0));
    EXPECT_NE(plugin.Target(1), plugin.Target(0));
}

TEST_F(LFOTest, ChangeOnMIDINoteChangesOnlyAtNoteOns)
{
    LFOPlugin plugin;
    plugin.CreateLFOs(1);
    MLFO& lfo = plugin.Lfo();
    lfo.mode = MLFOMode::Random;
    lfo.random.randomMode = MLFORandomMode::ChangeOnMIDINote;
    AddTarget(lfo, plugin, "P0");
    lfo.Initialize();
    lfo.enabled.SetParameterEdited(1.0);
    // Read after switching on, so that it is the number the blocks use. The output is that number
    // moved from 0..1 to -1..1: 0.75, for example, would give 0.5. Two blocks in a row must give
    // the same output, since time alone changes nothing in this mode.
    double const r = lfo.random.storedValue;
    lfo.Process(nullptr, 32, 1);
    EXPECT_NEAR(lfo.GetValue(), std::min(2 * r - 1, 1.0), 1e-15);
    lfo.Process(nullptr, 32, 1);
    EXPECT_NEAR(lfo.GetValue(), std::min(2 * r - 1, 1.0), 1e-15);
    MMIDINoteParams off;
    off.kind = MMIDINoteParams::NoteOff;
    lfo.ProcessNote(off);
    EXPECT_EQ(lfo.random.storedValue, r);
    MMIDINoteParams on;
    on.kind = MMIDINoteParams::NoteOn;
    on.velocity = 1.0;
    lfo.ProcessNote(on);
    EXPECT_NE(lfo.random.storedValue, r);
}

// ---------------------------------------------------------------------------
// MIDI envelope note handling

MMIDINoteParams Note(bool on, int note, int held, int channel = 0, int offset = 0)
{
    // Builds a note event. The held argument is the number of notes down after the event, the
    // event's own note included: 1 for a first note on, 0 for the last note off. The tests pass it
    // by hand, as no keyboard state is tracked here.
    MMIDINoteParams p;
    p.kind = on ? MMIDINoteParams::NoteOn : MMIDINoteParams::NoteOff;
    p.note = static_cast<std::uint8_t>(note);
    p.channelCount = held;
    p.channel = static_cast<char>(channel);
    p.sampleOffset = offset;
    p.velocity = 1.0;
    return p;
}

// Plays short note sequences against pairs of on and off actions and checks after every note
// whether the envelope restarted or began its release. The single and legato actions decide by the
// held count: StartSingle reacts to the first note only, StopSingle to the last release,
// StartLegato to a note that joins another.
TEST_F(LFOTest, EnvelopeNotesStartAndStopAsTheActionsSay)
{
    // Each step: a note, then whether the envelope (re)started and whether a
    // release is on its way after it.
    struct Step
    {
        bool on;
        int note, held, channel;
        bool started, releasing;
    };
    struct Case
    {
        char const* what;
        int actionOn, actionOff, channel, low, high;
        std::vector<Step> steps;
    };
    using A = MLFOEnvelopeAction;
    // In the channel case the setting 3 accepts event channel 2 and rejects 0, so the setting
    // counts from 1 while events count from 0. The cases with setting 0 accept channel 0, which
    // shows that 0 does not filter it out. In the range case, the note off at 90 is ignored just
    // like the note on at 30.
    Case const cases[] = {
        {"a second held note does not restart a single start",
         A::StartSingle,
         A::StopSingle,
         0,
         0,
         127,
         {{true, 60, 1, 0, true, false}, {true, 64, 2, 0, false, false}}},
        {"releasing one of two held notes does not release",
         A::StartSingle,
         A::StopSingle,
         0,
         0,
         127,
         {{true, 60, 1, 0, true, false},
          {true, 64, 2, 0, false, false},
          {false, 64, 1, 0, false, false},
          {false, 60, 0, 0, false, true}}},
        {"a note outside the range is ignored",
         A::Start,
         A::Stop,
         0,
         48,
         72,
         {{true, 30, 1, 0, false, false}, {true, 50, 1, 0, true, false}, {false, 90, 0, 0, false, false}}},
        {"another channel is ignored",
         A::Start,
         A::Stop,
         3,
         0,
         127,
         {{true, 60, 1, 0, false, false}, {true, 60, 1, 2, true, false}}},
        {"legato starts only while another note is held",
         A::StartLegato,
         A::Stop,
         0,
         0,
         127,
         {{true, 60, 1, 0, false, false}, {true, 62, 2, 0, true, false}}},
        {"plain start restarts every note",
         A::Start,
         A::Ignore,
         0,
         0,
         127,
         {{true, 60, 1, 0, true, false}, {true, 62, 2, 0, true, false}, {false, 62, 1, 0, false, false}}},
    };
    for (Case const& c : cases)
    {
        SCOPED_TRACE(c.what);
        LFOPlugin plugin(1, 0);
        plugin.CreateLFOs(1);
        MLFO& lfo = plugin.Lfo();
        lfo.mode = MLFOMode::MIDIEnvelope;
        lfo.envelope.actionOn = c.actionOn;
        lfo.envelope.actionOff = c.actionOff;
        lfo.envelope.midiChannel = c.channel;
        lfo.envelope.midiNoteMin = c.low;
        lfo.envelope.midiNoteMax = c.high;
        lfo.Initialize();
        lfo.enabled.SetParameterEdited(1.0);
        MADSR::State& s = lfo.envelope.state;
        int step = 0;
        for (Step const& st : c.steps)
        {
            // A start resets the tremolo phase; a stop leaves it.
            s.tremoloPhase = 0.5;
            MMIDINoteParams p = Note(st.on, st.note, st.held, st.channel);
            lfo.ProcessNote(p);
            EXPECT_EQ(s.tremoloPhase == 0.0, st.started) << "step " << step;
            // A release may be scheduled or already under way after the note off, depending on
            // when the envelope takes it up. Either counts as releasing.
            EXPECT_EQ(s.releasePending != 0 || s.released != 0, st.releasing) << "step " << step;
            ++step;
        }
    }
}

// The action is Start, which reacts to every note on, and the note passes every filter. The
// switch, never turned on here, is then the only thing that can hold it back. The unchanged time
// shows that the envelope was not started.
TEST_F(LFOTest, NotesAreIgnoredWhileTheLFOIsOff)
{
    LFOPlugin plugin(1, 0);
    plugin.CreateLFOs(1);
    MLFO& lfo = plugin.Lfo();
    lfo.mode = MLFOMode::MIDIEnvelope;
    lfo.envelope.actionOn = MLFOEnvelopeAction::Start;
    lfo.Initialize();
    MMIDINoteParams p = Note(true, 60, 1);
    lfo.ProcessNote(p);
    EXPECT_EQ(lfo.envelope.state.time, -1e50);
}

TEST_F(LFOTest, AutomatingTheEnvelopeIsHeardFromTheNextBlock)
{
    // The LFO's envelope starts with attack 0.02 s, decay 0.01 s and
    // sustain 1; each case moves one setting through its host wrapper,
    // which writes only the processing value and the changed flag.
    using Wrapper = MParameter& (*)(MParameterExtADSR&);
    // A lambda without captures converts to a plain function pointer, so each case can name the
    // setting it moves without a switch in the loop.
    Wrapper const attack = [](MParameterExtADSR& e) -> MParameter&
    {
        return e.attack;
    };
    Wrapper const sustain = [](MParameterExtADSR& e) -> MParameter&
    {
        return e.sustain;
    };
    struct Case
    {
        char const* what;
        Wrapper wrapper;
        double ratio;
    };
    for (Case c : {Case{"a longer attack", attack, 0.3}, Case{"a lower sustain adds the decay point", sustain, 0.6},
                   Case{"sustain 0 adds the release-start point", sustain, 0.0}})
    {
        SCOPED_TRACE(c.what);
        LFOPlugin plugin(1, 0);
        plugin.CreateLFOs(1);
        MLFO& lfo = plugin.Lfo();
        lfo.mode = MLFOMode::MIDIEnvelope;
        AddTarget(lfo, plugin, "P0");
        lfo.Initialize();
        lfo.enabled.SetParameterEdited(1.0);
        lfo.Process(nullptr, 32, 1);
        MADSR& adsr = lfo.envelope.adsr;
        double const oldAttack = adsr.processing[MADSR::Attack];
        double const oldSustain = adsr.processing[MADSR::Sustain];

        // Sets only the processing side, as a host does. The edited value stays as it was, so the
        // envelope must be rebuilt from the processing values for the change to be heard.
        c.wrapper(lfo.envelope.adsrExtension).SetParameterProcessing(c.ratio);
        double const a = adsr.processing[MADSR::Attack];
        double const s = adsr.processing[MADSR::Sustain];
        // Makes sure the ratio really moved one of the two settings. Otherwise the checks below
        // would pass on the old curve and prove nothing.
        ASSERT_TRUE(std::fabs(a - oldAttack) > 1e-3 || std::fabs(s - oldSustain) > 1e-3);
        lfo.Process(nullptr, 32, 1);
        // The curve's points are counted in samples: an attack of 0.02 s ends at 0.02 * 48000 =
        // 960. The shared curve is rebuilt first, and the trigger below then hands it to the
        // envelope it starts.
        EXPECT_NEAR(adsr.shared.attackEnd, a * 48000.0, 1e-6) << "rebuilt by the next block";

        lfo.envelope.trigger.SetParameterEdited(1.0);
        lfo.Process(nullptr, 32, 1);
        EXPECT_NEAR(lfo.envelope.state.attackEnd, a * 48000.0, 1e-6) << "the started envelope has it";
        // A block reads the level where it starts. Linear attack from 0:
        // 32 samples in.
        lfo.Process(nullptr, 32, 1);
        // With the attack left at 0.02 s this is 32 / 960, about 0.033. The trigger's own block
        // started at 0, so this second one is the first to read a level above it.
        EXPECT_NEAR(lfo.envelopeValue, 32.0 / (a * 48000.0), 1e-9);
        // Attack, then 0.01 s of decay, then 4800 samples (0.1 s) to spare. By then the level must
        // rest at the sustain, including sustain 0, where it must hold 0 without going into a
        // release.
        double const end = a * 48000.0 + 0.01 * 48000.0 + 4800.0;
        for (double t = 64.0; t < end; t += 480.0)
            lfo.Process(nullptr, 480, 1);
        EXPECT_NEAR(lfo.envelopeValue, s, 1e-9) << "held at the automated sustain";
    }
}

TEST_F(LFOTest, TheTriggerStartsTheEnvelopeInTheSameCall)
{
    LFOPlugin plugin(1, 0);
    plugin.CreateLFOs(1);
    MLFO& lfo = plugin.Lfo();
    lfo.mode = MLFOMode::MIDIEnvelope;
    AddTarget(lfo, plugin, "P0");
    lfo.Initialize();
    lfo.enabled.SetParameterEdited(1.0);
    lfo.Process(nullptr, 32, 1);
    EXPECT_EQ(lfo.envelopeValue, 0.0);
    // The envelope's 0 to 1 is stretched to the LFO's -1 to 1, so a resting envelope is the bottom
    // of the modulation, not its middle.
    EXPECT_EQ(lfo.GetValue(), -1.0) << "an envelope at 0 projects to -1";
    lfo.envelope.trigger.SetParameterEdited(1.0);
    lfo.Process(nullptr, 480, 1);
    EXPECT_EQ(lfo.envelope.state.time, 480.0) << "started at offset 0 in this call, then read over it";
    lfo.Process(nullptr, 480, 1);
    EXPECT_NEAR(lfo.envelopeValue, 0.5, 0.1) << "half-way up the 0.02 s attack";
    for (int i = 0; i < 100; ++i)
        lfo.Process(nullptr, 480, 1);
    EXPECT_NEAR(lfo.envelopeValue, 1.0, 1e-9) << "sustain 1 after attack 0.02 s";
    lfo.envelope.trigger.SetParameterEdited(0.0);
    for (int i = 0; i < 100; ++i)
        lfo.Process(nullptr, 480, 1);
    EXPECT_NEAR(lfo.envelopeValue, 0.0, 1e-6) << "released over 0.2 s";
}

// ---------------------------------------------------------------------------
// storage

TEST_F(LFOTest, ANewLFOSavesItsStoredDefaultsDifferences)
{
    // Only values that differ from the stored defaults are written, which is why this dump is
    // short. The stored defaults are thus part of the file format: changing one would alter the
    // meaning of every saved file in which the key was left out.
    LFOPlugin plugin(1, 1);
    plugin.CreateLFOs(1);
    // A new LFO runs at 1 Hz, the stored default is 0.1; "Project" is off
    // where the stored default is on; the follower keys only in its mode;
    // the shape always writes its step preset.
    EXPECT_EQ(SaveDump(plugin.Lfo()),
              "LFO0[Frequency=1,Mode=Normal,ParameterRangesEnabled=0]{Envelope Signal[STEPPRESET=0] Sync[Length=2]}");
}

// Changes settings in every section, saves, loads into a second LFO and saves again. Comparing the
// two dumps covers what the current mode writes, without listing the keys; settings that belong to
// other modes may be absent from both, so the direct checks at the end cover the mode, the switch
// and the target count.
TEST_F(LFOTest, SaveLoadSaveIsIdenticalInEveryMode)
{
    for (int mode = 0; mode < MLFOMode::Count; ++mode)
    {
        SCOPED_TRACE(mode);
        LFOPlugin plugin(2, 2);
        plugin.CreateLFOs(1);
        MLFO& a = plugin.Lfo();
        a.mode = mode;
        a.frequency.value.SetValue(3.5);
        a.restoreWhenDisabled = 1;
        a.phaseSyncGroup = 2;
        a.sideChain.SetParameterEdited(1.0);
        a.follower.release.value.SetValue(0.5);
        a.follower.followerMode = MLFOFollowerMode::Squared;
        a.follower.maximize = 1;
        a.envelope.actionOn = MLFOEnvelopeAction::StartLegato;
        a.envelope.midiNoteMax = 100;
        a.envelope.thresholdOn.value.SetValue(-30.0);
        a.random.randomMode = MLFORandomMode::Steps;
        a.random.trueRandom = 1;
        a.pitch.accuracy.value.SetValue(0.3);
        a.pitch.autoTuneEnable = 1;
        a.transientMode = MLFOTransientMode::BasicAttackOnly;
        AddTarget(a, plugin, "P1").invert = 1;
        a.enabled.SetParameterEdited(1.0);
        std::string const first = SaveDump(a);
        LFOPlugin other(2, 2);
        other.CreateLFOs(1);
        auto root = std::make_unique<MXmlItem>(MStringT<60>("LFO0"));
        {
            // The flag selects the direction: true writes the item from the LFO, false reads it
            // back. Settings go before parameters both times, and each store ends with its own
            // block, so writing is over before reading starts.
            MXmlStore store(*root, true);
            a.StoreSettings(store);
            a.StoreParameters(store);
        }
        {
            MXmlStore store(*root, false);
            other.Lfo().StoreSettings(store);
            other.Lfo().StoreParameters(store);
        }
        EXPECT_EQ(SaveDump(other.Lfo()), first);
        EXPECT_EQ(other.Lfo().mode, mode);
        EXPECT_TRUE(other.Lfo().enabled.IsOn());
        EXPECT_EQ(other.Lfo().GetCount(), 1);
    }
}

// Loads hand-written forms one after another into the same LFO, to pin what a missing key, an
// empty one and an old one mean. Missing and empty are not the same: without ActionOff the action
// is StopSingle, but ActionOff="" gives StartSingle.
TEST_F(LFOTest, StoredFormsLoadAsTheTablesSay)
{
    LFOPlugin plugin(1, 1);
    plugin.CreateLFOs(1);
    MLFO& lfo = plugin.Lfo();
    // The legacy "Enabled" of "Envelope" wins over "Mode".
    Load(lfo, "<LFO0 Mode=\"Random\"><Envelope Enabled=\"1\"/></LFO0>");
    EXPECT_EQ(lfo.mode, MLFOMode::Envelope);
    EXPECT_DOUBLE_EQ(lfo.frequency.GetEditedValue(), 0.1) << "a missing frequency is 0.1";
    EXPECT_EQ(lfo.follower.followerMode, MLFOFollowerMode::Linear) << "the stored default";
    EXPECT_EQ(lfo.follower.projection.project, 1);
    EXPECT_EQ(lfo.parameterRangesEnabled, 0) << "no Parameter child";

    Load(lfo, "<LFO0 Mode=\"MIDI Envelope\"><MIDIEnvelope/><AudioEnvelope/></LFO0>");
    EXPECT_EQ(lfo.envelope.actionOff, MLFOEnvelopeAction::StopSingle) << "missing";
    EXPECT_EQ(lfo.envelope.envelopeMode, MLFOEnvelopeMode::Audio) << "missing";
    Load(lfo, "<LFO0 Mode=\"MIDI Envelope\"><MIDIEnvelope ActionOff=\"\"/><AudioEnvelope Threshold=\"\"/></LFO0>");
    EXPECT_EQ(lfo.envelope.actionOff, MLFOEnvelopeAction::StartSingle) << "empty";
    EXPECT_EQ(lfo.envelope.envelopeMode, MLFOEnvelopeMode::MIDI) << "empty";

    Load(lfo, "<LFO0 Mode=\"Pitch\"><Pitch FFTSize=\"20\"/></LFO0>");
    // A size above the limit survives loading, so saving again does not alter it. It is limited to
    // 14 only where the FFT length is computed.
    EXPECT_EQ(lfo.pitch.fftSize.value.GetValue(), 20) << "kept as stored";
    EXPECT_DOUBLE_EQ(lfo.pitch.maxFrequencyRec.GetEditedValue(), 4.301029995663981) << "the stored default";
    EXPECT_DOUBLE_EQ(lfo.pitch.speed.GetEditedValue(), 1.0);
    EXPECT_DOUBLE_EQ(lfo.pitch.threshold.GetEditedValue(), 0.0);
    EXPECT_DOUBLE_EQ(lfo.pitch.stabilization.GetEditedValue(), 0.0);
}

// Gives settings of several modes unusual values, then loads a file that holds only the Normal
// mode. Settings of the other modes return to their starting values (release 0.1, accuracy 0.8),
// but the note limits, the envelope's times and the FFT size keep what they had. Loading into a
// used LFO is therefore not the same as loading into a new one.
TEST_F(LFOTest, LoadingAnotherModeResetsTheOtherSettingsButKeepsADSRLimitsAndFFTSize)
{
    LFOPlugin plugin(1, 1);
    plugin.CreateLFOs(1);
    MLFO& lfo = plugin.Lfo();
    lfo.follower.release.value.SetValue(3.0);
    lfo.random.trueRandom = 1;
    lfo.envelope.midiNoteMax = 90;
    lfo.envelope.actionOn = MLFOEnvelopeAction::Ignore;
    lfo.envelope.adsr.edited[MADSR::Decay] = 0.7;
    lfo.pitch.fftSize.value.SetValue(10);
    lfo.pitch.accuracy.value.SetValue(0.1);
    Load(lfo, "<LFO0 Mode=\"Normal\"/>");
    EXPECT_DOUBLE_EQ(lfo.follower.release.GetEditedValue(), 0.1);
    EXPECT_EQ(lfo.random.trueRandom, 0);
    EXPECT_EQ(lfo.envelope.actionOn, MLFOEnvelopeAction::StartSingle);
    EXPECT_EQ(lfo.envelope.midiNoteMax, 90);
    EXPECT_DOUBLE_EQ(lfo.envelope.adsr.edited[MADSR::Decay], 0.7);
    EXPECT_EQ(lfo.pitch.fftSize.value.GetValue(), 10);
    EXPECT_DOUBLE_EQ(lfo.pitch.accuracy.GetEditedValue(), 0.8);
}

} // namespace

} // namespace MLFOTestFile
