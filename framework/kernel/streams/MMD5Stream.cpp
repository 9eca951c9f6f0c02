/*
 * Computes the MD5 digest of the bytes written to it. Write passes them to Update, which gathers
 * 64-byte blocks in its own input buffer and runs Transform on each, so the block buffer of
 * MHashStream stays unused and SetBlockSize is not needed. Finalize must be called once after the
 * last Write and before GetDigest, WriteHash or GetHash; Reset then prepares the object for the
 * next message.
 */
#include "streams/MMD5Stream.h"

#include <cstring>

// ---------------------------------------------------------------------------
// MMD5Stream

namespace
{

// n must lie between 1 and 31, since a shift by 32 is undefined; the values in kShift run from 4
// to 23.
inline unsigned int RotateLeft(unsigned int x, int n)
{
    return (x << n) | (x >> (32 - n));
}

// Put together byte by byte, so the result depends neither on the machine's byte order nor on the
// alignment of p.
inline unsigned int LoadLE32(const unsigned char* p)
{
    return (unsigned int)p[0] | ((unsigned int)p[1] << 8) | ((unsigned int)p[2] << 16) | ((unsigned int)p[3] << 24);
}

inline void StoreLE32(unsigned char* p, unsigned int v)
{
    p[0] = (unsigned char)v;
    p[1] = (unsigned char)(v >> 8);
    p[2] = (unsigned char)(v >> 16);
    p[3] = (unsigned char)(v >> 24);
}

// Per-step shift amounts and sine constants of RFC 1321, in step order.
constexpr int kShift[64] = {7,  12, 17, 22, 7,  12, 17, 22, 7,  12, 17, 22, 7,  12, 17, 22, 5,  9,  14, 20, 5,  9,
                            14, 20, 5,  9,  14, 20, 5,  9,  14, 20, 4,  11, 16, 23, 4,  11, 16, 23, 4,  11, 16, 23,
                            4,  11, 16, 23, 6,  10, 15, 21, 6,  10, 15, 21, 6,  10, 15, 21, 6,  10, 15, 21};

constexpr unsigned int kSine[64] = {
    0xd76aa478, 0xe8c7b756, 0x242070db, 0xc1bdceee, 0xf57c0faf, 0x4787c62a, 0xa8304613, 0xfd469501,
    0x698098d8, 0x8b44f7af, 0xffff5bb1, 0x895cd7be, 0x6b901122, 0xfd987193, 0xa679438e, 0x49b40821,
    0xf61e2562, 0xc040b340, 0x265e5a51, 0xe9b6c7aa, 0xd62f105d, 0x02441453, 0xd8a1e681, 0xe7d3fbc8,
    0x21e1cde6, 0xc33707d6, 0xf4d50d87, 0x455a14ed, 0xa9e3e905, 0xfcefa3f8, 0x676f02d9, 0x8d2a4c8a,
    0xfffa3942, 0x8771f681, 0x6d9d6122, 0xfde5380c, 0xa4beea44, 0x4bdecfa9, 0xf6bb4b60, 0xbebfbc70,
    0x289b7ec6, 0xeaa127fa, 0xd4ef3085, 0x04881d05, 0xd9d4d039, 0xe6db99e5, 0x1fa27cf8, 0xc4ac5665,
    0xf4292244, 0x432aff97, 0xab9423a7, 0xfc93a039, 0x655b59c3, 0x8f0ccc92, 0xffeff47d, 0x85845dd1,
    0x6fa87e4f, 0xfe2ce6e0, 0xa3014314, 0x4e0811a1, 0xf7537e82, 0xbd3af235, 0x2ad7d2bb, 0xeb86d391};

} // namespace

MMD5Stream::MMD5Stream()
{
    Reset();
}

MMD5Stream::~MMD5Stream() = default;

// count holds the message length in bits, low word first. It also tells Update where the next byte
// goes in input, so the two must be reset together.
void MMD5Stream::Reset()
{
    MHashStream::Reset();
    count[0] = count[1] = 0;
    state[0] = 0x67452301;
    state[1] = 0xefcdab89;
    state[2] = 0x98badcfe;
    state[3] = 0x10325476;
    std::memset(input, 0, sizeof(input));
}

// Each 16 steps use another mixing function and another order of the words: step 16 takes word (5
// * 16 + 1) & 15 = 1, step 17 word 6, step 32 word 5. The result is added to the old state, which
// chains the blocks.
void MMD5Stream::Transform(unsigned int* state, const unsigned int* x)
{
    unsigned int a = state[0], b = state[1], c = state[2], d = state[3];
    for (int i = 0; i < 64; ++i)
    {
        unsigned int f;
        int g;
        if (i < 16)
        {
            f = (b & c) | (~b & d);
            g = i;
        }
        else if (i < 32)
        {
            f = (b & d) | (c & ~d);
            g = (5 * i + 1) & 15;
        }
        else if (i < 48)
        {
            f = b ^ c ^ d;
            g = (3 * i + 5) & 15;
        }
        else
        {
            f = c ^ (b | ~d);
            g = (7 * i) & 15;
        }
        unsigned int t = d;
        d = c;
        c = b;
        b = b + RotateLeft(a + f + kSine[i] + x[g], kShift[i]);
        a = t;
    }
    state[0] += a;
    state[1] += b;
    state[2] += c;
    state[3] += d;
}

void MMD5Stream::Update(const unsigned char* data, size_t theCount)
{
    // Bits to bytes, modulo the block: after 70 bytes count[0] is 560, and 560 >> 3 & 63 = 6 bytes
    // are waiting.
    unsigned int index = (count[0] >> 3) & 63;
    unsigned long long bits = (unsigned long long)theCount << 3;
    unsigned int low = count[0] + (unsigned int)bits;
    // An unsigned sum smaller than one of its parts has wrapped round, so one is carried into the
    // high word.
    if (low < count[0])
        ++count[1];
    count[0] = low;
    count[1] += (unsigned int)(bits >> 32);

    unsigned int words[16];
    for (size_t i = 0; i < theCount; ++i)
    {
        input[index++] = data[i];
        if (index == 64)
        {
            for (int w = 0; w < 16; ++w)
                words[w] = LoadLE32(input + 4 * w);
            Transform(state, words);
            index = 0;
        }
    }
}

void MMD5Stream::Write(const void* data, long long theCount)
{
    if (theCount > 0)
        Update(static_cast<const unsigned char*>(data), (size_t)theCount);
}

void MMD5Stream::Finalize()
{
    unsigned char length[8];
    // The length is saved before the padding goes through Update, which would count the padding
    // too.
    StoreLE32(length, count[0]);
    StoreLE32(length + 4, count[1]);
    unsigned int index = (count[0] >> 3) & 63;
    // Fills up to byte 56 of a block, leaving 8 for the length. With 3 bytes waiting 53 are added
    // (3 + 53 + 8 = 64); with 60 there is no room, so 60 are added and a second block ends at 128.
    // At least the byte 0x80 is always added.
    unsigned int padding = index < 56 ? 56 - index : 120 - index;
    static const unsigned char kPadding[64] = {0x80};
    Update(kPadding, padding);
    Update(length, 8);
}

void MMD5Stream::GetDigest(unsigned char out[16]) const
{
    for (int i = 0; i < 4; ++i)
        StoreLE32(out + 4 * i, state[i]);
}

void MMD5Stream::WriteHash(MStream& target) const
{
    unsigned char digest[16];
    GetDigest(digest);
    target.Write(digest, 16);
}
