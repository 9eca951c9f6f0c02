// Feeds arbitrary bytes to the MAF reader: it must end in a clean
// MException or a loaded buffer, never a crash, hang or runaway allocation.
#include <cstddef>
#include <cstdint>

#include "buffers/MAudioBuffer.h"
#include "runtime/MException.h"
#include "streams/MMemoryStream.h"
#include "streams/MStream.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    MMemoryStream stream;
    if (size)
        stream.Write(data, static_cast<long long>(size));
    stream.Seek(0, MStream::FromStart);
    MAudioBuffer buffer;
    try
    {
        buffer.LoadMAF(stream);
    }
    catch (MException const&)
    {
    }
    return 0;
}
