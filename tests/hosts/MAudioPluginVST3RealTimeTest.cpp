// The audio path of the VST 3 adapter allocates nothing: a block with
// parameter points, controller points, input events and MIDI produced for
// the host is counted by the allocation trap on the audio thread's calls
// only; and a host thread setting values while blocks run.
#include "vst3/MAudioPluginVST3Adapter.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>
#include <thread>
#include <vector>

#include "HostTestSupport.h"
#include "MVST3HostObjects.h"
#include "support/realtime/MAllocationTrap.h"
#include "public.sdk/source/vst/hosting/hostclasses.h"

// This file's helpers, apart from its neighbours' in a unity build.
namespace MAudioPluginVST3RealTimeTestFile
{

using namespace Steinberg;
using namespace Steinberg::Vst;

TEST_F(HostTest, VST3ProcessAllocatesNothing)
{
    FUnknown* made = MVST3DispatchCreateInstance(nullptr, "Driftchamber", "Reverb");
    ASSERT_NE(nullptr, made);
    auto* adapter = static_cast<MAudioPluginVST3Adapter*>(static_cast<IAudioProcessor*>(made));
    HostApplication host;
    ASSERT_EQ(kResultOk, static_cast<IComponent*>(adapter)->initialize(&host));
    ProcessSetup setup = {kRealtime, kSample32, 512, 48000.0};
    ASSERT_EQ(kResultOk, adapter->setupProcessing(setup));
    static_cast<IComponent*>(adapter)->setActive(true);
    adapter->setProcessing(true);

    // Everything the host hands over is built before counting.
    MVST3ProcessBuffers buffers;
    buffers.Prepare({2, 2}, {2}, 512);
    MVST3ParameterChanges changes;
    int32 index = 0;
    for (ParamID id : {ParamID(0), ParamID(1), ParamID(10007), ParamID(10129), ParamID(32767)})
    {
        IParamValueQueue* queue = changes.addParameterData(id, index);
        for (int p = 0; p < 10; ++p)
            queue->addPoint(p * 50, p / 10.0, index);
    }
    MVST3EventList events, out;
    events.events.reserve(64);
    out.events.reserve(4096);
    for (int i = 0; i < 32; ++i)
    {
        Event e = {};
        e.type = i % 2 == 0 ? Event::kNoteOnEvent : Event::kNoteOffEvent;
        e.sampleOffset = i * 10;
        e.noteOn = {0, static_cast<int16>(40 + i), 0.0f, 0.5f, 0, -1};
        events.events.push_back(e);
    }
    adapter->setParamNormalized(0, 0.5);
    ProcessData data;
    buffers.Bind(data, 512);
    data.inputParameterChanges = &changes;
    data.inputEvents = &events;
    data.outputEvents = &out;
    // A first block sizes whatever the plug-in sizes on its first block.
    adapter->process(data);
    out.events.clear();

    if (!MAllocationTrap::Available())
        GTEST_SKIP() << "the sanitizer owns the allocator";
    long counted = 0;
    {
        MAllocationTrap trap;
        for (int block = 0; block < 4; ++block)
            adapter->process(data);
        counted = trap.GetCount();
    }
    EXPECT_EQ(0, counted);
    EXPECT_FALSE(out.events.empty());

    static_cast<IComponent*>(adapter)->terminate();
    static_cast<IAudioProcessor*>(adapter)->release();
}

// A host thread sets and reads values while the audio thread processes
// blocks with points for the same parameters: the two share only the block
// counter that ends the host's values (ThreadSanitizer watches this test),
// and the last value the host set answers until the next block.
TEST_F(HostTest, VST3HostThreadSetsValuesWhileProcessRuns)
{
    FUnknown* made = MVST3DispatchCreateInstance(nullptr, "Driftchamber", "Reverb");
    ASSERT_NE(nullptr, made);
    auto* adapter = static_cast<MAudioPluginVST3Adapter*>(static_cast<IAudioProcessor*>(made));
    HostApplication host;
    ASSERT_EQ(kResultOk, static_cast<IComponent*>(adapter)->initialize(&host));
    ProcessSetup setup = {kRealtime, kSample32, 256, 48000.0};
    ASSERT_EQ(kResultOk, adapter->setupProcessing(setup));
    static_cast<IComponent*>(adapter)->setActive(true);
    adapter->setProcessing(true);

    MVST3ProcessBuffers buffers;
    buffers.Prepare({2, 2}, {2}, 256);
    MVST3ParameterChanges changes;
    int32 index = 0;
    for (ParamID id : {ParamID(0), ParamID(1), ParamID(10007)})
    {
        IParamValueQueue* queue = changes.addParameterData(id, index);
        for (int p = 0; p < 4; ++p)
            queue->addPoint(p * 60, p / 4.0, index);
    }
    ProcessData data;
    buffers.Bind(data, 256);
    data.inputParameterChanges = &changes;

    std::atomic<bool> stop{false};
    std::atomic<int> rounds{0};
    std::thread hostThread(
        [&]
        {
            int i = 0;
            while (!stop.load() || i < 200)
            {
                double const v = (i % 100) / 100.0;
                adapter->setParamNormalized(static_cast<ParamID>(i % 3), v);
                (void)adapter->getParamNormalized(static_cast<ParamID>((i + 1) % 3));
                ++i;
            }
            rounds.store(i);
        });
    for (int block = 0; block < 200; ++block)
        EXPECT_EQ(kResultOk, adapter->process(data));
    stop.store(true);
    hostThread.join();
    EXPECT_GE(rounds.load(), 200);

    // Once both threads are done the host's last value answers, and the next
    // block empties the cache again.
    adapter->setParamNormalized(0, 0.125);
    EXPECT_EQ(0.125, adapter->getParamNormalized(0));
    data.inputParameterChanges = nullptr;
    EXPECT_EQ(kResultOk, adapter->process(data));
    EXPECT_NE(0.125, adapter->getParamNormalized(0));

    static_cast<IComponent*>(adapter)->terminate();
    static_cast<IAudioProcessor*>(adapter)->release();
}

} // namespace MAudioPluginVST3RealTimeTestFile
