/*
 * Converts a rectangle of RGBA bytes to the server's 32-bit pixels and sends it to a drawable,
 * through shared memory or in strips. Put drives it all: it clips, renews the segment when the
 * picture's size differs, waits for the server to finish with the previous picture, converts and
 * sends. MakeSegment and the destructor both go through DropSegment, which gives up the old
 * segment on the server's and on this side. After one refusal the object keeps to plain requests.
 */
#include "MX11Image.h"

#include <algorithm>
#include <bit>
#include <cstdlib>
#include <cstring>
#include <vector>

#include <sys/ipc.h>
#include <sys/shm.h>
#include <xcb/shm.h>

#include "MX11Connection.h"

// The connection is held by reference and used in the destructor, so it must outlive this object.
MX11Image::MX11Image(MX11Connection& connection, bool useSharedMemory)
    : connection(connection), shm(useSharedMemory && connection.HasSharedMemory())
{
}

MX11Image::~MX11Image()
{
    DropSegment();
}

void MX11Image::DropSegment()
{
    xcb_connection_t* const c = connection.GetConnection();
    // Collects the outstanding reply, which would otherwise stay queued in xcb; once it is there
    // the server has finished reading the memory.
    if (pending)
    {
        std::free(xcb_get_input_focus_reply(c, pendingCookie, nullptr));
        pending = false;
    }
    if (segment != 0)
    {
        xcb_shm_detach(c, segment);
        xcb_flush(c);
        segment = 0;
    }
    if (memory != nullptr)
    {
        shmdt(memory);
        memory = nullptr;
    }
    // A size of zero matches no picture Put accepts, so the next shared put makes a new segment.
    segmentWidth = segmentHeight = 0;
}

bool MX11Image::MakeSegment(int width, int height)
{
    DropSegment();
    // Widened before multiplying, so the product is not computed in int: 1920 x 1080 gives 8294400
    // bytes.
    std::size_t const bytes = std::size_t(width) * std::size_t(height) * 4u;
    shmId = shmget(IPC_PRIVATE, bytes, IPC_CREAT | 0600);
    if (shmId < 0)
        return false;
    void* const address = shmat(shmId, nullptr, 0);
    // shmat reports failure as -1, not null. Nothing is attached yet, so the id is removed at
    // once.
    if (address == reinterpret_cast<void*>(-1))
    {
        shmctl(shmId, IPC_RMID, nullptr);
        return false;
    }
    memory = static_cast<std::uint8_t*>(address);
    xcb_connection_t* const c = connection.GetConnection();
    segment = xcb_generate_id(c);
    // A checked request waits for the server's answer, so a refusal is known before Put relies on
    // the segment.
    xcb_generic_error_t* const error =
        xcb_request_check(c, xcb_shm_attach_checked(c, segment, std::uint32_t(shmId), 0));
    // Once the server has attached it (or refused), the segment goes with
    // the last detach: nothing is left behind when the process dies.
    shmctl(shmId, IPC_RMID, nullptr);
    if (error != nullptr)
    {
        std::free(error);
        // With the id back at 0, DropSegment does not detach a segment the server never attached.
        segment = 0;
        shmdt(memory);
        memory = nullptr;
        return false;
    }
    segmentWidth = width;
    segmentHeight = height;
    return true;
}

void MX11Image::Convert(std::uint8_t const* rgba, int width, MRectT<int> const& rect, std::uint8_t* out, int outStride,
                        int outX, int outY) const
{
    // 0x00RRGGBB pixels in the server's byte order, read and written as
    // words (the loop vectorises).
    bool const swap = connection.IsLsbFirst() != (std::endian::native == std::endian::little);
    int const count = rect.GetWidth();
    for (int y = rect.y1; y <= rect.y2; ++y)
    {
        std::uint8_t const* source = rgba + (std::size_t(y) * std::size_t(width) + std::size_t(rect.x1)) * 4u;
        std::uint8_t* target = out + std::size_t(y - rect.y1 + outY) * std::size_t(outStride) + std::size_t(outX) * 4u;
        for (int x = 0; x < count; ++x)
        {
            // The bytes 12 34 56 FF become 0x00123456; the fourth, alpha, is not read. A
            // little-endian server expects them in memory as 56 34 12 00.
            std::uint32_t const r = source[4 * x], g = source[4 * x + 1], b = source[4 * x + 2];
            std::uint32_t pixel = r << 16 | g << 8 | b;
            if (swap)
                pixel = __builtin_bswap32(pixel);
            // memcpy writes the word without demands on the target's alignment.
            std::memcpy(target + 4 * x, &pixel, 4);
        }
    }
}

void MX11Image::Put(xcb_drawable_t drawable, xcb_gcontext_t gc, std::uint8_t const* rgba, int width, int height,
                    MRectT<int> rect)
{
    // With width 100, an x2 of 150 becomes 99. A rectangle wholly outside ends up with x2 < x1 or
    // y2 < y1 and sends nothing. The size limit keeps positions within the signed 16-bit fields of
    // the requests.
    rect.x1 = std::max(rect.x1, 0);
    rect.y1 = std::max(rect.y1, 0);
    rect.x2 = std::min(rect.x2, width - 1);
    rect.y2 = std::min(rect.y2, height - 1);
    if (rgba == nullptr || rect.x2 < rect.x1 || rect.y2 < rect.y1 || !connection.HasRGBPixels() || width > 32767 ||
        height > 32767)
        return;
    xcb_connection_t* const c = connection.GetConnection();
    std::uint8_t const depth = connection.GetScreen()->root_depth;
    // When MakeSegment fails, this same call goes on to the strips below, so the picture is still
    // shown.
    if (shm && (segmentWidth != width || segmentHeight != height) && !MakeSegment(width, height))
        shm = false; // refused (a remote display): plain requests from now on
    if (shm)
    {
        if (pending)
        {
            std::free(xcb_get_input_focus_reply(c, pendingCookie, nullptr));
            pending = false;
        }
        // The segment is laid out like the whole picture, so the request's source position equals
        // its target position.
        Convert(rgba, width, rect, memory + (std::size_t(rect.y1) * std::size_t(width)) * 4u, width * 4, rect.x1, 0);
        xcb_shm_put_image(c, drawable, gc, std::uint16_t(width), std::uint16_t(height), std::uint16_t(rect.x1),
                          std::uint16_t(rect.y1), std::uint16_t(rect.GetWidth()), std::uint16_t(rect.GetHeight()),
                          std::int16_t(rect.x1), std::int16_t(rect.y1), depth, XCB_IMAGE_FORMAT_Z_PIXMAP, 0, segment,
                          0);
        // The server handles requests in order, so this reply can come only after the put. It is
        // collected before the next write, which keeps this call from blocking.
        pendingCookie = xcb_get_input_focus(c);
        pending = true;
        xcb_flush(c);
        return;
    }
    int const w = rect.GetWidth();
    std::size_t const rowBytes = std::size_t(w) * 4u;
    std::size_t const room =
        connection.GetMaximumRequestBytes() > 1024 ? connection.GetMaximumRequestBytes() - 1024 : 0;
    // With 1000 pixels a row takes 4000 bytes; a limit of 262140 leaves room for 261116, hence 65
    // rows. At least one row goes even when room is 0.
    int const rowsPerStrip = int(std::max<std::size_t>(1, std::min<std::size_t>(room / rowBytes, 1024)));
    std::vector<std::uint8_t> strip(rowBytes * std::size_t(std::min(rowsPerStrip, rect.GetHeight())));
    for (int y = rect.y1; y <= rect.y2; y += rowsPerStrip)
    {
        // Rows 0 to 99 at 65 per strip go as 0 to 64 and 65 to 99.
        MRectT<int> const part(rect.x1, y, rect.x2, std::min(rect.y2, y + rowsPerStrip - 1));
        Convert(rgba, width, part, strip.data(), int(rowBytes), 0, 0);
        // The strip buffer can be refilled right away, as xcb has copied or written the data when
        // the call returns.
        xcb_put_image(c, XCB_IMAGE_FORMAT_Z_PIXMAP, drawable, gc, std::uint16_t(w), std::uint16_t(part.GetHeight()),
                      std::int16_t(part.x1), std::int16_t(part.y1), 0, depth,
                      std::uint32_t(rowBytes * std::size_t(part.GetHeight())), strip.data());
    }
    xcb_flush(c);
}
