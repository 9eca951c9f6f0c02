#include "mask/MAlphaMask.h"

#include "bitmap/MBitmapResampling.h"
#include "geometry/MGeometry2D.h"
#include "runtime/MException.h"
#include "streams/MCompressionStream.h"
#include "streams/MMemoryStream.h"
#include "streams/MStream.h"

#include <algorithm>
#include <cstring>
#include <memory>

namespace MAlphaMaskDetail
{
using Block = std::unique_ptr<unsigned char[]>;

// A zeroed block of count bytes; null for none.
Block NewBlock(std::size_t count)
{
    return count == 0 ? Block() : Block(new unsigned char[count]());
}

[[noreturn]] void ThrowInvalid()
{
    throw MException(MStringT<60>("Alphamask stream content is invalid."));
}

// One field of the header: four bytes read with one Read, little-endian.
std::int32_t ReadInt32(MStream& stream)
{
    unsigned char b[4];
    if (stream.Read(b, 4) != 4)
        MStream::ThrowOperatorError();
    return static_cast<std::int32_t>(std::uint32_t(b[0]) | std::uint32_t(b[1]) << 8 | std::uint32_t(b[2]) << 16 |
                                     std::uint32_t(b[3]) << 24);
}

// The edge value of the anti-aliased shapes at squared distance d2 from
// the centre of a circle of radius r: C = r + 1 - sqrt(d2) limited to
// 0..1, as a byte rounded to nearest (ties to even).
int EdgeCoverage(long long r, long long d2)
{
    float c = float(r + 1) - MGeometry2D::Sqrt(float(d2));
    c = c < 0.0f ? 0.0f : c > 1.0f ? 1.0f : c;
    return MBitmapSampling::RoundToInt(c * 255.0f);
}

// The clipped rows and columns of a drawing member, in 64 bits so that no
// coordinate arithmetic overflows.
struct Clip
{
    long long x1, y1, x2, y2;
    explicit Clip(MRectT<int> const& r) : x1(r.x1), y1(r.y1), x2(r.x2), y2(r.y2) {}
    bool HasRow(long long y) const { return y >= y1 && y <= y2; }
    bool Has(long long x, long long y) const { return x >= x1 && x <= x2 && y >= y1 && y <= y2; }
};

// Combines amount into every byte of the rectangle cut to the clip.
template <class Op>
void FillBlock(MAlphaMask& mask, Clip const& clip, long long x1, long long y1, long long x2, long long y2, int amount)
{
    x1 = std::max<long long>(x1, clip.x1);
    y1 = std::max<long long>(y1, clip.y1);
    x2 = std::min<long long>(x2, clip.x2);
    y2 = std::min<long long>(y2, clip.y2);
    if (x2 < x1 || y2 < y1)
        return;
    std::size_t const count = std::size_t(x2 - x1 + 1);
    for (long long y = y1; y <= y2; ++y)
    {
        unsigned char* const row = &mask.At(int(x1), int(y));
        for (std::size_t i = 0; i < count; ++i)
            Op::Combine(row[i], amount);
    }
}

// The stretch's plan: the destination pixels written, the source position
// of the first and the source step per destination pixel along each axis.
struct StretchPlan
{
    long long l, t, r, b;
    float x1, y1, mx, my;
    int quality;
};

// What a stretch over a target clip and a source of w x h pixels covers:
// the target rectangle cut to the clip and to the source's edges, the
// source position of its first pixel, the source step per target pixel,
// and the quality (0 for a source of fewer than two pixels either way);
// false when nothing is written.
bool PlanStretch(StretchPlan& p, MRectT<int> const& rect, Clip const& clip, int w, int h, float x1, float y1, float x2,
                 float y2, int quality)
{
    using MBitmapSampling::TruncClamped;
    long long l = rect.x1, t = rect.y1, r = rect.x2, b = rect.y2;
    // Written so that a NaN corner draws nothing too.
    if (r < l || b < t || !(x1 <= x2) || !(y1 <= y2))
        return false;
    float const mx = r == l ? 0.0f : (x2 - x1) / float(r - l);
    float const my = b == t ? 0.0f : (y2 - y1) / float(b - t);
    float const ix = mx == 0.0f ? 0.0f : 1.0f / mx;
    float const iy = my == 0.0f ? 0.0f : 1.0f / my;
    if (l < clip.x1)
    {
        x1 += float(clip.x1 - l) * mx;
        l = clip.x1;
    }
    if (t < clip.y1)
    {
        y1 += float(clip.y1 - t) * my;
        t = clip.y1;
    }
    if (r > clip.x2)
    {
        x2 -= float(r - clip.x2) * mx;
        r = clip.x2;
    }
    if (b > clip.y2)
    {
        y2 -= float(b - clip.y2) * my;
        b = clip.y2;
    }
    if (r < l || b < t)
        return false;
    if (x1 < 0.0f)
    {
        l += -TruncClamped(x1 * ix);
        x1 = 0.0f;
    }
    if (y1 < 0.0f)
    {
        t += -TruncClamped(y1 * iy);
        y1 = 0.0f;
    }
    // The source edge only ever cuts: even where rounding would move the
    // end past the clipped one, the rows and columns stay inside the clip.
    if (float(w) <= x2)
        r = std::min<long long>(r, l + TruncClamped((float(w - 1) - x1) * ix));
    if (float(h) <= y2)
        b = std::min<long long>(b, t + TruncClamped((float(h - 1) - y1) * iy));
    if (r < l || b < t)
        return false;
    p = StretchPlan{l, t, r, b, x1, y1, mx, my, w < 2 || h < 2 ? 0 : quality};
    return true;
}

int ClampIndex(int i, int high)
{
    return i < 0 ? 0 : i > high ? high : i;
}

// A trunc kept to its low 8 bits, as the bilinear steps keep each value.
int LowByte(float v)
{
    return MBitmapSampling::TruncClamped(v) & 255;
}
} // namespace MAlphaMaskDetail

// ---------------------------------------------------------------------------
// Lifetime and storage.

MAlphaMask::MAlphaMask()
{
    Init();
}

MAlphaMask::~MAlphaMask()
{
    Clear();
}

void MAlphaMask::Init()
{
    Coverage = nullptr;
    CachedBitmap = nullptr;
    Width = 0;
    Height = 0;
    ClipRect = MRectT<int>();
}

void MAlphaMask::Clear()
{
    delete[] Coverage;
    delete CachedBitmap;
    DeleteTexture();
    Init();
}

void MAlphaMask::Adopt(unsigned char* block, int width, int height)
{
    Clear();
    if (block == nullptr)
        return;
    Coverage = block;
    Width = width;
    Height = height;
    ClipRect = MRectT<int>(0, 0, Width - 1, Height - 1);
}

void MAlphaMask::Create(MVector2DT<int> const& size)
{
    Clear();
    Adopt(MAlphaMaskDetail::NewBlock(PixelCount(size)).release(), size.x, size.y);
}

void MAlphaMask::Fill(unsigned char value)
{
    if (Coverage != nullptr)
        std::memset(Coverage, value, std::size_t(Width) * std::size_t(Height));
    delete CachedBitmap;
    CachedBitmap = nullptr;
}

// ---------------------------------------------------------------------------
// The "MASK" stream.

void MAlphaMask::Load(MStream& stream)
{
    namespace D = MAlphaMaskDetail;
    unsigned char magic[4];
    if (stream.Read(magic, 4) != 4)
        MStream::ThrowOperatorError();
    if (std::memcmp(magic, "MASK", 4) != 0)
        D::ThrowInvalid();
    std::int32_t const width = D::ReadInt32(stream);
    std::int32_t const height = D::ReadInt32(stream);
    D::ReadInt32(stream);
    D::ReadInt32(stream);
    // The header comes from outside: a size no image may have is refused
    // before anything is allocated.
    if (width < 0 || height < 0 || static_cast<long long>(width) * height > MaximumPixels)
        D::ThrowInvalid();
    std::size_t const count = std::size_t(width) * std::size_t(height);
    D::Block block(count == 0 ? nullptr : new unsigned char[count]);
    if (count != 0 && stream.Read(block.get(), static_cast<long long>(count)) != static_cast<long long>(count))
        D::ThrowInvalid();
    Adopt(block.release(), width, height);
}

void MAlphaMask::Load(void const* data, int size, char compressed)
{
    long long const bytes = size > 0 && data != nullptr ? size : 0;
    // The memory streams only read the attached bytes.
    void* const source = const_cast<void*>(data);
    if (compressed != 0)
    {
        try
        {
            MMemoryStream memory;
            memory.Attach(source, bytes);
            MZLibStream inflating;
            inflating.Reset(&memory, 0, 100);
            Load(inflating);
            return;
        }
        catch (MException const&)
        {
            // Not zlib data, damaged, cut short, or a wrong mask inside:
            // the raw form is tried next.
        }
    }
    MMemoryStream memory;
    memory.Attach(source, bytes);
    Load(memory);
}

// ---------------------------------------------------------------------------
// Resampling, quarter turns and the coloured bitmap.

void MAlphaMask::CreateSized(MAlphaMask const& source, MVector2DT<int> const& size, int quality)
{
    if (&source == this)
    {
        MAlphaMask resized;
        resized.CreateSized(source, size, quality);
        unsigned char* const block = resized.Coverage;
        resized.Coverage = nullptr;
        Adopt(block, resized.Width, resized.Height);
        SetModified();
        return;
    }
    std::size_t const count = PixelCount(size);
    MAlphaMaskDetail::Block block = MAlphaMaskDetail::NewBlock(count);
    bool const same = size.x == source.Width && size.y == source.Height;
    if (same && count != 0)
        std::memcpy(block.get(), source.Coverage, count);
    Adopt(block.release(), size.x, size.y);
    if (!same && Coverage != nullptr)
    {
        // Nearest sampling never widens a mask.
        int const q = size.x > source.Width && quality < 1 ? 1 : quality;
        StretchBlt(MRectT<int>(0, 0, Width - 1, Height - 1), source, 0.0f, 0.0f, float(source.Width - 1),
                   float(source.Height - 1), MAlphaOp::Set{255}, q);
    }
    SetModified();
}

void MAlphaMask::ChangeSize(MVector2DT<int> const& size, int quality)
{
    if (size.x == Width && size.y == Height)
        return;
    CreateSized(*this, size, quality);
}

void MAlphaMask::GetRotatedL(MAlphaMask& destination) const
{
    int const w = Width, h = Height;
    MAlphaMaskDetail::Block block = MAlphaMaskDetail::NewBlock(std::size_t(w) * std::size_t(h));
    // Destination (y, w - 1 - x) in a mask h pixels wide.
    for (int y = 0; y < h && Coverage != nullptr; ++y)
        for (int x = 0; x < w; ++x)
            block[std::size_t(w - 1 - x) * std::size_t(h) + std::size_t(y)] = At(x, y);
    destination.Adopt(block.release(), h, w);
}

void MAlphaMask::GetRotatedR(MAlphaMask& destination) const
{
    int const w = Width, h = Height;
    MAlphaMaskDetail::Block block = MAlphaMaskDetail::NewBlock(std::size_t(w) * std::size_t(h));
    // Destination (h - 1 - y, x) in a mask h pixels wide.
    for (int y = 0; y < h && Coverage != nullptr; ++y)
        for (int x = 0; x < w; ++x)
            block[std::size_t(x) * std::size_t(h) + std::size_t(h - 1 - y)] = At(x, y);
    destination.Adopt(block.release(), h, w);
}

MBitmap& MAlphaMask::GetBitmap(MColor colour)
{
    if (CachedBitmap != nullptr && CachedColor == colour)
        return *CachedBitmap;
    auto bitmap = std::make_unique<MBitmap>(MVector2DT<int>(Width, Height));
    if (bitmap->Pixels != nullptr)
    {
        // One word per coverage value, so the loop is a table lookup.
        std::uint32_t words[256];
        for (int c = 0; c < 256; ++c)
            words[c] = MColor(colour.R, colour.G, colour.B, std::uint8_t(((colour.A + 1) * c) >> 8)).GetWord();
        std::size_t const count = std::size_t(Width) * std::size_t(Height);
        unsigned char* const out = bitmap->Pixels;
        for (std::size_t i = 0; i < count; ++i)
            std::memcpy(out + 4 * i, &words[Coverage[i]], 4);
    }
    delete CachedBitmap;
    CachedBitmap = bitmap.release();
    CachedColor = colour;
    return *CachedBitmap;
}

// ---------------------------------------------------------------------------
// The drawing members.

template <class Op>
void MAlphaMask::AlphaMask(MRectT<int> rect, MAlphaMask& source, MVector2DT<int> sourcePoint, Op op, int invert)
{
    if (Coverage == nullptr || source.Coverage == nullptr || ClipBlockTransfer(rect, source, sourcePoint))
        return;
    int const value = op.Value;
    std::size_t const count = std::size_t(rect.x2 - rect.x1 + 1);
    for (int y = rect.y1; y <= rect.y2; ++y)
    {
        unsigned char const* const from = &source.At(sourcePoint.x, sourcePoint.y + (y - rect.y1));
        unsigned char* const to = &At(rect.x1, y);
        if (invert != 0)
            for (std::size_t i = 0; i < count; ++i)
                Op::Combine(to[i], MAlphaOp::Amount(255 - from[i], value));
        else
            for (std::size_t i = 0; i < count; ++i)
                Op::Combine(to[i], MAlphaOp::Amount(from[i], value));
    }
}

template <class Op, class Source>
void MAlphaMask::StretchBlt(MRectT<int> rect, Source const& source, float x1, float y1, float x2, float y2, Op op,
                            int quality)
{
    namespace D = MAlphaMaskDetail;
    using MBitmapSampling::RoundToInt;
    using MBitmapSampling::TruncClamped;
    D::StretchPlan p;
    // A source below 2 pixels is sampled nearest whatever the quality;
    // otherwise a quality other than 0..2 writes nothing.
    if (Coverage == nullptr || source.Coverage == nullptr ||
        !D::PlanStretch(p, rect, D::Clip(ClipRect), source.Width, source.Height, x1, y1, x2, y2, quality) ||
        p.quality < 0 || p.quality > 2)
        return;
    int const w = source.Width, h = source.Height, v = op.Value;
    unsigned char const* const s = source.Coverage;
    std::size_t const stride = std::size_t(w);
    for (long long i = 0; i <= p.b - p.t; ++i)
    {
        float const wy = p.y1 + float(i) * p.my;
        unsigned char* const row = &At(int(p.l), int(p.t + i));
        if (p.quality == 0)
        {
            unsigned char const* const from = s + std::size_t(D::ClampIndex(RoundToInt(wy), h - 1)) * stride;
            for (long long j = 0; j <= p.r - p.l; ++j)
            {
                int const c = from[D::ClampIndex(RoundToInt(p.x1 + float(j) * p.mx), w - 1)];
                Op::Combine(row[j], ((c + 1) * v) >> 8);
            }
            continue;
        }
        int const cy = D::ClampIndex(TruncClamped(wy), h - 2);
        float const fy = wy - float(cy);
        unsigned char const* const upper = s + std::size_t(cy) * stride;
        unsigned char const* const lower = upper + stride;
        for (long long j = 0; j <= p.r - p.l; ++j)
        {
            float const u = p.x1 + float(j) * p.mx;
            int const cx = D::ClampIndex(TruncClamped(u), w - 2);
            float const fx = u - float(cx);
            float const gx = 1.0f - fx;
            int const top = D::LowByte(float(upper[cx + 1]) * fx + float(upper[cx]) * gx);
            int const bottom = D::LowByte(float(lower[cx + 1]) * fx + float(lower[cx]) * gx);
            int const c = D::LowByte(float(bottom - top) * fy + float(top));
            Op::Combine(row[j], ((c + 1) * v) >> 8);
        }
    }
}

template <class Op>
void MAlphaMask::FillCircle(MVector2DT<int> const& centre, int radius, Op op)
{
    namespace D = MAlphaMaskDetail;
    if (Coverage == nullptr || radius <= 0)
        return;
    D::Clip const clip(ClipRect);
    long long const cx = centre.x, cy = centre.y, r = radius;
    if (cx - r > clip.x2 || cx + r < clip.x1 || cy - r > clip.y2 || cy + r < clip.y1)
        return;
    int const value = op.Value;
    int const full = MAlphaOp::Amount(255, value);
    long long const jTop = std::max<long long>(-r, clip.y1 - cy), jBottom = std::min<long long>(r, clip.y2 - cy);
    double const r2 = double(r) * double(r);
    for (long long j = jTop; j <= jBottom; ++j)
    {
        double const a = double(j < 0 ? -j : j) - 0.5;
        float const u = float(r2 - a * a);
        long long const half = MBitmapSampling::TruncClamped(MGeometry2D::Sqrt(u) + 0.5f);
        long long const k0 = std::max<long long>(-half, clip.x1 - cx), k1 = std::min<long long>(half, clip.x2 - cx);
        if (k1 < k0)
            continue;
        // The span's first pixel; pixel k of the row is span[k - k0].
        unsigned char* const span = &At(int(cx + k0), int(cy + j));
        auto const edge = [&](long long k)
        {
            Op::Combine(span[k - k0], MAlphaOp::Amount(D::EdgeCoverage(r, k * k + j * j), value));
        };
        if ((j == jTop && jTop < 0) || j == jBottom)
        {
            for (long long k = k0; k <= k1; ++k)
                edge(k);
            continue;
        }
        edge(k0);
        std::size_t const inner = k1 > k0 ? std::size_t(k1 - k0 - 1) : 0;
        for (std::size_t i = 1; i <= inner; ++i)
            Op::Combine(span[i], full);
        if (k1 > k0)
            edge(k1);
    }
}

template <class Op>
void MAlphaMask::FillRoundRectangle(MRectT<int> rect, int radius, Op op)
{
    namespace D = MAlphaMaskDetail;
    if (Coverage == nullptr || rect.IsEmpty())
        return;
    D::Clip const clip(ClipRect);
    long long const l = rect.x1, t = rect.y1, r = rect.x2, b = rect.y2;
    // A negative radius would stretch the bands beyond the rectangle.
    long long const R =
        std::min<long long>(std::max<long long>(radius, 0), std::min<long long>((r - l) / 2, (b - t) / 2));
    int const value = op.Value;
    int const full = MAlphaOp::Amount(255, value);
    if (R == 0)
    {
        D::FillBlock<Op>(*this, clip, l, t, r, b, full);
        return;
    }
    D::FillBlock<Op>(*this, clip, l + R, t, r - R - 1, t + R - 1, full);
    D::FillBlock<Op>(*this, clip, l + R, b - R, r - R - 1, b, full);
    D::FillBlock<Op>(*this, clip, l, t + R, r, b - R - 1, full);

    float const fr = float(R);
    auto const halfWidth = [fr](long long m)
    {
        float const a = float(m < 0 ? -m : m) - 0.5f;
        return (long long)MBitmapSampling::TruncClamped(MGeometry2D::Sqrt(fr * fr - a * a) + 0.99f);
    };
    auto const edgeAt = [&](long long x, long long y, long long k, long long m)
    {
        if (clip.Has(x, y))
            Op::Combine(At(int(x), int(y)), MAlphaOp::Amount(D::EdgeCoverage(R, k * k + m * m), value));
    };
    // The top and the bottom row: h = H(R) pixels left of the left corner
    // centre and h + 1 from the right corner centre, at vertical distance R.
    auto const endRow = [&](long long y)
    {
        if (!clip.HasRow(y))
            return;
        long long const h = halfWidth(R);
        for (long long x = std::max<long long>(l + R - h, clip.x1); x <= std::min<long long>(l + R - 1, clip.x2); ++x)
            edgeAt(x, y, x - (l + R), R);
        for (long long x = std::max<long long>(r - R, clip.x1); x <= std::min<long long>(r - R + h, clip.x2); ++x)
            edgeAt(x, y, x - (r - R), R);
    };
    // A corner row at distance m from its corner centres' row y - m.
    auto const cornerRow = [&](long long y, long long m)
    {
        long long const h = halfWidth(m);
        edgeAt(l + R - h, y, h, m);
        edgeAt(r - R + h, y, h, m);
        D::FillBlock<Op>(*this, clip, l + R - h + 1, y, l + R - 1, y, full);
        D::FillBlock<Op>(*this, clip, r - R, y, r - R + h - 1, y, full);
    };
    endRow(t);
    // Upper corner rows t + 1 .. t + R - 1 (m = 1 - R .. -1) and lower ones
    // b - R .. b - 1 (m = 0 .. R - 1), only those within the clip's rows.
    for (long long y = std::max<long long>(t + 1, clip.y1); y <= std::min<long long>(t + R - 1, clip.y2); ++y)
        cornerRow(y, y - (t + R));
    for (long long y = std::max<long long>(b - R, clip.y1); y <= std::min<long long>(b - 1, clip.y2); ++y)
        cornerRow(y, y - (b - R));
    endRow(b);
}

template void MAlphaMask::AlphaMask<MAlphaOp::Add>(MRectT<int>, MAlphaMask&, MVector2DT<int>, MAlphaOp::Add, int);
template void MAlphaMask::StretchBlt<MAlphaOp::Set, MAlphaMask>(MRectT<int>, MAlphaMask const&, float, float, float,
                                                                float, MAlphaOp::Set, int);
template void MAlphaMask::FillCircle<MAlphaOp::Add>(MVector2DT<int> const&, int, MAlphaOp::Add);
template void MAlphaMask::FillCircle<MAlphaOp::Set>(MVector2DT<int> const&, int, MAlphaOp::Set);
template void MAlphaMask::FillRoundRectangle<MAlphaOp::Set>(MRectT<int>, int, MAlphaOp::Set);
