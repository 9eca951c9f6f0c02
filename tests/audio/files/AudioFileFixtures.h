#pragma once

// Hand-built audio file bytes for the reader tests: a little byte writer,
// RIFF/WAVE and FORM/AIFF assemblers, MAF headers, a scratch folder for
// files, and paths as framework texts.

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "runtime/MException.h"
#include "streams/MMemoryStream.h"
#include "streams/MStream.h"
#include "text/MString.h"
#include "kernel/text/MStringTestSupport.h"

namespace AudioFiles
{
struct Bytes
{
    std::vector<unsigned char> v;

    Bytes& id(char const* four)
    {
        v.insert(v.end(), four, four + 4);
        return *this;
    }
    Bytes& u8(unsigned x)
    {
        v.push_back((unsigned char)x);
        return *this;
    }
    Bytes& le16(unsigned x) { return u8(x).u8(x >> 8); }
    Bytes& le24(unsigned x) { return u8(x).u8(x >> 8).u8(x >> 16); }
    Bytes& le32(std::uint32_t x) { return u8(x).u8(x >> 8).u8(x >> 16).u8(x >> 24); }
    Bytes& be16(unsigned x) { return u8(x >> 8).u8(x); }
    Bytes& be32(std::uint32_t x) { return u8(x >> 24).u8(x >> 16).u8(x >> 8).u8(x); }
    Bytes& f32(float f)
    {
        std::uint32_t u;
        std::memcpy(&u, &f, 4);
        return le32(u);
    }
    Bytes& f64(double d)
    {
        std::uint64_t u;
        std::memcpy(&u, &d, 8);
        return le32(std::uint32_t(u)).le32(std::uint32_t(u >> 32));
    }
    Bytes& raw(std::vector<unsigned char> const& more)
    {
        v.insert(v.end(), more.begin(), more.end());
        return *this;
    }
    Bytes& zeros(size_t n)
    {
        v.insert(v.end(), n, 0);
        return *this;
    }
    size_t size() const { return v.size(); }
};

// A chunk: identifier, 32-bit length (little- or big-endian), data, and a
// pad byte when the length is odd.
inline Bytes Chunk(char const* id, std::vector<unsigned char> const& data, bool bigEndian = false)
{
    Bytes b;
    b.id(id);
    if (bigEndian)
        b.be32(std::uint32_t(data.size()));
    else
        b.le32(std::uint32_t(data.size()));
    b.raw(data);
    if (data.size() & 1)
        b.u8(0);
    return b;
}

// The 16 bytes of a format chunk's fields.
inline std::vector<unsigned char> Format(unsigned tag, unsigned channels, unsigned rate, unsigned bits)
{
    Bytes f;
    f.le16(tag).le16(channels).le32(rate).le32(rate * channels * bits / 8).le16(channels * bits / 8).le16(bits);
    return f.v;
}

// RIFF header around the chunks.
inline Bytes Riff(std::vector<Bytes> const& chunks)
{
    Bytes body;
    body.id("WAVE");
    for (auto const& c : chunks)
        body.raw(c.v);
    Bytes file;
    file.id("RIFF").le32(std::uint32_t(body.size())).raw(body.v);
    return file;
}

inline Bytes Wav(unsigned tag, unsigned channels, unsigned rate, unsigned bits, std::vector<unsigned char> const& data)
{
    return Riff({Chunk("fmt ", Format(tag, channels, rate, bits)), Chunk("data", data)});
}

// The 80-bit extended form of a positive integer rate.
inline std::vector<unsigned char> Extended(unsigned rate)
{
    int top = 31;
    while (!(rate >> top))
        --top;
    const unsigned long long mantissa = (unsigned long long)rate << (63 - top);
    Bytes b;
    b.be16(16383 + top).be32(std::uint32_t(mantissa >> 32)).be32(std::uint32_t(mantissa));
    return b.v;
}

inline Bytes Aiff(char const* form, unsigned channels, unsigned rate, unsigned bits,
                  std::vector<unsigned char> const& data, char const* compression = nullptr, unsigned offset = 0)
{
    Bytes comm;
    comm.be16(channels).be32(0).be16(bits).raw(Extended(rate));
    if (compression)
        comm.id(compression).u8(0).u8(0);
    Bytes ssnd;
    ssnd.be32(offset).be32(0).zeros(offset).raw(data);
    Bytes body;
    body.id(form)
        .raw(Chunk("COMM", comm.v, true).v)
        .raw(Chunk("ANNO", {'x'}, true).v)
        .raw(Chunk("SSND", ssnd.v, true).v);
    Bytes file;
    file.id("FORM").be32(std::uint32_t(body.size())).raw(body.v);
    return file;
}

inline Bytes Maf(int rate, int channels, int length, float scale, std::vector<int> const& samples)
{
    Bytes b;
    b.id("MAF1").zeros(32).le32(rate).le32(channels).le32(length).f32(scale).zeros(8);
    for (int v : samples)
        b.le32(std::uint32_t(v));
    return b;
}

// Writes bit fields most significant bit first.
struct BitWriter
{
    std::vector<unsigned char> bytes;
    int used = 0;
    void Put(unsigned value, int bits)
    {
        for (int i = bits - 1; i >= 0; --i)
        {
            if (used % 8 == 0)
                bytes.push_back(0);
            if (value >> i & 1)
                bytes.back() |= (unsigned char)(0x80 >> (used % 8));
            ++used;
        }
    }
};

// One MPEG-1 Layer I frame at 48 kHz and 448 kbit/s (448 bytes, 384
// samples per channel). With loud set, subband 0 of every channel carries
// full-scale samples of alternating sign; otherwise the frame is silent.
inline std::vector<unsigned char> LayerIFrame(int channels, bool loud)
{
    BitWriter w;
    w.Put(0xFFF, 12);                // sync
    w.Put(1, 1);                     // MPEG-1
    w.Put(3, 2);                     // Layer I
    w.Put(1, 1);                     // no CRC
    w.Put(14, 4);                    // 448 kbit/s
    w.Put(1, 2);                     // 48 kHz
    w.Put(0, 2);                     // no padding, private bit
    w.Put(channels == 1 ? 3 : 0, 2); // mono or stereo
    w.Put(0, 6);                     // mode extension, copyright, original, emphasis
    for (int sb = 0; sb < 32; ++sb)
        for (int c = 0; c < channels; ++c)
            w.Put(loud && sb == 0 ? 3 : 0, 4); // 4 bits per sample in subband 0
    if (loud)
    {
        for (int c = 0; c < channels; ++c)
            w.Put(0, 6); // largest scale factor
        for (int s = 0; s < 12; ++s)
            for (int c = 0; c < channels; ++c)
                w.Put(s & 1 ? 0x0 : 0xF, 4);
    }
    w.bytes.resize(448, 0);
    return w.bytes;
}

// FLAC by hand: "fLaC" and a last STREAMINFO block (no MD5, so the decoder
// checks none; sizes and total unknown), then frames of fixed block size
// with verbatim subframes, their CRC-8 (polynomial 0x07) and CRC-16
// (0x8005) computed here.
inline unsigned FlacCrc(std::vector<unsigned char> const& bytes, unsigned polynomial, int width)
{
    const unsigned top = 1u << (width - 1), mask = (top << 1) - 1;
    unsigned crc = 0;
    for (unsigned char byte : bytes)
    {
        crc ^= unsigned(byte) << (width - 8);
        for (int i = 0; i < 8; ++i)
            crc = (crc & top ? crc << 1 ^ polynomial : crc << 1) & mask;
    }
    return crc;
}

inline std::vector<unsigned char> FlacHeader(unsigned channels, unsigned bits, unsigned rate, unsigned blockSize)
{
    BitWriter w;
    for (char c : {'f', 'L', 'a', 'C'})
        w.Put((unsigned char)c, 8);
    w.Put(1, 1); // the last metadata block
    w.Put(0, 7); // STREAMINFO
    w.Put(34, 24);
    w.Put(blockSize, 16); // least and largest block size
    w.Put(blockSize, 16);
    w.Put(0, 24); // frame sizes unknown
    w.Put(0, 24);
    w.Put(rate, 20);
    w.Put(channels - 1, 3);
    w.Put(bits - 1, 5);
    w.Put(0, 4); // total samples unknown (36 bits)
    w.Put(0, 32);
    for (int i = 0; i < 4; ++i)
        w.Put(0, 32); // no MD5
    return w.bytes;
}

// Frame number n of channels independent verbatim subframes of 8, 16 or 24
// bits; channel c holds samples[c] (all of one block size, 1 to 256).
inline std::vector<unsigned char> FlacFrame(unsigned n, unsigned bits, std::vector<std::vector<int>> const& samples)
{
    const unsigned blockSize = unsigned(samples[0].size());
    BitWriter w;
    w.Put(0x3FFE, 14); // sync
    w.Put(0, 2);       // reserved, fixed block size
    w.Put(6, 4);       // block size - 1 in 8 bits after the frame number
    w.Put(0, 4);       // sample rate of the stream information
    w.Put(unsigned(samples.size()) - 1, 4);
    w.Put(bits == 8 ? 1 : bits == 16 ? 4 : 6, 3);
    w.Put(0, 1);
    w.Put(n, 8); // frame number below 128: one byte of its UTF-8 form
    w.Put(blockSize - 1, 8);
    w.Put(FlacCrc(w.bytes, 0x07, 8), 8);
    for (auto const& channel : samples)
    {
        w.Put(0x02, 8); // verbatim, no wasted bits
        for (int v : channel)
            w.Put(unsigned(v) & ((1u << bits) - 1), int(bits));
    }
    w.Put(FlacCrc(w.bytes, 0x8005, 16), 16);
    return w.bytes;
}

// A stream over bytes (copied into the stream).
struct ByteStream
{
    MMemoryStream stream;
    explicit ByteStream(std::vector<unsigned char> const& bytes)
    {
        if (!bytes.empty())
            stream.Write(bytes.data(), (long long)bytes.size());
        stream.Seek(0, MStream::FromStart);
    }
};

// The shared text helper, also under this namespace's name.
using ::Text;

// Runs body and returns the message and code of the MException it throws
// ("" and -1 when it throws none).
template <class Body>
std::pair<std::string, int> Failure(Body&& body)
{
    try
    {
        body();
    }
    catch (MException const& e)
    {
        return {Text(e.GetMessage()), e.GetCode()};
    }
    return {"", -1};
}

inline MStringT<60> Path(std::string const& text)
{
    MStringT<60> path;
    path << text.c_str();
    return path;
}

// A folder of its own for one test, removed afterwards.
struct ScratchFolder
{
    std::filesystem::path folder;
    ScratchFolder()
    {
        char pattern[] = "/tmp/drift-audio-XXXXXX";
        folder = ::mkdtemp(pattern);
    }
    ~ScratchFolder() { std::filesystem::remove_all(folder); }
    std::string Write(std::string const& name, std::vector<unsigned char> const& bytes) const
    {
        const std::string path = (folder / name).string();
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<char const*>(bytes.data()), std::streamsize(bytes.size()));
        return path;
    }
    std::string Name(std::string const& name) const { return (folder / name).string(); }
};

inline std::vector<unsigned char> ReadFile(std::string const& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<unsigned char>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Runs a command line; true when it exited with 0.
inline bool Run(std::string const& command)
{
    return std::system((command + " >/dev/null 2>&1").c_str()) == 0;
}

inline bool HaveTool(char const* name)
{
    return Run(std::string("command -v ") + name);
}
} // namespace AudioFiles
