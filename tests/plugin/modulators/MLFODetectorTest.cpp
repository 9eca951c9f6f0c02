// The LFO's audio detectors: where the detection engine and the pitch
// detector are made and re-made, what a block does while one is missing,
// the input the detectors read, the follower's level path, the meters and
// markers, and the parameter texts as a user sees them.

#include "modulators/MLFO.h"
#include "modulators/MLFODynamics.h"

#include "LFOStoreSupport.h"
#include "core/CoreTestSupport.h"
#include "core/MPluginFeedbackState.h"
#include "kernel/events/MEventTestSupport.h"
#include "kernel/text/MStringTestSupport.h"
#include "runtime/MException.h"
#include "runtime/MGlobals.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

// This file's helpers, apart from its neighbours' in a unity build.
namespace MLFODetectorTestFile
{

namespace
{

using namespace LFOTesting;
using Dynamics = MLFO::MLFODynamics;

// Adds nothing of its own to EventLockTest; it only gives the tests below their suite name, so
// set-up and tear-down are those of the base class.
class LFODetectorTest : public EventLockTest
{
};

// Channel buffers in the block's layout: the main bus, then the side chain
// channelSlots (2) further on.
struct Blocks
{
    // The pointer table is filled once from the finished channel vectors, so it stays valid only
    // while no inner vector is resized. A copied Blocks would still point into the buffers of its
    // source; the tests therefore build one in place and write samples into it.
    Blocks(int channels, int n) : data(channels, std::vector<float>(n, 0.0f)), pointers(channels)
    {
        for (int c = 0; c < channels; ++c)
            pointers[c] = data[c].data();
    }
    // Overwrites the whole channel, so single samples that should differ must be set after this
    // call. The channel index is not checked.
    void Fill(int channel, float value) { std::fill(data[channel].begin(), data[channel].end(), value); }
    float** Get() { return pointers.data(); }
    std::vector<std::vector<float>> data;
    std::vector<float*> pointers;
};

// ---------------------------------------------------------------------------
// the texts a user sees

struct TextRow
{
    // The four tab-separated columns of a fixture line, in file order. A help text starting with
    // "=" is not literal: the rest of it names an entry of the documentation table.
    std::string key, name, shortName, help;
};

// Reads the expected texts relative to the working directory. A missing file is reported by
// EXPECT, which does not leave the function, so the caller gets an empty list and its size
// assertion stops the test.
std::vector<TextRow> ReadTexts()
{
    std::ifstream in("modulators/fixtures/lfo_parameter_texts.txt");
    EXPECT_TRUE(in.good()) << "the fixture is missing (the tests run from tests/plugin)";
    std::vector<TextRow> rows;
    std::string line;
    while (std::getline(in, line))
    {
        // Blank lines and lines starting with "#" give no row, so they do not count in the size
        // comparison with the parameter map.
        if (line.empty() || line[0] == '#')
            continue;
        std::istringstream fields(line);
        TextRow row;
        // Each getline takes the text up to the next tab. A line with too few columns leaves the
        // remaining fields empty, and anything after a fourth tab is dropped.
        std::getline(fields, row.key, '\t');
        std::getline(fields, row.name, '\t');
        std::getline(fields, row.shortName, '\t');
        std::getline(fields, row.help, '\t');
        rows.push_back(row);
    }
    return rows;
}

// Links the fixture's "section.name" keys to the live parameters. The pointers lead into the given
// LFO, so the map must not outlive it. A parameter added here needs a row in the fixture and the
// other way round; a key entered twice would keep just one of its entries.
std::map<std::string, MParameterWithGUI*> ParametersByKey(MLFO& lfo)
{
    auto& f = lfo.follower;
    auto& e = lfo.envelope;
    auto& r = lfo.random;
    auto& p = lfo.pitch;
    return {
        {"main.Frequency", &lfo.frequency},
        {"main.Side-chain", &lfo.sideChain},
        {"follower.LFOModulation", &f.lfoModulation},
        {"follower.LevelMin", &f.levelMin},
        {"follower.LevelMax", &f.levelMax},
        {"follower.Attack", &f.attack},
        {"follower.Release", &f.release},
        {"follower.Hold", &f.hold},
        {"follower.RMSLength", &f.rmsLength},
        {"follower.Delay", &f.delay},
        {"follower.PhaseShift", &f.projection.phaseShift},
        {"follower.IntervalSize", &f.projection.intervalSize},
        {"follower.Threshold", &f.threshold},
        {"follower.BandPassMin", &f.bandPass.bandPassMin},
        {"follower.BandPassMax", &f.bandPass.bandPassMax},
        {"follower.BandPassQ", &f.bandPass.bandPassQ},
        {"envelope.LFOModulation", &e.lfoModulation},
        {"envelope.Trigger", &e.trigger},
        {"envelope.ThresholdOn", &e.thresholdOn},
        {"envelope.ThresholdOff", &e.thresholdOff},
        {"envelope.Attack", &e.attack},
        {"envelope.Release", &e.release},
        {"envelope.Hold", &e.hold},
        {"envelope.RMSLength", &e.rmsLength},
        {"envelope.BandPassMin", &e.bandPass.bandPassMin},
        {"envelope.BandPassMax", &e.bandPass.bandPassMax},
        {"envelope.BandPassQ", &e.bandPass.bandPassQ},
        {"envelope.PhaseShift", &e.projection.phaseShift},
        {"envelope.IntervalSize", &e.projection.intervalSize},
        {"random.LFOModulation", &r.lfoModulation},
        {"random.Speed", &r.speed},
        {"random.Smoothness", &r.smoothness},
        {"random.PhaseShift", &r.projection.phaseShift},
        {"random.IntervalSize", &r.projection.intervalSize},
        {"pitch.LFOModulation", &p.lfoModulation},
        {"pitch.MinFrequency", &p.minFrequency},
        {"pitch.MaxFrequency", &p.maxFrequency},
        {"pitch.MinFrequencyRec", &p.minFrequencyRec},
        {"pitch.MaxFrequencyRec", &p.maxFrequencyRec},
        {"pitch.Stabilization", &p.stabilization},
        {"pitch.Speed", &p.speed},
        {"pitch.Threshold", &p.threshold},
        {"pitch.Accuracy", &p.accuracy},
        {"pitch.FFTSize", &p.fftSize},
        {"pitch.AutoTuneSpeed", &p.autoTuneSpeed},
        {"pitch.AutoTuneDepth", &p.autoTuneDepth},
        {"pitch.ShiftOctaves", &p.shiftOctaves},
        {"pitch.ShiftSemitones", &p.shiftSemitones},
        {"pitch.ShiftCents", &p.shiftCents},
    };
}

// The module's documentation table for the detector times, installed while
// the test's LFO is built.
class DocumentationScope
{
public:
    // Swaps the table while the globals are down: they are destroyed first if they were up, and
    // initialised again only once Pairs is in place. The earlier state and the earlier table
    // pointer are remembered for the destructor.
    DocumentationScope()
    {
        wasInitialized = MGlobalsInitialized;
        if (wasInitialized)
            MGlobalsInstance.Destroy();
        saved = MModuleDocumentation;
        MModuleDocumentation = Pairs;
        MGlobalsInstance.Initialize();
    }
    // Undoes the constructor in reverse. The globals come back up only if they were up before, and
    // the old table is in place by then.
    ~DocumentationScope()
    {
        MGlobalsInstance.Destroy();
        MModuleDocumentation = saved;
        if (wasInitialized)
            MGlobalsInstance.Initialize();
        // Done last, after the globals were torn down and perhaps rebuilt, so that TestEventLock
        // is the attached lock for whatever runs after this scope.
        MEventSynchronizer::AttachEventLock(&TestEventLock);
    }

    // A flat list of name and text in turn, closed by a null pair. Entry steps by two and stops at
    // the null name, so new entries must go in as pairs before it.
    static constexpr char const* Pairs[] = {"D_Attack",    "How fast the level rises.",
                                            "D_Release",   "How fast the level falls.",
                                            "D_PeakHold",  "How long a peak stays.",
                                            "D_RMSLength", "The averaging window.",
                                            nullptr,       nullptr};
    // Looks up the text for a name. An unknown name gives a marker text holding that name, so a
    // wrong reference in the fixture shows up as a readable mismatch.
    static std::string Entry(std::string const& name)
    {
        for (int i = 0; Pairs[i] != nullptr; i += 2)
            if (name == Pairs[i])
                return Pairs[i + 1];
        return "<no entry " + name + ">";
    }

private:
    bool wasInitialized = false;
    // Only the pointer is kept, not a copy of the table it leads to.
    char const* const* saved = nullptr;
};

TEST_F(LFODetectorTest, EveryParameterShowsItsNameShortNameAndHelp)
{
    // Declared before the plug-in so that it is destroyed after it: the LFO is built and torn down
    // while the test's table is installed.
    DocumentationScope documentation;
    LFOPlugin plugin(1, 1);
    plugin.CreateLFOs(1);
    MLFO& lfo = plugin.Lfo();
    std::map<std::string, MParameterWithGUI*> const byKey = ParametersByKey(lfo);
    std::vector<TextRow> const rows = ReadTexts();
    // Equal sizes together with the lookup of each row catch a parameter without a row as well as
    // a row without a parameter, provided the fixture names each key once.
    ASSERT_EQ(rows.size(), byKey.size());
    for (TextRow const& row : rows)
    {
        SCOPED_TRACE(row.key);
        auto found = byKey.find(row.key);
        ASSERT_NE(found, byKey.end());
        MParameterWithGUI& p = *found->second;
        EXPECT_EQ(Text(p.GetParameterName(0)), row.name);
        EXPECT_EQ(Text(p.GetShortName()), row.shortName);
        // "=D_Attack" loses its first character and becomes the table's "How fast the level
        // rises."; a text without the "=" is compared as it stands.
        std::string const help = row.help.rfind("=", 0) == 0 ? DocumentationScope::Entry(row.help.substr(1)) : row.help;
        EXPECT_EQ(Text(p.GetHelpText()), help);
    }
}

TEST_F(LFODetectorTest, FFTSizeTextsGiveAnExponentInRange)
{
    LFOPlugin plugin(1, 1);
    plugin.CreateLFOs(1);
    auto& value = plugin.Lfo().pitch.fftSize.value;
    struct Case
    {
        char const* text;
        int exponent;
    };
    // Typed text is a number of points (the stored text is the exponent);
    // one that is not a positive number gives the smallest size instead of
    // an undefined exponent.
    for (Case c : {Case{"4096", 12}, Case{"1000", 9}, Case{"256", 8}, Case{"16384", 14}, Case{"65536", 14},
                   Case{"100", 8}, Case{"0", 8}, Case{"-5", 8}, Case{"-4096", 8}, Case{"x", 8}, Case{"", 8}})
    {
        SCOPED_TRACE(c.text);
        // Each case starts from 12 again, so a text that left the value alone would fail in all
        // cases but "4096", and no case can pass on the result of the one before.
        value.SetValue(12);
        value.SetText_(MStringT<60>(c.text));
        value.EnsureRange();
        EXPECT_EQ(value.GetValue(), c.exponent);
    }
}

TEST_F(LFODetectorTest, KnobOriginsAndLevelMarkers)
{
    LFOPlugin plugin(1, 1);
    plugin.CreateLFOs(1);
    MLFO& lfo = plugin.Lfo();
    struct Case
    {
        char const* what;
        double origin, expected;
    };
    // Origins are knob positions from 0 to 1, not parameter values. 0, 0.5 and 1 have exact binary
    // forms, so plain equality is enough here.
    for (Case c : {Case{"level max", lfo.follower.levelMax.value.GetOriginPosition(), 1.0},
                   Case{"level min", lfo.follower.levelMin.value.GetOriginPosition(), 0.0},
                   Case{"random speed", lfo.random.speed.value.GetOriginPosition(), 0.5},
                   Case{"pitch speed", lfo.pitch.speed.value.GetOriginPosition(), 0.5},
                   Case{"max frequency", lfo.pitch.maxFrequency.value.GetOriginPosition(), 1.0},
                   Case{"max recognised", lfo.pitch.maxFrequencyRec.value.GetOriginPosition(), 1.0},
                   Case{"octaves", lfo.pitch.shiftOctaves.value.GetOriginPosition(), 0.5},
                   Case{"semitones", lfo.pitch.shiftSemitones.value.GetOriginPosition(), 0.5}})
        EXPECT_EQ(c.origin, c.expected) << c.what;

    struct Marker
    {
        MLFOMarkerLine const& line;
        MParameterDoubleBase* parameter;
        char const* label;
        bool above;
    };
    auto& f = lfo.follower;
    auto& e = lfo.envelope;
    for (Marker m : {Marker{f.levelMinMarker, &f.levelMin, "Level Min", true},
                     Marker{f.levelMaxMarker, &f.levelMax, "Level Max", false},
                     Marker{e.thresholdOnMarker, &e.thresholdOn, "On", true},
                     Marker{e.thresholdOffMarker, &e.thresholdOff, "Off", false}})
    {
        SCOPED_TRACE(m.label);
        // Compares addresses: the marker must be tied to this very parameter, not to another one
        // that happens to hold the same value.
        EXPECT_EQ(m.line.parameter, m.parameter);
        EXPECT_STREQ(m.line.label, m.label);
        EXPECT_EQ(m.line.labelAbove, m.above);
    }
}

// ---------------------------------------------------------------------------
// the engine's life cycle

TEST_F(LFODetectorTest, TheEngineIsMadeOnTheMainThreadWhenAModeFirstNeedsItAndKept)
{
    LFOPlugin plugin(1, 1);
    // Set before the LFO exists, because the engine takes its capacity from this value when it is
    // made.
    plugin.effectiveMaxBlockSize = 512;
    plugin.CreateLFOs(1);
    MLFO& lfo = plugin.Lfo();
    lfo.Initialize();
    EXPECT_EQ(lfo.GetDynamics(), nullptr) << "a new LFO in Normal mode has none";
    lfo.SetMode(MLFOMode::Random);
    EXPECT_EQ(lfo.GetDynamics(), nullptr);
    lfo.SetMode(MLFOMode::Envelope);
    Dynamics* const made = lfo.GetDynamics();
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->GetCapacity(), 512) << "sized for the largest block";
    EXPECT_EQ(made->GetChannelCount(), 2);
    EXPECT_EQ(made->GetSampleRate(), 48000.0);
    // The comparison is by address, so an engine destroyed and made again would be noticed. Pitch
    // is among the modes on purpose, since the check after the loop needs that mode to have been
    // entered.
    for (int mode : {MLFOMode::Normal, MLFOMode::MIDIEnvelope, MLFOMode::Pitch, MLFOMode::Random})
    {
        lfo.SetMode(mode);
        EXPECT_EQ(lfo.GetDynamics(), made) << "a mode change keeps it: " << mode;
    }
    // The loop ends in Random mode, so this also shows that leaving the pitch mode does not
    // discard its detector.
    EXPECT_NE(lfo.pitch.detector, nullptr) << "the pitch mode made its detector";

    // Set-up with a larger block grows it; the reset keeps it.
    plugin.effectiveMaxBlockSize = 2048;
    // The same object grows from 512 to 2048 samples, so code holding a pointer to the engine may
    // keep it across a set-up.
    lfo.Initialize();
    EXPECT_EQ(lfo.GetDynamics(), made);
    EXPECT_EQ(made->GetCapacity(), 2048);
    lfo.SetUndefined();
    EXPECT_EQ(lfo.mode, MLFOMode::Normal);
    EXPECT_EQ(lfo.GetDynamics(), made);
}

TEST_F(LFODetectorTest, WithoutAudioInputNoEngineIsMadeAndTheDetectorModesFallBackToNormal)
{
    // The second argument is the number of input buses; none means there is nothing for a detector
    // to read.
    LFOPlugin plugin(1, 0);
    plugin.CreateLFOs(1);
    MLFO& lfo = plugin.Lfo();
    lfo.Initialize();
    for (int mode : {MLFOMode::Envelope, MLFOMode::Pitch})
    {
        lfo.SetMode(mode);
        EXPECT_EQ(lfo.mode, MLFOMode::Normal) << "at once: " << mode;
        // A mode set around SetMode (a loaded state) falls back in the block.
        lfo.mode = mode;
        // The null input is deliberate: with no input bus the block has no channel buffers to hand
        // over, and it must still correct the mode.
        lfo.Process(nullptr, 32, 1);
        EXPECT_EQ(lfo.mode, MLFOMode::Normal) << mode;
        EXPECT_EQ(lfo.GetDynamics(), nullptr);
        // A request left standing here would call for an engine that this plug-in is not meant to
        // have.
        EXPECT_FALSE(lfo.IsRequestPending());
    }
    lfo.SetMode(MLFOMode::MIDIEnvelope);
    lfo.Process(nullptr, 32, 1);
    EXPECT_EQ(lfo.mode, MLFOMode::MIDIEnvelope) << "the MIDI envelope needs no input";
    EXPECT_EQ(lfo.GetDynamics(), nullptr);
}

TEST_F(LFODetectorTest, AFailingConstructionKeepsTheOldEngine)
{
    LFOPlugin plugin(1, 1);
    plugin.CreateLFOs(1);
    MLFO& lfo = plugin.Lfo();
    lfo.SetMode(MLFOMode::Envelope);
    Dynamics* const old = lfo.GetDynamics();
    ASSERT_NE(old, nullptr);
    // Channels x block past the index range of the channel buffer.
    plugin.processingChannels = 8;
    // 8 channels times 2^29 samples is 2^32, beyond the 2^31 - 1 a 32-bit signed index can reach,
    // so the construction has to throw instead of wrapping to a small size.
    plugin.effectiveMaxBlockSize = 1 << 29;
    EXPECT_THROW(lfo.CreateDynamics(), MException);
    // A failed attempt must leave both the pointer and the old buffers as they were, because
    // blocks may go on using that engine.
    EXPECT_EQ(lfo.GetDynamics(), old);
    EXPECT_EQ(old->GetCapacity(), 1024) << "the old one is untouched";
}

TEST_F(LFODetectorTest, ResettingTheLFOResetsTheEnginesAdvancedSettings)
{
    LFOPlugin plugin(1, 1);
    plugin.CreateLFOs(1);
    MLFO& lfo = plugin.Lfo();
    lfo.SetMode(MLFOMode::Envelope);
    // The reference stays usable after the reset below because SetUndefined keeps the engine and
    // only restores its settings.
    Dynamics& d = *lfo.GetDynamics();
    using Shape = MDynamicsProcessorFollower::MAttackReleaseProcessor::Mode;
    // Each of these settings is moved away from the value the reset should bring back, so a
    // setting the reset forgets cannot pass by chance.
    d.followerSettings.TrueRMS = false;
    d.followerSettings.LimitLevel = true;
    d.followerSettings.AttackMode = Shape::Custom;
    d.follower.GetAttackCurve().AddEnvelopePoints(0.5, 3.0);
    lfo.SetUndefined();
    EXPECT_TRUE(d.followerSettings.TrueRMS);
    EXPECT_FALSE(d.followerSettings.LimitLevel);
    EXPECT_EQ(d.followerSettings.AttackMode, Shape::Fast);
    EXPECT_TRUE(d.follower.GetAttackCurve().IsUndefined(1.0)) << "the custom curve is flat again";
}

TEST_F(LFODetectorTest, ABlockFindingTheEngineMissingHoldsItsValueAndAsksTheMainThread)
{
    LFOPlugin plugin(1, 1);
    plugin.CreateLFOs(1);
    MLFO& lfo = plugin.Lfo();
    AddTarget(lfo, plugin, "P0");
    lfo.Initialize();
    lfo.enabled.SetParameterEdited(1.0);
    // The mode as an editor that bypasses SetMode would leave it.
    lfo.mode = MLFOMode::Envelope;
    lfo.follower.followerMode = MLFOFollowerMode::Direct;
    Blocks in(2, 64);
    in.Fill(0, 0.5f);
    in.Fill(1, 0.5f);
    // A value the block would not produce from its input of 0.5, so finding it unchanged proves
    // that nothing was computed.
    lfo.followerValue = 0.25;
    lfo.Process(in.Get(), 64, 2);
    EXPECT_EQ(lfo.GetDynamics(), nullptr) << "never made by the block";
    EXPECT_TRUE(lfo.IsRequestPending());
    EXPECT_EQ(lfo.followerValue, 0.25) << "held";

    // The main thread's half of the exchange: it makes the engine and clears the request, and only
    // the block after it computes a new value.
    lfo.ServiceRequests();
    ASSERT_NE(lfo.GetDynamics(), nullptr);
    EXPECT_FALSE(lfo.IsRequestPending());
    lfo.Process(in.Get(), 64, 2);
    // All samples are 0.5, so the midpoint is 0.5 as well; the block then maps it with the level
    // range -50 to 0.
    EXPECT_NEAR(lfo.followerValue, MLFO::MapLevel(MLFOFollowerMode::Direct, 0.5, -50.0, 0.0), 1e-12);

    // A block longer than the buffers: held, then grown by the service.
    Blocks longer(2, 4096);
    lfo.followerValue = 0.125;
    lfo.Process(longer.Get(), 4096, 2);
    EXPECT_EQ(lfo.followerValue, 0.125);
    EXPECT_TRUE(lfo.IsRequestPending());
    Dynamics* const before = lfo.GetDynamics();
    lfo.ServiceRequests();
    EXPECT_EQ(lfo.GetDynamics(), before) << "grown in place";
    // The service has to reach at least the block length; a larger capacity would be just as
    // correct.
    EXPECT_GE(lfo.GetDynamics()->GetCapacity(), 4096);
    lfo.Process(longer.Get(), 4096, 2);
    EXPECT_NEAR(lfo.followerValue, MLFO::MapLevel(MLFOFollowerMode::Direct, 0.0, -50.0, 0.0), 1e-12);
}

TEST_F(LFODetectorTest, TheTimerServesTheRequestsOfEveryLFO)
{
    LFOPlugin plugin(1, 1);
    plugin.CreateLFOs(2);
    // The mode is written directly, so no engine is made by SetMode. LFO 0 gets nothing but a
    // block without input, LFO 1 gets a real one as well; a single service call must leave both
    // with an engine.
    for (int i = 0; i < 2; ++i)
    {
        plugin.Lfo(i).Initialize();
        plugin.Lfo(i).mode = MLFOMode::Envelope;
        plugin.Lfo(i).Process(nullptr, 32, 1);
    }
    Blocks in(1, 32);
    plugin.Lfo(1).Process(in.Get(), 32, 1);
    EXPECT_TRUE(plugin.Lfo(1).IsRequestPending());
    plugin.ServiceLFORequests();
    EXPECT_NE(plugin.Lfo(0).GetDynamics(), nullptr);
    EXPECT_NE(plugin.Lfo(1).GetDynamics(), nullptr);
    EXPECT_FALSE(plugin.Lfo(1).IsRequestPending());
}

TEST_F(LFODetectorTest, ATimeChangeReInitialisesTheFollowerOnTheMainThread)
{
    LFOPlugin plugin(1, 1);
    plugin.CreateLFOs(1);
    MLFO& lfo = plugin.Lfo();
    lfo.SetMode(MLFOMode::Envelope);
    lfo.Initialize();
    Dynamics& d = *lfo.GetDynamics();
    EXPECT_DOUBLE_EQ(d.followerSettings.Release, 0.1);
    // As host automation changes them on the audio thread.
    lfo.follower.release.SetParameterProcessing(lfo.follower.release.value.ValueToRatio(2.0));
    lfo.follower.delay.SetParameterProcessing(lfo.follower.delay.value.ValueToRatio(0.5));
    Blocks in(1, 32);
    lfo.Process(in.Get(), 32, 1);
    // The reference d shows the settings the engine really runs with. They may lag behind the
    // parameter until the service has run, and the pending flag is what tells that they do.
    EXPECT_DOUBLE_EQ(d.followerSettings.Release, 0.1) << "the block leaves it to the main thread";
    EXPECT_TRUE(lfo.IsRequestPending());
    lfo.ServiceRequests();
    EXPECT_NEAR(d.followerSettings.Release, 2.0, 1e-12);
    // 0.5 seconds at 48000 samples per second are 24000 samples.
    EXPECT_EQ(d.delay.GetDelayLength(), 24000);

    // The MIDI envelope's detector takes the envelope's times, no delay.
    lfo.SetMode(MLFOMode::MIDIEnvelope);
    EXPECT_NEAR(d.followerSettings.Release, 0.01, 1e-12);
    EXPECT_NEAR(d.followerSettings.PeakHold, 0.02, 1e-12);
    EXPECT_EQ(d.delay.GetRequestedLength(), 0);
}

// ---------------------------------------------------------------------------
// the pitch detector

TEST_F(LFODetectorTest, ANewFFTSizeOrAccuracyIsPlannedOffTheAudioThreadAndSwapped)
{
    LFOPlugin plugin(1, 1);
    plugin.CreateLFOs(1);
    MLFO& lfo = plugin.Lfo();
    lfo.Initialize();
    lfo.SetMode(MLFOMode::Pitch);
    // Used for comparison only while the old detector is still in place. After the swap below that
    // object may be gone and its address used again, so the later checks read the frame size
    // instead.
    MPitchDetectorFFT const* const first = lfo.pitch.detector.get();
    ASSERT_NE(first, nullptr);
    // The default exponent is 12, and 2^12 is 4096 at this sample rate.
    EXPECT_EQ(first->frameSize, 4096);

    // A recognisable earlier result; the block that finds its detector out of date has to leave it
    // alone.
    lfo.pitch.lastResult = 0.375;
    lfo.pitch.fftSize.value.SetValue(10);
    Blocks in(1, 64);
    lfo.Process(in.Get(), 64, 1);
    EXPECT_EQ(lfo.pitch.detector.get(), first) << "the block only asks";
    EXPECT_TRUE(lfo.IsRequestPending());
    EXPECT_EQ(lfo.pitch.lastResult, 0.375);
    lfo.ServiceRequests();
    ASSERT_NE(lfo.pitch.detector, nullptr);
    // Exponent 10 gives 2^10 = 1024 points.
    EXPECT_EQ(lfo.pitch.detector->frameSize, 1024);

    lfo.pitch.accuracy.SetParameterEdited(0.0);
    lfo.pitch.accuracy.InitializeByEdited();
    lfo.Process(in.Get(), 64, 1);
    EXPECT_TRUE(lfo.IsRequestPending());
    lfo.ServiceRequests();
    EXPECT_NEAR(lfo.pitch.detector->overlap, MLFO::PitchOverlap(0.0), 1e-12);

    // Set-up at another rate re-plans for it.
    plugin.sampleRate = 96000.0;
    lfo.Initialize();
    // The frame keeps its length in time: 1024 samples at 48 kHz last as long as 2048 at 96 kHz,
    // about 21 ms.
    EXPECT_EQ(lfo.pitch.detector->frameSize, 2048);
    // Unlike a block that merely waits for a new detector, a full set-up clears the last pitch.
    EXPECT_EQ(lfo.pitch.lastResult, 0.0);
}

TEST_F(LFODetectorTest, ASinePitchIsFoundAndMappedOntoTheWindow)
{
    LFOPlugin plugin(1, 1);
    plugin.CreateLFOs(1);
    MLFO& lfo = plugin.Lfo();
    lfo.Initialize();
    lfo.SetMode(MLFOMode::Pitch);
    AddTarget(lfo, plugin, "P0");
    lfo.enabled.SetParameterEdited(1.0);
    int const n = 256;
    Blocks in(1, n);
    double const f = 440.0;
    // Runs on across the blocks so that the sine has no jump at their edges. 200 blocks of 256 are
    // 51200 samples, about a second, enough to fill the 4096-sample frame several times over.
    long t = 0;
    for (int block = 0; block < 200; ++block)
    {
        for (int i = 0; i < n; ++i, ++t)
            in.data[0][i] = static_cast<float>(0.5 * std::sin(2.0 * M_PI * f * t / 48000.0));
        lfo.Process(in.Get(), n, 1);
    }
    // 20 Hz to 20 kHz spans three decades, mapped by logarithm onto -1 to 1. For 440 Hz that is 2
    // x 1.342 / 3 - 1, about -0.105. The tolerance of 0.01 equals roughly 3.5 percent in
    // frequency.
    double const expected = 2.0 * (std::log10(f) - std::log10(20.0)) / 3.0 - 1.0;
    EXPECT_NEAR(lfo.GetValue(), expected, 0.01);
    EXPECT_FALSE(lfo.IsRequestPending());
}

// ---------------------------------------------------------------------------
// the detector input

TEST_F(LFODetectorTest, TheDetectorReadsTheSideChainOrAFeedbackChannelThatHoldsTheBlock)
{
    int const n = 32;
    struct Case
    {
        char const* what;
        bool sideChain;
        int buses;
        bool feedbackAllowed;
        int channel, length, arrays;
        double expected; // the block's midpoint
    };
    // Main bus 0.2, side chain 0.6, feedback 0.9.
    Case const cases[] = {
        {"the main bus", false, 2, false, 0, 0, 0, 0.2},
        {"the side chain", true, 2, false, 0, 0, 0, 0.6},
        {"no side-chain bus", true, 1, false, 0, 0, 0, 0.2},
        {"a feedback channel holding the block", false, 1, true, 3, n, 2, 0.9},
        {"feedback over the side chain", true, 2, true, 3, n, 2, 0.9},
        {"a feedback channel too short", false, 1, true, 3, n - 1, 2, 0.2},
        {"a feedback channel with one array", false, 1, true, 3, n, 1, 0.2},
        {"feedback channels not read by this plug-in", false, 1, false, 3, n, 2, 0.2},
        {"a channel number past the slots", false, 1, true, 16, n, 2, 0.2},
    };
    for (Case const& c : cases)
    {
        SCOPED_TRACE(c.what);
        LFOPlugin plugin(1, c.buses);
        plugin.lfoFeedbackChannel = c.feedbackAllowed;
        plugin.CreateLFOs(1);
        MLFO& lfo = plugin.Lfo();
        lfo.Initialize();
        lfo.SetMode(MLFOMode::Envelope);
        lfo.follower.followerMode = MLFOFollowerMode::Direct;
        lfo.sideChain.SetParameterEdited(c.sideChain ? 1.0 : 0.0);
        lfo.feedbackChannel = c.channel;
        MPluginFeedbackState& feedback = plugin.GetShared().EnsureFeedbackState();
        // Guards the test's own indexing: the case with channel 16 must not touch the slot array.
        if (c.length > 0 && c.channel < MPluginFeedbackState::SlotCount)
        {
            MPluginFeedbackState::Channel& channel = feedback.channels[c.channel];
            // Room for the full block is reserved even in the short case, so only the length given
            // to Initialize separates a usable channel from one that is too short.
            channel.Reserve(c.arrays, n);
            channel.Initialize(c.length, c.arrays);
            for (int k = 0; k < c.arrays; ++k)
                std::fill(channel.GetArray(k), channel.GetArray(k) + c.length, 0.9f);
        }
        // All four channels exist even with one bus. In the case without a side-chain bus the 0.6
        // is therefore there in memory, and the test shows that it is not taken.
        Blocks in(4, n);
        in.Fill(0, 0.2f);
        in.Fill(1, 0.2f);
        in.Fill(2, 0.6f);
        in.Fill(3, 0.6f);
        lfo.Process(in.Get(), n, 2);
        EXPECT_NEAR(lfo.followerValue, MLFO::MapLevel(MLFOFollowerMode::Direct, c.expected, -50.0, 0.0), 1e-7);
        // This includes the channels refused for being too short or lacking an array: they are
        // emptied too, so stale samples cannot be taken up by a later block. A plug-in that does
        // not read feedback is left out of the check.
        if (c.feedbackAllowed && c.length > 0 && c.channel < MPluginFeedbackState::SlotCount)
        {
            EXPECT_EQ(feedback.channels[c.channel].length, 0) << "emptied once read";
        }
    }
}

// ---------------------------------------------------------------------------
// the follower's level path

TEST_F(LFODetectorTest, DirectModeTakesTheMidpointOfAllChannelsWhateverTheTimes)
{
    std::vector<double> values;
    // The same number serves as attack time and as delay, so the second pass has both at half a
    // second, far longer than the 16-sample block.
    for (double attack : {0.0, 0.5})
    {
        LFOPlugin plugin(1, 1);
        plugin.CreateLFOs(1);
        MLFO& lfo = plugin.Lfo();
        lfo.follower.attack.SetParameterEdited(lfo.follower.attack.value.ValueToRatio(attack));
        lfo.follower.attack.InitializeByEdited();
        lfo.follower.delay.SetParameterEdited(lfo.follower.delay.value.ValueToRatio(attack));
        lfo.follower.delay.InitializeByEdited();
        lfo.Initialize();
        lfo.SetMode(MLFOMode::Envelope);
        lfo.follower.followerMode = MLFOFollowerMode::Direct;
        Blocks in(2, 16);
        for (int i = 0; i < 16; ++i)
        {
            in.data[0][i] = 0.1f * i - 0.3f;   // -0.3 .. 1.2
            in.data[1][i] = -0.05f * i + 0.1f; // 0.1 .. -0.65
        }
        // The fourth argument, 1, picks the direct mode, and the last one leaves maximizing off.
        float* const levels = lfo.ProcessDetector(in.Get(), 16, 2, 1, 20.0, 20000.0, 0.7071, 0);
        // Direct mode has no level per sample; its only result is followerValue, here the plain
        // midpoint without the level mapping that Process adds.
        EXPECT_EQ(levels, nullptr);
        // The extremes are taken over both channels together: 1.2 from the first and -0.65 from
        // the second give 0.275. Averaging the channels' own midpoints, 0.45 and -0.275, would
        // give 0.0875.
        EXPECT_NEAR(lfo.followerValue, (1.2 - 0.65) / 2.0, 1e-6);
        values.push_back(lfo.followerValue);
    }
    // Exact equality is meant: the times must not enter the calculation at all.
    EXPECT_EQ(values[0], values[1]);
}

TEST_F(LFODetectorTest, MaximizeDrivesTheFollowerWithZeroOrOneOverTheChannelCount)
{
    LFOPlugin plugin(1, 1);
    plugin.CreateLFOs(1);
    MLFO& lfo = plugin.Lfo();
    // An instant follower: no attack, release, window or hold.
    for (auto* p : {&lfo.follower.attack, &lfo.follower.release, &lfo.follower.rmsLength, &lfo.follower.hold})
    {
        p->SetParameterEdited(0.0);
        p->InitializeByEdited();
    }
    lfo.Initialize();
    lfo.SetMode(MLFOMode::Envelope);
    int const n = 64;
    struct Case
    {
        float a, b;
        double expected; // the follower's output: the square root of the power
    };
    // Threshold 0.025 on the per-sample sum of the channels' squares.
    for (Case c : {Case{0.11f, 0.11f, 0.0}, Case{0.12f, 0.11f, std::sqrt(0.5)}, Case{0.8f, 0.0f, std::sqrt(0.5)},
                   Case{0.0f, 0.1f, 0.0}})
    {
        SCOPED_TRACE(testing::Message() << c.a << " " << c.b);
        Blocks in(2, n);
        in.Fill(0, c.a);
        in.Fill(1, c.b);
        float* const levels = lfo.ProcessDetector(in.Get(), n, 2, 0, 20.0, 20000.0, 0.7071, 1);
        ASSERT_NE(levels, nullptr);
        // The first sample is already at its final level because the times are zero. The engine is
        // kept between the cases, so the silent result after a loud case also shows that nothing
        // lingers.
        EXPECT_NEAR(levels[0], c.expected, 1e-6);
        EXPECT_NEAR(levels[n - 1], c.expected, 1e-6);
        EXPECT_NEAR(lfo.followerValue, c.expected, 1e-6);
    }
}

TEST_F(LFODetectorTest, ThePitchBlendsIntoTheLevelInTheLogDomain)
{
    for (double P : {1.0, 0.5})
    {
        SCOPED_TRACE(P);
        LFOPlugin plugin(1, 1);
        plugin.CreateLFOs(1);
        MLFO& lfo = plugin.Lfo();
        for (auto* p : {&lfo.follower.attack, &lfo.follower.release, &lfo.follower.rmsLength, &lfo.follower.hold})
        {
            p->SetParameterEdited(0.0);
            p->InitializeByEdited();
        }
        lfo.pitchModulation.value.SetValue(P);
        lfo.pitchModulation.InitializeByEdited();
        lfo.Initialize();
        lfo.SetMode(MLFOMode::Envelope);
        // The mode is Envelope, not Pitch; a pitch modulation above zero is enough to call for the
        // detector.
        ASSERT_NE(lfo.pitch.detector, nullptr) << "the level blend made the pitch detector";
        int const n = 256;
        Blocks in(1, n);
        long t = 0;
        float* levels = nullptr;
        for (int block = 0; block < 200; ++block)
        {
            for (int i = 0; i < n; ++i, ++t)
                in.data[0][i] = static_cast<float>(0.5 * std::sin(2.0 * M_PI * 440.0 * t / 48000.0));
            // The returned levels are used after the loop, alongside the input of the same last
            // block, so no further call may come in between.
            levels = lfo.ProcessDetector(in.Get(), n, 1, 0, 20.0, 20000.0, 0.7071067811865476, 0);
        }
        ASSERT_NE(levels, nullptr);
        // The pitch as a level: 440 Hz on 20 Hz .. 20 kHz, linear in Hz.
        double const y = lfo.pitch.lastResult;
        // 440 Hz gives 420 x 0.9999 / 19980 + 0.0001, about 0.0211. The tolerance of 2e-4 allows
        // an error of some 4 Hz.
        EXPECT_NEAR(y, (440.0 - 20.0) * 0.9998999834060669 / (20000.0 - 20.0) + 9.999999747378752e-05, 2e-4);
        for (int i = 0; i < n; i += 17)
        {
            // The floor of 1e-4 keeps the logarithm finite where the sine crosses zero.
            double const power = std::max(static_cast<double>(in.data[0][i]) * in.data[0][i], 1e-4);
            // The follower's root of exp((1 - P) ln(power) + P ln(y^2)).
            double const expected =
                std::sqrt(std::exp((1.0 - P) * std::log(power) + P * std::log(std::max(y * y, 1e-4))));
            EXPECT_NEAR(levels[i], expected, 2e-5 * expected + 1e-7) << i;
        }
    }
}

TEST_F(LFODetectorTest, AnInstantFollowerGivesTheRootMeanPowerDelayedByTheDelay)
{
    LFOPlugin plugin(1, 1);
    plugin.CreateLFOs(1);
    MLFO& lfo = plugin.Lfo();
    for (auto* p : {&lfo.follower.attack, &lfo.follower.release, &lfo.follower.rmsLength, &lfo.follower.hold})
    {
        p->SetParameterEdited(0.0);
        p->InitializeByEdited();
    }
    // 10 samples of delay.
    lfo.follower.delay.value.SetValue(10.0 / 48000.0);
    lfo.follower.delay.InitializeByEdited();
    lfo.Initialize();
    lfo.SetMode(MLFOMode::Envelope);
    int const n = 32;
    Blocks in(2, n);
    for (int i = 0; i < n; ++i)
    {
        in.data[0][i] = 0.01f * i;
        in.data[1][i] = -0.02f * i;
    }
    float* const levels = lfo.ProcessDetector(in.Get(), n, 2, 0, 20.0, 20000.0, 0.7071, 0);
    ASSERT_NE(levels, nullptr);
    for (int i = 0; i < n; ++i)
    {
        // The output at i belongs to the input ten samples earlier, and the first ten outputs come
        // from a delay line that is still empty.
        int const j = i - 10;
        // The squares of both channels are averaged, so their opposite signs do not cancel. For i
        // = 20, j is 10: the squares 0.01 and 0.04 average to 0.025, and the root is about 0.158.
        double const x = j < 0 ? 0.0 : std::sqrt((0.0001 * j * j + 0.0004 * j * j) / 2.0);
        EXPECT_NEAR(levels[i], x, 1e-6) << i;
    }
}

// The steady level an instant follower gives a sine of f Hz through the
// band-pass of the LFO's follower settings.
double SineLevelThroughBandPass(double f, double bandPassMin, bool sideChainEnabled)
{
    LFOPlugin plugin(1, 1);
    plugin.CreateLFOs(1);
    MLFO& lfo = plugin.Lfo();
    for (auto* p : {&lfo.follower.attack, &lfo.follower.release, &lfo.follower.rmsLength, &lfo.follower.hold})
    {
        p->SetParameterEdited(0.0);
        p->InitializeByEdited();
    }
    lfo.Initialize();
    lfo.SetMode(MLFOMode::Envelope);
    Dynamics& d = *lfo.GetDynamics();
    // Set after SetMode, because the preprocessor belongs to the engine and that call makes it.
    d.preprocessor.sideChainEnabled = sideChainEnabled;
    int const n = 480;
    Blocks in(1, n);
    long t = 0;
    double peak = 0.0;
    for (int block = 0; block < 40; ++block)
    {
        for (int i = 0; i < n; ++i, ++t)
            in.data[0][i] = static_cast<float>(std::sin(2.0 * M_PI * f * t / 48000.0));
        float* const levels = lfo.ProcessDetector(in.Get(), n, 1, 0, bandPassMin, 20000.0, 0.7071067811865476, 0);
        // The first 20 blocks, 0.2 seconds, let the filter settle. The other 20 hold ten full
        // periods at 50 Hz, so the peak is sure to be met.
        if (block >= 20)
            for (int i = 0; i < n; ++i)
                peak = std::max(peak, static_cast<double>(levels[i]));
    }
    // The frequency is taken over even while the switch is off; only the filter's active flag
    // below depends on the switch and on a limit above 21 Hz.
    EXPECT_EQ(d.preprocessor.minimumFrequency, bandPassMin) << "the band-pass follows the settings";
    EXPECT_EQ(d.preprocessor.highPassActive, sideChainEnabled && bandPassMin > 21.0);
    return peak;
}

TEST_F(LFODetectorTest, TheBandPassFiltersTheDetectorWhileThePreprocessorsSideChainIsOn)
{
    // An instant follower shows the rectified sine: peaks of 1.
    EXPECT_NEAR(SineLevelThroughBandPass(50.0, 20.0, true), 1.0, 1e-3) << "at its limit the band-pass is off";
    // A second-order high-pass (Q 0.7071) at 2 kHz: 50 Hz is 64 dB down.
    double const filtered = SineLevelThroughBandPass(50.0, 2000.0, true);
    // Far below its corner the filter's gain falls with the square of the frequency ratio: (50 /
    // 2000)^2 is 0.000625.
    EXPECT_NEAR(filtered, std::pow(50.0 / 2000.0, 2.0), 2e-4);
    EXPECT_NEAR(SineLevelThroughBandPass(50.0, 2000.0, false), 1.0, 1e-3)
        << "with the stored side-chain switch off the preprocessor leaves the band";
}

TEST_F(LFODetectorTest, ThePreprocessorsGainScalesTheDetectorInput)
{
    LFOPlugin plugin(1, 1);
    plugin.CreateLFOs(1);
    MLFO& lfo = plugin.Lfo();
    lfo.Initialize();
    lfo.SetMode(MLFOMode::Envelope);
    lfo.GetDynamics()->preprocessor.gain = 0.5;
    // Blocks longer than the preprocessor's stack piece.
    plugin.effectiveMaxBlockSize = 3000;
    // The second set-up enlarges the engine. The gain was set before it, so the result also shows
    // that the gain survives the growth.
    lfo.Initialize();
    Blocks in(2, 3000);
    in.Fill(0, 0.8f);
    in.Fill(1, -0.4f);
    // The lowest value sits in the very last sample. If the tail of the block were skipped, the
    // result would be 0.1 instead of 0.05.
    in.data[1][2999] = -0.6f;
    EXPECT_EQ(lfo.ProcessDetector(in.Get(), 3000, 2, 1, 20.0, 20000.0, 0.7071, 0), nullptr);
    EXPECT_NEAR(lfo.followerValue, 0.5 * (0.4 - 0.3), 1e-7);
}

// ---------------------------------------------------------------------------
// meters and the editor refresh

TEST_F(LFODetectorTest, TheBlockFeedsTheMetersAndTheRefreshShowsThem)
{
    LFOPlugin plugin(1, 1);
    plugin.CreateLFOs(1);
    MLFO& lfo = plugin.Lfo();
    AddTarget(lfo, plugin, "P0");
    lfo.Initialize();
    lfo.SetMode(MLFOMode::Envelope);
    lfo.enabled.SetParameterEdited(1.0);
    lfo.follower.followerMode = MLFOFollowerMode::Direct;
    lfo.follower.meters.SetVisible(MLFOMeters::Waveform, true);
    EXPECT_EQ(lfo.follower.meters.GetChannelCount(), 1);
    EXPECT_EQ(lfo.follower.meters.GetSampleRate(), 48000.0);
    Blocks in(1, 32);
    in.Fill(0, 0.25f);
    // With the rest at 0.25 this makes the midpoint (0.25 - 0.75) / 2 = -0.25, while the largest
    // absolute value is 0.75, so the level and waveform meters must show different things.
    in.data[0][5] = -0.75f;
    lfo.Process(in.Get(), 32, 1);
    EXPECT_EQ(lfo.follower.meters.GetShown(MLFOMeters::Waveform), 0.0f) << "nothing shown before the refresh";
    // The block only collects; this call moves the collected peaks to the shown values.
    lfo.ProcessUpdate();
    MLFOMeters const& m = lfo.follower.meters;
    // Direct: the level meter shows the root of the midpoint (-0.25, below 0: 0).
    EXPECT_FLOAT_EQ(m.GetShown(MLFOMeters::Level), 0.0f);
    EXPECT_FLOAT_EQ(m.GetShown(MLFOMeters::Waveform), 0.75f) << "absolute values";
    // The LFO's value runs from -1 to 1 and the meter from 0 to 1, hence the half and the offset.
    EXPECT_FLOAT_EQ(m.GetShown(MLFOMeters::Output), static_cast<float>(0.5 * lfo.GetValue() + 0.5));

    in.Fill(0, 0.64f);
    lfo.Process(in.Get(), 32, 1);
    lfo.ProcessUpdate();
    // A constant 0.64 has the midpoint 0.64, and its root is 0.8.
    EXPECT_FLOAT_EQ(m.GetShown(MLFOMeters::Level), 0.8f);
    // Each refresh takes what was collected and leaves nothing behind, so a second one without a
    // block in between falls to zero instead of holding the old peak.
    lfo.ProcessUpdate();
    EXPECT_FLOAT_EQ(m.GetShown(MLFOMeters::Level), 0.0f) << "nothing fed since the last refresh";
}

TEST_F(LFODetectorTest, TheRefreshAnnouncesTheShapePositionWhenEditorsShowIt)
{
    LFOPlugin plugin(1, 1);
    plugin.CreateLFOs(1);
    MLFO& lfo = plugin.Lfo();
    struct Counter : MEventTarget
    {
        int count = 0;
        long long value = 0;
        void On(MOnNotifyParams& params)
        {
            ++count;
            value = params.Value;
        }
    } counter;
    lfo.signal.onHighlightPosition.Add(&counter, &Counter::On);
    // The switch is static and shared by all oscillators, so the test puts it back at the end. The
    // checks in between are EXPECTs, which do not return early and so cannot skip that.
    bool const saved = MOscillator::ShowHighlightPosition;
    MOscillator::ShowHighlightPosition = false;
    lfo.ProcessUpdate();
    ServiceEvents();
    EXPECT_EQ(counter.count, 0);
    MOscillator::ShowHighlightPosition = true;
    // Both calls come before the events are served, so the second finds the first one's notice
    // still queued and must not add another.
    lfo.ProcessUpdate();
    lfo.ProcessUpdate();
    ServiceEvents();
    EXPECT_EQ(counter.count, 1) << "queued once until served";
    // The notice carries the address of the signal as an integer, which lets a receiver tell which
    // oscillator moved.
    EXPECT_EQ(counter.value, reinterpret_cast<long long>(&lfo.signal));
    MOscillator::ShowHighlightPosition = saved;
}

} // namespace

} // namespace MLFODetectorTestFile
