#pragma once

// What the tests of the software drawer's slots and entries share (the
// slots, the lines, the polygons and graphs, the stretched blits, the
// rounded rectangles and circles, and those of text and the OpenGL drawer):
// a bitmap's bytes to compare whole, two plain targets, and for the guard
// every slot runs under, the fatal-exception reports collected in order, an
// exception that is not an MException and an operand that throws after its
// third pixel.

#include "bitmap/MBitmap.h"
#include "kernel/text/MStringTestSupport.h"
#include "runtime/MException.h"

#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

namespace DrawerTestSupport
{
// Every byte of the bitmap's pixels (a palettised one's palette block and
// indices); empty for a bitmap without pixels.
inline std::vector<unsigned char> Bytes(MBitmap const& b)
{
    std::size_t const n = b.Palletized ? 1032 + std::size_t(b.Width) * b.Height : std::size_t(b.Width) * b.Height * 4;
    return b.Pixels != nullptr ? std::vector<unsigned char>(b.Pixels, b.Pixels + n) : std::vector<unsigned char>();
}

// An opaque black target: under Add of (k * (s + 1)) >> 8 with s = 255 its
// red channel shows the weight itself, and a pixel painted twice the sum.
inline MBitmap Black(int w, int h)
{
    MBitmap bitmap(MVector2DT<int>(w, h));
    bitmap.Fill(MColor(0, 0, 0, 255));
    return bitmap;
}

// A target of alpha 200 whose colours differ from pixel to pixel.
inline MBitmap Background(int w, int h)
{
    MBitmap bitmap(MVector2DT<int>(w, h));
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            bitmap.PixelAt(x, y) = MColor(std::uint8_t(x * 13 + y), std::uint8_t(y * 29), std::uint8_t(x ^ y), 200);
    return bitmap;
}

// The texts the fatal-exception observer Observe was handed, in order (a
// test installs it with MSetFatalExceptionObserver, clears Reported before
// each case and puts the previous observer back at the end).
inline std::vector<std::string> Reported;
inline void Observe(MStringT<60> const& text)
{
    Reported.push_back(Text(text));
}

// An exception the guard does not know: it reports it with the place name.
struct StdError : std::runtime_error
{
    explicit StdError(MStringT<60> const&) : std::runtime_error("not ours") {}
};

// An operand that paints its first three pixels and throws at the fourth.
template <class Exception>
struct Throwing
{
    MColor Color;
    int* Drawn;
    void ProcessShapePixel(MBitmap& target, int x, int y, unsigned char, int) const
    {
        if (++*Drawn > 3)
            throw Exception(MStringT<60>("thrown while drawing"));
        target.PixelAt(x, y) = Color;
    }
};
} // namespace DrawerTestSupport
