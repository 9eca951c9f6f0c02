// The phat dynamics module's block and voice paths allocate nothing, take no
// blocking lock and open no file while every stage runs, its values move
// from block to block and the impulse response changes every twenty
// blocks: the main thread (between blocks) asks for the change, the block
// hands the generation to the shared pool, the pool reads the file and
// builds the spare, a later block fades over to it. The compressor's
// records are built by the services between blocks and taken by the blocks.

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "LockCounter.h"
#include "core/MVoiceInfo.h"
#include "effects/utility/GrumboTestSupport.h"
#include "events/MDeferredNotification.h"
#include "events/MRealTimeScope.h"
#include "support/realtime/MAllocationTrap.h"
#include "support/threads/MAwait.h"
#include "threads/MThreadPool.h"

// This file's helpers, apart from its neighbours' in a unity build.
namespace MGrumboPluginRealTimeTestFile
{

using namespace GrumboTest;

namespace MGrumboPluginRealTimeTestLocal
{

// What the interface timer runs on the main thread.
void ServiceEvents()
{
    MDeferredNotification::ServicePending();
    MEventProcessor::Global.ExecuteEvents();
}

// One block's changes, as host automation makes them on the audio thread.
void Change(MGrumboPlugin& p, int block)
{
    p.mode.SetIndex(block % 3);
    MoveValue(p.dynamics, 0.5 + 0.4 * std::sin(0.3 * block));
    MoveValue(p.range, 20.0 + 15.0 * std::cos(0.2 * block));
    MoveValue(p.speed, 0.01 + 0.005 * (block % 5));
    MoveValue(p.attack, 0.8 * std::sin(0.1 * block));
    MoveValue(p.sustain, -0.6 * std::cos(0.15 * block));
    MoveValue(p.ampDrive, 0.5 + 0.3 * std::sin(0.4 * block));
    MoveValue(p.convolutionDryWet, 0.5 + 0.4 * std::cos(0.25 * block));
    MoveValue(p.convolutionWidth, 1.0 + 0.5 * std::sin(0.35 * block));
    MoveValue(p.highPass, 40.0 + 30.0 * (block % 3));
    MoveValue(p.lowPass, block % 4 == 0 ? 20000.0 : 8000.0 + 1000.0 * (block % 5));
    p.compMeasureInput.SetParameterEdited(block % 6 < 3 ? 1.0 : 0.0);
    p.psychoAcousticPrefiltering.SetParameterEdited(block % 10 < 5 ? 1.0 : 0.0);
    if (block % 5 == 0)
    {
        MoveValue(p.compThreshold, 0.1 + 0.05 * (block % 4));
        MoveValue(p.compRatio, 2.0 + (block % 7));
        MoveValue(p.compAttack, 0.001 * (1 + block % 7));
    }
    // The change notification the framework serves before the block.
    p.SetUpdateNeeded();
}

} // namespace MGrumboPluginRealTimeTestLocal

using namespace MGrumboPluginRealTimeTestLocal;

TEST(GrumboRealTime, BlockAndVoicePathsAllocateLockAndReadNothingWhileTheResponseChanges)
{
    if (!MAllocationTrap::Available())
        GTEST_SKIP() << "the sanitizer owns the allocator";
    ScratchFolder library;
    library.Write("a.flac", {Taps(3000, {{0, 0.8f}, {120, 0.3f}, {2999, 0.1f}})});
    library.Write("b.flac", {Taps(600, {{5, -0.6f}, {400, 0.2f}}), Taps(600, {{9, 0.5f}})});
    for (int channels : {1, 2})
    {
        Grumbo g(library.folder.string(), channels);
        MGrumboPlugin& p = g.p;
        g.Stages(true, true, true);
        p.sideChain.SetParameterEdited(1.0);
        g.SetFile("a.flac");
        p.SetupBasicPlugin();
        ASSERT_EQ(p.GetImpulseResponseStatus(), MGrumboPlugin::ImpulseResponseStatus::Loaded);
        std::vector<std::max_align_t> memory(static_cast<std::size_t>(p.AllocateVoice(nullptr)));
        auto* voiceData = reinterpret_cast<MVoiceData*>(memory.data());
        p.AllocateVoice(voiceData);
        MVoiceInfo voice;
        ASSERT_TRUE(p.CreateVoice(voice, voiceData));

        // Longer blocks than the scratch, which is used in pieces.
        int const longest = 2 * p.GetScratchCapacity() + 3;
        Buses in(p.channelSlots, longest);
        Buses out(p.channelSlots, longest);
        for (int b = 0; b < 2; ++b)
            for (int c = 0; c < channels; ++c)
                for (int i = 0; i < longest; ++i)
                    in.At(b, c)[i] = static_cast<float>((0.7 - 0.4 * b) * std::sin(0.013 * (b + 1) * i + c));

        // A first block outside the trap: the first record, the first fade.
        ServiceEvents();
        p.ProcessBasicPlugin(in.Get(), out.Get(), 128);

        long allocations = 0;
        long locked = 0;
        int fadingBlocks = 0;
        int fades = 0;
        bool wasFading = p.convolution.IsFading();
        int const taken = p.GetCompressorRecordsTaken();
        for (int block = 0; block < 400; ++block)
        {
            // The main thread between blocks: the services, and a new file
            // every twenty blocks; the block after the one that handed its
            // generation to the pool waits until the pool has built it (a
            // loaded machine may take the worker away for long).
            ServiceEvents();
            if (block % 20 == 10)
                g.SetFile(block % 40 == 10 ? "b.flac" : "a.flac");
            if (block % 20 == 11)
            {
                ASSERT_TRUE(MAwait([&] { return p.convolution.GetState() == MThreadPool::Task::Idle; }))
                    << "the generation handed over in block " << block - 1 << " ended";
            }
            int const count = block % 4 == 3 ? longest : 128;
            {
                MRealTimeScope audio;
                MAllocationTrap trap;
                LockCounter::counting = true;
                long const before = LockCounter::locks;
                Change(p, block);
                if (p.TakeUpdateNeeded())
                    p.AnyChangeNotify();
                p.ProcessBasicPlugin(in.Get(), out.Get(), count);
                p.ProcessVoicesBefore(count);
                EXPECT_EQ(p.ProcessVoice(voice, voiceData, in.Get(), out.Get(), count, 1), 0);
                locked += LockCounter::locks - before;
                LockCounter::counting = false;
                allocations += trap.GetCount();
            }
            if (p.convolution.IsFading())
            {
                fades += wasFading ? 0 : 1;
                ++fadingBlocks;
            }
            wasFading = p.convolution.IsFading();
            for (int c = 0; c < channels; ++c)
                ASSERT_TRUE(std::isfinite(out.At(0, c)[count - 1])) << "block " << block;
        }
        EXPECT_EQ(allocations, 0) << channels << " channels";
        EXPECT_EQ(locked, 0) << channels << " channels";
        EXPECT_GT(fadingBlocks, 10) << "the responses changed while the blocks ran";
        EXPECT_EQ(fades, 20) << "every new file faded in";
        EXPECT_GT(p.GetCompressorRecordsTaken(), taken + 10) << "records reached the block";
        EXPECT_EQ(p.GetImpulseResponseStatus(), MGrumboPlugin::ImpulseResponseStatus::Loaded);
        ServiceEvents();
        voiceData->~MVoiceData();
    }
}

} // namespace MGrumboPluginRealTimeTestFile
