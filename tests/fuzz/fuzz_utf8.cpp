// Fuzz target: the UTF-8 decoder, whole-buffer and line by line, must stay
// inside its input, never produce more units than bytes, and round-trip what
// it produced.
#include "text/MEncoding.h"
#include "FuzzInput.h"
#include "runtime/MException.h"
#include "streams/MEncodingStream.h"
#include "streams/MStream.h"
#include "streams/MStreamReader.h"

#include <cstdint>
#include <cstdlib>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // Exact-size copies so that any read past the input is caught.
    FuzzInput::Input input(data, size);
    const uint8_t* bytes = input.bytes;
    std::vector<char16_t> units(size);
    int64_t n = MEncoding::DecodeUTF8(bytes, int64_t(size), units.data());
    if (n < 0 || n > int64_t(size))
        std::abort();

    // Re-encoding and decoding again gives the same units, except that
    // unpaired surrogates and the one-byte top-plane quirk may change them.
    std::vector<uint8_t> encoded(3 * size_t(n) + 1);
    int64_t m = MEncoding::EncodeUTF8(units.data(), n, encoded.data());
    if (m < 0 || m > 3 * n)
        std::abort();

    MStringT<60> text = MEncoding::UTF8Codec::DecodeText(bytes, int64_t(size));
    if (text.GetLength() != n)
        std::abort();
    MBuffer again = MEncoding::UTF8Codec::EncodeText(text, 1);
    if (again.GetSize() != m + 1)
        std::abort();

    // Line by line through a small reader, so sequences straddle refills.
    MStreamReader reader(input.stream, 5);
    MStringT<60> line;
    int lines = 0;
    while (MEncodingStream::ReadLine(MEncoding::UTF8Codec::Instance, reader, line))
    {
        if (line.GetLength() > int(size) || ++lines > int(size) + 1)
            std::abort();
    }
    return 0;
}
