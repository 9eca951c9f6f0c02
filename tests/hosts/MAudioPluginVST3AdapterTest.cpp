/*
 * Drives one VST3 plug-in adapter through its host-facing interfaces and checks the result codes,
 * buses, arrangements, state bytes and restart calls that come back. The fixture makes the object
 * through the dispatch function, normally initialises it with a host application, and hands it to
 * the tests as component, processor or adapter, with the test plug-in reachable behind it. The
 * plug-in's shape comes from the static MHostTestPlugin::Next, so a test fills Next before it
 * calls Create. Tests that loop over cases release each adapter themselves and null the pointer,
 * which keeps TearDown from releasing it again.
 */
#include "vst3/MAudioPluginVST3Adapter.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "HostTestSupport.h"
#include "MVST3HostObjects.h"
#include "pluginterfaces/vst/ivstmessage.h"
#include "pluginterfaces/vst/vstspeaker.h"
#include "public.sdk/source/common/memorystream.h"
#include "public.sdk/source/vst/hosting/hostclasses.h"
#include "testplugin/MHostTestPlugin.h"

// This file's helpers, apart from its neighbours' in a unity build.
namespace MAudioPluginVST3AdapterTestFile
{

using namespace Steinberg;
using namespace Steinberg::Vst;

namespace
{
// One adapter made the way the factory makes it, initialised by default;
// the module released with it.
class VST3Adapter : public HostTest
{
protected:
    void TearDown() override
    {
        // Null when a test made nothing or has already released its adapter.
        if (adapter != nullptr)
        {
            // Tests that called Create(false) come through here too, so terminate must also cope
            // with an adapter that was never initialised.
            adapter->terminate();
            // Gives back the one reference that creation handed out.
            static_cast<IAudioProcessor*>(adapter)->release();
        }
        adapter = nullptr;
        // Next is static: without this reset one test's settings would shape the plug-in of the
        // following test.
        MHostTestPlugin::Next = MHostTestPlugin::Settings();
        HostTest::TearDown();
    }
    void Create(bool initialise = true)
    {
        FUnknown* made = MVST3DispatchCreateInstance(nullptr, "Driftchamber", "Reverb");
        ASSERT_NE(nullptr, made);
        // The static_cast holds only if the returned FUnknown is the one inside the
        // IAudioProcessor base. The dynamic_cast then yields null, and the next check fails, if
        // the object is of another class.
        adapter = dynamic_cast<MAudioPluginVST3Adapter*>(static_cast<IAudioProcessor*>(made));
        ASSERT_NE(nullptr, adapter);
        if (initialise)
        {
            ASSERT_EQ(kResultOk, Component().initialize(&host));
        }
    }
    // Calls go through a chosen interface because IComponent and IEditController both declare
    // getState and setState; the reference type says which one is meant.
    IComponent& Component() { return *adapter; }
    IAudioProcessor& Processor() { return *adapter; }
    MHostTestPlugin& Plugin() { return *static_cast<MHostTestPlugin*>(adapter->GetPlugin()); }
    std::string BusName(MediaType media, BusDirection dir, int index)
    {
        BusInfo info = {};
        if (Component().getBusInfo(media, dir, index, info) != kResultOk)
            return "<none>";
        std::string name;
        for (int i = 0; i < 128 && info.name[i] != 0; ++i)
            name += static_cast<char>(info.name[i]);
        return name + "/" + std::to_string(info.busType) + "/" + std::to_string(info.channelCount);
    }

    // A fixture member, so it outlives the adapter that receives it in initialize: TearDown
    // releases the adapter before members are destroyed.
    HostApplication host;
    MAudioPluginVST3Adapter* adapter = nullptr;
};
} // namespace

// Every interface of the object is the same object; the connection point,
// which would join a separate processor and controller, is not offered.
TEST_F(VST3Adapter, OneObjectAnswersEveryInterface)
{
    Create(false);
    FUnknown* identity = nullptr;
    // Asking any interface for FUnknown must give the same pointer for the same object, so this
    // pointer serves as the object's identity in the loop below.
    ASSERT_EQ(kResultOk, Component().queryInterface(FUnknown::iid, reinterpret_cast<void**>(&identity)));
    struct Case
    {
        char const* name;
        TUID const& iid;
        tresult expected;
    };
    Case const cases[] = {{"IComponent", IComponent::iid, kResultOk},
                          {"IAudioProcessor", IAudioProcessor::iid, kResultOk},
                          {"IMidiMapping", IMidiMapping::iid, kResultOk},
                          {"IInfoListener", ChannelContext::IInfoListener::iid, kResultOk},
                          {"IUnitInfo", IUnitInfo::iid, kResultOk},
                          {"IEditController", IEditController::iid, kResultOk},
                          {"IEditController2", IEditController2::iid, kResultOk},
                          {"IPluginBase", IPluginBase::iid, kResultOk},
                          {"IConnectionPoint", IConnectionPoint::iid, kNoInterface}};
    for (Case const& c : cases)
    {
        // Starts non-null, so that a null after a refused query proves the call itself cleared it.
        void* obj = reinterpret_cast<void*>(1);
        ASSERT_EQ(c.expected, Component().queryInterface(c.iid, &obj)) << c.name;
        if (c.expected != kResultOk)
        {
            EXPECT_EQ(nullptr, obj) << c.name;
            continue;
        }
        FUnknown* same = nullptr;
        static_cast<FUnknown*>(obj)->queryInterface(FUnknown::iid, reinterpret_cast<void**>(&same));
        EXPECT_EQ(identity, same) << c.name;
        // Each successful query adds a reference. Both are returned here, and the identity's after
        // the loop, so that the release in TearDown is the last one.
        same->release();
        static_cast<FUnknown*>(obj)->release();
    }
    identity->release();
}

TEST_F(VST3Adapter, ClassNamesAnswerAsTheirTable)
{
    Create(false);
    struct Case
    {
        char const* name;
        bool own;
        bool withBases;
    };
    // isA matches the object's own class name alone, while isTypeOf with true also accepts the
    // names of its bases. "Vst::AudioBus" is no base of the adapter and the empty name belongs to
    // no class, so both fail either way.
    Case const cases[] = {{"MAudioPluginVST3Adapter", true, true},
                          {"EditControllerEx1", false, true},
                          {"EditController", false, true},
                          {"ComponentBase", false, true},
                          {"FObject", false, true},
                          {"Vst::AudioBus", false, false},
                          {"", false, false}};
    EXPECT_STREQ("MAudioPluginVST3Adapter", adapter->isA());
    for (Case const& c : cases)
    {
        EXPECT_EQ(c.own, adapter->isA(c.name)) << c.name;
        EXPECT_EQ(c.own, adapter->isTypeOf(c.name, false)) << c.name;
        EXPECT_EQ(c.withBases, adapter->isTypeOf(c.name, true)) << c.name;
    }
    // A null name matches nothing, even when the bases are asked.
    EXPECT_FALSE(adapter->isTypeOf(nullptr, true));
    EXPECT_FALSE(adapter->isA(static_cast<FClassID>(nullptr)));
}

TEST_F(VST3Adapter, UnofferedComponentCallsAnswerNotImplemented)
{
    Create();
    TUID cid = {};
    RoutingInfo in = {}, out = {};
    // Component and controller are one object, so there is no separate controller class to name.
    EXPECT_EQ(kNotImplemented, Component().getControllerClassId(cid));
    EXPECT_EQ(kNotImplemented, Component().setIoMode(kAdvanced));
    EXPECT_EQ(kNotImplemented, Component().getRoutingInfo(in, out));
}

// A second initialize answers kResultOk and builds nothing twice.
TEST_F(VST3Adapter, SecondInitializeBuildsNothingTwice)
{
    Create();
    // Buses added a second time would raise these counts.
    int32 const audioIn = Component().getBusCount(kAudio, kInput);
    int32 const eventIn = Component().getBusCount(kEvent, kInput);
    EXPECT_EQ(kResultOk, Component().initialize(&host));
    EXPECT_EQ(audioIn, Component().getBusCount(kAudio, kInput));
    EXPECT_EQ(eventIn, Component().getBusCount(kEvent, kInput));
}

// Buses as the plug-in names them: bus 1 is the auxiliary side chain, the
// event buses follow the MIDI switches.
TEST_F(VST3Adapter, BusesFollowThePluginsBusesAndMidiSwitches)
{
    struct Case
    {
        bool sideChain, midiIn, midiOut;
        std::vector<std::string> expected; // audio in, audio out, event in, event out
    };
    Case const cases[] = {
        {true, true, true, {"In/0/2", "Sidechain/1/2", "|", "Out/0/2", "|", "Midi In/0/16", "|", "Midi Out/0/16"}},
        {false, false, true, {"In/0/2", "|", "Out/0/2", "|", "|", "Midi Out/0/16"}},
        {false, true, false, {"In/0/2", "|", "Out/0/2", "|", "Midi In/0/16", "|"}},
    };
    for (Case const& c : cases)
    {
        MHostTestPlugin::Next.sideChain = c.sideChain;
        MHostTestPlugin::Next.midiIn = c.midiIn;
        MHostTestPlugin::Next.midiOut = c.midiOut;
        Create();
        std::vector<std::string> got;
        for (MediaType media : {kAudio, kEvent})
            for (BusDirection dir : {kInput, kOutput})
            {
                for (int i = 0; i < Component().getBusCount(media, dir); ++i)
                    got.push_back(BusName(media, dir, i));
                // A bar closes every list but the last, so an empty list stays visible: in the
                // second case the two bars in a row after "Out/0/2" mean there is no event input.
                if (!(media == kEvent && dir == kOutput))
                    got.push_back("|");
            }
        EXPECT_EQ(c.expected, got);
        EXPECT_EQ("<none>", BusName(kAudio, kInput, 5));
        // Media type 2 is neither audio nor event: it has no bus to describe and counts zero
        // buses.
        EXPECT_EQ("<none>", BusName(2, kInput, 0));
        EXPECT_EQ(0, Component().getBusCount(2, kInput));
        // The next Create overwrites the pointer, so this case's reference must be given back
        // first.
        adapter->terminate();
        static_cast<IAudioProcessor*>(adapter)->release();
        adapter = nullptr;
    }
}

// The refusal rules and what an accepted arrangement leaves.
TEST_F(VST3Adapter, ArrangementsAreAcceptedOrRefusedByTheirRules)
{
    struct Case
    {
        char const* what;
        int maxChannels;
        bool sideChain;
        std::vector<SpeakerArrangement> in, out;
        tresult expected;
        SpeakerArrangement inputAfter, outputAfter;
        int inputChannels, outputChannels;
    };
    SpeakerArrangement const mono = SpeakerArr::kMono, stereo = SpeakerArr::kStereo, none = SpeakerArr::kEmpty,
                             surround = SpeakerArr::k51;
    // A refusal leaves the stereo defaults in place: 5.1 has six speakers, over the limit of 2, so
    // both sides stay at stereo with 2 channels. With no input bus given, the input arrangement
    // stays stereo but its channel count drops to 0. With a side chain, the main bus alone sets
    // the input count: stereo plus mono gives 2, not 3.
    Case const cases[] = {
        {"mono in, stereo out", 2, false, {mono}, {stereo}, kResultOk, mono, stereo, 1, 2},
        {"empty output refused", 8, false, {stereo}, {none}, kResultFalse, stereo, stereo, 2, 2},
        {"empty input refused", 8, false, {none}, {stereo}, kResultFalse, stereo, stereo, 2, 2},
        {"six speakers over two", 2, false, {surround}, {stereo}, kResultFalse, stereo, stereo, 2, 2},
        {"six output speakers over two", 2, false, {stereo}, {surround}, kResultFalse, stereo, stereo, 2, 2},
        {"no input keeps the input", 8, false, {}, {mono}, kResultOk, stereo, mono, 0, 1},
        {"per bus arrangements", 8, true, {stereo, mono}, {stereo}, kResultOk, stereo, stereo, 2, 2},
        {"surround", 8, false, {surround}, {surround}, kResultOk, surround, surround, 6, 6},
    };
    for (Case const& c : cases)
    {
        MHostTestPlugin::Next.maximumChannels = c.maxChannels;
        MHostTestPlugin::Next.sideChain = c.sideChain;
        Create();
        std::vector<SpeakerArrangement> in = c.in, out = c.out;
        // A host without input buses passes null and a count of 0; data() of an empty vector need
        // not be null, so null is passed explicitly.
        EXPECT_EQ(c.expected,
                  Processor().setBusArrangements(in.empty() ? nullptr : in.data(), static_cast<int32>(in.size()),
                                                 out.data(), static_cast<int32>(out.size())))
            << c.what;
        EXPECT_EQ(c.inputAfter, adapter->GetInputArrangement()) << c.what;
        EXPECT_EQ(c.outputAfter, adapter->GetOutputArrangement()) << c.what;
        EXPECT_EQ(c.inputChannels, adapter->GetInputChannelCount()) << c.what;
        EXPECT_EQ(c.outputChannels, adapter->GetOutputChannelCount()) << c.what;
        // Each accepted bus must report its own arrangement, so the side chain answers mono
        // although the adapter's input arrangement is stereo. Refused cases are skipped, since
        // their requested arrangements were not taken.
        for (std::size_t k = 0; k < in.size() && c.expected == kResultOk; ++k)
        {
            SpeakerArrangement arrangement = 0;
            ASSERT_EQ(kResultOk, Processor().getBusArrangement(kInput, static_cast<int32>(k), arrangement));
            EXPECT_EQ(in[k], arrangement) << c.what << " bus " << k;
        }
        SpeakerArrangement unused = 0;
        EXPECT_EQ(kResultFalse, Processor().getBusArrangement(kOutput, 3, unused));
        adapter->terminate();
        static_cast<IAudioProcessor*>(adapter)->release();
        adapter = nullptr;
    }
}

TEST_F(VST3Adapter, SetupProcessingTakes32BitOfflineAndRatesAbove100)
{
    Create();
    double const rate = Plugin().sampleRate;
    // The 64-bit sample size gets the whole set-up refused, so neither the offline mode nor the
    // 96000 rate may reach the plug-in.
    ProcessSetup setup = {kOffline, kSample64, 512, 96000.0};
    EXPECT_EQ(kResultFalse, Processor().setupProcessing(setup));
    EXPECT_FALSE(Plugin().IsOffline());
    EXPECT_EQ(rate, Plugin().sampleRate);

    setup.symbolicSampleSize = kSample32;
    // Exactly 100 sits on the limit: the call succeeds and the offline mode is taken, but the
    // plug-in keeps its earlier rate.
    setup.sampleRate = 100.0;
    EXPECT_EQ(kResultOk, Processor().setupProcessing(setup));
    EXPECT_TRUE(Plugin().IsOffline());
    EXPECT_EQ(rate, Plugin().sampleRate);

    setup.processMode = kRealtime;
    setup.sampleRate = 44100.0;
    EXPECT_EQ(kResultOk, Processor().setupProcessing(setup));
    EXPECT_FALSE(Plugin().IsOffline());
    EXPECT_EQ(44100.0, Plugin().sampleRate);
    EXPECT_EQ(kResultTrue, Processor().canProcessSampleSize(kSample32));
    EXPECT_EQ(kResultFalse, Processor().canProcessSampleSize(kSample64));
}

// Activation sets up only when the channels changed; starting to process
// always sets up.
TEST_F(VST3Adapter, ActivationAndProcessingSetUpAsTheirRulesSay)
{
    Create();
    // A baseline rather than zero, because only set-ups made after initialize matter here.
    int const afterInitialize = Plugin().setups;
    EXPECT_EQ(kResultOk, Component().setActive(true));
    EXPECT_EQ(kResultOk, Component().setActive(true));
    EXPECT_EQ(afterInitialize, Plugin().setups);
    EXPECT_TRUE(adapter->IsActive());
    EXPECT_EQ(kResultOk, Processor().setProcessing(true));
    // The single extra set-up comes from setProcessing(true); the two activations before it added
    // none.
    EXPECT_EQ(afterInitialize + 1, Plugin().setups);
    EXPECT_TRUE(adapter->IsProcessing());
    EXPECT_EQ(kResultOk, Processor().setProcessing(false));
    EXPECT_EQ(kResultOk, Component().setActive(false));
    EXPECT_FALSE(adapter->IsActive());
    EXPECT_EQ(afterInitialize + 1, Plugin().setups);
    // Back at zero, so every call that raised the depth also lowered it again.
    EXPECT_EQ(0, adapter->GetHostCallDepth());
}

// A host that reactivates from inside restartComponent only has its states
// recorded: no set-up and no second restart from inside the first.
namespace
{
void ReactivateFromRestart(void* context)
{
    // The context must have been stored as an IComponent pointer: the adapter has several bases,
    // and a void pointer made from another type could point at the wrong one.
    auto* component = static_cast<IComponent*>(context);
    component->setActive(false);
    component->setActive(true);
}
} // namespace

TEST_F(VST3Adapter, CallsFromInsideARestartOnlyRecordTheirState)
{
    Create();
    // Only an active component's latency change is news to the host.
    ASSERT_EQ(kResultOk, Component().setActive(true));
    MVST3RecordingHandler handler;
    handler.onRestart = &ReactivateFromRestart;
    handler.restartContext = static_cast<IComponent*>(adapter);
    ASSERT_EQ(kResultOk, adapter->setComponentHandler(&handler));
    int const setups = Plugin().setups;
    Plugin().latencyNow = 100;
    adapter->ReportLatency(100);
    // ReportLatency only leaves the report pending; the timer sends the restart, and the handler
    // reactivates the component from inside it.
    adapter->OnTimer();
    // One call only: the nested deactivation and activation caused no further restart.
    ASSERT_EQ(1u, handler.calls.size());
    EXPECT_EQ('r', handler.calls[0].kind);
    EXPECT_EQ(static_cast<uint32>(kLatencyChanged), handler.calls[0].id);
    EXPECT_EQ(setups, Plugin().setups);
    // The handler's last call was setActive(true), and that state was recorded although no set-up
    // ran.
    EXPECT_TRUE(adapter->IsActive());
    EXPECT_EQ(0, adapter->GetHostCallDepth());
    // The handler lives on this stack: the controller lets go of it here.
    adapter->setComponentHandler(nullptr);
    EXPECT_EQ(nullptr, adapter->GetComponentHandler());
}

TEST_F(VST3Adapter, LatencyAndTailComeFromThePlugin)
{
    struct Case
    {
        int latency, tail;
        uint32 expectedLatency, expectedTail;
    };
    // A tail of -1 stands for an endless one and becomes kInfiniteTail; the other figures pass
    // through unchanged.
    Case const cases[] = {{64, 4410, 64, 4410}, {0, 0, 0, 0}, {10, -1, 10, kInfiniteTail}};
    for (Case const& c : cases)
    {
        MHostTestPlugin::Next.latency = c.latency;
        MHostTestPlugin::Next.tail = c.tail;
        Create();
        EXPECT_EQ(c.expectedLatency, Processor().getLatencySamples()) << c.latency;
        EXPECT_EQ(c.expectedTail, Processor().getTailSamples()) << c.tail;
        adapter->terminate();
        static_cast<IAudioProcessor*>(adapter)->release();
        adapter = nullptr;
    }
}

// State out is the raw blob, written whole even through a stream that takes
// little at a time; state in reads until a read delivers nothing.
TEST_F(VST3Adapter, StateTravelsWholeAndInPieces)
{
    Create();
    Plugin().mix.SetParameterEdited(0.25);
    MemoryStream saved;
    ASSERT_EQ(kResultOk, Component().getState(&saved));
    int64 size = 0;
    // The position after writing is the length of the state.
    saved.tell(&size);
    ASSERT_GT(size, 0);
    std::vector<char> blob(saved.getData(), saved.getData() + size);

    MVST3ShortWriteStream shortWrites(7);
    EXPECT_EQ(kResultOk, Component().getState(&shortWrites));
    EXPECT_EQ(blob, shortWrites.bytes);
    // A stream that takes no bytes at all must end the write loop with a failure instead of an
    // endless retry.
    MVST3ShortWriteStream refusing(0);
    EXPECT_EQ(kResultFalse, Component().getState(&refusing));

    // Moved away from the saved 0.25, so that each load below has a visible effect.
    Plugin().mix.SetParameterEdited(0.75);
    for (int piece : {1000, 4096, 1})
    {
        MVST3PiecewiseStream pieces(blob, piece);
        EXPECT_EQ(kResultOk, Component().setState(&pieces)) << piece;
        EXPECT_DOUBLE_EQ(0.25, Plugin().mix.GetParameterEdited()) << piece;
        // The rounded-up number of pieces, plus the empty read that ends the loop: a blob of 2500
        // bytes in pieces of 1000 takes 3 reads and 1 empty one, 4 in all.
        EXPECT_EQ(static_cast<int>((blob.size() + piece - 1) / piece) + 1, pieces.reads) << piece;
        Plugin().mix.SetParameterEdited(0.75);
    }
    // The controller's state is the same blob.
    saved.seek(0, IBStream::kIBSeekSet, nullptr);
    // Works only after the rewind above, since writing left the stream at its end.
    EXPECT_EQ(kResultOk, static_cast<IEditController*>(adapter)->setState(&saved));
    EXPECT_DOUBLE_EQ(0.25, Plugin().mix.GetParameterEdited());

    // Readable bytes that are no state answer kInternalError, which keeps them apart from a
    // missing stream, answered with kInvalidArgument.
    MVST3PiecewiseStream garbage(std::vector<char>{'n', 'o', 't', ' ', 'a', ' ', 'b', 'l', 'o', 'b'}, 4096);
    EXPECT_EQ(kInternalError, Component().setState(&garbage));
    EXPECT_EQ(kInvalidArgument, Component().setState(nullptr));
    EXPECT_EQ(kInvalidArgument, Component().getState(nullptr));
}

// Views the host still holds when the adapter goes are cut off.
namespace
{
// Stands in for an editor view and only remembers whether the adapter told it to let go.
struct RecordingView : MAudioPluginVST3Adapter::MViewLink
{
    void CutOffFromAdapter() override { cutOff = true; }
    bool cutOff = false;
};
} // namespace

TEST_F(VST3Adapter, LiveViewsAreCutOffAtDestruction)
{
    Create();
    // Both views live on this stack and outlast the adapter, which is released further down while
    // one is still registered.
    RecordingView kept, closed;
    adapter->RegisterView(kept);
    adapter->RegisterView(closed);
    // Registering the same view again changes nothing: the count stays at 2, and one
    // UnregisterView is enough to remove it.
    adapter->RegisterView(closed);
    EXPECT_EQ(2, adapter->GetLiveViewCount());
    adapter->UnregisterView(closed);
    EXPECT_EQ(1, adapter->GetLiveViewCount());
    adapter->terminate();
    // Drops the last reference. The destructor cuts off the view still registered; the one that
    // unregistered hears nothing.
    static_cast<IAudioProcessor*>(adapter)->release();
    adapter = nullptr;
    EXPECT_TRUE(kept.cutOff);
    EXPECT_FALSE(closed.cutOff);
}

// Dispatch failures come back as null: a refused construction quietly.
TEST_F(VST3Adapter, FailedCreationAnswersNull)
{
    // No adapter is stored in this test, so TearDown has only the settings to put back.
    MHostTestPlugin::Next.refuseCreation = true;
    EXPECT_EQ(nullptr, MVST3DispatchCreateInstance(nullptr, "Driftchamber", "Reverb"));
}

} // namespace MAudioPluginVST3AdapterTestFile
