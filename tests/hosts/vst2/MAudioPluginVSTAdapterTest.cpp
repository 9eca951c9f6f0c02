/*
 * Drives the VST2 adapter as a host does, through dispatcher opcodes, parameter calls and audio
 * blocks, and checks both the answers and the calls the adapter makes back. A test using the
 * fixture writes MHostTestPlugin::Next first, because the plug-in copies those settings when it is
 * created, then usually calls Start and renders with Block. The host object records callbacks,
 * time requests and MIDI for the assertions. Some tests add a second thread, to hold a lock or to
 * play the audio thread; the last one builds an adapter directly, without the fixture.
 */
#include "vst2/MAudioPluginVSTAdapter.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstring>
#include <atomic>
#include <memory>
#include <thread>
#include <string>
#include <vector>

#include "support/realtime/MAllocationTrap.h"
#include "MHostTestPlugin.h"
#include "MPluginServices.h"
#include "MVst2TestHost.h"
#include "core/MAudioPlugin.h"
#include "runtime/MException.h"
#include "runtime/MModule.h"
#include "parameters/MParameter.h"
#include "vst2/MVST2Entry.h"
#include "threads/MSynchronizer.h"

// This file's helpers, apart from its neighbours' in a unity build.
namespace MAudioPluginVSTAdapterTestFile
{

using namespace Vst2;

namespace
{
// The adapter behind a record created in this process.
MAudioPluginVSTAdapter* AdapterOf(AEffect* effect)
{
    // The cast yields null when the object behind the record is not this adapter, so a test can
    // assert on the result.
    return dynamic_cast<MAudioPluginVSTAdapter*>(AudioEffect::FromAeffect(effect));
}

// A host driving the entry linked into this test, with the test plug-in's
// settings and the process-wide surround switches restored afterwards.
class Vst2Adapter : public ::testing::Test
{
protected:
    // The surround switches are static and shared by the process. They are turned off here so that
    // a test starts from the plain layout, whatever ran before it.
    void SetUp() override
    {
        savedSettings = MHostTestPlugin::Next;
        savedSurround = MAudioPlugin::SurroundActivated;
        savedAmbisonics = MAudioPlugin::AmbisonicsActivated;
        MAudioPlugin::SurroundActivated = 0;
        MAudioPlugin::AmbisonicsActivated = 0;
        host.UseEntry(&VSTPluginMain);
    }
    void TearDown() override
    {
        // Closing comes before the restore, so the instance ends under the same process-wide
        // switches it ran with. This also runs after a failed ASSERT has left the test early.
        host.Close();
        MHostTestPlugin::Next = savedSettings;
        MAudioPlugin::SurroundActivated = savedSurround;
        MAudioPlugin::AmbisonicsActivated = savedAmbisonics;
    }

    // Creates the instance and brings it to the running state.
    MAudioPluginVSTAdapter* Start()
    {
        // Null means that the entry refused to create the plug-in; callers assert on it before
        // they use the host any further.
        AEffect* effect = host.Create();
        if (effect == nullptr)
            return nullptr;
        host.Dispatch(Eff::Open);
        // Rate and block size are given while the effect is still off, and MainsChanged with value
        // 1 comes last. The 64 frames match the buffers that Block passes.
        host.Dispatch(Eff::SetSampleRate, 0, 0, nullptr, 48000.0f);
        host.Dispatch(Eff::SetBlockSize, 0, 64);
        host.Dispatch(Eff::MainsChanged, 0, 1);
        return AdapterOf(effect);
    }

    // One stereo block of 64 frames on the host's own buffers.
    void Block()
    {
        // The default settings include a side chain, so four input pointers are supplied: the
        // second pair repeats the first, and both buses hear the same signal.
        float* in[4] = {input[0], input[1], input[0], input[1]};
        float* out[2] = {output[0], output[1]};
        host.ProcessReplacing(in, out, 64);
    }

    MParameter& Parameter(MAudioPluginVSTAdapter& adapter, int index)
    {
        // Reaches the plug-in's own parameter past the host interface, for checks on its
        // processing value. The index must be a valid one, as it is not checked here.
        return *adapter.GetPlugin()->GetAutomaton(index).parameter;
    }

    MVst2TestHost host;
    float input[2][64] = {};
    float output[2][64] = {};
    MHostTestPlugin::Settings savedSettings;
    signed char savedSurround = 0;
    signed char savedAmbisonics = 0;
};

// Builds a three-byte channel message whose last byte is fixed at 100, the velocity when it is a
// note. Value initialisation leaves the remaining fields zero, which lets events be compared or
// sent without stray bytes.
VstMidiEvent Midi(int delta, unsigned char status, unsigned char data1)
{
    VstMidiEvent e{};
    e.type = EventType::Midi;
    e.byteSize = sizeof(e);
    e.deltaFrames = delta;
    e.midiData[0] = static_cast<char>(status);
    e.midiData[1] = static_cast<char>(data1);
    e.midiData[2] = 100;
    return e;
}
} // namespace

// ---- entry, identity and layout -----------------------------------------------

TEST_F(Vst2Adapter, IdentityOfTheRecord)
{
    // MIDI input is turned off so that the flags and the category are those of a plain effect; the
    // next test shows how they change.
    MHostTestPlugin::Next.midiIn = false;
    MAudioPluginVSTAdapter* adapter = Start();
    ASSERT_NE(nullptr, adapter);
    AEffect* e = host.GetEffect();
    EXPECT_EQ(1, e->numPrograms);
    EXPECT_EQ(adapter->GetPlugin()->GetParameterCount(), e->numParams);
    // An editor, replacing, chunks and replacing again.
    EXPECT_EQ(1 | 16 | 32, e->flags);
    EXPECT_FLOAT_EQ(1.0f, e->ioRatio);
    EXPECT_EQ(0x44724362, e->uniqueID);
    EXPECT_EQ(1, e->version);
    EXPECT_EQ(64, e->initialDelay); // the test plug-in's latency
    EXPECT_EQ(131328, host.Dispatch(Eff::GetVendorVersion));
    EXPECT_EQ(2400, host.Dispatch(Eff::GetVstVersion));
    EXPECT_EQ(0, host.Dispatch(Eff::GetPlugCategory));
    // Bypass through the host is declined, in line with the capability answer for "bypass".
    EXPECT_EQ(0, host.Dispatch(Eff::SetBypass, 0, 1));
    EXPECT_EQ("Tarvolin", host.DispatchText(Eff::GetVendorString, 0, 64));
    EXPECT_EQ("Driftchamber", host.DispatchText(Eff::GetEffectName, 0, 32));
    EXPECT_EQ("Driftchamber", host.DispatchText(Eff::GetProductString, 0, 64));
    EXPECT_EQ("", host.DispatchText(Eff::GetProgramName, 0, 24));
    EXPECT_EQ(0, host.Dispatch(Eff::GetProgramNameIndexed, 0, 0, const_cast<char*>("x")));
    EXPECT_EQ(0, host.guardViolations);
}

TEST_F(Vst2Adapter, MIDIInWithoutInputsMakesASynth)
{
    // The two settings together make the instrument: the flags gain 256 and the category moves
    // from 0 to 2. The side chain is still on in the settings, yet numInputs is 0, because
    // noInputs takes away every input bus.
    MHostTestPlugin::Next.noInputs = true;
    MHostTestPlugin::Next.midiIn = true;
    ASSERT_NE(nullptr, Start());
    EXPECT_EQ(1 | 16 | 32 | 256, host.GetEffect()->flags);
    EXPECT_EQ(2, host.Dispatch(Eff::GetPlugCategory));
    EXPECT_EQ(0, host.GetEffect()->numInputs);
    // resume asked for MIDI.
    EXPECT_EQ(1, host.CountCalls(Host::WantMidi));
}

TEST_F(Vst2Adapter, CapabilitiesFollowTheMIDIFeatures)
{
    MHostTestPlugin::Next.midiIn = true;
    MHostTestPlugin::Next.midiOut = false;
    ASSERT_NE(nullptr, Start());
    EXPECT_EQ(1, host.Dispatch(Eff::CanDo, 0, 0, const_cast<char*>("receiveVstMidiEvent")));
    EXPECT_EQ(-1, host.Dispatch(Eff::CanDo, 0, 0, const_cast<char*>("sendVstMidiEvent")));
    // The match is case-sensitive: "bypass" is a known question answered with a firm no, -1, while
    // "Bypass" is an unknown one answered with 0.
    EXPECT_EQ(-1, host.Dispatch(Eff::CanDo, 0, 0, const_cast<char*>("bypass")));
    EXPECT_EQ(0, host.Dispatch(Eff::CanDo, 0, 0, const_cast<char*>("Bypass")));
    EXPECT_EQ(1, host.CountCalls(Host::WantMidi)); // receives MIDI: resume asks for it
}

TEST_F(Vst2Adapter, HostVersionsInputsAndSurround)
{
    // Each row pairs a host version with the layout it must get. Version 0 gets no instance. A
    // plug-in without inputs still shows two at 99 and shows none from 100 on. With surround and
    // inputs, 2200 stays at two channels and 2400 opens eight, the plug-in's maximum; without
    // inputs, 2200 already gets eight outputs.
    struct Case
    {
        std::intptr_t version;
        bool noInputs;
        bool surround;
        bool created;
        int numInputs, numOutputs;
    } cases[] = {
        {0, false, false, false, 0, 0},  {1, false, true, true, 2, 2},    {99, true, false, true, 2, 2},
        {99, false, false, true, 2, 2},  {100, true, false, true, 0, 2},  {2200, false, true, true, 2, 2},
        {2200, true, true, true, 0, 8},  {2400, false, true, true, 8, 8}, {2400, false, false, true, 2, 2},
        {2400, true, false, true, 0, 2},
    };
    for (Case const& c : cases)
    {
        // Every row has its own host, and version, settings and surround switch are all set before
        // Create, since the layout is checked on the fresh record.
        MVst2TestHost h;
        h.UseEntry(&VSTPluginMain);
        h.version = c.version;
        MHostTestPlugin::Next.noInputs = c.noInputs;
        // Without the side chain numInputs counts the main bus alone, which keeps the expected
        // numbers in the table simple.
        MHostTestPlugin::Next.sideChain = false;
        MAudioPlugin::SurroundActivated = c.surround ? 1 : 0;
        AEffect* e = h.Create();
        EXPECT_EQ(c.created, e != nullptr) << c.version;
        if (e == nullptr)
            continue;
        EXPECT_EQ(c.numInputs, e->numInputs) << c.version << " " << c.noInputs << " " << c.surround;
        EXPECT_EQ(c.numOutputs, e->numOutputs) << c.version << " " << c.noInputs << " " << c.surround;
        h.Close();
    }
}

TEST_F(Vst2Adapter, PinsAndArrangementsThroughTheDispatcher)
{
    MHostTestPlugin::Next.sideChain = false;
    ASSERT_NE(nullptr, Start());
    VstPinProperties pin{};
    // Pin indices start at 0 while labels start at 1: index 1 is "Out 2", and index 2 is already
    // past a stereo output.
    ASSERT_EQ(1, host.Dispatch(Eff::GetOutputProperties, 1, 0, &pin));
    EXPECT_STREQ("Out 2", pin.label);
    EXPECT_EQ(0, host.Dispatch(Eff::GetOutputProperties, 2, 0, &pin));
    VstSpeakerArrangement mono{};
    mono.numChannels = 1;
    VstSpeakerArrangement three{};
    three.numChannels = 3;
    // The input arrangement travels in the value argument and the output arrangement in the
    // pointer. Three inputs to one output is refused, as is a pair with either side missing.
    EXPECT_EQ(0, host.Dispatch(Eff::SetSpeakerArrangement, 0, reinterpret_cast<std::intptr_t>(&three), &mono));
    EXPECT_EQ(0, host.Dispatch(Eff::SetSpeakerArrangement, 0, 0, &mono)); // no input arrangement
    EXPECT_EQ(0, host.Dispatch(Eff::SetSpeakerArrangement, 0, reinterpret_cast<std::intptr_t>(&mono), nullptr));
    MAudioPluginVSTAdapter* adapter = AdapterOf(host.GetEffect());
    // The three refusals must have left the stereo layout as it was; a half-applied one would show
    // here.
    EXPECT_EQ(2, adapter->GetInputChannelCount());
    EXPECT_TRUE(adapter->GetLayout().layoutMatchesBuses);
    EXPECT_EQ(1, host.Dispatch(Eff::SetSpeakerArrangement, 0, reinterpret_cast<std::intptr_t>(&mono), &mono));
    EXPECT_EQ(1, adapter->GetInputChannelCount());
    EXPECT_EQ(1, adapter->GetOutputChannelCount());
    // One host channel now faces a two-channel bus, so the layout no longer matches and blocks
    // have to be mapped between the two.
    EXPECT_FALSE(adapter->GetLayout().layoutMatchesBuses);
    // Both pointers start out non-null, so finding null afterwards proves that the call wrote
    // them, even though it answers 0.
    VstSpeakerArrangement* in = &mono;
    VstSpeakerArrangement* out = &mono;
    EXPECT_EQ(0, host.Dispatch(Eff::GetSpeakerArrangement, 0, reinterpret_cast<std::intptr_t>(&in), &out));
    EXPECT_EQ(nullptr, in);
    EXPECT_EQ(nullptr, out);

    // A mono block after the next set-up: the plug-in's two inputs read host
    // input 1 and its outputs land in host output 1.
    host.Dispatch(Eff::MainsChanged, 0, 1);
    float monoIn[64], monoOut[64] = {};
    for (int i = 0; i < 64; ++i)
        monoIn[i] = 0.25f;
    // One pointer each way, as a mono host passes: reading a second entry would run past the
    // array.
    float* inputs[1] = {monoIn};
    float* outputs[1] = {monoOut};
    for (int round = 0; round < 4; ++round)
        host.ProcessReplacing(inputs, outputs, 64);
    // Only the last sample of the fourth block is judged, 256 frames in, so nothing is claimed
    // about how the output starts.
    EXPECT_FLOAT_EQ(0.25f, monoOut[63]);
}

TEST_F(Vst2Adapter, DreamIIInAnyCaseIsNeverOffline)
{
    struct Case
    {
        // The whole name is compared without regard to case. "Dream III" begins with "Dream II"
        // and must still be trusted, so a prefix match would fail here.
        char const* product;
        bool trusted;
    } cases[] = {{"Dream II", false}, {"dream ii", false}, {"DREAM II", false}, {"Dream III", true}, {"Cubase", true}};
    for (Case const& c : cases)
    {
        MVst2TestHost h;
        h.UseEntry(&VSTPluginMain);
        h.productString = c.product;
        // The host reports offline in every row; only trust in that report differs. Name and level
        // are set before Create, as the adapter settles the trust while it is being created.
        h.processLevel = ProcessLevel::Offline;
        AEffect* e = h.Create();
        ASSERT_NE(nullptr, e);
        MAudioPluginVSTAdapter* adapter = AdapterOf(e);
        EXPECT_EQ(c.trusted, adapter->IsOfflineLevelTrusted()) << c.product;
        // Setting the rate makes the plug-in take up the process level, so IsOffline can be
        // checked without a block.
        h.Dispatch(Eff::SetSampleRate, 0, 0, nullptr, 44100.0f);
        EXPECT_EQ(c.trusted, adapter->GetPlugin()->IsOffline()) << c.product;
        // The name is kept as the host spelled it; ignoring case must not alter the stored text.
        EXPECT_EQ(c.product,
                  std::string(reinterpret_cast<char const*>(adapter->hostApplicationName.GetASCII(1).GetData())));
        h.Close();
    }
}

TEST_F(Vst2Adapter, SampleRatesAtOrBelow100HzAreOnlyStored)
{
    AEffect* e = host.Create();
    ASSERT_NE(nullptr, e);
    MAudioPluginVSTAdapter* adapter = AdapterOf(e);
    host.Dispatch(Eff::SetSampleRate, 0, 0, nullptr, 48000.0f);
    EXPECT_DOUBLE_EQ(48000.0, adapter->GetPlugin()->interfaceSampleRate);
    // The limit itself is excluded: 100.0 changes only the adapter's stored rate and the plug-in
    // stays at 48000, while 100.5 gets through. 100.5 is exact in a float, so comparing it as a
    // double is sound.
    host.Dispatch(Eff::SetSampleRate, 0, 0, nullptr, 100.0f);
    EXPECT_FLOAT_EQ(100.0f, adapter->getSampleRate());
    EXPECT_DOUBLE_EQ(48000.0, adapter->GetPlugin()->interfaceSampleRate);
    host.Dispatch(Eff::SetSampleRate, 0, 0, nullptr, 100.5f);
    EXPECT_DOUBLE_EQ(100.5, adapter->GetPlugin()->interfaceSampleRate);
}

TEST_F(Vst2Adapter, ChunksAreTheStateBlobBothWays)
{
    MAudioPluginVSTAdapter* adapter = Start();
    ASSERT_NE(nullptr, adapter);
    void* bank = nullptr;
    auto bankSize = host.Dispatch(Eff::GetChunk, 0, 0, &bank);
    ASSERT_GT(bankSize, 0);
    // The chunk's memory belongs to the effect and may be reused by the next GetChunk, so the
    // bytes are copied before the second request.
    std::vector<unsigned char> saved(static_cast<unsigned char*>(bank), static_cast<unsigned char*>(bank) + bankSize);
    void* program = nullptr;
    // Index 1 asks for the program and 0 for the bank. Both must yield the same bytes, so a host
    // may store either.
    auto programSize = host.Dispatch(Eff::GetChunk, 1, 0, &program);
    ASSERT_EQ(bankSize, programSize);
    EXPECT_EQ(0, std::memcmp(program, saved.data(), saved.size()));
    EXPECT_EQ(1, host.Dispatch(Eff::SetChunk, 1, bankSize, saved.data()));
    unsigned char garbage[16] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
    // Data that is not a state is refused with 0, and so is a length of 0 although the pointer is
    // valid.
    EXPECT_EQ(0, host.Dispatch(Eff::SetChunk, 0, sizeof(garbage), garbage));
    EXPECT_EQ(0, host.Dispatch(Eff::SetChunk, 0, 0, garbage));
}

// ---- parameters and automation -------------------------------------------------

TEST_F(Vst2Adapter, HostValuesAreClampedAndReadBack)
{
    MAudioPluginVSTAdapter* adapter = Start();
    ASSERT_NE(nullptr, adapter);
    // Values outside 0 to 1 are brought to the nearer end, and 0.25 passes unchanged. A block runs
    // between write and read, so the value read has also been through processing.
    struct Case
    {
        float in;
        float out;
    } cases[] = {{-0.5f, 0.0f}, {2.0f, 1.0f}, {0.25f, 0.25f}};
    for (Case const& c : cases)
    {
        host.SetParameter(0, c.in);
        Block();
        EXPECT_FLOAT_EQ(c.out, host.GetParameter(0)) << c.in;
    }
    int const n = host.GetEffect()->numParams;
    // The index one past the last and the index -1 both answer 0 instead of reaching into the
    // list.
    EXPECT_FLOAT_EQ(0.0f, host.GetParameter(n));
    EXPECT_FLOAT_EQ(0.0f, host.GetParameter(-1));
    EXPECT_EQ(AutomationState::ReadWrite, adapter->getAutomationState());
}

TEST_F(Vst2Adapter, ParameterTextsAreBoundedAndBusyListsAnswerEmpty)
{
    MAudioPluginVSTAdapter* adapter = Start();
    ASSERT_NE(nullptr, adapter);
    EXPECT_EQ("Mix", host.DispatchText(Eff::GetParamName, 0, 25));
    EXPECT_EQ("50.0%", host.DispatchText(Eff::GetParamDisplay, 0, 25));
    EXPECT_EQ("", host.DispatchText(Eff::GetParamName, -1, 25));
    EXPECT_EQ(1, host.lastTextBytesWritten); // one zero byte
    EXPECT_EQ("", host.DispatchText(Eff::GetParamName, host.GetEffect()->numParams, 25));
    EXPECT_EQ(1, host.lastTextBytesWritten);
    // The 60-character name comes shortened to at most 24 characters.
    std::string longName = host.DispatchText(Eff::GetParamName, 4, 25);
    EXPECT_LE(longName.size(), 24u);
    EXPECT_GE(longName.size(), 8u);
    // Asks for every text of every parameter with the same room, so the guard check below covers
    // them all.
    for (int i = 0; i < host.GetEffect()->numParams; ++i)
        for (std::int32_t op : {Eff::GetParamName, Eff::GetParamDisplay, Eff::GetParamLabel})
            host.DispatchText(op, i, 25);
    EXPECT_EQ(0, host.guardViolations);

    // While another holder keeps the list, reads answer at once: 0 and empty.
    MSynchronizer& list = adapter->GetPlugin()->GetParameterAccessSynchronizer();
    // The threads take turns through this number: the holder sets 1 once it has the lock, and the
    // test sets 2 to let it go.
    std::atomic<int> stage{0};
    std::thread holder(
        [&]
        {
            list.Enter(true);
            stage = 1;
            while (stage.load() != 2)
                std::this_thread::yield();
            list.Exit();
        });
    while (stage.load() != 1)
        std::this_thread::yield();
    // These reads must not wait for the lock: the holder releases it only at stage 2, which this
    // same thread sets further down, so a waiting read would hang the test.
    EXPECT_FLOAT_EQ(0.0f, host.GetParameter(0));
    EXPECT_EQ("", host.DispatchText(Eff::GetParamName, 0, 25));
    EXPECT_EQ("", host.DispatchText(Eff::GetParamDisplay, 0, 25));
    stage = 2;
    holder.join();
    // The holder has been joined and the lock is free, so the real default is back; the 0 above
    // was only the busy answer.
    EXPECT_FLOAT_EQ(0.5f, host.GetParameter(0));
}

TEST_F(Vst2Adapter, AutomationGesturesReachTheHostAndEchoesChangeNothing)
{
    MAudioPluginVSTAdapter* adapter = Start();
    ASSERT_NE(nullptr, adapter);
    // Drops what the start-up recorded, so that the opcode list below holds the gesture alone.
    host.calls.clear();
    int echoes = 0;
    host.onAutomate = [&](std::int32_t index, float)
    {
        ++echoes;
        host.SetParameter(index, 0.9f); // a host that echoes inside its callback
    };
    adapter->StartAutomation(0);
    adapter->PerformAutomation(0, 0.75);
    adapter->ChangeParameterValue(0, 0.8);
    adapter->FinishAutomation(0);
    // Opcode 43 begins the edit, 0 reports a value and 44 ends it. PerformAutomation and
    // ChangeParameterValue each report once, which also accounts for the two echoes.
    EXPECT_EQ("43,0,0,44", host.CallOpcodes());
    EXPECT_FLOAT_EQ(0.75f, host.calls[1].opt);
    EXPECT_EQ(2, echoes);
    // The outgoing mark must be back at zero; if it stayed up, later values from the host could be
    // mistaken for echoes.
    EXPECT_EQ(0, adapter->GetPlugin()->automationOut.load());
    Block();
    // Neither the 0.9 that the host echoed nor the values announced to it are stored: the
    // parameter still has its default.
    EXPECT_FLOAT_EQ(0.5f, host.GetParameter(0)); // the echo did not come back in
}

TEST_F(Vst2Adapter, LatencyAndDisplayNotices)
{
    MAudioPluginVSTAdapter* adapter = Start();
    ASSERT_NE(nullptr, adapter);
    host.calls.clear();
    adapter->ReportLatency(0);
    EXPECT_EQ(0, host.GetEffect()->initialDelay);
    adapter->ReportLatency(128);
    EXPECT_EQ(128, host.GetEffect()->initialDelay);
    adapter->UpdateParameterNames();
    adapter->NotifyPresetChanged();
    // Each latency report sends 13, the I/O change, and the name and preset notices each send 42,
    // the display update.
    EXPECT_EQ("13,13,42,42", host.CallOpcodes());
    EXPECT_EQ(host.GetEffect()->numParams, adapter->GetPlugin()->GetParameterCount());
}

// A chunk the host loads is its own: the values it moved reach the host
// by one display update once the load is done, never as automation from
// inside the call (hosts record automation from it).
TEST_F(Vst2Adapter, AChunkTheHostLoadsSendsNoAutomationAndUpdatesTheDisplay)
{
    // Makes a load compare against the defaults as last told to the host, so the moved values
    // really are changes that could go out as automation.
    MHostTestPlugin::Next.updateAfterLoad = true;
    std::int32_t const moved[] = {0, 2, 3, 4};
    ASSERT_NE(nullptr, Start());
    // Sends each parameter to the far end from where it stands: "Mix" at 0.5 goes to 0. Steps,
    // index 1, is left alone.
    for (std::int32_t index : moved)
        host.SetParameter(index, host.GetParameter(index) < 0.5f ? 1.0f : 0.0f);
    Block();
    std::vector<float> loaded;
    // The expected values are read back rather than taken from what was sent, because a parameter
    // may snap a value to its own steps.
    for (std::int32_t index : moved)
        loaded.push_back(host.GetParameter(index));
    void* chunk = nullptr;
    auto const size = host.Dispatch(Eff::GetChunk, 0, 0, &chunk);
    ASSERT_GT(size, 0);
    // Copied before Close, since the chunk's memory goes with the instance.
    std::vector<unsigned char> saved(static_cast<unsigned char*>(chunk), static_cast<unsigned char*>(chunk) + size);
    host.Close();

    ASSERT_NE(nullptr, Start());
    // The new instance must differ from the saved state in every moved value; otherwise the equal
    // values at the end would prove nothing about the load.
    for (std::size_t i = 0; i < loaded.size(); ++i)
        ASSERT_NE(loaded[i], host.GetParameter(moved[i])) << moved[i];
    host.calls.clear();
    EXPECT_EQ(1, host.Dispatch(Eff::SetChunk, 0, static_cast<std::intptr_t>(saved.size()), saved.data()));
    EXPECT_EQ(0, host.CountCalls(Host::Automate));
    // Asserted and not merely expected, because back() on an empty list is undefined.
    ASSERT_FALSE(host.calls.empty());
    EXPECT_EQ(Host::UpdateDisplay, host.calls.back().opcode);
    for (std::size_t i = 0; i < loaded.size(); ++i)
        EXPECT_EQ(loaded[i], host.GetParameter(moved[i])) << moved[i];
}

// The host reads the delay as it switches the effect on: a change made
// while it is off is no news. A change while it is on is announced once,
// outside the host's set-up calls: from its editor idle, its run loop.
TEST_F(Vst2Adapter, ADelayChangeIsAnnouncedOnlyWhileOnAndOutsideSetUpCalls)
{
    MAudioPluginVSTAdapter* adapter = Start();
    ASSERT_NE(nullptr, adapter);
    // The entry linked into this test creates this plug-in class, so the cast is valid and gives
    // access to latencyNow.
    auto& plugin = *static_cast<MHostTestPlugin*>(adapter->GetPlugin());
    host.calls.clear();
    host.Dispatch(Eff::MainsChanged, 0, 0);
    plugin.latencyNow = 100;
    // The rate change runs a set-up that takes in the latency of 100 while the effect is off.
    // Neither idle call may announce it, before or after switching on, though initialDelay must
    // carry it.
    host.Dispatch(Eff::SetSampleRate, 0, 0, nullptr, 44100.0f);
    host.Dispatch(Eff::EditIdle);
    host.Dispatch(Eff::MainsChanged, 0, 1);
    host.Dispatch(Eff::EditIdle);
    EXPECT_EQ(100, host.GetEffect()->initialDelay);
    EXPECT_EQ(0, host.CountCalls(Host::IOChanged));

    plugin.latencyNow = 200;
    // Now the effect is on: the record shows 200 at once, but the notice waits, as SetSampleRate
    // is itself a set-up call of the host.
    host.Dispatch(Eff::SetSampleRate, 0, 0, nullptr, 48000.0f);
    EXPECT_EQ(200, host.GetEffect()->initialDelay);
    EXPECT_EQ(0, host.CountCalls(Host::IOChanged));
    host.Dispatch(Eff::EditIdle);
    // The second idle call shows that the notice is used up by the first; one change gives one
    // IOChanged.
    host.Dispatch(Eff::EditIdle);
    EXPECT_EQ(1, host.CountCalls(Host::IOChanged));
}

// ---- audio, transport and MIDI --------------------------------------------------

TEST_F(Vst2Adapter, NoOutputsOrNoFramesDoNothingAtAll)
{
    MHostTestPlugin::Next.midiIn = true;
    MAudioPluginVSTAdapter* adapter = Start();
    ASSERT_NE(nullptr, adapter);
    VstMidiEvent note = Midi(0, 0x90, 60);
    VstEvents events{};
    events.numEvents = 1;
    events.events[0] = reinterpret_cast<VstEvent*>(&note);
    host.Dispatch(Eff::ProcessEvents, 0, 0, &events);
    // Together with the note from the host there is now MIDI waiting in both directions, which the
    // two empty calls below must neither send nor lose.
    adapter->GenerateMIDIEvent(3, note.midiData);
    host.calls.clear();
    float* in[4] = {input[0], input[1], input[0], input[1]};
    float* out[2] = {output[0], output[1]};
    host.ProcessReplacing(in, nullptr, 64);
    host.ProcessReplacing(in, out, 0);
    // An empty list means that the adapter called the host for nothing at all in those two calls.
    EXPECT_EQ("", host.CallOpcodes());
    EXPECT_TRUE(host.receivedEvents.empty());
    Block();
    EXPECT_EQ(1, host.receivedBlocks); // the plug-in's event went out with the next block
}

TEST_F(Vst2Adapter, TransportReachesTheInterfaceEachBlock)
{
    MAudioPluginVSTAdapter* adapter = Start();
    ASSERT_NE(nullptr, adapter);
    host.timeInfo = VstTimeInfo{};
    // Both positions lie slightly off a whole number: 96000.4 must arrive as sample 96000 and the
    // bar start 11.9999 as 12.0, so a bar start cut down to 11 would fail.
    host.timeInfo.samplePos = 96000.4;
    host.timeInfo.tempo = 90.0;
    host.timeInfo.ppqPos = 12.5;
    host.timeInfo.barStartPos = 11.9999;
    host.timeInfo.timeSigNumerator = 6;
    host.timeInfo.timeSigDenominator = 8;
    host.timeInfo.flags = TimeFlag::TransportPlaying | TimeFlag::TempoValid | TimeFlag::PpqPosValid |
                          TimeFlag::BarsValid | TimeFlag::TimeSigValid;
    host.timeMasks.clear();
    Block();
    // The time is asked for exactly once per block, so all its fields describe the same moment.
    ASSERT_EQ(1u, host.timeMasks.size());
    EXPECT_EQ(0x3ec7, host.timeMasks[0]);
    EXPECT_EQ(96000, adapter->hostTransport.samplePosition);
    EXPECT_EQ(90.0, adapter->hostTransport.tempo);
    EXPECT_EQ(12.0, adapter->hostTransport.barStart);
    EXPECT_EQ(6, adapter->hostTransport.timeSignatureNumerator);
    EXPECT_EQ(1, adapter->hostTransport.flags & 1);

    host.hasTimeInfo = false;
    Block();
    // Without time information the fields become -1 for unknown; the 90 and 96000 of the previous
    // block must not linger.
    EXPECT_EQ(-1.0, adapter->hostTransport.tempo);
    EXPECT_EQ(-1, adapter->hostTransport.samplePosition);

    // Offline from the song start: the plug-in derives the positions.
    host.hasTimeInfo = true;
    host.processLevel = ProcessLevel::Offline;
    // Sample 0 and quarter 0 with an offline level are treated as unknown positions, so that the
    // plug-in counts for itself. The flags do not say playing, yet bit 0 must be set in the
    // transport afterwards.
    host.timeInfo.samplePos = 0.0;
    host.timeInfo.ppqPos = 0.0;
    host.timeInfo.flags = TimeFlag::PpqPosValid;
    Block();
    // The block only notes the level; the main thread's idle call sets the
    // plug-in up for it.
    EXPECT_FALSE(adapter->GetPlugin()->IsOffline());
    host.Dispatch(Eff::EditIdle);
    EXPECT_TRUE(adapter->GetPlugin()->IsOffline());
    EXPECT_EQ(-1, adapter->hostTransport.samplePosition);
    EXPECT_EQ(-1.0, adapter->hostTransport.position);
    EXPECT_EQ(1, adapter->hostTransport.flags & 1);
}

TEST_F(Vst2Adapter, HostMIDIKeepsOrderDropsSysExAndReachesThePlugin)
{
    MHostTestPlugin::Next.midiIn = true;
    MHostTestPlugin::Next.midiOut = true;
    MAudioPluginVSTAdapter* adapter = Start();
    ASSERT_NE(nullptr, adapter);
    adapter->GetPlugin()->midiThru = 1; // what the plug-in receives comes back out
    // The last event has offset 0 and follows two at offset 5. It must still come out last, which
    // shows that arrival order is kept and nothing is sorted by offset.
    VstMidiEvent a = Midi(5, 0x90, 60), b = Midi(5, 0x90, 61), c = Midi(0, 0x80, 60);
    VstEvent sysex{};
    sysex.type = EventType::SysEx;
    sysex.byteSize = sizeof(sysex);
    // The event pointers sit at the end of the structure, so the memory is sized for four of them
    // and then released as raw memory.
    VstEvents* events = static_cast<VstEvents*>(::operator new(VstEventsSize(4)));
    events->numEvents = 4;
    events->reserved = 0;
    VstEvent** slots = events->events;
    slots[0] = reinterpret_cast<VstEvent*>(&a);
    slots[1] = &sysex;
    slots[2] = reinterpret_cast<VstEvent*>(&b);
    slots[3] = reinterpret_cast<VstEvent*>(&c);
    EXPECT_EQ(1, host.Dispatch(Eff::ProcessEvents, 0, 0, events));
    ::operator delete(events);
    Block();
    // Four events went in and three come back: the SysEx in the second slot is dropped without
    // disturbing its neighbours.
    ASSERT_EQ(3u, host.receivedEvents.size());
    EXPECT_EQ(1, host.receivedBlocks);
    EXPECT_EQ(60, host.receivedEvents[0].midiData[1]);
    EXPECT_EQ(61, host.receivedEvents[1].midiData[1]);
    EXPECT_EQ(5, host.receivedEvents[1].deltaFrames);
    EXPECT_EQ(static_cast<char>(0x80), host.receivedEvents[2].midiData[0]);
    // A list without events is still accepted with 1.
    VstEvents empty{};
    EXPECT_EQ(1, host.Dispatch(Eff::ProcessEvents, 0, 0, &empty));
}

TEST_F(Vst2Adapter, PluginMIDIGoesOutAsFullEventsInOneBlock)
{
    MAudioPluginVSTAdapter* adapter = Start();
    ASSERT_NE(nullptr, adapter);
    // The fourth byte, 55, is no part of the note message, but the comparison below covers the
    // full record and expects it to be passed along.
    char first[4] = {static_cast<char>(0x90), 64, 127, 55};
    char second[4] = {static_cast<char>(0xB0), 7, 100, 0};
    adapter->GenerateMIDIEvent(7, first);
    adapter->GenerateMIDIEvent(7, second);
    Block();
    ASSERT_EQ(2u, host.receivedEvents.size());
    EXPECT_EQ(1, host.receivedBlocks);
    // Every field not set here stays zero, and memcmp then requires the same of the event
    // received, so stray bytes in unused fields would fail.
    VstMidiEvent expected{};
    expected.type = 1;
    expected.byteSize = 32;
    expected.deltaFrames = 7;
    std::memcpy(expected.midiData, first, 4);
    EXPECT_EQ(0, std::memcmp(&expected, &host.receivedEvents[0], sizeof(expected)));
    // The 7 here is the second message's first data byte, not the offset that happens to have the
    // same number.
    EXPECT_EQ(7, host.receivedEvents[1].midiData[1]); // same offset, generated order
    Block();
    EXPECT_EQ(1, host.receivedBlocks); // nothing new, nothing sent
}

TEST_F(Vst2Adapter, HostMIDIQueueIsCapped)
{
    MHostTestPlugin::Next.midiIn = true;
    MAudioPluginVSTAdapter* adapter = Start();
    ASSERT_NE(nullptr, adapter);
    VstMidiEvent note = Midi(0, 0x90, 60);
    VstEvents events{};
    events.numEvents = 1;
    events.events[0] = reinterpret_cast<VstEvent*>(&note);
    // No block runs in between, so nothing empties the queue: it takes 1024 events and counts the
    // other 76 as dropped.
    for (int i = 0; i < 1100; ++i)
        host.Dispatch(Eff::ProcessEvents, 0, 0, &events);
    EXPECT_EQ(1100 - 1024, adapter->GetDroppedMIDIIn());
}

TEST_F(Vst2Adapter, ProcessReplacingAllocatesNothing)
{
    if (!MAllocationTrap::Available())
        GTEST_SKIP() << "the sanitizer owns the allocator";
    MHostTestPlugin::Next.midiIn = true;
    MHostTestPlugin::Next.midiOut = true;
    MAudioPluginVSTAdapter* adapter = Start();
    ASSERT_NE(nullptr, adapter);
    adapter->GetPlugin()->midiThru = 1;
    Block(); // the first block may finish lazy set-up
    std::vector<VstMidiEvent> notes;
    for (int i = 0; i < 64; ++i)
        notes.push_back(Midi(i, 0x90, static_cast<unsigned char>(i)));
    VstEvents* events = static_cast<VstEvents*>(::operator new(VstEventsSize(64)));
    events->numEvents = 64;
    VstEvent** slots = events->events;
    for (int i = 0; i < 64; ++i)
        slots[i] = reinterpret_cast<VstEvent*>(&notes[i]);
    // The test host records into these vectors from inside the trap. Their room is reserved
    // beforehand, so that growth of the recording is not counted against the adapter.
    host.receivedEvents.reserve(1024);
    host.calls.reserve(1024);
    host.timeMasks.reserve(1024);
    long allocations = 0;
    {
        // The trap covers one block without new MIDI, the delivery of 64 notes and the block that
        // sends them back out. The count is taken inside its scope and checked outside, where the
        // test framework may allocate freely.
        MAllocationTrap trap;
        Block();
        host.Dispatch(Eff::ProcessEvents, 0, 0, events);
        Block();
        allocations = trap.GetCount();
    }
    ::operator delete(events);
    EXPECT_EQ(0, allocations);
    // All 64 notes made the round trip, so the zero above was not reached by skipping the MIDI
    // work.
    EXPECT_EQ(64u, host.receivedEvents.size());
}

// A host that changes its process level between blocks (a bounce starts or
// ends): the blocks only note it, allocating nothing and rendering on in
// the mode they were set up for; the set-up for the new level runs on the
// main thread at the next idle call, start of processing or resume.
TEST_F(Vst2Adapter, AProcessLevelChangeIsSetUpOnTheMainThread)
{
    MAudioPluginVSTAdapter* adapter = Start();
    ASSERT_NE(nullptr, adapter);
    // Recording is off so that the host's own call list cannot grow, and allocate, inside the
    // trap.
    host.recordCalls = false;
    Block();
    MAudioPlugin& plugin = *adapter->GetPlugin();
    struct Step
    {
        char const* how;
        std::int32_t opcode;
        std::intptr_t value;
    } const steps[] = {{"idle", Eff::EditIdle, 0}, {"start", Eff::StartProcess, 0}, {"resume", Eff::MainsChanged, 1}};
    bool offline = false;
    for (Step const& step : steps)
    {
        // The level flips with every step: idle must bring offline, start brings realtime back,
        // and resume brings offline again. Each call therefore has a real change to serve.
        offline = !offline;
        host.processLevel = offline ? ProcessLevel::Offline : ProcessLevel::Realtime;
        long allocations = 0;
        {
            MAllocationTrap trap;
            Block();
            Block();
            allocations = trap.GetCount();
        }
        if (MAllocationTrap::Available())
        {
            EXPECT_EQ(0, allocations) << step.how;
        }
        // After two blocks at the new level the plug-in is still in the old mode; only the
        // dispatcher call below may switch it.
        EXPECT_EQ(!offline, plugin.IsOffline()) << step.how;
        host.Dispatch(step.opcode, 0, step.value);
        EXPECT_EQ(offline, plugin.IsOffline()) << step.how;
        // Calling it again returns false, since the opcode has already served the pending level.
        EXPECT_FALSE(adapter->ServeProcessLevel()) << step.how << ": nothing is left to set up";
    }
}

TEST_F(Vst2Adapter, ALevelSetUpWhileBlocksRunLeavesTheBlocksAlone)
{
    // The host's idle calls come while its audio thread renders: the set-up
    // they run rewrites the plug-in's layout fields, which a block reads
    // only as set-up published them (the thread sanitizer's case).
    MAudioPluginVSTAdapter* adapter = Start();
    ASSERT_NE(nullptr, adapter);
    host.recordCalls = false;
    std::atomic<bool> stop{false};
    std::atomic<int> blocks{0};
    std::thread audio(
        [&]
        {
            for (int n = 0; !stop.load(); ++n)
            {
                // The level changes every four blocks: 0 to 3 are realtime, 4 to 7 offline, and so
                // on, which keeps giving the main thread set-ups to run.
                host.processLevel = (n / 4) % 2 != 0 ? ProcessLevel::Offline : ProcessLevel::Realtime;
                Block();
                blocks.fetch_add(1);
            }
        });
    int served = 0;
    auto const deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    // Runs until there were 20 counted set-ups and 200 blocks, so that the threads really overlap;
    // the deadline ends the loop on a slow machine.
    while ((served < 20 || blocks.load() < 200) && std::chrono::steady_clock::now() < deadline)
    {
        // Served directly so that the result can be counted. The idle call after it may serve a
        // level too, which the count then does not include.
        served += adapter->ServeProcessLevel() ? 1 : 0;
        host.Dispatch(Eff::EditIdle, 0, 0);
        std::this_thread::yield();
    }
    stop.store(true);
    audio.join();
    // Only more than none is required, because the loop may have ended at its deadline.
    EXPECT_GT(served, 0);
    host.processLevel = ProcessLevel::Realtime;
    // With the audio thread joined, one last block notes realtime and the idle call sets it up, so
    // the final mode does not depend on where the thread stopped.
    Block();
    host.Dispatch(Eff::EditIdle, 0, 0);
    EXPECT_FALSE(adapter->GetPlugin()->IsOffline());
    for (float const sample : output[0])
        EXPECT_TRUE(std::isfinite(sample));
}

TEST_F(Vst2Adapter, MainThreadValuesBesideTheAudioThreadNeverSendABlockTheBusyWayAndTheLastLands)
{
    // The host sets "Mix" on its main thread over and over while its audio
    // thread renders; each block plays "Mix" (the DC probe), and a block
    // that found the plug-in's locks held would play the plain input.
    MHostTestPlugin::Next.dcProbe = true;
    MAudioPluginVSTAdapter* adapter = Start();
    ASSERT_NE(nullptr, adapter);
    host.recordCalls = false;
    // Differs from every value "Mix" is given here, so plain input in the output cannot be taken
    // for a probe value. It is exact in a float, which allows comparing with ==.
    constexpr float Plain = 0.0625f;
    for (auto& channel : input)
        for (float& sample : channel)
            sample = Plain;
    Block();
    std::atomic<bool> stop{false};
    std::atomic<int> blocks{0};
    std::atomic<int> busy{0};
    std::thread audio(
        [&]
        {
            while (!stop.load())
            {
                Block();
                // A block counts as busy when its first and last samples are both the plain input.
                // The buffers are read on the thread that rendered them, with no other thread
                // writing there.
                busy.fetch_add(output[0][0] == Plain && output[0][63] == Plain ? 1 : 0);
                blocks.fetch_add(1);
            }
        });
    auto const deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    for (int i = 0; (i < 20000 || blocks.load() < 500) && std::chrono::steady_clock::now() < deadline; ++i)
        host.SetParameter(0, i % 2 != 0 ? 0.75f : 0.25f);
    // The loop sets only 0.25 and 0.75, so a 0.5 in the output can come from nothing but this last
    // write.
    host.SetParameter(0, 0.5f);
    EXPECT_FLOAT_EQ(host.GetParameter(0), 0.5f) << "read back at once";
    // Waits for three further blocks, so at least one begins after the last write and must play
    // it. The extra 20 seconds bound the wait.
    int const seen = blocks.load();
    while (blocks.load() < seen + 3 && std::chrono::steady_clock::now() < deadline + std::chrono::seconds(20))
        std::this_thread::yield();
    stop.store(true);
    audio.join();
    EXPECT_EQ(busy.load(), 0) << "of " << blocks.load() << " blocks";
    // Checked after the join, when no block can still be changing the processing value or the
    // output.
    EXPECT_DOUBLE_EQ(Parameter(*adapter, 0).GetParameterProcessing(), 0.5);
    EXPECT_FLOAT_EQ(output[0][63], 0.5f);
}

TEST(Vst2AdapterConstruction, FailureInTheGuardedStepsIsReported)
{
    // A plug-in whose bus names cannot be given: the adapter shows the
    // message and marks itself failed, so the entry hands out nothing.
    class MFailingPlugin : public MHostTestPlugin
    {
    public:
        using MHostTestPlugin::MHostTestPlugin;
        MStringT<60> GetInputBusName(int) override { throw MException(MStringT<60>("No bus names.")); }
    };
    // Static because the member function of a local struct cannot use an automatic variable of the
    // enclosing test.
    static std::string shown;
    struct : MPluginMessages
    {
        bool ShowMessageBox(MStringT<60> const& text) override
        {
            shown = reinterpret_cast<char const*>(text.GetASCII(1).GetData());
            return true;
        }
    } messages;
    // Install hands back the previous receiver, which is put back at the end; the local object
    // must not stay installed once the test returns.
    MPluginMessages* const savedMessages = MPluginMessages::Installed.Install(&messages);
    MDLLEXPORTENTER(MStringT<60>("Driftchamber"));
    MPluginCreateParams params(MStringT<60>("Driftchamber"), MStringT<60>("Reverb"));
    auto* plugin = new MFailingPlugin(params);
    MVst2TestHost host;
    // Captures nothing, so it converts to the plain function pointer that the adapter takes. It
    // reports version 2400 and answers 0 to everything else.
    auto callback = [](AEffect*, std::int32_t opcode, std::int32_t, std::intptr_t, void*, float) -> std::intptr_t
    {
        return opcode == Host::Version ? 2400 : 0;
    };
    // Built directly and not through the entry, so that the failed adapter stays in hand and can
    // be examined. The exception from the bus name must end inside its constructor; escaping, it
    // would fail the test here.
    auto* adapter = new MAudioPluginVSTAdapter(callback, *plugin, MVST2ProductCode);
    EXPECT_TRUE(adapter->IsConstructionFailed());
    EXPECT_EQ("No bus names.", shown);
    delete adapter; // takes the plug-in with it
    MPluginMessages::Installed.Install(savedMessages);
}

} // namespace MAudioPluginVSTAdapterTestFile
