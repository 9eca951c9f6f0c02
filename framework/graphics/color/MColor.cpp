#include "color/MColor.h"

namespace
{
int HexDigit(MChar unit)
{
    if (unit >= u'0' && unit <= u'9')
        return unit - u'0';
    if (unit >= u'a' && unit <= u'f')
        return unit - u'a' + 10;
    if (unit >= u'A' && unit <= u'F')
        return unit - u'A' + 10;
    return -1;
}
} // namespace

MStringT<60> MColor::GetString() const
{
    static char const* const digits = "0123456789ABCDEF";
    char text[9];
    std::uint8_t const bytes[4] = {red, green, blue, alpha};
    for (int i = 0; i < 4; ++i)
    {
        text[2 * i] = digits[bytes[i] >> 4];
        text[2 * i + 1] = digits[bytes[i] & 15];
    }
    text[8] = 0;
    MStringT<60> result;
    result << text;
    return result;
}

bool MColor::ParseString(MStringT<60> const& text)
{
    int start = text.GetLength() > 0 && text[0] == u'#' ? 1 : 0;
    int const count = text.GetLength() - start;
    if (count != 6 && count != 8)
        return false;
    std::uint8_t bytes[4] = {0, 0, 0, 255};
    for (int i = 0; i < count / 2; ++i)
    {
        int const high = HexDigit(text[start + 2 * i]);
        int const low = HexDigit(text[start + 2 * i + 1]);
        if (high < 0 || low < 0)
            return false;
        bytes[i] = static_cast<std::uint8_t>(high * 16 + low);
    }
    red = bytes[0];
    green = bytes[1];
    blue = bytes[2];
    alpha = bytes[3];
    return true;
}
