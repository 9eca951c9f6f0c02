/*
 * Walks the chunks of a RIFF/WAVE stream in two separate passes. In the first, LoadWAV lets an
 * MWAVReader find the format and stop at the sample bytes, sizes the buffer from what was found,
 * and has Read convert the samples, so the steps must run in that order. The second pass, made for
 * files loaded by path, returns to the start and keeps the other chunks in an MWAVCustomChunks.
 * Both step from chunk to chunk by even lengths and throw on malformed input.
 */
#include "files/MWAVReader.h"

#include <cstring>

#include "buffers/MAudioBuffer.h"
#include "files/MAudioFileInput.h"
#include "files/MWAVCustomChunks.h"
#include "runtime/MException.h"
#include "streams/MFileStream.h"
#include "streams/MStream.h"

using namespace MAudioFileInput;

namespace
{
// Consumes the 12 header bytes, leaving the stream at the first chunk. The size field in bytes 4
// to 7 is not examined.
void ReadRiffHeader(MStream& stream)
{
    unsigned char header[12];
    if (!ReadExact(stream, header, 12))
        Fail("No WAVe header found.");
    if (!Is(header, "RIFF"))
        Fail("The stream is not a RIFF standard file.");
    if (!Is(header + 8, "WAVE"))
        Fail("Note a WAVe file.");
}

// A chunk length rounded up to an even count, in 64 bits so that no length
// overflows.
long long Even(long long length)
{
    // 7 becomes 8 and 8 stays 8. Division truncates toward zero, so -1 and -2 both become 0.
    return (length + 1) / 2 * 2;
}

// The IEEE float sub-format of an extensible format chunk.
constexpr unsigned FloatSubFormat = 3;
} // namespace

// Returns normally only from the data branch, with the stream at the first sample byte; every
// other way out throws. The member stream is set after all checks, so a Read after a failed call
// just clears its buffer.
void MWAVReader::Initialize(MStream& source)
{
    scratch.Clear(false, true);
    stream = nullptr;
    channels = bitsPerSample = dataLength = bytesRemaining = sampleRate = 0;
    floatingPoint = 0;
    bool haveFormat = false;
    ReadRiffHeader(source);
    while (!source.Eof())
    {
        unsigned char id[4];
        if (!ReadExact(source, id, 4))
            Fail("No chunk identifier found.");
        if (Is(id, "fmt "))
        {
            // The chunk length (4 bytes) and the 16 bytes of basic format fields, read together;
            // field offsets below are therefore 4 higher than within the chunk.
            unsigned char f[20];
            if (!ReadExact(source, f, 20))
                Fail("No format chunk found.");
            // The signed cast turns lengths of 2 GB and more negative, so the minimum check
            // refuses them too.
            const long long chunkLength = (std::int32_t)LE32(f);
            // A format chunk too short for its own fields has no format.
            if (chunkLength < 16)
                Fail("No format chunk found.");
            const unsigned tag = LE16(f + 4);
            if (tag != 1 && tag != 3 && tag != 0xFFFE)
                Fail("Invalid WAVe file format tag contents.");
            channels = LE16(f + 6);
            sampleRate = (std::int32_t)LE32(f + 8);
            bitsPerSample = LE16(f + 18);
            floatingPoint = tag == 3;
            // What follows the basic fields: an 18-byte chunk leaves 2 bytes to skip, a 40-byte
            // one leaves 24, which the extension read below uses up.
            long long rest = Even(chunkLength - 16);
            // The extension of an extensible format names its sample kind in
            // the first two bytes of its sub-format identifier.
            if (tag == 0xFFFE && chunkLength >= 40)
            {
                unsigned char extension[24];
                if (!ReadExact(source, extension, 24))
                    Fail("No format chunk found.");
                // The sub-format identifier starts 24 bytes into the chunk, which is 8 bytes into
                // this extension.
                floatingPoint = LE16(extension + 8) == FloatSubFormat;
                rest -= 24;
            }
            if (channels < 1 || !ConvertibleWidth(bitsPerSample))
                Fail("Unsupported WAVe sample format.");
            haveFormat = true;
            source.Seek(rest, MStream::FromCurrent);
        }
        else if (Is(id, "data"))
        {
            unsigned char l[4];
            if (!ReadExact(source, l, 4))
                Fail("No data chunk length found.");
            const int length = (std::int32_t)LE32(l);
            if (length <= 0)
                Fail("Invalid data chunk length.");
            // Without a format the frame size below would be 0 and the division by it would fail.
            if (!haveFormat)
                Fail("No format chunk found.");
            // The samples must be in the stream: a claimed length beyond its
            // end cannot be read, and must not size the buffer.
            const long long frameSize = (long long)channels * (bitsPerSample / 8);
            // Only whole frames must be present: 10 bytes of 4-byte frames need 8 in the stream,
            // and a trailing partial frame is tolerated.
            if (length / frameSize * frameSize > Remaining(source))
                Fail("Could not load WAV samples.");
            stream = &source;
            dataLength = bytesRemaining = length;
            return;
        }
        else
        {
            unsigned char l[4];
            if (!ReadExact(source, l, 4))
                Fail("No unknown chunk length found.");
            const long long length = (std::int32_t)LE32(l);
            if (length < -2)
                Fail("Invalid unknown chunk length.");
            // Lengths of -1 and -2 pass the check above and round to 0, so the seek never goes
            // backwards.
            source.Seek(Even(length), MStream::FromCurrent);
        }
        if (source.Eof())
            break;
    }
    Fail("No data chunk found.");
}

// Reads as many frames as the buffer is long, or what is left of the data if that is less.
// Repeated calls continue where the last one stopped.
void MWAVReader::Read(MAudioBuffer& buffer)
{
    if (bytesRemaining <= 0 || !stream)
    {
        buffer.Clear();
        return;
    }
    // 64-bit, because the frame size times the buffer length can exceed an int.
    const long long frameSize = (long long)channels * (bitsPerSample / 8);
    long long wanted = frameSize * buffer.GetLength();
    const int n = int(wanted < bytesRemaining ? wanted : bytesRemaining);
    scratch.SetCountZeroIfChanged(n);
    if (!ReadExact(*stream, scratch.GetData(), n))
        Fail("Could not load WAV samples.");
    // A six-channel file read into a stereo buffer keeps 2 channels and passes 4 as surplus; a
    // buffer with more channels than the file gets only the file's.
    const int kept = buffer.GetChannelCount() < channels ? buffer.GetChannelCount() : channels;
    buffer.Convert(scratch.GetData(), n, bitsPerSample, kept, floatingPoint, channels - kept, 0);
    bytesRemaining -= n;
}

void MAudioBuffer::LoadWAV(MStream& stream)
{
    Clear();
    MWAVReader reader;
    reader.Initialize(stream);
    sourceBitDepth = reader.GetBitsPerSample();
    const int frameSize = reader.GetChannels() * (reader.GetBitsPerSample() / 8);
    // The divisor is at least 1, since Initialize refuses zero channels and widths below 8 bits. A
    // partial last frame is dropped.
    const int frames = reader.GetDataLength() / frameSize;
    if (reader.GetChannels() != channels || frames != length || double(reader.GetSampleRate()) != sampleRate)
    {
        Clear();
        sampleRate = reader.GetSampleRate();
    }
    // Also when the shape is the one the buffer reports: its channels may
    // be gone (Clear keeps the count), and data shorter than one frame
    // still gives a buffer of the file's channels, of length 0.
    Allocate(reader.GetChannels(), frames);
    reader.Read(*this);
}

void MAudioBuffer::LoadWAV(MStringT<60> const& path)
{
    MFileStream stream(path, MOpenModes(MStream::OpenRead));
    LoadWAV(stream);
    ReadCustomChunks(stream);
}

void MAudioBuffer::ReadCustomChunks(MStream& stream)
{
    // Loading the samples has moved the stream past the header, which Load needs to read first.
    stream.Seek(0, MStream::FromStart);
    delete customChunks;
    // Cleared before the allocation, so that a throwing new leaves no pointer to the deleted
    // object.
    customChunks = nullptr;
    customChunks = new MWAVCustomChunks();
    try
    {
        customChunks->Load(stream);
    }
    MCATCHALL("Load custom chunks")
}

void MWAVCustomChunks::Load(MStream& stream)
{
    chunks.Clear();
    ReadRiffHeader(stream);
    if (stream.Eof())
        return;
    long long dataPosition = -1;
    while (!stream.Eof())
    {
        unsigned char id[4];
        if (!ReadExact(stream, id, 4))
            Fail("No chunk identifier found.");
        const bool isData = Is(id, "data");
        if (isData)
            dataPosition = stream.GetPosition();
        unsigned char l[4];
        if (!ReadExact(stream, l, 4))
            Fail("No unknown chunk length found.");
        const long long length = (std::int32_t)LE32(l);
        if (length < 0)
            Fail("The file format seems to be broken.");
        const long long even = Even(length);
        if (isData || Is(id, "fmt "))
        {
            stream.Seek(even, MStream::FromCurrent);
            continue;
        }
        // Compared after rounding, so a chunk of 1048575 bytes still fits. A larger one ends the
        // scan, keeping the chunks collected so far.
        if (even > 0x100000)
            break;
        MBuffer* chunk = new MBuffer();
        chunks.Add(chunk);
        chunk->Allocate(even + 8);
        unsigned char* p = chunk->GetData();
        std::memcpy(p, id, 4);
        // Stores the rounded length in little-endian order, so the kept chunk describes its own
        // size: 7 data bytes are kept as length 8 in a 16-byte buffer.
        for (int i = 0; i < 4; ++i)
            p[4 + i] = (unsigned char)(even >> (8 * i));
        const long long got = stream.Read(p + 8, even);
        // Zeroes whatever a short read did not deliver, so the decoding below never sees
        // uninitialised bytes.
        std::memset(p + 8 + (got > 0 ? got : 0), 0, std::size_t(even - (got > 0 ? got : 0)));
        unsigned char const* d = p + 8;
        if (Is(id, "smpl"))
        {
            // Decodes only the whole 32-bit fields that the chunk's own length covers; a 10-byte
            // chunk fills two and the other seven stay 0.
            const long long n = length < 36 ? length : 36;
            std::uint32_t fields[9] = {};
            for (long long i = 0; i < n / 4; ++i)
                fields[i] = LE32(d + 4 * i);
            std::memcpy(&sampler, fields, sizeof(sampler));
            hasSampler = 1;
            if (sampler.sampleLoops != 0)
            {
                hasLoop = 1;
                const long long end = length < 60 ? length : 60;
                std::uint32_t loop[6] = {};
                // The first loop record follows the 36 bytes of sampler fields. With a length of
                // 50, fields at 36, 40 and 44 fit and the last three stay 0.
                for (long long i = 0; 36 + 4 * i + 4 <= end; ++i)
                    loop[i] = LE32(d + 36 + 4 * i);
                std::memcpy(&firstLoop, loop, sizeof(firstLoop));
            }
        }
        else if (Is(id, "inst"))
        {
            // One signed byte per field; fields beyond a shorter chunk stay 0.
            const long long n = length < 7 ? length : 7;
            std::int8_t fields[7] = {};
            std::memcpy(fields, d, std::size_t(n));
            std::memcpy(&instrument, fields, sizeof(instrument));
            hasInstrument = 1;
        }
    }
    if (dataPosition >= 0)
        stream.Seek(dataPosition, MStream::FromStart);
}
