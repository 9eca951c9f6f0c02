/*
 * Chooses the reader for an audio file and implements the AIFF and MAF readers. Load goes by the
 * extension first and, for an unfamiliar one, tries the formats in turn until one does not throw
 * an MException. The path overloads open the file for reading and pass the stream to the overload
 * that parses it. The AIFF and MAF readers clear the buffer, check the header against the bytes
 * left in the stream, and only then allocate and convert.
 */
#include "buffers/MAudioBuffer.h"

#include <climits>
#include <cstring>
#include <cmath>
#include <vector>

#include "files/MAudioFileInput.h"
#include "files/MPathFormat.h"
#include "runtime/MException.h"
#include "streams/MFileStream.h"
#include "streams/MStream.h"
#include "text/MStringFormatter.h"

using namespace MAudioFileInput;

namespace
{
bool SameText(MStringT<60> const& a, char const* b, int count = 0x7fffffff)
{
    return MStringT<60>::CompareStrings(a, 0, MStringT<60>(b), 0, count) == 0;
}

// The 80-bit extended number of an AIFF sample rate, rounded to an integer.
double ExtendedToDouble(unsigned char const* p)
{
    // Layout: a sign bit, 15 bits of exponent, then a 64-bit mantissa with an explicit leading
    // one, all big-endian.
    const int sign = p[0] & 0x80;
    const int exponent = (p[0] & 0x7f) << 8 | p[1];
    const std::uint32_t hi = BE32(p + 2);
    const std::uint32_t lo = BE32(p + 6);
    double value;
    // The exponent bias is 16383 and the mantissa has 63 fraction bits, so its upper half is
    // scaled by exponent - 16383 - 31 and its lower half by 32 less. For 44100 the exponent is
    // 16398 and hi is 0xAC440000, which is 44100 * 65536; scaling by 2^-16 gives 44100.
    if (exponent == 0 && hi == 0 && lo == 0)
        value = 0;
    else if (exponent == 0x7fff)
        value = HUGE_VAL;
    else
        value = std::ldexp(double(hi), exponent - 16414) + std::ldexp(double(lo), exponent - 16446);
    if (sign)
        value = -value;
    return std::round(value);
}

// AudioToolbox's status for a file type it cannot read; the platform reader
// reports it on every file since this platform has no such service.
constexpr long long UnsupportedFileTypeStatus = 0x7479703F; // 'typ?'
} // namespace

void MAudioBuffer::Load(MStringT<60> const& path)
{
    const MStringT<60> extension = MPathFormat<0>::ExtractExtension(path);
    if (SameText(extension, "wav"))
        return LoadWAV(path);
    // Comparing three characters also accepts the longer forms "aiff" and "aifc".
    if (SameText(extension, "aif", 3))
        return LoadAIFF(path);
    if (SameText(extension, "maf"))
        return LoadMAF(path);
    if (SameText(extension, "flac"))
        return LoadFLAC(path, 0x7fffffff);
    // LoadOSX throws for every path, so control goes on to the readers below.
    try
    {
        LoadOSX(MPathFormat<0>::GetCorrectPath(path));
        return;
    }
    catch (MException const&)
    {
    }
    // Errors of this reader reach the caller directly, as with the other extensions named above.
    if (SameText(extension, "mp3"))
        return LoadMP3(path);
    bool loaded = false;
    // The lambdas give the readers one common signature; LoadFLAC needs an extra argument, and the
    // member functions are overloaded for streams.
    void (*const readers[])(MAudioBuffer&, MStringT<60> const&) = {
        [](MAudioBuffer& b, MStringT<60> const& p) { b.LoadWAV(p); },
        [](MAudioBuffer& b, MStringT<60> const& p) { b.LoadAIFF(p); },
        [](MAudioBuffer& b, MStringT<60> const& p) { b.LoadMAF(p); },
        [](MAudioBuffer& b, MStringT<60> const& p) { b.LoadFLAC(p, 0x7fffffff); },
    };
    for (auto reader : readers)
    {
        // Only an MException moves on to the next reader; any other exception leaves Load.
        try
        {
            reader(*this, path);
            loaded = true;
            break;
        }
        catch (MException const&)
        {
        }
    }
    // These extensions get an attempt as MP3, but only after the other readers have refused the
    // file.
    if (!loaded && (SameText(extension, "mpg") || SameText(extension, "mpeg")))
    {
        try
        {
            LoadMP3(path);
            loaded = true;
        }
        catch (MException const&)
        {
        }
    }
    if (!loaded)
        throw MException(MStringFormatter("Unknown audio format {0}.").arg(path));
    // Reached only through the fallback readers, since the extensions handled above return
    // directly.
    if (length < 1)
        throw MException("Empty audio file.");
}

void MAudioBuffer::LoadOSX(MStringT<60> const& path)
{
    throw MException(
        MStringFormatter("Error loading audio file {0} (error {1}).").arg(path).arg(UnsupportedFileTypeStatus));
}

void MAudioBuffer::LoadAIFF(MStringT<60> const& path)
{
    MFileStream stream(path, MOpenModes(MStream::OpenRead));
    LoadAIFF(stream);
}

void MAudioBuffer::LoadMAF(MStringT<60> const& path)
{
    MFileStream stream(path, MOpenModes(MStream::OpenRead));
    LoadMAF(stream);
}

void MAudioBuffer::LoadFLAC(MStringT<60> const& path, int maxSamples)
{
    MFileStream stream(path, MOpenModes(MStream::OpenRead));
    LoadFLAC(stream, maxSamples);
}

void MAudioBuffer::LoadMP3(MStringT<60> const& path)
{
    MFileStream stream(path, MOpenModes(MStream::OpenRead));
    LoadMP3(stream);
}

void MAudioBuffer::LoadAIFF(MStream& stream)
{
    Clear();
    unsigned char header[12];
    ReadOrThrow(stream, header, 12);
    if (!Is(header, "FORM") || !(Is(header + 8, "AIFF") || Is(header + 8, "AIFC")))
        Fail("The stream is not an AIFF standard file.");
    bool littleEndian = false;
    bool floating = false;
    bool haveCommon = false;
    int bits = 0;
    // The loop ends at the sound data or by an exception; a file without sound data runs into
    // ReadOrThrow at its end. Unknown chunks are skipped together with their pad byte, so a length
    // of 5 moves on by 6.
    for (;;)
    {
        unsigned char chunk[8];
        ReadOrThrow(stream, chunk, 8);
        const long long chunkLength = BE32(chunk + 4);
        if (Is(chunk, "COMM"))
        {
            // Channel count at 0, sample width at 6, rate at 8 and compression type at 18. The
            // frame count at 2 is not used; the length follows from the size of the sound data.
            unsigned char c[22];
            ReadOrThrow(stream, c, 22);
            channels = std::int16_t(BE16(c));
            bits = std::int16_t(BE16(c + 6));
            sourceBitDepth = bits;
            sampleRate = ExtendedToDouble(c + 8);
            // Only a chunk long enough to hold it has a compression type; a
            // plain 18-byte chunk is followed by the next chunk's identifier.
            littleEndian = floating = false;
            if (chunkLength >= 22)
            {
                littleEndian = Is(c + 18, "sowt");
                floating = Is(c + 18, "fl32") || Is(c + 18, "FL32") || Is(c + 18, "fl64") || Is(c + 18, "FL64");
            }
            haveCommon = true;
            // A plain 18-byte chunk gives -4 here, which steps back over the four bytes read from
            // the next chunk.
            stream.Seek(chunkLength - 22, MStream::FromCurrent);
        }
        else if (Is(chunk, "SSND"))
        {
            unsigned char s[8];
            ReadOrThrow(stream, s, 8);
            const long long offset = BE32(s);
            if (!haveCommon)
                Fail("No AIFF common chunk before the sound data.");
            if (channels < 1 || !ConvertibleWidth(bits))
                Fail("Unsupported AIFF sample format.");
            // Guarantees that the count below is not negative. A chunk shorter than the 8 bytes
            // just read makes the right side negative, so it fails here as well.
            if (offset > chunkLength - 8)
                Fail("Invalid AIFF sound data offset.");
            stream.Seek(offset, MStream::FromCurrent);
            const long long count = chunkLength - offset - 8;
            // Checked before the vector is made, so a false length in the file cannot demand a
            // huge allocation; Convert also takes the count as an int.
            if (count > Remaining(stream) || count > INT_MAX)
                Fail("Could not load AIFF samples.");
            std::vector<unsigned char> data(static_cast<std::size_t>(count));
            if (!ReadExact(stream, data.data(), count))
                Fail("Could not load AIFF samples.");
            unsigned char* p = data.data();
            const std::size_t n = data.size();
            if (bits == 8)
            {
                // AIFF bytes are signed; the converter takes unsigned bytes.
                for (std::size_t i = 0; i < n; ++i)
                    p[i] ^= 0x80;
            }
            else if (!littleEndian)
            {
                // Reverses each sample in place to little-endian. With a width of 3 the outer
                // bytes change places and the middle one stays; an incomplete sample at the end is
                // left as it is.
                const std::size_t width = std::size_t(bits / 8);
                for (std::size_t i = 0; i + width <= n; i += width)
                    for (std::size_t a = 0, b = width - 1; a < b; ++a, --b)
                        std::swap(p[i + a], p[i + b]);
            }
            Convert(p, int(count), bits, channels, floating, 0, 0);
            return;
        }
        else
            stream.Seek(chunkLength + (chunkLength & 1), MStream::FromCurrent);
    }
}

void MAudioBuffer::LoadMAF(MStream& stream)
{
    Clear();
    unsigned char h[60];
    if (!ReadExact(stream, h, 60))
        Fail("No MAF header found.");
    const int rate = std::int32_t(LE32(h + 36));
    const int count = std::int32_t(LE32(h + 40));
    const int samples = std::int32_t(LE32(h + 44));
    float scale;
    // The scale is stored as the bits of a float; copying them keeps the pattern, where a
    // conversion would change the value.
    std::uint32_t scaleBits = LE32(h + 48);
    std::memcpy(&scale, &scaleBits, 4);
    if (!Is(h, "MAF1") || count <= 0 || samples <= 0 || rate <= 0)
        Fail("Invalid MAF header.");
    // Every sample must be in the stream before the buffer is sized for it.
    if ((long long)count * samples > Remaining(stream) / 4)
        Fail("Could not load samples.");
    sampleRate = rate;
    sourceBitDepth = 32;
    Allocate(count, samples);
    // With a scale of 1 the integer 2147483647 becomes 1.0.
    const double factor = double(scale) * (1.0 / 2147483647.0);
    unsigned char block[4096];
    // The channels are stored one after another, not interleaved, so each is read to its end
    // before the next.
    for (int c = 0; c < count; ++c)
    {
        float* out = channelStarts[c];
        for (int i = 0; i < samples;)
        {
            // 1024 samples of 4 bytes fill the block exactly; 2500 samples are read as 1024, 1024
            // and 452.
            const int n = samples - i < 1024 ? samples - i : 1024;
            if (!ReadExact(stream, block, (long long)n * 4))
                Fail("Could not load samples.");
            for (int k = 0; k < n; ++k)
                out[i + k] = float(std::int32_t(LE32(block + 4 * k)) * factor);
            i += n;
        }
    }
}
