/*
 * Provides the common part of an audio unit: its scopes of elements, its lifecycle, property
 * dispatch, parameters, listeners and the render call. Host calls enter through the Do and
 * Dispatch methods, which turn exceptions into status codes and then call plainer methods such as
 * Initialize, GetProperty or RenderBus for the unit's own work. Lookups of scopes and elements
 * throw an OSStatus instead of returning null, so code reached from those entry points can use the
 * result directly. CreateElements has to run before elements are addressed, and DoInitialize
 * before DoRender, since it sizes the buffers from maxFramesPerSlice.
 */
#include "AUBase.h"

#include <algorithm>
#include <cstring>

namespace
{
// The dispatch calls' guard: a thrown status becomes the result.
template <typename Body>
OSStatus Guarded(Body&& body) noexcept
{
    // The function is noexcept, so an exception that got past this block would end the process.
    // The status is worked out inside the handler because only there is the exception still
    // current. A lambda that returns both constants and OSStatus variables has to state its return
    // type, as deduction wants one type for all returns.
    try
    {
        return body();
    }
    catch (...)
    {
        return ComponentBase::StatusOfCurrentException();
    }
}

// Writes exactly sizeof(T) bytes, with T taken from the argument, so the argument's type must be
// the property's type; that is why some callers cast first. Copying bytes makes no demand on the
// alignment of the host's pointer.
template <typename T>
void Put(void* data, T const& value)
{
    std::memcpy(data, &value, sizeof value);
}

// The counterpart of Put. The caller must already know that data holds at least sizeof(T) bytes;
// DispatchSetProperty checks this against the size from StandardPropertyInfo.
template <typename T>
T Take(void const* data)
{
    T value;
    std::memcpy(&value, data, sizeof value);
    return value;
}
} // namespace

// Only the counts are stored here; the elements themselves are made later, in CreateElements.
AUBase::AUBase(AudioComponentInstance instance, UInt32 inputCount, UInt32 outputCount)
    : ComponentBase(instance), initialInputs(inputCount), initialOutputs(outputCount)
{
    ResetRenderTime();
}

AUBase::~AUBase()
{
    // The unit owns one reference, taken when the name was set. CFRelease must not be given null,
    // hence the test.
    if (contextName != nullptr)
        CFRelease(contextName);
}

void AUBase::CreateElements()
{
    // Grows to the counts given at construction; elements a derived
    // constructor made already stay.
    if (elementsCreated)
        return;
    // Raised before the work starts, so a call that comes back here while elements are being made
    // returns at once.
    elementsCreated = true;
    if (inputs.GetNumberOfElements() < initialInputs)
        SetNumberOfElements(kAudioUnitScope_Input, initialInputs);
    if (outputs.GetNumberOfElements() < initialOutputs)
        SetNumberOfElements(kAudioUnitScope_Output, initialOutputs);
    if (globals.GetNumberOfElements() == 0)
        SetNumberOfElements(kAudioUnitScope_Global, 1);
}

void AUBase::SetNumberOfElements(AudioUnitScope scope, UInt32 count)
{
    AUScope& s = GetScope(scope);
    s.Truncate(count);
    // The new element's number is the count before it is added: growing from 1 to 3 asks
    // CreateElement for numbers 1 and 2.
    while (s.GetNumberOfElements() < count)
        s.Add(CreateElement(scope, s.GetNumberOfElements()));
}

// Input and output elements must be of the IO kinds: DispatchSetProperty casts input elements to
// AUInputElement without a check, and DoInitialize allocates a buffer for each element of both
// scopes. Code that supplies other elements has to keep to these types.
std::unique_ptr<AUElement> AUBase::CreateElement(AudioUnitScope scope, AudioUnitElement)
{
    switch (scope)
    {
    case kAudioUnitScope_Input:
        return std::make_unique<AUInputElement>(*this);
    case kAudioUnitScope_Output:
        return std::make_unique<AUOutputElement>(*this);
    default:
        return std::make_unique<AUElement>(*this);
    }
}

AUScope& AUBase::GetScope(AudioUnitScope scope)
{
    switch (scope)
    {
    case kAudioUnitScope_Global:
        return globals;
    case kAudioUnitScope_Input:
        return inputs;
    case kAudioUnitScope_Output:
        return outputs;
    default:
        // Thrown as an OSStatus so that Guarded can hand it to the host as the result. Scopes
        // other than global, input and output end here.
        throw static_cast<OSStatus>(kAudioUnitErr_InvalidScope);
    }
}

AUElement* AUBase::GetElement(AudioUnitScope scope, AudioUnitElement element)
{
    AUElement* found = GetScope(scope).GetElement(element);
    // A missing element is reported by exception, so the callers use the pointer without testing
    // it. Calls made outside Guarded must be ready to catch.
    if (found == nullptr)
        throw static_cast<OSStatus>(kAudioUnitErr_InvalidElement);
    return found;
}

AUIOElement* AUBase::GetIOElement(AudioUnitScope scope, AudioUnitElement element)
{
    // Elements of the global scope are plain AUElement objects by default and fail this cast, so
    // asking for a stream format there gives the invalid scope status.
    auto* found = dynamic_cast<AUIOElement*>(GetElement(scope, element));
    if (found == nullptr)
        throw static_cast<OSStatus>(kAudioUnitErr_InvalidScope);
    return found;
}

// ---- lifecycle ------------------------------------------------------------------------

OSStatus AUBase::DoInitialize()
{
    return Guarded(
        [&]() -> OSStatus
        {
            // Initializing twice succeeds without running Initialize or allocating again.
            if (initialized)
                return noErr;
            OSStatus const status = Initialize();
            if (status != noErr)
                return status;
            // Buffers come after Initialize has succeeded, so a unit that refuses its formats
            // allocates none. Each is sized for the largest slice, which is why the slice limit
            // and the default formats are locked while the unit is initialized.
            for (UInt32 i = 0; i < outputs.GetNumberOfElements(); ++i)
                outputs.GetIOElement(i)->AllocateBuffer(maxFramesPerSlice);
            for (UInt32 i = 0; i < inputs.GetNumberOfElements(); ++i)
                inputs.GetIOElement(i)->AllocateBuffer(maxFramesPerSlice);
            initialized = true;
            return noErr;
        });
}

void AUBase::DoCleanup()
{
    if (initialized)
    {
        // There is no status to return, so an exception from Cleanup is dropped. The flag falls
        // either way, and a later DoInitialize goes through the whole sequence again.
        try
        {
            Cleanup();
        }
        catch (...)
        {
        }
        initialized = false;
    }
}

OSStatus AUBase::DoReset(AudioUnitScope scope, AudioUnitElement element)
{
    return Guarded([&] { return Reset(scope, element); });
}

OSStatus AUBase::Reset(AudioUnitScope, AudioUnitElement)
{
    // The default forgets the last render time and ignores which scope and element were named.
    ResetRenderTime();
    return noErr;
}

void AUBase::ResetRenderTime() noexcept
{
    lastRenderTime = AudioTimeStamp{};
    // Minus one marks that nothing has been rendered yet; a plain zeroed stamp would look the same
    // as a first render at sample time 0.
    lastRenderTime.mSampleTime = -1.0;
}

// ---- properties -------------------------------------------------------------------------

OSStatus AUBase::StandardPropertyInfo(AudioUnitPropertyID id, AudioUnitScope scope, AudioUnitElement element,
                                      UInt32& size, Boolean& writable, bool& known)
{
    // Describes the properties handled by this class and is the first step of all three dispatch
    // calls. It checks the scope and element, then gives the size and whether the property may be
    // set now. When known comes back false the caller turns to the unit's own property methods;
    // when it is true, the returned status is final, including an error.
    known = true;
    writable = 0;
    switch (id)
    {
    case kAudioUnitProperty_ClassInfo:
        if (scope != kAudioUnitScope_Global)
            return kAudioUnitErr_InvalidScope;
        size = sizeof(CFPropertyListRef);
        writable = 1;
        return noErr;
    case kAudioUnitProperty_StreamFormat:
        // Called for its check alone: it throws when the scope or element does not exist or
        // carries no stream, and the result is not needed.
        GetIOElement(scope, element);
        size = sizeof(AudioStreamBasicDescription);
        writable = StreamFormatWritable(scope, element) ? 1 : 0;
        return noErr;
    case kAudioUnitProperty_SampleRate:
        // The rate belongs to a stream, so it is reached through an input or output element and
        // not through the global scope.
        if (scope == kAudioUnitScope_Global)
            return kAudioUnitErr_InvalidScope;
        GetIOElement(scope, element);
        size = sizeof(Float64);
        writable = StreamFormatWritable(scope, element) ? 1 : 0;
        return noErr;
    case kAudioUnitProperty_ElementCount:
        GetScope(scope);
        size = sizeof(UInt32);
        writable = 0;
        return noErr;
    case kAudioUnitProperty_Latency:
    case kAudioUnitProperty_TailTime:
        if (scope != kAudioUnitScope_Global)
            return kAudioUnitErr_InvalidScope;
        // A unit without a tail reports the property as invalid instead of giving a tail of zero,
        // so the host can tell the two apart.
        if (id == kAudioUnitProperty_TailTime && !SupportsTail())
            return kAudioUnitErr_InvalidProperty;
        size = sizeof(Float64);
        return noErr;
    case kAudioUnitProperty_SupportedNumChannels:
    {
        if (scope != kAudioUnitScope_Global)
            return kAudioUnitErr_InvalidScope;
        AUChannelInfo const* table = nullptr;
        UInt32 const count = SupportedNumChannels(&table);
        // An empty table means that the unit declares no channel combinations, and the property
        // then does not exist for the host.
        if (count == 0)
            return kAudioUnitErr_InvalidProperty;
        size = count * static_cast<UInt32>(sizeof(AUChannelInfo));
        return noErr;
    }
    case kAudioUnitProperty_MaximumFramesPerSlice:
        if (scope != kAudioUnitScope_Global)
            return kAudioUnitErr_InvalidScope;
        size = sizeof(UInt32);
        writable = 1;
        return noErr;
    case kAudioUnitProperty_LastRenderError:
        if (scope != kAudioUnitScope_Global)
            return kAudioUnitErr_InvalidScope;
        size = sizeof(OSStatus);
        return noErr;
    case kAudioUnitProperty_ContextName:
        if (scope != kAudioUnitScope_Global)
            return kAudioUnitErr_InvalidScope;
        size = sizeof(CFStringRef);
        writable = 1;
        return noErr;
    case kAudioUnitProperty_ElementName:
        GetElement(scope, element);
        size = sizeof(CFStringRef);
        writable = 1;
        return noErr;
    case kAudioUnitProperty_ShouldAllocateBuffer:
        GetIOElement(scope, element);
        size = sizeof(UInt32);
        // Writable only before initialization, because DoInitialize allocates the element buffers.
        writable = IsInitialized() ? 0 : 1;
        return noErr;
    case kAudioUnitProperty_SetRenderCallback:
        // Render callbacks and connections both supply an input, so other scopes are refused. This
        // also backs the cast to AUInputElement in DispatchSetProperty.
        if (scope != kAudioUnitScope_Input)
            return kAudioUnitErr_InvalidScope;
        GetElement(scope, element);
        size = sizeof(AURenderCallbackStruct);
        writable = 1;
        return noErr;
    case kAudioUnitProperty_MakeConnection:
        if (scope != kAudioUnitScope_Input)
            return kAudioUnitErr_InvalidScope;
        GetElement(scope, element);
        size = sizeof(AudioUnitConnection);
        writable = 1;
        return noErr;
    case kAudioUnitProperty_HostCallbacks:
        if (scope != kAudioUnitScope_Global)
            return kAudioUnitErr_InvalidScope;
        size = sizeof(HostCallbackInfo);
        writable = 1;
        return noErr;
    case kAudioUnitProperty_ParameterList:
    {
        UInt32 count = 0;
        // A null list asks for the count alone. With three parameters the size becomes three times
        // that of one ID; the default implementation counts none, so the size is 0.
        OSStatus const status = GetParameterList(scope, nullptr, count);
        size = count * static_cast<UInt32>(sizeof(AudioUnitParameterID));
        return status;
    }
    case kAudioUnitProperty_ParameterInfo:
        // The size is fixed, so neither scope nor parameter is checked here; GetParameterInfo
        // rejects an unknown one when the value is read.
        size = sizeof(AudioUnitParameterInfo);
        return noErr;
    default:
        known = false;
        return kAudioUnitErr_InvalidProperty;
    }
}

OSStatus AUBase::DispatchGetPropertyInfo(AudioUnitPropertyID id, AudioUnitScope scope, AudioUnitElement element,
                                         UInt32& size, Boolean& writable)
{
    return Guarded(
        [&]
        {
            bool known = false;
            OSStatus const status = StandardPropertyInfo(id, scope, element, size, writable, known);
            // The unit's own GetPropertyInfo is consulted only for IDs the base does not know, so
            // it cannot override a standard property. A lookup that throws in the line above skips
            // it as well.
            return known ? status : GetPropertyInfo(id, scope, element, size, writable);
        });
}

OSStatus AUBase::DispatchGetProperty(AudioUnitPropertyID id, AudioUnitScope scope, AudioUnitElement element, void* data)
{
    return Guarded(
        [&]() -> OSStatus
        {
            // No buffer size reaches this call, so data must have room for the size that
            // DispatchGetPropertyInfo reports for the same property, scope and element.
            UInt32 size = 0;
            Boolean writable = 0;
            bool known = false;
            OSStatus status = StandardPropertyInfo(id, scope, element, size, writable, known);
            // Properties of the unit itself are passed on before the null test below, so
            // GetProperty has to deal with a null data pointer on its own.
            if (!known)
                return GetProperty(id, scope, element, data);
            if (status != noErr)
                return status;
            if (data == nullptr)
                return kAudio_ParamError;
            switch (id)
            {
            case kAudioUnitProperty_ClassInfo:
                return SaveState(static_cast<CFPropertyListRef*>(data));
            case kAudioUnitProperty_StreamFormat:
                Put(data, GetIOElement(scope, element)->GetStreamFormat());
                return noErr;
            case kAudioUnitProperty_SampleRate:
                Put(data, GetIOElement(scope, element)->GetStreamFormat().mSampleRate);
                return noErr;
            case kAudioUnitProperty_ElementCount:
                Put(data, GetScope(scope).GetNumberOfElements());
                return noErr;
            case kAudioUnitProperty_Latency:
                Put(data, GetLatency());
                return noErr;
            case kAudioUnitProperty_TailTime:
                Put(data, GetTailTime());
                return noErr;
            case kAudioUnitProperty_SupportedNumChannels:
            {
                AUChannelInfo const* table = nullptr;
                UInt32 const count = SupportedNumChannels(&table);
                // The count cannot be zero here, since StandardPropertyInfo has already refused an
                // empty table. The bytes copied match the size reported to the host.
                std::memcpy(data, table, count * sizeof(AUChannelInfo));
                return noErr;
            }
            case kAudioUnitProperty_MaximumFramesPerSlice:
                Put(data, maxFramesPerSlice);
                return noErr;
            case kAudioUnitProperty_LastRenderError:
                Put(data, lastRenderError);
                // Reading clears the error, so a second read gives noErr unless another render has
                // failed in between.
                lastRenderError = noErr;
                return noErr;
            case kAudioUnitProperty_ContextName:
                // The caller receives its own reference.
                Put(data, contextName != nullptr ? static_cast<CFStringRef>(CFRetain(contextName)) : CFStringRef{});
                return noErr;
            case kAudioUnitProperty_ElementName:
            {
                AUElement* e = GetElement(scope, element);
                // An unnamed element is told apart from a wrong one: the property exists but is
                // not in use.
                if (!e->HasName())
                    return kAudioUnitErr_PropertyNotInUse;
                // Retained for the caller, who must release it, as with the context name.
                Put(data, static_cast<CFStringRef>(CFRetain(e->GetName())));
                return noErr;
            }
            case kAudioUnitProperty_HostCallbacks:
                Put(data, hostCallbacks);
                return noErr;
            case kAudioUnitProperty_ShouldAllocateBuffer:
                // The cast matters: Put copies as many bytes as its argument has, and the host
                // expects a UInt32 and not a bool.
                Put(data, static_cast<UInt32>(GetIOElement(scope, element)->WillAllocateBuffer() ? 1 : 0));
                return noErr;
            case kAudioUnitProperty_ParameterList:
            {
                // Turns the byte size back into a number of IDs, which tells GetParameterList how
                // many entries the host's array can take.
                UInt32 count = size / static_cast<UInt32>(sizeof(AudioUnitParameterID));
                return GetParameterList(scope, static_cast<AudioUnitParameterID*>(data), count);
            }
            case kAudioUnitProperty_ParameterInfo:
                // For this property the element argument carries the parameter ID, so it is passed
                // on as one and not looked up as an element.
                return GetParameterInfo(scope, element, *static_cast<AudioUnitParameterInfo*>(data));
            default:
                return kAudioUnitErr_PropertyNotWritable;
            }
        });
}

OSStatus AUBase::DispatchSetProperty(AudioUnitPropertyID id, AudioUnitScope scope, AudioUnitElement element,
                                     void const* data, UInt32 dataSize)
{
    return Guarded(
        [&]() -> OSStatus
        {
            UInt32 size = 0;
            Boolean writable = 0;
            bool known = false;
            // Run first for its checks and for the size and writable flag tested below. The tests
            // go from the property to the data: unknown, wrong scope or element, read-only, then
            // too short.
            OSStatus status = StandardPropertyInfo(id, scope, element, size, writable, known);
            if (!known)
            {
                // Passed on without looking at data or dataSize, so SetProperty must check both
                // itself. Listeners are told only if it accepts the value.
                status = SetProperty(id, scope, element, data, dataSize);
                if (status == noErr)
                    PropertyChanged(id, scope, element);
                return status;
            }
            if (status != noErr)
                return status;
            if (!writable)
                return kAudioUnitErr_PropertyNotWritable;
            if (data == nullptr || dataSize < size)
                return kAudio_ParamError;
            switch (id)
            {
            case kAudioUnitProperty_ClassInfo:
                status = RestoreState(Take<CFPropertyListRef>(data));
                break;
            case kAudioUnitProperty_StreamFormat:
            case kAudioUnitProperty_SampleRate:
            {
                AUIOElement* e = GetIOElement(scope, element);
                AudioStreamBasicDescription const previous = e->GetStreamFormat();
                // Both properties end in one path: a rate change is a copy of the current format
                // with the rate replaced, so going from 44100 to 48000 leaves the channels and
                // layout alone. It is then validated like a full format.
                AudioStreamBasicDescription format = previous;
                if (id == kAudioUnitProperty_StreamFormat)
                    format = Take<AudioStreamBasicDescription>(data);
                else
                    format.mSampleRate = Take<Float64>(data);
                // Tested before anything is stored, so a refused format leaves the element as it
                // was.
                if (!ValidFormat(scope, element, format))
                    return kAudioUnitErr_FormatNotSupported;
                // The old format goes along so that a unit with its own version can compare the
                // two; the default ignores it.
                status = ChangeStreamFormat(scope, element, previous, format);
                break;
            }
            case kAudioUnitProperty_MaximumFramesPerSlice:
                // The element buffers already have the old length once the unit is initialized, so
                // a larger limit would let DoRender accept slices that do not fit them.
                if (IsInitialized())
                    return kAudioUnitErr_Initialized;
                SetMaxFramesPerSlice(Take<UInt32>(data));
                break;
            case kAudioUnitProperty_ContextName:
            {
                auto const name = Take<CFStringRef>(data);
                // The host passes an untyped reference, so its type is checked before it is kept.
                // Null is accepted and removes the name.
                if (name != nullptr && CFGetTypeID(name) != CFStringGetTypeID())
                    return kAudioUnitErr_InvalidPropertyValue;
                // The new name is retained before the old one is released. If both are the same
                // string, the other order could free it before it is kept.
                if (name != nullptr)
                    CFRetain(name);
                if (contextName != nullptr)
                    CFRelease(contextName);
                contextName = name;
                break;
            }
            case kAudioUnitProperty_ElementName:
            {
                auto const name = Take<CFStringRef>(data);
                if (name != nullptr && CFGetTypeID(name) != CFStringGetTypeID())
                    return kAudioUnitErr_InvalidPropertyValue;
                GetElement(scope, element)->SetName(name);
                break;
            }
            case kAudioUnitProperty_SetRenderCallback:
            {
                auto const callback = Take<AURenderCallbackStruct>(data);
                static_cast<AUInputElement*>(GetIOElement(scope, element))
                    ->SetInputCallback(callback.inputProc, callback.inputProcRefCon);
                break;
            }
            case kAudioUnitProperty_MakeConnection:
            {
                auto const connection = Take<AudioUnitConnection>(data);
                // The target input is given twice, in the structure and as the element, and the
                // two must agree.
                if (connection.destInputNumber != element)
                    return kAudio_ParamError;
                static_cast<AUInputElement*>(GetIOElement(scope, element))->SetConnection(connection);
                break;
            }
            case kAudioUnitProperty_ShouldAllocateBuffer:
                GetIOElement(scope, element)->SetWillAllocateBuffer(Take<UInt32>(data) != 0);
                break;
            case kAudioUnitProperty_HostCallbacks:
                hostCallbacks = HostCallbackInfo{};
                std::memcpy(&hostCallbacks, data, std::min<UInt32>(dataSize, sizeof hostCallbacks));
                break;
            default:
                return kAudioUnitErr_PropertyNotWritable;
            }
            if (status == noErr)
                PropertyChanged(id, scope, element);
            return status;
        });
}

// Together with GetProperty and SetProperty below, this is the answer for a unit that adds no
// properties: IDs unknown to StandardPropertyInfo are invalid.
OSStatus AUBase::GetPropertyInfo(AudioUnitPropertyID, AudioUnitScope, AudioUnitElement, UInt32&, Boolean&)
{
    return kAudioUnitErr_InvalidProperty;
}

OSStatus AUBase::GetProperty(AudioUnitPropertyID, AudioUnitScope, AudioUnitElement, void*)
{
    return kAudioUnitErr_InvalidProperty;
}

OSStatus AUBase::SetProperty(AudioUnitPropertyID, AudioUnitScope, AudioUnitElement, void const*, UInt32)
{
    return kAudioUnitErr_InvalidProperty;
}

OSStatus AUBase::AddPropertyListener(AudioUnitPropertyID id, AudioUnitPropertyListenerProc proc, void* refCon)
{
    if (proc == nullptr)
        return kAudio_ParamError;
    return Guarded(
        [&]
        {
            // Duplicates are not filtered: a procedure added twice for one property is called
            // twice. Growing the list can throw, which is why this runs inside Guarded.
            listeners.push_back(Listener{id, proc, refCon});
            return noErr;
        });
}

OSStatus AUBase::RemovePropertyListener(AudioUnitPropertyID id, AudioUnitPropertyListenerProc proc, void* refCon,
                                        bool matchRefCon)
{
    // Without matchRefCon, all entries of this procedure for the property go, whatever their
    // refCon; with it, only those whose refCon is equal. Finding nothing to remove still returns
    // noErr.
    listeners.erase(std::remove_if(listeners.begin(), listeners.end(),
                                   [&](Listener const& l)
                                   { return l.id == id && l.proc == proc && (!matchRefCon || l.refCon == refCon); }),
                    listeners.end());
    return noErr;
}

void AUBase::PropertyChanged(AudioUnitPropertyID id, AudioUnitScope scope, AudioUnitElement element)
{
    // By index, and without a copy (this may run on the render thread): a
    // listener that adds or removes listeners moves the walk, never past
    // the end.
    for (std::size_t i = 0; i < listeners.size(); ++i)
    {
        // This one entry is copied because the procedure may add or remove listeners, which can
        // move the vector's storage while the call is running.
        Listener const l = listeners[i];
        if (l.id == id)
            l.proc(l.refCon, GetComponentInstance(), id, scope, element);
    }
}

// ---- parameters --------------------------------------------------------------------------

OSStatus AUBase::GetParameter(AudioUnitParameterID id, AudioUnitScope scope, AudioUnitElement element,
                              AudioUnitParameterValue& value)
{
    return Guarded(
        [&]
        {
            // An unknown scope or element throws before value is assigned, so the caller's
            // variable is then unchanged.
            value = GetElement(scope, element)->GetParameter(id);
            return noErr;
        });
}

OSStatus AUBase::SetParameter(AudioUnitParameterID id, AudioUnitScope scope, AudioUnitElement element,
                              AudioUnitParameterValue value, UInt32)
{
    return Guarded(
        [&]
        {
            // The value goes straight to the element. The trailing UInt32 argument is ignored, and
            // property listeners are not called.
            GetElement(scope, element)->SetParameter(id, value);
            return noErr;
        });
}

OSStatus AUBase::GetParameterList(AudioUnitScope, AudioUnitParameterID*, UInt32& count)
{
    // The default is a unit without parameters: the count is set to 0 whatever capacity came in,
    // and the list is not touched.
    count = 0;
    return noErr;
}

OSStatus AUBase::GetParameterInfo(AudioUnitScope, AudioUnitParameterID, AudioUnitParameterInfo&)
{
    return kAudioUnitErr_InvalidParameter;
}

// ---- state, formats ------------------------------------------------------------------------

OSStatus AUBase::SaveState(CFPropertyListRef* state)
{
    // Saving is not supported by default. The output is cleared first, so the caller does not keep
    // a stale reference along with the error.
    if (state != nullptr)
        *state = nullptr;
    return kAudioUnitErr_InvalidProperty;
}

OSStatus AUBase::RestoreState(CFPropertyListRef)
{
    return kAudioUnitErr_InvalidProperty;
}

bool AUBase::StreamFormatWritable(AudioUnitScope, AudioUnitElement)
{
    return !IsInitialized();
}

UInt32 AUBase::SupportedNumChannels(AUChannelInfo const** table)
{
    if (table != nullptr)
        *table = nullptr;
    return 0;
}

bool AUBase::ValidFormat(AudioUnitScope, AudioUnitElement, AudioStreamBasicDescription const& format)
{
    // The flag marks the non-interleaved layout, so its absence means interleaved.
    bool const interleaved = (format.mFormatFlags & kAudioFormatFlagIsNonInterleaved) == 0;
    // Accepts linear PCM with one frame per packet. An interleaved frame must divide evenly among
    // its channels: 8 bytes for 2 channels pass, 4 bytes for 3 do not. In the non-interleaved
    // layout a frame covers one channel, so 4 bytes with 3 channels are fine. The test for zero
    // channels has to stay ahead of the remainder, which would otherwise divide by zero.
    return format.mFormatID == kAudioFormatLinearPCM && format.mFramesPerPacket == 1 &&
           format.mBytesPerPacket == format.mBytesPerFrame && format.mChannelsPerFrame != 0 &&
           format.mSampleRate > 0.0 && (!interleaved || format.mBytesPerFrame % format.mChannelsPerFrame == 0);
}

OSStatus AUBase::ChangeStreamFormat(AudioUnitScope scope, AudioUnitElement element, AudioStreamBasicDescription const&,
                                    AudioStreamBasicDescription const& format)
{
    return GetIOElement(scope, element)->SetStreamFormat(format);
}

AudioStreamBasicDescription AUBase::GetStreamFormat(AudioUnitScope scope, AudioUnitElement element)
{
    // Not wrapped in Guarded, so a wrong scope or element reaches the caller as a thrown OSStatus.
    return GetIOElement(scope, element)->GetStreamFormat();
}

void AUBase::SetMaxFramesPerSlice(UInt32 frames)
{
    // DoInitialize sizes the element buffers from this value and DoRender checks against it, so a
    // direct caller should change it only while the unit is not initialized.
    maxFramesPerSlice = frames;
    PropertyChanged(kAudioUnitProperty_MaximumFramesPerSlice, kAudioUnitScope_Global, 0);
}

// ---- rendering ---------------------------------------------------------------------------------

OSStatus AUBase::Render(AudioUnitRenderActionFlags&, AudioTimeStamp const&, UInt32)
{
    // The default reports success and writes no samples.
    return noErr;
}

OSStatus AUBase::RenderBus(AudioUnitRenderActionFlags& flags, AudioTimeStamp const& time, UInt32 bus, UInt32 frames)
{
    // By default Render serves a single output bus, so other buses are refused even if the unit
    // has more outputs. A unit with several has to supply its own RenderBus.
    if (bus != 0)
        return kAudioUnitErr_InvalidElement;
    return Render(flags, time, frames);
}

OSStatus AUBase::DoRender(AudioUnitRenderActionFlags& flags, AudioTimeStamp const& time, UInt32 bus, UInt32 frames,
                          AudioBufferList& data)
{
    return Guarded(
        [&]() -> OSStatus
        {
            if (!initialized)
                return kAudioUnitErr_Uninitialized;
            // The element buffers hold maxFramesPerSlice frames, so with a limit of 512 a request
            // for 1024 is refused before anything runs. The error is also kept for the
            // LastRenderError property.
            if (frames > maxFramesPerSlice)
            {
                lastRenderError = kAudioUnitErr_TooManyFramesToProcess;
                return kAudioUnitErr_TooManyFramesToProcess;
            }
            AUOutputElement* output = GetOutput(bus);
            if (output == nullptr)
                return kAudioUnitErr_InvalidElement;
            for (AURenderCallbackStruct const& n : renderNotify)
            {
                // The procedures receive a copy of the flags, so what one of them changes reaches
                // neither the next one nor the render itself.
                AudioUnitRenderActionFlags pre = flags | kAudioUnitRenderAction_PreRender;
                n.inputProc(n.inputProcRefCon, &pre, &time, bus, frames, &data);
            }
            // The unit renders into the element's own buffers and the host
            // receives a copy (or, when it gave no buffers, the element's); an
            // element told not to allocate renders into the host's buffers.
            bool const hostBuffers = data.mNumberBuffers > 0 && data.mBuffers[0].mData != nullptr;
            if (output->WillAllocateBuffer())
                output->PrepareBuffer(frames);
            else
                output->SetBufferList(data);
            // Stored before the unit renders, so code that runs during RenderBus already sees the
            // time of the current slice.
            lastRenderTime = time;
            OSStatus const status = RenderBus(flags, time, bus, frames);
            // Nothing is handed over after a failure. Without buffers of its own, the element has
            // rendered straight into the host's memory and no copy is needed.
            if (status == noErr && output->WillAllocateBuffer())
            {
                if (hostBuffers)
                    output->CopyBufferContentsTo(data);
                else
                {
                    AudioBufferList& own = output->GetBufferList();
                    // The smaller count keeps the writes inside the host's list: with 1 own buffer
                    // and 2 in the list, only the first entry is filled. The samples stay in the
                    // element's memory, so the host reads them there.
                    UInt32 const count = std::min(own.mNumberBuffers, data.mNumberBuffers);
                    for (UInt32 i = 0; i < count; ++i)
                        data.mBuffers[i] = own.mBuffers[i];
                }
            }
            if (status != noErr)
                lastRenderError = status;
            // Runs after a failed render as well, with the error flag added, so a pre-render call
            // is paired with a post-render call when RenderBus returns a status. The output is
            // already in data by now.
            for (AURenderCallbackStruct const& n : renderNotify)
            {
                AudioUnitRenderActionFlags post = flags | kAudioUnitRenderAction_PostRender;
                if (status != noErr)
                    post |= kAudioUnitRenderAction_PostRenderError;
                n.inputProc(n.inputProcRefCon, &post, &time, bus, frames, &data);
            }
            return status;
        });
}

OSStatus AUBase::AddRenderNotify(AURenderCallback proc, void* refCon)
{
    if (proc == nullptr)
        return kAudio_ParamError;
    return Guarded(
        [&]
        {
            renderNotify.push_back(AURenderCallbackStruct{proc, refCon});
            return noErr;
        });
}

OSStatus AUBase::RemoveRenderNotify(AURenderCallback proc, void* refCon)
{
    // Both the procedure and its refCon must match. All equal entries are removed, so a pair that
    // was added twice is gone after one call.
    renderNotify.erase(std::remove_if(renderNotify.begin(), renderNotify.end(),
                                      [&](AURenderCallbackStruct const& n)
                                      { return n.inputProc == proc && n.inputProcRefCon == refCon; }),
                       renderNotify.end());
    return noErr;
}

// ---- the host's callbacks ---------------------------------------------------------------------

OSStatus AUBase::CallHostBeatAndTempo(Float64* beat, Float64* tempo)
{
    // Hosts may leave out any of these procedures. The error then tells the unit that nothing is
    // known, and the output variables keep their old values, so the status must be checked before
    // they are used.
    if (hostCallbacks.beatAndTempoProc == nullptr)
        return kAudioUnitErr_CannotDoInCurrentContext;
    return hostCallbacks.beatAndTempoProc(hostCallbacks.hostUserData, beat, tempo);
}

OSStatus AUBase::CallHostMusicalTimeLocation(UInt32* offsetToNextBeat, Float32* numerator, UInt32* denominator,
                                             Float64* downBeat)
{
    if (hostCallbacks.musicalTimeLocationProc == nullptr)
        return kAudioUnitErr_CannotDoInCurrentContext;
    // The host's own user data goes first, followed by the caller's pointers exactly as given;
    // whether null is allowed for some of them is up to the host.
    return hostCallbacks.musicalTimeLocationProc(hostCallbacks.hostUserData, offsetToNextBeat, numerator, denominator,
                                                 downBeat);
}

OSStatus AUBase::CallHostTransportState(Boolean* playing, Boolean* changed, Float64* sampleInTimeLine, Boolean* cycling,
                                        Float64* cycleStart, Float64* cycleEnd)
{
    // As with the two calls above, a missing procedure is reported without touching the outputs,
    // so a unit must not take the transport for stopped on that ground.
    if (hostCallbacks.transportStateProc == nullptr)
        return kAudioUnitErr_CannotDoInCurrentContext;
    return hostCallbacks.transportStateProc(hostCallbacks.hostUserData, playing, changed, sampleInTimeLine, cycling,
                                            cycleStart, cycleEnd);
}
