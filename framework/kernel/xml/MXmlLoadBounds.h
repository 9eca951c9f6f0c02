#pragma once

#include <atomic>

#include "text/MString.h"

// The bounds of loading documents of outside origin, for every reader that
// inflates or builds from such data (the XML readers, the resource
// libraries, the preset backup restore). Defined with the XML reader.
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

} // namespace MLibraryInternals
