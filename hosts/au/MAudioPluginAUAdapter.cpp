#include "au/MAudioPluginAUAdapter.h"

#include <algorithm>
#include <vector>

#include "MPluginCreateParams.h"
#include "core/MAudioPlugin.h"
#include "runtime/MException.h"
#include "runtime/MModule.h"
#include "streams/MStream.h"
#include "text/MEncoding.h"

namespace
{
constexpr OSStatus FormatRefused = kAudioUnitErr_FormatNotSupported;

// An element's channel count as the unit reads it: a signed 16-bit number.
int ChannelsOf(AUIOElement const& element)
{
    return static_cast<SInt16>(element.GetStreamFormat().mChannelsPerFrame);
}

// Native-endian 32-bit float, interleaved or not.
bool IsNativeFloat(AudioStreamBasicDescription const& f)
{
    bool const interleaved = (f.mFormatFlags & kAudioFormatFlagIsNonInterleaved) == 0;
    return f.mFormatID == kAudioFormatLinearPCM && f.mFramesPerPacket == 1 && f.mBytesPerPacket == f.mBytesPerFrame &&
           f.mChannelsPerFrame != 0 && (!interleaved || f.mBytesPerFrame % f.mChannelsPerFrame == 0) &&
           f.mBytesPerFrame / (interleaved ? f.mChannelsPerFrame : 1) == 4 && f.mBitsPerChannel == 32 &&
           (f.mFormatFlags & kAudioFormatFlagIsFloat) != 0 &&
           (f.mFormatFlags & (kAudioFormatFlagIsBigEndian | kAudioFormatFlagIsSignedInteger |
                              kLinearPCMFormatFlagsSampleFractionMask)) == 0;
}

CFStringRef Key(MStringT<60> const& key)
{
    return MStringToCFString(key);
}
} // namespace

// ---- texts ------------------------------------------------------------------------------

CFStringRef MStringToCFString(MStringT<60> const& text)
{
    MBuffer const units = text.GetUTF16(0);
    auto const count = static_cast<std::int64_t>(units.GetSize() / 2);
    std::vector<char16_t> wide(static_cast<std::size_t>(count));
    for (std::int64_t i = 0; i < count; ++i)
        wide[static_cast<std::size_t>(i)] = static_cast<char16_t>(units.GetData()[2 * i] | (units.GetData()[2 * i + 1] << 8));
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(3 * count + 1), 0);
    std::int64_t const written = MEncoding::EncodeUTF8(wide.data(), count, bytes.data());
    CFStringRef made = CFStringCreateWithBytes(kCFAllocatorDefault, bytes.data(), static_cast<CFIndex>(written),
                                               kCFStringEncodingUTF8, 0);
    // A text whose units do not form valid UTF-8 (a lone surrogate) travels
    // as an empty string rather than none.
    return made != nullptr ? made : CFStringCreateWithCString(kCFAllocatorDefault, "", kCFStringEncodingUTF8);
}

MStringT<60> CFStringRefToMString(CFStringRef text)
{
    MStringT<60> out;
    if (text == nullptr || CFGetTypeID(text) != CFStringGetTypeID() || CFStringGetLength(text) == 0)
        return out;
    char const* bytes = CFStringGetCStringPtr(text, kCFStringEncodingUTF8);
    if (bytes == nullptr)
        return out;
    MBuffer view;
    view.Attach(const_cast<char*>(bytes), static_cast<long long>(std::char_traits<char>::length(bytes)));
    out.SetUTF8(view);
    return out;
}

// ---- the state dictionary --------------------------------------------------------------------

void PutNumberInDict(CFMutableDictionaryRef dict, MStringT<60> const& key, void* value, CFNumberType type)
{
    CFStringRef k = Key(key);
    CFNumberRef number = CFNumberCreate(kCFAllocatorDefault, type, value);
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
    CFDataRef data = CFDataCreate(kCFAllocatorDefault, stream.GetData(), static_cast<CFIndex>(stream.GetSize()));
    CFDictionarySetValue(dict, k, data);
    CFRelease(data);
    CFRelease(k);
}

bool GetStrFromDict(CFDictionaryRef dict, MStringT<60> const& key, MStringT<60>& text)
{
    CFStringRef k = Key(key);
    CFTypeRef value = CFDictionaryGetValue(dict, k);
    CFRelease(k);
    if (value == nullptr || CFGetTypeID(value) != CFStringGetTypeID())
    {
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
    if (value == nullptr || CFGetTypeID(value) != CFDataGetTypeID())
        return false;
    auto const data = static_cast<CFDataRef>(value);
    CFIndex const length = CFDataGetLength(data);
    stream.SetSize(length);
    stream.Seek(0, MStream::FromStart);
    if (length > 0)
        stream.Write(CFDataGetBytePtr(data), length);
    stream.Seek(0, MStream::FromStart);
    return true;
}

// ---- construction ---------------------------------------------------------------------------

MAudioPluginAUAdapter::MAudioPluginAUAdapter(MPluginCreateParams& params, char instrument, int subtype,
                                             void (*viewInfo)(AudioUnitCocoaViewInfo&),
                                             ComponentInstanceRecord* instance)
    : MusicDeviceBase(instance, 0, 0), unitInstance(instance)
{
    componentType = instrument != 0 ? kAudioUnitType_MusicDevice : kAudioUnitType_MusicEffect;
    componentSubType = static_cast<OSType>(subtype);
    MDLLEXPORTENTER(params.name);
    Construct(params, 0);
    viewInfoFunction = viewInfo;
}

void MAudioPluginAUAdapter::Construct(MPluginCreateParams& params, int)
{
    try
    {
        // The instance's own hold on its module, given back at destruction
        // (the plug-in holds a second one of its own).
        if (params.module != nullptr)
        {
            MModuleAddRef(*params.module);
            heldModule = params.module;
        }
        MAudioPlugin* made = MAudioPlugin::CreatePlugin(params);
        if (made == nullptr)
            throw MException(MStringT<60>("The plug-in could not be created."), MException::InvalidArgument);
        SetPlugin(*made, MStringT<60>("AU"));
        midiOutput = AUMIDIOutputCallbackStruct{};
        inPlace = false;
        AddPropertyListener(kAudioUnitProperty_ContextName, &ContextNameDispatcher, this);
        int const inputs = GetInputBusCount();
        int const outputs = GetOutputBusCount();
        SetNumberOfElements(kAudioUnitScope_Input, static_cast<UInt32>(std::max(inputs, 0)));
        SetNumberOfElements(kAudioUnitScope_Output, static_cast<UInt32>(std::max(outputs, 0)));
        for (int i = 0; i < inputs; ++i)
        {
            AUElement* element = Inputs().GetElement(static_cast<UInt32>(i));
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
        SetSampleRate(44100.0);
        Setup(0);
        InterfaceInitialized();
        return;
    }
    catch (MException const&)
    {
    }
    catch (...)
    {
        MReportUnexpectedException("MAudioPluginAUAdapter::Construct");
    }
    constructionFailed = true;
}

MAudioPluginAUAdapter::~MAudioPluginAUAdapter()
{
    Cleanup();
    RemovePropertyListener(kAudioUnitProperty_ContextName, &ContextNameDispatcher, this, true);
    // While the plug-in lives it holds a reference of its own, so this one
    // is never the last before the interface base destroys the plug-in.
    if (heldModule != nullptr)
        MModuleDecRef(*heldModule);
}

void ContextNameDispatcher(void* refCon, AudioUnit, AudioUnitPropertyID, AudioUnitScope, AudioUnitElement)
{
    auto* adapter = static_cast<MAudioPluginAUAdapter*>(refCon);
    if (adapter == nullptr || adapter->GetContextName() == nullptr || adapter->GetPlugin() == nullptr)
        return;
    MCatchAll("ContextNameDispatcher", [&] {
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
        inputElements.assign(static_cast<std::size_t>(std::max(inputs, 0)), nullptr);
        pulledInputs.assign(static_cast<std::size_t>(std::max(inputs, 0)), nullptr);
        outputElements.assign(static_cast<std::size_t>(std::max(outputs, 0)), nullptr);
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
            if (j < inputs && inChannels[static_cast<std::size_t>(j)] > channels)
                return FormatRefused;
            widestOut = std::max(widestOut, channels);
            outputElements[static_cast<std::size_t>(j)] = element;
        }
        AUOutputElement* first = GetOutput(0);
        if (first == nullptr)
            throw static_cast<OSStatus>(kAudioUnitErr_InvalidElement);
        AudioStreamBasicDescription const format = first->GetStreamFormat();
        if (!IsNativeFloat(format))
            return FormatRefused;
        SetSampleRate(format.mSampleRate);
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
    return kAudioUnitErr_InvalidParameter;
}

void MAudioPluginAUAdapter::Cleanup()
{
    inputElements.clear();
    pulledInputs.clear();
    outputElements.clear();
}

OSStatus MAudioPluginAUAdapter::Reset(AudioUnitScope, AudioUnitElement)
{
    MCatchAll("MAudioPluginAUAdapter::Reset", [&] { Setup(0); });
    ResetRenderTime();
    return noErr;
}

bool MAudioPluginAUAdapter::StreamFormatWritable(AudioUnitScope, AudioUnitElement)
{
    return !IsInitialized();
}

UInt32 MAudioPluginAUAdapter::SupportedNumChannels(AUChannelInfo const** table)
{
    if (channelInfo.empty() && GetPlugin() != nullptr)
    {
        MAudioPlugin const& p = *GetPlugin();
        // A 16-bit channel count: wider plug-ins announce what the field holds.
        int const maximum = std::clamp(p.defaultChannelCount, 1, 64);
        if (GetInputBusCount() > 0 && p.minimumChannelCount == 2 && p.defaultChannelCount == 2)
        {
            channelInfo.push_back(AUChannelInfo{1, 2});
            channelInfo.push_back(AUChannelInfo{2, 2});
        }
        else if (GetInputBusCount() > 0)
        {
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
    CFMutableDictionaryRef dict = CFDictionaryCreateMutable(kCFAllocatorDefault, 0, &kCFTypeDictionaryKeyCallBacks,
                                                            &kCFTypeDictionaryValueCallBacks);
    bool saved = false;
    try
    {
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
    return noErr;
}

OSStatus MAudioPluginAUAdapter::RestoreState(CFPropertyListRef state)
{
    if (state == nullptr || CFGetTypeID(state) != CFDictionaryGetTypeID())
        return kAudioUnitErr_InvalidPropertyValue;
    try
    {
        auto const dict = static_cast<CFDictionaryRef>(state);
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

// ---- host interface -------------------------------------------------------------------------------
// Parameter events to the host and the MIDI the plug-in produces travel
// through the unit's notification and MIDI-output roads.

void MAudioPluginAUAdapter::StartAutomation(int) {}

void MAudioPluginAUAdapter::PerformAutomation(int, double) {}

void MAudioPluginAUAdapter::FinishAutomation(int) {}

void MAudioPluginAUAdapter::GenerateMIDIEvent(int, char*) {}
