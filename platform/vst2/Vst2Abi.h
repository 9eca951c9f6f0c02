#pragma once

#include <cstddef>
#include <cstdint>

// The VST 2.4 binary interface: the effect record a host receives from the
// entry point, the opcodes of both callback directions and the records that
// travel through them. Plain data, laid out exactly as hosts expect on
// x86_64 Linux (LP64, natural alignment); the sizes and offsets are checked
// below. Nothing here allocates or locks.
namespace Vst2
{
struct AEffect;

// Both directions share one calling form: the effect's dispatcher and the
// host's callback take an opcode, an index, a pointer-sized value, a pointer
// and a float, and answer a pointer-sized integer.
using DispatcherProc = std::intptr_t (*)(AEffect* effect, std::int32_t opcode, std::int32_t index, std::intptr_t value,
                                         void* ptr, float opt);
using HostCallback = DispatcherProc;
using ProcessProc = void (*)(AEffect* effect, float** inputs, float** outputs, std::int32_t sampleFrames);
using ProcessDoubleProc = void (*)(AEffect* effect, double** inputs, double** outputs, std::int32_t sampleFrames);
using SetParameterProc = void (*)(AEffect* effect, std::int32_t index, float value);
using GetParameterProc = float (*)(AEffect* effect, std::int32_t index);

// A four-character code as a big-endian 32-bit number: the first character
// lands in the highest byte.
constexpr std::int32_t FourCharCode(char a, char b, char c, char d) noexcept
{
    return static_cast<std::int32_t>((static_cast<std::uint32_t>(static_cast<unsigned char>(a)) << 24) |
                                     (static_cast<std::uint32_t>(static_cast<unsigned char>(b)) << 16) |
                                     (static_cast<std::uint32_t>(static_cast<unsigned char>(c)) << 8) |
                                     static_cast<std::uint32_t>(static_cast<unsigned char>(d)));
}

// "VstP": the value of AEffect::magic.
constexpr std::int32_t EffectMagic = FourCharCode('V', 's', 't', 'P');

// The record the host holds for one effect instance.
struct AEffect
{
    std::int32_t magic;
    DispatcherProc dispatcher;
    ProcessProc process; // the old accumulating entry
    SetParameterProc setParameter;
    GetParameterProc getParameter;
    std::int32_t numPrograms;
    std::int32_t numParams;
    std::int32_t numInputs;
    std::int32_t numOutputs;
    std::int32_t flags;
    std::intptr_t reserved1;
    std::intptr_t reserved2;
    std::int32_t initialDelay;
    std::int32_t realQualities;
    std::int32_t offQualities;
    float ioRatio;
    void* object; // the effect object behind the record
    void* user;   // the host's own
    std::int32_t uniqueID;
    std::int32_t version;
    ProcessProc processReplacing;
    ProcessDoubleProc processDoubleReplacing;
    char future[56];
};

// Bits of AEffect::flags.
namespace EffectFlag
{
constexpr std::int32_t HasEditor = 1;
constexpr std::int32_t CanReplacing = 16;
constexpr std::int32_t ProgramChunks = 32;
constexpr std::int32_t IsSynth = 256;
constexpr std::int32_t NoSoundInStop = 512;
constexpr std::int32_t CanDoubleReplacing = 4096;
} // namespace EffectFlag

// Host to effect: the dispatcher's opcodes (those with a meaning in 2.4).
namespace Eff
{
constexpr std::int32_t Open = 0;
constexpr std::int32_t Close = 1;
constexpr std::int32_t SetProgram = 2;
constexpr std::int32_t GetProgram = 3;
constexpr std::int32_t SetProgramName = 4;
constexpr std::int32_t GetProgramName = 5;
constexpr std::int32_t GetParamLabel = 6;
constexpr std::int32_t GetParamDisplay = 7;
constexpr std::int32_t GetParamName = 8;
constexpr std::int32_t SetSampleRate = 10;
constexpr std::int32_t SetBlockSize = 11;
constexpr std::int32_t MainsChanged = 12;
constexpr std::int32_t EditGetRect = 13;
constexpr std::int32_t EditOpen = 14;
constexpr std::int32_t EditClose = 15;
constexpr std::int32_t EditIdle = 19;
constexpr std::int32_t GetChunk = 23;
constexpr std::int32_t SetChunk = 24;
constexpr std::int32_t ProcessEvents = 25;
constexpr std::int32_t CanBeAutomated = 26;
constexpr std::int32_t String2Parameter = 27;
constexpr std::int32_t GetProgramNameIndexed = 29;
constexpr std::int32_t GetInputProperties = 33;
constexpr std::int32_t GetOutputProperties = 34;
constexpr std::int32_t GetPlugCategory = 35;
constexpr std::int32_t SetSpeakerArrangement = 42;
constexpr std::int32_t SetBypass = 44;
constexpr std::int32_t GetEffectName = 45;
constexpr std::int32_t GetVendorString = 47;
constexpr std::int32_t GetProductString = 48;
constexpr std::int32_t GetVendorVersion = 49;
constexpr std::int32_t VendorSpecific = 50;
constexpr std::int32_t CanDo = 51;
constexpr std::int32_t GetTailSize = 52;
constexpr std::int32_t GetParameterProperties = 56;
constexpr std::int32_t GetVstVersion = 58;
constexpr std::int32_t EditKeyDown = 59;
constexpr std::int32_t EditKeyUp = 60;
constexpr std::int32_t GetMidiKeyName = 66;
constexpr std::int32_t GetSpeakerArrangement = 69;
constexpr std::int32_t StartProcess = 71;
constexpr std::int32_t StopProcess = 72;
constexpr std::int32_t SetProcessPrecision = 77;
constexpr std::int32_t GetNumMidiInputChannels = 78;
constexpr std::int32_t GetNumMidiOutputChannels = 79;
} // namespace Eff

// Effect to host: the host callback's opcodes used here.
namespace Host
{
constexpr std::int32_t Automate = 0;
constexpr std::int32_t Version = 1;
constexpr std::int32_t CurrentId = 2;
constexpr std::int32_t Idle = 3;
constexpr std::int32_t WantMidi = 6;
constexpr std::int32_t GetTime = 7;
constexpr std::int32_t ProcessEvents = 8;
constexpr std::int32_t IOChanged = 13;
constexpr std::int32_t SizeWindow = 15;
constexpr std::int32_t GetSampleRate = 16;
constexpr std::int32_t GetBlockSize = 17;
constexpr std::int32_t GetCurrentProcessLevel = 23;
constexpr std::int32_t GetAutomationState = 24;
constexpr std::int32_t GetVendorString = 32;
constexpr std::int32_t GetProductString = 33;
constexpr std::int32_t GetVendorVersion = 34;
constexpr std::int32_t CanDo = 37;
constexpr std::int32_t UpdateDisplay = 42;
constexpr std::int32_t BeginEdit = 43;
constexpr std::int32_t EndEdit = 44;
} // namespace Host

// Answers of the host's process-level query.
namespace ProcessLevel
{
constexpr std::int32_t Unknown = 0;
constexpr std::int32_t User = 1;
constexpr std::int32_t Realtime = 2;
constexpr std::int32_t Prefetch = 3;
constexpr std::int32_t Offline = 4;
} // namespace ProcessLevel

// Answers of the plug-in category query.
namespace PlugCategory
{
constexpr std::int32_t Unknown = 0;
constexpr std::int32_t Effect = 1;
constexpr std::int32_t Synth = 2;
} // namespace PlugCategory

// Answers of the automation-state query.
namespace AutomationState
{
constexpr std::int32_t Unsupported = 0;
constexpr std::int32_t Off = 1;
constexpr std::int32_t Read = 2;
constexpr std::int32_t Write = 3;
constexpr std::int32_t ReadWrite = 4;
} // namespace AutomationState

// Text sizes the interface fixes, terminating zero included.
namespace TextSize
{
constexpr int ProgramName = 24;
constexpr int ParamText = 8; // nominal; hosts give more in practice
constexpr int EffectName = 32;
constexpr int VendorString = 64;
constexpr int ProductString = 64;
constexpr int PinLabel = 64;
constexpr int PinShortLabel = 8;
constexpr int KeyName = 64;
} // namespace TextSize

// The host's transport, asked for with a mask of the fields wanted.
struct VstTimeInfo
{
    double samplePos;
    double sampleRate;
    double nanoSeconds;
    double ppqPos;
    double tempo;
    double barStartPos;
    double cycleStartPos;
    double cycleEndPos;
    std::int32_t timeSigNumerator;
    std::int32_t timeSigDenominator;
    std::int32_t smpteOffset;
    std::int32_t smpteFrameRate;
    std::int32_t samplesToNextClock;
    std::int32_t flags;
};

// Bits of VstTimeInfo::flags, also the request mask of the time query.
namespace TimeFlag
{
constexpr std::int32_t TransportChanged = 1;
constexpr std::int32_t TransportPlaying = 2;
constexpr std::int32_t TransportCycleActive = 4;
constexpr std::int32_t TransportRecording = 8;
constexpr std::int32_t AutomationWriting = 64;
constexpr std::int32_t AutomationReading = 128;
constexpr std::int32_t NanosValid = 256;
constexpr std::int32_t PpqPosValid = 512;
constexpr std::int32_t TempoValid = 1024;
constexpr std::int32_t BarsValid = 2048;
constexpr std::int32_t CyclePosValid = 4096;
constexpr std::int32_t TimeSigValid = 8192;
constexpr std::int32_t SmpteValid = 16384;
constexpr std::int32_t ClockValid = 32768;
} // namespace TimeFlag

// Event types.
namespace EventType
{
constexpr std::int32_t Midi = 1;
constexpr std::int32_t SysEx = 6;
} // namespace EventType

// Any event: a common head and 16 bytes that depend on the type.
struct VstEvent
{
    std::int32_t type;
    std::int32_t byteSize;
    std::int32_t deltaFrames;
    std::int32_t flags;
    char data[16];
};

// A MIDI event of up to four bytes.
struct VstMidiEvent
{
    std::int32_t type;
    std::int32_t byteSize;
    std::int32_t deltaFrames;
    std::int32_t flags;
    std::int32_t noteLength;
    std::int32_t noteOffset;
    char midiData[4];
    char detune;
    char noteOffVelocity;
    char reserved1;
    char reserved2;
};

// A block of events handed over in one call: the count, a reserved word,
// then the pointers (the record is declared with room for two; senders
// allocate as many as they need).
struct VstEvents
{
    std::int32_t numEvents;
    std::intptr_t reserved;
    VstEvent* events[2];
};

// The size of a VstEvents block with room for count pointers.
constexpr std::size_t VstEventsSize(int count) noexcept
{
    return offsetof(VstEvents, events) + sizeof(VstEvent*) * static_cast<std::size_t>(count < 2 ? 2 : count);
}

// One input or output pin as the host lists it.
struct VstPinProperties
{
    char label[TextSize::PinLabel];
    std::int32_t flags;
    std::int32_t arrangementType;
    char shortLabel[TextSize::PinShortLabel];
    char future[48];
};

// Bits of VstPinProperties::flags.
namespace PinFlag
{
constexpr std::int32_t IsActive = 1;
constexpr std::int32_t IsStereo = 2;
constexpr std::int32_t UseSpeaker = 4;
} // namespace PinFlag

// Speaker arrangement types used here.
namespace SpeakerArr
{
constexpr std::int32_t UserDefined = -2;
constexpr std::int32_t Empty = -1;
constexpr std::int32_t Mono = 0;
constexpr std::int32_t Stereo = 1;
constexpr std::int32_t EightChannels = 25;
} // namespace SpeakerArr

struct VstSpeakerProperties
{
    float azimuth;
    float elevation;
    float radius;
    float reserved;
    char name[64];
    std::int32_t type;
    char future[28];
};

// A speaker arrangement: its type, its channel count and up to eight
// speakers (hosts may allocate more behind it).
struct VstSpeakerArrangement
{
    std::int32_t type;
    std::int32_t numChannels;
    VstSpeakerProperties speakers[8];
};

// An editor rectangle in pixels.
struct ERect
{
    std::int16_t top;
    std::int16_t left;
    std::int16_t bottom;
    std::int16_t right;
};

// The host's request for the name of one key of one program.
struct MidiKeyName
{
    std::int32_t thisProgramIndex;
    std::int32_t thisKeyNumber;
    char keyName[TextSize::KeyName];
    std::int32_t reserved;
    std::int32_t flags;
};

// A key press passed to the editor: the character, the virtual key and the
// modifier bits.
struct VstKeyCode
{
    std::int32_t character;
    unsigned char virt;
    unsigned char modifier;
};

// ---- layout checks: the host reads these records by offset -----------------
static_assert(sizeof(void*) == 8, "the layout below is the 64-bit one");
static_assert(offsetof(AEffect, magic) == 0);
static_assert(offsetof(AEffect, dispatcher) == 8);
static_assert(offsetof(AEffect, process) == 16);
static_assert(offsetof(AEffect, setParameter) == 24);
static_assert(offsetof(AEffect, getParameter) == 32);
static_assert(offsetof(AEffect, numPrograms) == 40);
static_assert(offsetof(AEffect, numParams) == 44);
static_assert(offsetof(AEffect, numInputs) == 48);
static_assert(offsetof(AEffect, numOutputs) == 52);
static_assert(offsetof(AEffect, flags) == 56);
static_assert(offsetof(AEffect, reserved1) == 64);
static_assert(offsetof(AEffect, reserved2) == 72);
static_assert(offsetof(AEffect, initialDelay) == 80);
static_assert(offsetof(AEffect, realQualities) == 84);
static_assert(offsetof(AEffect, offQualities) == 88);
static_assert(offsetof(AEffect, ioRatio) == 92);
static_assert(offsetof(AEffect, object) == 96);
static_assert(offsetof(AEffect, user) == 104);
static_assert(offsetof(AEffect, uniqueID) == 112);
static_assert(offsetof(AEffect, version) == 116);
static_assert(offsetof(AEffect, processReplacing) == 120);
static_assert(offsetof(AEffect, processDoubleReplacing) == 128);
static_assert(offsetof(AEffect, future) == 136);
static_assert(sizeof(AEffect) == 192);

static_assert(offsetof(VstTimeInfo, samplePos) == 0);
static_assert(offsetof(VstTimeInfo, ppqPos) == 24);
static_assert(offsetof(VstTimeInfo, tempo) == 32);
static_assert(offsetof(VstTimeInfo, barStartPos) == 40);
static_assert(offsetof(VstTimeInfo, cycleStartPos) == 48);
static_assert(offsetof(VstTimeInfo, cycleEndPos) == 56);
static_assert(offsetof(VstTimeInfo, timeSigNumerator) == 64);
static_assert(offsetof(VstTimeInfo, timeSigDenominator) == 68);
static_assert(offsetof(VstTimeInfo, flags) == 84);
static_assert(sizeof(VstTimeInfo) == 88);

static_assert(sizeof(VstEvent) == 32);
static_assert(sizeof(VstMidiEvent) == 32);
static_assert(offsetof(VstMidiEvent, deltaFrames) == 8);
static_assert(offsetof(VstMidiEvent, noteLength) == 16);
static_assert(offsetof(VstMidiEvent, midiData) == 24);
static_assert(offsetof(VstMidiEvent, detune) == 28);
static_assert(offsetof(VstMidiEvent, reserved2) == 31);
static_assert(offsetof(VstEvents, numEvents) == 0);
static_assert(offsetof(VstEvents, reserved) == 8);
static_assert(offsetof(VstEvents, events) == 16);
static_assert(sizeof(VstEvents) == 32);

static_assert(offsetof(VstPinProperties, flags) == 64);
static_assert(offsetof(VstPinProperties, arrangementType) == 68);
static_assert(offsetof(VstPinProperties, shortLabel) == 72);
static_assert(sizeof(VstPinProperties) == 128);

static_assert(sizeof(VstSpeakerProperties) == 112);
static_assert(offsetof(VstSpeakerProperties, name) == 16);
static_assert(offsetof(VstSpeakerProperties, type) == 80);
static_assert(offsetof(VstSpeakerArrangement, numChannels) == 4);
static_assert(offsetof(VstSpeakerArrangement, speakers) == 8);
static_assert(sizeof(VstSpeakerArrangement) == 8 + 8 * 112);

static_assert(sizeof(ERect) == 8);
static_assert(offsetof(ERect, bottom) == 4);
static_assert(offsetof(MidiKeyName, keyName) == 8);
static_assert(offsetof(MidiKeyName, flags) == 76);
static_assert(sizeof(MidiKeyName) == 80);
static_assert(offsetof(VstKeyCode, virt) == 4);
static_assert(offsetof(VstKeyCode, modifier) == 5);
static_assert(sizeof(VstKeyCode) == 8);
} // namespace Vst2
