/*
 * Loads recorded reference data, converts it to and from bitmaps and masks, and turns mismatches
 * into readable messages. ReadFile supplies the bytes and Reader walks them with a cursor; once a
 * read fails, good stays false and later reads fail too, so callers may check it after a run of
 * reads. Difference finds where two images part, and Compare adds PNG files for RGBA images. Sheet
 * lays tiles out into one image, which SheetDifference reduces to a digest and ExpectSheets checks
 * for each kind.
 */
#include "reference/GraphicsReference.h"

#include "color/MColorOp.h"
#include "drawer/RasterImages.h"
#include "mask/MAlphaMask.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace GraphicsReference
{

std::vector<unsigned char> ReadFile(char const* path)
{
    // Opening at the end lets tellg give the size; a missing file yields size 0, and the failed
    // read below then leaves the result empty.
    std::ifstream file(path, std::ios::binary | std::ios::ate);
    std::streamoff const size = file ? std::streamoff(file.tellg()) : 0;
    std::vector<unsigned char> bytes(size > 0 ? std::size_t(size) : 0);
    file.seekg(0);
    if (!file.read(reinterpret_cast<char*>(bytes.data()), std::streamsize(bytes.size())))
        bytes.clear();
    return bytes;
}

bool Reader::Take(void* to, std::size_t count)
{
    // The cursor at never passes bytes.size(), so the subtraction cannot wrap, whereas at + count
    // could for a huge count. A refused read moves nothing and leaves the target as it was.
    if (!good || bytes.size() - at < count)
        return good = false;
    // An empty vector may give a null data(), which memcpy must not receive even for zero bytes.
    if (count != 0)
        std::memcpy(to, bytes.data() + at, count);
    at += count;
    return true;
}

std::uint32_t Reader::Word()
{
    // A failed read returns 0, so a count taken from it gives an empty loop. The bytes are copied
    // in host order, which matches the files on a little-endian machine.
    std::uint32_t v = 0;
    Take(&v, 4);
    return v;
}

bool Reader::Magic(char const* magic)
{
    char found[8] = {};
    // Exactly 8 bytes are compared, without regard to a terminator, so magic must have at least 8
    // characters.
    if (!Take(found, 8) || std::memcmp(found, magic, 8) != 0)
        return good = false;
    return true;
}

Image Reader::TakeImage(int bytesPerPixel)
{
    Image image;
    image.w = int(Word());
    image.h = int(Word());
    std::size_t const count = std::size_t(image.w) * std::size_t(image.h) * std::size_t(bytesPerPixel);
    // Checked before resize so that a damaged size word cannot ask for a huge allocation. The
    // limit is the whole file; Take then refuses an image longer than what is left, and the caller
    // must look at good, since the image still comes back with its size and zeroed bytes.
    if (count > bytes.size())
    {
        good = false;
        return image;
    }
    image.bytes.resize(count);
    Take(image.bytes.data(), count);
    return image;
}

// The copy length comes from the image, so its bytes must be exactly w * h * 4, as TakeImage(4)
// delivers them.
MBitmap ToBitmap(Image const& image)
{
    MBitmap bitmap(MVector2DT<int>(image.w, image.h));
    if (bitmap.Pixels != nullptr)
        std::memcpy(bitmap.Pixels, image.bytes.data(), image.bytes.size());
    return bitmap;
}

Image FromBitmap(MBitmap const& bitmap)
{
    Image image;
    image.w = bitmap.Width;
    image.h = bitmap.Height;
    // Rows are taken as tightly packed, 4 bytes a pixel. Converting the width first keeps the
    // product in size_t. Without pixels the image keeps the size but has no bytes.
    if (bitmap.Pixels != nullptr)
        image.bytes.assign(bitmap.Pixels, bitmap.Pixels + std::size_t(bitmap.Width) * bitmap.Height * 4);
    return image;
}

void ToMask(MAlphaMask& mask, Image const& image)
{
    // Create comes first, since it sets up the coverage that the copy fills with one byte a pixel.
    mask.Create(MVector2DT<int>(image.w, image.h));
    if (mask.Coverage != nullptr)
        std::memcpy(mask.Coverage, image.bytes.data(), image.bytes.size());
}

Image FromMask(MAlphaMask const& mask)
{
    Image image;
    image.w = mask.Width;
    image.h = mask.Height;
    if (mask.Coverage != nullptr)
        image.bytes.assign(mask.Coverage, mask.Coverage + std::size_t(mask.Width) * mask.Height);
    return image;
}

namespace
{
std::string PixelText(unsigned char const* p, std::size_t size)
{
    std::string text;
    // Each byte is promoted to int and so printed as a number: opaque red gives "255,0,0,255".
    for (std::size_t i = 0; i < size; ++i)
        text += (i ? "," : "") + std::to_string(p[i]);
    return text;
}
} // namespace

std::string Difference(Image const& got, Image const& expected)
{
    if (got.w != expected.w || got.h != expected.h || got.bytes.size() != expected.bytes.size())
        return "size " + std::to_string(got.w) + " x " + std::to_string(got.h) + ", expected " +
               std::to_string(expected.w) + " x " + std::to_string(expected.h);
    std::size_t const pixels = std::size_t(got.w) * std::size_t(got.h);
    // Returning here for zero pixels also protects the division below.
    if (pixels == 0 || std::memcmp(got.bytes.data(), expected.bytes.data(), got.bytes.size()) == 0)
        return {};
    // Bytes per pixel follow from the data, 4 for bitmaps and 1 for masks, so one loop serves
    // both.
    std::size_t const size = got.bytes.size() / pixels;
    int differing = 0;
    std::string first;
    for (std::size_t i = 0; i < pixels; ++i)
    {
        unsigned char const* const g = &got.bytes[size * i];
        unsigned char const* const e = &expected.bytes[size * i];
        // The counter rises only for differing pixels, and its old value 0 marks the first. In an
        // image 4 wide, i = 10 is reported as pixel (2, 2).
        if (std::memcmp(g, e, size) != 0 && differing++ == 0)
            first = "pixel (" + std::to_string(i % std::size_t(got.w)) + ", " + std::to_string(i / std::size_t(got.w)) +
                    ") is " + PixelText(g, size) + ", expected " + PixelText(e, size);
    }
    return std::to_string(differing) + " pixels differ, first " + first;
}

std::string Compare(Image const& got, Image const& expected, std::string const& folder, std::string const& name)
{
    std::string const difference = Difference(got, expected);
    // Only 4-byte pixels can be written as RGBA images; masks and size mismatches get the message
    // alone.
    if (difference.empty() || got.bytes.size() != std::size_t(got.w) * std::size_t(got.h) * 4 ||
        expected.bytes.size() != got.bytes.size())
        return difference;
    std::vector<unsigned char> diff(got.bytes.size());
    for (std::size_t i = 0; i < got.bytes.size() / 4; ++i)
    {
        unsigned char const* const e = &expected.bytes[4 * i];
        bool const same = std::memcmp(&got.bytes[4 * i], e, 4) == 0;
        // Matching pixels keep a quarter of their brightness, 200 becoming 50, and are made opaque
        // so that the red ones stand out.
        unsigned char const faded[4] = {static_cast<unsigned char>(e[0] / 4), static_cast<unsigned char>(e[1] / 4),
                                        static_cast<unsigned char>(e[2] / 4), 255};
        unsigned char const red[4] = {255, 0, 0, 255};
        std::memcpy(&diff[4 * i], same ? faded : red, 4);
    }
    std::filesystem::create_directories(folder);
    std::string const stem = folder + "/" + name;
    RasterImages::WritePng(stem + "-actual.png", got.w, got.h, got.bytes);
    RasterImages::WritePng(stem + "-expected.png", got.w, got.h, expected.bytes);
    RasterImages::WritePng(stem + "-diff.png", got.w, got.h, diff);
    return difference + " (images in " + folder + ")";
}

Image Sheet(std::vector<Image> const& tiles)
{
    Image sheet;
    if (tiles.empty())
        return sheet;
    // Rounds up to whole rows: 26 tiles give (26 + 6) / 7 = 4. The first tile's size is used for
    // all, so every tile must be RGBA and of that size.
    int const columns = 7, rows = int(tiles.size() + columns - 1) / columns;
    int const w = tiles[0].w, h = tiles[0].h;
    sheet.w = columns * (w + 1) + 1;
    sheet.h = rows * (h + 1) + 1;
    sheet.bytes.assign(std::size_t(sheet.w) * sheet.h * 4, 0);
    for (std::size_t i = 0; i < tiles.size(); ++i)
    {
        // The leading 1 is the outer border. With 16 x 16 tiles, tile 8 is in column 1 of row 1
        // and starts at (18, 18).
        int const x0 = 1 + int(i % columns) * (w + 1), y0 = 1 + int(i / columns) * (h + 1);
        for (int y = 0; y < h; ++y)
            std::memcpy(&sheet.bytes[(std::size_t(y0 + y) * sheet.w + x0) * 4], &tiles[i].bytes[std::size_t(y) * w * 4],
                        std::size_t(w) * 4);
    }
    return sheet;
}

std::string SheetDifference(std::vector<Image> const& tiles, std::string const& digest, std::string const& folder,
                            std::string const& name)
{
    Image const sheet = Sheet(tiles);
    // The digest covers the pixel bytes only and is compared as text, so the expected one must be
    // spelled as Sha256 spells it.
    std::string const got = RasterImages::Sha256(sheet.bytes);
    if (got == digest)
        return {};
    std::filesystem::create_directories(folder);
    std::string const path = folder + "/sheet-" + name + ".png";
    RasterImages::WritePng(path, sheet.w, sheet.h, sheet.bytes);
    return "sheet digest " + got + " (sheet written to " + path + ")";
}

void ExpectSheets(std::map<std::uint32_t, std::vector<Image>> const& tiles,
                  std::map<std::uint32_t, std::string> const& digests, char const* const* names,
                  std::string const& folder)
{
    // The digests decide what is checked; tiles of a kind without a digest are ignored. Each kind
    // also indexes names, which must reach that far.
    for (auto const& [kind, digest] : digests)
    {
        auto const found = tiles.find(kind);
        std::size_t const count = found == tiles.end() ? 0 : found->second.size();
        if (count != 26)
        {
            ADD_FAILURE() << names[kind] << ": " << count << " tiles, expected 26";
            return;
        }
        std::string const problem = SheetDifference(found->second, digest, folder, names[kind]);
        if (!problem.empty())
            ADD_FAILURE() << names[kind] << " " << problem;
    }
}

std::string Describe(char const* kind, int op, int const* params, std::size_t count)
{
    // Operation 0 is left out: kind "line", op 0 and parameters 1 and 2 give "line params 1 2".
    std::string text = std::string(kind) + (op != 0 ? std::string(" ") + MColorOp::Names[op] : "") + " params";
    for (std::size_t i = 0; i < count; ++i)
        text += " " + std::to_string(params[i]);
    return text;
}

} // namespace GraphicsReference
