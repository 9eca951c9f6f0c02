/*
 * Reads a stream whole into memory under a byte limit, and gives every breach of it the same
 * exception and message.
 */
#include "xml/MXmlLoadBounds.h"

#include "streams/MBoundedReadStream.h"
#include "streams/MMemoryStream.h"
#include "streams/MStream.h"

namespace MLibraryInternals
{

long long DocumentBound()
{
    return MXmlLoadBounds::documentBytes.load(std::memory_order_relaxed);
}

MStringT<60> DocumentTooLargeMessage()
{
    return MStringT<60>("The document is too large to load.");
}

void ThrowDocumentTooLarge()
{
    throw MStreamLimitExceeded(DocumentTooLargeMessage());
}

MBuffer ReadAllBounded(MStream& stream, long long limit)
{
    MMemoryStream memory;
    unsigned char block[4096];
    long long total = 0;
    for (;;)
    {
        long long got = stream.Read(block, sizeof(block));
        if (got <= 0)
            break;
        total += got;
        // Tested before the block is stored, so memory never holds more than limit bytes; a
        // document of exactly limit bytes passes.
        if (total > limit)
            ThrowDocumentTooLarge();
        memory.Write(block, got);
        // A short block counts as the end, so the stream must fill each request until its data
        // runs out; 8192 bytes take a third, empty read.
        if (got < (long long)sizeof(block))
            break;
    }
    return memory.GetMBufferAndDetach();
}

} // namespace MLibraryInternals
