#pragma once

#include "text/MString.h"

#include <string>
#include <string_view>
#include <vector>

// The units of a string, for comparing in assertions.
inline std::u16string Units(MStringBase const& text)
{
    std::u16string result;
    for (int i = 0; i < text.GetLength(); ++i)
        result.push_back(text[i]);
    return result;
}

// The text in UTF-8 (each 16-bit unit on its own), for comparing in
// assertions. The one helper of its kind for every test program: a test
// file's own helpers must not overload it (unity builds see them together).
//
// Written into room for the longest result and cut to length once: the
// XML tests compare millions of texts, and the sanitizer trees compile the
// tests unoptimised, where a call per byte appended was a good part of
// their time.
inline std::string Text(MStringBase const& text)
{
    int const length = text.GetLength();
    std::string out(static_cast<std::size_t>(length) * 3, '\0');
    char* to = out.data();
    for (int i = 0; i < length; ++i)
    {
        unsigned const u = static_cast<char16_t>(text[i]);
        if (u < 0x80)
            *to++ = static_cast<char>(u);
        else if (u < 0x800)
        {
            *to++ = static_cast<char>(0xC0 | (u >> 6));
            *to++ = static_cast<char>(0x80 | (u & 63));
        }
        else
        {
            *to++ = static_cast<char>(0xE0 | (u >> 12));
            *to++ = static_cast<char>(0x80 | ((u >> 6) & 63));
            *to++ = static_cast<char>(0x80 | (u & 63));
        }
    }
    out.resize(static_cast<std::size_t>(to - out.data()));
    return out;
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

// The bytes of a text, for byte fixtures.
inline std::vector<unsigned char> BytesFrom(std::string const& text)
{
    return std::vector<unsigned char>(text.begin(), text.end());
}

// A text built unit by unit with operator<<.
inline MStringT<60> FromUnits(std::u16string const& units)
{
    MStringT<60> text;
    for (char16_t u : units)
        text << MChar(u);
    return text;
}

// An ASCII text held as 16-bit units, never as a literal.
inline MStringT<60> Wide(char const* ascii)
{
    std::u16string units;
    for (char const* p = ascii; *p; ++p)
        units.push_back(static_cast<char16_t>(*p));
    return Wide(units);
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
