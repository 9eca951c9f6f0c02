#pragma once

#include "MString.h"

#include <string>

// The units of a string, for comparing in assertions.
inline std::u16string Units(MStringBase const& text) {
    std::u16string result;
    for (int i = 0; i < text.GetLength(); ++i)
        result.push_back(text[i]);
    return result;
}

// The text as bytes when every unit is ASCII (otherwise "?" stands in).
inline std::string Text(MStringBase const& text) {
    std::string result;
    for (int i = 0; i < text.GetLength(); ++i) {
        char16_t const unit = text[i];
        result.push_back(unit < 0x80 ? static_cast<char>(unit) : '?');
    }
    return result;
}

inline std::string Repeat(char c, int count) { return std::string(static_cast<std::size_t>(count), c); }

// a followed by b (spelled out: GCC 12 warns falsely on "literal" + string).
inline std::string Joined(std::string a, std::string const& b) {
    a.append(b);
    return a;
}
