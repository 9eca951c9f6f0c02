/*
 * Runs the same expectations against the Audio Unit adapter on both creation roads, with
 * MAUTestHost as the host. A test sets MHostTestPlugin::Next before it opens a host, since those
 * settings shape the plug-in that gets constructed, and then compares what the host reads through
 * properties with what the adapter and plug-in hold. The state tests pass dictionaries through the
 * class info property, saving from one unit and restoring into others. Core Foundation objects are
 * counted by hand throughout, so each helper has a fixed rule on who releases what.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <tuple>
#include <vector>

#include "../HostTestSupport.h"
#include "../testplugin/MHostTestPlugin.h"
#include "MAUTestHost.h"
#include "core/MAudioPlugin.h"
#include "runtime/MModule.h"

// This file's helpers, apart from its neighbours' in a unity build.
namespace MAudioPluginAUAdapterTestFile
{

namespace
{
using Road = MAUTestHost::Road;

// Describes packed native 32-bit float at 48000 Hz. The rate differs from the 44100 a unit starts
// with, so a test can tell that the format arrived.
AudioStreamBasicDescription FloatFormat(UInt32 channels, bool interleaved)
{
    AudioStreamBasicDescription f{};
    f.mSampleRate = 48000.0;
    f.mFormatID = kAudioFormatLinearPCM;
    f.mFormatFlags = kAudioFormatFlagsNativeFloatPacked | (interleaved ? 0u : kAudioFormatFlagIsNonInterleaved);
    f.mFramesPerPacket = 1;
    f.mChannelsPerFrame = channels;
    f.mBitsPerChannel = 32;
    // Without interleaving each channel has its own buffer and a frame counts one sample, 4 bytes,
    // for any channel count; interleaved stereo takes 4 * 2 = 8.
    f.mBytesPerFrame = interleaved ? 4 * channels : 4;
    f.mBytesPerPacket = f.mBytesPerFrame;
    return f;
}

// Gives 0 both for a module without references and for one that is not found, so a test expecting
// 0 accepts either.
int ModuleReferences()
{
    MModule* module = MGetModuleByID(MStringT<60>("Driftchamber"));
    return module != nullptr ? module->GetReferenceCount() : 0;
}

// The caller owns the returned string and has to release it or hand it to Put.
CFStringRef Text(char const* text)
{
    return CFStringCreateWithCString(kCFAllocatorDefault, text, kCFStringEncodingUTF8);
}

SInt32 NumberAt(CFDictionaryRef dict, char const* key)
{
    CFStringRef k = Text(key);
    // The dictionary keeps ownership of the value, so only the key made for the lookup is
    // released.
    auto const number = static_cast<CFNumberRef>(CFDictionaryGetValue(dict, k));
    CFRelease(k);
    SInt32 value = 0;
    // A missing key or a value that does not convert fails the test but does not stop it; the
    // caller then gets 0.
    EXPECT_TRUE(number != nullptr && CFNumberGetValue(number, kCFNumberSInt32Type, &value)) << key;
    return value;
}

std::string StringAt(CFDictionaryRef dict, char const* key)
{
    CFStringRef k = Text(key);
    auto const text = static_cast<CFStringRef>(CFDictionaryGetValue(dict, k));
    CFRelease(k);
    char const* bytes = text != nullptr ? CFStringGetCStringPtr(text, kCFStringEncodingUTF8) : nullptr;
    return bytes != nullptr ? bytes : "<none>";
}

// Takes over the caller's reference to the value: the dictionary retains it and the reference
// passed in is released. A freshly created object can thus be passed directly, but a borrowed one
// must be retained first. The dictionary needs retaining callbacks, or the entry would dangle.
void Put(CFMutableDictionaryRef dict, char const* key, CFTypeRef value)
{
    CFStringRef k = Text(key);
    CFDictionarySetValue(dict, k, value);
    CFRelease(k);
    CFRelease(value);
}

// Next is static and outlives a test, so it is reset on both sides; settings such as
// refuseCreation would otherwise reach the next test's plug-in.
class AUAdapter : public HostTest, public ::testing::WithParamInterface<Road>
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

    // The property's value is the dictionary reference itself, hence the size of a pointer. The
    // caller releases the result, which is null if the read wrote nothing.
    CFDictionaryRef SaveState(MAUTestHost& host)
    {
        CFPropertyListRef state = nullptr;
        UInt32 size = sizeof state;
        EXPECT_EQ(noErr, host.GetProperty(kAudioUnitProperty_ClassInfo, kAudioUnitScope_Global, 0, &state, size));
        return static_cast<CFDictionaryRef>(state);
    }
    // Passes the address of the reference, not the reference. The caller keeps its own hold and
    // still has to release the state.
    OSStatus RestoreState(MAUTestHost& host, CFPropertyListRef state)
    {
        return host.SetProperty(kAudioUnitProperty_ClassInfo, kAudioUnitScope_Global, 0, &state, sizeof state);
    }
};

INSTANTIATE_TEST_SUITE_P(BothRoads, AUAdapter, ::testing::Values(Road::AudioComponent, Road::ComponentManager),
                         [](auto const& info) {
                             // The returned text becomes part of the test's name, so it may hold
                             // only letters, digits and underscores.
                             return std::string(info.param == Road::AudioComponent ? "AudioComponent"
                                                                                   : "ComponentManager");
                         });
} // namespace

TEST_P(AUAdapter, ALifeFromOpenToCloseGivesEveryModuleReferenceBack)
{
    {
        // The inner block destroys the host before the final counts, so they also cover what its
        // destructor does.
        MAUTestHost host(GetParam());
        ASSERT_EQ(noErr, host.Open());
        MAudioPluginAUAdapter* adapter = host.Adapter();
        ASSERT_NE(nullptr, adapter);
        // One hold of the instance, one of its plug-in.
        EXPECT_EQ(2, ModuleReferences());
        EXPECT_EQ(GetParam() == Road::AudioComponent ? ComponentBase::kAudioComponentInstance
                                                     : ComponentBase::kComponentMgrInstance,
                  adapter->InstanceType());
        EXPECT_EQ(noErr, host.Initialize());
        EXPECT_EQ(noErr, host.Reset());
        CFDictionaryRef state = SaveState(host);
        EXPECT_EQ(noErr, RestoreState(host, state));
        CFRelease(state);
        EXPECT_EQ(noErr, host.Uninitialize());
        EXPECT_EQ(noErr, host.Close());
        // Property 0 is the class info property, so "GetProperty 0 0" is the save and "SetProperty
        // 0 0" the restore, each with its id and then noErr.
        std::vector<std::string> const expected = {"Open 0",          "Initialize 0",   "Reset 0", "GetProperty 0 0",
                                                   "SetProperty 0 0", "Uninitialize 0", "Close 0"};
        EXPECT_EQ(expected, host.Calls());
    }
    EXPECT_EQ(0, ModuleReferences());
    EXPECT_EQ(MHostTestPlugin::Constructed, MHostTestPlugin::Destroyed);
}

TEST_P(AUAdapter, AConstructionThatFailsNeverReachesTheHost)
{
    // Has to be set before Open, which is where the plug-in is constructed.
    MHostTestPlugin::Next.refuseCreation = true;
    MAUTestHost host(GetParam());
    EXPECT_NE(noErr, host.Open());
    EXPECT_EQ(nullptr, host.Adapter());
    // Counted while the host still exists: the failed open itself must have given the references
    // back, not the host's destructor.
    EXPECT_EQ(0, ModuleReferences());
}

TEST_P(AUAdapter, ConstructionNamesTheElementsAndSetsThePlugInUpAt44100)
{
    MAUTestHost host(GetParam());
    ASSERT_EQ(noErr, host.Open());
    MAudioPluginAUAdapter* adapter = host.Adapter();
    ASSERT_NE(nullptr, adapter);
    EXPECT_EQ("Default", HostText(adapter->GetPresetName()));
    EXPECT_EQ(kAudioUnitType_MusicEffect, adapter->GetComponentType());
    EXPECT_EQ(FourCharCode("DrCb"), adapter->GetComponentSubType());
    EXPECT_EQ(0x20100, adapter->Version());
    auto* plugin = static_cast<MHostTestPlugin*>(adapter->GetPlugin());
    // No format has been set and Initialize has not run, so this rate comes from construction
    // alone.
    EXPECT_EQ(44100.0, plugin->sampleRate);
    EXPECT_GE(plugin->setups, 1);
    ASSERT_EQ(2u, adapter->Inputs().GetNumberOfElements());
    ASSERT_EQ(1u, adapter->Outputs().GetNumberOfElements());
    for (UInt32 bus = 0; bus < 2; ++bus)
    {
        CFStringRef name = nullptr;
        UInt32 size = sizeof name;
        // Each bus is asked for separately, and the reference handed out belongs to the test,
        // which releases it after comparing it with the plug-in's own name for that bus.
        ASSERT_EQ(noErr, host.GetProperty(kAudioUnitProperty_ElementName, kAudioUnitScope_Input, bus, &name, size));
        EXPECT_EQ(HostText(plugin->GetInputBusName(static_cast<int>(bus))), HostText(CFStringRefToMString(name)));
        CFRelease(name);
    }
}

TEST_P(AUAdapter, TheChannelTableIsBuiltOnceFromThePlugInsChannelRange)
{
    struct Case
    {
        int minimum;
        int maximum;
        bool noInputs;
        std::vector<std::pair<int, int>> expected;
    };
    // Outputs run from the minimum to the maximum, and for each of them inputs run from 1 up to
    // that output count. The range 1..2 gives 1-1, then 1-2 and 2-2; the range 2..2 still begins
    // with 1-2, so the minimum does not bound the inputs. Without inputs, the range 1..2 gives the
    // single pair 0-2. The comparison depends on the order.
    std::vector<Case> const cases = {
        {2, 2, false, {{1, 2}, {2, 2}}},
        {1, 2, false, {{1, 1}, {1, 2}, {2, 2}}},
        {1, 3, false, {{1, 1}, {1, 2}, {2, 2}, {1, 3}, {2, 3}, {3, 3}}},
        {1, 2, true, {{0, 2}}},
    };
    for (Case const& c : cases)
    {
        MHostTestPlugin::Next.minimumChannels = c.minimum;
        MHostTestPlugin::Next.maximumChannels = c.maximum;
        MHostTestPlugin::Next.noInputs = c.noInputs;
        MAUTestHost host(GetParam());
        ASSERT_EQ(noErr, host.Open());
        UInt32 size = 0;
        // Starts as 1 so that the check below shows the call really cleared it.
        Boolean writable = 1;
        ASSERT_EQ(noErr, host.GetPropertyInfo(kAudioUnitProperty_SupportedNumChannels, kAudioUnitScope_Global, 0, size,
                                              writable));
        EXPECT_FALSE(writable);
        // The reported size sets the number of entries: the range 1..3 has to report room for 1 +
        // 2 + 3 = 6 pairs.
        std::vector<AUChannelInfo> table(size / sizeof(AUChannelInfo));
        ASSERT_EQ(noErr, host.GetProperty(kAudioUnitProperty_SupportedNumChannels, kAudioUnitScope_Global, 0,
                                          table.data(), size));
        std::vector<std::pair<int, int>> got;
        for (AUChannelInfo const& info : table)
            got.emplace_back(info.inChannels, info.outChannels);
        EXPECT_EQ(c.expected, got) << c.minimum << ".." << c.maximum << (c.noInputs ? " without inputs" : "");
        // Kept: the same table object on every later request.
        AUChannelInfo const* first = nullptr;
        AUChannelInfo const* second = nullptr;
        // Asks the adapter directly, because a property read copies the entries out and would not
        // show which table they came from.
        host.Adapter()->SupportedNumChannels(&first);
        host.Adapter()->SupportedNumChannels(&second);
        EXPECT_EQ(first, second);
    }
}

TEST_P(AUAdapter, InitializeTakesNative32BitFloatAndChannelCountsTheBusesAllow)
{
    struct Case
    {
        char const* what;
        AudioStreamBasicDescription input;
        AudioStreamBasicDescription output;
        OSStatus expected;
    };
    AudioStreamBasicDescription const stereo = FloatFormat(2, false);
    AudioStreamBasicDescription doubles = FloatFormat(2, true);
    // The frame size changes along with the bit depth, 2 channels * 8 bytes = 16, so the
    // description stays consistent and only the sample width is there to refuse.
    doubles.mBitsPerChannel = 64;
    doubles.mBytesPerFrame = doubles.mBytesPerPacket = 16;
    AudioStreamBasicDescription integers = FloatFormat(2, true);
    // Replaces the whole flag set, which drops the float flag; the 32-bit samples and 8-byte
    // frames stay as they were.
    integers.mFormatFlags = kAudioFormatFlagIsSignedInteger | kAudioFormatFlagIsPacked;
    AudioStreamBasicDescription bigEndian = FloatFormat(2, true);
    bigEndian.mFormatFlags |= kAudioFormatFlagIsBigEndian;
    AudioStreamBasicDescription none = FloatFormat(2, false);
    none.mChannelsPerFrame = 0;
    // One input with two outputs passes while two inputs with one output fail, the same rule the
    // channel table follows: no more inputs than outputs.
    std::vector<Case> const cases = {
        {"interleaved stereo float", FloatFormat(2, true), FloatFormat(2, true), noErr},
        {"non-interleaved stereo float", stereo, stereo, noErr},
        {"mono in, stereo out", FloatFormat(1, false), stereo, noErr},
        {"64-bit float", stereo, doubles, kAudioUnitErr_FormatNotSupported},
        {"integer", stereo, integers, kAudioUnitErr_FormatNotSupported},
        {"big-endian", stereo, bigEndian, kAudioUnitErr_FormatNotSupported},
        {"no channels", stereo, none, kAudioUnitErr_FormatNotSupported},
        {"two in, one out", stereo, FloatFormat(1, false), kAudioUnitErr_FormatNotSupported},
        {"more than the maximum", stereo, FloatFormat(9, false), kAudioUnitErr_FormatNotSupported},
    };
    for (Case const& c : cases)
    {
        MAUTestHost host(GetParam());
        ASSERT_EQ(noErr, host.Open());
        // The first refusal counts: the format property or Initialize.
        OSStatus status =
            host.SetProperty(kAudioUnitProperty_StreamFormat, kAudioUnitScope_Input, 0, &c.input, sizeof c.input);
        // Goes on only while nothing has been refused, so status keeps the earliest error and
        // Initialize never runs on a rejected format.
        if (status == noErr)
            status = host.SetProperty(kAudioUnitProperty_StreamFormat, kAudioUnitScope_Output, 0, &c.output,
                                      sizeof c.output);
        if (status == noErr)
            status = host.Initialize();
        EXPECT_EQ(c.expected, status) << c.what;
        if (c.expected == noErr)
        {
            auto* plugin = static_cast<MHostTestPlugin*>(host.Adapter()->GetPlugin());
            // The stream format's 48000 has replaced the 44100 set at construction.
            EXPECT_EQ(48000.0, plugin->sampleRate) << c.what;
            EXPECT_EQ(static_cast<int>(c.output.mChannelsPerFrame), host.Adapter()->GetOutputChannelCount()) << c.what;
            // Formats are fixed while initialised.
            EXPECT_EQ(kAudioUnitErr_PropertyNotWritable,
                      host.SetProperty(kAudioUnitProperty_StreamFormat, kAudioUnitScope_Output, 0, &c.output,
                                       sizeof c.output))
                << c.what;
        }
    }
}

TEST_P(AUAdapter, ResetSetsThePlugInUpAgainAndForgetsTheRenderTime)
{
    MAUTestHost host(GetParam());
    ASSERT_EQ(noErr, host.Open());
    ASSERT_EQ(noErr, host.Initialize());
    auto* plugin = static_cast<MHostTestPlugin*>(host.Adapter()->GetPlugin());
    // Read after Initialize, so that any setup done there is already counted and the one extra
    // belongs to Reset.
    int const before = plugin->setups;
    ASSERT_EQ(noErr, host.Reset());
    EXPECT_EQ(before + 1, plugin->setups);
    EXPECT_EQ(-1.0, host.Adapter()->CurrentRenderTime().mSampleTime);
}

TEST_P(AUAdapter, TheContextNameReachesThePlugInAsItsTrackName)
{
    MAUTestHost host(GetParam());
    ASSERT_EQ(noErr, host.Open());
    // The escapes are the two UTF-8 bytes of one letter, so these 10 bytes have to arrive as 9
    // characters.
    CFStringRef name = Text("Drums \xC3\xBC 2");
    EXPECT_EQ(noErr, host.SetProperty(kAudioUnitProperty_ContextName, kAudioUnitScope_Global, 0, &name, sizeof name));
    // Released before the plug-in is looked at, so the name checked below cannot lean on this
    // test's reference.
    CFRelease(name);
    MStringT<60> expected;
    MBuffer bytes;
    char utf8[] = "Drums \xC3\xBC 2";
    // The length comes from strlen and leaves out the closing zero, which would otherwise count as
    // part of the name.
    bytes.Attach(utf8, static_cast<long long>(std::strlen(utf8)));
    expected.SetUTF8(bytes);
    EXPECT_EQ(HostText(expected), HostText(host.Adapter()->GetPlugin()->hostTrackName));
    EXPECT_EQ(expected.GetLength(), host.Adapter()->GetPlugin()->hostTrackName.GetLength());
}

TEST_P(AUAdapter, AFreshStateHoldsTheSixKeysInOrder)
{
    MAUTestHost host(GetParam());
    ASSERT_EQ(noErr, host.Open());
    CFDictionaryRef state = SaveState(host);
    ASSERT_NE(nullptr, state);
    // Stops the test on any other count, because the call below writes one pointer per entry into
    // a vector of six.
    ASSERT_EQ(6, CFDictionaryGetCount(state));
    std::vector<void const*> keys(6);
    CFDictionaryGetKeysAndValues(state, keys.data(), nullptr);
    std::vector<std::string> names;
    for (void const* key : keys)
        names.push_back(CFStringGetCStringPtr(static_cast<CFStringRef>(key), kCFStringEncodingUTF8));
    EXPECT_EQ((std::vector<std::string>{"version", "type", "subtype", "manufacturer", "name", "data"}), names);
    EXPECT_EQ(0x20100, NumberAt(state, "version"));
    // The codes are stored as signed 32-bit numbers, hence the casts on the expected side.
    EXPECT_EQ(static_cast<SInt32>(FourCharCode("aumf")), NumberAt(state, "type"));
    EXPECT_EQ(static_cast<SInt32>(FourCharCode("DrCb")), NumberAt(state, "subtype"));
    EXPECT_EQ(static_cast<SInt32>(FourCharCode("TRVL")), NumberAt(state, "manufacturer"));
    EXPECT_EQ("Default", StringAt(state, "name"));
    CFStringRef dataKey = Text("data");
    auto const data = static_cast<CFDataRef>(CFDictionaryGetValue(state, dataKey));
    CFRelease(dataKey);
    ASSERT_NE(nullptr, data);
    EXPECT_EQ(CFDataGetTypeID(), CFGetTypeID(data));
    EXPECT_GT(CFDataGetLength(data), 0);
    // The data object was only borrowed from the state, so the state must not go before the checks
    // on it.
    CFRelease(state);
}

TEST_P(AUAdapter, RestoringReadsOnlyTheNameAndTheData)
{
    MAUTestHost source(GetParam());
    ASSERT_EQ(noErr, source.Open());
    CFDictionaryRef saved = SaveState(source);
    ASSERT_NE(nullptr, saved);
    CFStringRef dataKey = Text("data");
    // Borrowed from the saved state, which therefore stays alive until the end of the test.
    auto const data = static_cast<CFDataRef>(CFDictionaryGetValue(saved, dataKey));
    CFRelease(dataKey);

    // The fixed seed gives the same 300 bytes on every run, so a failure can be repeated.
    std::mt19937 random(7);
    std::vector<std::uint8_t> noise(300);
    for (auto& b : noise)
        b = static_cast<std::uint8_t>(random());

    struct Case
    {
        char const* what;
        bool name;
        int dataKind; // 0 none, 1 the saved blob, 2 random bytes, 3 a string
        bool foreignIdentity;
        OSStatus expected;
        char const* presetAfter;
    };
    // The name is applied even when the data is then refused: "name without data" returns an error
    // and still leaves "Stage". A state without a name succeeds and empties the preset name, so
    // "Default" does not survive it.
    std::vector<Case> const cases = {
        {"name and data", true, 1, false, noErr, "Stage"},
        {"name without data", true, 0, false, kAudioUnitErr_InvalidPropertyValue, "Stage"},
        {"data without name", false, 1, false, noErr, ""},
        {"another unit's identity", true, 1, true, noErr, "Stage"},
        {"random data", true, 2, false, kAudioUnitErr_InvalidPropertyValue, "Stage"},
        {"data of the wrong kind", true, 3, false, kAudioUnitErr_InvalidPropertyValue, "Stage"},
    };
    for (Case const& c : cases)
    {
        // Every case gets a new unit, whose name starts as "Default"; a name left by the case
        // before could hide a restore that did nothing.
        MAUTestHost host(GetParam());
        ASSERT_EQ(noErr, host.Open());
        CFMutableDictionaryRef state = CFDictionaryCreateMutable(kCFAllocatorDefault, 0, &kCFTypeDictionaryKeyCallBacks,
                                                                 &kCFTypeDictionaryValueCallBacks);
        // The other cases leave the identity keys out altogether and some still restore, so
        // neither a missing nor a foreign identity may cause a refusal.
        if (c.foreignIdentity)
        {
            SInt32 other = static_cast<SInt32>(FourCharCode("XxYy"));
            Put(state, "type", CFNumberCreate(kCFAllocatorDefault, kCFNumberSInt32Type, &other));
            Put(state, "subtype", CFNumberCreate(kCFAllocatorDefault, kCFNumberSInt32Type, &other));
            Put(state, "manufacturer", CFNumberCreate(kCFAllocatorDefault, kCFNumberSInt32Type, &other));
        }
        if (c.name)
            Put(state, "name", Text("Stage"));
        // Put gives up one reference, so the borrowed blob is retained first; without that the
        // saved state would lose its own hold after the first such case.
        if (c.dataKind == 1)
            Put(state, "data", CFRetain(data));
        else if (c.dataKind == 2)
            Put(state, "data", CFDataCreate(kCFAllocatorDefault, noise.data(), static_cast<CFIndex>(noise.size())));
        else if (c.dataKind == 3)
            Put(state, "data", Text("not data"));
        EXPECT_EQ(c.expected, RestoreState(host, state)) << c.what;
        EXPECT_EQ(c.presetAfter, HostText(host.Adapter()->GetPresetName())) << c.what;
        CFRelease(state);
        // The next save writes the name the restore left.
        CFDictionaryRef again = SaveState(host);
        ASSERT_NE(nullptr, again) << c.what;
        EXPECT_EQ(c.presetAfter, StringAt(again, "name")) << c.what;
        CFRelease(again);
    }

    MAUTestHost host(GetParam());
    ASSERT_EQ(noErr, host.Open());
    // A state that is no dictionary is refused before anything is read from it, so the name stays
    // "Default", unlike the cases above where only the data was bad.
    CFStringRef notADictionary = Text("state");
    EXPECT_EQ(kAudioUnitErr_InvalidPropertyValue, RestoreState(host, notADictionary));
    EXPECT_EQ("Default", HostText(host.Adapter()->GetPresetName()));
    CFRelease(notADictionary);
    CFRelease(saved);
}

} // namespace MAudioPluginAUAdapterTestFile
