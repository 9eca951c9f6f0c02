#pragma once

#include <atomic>

#include "data/MBuffer.h"
#include "text/MString.h"

class MStream;

// The bounds of loading documents of outside origin, for every reader that
// inflates or builds from such data (the XML readers, the resource
// libraries, the preset backup restore).
namespace MLibraryInternals
{

// The bounds in force: MXmlItem::MaxDocumentBytes and MaxTreeBytes, lowered
// only by tests that show what happens past them without building documents
// of that size.
struct MXmlLoadBounds
{
    static std::atomic<long long> documentBytes;
    static std::atomic<long long> treeBytes;
};

// The document bound in force and the message of a document past it, for
// a bounded reader in front of inflating data.
long long DocumentBound();
MStringT<60> DocumentTooLargeMessage();

// Raises the loader's failure of a document over the bounds: an
// MStreamLimitExceeded, after which the loader tries no other form.
[[noreturn]] void ThrowDocumentTooLarge();

// The rest of a stream in memory, at most limit bytes: more fails with
// "The document is too large to load." before the memory is taken.
MBuffer ReadAllBounded(MStream& stream, long long limit);

} // namespace MLibraryInternals
