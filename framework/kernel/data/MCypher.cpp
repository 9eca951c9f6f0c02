#include "data/MCypher.h"

void MArray_MCypher_Portable(unsigned char* bytes, int count, unsigned char& state)
{
    // A full-period linear congruential sequence modulo 256 (multiplier 5,
    // increment 0x3B) drives an exclusive-or mask; the mask mixes the state's
    // high bits into the low ones, whose own period would be short.
    unsigned char s = state;
    for (int i = 0; i < count; ++i)
    {
        s = static_cast<unsigned char>(s * 5u + 0x3Bu);
        bytes[i] ^= static_cast<unsigned char>(s ^ (s >> 4) ^ 0x5C);
    }
    state = s;
}

MArray_MCypherFunction MArray_MCypher = &MArray_MCypher_Portable;
