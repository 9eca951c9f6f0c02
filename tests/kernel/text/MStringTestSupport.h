#pragma once

#include "text/MString.h"

#include <string>
#include <string_view>

// The units of a string, for comparing in assertions.
inline std::u16string Units(MStringBase const& text)
{
    std::u16string result;
    for (int i = 0; i < text.GetLength(); ++i)
        result.push_back(text[i]);
    return result;
}

// The text as bytes when every unit is ASCII (otherwise "?" stands in).
inline std::string Text(MStringBase const& text)
{
    std::string result;
    for (int i = 0; i < text.GetLength(); ++i)
    {
        char16_t const unit = text[i];
        result.push_back(unit < 0x80 ? static_cast<char>(unit) : '?');
    }
    return result;
}

// A text held as 16-bit units (inline or heap), never as a literal.
inline MStringT<60> Wide(std::u16string_view units)
{
    MStringT<60> text;
    text.PrepareToModifyAndResize(static_cast<int>(units.size()));
    MChar* buffer = text.GetBuffer();
    for (std::size_t i = 0; i < units.size(); ++i)
        buffer[i] = MChar(units[i]);
    text.SetLength(static_cast<int>(units.size()));
    return text;
}

inline std::string Repeat(char c, int count)
{
    return std::string(static_cast<std::size_t>(count), c);
}

// a followed by b (spelled out: GCC 12 warns falsely on "literal" + string).
inline std::string Joined(std::string a, std::string const& b)
{
    a.append(b);
    return a;
}
