// The follower's block allocates nothing once its states are initialised:
// every detection path, the true hold, the log-domain and custom steps, the
// adaptive release times, and blocks longer than its stack scratch.

#include "dynamics/MDynamicsProcessorFollower.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "support/realtime/MAllocationTrap.h"

// Runs the follower through a table of settings combinations and counts the allocations made while
// blocks are processed. For each one, Initialize takes the settings, then two states are reset and
// initialised before the trap exists. Inside the trap both states process every block size; the
// first carries its history from size to size, the second starts afresh after each.
TEST(DynamicsFollowerRealTime, ProcessFollowerAllocatesNothing)
{
    if (!MAllocationTrap::Available())
        GTEST_SKIP() << "the sanitizer owns the allocator";
    using Follower = MDynamicsProcessorFollower;
    using ARMode = Follower::MAttackReleaseProcessor::Mode;
    using RTMode = Follower::MReleaseTimeProcessor::Mode;
    struct Case
    {
        double rms;
        bool trueRMS;
        double hold;
        bool trueHold;
        ARMode::Enum attack;
        ARMode::Enum release;
        RTMode::Enum releaseTime;
    };
    const Case cases[] = {
        {0.0, true, 0.0, true, ARMode::Fast, ARMode::Fast, RTMode::Manual},
        {0.05, true, 0.0, true, ARMode::Slowest, ARMode::Extreme, RTMode::Automatic},
        {0.05, false, 0.01, false, ARMode::Custom, ARMode::CustomLogarithmic, RTMode::AutomaticFast},
        {0.05, true, 0.01, false, ARMode::CustomLogarithmic, ARMode::Custom, RTMode::Linear1},
        {0.0, true, 0.05, true, ARMode::Medium, ARMode::Fastest, RTMode::Linear2},
        {0.01, true, 0.05, true, ARMode::Slow, ARMode::Slowest, RTMode::Opto},
    };
    std::vector<float> x(4096);
    for (const Case& c : cases)
    {
        Follower::Settings s;
        s.SampleRate = 48000.0;
        s.RMSLength = c.rms;
        s.TrueRMS = c.trueRMS;
        s.PeakHold = c.hold;
        s.TrueHold = c.trueHold;
        s.AttackMode = c.attack;
        s.ReleaseMode = c.release;
        s.ReleaseTimeMode = c.releaseTime;
        Follower follower;
        follower.Initialize(s);
        Follower::State states[2];
        for (Follower::State& state : states)
        {
            follower.ResetState(state);
            follower.InitializeState(state);
        }
        long allocations = 0;
        double sum = 0.0;
        {
            MAllocationTrap trap;
            // The largest size equals the length x was given beforehand, and the single sample
            // comes last, right after the longest block.
            for (int block : {64, 512, 4096, 1})
            {
                for (Follower::State& state : states)
                {
                    // Refilled for every call, so both states get the same input whatever the
                    // previous call left in x. The values stay between 0 and 1.
                    for (int i = 0; i < block; ++i)
                        x[static_cast<size_t>(i)] = static_cast<float>(0.5 + 0.5 * std::sin(0.01 * i));
                    follower.ProcessFollower(state, x.data(), block);
                    sum += state.blockMaximum;
                }
                // This reset is inside the trap, so it must not allocate either, and the next size
                // runs without another InitializeState.
                follower.ResetState(states[1]);
            }
            // Copied out while the trap is alive; the checks below come after its scope, as
            // building a failure message may allocate.
            allocations = trap.GetCount();
        }
        EXPECT_EQ(0, allocations) << "modes " << c.attack << ", " << c.release << ", " << c.releaseTime;
        EXPECT_GT(sum, 0.0);
    }
}
