#include "bitmap/MBitmapResampling.h"

#include "raster/MColorOpRules.h"

#include <emmintrin.h>

#include <algorithm>
#include <bit>
#include <cmath>

static_assert(std::endian::native == std::endian::little,
              "the samplers read pixels as words with R in the low byte, as MColor::FromWord takes them");

namespace MBitmapSampling
{
namespace
{
// out = (a * wa + b * wb) >> 8 byte by byte (wa + wb = 255): 16-bit
// arithmetic over distinct rows, which the compiler vectorises.
void BlendRows(unsigned char const* __restrict a, unsigned char const* __restrict b, std::uint16_t wa, std::uint16_t wb,
               unsigned char* __restrict out, std::size_t bytes)
{
    for (std::size_t i = 0; i < bytes; ++i)
        out[i] = std::uint8_t(std::uint16_t(a[i] * wa + b[i] * wb) >> 8);
}
} // namespace

Axis StretchAxis(int d1, int d2, int c1, int c2, float s1, float s2, int size)
{
    Axis axis;
    // The step and its inverse, 0 for a destination of one pixel.
    axis.step = d2 == d1 ? 0.0f : (s2 - s1) / float(static_cast<long long>(d2) - d1);
    float const inverse = axis.step == 0.0f ? 0.0f : 1.0f / axis.step;
    // The clip moves the start, the source start advancing with it, and
    // pulls in the source end.
    long long first = d1;
    if (first < c1)
    {
        s1 += float(c1 - first) * axis.step;
        first = c1;
    }
    if (d2 > c2)
        s2 -= float(static_cast<long long>(d2) - c2) * axis.step;
    // A negative source start moves the destination start right instead.
    if (s1 < 0.0f)
        first -= TruncClamped(s1 * inverse);
    if (!(s1 > 0.0f))
        s1 = 0.0f;
    // The end: where the source ends, or the destination and clip end.
    long long const limit = std::min(d2, c2);
    long long last = limit;
    if (s2 >= float(size))
        // The clip and destination bound it too: single-precision rounding
        // must never carry the end past the clip rectangle.
        last = std::min(limit, first + TruncClamped((float(size - 1) - s1) * inverse));
    axis.first = first;
    axis.last = last;
    axis.start = s1;
    return axis;
}

bool StretchPlan::Prepare(MBitmap const& target, MRectT<int> const& dest, MBitmap const& source, float sourceX1,
                          float sourceY1, float sourceX2, float sourceY2, int requestedQuality)
{
    if (dest.IsEmpty() || sourceX1 > sourceX2 || sourceY1 > sourceY2)
        return false;
    if (target.Pixels == nullptr || target.Palletized || source.Pixels == nullptr || source.Palletized)
        return false;
    MRectT<int> const& clip = target.ClipRect;
    Axis const ax = StretchAxis(dest.x1, dest.x2, clip.x1, clip.x2, sourceX1, sourceX2, source.Width);
    Axis const ay = StretchAxis(dest.y1, dest.y2, clip.y1, clip.y2, sourceY1, sourceY2, source.Height);
    if (ax.last < ax.first || ay.last < ay.first)
        return false;
    quality = source.Width < 2 || source.Height < 2 ? 0 : requestedQuality;
    if (quality < 0 || quality > 2)
        return false;
    x1 = int(ax.first);
    x2 = int(ax.last);
    y1 = int(ay.first);
    y2 = int(ay.last);
    sx1 = ax.start;
    sy1 = ay.start;
    hx = ax.step;
    hy = ay.step;
    maxX = float(source.Width - 1);
    maxY = float(source.Height - 1);
    return true;
}

bool RotationPlan::Prepare(MBitmap const& target, MRectT<int> const& dest, MBitmap const& source, float sourceX1,
                           float sourceY1, float sourceX2, float sourceY2, float angle)
{
    if (target.Pixels == nullptr || target.Palletized || source.Pixels == nullptr || source.Palletized)
        return false;
    area = dest;
    if (target.ClipRectangle(area))
        return false;
    // One pixel wide or high: the scale 1 / w is infinite and no position
    // is valid.
    if (dest.x2 == dest.x1 || dest.y2 == dest.y1)
        return false;
    // Only points that lie in the source rectangle and have pixels are
    // drawn: a rectangle reaching past the source would have the sampler
    // read beyond it.
    inX1 = std::max(sourceX1, 0.0f);
    inY1 = std::max(sourceY1, 0.0f);
    inX2 = std::min(sourceX2, float(source.Width - 1));
    inY2 = std::min(sourceY2, float(source.Height - 1));
    if (!(inX1 <= inX2 && inY1 <= inY2))
        return false;
    nearest = source.Width < 2 || source.Height < 2;
    s = std::sin(angle);
    c = std::cos(angle);
    cx = (sourceX1 + sourceX2) / 2.0f;
    cy = (sourceY1 + sourceY2) / 2.0f;
    x0 = dest.x1;
    y0 = dest.y1;
    spanX = sourceX2 - sourceX1;
    spanY = sourceY2 - sourceY1;
    invW = 1.0f / float(static_cast<long long>(dest.x2) - dest.x1);
    invH = 1.0f / float(static_cast<long long>(dest.y2) - dest.y1);
    u0 = sourceX1 - cx;
    v0 = sourceY1 - cy;
    return true;
}

StretchSampler::StretchSampler(MBitmap const& source, StretchPlan const& plan)
    : plan(plan), pixels(source.Pixels), width(source.Width), height(source.Height),
      stride(std::size_t(source.Width) * 4)
{
}

void StretchSampler::Columns(int first, int count)
{
    pieceFirst = first;
    pieceCount = count;
    cachedRow = -1;
    int const quality = plan.quality;
    for (int c = 0; c < count; ++c)
    {
        float const x = plan.SourceX(plan.x1 + first + c);
        if (quality == 2)
            taps[c] = Taps(x, width);
        else if (quality == 0)
            columns[c] = Column{{}, std::uint32_t(std::clamp(RoundToInt(x), 0, width - 1)) * 4};
        else
        {
            // A bilinear stretch always has a source of at least 2 x 2
            // pixels.
            int const ix = TruncIndex(x, width - 2);
            unsigned const w = Weight(x, ix);
            std::uint16_t const a = std::uint16_t(WeightOfA(w)), b = std::uint16_t(WeightOfB(w));
            columns[c] = Column{{a, a, a, a, b, b, b, b}, std::uint32_t(ix) * 4};
        }
    }
}

void StretchSampler::MixRow(int sourceRow, std::uint32_t* out) const
{
    // Blend of each column's pixel pair, which lie side by side in the row:
    // the 8 bytes widened to 16-bit lanes, times the weights, the two
    // halves added (at most 255 * 256, no lane overflows) and shifted back.
    unsigned char const* const row = pixels + std::size_t(sourceRow) * stride;
    __m128i const zero = _mm_setzero_si128();
    Column const* const column = columns;
    for (int c = 0, n = pieceCount; c < n; ++c)
    {
        __m128i const pair = _mm_loadl_epi64(reinterpret_cast<__m128i const*>(row + column[c].offset));
        __m128i const weights = _mm_loadu_si128(reinterpret_cast<__m128i const*>(column[c].weights));
        __m128i const products = _mm_mullo_epi16(_mm_unpacklo_epi8(pair, zero), weights);
        __m128i const sum = _mm_srli_epi16(_mm_add_epi16(products, _mm_srli_si128(products, 8)), 8);
        out[c] = std::uint32_t(_mm_cvtsi128_si32(_mm_packus_epi16(sum, sum)));
    }
}

std::uint32_t const* StretchSampler::SourceRow(int row, int first, int count)
{
    if (first != pieceFirst || count != pieceCount)
        Columns(first, count);
    if (row == cachedRow)
        return samples;
    cachedRow = row;
    if (plan.quality == 1)
    {
        MixRow(row, samples);
        return samples;
    }
    unsigned char const* const from = pixels + std::size_t(row) * stride;
    for (int c = 0; c < count; ++c)
        samples[c] = Load(from + columns[c].offset);
    return samples;
}

std::uint32_t const* StretchSampler::Row(float y, int first, int count)
{
    if (first != pieceFirst || count != pieceCount)
        Columns(first, count);
    if (plan.quality == 0)
        return SourceRow(std::clamp(RoundToInt(y), 0, height - 1), first, count);
    if (plan.quality == 2)
    {
        CubicTaps const rowTaps = Taps(y, height);
        unsigned char const* rows[4];
        for (int r = 0; r < 4; ++r)
            rows[r] = pixels + std::size_t(rowTaps.at[r]) * stride;
        for (int c = 0; c < count; ++c)
            samples[c] = Bicubic(rows, taps[c], rowTaps.t);
        return samples;
    }
    // Each column mixed along the row first, in rows iy and iy + 1; then
    // the two rows mixed with the row weight. Moving one source row down
    // reuses the bottom row as the new top.
    int const iy = TruncIndex(y, height - 2);
    if (iy != cachedRow)
    {
        if (iy == cachedRow + 1 && cachedRow >= 0)
            std::swap(top, bottom);
        else
            MixRow(iy, top);
        MixRow(iy + 1, bottom);
        cachedRow = iy;
    }
    unsigned const w = Weight(y, iy);
    if (w == 0)
        return top;
    if (w == 255)
        return bottom;
    BlendRows(reinterpret_cast<unsigned char const*>(top), reinterpret_cast<unsigned char const*>(bottom),
              std::uint16_t(255 - w), std::uint16_t(w), reinterpret_cast<unsigned char*>(samples),
              std::size_t(count) * 4);
    return samples;
}
} // namespace MBitmapSampling

MColor MBitmap::GetItemf(float x, float y) const
{
    if (Pixels == nullptr || Palletized)
        return MColor();
    return MColor::FromWord(MBitmapSampling::Bilinear(Pixels, Width, Height, x, y));
}

MColor MBitmap::GetItemfCubic(float x, float y) const
{
    if (Pixels == nullptr || Palletized)
        return MColor();
    using namespace MBitmapSampling;
    CubicTaps const rowTaps = Taps(y, Height);
    unsigned char const* rows[4];
    for (int r = 0; r < 4; ++r)
        rows[r] = Pixels + std::size_t(rowTaps.at[r]) * std::size_t(Width) * 4;
    return MColor::FromWord(Bicubic(rows, Taps(x, Width), rowTaps.t));
}

void MBitmap::CreateHalfSized(MBitmap const& source)
{
    if (&source == this)
    {
        MBitmap half;
        half.CreateHalfSized(*this);
        TakeStore(half);
        return;
    }
    int const w = source.Width / 2, h = source.Height / 2;
    std::size_t const sourceWidth = std::size_t(source.Width);
    if (source.Pixels != nullptr && source.Palletized)
    {
        // Each index is its block's top-left one.
        CreatePalletized(MVector2DT<int>(w, h), source.GetPalette());
        if (Pixels != nullptr)
        {
            unsigned char const* const from = source.IndexPlane();
            unsigned char* const to = IndexPlane();
            for (int y = 0; y < h; ++y)
                for (int x = 0; x < w; ++x)
                    to[std::size_t(y) * w + x] = from[2 * y * sourceWidth + 2 * x];
        }
        SetModified();
        return;
    }
    Create(MVector2DT<int>(w, h));
    if (Pixels != nullptr && source.Pixels != nullptr)
        for (int y = 0; y < h; ++y)
        {
            MColor const* const top = &source.PixelAt(0, 2 * y);
            MColor const* const bottom = top + sourceWidth;
            for (int x = 0; x < w; ++x)
            {
                MColor const p[4] = {top[2 * x], top[2 * x + 1], bottom[2 * x], bottom[2 * x + 1]};
                MColor& out = PixelAt(x, y);
                int const alpha = p[0].A + p[1].A + p[2].A + p[3].A;
                if (alpha == 4 * 255)
                    // Opaque blocks (the common case): the plain mean.
                    out = MColor(std::uint8_t((p[0].R + p[1].R + p[2].R + p[3].R) >> 2),
                                 std::uint8_t((p[0].G + p[1].G + p[2].G + p[3].G) >> 2),
                                 std::uint8_t((p[0].B + p[1].B + p[2].B + p[3].B) >> 2), 255);
                else if (alpha > 0)
                    // Each pixel counts by its opacity, so transparent ones
                    // add no colour.
                    out = MColor(
                        std::uint8_t((p[0].A * p[0].R + p[1].A * p[1].R + p[2].A * p[2].R + p[3].A * p[3].R) / alpha),
                        std::uint8_t((p[0].A * p[0].G + p[1].A * p[1].G + p[2].A * p[2].G + p[3].A * p[3].G) / alpha),
                        std::uint8_t((p[0].A * p[0].B + p[1].A * p[1].B + p[2].A * p[2].B + p[3].A * p[3].B) / alpha),
                        std::uint8_t(alpha >> 2));
                else
                    out = MColor(p[0].R, p[0].G, p[0].B, 0);
            }
        }
    SetModified();
}

void MBitmap::CreateSized(MBitmap const& source, MVector2DT<int> const& size, int quality)
{
    if (&source == this)
    {
        MBitmap sized;
        sized.CreateSized(*this, size, quality);
        TakeStore(sized);
        return;
    }
    if (size.x == source.Width && size.y == source.Height)
    {
        Clear();
        Duplicate(source);
        return;
    }
    if (size.x == source.Width / 2 && size.y == source.Height / 2)
    {
        CreateHalfSized(source);
        return;
    }
    if (source.Pixels != nullptr && source.Palletized)
    {
        // The stretch reads colours: resample a 32-bit copy.
        MBitmap colors(source);
        colors.MakeNonpalletized();
        CreateSized(colors, size, quality);
        return;
    }
    Create(size);
    // Enlarging the width never takes the nearest pixel.
    int const effective = size.x > source.Width ? std::max(quality, 1) : quality;
    StretchBlt(MRectT<int>(0, 0, Width - 1, Height - 1), source, 0.0f, 0.0f, float(source.Width - 1),
               float(source.Height - 1), MColorOp::CopyOp{MColor(255, 255, 255, 255)}, effective);
    SetModified();
}

void MBitmap::ChangeSize(MVector2DT<int> const& size, int quality)
{
    if (size.x == Width && size.y == Height)
        return;
    // Built beside the old store, which stays until the new one is done.
    MBitmap sized;
    sized.CreateSized(*this, size, quality);
    TakeStore(sized);
}
