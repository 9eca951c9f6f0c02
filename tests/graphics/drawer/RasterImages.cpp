/*
 * Computes SHA-256 digests and writes PNG files with nothing but the standard library. WritePng
 * builds the whole file in memory: filtered rows go into a zlib stream of uncompressed blocks,
 * Chunk wraps that stream with length and checksum, and a single fwrite puts the result on disk.
 * PutBig serves both the chunks and the zlib checksum, as both store their numbers high byte
 * first. Sha256 is independent of the PNG code and keeps its state in local variables.
 */
#include "drawer/RasterImages.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace RasterImages
{
namespace
{
// Rotates right. n must lie between 1 and 31, since 0 would shift left by the full 32 bits, which
// is undefined; the callers use 2 to 25.
std::uint32_t Rotr(std::uint32_t x, int n)
{
    return (x >> n) | (x << (32 - n));
}

constexpr std::uint32_t RoundConstants[64] = {
    0x428a2f98, 0x71374491, 0xb5c0fbcf, 0xe9b5dba5, 0x3956c25b, 0x59f111f1, 0x923f82a4, 0xab1c5ed5,
    0xd807aa98, 0x12835b01, 0x243185be, 0x550c7dc3, 0x72be5d74, 0x80deb1fe, 0x9bdc06a7, 0xc19bf174,
    0xe49b69c1, 0xefbe4786, 0x0fc19dc6, 0x240ca1cc, 0x2de92c6f, 0x4a7484aa, 0x5cb0a9dc, 0x76f988da,
    0x983e5152, 0xa831c66d, 0xb00327c8, 0xbf597fc7, 0xc6e00bf3, 0xd5a79147, 0x06ca6351, 0x14292967,
    0x27b70a85, 0x2e1b2138, 0x4d2c6dfc, 0x53380d13, 0x650a7354, 0x766a0abb, 0x81c2c92e, 0x92722c85,
    0xa2bfe8a1, 0xa81a664b, 0xc24b8b70, 0xc76c51a3, 0xd192e819, 0xd6990624, 0xf40e3585, 0x106aa070,
    0x19a4c116, 0x1e376c08, 0x2748774c, 0x34b0bcb5, 0x391c0cb3, 0x4ed8aa4a, 0x5b9cca4f, 0x682e6ff3,
    0x748f82ee, 0x78a5636f, 0x84c87814, 0x8cc70208, 0x90befffa, 0xa4506ceb, 0xbef9a3f7, 0xc67178f2};

// Bitwise CRC-32, low bit first. Inverting on entry and exit lets a caller pass an earlier result
// as crc to continue over further bytes.
std::uint32_t Crc32(unsigned char const* p, std::size_t n, std::uint32_t crc = 0)
{
    crc = ~crc;
    for (std::size_t i = 0; i < n; ++i)
    {
        crc ^= p[i];
        // 0u - (crc & 1u) is all ones when the low bit is set and 0 otherwise, so the polynomial
        // is mixed in without a branch.
        for (int k = 0; k < 8; ++k)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

void PutBig(std::vector<unsigned char>& out, std::uint32_t v)
{
    for (int s = 24; s >= 0; s -= 8)
        out.push_back(static_cast<unsigned char>(v >> s));
}

// The length counts the data alone, while the checksum covers the tag and the data, hence the
// joined body. The tag must supply at least 4 characters.
void Chunk(std::vector<unsigned char>& out, char const* tag, std::vector<unsigned char> const& data)
{
    PutBig(out, std::uint32_t(data.size()));
    std::vector<unsigned char> body(tag, tag + 4);
    body.insert(body.end(), data.begin(), data.end());
    out.insert(out.end(), body.begin(), body.end());
    PutBig(out, Crc32(body.data(), body.size()));
}
} // namespace

std::string Sha256(std::vector<unsigned char> const& bytes)
{
    std::uint32_t h[8] = {0x6a09e667, 0xbb67ae85, 0x3c6ef372, 0xa54ff53a,
                          0x510e527f, 0x9b05688c, 0x1f83d9ab, 0x5be0cd19};
    std::vector<unsigned char> m = bytes;
    // Taken from the input's size, because m grows with the padding that follows.
    std::uint64_t const bits = std::uint64_t(bytes.size()) * 8;
    m.push_back(0x80);
    // Leaves 8 bytes of the last block for the length. 3 input bytes end up as one block of 64; 56
    // bytes no longer leave room after the 0x80 and take two.
    while (m.size() % 64 != 56)
        m.push_back(0);
    for (int s = 56; s >= 0; s -= 8)
        m.push_back(static_cast<unsigned char>(bits >> s));
    for (std::size_t block = 0; block < m.size(); block += 64)
    {
        std::uint32_t w[64];
        for (int i = 0; i < 16; ++i)
            w[i] = std::uint32_t(m[block + 4 * i]) << 24 | std::uint32_t(m[block + 4 * i + 1]) << 16 |
                   std::uint32_t(m[block + 4 * i + 2]) << 8 | std::uint32_t(m[block + 4 * i + 3]);
        for (int i = 16; i < 64; ++i)
        {
            std::uint32_t const s0 = Rotr(w[i - 15], 7) ^ Rotr(w[i - 15], 18) ^ (w[i - 15] >> 3);
            std::uint32_t const s1 = Rotr(w[i - 2], 17) ^ Rotr(w[i - 2], 19) ^ (w[i - 2] >> 10);
            w[i] = w[i - 16] + s0 + w[i - 7] + s1;
        }
        // k is the eighth working variable, as h already names the running state.
        std::uint32_t a = h[0], b = h[1], c = h[2], d = h[3], e = h[4], f = h[5], g = h[6], k = h[7];
        for (int i = 0; i < 64; ++i)
        {
            std::uint32_t const t1 =
                k + (Rotr(e, 6) ^ Rotr(e, 11) ^ Rotr(e, 25)) + ((e & f) ^ (~e & g)) + RoundConstants[i] + w[i];
            std::uint32_t const t2 = (Rotr(a, 2) ^ Rotr(a, 13) ^ Rotr(a, 22)) + ((a & b) ^ (a & c) ^ (b & c));
            // The shift runs from the last variable to the first so that each takes its
            // neighbour's old value; t1 and t2 are computed before it for the same reason.
            k = g;
            g = f;
            f = e;
            e = d + t1;
            d = c;
            c = b;
            b = a;
            a = t1 + t2;
        }
        h[0] += a;
        h[1] += b;
        h[2] += c;
        h[3] += d;
        h[4] += e;
        h[5] += f;
        h[6] += g;
        h[7] += k;
    }
    std::string text;
    char const* const digits = "0123456789abcdef";
    for (std::uint32_t v : h)
        for (int s = 28; s >= 0; s -= 4)
            text += digits[(v >> s) & 15];
    return text;
}

// rgba must hold at least width * height * 4 bytes, as the rows are copied without a check.
bool WritePng(std::string const& path, int width, int height, std::vector<unsigned char> const& rgba)
{
    // The rows, each behind filter byte 0, in stored deflate blocks.
    std::vector<unsigned char> raw;
    for (int y = 0; y < height; ++y)
    {
        raw.push_back(0);
        raw.insert(raw.end(), rgba.begin() + std::ptrdiff_t(y) * width * 4,
                   rgba.begin() + std::ptrdiff_t(y + 1) * width * 4);
    }
    std::vector<unsigned char> z = {0x78, 0x01};
    std::size_t at = 0;
    // A stored block's length has 16 bits, so 80200 raw bytes become blocks of 65535 and 14665,
    // the last one flagged 1. Testing at the end still emits a final block when raw is empty.
    do
    {
        std::size_t const n = std::min<std::size_t>(65535, raw.size() - at);
        z.push_back(at + n == raw.size() ? 1 : 0);
        // Length and complement go low byte first, unlike the numbers PutBig writes.
        z.push_back(static_cast<unsigned char>(n));
        z.push_back(static_cast<unsigned char>(n >> 8));
        z.push_back(static_cast<unsigned char>(~n));
        z.push_back(static_cast<unsigned char>(~n >> 8));
        z.insert(z.end(), raw.begin() + std::ptrdiff_t(at), raw.begin() + std::ptrdiff_t(at + n));
        at += n;
    } while (at < raw.size());
    // Adler-32 over the unpacked rows, not over the block headers in z.
    std::uint32_t s1 = 1, s2 = 0;
    for (unsigned char c : raw)
    {
        s1 = (s1 + c) % 65521;
        s2 = (s2 + s1) % 65521;
    }
    PutBig(z, s2 << 16 | s1);

    std::vector<unsigned char> png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    std::vector<unsigned char> header;
    PutBig(header, std::uint32_t(width));
    PutBig(header, std::uint32_t(height));
    header.insert(header.end(), {8, 6, 0, 0, 0});
    Chunk(png, "IHDR", header);
    Chunk(png, "IDAT", z);
    Chunk(png, "IEND", {});
    std::FILE* const file = std::fopen(path.c_str(), "wb");
    if (file == nullptr)
        return false;
    bool const written = std::fwrite(png.data(), 1, png.size(), file) == png.size();
    // fclose comes first so that the file is closed even after a short write; it can also report
    // an error from flushing buffered data.
    return std::fclose(file) == 0 && written;
}
} // namespace RasterImages
