#pragma once

#include "text/MString.h"

#include <cstdint>

// A colour of the editor: red, green, blue and alpha bytes. Its stored text
// is eight hexadecimal digits, two per byte in that order (grey with alpha
// 0 is "80808000"). A plain value; any thread.
class MColor
{
public:
    constexpr MColor() = default;
    constexpr MColor(std::uint8_t r, std::uint8_t g, std::uint8_t b, std::uint8_t a)
        : red(r), green(g), blue(b), alpha(a)
    {
    }

    MStringT<60> GetString() const;
    // Reads "RRGGBBAA" or "RRGGBB" (alpha 255), an optional leading "#",
    // either letter case; false (the colour unchanged) for any other text.
    bool ParseString(MStringT<60> const& text);

    friend constexpr bool operator==(MColor const&, MColor const&) = default;

    std::uint8_t red = 0;
    std::uint8_t green = 0;
    std::uint8_t blue = 0;
    std::uint8_t alpha = 0;
};
