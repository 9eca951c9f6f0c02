// Fuzz target: the base64 and hexadecimal text decoders on arbitrary text
// (the bytes taken as Latin-1 units), and the round trip of what they
// decoded through the encoders.
#include "FuzzInput.h"
#include "runtime/MException.h"
#include "streams/MMemoryStream.h"
#include "text/MString.h"

#include <vector>

namespace
{
std::vector<unsigned char> Decoded(MStringT<60> const& text, char acceptHex)
{
    MMemoryStream out;
    try
    {
        out.WriteBinarizedBASE64String(text, acceptHex);
    }
    catch (MException const&)
    {
        return {};
    }
    return std::vector<unsigned char>(out.GetData(), out.GetData() + out.GetSize());
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzInput::Input input(data, size);
    MStringT<60> text;
    for (size_t i = 0; i < size && i < 1 << 16; ++i)
        text << MChar(static_cast<char16_t>(input.bytes[i]));
    for (char acceptHex : {0, 1})
        (void)Decoded(text, acceptHex);

    // Whatever the bytes, their encodings decode back to them.
    MMemoryStream raw;
    raw.Write(input.bytes, static_cast<long long>(size < 4096 ? size : 4096));
    std::vector<unsigned char> const original(raw.GetData(), raw.GetData() + raw.GetSize());
    if (Decoded(raw.GetBASE64String(1, 0), 0) != original)
        __builtin_trap();
    if (Decoded(raw.GetHexaString(1), 1) != original)
        __builtin_trap();
    return 0;
}
