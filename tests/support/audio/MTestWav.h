#pragma once

// A mono 16-bit PCM WAV file of the given samples at the given rate, written
// byte by byte (no reader or writer of the framework involved).
#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

namespace MTestWav
{
inline void Write(std::string const& path, std::vector<std::int16_t> const& samples, std::uint32_t rate = 8000)
{
    std::ofstream out(path, std::ios::binary);
    auto put = [&](std::uint32_t v, int bytes)
    {
        for (int i = 0; i < bytes; ++i)
            out.put(char((v >> (8 * i)) & 0xff));
    };
    std::uint32_t const data = std::uint32_t(samples.size() * 2);
    out.write("RIFF", 4);
    put(36 + data, 4);
    out.write("WAVEfmt ", 8);
    // The format chunk: its size, PCM, one channel, the rate, bytes per
    // second, bytes per frame, bits per sample.
    struct Field
    {
        std::uint32_t value;
        int bytes;
    };
    for (Field const f :
         {Field{16, 4}, Field{1, 2}, Field{1, 2}, Field{rate, 4}, Field{rate * 2, 4}, Field{2, 2}, Field{16, 2}})
        put(f.value, f.bytes);
    out.write("data", 4);
    put(data, 4);
    for (std::int16_t const sample : samples)
        put(std::uint16_t(sample), 2);
}
} // namespace MTestWav
