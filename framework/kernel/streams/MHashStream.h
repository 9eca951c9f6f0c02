#pragma once

#include "streams/MStream.h"
#include "text/MString.h"

// A write-only stream that digests everything written to it. Block hashes
// derive from it, set a block size with SetBlockSize and receive each full
// block through HashBuffer. Reading, positioning and sizing keep the stream
// base's "not implemented" behaviour. One thread at a time.
class MHashStream : public MStream
{
public:
    MHashStream();
    ~MHashStream() override;

    MHashStream(const MHashStream&) = delete;
    MHashStream& operator=(const MHashStream&) = delete;

    void Write(const void* data, long long count) override;

    // Drops the bytes waiting in the current block.
    virtual void Reset();
    // Hashes the last, zero-filled partial block.
    virtual void Finalize();
    // Writes the digest bytes, GetHashSize() of them.
    virtual void WriteHash(MStream& target) const = 0;
    virtual int GetHashSize() const = 0;
    // The block function; the base ignores the block.
    virtual void HashBuffer(void* block);

    // The digest as upper-case hexadecimal text, two digits per byte.
    MStringT<60> GetHash() const;

protected:
    // Gives the stream a block of the given size (bytes waiting are dropped).
    void SetBlockSize(long long size);

    long long blockSize = 0;
    long long waiting = 0;
    unsigned char* block = nullptr;
};

// MD5 (RFC 1321) as a hash stream. Starts in the initial state; after
// Finalize the digest is ready and the stream must be Reset before hashing
// another message. One thread at a time.
class MMD5Stream : public MHashStream
{
public:
    MMD5Stream();
    ~MMD5Stream() override;

    void Write(const void* data, long long count) override;
    void Reset() override;
    void Finalize() override;
    void WriteHash(MStream& target) const override;
    int GetHashSize() const override { return 16; }

    // The compression function over one 64-byte block given as sixteen
    // little-endian words, applied to the four chaining values.
    static void Transform(unsigned int* state, const unsigned int* block);

    // The 16 digest bytes (valid after Finalize).
    void GetDigest(unsigned char out[16]) const;

private:
    void Update(const unsigned char* data, size_t count);

    unsigned int count[2]; // message length in bits, low word first
    unsigned char input[64];
    unsigned int state[4];
};
