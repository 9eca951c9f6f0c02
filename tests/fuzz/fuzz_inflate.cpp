// Fuzz target: the zlib and bzip2 decoders on arbitrary bytes (the first
// byte picks the decoder and the scrambler), read through the document
// bound. Raises only MException; what inflated compresses and inflates back
// to the same bytes.
#include "FuzzInput.h"
#include "runtime/MException.h"
#include "streams/MBoundedReadStream.h"
#include "streams/MCompressionStream.h"
#include "streams/MMemoryStream.h"

#include <vector>

namespace
{
// Drains the decoder that kind selects: 2 is bzip2, 1 is zlib with the scrambler on, 0 is zlib
// with it off. An MException passes to the caller.
std::vector<unsigned char> Inflate(MStream& source, int kind)
{
    // Both decoders stand outside the branches because the pointer must stay valid until the read
    // loop ends.
    MZLibStream zlib;
    MBZIPStream bzip;
    MStream* decoder;
    if (kind == 2)
    {
        bzip.Reset(&source, 0, 100);
        decoder = &bzip;
    }
    else
    {
        zlib.Reset(&source, 0, 100);
        zlib.SetScramble(kind == 1);
        decoder = &zlib;
    }
    MBoundedReadStream bounded(*decoder, FuzzInput::Bound, MStringT<60>("too large"));
    std::vector<unsigned char> out;
    unsigned char block[4096];
    // A zero or negative count ends the loop; a short read appends just its own bytes.
    for (long long got; (got = bounded.Read(block, sizeof block)) > 0;)
        out.insert(out.end(), block, block + got);
    return out;
}

// Must map kind to codec and scrambler exactly as Inflate does, or the round trip fails.
std::vector<unsigned char> Deflate(std::vector<unsigned char> const& bytes, int kind)
{
    MMemoryStream out;
    if (kind == 2)
    {
        MBZIPStream bzip;
        bzip.Reset(&out, 1, 100);
        bzip.Write(bytes.data(), static_cast<long long>(bytes.size()));
        bzip.Finalize();
        bzip.Close();
    }
    else
    {
        MZLibStream zlib;
        zlib.Reset(&out, 1, 100);
        zlib.SetScramble(kind == 1);
        zlib.Write(bytes.data(), static_cast<long long>(bytes.size()));
        zlib.Finalize();
        zlib.Close();
    }
    // Copied after Finalize and Close, as the memory stream dies on return.
    return std::vector<unsigned char>(out.GetData(), out.GetData() + out.GetSize());
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    // A first byte of 7 gives 7 % 3 = 1; a one-byte input leaves an empty payload.
    int const kind = data[0] % 3;
    FuzzInput::Input input(data + 1, size - 1);
    std::vector<unsigned char> inflated;
    try
    {
        inflated = Inflate(input.stream, kind);
    }
    catch (MException const&)
    {
        return 0;
    }
    // Outside the try on purpose: once the input has inflated, an MException from either step
    // below ends the run as a failure.
    std::vector<unsigned char> const again = Deflate(inflated, kind);
    MMemoryStream back;
    back.Attach(const_cast<unsigned char*>(again.data()), static_cast<long long>(again.size()));
    if (Inflate(back, kind) != inflated)
        __builtin_trap();
    return 0;
}
