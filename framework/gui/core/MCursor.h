#pragma once

#include <cstdint>

#include "containers/MTagSet.h"

class MBitmap;

// One mouse cursor of a style: its picture, the hot spot in the picture's
// pixels and the objects other layers attach to it (the window system keeps
// its native cursor in Tags, so each style cursor is made native once). The
// style owns its cursors and keeps them for its lifetime; the cursor owns
// its image. Main thread.
class MCursor
{
public:
    MCursor() = default;
    MCursor(MCursor const&) = delete;
    MCursor& operator=(MCursor const&) = delete;
    // Clear, then the tag set goes.
    ~MCursor();

    // Deletes the objects the tag set owns and frees every slot, then
    // deletes the image (null afterwards). Hot spot and size value stay.
    void Clear();

    // The cursor picture, owned; null until loaded.
    MBitmap* Image = nullptr;
    // The hot spot, in image pixels.
    std::int16_t HotSpotX = 0;
    std::int16_t HotSpotY = 0;
    // Set when the image is loaded.
    std::uint8_t SizeValue = 0;
    MTagSet<8> Tags;
};
