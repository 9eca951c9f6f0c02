#pragma once

#include <cstdint>

#include <xcb/xcb.h>

#include "geometry/MRect.h"

class MX11Connection;

// Shows RGBA pixels (the software back buffer) in a window: the rectangle
// is converted to the visual's 32-bit pixels (alpha dropped) and sent
// through one MIT-SHM segment of the whole picture's size, made again when
// the size changes; where shared memory is missing or refused (a remote
// display) the pixels go with plain put-image requests in strips that fit
// the server's request limit. A segment is rewritten only after the server
// has read the previous picture from it. Main thread only.
class MX11Image
{
public:
    // useSharedMemory false: plain requests only.
    MX11Image(MX11Connection& connection, bool useSharedMemory);
    ~MX11Image();
    MX11Image(MX11Image const&) = delete;
    MX11Image& operator=(MX11Image const&) = delete;

    // Shows rect (inclusive, cut to the picture) of the width x height RGBA
    // pixels at the same place in drawable. Nothing when the visual does not
    // take 32-bit RGB pixels.
    void Put(xcb_drawable_t drawable, xcb_gcontext_t gc, std::uint8_t const* rgba, int width, int height,
             MRectT<int> rect);
    // The last Put went through shared memory.
    bool UsesSharedMemory() const { return segment != 0; }

private:
    bool MakeSegment(int width, int height);
    void DropSegment();
    void Convert(std::uint8_t const* rgba, int width, MRectT<int> const& rect, std::uint8_t* out, int outStride,
                 int outX, int outY) const;

    MX11Connection& connection;
    bool shm;
    std::uint32_t segment = 0;
    int shmId = -1;
    std::uint8_t* memory = nullptr;
    int segmentWidth = 0;
    int segmentHeight = 0;
    // The round trip after the last shared-memory put: its reply means the
    // server has read the segment.
    bool pending = false;
    xcb_get_input_focus_cookie_t pendingCookie{};
};
