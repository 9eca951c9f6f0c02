/*
 * Drives the probe module through the raw effect record and checks each entry point: creation,
 * opcodes, chunks, parameters, audio, events and closing. Each test loads the module through its
 * own MVst2TestHost, which also plays the host side of the callback. The last test additionally
 * asks the module how many effects are alive and whether it really left the process.
 */
#include <gtest/gtest.h>

#include <dlfcn.h>

#include <cstring>

#include "MVst2TestHost.h"
#include "DriftBuildPaths.h"

// The binary interface on its own: a module built on the effect base classes
// with no adapter, loaded and driven by the test host.
namespace
{
// Asks the loaded module for its count of living effects. Returns -1 when the module is not loaded
// or does not export the function, so neither case can be mistaken for a count of 0.
int LiveEffects(MVst2TestHost&)
{
    // RTLD_NOLOAD finds the module only if it is already in the process, but a successful call
    // still adds a reference.
    void* library = dlopen(DRIFT_VST2_PROBE_PATH, RTLD_NOW | RTLD_NOLOAD);
    if (library == nullptr)
        return -1;
    auto live = reinterpret_cast<int (*)()>(dlsym(library, "MVst2ProbeLiveEffects"));
    int n = live != nullptr ? live() : -1;
    // Gives back the reference taken above. Without it the module would stay loaded after Unload
    // and the final dlopen check would fail.
    dlclose(library);
    return n;
}
} // namespace

TEST(Vst2Probe, RecordCarriesMagicEntriesAndObject)
{
    MVst2TestHost host;
    ASSERT_TRUE(host.Load(DRIFT_VST2_PROBE_PATH)) << host.GetError();
    Vst2::AEffect* effect = host.Create();
    ASSERT_NE(nullptr, effect);
    EXPECT_EQ(0x56737450, effect->magic); // "VstP"
    EXPECT_NE(nullptr, effect->dispatcher);
    EXPECT_NE(nullptr, effect->process);
    EXPECT_NE(nullptr, effect->processReplacing);
    EXPECT_NE(nullptr, effect->setParameter);
    EXPECT_NE(nullptr, effect->getParameter);
    EXPECT_EQ(0x50726265, effect->uniqueID); // "Prbe"
    EXPECT_EQ(1, effect->numPrograms);
    EXPECT_EQ(2, effect->numParams);
    EXPECT_EQ(16 | 32, effect->flags);
    EXPECT_FLOAT_EQ(1.0f, effect->ioRatio);
    // The host's Create stores this pointer once the entry function has returned.
    EXPECT_EQ(&host, effect->user);
    // The version question is the only call expected during creation.
    EXPECT_EQ("1", host.CallOpcodes());
}

TEST(Vst2Probe, HostVersionZeroGivesNoEffect)
{
    MVst2TestHost host;
    host.version = 0;
    ASSERT_TRUE(host.Load(DRIFT_VST2_PROBE_PATH)) << host.GetError();
    EXPECT_EQ(nullptr, host.Create());
}

TEST(Vst2Probe, OpcodesReachTheirVirtuals)
{
    MVst2TestHost host;
    ASSERT_TRUE(host.Load(DRIFT_VST2_PROBE_PATH));
    ASSERT_NE(nullptr, host.Create());
    host.Dispatch(Vst2::Eff::Open);
    EXPECT_EQ("Probe", host.DispatchText(Vst2::Eff::GetEffectName, 0, 32));
    EXPECT_EQ("Gain", host.DispatchText(Vst2::Eff::GetParamName, 0, 8));
    EXPECT_EQ("", host.DispatchText(Vst2::Eff::GetParamLabel, 0, 8)); // base default
    EXPECT_EQ(1, host.Dispatch(Vst2::Eff::CanDo, 0, 0, const_cast<char*>("probe")));
    EXPECT_EQ(0, host.Dispatch(Vst2::Eff::CanDo, 0, 0, const_cast<char*>("Probe")));
    EXPECT_EQ(0, host.Dispatch(Vst2::Eff::CanDo)); // null text
    EXPECT_EQ(7, host.Dispatch(Vst2::Eff::GetVendorVersion));
    EXPECT_EQ(2400, host.Dispatch(Vst2::Eff::GetVstVersion));
    EXPECT_EQ(0, host.Dispatch(Vst2::Eff::GetPlugCategory));
    EXPECT_EQ(1, host.Dispatch(Vst2::Eff::CanBeAutomated, 0));

    Vst2::VstPinProperties pin;
    // The fill is neither zero nor text, so a correct label must have been written by the effect,
    // terminator included.
    std::memset(&pin, 0x11, sizeof(pin));
    EXPECT_EQ(1, host.Dispatch(Vst2::Eff::GetInputProperties, 1, 0, &pin));
    EXPECT_STREQ("R", pin.label);
    // Index 1 was the second input, so index 2 is the first one past the end.
    EXPECT_EQ(0, host.Dispatch(Vst2::Eff::GetInputProperties, 2, 0, &pin));
    EXPECT_EQ(0, host.Dispatch(Vst2::Eff::GetOutputProperties, 0, 0, &pin));

    // Speaker arrangement: input travels in value, output in ptr.
    Vst2::VstSpeakerArrangement* in = reinterpret_cast<Vst2::VstSpeakerArrangement*>(1);
    Vst2::VstSpeakerArrangement* out = reinterpret_cast<Vst2::VstSpeakerArrangement*>(1);
    EXPECT_EQ(0, host.Dispatch(Vst2::Eff::GetSpeakerArrangement, 0, reinterpret_cast<std::intptr_t>(&in), &out));
    EXPECT_EQ(nullptr, in);
    EXPECT_EQ(nullptr, out);

    // Resume and suspend through mains-changed.
    host.Dispatch(Vst2::Eff::MainsChanged, 0, 1);
    // The probe shows its state through the program number: 1 after resume and 0 after suspend.
    EXPECT_EQ(1, host.Dispatch(Vst2::Eff::GetProgram));
    host.Dispatch(Vst2::Eff::MainsChanged, 0, 0);
    EXPECT_EQ(0, host.Dispatch(Vst2::Eff::GetProgram));
    EXPECT_EQ(0, host.guardViolations);
}

TEST(Vst2Probe, ChunksTravelWithTheirPresetFlag)
{
    MVst2TestHost host;
    ASSERT_TRUE(host.Load(DRIFT_VST2_PROBE_PATH));
    ASSERT_NE(nullptr, host.Create());
    // GetChunk hands back a pointer through ptr and the size as its result. The index selects the
    // content: 0 gives "bank" with 4 bytes, 1 gives "program" with 7.
    void* data = nullptr;
    EXPECT_EQ(4, host.Dispatch(Vst2::Eff::GetChunk, 0, 0, &data));
    EXPECT_EQ(0, std::memcmp(data, "bank", 4));
    EXPECT_EQ(7, host.Dispatch(Vst2::Eff::GetChunk, 1, 0, &data));
    EXPECT_EQ(0, std::memcmp(data, "program", 7));
    char blob[] = "xyz";
    EXPECT_EQ(1, host.Dispatch(Vst2::Eff::SetChunk, 0, 3, blob));
    // A negative size or a missing pointer never reaches the effect.
    EXPECT_EQ(0, host.Dispatch(Vst2::Eff::SetChunk, 0, -1, blob));
    EXPECT_EQ(0, host.Dispatch(Vst2::Eff::SetChunk, 0, 3, nullptr));
    EXPECT_EQ(0, host.Dispatch(Vst2::Eff::GetChunk, 0, 0, nullptr));
}

TEST(Vst2Probe, ParametersProcessAndEventsUseTheirEntries)
{
    MVst2TestHost host;
    ASSERT_TRUE(host.Load(DRIFT_VST2_PROBE_PATH));
    ASSERT_NE(nullptr, host.Create());
    host.SetParameter(0, 0.5f);
    EXPECT_FLOAT_EQ(0.5f, host.GetParameter(0));
    // The probe has two parameters, so index 5 is out of range and must read as 0.
    EXPECT_FLOAT_EQ(0.0f, host.GetParameter(5));

    float inL[4] = {1, 2, 3, 4}, inR[4] = {-1, -2, -3, -4}, outL[4] = {}, outR[4] = {};
    float* inputs[2] = {inL, inR};
    float* outputs[2] = {outL, outR};
    host.ProcessReplacing(inputs, outputs, 4);
    // Parameter 0 was set to 0.5 and acts as the gain: 4 * 0.5 = 2 on the left and -1 * 0.5 = -0.5
    // on the right.
    EXPECT_FLOAT_EQ(2.0f, outL[3]);
    EXPECT_FLOAT_EQ(-0.5f, outR[0]);

    Vst2::VstMidiEvent note{};
    note.type = Vst2::EventType::Midi;
    note.byteSize = sizeof(note);
    note.deltaFrames = 3;
    note.midiData[0] = static_cast<char>(0x90);
    note.midiData[1] = 60;
    Vst2::VstEvents events{};
    events.numEvents = 1;
    // The list holds pointers to the general event type, so a MIDI event has to be cast; the
    // receiver tells the kinds apart by type.
    events.events[0] = reinterpret_cast<Vst2::VstEvent*>(&note);
    EXPECT_EQ(1, host.Dispatch(Vst2::Eff::ProcessEvents, 0, 0, &events));
    // receivedEvents is filled by the host callback, so the note has travelled into the probe and
    // back out again.
    ASSERT_EQ(1u, host.receivedEvents.size());
    EXPECT_EQ(3, host.receivedEvents[0].deltaFrames);
    EXPECT_EQ(60, host.receivedEvents[0].midiData[1]);
}

TEST(Vst2Probe, CloseDeletesTheEffectAndTheModuleUnloadsTwice)
{
    for (int round = 0; round < 2; ++round)
    {
        MVst2TestHost host;
        ASSERT_TRUE(host.Load(DRIFT_VST2_PROBE_PATH));
        ASSERT_NE(nullptr, host.Create());
        EXPECT_EQ(1, LiveEffects(host));
        // Dispatch forgets the effect after Close, so the later Unload does not close it a second
        // time.
        EXPECT_EQ(1, host.Dispatch(Vst2::Eff::Close));
        EXPECT_EQ(nullptr, host.GetEffect());
        EXPECT_EQ(0, LiveEffects(host));
        host.Unload();
        // A null result means that no reference is left. The second round then shows that the
        // module can be loaded afresh.
        EXPECT_EQ(nullptr, dlopen(DRIFT_VST2_PROBE_PATH, RTLD_NOW | RTLD_NOLOAD)) << "round " << round;
    }
}
