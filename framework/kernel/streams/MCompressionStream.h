#pragma once

#include "streams/MStream.h"

// Compressing and decompressing streams in front of another stream (the
// target, not owned). Reset binds a target and a direction; a compressing
// stream takes Write calls and must be ended with Finalize before Close; a
// decompressing stream delivers Read calls until it returns less than asked
// or Eof is true. Seeking can only skip forward; GetSize and Truncate raise.
// A stream and its target are used by one thread at a time.

// The compression level that a quality of 0 to 100 stands for.
int MCompressionLevelFromQuality(int quality);

// The body shared by the compression streams: blocks handed between the
// target and one compression library, which a small codec adapter of each
// library drives (MCompressionStream.cpp). The target is read in 4096-byte
// blocks and written in blocks of the output buffer's size.
class MCompressionStream : public MStream
{
public:
    // One library's stream record and the steps the body drives.
    class Codec;

    ~MCompressionStream() override; // never throws: an unfinished compressor is dropped
    MCompressionStream(MCompressionStream const&) = delete;
    MCompressionStream& operator=(MCompressionStream const&) = delete;

    void Reset(MStream* target, char compress, int quality);

    MStream* GetStream() override { return target; }
    void Write(void const* p, long long n) override;
    long long Read(void* p, long long n) override;
    long long GetPosition() const override { return Position; }
    void Flush() override;
    bool Eof() const override { return endReached; }
    virtual void Close();
    virtual void Finalize();

protected:
    // output: the buffer the library compresses or decompresses into, owned
    // by the derived stream; unterminated: Close's message for a compressing
    // stream that was not finalized.
    MCompressionStream(unsigned char* theOutput, unsigned theOutputSize, char const* theUnterminated)
        : output(theOutput), outputSize(theOutputSize), unterminated(theUnterminated)
    {
    }

    // A new record of the library for the direction, or null when the
    // library cannot start one.
    virtual Codec* NewCodec(bool compress, int quality) const = 0;

    // Passes the compressed bytes through the byte scrambler when set.
    bool scramble = false;

private:
    void Release() noexcept;
    // Hands the first produced bytes of the output buffer to the target.
    void Emit(unsigned produced);

    unsigned char* const output;
    unsigned const outputSize;
    char const* const unterminated;
    bool compressing = false;
    MStream* target = nullptr;
    Codec* State = nullptr;
    long long Position = 0;
    bool endReached = false;
    unsigned char scramblerState = 0;
    unsigned char input[4096];
};

// zlib in the zlib format (deflate data between the two-byte header and the
// Adler-32 trailer). Works in 4096-byte blocks each way, both inside the
// object. Optionally passes the compressed bytes through the byte scrambler:
// switch SetScramble on after Reset and before the first Write or Read, on
// both sides.
class MZLibStream : public MCompressionStream
{
public:
    MZLibStream() : MCompressionStream(Buffer, sizeof Buffer, "ZLIB stream has not been terminated.") {}

    void SetScramble(bool theScramble) { scramble = theScramble; }
    bool GetScramble() const { return scramble; }

private:
    Codec* NewCodec(bool compress, int quality) const override;

    unsigned char Buffer[4096];
};

// bzip2. Reads the target in 4096-byte and writes it in 16384-byte blocks.
// The block size comes from the quality; a quality of 10 or less cannot
// compress.
class MBZIPStream : public MCompressionStream
{
public:
    MBZIPStream() : MCompressionStream(Buffer, sizeof Buffer, "BZIP2 stream has not been terminated.") {}

private:
    Codec* NewCodec(bool compress, int quality) const override;

    unsigned char Buffer[16384];
};
