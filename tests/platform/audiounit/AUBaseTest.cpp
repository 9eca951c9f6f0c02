/*
 * Drives a small audio unit through the base class's dispatch functions, the way a host would.
 * Rendering runs from DoRender to the unit's Render, which pulls its input from a host callback
 * and writes to the output buffers, with notifications around it. The helper types produce
 * predictable samples and log the callbacks, so the tests can check values, order and counts. A
 * unit needs PostConstructor first and DoInitialize before it can render.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "MusicDeviceBase.h"

namespace
{
// A unit that doubles its input: pulls input 0 and writes twice each sample.
class Doubler : public MusicDeviceBase
{
public:
    explicit Doubler(AudioComponentInstance instance) : MusicDeviceBase(instance, 1, 1) {}

    OSStatus Render(AudioUnitRenderActionFlags& flags, AudioTimeStamp const& time, UInt32 frames) override
    {
        // The pull has to come first, because it fills the input buffers read below. On failure
        // the status goes back to the caller and no output is written.
        OSStatus const status = GetInput(0)->PullInput(flags, time, 0, frames);
        if (status != noErr)
            return status;
        // The loop is fixed at two channels, which matches the two mono buffers that the tests
        // supply.
        for (UInt32 ch = 0; ch < 2; ++ch)
        {
            float const* in = GetInput(0)->GetChannelData(ch);
            float* out = GetOutput(0)->GetChannelData(ch);
            for (UInt32 i = 0; i < frames; ++i)
                out[i] = 2.0f * in[i];
        }
        return noErr;
    }
};

// Each sample encodes its position and channel: sample time plus frame index, plus 1000 for the
// second buffer. A shifted or swapped channel therefore shows up as a wrong number.
struct Source
{
    int calls = 0;
    static OSStatus Fill(void* refCon, AudioUnitRenderActionFlags*, AudioTimeStamp const* time, UInt32, UInt32 frames,
                         AudioBufferList* data)
    {
        auto* self = static_cast<Source*>(refCon);
        ++self->calls;
        for (UInt32 b = 0; b < data->mNumberBuffers; ++b)
        {
            auto* samples = static_cast<float*>(data->mBuffers[b].mData);
            for (UInt32 i = 0; i < frames; ++i)
                samples[i] = static_cast<float>(time->mSampleTime + i) + 1000.0f * static_cast<float>(b);
        }
        return noErr;
    }
};

// Both callbacks are static and get their object back through refCon, so one instance can log
// property changes as "id/scope" and render notifications as "pre" or "post".
struct Heard
{
    std::vector<std::string> events;
    static void Listener(void* refCon, AudioUnit, AudioUnitPropertyID id, AudioUnitScope scope, AudioUnitElement)
    {
        static_cast<Heard*>(refCon)->events.push_back(std::to_string(id) + "/" + std::to_string(scope));
    }
    static OSStatus Notify(void* refCon, AudioUnitRenderActionFlags* flags, AudioTimeStamp const*, UInt32, UInt32,
                           AudioBufferList*)
    {
        auto* self = static_cast<Heard*>(refCon);
        self->events.push_back((*flags & kAudioUnitRenderAction_PreRender) != 0 ? "pre" : "post");
        return noErr;
    }
};
} // namespace

TEST(AUBase, RendersThroughTheInputCallbackIntoTheHostsBuffersWithinTheFrameLimit)
{
    Doubler unit(nullptr);
    unit.PostConstructor();
    Source source;
    AURenderCallbackStruct callback{&Source::Fill, &source};
    ASSERT_EQ(noErr, unit.DispatchSetProperty(kAudioUnitProperty_SetRenderCallback, kAudioUnitScope_Input, 0, &callback,
                                              sizeof callback));
    Heard heard;
    ASSERT_EQ(noErr, unit.AddRenderNotify(&Heard::Notify, &heard));

    std::vector<float> left(512, -1.0f);
    std::vector<float> right(512, -1.0f);
    // AudioBufferList declares just one trailing buffer, so a list of two needs raw storage sized
    // from the offset of that array.
    std::vector<unsigned char> bytes(offsetof(AudioBufferList, mBuffers) + 2 * sizeof(AudioBuffer));
    auto& list = *reinterpret_cast<AudioBufferList*>(bytes.data());
    list.mNumberBuffers = 2;
    // Each buffer holds one channel of 512 four-byte floats. They are prefilled with -1 so that
    // untouched samples can be recognized.
    list.mBuffers[0] = AudioBuffer{1, 512 * 4, left.data()};
    list.mBuffers[1] = AudioBuffer{1, 512 * 4, right.data()};
    AudioTimeStamp time{};
    time.mSampleTime = 100.0;
    time.mFlags = kAudioTimeStampSampleTimeValid;
    AudioUnitRenderActionFlags flags = 0;

    // Rendering before initialization is refused. The single source call and the single pre/post
    // pair checked below show that this attempt reached neither the source nor the notification.
    EXPECT_EQ(kAudioUnitErr_Uninitialized, unit.DoRender(flags, time, 0, 64, list));
    ASSERT_EQ(noErr, unit.DoInitialize());
    EXPECT_EQ(noErr, unit.DoRender(flags, time, 0, 64, list));
    EXPECT_EQ(1, source.calls);
    // With a start time of 100, frame 0 gives 2 * 100 = 200, frame 63 gives 2 * 163 = 326, and the
    // right channel starts at 2 * 1100 = 2200. Frame 64 lies past the request and keeps its -1.
    EXPECT_EQ(200.0f, left[0]);
    EXPECT_EQ(2.0f * 163.0f, left[63]);
    EXPECT_EQ(2.0f * 1100.0f, right[0]);
    EXPECT_EQ(-1.0f, left[64]);
    EXPECT_EQ(100.0, unit.CurrentRenderTime().mSampleTime);
    EXPECT_EQ((std::vector<std::string>{"pre", "post"}), heard.events);

    // Above the slice limit nothing renders and the error is kept for the host.
    EXPECT_EQ(kAudioUnitErr_TooManyFramesToProcess, unit.DoRender(flags, time, 0, 2000, list));
    EXPECT_EQ(1, source.calls);
    OSStatus last = noErr;
    // The error of the refused render is read back through the property, as a host would do it
    // later.
    ASSERT_EQ(noErr, unit.DispatchGetProperty(kAudioUnitProperty_LastRenderError, kAudioUnitScope_Global, 0, &last));
    EXPECT_EQ(kAudioUnitErr_TooManyFramesToProcess, last);
    // The unit has a single output, so bus 1 does not exist.
    EXPECT_EQ(kAudioUnitErr_InvalidElement, unit.DoRender(flags, time, 1, 64, list));
    unit.DoReset(kAudioUnitScope_Global, 0);
    // A reset discards the stored time of 100, and -1 marks that no render time is known.
    EXPECT_EQ(-1.0, unit.CurrentRenderTime().mSampleTime);
}

TEST(AUBase, AnInputWithoutSourceAndAWrongScopeAnswerTheirCodes)
{
    Doubler unit(nullptr);
    unit.PostConstructor();
    ASSERT_EQ(noErr, unit.DoInitialize());
    // The vector zeroes its bytes, so both data pointers in the list start out null.
    std::vector<unsigned char> bytes(offsetof(AudioBufferList, mBuffers) + 2 * sizeof(AudioBuffer));
    auto& list = *reinterpret_cast<AudioBufferList*>(bytes.data());
    list.mNumberBuffers = 2;
    AudioTimeStamp time{};
    AudioUnitRenderActionFlags flags = 0;
    // No host buffers: the unit renders into its own, and the host is
    // pointed at them; without a source the pull fails.
    EXPECT_EQ(kAudioUnitErr_NoConnection, unit.DoRender(flags, time, 0, 16, list));

    UInt32 size = 0;
    Boolean writable = 0;
    // The three queries fail at different levels: an unknown scope, then a valid scope with an
    // element it lacks, then a valid element with an unknown property.
    EXPECT_EQ(kAudioUnitErr_InvalidScope,
              unit.DispatchGetPropertyInfo(kAudioUnitProperty_StreamFormat, 7, 0, size, writable));
    EXPECT_EQ(kAudioUnitErr_InvalidElement,
              unit.DispatchGetPropertyInfo(kAudioUnitProperty_StreamFormat, kAudioUnitScope_Output, 3, size, writable));
    EXPECT_EQ(kAudioUnitErr_InvalidProperty,
              unit.DispatchGetPropertyInfo(9999, kAudioUnitScope_Global, 0, size, writable));
    UInt32 frames = 512;
    // The slice limit can no longer be changed once the unit is initialized, even to an ordinary
    // value such as 512.
    EXPECT_EQ(kAudioUnitErr_Initialized, unit.DispatchSetProperty(kAudioUnitProperty_MaximumFramesPerSlice,
                                                                  kAudioUnitScope_Global, 0, &frames, sizeof frames));
}

TEST(AUBase, ListenersHearChangesOfTheirPropertyUntilRemoved)
{
    Doubler unit(nullptr);
    unit.PostConstructor();
    Heard heard;
    Heard other;
    // Both registrations use the same function and differ only in refCon, so removal has to match
    // on refCon as well.
    ASSERT_EQ(noErr, unit.AddPropertyListener(kAudioUnitProperty_ContextName, &Heard::Listener, &heard));
    ASSERT_EQ(noErr, unit.AddPropertyListener(kAudioUnitProperty_ContextName, &Heard::Listener, &other));
    CFStringRef name = CFStringCreateWithCString(kCFAllocatorDefault, "Bus 3", kCFStringEncodingUTF8);
    ASSERT_EQ(noErr,
              unit.DispatchSetProperty(kAudioUnitProperty_ContextName, kAudioUnitScope_Global, 0, &name, sizeof name));
    // 25 is the number of the context name property and 0 that of the global scope.
    EXPECT_EQ((std::vector<std::string>{"25/0"}), heard.events);
    // One reference belongs to this test and the other to the unit, which keeps the name.
    EXPECT_EQ(2, CFGetRetainCount(name));
    unit.RemovePropertyListener(kAudioUnitProperty_ContextName, &Heard::Listener, &heard, true);
    // Setting the same name again still notifies: the remaining listener reaches two events while
    // the removed one stays at one.
    ASSERT_EQ(noErr,
              unit.DispatchSetProperty(kAudioUnitProperty_ContextName, kAudioUnitScope_Global, 0, &name, sizeof name));
    EXPECT_EQ(1u, heard.events.size());
    EXPECT_EQ(2u, other.events.size());
    // A value of another kind is refused.
    CFNumberRef number = CFNumberCreate(kCFAllocatorDefault, kCFNumberSInt32Type, &heard);
    // A number reference is as large as a string reference, so the size cannot reveal the mistake
    // and the object's type has to be checked.
    EXPECT_EQ(
        kAudioUnitErr_InvalidPropertyValue,
        unit.DispatchSetProperty(kAudioUnitProperty_ContextName, kAudioUnitScope_Global, 0, &number, sizeof number));
    CFRelease(number);
    CFRelease(name);
}
