// The stored form of one LFO: text-XML elements written from the tables of
// the stored form (fixtures/lfo_store/*.xml) are loaded, saved again and
// read back by the independent MBX decoder against typed dumps (*.mbx.txt);
// where a load must also reset what the element does not hold, the LFO's
// members are compared with a dump of them (*.members.txt). Every saved
// form loads and saves again to the same bytes.

#include "modulators/MLFO.h"
#include "modulators/MLFODynamics.h"

#include "LFOStoreSupport.h"
#include "kernel/events/MEventTestSupport.h"
#include "xml/MXmlItem.h"
#include "xml/MXmlStore.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <unistd.h>

// This file's helpers, apart from its neighbours' in a unity build.
namespace MLFOStoreTestFile
{

namespace
{

using namespace LFOTesting;

// Loads LFO settings from XML text, saves them into an element tree and checks that tree from
// several sides. Loading and saving share one path, StoreSettings followed by StoreParameters, and
// the flag of the MXmlStore decides the direction. The saved bytes go to an external Python
// decoder, while Members turns the live object into text that can be compared with a file or with
// another LFO. The Cases table feeds the two round-trip tests; the remaining tests check single
// rules of loading and saving. Paths are relative, so the working directory must be tests/plugin.
class LFOStoreTest : public EventLockTest
{
};

// Ends in a slash because file names are appended to it directly.
std::string const FixtureDirectory = "modulators/fixtures/lfo_store/";

// Binary mode keeps the bytes as they are. A file that cannot be opened gives an empty string,
// which LoadFixture relies on to notice a missing fixture.
std::string ReadFile(std::string const& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// The plug-in a case runs in: its input buses and the two product
// features that add keys.
struct Rig
{
    // The two features are set before the LFO is created, so it never runs with other values.
    Rig(int inputs, bool feedback, bool arp) : plugin(2, inputs)
    {
        plugin.lfoFeedbackChannel = feedback;
        plugin.hasArpeggiator = arp;
        plugin.CreateLFOs(1);
        plugin.Lfo().Initialize();
    }
    MLFO& Lfo() { return plugin.Lfo(); }
    LFOPlugin plugin;
};

// The caller owns the returned tree. The store only works on it by reference and is gone by the
// time the caller receives the tree.
std::unique_ptr<MXmlItem> Save(MLFO& lfo)
{
    auto root = std::make_unique<MXmlItem>(MStringT<60>("LFO0"));
    // True makes the store write into the element; LoadItem passes false to read from it.
    MXmlStore store(*root, true);
    lfo.StoreSettings(store);
    lfo.StoreParameters(store);
    return root;
}

// Reads a tree made by Save directly, with the same two calls in the same order and no XML text in
// between.
void LoadItem(MLFO& lfo, MXmlItem& root)
{
    MXmlStore store(root, false);
    lfo.StoreSettings(store);
    lfo.StoreParameters(store);
}

// The element decoded by the independent reader, compared with a dump.
bool DecodesAs(MXmlItem const& root, std::string const& dump)
{
    // The process id keeps test programs that run at the same time apart. Calls within one process
    // reuse the name, one after the other.
    std::string const path =
        (std::filesystem::temp_directory_path() / ("lfo_store_" + std::to_string(::getpid()) + ".mbx")).string();
    {
        // The block ends the stream's life, so the bytes are flushed and the file closed before
        // the decoder opens it.
        std::string const bytes = StateTest::Bytes(root);
        std::ofstream out(path, std::ios::binary);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    }
    std::string const command = "python3 ../kernel/mbx_decode.py '" + path + "' --expect '" + dump + "'";
    // Only an exit status of 0 counts as a match. A decoder that cannot be started, for instance
    // without python3, therefore looks the same as a wrong dump.
    int const status = std::system(command.c_str());
    // Runs whether or not the dump matched, so no temporary file is left behind.
    std::remove(path.c_str());
    return status == 0;
}

// ---------------------------------------------------------------------------
// a dump of the members a load sets

std::string Number(double x)
{
    // Seventeen significant digits tell any two different doubles apart, so comparing the text is
    // as strict as comparing the values: 0.1 prints as 0.10000000000000001. The longest result is
    // about 24 characters.
    char text[40];
    std::snprintf(text, sizeof text, "%.17g", x);
    return text;
}

// Collects one "name value" line per member. Integers, modes and flags pass through double as
// well, so true is written as 1.
struct Lines
{
    std::ostringstream out;
    void Add(char const* name, double x) { out << name << " " << Number(x) << "\n"; }
    template <class P>
    void Edited(char const* name, P const& p)
    {
        // Takes the edited value, the one a user or a load has set, not the value used in
        // processing.
        Add(name, p.GetEditedValue());
    }
};

// The result is compared as one string with the *.members.txt files, so names, order and number
// format are all part of the fixtures. Adding, renaming or moving a line here means changing those
// files too.
std::string Members(MLFO& lfo)
{
    Lines l;
    l.Add("mode", lfo.mode);
    l.Edited("frequency", lfo.frequency);
    l.Add("restoreWhenDisabled", lfo.restoreWhenDisabled);
    l.Add("phaseSyncGroup", lfo.phaseSyncGroup);
    l.Add("sideChain", lfo.sideChain.IsOn());
    l.Add("feedbackChannel", lfo.feedbackChannel);
    l.Edited("pitchModulation", lfo.pitchModulation);
    l.Edited("transientModulation", lfo.transientModulation);
    l.Add("transientMode", lfo.transientMode);
    l.Add("parameterRangesEnabled", lfo.parameterRangesEnabled);
    l.Add("enabled", lfo.enabled.IsOn());

    auto& f = lfo.follower;
    l.Edited("follower.lfoModulation", f.lfoModulation);
    l.Edited("follower.attack", f.attack);
    l.Edited("follower.release", f.release);
    l.Add("follower.releaseTimeMode", f.releaseTimeMode);
    l.Edited("follower.hold", f.hold);
    l.Edited("follower.rmsLength", f.rmsLength);
    l.Edited("follower.delay", f.delay);
    l.Add("follower.project", f.projection.project);
    l.Edited("follower.phaseShift", f.projection.phaseShift);
    l.Edited("follower.intervalSize", f.projection.intervalSize);
    l.Add("follower.maximize", f.maximize);
    l.Add("follower.followerMode", f.followerMode);
    l.Edited("follower.levelMin", f.levelMin);
    l.Edited("follower.levelMax", f.levelMax);
    l.Edited("follower.threshold", f.threshold);
    l.Edited("follower.bandPassMin", f.bandPass.bandPassMin);
    l.Edited("follower.bandPassMax", f.bandPass.bandPassMax);
    l.Edited("follower.bandPassQ", f.bandPass.bandPassQ);

    auto& e = lfo.envelope;
    l.Edited("envelope.lfoModulation", e.lfoModulation);
    // The ADSR keeps its edited values in an array indexed by stage, so they are read without the
    // helper for parameters.
    l.Add("envelope.adsr.attack", e.adsr.edited[MADSR::Attack]);
    l.Add("envelope.adsr.decay", e.adsr.edited[MADSR::Decay]);
    l.Add("envelope.adsr.sustain", e.adsr.edited[MADSR::Sustain]);
    l.Add("envelope.adsr.release", e.adsr.edited[MADSR::Release]);
    l.Add("envelope.envelopeMode", e.envelopeMode);
    l.Add("envelope.actionOn", e.actionOn);
    l.Add("envelope.actionOff", e.actionOff);
    l.Add("envelope.trigger", e.trigger.IsOn());
    l.Add("envelope.midiChannel", e.midiChannel);
    l.Add("envelope.midiNoteMin", e.midiNoteMin);
    l.Add("envelope.midiNoteMax", e.midiNoteMax);
    l.Edited("envelope.thresholdOn", e.thresholdOn);
    l.Edited("envelope.thresholdOff", e.thresholdOff);
    l.Edited("envelope.attack", e.attack);
    l.Edited("envelope.release", e.release);
    l.Add("envelope.releaseTimeMode", e.releaseTimeMode);
    l.Edited("envelope.hold", e.hold);
    l.Edited("envelope.rmsLength", e.rmsLength);
    l.Edited("envelope.bandPassMin", e.bandPass.bandPassMin);
    l.Edited("envelope.bandPassMax", e.bandPass.bandPassMax);
    l.Edited("envelope.bandPassQ", e.bandPass.bandPassQ);
    l.Add("envelope.project", e.projection.project);
    l.Edited("envelope.phaseShift", e.projection.phaseShift);
    l.Edited("envelope.intervalSize", e.projection.intervalSize);

    auto& r = lfo.random;
    l.Edited("random.lfoModulation", r.lfoModulation);
    l.Edited("random.speed", r.speed);
    l.Edited("random.smoothness", r.smoothness);
    l.Add("random.randomMode", r.randomMode);
    l.Add("random.syncToLFO", r.syncToLFO);
    l.Add("random.eachTargetDifferent", r.eachTargetDifferent);
    l.Add("random.project", r.projection.project);
    l.Edited("random.phaseShift", r.projection.phaseShift);
    l.Edited("random.intervalSize", r.projection.intervalSize);
    l.Add("random.trueRandom", r.trueRandom);

    auto& p = lfo.pitch;
    l.Edited("pitch.lfoModulation", p.lfoModulation);
    // Whole-number parameters are read through GetInt.
    l.Add("pitch.shiftOctaves", p.shiftOctaves.GetInt());
    l.Add("pitch.shiftSemitones", p.shiftSemitones.GetInt());
    l.Edited("pitch.shiftCents", p.shiftCents);
    l.Edited("pitch.minFrequency", p.minFrequency);
    l.Edited("pitch.maxFrequency", p.maxFrequency);
    l.Edited("pitch.minFrequencyRec", p.minFrequencyRec);
    l.Edited("pitch.maxFrequencyRec", p.maxFrequencyRec);
    l.Edited("pitch.stabilization", p.stabilization);
    l.Edited("pitch.speed", p.speed);
    l.Edited("pitch.threshold", p.threshold);
    l.Edited("pitch.accuracy", p.accuracy);
    l.Add("pitch.fftSize", p.fftSize.GetInt());
    l.Add("pitch.autoTuneEnable", p.autoTuneEnable);
    l.Edited("pitch.autoTuneSpeed", p.autoTuneSpeed);
    l.Edited("pitch.autoTuneDepth", p.autoTuneDepth);

    // Whether the engine exists is itself part of the comparison; its settings follow only if it
    // does. Two LFOs with equal settings still differ here if just one of them has an engine.
    l.out << "dynamics " << (lfo.GetDynamics() != nullptr ? "made" : "none") << "\n";
    if (MLFO::MLFODynamics* d = lfo.GetDynamics())
    {
        auto& s = d->followerSettings;
        l.Add("dynamics.releaseMin", s.ReleaseMin);
        l.Add("dynamics.autoReleaseSpeed", s.AutoReleaseSpeed);
        l.Add("dynamics.threshold", s.Threshold);
        l.Add("dynamics.trueRMS", s.TrueRMS);
        l.Add("dynamics.trueHold", s.TrueHold);
        l.Add("dynamics.limitLevel", s.LimitLevel);
        l.Add("dynamics.attackMode", s.AttackMode);
        l.Add("dynamics.releaseMode", s.ReleaseMode);
        auto& q = d->preprocessor;
        l.Add("dynamics.sideChainEnabled", q.sideChainEnabled);
        l.Add("dynamics.minimumFrequency", q.minimumFrequency);
        l.Add("dynamics.maximumFrequency", q.maximumFrequency);
        l.Add("dynamics.lowPassQ", q.lowPassQ);
        l.Add("dynamics.highPassQ", q.highPassQ);
        l.Add("dynamics.gain", q.gain);
        l.Add("dynamics.psychoAcousticPrefiltering", q.psychoAcousticPrefiltering);
        l.Add("dynamics.kWeighting", q.kWeighting);
        l.Add("dynamics.threePhaseFiltering", q.threePhaseFiltering);
        l.Add("dynamics.sideChainEqEnabled", q.sideChainEqEnabled);
    }
    return l.out.str();
}

// ---------------------------------------------------------------------------
// the cases

struct Case
{
    // Selects the files: name.xml is loaded, name.mbx.txt is the expected decoding and
    // name.members.txt, where there is one, the expected members.
    char const* name;
    // These must fit the fixture, since the inputs and the two features affect which keys the LFO
    // stores.
    int inputs;
    bool feedback, arp;
    // A state loaded first, whose settings the case's load must reset.
    char const* before;
};

// A case with a last entry checks what is left over from another state: random_after_envelope
// first loads envelope_every_key.xml, then random_after_envelope.xml into the same LFO.
Case const Cases[] = {
    {"product_default", 1, false, false, nullptr},
    {"envelope_every_key", 2, true, true, nullptr},
    {"midi_envelope_every_key", 1, false, false, nullptr},
    {"random_every_key", 1, false, false, nullptr},
    {"pitch_every_key", 1, false, false, nullptr},
    {"without_inputs", 0, false, false, nullptr},
    {"legacy_enabled_over_mode", 1, false, false, nullptr},
    {"keywords_missing", 1, false, false, nullptr},
    {"keywords_empty_or_unknown", 1, false, false, nullptr},
    {"max_frequency_rec_missing", 1, false, false, nullptr},
    {"fft_size_20", 1, false, false, nullptr},
    {"random_after_envelope", 2, true, true, "envelope_every_key"},
    {"normal_after_pitch", 1, false, false, "pitch_every_key"},
    {"envelope_after_midi_envelope", 1, false, false, "midi_envelope_every_key"},
};

void LoadFixture(MLFO& lfo, std::string const& name)
{
    std::string const text = ReadFile(FixtureDirectory + name + ".xml");
    // The assertion leaves only this helper, so after a missing file the calling test goes on with
    // the LFO unchanged.
    ASSERT_FALSE(text.empty()) << name << ".xml is missing (the tests run from tests/plugin)";
    Load(lfo, text);
}

TEST_F(LFOStoreTest, TypedElementsLoadAndSaveAsTheTablesSay)
{
    for (Case const& c : Cases)
    {
        SCOPED_TRACE(c.name);
        Rig rig(c.inputs, c.feedback, c.arp);
        // Both loads go to one LFO; a new one in between would hide settings that the second load
        // fails to reset.
        if (c.before != nullptr)
            LoadFixture(rig.Lfo(), c.before);
        LoadFixture(rig.Lfo(), c.name);
        std::unique_ptr<MXmlItem> saved = Save(rig.Lfo());
        EXPECT_TRUE(DecodesAs(*saved, FixtureDirectory + c.name + ".mbx.txt"));
        std::string const members = FixtureDirectory + c.name + ".members.txt";
        // The members file is optional. Without it, the decoded form alone decides the case.
        if (std::filesystem::exists(members))
        {
            EXPECT_EQ(Members(rig.Lfo()), ReadFile(members));
        }
    }
}

TEST_F(LFOStoreTest, SaveLoadSaveGivesTheSameBytes)
{
    for (Case const& c : Cases)
    {
        SCOPED_TRACE(c.name);
        Rig first(c.inputs, c.feedback, c.arp);
        LoadFixture(first.Lfo(), c.name);
        std::unique_ptr<MXmlItem> saved = Save(first.Lfo());
        std::string const bytes = StateTest::Bytes(*saved);
        // A new plug-in with the same inputs and features, so the only thing carried over is the
        // saved tree.
        Rig second(c.inputs, c.feedback, c.arp);
        LoadItem(second.Lfo(), *saved);
        EXPECT_EQ(StateTest::Bytes(*Save(second.Lfo())), bytes);
        // Equal bytes alone would miss a setting that is loaded from the XML but never saved; here
        // it shows as a difference between the two LFOs.
        EXPECT_EQ(Members(second.Lfo()), Members(first.Lfo()));
    }
}

TEST_F(LFOStoreTest, SavingChangesNothingAndMakesNoEngine)
{
    Rig rig(1, false, false);
    MLFO& lfo = rig.Lfo();
    // Assigned directly, which leaves the LFO in Envelope mode without an engine. SetMode further
    // down is what brings one in.
    lfo.mode = MLFOMode::Envelope;
    // Taken before the first save and containing the line "dynamics none", so an engine made by
    // saving would also show up in the comparison.
    std::string const before = Members(lfo);
    std::string const first = SaveDump(lfo);
    EXPECT_EQ(lfo.GetDynamics(), nullptr) << "the saved Advanced settings come from a stand-in";
    EXPECT_EQ(Members(lfo), before);
    lfo.SetMode(MLFOMode::Envelope);
    EXPECT_EQ(SaveDump(lfo), first) << "a new engine saves as the stand-in did";
}

TEST_F(LFOStoreTest, AStoredMetersElementIsWrittenBackWhole)
{
    Rig rig(1, false, false);
    MLFO& lfo = rig.Lfo();
    // The element has two attributes, a child with attributes and a grandchild, so losing any
    // level or changing the order breaks the match below.
    Load(lfo, "<LFO0 Mode=\"Envelope\"><Envelope><Meters2 Scale=\"3\" Colour=\"red\"><View Index=\"1\" "
              "Height=\"0.5\"><Range Min=\"-60\"/></View></Meters2></Envelope></LFO0>");
    std::string const dump = SaveDump(lfo);
    // The dump writes attributes in square brackets and children in braces.
    EXPECT_NE(dump.find("Meters2[Scale=3,Colour=red]{View[Index=1,Height=0.5]{Range[Min=-60]}}"), std::string::npos)
        << dump;
    // The envelope's meters keep their own element.
    Load(lfo,
         "<LFO0 Mode=\"MIDI Envelope\"><MIDIEnvelope/><AudioEnvelope><Meters2 Scale=\"7\"/></AudioEnvelope></LFO0>");
    // This second load goes into the same LFO, and its meters come from the AudioEnvelope element,
    // not from Envelope.
    std::string const envelope = SaveDump(lfo);
    EXPECT_NE(envelope.find("Meters2[Scale=7]"), std::string::npos) << envelope;
}

TEST_F(LFOStoreTest, ALoadAsksForTheProcessingResetAndPreparesTheDetectors)
{
    Rig rig(1, false, false);
    MLFO& lfo = rig.Lfo();
    // Cleared first, so that finding the flag set afterwards can only be the work of the load and
    // not of the set-up in Rig.
    rig.plugin.SetBaseFlag(MAudioPluginBase::BaseFlagFlushRequested, false);
    LoadFixture(lfo, "pitch_every_key");
    EXPECT_TRUE(rig.plugin.HasBaseFlag(MAudioPluginBase::BaseFlagFlushRequested));
    // Process is never called in this test, so the detector must come from the load.
    ASSERT_NE(lfo.pitch.detector, nullptr) << "made by the load, not by a block";
    EXPECT_EQ(lfo.pitch.detector->frameSize, 1024);
    // Nothing is left waiting for a later service call once the load returns.
    EXPECT_FALSE(lfo.IsRequestPending());

    // Loaded over the pitch state, so the follower's engine has to be made by a load that also
    // changes the mode.
    LoadFixture(lfo, "envelope_after_midi_envelope");
    ASSERT_NE(lfo.GetDynamics(), nullptr);
    // Compares the engine's own copy of the release time with the parameter's processing value,
    // which would differ if the load had updated only the parameter.
    EXPECT_NEAR(lfo.GetDynamics()->followerSettings.Release, lfo.follower.release.GetProcessingValue(), 1e-12)
        << "the loaded times are in the follower";
}

} // namespace

} // namespace MLFOStoreTestFile
