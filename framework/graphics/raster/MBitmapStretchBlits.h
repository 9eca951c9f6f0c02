#pragma once

// The definitions of the stretched, one-axis stretched, rotated and arc blit
// families of MBitmap (declared in bitmap/MBitmap.h). Included by
// MBitmapStretchBlits.cpp and MBitmapRotatedBlits.cpp, which instantiate
// them for the 26 operations, and by tests that run them with operand types
// of their own.
//
// Every family visits its pixels rows outer, columns inner, both ascending,
// and samples the source through bitmap/MBitmapResampling.h; the geometry
// is computed once per call (the plans below), the sampling choice too, so
// that each instance's pixel loop holds only the position arithmetic, the
// sampler and the operation's rule. None allocates.

#include "bitmap/MBitmapResampling.h"
#include "raster/MColorOpDispatch.h"
#include "raster/MRasterPixel.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>
#include <type_traits>

namespace MStretchBlits
{
// The blit form of op for the sample s of source at (sx, sy) into pixel,
// which is (x, y) of target: the rule inlined where the loops inline it,
// otherwise op's ProcessPixel, which is given the source position.
template <class Op>
inline void Pixel(Op const& op, int opacity, MBitmap& target, MColor& pixel, int x, int y, MColor s,
                  MBitmap const& source, float sx, float sy)
{
    if constexpr (MRasterPixel::InlineRule<Op>::value)
        MRasterPixel::Blit(op, opacity, target, pixel, x, y, s, source, 0, 0);
    else
        op.ProcessPixel(target, x, y, s, source, sx, sy);
}

// AlphaBlend of count samples into the pixels from to on: the rule of
// MRasterPixel::AlphaBlendWord, four pixels at a time in 16-bit lanes
// (each product at most 255 * 256, so no lane overflows).
inline void AlphaBlendRow(MColor* to, std::uint32_t const* from, int count, int opacity)
{
    __m128i const zero = _mm_setzero_si128(), one = _mm_set1_epi16(1), full = _mm_set1_epi16(255);
    __m128i const weight = _mm_set1_epi16(short(opacity));
    __m128i const alpha = _mm_set1_epi32(int(0xFF000000u));
    // Two pixels' channels in 16-bit lanes: each channel mixed with the
    // weight k = ((A + 1) * opacity) >> 8 of its pixel's sample.
    auto const half = [&](__m128i s, __m128i d)
    {
        __m128i const a = _mm_shufflehi_epi16(_mm_shufflelo_epi16(s, 0xFF), 0xFF);
        __m128i const k = _mm_srli_epi16(_mm_mullo_epi16(_mm_add_epi16(a, one), weight), 8);
        __m128i const wb = _mm_sub_epi16(k, _mm_cmpeq_epi16(k, full));
        __m128i const wa = _mm_sub_epi16(_mm_sub_epi16(full, k), _mm_cmpeq_epi16(k, zero));
        return _mm_srli_epi16(_mm_add_epi16(_mm_mullo_epi16(s, wb), _mm_mullo_epi16(d, wa)), 8);
    };
    int i = 0;
    for (; i + 4 <= count; i += 4)
    {
        __m128i const s = _mm_loadu_si128(reinterpret_cast<__m128i const*>(from + i));
        __m128i const d = _mm_loadu_si128(reinterpret_cast<__m128i const*>(to + i));
        __m128i const mixed = _mm_packus_epi16(half(_mm_unpacklo_epi8(s, zero), _mm_unpacklo_epi8(d, zero)),
                                               half(_mm_unpackhi_epi8(s, zero), _mm_unpackhi_epi8(d, zero)));
        // The destination keeps its alpha.
        __m128i const result = _mm_or_si128(_mm_andnot_si128(alpha, mixed), _mm_and_si128(alpha, d));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(to + i), result);
    }
    for (; i < count; ++i)
    {
        MColor const s = MColor::FromWord(from[i]);
        MRasterPixel::AlphaBlendWord(to[i], s, unsigned(MColorOp::BlitWeight(s.A, opacity)));
    }
}

// The samples of a row piece through op into to[0..count), which are
// pixels x0.. of row y: AlphaBlend by the row kernel, the others pixel by
// pixel with the source position of each.
template <class Op, class Position>
inline void Row(Op const& op, int opacity, MBitmap& target, MColor* to, int x0, int y, std::uint32_t const* samples,
                int count, MBitmap const& source, Position&& sourceX, float sy)
{
    if constexpr (std::is_same_v<Op, MColorOp::AlphaBlendOp>)
        AlphaBlendRow(to, samples, count, opacity);
    else
        for (int j = 0; j < count; ++j)
            Pixel(op, opacity, target, to[j], x0 + j, y, MColor::FromWord(samples[j]), source, sourceX(x0 + j), sy);
}

// A stretch whose every sample lies on a whole source pixel: whole start
// positions and whole steps (1 at its own size, k when every k-th pixel is
// taken, 0 for one destination pixel). The sampler would give each source
// pixel back unchanged there, bilinear and bicubic weights being 0 at whole
// positions, so the rows are read straight from the source instead.
struct WholeSteps
{
    long long x, y, kx, ky, maxX, maxY;
};

// True (and steps filled) for such a plan. Positions stay below 2^24, where
// single precision holds every whole number, so the plan's own position
// arithmetic gives exactly these pixels.
inline bool WholePixelSteps(MBitmapSampling::StretchPlan const& plan, WholeSteps& steps)
{
    constexpr float exact = 16777216.0f;
    auto const whole = [](float v)
    {
        return v >= 0.0f && v < exact && v == float(static_cast<long long>(v));
    };
    if (!whole(plan.sx1) || !whole(plan.sy1) || !whole(plan.hx) || !whole(plan.hy) || !(plan.maxX < exact) ||
        !(plan.maxY < exact))
        return false;
    steps = WholeSteps{static_cast<long long>(plan.sx1),  static_cast<long long>(plan.sy1),
                       static_cast<long long>(plan.hx),   static_cast<long long>(plan.hy),
                       static_cast<long long>(plan.maxX), static_cast<long long>(plan.maxY)};
    return true;
}

// The stretch of such a plan: each destination row takes source row
// min(y + i * ky, maxY) and its columns min(x + j * kx, maxX), the pixels
// the sampler would give. At step 1 the source row is used in place, and
// Copy at full opacity (which writes the source pixel, alpha included)
// becomes one copy per row.
template <class Op>
void StretchWholePixels(Op const& op, MBitmap& target, MBitmap const& source, MBitmapSampling::StretchPlan const& plan,
                        WholeSteps const& steps)
{
    constexpr int chunk = MBitmapSampling::StretchSampler::Chunk;
    int const opacity = op.Color.A;
    int const columns = plan.x2 - plan.x1 + 1;
    std::size_t const stride = std::size_t(source.Width) * 4;
    bool const inPlace = steps.kx == 1 && steps.x + columns - 1 <= steps.maxX;
    bool const copy = inPlace && std::is_same_v<Op, MColorOp::CopyOp> && opacity == 255;
    std::uint32_t gathered[chunk];
    auto const sourceX = [&](int x)
    {
        return plan.SourceX(x);
    };
    if (copy && steps.ky == 1 && columns == target.Width && columns == source.Width &&
        steps.y + (plan.y2 - plan.y1) <= steps.maxY)
    {
        // Whole rows of both at step 1: one block.
        std::memcpy(static_cast<void*>(&target.PixelAt(0, plan.y1)), source.Pixels + std::size_t(steps.y) * stride,
                    std::size_t(plan.y2 - plan.y1 + 1) * stride);
        return;
    }
    for (int y = plan.y1; y <= plan.y2; ++y)
    {
        long long const r = std::min(steps.y + static_cast<long long>(y - plan.y1) * steps.ky, steps.maxY);
        unsigned char const* const from = source.Pixels + std::size_t(r) * stride;
        MColor* const row = &target.PixelAt(0, y);
        if (copy)
        {
            std::memcpy(static_cast<void*>(row + plan.x1), from + std::size_t(steps.x) * 4, std::size_t(columns) * 4);
            continue;
        }
        for (int first = 0; first < columns; first += chunk)
        {
            int const count = std::min(columns - first, chunk);
            std::uint32_t const* samples = gathered;
            if (inPlace)
                samples = reinterpret_cast<std::uint32_t const*>(from + std::size_t(steps.x + first) * 4);
            else
                for (int j = 0; j < count; ++j)
                    gathered[j] = MBitmapSampling::Load(
                        from + std::size_t(std::min(steps.x + (first + j) * steps.kx, steps.maxX)) * 4);
            int const x0 = plan.x1 + first;
            Row(op, opacity, target, row + x0, x0, y, samples, count, source, sourceX, float(r));
        }
    }
}

// Four points of a rotated blit's row, columns x .. x + 3: which lie in the
// source (bit i of mask), their positions and their bilinear samples (the
// results of MBitmapSampling::BilinearInside, computed four at a time;
// the positions in the order and precision of the scalar loop).
struct RotatedFour
{
    int mask;
    __m128i samples;
    alignas(16) float px[4];
    alignas(16) float py[4];
};

inline RotatedFour RotatedSamples(MBitmapSampling::RotationPlan const& plan, int x, float vs, float vc,
                                  unsigned char const* pixels, int width, int height)
{
    using namespace MBitmapSampling;
    RotatedFour four;
    __m128 const column = _mm_cvtepi32_ps(_mm_add_epi32(_mm_set1_epi32(x - plan.x0), _mm_setr_epi32(0, 1, 2, 3)));
    __m128 const u = _mm_add_ps(_mm_mul_ps(_mm_mul_ps(column, _mm_set1_ps(plan.spanX)), _mm_set1_ps(plan.invW)),
                                _mm_set1_ps(plan.u0));
    __m128 const px = _mm_add_ps(_mm_sub_ps(_mm_mul_ps(u, _mm_set1_ps(plan.c)), _mm_set1_ps(vs)), _mm_set1_ps(plan.cx));
    __m128 const py = _mm_add_ps(_mm_add_ps(_mm_mul_ps(u, _mm_set1_ps(plan.s)), _mm_set1_ps(vc)), _mm_set1_ps(plan.cy));
    __m128 const in =
        _mm_and_ps(_mm_and_ps(_mm_cmpge_ps(px, _mm_set1_ps(plan.inX1)), _mm_cmple_ps(px, _mm_set1_ps(plan.inX2))),
                   _mm_and_ps(_mm_cmpge_ps(py, _mm_set1_ps(plan.inY1)), _mm_cmple_ps(py, _mm_set1_ps(plan.inY2))));
    four.mask = _mm_movemask_ps(in);
    _mm_store_ps(four.px, px);
    _mm_store_ps(four.py, py);
    if (four.mask == 0)
        return four;
    // Points outside become (0, 0), so that every index below is valid.
    __m128 const x4 = _mm_and_ps(px, in), y4 = _mm_and_ps(py, in);
    auto const index = [](__m128 p, int high)
    {
        __m128i const i = _mm_cvttps_epi32(p);
        __m128i const h = _mm_set1_epi32(high);
        __m128i const above = _mm_cmpgt_epi32(i, h);
        return _mm_or_si128(_mm_and_si128(above, h), _mm_andnot_si128(above, i));
    };
    __m128i const ix = index(x4, width - 2), iy = index(y4, height - 2);
    __m128i const byte = _mm_set1_epi32(255), zero = _mm_setzero_si128();
    auto const weight = [&](__m128 p, __m128i i)
    {
        return _mm_and_si128(_mm_cvtps_epi32(_mm_mul_ps(_mm_set1_ps(255.0f), _mm_sub_ps(p, _mm_cvtepi32_ps(i)))), byte);
    };
    __m128i const wx = weight(x4, ix), wy = weight(y4, iy);
    // The mix weights: the ends weigh their side 256.
    auto const weightOfA = [&](__m128i w)
    {
        return _mm_sub_epi32(_mm_sub_epi32(byte, w), _mm_cmpeq_epi32(w, zero));
    };
    auto const weightOfB = [&](__m128i w)
    {
        return _mm_sub_epi32(w, _mm_cmpeq_epi32(w, byte));
    };
    alignas(16) int cols[4], rows[4];
    _mm_store_si128(reinterpret_cast<__m128i*>(cols), ix);
    _mm_store_si128(reinterpret_cast<__m128i*>(rows), iy);
    std::size_t const stride = std::size_t(width) * 4;
    __m128i upper[4], lower[4];
    for (int i = 0; i < 4; ++i)
    {
        unsigned char const* const p = pixels + std::size_t(rows[i]) * stride + std::size_t(cols[i]) * 4;
        upper[i] = _mm_loadl_epi64(reinterpret_cast<__m128i const*>(p));
        lower[i] = _mm_loadl_epi64(reinterpret_cast<__m128i const*>(p + stride));
    }
    // Per channel in 16-bit lanes, two pixels a register: the weight of
    // each pixel over its four lanes.
    auto const spread = [](__m128i w, bool high)
    {
        __m128i const w16 = _mm_packs_epi32(w, w);
        __m128i const pairs = _mm_unpacklo_epi16(w16, w16);
        return high ? _mm_unpackhi_epi32(pairs, pairs) : _mm_unpacklo_epi32(pairs, pairs);
    };
    auto const mix = [](__m128i a, __m128i b, __m128i wa, __m128i wb)
    {
        return _mm_srli_epi16(_mm_add_epi16(_mm_mullo_epi16(a, wa), _mm_mullo_epi16(b, wb)), 8);
    };
    __m128i const ax = weightOfA(wx), bx = weightOfB(wx), ay = weightOfA(wy), by = weightOfB(wy);
    __m128i halves[2];
    for (int h = 0; h < 2; ++h)
    {
        // Pixels 2h and 2h + 1: their left and right pixels, top and
        // bottom.
        __m128i const top = _mm_unpacklo_epi32(upper[2 * h], upper[2 * h + 1]);
        __m128i const bottom = _mm_unpacklo_epi32(lower[2 * h], lower[2 * h + 1]);
        __m128i const wax = spread(ax, h == 1), wbx = spread(bx, h == 1);
        __m128i const t = mix(_mm_unpacklo_epi8(top, zero), _mm_unpackhi_epi8(top, zero), wax, wbx);
        __m128i const b = mix(_mm_unpacklo_epi8(bottom, zero), _mm_unpackhi_epi8(bottom, zero), wax, wbx);
        halves[h] = mix(t, b, spread(ay, h == 1), spread(by, h == 1));
    }
    four.samples = _mm_packus_epi16(halves[0], halves[1]);
    return four;
}

// The geometry of a one-axis stretch: the stretch along its axis (the
// other axis's fields of the plan hold the clipped destination span and a
// zero step) and the band repeated along the other axis: source rows (H)
// or columns (V) band .. band + count - 1, the phase counted from the
// unclipped destination edge origin.
struct BandPlan
{
    MBitmapSampling::StretchPlan stretch;
    int band, count, origin;

    // The band index of destination row (H) or column (V) at, at >= origin.
    int At(int at) const { return band + int((static_cast<long long>(at) - origin) % count); }
};

// False when nothing is drawn: an inverted destination, source span or
// band, nothing left after the clip and the source's edges, a band with no
// row (column) inside the source, or an empty or palettised source or
// target.
bool PrepareStretchH(BandPlan& plan, MBitmap const& target, MRectT<int> const& dest, MBitmap const& source, float sx1,
                     int sy1, float sx2, int sy2);
bool PrepareStretchV(BandPlan& plan, MBitmap const& target, MRectT<int> const& dest, MBitmap const& source, int sx1,
                     float sy1, int sx2, float sy2);

// The geometry of an arc blit: the nearest-pixel stretch (positions
// truncated, held inside the source), the centre of the unclipped
// destination and the range of angles drawn.
struct ArcPlan
{
    MBitmapSampling::StretchPlan stretch;
    double cx, cy, low, high;

    // The angle of (x, y) about the centre: from straight down, clockwise
    // on screen, in (0, 2 pi].
    double Angle(int x, int y) const
    {
        double const dx = double(x) - cx, dy = double(y) - cy;
        double const a = std::fabs(dy) < 1e-10 && std::fabs(dx) < 1e-10 ? 0.0 : std::atan2(dy, dx);
        double const t = a + 3.0 * std::numbers::pi / 2.0;
        return t > 2.0 * std::numbers::pi ? a - std::numbers::pi / 2.0 : t;
    }
    bool Drawn(int x, int y) const
    {
        double const t = Angle(x, y);
        return !(t < low || t > high);
    }
};

// False when nothing is drawn (as for the stretch).
bool PrepareArc(ArcPlan& plan, MBitmap const& target, MRectT<int> const& dest, MBitmap const& source, float sx1,
                float sy1, float sx2, float sy2, double angle1, double angle2);
} // namespace MStretchBlits

template <class Op, class Source>
void MBitmap::StretchBlt(MRectT<int> dest, Source const& source, float sx1, float sy1, float sx2, float sy2, Op op,
                         int quality)
{
    using MBitmapSampling::StretchSampler;
    MBitmapSampling::StretchPlan plan;
    if (!plan.Prepare(*this, dest, source, sx1, sy1, sx2, sy2, quality))
        return;
    // A source that is this bitmap goes through the sampler, which reads
    // each source row before the rows after it are written.
    MStretchBlits::WholeSteps steps;
    if (static_cast<void const*>(&source) != static_cast<void const*>(this) &&
        MStretchBlits::WholePixelSteps(plan, steps))
    {
        MStretchBlits::StretchWholePixels(op, *this, source, plan, steps);
        return;
    }
    StretchSampler sampler(source, plan);
    int const opacity = op.Color.A;
    int const columns = plan.x2 - plan.x1 + 1;
    for (int y = plan.y1; y <= plan.y2; ++y)
    {
        float const sy = plan.SourceY(y);
        MColor* const row = &PixelAt(0, y);
        for (int first = 0; first < columns; first += StretchSampler::Chunk)
        {
            int const count = std::min(columns - first, StretchSampler::Chunk);
            std::uint32_t const* const samples = sampler.Row(sy, first, count);
            int const x0 = plan.x1 + first;
            MStretchBlits::Row(
                op, opacity, *this, row + x0, x0, y, samples, count, source, [&](int x) { return plan.SourceX(x); },
                sy);
        }
    }
}

template <class Op, class Source>
void MBitmap::StretchBltH(MRectT<int> dest, Source const& source, float sx1, int sy1, float sx2, int sy2, Op op)
{
    using MBitmapSampling::StretchSampler;
    MStretchBlits::BandPlan plan;
    if (!MStretchBlits::PrepareStretchH(plan, *this, dest, source, sx1, sy1, sx2, sy2))
        return;
    MBitmapSampling::StretchPlan const& s = plan.stretch;
    StretchSampler sampler(source, s);
    int const opacity = op.Color.A;
    int const columns = s.x2 - s.x1 + 1;
    for (int y = s.y1; y <= s.y2; ++y)
    {
        int const sourceRow = plan.At(y);
        MColor* const row = &PixelAt(0, y);
        for (int first = 0; first < columns; first += StretchSampler::Chunk)
        {
            int const count = std::min(columns - first, StretchSampler::Chunk);
            std::uint32_t const* const samples = sampler.SourceRow(sourceRow, first, count);
            int const x0 = s.x1 + first;
            MStretchBlits::Row(
                op, opacity, *this, row + x0, x0, y, samples, count, source, [&](int x) { return s.SourceX(x); },
                float(sourceRow));
        }
    }
}

template <class Op, class Source>
void MBitmap::StretchBltV(MRectT<int> dest, Source const& source, int sx1, float sy1, int sx2, float sy2, Op op)
{
    using namespace MBitmapSampling;
    MStretchBlits::BandPlan plan;
    if (!MStretchBlits::PrepareStretchV(plan, *this, dest, source, sx1, sy1, sx2, sy2))
        return;
    StretchPlan const& s = plan.stretch;
    int const opacity = op.Color.A;
    int const bandLast = plan.band + plan.count - 1;
    int const firstColumn = plan.At(s.x1);
    std::size_t const stride = std::size_t(source.Width) * 4;
    for (int y = s.y1; y <= s.y2; ++y)
    {
        float const sy = s.SourceY(y);
        // Each sample mixes the column's pixels in rows iy and iy + 1 (the
        // bilinear sample at a whole column), or takes the nearest row.
        int iy;
        unsigned wa = 256, wb = 0;
        if (s.quality == 1)
        {
            iy = TruncIndex(sy, source.Height - 2);
            unsigned const w = Weight(sy, iy);
            wa = WeightOfA(w);
            wb = WeightOfB(w);
        }
        else
            iy = std::clamp(RoundToInt(sy), 0, source.Height - 1);
        unsigned char const* const upper = source.Pixels + std::size_t(iy) * stride;
        unsigned char const* const lower = s.quality == 1 ? upper + stride : upper;
        MColor* const row = &PixelAt(0, y);
        int column = firstColumn;
        for (int x = s.x1; x <= s.x2; ++x)
        {
            std::size_t const at = std::size_t(column) * 4;
            std::uint32_t const sample =
                s.quality == 1 ? Blend(MBitmapSampling::Load(upper + at), MBitmapSampling::Load(lower + at), wa, wb)
                               : MBitmapSampling::Load(upper + at);
            MStretchBlits::Pixel(op, opacity, *this, row[x], x, y, MColor::FromWord(sample), source, float(column), sy);
            if (++column > bandLast)
                column = plan.band;
        }
    }
}

template <class Op, class Source>
void MBitmap::RotatedBlt(MRectT<int> dest, Source& source, float sx1, float sy1, float sx2, float sy2, float angle,
                         Op op)
{
    using namespace MBitmapSampling;
    RotationPlan prepared;
    if (!prepared.Prepare(*this, dest, source, sx1, sy1, sx2, sy2, angle))
        return;
    // Locals, not members read through references: the pixel stores may
    // alias any memory, so the loop would otherwise reload them all.
    RotationPlan const plan = prepared;
    int const opacity = op.Color.A;
    unsigned char const* const pixels = source.Pixels;
    int const width = source.Width, height = source.Height;
    std::size_t const stride = std::size_t(width) * 4;
    // Four columns at a time where the column counts from the corner fit
    // an int (always but for corners far outside the target).
    bool const fours = !plan.nearest && static_cast<long long>(plan.area.x2) - plan.x0 < (1ll << 30);
    for (int y = plan.area.y1; y <= plan.area.y2; ++y)
    {
        float const v = float(static_cast<long long>(y) - plan.y0) * plan.spanY * plan.invH + plan.v0;
        float const vs = v * plan.s, vc = v * plan.c;
        MColor* const row = &PixelAt(0, y);
        int x = plan.area.x1;
        for (; fours && x + 3 <= plan.area.x2; x += 4)
        {
            MStretchBlits::RotatedFour const four =
                MStretchBlits::RotatedSamples(plan, x, vs, vc, pixels, width, height);
            if (four.mask == 0)
                continue;
            if constexpr (std::is_same_v<Op, MColorOp::AlphaBlendOp>)
            {
                if (four.mask == 15)
                {
                    alignas(16) std::uint32_t samples[4];
                    _mm_store_si128(reinterpret_cast<__m128i*>(samples), four.samples);
                    MStretchBlits::AlphaBlendRow(row + x, samples, 4, opacity);
                    continue;
                }
            }
            alignas(16) std::uint32_t samples[4];
            _mm_store_si128(reinterpret_cast<__m128i*>(samples), four.samples);
            for (int i = 0; i < 4; ++i)
                if (four.mask & (1 << i))
                    MStretchBlits::Pixel(op, opacity, *this, row[x + i], x + i, y, MColor::FromWord(samples[i]), source,
                                         four.px[i], four.py[i]);
        }
        for (; x <= plan.area.x2; ++x)
        {
            float const u = float(static_cast<long long>(x) - plan.x0) * plan.spanX * plan.invW + plan.u0;
            float const px = u * plan.c - vs + plan.cx;
            float const py = u * plan.s + vc + plan.cy;
            if (!plan.Inside(px, py))
                continue;
            std::uint32_t const sample =
                plan.nearest
                    ? MBitmapSampling::Load(pixels + std::size_t(std::clamp(RoundToInt(py), 0, height - 1)) * stride +
                                            std::size_t(std::clamp(RoundToInt(px), 0, width - 1)) * 4)
                    : BilinearInside(pixels, stride, width, height, px, py);
            MStretchBlits::Pixel(op, opacity, *this, row[x], x, y, MColor::FromWord(sample), source, px, py);
        }
    }
}

template <class Op, class Source>
void MBitmap::StretchBltArc(MRectT<int> dest, Source& source, float sx1, float sy1, float sx2, float sy2, double angle1,
                            double angle2, Op op)
{
    using MBitmapSampling::TruncIndex;
    MStretchBlits::ArcPlan plan;
    if (!MStretchBlits::PrepareArc(plan, *this, dest, source, sx1, sy1, sx2, sy2, angle1, angle2))
        return;
    MBitmapSampling::StretchPlan const& s = plan.stretch;
    int const opacity = op.Color.A;
    for (int y = s.y1; y <= s.y2; ++y)
    {
        int const r = TruncIndex(s.SourceY(y), source.Height - 1);
        MColor* const row = &PixelAt(0, y);
        MColor const* const from = &source.PixelAt(0, r);
        for (int x = s.x1; x <= s.x2; ++x)
        {
            // The angle first: the source is read only for drawn pixels.
            if (!plan.Drawn(x, y))
                continue;
            int const c = TruncIndex(s.SourceX(x), source.Width - 1);
            MStretchBlits::Pixel(op, opacity, *this, row[x], x, y, from[c], source, float(c), float(r));
        }
    }
}

// The instances of the 26 operations are compiled once, in
// MBitmapStretchBlits.cpp and MBitmapRotatedBlits.cpp.
#define MBITMAP_STRETCH_BLITS_EXTERN(Name)                                                                             \
    extern template void MBitmap::StretchBlt<MColorOp::Name##Op, MBitmap>(MRectT<int>, MBitmap const&, float, float,   \
                                                                          float, float, MColorOp::Name##Op, int);      \
    extern template void MBitmap::StretchBltH<MColorOp::Name##Op, MBitmap>(MRectT<int>, MBitmap const&, float, int,    \
                                                                           float, int, MColorOp::Name##Op);            \
    extern template void MBitmap::StretchBltV<MColorOp::Name##Op, MBitmap>(MRectT<int>, MBitmap const&, int, float,    \
                                                                           int, float, MColorOp::Name##Op);            \
    extern template void MBitmap::RotatedBlt<MColorOp::Name##Op, MBitmap>(MRectT<int>, MBitmap&, float, float, float,  \
                                                                          float, float, MColorOp::Name##Op);           \
    extern template void MBitmap::StretchBltArc<MColorOp::Name##Op, MBitmap>(                                          \
        MRectT<int>, MBitmap&, float, float, float, float, double, double, MColorOp::Name##Op);
MCOLOROP_EACH(MBITMAP_STRETCH_BLITS_EXTERN)
#undef MBITMAP_STRETCH_BLITS_EXTERN
