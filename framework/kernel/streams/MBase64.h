#pragma once

// The system's base64 form: value 63 is "-" (not "/"), "=" pads, no line
// breaks. CharactersDecode maps every byte to its 6-bit value or to one of
// the markers below.
struct MBase64
{
    static const char Characters[65];
    static const unsigned char CharactersDecode[256];

    static constexpr unsigned char EndMarker = 0xFE;     // "="
    static constexpr unsigned char SkipMarker = 0xFD;    // line feed
    static constexpr unsigned char InvalidMarker = 0xFF; // everything else

    // Writes the base64 text of n bytes to out (4 characters per started group
    // of 3 bytes, no terminator) and returns the number of characters written.
    template <typename T>
    static int Encode(unsigned char const* in, int n, T* out);
};
