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
