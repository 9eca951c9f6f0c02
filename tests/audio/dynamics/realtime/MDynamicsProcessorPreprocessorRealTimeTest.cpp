// The side-chain preprocessor's block routine allocates nothing once set
// up, for every stage and every block size up to the stack scratch.

#include "dynamics/MDynamicsProcessorPreprocessor.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "support/realtime/MAllocationTrap.h"

// Switches on every stage, resets the preprocessor and two states, then counts allocations while
// blocks of many sizes pass through. Each block is processed twice, first from one buffer to
// another and then in place, and the outputs feed a sum that is checked at the end.
TEST(PreprocessorRealTime, BlocksUpToTheStackScratchAllocateNothing)
{
    if (!MAllocationTrap::Available())
        GTEST_SKIP() << "the sanitizer owns the allocator";
    MDynamicsProcessorPreprocessor p;
    p.sideChainEnabled = true;
    p.minimumFrequency = 80.0;
    p.maximumFrequency = 9000.0;
    p.gain = 0.5;
    p.psychoAcousticPrefiltering = true;
    p.kWeighting = true;
    p.threePhaseFiltering = true;
    p.sideChainEqEnabled = true; // no equalizer library: the stage passes
    p.Reset(48000.0);
    std::vector<MDynamicsProcessorPreprocessor::State> states(2);
    for (auto& s : states)
        p.ResetState(s);

    const int largest = MDynamicsProcessorPreprocessor::StackBlock;
    // Both buffers are allocated ahead of the trap and hold the largest block, so no entry of
    // sizes may exceed it.
    std::vector<float> in(largest), out(largest);
    for (int i = 0; i < largest; ++i)
        in[static_cast<size_t>(i)] = static_cast<float>(std::sin(0.03 * i) + 0.2 * std::sin(0.7 * i));
    const int sizes[] = {1, 2, 3, 64, 255, 512, 1023, largest};

    long allocations = 0;
    double sum = 0.0;
    {
        MAllocationTrap trap;
        // Later rounds go from the largest block straight back to a single sample with the states
        // still carrying their history.
        for (int round = 0; round < 3; ++round)
            for (int n : sizes)
                for (auto& s : states)
                {
                    p.ProcessSamples(s, in.data(), out.data(), n, 1);
                    // Input and output are the same buffer here, and the last argument is 0
                    // instead of 1, so both values are run.
                    p.ProcessSamples(s, out.data(), out.data(), n, 0);
                    sum += out[static_cast<size_t>(n - 1)];
                }
        allocations = trap.GetCount();
    }
    EXPECT_EQ(0, allocations);
    // One check is enough for all the samples added: once a NaN or an infinity enters the sum, it
    // can never become finite again.
    EXPECT_TRUE(std::isfinite(sum));
}
