#include "streams/MStreamReader.h"

#include "streams/MStream.h"
#include "streams/MStreamText.h"

#include <cstdlib>
#include <cstring>
#include <new>

MStreamReader::MStreamReader(MStream& source, int theCapacity)
    : Source(&source), capacity(theCapacity < 2 ? 2 : theCapacity)
{
    Data = static_cast<unsigned char*>(std::malloc(static_cast<std::size_t>(capacity)));
    if (Data == nullptr)
        throw std::bad_alloc();
}

MStreamReader::~MStreamReader()
{
    std::free(Data);
}

void MStreamReader::ThrowNoMoreData()
{
    MStreamText::Raise("No more data in source stream.", 256);
}

bool MStreamReader::Fill()
{
    long long got = Source->Read(Data, capacity);
    Count = got > 0 ? static_cast<int>(got) : 0;
    Position = 0;
    return got > 0;
}

void MStreamReader::Refill()
{
    if (!Fill())
        ThrowNoMoreData();
}

unsigned short MStreamReader::ReadUnit()
{
    // Fewer than two bytes left: keep the odd one at the front and fill the
    // rest, as often as it takes to have a whole unit.
    while (Count - Position < 2)
    {
        int left = Count - Position;
        if (left > 0)
            Data[0] = Data[Position];
        Count = left;
        Position = 0;
        long long got = Source->Read(Data + left, capacity - left);
        if (got < 1)
            ThrowNoMoreData();
        Count = left + static_cast<int>(got);
    }
    unsigned short unit = static_cast<unsigned short>(Data[Position] | Data[Position + 1] << 8);
    Position += 2;
    return unit;
}
