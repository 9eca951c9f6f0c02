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
