// Placement, compilation, latency changes and parameter-set rebuilds on
// other threads while blocks run: every structural change holds the top
// plug-in's locks in one order (parameter lock, processing lock, store
// lock), and a block only tries the processing lock. Built for the
// ThreadSanitizer suite as well.

#include <gtest/gtest.h>

#include <atomic>
#include <random>
#include <thread>

#include "events/MRealTimeScope.h"
#include "events/MTryLocker.h"
#include "modular/GridTestModules.h"

namespace
{

using Grid = ModularTestGrid;

class GridThreadTest : public CoreTest
{
};

TEST_F(GridThreadTest, PlacementAndCompilationRunAgainstBlocksAndRebuilds)
{
    Grid grid;
    grid.Setup();
    grid.Put(0, 0, grid.gain);
    grid.ProcessGrid(0);
    std::atomic<bool> stop{false};
    std::atomic<int> blocks{0};
    // Read here: the set-ups below write the field while the blocks run.
    int const stride = grid.channelSlots;
    std::thread audio(
        [&]
        {
            GridBuffers buffers(1, 1, stride, 256);
            MRealTimeScope realTime;
            while (!stop.load())
            {
                MTryLocker processing(grid.GetProcessingLock());
                if (processing.IsHolding())
                {
                    grid.ProcessBasicPlugin(buffers.in.data(), buffers.out.data(), 256);
                    ++blocks;
                }
                processing.Release();
                std::this_thread::yield();
            }
        });
    std::atomic<int> rebuilds{0};
    std::thread rebuilder(
        [&]
        {
            while (!stop.load() && rebuilds.load() < 20)
            {
                grid.RequestUpdateParameterSet(0);
                ++rebuilds;
                std::this_thread::yield();
            }
        });
    std::mt19937 random(3);
    MPluginDescriptor* types[] = {grid.gain, grid.delay, grid.splitter, grid.adder, grid.source};
    for (int i = 0; i < 60; ++i)
    {
        auto& module = grid.Put(static_cast<int>(random() % 6), static_cast<int>(random() % 4), types[random() % 5]);
        if (module.descriptor == grid.delay)
            Grid::Module(module).SetDelay(static_cast<int>(random() % 200));
        grid.ProcessGrid(i % 2 == 0 ? 1 : 0);
        grid.UpdateLatencyCompensation();
    }
    // On a loaded machine either thread may not have run yet: wait for both.
    while (blocks.load() == 0 || rebuilds.load() == 0)
        std::this_thread::yield();
    stop = true;
    audio.join();
    rebuilder.join();
    EXPECT_GT(blocks.load(), 0);
    EXPECT_GT(rebuilds.load(), 0);
}

} // namespace
