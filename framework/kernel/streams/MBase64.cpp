/*
 * Turns bytes into base64 text and supplies the table for reading such text back. Encode looks up
 * each 6-bit value in Characters, while CharactersDecode is filled from a table computed at
 * compile time, so it is ready before any dynamic initializer runs. The alphabet is spelled out
 * twice, and both spellings must stay identical or encoded text would decode to other values.
 */
#include "streams/MBase64.h"

// ---------------------------------------------------------------------------
// Base64

const char MBase64::Characters[65] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+-";

namespace
{
struct DecodeTable
{
    unsigned char values[256];
    constexpr DecodeTable() : values()
    {
        // Must come first: the later loops and assignments overwrite only the bytes that have a
        // meaning.
        for (int i = 0; i < 256; ++i)
            values[i] = MBase64::InvalidMarker;
        const char* alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+-";
        for (int i = 0; i < 64; ++i)
            values[static_cast<unsigned char>(alphabet[i])] = static_cast<unsigned char>(i);
        values[static_cast<unsigned char>('=')] = MBase64::EndMarker;
        values[static_cast<unsigned char>('\n')] = MBase64::SkipMarker;
    }
};
constexpr DecodeTable Base64Decode;
} // namespace

const unsigned char MBase64::CharactersDecode[256] = {
#define D(i) Base64Decode.values[i]
#define D8(i) D(i), D(i + 1), D(i + 2), D(i + 3), D(i + 4), D(i + 5), D(i + 6), D(i + 7)
#define D64(i) D8(i), D8(i + 8), D8(i + 16), D8(i + 24), D8(i + 32), D8(i + 40), D8(i + 48), D8(i + 56)
    D64(0), D64(64), D64(128), D64(192)
#undef D64
#undef D8
#undef D
};

template <typename T>
int MBase64::Encode(unsigned char const* in, int n, T* out)
{
    int written = 0;
    int i = 0;
    for (; i + 3 <= n; i += 3)
    {
        unsigned b0 = in[i], b1 = in[i + 1], b2 = in[i + 2];
        out[written++] = static_cast<T>(Characters[b0 >> 2]);
        out[written++] = static_cast<T>(Characters[(b0 & 3) << 4 | b1 >> 4]);
        out[written++] = static_cast<T>(Characters[(b1 & 15) << 2 | b2 >> 6]);
        out[written++] = static_cast<T>(Characters[b2 & 63]);
    }
    // One byte left: 0x4D gives 19 and 1 << 4 = 16, so "TQ==".
    if (n - i == 1)
    {
        unsigned b0 = in[i];
        out[written++] = static_cast<T>(Characters[b0 >> 2]);
        out[written++] = static_cast<T>(Characters[(b0 & 3) << 4]);
        out[written++] = static_cast<T>('=');
        out[written++] = static_cast<T>('=');
    }
    else if (n - i == 2)
    {
        // Two bytes left: 0x4D 0x61 gives 19, 22 and 4, so "TWE=".
        unsigned b0 = in[i], b1 = in[i + 1];
        out[written++] = static_cast<T>(Characters[b0 >> 2]);
        out[written++] = static_cast<T>(Characters[(b0 & 3) << 4 | b1 >> 4]);
        out[written++] = static_cast<T>(Characters[(b1 & 15) << 2]);
        out[written++] = static_cast<T>('=');
    }
    return written;
}

// The template body is visible only here, so another character type needs its own instantiation
// line to link.
template int MBase64::Encode<char>(unsigned char const*, int, char*);
