/*
 * Defines the numbers, plain structs and function-pointer types through which a host and a unit
 * talk; it holds no state. Calls go through an AudioComponentPlugInInterface: Open ties the block
 * to an instance, Lookup turns a selector into a method, and the caller casts that method to the
 * matching Proc type. A render call carries action flags, an AudioTimeStamp and an
 * AudioBufferList, whose contents an AudioStreamBasicDescription describes. Field order, widths
 * and enum values form a binary contract between separately built sides, and the static_asserts
 * stop the build if certain records change size.
 */
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "CoreFoundation.h"

// The Audio Unit interface's plain records and numbers, laid out as the
// public interface gives them (64-bit platforms).

using OSStatus = std::int32_t;
using OSType = std::uint32_t;
using UInt8 = std::uint8_t;
using UInt16 = std::uint16_t;
using UInt32 = std::uint32_t;
using UInt64 = std::uint64_t;
using SInt16 = std::int16_t;
using SInt32 = std::int32_t;
using SInt64 = std::int64_t;
using Float32 = float;
using Float64 = double;
using Byte = std::uint8_t;

using AudioUnitPropertyID = UInt32;
using AudioUnitScope = UInt32;
using AudioUnitElement = UInt32;
using AudioUnitParameterID = UInt32;
using AudioUnitParameterValue = Float32;
using AudioUnitRenderActionFlags = UInt32;
using MusicDeviceInstrumentID = UInt32;
using MusicDeviceGroupID = UInt32;
using NoteInstanceID = UInt32;
using MIDITimeStamp = UInt64;

// A four-character code as its 32-bit number, first letter highest.
constexpr OSType FourCharCode(char const (&code)[5])
{
    // The step through unsigned char keeps a character above 0x7F from sign-extending into the
    // higher bytes. "aufx" gives 0x61, 0x75, 0x66, 0x78 and so 0x61756678.
    return (static_cast<OSType>(static_cast<unsigned char>(code[0])) << 24) |
           (static_cast<OSType>(static_cast<unsigned char>(code[1])) << 16) |
           (static_cast<OSType>(static_cast<unsigned char>(code[2])) << 8) |
           static_cast<OSType>(static_cast<unsigned char>(code[3]));
}

// ---- status codes ---------------------------------------------------------------------
enum : OSStatus
{
    noErr = 0,
    // ComponentBase::StatusOfCurrentException returns this for std::bad_alloc.
    memFullErr = -108,
    kAudioUnitErr_InvalidProperty = -10879,
    kAudioUnitErr_InvalidParameter = -10878,
    kAudioUnitErr_InvalidElement = -10877,
    kAudioUnitErr_NoConnection = -10876,
    // ComponentBase::AP_Open reports this when the construct function returns null instead of
    // throwing.
    kAudioUnitErr_FailedInitialization = -10875,
    kAudioUnitErr_TooManyFramesToProcess = -10874,
    kAudioUnitErr_InvalidFile = -10871,
    kAudioUnitErr_FormatNotSupported = -10868,
    kAudioUnitErr_Uninitialized = -10867,
    kAudioUnitErr_InvalidScope = -10866,
    kAudioUnitErr_PropertyNotWritable = -10865,
    kAudioUnitErr_CannotDoInCurrentContext = -10863,
    kAudioUnitErr_InvalidPropertyValue = -10851,
    kAudioUnitErr_PropertyNotInUse = -10850,
    kAudioUnitErr_Initialized = -10849,
    kAudioUnitErr_InvalidOfflineRender = -10848,
    kAudioUnitErr_Unauthorized = -10847,
    kAudio_ParamError = -50,
    // The literal does not fit a signed 32-bit integer, so without the cast the enumerator would
    // be an ill-formed narrowing. Its signed value is -2147450878.
    badComponentSelector = static_cast<OSStatus>(0x80008002u),
};

// ---- scopes, properties -------------------------------------------------------------------
enum : AudioUnitScope
{
    // An element number has meaning only together with its scope: element 0 of the input scope and
    // element 0 of the output scope are different elements.
    kAudioUnitScope_Global = 0,
    kAudioUnitScope_Input = 1,
    kAudioUnitScope_Output = 2,
};

// Hosts pass these numbers across the binary interface, so an entry can be moved in the list but
// not renumbered.
enum : AudioUnitPropertyID
{
    kAudioUnitProperty_ClassInfo = 0,
    kAudioUnitProperty_MakeConnection = 1,
    kAudioUnitProperty_SampleRate = 2,
    kAudioUnitProperty_ParameterList = 3,
    kAudioUnitProperty_ParameterInfo = 4,
    kAudioUnitProperty_StreamFormat = 8,
    kAudioUnitProperty_ElementCount = 11,
    kAudioUnitProperty_Latency = 12,
    kAudioUnitProperty_SupportedNumChannels = 13,
    kAudioUnitProperty_MaximumFramesPerSlice = 14,
    kAudioUnitProperty_ParameterValueStrings = 16,
    kAudioUnitProperty_TailTime = 20,
    kAudioUnitProperty_BypassEffect = 21,
    kAudioUnitProperty_LastRenderError = 22,
    kAudioUnitProperty_SetRenderCallback = 23,
    kAudioUnitProperty_FactoryPresets = 24,
    kAudioUnitProperty_ContextName = 25,
    kAudioUnitProperty_HostCallbacks = 27,
    kAudioUnitProperty_InPlaceProcessing = 29,
    kAudioUnitProperty_ElementName = 30,
    kAudioUnitProperty_CocoaUI = 31,
    kAudioUnitProperty_SupportedChannelLayoutTags = 32,
    kAudioUnitProperty_ParameterStringFromValue = 33,
    kAudioUnitProperty_PresentPreset = 36,
    kAudioUnitProperty_ParameterValueFromString = 38,
    kAudioUnitProperty_MIDIOutputCallbackInfo = 47,
    kAudioUnitProperty_MIDIOutputCallback = 48,
    kAudioUnitProperty_ShouldAllocateBuffer = 51,
};

// ---- selectors of the unit's calls ----------------------------------------------------------
enum : SInt16
{
    // Negative selectors cover the component's own lifetime and queries, positive ones the unit's
    // work. SInt16 matches both the Lookup argument and ComponentParameters::what.
    kComponentOpenSelect = -1,
    kComponentCloseSelect = -2,
    kComponentCanDoSelect = -3,
    kComponentVersionSelect = -4,
    kAudioUnitInitializeSelect = 1,
    kAudioUnitUninitializeSelect = 2,
    kAudioUnitGetPropertyInfoSelect = 3,
    kAudioUnitGetPropertySelect = 4,
    kAudioUnitSetPropertySelect = 5,
    kAudioUnitGetParameterSelect = 6,
    kAudioUnitSetParameterSelect = 7,
    kAudioUnitResetSelect = 9,
    kAudioUnitAddPropertyListenerSelect = 10,
    kAudioUnitRemovePropertyListenerSelect = 11,
    kAudioUnitRenderSelect = 14,
    kAudioUnitAddRenderNotifySelect = 15,
    kAudioUnitRemoveRenderNotifySelect = 16,
    kAudioUnitScheduleParametersSelect = 17,
    kAudioUnitRemovePropertyListenerWithUserDataSelect = 18,
    // Music device calls have a range of their own from 0x0101 (257), clear of the general unit
    // calls, which end at 18 here.
    kMusicDeviceMIDIEventSelect = 0x0101,
    kMusicDeviceSysExSelect = 0x0102,
    kMusicDeviceStartNoteSelect = 0x0105,
    kMusicDeviceStopNoteSelect = 0x0106,
};

// ---- component types ---------------------------------------------------------------------
inline constexpr OSType kAudioUnitType_MusicDevice = FourCharCode("aumu");
inline constexpr OSType kAudioUnitType_MusicEffect = FourCharCode("aumf");
inline constexpr OSType kAudioUnitType_Effect = FourCharCode("aufx");

// ---- stream formats --------------------------------------------------------------------------
inline constexpr UInt32 kAudioFormatLinearPCM = FourCharCode("lpcm");
enum : UInt32
{
    kAudioFormatFlagIsFloat = 1u << 0,
    kAudioFormatFlagIsBigEndian = 1u << 1,
    kAudioFormatFlagIsSignedInteger = 1u << 2,
    kAudioFormatFlagIsPacked = 1u << 3,
    kAudioFormatFlagIsAlignedHigh = 1u << 4,
    // When set, a buffer holds one channel, and mBytesPerFrame counts that one channel's bytes.
    // AUIOElement::IsInterleaved tests for this bit being clear.
    kAudioFormatFlagIsNonInterleaved = 1u << 5,
    kAudioFormatFlagIsNonMixable = 1u << 6,
    // A bit position, not a flag: the fraction size sits in bits 7 to 12, so the mask is 0x1F80. A
    // value of 24 is stored as 24 << 7 = 0xC00 and read back as (flags & mask) >> shift.
    kLinearPCMFormatFlagsSampleFractionShift = 7,
    kLinearPCMFormatFlagsSampleFractionMask = 0x3Fu << kLinearPCMFormatFlagsSampleFractionShift,
    // Equals 9. The big-endian bit is left out, which makes this native on little-endian machines
    // only, and the non-interleaved bit must be added separately.
    kAudioFormatFlagsNativeFloatPacked = kAudioFormatFlagIsFloat | kAudioFormatFlagIsPacked,
};

// The size fields have to agree with the flags. For 32-bit float stereo, mBytesPerFrame is 8 when
// interleaved and 4 when not, while mChannelsPerFrame is 2 in both cases. Uncompressed audio has
// one frame per packet, so mBytesPerPacket equals mBytesPerFrame.
struct AudioStreamBasicDescription
{
    Float64 mSampleRate;
    UInt32 mFormatID;
    UInt32 mFormatFlags;
    UInt32 mBytesPerPacket;
    UInt32 mFramesPerPacket;
    UInt32 mBytesPerFrame;
    UInt32 mChannelsPerFrame;
    UInt32 mBitsPerChannel;
    // Brings the record to a multiple of 8 bytes: 8 for the rate plus eight 4-byte fields make the
    // 40 asserted below.
    UInt32 mReserved;
};
static_assert(sizeof(AudioStreamBasicDescription) == 40);

// ---- buffers and time -----------------------------------------------------------------------
struct AudioBuffer
{
    // Channels interleaved within this one buffer, not in the whole stream: a non-interleaved
    // stereo list has two buffers with 1 here.
    UInt32 mNumberChannels;
    // Bytes, not frames: 512 frames of interleaved float stereo take 512 * 2 * 4 = 4096.
    UInt32 mDataByteSize;
    void* mData;
};

// Variable length: mNumberBuffers entries follow from mBuffers.
struct AudioBufferList
{
    UInt32 mNumberBuffers;
    // Declared with one entry, so sizeof covers a single buffer. A list of n buffers needs
    // offsetof(AudioBufferList, mBuffers) + n * sizeof(AudioBuffer) bytes, which is 8 + 16n: 24
    // for one and 40 for two. Copying a list by plain assignment would lose the entries after the
    // first.
    AudioBuffer mBuffers[1];
};

// Takes 24 bytes with no padding, which the 64-byte size of AudioTimeStamp relies on.
struct SMPTETime
{
    SInt16 mSubframes;
    SInt16 mSubframeDivisor;
    UInt32 mCounter;
    UInt32 mType;
    UInt32 mFlags;
    SInt16 mHours;
    SInt16 mMinutes;
    SInt16 mSeconds;
    SInt16 mFrames;
};

// A clear bit means the matching time field holds nothing usable, so a reader tests mFlags before
// it reads the field.
enum : UInt32
{
    kAudioTimeStampSampleTimeValid = 1u << 0,
    kAudioTimeStampHostTimeValid = 1u << 1,
    kAudioTimeStampRateScalarValid = 1u << 2,
    kAudioTimeStampWordClockTimeValid = 1u << 3,
    kAudioTimeStampSMPTETimeValid = 1u << 4,
};

struct AudioTimeStamp
{
    // Counts sample frames, not seconds. At 48000 Hz, a step of 480 is 10 milliseconds.
    Float64 mSampleTime;
    UInt64 mHostTime;
    Float64 mRateScalar;
    UInt64 mWordClockTime;
    SMPTETime mSMPTETime;
    UInt32 mFlags;
    UInt32 mReserved;
};
// Four 8-byte fields, the 24 bytes of SMPTETime and two 4-byte fields: 32 + 24 + 8 = 64.
static_assert(sizeof(AudioTimeStamp) == 64);

// Render calls pass these by pointer, so they travel both ways: the caller sets some, and the
// callee can add others, such as OutputIsSilence, for the caller to read afterwards.
enum : AudioUnitRenderActionFlags
{
    // This bit and the next tell a render-notify callback whether it is being called before or
    // after the render.
    kAudioUnitRenderAction_PreRender = 1u << 2,
    kAudioUnitRenderAction_PostRender = 1u << 3,
    kAudioUnitRenderAction_OutputIsSilence = 1u << 4,
    kAudioOfflineUnitRenderAction_Preflight = 1u << 5,
    kAudioOfflineUnitRenderAction_Render = 1u << 6,
    kAudioOfflineUnitRenderAction_Complete = 1u << 7,
    kAudioUnitRenderAction_PostRenderError = 1u << 8,
    kAudioUnitRenderAction_DoNotCheckRenderArgs = 1u << 9,
};

// ---- the opaque unit, callbacks and connections ---------------------------------------------------
struct ComponentInstanceRecord;
using AudioComponentInstance = ComponentInstanceRecord*;
using AudioUnit = AudioComponentInstance;

using AURenderCallback = OSStatus (*)(void* refCon, AudioUnitRenderActionFlags* flags, AudioTimeStamp const* time,
                                      UInt32 bus, UInt32 frames, AudioBufferList* data);
struct AURenderCallbackStruct
{
    // Null means that no callback is set; AUInputElement::IsCallback tests just this field.
    AURenderCallback inputProc;
    // Handed back unchanged as the callback's first argument. The struct holds a bare pointer, so
    // the target has to stay alive while the callback can run.
    void* inputProcRefCon;
};

struct AudioUnitConnection
{
    // Null means no connection, and an input with neither this nor a callback set is inactive.
    AudioUnit sourceAudioUnit;
    UInt32 sourceOutputNumber;
    // The element of the receiving unit's input scope, whereas sourceOutputNumber counts the
    // source unit's output elements.
    UInt32 destInputNumber;
};

using AudioUnitPropertyListenerProc = void (*)(void* refCon, AudioUnit unit, AudioUnitPropertyID property,
                                               AudioUnitScope scope, AudioUnitElement element);

// One supported pairing of input and output channel counts. The fields are signed because negative
// values are wildcards: {1, 2} is mono in and stereo out, while {-1, -1} accepts any count that is
// the same on both sides.
struct AUChannelInfo
{
    SInt16 inChannels;
    SInt16 outChannels;
};

// ---- host callbacks --------------------------------------------------------------------------
using HostCallback_GetBeatAndTempo = OSStatus (*)(void* userData, Float64* beat, Float64* tempo);
using HostCallback_GetMusicalTimeLocation = OSStatus (*)(void* userData, UInt32* deltaSampleOffsetToNextBeat,
                                                         Float32* timeSigNumerator, UInt32* timeSigDenominator,
                                                         Float64* currentMeasureDownBeat);
using HostCallback_GetTransportState = OSStatus (*)(void* userData, Boolean* isPlaying, Boolean* transportStateChanged,
                                                    Float64* currentSampleInTimeLine, Boolean* isCycling,
                                                    Float64* cycleStartBeat, Float64* cycleEndBeat);
using HostCallback_GetTransportState2 = OSStatus (*)(void* userData, Boolean* isPlaying, Boolean* isRecording,
                                                     Boolean* transportStateChanged, Float64* currentSampleInTimeLine,
                                                     Boolean* isCycling, Float64* cycleStartBeat,
                                                     Float64* cycleEndBeat);
// A host may support only some of these calls, so a pointer has to be tested for null before use.
// hostUserData goes in as the first argument of whichever one is called.
struct HostCallbackInfo
{
    void* hostUserData;
    HostCallback_GetBeatAndTempo beatAndTempoProc;
    HostCallback_GetMusicalTimeLocation musicalTimeLocationProc;
    HostCallback_GetTransportState transportStateProc;
    // Last in the record, at offset 32, so the earlier fields keep their places for a host that
    // passes the shorter form without it.
    HostCallback_GetTransportState2 transportStateProc2;
};

// ---- parameters ------------------------------------------------------------------------------
using AudioUnitParameterUnit = UInt32;
using AudioUnitParameterOptions = UInt32;
enum : AudioUnitParameterUnit
{
    kAudioUnitParameterUnit_Generic = 0,
    kAudioUnitParameterUnit_Indexed = 1,
    kAudioUnitParameterUnit_Boolean = 2,
    kAudioUnitParameterUnit_Percent = 3,
    // The unit's label then comes from unitName in AudioUnitParameterInfo.
    kAudioUnitParameterUnit_CustomUnit = 26,
};
enum : AudioUnitParameterOptions
{
    // Passes ownership of cfNameString to whoever reads the info. Without this bit the reader must
    // not release the string.
    kAudioUnitParameterFlag_CFNameRelease = 1u << 4,
    // Marks clumpID as meaningful; otherwise the field is to be ignored.
    kAudioUnitParameterFlag_HasClump = 1u << 20,
    kAudioUnitParameterFlag_ValuesHaveStrings = 1u << 21,
    // Marks cfNameString as valid; without it the reader falls back on the name array.
    kAudioUnitParameterFlag_HasName = 1u << 27,
    kAudioUnitParameterFlag_IsReadable = 1u << 30,
    // The unsigned literal matters here: bit 31 is the sign bit of a 32-bit int.
    kAudioUnitParameterFlag_IsWritable = 1u << 31,
};

struct AudioUnitParameterInfo
{
    // Room for 51 bytes and the terminating zero. Four bytes of padding follow, which put unitName
    // at offset 56.
    char name[52];
    CFStringRef unitName;
    UInt32 clumpID;
    CFStringRef cfNameString;
    AudioUnitParameterUnit unit;
    AudioUnitParameterValue minValue;
    AudioUnitParameterValue maxValue;
    AudioUnitParameterValue defaultValue;
    AudioUnitParameterOptions flags;
};

// ---- notes and MIDI -------------------------------------------------------------------------
struct NoteParamsControlValue
{
    AudioUnitParameterID mID;
    AudioUnitParameterValue mValue;
};

struct MusicDeviceNoteParams
{
    // Counts pitch and velocity as well as the controls, so mControls holds argCount - 2 entries:
    // 2 means none and 3 means one.
    UInt32 argCount;
    // A MIDI note number that can carry a fraction: 60.5 lies a quarter tone above middle C.
    Float32 mPitch;
    Float32 mVelocity;
    NoteParamsControlValue mControls[1];
};

#pragma pack(push, 4)
// The 4-byte packing applies to this record and the list below. With natural alignment the first
// packet of a list would start at offset 8 instead of 4, and both sides would read different
// bytes.
struct MIDIPacket
{
    MIDITimeStamp timeStamp;
    // Counts the data bytes in use, which can be fewer or more than the 256 declared, so
    // sizeof(MIDIPacket) says nothing about a packet's real extent.
    UInt16 length;
    Byte data[256];
};
struct MIDIPacketList
{
    // The only end marker of the list: a walk has to take at most numPackets - 1 steps from the
    // first packet.
    UInt32 numPackets;
    MIDIPacket packet[1];
};
#pragma pack(pop)

// The next packet of a list: packets lie one after another, each followed
// directly by its data bytes (Intel layout, no alignment).
// Packets after the first lie on any byte, so the length is read as bytes.
inline MIDIPacket* MIDIPacketNext(MIDIPacket const* packet)
{
    auto const* bytes = reinterpret_cast<Byte const*>(packet);
    UInt16 length = 0;
    std::memcpy(&length, bytes + offsetof(MIDIPacket, length), sizeof length);
    // Data starts at offset 10, so after a 3-byte message the next packet lies 13 bytes on.
    // Nothing here checks for the end of the list, so the result of stepping past the last packet
    // must not be read.
    return reinterpret_cast<MIDIPacket*>(const_cast<Byte*>(bytes + offsetof(MIDIPacket, data) + length));
}
// The bytes a packet of n data bytes takes in a list.
inline constexpr std::size_t MIDIPacketSize(std::size_t n)
{
    // Leaves out the list's own 4-byte head: two 3-byte messages need 4 + 13 + 13 = 30 bytes.
    return offsetof(MIDIPacket, data) + n;
}

using AUMIDIOutputCallback = OSStatus (*)(void* userData, AudioTimeStamp const* timeStamp, UInt32 midiOutNum,
                                          MIDIPacketList const* packets);
struct AUMIDIOutputCallbackStruct
{
    AUMIDIOutputCallback midiOutputCallback;
    void* userData;
};

// ---- property records ------------------------------------------------------------------------
enum : AudioUnitPropertyID
{
    // These ids share one number space with the larger property enum, where 34, 37 and 46 are
    // unused. A new id has to be checked against both lists.
    kAudioUnitProperty_ParameterIDName = 34,
    kAudioUnitProperty_OfflineRender = 37,
    kAudioUnitProperty_AUHostIdentifier = 46,
    kMusicDeviceProperty_InstrumentCount = 1000,
};

// Used for input and output in one property read: the caller fills inParamID and inValue, and the
// unit writes outString.
struct AudioUnitParameterStringFromValue
{
    AudioUnitParameterID inParamID;
    AudioUnitParameterValue const* inValue;
    CFStringRef outString;
};
// Four bytes of padding after inParamID align the pointer: 4 + 4 + 8 + 8 = 24.
static_assert(sizeof(AudioUnitParameterStringFromValue) == 24);

struct AudioUnitParameterIDName
{
    AudioUnitParameterID inID;
    SInt32 inDesiredLength;
    CFStringRef outName;
};
// The two 4-byte fields already align the pointer, so there is no padding: 4 + 4 + 8 = 16.
static_assert(sizeof(AudioUnitParameterIDName) == 16);

// hostVersion is a NumVersion: the major revision in the highest byte.
struct AUHostVersionIdentifier
{
    CFStringRef hostName;
    UInt32 hostVersion;
};

// ---- the view description ------------------------------------------------------------------------
struct AudioUnitCocoaViewInfo
{
    CFURLRef mCocoaAUViewBundleLocation;
    // More class names can follow the first. A reader gets their number from the property's size:
    // 24 bytes less 8 for the URL leaves two names of 8 bytes.
    CFStringRef mCocoaAUViewClass[1];
};

// ---- the two creation roads ----------------------------------------------------------------------
// A unit call as the AudioComponent interface passes it: the instance block
// first, then the call's own arguments.
using AudioComponentMethod = OSStatus (*)(void* self, ...);

// The exact types a caller casts a looked-up method to before calling it
// (the variadic type above is only the table's common form).
using AudioUnitInitializeProc = OSStatus (*)(void* self);
using AudioUnitUninitializeProc = OSStatus (*)(void* self);
using AudioUnitGetPropertyInfoProc = OSStatus (*)(void* self, AudioUnitPropertyID id, AudioUnitScope scope,
                                                  AudioUnitElement element, UInt32* size, Boolean* writable);
using AudioUnitGetPropertyProc = OSStatus (*)(void* self, AudioUnitPropertyID id, AudioUnitScope scope,
                                              AudioUnitElement element, void* data, UInt32* size);
using AudioUnitSetPropertyProc = OSStatus (*)(void* self, AudioUnitPropertyID id, AudioUnitScope scope,
                                              AudioUnitElement element, void const* data, UInt32 size);
using AudioUnitAddPropertyListenerProc = OSStatus (*)(void* self, AudioUnitPropertyID id,
                                                      AudioUnitPropertyListenerProc proc, void* refCon);
using AudioUnitRemovePropertyListenerProc = OSStatus (*)(void* self, AudioUnitPropertyID id,
                                                         AudioUnitPropertyListenerProc proc);
using AudioUnitRemovePropertyListenerWithUserDataProc = OSStatus (*)(void* self, AudioUnitPropertyID id,
                                                                     AudioUnitPropertyListenerProc proc, void* refCon);
using AudioUnitAddRenderNotifyProc = OSStatus (*)(void* self, AURenderCallback proc, void* refCon);
using AudioUnitRemoveRenderNotifyProc = OSStatus (*)(void* self, AURenderCallback proc, void* refCon);
using AudioUnitGetParameterProc = OSStatus (*)(void* self, AudioUnitParameterID id, AudioUnitScope scope,
                                               AudioUnitElement element, AudioUnitParameterValue* value);
using AudioUnitSetParameterProc = OSStatus (*)(void* self, AudioUnitParameterID id, AudioUnitScope scope,
                                               AudioUnitElement element, AudioUnitParameterValue value,
                                               UInt32 bufferOffset);
using AudioUnitRenderProc = OSStatus (*)(void* self, AudioUnitRenderActionFlags* flags, AudioTimeStamp const* time,
                                         UInt32 bus, UInt32 frames, AudioBufferList* data);
using AudioUnitResetProc = OSStatus (*)(void* self, AudioUnitScope scope, AudioUnitElement element);
using MusicDeviceMIDIEventProc = OSStatus (*)(void* self, UInt32 status, UInt32 data1, UInt32 data2, UInt32 offset);
using MusicDeviceSysExProc = OSStatus (*)(void* self, UInt8 const* data, UInt32 length);
using MusicDeviceStartNoteProc = OSStatus (*)(void* self, MusicDeviceInstrumentID instrument, MusicDeviceGroupID group,
                                              NoteInstanceID* note, UInt32 offset, MusicDeviceNoteParams const* params);
using MusicDeviceStopNoteProc = OSStatus (*)(void* self, MusicDeviceGroupID group, NoteInstanceID note, UInt32 offset);

// The head of the block an AudioComponent factory returns.
struct AudioComponentPlugInInterface
{
    OSStatus (*Open)(void* self, AudioComponentInstance instance);
    // ComponentBase::AP_Close, which has this signature, frees the block itself, so self is
    // invalid after the call even if it returns an error.
    OSStatus (*Close)(void* self);
    // The result has the common variadic type and must be cast to the selector's exact type before
    // the call, because variadic and fixed arguments can be passed differently.
    AudioComponentMethod (*Lookup)(SInt16 selector);
    void* reserved;
};

// The Component Manager's call record: what, then the arguments as longs in
// reverse order (the last argument first).
struct ComponentParameters
{
    UInt8 flags;
    UInt8 paramSize;
    SInt16 what;
    // Puts params at offset 8, the alignment of a 64-bit long.
    UInt32 padding;
    // Extends past its declared length. For a call with arguments a, b, c, params[0] is c and
    // params[2] is a.
    long params[1];
};
