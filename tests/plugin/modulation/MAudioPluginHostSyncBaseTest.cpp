/*
 * Checks how the to-host synchronization names its switch, registers it with a plug-in and derives
 * an increment and a phase from the host's MIDI state. FixedSync pins the phase offset, so
 * expected phases can be written as plain sums. SyncPlugin puts the sync switch beside a
 * switchable and a plain group to show which of them get a parameter index. The Process tests pass
 * in 7 and 9 as increment and phase, so an output left alone is told apart from one computed as
 * zero.
 */
#include "modulation/MAudioPluginHostSyncBase.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>

#include "core/CoreTestSupport.h"
#include "kernel/text/MStringTestSupport.h"
#include "midi/MMIDIState.h"

namespace
{

// A sync object with a fixed phase offset; the ratio is set by the test.
class FixedSync : public MAudioPluginHostSyncBase
{
public:
    void Update() override { ++updates; }
    // An eighth is exact in binary, so adding it to the expected phases brings in no rounding.
    double GetPhase() const override { return 0.125; }
    int updates = 0;
};

class HostSyncTest : public CoreTest
{
};

// A plug-in whose parameters are a sync switch and an effect's switchable
// and plain groups.
class SyncPlugin : public CorePlugin
{
public:
    SyncPlugin()
    {
        bypassAvailable = false;
        oversamplingParametersAvailable = false;
        sync.InitParameterEnabled(this);
        // The trailing 1 gives this group a switch that starts on; the group below omits it and
        // has no switch.
        late.SetG(this, "Late", "", "", 0, 1);
        plain.SetG(this, "Early", "", "", 0);
    }
    FixedSync sync;
    MParameterGroup late;
    MParameterGroup plain;
};

} // namespace

TEST_F(HostSyncTest, TheSwitchIsNamedWithTheSuffix)
{
    struct Case
    {
        char const* suffix;
        char const* name;
        char const* id;
    } const cases[] = {{"", "Synchronization", "sync"}, {"2", "Synchronization 2", "sync2"}};
    for (Case const& c : cases)
    {
        FixedSync sync;
        // The suffix must be set before InitParameterEnabled, which builds the names from it. The
        // name gets a space before the suffix and the identifier does not: "2" gives
        // "Synchronization 2" and "sync2", while an empty suffix leaves no trailing space.
        sync.identifierSuffix = c.suffix;
        sync.InitParameterEnabled(nullptr);
        MParameterGroup& g = sync.synchronization;
        EXPECT_EQ(Text(sync.synchronization.GetParameterName(0)), c.name) << c.suffix;
        EXPECT_EQ(Text(g.GetIdentifier()), c.id) << c.suffix;
        EXPECT_EQ(Text(g.GetHelpText()),
                  "<name>Synchronization panel</name> contains parameters for the to-host synchronization.");
        EXPECT_EQ(Text(g.GetAlternativeName()), "Sync");
        // The colour is compared byte by byte in memory order.
        std::uint8_t bytes[4];
        std::memcpy(bytes, &g.displayColor, 4);
        EXPECT_EQ(bytes[0], 0x4F);
        EXPECT_EQ(bytes[1], 0x6C);
        EXPECT_EQ(bytes[2], 0x7F);
        EXPECT_EQ(bytes[3], 0xFF);
        EXPECT_TRUE(g.HasSwitch());
        EXPECT_FALSE(g.IsOn()) << "off by default";
        EXPECT_EQ(g.GetParameterDefaultValue(), 0.0);
        // Equality, not a mask test, so any further flag on the group fails here.
        EXPECT_EQ(g.groupFlags, MParameterGroup::GroupInitial | MParameterGroup::GroupHasSwitch);
    }
}

TEST_F(HostSyncTest, AFreshObjectIsOffWithoutARatio)
{
    FixedSync sync;
    EXPECT_EQ(sync.syncRatio, -1.0);
    EXPECT_FALSE(sync.IsOn());
    MMIDIState state;
    // Tempo, position and transport are all known, so the host state is not what keeps the outputs
    // unchanged.
    state.tempo = 120.0;
    state.position = 4.0;
    state.flags = MMIDIState::Playing;
    double increment = 7.0, phase = 9.0;
    sync.Process(state, increment, phase, 48000.0);
    EXPECT_EQ(increment, 7.0) << "nothing follows the host while the switch is off";
    EXPECT_EQ(phase, 9.0);
}

// Switchable groups, the sync switch among them, are registered and so can
// be automated; a group without a switch stays out.
TEST_F(HostSyncTest, SwitchableGroupsAreRegisteredAndAutomatable)
{
    SyncPlugin plugin;
    plugin.InitializeParameters(0);
    EXPECT_TRUE(plugin.late.IsOn()) << "declared switched on";
    EXPECT_EQ(plugin.late.GetParameterDefaultValue(), 1.0);
    int const sync = plugin.GetParameterIndex(plugin.sync.synchronization);
    int const late = plugin.GetParameterIndex(plugin.late);
    // Stops the test at an unregistered group, whose index of -1 must not reach GetAutomaton
    // below.
    ASSERT_GE(sync, 0);
    ASSERT_GE(late, 0);
    EXPECT_EQ(plugin.GetParameterIndex(plugin.plain), -1);
    EXPECT_EQ(plugin.GetAutomaton(late).parameter, &plugin.late);
    // A host value turns the switch.
    EXPECT_TRUE(plugin.sync.synchronization.SetParameterEdited(1.0));
    EXPECT_TRUE(plugin.sync.IsOn());
    // Each switch is moved away from its starting state, sync from off to on and late from on to
    // off, so both directions are covered.
    EXPECT_TRUE(plugin.late.SetParameterEdited(0.0));
    EXPECT_FALSE(plugin.late.IsOn());
}

// increment = tempo x ratio / (rate x 240); phase = offset + position / 4 x
// ratio while the transport plays at a known position.
TEST_F(HostSyncTest, ProcessFollowsTheHostOnlyWithWhatItKnows)
{
    // Increment and phase have separate conditions: a stopped transport or an unknown position
    // (-1) still yields an increment but leaves the phase at 9, while an unknown tempo leaves both
    // alone. For "quarter notes", position 3 at ratio 4 gives 0.125 + 3 / 4 x 4 = 3.125; for
    // "playing", position 8 at ratio 1 gives 0.125 + 8 / 4 = 2.125.
    struct Case
    {
        char const* name;
        bool on;
        double tempo, position;
        bool playing;
        double ratio;
        double increment, phase; // expected; 7 and 9 are the untouched inputs
    } const cases[] = {
        {"off", false, 120.0, 8.0, true, 1.0, 7.0, 9.0},
        {"tempo unknown", true, -1.0, 8.0, true, 1.0, 7.0, 9.0},
        {"stopped", true, 120.0, 8.0, false, 1.0, 120.0 / (48000.0 * 240.0), 9.0},
        {"position unknown", true, 90.0, -1.0, true, 4.0, 90.0 * 4.0 / (48000.0 * 240.0), 9.0},
        {"playing", true, 120.0, 8.0, true, 1.0, 120.0 / (48000.0 * 240.0), 0.125 + 2.0},
        {"quarter notes", true, 150.0, 3.0, true, 4.0, 150.0 * 4.0 / (48000.0 * 240.0), 0.125 + 3.0},
    };
    for (Case const& c : cases)
    {
        // A new object for each case, so no switch or ratio carries over from the one before.
        FixedSync sync;
        sync.InitParameterEnabled(nullptr);
        sync.synchronization.SetParameterEdited(c.on ? 1.0 : 0.0);
        sync.syncRatio = c.ratio;
        MMIDIState state;
        state.tempo = c.tempo;
        state.position = c.position;
        state.flags = c.playing ? MMIDIState::Playing : 0;
        double increment = 7.0, phase = 9.0;
        sync.Process(state, increment, phase, 48000.0);
        EXPECT_DOUBLE_EQ(increment, c.increment) << c.name;
        EXPECT_DOUBLE_EQ(phase, c.phase) << c.name;
    }
}
