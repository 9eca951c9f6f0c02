/*
 * Brings host calls to a music unit by two roads that end in the same methods of the unit. On the
 * AudioComponent road, AUMusicLookup::Lookup turns a selector into a plain function; called with
 * an instance block, that function finds the unit through OnUnit and forwards its arguments. On
 * the Component Manager road, ComponentEntryDispatch is handed the unit itself and unpacks the
 * arguments from one record by position. Both roads share ReadProperty, and both turn an exception
 * thrown by the unit into a status. The two selector lists must stay in step, because the can-do
 * answer of the second road is taken from the table of the first.
 */
#include "MusicDeviceBase.h"

#include <cstring>

// Success rather than an error, so a unit with no use for MIDI can leave this as it is and the
// host sees no failure.
OSStatus AUMIDIBase::MIDIEvent(UInt32, UInt32, UInt32, UInt32)
{
    return noErr;
}

OSStatus AUMIDIBase::SysEx(UInt8 const*, UInt32)
{
    return noErr;
}

MusicDeviceBase::MusicDeviceBase(AudioComponentInstance instance, UInt32 inputs, UInt32 outputs)
    : AUBase(instance, inputs, outputs)
{
}

// Answers success without touching the NoteInstanceID pointer, so a caller that reads it back
// finds its own old value. A unit that hands out note ids has to override this.
OSStatus MusicDeviceBase::StartNote(MusicDeviceInstrumentID, MusicDeviceGroupID, NoteInstanceID*, UInt32,
                                    MusicDeviceNoteParams const&)
{
    return noErr;
}

OSStatus MusicDeviceBase::StopNote(MusicDeviceGroupID, NoteInstanceID, UInt32)
{
    return noErr;
}

MusicDeviceBase* MusicDeviceFromInstanceBlock(void* self) noexcept
{
    // The cast from void* checks nothing: self must be null or point to an
    // AudioComponentPlugInInstance.
    auto* block = static_cast<AudioComponentPlugInInstance*>(self);
    // Unit() gives the root type, so the dynamic_cast does two jobs: it reaches the derived class
    // and yields null for a unit that is not a MusicDeviceBase. An empty block, whose unit pointer
    // is null, also comes out as null.
    return block != nullptr ? dynamic_cast<MusicDeviceBase*>(block->Unit()) : nullptr;
}

namespace
{
// Runs one call on the unit behind an instance block; a missing unit or a
// thrown status answers as the status.
template <typename Body>
OSStatus OnUnit(void* self, Body&& body) noexcept
{
    // Looked up afresh on each call, so no state is kept between calls. When there is no unit,
    // body does not run and the host gets kAudio_ParamError.
    MusicDeviceBase* unit = MusicDeviceFromInstanceBlock(self);
    if (unit == nullptr)
        return kAudio_ParamError;
    // OnUnit is noexcept: an exception that got past this try would end the host process through
    // std::terminate.
    try
    {
        return body(*unit);
    }
    catch (...)
    {
        return ComponentBase::StatusOfCurrentException();
    }
}

OSStatus Initialize(void* self)
{
    return OnUnit(self, [](MusicDeviceBase& u) { return u.DoInitialize(); });
}
OSStatus Uninitialize(void* self)
{
    return OnUnit(self,
                  [](MusicDeviceBase& u)
                  {
                      // The cleanup reports no status here, so the answer is noErr unless it
                      // throws.
                      u.DoCleanup();
                      return OSStatus{noErr};
                  });
}
OSStatus GetPropertyInfo(void* self, AudioUnitPropertyID id, AudioUnitScope scope, AudioUnitElement element,
                         UInt32* size, Boolean* writable)
{
    return OnUnit(self,
                  [&](MusicDeviceBase& u)
                  {
                      // The unit fills locals by reference, which lets the host pass null for
                      // whichever result it does not want.
                      UInt32 s = 0;
                      Boolean w = 0;
                      OSStatus const status = u.DispatchGetPropertyInfo(id, scope, element, s, w);
                      // Both results are written even when status is an error; they are then 0
                      // unless the unit had already set them.
                      if (size != nullptr)
                          *size = s;
                      if (writable != nullptr)
                          *writable = w;
                      return status;
                  });
}
// Both roads' property read: with data null only the size is given; a
// buffer smaller than the property is refused.
OSStatus ReadProperty(MusicDeviceBase& u, AudioUnitPropertyID id, AudioUnitScope scope, AudioUnitElement element,
                      void* data, UInt32* size)
{
    // size works in both directions: on entry it holds the room in data, on return the size of the
    // property. It is needed in both modes, so null is refused before the unit is asked anything.
    if (size == nullptr)
        return kAudio_ParamError;
    // The size is asked first because DispatchGetProperty is given only the bare pointer and
    // cannot know how much room is behind it.
    UInt32 needed = 0;
    Boolean writable = 0;
    OSStatus status = u.DispatchGetPropertyInfo(id, scope, element, needed, writable);
    if (status != noErr)
        return status;
    if (data == nullptr)
    {
        *size = needed;
        return noErr;
    }
    // With a property of 8 bytes, *size 4 is refused and stays 4, while *size 16 is accepted and
    // comes back as 8.
    if (*size < needed)
        return kAudio_ParamError;
    status = u.DispatchGetProperty(id, scope, element, data);
    // A failed read leaves the caller's *size as it was.
    if (status == noErr)
        *size = needed;
    return status;
}
OSStatus GetProperty(void* self, AudioUnitPropertyID id, AudioUnitScope scope, AudioUnitElement element, void* data,
                     UInt32* size)
{
    return OnUnit(self, [&](MusicDeviceBase& u) { return ReadProperty(u, id, scope, element, data, size); });
}
OSStatus SetProperty(void* self, AudioUnitPropertyID id, AudioUnitScope scope, AudioUnitElement element,
                     void const* data, UInt32 size)
{
    return OnUnit(self, [&](MusicDeviceBase& u) { return u.DispatchSetProperty(id, scope, element, data, size); });
}
OSStatus AddPropertyListener(void* self, AudioUnitPropertyID id, AudioUnitPropertyListenerProc proc, void* refCon)
{
    return OnUnit(self, [&](MusicDeviceBase& u) { return u.AddPropertyListener(id, proc, refCon); });
}
OSStatus RemovePropertyListener(void* self, AudioUnitPropertyID id, AudioUnitPropertyListenerProc proc)
{
    // This call carries no refCon, so null goes in its place and false marks it as not given; the
    // variant with user data passes true.
    return OnUnit(self, [&](MusicDeviceBase& u) { return u.RemovePropertyListener(id, proc, nullptr, false); });
}
OSStatus RemovePropertyListenerWithUserData(void* self, AudioUnitPropertyID id, AudioUnitPropertyListenerProc proc,
                                            void* refCon)
{
    return OnUnit(self, [&](MusicDeviceBase& u) { return u.RemovePropertyListener(id, proc, refCon, true); });
}
OSStatus AddRenderNotify(void* self, AURenderCallback proc, void* refCon)
{
    return OnUnit(self, [&](MusicDeviceBase& u) { return u.AddRenderNotify(proc, refCon); });
}
OSStatus RemoveRenderNotify(void* self, AURenderCallback proc, void* refCon)
{
    return OnUnit(self, [&](MusicDeviceBase& u) { return u.RemoveRenderNotify(proc, refCon); });
}
OSStatus GetParameter(void* self, AudioUnitParameterID id, AudioUnitScope scope, AudioUnitElement element,
                      AudioUnitParameterValue* value)
{
    return OnUnit(self,
                  [&](MusicDeviceBase& u) -> OSStatus
                  {
                      // The unit takes the value by reference, so null has to be refused before
                      // the pointer is dereferenced.
                      if (value == nullptr)
                          return kAudio_ParamError;
                      return u.GetParameter(id, scope, element, *value);
                  });
}
OSStatus SetParameter(void* self, AudioUnitParameterID id, AudioUnitScope scope, AudioUnitElement element,
                      AudioUnitParameterValue value, UInt32 offset)
{
    return OnUnit(self, [&](MusicDeviceBase& u) { return u.SetParameter(id, scope, element, value, offset); });
}
OSStatus Render(void* self, AudioUnitRenderActionFlags* flags, AudioTimeStamp const* time, UInt32 bus, UInt32 frames,
                AudioBufferList* data)
{
    return OnUnit(self,
                  [&](MusicDeviceBase& u) -> OSStatus
                  {
                      // All three become references in DoRender, so the unit itself never has to
                      // test them for null. The check comes before any of them is dereferenced.
                      if (flags == nullptr || time == nullptr || data == nullptr)
                          return kAudio_ParamError;
                      return u.DoRender(*flags, *time, bus, frames, *data);
                  });
}
OSStatus Reset(void* self, AudioUnitScope scope, AudioUnitElement element)
{
    return OnUnit(self, [&](MusicDeviceBase& u) { return u.DoReset(scope, element); });
}
OSStatus MIDIEvent(void* self, UInt32 status, UInt32 data1, UInt32 data2, UInt32 offset)
{
    return OnUnit(self, [&](MusicDeviceBase& u) { return u.MIDIEvent(status, data1, data2, offset); });
}
OSStatus SysEx(void* self, UInt8 const* data, UInt32 length)
{
    return OnUnit(self,
                  [&](MusicDeviceBase& u) -> OSStatus
                  {
                      // A null pointer is refused only when it claims to have bytes: null with
                      // length 0 is passed on as an empty message, so a unit's SysEx must not read
                      // data before looking at length.
                      if (data == nullptr && length != 0)
                          return kAudio_ParamError;
                      return u.SysEx(data, length);
                  });
}
OSStatus StartNote(void* self, MusicDeviceInstrumentID instrument, MusicDeviceGroupID group, NoteInstanceID* note,
                   UInt32 offset, MusicDeviceNoteParams const* params)
{
    return OnUnit(self,
                  [&](MusicDeviceBase& u) -> OSStatus
                  {
                      // Only params is dereferenced here. The note pointer is handed on as it
                      // came, so an overriding StartNote has to allow for null.
                      if (params == nullptr)
                          return kAudio_ParamError;
                      return u.StartNote(instrument, group, note, offset, *params);
                  });
}
OSStatus StopNote(void* self, MusicDeviceGroupID group, NoteInstanceID note, UInt32 offset)
{
    return OnUnit(self, [&](MusicDeviceBase& u) { return u.StopNote(group, note, offset); });
}

// Gives functions of different signatures the one type the table returns. The cast hides any
// mismatch from the compiler, and a call through the wrong type is undefined, so the parameters of
// each function above must agree exactly with what the host passes for its selector.
template <typename Proc>
AudioComponentMethod Method(Proc proc)
{
    return reinterpret_cast<AudioComponentMethod>(proc);
}
} // namespace

// Besides serving the AudioComponent road, this answers kComponentCanDoSelect in
// ComponentEntryDispatch. A selector added here without a case there would be announced as
// supported and then fail with badComponentSelector.
AudioComponentMethod AUMusicLookup::Lookup(SInt16 selector)
{
    switch (selector)
    {
    case kAudioUnitInitializeSelect:
        return Method(&Initialize);
    case kAudioUnitUninitializeSelect:
        return Method(&Uninitialize);
    case kAudioUnitGetPropertyInfoSelect:
        return Method(&GetPropertyInfo);
    case kAudioUnitGetPropertySelect:
        return Method(&GetProperty);
    case kAudioUnitSetPropertySelect:
        return Method(&SetProperty);
    case kAudioUnitAddPropertyListenerSelect:
        return Method(&AddPropertyListener);
    case kAudioUnitRemovePropertyListenerSelect:
        return Method(&RemovePropertyListener);
    case kAudioUnitRemovePropertyListenerWithUserDataSelect:
        return Method(&RemovePropertyListenerWithUserData);
    case kAudioUnitAddRenderNotifySelect:
        return Method(&AddRenderNotify);
    case kAudioUnitRemoveRenderNotifySelect:
        return Method(&RemoveRenderNotify);
    case kAudioUnitGetParameterSelect:
        return Method(&GetParameter);
    case kAudioUnitSetParameterSelect:
        return Method(&SetParameter);
    case kAudioUnitRenderSelect:
        return Method(&Render);
    case kAudioUnitResetSelect:
        return Method(&Reset);
    case kMusicDeviceMIDIEventSelect:
        return Method(&MIDIEvent);
    case kMusicDeviceSysExSelect:
        return Method(&SysEx);
    case kMusicDeviceStartNoteSelect:
        return Method(&StartNote);
    case kMusicDeviceStopNoteSelect:
        return Method(&StopNote);
    default:
        // Null is how the caller learns that the selector is not supported.
        return nullptr;
    }
}

namespace
{
// The Component Manager record holds the arguments as longs, last first.
long Arg(ComponentParameters const* params, int index, int count)
{
    // index counts from the first argument as the call is written, and count is the number really
    // in the record. With count 5, index 0 reads params[4] and index 4 reads params[0]. An index
    // not below count would read in front of the array, so need() has to run first.
    return params->params[count - 1 - index];
}

template <typename T>
T PtrArg(ComponentParameters const* params, int index, int count)
{
    // Relies on long being as wide as a pointer, as it is on macOS in both 32 and 64 bits.
    return reinterpret_cast<T>(Arg(params, index, count));
}

template <typename T>
T IntArg(ComponentParameters const* params, int index, int count)
{
    // Narrowing keeps the low bits: a long of -1 read as UInt32 becomes 0xFFFFFFFF.
    return static_cast<T>(Arg(params, index, count));
}

int ArgCount(ComponentParameters const* params)
{
    // paramSize is in bytes: with 8-byte longs, 40 bytes make 5 arguments. A remainder that fills
    // no whole long is dropped.
    return params->paramSize / static_cast<int>(sizeof(long));
}
} // namespace

// Each case first makes sure that the record holds enough arguments, then reads them by position
// and calls the unit. The positions follow the parameter order of the matching function above,
// without self.
OSStatus MusicDeviceBase::ComponentEntryDispatch(ComponentParameters* params, MusicDeviceBase* unit)
{
    if (params == nullptr || unit == nullptr)
        return kAudio_ParamError;
    // The real count and not the count a case needs: Arg works back from the end of the record, so
    // a wrong n would shift every argument.
    int const n = ArgCount(params);
    auto need = [&](int count)
    {
        // The cast matters because handlers match the thrown type exactly, without integer
        // conversions. As an OSStatus, the value comes out of the catch below as kAudio_ParamError
        // itself. Surplus arguments are accepted.
        if (n < count)
            throw static_cast<OSStatus>(kAudio_ParamError);
    };
    try
    {
        switch (params->what)
        {
        case kComponentCloseSelect:
            // PreDestructor must run while the object is still whole, since its overrides may call
            // virtuals. The delete means that a unit on this road must have been made with new,
            // unlike one living in an instance block, which AP_Close ends. The caller's pointer is
            // dead after this.
            unit->PreDestructor();
            delete unit;
            return noErr;
        case kComponentVersionSelect:
            return unit->Version();
        case kComponentCanDoSelect:
        {
            need(1);
            auto const what = IntArg<SInt16>(params, 0, n);
            // The answer is 1 or 0 in place of a status. Close, version and can-do are named one
            // by one because Lookup has no entry for them; the rest are taken from the table.
            return what == kComponentCloseSelect || what == kComponentVersionSelect || what == kComponentCanDoSelect ||
                           AUMusicLookup::Lookup(what) != nullptr
                       ? 1
                       : 0;
        }
        case kAudioUnitInitializeSelect:
            return unit->DoInitialize();
        case kAudioUnitUninitializeSelect:
            unit->DoCleanup();
            return noErr;
        case kAudioUnitGetPropertyInfoSelect:
        {
            need(5);
            UInt32 size = 0;
            Boolean writable = 0;
            OSStatus const status =
                unit->DispatchGetPropertyInfo(IntArg<UInt32>(params, 0, n), IntArg<UInt32>(params, 1, n),
                                              IntArg<UInt32>(params, 2, n), size, writable);
            // Either result pointer may be null; the results are stored before the status is
            // returned, as on the other road.
            if (auto* s = PtrArg<UInt32*>(params, 3, n))
                *s = size;
            if (auto* w = PtrArg<Boolean*>(params, 4, n))
                *w = writable;
            return status;
        }
        // Arguments 3 and 4 are the buffer and its size pointer; ReadProperty handles null in
        // either, so neither is tested here.
        case kAudioUnitGetPropertySelect:
            need(5);
            return ReadProperty(*unit, IntArg<UInt32>(params, 0, n), IntArg<UInt32>(params, 1, n),
                                IntArg<UInt32>(params, 2, n), PtrArg<void*>(params, 3, n),
                                PtrArg<UInt32*>(params, 4, n));
        case kAudioUnitSetPropertySelect:
            need(5);
            return unit->DispatchSetProperty(IntArg<UInt32>(params, 0, n), IntArg<UInt32>(params, 1, n),
                                             IntArg<UInt32>(params, 2, n), PtrArg<void const*>(params, 3, n),
                                             IntArg<UInt32>(params, 4, n));
        case kAudioUnitAddPropertyListenerSelect:
            need(3);
            return unit->AddPropertyListener(IntArg<UInt32>(params, 0, n),
                                             PtrArg<AudioUnitPropertyListenerProc>(params, 1, n),
                                             PtrArg<void*>(params, 2, n));
        case kAudioUnitRemovePropertyListenerSelect:
            need(2);
            return unit->RemovePropertyListener(IntArg<UInt32>(params, 0, n),
                                                PtrArg<AudioUnitPropertyListenerProc>(params, 1, n), nullptr, false);
        case kAudioUnitRemovePropertyListenerWithUserDataSelect:
            need(3);
            return unit->RemovePropertyListener(IntArg<UInt32>(params, 0, n),
                                                PtrArg<AudioUnitPropertyListenerProc>(params, 1, n),
                                                PtrArg<void*>(params, 2, n), true);
        case kAudioUnitAddRenderNotifySelect:
            need(2);
            return unit->AddRenderNotify(PtrArg<AURenderCallback>(params, 0, n), PtrArg<void*>(params, 1, n));
        case kAudioUnitRemoveRenderNotifySelect:
            need(2);
            return unit->RemoveRenderNotify(PtrArg<AURenderCallback>(params, 0, n), PtrArg<void*>(params, 1, n));
        case kAudioUnitGetParameterSelect:
        {
            need(4);
            // Tested before the call because the unit receives a reference.
            auto* value = PtrArg<AudioUnitParameterValue*>(params, 3, n);
            if (value == nullptr)
                return kAudio_ParamError;
            return unit->GetParameter(IntArg<UInt32>(params, 0, n), IntArg<UInt32>(params, 1, n),
                                      IntArg<UInt32>(params, 2, n), *value);
        }
        case kAudioUnitSetParameterSelect:
        {
            // The value travels as the bits of a 32-bit float in its long.
            need(5);
            // The low 32 bits are copied, not converted: 1.0 arrives as 0x3F800000, and a plain
            // numeric cast would turn that into 1065353216. memcpy moves the bits without breaking
            // the aliasing rules.
            auto const bits = IntArg<UInt32>(params, 3, n);
            AudioUnitParameterValue value;
            std::memcpy(&value, &bits, sizeof value);
            return unit->SetParameter(IntArg<UInt32>(params, 0, n), IntArg<UInt32>(params, 1, n),
                                      IntArg<UInt32>(params, 2, n), value, IntArg<UInt32>(params, 4, n));
        }
        case kAudioUnitResetSelect:
            need(2);
            return unit->DoReset(IntArg<UInt32>(params, 0, n), IntArg<UInt32>(params, 1, n));
        case kAudioUnitRenderSelect:
        {
            need(5);
            // The order in the record is flags, time, bus, frames, data; the three pointers are
            // tested before they are dereferenced for DoRender.
            auto* flags = PtrArg<AudioUnitRenderActionFlags*>(params, 0, n);
            auto const* time = PtrArg<AudioTimeStamp const*>(params, 1, n);
            auto* data = PtrArg<AudioBufferList*>(params, 4, n);
            if (flags == nullptr || time == nullptr || data == nullptr)
                return kAudio_ParamError;
            return unit->DoRender(*flags, *time, IntArg<UInt32>(params, 2, n), IntArg<UInt32>(params, 3, n), *data);
        }
        case kMusicDeviceMIDIEventSelect:
            need(4);
            return unit->MIDIEvent(IntArg<UInt32>(params, 0, n), IntArg<UInt32>(params, 1, n),
                                   IntArg<UInt32>(params, 2, n), IntArg<UInt32>(params, 3, n));
        case kMusicDeviceSysExSelect:
            need(2);
            return unit->SysEx(PtrArg<UInt8 const*>(params, 0, n), IntArg<UInt32>(params, 1, n));
        case kMusicDeviceStartNoteSelect:
        {
            need(5);
            // Here note is the parameter record, argument 4. The NoteInstanceID pointer is
            // argument 2 and is passed on untested.
            auto const* note = PtrArg<MusicDeviceNoteParams const*>(params, 4, n);
            if (note == nullptr)
                return kAudio_ParamError;
            return unit->StartNote(IntArg<UInt32>(params, 0, n), IntArg<UInt32>(params, 1, n),
                                   PtrArg<NoteInstanceID*>(params, 2, n), IntArg<UInt32>(params, 3, n), *note);
        }
        case kMusicDeviceStopNoteSelect:
            need(3);
            return unit->StopNote(IntArg<UInt32>(params, 0, n), IntArg<UInt32>(params, 1, n),
                                  IntArg<UInt32>(params, 2, n));
        default:
            // An open selector would end here too, since a unit must already exist for this
            // function to run.
            return badComponentSelector;
        }
    }
    catch (...)
    {
        // Also receives what need() throws, so a record that is too short is answered like any
        // other failure.
        return ComponentBase::StatusOfCurrentException();
    }
}
