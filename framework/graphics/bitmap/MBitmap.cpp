#include "bitmap/MBitmap.h"

#include "opengl/MOpenGLTexture.h"
#include "runtime/MException.h"
#include "text/MStringFormatter.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <memory>

namespace
{
// The palettised block: the palette, the index plane pointer, the indices.
constexpr std::size_t PaletteBytes = sizeof(MPalette);
constexpr std::size_t IndexOffset = PaletteBytes + sizeof(unsigned char*);
static_assert(sizeof(MPalette) == 1024 && IndexOffset == 1032, "the palettised block starts with 1032 bytes");

// A palettised block of count indices whose index plane pointer points at
// its own indices; palette and indices 0.
std::unique_ptr<unsigned char[]> NewPalettisedBlock(std::size_t count)
{
    std::unique_ptr<unsigned char[]> block(new unsigned char[IndexOffset + count]());
    unsigned char* const indices = block.get() + IndexOffset;
    std::memcpy(block.get() + PaletteBytes, &indices, sizeof indices);
    return block;
}

std::uint32_t Word(MColor c)
{
    return c.GetWord();
}

// f on every pixel of a 32-bit bitmap or every palette entry of a
// palettised one.
template <class F>
void ForEachColor(MBitmap& bitmap, F f)
{
    if (bitmap.Pixels == nullptr)
        return;
    MColor* colors = bitmap.Palletized ? bitmap.GetPalette().Colors : &bitmap.PixelAt(0, 0);
    std::size_t const count = bitmap.Palletized ? 256 : std::size_t(bitmap.Width) * std::size_t(bitmap.Height);
    for (std::size_t i = 0; i < count; ++i)
        f(colors[i]);
}

std::uint8_t ClampByte(long long v)
{
    return static_cast<std::uint8_t>(v < 0 ? 0 : v > 255 ? 255 : v);
}

// x * 255 rounded to nearest (ties to even, the default rounding of the
// processor), kept within +-2^40 so that the integer arithmetic after it
// cannot overflow (the adjustments come from stored settings); NaN gives 0.
// The bound changes no result: beyond it every channel saturates.
long long ScaledByte(double x)
{
    double const scaled = x * 255.0;
    if (!(scaled == scaled))
        return 0;
    double const bound = 1099511627776.0;
    return std::llrint(std::clamp(scaled, -bound, bound));
}

// s * factor in single precision truncated toward zero. A product beyond
// any byte only saturates the result, so it is bounded before the
// conversion; NaN counts as 0.
long long TruncatedProduct(std::uint8_t s, float factor)
{
    float const product = std::truncf(float(s) * factor);
    if (!(product == product))
        return 0;
    return static_cast<long long>(std::clamp(product, -1e9f, 1e9f));
}
} // namespace

// ---------------------------------------------------------------------------
// The base: clipping and the texture.

std::size_t MBaseBitmap::PixelCount(MVector2DT<int> size)
{
    if (size.x <= 0 || size.y <= 0)
        return 0;
    long long const count = static_cast<long long>(size.x) * size.y;
    if (count > MaximumPixels)
        throw MException(
            MStringFormatter(MStringT<60>("Image of {0} x {1} pixels is too large.")).arg(size.x).arg(size.y));
    return std::size_t(count);
}

MBaseBitmap::~MBaseBitmap()
{
    DeleteTexture();
}

void MBaseBitmap::DeleteTexture()
{
    delete Texture;
    Texture = nullptr;
}

void MBaseBitmap::SetClipRect(MRectT<int> const& rect)
{
    ClipRect = MRectT<int>(std::max(0, rect.x1), std::max(0, rect.y1), std::min(rect.x2, Width - 1),
                           std::min(rect.y2, Height - 1));
}

bool MBaseBitmap::ClipRectangle(MRectT<int>& rect) const
{
    rect.x1 = std::max(rect.x1, ClipRect.x1);
    rect.y1 = std::max(rect.y1, ClipRect.y1);
    rect.x2 = std::min(rect.x2, ClipRect.x2);
    rect.y2 = std::min(rect.y2, ClipRect.y2);
    return rect.IsEmpty();
}

bool MBaseBitmap::ClipBlockTransfer(MRectT<int>& dest, MBaseBitmap const& source, MVector2DT<int>& point) const
{
    if (dest.IsEmpty())
        return true;
    // In 64 bits: a destination far outside the clip moves the point by more
    // than an int holds. Whatever remains lies inside the clip and its point
    // inside the source, so those results fit again; the corners of an empty
    // remainder are stored limited to int.
    long long x1 = dest.x1, y1 = dest.y1, x2 = dest.x2, y2 = dest.y2, px = point.x, py = point.y;
    if (x1 < ClipRect.x1)
    {
        px += ClipRect.x1 - x1;
        x1 = ClipRect.x1;
    }
    if (y1 < ClipRect.y1)
    {
        py += ClipRect.y1 - y1;
        y1 = ClipRect.y1;
    }
    if (px < 0)
    {
        x1 -= px;
        px = 0;
    }
    if (py < 0)
    {
        y1 -= py;
        py = 0;
    }
    x2 = std::min<long long>(x2, ClipRect.x2);
    y2 = std::min<long long>(y2, ClipRect.y2);
    if (x2 - x1 + px >= source.Width)
        x2 = x1 - px + source.Width - 1;
    if (y2 - y1 + py >= source.Height)
        y2 = y1 - py + source.Height - 1;
    auto const store = [](long long v)
    {
        return int(std::clamp<long long>(v, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
    };
    dest = MRectT<int>(store(x1), store(y1), store(x2), store(y2));
    point = MVector2DT<int>(store(px), store(py));
    return x2 < x1 || y2 < y1;
}

// ---------------------------------------------------------------------------
// Lifetime, creation and copying.

MBitmap::MBitmap()
{
    Init();
}

MBitmap::MBitmap(MVector2DT<int> size)
{
    Init();
    Create(size);
}

MBitmap::MBitmap(MBitmap const& other) : MBaseBitmap()
{
    Init();
    Duplicate(other);
}

MBitmap& MBitmap::operator=(MBitmap const& other)
{
    // Clearing first would free the pixels about to be copied.
    if (&other == this)
        return *this;
    Clear();
    Duplicate(other);
    return *this;
}

MBitmap::~MBitmap()
{
    Clear();
}

void MBitmap::Init()
{
    Pixels = nullptr;
    Palletized = 0;
    Texture = nullptr;
    Width = 0;
    Height = 0;
    ClipRect = MRectT<int>();
}

void MBitmap::Clear()
{
    DeleteTexture();
    delete[] Pixels;
    Init();
}

void MBitmap::Duplicate(MBitmap const& other)
{
    if (&other == this)
        return;
    // The copy is made before anything is released, so that a failed
    // allocation leaves this bitmap whole.
    std::size_t const count = std::size_t(other.Width) * std::size_t(other.Height);
    std::unique_ptr<unsigned char[]> store;
    if (other.Pixels != nullptr && other.Palletized)
    {
        store = NewPalettisedBlock(count);
        std::memcpy(store.get(), other.Pixels, PaletteBytes);
        std::memcpy(store.get() + IndexOffset, other.IndexPlane(), count);
    }
    else if (other.Pixels != nullptr)
    {
        store.reset(new unsigned char[count * 4]);
        std::memcpy(store.get(), other.Pixels, count * 4);
    }
    Clear();
    Pixels = store.release();
    Palletized = Pixels != nullptr ? other.Palletized : 0;
    Width = Pixels != nullptr ? other.Width : 0;
    Height = Pixels != nullptr ? other.Height : 0;
    ClipRect = MRectT<int>(0, 0, Width - 1, Height - 1);
    SetModified();
}

void MBitmap::Create(MVector2DT<int> const& size)
{
    if (Pixels != nullptr && Palletized == 0 && size.x == Width && size.y == Height)
    {
        SetModified();
        return;
    }
    Clear();
    std::size_t const count = PixelCount(size);
    if (count == 0)
        return;
    Pixels = new unsigned char[count * 4];
    std::memset(Pixels, 255, count * 4);
    Width = size.x;
    Height = size.y;
    ClipRect = MRectT<int>(0, 0, Width - 1, Height - 1);
    SetModified();
}

void MBitmap::CreatePalletized(MVector2DT<int> const& size)
{
    if (Pixels != nullptr && Palletized != 0 && size.x == Width && size.y == Height)
    {
        SetModified();
        return;
    }
    Clear();
    std::size_t const count = PixelCount(size);
    if (count == 0)
        return;
    Pixels = NewPalettisedBlock(count).release();
    Palletized = 1;
    Width = size.x;
    Height = size.y;
    ClipRect = MRectT<int>(0, 0, Width - 1, Height - 1);
    SetModified();
}

void MBitmap::CreatePalletized(MVector2DT<int> const& size, MPalette const& palette)
{
    CreatePalletized(size);
    if (Pixels != nullptr)
        GetPalette() = palette;
}

void MBitmap::MakeNonpalletized()
{
    if (Palletized == 0 || Pixels == nullptr)
        return;
    std::size_t const count = std::size_t(Width) * std::size_t(Height);
    std::unique_ptr<unsigned char[]> store(new unsigned char[count * 4]);
    MColor const* const palette = GetPalette().Colors;
    unsigned char const* const indices = IndexPlane();
    for (std::size_t i = 0; i < count; ++i)
        std::memcpy(store.get() + 4 * i, &palette[indices[i]], 4);
    DeleteTexture();
    delete[] Pixels;
    Pixels = store.release();
    Palletized = 0;
    ClipRect = MRectT<int>(0, 0, Width - 1, Height - 1);
    SetModified();
}

unsigned char* MBitmap::IndexPlane() const
{
    unsigned char* plane;
    std::memcpy(&plane, Pixels + PaletteBytes, sizeof plane);
    return plane;
}

void MBitmap::TakeStore(MBitmap& other)
{
    if (&other == this)
        return;
    DeleteTexture();
    delete[] Pixels;
    Pixels = other.Pixels;
    Palletized = other.Palletized;
    Width = other.Width;
    Height = other.Height;
    ClipRect = MRectT<int>(0, 0, Width - 1, Height - 1);
    other.Pixels = nullptr;
    other.Clear();
    SetModified();
}

// ---------------------------------------------------------------------------
// The unblended fast operations.

void MBitmap::BitBltFast(MRectT<int> dest, MBitmap& source, MVector2DT<int> point)
{
    if (Palletized || source.Palletized || Pixels == nullptr || source.Pixels == nullptr)
        return;
    if (ClipBlockTransfer(dest, source, point))
        return;
    std::size_t const rowBytes = std::size_t(dest.x2 - dest.x1 + 1) * 4;
    int const rows = dest.y2 - dest.y1 + 1;
    // Within one bitmap a block moved down is copied bottom row first, and
    // memmove orders the bytes of each row, so every pixel is read before
    // it is overwritten.
    bool const upward = &source == this && point.y < dest.y1;
    for (int i = 0; i < rows; ++i)
    {
        int const row = upward ? rows - 1 - i : i;
        std::memmove(&PixelAt(dest.x1, dest.y1 + row), &source.PixelAt(point.x, point.y + row), rowBytes);
    }
    SetModified();
}

void MBitmap::FillRectangleFast(MRectT<int> rect, MColor color)
{
    if (Palletized || Pixels == nullptr || ClipRectangle(rect))
        return;
    std::uint32_t const word = Word(color);
    std::size_t const count = std::size_t(rect.x2 - rect.x1 + 1);
    for (int y = rect.y1; y <= rect.y2; ++y)
    {
        // The pixels as 32-bit words: one store per pixel.
        auto* const row = reinterpret_cast<std::uint32_t*>(&PixelAt(rect.x1, y));
        std::fill_n(row, count, word);
    }
    SetModified();
}

void MBitmap::Fill(MColor color)
{
    if (Pixels != nullptr && Palletized)
        std::fill_n(GetPalette().Colors, 256, color);
    else if (Pixels != nullptr)
        std::fill_n(reinterpret_cast<std::uint32_t*>(Pixels), std::size_t(Width) * std::size_t(Height), Word(color));
    SetModified();
}

// ---------------------------------------------------------------------------
// The quarter turn.

void MBitmap::RotateRight()
{
    if (Pixels == nullptr)
        return;
    int const w = Width, h = Height;
    std::size_t const count = std::size_t(w) * std::size_t(h);
    std::unique_ptr<unsigned char[]> store;
    // New pixel (x, y) = old pixel (y, h - 1 - x), in the new size (h, w).
    if (Palletized)
    {
        store = NewPalettisedBlock(count);
        std::memcpy(store.get(), Pixels, PaletteBytes);
        unsigned char const* const from = IndexPlane();
        unsigned char* const to = store.get() + IndexOffset;
        for (int y = 0; y < w; ++y)
            for (int x = 0; x < h; ++x)
                to[std::size_t(y) * h + x] = from[std::size_t(h - 1 - x) * w + y];
    }
    else
    {
        store.reset(new unsigned char[count * 4]);
        auto const* const from = reinterpret_cast<std::uint32_t const*>(Pixels);
        auto* const to = reinterpret_cast<std::uint32_t*>(store.get());
        for (int y = 0; y < w; ++y)
            for (int x = 0; x < h; ++x)
                to[std::size_t(y) * h + x] = from[std::size_t(h - 1 - x) * w + y];
    }
    DeleteTexture();
    delete[] Pixels;
    Pixels = store.release();
    Width = h;
    Height = w;
    ClipRect = MRectT<int>(0, 0, Width - 1, Height - 1);
    SetModified();
}

// ---------------------------------------------------------------------------
// The whole-image adjustments.

void MBitmap::Invert()
{
    ForEachColor(*this,
                 [](MColor& c)
                 {
                     c.R = std::uint8_t(255 - c.R);
                     c.G = std::uint8_t(255 - c.G);
                     c.B = std::uint8_t(255 - c.B);
                 });
    SetModified();
}

void MBitmap::SetAlpha(unsigned char alpha)
{
    ForEachColor(*this, [alpha](MColor& c) { c.A = alpha; });
    SetModified();
}

void MBitmap::FixZeroAlpha()
{
    if (Palletized || Pixels == nullptr)
        return;
    int const w = Width, h = Height;
    MColor* const p = Colors();
    MColor const marker(255, 0, 0, 0);
    std::size_t const count = std::size_t(w) * std::size_t(h);

    // Every transparent pixel gets the marker.
    for (std::size_t i = 0; i < count; ++i)
        if (p[i].A == 0)
            p[i] = marker;

    // The transparent pixels next to a visible one, column by column, take
    // the colour of their most opaque neighbour (the first of the
    // order below on a tie) and start the work list. Only visible pixels
    // win, and those never change, so the scan order fixes only the order
    // of the list.
    static constexpr int Neighbours[8][2] = {{-1, -1}, {-1, 0}, {-1, 1}, {0, -1}, {0, 1}, {1, -1}, {1, 0}, {1, 1}};
    // Each transparent pixel enters the list at most once (a pixel that
    // enters no longer holds the marker), so w * h entries always suffice.
    std::unique_ptr<std::uint32_t[]> list(new std::uint32_t[count]);
    std::size_t listed = 0;
    for (int x = 0; x < w; ++x)
        for (int y = 0; y < h; ++y)
        {
            MColor& pixel = p[std::size_t(y) * w + x];
            if (pixel.A != 0)
                continue;
            MColor const* winner = nullptr;
            for (auto const& n : Neighbours)
            {
                int const nx = x + n[0], ny = y + n[1];
                if (nx < 0 || ny < 0 || nx >= w || ny >= h)
                    continue;
                MColor const& candidate = p[std::size_t(ny) * w + nx];
                if (candidate.A > 0 && (winner == nullptr || candidate.A > winner->A))
                    winner = &candidate;
            }
            if (winner == nullptr)
                continue;
            // The marker is never produced as a real colour.
            pixel = winner->R == 255 && winner->G == 0 && winner->B == 0 ? MColor(254, 0, 0, 0)
                                                                         : MColor(winner->R, winner->G, winner->B, 0);
            list[listed++] = std::uint32_t(std::size_t(y) * w + x);
        }

    // The colours spread diagonally to marked pixels, the list growing
    // while it is worked through.
    static constexpr int Diagonals[4][2] = {{-1, -1}, {-1, 1}, {1, -1}, {1, 1}};
    for (std::size_t i = 0; i < listed; ++i)
    {
        int const x = int(list[i] % std::uint32_t(w)), y = int(list[i] / std::uint32_t(w));
        MColor const q = p[list[i]];
        for (auto const& n : Diagonals)
        {
            int const nx = x + n[0], ny = y + n[1];
            if (nx < 0 || ny < 0 || nx >= w || ny >= h)
                continue;
            std::size_t const at = std::size_t(ny) * w + nx;
            if (p[at] == marker && listed < count)
            {
                p[at] = q;
                list[listed++] = std::uint32_t(at);
            }
        }
    }
}

void MBitmap::AdjustContrastBrightness(double contrast, double brightness)
{
    long long const c = ScaledByte(contrast), b = ScaledByte(brightness);
    if (c != 255 || b != 0)
    {
        // Signed division truncating toward zero.
        auto const channel = [c, b](std::uint8_t v)
        {
            return ClampByte((v - 127) * c / 255 + 127 + b);
        };
        ForEachColor(*this,
                     [&channel](MColor& color)
                     {
                         color.R = channel(color.R);
                         color.G = channel(color.G);
                         color.B = channel(color.B);
                     });
    }
    SetModified();
}

void MBitmap::AdjustHSV(double hue, double saturation, double value)
{
    long long const dh = ScaledByte(hue), ds = ScaledByte(saturation), dv = ScaledByte(value);
    if (dh != 0 || ds != 0 || dv != 0)
        ForEachColor(*this,
                     [dh, ds, dv](MColor& color)
                     {
                         std::uint8_t h, s, v;
                         color.GetHSV(h, s, v);
                         // The hue modulo 256 also for a negative offset.
                         color.SetHSV(std::uint8_t((h + dh) & 255), ClampByte((ds + 256) * s / 256), ClampByte(v + dv));
                     });
    SetModified();
}

void MBitmap::ChangeSaturation(int offset, float factor)
{
    ForEachColor(*this,
                 [offset, factor](MColor& color)
                 {
                     std::uint8_t h, s, v;
                     color.GetHSV(h, s, v);
                     color.SetHSV(h, ClampByte(offset + TruncatedProduct(s, factor)), v);
                 });
    SetModified();
}

void MBitmap::InvertBrightness()
{
    ForEachColor(*this,
                 [](MColor& color)
                 {
                     int const m = std::max(color.R, std::max(color.G, color.B));
                     if (m == 0)
                     {
                         color.R = color.G = color.B = 255;
                         return;
                     }
                     color.R = std::uint8_t(color.R * (255 - m) / m);
                     color.G = std::uint8_t(color.G * (255 - m) / m);
                     color.B = std::uint8_t(color.B * (255 - m) / m);
                 });
    SetModified();
}
