#include "vst3/MAudioPluginVST3Adapter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "HostTestSupport.h"
#include "MVST3HostObjects.h"
#include "pluginterfaces/vst/ivstmessage.h"
#include "pluginterfaces/vst/ivstmidicontrollers.h"
#include "pluginterfaces/vst/ivstprocesscontext.h"
#include "public.sdk/source/common/memorystream.h"
#include "public.sdk/source/vst/hosting/hostclasses.h"
#include "testplugin/MHostTestPlugin.h"

// This file's helpers, apart from its neighbours' in a unity build.
namespace MAudioPluginVST3ControllerTestFile
{

using namespace Steinberg;
using namespace Steinberg::Vst;

namespace
{
std::string Utf8(TChar const* units)
{
    std::string text;
    for (int i = 0; i < 128 && units[i] != 0; ++i)
        text += static_cast<char>(units[i]);
    return text;
}

// An initialised and set-up instance of the test plug-in, as a host leaves
// it before its first block.
class VST3Controller : public HostTest
{
protected:
    void TearDown() override
    {
        Destroy();
        MHostTestPlugin::Next = MHostTestPlugin::Settings();
        HostTest::TearDown();
    }
    void Create()
    {
        FUnknown* made = MVST3DispatchCreateInstance(nullptr, "Driftchamber", "Reverb");
        ASSERT_NE(nullptr, made);
        adapter = static_cast<MAudioPluginVST3Adapter*>(static_cast<IAudioProcessor*>(made));
        ASSERT_EQ(kResultOk, static_cast<IComponent*>(adapter)->initialize(&host));
        ProcessSetup setup = {kRealtime, kSample32, 512, 48000.0};
        ASSERT_EQ(kResultOk, adapter->setupProcessing(setup));
        ASSERT_EQ(kResultOk, static_cast<IComponent*>(adapter)->setActive(true));
        ASSERT_EQ(kResultOk, adapter->setProcessing(true));
    }
    void Destroy()
    {
        if (adapter == nullptr)
            return;
        adapter->setComponentHandler(nullptr);
        static_cast<IComponent*>(adapter)->terminate();
        static_cast<IAudioProcessor*>(adapter)->release();
        adapter = nullptr;
    }
    MHostTestPlugin& Plugin() { return *static_cast<MHostTestPlugin*>(adapter->GetPlugin()); }
    // One block of frames samples with the given changes, events and context.
    tresult Block(int frames, MVST3ParameterChanges* changes = nullptr, IEventList* in = nullptr,
                  IEventList* out = nullptr, ProcessContext* context = nullptr)
    {
        std::vector<int> inputs(
            static_cast<std::size_t>(static_cast<IComponent*>(adapter)->getBusCount(kAudio, kInput)), 2);
        std::vector<int> outputs(
            static_cast<std::size_t>(static_cast<IComponent*>(adapter)->getBusCount(kAudio, kOutput)), 2);
        buffers.Prepare(inputs, outputs, std::max(frames, 1));
        ProcessData data;
        buffers.Bind(data, frames);
        data.inputParameterChanges = changes;
        data.inputEvents = in;
        data.outputEvents = out;
        data.processContext = context;
        return adapter->process(data);
    }
    // The four bytes of every MIDI message queued for the plug-in's next
    // block.
    std::vector<std::vector<int>> QueuedMIDI()
    {
        std::vector<std::vector<int>> messages;
        auto& queue = Plugin().midiEventQueue;
        for (int i = 0; i < queue.GetCount(); ++i)
            messages.push_back({queue[i].bytes[0], queue[i].bytes[1], queue[i].bytes[2], queue[i].bytes[3]});
        return messages;
    }

    HostApplication host;
    MVST3ProcessBuffers buffers;
    MAudioPluginVST3Adapter* adapter = nullptr;
};
} // namespace

// The plug-in's parameters, then "Bypass", then the controller parameters
// of one channel when the plug-in has inputs, of sixteen when it has none.
TEST_F(VST3Controller, ParameterListHoldsPluginBypassAndControllerEntries)
{
    struct Case
    {
        bool noInputs;
        int channels;
    };
    for (Case c : {Case{false, 1}, Case{true, 16}})
    {
        MHostTestPlugin::Next.noInputs = c.noInputs;
        Create();
        int const own = Plugin().GetParameterCount();
        ASSERT_GT(own, 0);
        ASSERT_EQ(own + 1 + 130 * c.channels, adapter->getParameterCount()) << c.channels;
        ParameterInfo info = {};
        for (int i = 0; i < own; ++i)
        {
            ASSERT_EQ(kResultOk, adapter->getParameterInfo(i, info));
            EXPECT_EQ(static_cast<ParamID>(i), info.id);
            EXPECT_EQ(ParameterInfo::kCanAutomate, info.flags);
            EXPECT_EQ(0, info.unitId);
        }
        ASSERT_EQ(kResultOk, adapter->getParameterInfo(own, info));
        EXPECT_EQ(32767u, info.id);
        EXPECT_EQ("Bypass", Utf8(info.title));
        EXPECT_EQ(1, info.stepCount);
        EXPECT_EQ(0x10001, info.flags);
        ASSERT_EQ(kResultOk, adapter->getParameterInfo(own + 1, info));
        EXPECT_EQ(10000u, info.id);
        EXPECT_EQ(c.channels == 1 ? "MIDI CC 0" : "MIDI CC 0 channel 1", Utf8(info.title));
        EXPECT_EQ(0, info.flags);
        ASSERT_EQ(kResultOk, adapter->getParameterInfo(own + 130 * c.channels, info));
        EXPECT_EQ(c.channels == 1 ? 10129u : 10129u + 130u * 15u, info.id);
        if (c.channels == 16)
        {
            // Controller 7 on the third channel.
            ASSERT_EQ(kResultOk, adapter->getParameterInfo(own + 1 + 7 * 16 + 2, info));
            EXPECT_EQ(10267u, info.id);
            EXPECT_EQ("MIDI CC 7 channel 3", Utf8(info.title));
        }
        Destroy();
    }
}

// Titles, steps and defaults come from the plug-in's parameters; a long
// title is cut to 127 characters.
TEST_F(VST3Controller, PluginEntriesCarryTitleStepsAndDefault)
{
    Create();
    int const own = Plugin().GetParameterCount();
    bool sawSteps = false;
    for (int i = 0; i < own; ++i)
    {
        ParameterInfo info = {};
        ASSERT_EQ(kResultOk, adapter->getParameterInfo(i, info));
        MParameter* parameter = Plugin().GetAutomaton(i).parameter;
        EXPECT_EQ(HostText(Plugin().GetParameterIDForHost(i, 0)).substr(0, 127), Utf8(info.title)) << i;
        EXPECT_EQ(std::max(parameter->GetParameterValueCount() - 1, 0), info.stepCount) << i;
        EXPECT_EQ(static_cast<double>(static_cast<float>(parameter->GetParameterDefaultValue())),
                  info.defaultNormalizedValue)
            << i;
        sawSteps = sawSteps || info.stepCount == 6;
    }
    EXPECT_TRUE(sawSteps);
}

// The host's value wins until the next block, then the plug-in's own.
TEST_F(VST3Controller, HostValuesAreCachedUntilTheNextBlock)
{
    Create();
    double const own = adapter->getParamNormalized(0);
    EXPECT_EQ(kResultOk, adapter->setParamNormalized(0, 0.25));
    EXPECT_EQ(0.25, adapter->getParamNormalized(0));
    EXPECT_EQ(kResultOk, Block(64));
    EXPECT_EQ(own, adapter->getParamNormalized(0));
}

// Hosts read back what they set, "Bypass" and the MIDI controller entries
// included (the SDK's validator checks "Bypass" so); after the block that
// carries the same changes, "Bypass" is the plug-in's own state.
TEST_F(VST3Controller, EveryIdentifierReadsBackWhatTheHostSet)
{
    Create();
    struct Case
    {
        ParamID id;
        double value;
    };
    Case const cases[] = {{0, 0.25}, {32767, 1.0}, {10005, 0.5}, {10129, 1.0}};
    MVST3ParameterChanges changes;
    for (Case const& c : cases)
    {
        EXPECT_EQ(kResultOk, adapter->setParamNormalized(c.id, c.value)) << c.id;
        EXPECT_EQ(c.value, adapter->getParamNormalized(c.id)) << c.id;
        int32 index = 0;
        changes.addParameterData(c.id, index)->addPoint(0, c.value, index);
    }
    EXPECT_EQ(kResultOk, Block(64, &changes));
    EXPECT_TRUE(Plugin().bypass.IsOn());
    EXPECT_EQ(1.0, adapter->getParamNormalized(32767));
    EXPECT_EQ(0.5, adapter->getParamNormalized(10005));
    EXPECT_EQ(1.0, adapter->getParamNormalized(10129));
}

// A state load shows the loaded values at once, not what the host set
// before it.
TEST_F(VST3Controller, StateLoadReplacesTheHostValues)
{
    Create();
    MemoryStream saved;
    ASSERT_EQ(kResultOk, static_cast<IEditController*>(adapter)->getState(&saved));
    double const own = adapter->getParamNormalized(0);
    ASSERT_NE(0.25, own);
    adapter->setParamNormalized(0, 0.25);
    adapter->setParamNormalized(32767, 1.0);
    saved.seek(0, IBStream::kIBSeekSet, nullptr);
    ASSERT_EQ(kResultOk, static_cast<IEditController*>(adapter)->setState(&saved));
    EXPECT_EQ(own, adapter->getParamNormalized(0));
    EXPECT_EQ(0.0, adapter->getParamNormalized(32767));
}

TEST_F(VST3Controller, TextsAndValuesOfTheExtraParameters)
{
    Create();
    struct Case
    {
        ParamID id;
        double value;
        char const* text;
    };
    Case const cases[] = {
        {32767, 1.0, "On"}, {32767, 0.5, "Off"}, {32767, 0.0, "Off"}, {10005, 0.5, "0.5000"}, {10129, 1.0, "1.0000"}};
    for (Case const& c : cases)
    {
        String128 text = {};
        ASSERT_EQ(kResultOk, adapter->getParamStringByValue(c.id, c.value, text)) << c.id;
        EXPECT_EQ(c.text, Utf8(text)) << c.id << " " << c.value;
    }
    EXPECT_EQ(0.0, adapter->getParamNormalized(10005));
    // A number reads as itself, limited to the range; a word fails and
    // leaves the value alone.
    TChar typed[] = {'4', '2', 0};
    TChar word[] = {'x', 'y', 'z', 0};
    ParamValue value = 0.25;
    EXPECT_EQ(kResultOk, adapter->getParamValueByString(10005, typed, value));
    EXPECT_EQ(1.0, value);
    value = 0.25;
    EXPECT_EQ(kResultFalse, adapter->getParamValueByString(10005, word, value));
    EXPECT_EQ(0.25, value);
    EXPECT_EQ(kResultOk, adapter->getParamValueByString(32767, typed, value));
    EXPECT_EQ(1.0, value);
    EXPECT_EQ(kResultFalse, adapter->getParamValueByString(32767, word, value));
    EXPECT_EQ(1.0, value);
}

TEST_F(VST3Controller, MidiMappingFollowsTheInputBuses)
{
    struct Case
    {
        bool noInputs;
        int16 channel;
        CtrlNumber controller;
        tresult result;
        ParamID id;
    };
    Case const cases[] = {{false, 5, 7, kResultOk, 10007},   {true, 5, 7, kResultOk, 10657},
                          {false, 0, 129, kResultOk, 10129}, {true, 15, 128, kResultOk, 10000 + 128 + 130 * 15},
                          {false, 0, 130, kResultFalse, 0},  {true, 16, 7, kResultFalse, 0}};
    for (Case const& c : cases)
    {
        MHostTestPlugin::Next.noInputs = c.noInputs;
        Create();
        ParamID id = 0;
        EXPECT_EQ(c.result, adapter->getMidiControllerAssignment(0, c.channel, c.controller, id)) << c.controller;
        if (c.result == kResultOk)
        {
            EXPECT_EQ(c.id, id) << c.controller;
        }
        Destroy();
    }
}

TEST_F(VST3Controller, OneRootUnitWithOneProgramListOf128)
{
    Create();
    UnitInfo unit = {};
    ASSERT_EQ(kResultOk, adapter->getUnitInfo(0, unit));
    EXPECT_EQ(0, unit.id);
    EXPECT_EQ(-1, unit.parentUnitId);
    EXPECT_EQ("Root", Utf8(unit.name));
    EXPECT_EQ(32766, unit.programListId);
    EXPECT_EQ(kResultFalse, adapter->getUnitInfo(1, unit));
    ProgramListInfo list = {};
    ASSERT_EQ(kResultOk, adapter->getProgramListInfo(0, list));
    EXPECT_EQ("Presets", Utf8(list.name));
    EXPECT_EQ(128, list.programCount);
    EXPECT_EQ(kResultFalse, adapter->getProgramListInfo(1, list));
    String128 name = {};
    ASSERT_EQ(kResultOk, adapter->getProgramName(32766, 5, name));
    EXPECT_EQ("5", Utf8(name));
    EXPECT_EQ(kResultFalse, adapter->getProgramName(1, 5, name));
    EXPECT_EQ(kResultFalse, adapter->hasProgramPitchNames(32766, 0));
    EXPECT_EQ(kResultFalse, adapter->getProgramPitchName(32766, 0, 60, name));
}

// Points of controller parameters become MIDI messages, bypass acts at once
// and the program list selects a program.
TEST_F(VST3Controller, ParameterPointsOfTheExtraIdentifiers)
{
    Create();
    struct Case
    {
        ParamID id;
        double value;
        std::vector<int> message;
    };
    Case const cases[] = {{10000 + 7 + 130 * 2, 1.0, {0xB2, 7, 127, 1}},
                          {10128, 0.5, {0xD0, 64, 0, 1}},
                          {10129, 0.5, {0xE0, 0, 64, 1}},
                          {10129, 1.0, {0xE0, 127, 127, 1}},
                          {10001, 0.0, {0xB0, 1, 0, 1}}};
    for (Case const& c : cases)
    {
        Plugin().midiEventQueue.Clear(false, false);
        adapter->ProcessParameterChangeNoGUI(c.id, 10, c.value);
        auto const queued = QueuedMIDI();
        ASSERT_EQ(1u, queued.size()) << c.id;
        EXPECT_EQ(c.message, queued[0]) << c.id;
    }
    adapter->ProcessParameterChangeNoGUI(32767, 100, 0.6);
    EXPECT_TRUE(Plugin().bypass.IsOn());
    adapter->ProcessParameterChangeNoGUI(32767, 100, 0.5);
    EXPECT_FALSE(Plugin().bypass.IsOn());
    adapter->ProcessParameterChangeNoGUI(32766, 0, 1.0);
    adapter->ProcessParameterChangeNoGUI(32766, 0, 0.0);
    EXPECT_EQ((std::vector<int>{127, 0}), Plugin().programs);
}

// A flush call without samples still applies its points.
TEST_F(VST3Controller, FlushCallAppliesItsPoints)
{
    Create();
    MVST3ParameterChanges changes;
    int32 index = 0;
    changes.addParameterData(32767, index)->addPoint(0, 1.0, index);
    EXPECT_EQ(kResultOk, Block(0, &changes));
    EXPECT_TRUE(Plugin().bypass.IsOn());
}

// More than 100 queues are all applied.
TEST_F(VST3Controller, EveryQueueIsAppliedWhateverTheirNumber)
{
    Create();
    MVST3ParameterChanges changes;
    int32 index = 0;
    for (int c = 0; c < 101; ++c)
        changes.addParameterData(10000 + c % 128, index)->addPoint(5, 1.0, index);
    changes.addParameterData(32767, index)->addPoint(0, 1.0, index);
    Plugin().midiEventQueue.Clear(false, false);
    int const before = Plugin().midiEventQueue.GetCount();
    for (std::size_t q = 0; q + 1 < changes.queues.size(); ++q)
        adapter->ProcessParameterChangeNoGUI(changes.queues[q]->id, 5, 1.0);
    EXPECT_EQ(before + 101, Plugin().midiEventQueue.GetCount());
    Plugin().midiEventQueue.Clear(false, false);
    EXPECT_EQ(kResultOk, Block(64, &changes));
    EXPECT_TRUE(Plugin().bypass.IsOn());
}

// Input events reach the plug-in as four-byte messages; system exclusive
// data does not.
TEST_F(VST3Controller, InputEventsBecomeFourByteMessages)
{
    Create();
    MVST3EventList events;
    Event on = {};
    on.type = Event::kNoteOnEvent;
    on.sampleOffset = 3;
    on.noteOn = {2, 60, 0.0f, 0.5f, 0, -1};
    Event silentOn = on;
    silentOn.noteOn.velocity = 0.0f;
    Event off = {};
    off.type = Event::kNoteOffEvent;
    off.noteOff = {1, 61, 1.0f, -1, 0.0f};
    Event pressure = {};
    pressure.type = Event::kPolyPressureEvent;
    pressure.polyPressure = {0, 62, 0.25f, -1};
    uint8 channelBytes[3] = {0xC3, 9, 0};
    Event program = {};
    program.type = Event::kDataEvent;
    program.data = {3, DataEvent::kMidiSysEx + 1, channelBytes};
    uint8 sysex[6] = {0xF0, 1, 2, 3, 4, 0xF7};
    Event exclusive = {};
    exclusive.type = Event::kDataEvent;
    exclusive.data = {6, DataEvent::kMidiSysEx, sysex};
    for (Event* e : {&on, &silentOn, &off, &pressure, &program, &exclusive})
        events.addEvent(*e);
    Plugin().midiEventQueue.Clear(false, false);
    // Schedule without running the block, to see what was queued.
    ProcessData data;
    data.numSamples = 64;
    data.inputEvents = &events;
    adapter->process(data);
    auto const queued = QueuedMIDI();
    std::vector<std::vector<int>> const expected = {
        {0x92, 60, 64, 1}, {0x82, 60, 0, 1}, {0x81, 61, 127, 1}, {0xA0, 62, 32, 1}, {0xC3, 9, 0, 1}};
    EXPECT_EQ(expected, queued);
}

// MIDI the plug-in emits reaches the host as events of the block.
TEST_F(VST3Controller, EmittedMidiReachesTheHostAsEvents)
{
    Create();
    struct Case
    {
        std::vector<int> message;
        uint16 type;
    };
    Case const cases[] = {
        {{0x91, 60, 100, 0}, Event::kNoteOnEvent},         {{0x80, 60, 0, 0}, Event::kNoteOffEvent},
        {{0xB0, 7, 90, 0}, Event::kLegacyMIDICCOutEvent},  {{0xE1, 5, 64, 0}, Event::kLegacyMIDICCOutEvent},
        {{0xC2, 12, 0, 0}, Event::kLegacyMIDICCOutEvent},  {{0xD3, 70, 0, 0}, Event::kLegacyMIDICCOutEvent},
        {{0xA4, 61, 33, 0}, Event::kLegacyMIDICCOutEvent}, {{0xF8, 0, 0, 0}, Event::kDataEvent}};
    for (Case const& c : cases)
    {
        char bytes[4];
        for (int i = 0; i < 4; ++i)
            bytes[i] = static_cast<char>(c.message[static_cast<std::size_t>(i)]);
        adapter->GenerateMIDIEvent(7, bytes);
    }
    // No output list: the events wait.
    EXPECT_EQ(kResultOk, Block(64));
    EXPECT_EQ(8, adapter->GetPendingOutputEventCount());
    MVST3EventList out;
    EXPECT_EQ(kResultOk, Block(64, nullptr, nullptr, &out));
    ASSERT_EQ(8u, out.events.size());
    for (std::size_t i = 0; i < out.events.size(); ++i)
        EXPECT_EQ(cases[i].type, out.events[i].type) << i;
    EXPECT_EQ(7, out.events[0].sampleOffset);
    EXPECT_EQ(1, out.events[0].noteOn.channel);
    EXPECT_FLOAT_EQ(100.0f / 127.0f, out.events[0].noteOn.velocity);
    EXPECT_EQ(-1, out.events[0].noteOn.noteId);
    EXPECT_EQ(kPitchBend, out.events[3].midiCCOut.controlNumber);
    EXPECT_EQ(5, out.events[3].midiCCOut.value);
    EXPECT_EQ(64, out.events[3].midiCCOut.value2);
    EXPECT_EQ(kCtrlProgramChange, out.events[4].midiCCOut.controlNumber);
    EXPECT_EQ(12, out.events[4].midiCCOut.value);
    EXPECT_EQ(kAfterTouch, out.events[5].midiCCOut.controlNumber);
    EXPECT_EQ(kCtrlPolyPressure, out.events[6].midiCCOut.controlNumber);
    EXPECT_EQ(61, out.events[6].midiCCOut.value);
    EXPECT_EQ(33, out.events[6].midiCCOut.value2);
    ASSERT_EQ(4u, out.events[7].data.size);
    EXPECT_EQ(0xF8, out.events[7].data.bytes[0]);
    EXPECT_EQ(0, adapter->GetPendingOutputEventCount());
}

// A host that never takes events loses the newest beyond the bound.
TEST_F(VST3Controller, OutputEventsAreBounded)
{
    Create();
    char note[4] = {static_cast<char>(0x90), 60, 100, 0};
    for (int i = 0; i < MAudioPluginVST3Adapter::OutputEventCapacity + 10; ++i)
    {
        note[1] = static_cast<char>(i & 0x7F);
        adapter->GenerateMIDIEvent(i, note);
    }
    EXPECT_EQ(MAudioPluginVST3Adapter::OutputEventCapacity, adapter->GetPendingOutputEventCount());
    MVST3EventList out;
    Block(64, nullptr, nullptr, &out);
    ASSERT_EQ(static_cast<std::size_t>(MAudioPluginVST3Adapter::OutputEventCapacity), out.events.size());
    EXPECT_EQ(MAudioPluginVST3Adapter::OutputEventCapacity - 1, out.events.back().sampleOffset);
}

// The transport record as the host's context gives it.
TEST_F(VST3Controller, TransportFollowsTheValidFieldsOfTheContext)
{
    Create();
    struct Case
    {
        char const* what;
        uint32 state;
        double tempo;
        int32 numerator, denominator;
        double bar, cycleStart, cycleEnd;
        double expectedTempo, expectedBar;
        int32 expectedNumerator, expectedDenominator;
        double expectedLoopStart;
        std::uint8_t playing;
    };
    uint32 const all = ProcessContext::kTempoValid | ProcessContext::kTimeSigValid | ProcessContext::kBarPositionValid |
                       ProcessContext::kProjectTimeMusicValid;
    Case const cases[] = {
        {"no tempo", ProcessContext::kTimeSigValid, 120.0, 4, 4, 0.0, 0.0, 0.0, -1.0, -1.0, 4, 4, -1.0, 0},
        {"tempo 1 not taken", all, 1.0, 4, 4, 4.4, 0.0, 0.0, -1.0, 4.0, 4, 4, -1.0, 0},
        {"6/8 eighths", all | ProcessContext::kPlaying, 90.0, 6, 8, 3.3, 0.0, 0.0, 90.0, 3.5, 6, 8, -1.0, 1},
        {"0/0 is 1/1", all, 100.0, 0, 0, 2.5, 0.0, 0.0, 100.0, 2.0, 1, 1, -1.0, 0},
        {"equal cycle", all | ProcessContext::kCycleActive, 100.0, 4, 4, 0.0, 8.0, 8.0, 100.0, 0.0, 4, 4, -1.0, 0},
        {"cycle", all | ProcessContext::kCycleActive, 100.0, 4, 4, 0.0, 8.0, 16.0, 100.0, 0.0, 4, 4, 8.0, 0},
    };
    for (Case const& c : cases)
    {
        ProcessContext context = {};
        context.state = c.state;
        context.tempo = c.tempo;
        context.timeSigNumerator = c.numerator;
        context.timeSigDenominator = c.denominator;
        context.barPositionMusic = c.bar;
        context.cycleStartMusic = c.cycleStart;
        context.cycleEndMusic = c.cycleEnd;
        context.projectTimeSamples = 4800;
        context.projectTimeMusic = 8.0;
        ASSERT_EQ(kResultOk, Block(64, nullptr, nullptr, nullptr, &context));
        MMIDIState const& t = adapter->hostTransport;
        EXPECT_EQ(c.expectedTempo, t.tempo) << c.what;
        EXPECT_EQ(c.expectedBar, (c.state & ProcessContext::kBarPositionValid) ? t.barStart : -1.0) << c.what;
        EXPECT_EQ(c.expectedNumerator, t.timeSignatureNumerator) << c.what;
        EXPECT_EQ(c.expectedDenominator, t.timeSignatureDenominator) << c.what;
        EXPECT_EQ(c.expectedLoopStart, t.cycleStart) << c.what;
        EXPECT_EQ(4800, t.samplePosition) << c.what;
        EXPECT_EQ(c.playing, t.flags & 1) << c.what;
    }
}

// A latency report waits for the main thread's timer; one the plug-in
// makes from inside the host's restart waits for the next tick.
namespace
{
// The first restart makes the plug-in report a new latency at once.
int Restarts = 0;
void ReportInsideRestart(void* context)
{
    auto* adapter = static_cast<MAudioPluginVST3Adapter*>(context);
    if (Restarts++ == 0)
    {
        static_cast<MHostTestPlugin*>(adapter->GetPlugin())->latencyNow = 5;
        adapter->ReportLatency(5);
    }
}
} // namespace

TEST_F(VST3Controller, LatencyReportInsideAHostCallWaitsForItsEnd)
{
    Create();
    MVST3RecordingHandler handler;
    Restarts = 0;
    handler.onRestart = &ReportInsideRestart;
    handler.restartContext = adapter;
    adapter->setComponentHandler(&handler);
    Plugin().latencyNow = 3;
    adapter->ReportLatency(3);
    EXPECT_TRUE(handler.calls.empty());
    EXPECT_TRUE(adapter->IsLatencyReportPending());
    adapter->OnTimer();
    ASSERT_EQ(1u, handler.calls.size());
    EXPECT_EQ('r', handler.calls[0].kind);
    EXPECT_EQ(static_cast<uint32>(kLatencyChanged), handler.calls[0].id);
    EXPECT_TRUE(adapter->IsLatencyReportPending());
    adapter->OnTimer();
    ASSERT_EQ(2u, handler.calls.size());
    EXPECT_EQ(static_cast<uint32>(kLatencyChanged), handler.calls[1].id);
    EXPECT_FALSE(adapter->IsLatencyReportPending());
    EXPECT_EQ(0, adapter->GetHostCallDepth());
    // The handler lives on this stack.
    Destroy();
}

// The host hears of the latency only when it changed after it last read it:
// hosts that reactivate on every restart would otherwise never settle.
TEST_F(VST3Controller, LatencyRestartsOnlyOnChange)
{
    Create();
    MVST3RecordingHandler handler;
    adapter->setComponentHandler(&handler);
    auto* component = static_cast<IComponent*>(adapter);
    ASSERT_EQ(kResultOk, adapter->setProcessing(false));
    ASSERT_EQ(kResultOk, component->setActive(false));
    ASSERT_EQ(kResultOk, component->setActive(true));
    ASSERT_EQ(kResultOk, adapter->setProcessing(true));
    adapter->OnTimer();
    adapter->ReportLatency(64);
    adapter->OnTimer();
    EXPECT_EQ(0u, handler.calls.size());
    Plugin().latencyNow = 80;
    adapter->ReportLatency(80);
    adapter->ReportLatency(80);
    adapter->OnTimer();
    adapter->OnTimer();
    ASSERT_EQ(1u, handler.calls.size());
    EXPECT_EQ(static_cast<uint32>(kLatencyChanged), handler.calls[0].id);
    // Starting to process reports the plug-in's 64 again: a change from 80,
    // told once the call is over.
    Plugin().latencyNow = -1;
    ASSERT_EQ(kResultOk, adapter->setProcessing(false));
    ASSERT_EQ(kResultOk, adapter->setProcessing(true));
    EXPECT_EQ(1u, handler.calls.size());
    adapter->OnTimer();
    EXPECT_EQ(2u, handler.calls.size());
    Destroy();
}

// A latency change or new parameter titles met off the main thread (a
// block that finished them, a host that starts processing on its audio
// thread) reach the handler in one restart from the timer of the thread
// that initialised the instance; the end of a host call is not enough.
TEST_F(VST3Controller, ReportsOffTheMainThreadWaitForTheMainThread)
{
    Create();
    MVST3RecordingHandler handler;
    adapter->setComponentHandler(&handler);
    Plugin().latencyNow = 77;
    std::thread other(
        [&]
        {
            adapter->ReportLatency(77);
            adapter->UpdateParameterNames();
            adapter->OnTimer();
        });
    other.join();
    EXPECT_TRUE(handler.calls.empty());
    EXPECT_TRUE(adapter->IsLatencyReportPending());
    adapter->getParamNormalized(0);
    EXPECT_TRUE(handler.calls.empty());
    adapter->OnTimer();
    ASSERT_EQ(1u, handler.calls.size());
    EXPECT_EQ(static_cast<uint32>(kParamValuesChanged | kParamTitlesChanged | kLatencyChanged), handler.calls[0].id);
    EXPECT_EQ(std::this_thread::get_id(), handler.calls[0].thread);
    EXPECT_FALSE(adapter->IsLatencyReportPending());
    Destroy();
}

// What the host hears around its set-up calls, in either order of set-up
// and activation: nothing from inside any of them; after them, from the
// timer, a restart only for a latency that changed while the component
// was active (the host reads it as it activates).
namespace
{
enum class Step
{
    Setup,      // setupProcessing at 44.1 kHz
    Activate,   // setActive(true)
    Deactivate, // setProcessing(false), setActive(false)
    Process,    // setProcessing(true)
    Latency,    // the plug-in's latency changes to 100 samples
    Timer,      // the main thread's timer, outside every call
};
} // namespace

TEST_F(VST3Controller, SetUpCallsSendNoRestartInsideThemInEitherOrder)
{
    struct Case
    {
        char const* name;
        std::vector<Step> steps;
        int latencyRestarts;
    };
    Case const cases[] = {
        {"set up, then activate",
         {Step::Deactivate, Step::Latency, Step::Setup, Step::Timer, Step::Activate, Step::Process, Step::Timer},
         0},
        {"activate, then set up",
         {Step::Deactivate, Step::Latency, Step::Activate, Step::Setup, Step::Process, Step::Timer},
         0},
        {"changed, then reactivated",
         {Step::Latency, Step::Deactivate, Step::Activate, Step::Timer, Step::Process, Step::Timer},
         0},
        {"changed by a set-up while active", {Step::Latency, Step::Setup, Step::Process, Step::Timer, Step::Timer}, 1},
    };
    for (Case const& c : cases)
    {
        Create();
        MVST3RecordingHandler handler;
        adapter->setComponentHandler(&handler);
        auto* component = static_cast<IComponent*>(adapter);
        auto const within = [&](char const* call, auto&& body)
        {
            handler.hostCall = call;
            body();
            handler.hostCall = nullptr;
        };
        for (Step step : c.steps)
            switch (step)
            {
            case Step::Setup:
                within("setupProcessing",
                       [&]
                       {
                           ProcessSetup setup = {kRealtime, kSample32, 256, 44100.0};
                           EXPECT_EQ(kResultOk, adapter->setupProcessing(setup));
                       });
                break;
            case Step::Activate:
                within("setActive", [&] { EXPECT_EQ(kResultOk, component->setActive(true)); });
                break;
            case Step::Deactivate:
                within("setProcessing", [&] { EXPECT_EQ(kResultOk, adapter->setProcessing(false)); });
                within("setActive", [&] { EXPECT_EQ(kResultOk, component->setActive(false)); });
                break;
            case Step::Process:
                within("setProcessing", [&] { EXPECT_EQ(kResultOk, adapter->setProcessing(true)); });
                break;
            case Step::Latency:
                Plugin().latencyNow = 100;
                break;
            case Step::Timer:
                adapter->OnTimer();
                break;
            }
        int latencyRestarts = 0;
        for (MVST3RecordingHandler::Call const& call : handler.calls)
        {
            EXPECT_EQ(nullptr, call.within) << c.name << ": '" << call.kind << "' inside " << call.within;
            EXPECT_EQ(std::this_thread::get_id(), call.thread) << c.name;
            latencyRestarts += call.kind == 'r' && (call.id & kLatencyChanged) != 0 ? 1 : 0;
        }
        EXPECT_EQ(c.latencyRestarts, latencyRestarts) << c.name;
        EXPECT_EQ(100u, adapter->getLatencySamples()) << c.name;
        Destroy();
    }
}

// A state the host loads is its own: no edit goes out while setState
// runs (hosts take edits for the user's gestures), and the values it
// changed are announced by one restart after the call, also when the host
// hands the same state to the component and to the controller. The next
// ticks send no gestures for them.
TEST_F(VST3Controller, AHostStateLoadSendsNoEditsAndOneAnnouncementAfterIt)
{
    MHostTestPlugin::Next.updateAfterLoad = true;
    // A state saved with five published values away from their defaults.
    Create();
    ParamID const moved[] = {0, 2, 3, 4, 32767};
    MVST3ParameterChanges changes;
    std::vector<double> loaded;
    for (ParamID id : moved)
    {
        int32 index = 0;
        changes.addParameterData(id, index)->addPoint(0, adapter->getParamNormalized(id) < 0.5 ? 1.0 : 0.0, index);
    }
    ASSERT_EQ(kResultOk, Block(64, &changes));
    adapter->OnTimer();
    for (ParamID id : moved)
        loaded.push_back(adapter->getParamNormalized(id));
    MemoryStream saved;
    ASSERT_EQ(kResultOk, static_cast<IComponent*>(adapter)->getState(&saved));
    {
        int64 sz = 0;
        saved.tell(&sz);
        fprintf(stderr, "DBG A mix %f size %lld: ", Plugin().mix.GetParameterEdited(), (long long)sz);
        std::string t(saved.getData(), saved.getData() + sz);
        for (char ch : t)
            if (ch >= 32 && ch < 127)
                fputc(ch, stderr);
        fputc(10, stderr);
    }
    Destroy();

    Create();
    for (std::size_t i = 0; i < loaded.size(); ++i)
        ASSERT_NE(loaded[i], adapter->getParamNormalized(moved[i])) << moved[i];
    MVST3RecordingHandler handler;
    adapter->setComponentHandler(&handler);
    handler.hostCall = "setState";
    saved.seek(0, IBStream::kIBSeekSet, nullptr);
    EXPECT_EQ(kResultOk, static_cast<IComponent*>(adapter)->setState(&saved));
    saved.seek(0, IBStream::kIBSeekSet, nullptr);
    EXPECT_EQ(kResultOk, static_cast<IEditController*>(adapter)->setState(&saved));
    handler.hostCall = nullptr;
    fprintf(stderr, "DBG B mix %f\n", Plugin().mix.GetParameterEdited());
    for (MVST3RecordingHandler::Call const& call : handler.calls)
        ADD_FAILURE() << "'" << call.kind << "' " << call.id << " inside " << call.within;
    EXPECT_TRUE(adapter->IsValuesAnnouncementPending());
    for (std::size_t i = 0; i < loaded.size(); ++i)
        EXPECT_EQ(loaded[i], adapter->getParamNormalized(moved[i])) << "id " << moved[i];
    for (int tick = 0; tick < 3; ++tick)
        adapter->OnTimer();
    ASSERT_EQ(1u, handler.calls.size());
    EXPECT_EQ('r', handler.calls[0].kind);
    EXPECT_EQ(static_cast<uint32>(kParamValuesChanged), handler.calls[0].id);
    EXPECT_EQ(nullptr, handler.calls[0].within);
    Destroy();
}

// Gestures and bypass go to the host's handler.
TEST_F(VST3Controller, GesturesAndBypassGoToTheHandler)
{
    Create();
    MVST3RecordingHandler handler;
    adapter->setComponentHandler(&handler);
    adapter->StartAutomation(2);
    adapter->PerformAutomation(2, 0.75);
    adapter->FinishAutomation(2);
    adapter->SendBypassAutomation(1);
    ASSERT_EQ(4u, handler.calls.size());
    EXPECT_EQ('b', handler.calls[0].kind);
    EXPECT_EQ('p', handler.calls[1].kind);
    EXPECT_EQ(0.75, handler.calls[1].value);
    EXPECT_EQ('e', handler.calls[2].kind);
    EXPECT_EQ('p', handler.calls[3].kind);
    EXPECT_EQ(32767u, handler.calls[3].id);
    EXPECT_EQ(1.0, handler.calls[3].value);
    EXPECT_EQ(0, Plugin().automationOut.load());
    adapter->UpdateParameterNames();
    ASSERT_EQ(5u, handler.calls.size());
    EXPECT_EQ(static_cast<uint32>(kParamValuesChanged | kParamTitlesChanged), handler.calls[4].id);
    // The handler lives on this stack.
    Destroy();
}

// Channel context: the name, the colour with red and blue exchanged, the
// placement after the fader.
TEST_F(VST3Controller, ChannelContextReachesThePlugin)
{
    Create();
    EXPECT_EQ(kResultFalse, adapter->setChannelContextInfos(nullptr));
    HostAttributeList list;
    list.setInt(ChannelContext::kChannelColorKey, 0xFF102030);
    EXPECT_EQ(kResultOk, adapter->setChannelContextInfos(&list));
    EXPECT_EQ(0xFF302010u, Plugin().hostTrackColor);
    std::uint8_t bytes[4];
    std::memcpy(bytes, &Plugin().hostTrackColor, 4);
    EXPECT_EQ(0x10, bytes[0]);
    EXPECT_EQ(0x20, bytes[1]);
    EXPECT_EQ(0x30, bytes[2]);
    EXPECT_EQ(0xFF, bytes[3]);
}

// A DC probe (output = the "Mix" parameter's processing value) shows every
// host point at its sample: the sub-block that ends at a point's offset
// holds the point's value, the host's last sample stands for the block's
// end, and between points the value moves straight towards the next one.
TEST_F(VST3Controller, DCProbeShowsEveryPointAtItsSample)
{
    MHostTestPlugin::Next.dcProbe = true;
    MHostTestPlugin::Next.latency = 0;
    struct Case
    {
        char const* name;
        int frames;
        std::vector<std::pair<int32, double>> points;
    };
    Case const cases[] = {
        {"two points and the end", 512, {{100, 0.25}, {300, 0.75}, {511, 1.0}}},
        {"a fall and a rise", 256, {{64, 0.1}, {128, 0.9}}},
        {"one point in a short block", 17, {{16, 0.3}}},
        {"points closer than a sub-block", 512, {{10, 0.2}, {12, 0.8}, {13, 0.4}}},
    };
    for (Case const& c : cases)
    {
        Create();
        // A first block with the value at 0.5 everywhere.
        MVST3ParameterChanges start;
        int32 index = 0;
        start.addParameterData(0, index)->addPoint(0, 0.5, index);
        ASSERT_EQ(kResultOk, Block(c.frames, &start));
        ASSERT_FLOAT_EQ(0.5f, buffers.Output(0, 0)[c.frames - 1]) << c.name;

        MVST3ParameterChanges changes;
        IParamValueQueue* queue = changes.addParameterData(0, index);
        for (auto const& [offset, value] : c.points)
            queue->addPoint(offset, value, index);
        ASSERT_EQ(kResultOk, Block(c.frames, &changes));
        float const* out = buffers.Output(0, 0);
        float const* right = buffers.Output(0, 1);
        double previous = 0.5;
        int from = 0;
        for (auto const& [offset, value] : c.points)
        {
            int const end = offset == c.frames - 1 ? c.frames : offset;
            int const last = end > 0 ? end - 1 : 0;
            EXPECT_NEAR(value, out[last], 1e-6) << c.name << ": point at " << offset;
            EXPECT_EQ(out[last], right[last]) << c.name;
            // Between two points every sample lies between their values.
            for (int i = from; i < last; ++i)
            {
                EXPECT_GE(out[i], std::min(previous, value) - 1e-6) << c.name << " sample " << i;
                EXPECT_LE(out[i], std::max(previous, value) + 1e-6) << c.name << " sample " << i;
            }
            previous = value;
            from = end;
        }
        // After the last point the value holds.
        for (int i = from; i < c.frames; ++i)
            EXPECT_NEAR(previous, out[i], 1e-6) << c.name << " sample " << i;
        Destroy();
    }
}

} // namespace MAudioPluginVST3ControllerTestFile
