// The grid's swaps with the shipped dynamics modules in it: the dynamic
// equalizer, the dynamics module and the multiband dynamics module are
// switched in and out by a main thread, and a delay's latency changes on
// the audio thread (compiled on the pool), while an audio thread plays
// noise through the core: the blocks allocate nothing and wait for nothing,
// and never play the dry input in the grid's place. Then the same on a
// new audio thread, as when a host restarts its engine: its first blocks
// of modules set up and played on other threads take nothing new either.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <thread>
#include <vector>

#include "events/MRealTimeScope.h"
#include "multiband/MAudioPluginMB.h"
#include "product/modular/GridTestModules.h"
#include "support/realtime/MAllocationTrap.h"
#include "support/realtime/MWaitProbe.h"

namespace GridModuleSwapRealTimeTest
{

using Grid = ModularTestGrid;
using Module = MAudioPluginModular::MModularSubPlugin;

constexpr int Block = 128;

// The grid: the three dynamics modules in lane 0's first rows, a delay
// whose length moves on lane 1, a gain on lane 1's second row; lanes 0 and
// 1 reach the output, the side chain comes in on the second bus.
struct Patch
{
    // crossover: the multiband module's crossover type.
    explicit Patch(int crossover = MAudioPluginMB::MCrossoverType::Analog) : grid(6, 2)
    {
        grid.registry.FillShipped(false);
        for (char const* type : {"DynamicsEq", "Dynamics", "DynamicsMB"})
        {
            MPluginDescriptor* descriptor = grid.registry.GetPluginDescriptorByID(MStringT<60>(type));
            if (descriptor == nullptr || !descriptor->HasFactory())
                throw MException("no shipped module");
            switched.push_back(&grid.Put(0, static_cast<int>(switched.size()), descriptor));
        }
        auto& multiband = static_cast<MAudioPluginMB&>(switched.back()->GetPlugin());
        multiband.crossoverType.SetIndex(crossover);
        ServiceEvents();
        delay = &grid.Put(1, 0, grid.delay);
        Grid::Module(*delay).SetDelay(64);
        Grid::Module(grid.Put(1, 1, grid.gain)).gain = 0.7;
        grid.disableOnSilence = 0;
        grid.Setup();
        for (int x = 2; x < grid.outputSettings.GetCount(); ++x)
            grid.outputSettings[x].enabled = 0;
        stride = grid.channelSlots;
    }

    Grid grid;
    std::vector<Module*> switched;
    Module* delay = nullptr;
    // Read once set up: a set-up on the main thread writes it while blocks
    // run.
    int stride = 0;
};

// What the blocks of one audio thread counted.
struct Counts
{
    long allocations = 0;
    long waits = 0;
    long blocks = 0;
    long dryBlocks = 0;
    int latencyChanges = 0;
};

// Plays blocks of noise through the core on the calling thread, as the
// audio thread, until stop is set, no latency change is in flight, three
// have been made and the grid has no schedule waiting (the last switch's,
// which a loaded machine may compile after the switches' pauses; at most
// 20 s more, after which the caller's checks report it); every 40th block
// moves the delay and asks for the compensation until it is done. Only the
// block and the compensation call are watched.
Counts Play(Patch& patch, std::atomic<bool>& stop, std::atomic<bool>& started)
{
    MRealTimeScope realTime;
    Grid& grid = patch.grid;
    GridBuffers buffers(2, 1, patch.stride, Block);
    Counts counts;
    std::uint32_t seed = 7u;
    bool compensating = false;
    int const delays[] = {128, 96, 200, 64};
    std::chrono::steady_clock::time_point deadline{};
    auto settled = [&]
    {
        if (deadline == std::chrono::steady_clock::time_point{})
            deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        return !grid.IsSchedulePending() || std::chrono::steady_clock::now() > deadline;
    };
    for (int b = 0; !stop.load() || compensating || counts.latencyChanges < 3 || !settled(); ++b)
    {
        for (auto& channel : buffers.inStorage)
            for (float& x : channel)
            {
                seed = seed * 1664525u + 1013904223u;
                x = static_cast<float>(static_cast<std::int32_t>(seed) / 2147483648.0) * 0.5f;
            }
        if (b % 40 == 39 && !compensating)
        {
            Grid::Module(*patch.delay).SetDelay(delays[(b / 40) % 4]);
            compensating = true;
        }
        {
            MAllocationTrap trap;
            MWaitProbe probe;
            if (compensating && grid.UpdateLatencyCompensation())
            {
                compensating = false;
                ++counts.latencyChanges;
            }
            grid.Full_Process(buffers.in.data(), buffers.out.data(), Block, MMIDIState());
            counts.allocations += trap.GetCount();
            counts.waits += probe.GetTotal();
        }
        bool dry = true;
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < Block; ++i)
                dry = dry && buffers.outStorage[c][i] == buffers.inStorage[c][i];
        counts.dryBlocks += dry ? 1 : 0;
        ++counts.blocks;
        started.store(true);
        std::this_thread::sleep_for(std::chrono::microseconds(300));
    }
    return counts;
}

// The main thread: each dynamics module switched out and in again, one
// switch every 15 ms, the deferred events served as the editor's timer does.
void SwitchModules(Patch& patch, int switches)
{
    for (int i = 0; i < switches; ++i)
    {
        Module& module = *patch.switched[static_cast<std::size_t>(i / 2) % patch.switched.size()];
        module.enabled.SetParameterEdited(i % 2 == 0 ? 0.0 : 1.0);
        for (int k = 0; k < 3; ++k)
        {
            ServiceEvents();
            patch.grid.OnTimer();
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    }
}

// One audio thread of its own playing while the main thread switches. The
// thread stays alive, holding whatever its caches kept, until the patch's
// release is set (a host's other audio threads live on as well).
struct Session
{
    Session(Patch& patch, int switches)
    {
        std::atomic<bool> stop{false};
        std::atomic<bool> started{false};
        std::atomic<bool> played{false};
        audio = std::thread(
            [&, this]
            {
                counts = Play(patch, stop, started);
                played.store(true);
                while (!release.load())
                    std::this_thread::sleep_for(std::chrono::milliseconds(1));
            });
        while (!started.load())
            std::this_thread::yield();
        SwitchModules(patch, switches);
        stop.store(true);
        // The events and the timer still served, as the editor's timer
        // does, while the audio thread plays its last blocks.
        while (!played.load())
        {
            ServiceEvents();
            patch.grid.OnTimer();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        ServiceEvents();
        patch.grid.OnTimer();
    }
    ~Session()
    {
        release.store(true);
        audio.join();
    }

    Counts counts;
    std::atomic<bool> release{false};
    std::thread audio;
};

class GridModuleSwap : public CoreTest
{
};

TEST_F(GridModuleSwap, SwapsOfTheDynamicsModulesNeitherAllocateNorWaitOnTheAudioThread)
{
    Patch patch;
    Session one(patch, 18);
    Counts const& first = one.counts;
    if (MAllocationTrap::Available())
    {
        EXPECT_EQ(first.allocations, 0);
    }
    if (MWaitProbe::Available())
    {
        EXPECT_EQ(first.waits, 0);
    }
    EXPECT_EQ(first.dryBlocks, 0);
    EXPECT_GE(first.latencyChanges, 3);
    // Every module is back in the schedule that plays.
    EXPECT_FALSE(patch.grid.IsSchedulePending());
    EXPECT_EQ(patch.grid.GetLatestSchedule().processors.GetCount(), 5);

    // A new audio thread (the host moved the instance to another of its
    // audio threads; the first one lives on) plays the same patch through
    // the same swaps.
    Session two(patch, 18);
    Counts const& second = two.counts;
    if (MAllocationTrap::Available())
    {
        EXPECT_EQ(second.allocations, 0);
    }
    if (MWaitProbe::Available())
    {
        EXPECT_EQ(second.waits, 0);
    }
    EXPECT_EQ(second.dryBlocks, 0);
    EXPECT_GE(second.latencyChanges, 3);
}

// The multiband module's linear-phase crossover runs its FIR blocks on
// pooled scratch: a new audio thread's first blocks find it too.
TEST_F(GridModuleSwap, ALinearPhaseMultibandTakesNoNewScratchOnANewAudioThread)
{
    Patch patch(MAudioPluginMB::MCrossoverType::LinearPhase);
    Session one(patch, 6);
    Session two(patch, 6);
    Session three(patch, 6);
    for (Counts const* counts : {&one.counts, &two.counts, &three.counts})
    {
        if (MAllocationTrap::Available())
        {
            EXPECT_EQ(counts->allocations, 0);
        }
        if (MWaitProbe::Available())
        {
            EXPECT_EQ(counts->waits, 0);
        }
        EXPECT_EQ(counts->dryBlocks, 0);
    }
}

} // namespace GridModuleSwapRealTimeTest
