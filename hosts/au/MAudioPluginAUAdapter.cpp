/*
 * Presents a plug-in to an Audio Unit host by turning the host's property, parameter, state, MIDI
 * and render calls into calls on the plug-in object. Construct creates the plug-in and its buses,
 * Initialize checks the negotiated formats and caches the bus elements, and Render works from that
 * cache until Cleanup empties it. MIDI crosses between threads through two bounded queues:
 * incoming notes wait in hostNotes until the next render, and notes the plug-in makes wait in
 * producedNotes until its audio is done. Exceptions raised inside calls such as Initialize,
 * GetProperty and Render end there and become status codes.
 */
#include "au/MAudioPluginAUAdapter.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <mutex>
#include <set>
#include <vector>

#include "AUEventListener.h"

#include "MHostParameterAccess.h"
#include "MPluginCreateParams.h"
#include "core/MAudioPlugin.h"
#include "events/MTryLocker.h"
#include "parameters/MParameter.h"
#include "runtime/MException.h"
#include "runtime/MModule.h"
#include "streams/MMemoryStream.h"
#include "streams/MStream.h"
#include "text/MEncoding.h"

namespace
{
// Initialize returns this for a channel count or sample layout it will not run with, which keeps a
// refused format apart from the kAudioUnitErr_InvalidParameter that a thrown failure gives.
constexpr OSStatus FormatRefused = kAudioUnitErr_FormatNotSupported;

// An element's channel count as the unit reads it: a signed 16-bit number.
int ChannelsOf(AUIOElement const& element)
{
    // A count above 32767 turns negative here: 40000 reads as -25536, which Initialize then
    // refuses as below 1.
    return static_cast<SInt16>(element.GetStreamFormat().mChannelsPerFrame);
}

// Native-endian 32-bit float, interleaved or not.
bool IsNativeFloat(AudioStreamBasicDescription const& f)
{
    // A frame covers all channels when interleaved but one channel otherwise. Stereo floats
    // therefore have 8 bytes per frame interleaved (8 / 2 = 4) and 4 bytes per frame
    // non-interleaved (4 / 1 = 4), and both pass the size test below.
    bool const interleaved = (f.mFormatFlags & kAudioFormatFlagIsNonInterleaved) == 0;
    // The order of the tests matters: the channel count must be known to be non-zero before the
    // modulo and the division use it.
    return f.mFormatID == kAudioFormatLinearPCM && f.mFramesPerPacket == 1 && f.mBytesPerPacket == f.mBytesPerFrame &&
           f.mChannelsPerFrame != 0 && (!interleaved || f.mBytesPerFrame % f.mChannelsPerFrame == 0) &&
           f.mBytesPerFrame / (interleaved ? f.mChannelsPerFrame : 1) == 4 && f.mBitsPerChannel == 32 &&
           (f.mFormatFlags & kAudioFormatFlagIsFloat) != 0 &&
           (f.mFormatFlags & (kAudioFormatFlagIsBigEndian | kAudioFormatFlagIsSignedInteger |
                              kLinearPCMFormatFlagsSampleFractionMask)) == 0;
}

// The caller owns the returned string and must release it once the dictionary call is done.
CFStringRef Key(MStringT<60> const& key)
{
    return MStringToCFString(key);
}

// The adapters alive now, for the readers of the private address property.
std::mutex& LiveLock()
{
    // A local static is built on first use, under the language's own thread protection, so an
    // adapter created during static initialisation still finds a working mutex.
    static std::mutex lock;
    return lock;
}
// Use it only with LiveLock held. The set holds bare addresses and owns none of the adapters.
std::set<void const*>& Live()
{
    static std::set<void const*> live;
    return live;
}

// The bytes of a packet list holding n packets of four data bytes.
constexpr std::size_t PacketListBytes(std::size_t n)
{
    // The count starts at offsetof and not at sizeof, because MIDIPacketList already contains one
    // full-size packet. DeliverProducedMIDI steps by the same MIDIPacketSize(4), so the two must
    // be changed together.
    return offsetof(MIDIPacketList, packet) + n * MIDIPacketSize(4);
}

// Pairs the identifier a host sends with the name that the kAudioUnitProperty_AUHostIdentifier
// case of SetProperty stores in its place.
struct HostName
{
    char const* identifier;
    char const* name;
};
// A host missing from this table is not refused: its identifier itself then serves as the name.
HostName const HostNames[] = {
    {"com.apple.logic.pro", "Logic"},
    {"com.apple.audio.aulab", "AULab"},
    {"com.motu.DigitalPerformer", "Digital Performer"},
    {"com.presonus.auhost", "Studio One"},
};

// Equal ignoring ASCII case and diacritics.
bool SameIdentifier(MStringT<60> a, MStringT<60> b)
{
    // Both texts are parameters by value because RemoveDiacritics changes the object it is called
    // on.
    a.RemoveDiacritics();
    b.RemoveDiacritics();
    // Lengths are compared first, so an identifier that is only the beginning of another, such as
    // "com.apple.logic" against "com.apple.logic.pro", does not match.
    return a.GetLength() == b.GetLength() && MStringBase::CompareStrings(a, 0, b, 0, a.GetLength()) == 0;
}
} // namespace

// ---- texts ------------------------------------------------------------------------------

CFStringRef MStringToCFString(MStringT<60> const& text)
{
    // The text goes from UTF-16 bytes to UTF-16 units to UTF-8 and then to a CFString. The
    // returned string is a new reference that the caller must release.
    MBuffer const units = text.GetUTF16(0);
    // GetSize counts bytes, and each UTF-16 unit takes two of them.
    auto const count = static_cast<std::int64_t>(units.GetSize() / 2);
    std::vector<char16_t> wide(static_cast<std::size_t>(count));
    // The units are put together from low byte and high byte, so the result does not depend on the
    // machine's byte order: the bytes E9 00 become 0x00E9.
    for (std::int64_t i = 0; i < count; ++i)
        wide[static_cast<std::size_t>(i)] =
            static_cast<char16_t>(units.GetData()[2 * i] | (units.GetData()[2 * i + 1] << 8));
    // Three bytes per unit is the worst case: one unit needs at most three, and a surrogate pair
    // needs four bytes for its two units. The extra byte keeps the buffer non-empty when the text
    // is empty.
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(3 * count + 1), 0);
    std::int64_t const written = MEncoding::EncodeUTF8(wide.data(), count, bytes.data());
    // Only the bytes actually written are passed on, so the spare room in the buffer never becomes
    // part of the text. The final 0 says that the bytes carry no byte order mark to interpret.
    CFStringRef made = CFStringCreateWithBytes(kCFAllocatorDefault, bytes.data(), static_cast<CFIndex>(written),
                                               kCFStringEncodingUTF8, 0);
    // A text whose units do not form valid UTF-8 (a lone surrogate) travels
    // as an empty string rather than none.
    return made != nullptr ? made : CFStringCreateWithCString(kCFAllocatorDefault, "", kCFStringEncodingUTF8);
}

// Gives an empty text for null, for an object that is not a string and for an empty string, so
// callers may pass on what the host handed them unchecked.
MStringT<60> CFStringRefToMString(CFStringRef text)
{
    MStringT<60> out;
    // The null test has to come first, because CFGetTypeID and CFStringGetLength need a real
    // object.
    if (text == nullptr || CFGetTypeID(text) != CFStringGetTypeID() || CFStringGetLength(text) == 0)
        return out;
    char const* bytes = CFStringGetCStringPtr(text, kCFStringEncodingUTF8);
    if (bytes == nullptr)
        return out;
    MBuffer view;
    // The bytes belong to the CFString and are not this function's to free. The length is counted
    // in bytes, so a text with accented letters has more bytes than characters.
    view.Attach(const_cast<char*>(bytes), static_cast<long long>(std::char_traits<char>::length(bytes)));
    out.SetUTF8(view);
    return out;
}

// ---- the state dictionary --------------------------------------------------------------------

void PutNumberInDict(CFMutableDictionaryRef dict, MStringT<60> const& key, void* value, CFNumberType type)
{
    // The type must describe what value points at, since CFNumberCreate reads through the untyped
    // pointer: kCFNumberSInt32Type makes it read four bytes.
    CFStringRef k = Key(key);
    CFNumberRef number = CFNumberCreate(kCFAllocatorDefault, type, value);
    // The dictionary made by SaveState retains its keys and values, which is why both local
    // references can be released straight after the insertion.
    CFDictionarySetValue(dict, k, number);
    CFRelease(number);
    CFRelease(k);
}

void PutStrInDict(CFMutableDictionaryRef dict, MStringT<60> const& key, MStringT<60> const& text)
{
    CFStringRef k = Key(key);
    CFStringRef value = MStringToCFString(text);
    CFDictionarySetValue(dict, k, value);
    CFRelease(value);
    CFRelease(k);
}

void PutDataInDict(CFMutableDictionaryRef dict, MStringT<60> const& key, MMemoryStream& stream)
{
    CFStringRef k = Key(key);
    // CFDataCreate copies the bytes, so the stream may be changed or destroyed once this call
    // returns.
    CFDataRef data = CFDataCreate(kCFAllocatorDefault, stream.GetData(), static_cast<CFIndex>(stream.GetSize()));
    CFDictionarySetValue(dict, k, data);
    CFRelease(data);
    CFRelease(k);
}

bool GetStrFromDict(CFDictionaryRef dict, MStringT<60> const& key, MStringT<60>& text)
{
    CFStringRef k = Key(key);
    // The value found is borrowed from the dictionary and must not be released here. The key was
    // needed for the lookup only.
    CFTypeRef value = CFDictionaryGetValue(dict, k);
    CFRelease(k);
    if (value == nullptr || CFGetTypeID(value) != CFStringGetTypeID())
    {
        // A missing or non-string entry empties the text instead of leaving the former one.
        // RestoreState relies on this for presetName: a state without a name leaves it empty, not
        // holding the name of the previous state.
        text = MStringT<60>();
        return false;
    }
    text = CFStringRefToMString(static_cast<CFStringRef>(value));
    return true;
}

bool GetDataFromDict(CFDictionaryRef dict, MStringT<60> const& key, MMemoryStream& stream)
{
    CFStringRef k = Key(key);
    CFTypeRef value = CFDictionaryGetValue(dict, k);
    CFRelease(k);
    // On this path the stream has not been touched. An entry of the wrong type counts as missing.
    if (value == nullptr || CFGetTypeID(value) != CFDataGetTypeID())
        return false;
    auto const data = static_cast<CFDataRef>(value);
    CFIndex const length = CFDataGetLength(data);
    // The stream is sized and rewound before the write so that the data replaces earlier contents
    // from the first byte. Data of length zero skips the write but still counts as found.
    stream.SetSize(length);
    stream.Seek(0, MStream::FromStart);
    if (length > 0)
        stream.Write(CFDataGetBytePtr(data), length);
    // The write leaves the position at the end, so the stream is rewound for a reader that starts
    // at the beginning.
    stream.Seek(0, MStream::FromStart);
    return true;
}

// ---- construction ---------------------------------------------------------------------------

MAudioPluginAUAdapter::MAudioPluginAUAdapter(MPluginCreateParams& params, char instrument, int subtype,
                                             bool (*viewInfo)(AudioUnitCocoaViewInfo&),
                                             ComponentInstanceRecord* instance)
    : MusicDeviceBase(instance, 0, 0), unitInstance(instance)
{
    // The packet list is sized once, here, as the MIDI queues are: queueing
    // and rendering then never allocate.
    packetList.assign(PacketListBytes(NoteCapacity), 0);
    // A zero instrument flag gives a music effect, the kind of unit that takes audio input as well
    // as MIDI. SaveState later writes this type and the subtype into the state.
    componentType = instrument != 0 ? kAudioUnitType_MusicDevice : kAudioUnitType_MusicEffect;
    componentSubType = static_cast<OSType>(subtype);
    MDLLEXPORTENTER(params.name);
    // Construct lets no exception out, so the constructor goes on after a failure. The object then
    // exists with constructionFailed set and possibly without a plug-in, which is why later calls
    // test GetPlugin() for null.
    Construct(params, 0);
    viewInfoFunction = viewInfo;
    // The address is registered last, so other threads cannot find the adapter before Construct
    // has finished with it.
    std::lock_guard<std::mutex> hold(LiveLock());
    Live().insert(this);
}

// The address is only compared and not followed, so even a pointer to a destroyed adapter may be
// passed. The lock ends with the call, so the answer describes that moment only.
bool MAudioPluginAUAdapter::IsLiveAdapter(void const* address)
{
    std::lock_guard<std::mutex> hold(LiveLock());
    return Live().count(address) != 0;
}

void MAudioPluginAUAdapter::Construct(MPluginCreateParams& params, int)
{
    try
    {
        // The instance's own hold on its module, given back at destruction
        // (the plug-in holds a second one of its own).
        if (params.module != nullptr)
        {
            // The reference is taken before heldModule is set, so the destructor gives back only a
            // hold that was really obtained.
            MModuleAddRef(*params.module);
            heldModule = params.module;
        }
        // A null result is turned into an MException, which the first handler below absorbs. A
        // plug-in that cannot be created therefore sets constructionFailed without being reported
        // as an unexpected exception.
        MAudioPlugin* made = MAudioPlugin::CreatePlugin(params);
        if (made == nullptr)
            throw MException(MStringT<60>("The plug-in could not be created."), MException::InvalidArgument);
        SetPlugin(*made, MStringT<60>("AU"));
        midiOutput = AUMIDIOutputCallbackStruct{};
        hasMidiOutput.store(false, std::memory_order_release);
        inPlace = false;
        // The same property, function and refCon are given again in the destructor, where all
        // three must match for the listener to be removed.
        AddPropertyListener(kAudioUnitProperty_ContextName, &ContextNameDispatcher, this);
        int const inputs = GetInputBusCount();
        int const outputs = GetOutputBusCount();
        // A negative bus count is raised to 0 before the cast, because -1 as a UInt32 would ask
        // for 4294967295 elements.
        SetNumberOfElements(kAudioUnitScope_Input, static_cast<UInt32>(std::max(inputs, 0)));
        SetNumberOfElements(kAudioUnitScope_Output, static_cast<UInt32>(std::max(outputs, 0)));
        for (int i = 0; i < inputs; ++i)
        {
            AUElement* element = Inputs().GetElement(static_cast<UInt32>(i));
            // This throws a plain status and not an MException, so it lands in the catch-all
            // handler and is reported there.
            if (element == nullptr)
                throw static_cast<OSStatus>(kAudioUnitErr_InvalidElement);
            CFStringRef name = MStringToCFString(GetInputBusName(i));
            element->SetName(name);
            CFRelease(name);
        }
        for (int i = 0; i < outputs; ++i)
        {
            AUElement* element = Outputs().GetElement(static_cast<UInt32>(i));
            if (element == nullptr)
                throw static_cast<OSStatus>(kAudioUnitErr_InvalidElement);
            CFStringRef name = MStringToCFString(GetOutputBusName(i));
            element->SetName(name);
            CFRelease(name);
        }
        presetName = MStringT<60>("Default");
        // A starting rate, so that the first set-up has one to work with. Initialize replaces it
        // with the rate of the host's format.
        SetSampleRate(44100.0);
        Setup(0);
        InterfaceInitialized();
        // Only a construction that ran to its end leaves here. Both handlers fall through to the
        // failure flag.
        return;
    }
    catch (MException const&)
    {
    }
    catch (...)
    {
        MReportUnexpectedException("MAudioPluginAUAdapter::Construct");
    }
    // What was done before the failure stays in place, such as the module hold and the property
    // listener, and the destructor undoes it.
    constructionFailed = true;
}

MAudioPluginAUAdapter::~MAudioPluginAUAdapter()
{
    {
        // The address is withdrawn before anything is torn down, so IsLiveAdapter already says no
        // while the rest of the destructor runs. The inner block gives the lock back at once.
        std::lock_guard<std::mutex> hold(LiveLock());
        Live().erase(this);
    }
    Cleanup();
    // The last argument asks for refCon to match as well, so only this adapter's registration
    // goes.
    RemovePropertyListener(kAudioUnitProperty_ContextName, &ContextNameDispatcher, this, true);
    // While the plug-in lives it holds a reference of its own, so this one
    // is never the last before the interface base destroys the plug-in.
    if (heldModule != nullptr)
        MModuleDecRef(*heldModule);
}

// Runs when the context name of the unit changes, and passes that name to the plug-in as its track
// name. The refCon is the adapter given to AddPropertyListener in Construct.
void ContextNameDispatcher(void* refCon, AudioUnit, AudioUnitPropertyID, AudioUnitScope, AudioUnitElement)
{
    auto* adapter = static_cast<MAudioPluginAUAdapter*>(refCon);
    // The name can be absent, and the plug-in is null when construction failed.
    if (adapter == nullptr || adapter->GetContextName() == nullptr || adapter->GetPlugin() == nullptr)
        return;
    MCatchAll("ContextNameDispatcher",
              [&]
              {
                  // The plug-in is told only when SetHostInfo_TrackName returns non-zero.
                  if (adapter->SetHostInfo_TrackName(CFStringRefToMString(adapter->GetContextName())) != 0)
                      adapter->GetPlugin()->HostInfoChanged();
              });
}

// ---- initialisation ----------------------------------------------------------------------------

OSStatus MAudioPluginAUAdapter::Initialize()
{
    try
    {
        if (GetPlugin() == nullptr)
            return kAudioUnitErr_FailedInitialization;
        int const inputs = GetInputBusCount();
        int const outputs = GetOutputBusCount();
        // These tables get one entry per bus, and Render compares their sizes with the bus counts.
        // Being filled with null first, they hold no element from an earlier initialisation if
        // this one is refused halfway.
        inputElements.assign(static_cast<std::size_t>(std::max(inputs, 0)), nullptr);
        pulledInputs.assign(static_cast<std::size_t>(std::max(inputs, 0)), nullptr);
        outputElements.assign(static_cast<std::size_t>(std::max(outputs, 0)), nullptr);
        // The widest bus accepted, input or output. With a value of 2, one or two channels pass
        // and three are refused.
        int const maximum = GetPlugin()->defaultChannelCount;
        int widestIn = 0;
        int widestOut = 0;
        std::vector<int> inChannels(inputElements.size(), 0);
        for (int i = 0; i < inputs; ++i)
        {
            AUInputElement* element = GetInput(static_cast<UInt32>(i));
            if (element == nullptr)
                throw static_cast<OSStatus>(kAudioUnitErr_InvalidElement);
            int const channels = ChannelsOf(*element);
            if (channels < 1 || channels > maximum)
                return FormatRefused;
            inChannels[static_cast<std::size_t>(i)] = channels;
            widestIn = std::max(widestIn, channels);
            inputElements[static_cast<std::size_t>(i)] = element;
        }
        for (int j = 0; j < outputs; ++j)
        {
            AUOutputElement* element = GetOutput(static_cast<UInt32>(j));
            if (element == nullptr)
                throw static_cast<OSStatus>(kAudioUnitErr_InvalidElement);
            int const channels = ChannelsOf(*element);
            if (channels < 1 || channels > maximum)
                return FormatRefused;
            // An output may not be narrower than the input bus of the same number: 1 in and 2 out
            // passes, 2 in and 1 out is refused. SupportedNumChannels announces the same rule to
            // the host, so the two must stay in step.
            if (j < inputs && inChannels[static_cast<std::size_t>(j)] > channels)
                return FormatRefused;
            widestOut = std::max(widestOut, channels);
            outputElements[static_cast<std::size_t>(j)] = element;
        }
        // The sample layout and the sample rate are read from the first output, so a unit must
        // have one to initialise.
        AUOutputElement* first = GetOutput(0);
        if (first == nullptr)
            throw static_cast<OSStatus>(kAudioUnitErr_InvalidElement);
        AudioStreamBasicDescription const format = first->GetStreamFormat();
        if (!IsNativeFloat(format))
            return FormatRefused;
        // Rate and widths are set before Setup(0), so that the set-up runs with the new values and
        // not with those of the previous configuration.
        SetSampleRate(format.mSampleRate);
        // The widths are the largest over all buses of a direction: a stereo main input with a
        // mono side chain gives 2.
        SetChannels(widestIn, widestOut);
        Setup(0);
        return noErr;
    }
    catch (MException const&)
    {
    }
    catch (...)
    {
        MReportUnexpectedException("MAudioPluginAUAdapter::Initialize");
    }
    // Reached after a caught exception only. Refused formats have already returned their own code.
    return kAudioUnitErr_InvalidParameter;
}

// Empties the tables without freeing the elements, which they merely point at. With buses present,
// Render then finds a size mismatch and returns an error until Initialize has run again. The
// destructor calls this too, so it must work on a unit that was never initialised.
void MAudioPluginAUAdapter::Cleanup()
{
    inputElements.clear();
    pulledInputs.clear();
    outputElements.clear();
}

OSStatus MAudioPluginAUAdapter::Reset(AudioUnitScope, AudioUnitElement)
{
    // A failing set-up does not change the result: the host gets noErr either way and the render
    // time is reset as well.
    MCatchAll("MAudioPluginAUAdapter::Reset", [&] { Setup(0); });
    ResetRenderTime();
    return noErr;
}

bool MAudioPluginAUAdapter::StreamFormatWritable(AudioUnitScope, AudioUnitElement)
{
    // Initialize fixes the channel widths and sample rate from the stream formats, so a format may
    // change only while the unit is uninitialised.
    return !IsInitialized();
}

// Returns the number of channel pairs and, if table is given, a pointer to them. A null table asks
// for the number alone.
UInt32 MAudioPluginAUAdapter::SupportedNumChannels(AUChannelInfo const** table)
{
    // The list is built once and then kept, because the host receives a pointer into the vector:
    // adding to it later could move the storage under that pointer. A unit without a plug-in
    // leaves it empty and may fill it on a later call.
    if (channelInfo.empty() && GetPlugin() != nullptr)
    {
        MAudioPlugin const& p = *GetPlugin();
        // A 16-bit channel count: wider plug-ins announce what the field holds.
        int const maximum = std::clamp(p.defaultChannelCount, 1, 64);
        // A plug-in with inputs that is stereo and nothing else offers mono to stereo and stereo
        // to stereo.
        if (GetInputBusCount() > 0 && p.minimumChannelCount == 2 && p.defaultChannelCount == 2)
        {
            channelInfo.push_back(AUChannelInfo{1, 2});
            channelInfo.push_back(AUChannelInfo{2, 2});
        }
        else if (GetInputBusCount() > 0)
        {
            // Lists each pair with no more inputs than outputs. A maximum of 3 gives 1/1, 1/2,
            // 2/2, 1/3, 2/3 and 3/3, and the limit of 64 gives 64 * 65 / 2 = 2080 pairs.
            for (int out = 1; out <= maximum; ++out)
                for (int in = 1; in <= out; ++in)
                    channelInfo.push_back(AUChannelInfo{static_cast<SInt16>(in), static_cast<SInt16>(out)});
        }
        else
            channelInfo.push_back(AUChannelInfo{0, static_cast<SInt16>(maximum)});
    }
    if (table != nullptr)
        *table = channelInfo.empty() ? nullptr : channelInfo.data();
    return static_cast<UInt32>(channelInfo.size());
}

// ---- state ----------------------------------------------------------------------------------------

OSStatus MAudioPluginAUAdapter::SaveState(CFPropertyListRef* state)
{
    if (state == nullptr)
        return kAudio_ParamError;
    *state = nullptr;
    // The standard callbacks make the dictionary retain what is put in, which the Put functions
    // count on when they release their own references.
    CFMutableDictionaryRef dict = CFDictionaryCreateMutable(kCFAllocatorDefault, 0, &kCFTypeDictionaryKeyCallBacks,
                                                            &kCFTypeDictionaryValueCallBacks);
    // Becomes true only when the settings are in the dictionary, so a refusal by SaveSettings and
    // an exception at any step take the same way out.
    bool saved = false;
    try
    {
        // PutNumberInDict needs an address, and its number type needs exactly 32 bits, hence these
        // local copies.
        auto version = static_cast<SInt32>(UnitVersion);
        auto type = static_cast<SInt32>(componentType);
        auto subtype = static_cast<SInt32>(componentSubType);
        auto manufacturer = static_cast<SInt32>(Manufacturer);
        PutNumberInDict(dict, MStringT<60>("version"), &version, kCFNumberSInt32Type);
        PutNumberInDict(dict, MStringT<60>("type"), &type, kCFNumberSInt32Type);
        PutNumberInDict(dict, MStringT<60>("subtype"), &subtype, kCFNumberSInt32Type);
        PutNumberInDict(dict, MStringT<60>("manufacturer"), &manufacturer, kCFNumberSInt32Type);
        PutStrInDict(dict, MStringT<60>("name"), presetName);
        MMemoryStream stream;
        if (SaveSettings(stream))
        {
            PutDataInDict(dict, MStringT<60>("data"), stream);
            saved = true;
        }
    }
    catch (MException const&)
    {
    }
    catch (...)
    {
        MReportUnexpectedException("MAudioPluginAUAdapter::SaveState");
    }
    if (!saved)
    {
        // A state without its settings would restore as a failure later, or
        // be taken for a saved session now: the host hears of it at once.
        CFRelease(dict);
        return kAudioUnitErr_CannotDoInCurrentContext;
    }
    *state = dict;
    // The creation reference passes to the caller, who has to release the dictionary.
    return noErr;
}

// Accepts a dictionary laid out as SaveState writes it. The "name" and "data" entries are the ones
// read back.
OSStatus MAudioPluginAUAdapter::RestoreState(CFPropertyListRef state)
{
    if (state == nullptr || CFGetTypeID(state) != CFDictionaryGetTypeID())
        return kAudioUnitErr_InvalidPropertyValue;
    try
    {
        auto const dict = static_cast<CFDictionaryRef>(state);
        // The result is ignored because a state without a name is still usable. Without data it is
        // refused below.
        GetStrFromDict(dict, MStringT<60>("name"), presetName);
        MMemoryStream stream;
        if (!GetDataFromDict(dict, MStringT<60>("data"), stream))
            return kAudioUnitErr_InvalidPropertyValue;
        MBuffer blob = stream.GetMBufferAndDetach();
        return LoadSettings(blob) ? noErr : kAudioUnitErr_InvalidPropertyValue;
    }
    catch (MException const&)
    {
    }
    catch (...)
    {
        MReportUnexpectedException("MAudioPluginAUAdapter::RestoreState");
    }
    return kAudioUnitErr_InvalidPropertyValue;
}

// ---- properties ---------------------------------------------------------------------------------

OSStatus MAudioPluginAUAdapter::GetPropertyInfo(AudioUnitPropertyID id, AudioUnitScope scope, AudioUnitElement,
                                                UInt32& size, Boolean& writable)
{
    // These properties exist in the global scope only. Checking for the plug-in here lets the
    // cases below use it without a test of their own, and GetProperty inherits both checks by
    // calling this first.
    if (scope != kAudioUnitScope_Global || GetPlugin() == nullptr)
        return kAudioUnitErr_InvalidProperty;
    // Read-only is the default, so a writable property has to say so in its case.
    writable = 0;
    switch (id)
    {
    case kAudioUnitProperty_BypassEffect:
    case kAudioUnitProperty_InPlaceProcessing:
    case kAudioUnitProperty_OfflineRender:
        size = sizeof(UInt32);
        writable = 1;
        return noErr;
    case kAudioUnitProperty_CocoaUI:
        if (viewInfoFunction == nullptr)
            return kAudioUnitErr_InvalidProperty;
        size = sizeof(AudioUnitCocoaViewInfo);
        return noErr;
    case kAudioUnitProperty_ParameterStringFromValue:
        size = sizeof(AudioUnitParameterStringFromValue);
        return noErr;
    case kAudioUnitProperty_ParameterIDName:
        size = sizeof(AudioUnitParameterIDName);
        return noErr;
    case kAudioUnitProperty_MIDIOutputCallbackInfo:
        // Only a plug-in that sends MIDI shows a MIDI output, which keeps hosts from offering one
        // that would stay silent.
        if (!GetPlugin()->sendsMIDI)
            return kAudioUnitErr_InvalidProperty;
        size = sizeof(CFArrayRef);
        return noErr;
    case kMusicDeviceProperty_InstrumentCount:
        // The instrument count exists only for a unit without audio inputs.
        if (GetInputBusCount() != 0)
            return kAudioUnitErr_InvalidProperty;
        size = sizeof(UInt32);
        return noErr;
    // Hands out the address of this object. IsLiveAdapter can confirm that it still belongs to a
    // living adapter before anyone uses it.
    case AdapterProperty:
        size = sizeof(void*);
        return noErr;
    default:
        return kAudioUnitErr_InvalidProperty;
    }
}

OSStatus MAudioPluginAUAdapter::GetProperty(AudioUnitPropertyID id, AudioUnitScope scope, AudioUnitElement element,
                                            void* data)
{
    try
    {
        UInt32 size = 0;
        Boolean writable = 0;
        // Asking GetPropertyInfo first keeps the two in agreement on which properties exist, and
        // turns away an unsupported one before data is touched. The caller must supply at least
        // the size reported there.
        OSStatus const status = GetPropertyInfo(id, scope, element, size, writable);
        if (status != noErr)
            return status;
        if (data == nullptr)
            return kAudio_ParamError;
        MAudioPlugin* p = GetPlugin();
        switch (id)
        {
        case kAudioUnitProperty_BypassEffect:
        {
            // Here and below values move by memcpy, since data is untyped and its alignment is not
            // known.
            UInt32 const on = p->bypass.IsOn() ? 1 : 0;
            std::memcpy(data, &on, sizeof on);
            return noErr;
        }
        case kAudioUnitProperty_InPlaceProcessing:
        {
            UInt32 const on = inPlace ? 1 : 0;
            std::memcpy(data, &on, sizeof on);
            return noErr;
        }
        case kAudioUnitProperty_OfflineRender:
        {
            UInt32 const on = p->IsOffline() ? 1 : 0;
            std::memcpy(data, &on, sizeof on);
            return noErr;
        }
        case kAudioUnitProperty_CocoaUI:
        {
            // Without a bundle the host gets no view description.
            AudioUnitCocoaViewInfo info{};
            if (viewInfoFunction == nullptr || !viewInfoFunction(info))
                return kAudioUnitErr_InvalidProperty;
            std::memcpy(data, &info, sizeof info);
            return noErr;
        }
        case kAudioUnitProperty_ParameterStringFromValue:
        {
            // The same memory is question and answer: the host fills in the parameter ID and
            // value, and the text is added before the whole structure is written back.
            AudioUnitParameterStringFromValue request;
            std::memcpy(&request, data, sizeof request);
            MStringT<60> text;
            MWithHostParameter(p, static_cast<int>(request.inParamID),
                               [&](MParameter& parameter)
                               {
                                   // A null value pointer asks for the text of the parameter's
                                   // current value.
                                   text = request.inValue != nullptr
                                              ? parameter.GetParameterValueTextFrom01(*request.inValue)
                                              : parameter.GetParameterValueText();
                               });
            // The new string goes to the host, which releases it. If the lambda did not run, the
            // host gets an empty string.
            request.outString = MStringToCFString(text);
            std::memcpy(data, &request, sizeof request);
            return noErr;
        }
        case kAudioUnitProperty_ParameterIDName:
        {
            AudioUnitParameterIDName request;
            std::memcpy(&request, data, sizeof request);
            MStringT<60> name;
            // The full identifier text: the length the host asks for is not applied.
            MWithHostParameter(p, static_cast<int>(request.inID),
                               [&](MParameter&)
                               { name = p->GetParameterIDForHost(static_cast<int>(request.inID), 0); });
            // As with the value text, the reference to this new string passes to the host.
            request.outName = MStringToCFString(name);
            std::memcpy(data, &request, sizeof request);
            return noErr;
        }
        case kAudioUnitProperty_MIDIOutputCallbackInfo:
        {
            // The array retains the name, so the local reference is released below. The array
            // itself is not, as it goes to the host.
            CFMutableArrayRef names = CFArrayCreateMutable(kCFAllocatorDefault, 1, &kCFTypeArrayCallBacks);
            CFStringRef name = CFStringCreateWithCString(kCFAllocatorDefault, "MIDI Output", kCFStringEncodingUTF8);
            CFArrayAppendValue(names, name);
            CFRelease(name);
            CFArrayRef const result = names;
            std::memcpy(data, &result, sizeof result);
            return noErr;
        }
        case kMusicDeviceProperty_InstrumentCount:
        {
            UInt32 const one = 1;
            std::memcpy(data, &one, sizeof one);
            return noErr;
        }
        case AdapterProperty:
        {
            void* const self = this;
            std::memcpy(data, &self, sizeof self);
            return noErr;
        }
        default:
            return kAudioUnitErr_InvalidProperty;
        }
    }
    catch (MException const&)
    {
    }
    catch (...)
    {
        MReportUnexpectedException("MAudioPluginAUAdapter::GetProperty");
    }
    return kAudioUnitErr_InvalidProperty;
}

OSStatus MAudioPluginAUAdapter::SetProperty(AudioUnitPropertyID id, AudioUnitScope scope, AudioUnitElement,
                                            void const* data, UInt32 size)
{
    if (scope != kAudioUnitScope_Global || GetPlugin() == nullptr)
        return kAudioUnitErr_InvalidProperty;
    try
    {
        MAudioPlugin* p = GetPlugin();
        // Reads a property value sent as a 32-bit number, where anything but zero means on. A
        // false return means the data was missing or too short, and the target is then left as it
        // was.
        auto flag = [&](bool& out)
        {
            if (data == nullptr || size < sizeof(UInt32))
                return false;
            UInt32 value;
            std::memcpy(&value, data, sizeof value);
            out = value != 0;
            return true;
        };
        switch (id)
        {
        case kAudioUnitProperty_BypassEffect:
        {
            bool wanted = false;
            if (!flag(wanted))
                return kAudioUnitErr_InvalidPropertyValue;
            // Setting the state that already holds ends here, so a host that repeats the value
            // does not cause a reset in the middle of playback.
            if (wanted == p->bypass.IsOn())
                return noErr;
            // The reset comes before the switch, and only for an initialised unit. It reruns the
            // set-up through Reset, whose result is always noErr.
            if (IsInitialized())
                Reset(kAudioUnitScope_Global, 0);
            p->SetBypass(wanted ? 1 : 0);
            return noErr;
        }
        case kAudioUnitProperty_InPlaceProcessing:
        {
            bool wanted = false;
            // Without an input bus there is no input buffer to work in, so the request is refused.
            if (GetInputBusCount() == 0 || !flag(wanted))
                return kAudioUnitErr_InvalidPropertyValue;
            inPlace = wanted;
            return noErr;
        }
        case kAudioUnitProperty_OfflineRender:
        {
            bool wanted = false;
            if (!flag(wanted))
                return kAudioUnitErr_InvalidPropertyValue;
            SetOfflineAndInitialize(wanted ? 1 : 0);
            return noErr;
        }
        case kAudioUnitProperty_AUHostIdentifier:
        {
            if (data == nullptr || size < sizeof(AUHostVersionIdentifier))
                return kAudioUnitErr_InvalidPropertyValue;
            AUHostVersionIdentifier identifier;
            std::memcpy(&identifier, data, sizeof identifier);
            // CFStringRefToMString copes with a null host name by giving an empty text, which
            // matches no entry of the table.
            MStringT<60> name = CFStringRefToMString(identifier.hostName);
            for (HostName const& known : HostNames)
                if (SameIdentifier(name, MStringT<60>(known.identifier)))
                {
                    name = MStringT<60>(known.name);
                    break;
                }
            // The top byte of the version is the major number: 0x0A070000 >> 24 gives 10, so Logic
            // ends up as "Logic 10". A major number of 0 adds nothing.
            if (unsigned const major = (identifier.hostVersion >> 24) & 0xFFu; major != 0)
            {
                // One byte gives at most 255, three digits. The array starts out zeroed and its
                // last byte is withheld from to_chars, so the digits are always terminated.
                char digits[8] = {};
                std::to_chars(digits, digits + sizeof digits - 1, major);
                name << " " << digits;
            }
            hostApplicationName = name;
            return noErr;
        }
        case kAudioUnitProperty_MIDIOutputCallback:
        {
            // A plug-in that sends no MIDI accepts the callback without storing it, so the host
            // sees no error.
            if (!p->sendsMIDI)
                return noErr;
            if (data == nullptr || size < sizeof(AUMIDIOutputCallbackStruct))
                return kAudioUnitErr_InvalidPropertyValue;
            // This side waits for the lock, while DeliverProducedMIDI only tries it. The structure
            // is therefore never read half written, and the render thread does not wait for a host
            // that is setting it.
            MLockerT<1> hold(midiOutputLock);
            std::memcpy(&midiOutput, data, sizeof midiOutput);
            // The atomic copy lets GenerateMIDIEvent learn whether anyone listens without taking
            // the lock. A null callback turns the output off again.
            hasMidiOutput.store(midiOutput.midiOutputCallback != nullptr, std::memory_order_release);
            return noErr;
        }
        default:
            return kAudioUnitErr_InvalidProperty;
        }
    }
    catch (MException const&)
    {
    }
    catch (...)
    {
        MReportUnexpectedException("MAudioPluginAUAdapter::SetProperty");
    }
    return kAudioUnitErr_InvalidProperty;
}

// ---- parameters -----------------------------------------------------------------------------------

namespace
{
// The host parameter count, read waiting for the lock.
int HostParameterCount(MAudioPlugin* plugin)
{
    if (plugin == nullptr)
        return 0;
    // The lock lasts for this call only, so the number of parameters may have changed by the time
    // a caller acts on the result.
    MLockerT<1> hold(plugin->GetParameterAccessSynchronizer());
    return plugin->GetParameterCount();
}
} // namespace

OSStatus MAudioPluginAUAdapter::GetParameterList(AudioUnitScope scope, AudioUnitParameterID* list, UInt32& count)
{
    // On entry count is the room in the list, on return the number of IDs. It is saved before
    // being zeroed, so other scopes and failures report no parameters.
    UInt32 const room0 = count;
    count = 0;
    if (scope != kAudioUnitScope_Global)
        return noErr;
    return MCatchAll("MAudioPluginAUAdapter::GetParameterList",
                     [&]
                     {
                         auto const n = static_cast<UInt32>(std::max(HostParameterCount(GetPlugin()), 0));
                         // With a list, count holds the room the caller has:
                         // a list that grew since it was sized is cut there.
                         if (list != nullptr)
                         {
                             // With room for 8 and 12 parameters, 8 IDs are written and count
                             // becomes 8. With room for 20, it becomes 12.
                             UInt32 const room = std::min(room0, n);
                             // A parameter's ID is simply its index, which is why the other calls
                             // can cast an ID straight to an index.
                             for (UInt32 i = 0; i < room; ++i)
                                 list[i] = i;
                             count = room;
                         }
                         else
                             count = n;
                     })
               ? noErr
               : kAudioUnitErr_InvalidParameter;
}

OSStatus MAudioPluginAUAdapter::GetParameterInfo(AudioUnitScope scope, AudioUnitParameterID id,
                                                 AudioUnitParameterInfo& info)
{
    try
    {
        MAudioPlugin* p = GetPlugin();
        // The comparison is unsigned, with a negative count raised to 0, so an ID that passes also
        // fits the int used as index below.
        if (scope != kAudioUnitScope_Global || id >= static_cast<UInt32>(std::max(HostParameterCount(p), 0)))
            return kAudioUnitErr_InvalidParameter;
        int const index = static_cast<int>(id);
        // These starting values are what the host sees if the lambda is not run, for instance when
        // the parameter is gone by then.
        MStringT<60> name;
        MStringT<60> units;
        double defaultValue = 0.0;
        int type = MParameter::TypeContinuous;
        MWithHostParameter(p, index,
                           [&](MParameter& parameter)
                           {
                               name = p->GetParameterIDForHost(index, 0);
                               units = parameter.GetParameterUnitsName();
                               defaultValue = parameter.GetParameterDefaultValue();
                               type = parameter.GetParameterType();
                           });
        info = AudioUnitParameterInfo{};
        info.flags = 0xe8200010u;
        info.cfNameString = MStringToCFString(name);
        // The host gets the name twice: in full as a CFString, and here as plain characters in the
        // fixed array of older interfaces, so accents are removed and the length is cut.
        MStringT<60> plain = name;
        plain.RemoveDiacritics();
        char bytes[sizeof info.name] = {};
        // One byte is kept for the terminator: in an array of 52 bytes, a name of 60 characters is
        // cut to 51.
        int const length = std::min(plain.GetLength(), static_cast<int>(sizeof info.name) - 1);
        MStringT<60> cut = plain;
        cut.SetLength(length);
        cut.GetASCII(bytes, 1);
        std::memcpy(info.name, bytes, sizeof info.name);
        info.name[sizeof info.name - 1] = 0;
        // Booleans and groups appear as switches. Other types are shown with the plug-in's own
        // unit text.
        bool const onOff = type == MParameter::TypeBoolean || type == MParameter::TypeGroup;
        info.unit = onOff ? kAudioUnitParameterUnit_Boolean : kAudioUnitParameterUnit_CustomUnit;
        info.unitName = MStringToCFString(units);
        // The host works with normalised values from 0 to 1 throughout. SetParameter clamps to the
        // same range.
        info.minValue = 0.0f;
        info.maxValue = 1.0f;
        info.defaultValue = static_cast<AudioUnitParameterValue>(defaultValue);
        info.clumpID = 0;
        return noErr;
    }
    catch (MException const&)
    {
    }
    catch (...)
    {
        MReportUnexpectedException("MAudioPluginAUAdapter::GetParameterInfo");
    }
    return kAudioUnitErr_InvalidParameter;
}

OSStatus MAudioPluginAUAdapter::GetParameter(AudioUnitParameterID id, AudioUnitScope scope, AudioUnitElement,
                                             AudioUnitParameterValue& value)
{
    value = 0.0f;
    OSStatus status = kAudioUnitErr_InvalidParameter;
    MCatchAll("MAudioPluginAUAdapter::GetParameter",
              [&]
              {
                  MAudioPlugin* p = GetPlugin();
                  if (scope != kAudioUnitScope_Global || id >= static_cast<UInt32>(std::max(HostParameterCount(p), 0)))
                      return;
                  // Success is decided by the ID alone. If the parameter cannot be reached after
                  // that, the host reads the 0 set at the top.
                  status = noErr;
                  MWithHostParameter(p, static_cast<int>(id),
                                     [&](MParameter& parameter)
                                     { value = static_cast<AudioUnitParameterValue>(parameter.GetParameterEdited()); });
              });
    return status;
}

OSStatus MAudioPluginAUAdapter::SetParameter(AudioUnitParameterID id, AudioUnitScope scope, AudioUnitElement,
                                             AudioUnitParameterValue value, UInt32 bufferOffset)
{
    OSStatus status = kAudioUnitErr_InvalidParameter;
    MCatchAll("MAudioPluginAUAdapter::SetParameter",
              [&]
              {
                  MAudioPlugin* p = GetPlugin();
                  if (scope != kAudioUnitScope_Global || id >= static_cast<UInt32>(std::max(HostParameterCount(p), 0)))
                      return;
                  double v = value;
                  // The test is written as a negation because comparisons with NaN are false, so
                  // NaN takes this branch too, where std::clamp would have let it through. -0.2
                  // becomes 0 and 1.7 becomes 1.
                  if (!(v >= 0.0))
                      v = 0.0; // below 0, or not a number
                  else if (v > 1.0)
                      v = 1.0;
                  // The offset within the buffer travels with the value, so the plug-in knows at
                  // which frame the change is due.
                  p->ProcessHostAutomationRequest(static_cast<int>(bufferOffset), static_cast<int>(id), v);
                  status = noErr;
              });
    return status;
}

Float64 MAudioPluginAUAdapter::GetLatency()
{
    // Converts samples to the seconds the host expects: 512 samples at 48000 Hz give about 0.0107.
    // The rate is taken as at least 1, which avoids a division by zero, and the result stays 0
    // without a plug-in.
    Float64 seconds = 0.0;
    MCatchAll("MAudioPluginAUAdapter::GetLatency",
              [&]
              {
                  if (MAudioPlugin* p = GetPlugin())
                      seconds = p->GetLatencyToReportToDAW() / std::max(p->sampleRate, 1.0);
              });
    return seconds;
}

Float64 MAudioPluginAUAdapter::GetTailTime()
{
    // A very large number of seconds stands for a tail without end. It is used for a negative
    // sample count and also when no plug-in can be asked.
    Float64 seconds = 1e10;
    MCatchAll("MAudioPluginAUAdapter::GetTailTime",
              [&]
              {
                  if (MAudioPlugin* p = GetPlugin())
                  {
                      int const tail = p->GetFull_TailSamples();
                      // A tail of 22050 samples at 44100 Hz gives 0.5 seconds, while -1 gives
                      // 1e10.
                      seconds = tail >= 0 ? tail / std::max(p->sampleRate, 1.0) : 1e10;
                  }
              });
    return seconds;
}

// ---- rendering --------------------------------------------------------------------------------------

void MAudioPluginAUAdapter::FillHostTransport()
{
    MMIDIState& t = hostTransport;
    // Must run before the host is asked, since the fields below are written only where the host
    // gives a usable value.
    t.ResetReported();
    HostCallbackInfo const& host = GetHostCallbackInfo();
    // Only -1 counts as no answer. After any other status the variables are read, so their
    // starting values decide what happens when a host leaves them alone.
    constexpr OSStatus NoAnswer = -1;
    if (host.beatAndTempoProc != nullptr)
    {
        // If the host answers without writing, the beat of -1 is finite and becomes the position,
        // while the tempo of -1 fails the test and is not taken.
        Float64 beat = -1.0;
        Float64 tempo = -1.0;
        if (host.beatAndTempoProc(host.hostUserData, &beat, &tempo) != NoAnswer)
        {
            if (std::isfinite(beat))
                t.position = beat;
            if (tempo > 0.0 && std::isfinite(tempo))
                t.tempo = tempo;
        }
    }
    if (host.musicalTimeLocationProc != nullptr)
    {
        UInt32 toNextBeat = 0;
        Float32 numerator = 4.0f;
        UInt32 denominator = 4;
        Float64 downBeat = 0.0;
        if (host.musicalTimeLocationProc(host.hostUserData, &toNextBeat, &numerator, &denominator, &downBeat) !=
            NoAnswer)
        {
            // A signature that cannot measure a bar is not taken.
            if (numerator >= 1.0f && numerator < 1e6f && denominator > 0 && denominator < 1000000)
            {
                // Fractions are dropped, so a numerator of 3.5 counts as 3. The limits checked
                // above keep both numbers within 32 bits.
                t.timeSignatureNumerator = static_cast<std::int32_t>(numerator);
                t.timeSignatureDenominator = static_cast<std::int32_t>(denominator);
            }
        }
    }
    if (host.transportStateProc != nullptr)
    {
        Boolean playing = 0;
        Boolean changed = 0;
        Boolean cycling = 0;
        Float64 sample = -1.0;
        Float64 cycleStart = 0.0;
        Float64 cycleEnd = 0.0;
        if (host.transportStateProc(host.hostUserData, &playing, &changed, &sample, &cycling, &cycleStart, &cycleEnd) !=
            NoAnswer)
        {
            // The limit lies just below the largest 64-bit integer, about 9.22e18, because
            // rounding a larger value into one has no defined result.
            if (std::isfinite(sample) && std::fabs(sample) < 9.0e18)
                t.samplePosition = std::llround(sample);
            // A loop must have a positive length. Ends that coincide or are reversed, or a NaN at
            // either one, fail the comparison and no loop is reported.
            if (cycling != 0 && cycleStart < cycleEnd - 1e-10)
            {
                t.cycleStart = cycleStart;
                t.cycleEnd = cycleEnd;
            }
            // Bit value 1 marks a running transport and bit value 4 a change of its state, so both
            // together give 5.
            if (playing != 0)
                t.flags = static_cast<std::uint8_t>(t.flags | 1u);
            if (changed != 0)
                t.flags = static_cast<std::uint8_t>(t.flags | 4u);
        }
    }
    // Has to come last, because it is worked out from the position and the signature settled
    // above.
    t.barStart = MMIDIState::BarStart(t.position, t.timeSignatureNumerator, t.timeSignatureDenominator);
}

void MAudioPluginAUAdapter::ProcessNotes()
{
    try
    {
        // At most one queue's worth: notes queued meanwhile wait for the
        // next render.
        MAudioPlugin* p = GetPlugin();
        Note note;
        // The limit is tested before Pop, so no note is taken from the queue and then lost.
        // Without a plug-in the notes are still removed, and do not pile up.
        for (int i = 0; i < NoteCapacity && hostNotes.Pop(note); ++i)
            if (p != nullptr)
                p->ScheduleMIDIEvent(note.offset, reinterpret_cast<char*>(note.bytes));
    }
    catch (MException const&)
    {
    }
    catch (...)
    {
        MReportUnexpectedException("MAudioPluginAUAdapter::ProcessNotes");
    }
}

void MAudioPluginAUAdapter::DeliverProducedMIDI(AudioTimeStamp const& time)
{
    // The main thread may be setting the callback: the events then wait for
    // the next render.
    MTryLocker hold(midiOutputLock);
    if (!hold.IsHolding())
        return;
    // One list, one four-byte packet per event, packed as hosts walk it;
    // without a callback the events are dropped.
    bool const deliver = midiOutput.midiOutputCallback != nullptr;
    // The storage was sized in the constructor for NoteCapacity packets, so the list is built in
    // place without allocating on the render thread.
    unsigned char* bytes = packetList.data();
    unsigned char* packet = bytes + offsetof(MIDIPacketList, packet);
    UInt32 count = 0;
    Note note;
    // The count is tested before Pop, so a note leaves the queue only when there is a packet free
    // for it. Further notes wait for the next render.
    while (count < static_cast<UInt32>(NoteCapacity) && producedNotes.Pop(note))
    {
        // The count does not rise here, so without a callback the loop runs until the queue is
        // empty.
        if (!deliver)
            continue;
        // The time stamp holds the frame offset within this block and not a clock time. The host
        // gets the block's own time as the separate argument of the callback.
        MIDITimeStamp const stamp = static_cast<MIDITimeStamp>(static_cast<std::int64_t>(note.offset));
        UInt16 const length = 4;
        // The fields are copied bytewise at their offsets because packed packets need not lie at
        // an address suited to a 64-bit value.
        std::memcpy(packet + offsetof(MIDIPacket, timeStamp), &stamp, sizeof stamp);
        std::memcpy(packet + offsetof(MIDIPacket, length), &length, sizeof length);
        std::memcpy(packet + offsetof(MIDIPacket, data), note.bytes, 4);
        packet += MIDIPacketSize(4);
        ++count;
    }
    if (!deliver || count == 0)
        return;
    // The count can be written only now that it is known. It goes at the very start of the list,
    // where the packet count has its place.
    std::memcpy(bytes, &count, sizeof count);
    // The callback runs with the lock held, so the host cannot replace its structure while it is
    // being used.
    midiOutput.midiOutputCallback(midiOutput.userData, &time, 0, reinterpret_cast<MIDIPacketList const*>(bytes));
}

OSStatus MAudioPluginAUAdapter::Render(AudioUnitRenderActionFlags& flags, AudioTimeStamp const& time, UInt32 frames)
{
    // Silence first: a render abandoned below leaves no stale block behind.
    for (AUOutputElement* output : outputElements)
        if (output != nullptr && output->WillAllocateBuffer())
        {
            // Outputs that do not allocate their own buffer are passed over here, and the output
            // loop further down ends the render for them.
            AudioBufferList& list = output->PrepareBuffer(frames);
            for (UInt32 b = 0; b < list.mNumberBuffers; ++b)
                if (list.mBuffers[b].mData != nullptr)
                    std::memset(list.mBuffers[b].mData, 0, list.mBuffers[b].mDataByteSize);
        }
    try
    {
        MAudioPlugin* p = GetPlugin();
        if (p == nullptr)
            return kAudioUnitErr_NoConnection;
        int const inBuses = GetInputBusCount();
        int const outBuses = GetOutputBusCount();
        // Only the main input is required. Later input buses may be unconnected.
        if (inBuses > 0 && (GetInput(0) == nullptr || !GetInput(0)->IsActive()))
            return kAudioUnitErr_NoConnection;
        // The sizes differ when Initialize has not run, when Cleanup has emptied the tables or
        // when the bus layout has changed since. Indexing them by bus would then be out of range.
        if (static_cast<std::size_t>(inBuses) != inputElements.size() ||
            static_cast<std::size_t>(outBuses) != outputElements.size())
            return kAudioUnitErr_NoConnection;
        // As published by the last set-up, which a load may be running now.
        int const slots = std::max(GetChannelSlots(), 1);
        // The pointer arrays have a fixed size so that rendering needs no allocation. This check
        // is what keeps the index bus * slots + channel within them.
        if (inBuses * slots > MaxPointerSlots || outBuses * slots > MaxPointerSlots)
            return kAudioUnitErr_FormatNotSupported;
        // Each bus gets a block of slots in one flat array: with 2 slots, channel 1 of bus 1 is at
        // 1 * 2 + 1 = 3. Channels that a bus does not have stay null.
        float* inputs[MaxPointerSlots] = {};
        float* outputs[MaxPointerSlots] = {};

        for (int i = 0; i < inBuses; ++i)
        {
            AUInputElement* element = inputElements[static_cast<std::size_t>(i)];
            OSStatus const pulled = element->PullInput(flags, time, static_cast<AudioUnitElement>(i), frames);
            if (pulled != noErr && i == 0)
                return pulled;
            // A later bus that cannot be pulled (a side chain left
            // unconnected) carries the main input.
            pulledInputs[static_cast<std::size_t>(i)] = pulled == noErr ? element : inputElements[0];
        }
        // A second pass, once it is settled for each bus whether its own element or the main input
        // supplies it.
        for (int i = 0; i < inBuses; ++i)
        {
            AUInputElement* element = pulledInputs[static_cast<std::size_t>(i)];
            // The pointers handed on stand for one channel each, which an interleaved buffer
            // cannot provide.
            if (element->IsInterleaved())
                return kAudioUnitErr_FormatNotSupported;
            AudioBufferList& list = element->GetBufferList();
            // Channels beyond the slots are left out, and missing ones leave their pointer null.
            for (UInt32 c = 0; c < list.mNumberBuffers && static_cast<int>(c) < slots; ++c)
                inputs[i * slots + static_cast<int>(c)] = static_cast<float*>(list.mBuffers[c].mData);
        }
        for (int j = 0; j < outBuses; ++j)
        {
            // A missing element, one that does not allocate its own buffer
            // or a buffer list that is not ready abandons the render with
            // result 0, the outputs as they are; nothing is thrown on the
            // render thread.
            AUOutputElement* element = outputElements[static_cast<std::size_t>(j)];
            if (element == nullptr)
                return noErr;
            if (element->IsInterleaved())
                return kAudioUnitErr_FormatNotSupported;
            if (!element->WillAllocateBuffer())
                return noErr;
            AudioBufferList& list = element->PrepareBuffer(frames);
            for (UInt32 c = 0; c < list.mNumberBuffers && static_cast<int>(c) < slots; ++c)
            {
                if (list.mBuffers[c].mData == nullptr)
                    return noErr;
                outputs[j * slots + static_cast<int>(c)] = static_cast<float*>(list.mBuffers[c].mData);
            }
        }
        // The order is fixed: transport and waiting notes must reach the plug-in before it
        // processes the block they belong to, and MIDI it produces while doing so can only be
        // delivered afterwards.
        FillHostTransport();
        ProcessNotes();
        ProcessAudio(inputs, outputs, static_cast<int>(frames));
        DeliverProducedMIDI(time);
        // Pulling the inputs may have marked the block as silent. The mark is removed because the
        // plug-in can sound on silent input, with a reverb tail or a played note for example.
        flags &= ~static_cast<AudioUnitRenderActionFlags>(kAudioUnitRenderAction_OutputIsSilence);
        return noErr;
    }
    catch (MException const&)
    {
    }
    catch (...)
    {
        MReportUnexpectedException("MAudioPluginAUAdapter::Render");
    }
    // After an exception the host still gets noErr, with the outputs silent except for what had
    // been written by then.
    return noErr;
}

// ---- MIDI in and out ------------------------------------------------------------------------------------

void MAudioPluginAUAdapter::Queue(MBoundedQueueT<Note>& queue, std::atomic<int>& dropped, Note const& note)
{
    // A full queue loses the new note and keeps the older ones. The loss is only counted, and
    // relaxed order is enough because no other data depends on the counter.
    if (!queue.Push(note))
        dropped.fetch_add(1, std::memory_order_relaxed);
}

OSStatus MAudioPluginAUAdapter::MIDIEvent(UInt32 status, UInt32 data1, UInt32 data2, UInt32 offset)
{
    MCatchAll("MAudioPluginAUAdapter::MIDIEvent",
              [&]
              {
                  // Only the low eight bits of each value are kept, and a fourth byte of zero
                  // fills up the fixed four-byte form. The note is queued here and reaches the
                  // plug-in through ProcessNotes in the next render.
                  Note const note{static_cast<std::int32_t>(offset),
                                  {static_cast<std::uint8_t>(status), static_cast<std::uint8_t>(data1),
                                   static_cast<std::uint8_t>(data2), 0}};
                  Queue(hostNotes, droppedHostNotes, note);
              });
    // The host gets noErr even when the queue was full. The drop counter is the only trace of
    // that.
    return noErr;
}

OSStatus MAudioPluginAUAdapter::StartNote(MusicDeviceInstrumentID, MusicDeviceGroupID, NoteInstanceID* outNote,
                                          UInt32 offset, MusicDeviceNoteParams const& params)
{
    MCatchAll("MAudioPluginAUAdapter::StartNote",
              [&]
              {
                  // Out-of-range numbers would make the conversions undefined.
                  auto whole = [](Float32 v)
                  {
                      // NaN and infinity become 0. Other values are limited to a million either
                      // way and lose their fraction, so a pitch of 60.7 plays note 60.
                      return std::isfinite(v) ? static_cast<int>(std::clamp(v, -1e6f, 1e6f)) : 0;
                  };
                  int const note = whole(params.mPitch);
                  int const velocity = whole(params.mVelocity);
                  // The note number doubles as the instance ID. StopNote relies on this when it
                  // turns the ID it is given back into the note to end.
                  if (outNote != nullptr)
                      *outNote = static_cast<NoteInstanceID>(note);
                  Queue(hostNotes, droppedHostNotes,
                        Note{static_cast<std::int32_t>(offset),
                             {0x90, static_cast<std::uint8_t>(note), static_cast<std::uint8_t>(velocity), 0}});
              });
    return noErr;
}

OSStatus MAudioPluginAUAdapter::StopNote(MusicDeviceGroupID, NoteInstanceID note, UInt32 offset)
{
    MCatchAll("MAudioPluginAUAdapter::StopNote",
              [&]
              {
                  // Sends a note-off on the first channel, the one on which StartNote sends its
                  // note-on with 0x90, with a release velocity of 0.
                  Queue(hostNotes, droppedHostNotes,
                        Note{static_cast<std::int32_t>(offset), {0x80, static_cast<std::uint8_t>(note), 0, 0}});
              });
    return noErr;
}

// Called with MIDI the plug-in produces. The message must be at least four bytes long, since four
// are copied whatever its kind.
void MAudioPluginAUAdapter::GenerateMIDIEvent(int offset, char* message)
{
    if (message == nullptr)
        return;
    // Produced MIDI before the host asked for it is dropped, not kept.
    if (!hasMidiOutput.load(std::memory_order_acquire))
        return;
    Note note{offset, {}};
    // The bytes are copied into the note, so the plug-in may reuse its message as soon as this
    // returns.
    std::memcpy(note.bytes, message, 4);
    Queue(producedNotes, droppedOutputNotes, note);
}

// ---- host interface -------------------------------------------------------------------------------

void MAudioPluginAUAdapter::SendParameterEvent(int index, UInt32 type)
{
    // The structure is zeroed first, so the fields not set below have a defined value for the
    // listeners.
    AudioUnitEvent event{};
    event.mEventType = static_cast<AudioUnitEventType>(type);
    event.mArgument.mParameter.mAudioUnit = unitInstance;
    event.mArgument.mParameter.mParameterID = static_cast<AudioUnitParameterID>(index);
    event.mArgument.mParameter.mScope = kAudioUnitScope_Global;
    event.mArgument.mParameter.mElement = 0;
    // With no sending listener or object named, nobody is left out of the notification as its
    // originator.
    AUEventListenerNotify(nullptr, nullptr, &event);
}

void MAudioPluginAUAdapter::StartAutomation(int index)
{
    // Opens a gesture that FinishAutomation must close for the same index. Hosts use the pair to
    // record the changes in between as one movement.
    SendParameterEvent(index, kAudioUnitEvent_BeginParameterChangeGesture);
}

void MAudioPluginAUAdapter::PerformAutomation(int index, double)
{
    // Hosts read the value back through GetParameter.
    SendParameterEvent(index, kAudioUnitEvent_ParameterValueChange);
}

void MAudioPluginAUAdapter::FinishAutomation(int index)
{
    // Without this end a host may go on treating the control as held.
    SendParameterEvent(index, kAudioUnitEvent_EndParameterChangeGesture);
}

void MAudioPluginAUAdapter::ReportLatency(int samples)
{
    // The base runs first, outside the guard, and the host is notified afterwards. A listener that
    // reacts by asking for the property ends up in GetLatency, which converts to seconds on its
    // own.
    MAudioPluginInterface::ReportLatency(samples);
    MCatchAll("MAudioPluginAUAdapter::ReportLatency",
              [&] { PropertyChanged(kAudioUnitProperty_Latency, kAudioUnitScope_Global, 0); });
}
