/*
 * Builds a whole PCM WAV image in memory and then puts it on disk in one go. Write first checks
 * its arguments, so that the header sizes can be worked out before a byte is stored. It then
 * appends the 44 header bytes and the interleaved samples through the two Put helpers, which share
 * one growing buffer. The file is touched only after that, under a temporary name that is renamed
 * at the end.
 */
#include "MWavFile.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <fstream>

namespace
{
// Appends the low bytes of value, lowest first, whatever the byte order of the machine: 0x1234 in
// 2 bytes becomes 34 12.
void Put(std::vector<char>& out, std::uint32_t value, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        out.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
}

// Chunk tags carry no terminator, so exactly four characters are copied; text must have at least
// that many.
void Put(std::vector<char>& out, char const* text)
{
    out.insert(out.end(), text, text + 4);
}
} // namespace

bool MWavFile::Write(std::string const& path, std::vector<std::vector<float>> const& channels, int sampleRate, int bits,
                     std::string& error)
{
    if (bits != 16 && bits != 24)
    {
        error = "only 16 and 24 bits are written";
        return false;
    }
    if (channels.empty() || sampleRate <= 0)
    {
        error = "nothing to write";
        return false;
    }
    std::size_t const frames = channels[0].size();
    for (auto const& channel : channels)
        if (channel.size() != frames)
        {
            error = "channels of different lengths";
            return false;
        }
    auto const count = static_cast<std::uint32_t>(channels.size());
    std::uint32_t const bytesPerSample = static_cast<std::uint32_t>(bits) / 8;
    std::uint64_t const dataBytes = static_cast<std::uint64_t>(frames) * count * bytesPerSample;
    // The RIFF size field holds 36 + dataBytes in 32 bits, so the data may take at most 4294967259
    // bytes. The product is formed in 64 bits for this test to see the true size.
    if (dataBytes > 0xFFFFFFFFull - 36)
    {
        error = "too long for a WAV file";
        return false;
    }
    std::vector<char> bytes;
    bytes.reserve(44 + static_cast<std::size_t>(dataBytes));
    Put(bytes, "RIFF");
    // 36 counts what follows this field before the samples: 4 for WAVE, 24 for the fmt chunk and 8
    // for the data chunk's header.
    Put(bytes, static_cast<std::uint32_t>(36 + dataBytes), 4);
    Put(bytes, "WAVE");
    Put(bytes, "fmt ");
    Put(bytes, 16, 4);
    Put(bytes, 1, 2); // PCM
    Put(bytes, count, 2);
    Put(bytes, static_cast<std::uint32_t>(sampleRate), 4);
    // Bytes per second: 48000 Hz stereo at 16 bits gives 48000 * 2 * 2 = 192000.
    Put(bytes, static_cast<std::uint32_t>(sampleRate) * count * bytesPerSample, 4);
    Put(bytes, count * bytesPerSample, 2);
    Put(bytes, static_cast<std::uint32_t>(bits), 2);
    Put(bytes, "data");
    Put(bytes, static_cast<std::uint32_t>(dataBytes), 4);
    // The scale is symmetric: 1.0 becomes 32767 and -1.0 becomes -32767, so -32768 is not
    // produced.
    double const scale = bits == 16 ? 32767.0 : 8388607.0;
    for (std::size_t i = 0; i < frames; ++i)
        for (auto const& channel : channels)
        {
            float const x = channel[i];
            // NaN and infinities become silence, as lround has no usable result for them.
            double const clamped = std::isfinite(x) ? std::clamp(static_cast<double>(x), -1.0, 1.0) : 0.0;
            auto const step = static_cast<std::int32_t>(std::lround(clamped * scale));
            // The unsigned cast keeps the two's complement bits, so -1 is stored as FF FF in 16
            // bits.
            Put(bytes, static_cast<std::uint32_t>(step), static_cast<int>(bytesPerSample));
        }

    // Written beside the target, then renamed: a failed write leaves the
    // old file (or none), never a truncated one.
    std::string const partial = path + ".partial";
    {
        std::ofstream file(partial, std::ios::binary | std::ios::trunc);
        if (!file)
        {
            error = "cannot create " + partial;
            return false;
        }
        file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        // Closing flushes the buffer, so a full disk may show only here; the stream is tested
        // after it.
        file.close();
        if (!file)
        {
            std::remove(partial.c_str());
            error = "cannot write " + partial;
            return false;
        }
    }
    if (std::rename(partial.c_str(), path.c_str()) != 0)
    {
        std::remove(partial.c_str());
        error = "cannot rename to " + path;
        return false;
    }
    return true;
}
