// The advanced dynamics processor's block path allocates nothing once its
// states are prepared, while every setting changes from block to block: new
// curves and follower settings handed over at each block boundary, the
// link, the look-ahead, the detector source, the side-chain stages, the
// dynamics switch, block lengths past the prepared block, silent blocks.

#include "dynamics/MDynamicsProcessorAdvanced.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <memory>
#include <thread>
#include <vector>

#include "support/realtime/MAllocationTrap.h"

namespace
{
using Advanced = MDynamicsProcessorAdvanced;
using Follower = MDynamicsProcessorFollower;
constexpr double Rate = 48000.0;
constexpr int Block = 512;
constexpr int Channels = 2;

// The settings of change number b: every field moves, the curve included.
std::unique_ptr<MDynamicsProcessor::Prepared> Record(int b)
{
    auto record = std::make_unique<MDynamicsProcessor::Prepared>();
    MDynamicsProcessor::Settings& s = record->settings;
    s.SampleRate = Rate;
    s.Attack = 0.0005 * (b % 9);
    s.Release = 0.002 + 0.01 * (b % 11);
    s.ReleaseMin = 0.001 * (b % 3);
    s.AutoReleaseSpeed = 0.05 + 0.01 * (b % 5);
    s.Threshold = (b % 4) * 0.1;
    s.RMSLength = (b % 6 == 0) ? 0.0 : 0.0001 * (b % 1000);
    s.PeakHold = (b % 5 == 0) ? 0.0 : 0.001 * (b % 997);
    s.TrueRMS = b % 2 == 0;
    s.TrueHold = b % 3 != 0;
    s.LimitLevel = b % 7 == 0;
    s.ReleaseTimeMode = static_cast<Follower::MReleaseTimeProcessor::Mode::Enum>(b % 6);
    s.AttackMode = static_cast<Follower::MAttackReleaseProcessor::Mode::Enum>(b % 8);
    s.ReleaseMode = static_cast<Follower::MAttackReleaseProcessor::Mode::Enum>((b / 8) % 8);
    s.Mix = 0.25 * (b % 5);
    s.InputGain = 0.5 + 0.1 * (b % 10);
    s.OutputGain = 0.8 + 0.05 * (b % 4);
    s.AutoGain = 0.1 * (b % 11);
    s.Invert = b % 9 == 0;
    s.ShapeMode = b % 3;
    s.HasShowShape = b % 4 == 0;
    MDynamicsProcessor::ItemSettings items[2];
    items[0].threshold = 0.05 + 0.01 * (b % 50);
    items[0].ratio = 1.5 + (b % 20);
    items[0].knee = 0.1 * (b % 4);
    items[0].range = b % 2 == 0 ? 96.0 : 6.0 + b % 30;
    items[1].threshold = 0.01 + 0.001 * (b % 30);
    items[1].ratio = 2.0 + (b % 3);
    items[1].above = false;
    MDynamicsProcessor::GateSettings gate;
    gate.threshold = 0.003;
    gate.size = 12.0;
    MDynamicsProcessor::CreateShape(items, 1 + b % 2, b % 5 == 0 ? &gate : nullptr, s.Shape, b % 2 == 0 ? 0.0 : 20.0,
                                    static_cast<char>(b % 2));
    return record;
}

struct Rig
{
    Advanced engine;
    std::vector<Advanced::State> states = std::vector<Advanced::State>(Channels);
    std::vector<Advanced::State*> pointers;
    std::vector<std::vector<float>> in, out, side;
    std::vector<float*> inPointers, outPointers, sidePointers;

    Rig()
    {
        engine.keepLevel = true;
        engine.keepGain = true;
        engine.Reset(Rate);
        MDynamicsProcessor::Capacity capacity;
        capacity.block = Block;
        capacity.lookAhead = static_cast<int>(Rate);
        capacity.window = static_cast<int>(Rate);
        for (auto& s : states)
        {
            engine.PrepareState(s, capacity);
            engine.ResetState(s);
            pointers.push_back(&s);
        }
        std::unique_ptr<MDynamicsProcessor::Prepared> first = Record(0);
        engine.Initialize(first->settings);
        for (auto& s : states)
            engine.InitializeState(s);
        const int longest = 4 * Block;
        for (int k = 0; k < Channels; ++k)
        {
            in.emplace_back(longest);
            out.emplace_back(longest);
            side.emplace_back(longest);
            for (int i = 0; i < longest; ++i)
            {
                in[size_t(k)][size_t(i)] = static_cast<float>(0.9 * std::sin(0.01 * i * (k + 1)));
                side[size_t(k)][size_t(i)] = static_cast<float>(0.5 * std::sin(0.003 * i + k));
            }
        }
        for (int k = 0; k < Channels; ++k)
        {
            inPointers.push_back(in[size_t(k)].data());
            outPointers.push_back(out[size_t(k)].data());
            sidePointers.push_back(side[size_t(k)].data());
        }
    }

    // The owner's block: its own settings of block b, the hand-over, the
    // block. Audio thread.
    void RunBlock(int b)
    {
        const bool wasFull = std::fabs(engine.link - 1.0) < 1e-10;
        engine.link = (b % 3) * 0.5;
        engine.lookAhead = (b % 4 == 0) ? 0 : (b * 37) % static_cast<int>(Rate);
        engine.superFastAttack = b % 6 == 0;
        engine.sideChainSecondaryChannel = b % 5 == 0;
        engine.sideChainPlay = b % 17 == 0;
        engine.dynamicsOff = b % 13 == 0;
        MDynamicsProcessorPreprocessor& p = engine.preprocessor;
        p.sideChainEnabled = b % 2 == 0;
        p.maximumFrequency = 2000.0 + 10.0 * (b % 100);
        p.minimumFrequency = 40.0 + (b % 50);
        p.psychoAcousticPrefiltering = b % 3 == 0;
        p.kWeighting = b % 4 == 0;
        p.threePhaseFiltering = b % 5 == 1;
        p.gain = b % 10 == 0 ? 0.0 : 1.0 + 0.01 * (b % 7);
        if (engine.TakePublished())
            for (auto& s : states)
                engine.InitializeState(s);
        if (wasFull != (std::fabs(engine.link - 1.0) < 1e-10))
            engine.UpdateChannelLink(Channels, pointers.data());
        const int count = b % 19 == 0 ? 4 * Block : 1 + (b * 131) % Block;
        float** output = b % 2 == 0 ? inPointers.data() : outPointers.data();
        if (b % 23 == 0)
            engine.ProcessChannelsSilence(count, Channels, pointers.data());
        else
            engine.ProcessChannels(inPointers.data(), output, sidePointers.data(), count, Channels, pointers.data());
        engine.IsFinished(Channels, pointers.data());
    }
};
} // namespace

TEST(DynamicsRealTime, TheLongestLookAheadGrowsItsLinesWithoutAllocating)
{
    // The lines are reserved for the prepared look-ahead at set-up but
    // written only as far as the lengths in use reach: growing to the
    // longest one and back, block by block, stays within the reserve.
    Rig rig;
    int const longest = static_cast<int>(Rate);
    int const lengths[] = {1, longest, 7, longest / 2, longest, 0, longest};
    long allocations = 0;
    for (int length : lengths)
    {
        rig.engine.Publish(Record(1));
        rig.engine.lookAhead = length;
        MAllocationTrap trap;
        ASSERT_TRUE(rig.engine.TakePublished());
        for (auto& s : rig.states)
            rig.engine.InitializeState(s);
        rig.engine.ProcessChannels(rig.inPointers.data(), rig.outPointers.data(), nullptr, Block, Channels,
                                   rig.pointers.data());
        allocations += trap.GetCount();
        EXPECT_EQ(std::max(length, 1), rig.states[0].lookAheadLine.GetDelayLength());
    }
    if (MAllocationTrap::Available())
    {
        EXPECT_EQ(0, allocations);
    }
}

TEST(DynamicsRealTime, TenThousandBlocksWithSettingsChangingEveryBlockAllocateNothing)
{
    // Under a sanitizer nothing is counted, but a tenth of the blocks still
    // run for it.
    const int blocks = MAllocationTrap::Available() ? 10000 : 1000;
    Rig rig;
    long allocations = 0;
    for (int b = 1; b <= blocks; ++b)
    {
        // Where the settings change: a new record every block.
        rig.engine.Publish(Record(b));
        MAllocationTrap trap;
        rig.RunBlock(b);
        allocations += trap.GetCount();
    }
    if (MAllocationTrap::Available())
    {
        EXPECT_EQ(0, allocations);
    }
    for (const auto& ch : rig.out)
        for (float v : ch)
            ASSERT_TRUE(std::isfinite(v));
}

TEST(DynamicsRealTime, RecordsPublishedFromAnotherThreadAreTakenWithoutAllocating)
{
    // A worker publishes while the audio thread runs its blocks; the audio
    // thread takes records, never frees them and never waits.
    Rig rig;
    std::atomic<bool> stop{false};
    std::atomic<int> published{0};
    std::thread worker(
        [&]
        {
            for (int b = 1; !stop.load(std::memory_order_acquire); ++b)
            {
                rig.engine.Publish(Record(b));
                published.fetch_add(1, std::memory_order_release);
            }
        });
    long allocations = 0;
    int taken = 0;
    // On a loaded machine the worker may start publishing only after the
    // first 3,000 blocks, and its records can land between a block's take
    // and the test of the loop: blocks go on until one has been taken (a
    // bound far past any scheduling delay keeps a broken take from hanging).
    for (int b = 1; b <= 3000 || published.load(std::memory_order_acquire) < 2 || (taken == 0 && b <= 1000000); ++b)
    {
        MAllocationTrap trap;
        if (rig.engine.TakePublished())
        {
            ++taken;
            for (auto& s : rig.states)
                rig.engine.InitializeState(s);
        }
        rig.engine.ProcessChannels(rig.inPointers.data(), rig.outPointers.data(), nullptr, 64, Channels,
                                   rig.pointers.data());
        allocations += trap.GetCount();
    }
    stop.store(true, std::memory_order_release);
    worker.join();
    if (MAllocationTrap::Available())
    {
        EXPECT_EQ(0, allocations);
    }
    EXPECT_GE(taken, 1);
}
