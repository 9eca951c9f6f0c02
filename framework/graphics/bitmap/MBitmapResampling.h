#pragma once

// The samplers and the geometry of the stretched and rotated blits. The
// member templates that draw with them (MBitmap::StretchBlt, RotatedBlt and
// the one-axis and arc blits) are defined in raster/MBitmapStretchBlits.h
// and instantiated for the 26 operations under raster/, so that the pixel
// loop of every instance inlines its operation's rule and the sampler while
// other files see only the declarations in MBitmap.h.
//
// Pixels are handled as 32-bit words of the bytes R, G, B, A in memory
// order; every sampler reads a 32-bit store of at least 1 x 1 pixels (the
// callers check), clamped to the image.

#include "bitmap/MBitmap.h"

#include <emmintrin.h>

#include <algorithm>

#include <cstring>

namespace MBitmapSampling
{
inline std::uint32_t Load(unsigned char const* p)
{
    std::uint32_t word;
    std::memcpy(&word, p, 4);
    return word;
}

// x rounded to the nearest integer, ties to even (the processor's default
// rounding, which the program never changes); out of range, INT_MIN.
inline int RoundToInt(float x)
{
    return _mm_cvtss_si32(_mm_set_ss(x));
}

// x truncated toward zero, within +-2^30 (NaN gives 0), so that neighbours
// and differences of the result stay within int.
inline int TruncClamped(float x)
{
    if (!(x == x))
        return 0;
    if (x >= 1073741824.0f)
        return 1 << 30;
    if (x <= -1073741824.0f)
        return -(1 << 30);
    return static_cast<int>(x);
}

// x truncated toward zero and clamped to [0, high]; NaN gives 0.
inline int TruncIndex(float x, int high)
{
    int const i = TruncClamped(x);
    return i < 0 ? 0 : i > high ? high : i;
}

// The 8-bit weight of position x after index i: 255 * (x - i) rounded,
// modulo 256.
inline unsigned Weight(float x, int i)
{
    return unsigned(RoundToInt(255.0f * (x - float(i)))) & 255u;
}

// (b * wb + a * wa) >> 8 on all four channels. Two channels share a 32-bit
// word in 16-bit lanes; with wa + wb <= 256 no lane sum exceeds 255 * 256,
// so none carries into the next.
inline std::uint32_t Blend(std::uint32_t a, std::uint32_t b, unsigned wa, unsigned wb)
{
    std::uint32_t const even = (((b & 0x00FF00FFu) * wb + (a & 0x00FF00FFu) * wa) >> 8) & 0x00FF00FFu;
    std::uint32_t const odd = (((b >> 8) & 0x00FF00FFu) * wb + ((a >> 8) & 0x00FF00FFu) * wa) & 0xFF00FF00u;
    return even | odd;
}

// The two weights of mix(a, b, w), which is a at w = 0, b at w = 255 and
// otherwise (b * w + a * (255 - w)) >> 8: the ends weigh their side 256 so
// that the shift gives it back exactly, and no branch is needed.
inline unsigned WeightOfA(unsigned w)
{
    return 255 - w + (w == 0);
}
inline unsigned WeightOfB(unsigned w)
{
    return w + (w == 255);
}

// mix(a, b, w) on all four channels.
inline std::uint32_t Mix(std::uint32_t a, std::uint32_t b, unsigned w)
{
    return Blend(a, b, WeightOfA(w), WeightOfB(w));
}

// The bilinear sample of a width x height store at (x, y). The pair of
// columns starts at x truncated, clamped to [0, width - 2]; a store 1 pixel
// wide has the one column and is not mixed across, one 1 pixel high mixes
// its row with the pixel itself. Every read lies in the store.
inline std::uint32_t Bilinear(unsigned char const* pixels, int width, int height, float x, float y)
{
    int const ix = TruncIndex(x, width >= 2 ? width - 2 : 0);
    int const iy = TruncIndex(y, height >= 2 ? height - 2 : 0);
    unsigned const wx = Weight(x, ix), wy = Weight(y, iy);
    std::size_t const stride = std::size_t(width) * 4;
    unsigned char const* const p = pixels + std::size_t(iy) * stride + std::size_t(ix) * 4;
    std::uint32_t const p00 = Load(p);
    std::uint32_t const top = width >= 2 ? Mix(p00, Load(p + 4), wx) : p00;
    std::uint32_t bottom = p00;
    if (height >= 2)
        bottom = width >= 2 ? Mix(Load(p + stride), Load(p + stride + 4), wx) : Load(p + stride);
    return Mix(top, bottom, wy);
}

// Bilinear above for a position known to lie in [0, width - 1] x
// [0, height - 1] of a store of at least 2 x 2 pixels (the rotated blit's
// drawn points): the same result, the four pixels mixed in 16-bit lanes.
inline std::uint32_t BilinearInside(unsigned char const* pixels, std::size_t stride, int width, int height, float x,
                                    float y)
{
    int const ix = std::min(static_cast<int>(x), width - 2);
    int const iy = std::min(static_cast<int>(y), height - 2);
    unsigned const wx = Weight(x, ix), wy = Weight(y, iy);
    unsigned char const* const p = pixels + std::size_t(iy) * stride + std::size_t(ix) * 4;
    __m128i const zero = _mm_setzero_si128();
    __m128i const top = _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<__m128i const*>(p)), zero);
    __m128i const bottom = _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<__m128i const*>(p + stride)), zero);
    short const ax = short(WeightOfA(wx)), bx = short(WeightOfB(wx));
    short const ay = short(WeightOfA(wy)), by = short(WeightOfB(wy));
    __m128i const horizontal = _mm_set_epi16(bx, bx, bx, bx, ax, ax, ax, ax);
    __m128i const t = _mm_mullo_epi16(top, horizontal), b = _mm_mullo_epi16(bottom, horizontal);
    // Each row's pair added (its right pixel in the upper half) and
    // shifted: the two mixed rows side by side.
    __m128i const rows = _mm_srli_epi16(
        _mm_unpacklo_epi64(_mm_add_epi16(t, _mm_srli_si128(t, 8)), _mm_add_epi16(b, _mm_srli_si128(b, 8))), 8);
    __m128i const v = _mm_mullo_epi16(rows, _mm_set_epi16(by, by, by, by, ay, ay, ay, ay));
    __m128i const mixed = _mm_srli_epi16(_mm_add_epi16(v, _mm_srli_si128(v, 8)), 8);
    return std::uint32_t(_mm_cvtsi128_si32(_mm_packus_epi16(mixed, mixed)));
}

// The Catmull-Rom line through p0..p3 at t between p1 and p2, in single
// precision, evaluated in this order.
inline float CatmullRom(float p0, float p1, float p2, float p3, float t)
{
    return p1 + t * (0.5f * (p2 - p0) +
                     t * (p0 + 2.0f * p2 - 2.5f * p1 - 0.5f * p3 + 0.5f * t * (3.0f * (p1 - p2) + p3 - p0)));
}

// A cubic result as a byte: 0 at or below 0 (and for NaN), 255 at or above
// 255, otherwise truncated.
inline int CubicByte(float h)
{
    return h > 0.0f ? (h < 255.0f ? static_cast<int>(h) : 255) : 0;
}

// The four pixel indices around a position along one axis (clamped to the
// image) and the fraction t, clamped to [0, 1] (NaN stays NaN and so gives
// 0).
struct CubicTaps
{
    int at[4];
    float t;
};

inline CubicTaps Taps(float x, int size)
{
    int const i = TruncClamped(x);
    CubicTaps taps;
    for (int k = 0; k < 4; ++k)
    {
        int const at = i - 1 + k;
        taps.at[k] = at < 0 ? 0 : at > size - 1 ? size - 1 : at;
    }
    float const t = x - float(i);
    taps.t = t < 0.0f ? 0.0f : t > 1.0f ? 1.0f : t;
    return taps;
}

// The bicubic sample over the four rows at the column taps: each row's
// channel through the line at tx, made a byte, then the four row results
// through the line at ty.
inline std::uint32_t Bicubic(unsigned char const* const rows[4], CubicTaps const& columns, float ty)
{
    std::uint32_t result = 0;
    for (int channel = 0; channel < 4; ++channel)
    {
        float h[4];
        for (int r = 0; r < 4; ++r)
        {
            unsigned char const* const row = rows[r] + channel;
            h[r] = float(CubicByte(CatmullRom(row[columns.at[0] * 4], row[columns.at[1] * 4], row[columns.at[2] * 4],
                                              row[columns.at[3] * 4], columns.t)));
        }
        result |= std::uint32_t(CubicByte(CatmullRom(h[0], h[1], h[2], h[3], ty))) << (8 * channel);
    }
    return result;
}

// The destination columns (or rows) of a stretch along one axis: the first
// and last drawn (last < first: none), the source position of the first
// and the source step per destination pixel.
struct Axis
{
    long long first, last;
    float start, step;
};

// One axis of a stretch from the destination span [d1, d2] (d1 <= d2), the
// clip span [c1, c2], the source span [s1, s2] (s1 <= s2) and the source's
// size, in single precision in the order the steps give: the step
// (s2 - s1) / (d2 - d1), 0 for one pixel; the clip cut advancing the source
// start and pulling in its end; a source start before 0 moving the first
// pixel right by the whole steps before 0 and sampling from 0; a source end
// at or past the size ending at the last pixel whose position does not pass
// size - 1 (never past the clip or the destination).
Axis StretchAxis(int d1, int d2, int c1, int c2, float s1, float s2, int size);

// The geometry of a stretched blit: the destination pixels (x1, y1)-(x2, y2)
// drawn, the source position of (x1, y1), the source step per destination
// pixel along each axis, and the quality (0, 1 or 2) that draws. Positions
// are held to the source's last column and row (maxX, maxY): the steps
// above can leave the last sample up to a step past it, and no sample may
// leave the source.
struct StretchPlan
{
    int x1, y1, x2, y2;
    float sx1, sy1, hx, hy, maxX, maxY;
    int quality;

    // False when nothing is drawn: an empty destination, an inverted source
    // rectangle, nothing left after the clip and the source's edges, a
    // quality other than 0..2, or an empty or palettised source or target.
    bool Prepare(MBitmap const& target, MRectT<int> const& dest, MBitmap const& source, float sourceX1, float sourceY1,
                 float sourceX2, float sourceY2, int requestedQuality);

    float SourceX(int x) const { return Held(sx1 + float(x - x1) * hx, maxX); }
    float SourceY(int y) const { return Held(sy1 + float(y - y1) * hy, maxY); }

    // p, or high when p passes it (positions are never below 0; NaN stays).
    static float Held(float p, float high) { return p > high ? high : p; }
};

// The samples of a stretch, a destination row at a time in pieces of at
// most Chunk columns: the column part (pixel offsets, weights) is computed
// once per piece, the row part once per row, and the rows of horizontally
// mixed pixels are kept while consecutive destination rows read the same
// source rows (when the drawn width is one piece, as it is up to Chunk
// columns). Everything lives in the sampler, about 40 KiB, so a stretch
// allocates nothing. The operation's loop then only combines the samples
// into the target.
class StretchSampler
{
public:
    static constexpr int Chunk = 1024;

    StretchSampler(MBitmap const& source, StretchPlan const& plan);
    StretchSampler(StretchSampler const&) = delete;
    StretchSampler& operator=(StretchSampler const&) = delete;

    // The samples (words R, G, B, A) of the count (<= Chunk) destination
    // columns from plan.x1 + first on, at source row position y; valid
    // until the next call.
    std::uint32_t const* Row(float y, int first, int count);
    // The same along source row row exactly (quality 0 or 1), for the
    // one-axis stretch, which does not mix across rows.
    std::uint32_t const* SourceRow(int row, int first, int count);

private:
    struct Column
    {
        // The weights of the left and the right pixel, four times each
        // (one per channel).
        std::uint16_t weights[8];
        // The byte offset of the (left) pixel in its row.
        std::uint32_t offset;
    };

    // The column part of the piece from first on.
    void Columns(int first, int count);
    void MixRow(int sourceRow, std::uint32_t* out) const;

    StretchPlan const& plan;
    unsigned char const* pixels;
    int width, height;
    std::size_t stride;
    // The piece the column part holds.
    int pieceFirst = -1, pieceCount = 0;
    // Quality 0: the last row read. Quality 1: the horizontally mixed
    // source rows iy (top) and iy + 1 (bottom) of the last row position.
    int cachedRow = -1;
    union
    {
        Column columns[Chunk];
        CubicTaps taps[Chunk];
    };
    std::uint32_t rows[2][Chunk], samples[Chunk];
    std::uint32_t* top = rows[0];
    std::uint32_t* bottom = rows[1];
};

// The geometry of a rotated blit: the destination pixels drawn, and for
// each of them, measured from the unclipped destination corner (x0, y0),
// u = (x - x0) * (sx2 - sx1) * (1 / w) + u0, v likewise, and the source
// point (u * c - v * s + cx, u * s + v * c + cy), all in single precision
// in that order. A point is drawn when it lies in the source rectangle cut
// to the source's pixels (inX1..inX2, inY1..inY2); a source narrower or
// lower than 2 pixels is sampled by the nearest pixel.
struct RotationPlan
{
    MRectT<int> area;
    int x0, y0;
    float spanX, spanY, invW, invH, u0, v0, cx, cy, s, c;
    float inX1, inY1, inX2, inY2;
    bool nearest;

    // False when nothing is drawn: nothing left after the clip, a
    // destination 1 pixel wide or high, an inverted source rectangle or one
    // outside the source's pixels, or an empty or palettised source or
    // target.
    bool Prepare(MBitmap const& target, MRectT<int> const& dest, MBitmap const& source, float sourceX1, float sourceY1,
                 float sourceX2, float sourceY2, float angle);

    bool Inside(float x, float y) const { return x >= inX1 && x <= inX2 && y >= inY1 && y <= inY2; }
};
} // namespace MBitmapSampling
