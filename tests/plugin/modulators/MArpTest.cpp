/*
 * Plays note scripts from a text fixture through an MArp and compares every MIDI event it sends
 * with the expected list, then checks the object's own state. Scenarios parses the fixture once,
 * and RunScenario turns one entry into settings, bank contents and input notes, calls Process
 * block by block and returns what the test plugin recorded. The ArpModel tests drive an MArp
 * directly: parameter declarations, held keys, queued note-offs, step timing and the XML form.
 * They often write a parameter's variable through its pointer, and use SetParameterEdited on the
 * enabled switch where its change has to be noticed.
 */
#include "modulators/MArp.h"

#include "ArpTestSupport.h"

#include "xml/MXmlItem.h"
#include "xml/MXmlStore.h"
#include "text/MStringAndHash.h"

#include <gtest/gtest.h>

#include <charconv>
#include <cstring>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

// This file's helpers, apart from its neighbours' in a unity build.
namespace MArpTestFile
{

namespace
{

using namespace ArpTest;
using MArp = MAudioPlugin::MArp;
using MBank = MArp::MBank;

// ---------------------------------------------------------------------------
// scripted scenarios against the independent sequencer

struct Scenario
{
    std::string name;
    // Holds only the keys the fixture sets; Setting supplies a fallback for the others when the
    // scenario is run.
    std::map<std::string, double> settings;
    // Note rows lit across every column. A negative entry lights nothing, so a list holding just
    // -1 leaves the matrix empty.
    std::vector<int> rows;
    // Single row and column pairs, lit on top of the full rows.
    std::vector<std::pair<int, int>> cells;
    // Row lit across the whole probability matrix; octave below works the same way. The starting
    // values 0 and 2 are the rows a default bank has lit.
    int probability = 0;
    int octave = 2;
    int blockSize = 512;
    int blocks = 0;
    struct Note
    {
        // The block is counted in the scenario's own block size, not the host's. Any nonzero value
        // of on means a note-on.
        int block, key, on;
        double velocity;
    };
    std::vector<Note> notes;
    std::vector<Sent> expected;
};

// from_chars ignores the locale, so the decimal point is a dot on every machine. A word that does
// not start with a number leaves v at 0.
double Number(std::string const& word)
{
    double v = 0.0;
    std::from_chars(word.data(), word.data() + word.size(), v);
    return v;
}

std::vector<Scenario> const& Scenarios()
{
    // The fixture is read on the first call and shared by the later ones, so callers get a
    // reference to data that must stay unchanged.
    static std::vector<Scenario> const all = []
    {
        std::vector<Scenario> out;
        // The path is relative, so the tests must run from the directory that contains modulators.
        // If the file cannot be opened, the loop never runs and the list stays empty; the count
        // check in the first scenario test then fails.
        std::ifstream in("modulators/fixtures/arp_sequences.txt");
        std::string line;
        while (std::getline(in, line))
        {
            std::istringstream words(line);
            std::string kind;
            words >> kind;
            if (kind == "scenario")
            {
                out.emplace_back();
                words >> out.back().name;
                continue;
            }
            // Everything up to the next scenario line belongs to the newest entry, so the fixture
            // has to begin with a scenario line. A kind matching none of the branches, such as
            // that of a blank line, changes nothing.
            Scenario& s = out.back();
            if (kind == "set")
            {
                std::string key, value;
                words >> key >> value;
                s.settings[key] = Number(value);
            }
            else if (kind == "rows")
            {
                std::string list;
                words >> list;
                std::istringstream items(list);
                std::string item;
                // The list is one word without spaces, split at commas: "3,7" lights rows 3 and 7.
                while (std::getline(items, item, ','))
                    s.rows.push_back(static_cast<int>(Number(item)));
            }
            else if (kind == "cell")
            {
                int r = 0, c = 0;
                words >> r >> c;
                s.cells.emplace_back(r, c);
            }
            else if (kind == "probability")
                words >> s.probability;
            else if (kind == "octave")
                words >> s.octave;
            else if (kind == "blocks")
                words >> s.blockSize >> s.blocks;
            else if (kind == "note")
            {
                Scenario::Note n{};
                std::string v;
                words >> n.block >> n.key >> n.on >> v;
                n.velocity = Number(v);
                s.notes.push_back(n);
            }
            else if (kind == "ev")
            {
                Sent e{};
                words >> e.sample >> e.status >> e.key >> e.velocity;
                s.expected.push_back(e);
            }
        }
        return out;
    }();
    return all;
}

// Uses find because the map is const, and so that asking for a missing key does not add it.
double Setting(Scenario const& s, char const* key, double fallback)
{
    auto const found = s.settings.find(key);
    return found == s.settings.end() ? fallback : found->second;
}

// Clears the matrix, then lights whole rows. Cells lie row by row, so row r, column c is at r *
// Columns + c. The rows argument must be the matrix's true row count, and each entry must be below
// it, since only negative entries are filtered out.
void FillColumns(std::uint8_t* matrix, int rows, std::vector<int> const& on)
{
    std::memset(matrix, 0, static_cast<std::size_t>(rows) * MArp::Columns);
    for (int r : on)
        if (r >= 0)
            std::memset(matrix + r * MArp::Columns, 1, MArp::Columns);
}

// Hands the key straight to the arp, outside Process; it takes effect on the held keys, and the
// steps played by later Process calls use them.
void SendNote(MArp& arp, int key, int on, double velocity)
{
    MMIDINoteParams note;
    note.note = static_cast<std::uint8_t>(key);
    note.kind = on ? MMIDINoteParams::NoteOn : MMIDINoteParams::NoteOff;
    note.velocity = velocity;
    arp.ProcessNotePerform(note, 1);
}

// Runs a scenario with the given host block size (the scenario's own when 0).
std::vector<Sent> RunScenario(Scenario const& s, int blockSize = 0)
{
    // A new plugin and arp for each run, so no held key, queued note-off or step time carries over
    // from another scenario.
    ArpPlugin plugin;
    MArp arp(plugin);
    double const tempo = Setting(s, "tempo", 120.0);
    plugin.sampleRate = Setting(s, "samplerate", 48000.0);
    plugin.midiState.tempo = tempo;
    plugin.midiState.flags = Setting(s, "playing", 0) != 0 ? MMIDIState::Playing : 0;
    // Goes through the edit call so that the arp sees the switch change, as the test on clearing
    // the plugin's notes shows.
    arp.enabled.SetParameterEdited(1.0);
    // The fallback 4 is "1/16x", the rate a load gives when none is stored. A newly built arp
    // stands at 2, so the rate has to be set even if the scenario names none.
    arp.rate.SetIndex(static_cast<int>(Setting(s, "rate", 4)));
    arp.autoReset = static_cast<char>(Setting(s, "autoreset", 1));
    arp.ignoreVelocity = static_cast<char>(Setting(s, "ignorevelocity", 1));
    // The fixture gives shuffle on the parameter's 0 to 2 scale. Dividing by 2 makes it a ratio,
    // 1.5 becoming 0.75, and ConvertRatio maps that to the parameter's own scale.
    arp.shuffle.SetParameterProcessing(arp.shuffle.value.ConvertRatio(Setting(s, "shuffle", 0.0) / 2.0));
    arp.noteLength.SetParameterProcessing(Setting(s, "notelength", 1.0));
    *arp.octaves.value.GetVariable() = static_cast<int>(Setting(s, "octaves", 1));
    *arp.sequenceLength.value.GetVariable() = static_cast<int>(Setting(s, "seqlen", 32));
    *arp.steps.value.GetVariable() = static_cast<int>(Setting(s, "steps", 8));
    *arp.channel.value.GetVariable() = static_cast<int>(Setting(s, "channel", 0));
    *arp.hold.GetVariable() = static_cast<char>(Setting(s, "hold", 0));
    // The fallback 10 is the bottom of the range, which the parameter displays as "Off".
    double const own = Setting(s, "owntempo", 10.0);
    // The value is set in its own unit first, then read back as a parameter position and passed on
    // to the processing side. Swapping the two lines would pass on the old tempo.
    arp.tempo.value.SetValue(own);
    arp.tempo.SetParameterProcessing(arp.tempo.GetParameterEdited());
    MBank& bank = *arp.GetBank(1);
    // Clears the bank's default row as well, so just the scripted rows and the cells added next
    // can sound.
    FillColumns(bank.matrix, MBank::NoteRows, s.rows);
    for (auto const& [r, c] : s.cells)
        bank.matrix[r * MArp::Columns + c] = 1;
    // Velocity and length matrices are left alone and keep their defaults.
    FillColumns(bank.octaveMatrix, MBank::OctaveRows, {s.octave});
    FillColumns(bank.probabilityMatrix, MBank::FactorRows, {s.probability});

    int const size = blockSize > 0 ? blockSize : s.blockSize;
    // The length comes from the scripted block size, so a run with another host block size covers
    // the same stretch of samples.
    long long const total = static_cast<long long>(s.blockSize) * s.blocks;
    double const song = Setting(s, "song", 0.0);
    for (long long start = 0; start < total; start += size)
    {
        // Input notes arrive before the block in which their scripted block starts.
        for (auto const& n : s.notes)
        {
            // Scripted blocks become sample positions, then fall into whichever host block
            // contains them. With scripted blocks of 512, a note in block 3 is at sample 1536 and
            // goes in just before the 64-sample block that starts there. A host block larger than
            // the scripted one would deliver some notes early.
            long long const at = static_cast<long long>(n.block) * s.blockSize;
            if (at >= start && at < start + size)
                SendNote(arp, n.key, n.on, n.velocity);
        }
        // Lets the recorded events carry samples counted from the start of the run, so they can be
        // compared across block sizes.
        plugin.blockStart = start;
        // Song position in quarters: at tempo 120 and 48000 Hz, sample 24000 is one quarter past
        // the song start. It is computed afresh from start for each block, so rounding does not
        // build up over a long run.
        plugin.midiState.position = song + start * tempo / 60.0 / plugin.sampleRate;
        arp.Process(static_cast<int>(size));
    }
    return plugin.sent;
}

class ArpScenario : public EventLockTest
{
};

TEST_F(ArpScenario, EveryScriptedScenarioPlaysTheReferenceMIDI)
{
    // Without this an empty or cut-off fixture would pass, because the loop below would have
    // little or nothing to compare.
    ASSERT_GE(Scenarios().size(), 20u);
    for (Scenario const& s : Scenarios())
    {
        std::vector<Sent> const got = RunScenario(s);
        // The sizes must match before the loop indexes expected with got's range. The assertions
        // stop at the first difference, since one shifted event would make all the later ones
        // differ too.
        ASSERT_EQ(got.size(), s.expected.size()) << s.name;
        for (std::size_t i = 0; i < got.size(); ++i)
            ASSERT_EQ(got[i], s.expected[i]) << s.name << " event " << i;
    }
}

TEST_F(ArpScenario, HostBlocksOf64And512AgreeWithinASample)
{
    for (Scenario const& s : Scenarios())
    {
        // The names must equal those in the fixture exactly; other scenarios are skipped.
        if (s.name != "sixteenths" && s.name != "shuffle_100" && s.name != "playing_autoreset" &&
            s.name != "up_oct2_len4")
            continue;
        std::vector<Sent> const big = RunScenario(s, 512);
        std::vector<Sent> const small = RunScenario(s, 64);
        ASSERT_EQ(big.size(), small.size()) << s.name;
        for (std::size_t i = 0; i < big.size(); ++i)
        {
            // The two runs split time at different places, so rounding to a sample may differ by
            // one. Key and status must still agree exactly, which also pins the order of the
            // events.
            EXPECT_LE(std::llabs(big[i].sample - small[i].sample), 1) << s.name << " " << i;
            EXPECT_EQ(big[i].key, small[i].key) << s.name << " " << i;
            EXPECT_EQ(big[i].status, small[i].status) << s.name << " " << i;
        }
    }
}

// ---------------------------------------------------------------------------
// the object

class ArpModel : public EventLockTest
{
protected:
    // GoogleTest builds a new fixture object for each test, so counters such as panics and the
    // sent list start fresh every time.
    ArpPlugin plugin;
};

TEST_F(ArpModel, ParametersAreDeclaredAsTheTableSays)
{
    MArp arp(plugin);
    struct Row
    {
        MParameter* p;
        char const* name;
        char const* id;
        double minimum, maximum, reset;
        bool shown;
        // Compared with GetHostNumber before AddAutomation has run. Channel and bank carry a
        // number of their own from the start; the others hold 0.
        int version;
    };
    Row const rows[] = {
        {&arp.enabled, "Enabled", "Enabled", 0, 1, 0, true, 0},
        {&arp.steps, "Steps", "Steps", 1, 32, 8, true, 0},
        {&arp.rate, "Rate", "Rate", 0, 9, 2, true, 0},
        {&arp.octaves, "Octaves", "Octaves", 1, 5, 1, true, 0},
        {&arp.noteLength, "Note length", "NoteLength", 0, 1, 1, true, 0},
        {&arp.shuffle, "Shuffle", "Shuffle", 0, 2, 0, true, 0},
        {&arp.sequenceLength, "Sequence length", "SequenceLength", 1, 32, 32, true, 0},
        {&arp.bank, "Bank", "Bank", 1, 64, 1, false, 140300},
        {&arp.channel, "Channel", "Channel", 0, 16, 0, true, 140000},
        {&arp.tempo, "Tempo", "Tempo", 10, 3200, 10, false, 0},
        {&arp.hold, "Hold", "Hold", 0, 1, 0, false, 0},
    };
    for (Row const& r : rows)
    {
        EXPECT_EQ(Text(r.p->GetParameterName(0)), r.name);
        EXPECT_EQ(Text(r.p->GetIdentifier()), r.id) << r.name;
        EXPECT_EQ(r.p->HasFlag(MParameter::FlagShownToHost), r.shown) << r.name;
        EXPECT_EQ(r.p->GetHostNumber(), r.version) << r.name;
        EXPECT_EQ(r.p->GetOwner(), nullptr) << r.name;
    }
    EXPECT_EQ(arp.steps.GetInt(), 8);
    // Counts include both ends of a range: steps 1 to 32 give 32 values, while channel 0 to 16
    // gives 17, with 0 shown as "Off".
    EXPECT_EQ(arp.steps.GetParameterValueCount(), 32);
    EXPECT_EQ(arp.octaves.GetParameterValueCount(), 5);
    EXPECT_EQ(arp.channel.GetParameterValueCount(), 17);
    EXPECT_EQ(arp.bank.GetParameterValueCount(), 64);
    EXPECT_EQ(arp.rate.GetParameterValueCount(), 10);
    EXPECT_EQ(Text(arp.rate.GetParameterValueText()), "1/8x");
    EXPECT_EQ(Text(arp.channel.GetParameterValueText()), "Off");
    EXPECT_EQ(Text(arp.tempo.GetParameterValueText()), "Off");
    EXPECT_DOUBLE_EQ(arp.shuffle.value.GetMaximum(), 2.0);
    EXPECT_DOUBLE_EQ(arp.noteLength.GetEditedValue(), 1.0);
    EXPECT_DOUBLE_EQ(arp.tempo.value.GetMaximum(), 3200.0);
    // The fourth-power scale: the ratio 0.5 is 10 + 3190 / 16.
    EXPECT_NEAR(arp.tempo.value.ConvertRatioBack(0.5), 1.0 / 16.0, 1e-12);
    EXPECT_EQ(Text(arp.hold.GetHelpText()),
              "<name>Hold</name> switch makes the arp listen only to note-on messages - pressing a key once enables "
              "it and pressing it second time disables it.");
    EXPECT_EQ(Text(arp.bank.GetHelpText()),
              "<name>Bank</name> lets you create multiple arpeggiator matrices and switch between using automation, "
              "modulation etc.");
    EXPECT_TRUE(arp.enabled.GetHelpText().IsEmpty());
    // The order is the meaning of the rate index, which is also what gets stored. Even entries are
    // straight and odd ones triplets: index 0 is one step a quarter, 4 is four, and 9 is 16 * 1.5
    // = 24.
    char const* const names[10] = {"1/4x",    "1/4x T", "1/8x",    "1/8x T", "1/16x",
                                   "1/16x T", "1/32x",  "1/32x T", "1/64x",  "1/64x T"};
    for (int i = 0; i < 10; ++i)
        EXPECT_STREQ(MArp::ratenames[i], names[i]);
    EXPECT_EQ(Text(arp.name), "ARP");
    EXPECT_EQ(arp.monophonic, 0);
    EXPECT_EQ(arp.ignoreVelocity, 1);
    EXPECT_EQ(arp.noteLength8, 0);
    EXPECT_EQ(arp.autoReset, 1);
    EXPECT_TRUE(arp.BankExists(1));
    EXPECT_FALSE(arp.BankExists(2));
    EXPECT_EQ(arp.randomState, 235342u);
    // Time starts well before zero. The test of the step limit counts its expected step time on
    // from this -10.
    EXPECT_DOUBLE_EQ(arp.position, -10.0);
    EXPECT_DOUBLE_EQ(arp.nextStepTime, -10.0);
}

TEST_F(ArpModel, DefaultBankAndItsTests)
{
    MBank b;
    EXPECT_TRUE(b.IsDefault());
    // Row 18, column 5. A default bank has row 18 lit in the note matrix, row 2 in the octave
    // matrix and row 0 in the velocity matrix.
    EXPECT_EQ(b.matrix[18 * 32 + 5], 1);
    EXPECT_EQ(b.matrix[17 * 32 + 5], 0);
    EXPECT_EQ(b.octaveMatrix[2 * 32 + 31], 1);
    EXPECT_EQ(b.velocityMatrix[0 * 32 + 7], 1);
    EXPECT_EQ(b.velocityMatrix[1 * 32 + 7], 0);
    // One lit or cleared cell is enough to end the default state. That matters when saving,
    // because default matrices are not written.
    b.matrix[3] = 1;
    EXPECT_FALSE(b.IsDefaultSequence());
    b.octaveMatrix[2 * 32 + 4] = 0;
    EXPECT_FALSE(b.IsDefaultOctaves());
    b.lengthMatrix[32 + 1] = 1;
    EXPECT_FALSE(MBank::IsDefaultMatrix(b.lengthMatrix));
    EXPECT_TRUE(MBank::IsDefaultMatrix(b.probabilityMatrix));
    b.SetDefault();
    EXPECT_TRUE(b.IsDefault());
}

TEST_F(ArpModel, AddAutomationRegistersElevenInOrderWithLargerVersions)
{
    MArp arp(plugin);
    // Counted first so that the names are checked from the arp's own first entry, whatever the
    // plugin has registered before.
    int const before = plugin.GetAutomationCount();
    arp.AddAutomation(91100);
    ASSERT_EQ(plugin.GetAutomationCount(), before + 11);
    // The registration order, with Channel ahead of Bank, unlike the declaration table in the
    // earlier test. Hosts may address parameters by position, so the two lists should not be
    // aligned by reordering this one.
    char const* const names[11] = {"Enabled",         "Steps",   "Rate", "Octaves", "Note length", "Shuffle",
                                   "Sequence length", "Channel", "Bank", "Tempo",   "Hold"};
    for (int i = 0; i < 11; ++i)
        EXPECT_EQ(std::string(plugin.GetAutomaton(before + i).hostName), std::string("Arpeggiator - ") + names[i]);
    // The larger number wins: enabled goes from 0 to 91100, while channel keeps 140000 and bank
    // 140300.
    EXPECT_EQ(arp.enabled.GetHostNumber(), 91100);
    EXPECT_EQ(arp.channel.GetHostNumber(), 140000);
    EXPECT_EQ(arp.bank.GetHostNumber(), 140300);
    EXPECT_FALSE(arp.hold.HasFlag(MParameter::FlagShownToHost));
    EXPECT_TRUE(arp.steps.HasFlag(MParameter::FlagShownToHost));
}

TEST_F(ArpModel, EnabledChangesClearThePluginNotesOncePerRealChange)
{
    MArp arp(plugin);
    arp.enabled.SetParameterEdited(1.0);
    EXPECT_EQ(plugin.panics, 1);
    // Setting the value it already has must not clear the notes again, so the count stays at 1.
    arp.enabled.SetParameterEdited(1.0);
    EXPECT_EQ(plugin.panics, 1);
    arp.enabled.SetParameterEdited(0.0);
    EXPECT_EQ(plugin.panics, 2);
    // A load that switches it on is no change of the switch.
    MXmlItem root;
    root.SetAttribute(MStringAndHashT<24>("Enabled"), MVariant(1));
    MXmlStore load(root, false);
    arp.Store(load, 1);
    EXPECT_TRUE(arp.enabled.IsOn());
    // The load brings lastEnabled along with the switch. Were it left at 0, the next comparison
    // would see a change and clear the plugin's notes.
    EXPECT_EQ(arp.lastEnabled, 1);
    EXPECT_EQ(plugin.panics, 2);
}

TEST_F(ArpModel, HoldTogglesKeysAndIgnoresNoteOffs)
{
    MArp arp(plugin);
    SendNote(arp, 60, 1, 0.5);
    SendNote(arp, 60, 1, 0.7);
    // Presses of one key are counted, so it stays held until each has its note-off. The latest
    // press sets the velocity.
    EXPECT_EQ(arp.heldCount[60], 2);
    EXPECT_DOUBLE_EQ(arp.heldVelocity[60], 0.7);
    SendNote(arp, 60, 0, 0.0);
    SendNote(arp, 60, 0, 0.0);
    // One note-off more than there were presses: the count must stop at 0, or the next press would
    // not make the key sound.
    SendNote(arp, 60, 0, 0.0);
    EXPECT_EQ(arp.heldCount[60], 0);
    // Cleared by hand so that the next check shows whether the press in hold mode sets it.
    arp.newNote = 0;
    *arp.hold.GetVariable() = 1;
    SendNote(arp, 62, 1, 0.4);
    EXPECT_EQ(arp.heldCount[62], 1);
    EXPECT_EQ(arp.newNote, 1);
    arp.newNote = 0;
    SendNote(arp, 62, 0, 0.0);
    EXPECT_EQ(arp.heldCount[62], 1);
    // The second press releases the key. It does not count as a new note and leaves the stored
    // velocity at 0.4.
    SendNote(arp, 62, 1, 0.9);
    EXPECT_EQ(arp.heldCount[62], 0);
    EXPECT_EQ(arp.newNote, 0);
    EXPECT_DOUBLE_EQ(arp.heldVelocity[62], 0.4);
}

// Reset and switching off keep no note hanging.
TEST_F(ArpModel, QueuedNoteOffsGoOutAfterResetAndWhenSwitchedOff)
{
    // Variant 0 resets the arp and variant 1 switches it off; both must send the waiting note-off.
    for (int variant = 0; variant < 2; ++variant)
    {
        ArpPlugin p;
        MArp arp(p);
        arp.enabled.SetParameterEdited(1.0);
        arp.rate.SetIndex(0); // a quarter: note-off 23998 samples later
        SendNote(arp, 60, 1, 1.0);
        arp.Process(512);
        ASSERT_EQ(p.sent.size(), 1u);
        // The first block holds just the note-on, so its note-off is still queued when the arp is
        // reset or switched off.
        ASSERT_EQ(arp.GetPendingCount(), 1);
        if (variant == 0)
            arp.Initialize();
        else
            arp.enabled.SetParameterEdited(0.0);
        // Emptied so that index 0 is the first event of the second block. The note-off must come
        // at that block's first sample, 512, not at its original time thousands of samples later.
        p.sent.clear();
        p.blockStart = 512;
        arp.Process(512);
        ASSERT_GE(p.sent.size(), 1u) << variant;
        EXPECT_EQ(p.sent[0], (Sent{512, 0x80, 60, 127})) << variant;
        EXPECT_EQ(arp.GetPendingCount(), 0);
    }
}

TEST_F(ArpModel, AThousandStepsAtMostPerCall)
{
    MArp arp(plugin);
    arp.enabled.SetParameterEdited(1.0);
    arp.rate.SetIndex(9);             // 24 steps a quarter
    arp.tempo.value.SetValue(3200.0); // own tempo: 1000 samples a quarter
    arp.tempo.SetParameterProcessing(arp.tempo.GetParameterEdited());
    // Counts how often listeners hear of a step, while no key is held; step time moves on all the
    // same.
    int raised = 0;
    struct Counter : MEventTarget
    {
        int* n;
        void On(MOnNotifyParams&) { ++*n; }
    } counter;
    counter.n = &raised;
    arp.stepEvent.Add(&counter, &Counter::On);
    arp.Process(48000); // 1152 steps due
    // 1000 steps of 1/24 quarter from the starting -10 give about 31.67. The steps beyond the
    // limit are left out of this call.
    EXPECT_DOUBLE_EQ(arp.nextStepTime, -10.0 + 1000.0 / 24.0);
    // Listeners are called from the deferred queue, so both calls are needed before counting. The
    // thousand steps arrive as a single notification.
    MDeferredNotification::ServicePending();
    MEventProcessor::Global.ExecuteEvents();
    EXPECT_EQ(raised, 1);
}

TEST_F(ArpModel, ArpResetLFOsRestartAtStepZero)
{
    auto* lfo = new CountingLFO(plugin);
    auto* other = new CountingLFO(plugin);
    // Just this LFO asks to be restarted; the other one proves that the flag is respected.
    lfo->arpReset = true;
    plugin.lfos.Add(lfo);
    plugin.lfos.Add(other);
    MArp arp(plugin);
    arp.enabled.SetParameterEdited(1.0);
    *arp.steps.value.GetVariable() = 2;
    SendNote(arp, 60, 1, 1.0);
    // Steps at 0, 6000, 12000 ...: step 0 is examined at 0 and again at 12000.
    for (int i = 0; i < 24; ++i)
        arp.Process(1000);
    EXPECT_GE(lfo->resets, 2);
    EXPECT_EQ(other->resets, 0);
}

TEST_F(ArpModel, NegativeSongPositionsGiveAColumnInRange)
{
    MArp arp(plugin);
    arp.enabled.SetParameterEdited(1.0);
    arp.autoReset = 0;
    *arp.steps.value.GetVariable() = 8;
    plugin.midiState.flags = MMIDIState::Playing;
    // With the song playing and autoReset off, the column follows the song position, which can be
    // negative during a pre-roll.
    plugin.midiState.position = -3.1;
    SendNote(arp, 60, 1, 1.0);
    arp.Process(512);
    // 1/8 at -3.1 quarters: trunc(-6.2) + 1 = -5, column 3; next step at -3.
    EXPECT_EQ(arp.stepIndex, 3);
    EXPECT_DOUBLE_EQ(arp.nextStepTime, -3.0);
}

TEST_F(ArpModel, AFullNoteOffQueueReleasesItsEarliestNote)
{
    MArp arp(plugin);
    arp.enabled.SetParameterEdited(1.0);
    arp.noteLength8 = 1;
    // At 24 steps a quarter, a step lasts 1000 samples at tempo 120 and 48000 Hz, so each Process
    // call below covers one step.
    arp.rate.SetIndex(9);
    // All 128 keys of chords, note-offs far ahead: the queue fills.
    FillColumns(arp.GetBank(1)->matrix, MBank::NoteRows, {24});
    for (int k = 0; k < 128; ++k)
        SendNote(arp, k, 1, 1.0);
    *arp.noteLength.value.GetVariable() = 1.0;
    for (int i = 0; i < 40; ++i)
        arp.Process(1000); // 40 steps of 128 notes
    EXPECT_LE(arp.GetPendingCount(), MArp::PendingCapacity);
    // Every note-on must be matched by a note-off that was sent or is still queued. If a full
    // queue dropped a note-off without sending it, the difference would exceed the pending count
    // and a key would hang.
    int ons = 0, offs = 0;
    for (Sent const& s : plugin.sent)
        (s.status == 0x90 ? ons : offs) += 1;
    EXPECT_EQ(ons - offs, arp.GetPendingCount());
}

// ---------------------------------------------------------------------------
// stored form

std::string Attribute(MXmlItem& item, char const* name)
{
    // HasAttribute also selects the attribute that GetAttribute, which takes no name, then reads,
    // so the two calls must stay in this order. A missing attribute gives "-", which none of the
    // stored values equal.
    if (!item.HasAttribute(MStringAndHashT<24>(MStringT<60>(name))))
        return "-";
    return Text(item.GetAttribute().GetString());
}

TEST_F(ArpModel, DefaultsSaveNothingAndRateHasItsOwnDefault)
{
    MArp arp(plugin);
    // A new arp stands at rate 2, but a missing "Rate" loads as 4. So 4 is the value that may be
    // left out when saving, and 2 has to be written, as the second half checks.
    arp.rate.SetIndex(4);
    MXmlItem root;
    MXmlStore save(root, true);
    arp.Store(save, 1);
    EXPECT_EQ(root.GetAttributeCount(), 0);
    EXPECT_EQ(root.GetSubItemCount(), 0);

    arp.rate.SetIndex(2);
    arp.ignoreVelocity = 0;
    arp.autoReset = 0;
    arp.noteLength8 = 1;
    arp.monophonic = 1;
    MXmlItem second;
    MXmlStore save2(second, true);
    arp.Store(save2, 1);
    EXPECT_EQ(Attribute(second, "Rate"), "2");
    EXPECT_EQ(Attribute(second, "IgnoreVelocity"), "0");
    EXPECT_EQ(Attribute(second, "AutoReset"), "0");
    EXPECT_EQ(Attribute(second, "NoteLength8"), "1");
    EXPECT_EQ(Attribute(second, "Monophonic"), "1");

    // Loading an empty element: "1/16x" and the flags' missing-value defaults.
    MXmlItem empty;
    MXmlStore load(empty, false);
    arp.Store(load, 1);
    EXPECT_EQ(arp.rate.GetIndex(), 4);
    EXPECT_EQ(arp.ignoreVelocity, 1);
    EXPECT_EQ(arp.autoReset, 1);
    EXPECT_EQ(arp.noteLength8, 0);
    EXPECT_EQ(arp.monophonic, 0);
}

TEST_F(ArpModel, LoadClampsRateAndOutOfRangeNumbers)
{
    struct Case
    {
        char const* key;
        int stored;
        // Expected state after the load. Only the stored key may differ from the missing-value
        // defaults: rate 4, steps 8, octaves 1, sequence 32, bank 1 and channel 0.
        int rate, steps, octaves, sequence, bank, channel;
    };
    Case const cases[] = {
        {"Rate", 17, 9, 8, 1, 32, 1, 0},          {"Rate", -3, 0, 8, 1, 32, 1, 0},   {"Steps", 0, 4, 1, 1, 32, 1, 0},
        {"Steps", 99, 4, 32, 1, 32, 1, 0},        {"Octaves", 0, 4, 8, 1, 32, 1, 0}, {"Octaves", 9, 4, 8, 5, 32, 1, 0},
        {"SequenceLength", -2, 4, 8, 1, 1, 1, 0}, {"Bank", 0, 4, 8, 1, 32, 1, 0},    {"Bank", 65, 4, 8, 1, 32, 64, 0},
        {"Channel", 40, 4, 8, 1, 32, 1, 16},
    };
    for (Case const& c : cases)
    {
        // Built anew for each case, so a value clamped in one cannot show up in the next.
        MArp arp(plugin);
        MXmlItem root;
        root.SetAttribute(MStringAndHashT<24>(MStringT<60>(c.key)), MVariant(c.stored));
        MXmlStore load(root, false);
        arp.Store(load, 1);
        EXPECT_EQ(arp.rate.GetIndex(), c.rate) << c.key << c.stored;
        EXPECT_EQ(arp.steps.GetInt(), c.steps) << c.key << c.stored;
        EXPECT_EQ(arp.octaves.GetInt(), c.octaves) << c.key << c.stored;
        EXPECT_EQ(arp.sequenceLength.GetInt(), c.sequence) << c.key << c.stored;
        EXPECT_EQ(arp.bank.GetInt(), c.bank) << c.key << c.stored;
        EXPECT_EQ(arp.channel.GetInt(), c.channel) << c.key << c.stored;
    }
}

TEST_F(ArpModel, BanksRoundTripAndLoadingMarksOnlyStoredBanks)
{
    MArp arp(plugin);
    arp.GetBank(1)->matrix[0] = 1;
    // GetBank gives access to the cells without marking the bank as existing, so this edit must
    // not reach the saved form.
    arp.GetBank(7)->octaveMatrix[0] = 1;
    *arp.bank.value.GetVariable() = 3;
    arp.enabled.SetParameterEdited(1.0);
    // Processing while enabled is what marks the selected bank as existing; choosing its number
    // alone is not enough.
    arp.Process(64); // bank 3 comes into use
    EXPECT_TRUE(arp.BankExists(3));
    MXmlItem root;
    {
        MXmlStore save(root, true);
        arp.Store(save, 1);
    }
    // Bank 1 is stored directly under the root and the others under "Bank" plus their number.
    // Matrices still at their default are left out, so the octave matrix is absent here.
    EXPECT_NE(root.GetExistingSubItem("Matrix"), nullptr);
    EXPECT_EQ(root.GetExistingSubItem("OctaveMatrix"), nullptr);
    ASSERT_NE(root.GetExistingSubItem("Bank3"), nullptr);
    EXPECT_EQ(root.GetExistingSubItem("Bank3")->GetSubItemCount(), 0); // exists, all default
    EXPECT_EQ(root.GetExistingSubItem("Bank7"), nullptr);              // never created

    MArp loaded(plugin);
    // Gives bank 2 contents that the load has to wipe: the stored form does not list it, so it
    // must end up both missing and default.
    loaded.GetBank(2)->matrix[0] = 1;
    // Mark bank 2 as existing first: the load must remove it.
    *loaded.bank.value.GetVariable() = 2;
    loaded.enabled.SetParameterEdited(1.0);
    loaded.Process(64);
    ASSERT_TRUE(loaded.BankExists(2));
    MXmlStore load(root, false);
    loaded.Store(load, 1);
    EXPECT_TRUE(loaded.BankExists(1));
    EXPECT_FALSE(loaded.BankExists(2));
    EXPECT_TRUE(loaded.BankExists(3));
    EXPECT_EQ(loaded.GetBank(1)->matrix[0], 1);
    EXPECT_TRUE(loaded.GetBank(2)->IsDefault());
    EXPECT_EQ(loaded.bank.GetInt(), 3);
    EXPECT_TRUE(loaded.enabled.IsOn());
}

TEST_F(ArpModel, ShortMatrixValuesKeepOrResetAsTheirKindSays)
{
    MArp arp(plugin);
    std::uint8_t bytes[400];
    // A pattern of 1, 0, 0 that matches no default matrix, so a copied value can be told from a
    // reset one.
    for (int i = 0; i < 400; ++i)
        bytes[i] = static_cast<std::uint8_t>(i % 3 == 0);
    MXmlItem root;
    // Half of the note matrix's 800 bytes. A short value is accepted here, whereas the 100 bytes
    // given for the 128-byte velocity matrix are refused and leave it at its default.
    root.GetSubItem("Matrix")->SetValue(bytes, 400, 1);
    root.GetSubItem("VelocityMatrix")->SetValue(bytes, 100, 1);
    root.GetSubItem("LengthMatrix")->SetValue(bytes, 128, 1);
    root.GetSubItem("Bank5")->GetSubItem("OctaveMatrix")->SetValue(bytes, 160, 1);
    MXmlStore load(root, false);
    arp.Store(load, 1);
    MBank const& b = *arp.GetBank(1);
    for (int i = 0; i < 400; ++i)
        ASSERT_EQ(b.matrix[i], bytes[i]) << i;
    for (int i = 400; i < 800; ++i)
        ASSERT_EQ(b.matrix[i], 0) << i;
    EXPECT_TRUE(MBank::IsDefaultMatrix(b.velocityMatrix));
    EXPECT_EQ(std::memcmp(b.lengthMatrix, bytes, 128), 0);
    // The presence of a "Bank5" element is enough to make that bank exist; the banks before it are
    // not filled in.
    EXPECT_TRUE(arp.BankExists(5));
    EXPECT_FALSE(arp.BankExists(4));
    EXPECT_EQ(std::memcmp(arp.GetBank(5)->octaveMatrix, bytes, 160), 0);
    // An empty "Matrix" value resets it.
    MXmlItem second;
    // GetSubItem creates the element if it is missing, here without a value. The reset goes to the
    // default sequence with row 18 lit, not to an empty matrix.
    second.GetSubItem("Matrix");
    MXmlStore load2(second, false);
    arp.Store(load2, 1);
    EXPECT_TRUE(arp.GetBank(1)->IsDefaultSequence());
}

TEST_F(ArpModel, FullStateRoundTrips)
{
    MArp arp(plugin);
    *arp.steps.value.GetVariable() = 12;
    // The values in this test all differ from those of a new arp, so a field left out of either
    // saving or loading shows up as a mismatch.
    arp.rate.SetIndex(7);
    *arp.octaves.value.GetVariable() = 3;
    *arp.noteLength.value.GetVariable() = 0.25;
    *arp.shuffle.value.GetVariable() = 1.5;
    *arp.sequenceLength.value.GetVariable() = 5;
    *arp.channel.value.GetVariable() = 10;
    *arp.tempo.value.GetVariable() = 140.0;
    *arp.hold.GetVariable() = 1;
    arp.autoReset = 0;
    // Row 3, column 2: the last of the four rows, so the comparison at the end would notice a
    // matrix stored too short.
    arp.GetBank(1)->probabilityMatrix[3 * 32 + 2] = 1;
    MXmlItem root;
    {
        MXmlStore save(root, true);
        arp.Store(save, 1);
    }
    MArp back(plugin);
    MXmlStore load(root, false);
    back.Store(load, 1);
    EXPECT_EQ(back.steps.GetInt(), 12);
    EXPECT_EQ(back.rate.GetIndex(), 7);
    EXPECT_EQ(back.octaves.GetInt(), 3);
    EXPECT_DOUBLE_EQ(back.noteLength.GetEditedValue(), 0.25);
    EXPECT_DOUBLE_EQ(back.shuffle.GetEditedValue(), 1.5);
    EXPECT_EQ(back.sequenceLength.GetInt(), 5);
    EXPECT_EQ(back.channel.GetInt(), 10);
    EXPECT_DOUBLE_EQ(back.tempo.GetEditedValue(), 140.0);
    EXPECT_TRUE(back.hold.IsOn());
    EXPECT_EQ(back.autoReset, 0);
    EXPECT_EQ(std::memcmp(back.GetBank(1)->probabilityMatrix, arp.GetBank(1)->probabilityMatrix, 128), 0);
}

} // namespace

} // namespace MArpTestFile
