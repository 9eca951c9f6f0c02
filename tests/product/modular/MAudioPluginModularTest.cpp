/*
 * Checks how the modular grid turns modules placed by lane and row into a processing schedule, and
 * how its model reacts to placing, clearing, set-up and latency changes. The table cases arrange a
 * grid, compile it through ProcessGrid and compare the text that Describe builds from the latest
 * schedule with an expected line. The later tests work on the grid directly: they place modules
 * and read back cells, names, buffers and counters. Set-up has to come first for a schedule to
 * exist, since ProcessGrid compiles nothing before it.
 */
#include "modular/MAudioPluginModular.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <sstream>
#include <string>
#include <thread>

#include "events/MRealTimeScope.h"
#include "kernel/text/MStringTestSupport.h"
#include "modular/GridTestModules.h"
#include "modular/MAudioPluginModularProcessor.h"
#include "modular/MModularSubPlugin.h"
#include "support/threads/MAwait.h"

namespace
{

using Grid = ModularTestGrid;
using Module = MAudioPluginModular::MModularSubPlugin;

class GridModelTest : public CoreTest
{
};

// The compiled schedule as one line: per processor its module, inputs
// (h<bus> from the host, L<lane>.<half> from a lane buffer) and outputs
// (d straight to the output), its row's lane delays; then the taps, the
// pass-through flags, the latency and the clear-before-taps flag.
std::string Describe(Grid& grid)
{
    std::ostringstream text;
    // The host index arrays hold one entry per channel slot, so bus j starts at j * stride. A lane
    // base divided by the stride gives the lane: with two slots, base 6 is lane 3.
    int const stride = grid.channelSlots;
    MAudioPluginModular::Schedule const& schedule = grid.GetLatestSchedule();
    for (int i = 0; i < schedule.processors.GetCount(); ++i)
    {
        MAudioPluginModular::Processor& p = *schedule.processors[i];
        text << Text(p.module->fullName) << " in[";
        for (int j = 0; j < p.inputBases.GetCount(); ++j)
        {
            // Zero is a valid host index (bus 0), so only a negative value means that the input
            // comes from a lane buffer.
            int const host = p.inputHostIndices[j * stride];
            text << (j > 0 ? "," : "");
            if (host >= 0)
                text << "h" << host / stride;
            else
                text << "L" << p.inputBases[j] / stride << "." << p.inputHalves[j];
        }
        text << "] out[";
        for (int k = 0; k < p.outputBases.GetCount(); ++k)
        {
            text << (k > 0 ? "," : "");
            if (p.outputHostIndices[k * stride] >= 0)
                text << "d";
            else
                text << "L" << p.outputBases[k] / stride << "." << p.outputHalves[k];
        }
        text << "]";
        if (p.latencyStep)
        {
            text << " step[";
            // A lane without a host bus has a negative laneInputBuses entry and prints its delay
            // bare, for example a lane that a module of the row has written.
            for (int l = 0; l < p.latencyStep->laneDelays.GetCount(); ++l)
                text << (l > 0 ? "," : "") << p.latencyStep->laneDelays[l]
                     << (p.latencyStep->laneInputBuses[l] >= 0 ? "h" : "");
            text << "]";
        }
        text << " | ";
    }
    text << "taps";
    for (int t = 0; t < schedule.outputTaps.GetCount(); ++t)
        text << " " << schedule.outputTaps[t].bufferLane << "." << schedule.outputTaps[t].half;
    text << " | pass ";
    for (int x = 0; x < schedule.passThrough.GetCount(); ++x)
        text << int(schedule.passThrough[x]);
    // The cast prints the flag as a digit; a character-sized flag would otherwise go out as a raw
    // character.
    text << " | latency " << grid.gridLatency << " | clear " << int(schedule.clearBeforeTaps);
    return text.str();
}

// One row of the table: the grid's input bus count, the changes made to the grid after set-up, and
// the exact text that Describe must give.
struct CompileCase
{
    // Becomes part of the test's name in the test runner, so it must be unique in the table and
    // hold only letters, digits and underscores.
    char const* name;
    int inputBuses;
    std::function<void(Grid&)> arrange;
    char const* expected;
};

// Writes the switch's variable directly and not through the parameter as
// EnabledSwitchRecompilesAndSetsUp does. That is enough here because the case compiles afterwards.
void Disable(Module& module)
{
    *module.enabled.GetVariable() = 0;
}

// The delay is set after placing, which is early enough because the cases compile only once
// arrange has returned.
void Delay(Grid& grid, int lane, int row, int samples)
{
    Grid::Module(grid.Put(lane, row, grid.delay)).SetDelay(samples);
}

// In these cases the clear flag is 1 exactly where no processor writes d and no pass flag is set,
// so nothing has filled the output before the taps. The first write to a lane goes to its half 1.
CompileCase const compileCases[] = {
    {"AllDisabled", 1,
     [](Grid& g)
     {
         // Both modules are off, so nothing is scheduled and all six lanes pass their input. In
         // the cases where a module runs, lane 0 is the only one that passes.
         Disable(g.Put(0, 0, g.gain));
         Disable(g.Put(2, 3, g.delay));
     },
     "taps | pass 111111 | latency 0 | clear 0"},
    {"OutputsOff", 1,
     [](Grid& g)
     {
         // The gain is enabled, but with every output off nobody wants its signal, so it is left
         // out of the schedule too.
         g.Put(0, 0, g.gain);
         for (int x = 0; x < 6; ++x)
             g.outputSettings[x].enabled = 0;
     },
     "taps | pass 000000 | latency 0 | clear 1"},
    {"OneModule", 1, [](Grid& g) { g.Put(0, 0, g.gain); },
     "Gain 1 in[h0] out[d] | taps | pass 000000 | latency 0 | clear 0"},
    {"OneModuleWithLatency", 1, [](Grid& g) { Delay(g, 0, 0, 256); },
     "Delay 1 in[h0] out[L0.1] step[0,256h,256h,256h,256h,256h] | taps 0.1 | pass 000000 | latency 256 | clear 1"},
    {"ZeroAnd256InOneRow", 1,
     [](Grid& g)
     {
         // The row takes on the latency of its slowest module: the gain's lane is delayed by 256,
         // the delay's own lane by 256 - 256 = 0.
         g.Put(0, 0, g.gain);
         Delay(g, 1, 0, 256);
     },
     "Gain 1 in[h0] out[L0.1] | Delay 1 in[h0] out[L1.1] step[256,0,256h,256h,256h,256h] | taps 0.1 1.1 | pass "
     "000000 | latency 256 | clear 1"},
    {"SideChainAtLane4", 2, [](Grid& g) { g.Put(4, 0, g.gain); },
     "Gain 1 in[h1] out[L4.1] | taps 4.1 | pass 100000 | latency 0 | clear 0"},
    {"MainInputAtLane2", 2, [](Grid& g) { g.Put(2, 0, g.gain); },
     "Gain 1 in[h0] out[L2.1] | taps 2.1 | pass 100000 | latency 0 | clear 0"},
    {"ReadSinceWritten", 1,
     [](Grid& g)
     {
         g.Put(0, 1, g.gain);
         // Stands in lane 1 but reads lane 0. That lane's buffer is also tapped for the output, so
         // one write serves both uses.
         g.Put(1, 2, g.gain).inputIndex[0] = 0;
     },
     "Gain 1 in[h0] out[L0.1] | Gain 2 in[L0.1] out[d] | taps 0.1 | pass 000000 | latency 0 | clear 0"},
    {"StolenSideChain", 2,
     [](Grid& g)
     {
         // With two input buses the lanes are divided between them: lane 2 reads bus 0 in the case
         // above, lanes 3 and 4 read bus 1. Input 1 taken from lane 3 therefore shows as h1.
         Module& adder = g.Put(0, 0, g.adder);
         adder.inputIndex[1] = 3;
         // Stealing takes the signal of lane 3 away from the rows below, so the gain in row 1 is
         // not scheduled. SideChainNotStolen keeps that gain, with a tap of its own.
         adder.inputSteal[1] = 1;
         g.Put(3, 1, g.gain);
     },
     "Adder 1 in[h0,h1] out[d] | taps | pass 000000 | latency 0 | clear 0"},
    {"SideChainNotStolen", 2,
     [](Grid& g)
     {
         g.Put(0, 0, g.adder).inputIndex[1] = 3;
         g.Put(3, 1, g.gain);
     },
     "Adder 1 in[h0,h1] out[d] | Gain 1 in[h1] out[L3.1] | taps 3.1 | pass 000000 | latency 0 | clear 0"},
    {"TwoWritersOfOneLane", 1,
     [](Grid& g)
     {
         // The splitter fills lanes 2 and 3, and the gain writes lane 3 in the same row. Both
         // writes go to half 1, and lane 3 is still tapped only once.
         g.Put(2, 0, g.splitter);
         g.Put(3, 0, g.gain);
     },
     "Splitter 1 in[h0] out[L2.1,L3.1] | Gain 1 in[h0] out[L3.1] | taps 2.1 3.1 | pass 100000 | latency 0 | clear 0"},
    {"SourceWithoutInputs", 1,
     [](Grid& g)
     {
         g.Put(1, 0, g.source);
         // With output 0 off the empty lane 0 gets no pass flag, unlike in the case above.
         g.outputSettings[0].enabled = 0;
     },
     "Source 1 in[] out[d] | taps | pass 000000 | latency 0 | clear 0"},
    {"UnwantedModuleStillBlocksItsLane", 1,
     [](Grid& g)
     {
         g.Put(0, 0, g.gain);
         for (int x = 1; x < 6; ++x)
             g.outputSettings[x].enabled = 0;
         // Lane 1 is wanted only by the row-1 module, above which the
         // row-0 module of lane 1 takes the lane: the grid input does not
         // pass it.
         g.Put(0, 1, g.adder).inputIndex[1] = 1;
         // Placed last and therefore named Gain 2, yet scheduled before the adder: the order
         // follows the rows, not the placing.
         g.Put(1, 0, g.gain);
     },
     "Gain 1 in[h0] out[L0.1] | Gain 2 in[h0] out[L1.1] | Adder 1 in[L0.1,L1.1] out[d] | taps | pass 000000 | "
     "latency 0 | clear 0"},
    {"LatenciesOfRowsAdd", 1,
     [](Grid& g)
     {
         // The total is 100 + 50 = 150. In row 0 the idle lanes still carry host input, hence
         // 100h; after that step they live in lane buffers, so row 1 delays them by a bare 50.
         // Lane 0 is written twice, first to half 1 and then, while that half is read, to half 0.
         Delay(g, 0, 0, 100);
         Delay(g, 0, 1, 50);
     },
     "Delay 1 in[h0] out[L0.1] step[0,100h,100h,100h,100h,100h] | Delay 2 in[L0.1] out[L0.0] "
     "step[0,50,50,50,50,50] | taps 0.0 | pass 000000 | latency 150 | clear 1"},
};

class GridCompileTest : public GridModelTest, public ::testing::WithParamInterface<CompileCase>
{
};

// Set-up comes before the arrangement and ProcessGrid after it, so the described schedule belongs
// to the finished arrangement. The comparison is by content, as Describe returns a std::string.
TEST_P(GridCompileTest, ScheduleMatchesTheArrangement)
{
    CompileCase const& c = GetParam();
    Grid grid(6, c.inputBuses);
    grid.Setup();
    c.arrange(grid);
    grid.ProcessGrid(0);
    EXPECT_EQ(Describe(grid), c.expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, GridCompileTest, ::testing::ValuesIn(compileCases),
                         [](::testing::TestParamInfo<CompileCase> const& info) { return info.param.name; });

// ---------------------------------------------------------------------------
// model and placement

TEST_F(GridModelTest, ConstructionAndFeatures)
{
    Grid grid;
    EXPECT_EQ(grid.laneCount, 6);
    EXPECT_EQ(grid.rowCount, 16);
    EXPECT_EQ(grid.subPluginFlags, MAudioPluginWithFX::SubPluginsHidden);
    EXPECT_TRUE(grid.receivesMIDI);
    EXPECT_NE(grid.featureFlags & (1u << 19), 0u);
    EXPECT_NE(grid.featureFlags & (1u << 24), 0u);
    EXPECT_EQ(grid.featureFlags & (1u << 23), 0u);
    ASSERT_EQ(grid.outputSettings.GetCount(), 6);
    for (int x = 0; x < 6; ++x)
        EXPECT_EQ(grid.outputSettings[x].enabled, 1);
    ASSERT_EQ(grid.grid.GetCount(), 6);
    for (int x = 0; x < 6; ++x)
    {
        ASSERT_EQ(grid.grid[x].GetCount(), 16);
        for (int y = 0; y < 16; ++y)
            EXPECT_EQ(grid.GetCell(x, y), nullptr);
    }
    EXPECT_EQ(grid.GetLatency(), 0);
    EXPECT_EQ(grid.GetTailSamples(), -1);
    grid.Put(0, 0, grid.delay);
    EXPECT_EQ(grid.GetTailSamples(), -1);
}

TEST_F(GridModelTest, MoreLanesAddEnabledOutputsAndKeepTheFirst)
{
    Grid grid;
    grid.outputSettings[2].enabled = 0;
    Module& kept = grid.Put(5, 15, grid.gain);
    // The new count takes effect through InitializePluginFeatures. What exists must survive the
    // growth: output 2 stays off, and the module keeps both its cell and its address.
    grid.laneCount = 16;
    grid.InitializePluginFeatures();
    ASSERT_EQ(grid.outputSettings.GetCount(), 16);
    EXPECT_EQ(grid.outputSettings[2].enabled, 0);
    for (int x = 6; x < 16; ++x)
        EXPECT_EQ(grid.outputSettings[x].enabled, 1);
    EXPECT_EQ(grid.grid.GetCount(), 16);
    EXPECT_EQ(grid.GetCell(5, 15), &kept);
    EXPECT_EQ(grid.GetCell(15, 15), nullptr);
    // Lane 15 can be used only since the growth; with six lanes this position would be refused.
    grid.Put(15, 0, grid.gain);
    EXPECT_EQ(grid.GetSubPluginCount(), 2);
}

TEST_F(GridModelTest, PlacingInAnOccupiedCellReplacesTheModule)
{
    Grid grid;
    grid.Setup();
    // Placed first, so this is sub-plugin 0 and the module about to be replaced is number 1. No
    // reference to that one is kept, since the replacement destroys it.
    Module& other = grid.Put(3, 3, grid.gain);
    grid.Put(1, 2, grid.gain);
    grid.ProcessGrid(0);
    // Without a processor at this point the later check for zero would prove nothing.
    ASSERT_GT(grid.GetProcessorCount(), 0);
    Module& replacement = grid.Put(1, 2, grid.delay);
    ASSERT_EQ(grid.GetSubPluginCount(), 2);
    EXPECT_EQ(&grid.GetSubPlugin(0), &other);
    EXPECT_EQ(&grid.GetSubPlugin(1), &replacement);
    EXPECT_EQ(grid.GetCell(1, 2), &replacement);
    // The schedule that borrowed the destroyed module is gone until the
    // next compilation; nothing was compiled.
    EXPECT_EQ(grid.GetProcessorCount(), 0);
    EXPECT_EQ(grid.automationOut.load(), 0);
}

// The registry that published the destroyed module's parameters is emptied:
// a set-up before the caller rebuilds it touches no destroyed parameter.
TEST_F(GridModelTest, ReplacingAModuleEmptiesTheRegistryUntilItIsRebuilt)
{
    Grid grid;
    grid.Setup();
    grid.Put(1, 2, grid.gain);
    // Builds the registry, so that the count includes the gain's parameters.
    grid.RequestUpdateParameterSet(0);
    int const published = grid.GetAutomationCount();
    ASSERT_GT(published, 0);
    grid.Put(1, 2, grid.delay);
    EXPECT_EQ(grid.GetAutomationCount(), 0);
    // This is the set-up that runs with an empty registry. After the rebuild the count matches
    // again because the delay publishes as many parameters as the gain did.
    grid.Setup();
    grid.RequestUpdateParameterSet(0);
    EXPECT_EQ(grid.GetAutomationCount(), published);
}

TEST_F(GridModelTest, FullNamesAreUniqueAndFoundWithoutRegardToCase)
{
    Grid grid;
    Module& first = grid.Put(0, 0, grid.gain);
    Module& second = grid.Put(1, 0, grid.gain);
    EXPECT_EQ(Text(first.fullName), "Gain 1");
    EXPECT_EQ(Text(second.fullName), "Gain 2");
    EXPECT_EQ(&grid.GetPluginByID(MStringT<60>("gain 2")), &second);
    try
    {
        // A miss throws instead of returning, and the message repeats the name as it was asked
        // for.
        grid.GetPluginByID(MStringT<60>("Gain 3"));
        FAIL();
    }
    catch (MException const& e)
    {
        EXPECT_EQ(Text(e.GetMessage()), "Module with id Gain 3 has not been found.");
    }
}

TEST_F(GridModelTest, PositionsOutsideTheGridAreRefused)
{
    Grid grid;
    // Each position breaks one bound by one step: lanes run from 0 to 5 and rows from 0 to 15. A
    // refusal gives null and adds no module.
    for (auto const& position :
         {MVector2DT<int>(6, 0), MVector2DT<int>(0, 16), MVector2DT<int>(-1, 0), MVector2DT<int>(0, -1)})
        EXPECT_EQ(grid.PutPlugin(position, *grid.gain), nullptr);
    EXPECT_EQ(grid.GetSubPluginCount(), 0);
    EXPECT_NE(grid.PutPlugin(MVector2DT<int>(5, 15), *grid.gain), nullptr);
}

TEST_F(GridModelTest, ClearRemovesModulesAndScheduleButKeepsTheLatency)
{
    Grid grid;
    grid.Setup();
    Delay(grid, 0, 0, 64);
    grid.Put(2, 4, grid.gain);
    grid.ProcessGrid(0);
    ASSERT_EQ(grid.gridLatency, 64);
    // The delay in lane 0 and the gain in lane 2 give one tap each, so there is something to
    // clear.
    ASSERT_EQ(grid.GetLatestSchedule().outputTaps.GetCount(), 2);
    grid.ClearPluginsUnsafe();
    EXPECT_EQ(grid.GetSubPluginCount(), 0);
    EXPECT_EQ(grid.GetProcessorCount(), 0);
    EXPECT_EQ(grid.GetLatestSchedule().outputTaps.GetCount(), 0);
    EXPECT_EQ(grid.GetCell(0, 0), nullptr);
    EXPECT_EQ(grid.GetCell(2, 4), nullptr);
    EXPECT_EQ(grid.gridLatency, 64);
}

TEST_F(GridModelTest, LaneBuffersGrowOnlyAndAreZero)
{
    MAudioPluginModular::MTempBuffers buffers;
    // The element count is lanes times channel slots, 6 * 2 = 12, and each element has two halves.
    buffers.Allocate(6, 2, 2, 512);
    ASSERT_EQ(buffers.GetElementCount(), 12);
    for (int e = 0; e < 12; ++e)
        for (int h = 0; h < 2; ++h)
        {
            auto& half = buffers.GetElement(e)[h];
            ASSERT_GE(half.GetCount(), 512);
            for (int i = 0; i < half.GetCount(); ++i)
                ASSERT_EQ(half[i], 0.0f);
        }
    // Lane 3, channel 1, half 1 is the same storage as GetElement(3 * 2 + 1)[1]. The mark shows
    // that the smaller request below keeps both the storage and its contents.
    buffers.Get(3, 1, 1)[7] = 1.5f;
    buffers.Allocate(6, 2, 2, 256);
    EXPECT_EQ(buffers.GetElement(7)[1].GetCount(), 512);
    EXPECT_EQ(buffers.Get(3, 1, 1)[7], 1.5f);
    // A third channel slot that carries no signal holds nothing.
    buffers.Allocate(6, 2, 3, 512);
    // Three slots per lane change the stride: there are 6 * 3 = 18 elements, and slot 2 of lane 3
    // is element 11.
    EXPECT_EQ(buffers.GetElementCount(), 18);
    EXPECT_EQ(buffers.GetElement(3 * 3 + 2)[0].GetCount(), 0);
    EXPECT_GE(buffers.Get(3, 1, 0) != nullptr, true);
}

TEST_F(GridModelTest, SetUpAllocatesFeedbackAndLanesAndCompiles)
{
    Grid grid;
    Module& gain = grid.Put(0, 0, grid.gain);
    grid.ProcessGrid(0);
    // Before the first set-up nothing compiles.
    EXPECT_EQ(grid.GetProcessorCount(), 0);
    // Read after the ProcessGrid call that compiled nothing, so the single step expected below is
    // set-up's own compilation.
    int const before = grid.GetGridGeneration();
    grid.Setup();
    EXPECT_EQ(grid.GetProcessorCount(), 1);
    EXPECT_EQ(grid.GetProcessor(0), &gain);
    EXPECT_EQ(grid.GetGridGeneration(), before + 1);
    EXPECT_EQ(gain.GetPlugin().subPluginIndex, 0);
    ASSERT_NE(grid.GetShared().GetFeedbackState(), nullptr);
    EXPECT_EQ(grid.tempBuffers.GetElementCount(), 6 * grid.channelSlots);
    EXPECT_GE(grid.tempBuffers.GetElement(0)[0].GetCount(), 1024);
}

TEST_F(GridModelTest, CompilationWritesTheModulesMIDISettings)
{
    Grid grid;
    grid.Setup();
    Module& all = grid.Put(0, 0, grid.gain);
    Module& one = grid.Put(1, 0, grid.gain);
    Module& off = grid.Put(2, 0, grid.gain);
    all.enableMIDIInput = 1;
    one.enableMIDIInput = 1;
    // Channels count from 1, so channel 3 becomes bit 2 of the mask. The module that keeps its
    // default channel gets all bits.
    one.midiChannel = 3;
    one.noteMin = 0x130; // the low byte
    one.noteMax = 90;
    off.enableMIDIInput = 0;
    grid.ProcessGrid(0);
    EXPECT_EQ(all.GetPlugin().channelMask, 0xFFFFFFFFu);
    EXPECT_TRUE(all.GetPlugin().enabled);
    EXPECT_EQ(one.GetPlugin().channelMask, 1u << 2);
    EXPECT_EQ(one.GetPlugin().lowestNote, 0x30);
    EXPECT_EQ(one.GetPlugin().highestNote, 90);
    EXPECT_FALSE(off.GetPlugin().enabled);
}

TEST_F(GridModelTest, EnabledSwitchRecompilesAndSetsUp)
{
    Grid grid;
    grid.Setup();
    Module& gain = grid.Put(0, 0, grid.gain);
    grid.ProcessGrid(0);
    ASSERT_EQ(grid.GetProcessorCount(), 1);
    int const before = grid.GetGridGeneration();
    // This goes through the parameter, so the recompilation follows from the change itself once
    // events are serviced; ProcessGrid is not called again.
    gain.enabled.SetParameterEdited(0.0);
    ServiceEvents();
    EXPECT_EQ(grid.GetProcessorCount(), 0);
    EXPECT_EQ(grid.GetLatestSchedule().passThrough[0], 1);
    EXPECT_GT(grid.GetGridGeneration(), before);
}

TEST_F(GridModelTest, ALatencyChangeRecompilesAndReportsIt)
{
    Grid grid;
    grid.Setup();
    Module& delay = grid.Put(0, 0, grid.delay);
    grid.ProcessGrid(0);
    ASSERT_EQ(grid.gridLatency, 0);
    Grid::Module(delay).SetDelay(32);
    int reports = 0;
    struct Counter : MEventTarget
    {
        int* count;
        void On(MOnNotifyParams&) { ++*count; }
    } counter;
    counter.count = &reports;
    grid.latencyChangeEvent.Add(&counter, &Counter::On);
    EXPECT_TRUE(grid.UpdateLatencyCompensation());
    EXPECT_EQ(grid.gridLatency, 32);
    EXPECT_EQ(reports, 1);
    // Nothing has changed since the first call, so this one succeeds without a second report.
    EXPECT_TRUE(grid.UpdateLatencyCompensation());
    EXPECT_EQ(reports, 1);
    // The counter is declared after the grid and is destroyed before it, so it is taken off the
    // event while both still exist.
    grid.latencyChangeEvent.Delete(&counter);
}

TEST_F(GridModelTest, ALatencyChangeOnTheAudioThreadCompilesOnThePool)
{
    Grid grid;
    grid.Setup();
    Module& delay = grid.Put(0, 0, grid.delay);
    grid.ProcessGrid(0);
    Grid::Module(delay).SetDelay(48);
    bool const done = MAwait(
        [&]
        {
            // The scope lives only inside the lambda: the result is computed while the thread
            // counts as real-time, and the waiting itself happens outside it.
            MRealTimeScope audio;
            return grid.UpdateLatencyCompensation();
        });
    EXPECT_TRUE(done);
    EXPECT_EQ(grid.gridLatency, 48);
}

TEST_F(GridModelTest, UpdateLatencyCompensationAnswersFalseWhileTheLockIsBusy)
{
    Grid grid;
    grid.Setup();
    std::atomic<bool> held{false};
    std::atomic<bool> release{false};
    std::thread other(
        [&]
        {
            MLockerT<1> lock(grid.GetProcessingLock());
            held = true;
            while (!release)
                std::this_thread::yield();
        });
    // Waits until the other thread really holds the lock; otherwise the call below could find it
    // free and answer true.
    while (!held)
        std::this_thread::yield();
    // A plain EXPECT, because leaving the test here would destroy a thread that is still joinable,
    // which terminates the program.
    EXPECT_FALSE(grid.UpdateLatencyCompensation());
    release = true;
    // The lock is released when the thread's function returns, so only after the join is it
    // certain to be free.
    other.join();
    EXPECT_TRUE(grid.UpdateLatencyCompensation());
}

} // namespace
