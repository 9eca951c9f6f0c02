#include "bitmap/MBitmap.h"

#include "runtime/MException.h"
#include "text/MStringFormatter.h"

#include <cstring>

namespace
{
// 256 MiB of pixels: every reader and resize inherits one bound.
constexpr long long MaximumPixels = 1ll << 26;
} // namespace

MBitmap::MBitmap(MVector2DT<int> size)
{
    Create(size);
}

MBitmap::~MBitmap()
{
    Clear();
}

void MBitmap::Create(MVector2DT<int> size)
{
    // The same size keeps the pixels as they are.
    if (Pixels != nullptr && Palletized == 0 && size.x == Width && size.y == Height)
        return;
    Clear();
    if (size.x <= 0 || size.y <= 0)
        return;
    long long const count = static_cast<long long>(size.x) * size.y;
    if (count > MaximumPixels)
        throw MException(
            MStringFormatter(MStringT<60>("Image of {0} x {1} pixels is too large.")).arg(size.x).arg(size.y));
    Pixels = new unsigned char[std::size_t(count) * 4];
    std::memset(Pixels, 255, std::size_t(count) * 4);
    Width = size.x;
    Height = size.y;
    ClipRect = MRectT<int>(0, 0, Width - 1, Height - 1);
}

void MBitmap::Clear()
{
    delete[] Pixels;
    Pixels = nullptr;
    Palletized = 0;
    Width = 0;
    Height = 0;
    ClipRect = MRectT<int>();
}
