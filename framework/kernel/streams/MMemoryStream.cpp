#include "streams/MMemoryStream.h"

#include "streams/MStreamText.h"

#include <algorithm>
#include <climits>
#include <cstring>

// ---------------------------------------------------------------------------
// Memory stream

void MMemoryStream::Reserve(long long needed)
{
    long long capacity = storage.GetSize();
    if (needed <= capacity)
        return;
    if (storage.IsAttached())
        MStreamText::Raise("The stream cannot be written, because its size is out of range.", 256);
    long long grown = needed;
    if (storage.GetData() != nullptr)
    {
        // The smallest power of two not below the need (beyond 2^62 the need itself).
        grown = 1;
        while (grown < needed && grown <= (LLONG_MAX >> 1))
            grown <<= 1;
        if (grown < needed)
            grown = needed;
        grown = std::max(grown, capacity);
    }
    storage.Allocate(grown);
}

void MMemoryStream::Write(void const* p, long long n)
{
    if (n < 0)
        MStreamText::Raise("Trying to write a block of negative size.", 0);
    if (n == 0)
        return;
    if (n > LLONG_MAX - Position)
        MStreamText::Raise("The stream cannot be written, because its size is out of range.", 256);
    long long end = Position + n;
    unsigned char* old = storage.GetData();
    // The source may lie inside the storage, which growing can move.
    bool inside = old != nullptr && static_cast<unsigned char const*>(p) >= old &&
                  static_cast<unsigned char const*>(p) < old + storage.GetSize();
    long long offset = inside ? static_cast<unsigned char const*>(p) - old : 0;
    Reserve(std::max(Size, end));
    unsigned char const* source = inside ? storage.GetData() + offset : static_cast<unsigned char const*>(p);
    std::memmove(storage.GetData() + Position, source, static_cast<std::size_t>(n));
    Position = end;
    Size = std::max(Size, Position);
}

long long MMemoryStream::Read(void* p, long long n)
{
    if (n < 0)
        MStreamText::Raise("Trying to read a block of negative size.", 0);
    long long count = std::min(n, Size - Position);
    if (count > 0)
    {
        std::memcpy(p, storage.GetData() + Position, static_cast<std::size_t>(count));
        Position += count;
    }
    return count;
}

MStream::LineResult MMemoryStream::ReadLineToBuffer(char* buf, long long size)
{
    if (size < 0)
        MStreamText::Raise("Trying to read a string of negative size.", 0);
    if (size == 0)
        return LineEnded;
    if (Position >= Size)
    {
        buf[0] = 0;
        return NoMoreLines;
    }
    unsigned char const* data = storage.GetData();
    long long stored = 0;
    while (Position < Size)
    {
        unsigned char byte = data[Position];
        if (byte == '\r')
        {
            ++Position;
            continue;
        }
        if (byte == '\n')
        {
            ++Position;
            buf[stored] = 0;
            return LineEnded;
        }
        if (stored == size - 1)
        {
            buf[stored] = 0;
            return LineContinues;
        }
        buf[stored++] = static_cast<char>(byte);
        ++Position;
    }
    buf[stored] = 0;
    return LineEnded;
}

void MMemoryStream::Seek(long long offset, SeekOrigin origin)
{
    Position = ClampedSeek(offset, origin, Position, Size);
}

void MMemoryStream::SetSize(long long n)
{
    if (n < 0)
        MStreamText::Raise("Trying to write a block of negative size.", 0);
    if (n != storage.GetSize())
        Reserve(n);
    if (n > Size)
        std::memset(storage.GetData() + Size, 0, static_cast<std::size_t>(n - Size));
    Size = n;
    if (Position > n)
        Position = n;
}

void MMemoryStream::Attach(void* p, long long n)
{
    storage.Attach(p, n);
    Size = n;
    Position = 0;
}

void MMemoryStream::Attach(MBuffer& b)
{
    Attach(b.GetData(), b.GetSize());
}

MBuffer MMemoryStream::GetMBufferAndDetach()
{
    MBuffer result;
    if (storage.IsAttached())
        result.Attach(storage.GetData(), Size);
    else if (storage.GetData() != nullptr)
    {
        storage.Allocate(Size);
        result = static_cast<MBuffer&&>(storage);
    }
    storage = MBuffer();
    Size = 0;
    Position = 0;
    return result;
}

void MMemoryStream::Clear()
{
    storage.Clear();
    Size = 0;
    Position = 0;
}
