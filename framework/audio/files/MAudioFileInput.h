#pragma once

#include <cstdint>

#include "streams/MStream.h"
#include "text/MString.h"

// Small helpers shared by the audio file readers: exact reads, byte order
// and the "Invalid file contents. " errors (code 256). Not for callers
// outside the readers.
namespace MAudioFileInput
{
constexpr unsigned short InvalidContents = 256;

// Throws MException "Invalid file contents. " followed by detail, code 256.
[[noreturn]] void Fail(char const* detail);
// Reads n bytes; false when fewer arrived.
bool ReadExact(MStream& stream, void* p, long long n);
// Reads n bytes or fails with the stream's operator error.
void ReadOrThrow(MStream& stream, void* p, long long n);
// Bytes between the stream's position and its end (0 when past the end).
long long Remaining(MStream& stream);

// Whether samples of this many bits are a width the converter takes (8,
// 16, 24, 32 or 64): the readers refuse others with their own texts before
// anything is sized for them.
inline bool ConvertibleWidth(int bits)
{
    return bits == 8 || bits == 16 || bits == 24 || bits == 32 || bits == 64;
}

inline std::uint16_t LE16(unsigned char const* p)
{
    return std::uint16_t(p[0] | p[1] << 8);
}
inline std::uint32_t LE32(unsigned char const* p)
{
    return std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 | std::uint32_t(p[3]) << 24;
}
inline std::uint16_t BE16(unsigned char const* p)
{
    return std::uint16_t(p[0] << 8 | p[1]);
}
inline std::uint32_t BE32(unsigned char const* p)
{
    return std::uint32_t(p[0]) << 24 | std::uint32_t(p[1]) << 16 | std::uint32_t(p[2]) << 8 | std::uint32_t(p[3]);
}
inline bool Is(unsigned char const* p, char const* id)
{
    return p[0] == (unsigned char)id[0] && p[1] == (unsigned char)id[1] && p[2] == (unsigned char)id[2] &&
           p[3] == (unsigned char)id[3];
}
} // namespace MAudioFileInput
