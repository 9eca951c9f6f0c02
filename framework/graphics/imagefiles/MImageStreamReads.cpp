/*
 * Shared stream helpers for the image readers: one repeats short reads until the count is met, the
 * other turns an MException into -1.
 */
#include "imagefiles/MImageStreamReads.h"

#include "runtime/MException.h"
#include "streams/MStream.h"

namespace MImageStreamReads
{
long long ReadUpTo(MStream& stream, void* p, long long n)
{
    long long got = 0;
    while (got < n)
    {
        long long const r = stream.Read(static_cast<unsigned char*>(p) + got, n - got);
        // Negative results aren't added, so got stays a true byte count.
        if (r <= 0)
            break;
        got += r;
    }
    return got;
}

long long Remaining(MStream& stream)
{
    try
    {
        return stream.GetSize() - stream.GetPosition();
    }
    catch (MException const&)
    {
        return -1;
    }
}
} // namespace MImageStreamReads
