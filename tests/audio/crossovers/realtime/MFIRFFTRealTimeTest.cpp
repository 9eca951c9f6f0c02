// A FIR filter's and a FIR crossover's states prepared on one thread run on
// an audio thread that never took pooled scratch, after every pool was
// emptied (as when the blocks move to another thread of a host, or a state
// built by a rebuild reaches the audio thread): the first blocks allocate
// nothing, since each state holds its own transform block.

#include <gtest/gtest.h>

#include <cmath>
#include <thread>
#include <vector>

#include "crossovers/MCrossoverFIRFFT.h"
#include "crossovers/MFIR.h"
#include "memory/MTemp.h"
#include "support/realtime/MAllocationTrap.h"

namespace MFIRFFTRealTimeTest
{

constexpr int Block = 128;

std::vector<float> Noise(int n)
{
    std::vector<float> x(static_cast<std::size_t>(n));
    unsigned seed = 5u;
    for (float& v : x)
    {
        seed = seed * 1664525u + 1013904223u;
        v = static_cast<float>(static_cast<int>(seed) / 2147483648.0) * 0.5f;
    }
    return x;
}

// The allocations of blocks run on a new thread, with every pool emptied
// first.
template <class Run>
long AllocationsOnANewThread(Run run)
{
    MTemp::Close();
    long allocations = -1;
    std::thread audio(
        [&]
        {
            MAllocationTrap trap;
            run();
            allocations = trap.GetCount();
        });
    audio.join();
    return allocations;
}

TEST(FIRFFTRealTime, AReservedStateAllocatesNothingInItsFirstBlocksOnANewThread)
{
    if (!MAllocationTrap::Available())
        GTEST_SKIP() << "the sanitizer owns the allocator";
    for (int taps : {31, 512, 4096})
    {
        MFIRFFT<float> fir;
        fir.InitializeLowPass(5000.0, 48000.0, taps, -1.0, 1);
        fir.InitializeFFT();
        MFIRFFT<float>::StateFFT state;
        fir.Reserve(state, Block);
        std::vector<float> x = Noise(40 * Block);
        long const allocations = AllocationsOnANewThread(
            [&]
            {
                for (int at = 0; at + Block <= static_cast<int>(x.size()); at += Block)
                    fir.ProcessSamplesFFT(state, x.data() + at, x.data() + at, Block);
            });
        EXPECT_EQ(allocations, 0) << taps << " taps";
        EXPECT_TRUE(std::isfinite(x.back()));
    }
}

TEST(FIRFFTRealTime, APreparedCrossoverStateAllocatesNothingInItsFirstBlocksOnANewThread)
{
    if (!MAllocationTrap::Available())
        GTEST_SKIP() << "the sanitizer owns the allocator";
    double const splits[] = {200.0, 2000.0};
    for (int hybrid : {0, 1})
    {
        MCrossoverFIRFFT<float> crossover;
        crossover.Initialize(3, splits, 48000.0, 2048, hybrid);
        MCrossoverFIRFFT<float>::State state;
        crossover.PrepareState(state, Block);
        std::vector<float> const x = Noise(40 * Block);
        std::vector<float> y(x.size());
        long const allocations = AllocationsOnANewThread(
            [&]
            {
                for (int band = 0; band < 3; ++band)
                    for (int at = 0; at + Block <= static_cast<int>(x.size()); at += Block)
                        crossover.ProcessSamplesFFT(state, band, x.data() + at, y.data() + at, Block);
            });
        EXPECT_EQ(allocations, 0) << (hybrid != 0 ? "hybrid" : "linear phase");
    }
}

} // namespace MFIRFFTRealTimeTest
