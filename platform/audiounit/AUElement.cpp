/*
 * Keeps per-element state (parameter values, a name, a stream format with its buffer list) and
 * moves audio through it. Audio elements keep the list's shape in step with the format: ShapeList
 * sets the number of buffers, AllocateBuffer makes the memory, and PrepareBuffer points the list
 * at that memory before each pull. SetBufferList points it at someone else's memory instead. An
 * input pulls from either a callback or a connected unit, the latter through AudioUnitRender,
 * which finds the unit's method by selector.
 */
#include "AUElement.h"

#include <algorithm>
#include <cstring>

#include "AUBase.h"

AUElement::AUElement(AUBase& unit) : owner(unit) {}

AUElement::~AUElement()
{
    // CFRelease must not be given null, and an element may never have been named.
    if (name != nullptr)
        CFRelease(name);
}

AudioUnitParameterValue AUElement::GetParameter(AudioUnitParameterID id) const
{
    // A lookup that inserts nothing: an id never set reads as 0.
    auto found = parameters.find(id);
    return found != parameters.end() ? found->second : 0.0f;
}

void AUElement::SetParameter(AudioUnitParameterID id, AudioUnitParameterValue value)
{
    parameters[id] = value;
}

void AUElement::SetName(CFStringRef text)
{
    // Retain comes before release so that setting the string already held can't free it in
    // between. Null clears the name.
    if (text != nullptr)
        CFRetain(text);
    if (name != nullptr)
        CFRelease(name);
    name = text;
}

// ---- audio elements -------------------------------------------------------------------------

AUIOElement::AUIOElement(AUBase& unit) : AUElement(unit)
{
    // Native 32-bit float, non-interleaved stereo at 44.1 kHz: the format
    // every unit starts with.
    format.mSampleRate = 44100.0;
    format.mFormatID = kAudioFormatLinearPCM;
    format.mFormatFlags = kAudioFormatFlagsNativeFloatPacked | kAudioFormatFlagIsNonInterleaved;
    // With non-interleaved data the byte counts describe one channel, so a stereo frame is 4 bytes
    // here, not 8.
    format.mBytesPerPacket = 4;
    format.mFramesPerPacket = 1;
    format.mBytesPerFrame = 4;
    format.mChannelsPerFrame = 2;
    format.mBitsPerChannel = 32;
    ShapeList(2);
}

OSStatus AUIOElement::SetStreamFormat(AudioStreamBasicDescription const& newFormat)
{
    // The format is taken unchecked. The old memory goes with it, so PrepareBuffer hands out null
    // data until AllocateBuffer runs again.
    format = newFormat;
    storage.clear();
    ShapeList(IsInterleaved() ? 1 : format.mChannelsPerFrame);
    return noErr;
}

void AUIOElement::ShapeList(UInt32 buffers)
{
    // The list is a variable-length structure: on a 64-bit target two buffers take 8 + 2 * 16 = 40
    // bytes. Room for one buffer is kept even when the count is 0.
    std::size_t const bytes = offsetof(AudioBufferList, mBuffers) + sizeof(AudioBuffer) * std::max<UInt32>(buffers, 1);
    // Zeroing also drops every earlier data pointer.
    list.assign(bytes, 0);
    GetBufferList().mNumberBuffers = buffers;
}

void AUIOElement::AllocateBuffer(UInt32 maxFrames)
{
    UInt32 const buffers = IsInterleaved() ? 1 : format.mChannelsPerFrame;
    // For 512 stereo frames this gives one buffer of 1024 samples when interleaved, or two of 512.
    // Pointers placed in the list earlier are stale until PrepareBuffer is called.
    std::size_t const samples = static_cast<std::size_t>(maxFrames) * (IsInterleaved() ? format.mChannelsPerFrame : 1);
    storage.assign(buffers, std::vector<float>(samples, 0.0f));
}

AudioBufferList& AUIOElement::PrepareBuffer(UInt32 frames)
{
    AudioBufferList& buffers = GetBufferList();
    UInt32 const perBuffer = IsInterleaved() ? format.mChannelsPerFrame : 1;
    for (UInt32 i = 0; i < buffers.mNumberBuffers; ++i)
    {
        AudioBuffer& b = buffers.mBuffers[i];
        b.mNumberChannels = perBuffer;
        // Widened before multiplying so a huge frame count can't wrap and seem to fit. A buffer
        // that is too small gets null and size 0.
        bool const fits = i < storage.size() && storage[i].size() >= static_cast<std::size_t>(frames) * perBuffer;
        b.mData = fits ? storage[i].data() : nullptr;
        b.mDataByteSize = fits ? frames * perBuffer * static_cast<UInt32>(sizeof(float)) : 0;
    }
    return buffers;
}

void AUIOElement::SetBufferList(AudioBufferList const& external)
{
    // Only the descriptors are copied; the samples stay in the caller's memory, which must outlive
    // their use here. Buffers beyond the external count become empty.
    AudioBufferList& buffers = GetBufferList();
    UInt32 const count = std::min(buffers.mNumberBuffers, external.mNumberBuffers);
    for (UInt32 i = 0; i < buffers.mNumberBuffers; ++i)
        buffers.mBuffers[i] = i < count ? external.mBuffers[i] : AudioBuffer{0, 0, nullptr};
}

float* AUIOElement::GetChannelData(UInt32 channel)
{
    AudioBufferList& buffers = GetBufferList();
    // Interleaved channels share buffer 0, so the caller must step by mChannelsPerFrame: in
    // stereo, channel 1 is at samples 1, 3, 5.
    if (IsInterleaved())
        return channel < format.mChannelsPerFrame && buffers.mNumberBuffers > 0
                   ? static_cast<float*>(buffers.mBuffers[0].mData) + channel
                   : nullptr;
    return channel < buffers.mNumberBuffers ? static_cast<float*>(buffers.mBuffers[channel].mData) : nullptr;
}

void AUIOElement::CopyBufferContentsTo(AudioBufferList& destination)
{
    AudioBufferList& source = GetBufferList();
    UInt32 const count = std::min(source.mNumberBuffers, destination.mNumberBuffers);
    for (UInt32 i = 0; i < count; ++i)
    {
        AudioBuffer const& from = source.mBuffers[i];
        AudioBuffer& to = destination.mBuffers[i];
        // The pointers are equal when SetBufferList aimed this list at the destination's own
        // memory; the samples are then already in place.
        if (from.mData == nullptr || to.mData == nullptr || from.mData == to.mData)
            continue;
        std::memcpy(to.mData, from.mData, std::min(from.mDataByteSize, to.mDataByteSize));
    }
}

// ---- inputs -----------------------------------------------------------------------------------

AUInputElement::AUInputElement(AUBase& unit) : AUIOElement(unit) {}

void AUInputElement::SetConnection(AudioUnitConnection const& newConnection)
{
    connection = newConnection;
    // A real source replaces the callback; a null one only clears the connection and leaves any
    // callback working.
    if (connection.sourceAudioUnit != nullptr)
        callback = AURenderCallbackStruct{};
}

void AUInputElement::SetInputCallback(AURenderCallback proc, void* refCon)
{
    callback = AURenderCallbackStruct{proc, refCon};
    if (proc != nullptr)
        connection = AudioUnitConnection{};
}

OSStatus AUInputElement::PullInput(AudioUnitRenderActionFlags& flags, AudioTimeStamp const& time,
                                   AudioUnitElement element, UInt32 frames)
{
    if (!IsActive())
        return kAudioUnitErr_NoConnection;
    // Done on every pull, since the frame count can change and the previous source may have
    // altered the list.
    AudioBufferList& buffers = PrepareBuffer(frames);
    if (IsCallback())
        return callback.inputProc(callback.inputProcRefCon, &flags, &time, element, frames, &buffers);
    // The source is asked for its own output number, whereas a callback is told this input's
    // element.
    return AudioUnitRender(connection.sourceAudioUnit, &flags, &time, connection.sourceOutputNumber, frames, &buffers);
}

OSStatus AudioUnitGetProperty(AudioUnit unit, AudioUnitPropertyID id, AudioUnitScope scope, AudioUnitElement element,
                              void* data, UInt32* size)
{
    if (unit == nullptr || unit->plugIn == nullptr || unit->plugIn->Lookup == nullptr || size == nullptr)
        return kAudio_ParamError;
    AudioComponentMethod method = unit->plugIn->Lookup(kAudioUnitGetPropertySelect);
    if (method == nullptr)
        return badComponentSelector;
    return reinterpret_cast<AudioUnitGetPropertyProc>(method)(unit->plugIn, id, scope, element, data, size);
}

OSStatus AudioUnitRender(AudioUnit unit, AudioUnitRenderActionFlags* flags, AudioTimeStamp const* time,
                         UInt32 outputBus, UInt32 frames, AudioBufferList* data)
{
    if (unit == nullptr || unit->plugIn == nullptr || unit->plugIn->Lookup == nullptr)
        return kAudio_ParamError;
    AudioComponentMethod method = unit->plugIn->Lookup(kAudioUnitRenderSelect);
    if (method == nullptr)
        return badComponentSelector;
    // Stands in when the caller passes no flags, so the method always gets a valid pointer.
    AudioUnitRenderActionFlags none = 0;
    return reinterpret_cast<AudioUnitRenderProc>(method)(unit->plugIn, flags != nullptr ? flags : &none, time,
                                                         outputBus, frames, data);
}
