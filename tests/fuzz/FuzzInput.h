#pragma once

// The opening the kernel's fuzz targets share: the input in an exact-size
// heap block (so that a read past it is caught by the sanitizer) and as a
// memory stream over that block, plus lowered document bounds so that an
// input that inflates far takes a megabyte, not the product's bound.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "streams/MMemoryStream.h"
#include "streams/MStream.h"
#include "xml/MXmlLoadBounds.h"

namespace FuzzInput
{

constexpr long long Bound = 1 << 20;

class Input
{
public:
    Input(const uint8_t* data, size_t size) : bytes(static_cast<uint8_t*>(std::malloc(size ? size : 1))), size(size)
    {
        if (size)
            std::memcpy(bytes, data, size);
        MLibraryInternals::MXmlLoadBounds::documentBytes = Bound;
        MLibraryInternals::MXmlLoadBounds::treeBytes = 4 * Bound;
        stream.Attach(bytes, static_cast<long long>(size));
    }
    ~Input() { std::free(bytes); } // the attached stream never frees it
    Input(const Input&) = delete;
    Input& operator=(const Input&) = delete;

    uint8_t* bytes;
    size_t size;
    MMemoryStream stream; // over bytes, at the start
};

} // namespace FuzzInput
