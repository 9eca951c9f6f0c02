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

// zlib in the zlib format (deflate data between the two-byte header and the
// Adler-32 trailer). Works in 4096-byte blocks each way, both inside the
// object. Optionally passes the compressed bytes through the byte scrambler:
// switch SetScramble on after Reset and before the first Write or Read, on
// both sides.
class MZLibStream : public MStream
{
public:
    MZLibStream() = default;
    ~MZLibStream() override; // never throws: an unfinished compressor is dropped
    MZLibStream(MZLibStream const&) = delete;
    MZLibStream& operator=(MZLibStream const&) = delete;

    void Reset(MStream* target, char compress, int quality);
    void SetScramble(bool scramble) { Scramble = scramble; }
    bool GetScramble() const { return Scramble; }

    MStream* GetStream() override { return Target; }
    void Write(void const* p, long long n) override;
    long long Read(void* p, long long n) override;
    long long GetPosition() const override { return Position; }
    void Flush() override;
    bool Eof() const override { return EndReached; }
    virtual void Close();
    virtual void Finalize();

private:
    void Release() noexcept;

    bool Deflating = false;
    MStream* Target = nullptr;
    void* State = nullptr; // the library's stream record
    long long Position = 0;
    bool EndReached = false;
    unsigned char ScramblerState = 0;
    unsigned char Input[4096];
    unsigned char Output[4096];
    bool Scramble = false;
};

// bzip2. Reads the target in 4096-byte and writes it in 16384-byte blocks.
// The block size comes from the quality; a quality of 10 or less cannot
// compress.
class MBZIPStream : public MStream
{
public:
    MBZIPStream() = default;
    ~MBZIPStream() override; // never throws: an unfinished compressor is dropped
    MBZIPStream(MBZIPStream const&) = delete;
    MBZIPStream& operator=(MBZIPStream const&) = delete;

    void Reset(MStream* target, char compress, int quality);

    MStream* GetStream() override { return Target; }
    void Write(void const* p, long long n) override;
    long long Read(void* p, long long n) override;
    long long GetPosition() const override { return Position; }
    void Flush() override;
    bool Eof() const override { return EndReached; }
    virtual void Close();
    virtual void Finalize();

private:
    void Release() noexcept;

    bool Compressing = false;
    MStream* Target = nullptr;
    void* State = nullptr; // the library's stream record
    unsigned char Input[4096];
    unsigned char Output[16384];
    long long Position = 0;
    bool EndReached = false;
};
