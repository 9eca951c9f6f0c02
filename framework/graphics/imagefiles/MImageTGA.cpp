// The TGA reader: uncompressed and run-length images, grey, 16, 24 and 32
// bits per pixel, and colour-mapped images with 24- or 32-bit entries.

#include "bitmap/MBitmap.h"
#include "imagefiles/MImageStreamReads.h"
#include "runtime/MException.h"
#include "streams/MFileStream.h"
#include "streams/MStream.h"
#include "streams/MStreamText.h"

#include <algorithm>
#include <cstring>

namespace
{
char const* const CorruptText = "TGA image file is corrupt.";

[[noreturn]] void TGACorrupt()
{
    throw MException(MStringT<60>(CorruptText));
}

using MImageStreamReads::ReadUpTo;

// Reads exactly n bytes; a short read fails with the stream's own message,
// or with the corrupt-file message when corrupt is set.
void ReadExactly(MStream& stream, void* p, long long n, bool corrupt)
{
    if (ReadUpTo(stream, p, n) != n)
    {
        if (corrupt)
            TGACorrupt();
        MStream::ThrowOperatorError();
    }
}

// Buffered single-value reads for pixel-by-pixel decoding.
class TGAInput
{
public:
    explicit TGAInput(MStream& stream) : stream(stream) {}

    // Copies the next n bytes to p, refilling the buffer when too few are left. n must not exceed
    // the 4096-byte buffer. The refill reads ahead, so once Take has been called the stream stands
    // past the bytes handed out and later reads must go through this object too.
    void Take(unsigned char* p, int n, bool corrupt)
    {
        if (end - position < n)
        {
            // Moves the unread tail to the front to make room behind it. With position 4094, end
            // 4096 and n 3, two bytes are kept and up to 4094 more are read after them.
            std::memmove(buffer, buffer + position, std::size_t(end - position));
            end -= position;
            position = 0;
            end += static_cast<int>(ReadUpTo(stream, buffer + end, sizeof(buffer) - std::size_t(end)));
            if (end < n)
            {
                if (corrupt)
                    TGACorrupt();
                MStream::ThrowOperatorError();
            }
        }
        std::memcpy(p, buffer + position, std::size_t(n));
        position += n;
    }

private:
    MStream& stream;
    unsigned char buffer[4096];
    int position = 0;
    int end = 0;
};

using MImageStreamReads::Remaining;

// Turns one stored pixel into a colour. The file holds blue first, so the bytes are taken in
// reverse. LoadTGA calls it for depths 8, 16, 24 and 32, which makes the default case 32.
MColor DecodePixel(unsigned char const* p, int depth)
{
    switch (depth)
    {
    case 8:
        return MColor(p[0], p[0], p[0], 255);
    case 16:
    {
        // Five bits per colour sit below a top bit that gives alpha 128 or 0. Each colour is moved
        // to the upper five bits of its byte and the lower three stay zero, so full red, 0x7C00,
        // becomes 248.
        unsigned const v = unsigned(p[0]) | unsigned(p[1]) << 8;
        return MColor(std::uint8_t((v >> 7) & 0xF8), std::uint8_t((v >> 2) & 0xF8), std::uint8_t((v << 3) & 0xF8),
                      std::uint8_t((v >> 8) & 0x80));
    }
    case 24:
        return MColor(p[2], p[1], p[0], 255);
    default:
        return MColor(p[2], p[1], p[0], p[3]);
    }
}

// Turns the image upside down in place, swapping rows from both ends towards the middle. With a
// height of 5, rows 0 and 1 change places with 4 and 3, and row 2 stays.
void FlipRows(unsigned char* plane, int width, int height, int pixelBytes)
{
    std::size_t const rowBytes = std::size_t(width) * std::size_t(pixelBytes);
    unsigned char row[4096];
    for (int y = 0; y < height / 2; ++y)
    {
        unsigned char* a = plane + std::size_t(y) * rowBytes;
        unsigned char* b = plane + std::size_t(height - 1 - y) * rowBytes;
        // Rows longer than the buffer are swapped in pieces: 8000 bytes go as 4096 and then 3904.
        for (std::size_t done = 0; done < rowBytes; done += sizeof(row))
        {
            std::size_t const n = std::min(sizeof(row), rowBytes - done);
            std::memcpy(row, a + done, n);
            std::memcpy(a + done, b + done, n);
            std::memcpy(b + done, row, n);
        }
    }
}
} // namespace

// Decodes header, optional colour map and pixels in file order. A mapped image becomes a
// palettised bitmap, or a full-colour one when expandPalette is set. The old image is cleared
// before anything is read.
void MBitmap::LoadTGA(MStream& stream, char expandPalette)
{
    Clear();
    unsigned char header[18];
    if (ReadUpTo(stream, header, 18) != 18)
        throw MException(MStringT<60>("Invalid file contents. No TGA header present."));
    int const idLength = header[0];
    bool const mapped = header[1] != 0;
    // This bit marks the run-length variants, such as type 10 against type 2.
    bool const runLength = (header[2] & 0x08) != 0;
    // The two-byte header fields are stored low byte first.
    int const mapLength = header[5] | header[6] << 8;
    int const entryBits = header[7];
    int const width = header[12] | header[13] << 8;
    int const height = header[14] | header[15] << 8;
    int const depth = header[16];
    bool const topFirst = (header[17] & 0x20) != 0;

    // The length is a single byte, so 255 bytes hold the longest possible block. It is read only
    // to bring the stream to the data behind it.
    unsigned char skipped[255];
    ReadExactly(stream, skipped, idLength, false);

    // Only 24- and 32-bit entries are read: any other width would misalign
    // the pixel data after the map.
    if (mapped && (mapLength > 256 || (entryBits != 24 && entryBits != 32)))
        throw MException(MStringT<60>("Invalid file contents. Invalid TGA header."));
    // An image without area isn't an error here: the bitmap just stays cleared.
    if (width == 0 || height == 0)
        return;

    MVector2DT<int> const size(width, height);
    long long const count = static_cast<long long>(width) * height; // at most 2^32 - 2^17 + 1
    MBaseBitmap::PixelCount(size);                                  // the bound, before anything is allocated
    // Nor is a store allocated that the bytes left cannot fill: the same
    // failure as the read that would come up short.
    int const storedBytes = mapped ? 1 : depth == 8 ? 1 : depth == 16 ? 2 : depth == 24 ? 3 : depth == 32 ? 4 : 0;
    long long const left = Remaining(stream);
    // Skipped when the stream can't tell what is left, or when the depth is none of the four known
    // ones.
    if (left >= 0 && storedBytes > 0)
    {
        long long const mapBytes = mapped ? static_cast<long long>(mapLength) * (entryBits / 8) : 0;
        // A run-length packet covers at most 128 pixels and takes at least a count byte and one
        // pixel. So 1000 pixels of 24 bits need at least 8 * 4 = 32 bytes, against 3000 when
        // stored plainly.
        long long const least = runLength ? (count + 127) / 128 * (1 + storedBytes) : count * storedBytes;
        if (left < mapBytes + least)
        {
            // Picks the message the later read would give: plain index blocks and plain 32-bit
            // pixels are read with the corrupt flag set, while a short map or other pixel data
            // gives the stream's own error.
            if (left >= mapBytes && !runLength && (mapped || storedBytes == 4))
                TGACorrupt();
            MStream::ThrowOperatorError();
        }
    }
    TGAInput input(stream);

    if (mapped)
    {
        MPalette palette;
        // Entries past mapLength stay opaque white, so any index byte finds a defined colour.
        for (MColor& c : palette.Colors)
            c = MColor(255, 255, 255, 255);
        int const entryBytes = entryBits / 8;
        for (int i = 0; i < mapLength; ++i)
        {
            // The preset alpha of 255 remains when an entry has only three bytes.
            unsigned char e[4] = {0, 0, 0, 255};
            input.Take(e, entryBytes, false);
            palette.Colors[i] = MColor(e[2], e[1], e[0], e[3]);
        }
        // Stays null when the palette is expanded; put and the final FlipRows use that to tell the
        // two pixel layouts apart.
        unsigned char* indices = nullptr;
        if (expandPalette)
            Create(size);
        else
        {
            CreatePalletized(size, palette);
            indices = IndexPlane();
        }
        auto put = [&](long long i, unsigned char index)
        {
            if (indices != nullptr)
                indices[i] = index;
            else
                Colors()[i] = palette.Colors[index];
        };
        long long i = 0;
        while (i < count)
        {
            unsigned char chunk[4096];
            int n = 0;
            int repeat = 1;
            if (runLength)
            {
                unsigned char h = 0;
                input.Take(&h, 1, false);
                // The high bit marks a repeat and the low seven bits hold the count less one: 0x85
                // repeats one index six times, while 0x05 is followed by six separate indices.
                if (h & 0x80)
                {
                    input.Take(chunk, 1, false);
                    n = 1;
                    repeat = (h & 0x7F) + 1;
                }
                else
                {
                    n = h + 1;
                    input.Take(chunk, n, true);
                }
            }
            else
            {
                // An index block that ends early is a corrupt file: it
                // would leave pixels undefined.
                n = static_cast<int>(std::min<long long>(sizeof(chunk), count - i));
                input.Take(chunk, n, true);
            }
            // Both loops also stop at count, so a packet that promises more pixels than remain
            // can't write past the plane. Since i runs over the whole image, a packet may cross
            // from one row into the next.
            for (int k = 0; k < n && i < count; ++k)
                for (int r = 0; r < repeat && i < count; ++r)
                    put(i++, chunk[k]);
        }
        // Rows are decoded in file order and turned afterwards when the file starts with the
        // bottom row.
        if (!topFirst)
            FlipRows(indices != nullptr ? indices : Pixels, width, height, indices != nullptr ? 1 : 4);
    }
    else
    {
        Create(size);
        int const pixelBytes = depth == 8 ? 1 : depth == 16 ? 2 : depth == 24 ? 3 : depth == 32 ? 4 : 0;
        if (pixelBytes != 0)
        {
            MColor* const pixels = Colors();
            if (!runLength && pixelBytes == 4)
            {
                // Reads past input, directly from the stream. That works because input has not
                // buffered anything yet: for an image without a map, Take is first called in the
                // other branch.
                ReadExactly(stream, Pixels, count * 4, true);
                // Swaps blue and red, since the file stores BGRA and the bitmap holds RGBA.
                for (long long i = 0; i < count; ++i)
                    std::swap(Pixels[i * 4], Pixels[i * 4 + 2]);
            }
            else
            {
                long long i = 0;
                while (i < count)
                {
                    unsigned char p[4];
                    if (runLength)
                    {
                        unsigned char h = 0;
                        input.Take(&h, 1, false);
                        if (h & 0x80)
                        {
                            input.Take(p, pixelBytes, false);
                            MColor const c = DecodePixel(p, depth);
                            // The comparison includes the stored count because it is one less than
                            // the run length; the test on i cuts off a run that goes past the last
                            // pixel.
                            for (int r = 0; r <= (h & 0x7F) && i < count; ++r)
                                pixels[i++] = c;
                        }
                        else
                            for (int r = 0; r <= h && i < count; ++r)
                            {
                                input.Take(p, pixelBytes, false);
                                pixels[i++] = DecodePixel(p, depth);
                            }
                    }
                    else
                    {
                        input.Take(p, pixelBytes, false);
                        pixels[i++] = DecodePixel(p, depth);
                    }
                }
            }
            if (!topFirst)
                FlipRows(Pixels, width, height, 4);
        }
    }
    ClipRect = MRectT<int>(0, 0, width - 1, height - 1);
}

void MBitmap::LoadTGA(MStringT<60> const& path, char expandPalette)
{
    MFileStream file(path, MOpenModes(MStream::OpenRead));
    LoadTGA(file, expandPalette);
}
