// Recompiles beside running blocks: a compile never holds the blocks off (no
// block hears the dry input in place of the grid), the new schedule is
// swapped in at a block boundary, a module switched in or out fades over
// 10 ms (the dropped one before the swap), a row's latency lines keep their
// signal across a recompile, and, with blocks on one thread while another
// switches modules and a module's latency changes, nothing is allocated on
// the block's thread and the output never falls by more than 6 dB. The
// blocks run through the core (Full_Process), as a host's do: a block that
// finds the processing lock busy plays its input.

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstdint>
#include <thread>
#include <vector>

#include "events/MRealTimeScope.h"
#include "modular/GridTestModules.h"
#include "support/realtime/MAllocationTrap.h"
#include "support/threads/MAwait.h"

namespace
{

using Grid = ModularTestGrid;
using Module = MAudioPluginModular::MModularSubPlugin;

constexpr int Block = 128;
constexpr double Rate = 48000.0;

// Blocks through the core with noise (or a constant) in; what came out is
// kept, and every block whose output is exactly its input is counted.
class Player
{
public:
    // The stride is read here: a set-up on the main thread writes it while
    // blocks run.
    explicit Player(Grid& grid_) : grid(grid_), stride(grid_.channelSlots), buffers(1, 1, stride, Block)
    {
        // Room for a minute: keeping the output allocates nothing.
        for (auto& channel : out)
            channel.reserve(static_cast<std::size_t>(Rate * 60.0));
    }

    void Run(int blocks, float constant = 0.0f)
    {
        for (int b = 0; b < blocks; ++b)
        {
            for (int c = 0; c < stride; ++c)
                for (int i = 0; i < Block; ++i)
                {
                    seed = seed * 1664525u + 1013904223u;
                    float const noise = static_cast<float>(static_cast<std::int32_t>(seed) / 2147483648.0) * 0.5f;
                    buffers.inStorage[c][i] = constant != 0.0f ? constant : noise;
                }
            grid.Full_Process(buffers.in.data(), buffers.out.data(), Block, MMIDIState());
            bool dry = true;
            for (int c = 0; c < 2; ++c)
                for (int i = 0; i < Block; ++i)
                {
                    out[c].push_back(buffers.outStorage[c][i]);
                    dry = dry && buffers.outStorage[c][i] == buffers.inStorage[c][i];
                }
            dryBlocks += dry ? 1 : 0;
        }
    }

    // The deepest fall, in dB, of a 10 ms window's energy below the mean of
    // the ten before it.
    double DeepestFall(std::size_t from) const
    {
        std::size_t const window = static_cast<std::size_t>(Rate * 0.01);
        std::vector<double> energy;
        for (std::size_t start = from; start + window <= out[0].size(); start += window)
        {
            double sum = 1e-30;
            for (auto const& channel : out)
                for (std::size_t i = start; i < start + window; ++i)
                    sum += static_cast<double>(channel[i]) * channel[i];
            energy.push_back(sum);
        }
        double deepest = 0.0;
        for (std::size_t k = 10; k < energy.size(); ++k)
        {
            double running = 0.0;
            for (std::size_t j = k - 10; j < k; ++j)
                running += energy[j] / 10.0;
            deepest = std::max(deepest, 10.0 * std::log10(running / energy[k]));
        }
        return deepest;
    }

    Grid& grid;
    int stride;
    GridBuffers buffers;
    std::vector<float> out[2];
    int dryBlocks = 0;
    std::uint32_t seed = 99u;
};

// A grid set up for the core's blocks: only the first lanes reach the
// output (the others carry the plain input).
void Prepare(Grid& grid, int outputs)
{
    grid.disableOnSilence = 0;
    grid.Setup();
    for (int x = outputs; x < grid.outputSettings.GetCount(); ++x)
        grid.outputSettings[x].enabled = 0;
}

void Switch(Module& module, bool on)
{
    module.enabled.SetParameterEdited(on ? 1.0 : 0.0);
    ServiceEvents();
}

class GridSwapTest : public CoreTest
{
};

TEST_F(GridSwapTest, AModuleSwitchedInOrOutFadesOverTenMillisecondsAtABlockBoundary)
{
    Grid grid;
    Grid::Module(grid.Put(0, 0, grid.gain)).gain = 0.5;
    Module& second = grid.Put(0, 1, grid.gain);
    Grid::Module(second).gain = 0.5;
    *second.enabled.GetVariable() = 0;
    Prepare(grid, 1);
    Player player(grid);
    player.Run(4, 1.0f);
    ASSERT_TRUE(grid.IsRunningBlocks());
    ASSERT_FLOAT_EQ(player.out[0].back(), 0.5f);

    // Switched in beside the blocks: published, not installed, until the
    // next block takes it and fades the module in from its input.
    Switch(second, true);
    EXPECT_TRUE(grid.IsSchedulePending());
    EXPECT_EQ(grid.GetLatestSchedule().processors.GetCount(), 2);
    std::size_t const in = player.out[0].size();
    player.Run(8, 1.0f);
    EXPECT_FALSE(grid.IsSchedulePending());
    int const fade = static_cast<int>(Rate * MAudioPluginModular::FadeSeconds);
    // g rises by 1/fade a sample: the output is 0.5 (1 - g) + 0.25 g.
    for (int i : {0, fade / 4, fade / 2, fade - 1, fade + 10})
    {
        double const g = std::min(1.0, (i + 1.0) / fade);
        EXPECT_NEAR(player.out[0][in + i], 0.5 - 0.25 * g, 1e-5) << "sample " << i << " of the fade in";
    }

    // Switched out: the running schedule fades the module out first; the
    // new one is swapped in once it is silent.
    Switch(second, false);
    std::size_t const out = player.out[0].size();
    player.Run(1, 1.0f);
    EXPECT_TRUE(grid.IsSchedulePending());
    player.Run(7, 1.0f);
    EXPECT_FALSE(grid.IsSchedulePending());
    for (int i : {0, fade / 2, fade - 1, fade + 10})
    {
        double const g = std::max(0.0, 1.0 - (i + 1.0) / fade);
        EXPECT_NEAR(player.out[0][out + i], 0.5 - 0.25 * g, 1e-5) << "sample " << i << " of the fade out";
    }
    EXPECT_FLOAT_EQ(player.out[0].back(), 0.5f);
    EXPECT_EQ(player.dryBlocks, 0);
}

TEST_F(GridSwapTest, ARecompileKeepsTheSignalOfTheRowsLatencyLines)
{
    // Lane 0 delays by 64 (its module), lane 1 is aligned by the row's
    // step. A recompile at the same latency plays on bit for bit; one at a
    // longer latency leaves lane 1 no longer gap than the latency grew by.
    auto build = [](Grid& grid)
    {
        Grid::Module(grid.Put(0, 0, grid.delay)).SetDelay(64);
        grid.Put(1, 0, grid.gain);
        Prepare(grid, 2);
    };
    Grid plain;
    build(plain);
    Player reference(plain);
    reference.Run(40);

    Grid again;
    build(again);
    Player player(again);
    player.Run(20);
    ASSERT_TRUE(again.UpdateLatencyCompensation());
    EXPECT_TRUE(again.IsSchedulePending());
    player.Run(20);
    EXPECT_EQ(player.out[0], reference.out[0]);
    EXPECT_EQ(player.out[1], reference.out[1]);

    // Lane 0 silenced after the delay (a gain of 0 in the next row): the
    // output is lane 1 alone, aligned by the row's step.
    Grid longer;
    Module& delay = longer.Put(0, 0, longer.delay);
    Grid::Module(delay).SetDelay(64);
    Grid::Module(longer.Put(1, 0, longer.gain)).gain = 0.5;
    Grid::Module(longer.Put(0, 1, longer.gain)).gain = 0.0;
    Prepare(longer, 2);
    Player aligned(longer);
    aligned.Run(20);
    Grid::Module(delay).SetDelay(96);
    ASSERT_TRUE(longer.UpdateLatencyCompensation());
    EXPECT_EQ(longer.gridLatency, 96);
    aligned.Run(20);
    int longest = 0;
    int run = 0;
    for (std::size_t i = 20 * Block; i < aligned.out[0].size(); ++i)
    {
        run = aligned.out[0][i] == 0.0f ? run + 1 : 0;
        longest = std::max(longest, run);
    }
    EXPECT_LE(longest, 32);
    EXPECT_EQ(aligned.dryBlocks, 0);
}

TEST_F(GridSwapTest, SwitchesAndLatencyChangesBesideRunningBlocksNeitherAllocateNorDropOut)
{
    // Row 0: lane 0 a delay whose length the audio thread changes (its
    // latency compiled on the pool), lane 1 a gain; row 1: a gain on lane 1
    // that the main thread switches in and out. Noise in, lanes 0 and 1 out.
    Grid grid;
    Module& delay = grid.Put(0, 0, grid.delay);
    Grid::Module(delay).SetDelay(64);
    Grid::Module(grid.Put(1, 0, grid.gain)).gain = 0.7;
    Module& toggled = grid.Put(1, 1, grid.gain);
    Grid::Module(toggled).gain = 0.8;
    Prepare(grid, 2);
    Player player(grid);
    std::atomic<bool> started{false};
    std::atomic<bool> stop{false};
    std::atomic<int> latencyChanges{0};
    long allocations = 0;
    std::thread audio(
        [&]
        {
            MRealTimeScope realTime;
            bool compensating = false;
            int delays[] = {64, 128, 96, 200};
            for (int b = 0; !stop.load() || compensating; ++b)
            {
                MAllocationTrap trap;
                if (b % 40 == 39 && !compensating)
                {
                    Grid::Module(delay).SetDelay(delays[(b / 40) % 4]);
                    compensating = true;
                }
                if (compensating && grid.UpdateLatencyCompensation())
                {
                    compensating = false;
                    latencyChanges.fetch_add(1);
                }
                player.Run(1);
                allocations += trap.GetCount();
                started.store(true);
                std::this_thread::sleep_for(std::chrono::microseconds(200));
            }
        });
    while (!started.load())
        std::this_thread::yield();
    for (int i = 0; i < 24; ++i)
    {
        Switch(toggled, i % 2 == 0);
        std::this_thread::sleep_for(std::chrono::milliseconds(15));
    }
    EXPECT_TRUE(MAwait([&] { return latencyChanges.load() >= 3; }));
    stop.store(true);
    audio.join();
    if (MAllocationTrap::Available())
    {
        EXPECT_EQ(allocations, 0);
    }
    EXPECT_EQ(player.dryBlocks, 0);
    EXPECT_LT(player.DeepestFall(static_cast<std::size_t>(Rate * 0.05)), 6.0);
    EXPECT_GE(latencyChanges.load(), 3);
}

} // namespace
