#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

// The reading side of the graphics reference scripts' binary record files:
// raw bytes, little-endian 32-bit words and images (a width and a height
// word, then the pixels row by row). A short or oversized read leaves the
// reader not good, so that a damaged file gives no records instead of
// garbage.
namespace GraphicsReference
{

struct Image
{
    int w = 0, h = 0;
    std::vector<unsigned char> bytes;
};

class Reader
{
public:
    explicit Reader(std::vector<unsigned char> const& bytes) : bytes(bytes) {}
    bool Take(void* to, std::size_t count)
    {
        if (!good || bytes.size() - at < count)
            return good = false;
        if (count != 0)
            std::memcpy(to, bytes.data() + at, count);
        at += count;
        return true;
    }
    std::uint32_t Word()
    {
        std::uint32_t v = 0;
        Take(&v, 4);
        return v;
    }
    // An image of bytesPerPixel bytes a pixel.
    Image TakeImage(int bytesPerPixel)
    {
        Image image;
        image.w = int(Word());
        image.h = int(Word());
        std::size_t const count = std::size_t(image.w) * std::size_t(image.h) * std::size_t(bytesPerPixel);
        if (count > bytes.size())
        {
            good = false;
            return image;
        }
        image.bytes.resize(count);
        Take(image.bytes.data(), count);
        return image;
    }
    bool AtEnd() const { return at == bytes.size(); }

    bool good = true;

private:
    std::vector<unsigned char> const& bytes;
    std::size_t at = 0;
};

} // namespace GraphicsReference
