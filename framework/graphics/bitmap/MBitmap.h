#pragma once

#include "color/MColor.h"
#include "containers/MVector2D.h"
#include "geometry/MRect.h"

#include <cstddef>
#include <cstdint>

// The part of an image shared by bitmaps and coverage masks: the size in
// pixels (0 x 0 when empty) and the clip rectangle (inclusive corners; the
// empty (0, 0, -1, -1) for an empty image) to which every drawing operation
// cuts what it draws.
class MBaseBitmap
{
public:
    MBaseBitmap() = default;
    MBaseBitmap(MBaseBitmap const&) = delete;
    MBaseBitmap& operator=(MBaseBitmap const&) = delete;
    virtual ~MBaseBitmap() = default;

    std::int32_t Width = 0;
    std::int32_t Height = 0;
    MRectT<int> ClipRect;
};

// The framework's image of 32-bit pixels: Width x Height colours (bytes R,
// G, B, A), row-major, top row first, the row stride exactly Width pixels.
// The bitmap owns its pixel store outright. The colour operations and the
// drawing families read and write pixels through PixelAt, which checks
// nothing: callers clip first. Not shared between threads while drawn into.
class MBitmap : public MBaseBitmap
{
public:
    MBitmap() = default;
    // Create(size): opaque white.
    explicit MBitmap(MVector2DT<int> size);
    ~MBitmap() override;

    // A store of opaque white pixels of the size; at the size the bitmap
    // already has, its pixels stay as they are. A side of 0 or less gives
    // the empty bitmap; more than 2^26 pixels throw MException.
    void Create(MVector2DT<int> size);
    // Frees the store: the empty bitmap.
    void Clear();

    MColor& PixelAt(int x, int y) { return Colors()[std::size_t(y) * std::size_t(Width) + std::size_t(x)]; }
    MColor const& PixelAt(int x, int y) const { return Colors()[std::size_t(y) * std::size_t(Width) + std::size_t(x)]; }

    // 1 when the store holds palette indices instead of colours.
    char Palletized = 0;
    // The pixel store; null when empty.
    unsigned char* Pixels = nullptr;

private:
    MColor* Colors() { return reinterpret_cast<MColor*>(Pixels); }
    MColor const* Colors() const { return reinterpret_cast<MColor const*>(Pixels); }
};
