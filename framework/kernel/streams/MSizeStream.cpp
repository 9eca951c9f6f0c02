#include "streams/MSizeStream.h"

#include "streams/MStreamText.h"

#include <algorithm>

// ---------------------------------------------------------------------------
// Size window

MSizeStream::~MSizeStream()
{
    Close();
}

void MSizeStream::Open(MStream* theInner, long long size, char theSeekable, char theOwnsInner)
{
    inner = theInner;
    Size = size < 0 ? 0 : size;
    seekable = theSeekable != 0;
    ownsInner = theOwnsInner != 0;
    Position = 0;
    Start = seekable && theInner != nullptr ? theInner->GetPosition() : 0;
}

void MSizeStream::Close()
{
    MStream* theInner = inner;
    inner = nullptr;
    if (ownsInner)
        delete theInner;
    ownsInner = false;
}

long long MSizeStream::Read(void* p, long long n)
{
    if (n < 0)
        MStreamText::Raise("Trying to read a block of negative size.", 0);
    long long count = std::min(n, Size - Position);
    if (count <= 0 || inner == nullptr)
        return 0;
    long long got = inner->Read(p, count);
    if (got > 0)
        Position += got;
    return got;
}

void MSizeStream::Write(void const* p, long long n)
{
    if (n < 0)
        MStreamText::Raise("Trying to write a block of negative size.", 0);
    long long count = inner != nullptr ? std::min(n, Size - Position) : 0;
    if (count > 0)
    {
        inner->Write(p, count);
        Position += count;
    }
    if (n > count)
        MStreamText::Raise("The stream cannot be written, because its size is out of range.", 256);
}

void MSizeStream::Seek(long long offset, SeekOrigin origin)
{
    if (!seekable)
    {
        if (offset == Position)
            return;
        MStreamText::Raise("Seeking operation is forbidden for the size-stream.", 256);
    }
    Position = ClampedSeek(offset, origin, Position, Size);
    if (inner != nullptr)
        inner->Seek(Start + Position, FromStart);
}

void MSizeStream::Flush()
{
    if (inner != nullptr)
        inner->Flush();
}
