#pragma once

#include <cstddef>
#include <cstdint>

// The plain records, codes and numbers of the AAX interface.

using AAX_Result = std::int32_t;
using AAX_CTypeID = std::uint32_t;
using AAX_CFieldIndex = std::int32_t;
using AAX_CParamID = char const*;
using AAX_CPropertyValue = std::int32_t;
using AAX_EStemFormat = std::uint32_t;

// A four-character code as its big-endian 32-bit number.
constexpr AAX_CTypeID AAX_FourCharCode(char const (&code)[5])
{
    return (static_cast<AAX_CTypeID>(static_cast<unsigned char>(code[0])) << 24) |
           (static_cast<AAX_CTypeID>(static_cast<unsigned char>(code[1])) << 16) |
           (static_cast<AAX_CTypeID>(static_cast<unsigned char>(code[2])) << 8) |
           static_cast<AAX_CTypeID>(static_cast<unsigned char>(code[3]));
}

enum : AAX_Result
{
    AAX_SUCCESS = 0,
    AAX_ERROR_INVALID_PARAMETER_ID = -20001,
    AAX_ERROR_INVALID_STRING_CONVERSION = -20002,
    AAX_ERROR_NULL_OBJECT = -20004,
    AAX_ERROR_INVALID_CHUNK_INDEX = -20006,
    AAX_ERROR_INVALID_CHUNK_ID = -20007,
    AAX_ERROR_INCORRECT_CHUNK_SIZE = -20008,
    AAX_ERROR_UNIMPLEMENTED = -20009,
    AAX_ERROR_INVALID_PARAMETER_INDEX = -20010,
    AAX_ERROR_NOT_INITIALIZED = -20011,
};

// What the library entries answer when anything was thrown below them.
inline constexpr AAX_Result AAX_ENTRY_FAILED = static_cast<AAX_Result>(0x8000FFFFu);

// Stem formats: the host's layout index in the high 16 bits, the channel
// count in the low 16.
inline constexpr AAX_EStemFormat AAX_eStemFormat_None = 0xFF9C0000u;
inline constexpr AAX_EStemFormat AAX_eStemFormat_Mono = 0x00000001u;
inline constexpr AAX_EStemFormat AAX_eStemFormat_Stereo = 0x00010002u;
constexpr std::uint32_t AAX_STEM_FORMAT_CHANNEL_COUNT(AAX_EStemFormat format)
{
    return format & 0xFFFFu;
}

// Creation procedure identifiers of the effect description.
enum : AAX_CTypeID
{
    kAAX_ProcPtrID_Create_EffectParameters = 0,
    kAAX_ProcPtrID_Create_EffectGUI = 1,
};

enum AAX_EMIDINodeType : std::int32_t
{
    AAX_eMIDINodeType_LocalInput = 0,
    AAX_eMIDINodeType_LocalOutput = 1,
};

enum AAX_EParameterType : std::int32_t
{
    AAX_eParameterType_Discrete = 0,
    AAX_eParameterType_Continuous = 1,
};

enum AAX_EUpdateSource : std::int32_t
{
    AAX_eUpdateSource_Unspecified = 0,
    AAX_eUpdateSource_Parameter = 1,
    AAX_eUpdateSource_Chunk = 2,
    AAX_eUpdateSource_Delay = 3,
};

// Notifications the host sends an effect.
inline constexpr AAX_CTypeID AAX_eNotificationEvent_TrackNameChanged = AAX_FourCharCode("AXtn");
inline constexpr AAX_CTypeID AAX_eNotificationEvent_ExitOfflineState = AAX_FourCharCode("AXox");
inline constexpr AAX_CTypeID AAX_eNotificationEvent_EnterOfflineState = AAX_FourCharCode("AXof");

// The default identifier of the master bypass parameter.
inline constexpr char const* cDefaultMasterBypassID = "MasterBypassID";

// One MIDI event as nodes carry it: 16 bytes.
struct AAX_CMidiPacket
{
    std::uint32_t mTimestamp;
    std::uint32_t mLength;
    unsigned char mData[4];
    bool mIsImmediate;
    unsigned char mReserved[3];
};
static_assert(sizeof(AAX_CMidiPacket) == 16);

struct AAX_CMidiStream
{
    std::uint32_t mBufferSize;
    AAX_CMidiPacket* mBuffer;
};

// The host's chunk record: the size first, the data from byte 56 on (the
// record is allocated with room for fSize bytes there).
struct AAX_SPlugInChunk
{
    std::int32_t fSize;
    std::int32_t fVersion;
    AAX_CTypeID fManufacturerID;
    AAX_CTypeID fProductID;
    AAX_CTypeID fPlugInID;
    AAX_CTypeID fChunkID;
    unsigned char fName[32];
    char fData[1];
};
static_assert(offsetof(AAX_SPlugInChunk, fSize) == 0);
static_assert(offsetof(AAX_SPlugInChunk, fData) == 56);

// A point of the view: vertical first.
struct AAX_Point
{
    float vert;
    float horz;
};
