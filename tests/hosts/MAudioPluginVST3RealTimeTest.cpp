// The audio path of the VST 3 adapter allocates nothing: a block with
// parameter points, controller points, input events and MIDI produced for
// the host is counted by the allocation trap on the audio thread's calls
// only.
#include "vst3/MAudioPluginVST3Adapter.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>
#include <vector>

#include "HostTestSupport.h"
#include "MVST3HostObjects.h"
#include "vst2/MAllocationTrap.h"
#include "public.sdk/source/vst/hosting/hostclasses.h"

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
