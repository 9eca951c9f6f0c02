#pragma once

// The check the image readers' fuzz targets share: a reader either raises
// an MException or leaves a bitmap whose store matches its size, within the
// bitmap bound, with its clip over the whole of it.
#include "FuzzStore.h"
#include "bitmap/MBitmap.h"
#include "runtime/MException.h"

#include <cstdlib>

namespace FuzzImageCheck
{
inline void Check(MBitmap const& bitmap)
{
    if (bitmap.Width < 0 || bitmap.Height < 0)
        std::abort();
    long long const count = static_cast<long long>(bitmap.Width) * bitmap.Height;
    if (count > MBaseBitmap::MaximumPixels || (bitmap.Pixels == nullptr) != (count == 0))
        std::abort();
    if (count == 0)
        return;
    if (bitmap.ClipRect != MRectT<int>(0, 0, bitmap.Width - 1, bitmap.Height - 1))
        std::abort();
    unsigned char const* bytes = bitmap.Palletized ? bitmap.IndexPlane() : bitmap.Pixels;
    FuzzStore::CheckReadable(bytes, std::size_t(count) * (bitmap.Palletized ? 1 : 4));
}

template <typename Load>
void Run(Load&& load)
{
    MBitmap bitmap;
    bitmap.Create(MVector2DT<int>(2, 2));
    try
    {
        load(bitmap);
    }
    catch (MException const&)
    {
        return;
    }
    Check(bitmap);
}
} // namespace FuzzImageCheck
