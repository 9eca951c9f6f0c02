/*
 * Drives an Audio Unit adapter the way a host would and checks what comes back: audio, MIDI,
 * parameters, properties and notifications. RenderHost plays the host side, with its static
 * functions as the callbacks and its fields as both the answers given and the record of what was
 * received. AURender::Start opens the unit, sets formats and callbacks, then initialises it;
 * Render needs the adapter pointer that Start stores. Tests that only query properties open the
 * unit without initialising it. The plug-in behind the adapter takes its setup from the static
 * MHostTestPlugin::Next, so a test that changes it does so before Open.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "../HostTestSupport.h"
#include "../testplugin/MHostTestPlugin.h"
#include "support/realtime/MAllocationTrap.h"
#include "AUEventListener.h"
#include "MAUTestHost.h"
#include "au/MAUCocoaViewInfo.h"

// This file's helpers, apart from its neighbours' in a unity build.
namespace MAudioPluginAURenderTestFile
{

namespace
{
using Road = MAUTestHost::Road;

// Describes 32-bit float stereo at 44100 Hz. Without interleaving each buffer holds one channel,
// so a frame is 4 bytes there; with interleaving both channels share a frame, 2 * 4 = 8 bytes.
AudioStreamBasicDescription StereoFloat(bool interleaved)
{
    AudioStreamBasicDescription f{};
    f.mSampleRate = 44100.0;
    f.mFormatID = kAudioFormatLinearPCM;
    f.mFormatFlags = kAudioFormatFlagsNativeFloatPacked | (interleaved ? 0u : kAudioFormatFlagIsNonInterleaved);
    f.mFramesPerPacket = 1;
    f.mChannelsPerFrame = 2;
    f.mBitsPerChannel = 32;
    f.mBytesPerFrame = interleaved ? 8 : 4;
    f.mBytesPerPacket = f.mBytesPerFrame;
    return f;
}

// The host side of a render: the main input from a callback, two output
// channels of its own, and the three host callbacks with set answers.
struct RenderHost
{
    // One block length for the buffers, their byte sizes and the render call, so the three cannot
    // drift apart.
    static constexpr UInt32 Frames = 64;
    std::vector<float> left = std::vector<float>(Frames, 0.0f);
    std::vector<float> right = std::vector<float>(Frames, 0.0f);
    // AudioBufferList is declared with a single AudioBuffer at its end, so room for two has to be
    // computed: the header up to mBuffers plus two entries.
    std::vector<unsigned char> bytes =
        std::vector<unsigned char>(offsetof(AudioBufferList, mBuffers) + 2 * sizeof(AudioBuffer));
    // Counts calls of Input, which tells a render that never asked for audio from one that asked
    // and then failed.
    int pulls = 0;

    // Transport answers; an answer of -1 means "no answer".
    OSStatus beatAnswer = noErr;
    Float64 beat = 0.0;
    Float64 tempo = 120.0;
    OSStatus musicalAnswer = noErr;
    Float32 numerator = 4.0f;
    UInt32 denominator = 4;
    OSStatus transportAnswer = noErr;
    Boolean playing = 1;
    Boolean changed = 0;
    Boolean cycling = 0;
    Float64 sample = 0.0;
    Float64 cycleStart = 0.0;
    Float64 cycleEnd = 0.0;

    // Filled by Midi: packets and stamps grow together, one entry per packet, while lists counts
    // the callback's calls. Comparing them shows whether several events arrived in one list.
    std::vector<std::vector<unsigned char>> packets;
    std::vector<MIDITimeStamp> stamps;
    int lists = 0;

    // Fills in the list anew on each call, so sizes or pointers changed by an earlier render do
    // not carry over. Each buffer is one channel of 64 * 4 = 256 bytes, whichever stream format
    // the unit was given.
    AudioBufferList& List()
    {
        auto& list = *reinterpret_cast<AudioBufferList*>(bytes.data());
        list.mNumberBuffers = 2;
        list.mBuffers[0] = AudioBuffer{1, Frames * 4, left.data()};
        list.mBuffers[1] = AudioBuffer{1, Frames * 4, right.data()};
        return list;
    }

    // Gives every buffer its own constant, 0.25 for the first and 0.5 for the second, so swapped
    // or doubled channels show up in the output.
    static OSStatus Input(void* refCon, AudioUnitRenderActionFlags*, AudioTimeStamp const*, UInt32, UInt32 frames,
                          AudioBufferList* data)
    {
        static_cast<RenderHost*>(refCon)->pulls++;
        for (UInt32 b = 0; b < data->mNumberBuffers; ++b)
            for (UInt32 i = 0; i < frames; ++i)
                static_cast<float*>(data->mBuffers[b].mData)[i] = 0.25f * static_cast<float>(b + 1);
        return noErr;
    }
    // Beat and tempo are written even when the answer is an error. A unit that ignored the status
    // would then pick up plausible numbers, and the "no beat answer" case would catch it.
    static OSStatus Beat(void* user, Float64* beatOut, Float64* tempoOut)
    {
        auto* self = static_cast<RenderHost*>(user);
        *beatOut = self->beat;
        *tempoOut = self->tempo;
        return self->beatAnswer;
    }
    // The offset to the next beat and the downbeat are left unwritten. The bar starts expected by
    // the transport test therefore follow from the beat and the time signature alone.
    static OSStatus Musical(void* user, UInt32*, Float32* num, UInt32* den, Float64*)
    {
        auto* self = static_cast<RenderHost*>(user);
        *num = self->numerator;
        *den = self->denominator;
        return self->musicalAnswer;
    }
    static OSStatus Transport(void* user, Boolean* play, Boolean* change, Float64* at, Boolean* cycle, Float64* start,
                              Float64* end)
    {
        auto* self = static_cast<RenderHost*>(user);
        *play = self->playing;
        *change = self->changed;
        *at = self->sample;
        *cycle = self->cycling;
        *start = self->cycleStart;
        *end = self->cycleEnd;
        return self->transportAnswer;
    }
    // Walks the list the way hosts do, packet to packet.
    static OSStatus Midi(void* user, AudioTimeStamp const*, UInt32, MIDIPacketList const* list)
    {
        auto* self = static_cast<RenderHost*>(user);
        ++self->lists;
        UInt32 count = 0;
        // The fields are copied out with memcpy because MIDIPacketList is packed to four bytes:
        // the first packet starts at offset 4, where a 64-bit time stamp need not be aligned.
        std::memcpy(&count, list, sizeof count);
        auto const* at = reinterpret_cast<unsigned char const*>(list) + offsetof(MIDIPacketList, packet);
        for (UInt32 i = 0; i < count; ++i)
        {
            MIDITimeStamp stamp = 0;
            UInt16 length = 0;
            std::memcpy(&stamp, at + offsetof(MIDIPacket, timeStamp), sizeof stamp);
            std::memcpy(&length, at + offsetof(MIDIPacket, length), sizeof length);
            self->stamps.push_back(stamp);
            // The bytes are copied, since the list belongs to the caller and may be gone once the
            // callback returns.
            self->packets.emplace_back(at + offsetof(MIDIPacket, data), at + offsetof(MIDIPacket, data) + length);
            // Packets vary in length, so the next one is found from the current one's length and
            // not by array index. The address computed after the last packet is never read.
            at = reinterpret_cast<unsigned char const*>(MIDIPacketNext(reinterpret_cast<MIDIPacket const*>(at)));
        }
        return noErr;
    }
};

// Next is static and outlives a test, so it is reset on both sides: before, to start from the
// defaults, and after, so that settings such as noInputs do not reach tests of other fixtures.
class AURender : public HostTest
{
protected:
    void SetUp() override
    {
        HostTest::SetUp();
        MHostTestPlugin::Next = MHostTestPlugin::Settings{};
    }
    void TearDown() override
    {
        MHostTestPlugin::Next = MHostTestPlugin::Settings{};
        HostTest::TearDown();
    }

    // Opens, connects the main input to the render host and initialises.
    void Start(MAUTestHost& host, RenderHost& render, bool interleaved = false, bool connect = true)
    {
        // The ASSERT macros return from the function they stand in, which must be void. A failure
        // here leaves Start only; the calling test continues.
        ASSERT_EQ(noErr, host.Open());
        adapter = host.Adapter();
        AudioStreamBasicDescription const format = StereoFloat(interleaved);
        // Every input bus gets the format, the side chain included, although only bus 0 is given a
        // callback below.
        for (UInt32 bus = 0; bus < adapter->Inputs().GetNumberOfElements(); ++bus)
            ASSERT_EQ(noErr, host.SetProperty(kAudioUnitProperty_StreamFormat, kAudioUnitScope_Input, bus, &format,
                                              sizeof format));
        ASSERT_EQ(noErr,
                  host.SetProperty(kAudioUnitProperty_StreamFormat, kAudioUnitScope_Output, 0, &format, sizeof format));
        if (connect)
        {
            // The unit is handed the address of render here and again with the host callbacks, so
            // render has to stay in place for as long as blocks are rendered.
            AURenderCallbackStruct callback{&RenderHost::Input, &render};
            ASSERT_EQ(noErr, host.SetProperty(kAudioUnitProperty_SetRenderCallback, kAudioUnitScope_Input, 0, &callback,
                                              sizeof callback));
        }
        HostCallbackInfo callbacks{&render, &RenderHost::Beat, &RenderHost::Musical, &RenderHost::Transport, nullptr};
        ASSERT_EQ(noErr, host.SetProperty(kAudioUnitProperty_HostCallbacks, kAudioUnitScope_Global, 0, &callbacks,
                                          sizeof callbacks));
        ASSERT_EQ(noErr, host.Initialize());
    }

    // Renders one block on output bus 0, straight through the adapter. The sample time is 0 on
    // every call, so consecutive blocks do not advance the time line. The flags go in and come
    // back changed, which lets a test preset them.
    OSStatus Render(RenderHost& render, AudioUnitRenderActionFlags& flags)
    {
        AudioTimeStamp time{};
        time.mSampleTime = 0.0;
        time.mFlags = kAudioTimeStampSampleTimeValid;
        return adapter->DoRender(flags, time, 0, RenderHost::Frames, render.List());
    }

    // Set by Start and borrowed from the host; it is valid only until that host closes the unit.
    MAudioPluginAUAdapter* adapter = nullptr;
};

// Lives outside the fixture because the observer is a plain function that receives the event and
// no user pointer. It keeps its contents between uses, so clear it before observing.
std::vector<AudioUnitEvent> Events;
void Observe(AudioUnitEvent const& event)
{
    Events.push_back(event);
}
} // namespace

TEST_F(AURender, RendersWithTheSideChainLeftUnconnectedAndClearsTheSilenceFlag)
{
    MAUTestHost host(Road::AudioComponent);
    RenderHost render;
    Start(host, render);
    // The flag goes in set, so a unit that never touches it fails the check below.
    AudioUnitRenderActionFlags flags = kAudioUnitRenderAction_OutputIsSilence;
    ASSERT_EQ(noErr, Render(render, flags));
    EXPECT_EQ(1, render.pulls);
    EXPECT_EQ(0u, flags & kAudioUnitRenderAction_OutputIsSilence);
    // The test plug-in copies its main input to its output.
    EXPECT_EQ(0.25f, render.left[0]);
    // The left channel is checked at its first frame and the right at its last, so a block that is
    // only partly filled is noticed too.
    EXPECT_EQ(0.5f, render.right[RenderHost::Frames - 1]);
}

TEST_F(AURender, RenderingAllocatesNothing)
{
    if (!MAllocationTrap::Available())
        GTEST_SKIP() << "the allocator belongs to the sanitizer";
    MAUTestHost host(Road::AudioComponent);
    RenderHost render;
    Start(host, render);
    // A host callback that only counts, so that every allocation is the unit's.
    static int delivered = 0;
    // The callback must convert to a plain function pointer and so cannot capture; the counter is
    // static instead. It is reset because a static keeps its value when the test is repeated in
    // one process.
    delivered = 0;
    AUMIDIOutputCallbackStruct midi{[](void*, AudioTimeStamp const*, UInt32, MIDIPacketList const* list) -> OSStatus
                                    {
                                        delivered += static_cast<int>(list->numPackets);
                                        return noErr;
                                    },
                                    nullptr};
    ASSERT_EQ(noErr,
              host.SetProperty(kAudioUnitProperty_MIDIOutputCallback, kAudioUnitScope_Global, 0, &midi, sizeof midi));
    AudioUnitRenderActionFlags flags = 0;
    // One block runs before the trap is set, which keeps work done only on the first render out of
    // the count. The event is queued outside the trap as well, but its delivery falls inside.
    ASSERT_EQ(noErr, Render(render, flags));
    adapter->MIDIEvent(0x90, 64, 100, 3);
    long allocations = 0;
    {
        MAllocationTrap trap;
        // The queued event goes out once and the other blocks carry none, hence one packet after
        // eight blocks. The count is read while the trap is alive and compared after it, so the
        // test macros' own allocations stay out.
        for (int block = 0; block < 8; ++block)
            Render(render, flags);
        allocations = trap.GetCount();
    }
    EXPECT_EQ(0, allocations);
    EXPECT_EQ(1, delivered);
}

// Start succeeds in both cases, so the refusal has to come from the render itself and not from
// setting the format or initialising.
TEST_F(AURender, MissingInputsAndInterleavedFormatsRefuseTheRender)
{
    struct Case
    {
        char const* what;
        bool interleaved;
        bool connect;
        OSStatus expected;
    };
    Case const cases[] = {
        {"unconnected main input", false, false, kAudioUnitErr_NoConnection},
        {"interleaved buffers", true, true, kAudioUnitErr_FormatNotSupported},
    };
    for (Case const& c : cases)
    {
        MAUTestHost host(Road::AudioComponent);
        RenderHost render;
        Start(host, render, c.interleaved, c.connect);
        render.left.assign(RenderHost::Frames, 9.0f);
        AudioUnitRenderActionFlags flags = 0;
        EXPECT_EQ(c.expected, Render(render, flags)) << c.what;
        // An unconnected input is never pulled. With interleaved buffers the input is pulled once
        // and the render is refused after that.
        EXPECT_EQ(c.connect ? 1 : 0, render.pulls) << c.what;
    }
}

TEST_F(AURender, TheHostTransportIsAskedAfreshForEveryBlock)
{
    struct Case
    {
        char const* what;
        Float32 numerator;
        UInt32 denominator;
        Float64 beat;
        Float64 tempo;
        OSStatus beatAnswer;
        Float64 cycleStart;
        Float64 cycleEnd;
        double barStart;
        double expectedTempo;
        double expectedCycleStart;
    };
    // Bars are counted in quarter notes. In 3/4 a bar is 3 long, so beat 7.5 lies in the bar
    // starting at 6. In 6/8 it is 6 * 4 / 8 = 3, so beat 4 gives 3. Without a beat answer, -4 is
    // the bar start that a beat of -1 has in 4/4. An unusable tempo reads -1, and so does the
    // start of a cycle only 1e-11 long, although its end is still greater than its start.
    Case const cases[] = {
        {"3/4 at 7.5", 3, 4, 7.5, 90, noErr, 0, 8, 6.0, 90, 0},
        {"6/8 at 4", 6, 8, 4.0, 90, noErr, 0, 8, 3.0, 90, 0},
        {"no beat answer", 4, 4, 7.5, 90, -1, 0, 8, -4.0, -1, 0},
        {"tempo 0", 4, 4, 2.0, 0, noErr, 0, 8, 0.0, -1, 0},
        {"a cycle without length", 4, 4, 2.0, 100, noErr, 8, 8 + 1e-11, 0.0, 100, -1},
    };
    for (Case const& c : cases)
    {
        MAUTestHost host(Road::AudioComponent);
        RenderHost render;
        render.numerator = c.numerator;
        render.denominator = c.denominator;
        render.beat = c.beat;
        render.tempo = c.tempo;
        render.beatAnswer = c.beatAnswer;
        render.cycling = 1;
        render.cycleStart = c.cycleStart;
        render.cycleEnd = c.cycleEnd;
        // Has a fraction above one half, so rounding gives 1235 where cutting off would give 1234.
        render.sample = 1234.6;
        render.changed = 1;
        Start(host, render);
        AudioUnitRenderActionFlags flags = 0;
        ASSERT_EQ(noErr, Render(render, flags)) << c.what;
        MMIDIState const& t = adapter->hostTransport;
        EXPECT_EQ(c.barStart, t.barStart) << c.what;
        EXPECT_EQ(c.expectedTempo, t.tempo) << c.what;
        EXPECT_EQ(c.expectedCycleStart, t.cycleStart) << c.what;
        EXPECT_EQ(1235, t.samplePosition) << c.what;
        EXPECT_EQ(5, t.flags & 7) << c.what; // playing, and the host's changed answer in bit 2
    }
}

TEST_F(AURender, NotesAndMidiReachThePlugInAndItsOutputReachesTheHostAsOnePacketList)
{
    MAUTestHost host(Road::AudioComponent);
    RenderHost render;
    Start(host, render);
    // Produced before the host asked for MIDI: dropped, not kept.
    adapter->MIDIEvent(0xB0, 7, 99, 0);
    AudioUnitRenderActionFlags flags = 0;
    ASSERT_EQ(noErr, Render(render, flags));
    AUMIDIOutputCallbackStruct midi{&RenderHost::Midi, &render};
    ASSERT_EQ(noErr,
              host.SetProperty(kAudioUnitProperty_MIDIOutputCallback, kAudioUnitScope_Global, 0, &midi, sizeof midi));
    // Nothing is pending in this block, so the host must not be called at all, not even with an
    // empty list.
    ASSERT_EQ(noErr, Render(render, flags));
    EXPECT_EQ(0, render.lists);

    // Pitch and velocity arrive as floats and are cut, not rounded: 60.7 becomes note 60 and 100.9
    // becomes velocity 100.
    MusicDeviceNoteParams params{2, 60.7f, 100.9f, {}};
    NoteInstanceID note = 0;
    EXPECT_EQ(noErr, adapter->StartNote(0, 0, &note, 5, params));
    // The instance ID handed back is the note number itself, and StopNote below relies on it to
    // name the right key.
    EXPECT_EQ(60u, note);
    EXPECT_EQ(noErr, adapter->MIDIEvent(0xB1, 1, 64, 9));
    EXPECT_EQ(noErr, adapter->StopNote(0, note, 20));
    ASSERT_EQ(noErr, Render(render, flags));
    // The test plug-in sends what it receives straight out.
    ASSERT_EQ(1, render.lists);
    // Each packet holds four bytes, the three of the message and a trailing zero. The start and
    // stop calls use group 0 and come out on the first channel; the controller keeps the channel
    // in its status byte, 0xB1.
    std::vector<std::vector<unsigned char>> const expected = {{0x90, 60, 100, 0}, {0xB1, 1, 64, 0}, {0x80, 60, 0, 0}};
    EXPECT_EQ(expected, render.packets);
    // The stamps are the frame offsets given with the events, all inside the block of 64.
    EXPECT_EQ((std::vector<MIDITimeStamp>{5, 9, 20}), render.stamps);
}

TEST_F(AURender, ParametersAreTheHostListAsZeroToOneValues)
{
    MAUTestHost host(Road::AudioComponent);
    RenderHost render;
    Start(host, render);
    auto* plugin = static_cast<MHostTestPlugin*>(adapter->GetPlugin());
    UInt32 size = 0;
    Boolean writable = 0;
    ASSERT_EQ(noErr, host.GetPropertyInfo(kAudioUnitProperty_ParameterList, kAudioUnitScope_Global, 0, size, writable));
    // IDs are the indices 0 to count - 1, so count itself is the first invalid ID; the checks
    // below use it as such.
    UInt32 const count = size / sizeof(AudioUnitParameterID);
    ASSERT_EQ(static_cast<UInt32>(plugin->GetParameterCount()), count);
    std::vector<AudioUnitParameterID> ids(count);
    ASSERT_EQ(noErr, host.GetProperty(kAudioUnitProperty_ParameterList, kAudioUnitScope_Global, 0, ids.data(), size));
    for (UInt32 i = 0; i < count; ++i)
        EXPECT_EQ(i, ids[i]);
    AudioUnitParameterInfo info{};
    EXPECT_EQ(kAudioUnitErr_InvalidParameter, adapter->GetParameterInfo(kAudioUnitScope_Global, count, info));
    EXPECT_EQ(kAudioUnitErr_InvalidParameter, adapter->GetParameterInfo(kAudioUnitScope_Input, 0, info));

    bool sawBoolean = false;
    for (UInt32 i = 0; i < count; ++i)
    {
        ASSERT_EQ(noErr, adapter->GetParameterInfo(kAudioUnitScope_Global, i, info));
        EXPECT_EQ(0xe8200010u, info.flags);
        EXPECT_EQ(0.0f, info.minValue);
        EXPECT_EQ(1.0f, info.maxValue);
        std::string const full = CFStringGetCStringPtr(info.cfNameString, kCFStringEncodingUTF8);
        // The name field of AudioUnitParameterInfo has 52 characters, which leaves 51 and the
        // terminator. Longer names are cut there, and the full text is in cfNameString.
        EXPECT_EQ(full.substr(0, 51), std::string(info.name));
        MParameter* parameter = plugin->GetAutomaton(static_cast<int>(i)).parameter;
        EXPECT_EQ(HostText(plugin->GetParameterIDForHost(static_cast<int>(i), 0)), full);
        // On-off parameters report their own default, as every other one.
        EXPECT_EQ(static_cast<float>(parameter->GetParameterDefaultValue()), info.defaultValue) << full;
        bool const onOff = parameter->GetParameterType() == MParameter::TypeBoolean ||
                           parameter->GetParameterType() == MParameter::TypeGroup;
        EXPECT_EQ(onOff ? kAudioUnitParameterUnit_Boolean : kAudioUnitParameterUnit_CustomUnit, info.unit) << full;
        sawBoolean = sawBoolean || parameter == &plugin->enabled;
        // Both strings come with a reference that the caller has to give back, once per query.
        CFRelease(info.cfNameString);
        CFRelease(info.unitName);
    }
    // Makes sure the loop really met an on-off parameter; without one, the Boolean unit check
    // would pass untested.
    EXPECT_TRUE(sawBoolean);

    int mixId = -1;
    // The host ID is a position in the list, so mix is looked up by its address instead of
    // assuming an index.
    for (UInt32 i = 0; i < count; ++i)
        if (plugin->GetAutomaton(static_cast<int>(i)).parameter == &plugin->mix)
            mixId = static_cast<int>(i);
    ASSERT_GE(mixId, 0);
    struct Case
    {
        float set;
        float expected;
    };
    // Values outside 0 to 1 are clamped to the nearer end, and NaN, which no comparison would
    // clamp reliably, becomes 0. The last two values tell a clamp from a unit that stores nothing.
    for (Case const c : {Case{1.7f, 1.0f}, Case{-0.2f, 0.0f}, Case{0.25f, 0.25f}, Case{NAN, 0.0f}})
    {
        EXPECT_EQ(noErr, adapter->SetParameter(static_cast<UInt32>(mixId), kAudioUnitScope_Global, 0, c.set, 0));
        AudioUnitRenderActionFlags flags = 0;
        // The value is read back after a block has run, so a change that takes effect only at
        // render time counts as well.
        ASSERT_EQ(noErr, Render(render, flags));
        AudioUnitParameterValue value = -1.0f;
        ASSERT_EQ(noErr, adapter->GetParameter(static_cast<UInt32>(mixId), kAudioUnitScope_Global, 0, value));
        EXPECT_EQ(c.expected, value) << c.set;
    }
    EXPECT_EQ(kAudioUnitErr_InvalidParameter, adapter->SetParameter(count, kAudioUnitScope_Global, 0, 0.5f, 0));
    EXPECT_FALSE(adapter->CanScheduleParameters());

    AudioUnitParameterValue const half = 0.5f;
    // The request carries a pointer to the value, so half must outlive the call. The text comes
    // back in outString and is the caller's to release.
    AudioUnitParameterStringFromValue request{static_cast<UInt32>(mixId), &half, nullptr};
    size = sizeof request;
    ASSERT_EQ(noErr,
              host.GetProperty(kAudioUnitProperty_ParameterStringFromValue, kAudioUnitScope_Global, 0, &request, size));
    EXPECT_EQ(HostText(plugin->mix.GetParameterValueTextFrom01(0.5)),
              HostText(CFStringRefToMString(request.outString)));
    CFRelease(request.outString);
    // Asks for a name of at most 3 characters for an ID beyond the list. The answer is success
    // with an empty string, not an error, and that string still has to be released.
    AudioUnitParameterIDName name{count + 4, 3, nullptr};
    size = sizeof name;
    ASSERT_EQ(noErr, host.GetProperty(kAudioUnitProperty_ParameterIDName, kAudioUnitScope_Global, 0, &name, size));
    EXPECT_EQ(0, CFStringGetLength(name.outName));
    CFRelease(name.outName);
}

TEST_F(AURender, TheUnitsOwnPropertiesAnswerTheirTable)
{
    MAUTestHost host(Road::AudioComponent);
    RenderHost render;
    Start(host, render);
    auto* plugin = static_cast<MHostTestPlugin*>(adapter->GetPlugin());
    UInt32 on = 1;
    UInt32 size = 0;
    Boolean writable = 0;
    EXPECT_EQ(kAudioUnitErr_InvalidProperty,
              host.GetPropertyInfo(kAudioUnitProperty_BypassEffect, kAudioUnitScope_Input, 0, size, writable));
    EXPECT_EQ(kAudioUnitErr_InvalidProperty, host.GetPropertyInfo(4242, kAudioUnitScope_Global, 0, size, writable));
    // Bypass: the first request resets the unit before it switches; the second is free.
    int const before = plugin->setups;
    EXPECT_EQ(noErr, host.SetProperty(kAudioUnitProperty_BypassEffect, kAudioUnitScope_Global, 0, &on, sizeof on));
    EXPECT_EQ(noErr, host.SetProperty(kAudioUnitProperty_BypassEffect, kAudioUnitScope_Global, 0, &on, sizeof on));
    EXPECT_EQ(before + 1, plugin->setups);
    EXPECT_TRUE(plugin->bypass.IsOn());
    UInt32 read = 0;
    size = sizeof read;
    EXPECT_EQ(noErr, host.GetProperty(kAudioUnitProperty_BypassEffect, kAudioUnitScope_Global, 0, &read, size));
    EXPECT_EQ(1u, read);
    // A size of 2 is less than the UInt32 the property holds, so the request is refused before the
    // value counts.
    EXPECT_EQ(kAudioUnitErr_InvalidPropertyValue,
              host.SetProperty(kAudioUnitProperty_BypassEffect, kAudioUnitScope_Global, 0, &on, 2));

    // The private address property: this adapter, alive until it closes.
    void* address = nullptr;
    size = sizeof address;
    ASSERT_EQ(noErr,
              host.GetProperty(MAudioPluginAUAdapter::AdapterProperty, kAudioUnitScope_Global, 0, &address, size));
    EXPECT_EQ(static_cast<void*>(adapter), address);
    EXPECT_TRUE(MAudioPluginAUAdapter::IsLiveAdapter(address));
    // Compared as a difference, because earlier tests in the same process may have asked for a
    // view already.
    int const views = MAudioUnitCocoaViewInfoRequests();
    AudioUnitCocoaViewInfo view{};
    size = sizeof view;
    EXPECT_EQ(noErr, host.GetProperty(kAudioUnitProperty_CocoaUI, kAudioUnitScope_Global, 0, &view, size));
    EXPECT_EQ(views + 1, MAudioUnitCocoaViewInfoRequests());
    ASSERT_NE(view.mCocoaAUViewBundleLocation, nullptr);
    ASSERT_NE(view.mCocoaAUViewClass[0], nullptr);
    CFRelease(view.mCocoaAUViewBundleLocation);
    CFRelease(view.mCocoaAUViewClass[0]);
    // A unit with inputs does not know this property; the unit without inputs further down answers
    // it with 1.
    EXPECT_EQ(kAudioUnitErr_InvalidProperty,
              host.GetPropertyInfo(kMusicDeviceProperty_InstrumentCount, kAudioUnitScope_Global, 0, size, writable));
    host.Close();
    // From here on adapter, plugin and address no longer lead to a live unit; address serves only
    // as a value to ask about.
    EXPECT_FALSE(MAudioPluginAUAdapter::IsLiveAdapter(address));

    // Without inputs and without MIDI out.
    MHostTestPlugin::Next.noInputs = true;
    // Both settings go in before Open, where the plug-in is created with them. This unit is never
    // initialised, so its properties have to answer before that step.
    MHostTestPlugin::Next.midiOut = false;
    MAUTestHost bare(Road::ComponentManager);
    ASSERT_EQ(noErr, bare.Open());
    EXPECT_EQ(kAudioUnitErr_InvalidPropertyValue,
              bare.SetProperty(kAudioUnitProperty_InPlaceProcessing, kAudioUnitScope_Global, 0, &on, sizeof on));
    size = sizeof read;
    EXPECT_EQ(noErr, bare.GetProperty(kAudioUnitProperty_InPlaceProcessing, kAudioUnitScope_Global, 0, &read, size));
    EXPECT_EQ(0u, read);
    EXPECT_EQ(kAudioUnitErr_InvalidProperty, bare.GetPropertyInfo(kAudioUnitProperty_MIDIOutputCallbackInfo,
                                                                  kAudioUnitScope_Global, 0, size, writable));
    // The size is both input and output and was passed to the query above, so it is set again
    // before the next read.
    size = sizeof read;
    EXPECT_EQ(noErr, bare.GetProperty(kMusicDeviceProperty_InstrumentCount, kAudioUnitScope_Global, 0, &read, size));
    EXPECT_EQ(1u, read);
}

TEST_F(AURender, TheHostIdentifierNamesKnownHostsAndAddsTheMajorVersion)
{
    struct Case
    {
        char const* identifier;
        UInt32 version;
        char const* name;
    };
    // Known identifiers match without regard to case or accents: the second one has an accented
    // letter, written as two UTF-8 bytes. Its literal is split because the following b would
    // otherwise be read as part of the hex escape. The major version is the top byte, so (5 << 24)
    // | 0x30000 gives 5; a major version of 0 adds no number. An unknown identifier is kept as the
    // name.
    Case const cases[] = {
        {"COM.APPLE.LOGIC.PRO", 10u << 24, "Logic 10"},
        {"com.apple.audio.aul\xC3\xA0"
         "b",
         0, "AULab"},
        {"com.presonus.auhost", (5u << 24) | 0x30000u, "Studio One 5"},
        {"com.example.host", 0x00010203u, "com.example.host"},
    };
    for (Case const& c : cases)
    {
        MAUTestHost host(Road::AudioComponent);
        ASSERT_EQ(noErr, host.Open());
        // The string is created here and released at the end of the loop, after the name has been
        // compared.
        AUHostVersionIdentifier id{CFStringCreateWithCString(kCFAllocatorDefault, c.identifier, kCFStringEncodingUTF8),
                                   c.version};
        EXPECT_EQ(noErr,
                  host.SetProperty(kAudioUnitProperty_AUHostIdentifier, kAudioUnitScope_Global, 0, &id, sizeof id));
        EXPECT_EQ(c.name, HostText(host.Adapter()->hostApplicationName)) << c.identifier;
        CFRelease(id.hostName);
    }
}

TEST_F(AURender, LatencyTailAndGesturesAreToldInTheUnitsTerms)
{
    MHostTestPlugin::Next.latency = 441;
    MHostTestPlugin::Next.tail = -1;
    MAUTestHost host(Road::AudioComponent);
    ASSERT_EQ(noErr, host.Open());
    MAudioPluginAUAdapter* unit = host.Adapter();
    // 441 samples at 44100 Hz are 0.01 seconds; the unit counts in seconds, the plug-in in
    // samples. The tail of -1 is not a length and is reported as 1e10 seconds.
    EXPECT_DOUBLE_EQ(0.01, unit->GetLatency());
    EXPECT_EQ(1e10, unit->GetTailTime());

    struct Heard
    {
        int latency = 0;
        static void Listener(void* refCon, AudioUnit, AudioUnitPropertyID id, AudioUnitScope, AudioUnitElement)
        {
            // Counts only latency changes, so a notice about another property cannot raise the
            // number.
            if (id == kAudioUnitProperty_Latency)
                ++static_cast<Heard*>(refCon)->latency;
        }
    } heard;
    unit->AddPropertyListener(kAudioUnitProperty_Latency, &Heard::Listener, &heard);
    unit->ReportLatency(512);
    EXPECT_EQ(1, heard.latency);

    Events.clear();
    AUEventObserver const previous = AUEventListenerSetObserver(&Observe);
    unit->StartAutomation(2);
    unit->PerformAutomation(2, 0.75);
    unit->FinishAutomation(2);
    unit->SendBypassAutomation(1);
    // The earlier observer is put back before the first ASSERT, which would otherwise leave the
    // test with Observe still installed.
    AUEventListenerSetObserver(previous);
    // Three events for four calls: the bypass automation must not appear as a parameter event.
    // This has to be an ASSERT, because the loop below indexes the first three entries.
    ASSERT_EQ(3u, Events.size());
    UInt32 const types[] = {kAudioUnitEvent_BeginParameterChangeGesture, kAudioUnitEvent_ParameterValueChange,
                            kAudioUnitEvent_EndParameterChangeGesture};
    for (int i = 0; i < 3; ++i)
    {
        EXPECT_EQ(types[i], Events[static_cast<std::size_t>(i)].mEventType);
        EXPECT_EQ(2u, Events[static_cast<std::size_t>(i)].mArgument.mParameter.mParameterID);
        EXPECT_EQ(unit->GetComponentInstance(), Events[static_cast<std::size_t>(i)].mArgument.mParameter.mAudioUnit);
        EXPECT_EQ(kAudioUnitScope_Global, Events[static_cast<std::size_t>(i)].mArgument.mParameter.mScope);
    }
}

} // namespace MAudioPluginAURenderTestFile
