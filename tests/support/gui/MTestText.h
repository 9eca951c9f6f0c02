#pragma once

// The GUI tests compare identifiers and texts of ASCII as std::string, so
// that a failure prints them.

#include "text/MString.h"

#include <string>

namespace MTestText
{
// Each character of an ASCII text as one byte.
// A text that owns its units: MStringT<60>(char const*) only borrows the
// bytes, which a temporary std::string does not keep.
inline MStringT<60> Owned(std::string const& text)
{
    MStringT<60> out;
    out << text.c_str();
    return out;
}

inline std::string Str(MStringT<60> const& text)
{
    std::string out;
    for (int i = 0; i < text.GetLength(); ++i)
        out += char(text[i]);
    return out;
}
} // namespace MTestText
