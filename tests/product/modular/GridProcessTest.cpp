// Block processing of the grid: the pass-through and clearing roads, mute
// and meters, bypass with and without disable-when-bypassed, mono blocks,
// feedback channels, modules on host buffers that move from block to block,
// delay lines after a recompilation, failing modules and the allocation
// trap.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <random>
#include <vector>

#include "support/realtime/MAllocationTrap.h"
#include "core/MPluginFeedbackState.h"
#include "events/MRealTimeScope.h"
#include "modular/GridTestModules.h"
#include "modular/MAudioPluginModularProcessor.h"

namespace
{

using Grid = ModularTestGrid;
using Module = MAudioPluginModular::MModularSubPlugin;

class GridProcessTest : public CoreTest
{
protected:
    // One block of n samples: input channel c is in(c, i); the output is
    // prefilled with 7 so that an untouched sample shows.
    template <class F>
    GridBuffers Run(Grid& grid, int n, F in)
    {
        GridBuffers buffers(grid.inputBusCount, 1, grid.channelSlots, n);
        for (int b = 0; b < grid.inputBusCount; ++b)
            for (int c = 0; c < grid.channelSlots; ++c)
                for (int i = 0; i < n; ++i)
                    buffers.inStorage[b * grid.channelSlots + c][i] = in(b * grid.channelSlots + c, i);
        for (auto& channel : buffers.outStorage)
            std::fill(channel.begin(), channel.end(), 7.0f);
        grid.ProcessBasicPlugin(buffers.in.data(), buffers.out.data(), n);
        return buffers;
    }
};

float Ramp(int c, int i)
{
    return 0.001f * static_cast<float>(i + 1) * (c % 2 == 0 ? 1.0f : -1.0f);
}

// A meter pair of the grid's kinds with the ranges of root and decibels,
// starting from the given values: updated by hand, it shows what a module's
// own update of that pair gives.
struct MeterTwin
{
    MeterTwin(MParameterVolumeSqrT<MValueVolumeSqr> const& likeRoot, MParameterGainT<MValueGainCO> const& likeDecibels,
              double startRoot, double startDecibels)
    {
        root.value.SetMinimum(likeRoot.value.GetMinimum());
        root.value.SetMaximum(likeRoot.value.GetMaximum());
        decibels.value.SetMinimum(likeDecibels.value.GetMinimum());
        decibels.value.SetMaximum(likeDecibels.value.GetMaximum());
        *root.value.GetVariable() = startRoot;
        *decibels.value.GetVariable() = startDecibels;
    }

    MParameterVolumeSqrT<MValueVolumeSqr> root;
    MParameterGainT<MValueGainCO> decibels;
};

TEST_F(GridProcessTest, AllDisabledPassesTheInput)
{
    Grid grid;
    grid.Setup();
    *grid.Put(0, 0, grid.gain).enabled.GetVariable() = 0;
    grid.ProcessGrid(0);
    GridBuffers b = Run(grid, 64, Ramp);
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < 64; ++i)
            ASSERT_EQ(b.outStorage[c][i], Ramp(c, i));
}

TEST_F(GridProcessTest, AnEmptyGridPassesTheInputAndAllOutputsOffClear)
{
    Grid grid;
    grid.Setup();
    GridBuffers passed = Run(grid, 32, Ramp);
    EXPECT_EQ(passed.outStorage[1][31], Ramp(1, 31));
    grid.Put(0, 0, grid.gain);
    for (int x = 0; x < 6; ++x)
        grid.outputSettings[x].enabled = 0;
    grid.ProcessGrid(0);
    ASSERT_EQ(grid.GetProcessorCount(), 0);
    GridBuffers cleared = Run(grid, 32, Ramp);
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < 32; ++i)
            ASSERT_EQ(cleared.outStorage[c][i], 0.0f);
}

TEST_F(GridProcessTest, AMutedModuleIsSilentAndItsMetersShowIt)
{
    Grid grid;
    grid.subPluginFlags |= MAudioPluginWithFX::SubPluginsMeters;
    grid.Setup();
    Module& muted = grid.Put(0, 0, grid.gain);
    muted.mute = 1;
    grid.ProcessGrid(0);
    GridBuffers b = Run(grid, 64, [](int, int) { return 0.5f; });
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < 64; ++i)
            ASSERT_EQ(b.outStorage[c][i], 0.0f);
    EXPECT_NEAR(muted.metersInDB.GetEditedValue(), 20 * std::log10(0.5), 1e-5);
    EXPECT_EQ(muted.metersOutDB.GetEditedValue(), -80.0);
}

// A module's output meters show the block its output clamp left: the
// infinities and NaNs it cleared count as silence, the samples beyond its
// bound as the bound, and the next module's input meters read the same.
TEST_F(GridProcessTest, OutputMetersShowTheClampedBlock)
{
    struct Case
    {
        float loud;
        float peak;
    };
    Case const cases[] = {{INFINITY, 0.25f}, {-INFINITY, 0.25f}, {NAN, 0.25f}, {0.125f, 0.25f}};
    for (Case const& test : cases)
    {
        Grid grid;
        grid.subPluginFlags |= MAudioPluginWithFX::SubPluginsMeters;
        grid.Setup();
        Module& first = grid.Put(0, 0, grid.gain);
        Grid::Module(first).gain = 1.0;
        Module& second = grid.Put(0, 1, grid.gain);
        Grid::Module(second).gain = 1.0;
        grid.ProcessGrid(0);
        GridBuffers b = Run(grid, 32, [&](int c, int i) { return i == 5 + c ? test.loud : (i == 9 ? -0.25f : 0.0f); });
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < 32; ++i)
                ASSERT_TRUE(std::isfinite(b.outStorage[c][i])) << test.loud << " " << c << " " << i;
        EXPECT_NEAR(first.metersOutDB.GetEditedValue(), 20.0 * std::log10(double(test.peak)), 1e-5) << test.loud;
        EXPECT_NEAR(first.metersOut.GetEditedValue(), std::sqrt(double(test.peak)), 1e-6) << test.loud;
        EXPECT_EQ(second.metersInDB.GetEditedValue(), first.metersOutDB.GetEditedValue()) << test.loud;
        EXPECT_EQ(second.metersOutDB.GetEditedValue(), first.metersOutDB.GetEditedValue()) << test.loud;
    }
}

TEST_F(GridProcessTest, BypassedWithoutDisableRunsThePipelineButFeedsNoMeters)
{
    Grid grid;
    grid.subPluginFlags |= MAudioPluginWithFX::SubPluginsMeters;
    grid.Setup();
    Module& bypassed = grid.Put(0, 0, grid.gain);
    GridTestModule& p = Grid::Module(bypassed);
    p.gain = 0.5;
    *p.bypass.GetVariable() = 1;
    grid.ProcessGrid(0);
    Run(grid, 64, [](int, int) { return 0.5f; });
    EXPECT_EQ(bypassed.metersInDB.GetEditedValue(), -80.0);
    EXPECT_EQ(bypassed.metersOutDB.GetEditedValue(), -80.0);
}

// Every module's input meter shows the block it read, also where that is
// the block the module before it wrote and metered: straight after it, the
// same peak; after a row's latency step delayed that lane in place, the
// delayed block (silence, for a delay longer than the block); after a
// module of another lane, that lane's block.
TEST_F(GridProcessTest, InputMetersShowTheBlockEachModuleReads)
{
    enum Neighbour
    {
        None,
        Delay, // on lane 0 of row 0, before the first gain
        Gain,  // on lane 2 of row 0, after it
    };
    struct Case
    {
        char const* name;
        Neighbour neighbour;
        float wantSecondInput;
    };
    // The first gain (0.5) sits on lane 1 of row 0, the second (2) below it
    // on row 1; the input is 0.5.
    Case const cases[] = {
        {"straight after", None, 0.25f},
        {"after the row's latency step", Delay, 0.0f},
        {"after a module of another lane", Gain, 0.25f},
    };
    for (Case const& test : cases)
    {
        Grid grid;
        grid.subPluginFlags |= MAudioPluginWithFX::SubPluginsMeters;
        grid.Setup();
        Module& first = grid.Put(1, 0, grid.gain);
        Grid::Module(first).gain = 0.5;
        if (test.neighbour == Delay)
            Grid::Module(grid.Put(0, 0, grid.delay)).SetDelay(100);
        if (test.neighbour == Gain)
            Grid::Module(grid.Put(2, 0, grid.gain)).gain = 4.0;
        Module& second = grid.Put(1, 1, grid.gain);
        Grid::Module(second).gain = 2.0;
        grid.ProcessGrid(0);
        Run(grid, 64, [](int, int) { return 0.5f; });
        auto decibels = [](float peak)
        {
            return peak > 0.0f ? 20.0 * std::log10(static_cast<double>(peak)) : -80.0;
        };
        EXPECT_NEAR(first.metersInDB.GetEditedValue(), decibels(0.5f), 1e-5) << test.name;
        EXPECT_NEAR(first.metersOutDB.GetEditedValue(), decibels(0.25f), 1e-5) << test.name;
        EXPECT_NEAR(second.metersInDB.GetEditedValue(), decibels(test.wantSecondInput), 1e-5) << test.name;
        EXPECT_NEAR(second.metersOutDB.GetEditedValue(), decibels(2.0f * test.wantSecondInput), 1e-5) << test.name;
    }
}

// A module's input meters that read the block the module before it wrote
// and metered keep to their own values: where they start from other values
// than that module's output meters (a louder past), they fall from those,
// not to the other meters' result; where both start alike they end alike.
TEST_F(GridProcessTest, InputMetersAfterTheModuleBeforeFallFromTheirOwnValues)
{
    auto bits = [](double x)
    {
        std::uint64_t b = 0;
        std::memcpy(&b, &x, sizeof b);
        return b;
    };
    for (bool const louder : {false, true})
    {
        Grid grid;
        grid.subPluginFlags |= MAudioPluginWithFX::SubPluginsMeters;
        grid.Setup();
        Module& first = grid.Put(1, 0, grid.gain);
        Grid::Module(first).gain = 0.5;
        Module& second = grid.Put(1, 1, grid.gain);
        Grid::Module(second).gain = 2.0;
        grid.ProcessGrid(0);
        double const startRoot = first.metersOut.GetEditedValue();
        double const startDecibels = louder ? -1.0 : first.metersOutDB.GetEditedValue();
        *second.metersIn.value.GetVariable() = startRoot;
        *second.metersInDB.value.GetVariable() = startDecibels;
        // The second module's own update of a pair like its input meters.
        MeterTwin twin(second.metersIn, second.metersInDB, startRoot, startDecibels);
        auto& root = twin.root;
        auto& decibels = twin.decibels;
        Run(grid, 32, [](int, int) { return 0.5f; });
        {
            MRealTimeScope audio;
            second.plugin->UpdateMetersFromPeak(root, decibels, 0.25f, 32);
        }
        EXPECT_EQ(bits(second.metersIn.GetEditedValue()), bits(root.GetEditedValue())) << louder;
        EXPECT_EQ(bits(second.metersIn.GetProcessingValue()), bits(root.GetProcessingValue())) << louder;
        EXPECT_EQ(bits(second.metersInDB.GetEditedValue()), bits(decibels.GetEditedValue())) << louder;
        EXPECT_EQ(bits(second.metersInDB.GetProcessingValue()), bits(decibels.GetProcessingValue())) << louder;
        EXPECT_NEAR(first.metersOutDB.GetEditedValue(), 20.0 * std::log10(0.25), 1e-5) << louder;
        if (louder)
            EXPECT_GT(second.metersInDB.GetEditedValue(), -1.1);
        else
            EXPECT_EQ(bits(second.metersInDB.GetEditedValue()), bits(first.metersOutDB.GetEditedValue()));
    }
}

// The output meters of a module that passes its input (a unity gain) take
// the values an update of their own from the output's peak would give, bit
// for bit: where the module reads the host's input and where it reads the
// block the module before it metered, with output meters that start from
// the input meters' values or from a louder past of their own, and on the
// blocks after its gain moves away from unity and back.
TEST_F(GridProcessTest, OutputMetersOfAModuleThatPassesItsInputAreItsOwnUpdate)
{
    auto bits = [](double x)
    {
        std::uint64_t b = 0;
        std::memcpy(&b, &x, sizeof b);
        return b;
    };
    struct Case
    {
        char const* name;
        bool afterAModule;
        double startDecibels; // the output dB meter's start; NAN: as set up
    };
    Case const cases[] = {
        {"reading the host's input", false, NAN},
        {"after a module", true, NAN},
        {"after a module, from a louder past", true, -1.0},
        {"reading the host's input, from a louder past", false, -3.0},
    };
    // The input's peak per block and the passing module's gain on it.
    struct Block
    {
        float amplitude;
        double gain;
    };
    Block const blocks[] = {{0.5f, 1.0}, {0.25f, 1.0}, {0.75f, 0.5}, {0.0f, 1.0}, {0.125f, 1.0}, {0.5f, 1.0}};
    for (Case const& test : cases)
    {
        Grid grid;
        grid.subPluginFlags |= MAudioPluginWithFX::SubPluginsMeters;
        grid.Setup();
        double const before = test.afterAModule ? 0.5 : 1.0;
        if (test.afterAModule)
            Grid::Module(grid.Put(1, 0, grid.gain)).gain = before;
        Module& passing = grid.Put(1, test.afterAModule ? 1 : 0, grid.gain);
        grid.ProcessGrid(0);
        if (!std::isnan(test.startDecibels))
            *passing.metersOutDB.value.GetVariable() = test.startDecibels;
        // The same update on a pair of the same kinds and ranges.
        MeterTwin twin(passing.metersOut, passing.metersOutDB, passing.metersOut.GetEditedValue(),
                       passing.metersOutDB.GetEditedValue());
        auto& root = twin.root;
        auto& decibels = twin.decibels;
        for (Block const& block : blocks)
        {
            Grid::Module(passing).gain = block.gain;
            Run(grid, 32,
                [&](int c, int i)
                { return block.amplitude * static_cast<float>(i + 1) / 32.0f * (c % 2 == 0 ? 1.0f : -1.0f); });
            float const peak = static_cast<float>(static_cast<float>(block.amplitude * before) * block.gain);
            {
                MRealTimeScope audio;
                passing.plugin->UpdateMetersFromPeak(root, decibels, peak, 32);
            }
            EXPECT_EQ(bits(passing.metersOut.GetEditedValue()), bits(root.GetEditedValue()))
                << test.name << " " << block.amplitude;
            EXPECT_EQ(bits(passing.metersOut.GetProcessingValue()), bits(root.GetProcessingValue()))
                << test.name << " " << block.amplitude;
            EXPECT_EQ(bits(passing.metersOutDB.GetEditedValue()), bits(decibels.GetEditedValue()))
                << test.name << " " << block.amplitude;
            EXPECT_EQ(bits(passing.metersOutDB.GetProcessingValue()), bits(decibels.GetProcessingValue()))
                << test.name << " " << block.amplitude;
        }
        // A louder past stays the output meters' own: they never took the
        // input meters' values.
        if (!std::isnan(test.startDecibels))
        {
            EXPECT_NE(bits(passing.metersOutDB.GetEditedValue()), bits(passing.metersInDB.GetEditedValue()))
                << test.name;
        }
    }
}

// Skipped while bypassed, a module's lanes carry its input (not the last
// block it processed), and its row's latency step still runs.
TEST_F(GridProcessTest, BypassedWithDisableCarriesTheInputAndKeepsTheRowAligned)
{
    Grid grid;
    grid.Setup();
    Module& gain = grid.Put(0, 0, grid.gain);
    Grid::Module(gain).gain = 2.0;
    Module& delay = grid.Put(1, 0, grid.delay);
    Grid::Module(delay).SetDelay(100);
    grid.ProcessGrid(0);
    ASSERT_EQ(grid.gridLatency, 100);
    // One processed block leaves the delay's output in its lane.
    Run(grid, 256, [](int, int) { return 1.0f; });
    delay.dwb = 1;
    *Grid::Module(delay).bypass.GetVariable() = 1;
    int const blocks = Grid::Module(delay).blocks;
    GridBuffers b = Run(grid, 256, [](int, int i) { return i == 0 ? 1.0f : 0.0f; });
    EXPECT_EQ(Grid::Module(delay).blocks, blocks) << "the module does not run";
    // Lane 1 carries the impulse at once; lane 0 (gain 2) is delayed by the
    // row's step: the tail of the first block's ones, then the impulse.
    EXPECT_FLOAT_EQ(b.outStorage[0][0], 1.0f + 2.0f);
    EXPECT_FLOAT_EQ(b.outStorage[0][1], 0.0f + 2.0f);
    EXPECT_FLOAT_EQ(b.outStorage[0][99], 2.0f);
    EXPECT_FLOAT_EQ(b.outStorage[0][100], 2.0f);
    EXPECT_FLOAT_EQ(b.outStorage[0][101], 0.0f);
}

TEST_F(GridProcessTest, MonoFeedsBothChannelsOfATwoChannelModule)
{
    struct StereoGain : GridTestModule
    {
        explicit StereoGain(MPluginCreateParams& params) : GridTestModule(params, Gain) { minimumChannelCount = 2; }
        static MAudioPlugin& Factory(MPluginCreateParams& params) { return *new StereoGain(params); }
    };
    Grid grid(6, 1, 1);
    MPluginDescriptor& stereo = grid.registry.Add("Stereo", "Stereo", "Stereo", "Tests", &StereoGain::Factory, 1, 1);
    grid.Setup();
    ASSERT_EQ(grid.processingChannels, 1);
    ASSERT_EQ(grid.channelSlots, 2);
    Module& first = grid.Put(0, 0, &stereo);
    Grid::Module(first).gain = 0.5;
    Module& second = grid.Put(0, 1, &stereo);
    Grid::Module(second).gain = 3.0;
    grid.ProcessGrid(0);
    ASSERT_EQ(Grid::Module(first).processingChannels, 2);
    // The second module writes the output directly: its second channel goes
    // to the scratch buffer, the host's second slot stays untouched.
    GridBuffers b = Run(grid, 64, [](int c, int i) { return c == 0 ? 0.01f * i : 99.0f; });
    for (int i = 0; i < 64; ++i)
        ASSERT_FLOAT_EQ(b.outStorage[0][i], 0.01f * i * 0.5f * 3.0f);
    EXPECT_EQ(b.outStorage[1][0], 7.0f);
}

// Blocks alternate between two sets of host buffers with new samples each
// time: the module that reads the host's input and the one that writes its
// output take the block's own buffers every block, the one between them
// keeps its lanes (on a mono grid its second channel still follows its
// first), and a block leaves the other set's output as it was.
TEST_F(GridProcessTest, ModulesOnTheHostsBuffersFollowThemFromBlockToBlock)
{
    struct StereoGain : GridTestModule
    {
        explicit StereoGain(MPluginCreateParams& params) : GridTestModule(params, Gain) { minimumChannelCount = 2; }
        static MAudioPlugin& Factory(MPluginCreateParams& params) { return *new StereoGain(params); }
    };
    for (int const channels : {2, 1})
    {
        SCOPED_TRACE(channels);
        Grid grid(6, 1, channels);
        MPluginDescriptor& stereo =
            grid.registry.Add("Stereo", "Stereo", "Stereo", "Tests", &StereoGain::Factory, 1, 1);
        grid.Setup();
        ASSERT_EQ(grid.processingChannels, channels);
        double const gains[3] = {0.5, 3.0, -2.0};
        for (int r = 0; r < 3; ++r)
            Grid::Module(grid.Put(0, r, &stereo)).gain = gains[r];
        grid.ProcessGrid(0);
        int const stride = grid.channelSlots;
        MAudioPluginModular::Schedule const& schedule = grid.GetLatestSchedule();
        ASSERT_EQ(schedule.processors.GetCount(), 3);
        EXPECT_GE(schedule.processors[0]->inputHostIndices[0], 0);
        EXPECT_LT(schedule.processors[0]->outputHostIndices[0], 0);
        EXPECT_LT(schedule.processors[1]->inputHostIndices[0], 0);
        EXPECT_LT(schedule.processors[1]->outputHostIndices[0], 0);
        EXPECT_LT(schedule.processors[2]->inputHostIndices[0], 0);
        EXPECT_GE(schedule.processors[2]->outputHostIndices[0], 0);

        int const n = 32;
        GridBuffers sets[2] = {GridBuffers(1, 1, stride, n), GridBuffers(1, 1, stride, n)};
        for (GridBuffers& set : sets)
            for (auto& channel : set.outStorage)
                std::fill(channel.begin(), channel.end(), 7.0f);
        auto input = [](int block, int c, int i)
        {
            return 0.001f * static_cast<float>((block + 1) * (i + 1 + 50 * c));
        };
        for (int block = 0; block < 6; ++block)
        {
            GridBuffers& set = sets[block % 2];
            GridBuffers const& other = sets[1 - block % 2];
            std::vector<std::vector<float>> const otherBefore = other.outStorage;
            for (int c = 0; c < stride; ++c)
                for (int i = 0; i < n; ++i)
                    set.inStorage[static_cast<std::size_t>(c)][static_cast<std::size_t>(i)] = input(block, c, i);
            grid.ProcessBasicPlugin(set.in.data(), set.out.data(), n);
            for (int c = 0; c < channels; ++c)
                for (int i = 0; i < n; ++i)
                    ASSERT_FLOAT_EQ(set.outStorage[static_cast<std::size_t>(c)][static_cast<std::size_t>(i)],
                                    input(block, c, i) * 0.5f * 3.0f * -2.0f)
                        << "block " << block << " channel " << c << " sample " << i;
            if (channels == 1)
            {
                EXPECT_EQ(set.outStorage[1][0], 7.0f) << "the host's second slot is not the grid's";
            }
            EXPECT_EQ(other.outStorage, otherBefore) << "block " << block;
        }
    }
}

TEST_F(GridProcessTest, TheLaterWriterOfAFeedbackChannelWins)
{
    Grid grid;
    grid.Setup();
    Module& a = grid.Put(0, 0, grid.gain);
    Module& b = grid.Put(1, 0, grid.gain);
    Grid::Module(a).gain = 1.0;
    Grid::Module(b).gain = 0.5;
    a.feedbackChannel = 2;
    b.feedbackChannel = 2;
    b.feedbackGain = 0.25;
    grid.ProcessGrid(0);
    Run(grid, 64, [](int, int i) { return 0.01f * i; });
    MPluginFeedbackState::Channel& channel = grid.GetShared().GetFeedbackState()->channels[2];
    EXPECT_EQ(channel.length, 64);
    EXPECT_EQ(channel.channelCount, 2);
    for (int i = 0; i < 64; ++i)
        ASSERT_FLOAT_EQ(channel.GetArray(1)[i], 0.01f * i * 0.5f * 0.25f);
    // An unread longer block takes the next writer's samples added.
    channel.length = 100;
    Run(grid, 64, [](int, int) { return 1.0f; });
    EXPECT_FLOAT_EQ(channel.GetArray(0)[0], 0.01f * 0 * 0.125f + 1.0f + 0.125f);
}

TEST_F(GridProcessTest, FeedbackChannelsFrom16OnAreNotWritten)
{
    Grid grid;
    grid.Setup();
    Module& a = grid.Put(0, 0, grid.gain);
    a.feedbackChannel = 16;
    grid.ProcessGrid(0);
    Run(grid, 64, [](int, int) { return 1.0f; });
    for (auto const& channel : grid.GetShared().GetFeedbackState()->channels)
        EXPECT_EQ(channel.length, 0);
}

TEST_F(GridProcessTest, DelayLinesRestartFromSilenceAfterARecompilation)
{
    Grid grid;
    grid.Setup();
    grid.Put(0, 0, grid.gain);
    Grid::Module(grid.Put(1, 0, grid.delay)).SetDelay(300);
    grid.ProcessGrid(0);
    auto one = [](int, int)
    {
        return 1.0f;
    };
    Run(grid, 512, one);
    GridBuffers steady = Run(grid, 512, one);
    EXPECT_FLOAT_EQ(steady.outStorage[0][0], 2.0f);
    grid.ProcessGrid(0);
    // Lane 0's step starts silent; the delay module keeps its own line.
    GridBuffers after = Run(grid, 512, one);
    EXPECT_FLOAT_EQ(after.outStorage[0][0], 1.0f);
    EXPECT_FLOAT_EQ(after.outStorage[0][299], 1.0f);
    EXPECT_FLOAT_EQ(after.outStorage[0][300], 2.0f);
}

TEST_F(GridProcessTest, AFailingModuleLeavesSilenceNotItsLastBlock)
{
    Grid grid;
    grid.Setup();
    Module& failing = grid.Put(0, 0, grid.throwing);
    failing.feedbackChannel = 0;
    grid.Put(0, 1, grid.gain);
    grid.ProcessGrid(0);
    // Earlier content of the lane the failing module writes.
    for (int h = 0; h < 2; ++h)
        std::fill(grid.tempBuffers.Get(0, 0, h), grid.tempBuffers.Get(0, 0, h) + 64, 5.0f);
    GridBuffers b = Run(grid, 64, [](int, int) { return 1.0f; });
    for (int i = 0; i < 64; ++i)
        ASSERT_EQ(b.outStorage[0][i], 0.0f);
    EXPECT_GT(Grid::Module(failing).blocks, 0);
    EXPECT_EQ(grid.GetShared().GetFeedbackState()->channels[0].length, 64) << "its feedback write still runs";
}

TEST_F(GridProcessTest, BlocksAllocateNothingBeforeAndAfterALatencyChange)
{
    if (!MAllocationTrap::Available())
        GTEST_SKIP() << "the sanitizer owns the allocator";
    Grid grid;
    grid.Setup();
    Module& delay = grid.Put(0, 0, grid.delay);
    Grid::Module(delay).SetDelay(64);
    grid.Put(1, 0, grid.splitter).feedbackChannel = 5;
    grid.Put(2, 1, grid.adder).inputIndex[1] = 3;
    grid.Put(4, 2, grid.source);
    grid.ProcessGrid(0);
    GridBuffers buffers(1, 1, grid.channelSlots, 1024);
    auto blocks = [&]
    {
        MRealTimeScope audio;
        MAllocationTrap trap;
        for (int n : {1024, 17, 256, 1024, 3})
            grid.ProcessBasicPlugin(buffers.in.data(), buffers.out.data(), n);
        return trap.GetCount();
    };
    EXPECT_EQ(blocks(), 0);
    Grid::Module(delay).SetDelay(200);
    ASSERT_TRUE(grid.UpdateLatencyCompensation());
    ASSERT_EQ(grid.gridLatency, 200);
    EXPECT_EQ(blocks(), 0);
}

// A host that announces blocks above 1024 samples (VST 3 hosts pass their
// largest block) gets whole blocks processed: the lane buffers and the
// feedback channels hold them, and the block allocates nothing.
TEST_F(GridProcessTest, LanesAndFeedbackChannelsHoldTheLargestHostBlock)
{
    constexpr int Block = 4096;
    Grid grid;
    grid.maxBlockSize = Block;
    grid.Setup();
    ASSERT_EQ(grid.effectiveMaxBlockSize, Block);
    Module& first = grid.Put(0, 0, grid.gain);
    Grid::Module(first).gain = 0.5;
    first.feedbackChannel = 2;
    Grid::Module(grid.Put(0, 1, grid.gain)).gain = 0.25;
    grid.ProcessGrid(0);
    for (int e = 0; e < grid.tempBuffers.GetElementCount(); ++e)
        for (int h = 0; h < 2; ++h)
            if (grid.tempBuffers.GetElement(e)[h].GetCount() > 0)
            {
                ASSERT_GE(grid.tempBuffers.GetElement(e)[h].GetCount(), Block) << e;
            }
    MPluginFeedbackState::Channel& channel = grid.GetShared().GetFeedbackState()->channels[2];
    for (int c = 0; c < 2; ++c)
        ASSERT_GE(channel.arrays[c].GetCount(), Block);
    GridBuffers buffers(1, 1, grid.channelSlots, Block);
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < Block; ++i)
            buffers.inStorage[c][i] = Ramp(c, i);
    long long allocations = 0;
    {
        MRealTimeScope audio;
        MAllocationTrap trap;
        grid.ProcessBasicPlugin(buffers.in.data(), buffers.out.data(), Block);
        allocations = trap.GetCount();
    }
    if (MAllocationTrap::Available())
    {
        EXPECT_EQ(allocations, 0);
    }
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < Block; ++i)
            ASSERT_FLOAT_EQ(buffers.outStorage[c][i], Ramp(c, i) * 0.125f) << c << " " << i;
}

// Runs a row's latency step alone on a block of the plug-in inputs.
void RunStep(MAudioPluginModular::LatencyCompensation& step, float** inputs, int samples, int channels, int stride)
{
    MAudioPluginModular::ProcessingParams params;
    params.inputs = inputs;
    params.samples = samples;
    params.channels = channels;
    params.stride = stride;
    step.Process(params);
}

// A row's latency step on its own: every delayed lane comes out as its
// source delay samples late (silence before), whether the source is the
// lane's buffer, the plug-in input entering it, the plug-in input that is
// the buffer itself, or an input without samples (silence); a lane of no
// delay is left alone. Delays around the lines' piece sizes, blocks around
// the delays.
TEST(GridLatencyStep, DelayedLanesCarryTheirSourceLateByTheirDelay)
{
    constexpr int Lanes = 5, Channels = 2, Longest = 1024;
    // Lane 1 takes bus 0, lane 3 bus 1 (the lane's own buffer), lane 4
    // bus 2 (no samples); lanes 0 and 2 carry their buffers.
    int const buses[Lanes] = {-1, 0, -1, 1, 2};
    std::mt19937 rng(3);
    std::uniform_real_distribution<float> unit(-1.0f, 1.0f);
    for (int delay : {1, 5, 15, 16, 17, 31, 32, 33, 100, 1000})
    {
        MAudioPluginModular::LatencyCompensation step;
        std::vector<float> buffers[Lanes][Channels], busStorage[Channels];
        std::vector<float> history[Lanes][Channels];
        float* inputs[3 * Channels] = {};
        step.laneChannelPointers.SetCount(Lanes, Channels);
        for (int lane = 0; lane < Lanes; ++lane)
        {
            step.laneDelays.Add(lane == 0 ? 0 : delay);
            step.laneInputBuses.Add(buses[lane]);
            for (int c = 0; c < Channels; ++c)
            {
                buffers[lane][c].resize(Longest);
                step.laneChannelPointers[lane][c] = buffers[lane][c].data();
            }
        }
        for (int c = 0; c < Channels; ++c)
        {
            busStorage[c].resize(Longest);
            inputs[c] = busStorage[c].data();
            inputs[Channels + c] = buffers[3][c].data();
        }
        step.SizeDelayLines(Lanes, Channels);
        for (int round = 0; round < 3; ++round)
            for (int n : {1, 7, 32, 33, 128, 200, 1024, 3, 16})
            {
                std::vector<float> sources[Lanes][Channels];
                for (int lane = 0; lane < Lanes; ++lane)
                    for (int c = 0; c < Channels; ++c)
                    {
                        std::vector<float>& target = lane == 1 ? busStorage[c] : buffers[lane][c];
                        for (int i = 0; i < n; ++i)
                            target[static_cast<std::size_t>(i)] = unit(rng);
                        sources[lane][c].assign(target.begin(), target.begin() + n);
                        if (lane == 4)
                            sources[lane][c].assign(static_cast<std::size_t>(n), 0.0f);
                    }
                RunStep(step, inputs, n, Channels, Channels);
                for (int lane = 0; lane < Lanes; ++lane)
                    for (int c = 0; c < Channels; ++c)
                    {
                        std::vector<float>& past = history[lane][c];
                        past.insert(past.end(), sources[lane][c].begin(), sources[lane][c].end());
                        int const lag = lane == 0 ? 0 : delay;
                        for (int i = 0; i < n; ++i)
                        {
                            long long const at = static_cast<long long>(past.size()) - n + i - lag;
                            float const want = at < 0 ? 0.0f : past[static_cast<std::size_t>(at)];
                            ASSERT_EQ(buffers[lane][c][static_cast<std::size_t>(i)], want)
                                << "delay " << delay << ", lane " << lane << ", channel " << c << ", block of " << n;
                        }
                    }
            }
    }
}

// The lines a step runs are the delayed lanes' channels that have a buffer
// and that the block carries: a lane without buffers, a channel without
// one and, in a block of fewer channels, the channels past them are left
// alone, their lines holding where they were; every other line goes on
// from its last block as if nothing else had run.
TEST(GridLatencyStep, RunsOnlyTheChannelsThatHaveBuffersAndThatTheBlockCarries)
{
    constexpr int Lanes = 4, Channels = 2, Block = 8, Delay = 3;
    // Lane 0 has no delay, lane 1 no buffers, lane 2 no second buffer; lane
    // 3 takes bus 0.
    MAudioPluginModular::LatencyCompensation step;
    std::vector<float> buffers[Lanes][Channels], bus[Channels];
    float* inputs[Channels] = {};
    step.laneChannelPointers.SetCount(Lanes, Channels);
    for (int lane = 0; lane < Lanes; ++lane)
    {
        step.laneDelays.Add(lane == 0 ? 0 : Delay);
        step.laneInputBuses.Add(lane == 3 ? 0 : -1);
        for (int c = 0; c < Channels; ++c)
        {
            buffers[lane][c].assign(Block, 0.0f);
            if (lane != 1 && !(lane == 2 && c == 1))
                step.laneChannelPointers[lane][c] = buffers[lane][c].data();
        }
    }
    for (int c = 0; c < Channels; ++c)
    {
        bus[c].assign(Block, 0.0f);
        inputs[c] = bus[c].data();
    }
    step.SizeDelayLines(Lanes, Channels);
    // What each lane channel's line has taken in so far.
    std::vector<float> taken[Lanes][Channels];
    float next = 1.0f;
    for (int round = 0; round < 6; ++round)
    {
        int const channels = round % 3 == 1 ? 1 : Channels;
        std::vector<float> before[Lanes][Channels];
        for (int lane = 0; lane < Lanes; ++lane)
            for (int c = 0; c < Channels; ++c)
            {
                std::vector<float>& source = lane == 3 ? bus[c] : buffers[lane][c];
                for (float& x : source)
                    x = next++;
                if (lane == 3)
                    std::fill(buffers[lane][c].begin(), buffers[lane][c].end(), -1.0f);
                before[lane][c] = source;
            }
        RunStep(step, inputs, Block, channels, Channels);
        for (int lane = 0; lane < Lanes; ++lane)
            for (int c = 0; c < Channels; ++c)
            {
                bool const runs = lane != 0 && lane != 1 && !(lane == 2 && c == 1) && c < channels;
                std::vector<float> want = lane == 3 ? std::vector<float>(Block, -1.0f) : before[lane][c];
                if (runs)
                {
                    std::vector<float>& past = taken[lane][c];
                    past.insert(past.end(), before[lane][c].begin(), before[lane][c].end());
                    for (int i = 0; i < Block; ++i)
                    {
                        long long const at = static_cast<long long>(past.size()) - Block + i - Delay;
                        want[static_cast<std::size_t>(i)] = at < 0 ? 0.0f : past[static_cast<std::size_t>(at)];
                    }
                }
                EXPECT_EQ(buffers[lane][c], want) << "round " << round << ", lane " << lane << ", channel " << c;
            }
    }
}

} // namespace
