#include "streams/MBoundedReadStream.h"

long long MBoundedReadStream::Read(void* p, long long n)
{
    // One byte more than the bound shows whether the data goes on.
    const long long asked = n < left + 1 ? n : left + 1;
    const long long got = target->Read(p, asked);
    if (got > left)
        throw MStreamLimitExceeded(message);
    if (got > 0)
    {
        left -= got;
        position += got;
    }
    return got;
}
