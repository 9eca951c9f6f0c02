/*
 * Moves pixels between reference images and bitmaps, packs tiles into one sheet and reports how a
 * drawn image departs from the expected one. Pixels are 4 bytes each in rows without padding, so
 * offsets follow (y * w + x) * 4. The functions share no state, and Compare writes its PNG files
 * only after it has found a difference.
 */
#include "drawer/RasterCompare.h"

#include "drawer/RasterImages.h"

#include <cstring>
#include <filesystem>
#include <fstream>

namespace RasterCompare
{
std::vector<unsigned char> ReadFile(char const* path)
{
    // Opening at the end lets tellg give the size. A file that did not open counts as size 0, and
    // its failed stream makes the read below fail too.
    std::ifstream file(path, std::ios::binary | std::ios::ate);
    std::streamoff const size = file ? std::streamoff(file.tellg()) : 0;
    std::vector<unsigned char> bytes(size > 0 ? std::size_t(size) : 0);
    file.seekg(0);
    if (!file.read(reinterpret_cast<char*>(bytes.data()), std::streamsize(bytes.size())))
        bytes.clear();
    return bytes;
}

MBitmap ToBitmap(Image const& image)
{
    MBitmap bitmap(MVector2DT<int>(image.w, image.h));
    // The length comes from the image, so its bytes must match w * h * 4.
    if (bitmap.Pixels != nullptr)
        std::memcpy(bitmap.Pixels, image.bytes.data(), image.bytes.size());
    return bitmap;
}

Image FromBitmap(MBitmap const& bitmap)
{
    Image image;
    image.w = bitmap.Width;
    image.h = bitmap.Height;
    if (bitmap.Pixels != nullptr)
        image.bytes.assign(bitmap.Pixels, bitmap.Pixels + std::size_t(bitmap.Width) * bitmap.Height * 4);
    return image;
}

Image Sheet(std::vector<Image> const& tiles)
{
    Image sheet;
    if (tiles.empty())
        return sheet;
    // Rounds up to whole rows: 26 tiles give (26 + 6) / 7 = 4 rows, the last holding 5.
    int const columns = 7, rows = int(tiles.size() + columns - 1) / columns;
    // The first tile sets the cell size, so the others must have the same width and height.
    int const w = tiles[0].w, h = tiles[0].h;
    sheet.w = columns * (w + 1) + 1;
    sheet.h = rows * (h + 1) + 1;
    sheet.bytes.assign(std::size_t(sheet.w) * sheet.h * 4, 0);
    for (std::size_t i = 0; i < tiles.size(); ++i)
    {
        // With w = 10, tile 8 falls in column 1 of row 1, at x0 = 1 + 1 * 11 = 12.
        int const x0 = 1 + int(i % columns) * (w + 1), y0 = 1 + int(i / columns) * (h + 1);
        for (int y = 0; y < h; ++y)
            std::memcpy(&sheet.bytes[(std::size_t(y0 + y) * sheet.w + x0) * 4], &tiles[i].bytes[std::size_t(y) * w * 4],
                        std::size_t(w) * 4);
    }
    return sheet;
}

std::string Compare(Image const& got, Image const& expected, std::string const& folder, std::string const& name)
{
    if (got.w != expected.w || got.h != expected.h || got.bytes.size() != expected.bytes.size())
        return "size differs";
    int differing = 0;
    std::string first;
    std::vector<unsigned char> diff(got.bytes.size());
    for (std::size_t i = 0; i < got.bytes.size() / 4; ++i)
    {
        unsigned char const* const g = &got.bytes[4 * i];
        unsigned char const* const e = &expected.bytes[4 * i];
        bool const same = std::memcmp(g, e, 4) == 0;
        unsigned char const faded[4] = {static_cast<unsigned char>(e[0] / 4), static_cast<unsigned char>(e[1] / 4),
                                        static_cast<unsigned char>(e[2] / 4), 255};
        unsigned char const red[4] = {255, 0, 0, 255};
        std::memcpy(&diff[4 * i], same ? faded : red, 4);
        // The post-increment yields 0 just once, so first keeps the earliest difference in row
        // order; with a width of 10, i = 23 is pixel (3, 2).
        if (!same && differing++ == 0)
            first = "pixel (" + std::to_string(i % std::size_t(got.w)) + ", " + std::to_string(i / std::size_t(got.w)) +
                    ") is " + std::to_string(g[0]) + "," + std::to_string(g[1]) + "," + std::to_string(g[2]) + "," +
                    std::to_string(g[3]) + ", expected " + std::to_string(e[0]) + "," + std::to_string(e[1]) + "," +
                    std::to_string(e[2]) + "," + std::to_string(e[3]);
    }
    if (differing == 0)
        return {};
    std::filesystem::create_directories(folder);
    std::string const stem = folder + "/" + name;
    RasterImages::WritePng(stem + "-actual.png", got.w, got.h, got.bytes);
    RasterImages::WritePng(stem + "-expected.png", got.w, got.h, expected.bytes);
    RasterImages::WritePng(stem + "-diff.png", got.w, got.h, diff);
    return std::to_string(differing) + " pixels differ, first " + first + " (images in " + folder + ")";
}
} // namespace RasterCompare
