/*
 * Drives modules of the modular grid and checks how they route lanes, filter and trigger MIDI
 * notes, switch banks and report their state. Each test builds a TestGrid, which registers four
 * gain types with different input and output counts, and puts modules into it with Place. MIDI
 * goes either straight into a module's own Process methods, whose result says whether the event
 * may pass on, or through the grid with Send, where the module filters what its plug-in gets. What
 * reaches the plug-in is read from the log of its GainTestModule. Time comes from the global
 * testClock, which the TestGrid constructor resets.
 */
#include "modular/MModularSubPlugin.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "kernel/text/MStringTestSupport.h"
#include "modular/GainTestModule.h"
#include "modulation/MMultiParameter.h"

namespace
{

using SharedRand = MRandT<MRandBase, unsigned int>;

// Counts in milliseconds and is shared by the grids of this file. A test has to set it after
// building its grid, because the TestGrid constructor puts it back to 0.
std::int64_t testClock = 0;
std::int64_t TestClock() noexcept
{
    return testClock;
}

// A grid host with a registry of test module types and a clock the test sets.
class TestGrid : public MAudioPluginModular
{
public:
    TestGrid() : MAudioPluginModular(CoreParams())
    {
        // The last two numbers are the input and output counts; a negative one marks a variable
        // count, so -3 starts with 3 outputs. The addresses are kept while further types are
        // added, so the registry must not move its descriptors.
        twoInputs = &registry.Add("Gain", "GainTest", "", "Tests", &GainTestModule::Factory, 2, 1);
        variable = &registry.Add("Mix", "MixTest", "", "Tests", &GainTestModule::Factory, -1, 1);
        split = &registry.Add("Split", "SplitTest", "", "Tests", &GainTestModule::Factory, 1, -3);
        none = &registry.Add("Source", "SourceTest", "", "Tests", &GainTestModule::Factory, 0, 1);
        // Replaces the grid's time source, so that held note lengths depend on the numbers of a
        // test and not on real time.
        clock = &TestClock;
        testClock = 0;
    }

    MModularSubPlugin& Place(MPluginDescriptor const& descriptor)
    {
        auto* module = new MModularSubPlugin(*this, descriptor);
        // The name is derived from typeName, which the constructor fills from the descriptor, so
        // this has to follow the construction.
        module->fullName = GetUniqueSubPluginFullName(module->typeName);
        return *module;
    }

    MPluginDescriptor* twoInputs;
    MPluginDescriptor* variable;
    MPluginDescriptor* split;
    MPluginDescriptor* none;
};

GainTestModule& ModuleOf(MAudioPluginModular::MModularSubPlugin& module)
{
    // The cast is unchecked. It holds because the types in TestGrid are registered with
    // GainTestModule::Factory; a type with another factory would need its own accessor.
    return static_cast<GainTestModule&>(module.GetPlugin());
}

MMIDINoteParams Note(int key, bool on, double velocity, int channel = 0)
{
    MMIDINoteParams note;
    note.channel = static_cast<char>(channel);
    note.note = static_cast<std::uint8_t>(key);
    note.kind = on ? MMIDINoteParams::NoteOn : MMIDINoteParams::NoteOff;
    note.velocity = velocity;
    return note;
}

// Sends a note through the host's forwarding, as the block does.
void Send(TestGrid& grid, int key, bool on, double velocity)
{
    // Goes in at the grid and not at module.ProcessNote, so the filter's answer decides whether
    // the plug-in's log changes.
    MMIDINoteParams note = Note(key, on, velocity);
    grid.ProcessNotePerform(note, 1);
}

class GridModuleTest : public CoreTest
{
};

// A multiparameter that counts how often it is re-applied.
class CountingMultiParameter : public MAudioPlugin::MMultiParameter
{
public:
    using MMultiParameter::MMultiParameter;
    // Does not call the base method, so a call has no effect beyond the count, and the tests can
    // compare exact numbers of calls.
    bool Process(char, char) override
    {
        ++processed;
        return true;
    }
    int processed = 0;
};

} // namespace

TEST_F(GridModuleTest, NewModuleTakesTheDefaultsOfItsType)
{
    TestGrid grid;
    auto& module = grid.Place(*grid.split);
    EXPECT_EQ(module.descriptor, grid.split);
    EXPECT_EQ(Text(module.typeName), "Split");
    EXPECT_EQ(Text(module.name), "SplitTest");
    EXPECT_EQ(module.inputCount, 1);
    EXPECT_EQ(module.outputCount, 3) << "the magnitude of a variable output count";
    EXPECT_EQ(module.effectiveOutputCount, -3);
    // The lane tables have six entries whatever the type's own counts are, here 1 input and 3
    // outputs, so a later count change stays within them.
    ASSERT_EQ(module.inputIndex.GetCount(), 6);
    ASSERT_EQ(module.outputIndex.GetCount(), 6);
    ASSERT_EQ(module.inputSteal.GetCount(), 6);
    for (int i = 0; i < 6; ++i)
    {
        EXPECT_EQ(module.inputIndex[i], -1);
        EXPECT_EQ(module.outputIndex[i], -1);
        EXPECT_EQ(module.inputSteal[i], 0);
    }
    EXPECT_EQ(module.maskIn, 0u);
    EXPECT_EQ(module.maskOut, 0u);
    EXPECT_EQ(module.feedbackChannel, -1);
    EXPECT_EQ(module.feedbackGain, 1.0);
    EXPECT_EQ(module.enableMIDIInput, 0);
    EXPECT_EQ(module.midiChannel, 0);
    EXPECT_EQ(module.noteMin, 0);
    EXPECT_EQ(module.noteMax, 127);
    EXPECT_EQ(module.tNoteOn, 1);
    EXPECT_EQ(module.tNoteOff, 0);
    EXPECT_EQ(module.tVOBy, MVelocityOffBy::NoteOnVelocity);
    EXPECT_EQ(module.tCC, 66);
    EXPECT_EQ(module.tProbability, 1.0);
    EXPECT_EQ(module.tVOIncPerSec, -0.1);
    EXPECT_EQ(module.bankCount, 1);
    // A new module starts with currentBank 1 although its bank parameter reads 0 and only one bank
    // exists. UpdateBanks brings it into range later.
    EXPECT_EQ(module.currentBank, 1);
    EXPECT_TRUE(module.enabled.IsOn());
    EXPECT_EQ(Text(module.enabled.GetName()), "Enabled");
    EXPECT_EQ(Text(module.bank.GetName()), "Bank");
    EXPECT_EQ(module.bank.value.GetMinimum(), 0);
    EXPECT_EQ(module.bank.value.GetMaximum(), 1);
    EXPECT_EQ(module.bank.GetInt(), 0);
    // The module installs itself as the MIDI filter of its plug-in. The cast yields the address of
    // its MMIDIFilter base, which need not equal the address of the module.
    EXPECT_EQ(module.GetPlugin().filter, static_cast<MMIDIFilter*>(&module));
    EXPECT_EQ(Text(MStringT<60>(MVelocityOffBy::Names[2])), "Length");

    auto& source = grid.Place(*grid.none);
    EXPECT_EQ(source.GetPlugin().inputBusCount, 0) << "a type without inputs";
}

TEST_F(GridModuleTest, PublishesMetersThenEnabledThenBank)
{
    TestGrid grid;
    // The flag comes before Place and InitializeParameters, so that the meters are among the
    // published parameters.
    grid.subPluginFlags |= MAudioPluginWithFX::SubPluginsMeters;
    auto& module = grid.Place(*grid.twoInputs);
    grid.InitializeParameters(0);
    int const in = grid.GetParameterIndex(module.metersIn);
    ASSERT_GE(in, 0);
    // The six parameters must stand next to each other, from in to in + 5, in this order. The
    // plug-in's own gain merely has to come after them, so further parameters may stand in
    // between.
    std::vector<MParameter*> const expected = {&module.metersIn,    &module.metersInDB, &module.metersOut,
                                               &module.metersOutDB, &module.enabled,    &module.bank};
    for (int i = 0; i < static_cast<int>(expected.size()); ++i)
        EXPECT_EQ(grid.GetAutomaton(in + i).parameter, expected[i]) << i;
    EXPECT_GT(grid.GetParameterIndex(ModuleOf(module).gain), in + 5);
}

// The expected values show the rules. For input 0, -1 means the module's own lane. For input 1, -1
// means the lane of input 0, while -2 means the own lane: at lane 3, {2, -2} reads lanes 2 and 3,
// but {4, -1} reads lane 4 twice. Outputs take consecutive lanes and wrap after lane 5, so three
// outputs from lane 5 use 5, 0 and 1.
TEST_F(GridModuleTest, InitializeRoutesInputsAndOutputsFromTheLane)
{
    struct Case
    {
        char const* what;
        int type; // 0 two inputs, 1 variable inputs, 2 three outputs
        int lane;
        std::vector<int> inputIndex;
        std::vector<int> inputSteal;
        // Works as input for the variable type only, where the set bits become the input list:
        // bits 0 and 5 give inputs on lanes 0 and 5. For fixed counts the mask is rebuilt from the
        // indices, so the 0 given here turns into 1 << 3 for two inputs at lane 3.
        std::uint64_t maskIn;
        std::uint64_t maskInSteal;
        int expectedInputs;
        std::vector<int> expectedIndex;
        std::vector<int> expectedSteal;
        std::uint64_t expectedMaskIn;
        std::uint64_t expectedSteals;
        std::vector<int> outputs;
    } const cases[] = {
        {"two inputs at -1, -1", 0, 3, {-1, -1}, {0, 0}, 0, 0, 2, {-1, -1}, {0, 0}, 1u << 3, 0, {3}},
        {"two inputs at 2, -2", 0, 3, {2, -2}, {0, 1}, 0, 0, 2, {2, -2}, {0, 1}, (1u << 2) | (1u << 3), 1u << 3, {3}},
        {"input 1 at -1 follows input 0", 0, 3, {4, -1}, {1, 0}, 0, 0, 2, {4, -1}, {1, 0}, 1u << 4, 1u << 4, {3}},
        {"three outputs wrap", 2, 5, {-1}, {0}, 0, 0, 1, {-1}, {0}, 1u << 5, 0, {5, 0, 1}},
        {"variable inputs from MaskIn",
         1,
         2,
         {},
         {},
         (1u << 0) | (1u << 5),
         1u << 5,
         2,
         {0, 5},
         {0, 1},
         (1u << 0) | (1u << 5),
         1u << 5,
         {2}},
        {"no lanes selected", 1, 1, {}, {}, 0, 0, 0, {}, {}, 0, 0, {1}},
    };
    for (Case const& c : cases)
    {
        // A fresh grid per case, because Initialize overwrites counts, indices and masks that the
        // next case would otherwise inherit.
        TestGrid grid;
        MPluginDescriptor const* types[] = {grid.twoInputs, grid.variable, grid.split};
        auto& module = grid.Place(*types[c.type]);
        for (int i = 0; i < static_cast<int>(c.inputIndex.size()); ++i)
        {
            module.inputIndex[i] = c.inputIndex[i];
            module.inputSteal[i] = static_cast<std::uint8_t>(c.inputSteal[i]);
        }
        module.maskIn = c.maskIn;
        module.maskInSteal = c.maskInSteal;
        // Stale values on purpose: the mask has bits for lanes 6 and 7, which do not exist, and
        // the sustain state is set. The checks below pass only if Initialize replaces the mask
        // instead of adding to it and clears the state.
        module.maskOut = 0xFF;
        module.sustainState = 1;
        module.Initialize(c.lane);
        EXPECT_EQ(module.inputCount, c.expectedInputs) << c.what;
        for (int i = 0; i < static_cast<int>(c.expectedIndex.size()); ++i)
        {
            EXPECT_EQ(module.inputIndex[i], c.expectedIndex[i]) << c.what << " input " << i;
            EXPECT_EQ(module.inputSteal[i], c.expectedSteal[i]) << c.what << " input " << i;
        }
        EXPECT_EQ(module.maskIn, c.expectedMaskIn) << c.what;
        EXPECT_EQ(module.maskInSteal, c.expectedSteals) << c.what;
        std::uint64_t maskOut = 0;
        for (int j = 0; j < static_cast<int>(c.outputs.size()); ++j)
        {
            EXPECT_EQ(module.outputIndex[j], c.outputs[j]) << c.what << " output " << j;
            maskOut |= std::uint64_t{1} << c.outputs[j];
        }
        EXPECT_EQ(module.maskOut, maskOut) << c.what;
        EXPECT_EQ(module.sustainState, 0);
        EXPECT_EQ(module.GetPlugin().outputBusCount, static_cast<int>(c.outputs.size())) << c.what;
        if (c.type == 1)
        {
            EXPECT_EQ(module.GetPlugin().inputBusCount, c.expectedInputs) << c.what;
        }
    }
}

// The ranges differ by setter: 0 to 6 for the two counts, -1 to 15 for the feedback channel and 0
// to 16 for the MIDI channel. So 16 becomes 6, 15 and 16, and -7 becomes 0, -1 and 0.
TEST_F(GridModuleTest, RoutingValuesAreClampedWhereTheyAreSet)
{
    TestGrid grid;
    auto& module = grid.Place(*grid.twoInputs);
    struct Case
    {
        int value;
        int inputs;
        int feedback;
        int midi;
    } const cases[] = {{100, 6, 15, 16}, {-7, 0, -1, 0}, {3, 3, 3, 3}, {16, 6, 15, 16}, {17, 6, 15, 16}};
    for (Case const& c : cases)
    {
        module.SetInputCount(c.value);
        module.SetOutputCount(c.value);
        module.SetFeedbackChannel(c.value);
        module.SetMIDIChannel(c.value);
        EXPECT_EQ(module.inputCount, c.inputs) << c.value;
        EXPECT_EQ(module.outputCount, c.inputs) << c.value;
        EXPECT_EQ(module.feedbackChannel, c.feedback) << c.value;
        EXPECT_EQ(module.midiChannel, c.midi) << c.value;
    }
    // The 64 is cut to 6. From lane 5 the outputs then wrap over lanes 5, 0, 1, 2, 3 and 4, which
    // sets the six low bits, 0x3F.
    module.SetOutputCount(64);
    module.Initialize(5);
    EXPECT_EQ(module.maskOut, 0x3Fu) << "never more outputs than lanes";
}

TEST_F(GridModuleTest, ControllerTriggersOnItsEdges)
{
    TestGrid grid;
    auto& module = grid.Place(*grid.twoInputs);
    module.tCCOn = 1;
    // Controller 66 is the default of tCC. 0.2 leaves the state low, 0.7 is the rising edge and
    // triggers the note-on, 0.9 is still high and triggers nothing, and 0.3 is the falling edge
    // and triggers the note-off.
    for (double value : {0.2, 0.7, 0.9, 0.3})
        EXPECT_TRUE(module.ProcessMIDIController(0, 0.0, 0, 66, value)) << "the controller always passes";
    EXPECT_EQ(ModuleOf(module).log, (std::vector<std::string>{"on 60 1.000", "off 60 1.000"}));
    EXPECT_TRUE(module.ProcessMIDIController(0, 0.0, 0, 1, 0.9));
    EXPECT_EQ(ModuleOf(module).log.size(), 2u) << "another controller does nothing";

    TestGrid inverted;
    auto& off = inverted.Place(*inverted.twoInputs);
    // The inverted trigger swaps the notes: the rise to 0.7 sends the note-off and the fall to 0.3
    // sends the note-on.
    off.tCCOff = 1;
    for (double value : {0.7, 0.3})
        off.ProcessMIDIController(0, 0.0, 0, 66, value);
    EXPECT_EQ(ModuleOf(off).log, (std::vector<std::string>{"off 60 1.000", "on 60 1.000"}));
}

TEST_F(GridModuleTest, SustainPedalTriggersOnItsEdges)
{
    TestGrid grid;
    auto& module = grid.Place(*grid.twoInputs);
    module.tSustainOn = 1;
    // Repeated pedal messages are no edges, so four calls give one note-on and one note-off. The
    // pedal message itself passes each time.
    for (char down : {1, 1, 0, 0})
        EXPECT_TRUE(module.ProcessSustain(0, 0.0, 0, down, down ? 1.0 : 0.0));
    EXPECT_EQ(ModuleOf(module).log, (std::vector<std::string>{"on 60 1.000", "off 60 1.000"}));
}

TEST_F(GridModuleTest, NoteOffTriggersANoteWithItsLengthAsVelocity)
{
    struct Case
    {
        std::int64_t heldMs;
        double velocity;
        int noteOffVelocity;
    } const cases[] = {{2000, 0.8, 102}, {12000, 0.0, 0}, {500, 0.95, 121}};
    for (Case const& c : cases)
    {
        TestGrid grid;
        grid.sampleRate = 44100.0;
        auto& module = grid.Place(*grid.twoInputs);
        module.GetPlugin().sampleRate = 44100.0;
        module.tNoteOff = 1;
        module.tVOBy = MVelocityOffBy::Length;
        // Set after Place and the grid, whose constructor has zeroed the clock. The note-on stores
        // this time and the note-off measures from it.
        testClock = 1000;
        MMIDINoteParams on = Note(64, true, 0.5);
        EXPECT_TRUE(module.ProcessNote(on));
        testClock += c.heldMs;
        MMIDINoteParams off = Note(64, false, 0.0);
        EXPECT_FALSE(module.ProcessNote(off)) << "the note-off itself is swallowed";
        // ProcessNote is called directly, so the note-on that passed is not forwarded and the log
        // holds nothing but the triggered note.
        ASSERT_EQ(ModuleOf(module).log.size(), 1u);
        EXPECT_EQ(ModuleOf(module).log[0].substr(0, 6), "on 64 ");
        // Skips the six characters of "on 64 " to reach the velocity. The log keeps three
        // decimals, hence the tolerance.
        EXPECT_NEAR(std::stod(ModuleOf(module).log[0].substr(6)), c.velocity, 1e-3) << c.heldMs;
    }
}

TEST_F(GridModuleTest, NoteOffVelocitySources)
{
    // With NoteOnVelocity, the note-off's own velocity wins if it is not 0; a 0 falls back to the
    // note-on's 0.5. The override makes the note-on's velocity win even over 0.25. Constant gives
    // 1.0.
    struct Case
    {
        MVelocityOffBy::Enum by;
        bool override;
        double offVelocity;
        double expected;
    } const cases[] = {
        {MVelocityOffBy::NoteOnVelocity, false, 0.0, 0.5},
        {MVelocityOffBy::NoteOnVelocity, false, 0.25, 0.25},
        {MVelocityOffBy::NoteOnVelocity, true, 0.25, 0.5},
        {MVelocityOffBy::Constant, true, 0.25, 1.0},
    };
    for (Case const& c : cases)
    {
        TestGrid grid;
        auto& module = grid.Place(*grid.twoInputs);
        module.tNoteOff = 1;
        module.tVOBy = c.by;
        module.tVOOverride = c.override ? 1 : 0;
        MMIDINoteParams on = Note(70, true, 0.5);
        module.ProcessNote(on);
        MMIDINoteParams off = Note(70, false, c.offVelocity);
        EXPECT_FALSE(module.ProcessNote(off));
        ASSERT_EQ(ModuleOf(module).log.size(), 1u);
        EXPECT_NEAR(std::stod(ModuleOf(module).log[0].substr(6)), c.expected, 1e-3);
    }
}

TEST_F(GridModuleTest, NoteOnAndOffPassWithoutTriggers)
{
    TestGrid grid;
    auto& module = grid.Place(*grid.twoInputs);
    MMIDINoteParams on = Note(60, true, 0.5);
    MMIDINoteParams off = Note(60, false, 0.5);
    EXPECT_TRUE(module.ProcessNote(on));
    EXPECT_TRUE(module.ProcessNote(off));
    // Switching tNoteOn off holds back the note-on itself; with the defaults before it, both kinds
    // of notes pass.
    module.tNoteOn = 0;
    EXPECT_FALSE(module.ProcessNote(on));
}

TEST_F(GridModuleTest, ProbabilityOneDrawsNothing)
{
    TestGrid grid;
    auto& module = grid.Place(*grid.twoInputs);
    // Both generator states are read after Place, so draws made while the module is built do not
    // count. A probability of 1 must not advance either generator, or the random sequence of other
    // users would shift.
    std::uint64_t const before = grid.GetRandomState();
    (void)module;
    std::uint64_t const shared = SharedRand::Global.GetSeed();
    for (int i = 0; i < 10; ++i)
    {
        MMIDINoteParams on = Note(60, true, 0.5);
        EXPECT_TRUE(module.ProcessNote(on));
    }
    EXPECT_EQ(grid.GetRandomState(), before);
    EXPECT_EQ(SharedRand::Global.GetSeed(), shared);
}

// The gate passes a note when the draw does not exceed the probability, so 0 still lets a draw of
// 0 through. The two long seeds are there to make the next draw 0; they depend on the generator's
// formula and would have to be found again if it changed.
TEST_F(GridModuleTest, ProbabilityZeroPassesOnlyADrawOfExactlyZero)
{
    struct Case
    {
        std::uint64_t seed;
        bool passes;
    } const cases[] = {{0x615c0e462aa9ull, true}, {0x590fae12aa9ull, true}, {1, false}, {12345, false}};
    for (Case const& c : cases)
    {
        TestGrid grid;
        auto& module = grid.Place(*grid.twoInputs);
        module.tProbability = 0.0;
        // Seeded after Place, so that the note's draw is the first one from this seed.
        grid.SetRandomSeed(c.seed);
        std::uint64_t const shared = SharedRand::Global.GetSeed();
        MMIDINoteParams on = Note(60, true, 0.5);
        EXPECT_EQ(module.ProcessNote(on), c.passes) << c.seed;
        EXPECT_EQ(SharedRand::Global.GetSeed(), shared) << "the grid draws from its own generator";
    }
}

TEST_F(GridModuleTest, ProbabilityGateDropsOnlyTheNoteOffsOfDroppedNotes)
{
    TestGrid grid;
    auto& module = grid.Place(*grid.twoInputs);
    module.tProbability = 0.5;
    int passed = 0;
    int dropped = 0;
    // 200 pairs run over the 20 keys from 40 to 59, so a key comes back ten times with a new draw.
    // A note-off must therefore clear the mark of a dropped note, or a later pair on that key
    // would disagree.
    for (int i = 0; i < 200; ++i)
    {
        MMIDINoteParams on = Note(40 + i % 20, true, 0.5);
        bool const onPassed = module.ProcessNote(on);
        MMIDINoteParams off = Note(40 + i % 20, false, 0.5);
        bool const offPassed = module.ProcessNote(off);
        EXPECT_EQ(offPassed, onPassed) << "a note-off follows its note-on's fate";
        (onPassed ? passed : dropped) += 1;
    }
    // About 100 are expected on either side with a standard deviation near 7, so a limit of 50
    // holds for practically any seed.
    EXPECT_GT(passed, 50);
    EXPECT_GT(dropped, 50);
    // Key 90 lies outside the keys used above, so no dropped note-on is on record for it.
    MMIDINoteParams stray = Note(90, false, 0.5);
    EXPECT_TRUE(module.ProcessNote(stray)) << "a note-off without a dropped note-on passes";
}

TEST_F(GridModuleTest, EachGridHasItsOwnGenerator)
{
    TestGrid a;
    TestGrid b;
    EXPECT_NE(a.GetRandomState(), b.GetRandomState()) << "seeded one after the other from the shared generator";
}

TEST_F(GridModuleTest, FilterRunsInsideTheHostsForwarding)
{
    TestGrid grid;
    auto& module = grid.Place(*grid.twoInputs);
    module.tNoteOn = 0;
    // The held-back note is lost and not kept for later: after tNoteOn is switched on again, the
    // log shows the second note alone.
    Send(grid, 62, true, 0.5);
    EXPECT_TRUE(ModuleOf(module).log.empty()) << "the filter kept the note-on from the module";
    module.tNoteOn = 1;
    Send(grid, 62, true, 0.5);
    EXPECT_EQ(ModuleOf(module).log, (std::vector<std::string>{"on 62 0.500"}));
}

TEST_F(GridModuleTest, BanksFollowTheCountAndLoadOnAChange)
{
    TestGrid grid;
    auto& module = grid.Place(*grid.twoInputs);
    // The argument says whether surplus snapshots are removed. The maximum of the bank parameter
    // is the count minus 1 but at least 1, so 0 banks and 1 bank both give 1, and 3 banks give 2.
    module.UpdateBanks(0);
    EXPECT_EQ(module.bankSnapshots.GetCount(), 1);
    EXPECT_EQ(module.currentBank, 0) << "clamped into the single bank";
    EXPECT_EQ(module.bank.value.GetMaximum(), 1);

    // SetParameterEdited takes the normalized position, so 1.0 asks for the highest bank: bank 1
    // here, bank 2 once there are three.
    module.bank.SetParameterEdited(1.0);
    MOnNotifyParams record;
    module.OnChangeBankAndLoad(record);
    EXPECT_EQ(ModuleOf(module).loads, 0) << "one bank loads nothing";

    module.bankCount = 3;
    module.UpdateBanks(0);
    EXPECT_EQ(module.bank.value.GetMaximum(), 2);
    EXPECT_EQ(module.bankSnapshots.GetCount(), 3);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(Text(module.bankSnapshots[i]->GetName()), "Bank");
    module.bank.SetParameterEdited(0.0);
    module.OnChangeBankAndLoad(record);
    EXPECT_EQ(ModuleOf(module).loads, 0) << "the bank already loaded";
    module.bank.SetParameterEdited(1.0);
    module.OnChangeBankAndLoad(record);
    EXPECT_EQ(module.currentBank, 2);
    EXPECT_EQ(ModuleOf(module).loads, 1);

    // Going from 3 banks to 2 clamps the current bank 2 to 1. The third snapshot stays until
    // UpdateBanks is called with 1.
    module.bankCount = 2;
    module.UpdateBanks(0);
    EXPECT_EQ(module.currentBank, 1);
    EXPECT_EQ(module.bankSnapshots.GetCount(), 3) << "kept without trim";
    module.UpdateBanks(1);
    EXPECT_EQ(module.bankSnapshots.GetCount(), 2);
    module.bankCount = 0;
    module.UpdateBanks(1);
    EXPECT_EQ(module.currentBank, 0);
    EXPECT_EQ(module.bankSnapshots.GetCount(), 0);
    EXPECT_EQ(module.bank.value.GetMaximum(), 1);
}

TEST_F(GridModuleTest, BankLoadReappliesTheNamedMultiparameters)
{
    // Numbers in the list count from 1. Zero, negative numbers, numbers past the end and words are
    // skipped, and a repeated number is applied again: "2, 0,4,-1,x,2" processes the second
    // multiparameter twice. The root flag sends the numbers to the top plug-in instead of the
    // grid.
    struct Case
    {
        char const* numbers;
        bool root;
        std::vector<int> hostCounts; // per multiparameter of the grid
        std::vector<int> rootCounts; // per multiparameter of the top plug-in
    } const cases[] = {
        {"1,3", false, {1, 0, 0}, {0, 0}}, // 3 controls other multiparameters
        {"2, 0,4,-1,x,2", false, {0, 2, 0}, {0, 0}},
        {"1,2", true, {0, 0, 0}, {1, 1}},
        {"", false, {0, 0, 0}, {0, 0}},
    };
    for (Case const& c : cases)
    {
        CorePlugin top;
        TestGrid grid;
        grid.parent = &top;
        std::vector<CountingMultiParameter*> hostMPs, rootMPs;
        for (int i = 0; i < 3; ++i)
        {
            hostMPs.push_back(new CountingMultiParameter(grid));
            grid.multiParameters.Add(hostMPs.back());
        }
        // Makes the third one a controller of others, which the bank load passes over even when it
        // is listed.
        hostMPs[2]->controlsMPs = 1;
        for (int i = 0; i < 2; ++i)
        {
            rootMPs.push_back(new CountingMultiParameter(top));
            top.multiParameters.Add(rootMPs.back());
        }
        auto& module = grid.Place(*grid.twoInputs);
        module.bankUpdateMP = c.numbers;
        module.bankUpdateRoot = c.root ? 1 : 0;
        module.LoadBank();
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(hostMPs[i]->processed, c.hostCounts[i]) << c.numbers << " host " << i + 1;
        for (int i = 0; i < 2; ++i)
            EXPECT_EQ(rootMPs[i]->processed, c.rootCounts[i]) << c.numbers << " root " << i + 1;
        // The grid is destroyed before top, as it was declared later; it is detached first so that
        // its destructor runs without a parent.
        grid.parent = nullptr;
    }
}

TEST_F(GridModuleTest, EnabledDecidesSilenceRelevanceAndRenameSetsTheMark)
{
    TestGrid grid;
    auto& module = grid.Place(*grid.twoInputs);
    EXPECT_TRUE(module.IsRelevantForDisableOnSilence());
    module.enabled.SetParameterEdited(0.0);
    EXPECT_FALSE(module.IsRelevantForDisableOnSilence());
    // A rename leaves a lasting mark in renamed, independent of whether the module is enabled.
    module.OnRename();
    EXPECT_EQ(module.renamed, 1);
}
