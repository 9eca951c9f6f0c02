// The grid against a plain reference of its rules: over random arrangements
// of the test modules, the reference decides from the lane masks which
// modules run and which lanes reach the output, and computes every lane's
// whole signal at once (no halves, processors, host indices, taps or
// blocks); the grid runs the same input block by block. Both must agree
// sample for sample.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "kernel/text/MStringTestSupport.h"
#include "modular/GridOracleEngines.h"
#include "modular/GridTestModules.h"

namespace
{

using Grid = ModularTestGrid;
using Module = MAudioPluginModular::MModularSubPlugin;
using GridOracle::Reference;
using GridOracle::RunGrid;
using GridOracle::Signal;
using GridOracle::Silence;

// Puts 1 to 10 random modules into rows 0 to 5 and sets their inputs, switches and the output
// lanes. It needs a grid that has been set up, and has to run before ProcessGrid so that the
// schedule is built from these settings. Several draws depend on earlier ones, so a change here
// shifts all later random values.
void Arrange(Grid& grid, std::mt19937& random)
{
    std::uniform_int_distribution<int> lane(0, grid.laneCount - 1);
    std::uniform_int_distribution<int> row(0, 5);
    std::uniform_int_distribution<int> kind(0, 4);
    std::uniform_int_distribution<int> percent(0, 99);
    // The order matters: k indexes this array, and the checks against 1 below mean the delay.
    MPluginDescriptor* types[] = {grid.gain, grid.delay, grid.adder, grid.splitter, grid.source};
    int const count = 1 + percent(random) % 10;
    for (int i = 0; i < count; ++i)
    {
        int const k = kind(random);
        Module& m = grid.Put(lane(random), row(random), types[k]);
        GridTestModule& p = Grid::Module(m);
        p.gain = 0.25 + percent(random) / 50.0;
        // About a third of the delays are 0; the others run from 1 to 298 samples in steps of 3.
        if (k == 1)
            p.SetDelay(percent(random) < 30 ? 0 : 1 + percent(random) * 3);
        for (int j = 0; j < m.inputCount; ++j)
        {
            int const choice = percent(random);
            // Half of the inputs keep the default of -1, and the rest name any lane, the module's
            // own included.
            m.inputIndex[j] = choice < 50 ? -1 : lane(random);
            m.inputSteal[j] = percent(random) < 20 ? 1 : 0;
        }
        m.mute = percent(random) < 10 ? 1 : 0;
        if (percent(random) < 10)
            *m.enabled.GetVariable() = 0;
        // Delay modules are left out, so a skipped module here is never one with a delay set by
        // SetDelay.
        if (k != 1 && percent(random) < 10)
        {
            m.dwb = 1;
            *p.bypass.GetVariable() = 1;
        }
    }
    for (int x = 0; x < grid.laneCount; ++x)
        grid.outputSettings[x].enabled = percent(random) < 80 ? 1 : 0;
}

// The arrangement and its schedule, for a failure's message.
std::string ArrangementText(Grid& grid)
{
    std::ostringstream text;
    for (int r = 0; r < 16; ++r)
        for (int x = 0; x < grid.laneCount; ++x)
            if (Module* m = grid.GetCell(x, r))
            {
                GridTestModule& p = Grid::Module(*m);
                text << "(" << x << "," << r << ") kind " << p.kind << " on " << m->enabled.IsOn() << " mute "
                     << int(m->mute) << " dwb " << int(m->dwb) << " delay " << p.delay << " in";
                // An "s" marks a stealing input: "in -1 3s" is a default first input and a second
                // one that steals lane 3.
                for (int j = 0; j < m->inputCount; ++j)
                    text << " " << m->inputIndex[j] << (m->inputSteal[j] ? "s" : "");
                text << "\n";
            }
    text << "outputs";
    for (int x = 0; x < grid.laneCount; ++x)
        text << " " << int(grid.outputSettings[x].enabled);
    text << "\nprocessors";
    // These are the modules the schedule really runs; a module listed above but absent here was
    // left out by the grid, which helps to tell a scheduling error from a processing error.
    for (int i = 0; i < grid.GetProcessorCount(); ++i)
        text << " " << Text(grid.GetProcessor(i)->fullName);
    text << "\ntaps";
    MAudioPluginModular::Schedule const& schedule = grid.GetLatestSchedule();
    for (int t = 0; t < schedule.outputTaps.GetCount(); ++t)
        text << " " << schedule.outputTaps[t].bufferLane;
    text << " pass " << int(schedule.passThrough[0]) << " clear " << int(schedule.clearBeforeTaps) << " latency "
         << grid.gridLatency << "\n";
    return text.str();
}

class GridOracleTest : public CoreTest
{
};

TEST_F(GridOracleTest, RandomArrangementsMatchTheReferenceSampleForSample)
{
    // One generator with a fixed seed feeds arrangements, noise and block lengths, so a failing
    // trial number can be repeated with the same standard library. The distributions may give
    // other values with another library.
    std::mt19937 random(20261217);
    int checked = 0;
    int withLatency = 0;
    for (int trial = 0; trial < 300; ++trial)
    {
        // Trials 2, 5, 8 and so on have a second bus, which feeds the lanes from 3 on.
        int const buses = trial % 3 == 2 ? 2 : 1;
        Grid grid(6, buses);
        grid.Setup();
        Arrange(grid, random);
        grid.ProcessGrid(0);
        // Lengths run from 1500 to 3300, more than the largest block of 1024, so each trial spans
        // at least two blocks and tests state carried between them.
        int const length = 1500 + trial % 7 * 300;
        std::vector<Signal> inputs;
        for (int b = 0; b < buses; ++b)
            inputs.push_back(GridOracle::Noise(grid.processingChannels, length, random));
        Signal const expected = Reference(grid, inputs, length);
        Signal const actual = RunGrid(grid, inputs, length, random);
        withLatency += grid.gridLatency > 0 ? 1 : 0;
        // The whole signals compared first; the assertion itself only where
        // they differ, so that the first miss is reported as it would be
        // sample by sample.
        int const channels = grid.processingChannels;
        for (GridOracle::Mismatch at = GridOracle::FirstMismatch(actual, expected, channels, length, 1e-5f, {0, 0});
             at.channel < channels;
             at = GridOracle::FirstMismatch(actual, expected, channels, length, 1e-5f, {at.channel, at.sample + 1}))
        {
            int const c = at.channel, t = at.sample;
            ASSERT_NEAR(actual[c][t], expected[c][t], 1e-5f)
                << "trial " << trial << " channel " << c << " sample " << t << "\n"
                << ArrangementText(grid);
        }
        ++checked;
    }
    EXPECT_EQ(checked, 300);
    // Guards the test itself: if Arrange hardly ever produced latency, the comparison would pass
    // without exercising the delay compensation.
    EXPECT_GT(withLatency, 30);
}

// Lane 0 is delayed by 100 in its module and by 28 in row 1's compensation; lane 1 by 100 in row
// 0's compensation and by 28 in its module. Both come to 128, and the two unity impulses add up to
// 2.
TEST_F(GridOracleTest, AnImpulseReachesTheOutputAtTheReportedLatency)
{
    Grid grid;
    grid.Setup();
    Grid::Module(grid.Put(0, 0, grid.delay)).SetDelay(100);
    grid.Put(1, 0, grid.gain);
    Grid::Module(grid.Put(1, 1, grid.delay)).SetDelay(28);
    grid.ProcessGrid(0);
    ASSERT_EQ(grid.GetLatency(), 128);
    int const length = 512;
    std::vector<Signal> inputs{Silence(2, length)};
    inputs[0][0][0] = 1.0f;
    inputs[0][1][0] = 1.0f;
    std::mt19937 random(5);
    Signal const out = RunGrid(grid, inputs, length, random);
    for (int c = 0; c < 2; ++c)
    {
        // Stays -1 if the channel is silent throughout, so a lost impulse fails the check below as
        // well.
        int first = -1;
        for (int t = 0; t < length && first < 0; ++t)
            if (out[c][t] != 0.0f)
                first = t;
        EXPECT_EQ(first, 128);
        // Both lanes arrive together.
        EXPECT_FLOAT_EQ(out[c][128], 2.0f);
    }
}

} // namespace
