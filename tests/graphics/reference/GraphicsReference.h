#pragma once

// The C++ side of the graphics reference scripts (reference/*.py, which
// write their record files through reference_support.py): reading those
// files, bitmaps and masks made from their images and back, pixel and visit
// comparisons whose message says where the two part, a recording operand
// for the shape members' visits, and the contact sheets held to their
// digests. Shared by the reference tests of the raster families, the
// drawer's entries and the masks, and meant for those of text and of the
// OpenGL drawer: a new test keeps only its record layout and its cases.

#include "bitmap/MBitmap.h"

#include <compare>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <map>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

class MAlphaMask;

namespace GraphicsReference
{

// A record's image: w x h pixels of bytes.size() / (w * h) bytes each (RGBA
// for bitmaps, one byte for masks), row by row.
struct Image
{
    int w = 0, h = 0;
    std::vector<unsigned char> bytes;
};

// The bytes of a file read in one piece (empty when it cannot be read).
std::vector<unsigned char> ReadFile(char const* path);

// Raw bytes, little-endian 32-bit words, counted arrays and images (a width
// and a height word, then the pixels row by row). A short or oversized read
// leaves the reader not good, so that a damaged file gives no records
// instead of garbage.
class Reader
{
public:
    explicit Reader(std::vector<unsigned char> const& bytes) : bytes(bytes) {}

    bool Take(void* to, std::size_t count);
    std::uint32_t Word();
    // The file's 8-byte magic (b"DCRASTR1" and the like); false, and the
    // reader not good, for another.
    bool Magic(char const* magic);
    // An image of bytesPerPixel bytes a pixel.
    Image TakeImage(int bytesPerPixel);
    // A u32 count, then that many T as the script packs them (visits,
    // points, floats); empty, and the reader not good, for a count larger
    // than the file.
    template <class T>
    std::vector<T> TakeArray()
    {
        static_assert(std::is_trivially_copyable_v<T>);
        std::uint32_t const count = Word();
        if (!good || count > bytes.size())
        {
            good = false;
            return {};
        }
        std::vector<T> items(count);
        Take(items.data(), std::size_t(count) * sizeof(T));
        return items;
    }
    bool AtEnd() const { return at == bytes.size(); }

    bool good = true;

private:
    std::vector<unsigned char> const& bytes;
    std::size_t at = 0;
};

// The records of a file in the scripts' record_file() form (the magic, a
// u32 count, the records), each read by take(reader), which may set
// reader.good to false to refuse one. Empty when the file is missing, has
// another magic, is damaged or goes on past its records.
template <class Take>
auto ReadRecords(char const* path, char const* magic, Take take)
{
    using Record = decltype(take(std::declval<Reader&>()));
    std::vector<unsigned char> const bytes = ReadFile(path);
    Reader reader(bytes);
    if (!reader.Magic(magic))
        return std::vector<Record>();
    std::uint32_t const count = reader.Word();
    std::vector<Record> records;
    for (std::uint32_t i = 0; i < count && reader.good; ++i)
        records.push_back(take(reader));
    if (!reader.good || !reader.AtEnd())
        records.clear();
    return records;
}

// A bitmap of the image's size and pixels (empty for 0 x 0), and back.
MBitmap ToBitmap(Image const& image);
Image FromBitmap(MBitmap const& bitmap);
// The mask made the image's size with its bytes as coverage, and back.
void ToMask(MAlphaMask& mask, Image const& image);
Image FromMask(MAlphaMask const& mask);

// Empty when got equals expected; otherwise the sizes, or the count of
// differing pixels and the first of them with both values.
std::string Difference(Image const& got, Image const& expected);

// Difference of two RGBA images; when they differ, also name-actual.png,
// name-expected.png and name-diff.png (red where they differ, the expected
// image faded elsewhere) written into folder.
std::string Compare(Image const& got, Image const& expected, std::string const& folder, std::string const& name);

// Empty when the visit lists are equal; otherwise their lengths and the
// first visit where they part.
template <class Visit>
std::string VisitDifference(std::vector<Visit> const& got, std::vector<Visit> const& expected)
{
    if (got == expected)
        return {};
    std::size_t at = 0;
    while (at < got.size() && at < expected.size() && got[at] == expected[at])
        ++at;
    return std::to_string(got.size()) + " visits, expected " + std::to_string(expected.size()) +
           "; first difference at visit " + std::to_string(at);
}

// A shape member's visit (lines, polygons, rounded rectangles, circles):
// the pixel and its coverage or weight. Ordered by x, y, coverage.
struct ShapeVisit
{
    int x, y, coverage;
    friend auto operator<=>(ShapeVisit const&, ShapeVisit const&) = default;
};

// A test's own operand for the shape members: records every visit, in
// order, instead of painting.
struct RecordingShapes
{
    MColor Color;
    std::vector<ShapeVisit>* Visits;
    void ProcessShapePixel(MBitmap&, int x, int y, unsigned char coverage, int) const
    {
        Visits->push_back(ShapeVisit{x, y, coverage});
    }
};

// A visit of the rectangle, block transfer, tiling and mask families: the
// pixel, then its coverage and 0 for shapes and masks, or the source pixel
// a blit reads.
struct FamilyVisit
{
    int x, y, a, b;
    friend bool operator==(FamilyVisit const&, FamilyVisit const&) = default;
};

// A test's own operand for those families: records every visit, in order.
struct RecordingFamilies
{
    MColor Color;
    std::vector<FamilyVisit>* Visits;
    void ProcessPixel(MBitmap&, int x, int y, MColor, MBitmap const&, float sx, float sy) const
    {
        Visits->push_back(FamilyVisit{x, y, int(sx), int(sy)});
    }
    void ProcessShapePixel(MBitmap&, int x, int y, unsigned char coverage, int) const
    {
        Visits->push_back(FamilyVisit{x, y, coverage, 0});
    }
};

// The tiles in order, 7 to a row, 1 pixel apart, on transparent black (the
// scripts' sheet()).
Image Sheet(std::vector<Image> const& tiles);

// Empty when the contact sheet of the tiles has the SHA-256 digest;
// otherwise the sheet is written to folder/sheet-name.png and the message
// gives its digest and that path.
std::string SheetDifference(std::vector<Image> const& tiles, std::string const& digest, std::string const& folder,
                            std::string const& name);

// For each kind of digests: a test failure unless the kind has 26 tiles and
// their contact sheet has the digest (names[kind] names it in the message
// and the file written to folder).
void ExpectSheets(std::map<std::uint32_t, std::vector<Image>> const& tiles,
                  std::map<std::uint32_t, std::string> const& digests, char const* const* names,
                  std::string const& folder);

// The same for records: the tiles of a kind are its records with a flag of
// onSheet, in order, each drawn by draw(record).
template <class Record, class Draw>
void ExpectSheets(std::vector<Record> const& records, std::uint32_t onSheet,
                  std::map<std::uint32_t, std::string> const& digests, char const* const* names,
                  std::string const& folder, Draw draw)
{
    std::map<std::uint32_t, std::vector<Image>> tiles;
    for (Record const& r : records)
        if (r.flags & onSheet)
            tiles[r.kind].push_back(draw(r));
    ExpectSheets(tiles, digests, names, folder);
}

// A record for a failure message: its kind's name, its operation's name
// (none for 0) and its integer parameters.
std::string Describe(char const* kind, int op, int const* params, std::size_t count);

} // namespace GraphicsReference
