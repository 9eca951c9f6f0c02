#pragma once

#include "text/MString.h"

#include <cstdint>

// The one colour value of the graphics code: bitmap pixels, drawing colours,
// style, skin and stored colours. Four bytes in this memory order: R, G, B
// and A, the opacity (0 transparent, 255 opaque). Read as a little-endian
// 32-bit word, A is in bits 24-31, B in 16-23, G in 8-15 and R in 0-7, so
// white at opacity o is the word (o << 24) | 0xFFFFFF and a colour is opaque
// exactly when its word is above 0xFEFFFFFF; bitmaps store their pixels as
// exactly these bytes and OpenGL receives them as RGBA bytes. The stored text
// is eight hexadecimal digits, two per byte in that order. A plain value that
// owns nothing; any thread.
// The brightness rules of recolouring (MColor::Colorize), in stored value
// order; Names are their stored texts, ended by a null entry. ParseString
// reads a name as a whole without regard to the case of ASCII letters; an
// empty or unknown text gives 0 "Full brightness".
struct MColorizationBrightnessAlgorithm
{
    enum Enum
    {
        FullBrightness = 0,
        LinearBrightness = 1,
        BrightnessOnlySaturated = 2
    };
    static constexpr int Count = 3;
    static char const* const Names[Count + 1];
    static Enum ParseString(MStringT<60> const& text);
};

class MColor
{
public:
    constexpr MColor() = default;
    constexpr MColor(std::uint8_t r, std::uint8_t g, std::uint8_t b, std::uint8_t a) : R(r), G(g), B(b), A(a) {}

    // The colour of a packed word (A in the top byte, R in the bottom one).
    static constexpr MColor FromWord(std::uint32_t word)
    {
        return MColor(static_cast<std::uint8_t>(word), static_cast<std::uint8_t>(word >> 8),
                      static_cast<std::uint8_t>(word >> 16), static_cast<std::uint8_t>(word >> 24));
    }
    constexpr std::uint32_t GetWord() const
    {
        return std::uint32_t(R) | std::uint32_t(G) << 8 | std::uint32_t(B) << 16 | std::uint32_t(A) << 24;
    }

    // Eight upper-case hexadecimal digits, R, G, B, A: opaque red is
    // "FF0000FF".
    MStringT<60> GetString() const;
    // Sets all four bytes from a hexadecimal text and never fails: the
    // digits are read from the first character up to the first character
    // that is no hexadecimal digit (either case; no "#" or "0x" prefix, so
    // such a text reads no digit). A text of exactly eight characters gives
    // RRGGBBAA from the last eight digits read, any other length RRGGBB with
    // A 255; so "#FF0000" is opaque black and "FF00GG00" is (0, 0, 255, 0).
    void ParseString(MStringT<60> const& text);

    // Byte HSV: hue on a circle of 256 (0 red, 85 green, 170 blue),
    // saturation and value (the largest of R, G, B) on 0..255. Grey has hue
    // and saturation 0. SetHSV is no exact inverse of GetHSV (85, 255, 255
    // gives (1, 255, 0)). The setters never touch A.
    void GetHSV(std::uint8_t& h, std::uint8_t& s, std::uint8_t& v) const;
    void SetHSV(std::uint8_t h, std::uint8_t s, std::uint8_t v);
    // HSV as fractions 0..1 in single precision, each channel rounded to the
    // nearest byte (ties to even); a hue outside [0, 1) changes nothing.
    void SetHSV(float h, float s, float v);

    // The CopyS and CopyV colour operations on this pixel: the operand's
    // saturation (CopyS) or value (CopyV) replaces this colour's, the result
    // is mixed into R, G, B with the weight k that the operand carries as its
    // alpha, and A stays as it is.
    // Recolours this colour to the target's hue: the target's saturation
    // (takeSaturation) or this one's scaled by it, this colour's value or,
    // with changeBrightness, a value moved by the algorithm toward the
    // target's; the result is mixed in by the target's alpha. A stays.
    void Colorize(MColor target, char takeSaturation, char changeBrightness,
                  MColorizationBrightnessAlgorithm::Enum algorithm);

    void CopyS(MColor operand);
    void CopyV(MColor operand);

    friend constexpr bool operator==(MColor const&, MColor const&) = default;

    std::uint8_t R = 0;
    std::uint8_t G = 0;
    std::uint8_t B = 0;
    std::uint8_t A = 0;
};

static_assert(sizeof(MColor) == 4, "a colour is its four bytes: bitmaps and textures read pixels as colours");
