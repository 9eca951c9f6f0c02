/*
 * Builds the 44-byte header and the sample data field by field through two little-endian writers,
 * so the file does not depend on the host's byte order.
 */
#pragma once

// Writes channels of float samples as a 32-bit float WAV file
// (WAVE_FORMAT_IEEE_FLOAT, interleaved), for the renderers of the acoustic
// checks. Header-only; test tools only.

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace FloatWav
{
inline void Put16(std::FILE* f, std::uint16_t v)
{
    // Low byte first: 0x1234 is written as 34 12.
    unsigned char b[2] = {static_cast<unsigned char>(v), static_cast<unsigned char>(v >> 8)};
    std::fwrite(b, 1, 2, f);
}

inline void Put32(std::FILE* f, std::uint32_t v)
{
    unsigned char b[4] = {static_cast<unsigned char>(v), static_cast<unsigned char>(v >> 8),
                          static_cast<unsigned char>(v >> 16), static_cast<unsigned char>(v >> 24)};
    std::fwrite(b, 1, 4, f);
}

// Needs at least one channel, and the others at least as long as the first, which sets the frame
// count. Returns false if the file cannot be opened or closed.
inline bool Write(std::string const& path, std::vector<std::vector<float>> const& channels, int rate)
{
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (f == nullptr)
        return false;
    std::uint32_t const frames = static_cast<std::uint32_t>(channels[0].size());
    std::uint16_t const count = static_cast<std::uint16_t>(channels.size());
    std::uint32_t const bytes = frames * count * 4;
    std::fwrite("RIFF", 1, 4, f);
    // Counts what follows this field: 4 for WAVE, 24 for the format chunk, 8 for the data chunk's
    // header, then the samples.
    Put32(f, 36 + bytes);
    std::fwrite("WAVEfmt ", 1, 8, f);
    Put32(f, 16);
    Put16(f, 3);
    Put16(f, count);
    Put32(f, static_cast<std::uint32_t>(rate));
    Put32(f, static_cast<std::uint32_t>(rate) * count * 4);
    Put16(f, static_cast<std::uint16_t>(count * 4));
    Put16(f, 32);
    std::fwrite("data", 1, 4, f);
    Put32(f, bytes);
    for (std::uint32_t i = 0; i < frames; ++i)
        for (auto const& channel : channels)
        {
            std::uint32_t bits;
            // Copies the float's bit pattern; a cast would convert its value.
            std::memcpy(&bits, &channel[i], 4);
            Put32(f, bits);
        }
    return std::fclose(f) == 0;
}
} // namespace FloatWav
