#include "streams/MStreamWriter.h"

#include "streams/MStream.h"

#include <cstdlib>
#include <cstring>
#include <new>

MStreamWriter::MStreamWriter(MStream& theTarget, int theCapacity)
    : target(&theTarget), capacity(theCapacity < 16 ? 16 : theCapacity)
{
    Data = static_cast<unsigned char*>(std::malloc(static_cast<std::size_t>(capacity)));
    if (Data == nullptr)
        throw std::bad_alloc();
}

MStreamWriter::~MStreamWriter()
{
    std::free(Data);
}

void MStreamWriter::Put(void const* bytes, int k)
{
    if (Position > 0 && Position >= capacity - k)
        Flush();
    std::memcpy(Data + Position, bytes, static_cast<std::size_t>(k));
    Position += k;
}

namespace
{
template <typename T>
void LittleEndian(T value, unsigned char* out)
{
    static_assert(sizeof(T) <= 8);
    unsigned long long bits = 0;
    std::memcpy(&bits, &value, sizeof(T));
    for (unsigned i = 0; i < sizeof(T); ++i)
        out[i] = static_cast<unsigned char>(bits >> (8 * i));
}
} // namespace

void MStreamWriter::WriteUnit(unsigned short value)
{
    unsigned char bytes[2];
    LittleEndian(value, bytes);
    Put(bytes, 2);
}

void MStreamWriter::WriteInt32(int value)
{
    unsigned char bytes[4];
    LittleEndian(value, bytes);
    Put(bytes, 4);
}

void MStreamWriter::WriteInt64(long long value)
{
    unsigned char bytes[8];
    LittleEndian(value, bytes);
    Put(bytes, 8);
}

void MStreamWriter::WriteFloat(float value)
{
    unsigned char bytes[4];
    LittleEndian(value, bytes);
    Put(bytes, 4);
}

void MStreamWriter::WriteDouble(double value)
{
    unsigned char bytes[8];
    LittleEndian(value, bytes);
    Put(bytes, 8);
}

void MStreamWriter::WriteBlock(void const* p, long long n)
{
    if (n <= 0)
        return;
    if (n < capacity - Position)
    {
        std::memcpy(Data + Position, p, static_cast<std::size_t>(n));
        Position += static_cast<int>(n);
        return;
    }
    Flush();
    target->Write(p, n);
}

void MStreamWriter::Flush()
{
    if (Position > 0)
    {
        int filled = Position;
        Position = 0;
        target->Write(Data, filled);
    }
}
