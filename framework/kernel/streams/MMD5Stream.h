#pragma once

#include <cstddef>

#include "streams/MHashStream.h"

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
