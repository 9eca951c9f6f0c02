#include "streams/MStreamText.h"

#include "text/MEncoding.h"
#include "runtime/MException.h"

#include <cstring>

namespace MStreamText
{
void Raise(MStringT<60> const& message, unsigned short code)
{
    throw MException(MStringT<60>(), message, code);
}

void Raise(const char* message, unsigned short code)
{
    throw MException(MStringT<60>(), MStringT<60>(message), code);
}

MBuffer GetBytes(MStringBase const& t, bool terminate)
{
    MBuffer bytes;
    int length = t.GetLength();
    if (char const* literal = t.GetLiteralText())
    {
        if (!terminate)
        {
            bytes.Attach(const_cast<char*>(literal), length);
            return bytes;
        }
        bytes.Allocate(static_cast<long long>(length) + 1);
        std::memcpy(bytes.GetData(), literal, static_cast<std::size_t>(length) + 1);
        return bytes;
    }
    bytes.Allocate(3LL * length + 1);
    long long n = MEncoding::EncodeUTF8(reinterpret_cast<char16_t const*>(t.GetUnits()), length, bytes.GetData());
    if (terminate)
        bytes.GetData()[n++] = 0;
    bytes.Allocate(n);
    return bytes;
}
} // namespace MStreamText
