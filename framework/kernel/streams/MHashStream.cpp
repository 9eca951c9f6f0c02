/*
 * Collects written bytes into blocks of a fixed size and passes each full block to HashBuffer,
 * which a derived hash overrides. SetBlockSize must come before the first Write, and Finalize
 * after the last one, before the digest is taken. GetHash does not finalize; it only turns what
 * WriteHash gives into text.
 */
#include "streams/MHashStream.h"
#include "streams/MMemoryStream.h"

#include <cstring>

#include "runtime/MException.h"

// ---------------------------------------------------------------------------
// MHashStream

MHashStream::MHashStream() = default;

MHashStream::~MHashStream()
{
    delete[] block;
}

void MHashStream::SetBlockSize(long long size)
{
    delete[] block;
    block = nullptr;
    blockSize = size > 0 ? size : 0;
    waiting = 0;
    if (blockSize > 0)
        block = new unsigned char[(size_t)blockSize];
}

void MHashStream::Reset()
{
    waiting = 0;
}

void MHashStream::Write(const void* data, long long theCount)
{
    if (blockSize < 1)
        throw MException("Cryptographic hash stream has not been initialized.");
    if (theCount <= 0)
        return;
    const unsigned char* p = static_cast<const unsigned char*>(data);
    // With blocks of 64 and 50 bytes waiting, a write of 20 fills 14, hashes the block and keeps
    // 6. A block is hashed as soon as it is full, so waiting stays below blockSize between calls.
    if (waiting + theCount >= blockSize)
    {
        long long fill = blockSize - waiting;
        std::memcpy(block + waiting, p, (size_t)fill);
        HashBuffer(block);
        p += fill;
        theCount -= fill;
        waiting = 0;
        while (theCount >= blockSize)
        {
            std::memcpy(block, p, (size_t)blockSize);
            HashBuffer(block);
            p += blockSize;
            theCount -= blockSize;
        }
    }
    if (theCount > 0)
    {
        std::memcpy(block + waiting, p, (size_t)theCount);
        waiting += theCount;
    }
}

// Only zeros are added, no length; with nothing waiting, no block is hashed.
void MHashStream::Finalize()
{
    if (waiting > 0)
    {
        std::memset(block + waiting, 0, (size_t)(blockSize - waiting));
        HashBuffer(block);
        waiting = 0;
    }
}

void MHashStream::HashBuffer(void*) {}

MStringT<60> MHashStream::GetHash() const
{
    MMemoryStream memory;
    WriteHash(memory);
    return memory.GetHexaString(1);
}
