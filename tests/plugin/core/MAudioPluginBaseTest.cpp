/*
 * Drives the default behaviour of the plug-in core through CorePlugin and checks the state it
 * leaves: bus names, defaults, set-up, queued automation, program changes and the undo buttons.
 * Much of the work is split in two, a request made on the calling thread and a handler run later
 * from the event queue. Tests of such work therefore look at the plug-in both before and after
 * ServiceEvents, which runs what is queued. Others execute an event's handler directly, without
 * the queue.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <latch>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "MPluginServices.h"
#include "core/CoreTestSupport.h"
#include "core/MPluginFeedbackState.h"
#include "core/MSetupPass.h"
#include "events/MRealTimeScope.h"
#include "kernel/text/MStringTestSupport.h"
#include "midi/MMIDIFilter.h"
#include "support/realtime/MAllocationTrap.h"

namespace
{

class ChainTest : public CoreTest
{
};

// A MIDI listener that records the program changes it receives.
class ProgramListener : public MMIDIProcessorBase
{
public:
    // Packs both numbers into one int, channel 2 and program 5 giving 2 * 256 + 5 = 517, the same
    // packing the plug-in's program change record uses.
    void ProcessProgramChange(int, double, char channel, char program) override
    {
        received.push_back(channel * 256 + program);
    }
    std::vector<int> received;
};

// Returning true lets a message through, so only program changes are stopped for the listener that
// holds this filter.
class RefusingFilter : public MMIDIFilter
{
public:
    bool ProcessNote(MMIDINoteParams&) override { return true; }
    bool ProcessMIDIController(int, double, char, char, double) override { return true; }
    bool ProcessSustain(int, double, char, char, double) override { return true; }
    bool ProcessProgramChange(int, double, char, char) override { return false; }
};

} // namespace

TEST_F(ChainTest, BusNamesFollowTheBusCounts)
{
    // With two inputs the second is the side chain; from three on they are numbered from 1. Two
    // outputs are already numbered. A bus beyond the count, such as 3 of 1, still gets the plain
    // name, and zero inputs give "In 1".
    struct Case
    {
        int inputs;
        int outputs;
        int bus;
        char const* input;
        char const* output;
    } const cases[] = {
        {2, 1, 0, "In", "Out"},     {2, 1, 1, "Sidechain", "Out"}, {1, 1, 3, "In", "Out"},
        {3, 2, 0, "In 1", "Out 1"}, {3, 2, 2, "In 3", "Out 3"},    {0, 3, 0, "In 1", "Out 1"},
        {4, 2, 1, "In 2", "Out 2"},
    };
    CorePlugin plugin;
    for (auto const& c : cases)
    {
        plugin.inputBusCount = c.inputs;
        plugin.outputBusCount = c.outputs;
        EXPECT_EQ(Text(plugin.GetInputBusName(c.bus)), c.input) << c.inputs << " inputs, bus " << c.bus;
        EXPECT_EQ(Text(plugin.GetOutputBusName(c.bus)), c.output) << c.outputs << " outputs, bus " << c.bus;
    }
}

TEST_F(ChainTest, ConstructionGivesTheDocumentedDefaults)
{
    CorePlugin plugin;
    EXPECT_EQ(plugin.GetLatency(), 0);
    EXPECT_EQ(plugin.GetTailSamples(), -1);
    EXPECT_EQ(plugin.GetParameterCount(), 0);
    EXPECT_EQ(plugin.GetCurrentOutputBusCount(), 1);
    EXPECT_EQ(plugin.channelSlots, 2);
    EXPECT_EQ(plugin.phaseSynchronisationIndex, -1);
    EXPECT_EQ(plugin.sampleAccurateEvents, 1);
    EXPECT_TRUE(plugin.HasBaseFlag(MAudioPluginBase::BaseFlagParametersActive));
    EXPECT_NE(plugin.baseProcessingFlags & MAudioPluginBase::BaseProcessingNoBlockSinceSetup, 0);
    EXPECT_EQ(plugin.midiEventQueue.GetCapacity(), 16);
    // A plug-in outside any tree uses its own shared state and is its own MIDI output. The cast
    // matters because the base part may lie at another address than the whole object.
    EXPECT_EQ(plugin.GetShared().midiOut, static_cast<MMIDIOutBase*>(&plugin));
    EXPECT_EQ(&plugin.GetShared(), &plugin.GetOwnShared());
    EXPECT_NE(&plugin.GetAutomationLock(), &plugin.GetProcessingLock());
    MStringT<60> name;
    EXPECT_FALSE(plugin.GetKeyName(0, 60, name));
    // Parameter 3 does not exist here, as the count is 0: these defaults answer true without
    // looking the index up.
    EXPECT_TRUE(plugin.IsParameterUsed(3));
    EXPECT_TRUE(plugin.IsRandomParameterAllowed(3));
    EXPECT_EQ(plugin.UpdateParameterSet(), 0);
    // The names all come from the identifier.
    EXPECT_EQ(Text(plugin.GetPluginNameVisual()), "TestPlugin");
    EXPECT_EQ(Text(plugin.name2), "TestPlugin");
    EXPECT_EQ(Text(plugin.GetPluginCategory()), "Tests");
}

TEST_F(ChainTest, PluginIdentifierFillsEveryNameAndTheCategory)
{
    CorePlugin plugin;
    // Replaces the identifier given at creation; the five texts below must all follow it, while
    // GetName keeps the creation name.
    plugin.InitializePluginID("MMixer", "Tools");
    for (MStringT<60> const* text : std::initializer_list<MStringT<60> const*>{
             &plugin.GetPluginID(), &plugin.name4, &plugin.name3, &plugin.name2, &plugin.visualName})
        EXPECT_EQ(Text(*text), "MMixer");
    EXPECT_EQ(Text(plugin.GetPluginCategory()), "Tools");
    EXPECT_EQ(Text(plugin.GetName()), "TestPlugin") << "the creation name stays";
}

TEST_F(ChainTest, FeedbackStateIsMadeOncePerTree)
{
    CorePlugin root;
    CorePlugin sub;
    // Puts sub into root's tree: from here on its shared state is root's, and its own stays
    // unused.
    sub.SetShared(&root.GetShared());
    EXPECT_EQ(root.GetShared().GetFeedbackState(), nullptr);
    root.InitFeedback();
    MPluginFeedbackState* const made = root.GetShared().GetFeedbackState();
    ASSERT_NE(made, nullptr);
    // Further calls, from the root or from a sub plug-in, must keep the existing object; a second
    // one would leave earlier users with a stale pointer.
    root.InitFeedback();
    sub.InitFeedback();
    EXPECT_EQ(sub.GetShared().GetFeedbackState(), made);
    // The state belongs to the tree, so sub's call must not have made one in its own shared state.
    EXPECT_EQ(sub.GetOwnShared().GetFeedbackState(), nullptr);
}

TEST_F(ChainTest, DefaultSetUpResetsTransportMetersAndValues)
{
    // Both values are steps per sample: the decay falls to 1/e over one second of samples, and the
    // fall adds up to 40 over the same second.
    struct Case
    {
        double rate;
        double decay;
        double fall;
    } const cases[] = {
        {44100.0, std::exp(-1.0 / 44100.0), 40.0 / 44100.0},
        {96000.0, std::exp(-1.0 / 96000.0), 40.0 / 96000.0},
    };
    for (auto const& c : cases)
    {
        CorePlugin plugin;
        TestParameter listed(&plugin, "Listed", 0.25);
        plugin.AddParameter(listed, "");
        // Transport values unlike the reset ones, so that a field the set-up forgets shows up.
        // Flags 7 sets the lowest three bits, the only ones checked afterwards.
        plugin.midiState.tempo = 120.0;
        plugin.midiState.samplePosition = 4096;
        plugin.midiState.timeSignatureNumerator = 3;
        plugin.midiState.flags = 7;
        plugin.sampleRate = c.rate;
        plugin.MAudioPluginBase::Setup_Locked();
        EXPECT_EQ(plugin.midiState.tempo, -1.0);
        EXPECT_EQ(plugin.midiState.position, -1.0);
        EXPECT_EQ(plugin.midiState.samplePosition, -1);
        EXPECT_EQ(plugin.midiState.timeSignatureNumerator, 4);
        EXPECT_EQ(plugin.midiState.timeSignatureDenominator, 4);
        EXPECT_EQ(plugin.midiState.flags & 7, 0);
        EXPECT_EQ(plugin.meterDecay, c.decay);
        EXPECT_EQ(plugin.meterFall, c.fall);
        EXPECT_EQ(listed.initializedByEdited, 1);
        EXPECT_EQ(listed.copiedToPrevious, 1);
        EXPECT_TRUE(plugin.IsUpdateNeeded());
    }
    // A rate of 0 must give a plain decay of 0, not a NaN from the division.
    CorePlugin silent;
    silent.sampleRate = 0.0;
    silent.Setup_Locked();
    EXPECT_EQ(silent.meterDecay, 0.0);
}

// The set-up's pass over the values tells each parameter whose pass it is
// (a grid's list holds its modules' parameters too), and only while it runs.
TEST_F(ChainTest, TheSetUpsPassOverTheValuesNamesItsPlugIn)
{
    struct Recording : TestParameter
    {
        using TestParameter::TestParameter;
        void InitializeByEdited() override
        {
            TestParameter::InitializeByEdited();
            // Notes whose pass is running at this very call; outside a set-up Current returns
            // null.
            seen.push_back(MSetupPass::Current());
        }
        std::vector<MPlugin const*> seen;
    };
    CorePlugin module;
    CorePlugin grid;
    Recording own(&module, "Own", 0.5);
    module.AddParameter(own, "");
    // The same parameter now stands in two lists, so its owner cannot tell which set-up is calling
    // it; that is what Current is for.
    grid.AddParameter(own, "Module");
    module.sampleRate = grid.sampleRate = 48000.0;
    module.Setup_Locked();
    grid.Setup_Locked();
    // A call outside any set-up, which yields the final nullptr in the expected list.
    own.InitializeByEdited();
    std::vector<MPlugin const*> const expected = {&module, &grid, nullptr};
    EXPECT_EQ(own.seen, expected);
    EXPECT_EQ(own.GetOwner(), &module);
    EXPECT_EQ(MSetupPass::Current(), nullptr);
}

TEST_F(ChainTest, TwoSetUpsInARowQueueTheGuiSetUpOnce)
{
    CorePlugin plugin;
    // Setting up the GUI of this parameter counts as the proof that the deferred part ran.
    TestParameter shown(&plugin, "Shown");
    int pluginEvents = 0;
    struct Counter : MEventTarget
    {
        int* count;
        void On(MOnNotifyParams&) { ++*count; }
    } counter;
    counter.count = &pluginEvents;
    plugin.pluginEvent.Add(&counter, &Counter::On);
    plugin.sampleRate = 48000.0;
    plugin.Setup_Locked();
    plugin.Setup_Locked();
    EXPECT_EQ(shown.setupGUI, 0) << "the GUI set-up runs on the main thread later";
    // Both set-ups asked for the GUI part, but the queue holds one request, so one service run
    // brings each counter to 1, not 2.
    ServiceEvents();
    EXPECT_EQ(shown.setupGUI, 1);
    EXPECT_EQ(pluginEvents, 1);
}

TEST_F(ChainTest, InterpolationClearRecyclesTheQueuedEvents)
{
    // Events queue for registered parameters of an awake plug-in, at
    // offsets from 1 on (a value at offset 0 applies at once).
    CorePlugin plugin;
    TestParameter p0(&plugin, "P0"), p1(&plugin, "P1"), p2(&plugin, "P2"), p3(&plugin, "P3");
    plugin.InitializeParameters(0);
    // Cleared by hand, because an awake plug-in is needed for values to queue.
    plugin.asleep = 0;
    // The arguments are offset, parameter index and ratio. Parameter 1 gets values at offsets 1
    // and 10 that share one event, and parameter 2 gets its own, so the queue holds 2.
    plugin.ScheduleAutomationEvent(1, 1, 0.5);
    plugin.ScheduleAutomationEvent(10, 1, 0.6);
    plugin.ScheduleAutomationEvent(1, 2, 0.1);
    // Leftovers of an unfinished block, which the clear has to reset together with the queue.
    plugin.interpolationPosition = 77;
    plugin.endOfBlockPointPending = 1;
    EXPECT_EQ(plugin.GetAutomationQueueCount(), 2) << "one event per moving parameter";
    plugin.InterpolationClear();
    EXPECT_EQ(plugin.GetAutomationQueueCount(), 0);
    EXPECT_EQ(plugin.GetFreeEventCount(), 2);
    EXPECT_EQ(plugin.interpolationPosition, 0);
    EXPECT_EQ(plugin.endOfBlockPointPending, 0);
    // Takes one of the two recycled nodes, which leaves 1; building a new node would have left 2.
    plugin.ScheduleAutomationEvent(1, 3, 0.2);
    EXPECT_EQ(plugin.GetFreeEventCount(), 1) << "a recycled node is used first";
}

// The set-up's event storage holds one event per parameter without
// building any: on the audio thread every parameter gets its event (none
// applies at once, nothing is allocated), handed-back events come first,
// and a second set-up adds nothing while the parameters stay.
TEST_F(ChainTest, EventStorageServesEveryParameterOnTheAudioThread)
{
    CorePlugin plugin;
    // Held by pointer, so that the growing vector never moves a parameter the plug-in already
    // knows.
    std::vector<std::unique_ptr<TestParameter>> parameters;
    for (int i = 0; i < 40; ++i)
        parameters.push_back(std::make_unique<TestParameter>(&plugin, ("P" + std::to_string(i)).c_str()));
    plugin.InitializeParameters(0);
    // Read from the registry rather than taken as 40, because the plug-in registers parameters of
    // its own too.
    int const count = plugin.GetAutomationCount();
    plugin.PrepareAutomationBuffers();
    EXPECT_EQ(plugin.GetFreeEventCount(), count);
    // The storage already covers every parameter, so a repeated call must not add nodes.
    plugin.PrepareAutomationBuffers();
    EXPECT_EQ(plugin.GetFreeEventCount(), count);
    plugin.asleep = 0;
    // Declared outside the block so that the checks run after the trap and the real-time scope
    // have ended; a failing check may itself allocate.
    long allocations = 0;
    {
        MRealTimeScope realTime;
        MAllocationTrap trap;
        // Offset 5 makes every value queue instead of applying at once, and each parameter uses up
        // one prepared node.
        for (int i = 0; i < count; ++i)
            plugin.ScheduleAutomationEvent(5, i, 0.25 + 0.5 * (i % 2));
        allocations = trap.GetCount();
    }
    EXPECT_EQ(allocations, 0);
    EXPECT_EQ(plugin.GetAutomationQueueCount(), count);
    EXPECT_EQ(plugin.GetFreeEventCount(), 0);
    // All nodes go back to the free list, so the next event leaves count - 1 there.
    plugin.InterpolationClear();
    EXPECT_EQ(plugin.GetFreeEventCount(), count);
    plugin.ScheduleAutomationEvent(5, 0, 0.75);
    EXPECT_EQ(plugin.GetAutomationQueueCount(), 1);
    EXPECT_EQ(plugin.GetFreeEventCount(), count - 1);
}

TEST_F(ChainTest, PanicOnlyRequestsAFlush)
{
    CorePlugin plugin;
    // The qualified name calls the base version directly, whatever a derived class overrides. Only
    // the request flag is checked; the flush itself is left to later processing.
    plugin.MAudioPluginBase::Panic();
    EXPECT_TRUE(plugin.HasBaseFlag(MAudioPluginBase::BaseFlagFlushRequested));
}

TEST_F(ChainTest, ProgramChangeReachesListersAndThenTheMainThread)
{
    // The message is on channel 2, so ~(1u << 2) shuts the listener out and 1u << 2 admits exactly
    // that channel. The event switch governs only the main-thread call: with it off the listener
    // still hears the change, and with it on ProgramChange runs even if the listener is disabled,
    // masked or refusing.
    struct Case
    {
        bool eventSwitch;
        bool listenerEnabled;
        std::uint32_t mask;
        bool refuse;
        bool listenerGets;
        bool programChangeRuns;
    } const cases[] = {
        {false, true, 0xFFFFFFFFu, false, true, false}, {true, true, 0xFFFFFFFFu, false, true, true},
        {true, false, 0xFFFFFFFFu, false, false, true}, {true, true, ~(1u << 2), false, false, true},
        {true, true, 1u << 2, false, true, true},       {true, true, 0xFFFFFFFFu, true, false, true},
    };
    for (auto const& c : cases)
    {
        CorePlugin plugin;
        ProgramListener listener;
        // Keeps its default settings in every case, to show that the first listener's switches do
        // not affect the next one.
        ProgramListener other;
        RefusingFilter filter;
        listener.enabled = c.listenerEnabled;
        listener.channelMask = c.mask;
        listener.filter = c.refuse ? &filter : nullptr;
        plugin.AddListener(&listener);
        plugin.AddListener(&other);
        plugin.programChangeEventSwitch = c.eventSwitch ? 1 : 0;
        plugin.ProcessProgramChange(0, 0.0, 2, 5);
        EXPECT_EQ(listener.received.size(), c.listenerGets ? 1u : 0u);
        EXPECT_EQ(other.received.size(), 1u) << "a refusal stops only its own listener";
        EXPECT_TRUE(plugin.programs.empty()) << "ProgramChange runs on the main thread";
        ServiceEvents();
        ASSERT_EQ(plugin.programs.size(), c.programChangeRuns ? 1u : 0u);
        if (c.programChangeRuns)
        {
            EXPECT_EQ(plugin.programs[0].program, 5);
            EXPECT_EQ(plugin.programs[0].channel, 2);
        }
    }
}

TEST_F(ChainTest, EveryProgramChangeKeepsItsOwnRecord)
{
    CorePlugin plugin;
    plugin.programChangeEventSwitch = 1;
    // Three changes are queued before any is served. Unlike the GUI set-up, they must not merge
    // into one, and they must arrive in the order sent.
    plugin.ProcessProgramChange(0, 0.0, 0, 1);
    plugin.ProcessProgramChange(0, 0.0, 1, 2);
    plugin.ProcessProgramChange(0, 0.0, 15, 127);
    ServiceEvents();
    ASSERT_EQ(plugin.programs.size(), 3u);
    EXPECT_EQ(plugin.programs[0].program, 1);
    EXPECT_EQ(plugin.programs[1].channel, 1);
    EXPECT_EQ(plugin.programs[2].program, 127);
    EXPECT_EQ(plugin.programs[2].channel, 15);
}

TEST_F(ChainTest, ProgramChangeNeverWaitsForTheEventLock)
{
    CorePlugin plugin;
    plugin.programChangeEventSwitch = 1;
    // The order is fixed by two latches: the owner takes the event lock and opens held, the audio
    // thread then makes its call and opens done, and only after that does the owner release the
    // lock.
    std::latch held(1);
    std::latch done(1);
    // Starts at -1, so that a count which was never stored cannot pass for a real one.
    std::atomic<int> pendingWhileHeld{-1};
    std::thread owner(
        [&]
        {
            // Must be taken before held is opened, or the audio thread could call while the lock
            // is still free.
            MEventSynchronizer lock;
            held.count_down();
            // Keeps the lock until the audio call has returned. If that call waited for the lock,
            // neither thread could go on and the test would hang instead of reporting a failure.
            done.wait();
        });
    held.wait();
    std::thread audio(
        [&]
        {
            // Returns although another thread holds the event lock.
            plugin.ProcessProgramChange(0, 0.0, 3, 9);
            // Read before done is opened, while the lock is certainly still held: the change is
            // parked as 1 pending.
            pendingWhileHeld = plugin.GetPendingProgramChangeCount();
            done.count_down();
        });
    audio.join();
    owner.join();
    EXPECT_EQ(pendingWhileHeld.load(), 1);
    ServiceEvents();
    EXPECT_TRUE(plugin.programs.empty()) << "nothing was queued while the lock was busy";
    // Moves the parked change into the event queue now that the lock is free; the following
    // ServiceEvents then runs ProgramChange.
    plugin.ServicePendingNotifications();
    ServiceEvents();
    ASSERT_EQ(plugin.programs.size(), 1u);
    EXPECT_EQ(plugin.programs[0].program, 9);
    EXPECT_EQ(plugin.programs[0].channel, 3);
    EXPECT_EQ(plugin.GetPendingProgramChangeCount(), 0);
}

TEST_F(ChainTest, ProgramChangeHandlerSplitsChannelAndProgram)
{
    CorePlugin plugin;
    // The value 517 splits into channel 517 / 256 = 2 and program 517 % 256 = 5.
    MOnItemParams<int> record(nullptr, nullptr, 0, 2 * 256 + 5);
    plugin.programChangeEvent.ExecuteImmediately(record);
    ASSERT_EQ(plugin.programs.size(), 1u);
    EXPECT_EQ(plugin.programs[0].program, 5);
    EXPECT_EQ(plugin.programs[0].channel, 2);
}

TEST_F(ChainTest, ChangeAfterEventDoesNothingWhileInitialising)
{
    CorePlugin plugin;
    TestParameter p(&plugin, "Level");
    // While this flag is set the handler returns early and registers nothing, so the count stays 0
    // although a parameter exists.
    plugin.SetBaseFlag(MAudioPluginBase::BaseFlagInitialising, true);
    MOnNotifyParams record;
    plugin.parameterSetChangeAfterEvent.ExecuteImmediately(record);
    EXPECT_EQ(plugin.GetAutomationCount(), 0);
    plugin.SetBaseFlag(MAudioPluginBase::BaseFlagInitialising, false);
    plugin.parameterSetChangeAfterEvent.ExecuteImmediately(record);
    EXPECT_EQ(plugin.GetAutomationCount(), 5) << "Level and the plug-in's own four";
    // The counterpart of the event above: it empties the registry and destroys the voices, and the
    // after-event would have to run again to fill it.
    plugin.parameterSetChangeEvent.ExecuteImmediately(record);
    EXPECT_EQ(plugin.GetAutomationCount(), 0) << "the change event clears the registry";
    EXPECT_EQ(plugin.voicesDestroyed, 1);
}

namespace
{
// Collects each enable call in order. The list is static and outlives a case, so it has to be
// cleared before each SetupGUI.
struct ButtonStates
{
    static inline std::vector<std::pair<MControl*, bool>> calls;
    static void Set(MControl& control, bool enabled) { calls.push_back({&control, enabled}); }
};
} // namespace

TEST_F(ChainTest, SetupGuiEnablesUndoAndRedoFromTheHistory)
{
    // At the end of the history one item is enough for undo (1 item at 1). Before the end redo is
    // possible, and undo needs a position above 1: 2 items at 1 allow redo only, 3 items at 2
    // allow both.
    struct Case
    {
        int items;
        int position;
        bool undo;
        bool redo;
    } const cases[] = {
        {0, 0, false, false}, {1, 1, true, false}, {2, 1, false, true}, {2, 2, true, false}, {3, 2, true, true},
    };
    struct : MEditorServices
    {
        void SetControlEnabled(MControl& control, bool enabled) override { ButtonStates::Set(control, enabled); }
    } buttons;
    // Directs the editor calls to the recorder for the length of the test. The recorder is
    // declared first, so it outlives the installation.
    MScopedService<MEditorServices> const installed(MEditorServices::Installed, buttons);
    // Only the addresses are used: the recorder stores the control's pointer and never reads
    // through it, so plain aligned bytes can take the place of real controls.
    alignas(8) char undoButton[8];
    alignas(8) char redoButton[8];
    for (auto const& c : cases)
    {
        CorePlugin plugin;
        TestParameter p(&plugin, "Level");
        for (int i = 0; i < c.items; ++i)
            plugin.undoHistory.Add(new MAudioPluginBase::MUndoItem(MAudioPluginBase::UndoSettings));
        plugin.undoHistory.SetPosition(c.position);
        plugin.undoButton = reinterpret_cast<MControl*>(undoButton);
        plugin.redoButton = reinterpret_cast<MControl*>(redoButton);
        ButtonStates::calls.clear();
        plugin.SetupGUI();
        // Exactly two calls are expected, first for undo and then for redo; the checks below rely
        // on that order.
        ASSERT_EQ(ButtonStates::calls.size(), 2u);
        EXPECT_EQ(ButtonStates::calls[0].second, c.undo) << c.items << " items at " << c.position;
        EXPECT_EQ(ButtonStates::calls[1].second, c.redo) << c.items << " items at " << c.position;
        EXPECT_EQ(p.setupGUI, 1);
    }
}
