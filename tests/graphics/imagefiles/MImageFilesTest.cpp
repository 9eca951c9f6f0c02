/*
 * Checks image loading and saving by turning bitmaps into plain byte lists and comparing those.
 * For loading, a manifest names a file, a reader and an outcome; LoadWith runs the reader and
 * Described lays out the result in the same form as the expectation files. For saving, bitmaps go
 * to a memory stream, where the chunk order is inspected and the bytes are loaded again for a
 * round trip. Tests that need real files work in a TempFolder, which lives as long as the test
 * body.
 */
#include "bitmap/MBitmap.h"
#if __has_include("DriftBuildPaths.h")
#include "DriftBuildPaths.h"
#endif

#include "files/MPathFormat.h"
#include "kernel/text/MStringTestSupport.h"
#include "runtime/MException.h"
#include "streams/MMemoryStream.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace MImageFilesTest
{
using Bytes = std::vector<unsigned char>;

// The slash is part of the constant, so callers join a file name by plain concatenation.
std::string const FixtureFolder = std::string(DRIFT_IMAGE_FIXTURES) + "/";

// A file that cannot be opened gives an empty list and no error, so callers have to check the size
// before they index into the result.
Bytes ReadFile(std::string const& path)
{
    std::ifstream in(path, std::ios::binary);
    return Bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

MStringT<60> PathText(std::string const& path)
{
    return MPathText::Decode(path);
}

// Reads four bytes, lowest first, and needs at + 3 to be inside b. Each byte is widened to
// unsigned before its shift, because a byte of 128 or more shifted by 24 would not fit a signed
// int. Bytes 2, 1, 0, 0 give 2 + 256 = 258.
std::int32_t Int32(Bytes const& b, std::size_t at)
{
    return std::int32_t(std::uint32_t(b[at]) | std::uint32_t(b[at + 1]) << 8 | std::uint32_t(b[at + 2]) << 16 |
                        std::uint32_t(b[at + 3]) << 24);
}

// The bitmap as the fixture script writes its expectations.
Bytes Described(MBitmap const& bitmap)
{
    // The layout is width, height and a palette flag, 12 bytes in all, then the pixel data. A 7 x
    // 5 bitmap without a palette gives 12 + 35 * 4 = 152 bytes; a bitmap without pixels gives the
    // 12 bytes alone.
    Bytes out;
    // Shifting writes the lowest byte first on any host, which is the order Int32 reads back.
    auto put32 = [&](std::int32_t v)
    {
        for (int k = 0; k < 4; ++k)
            out.push_back(static_cast<unsigned char>(std::uint32_t(v) >> (8 * k)));
    };
    put32(bitmap.Width);
    put32(bitmap.Height);
    // The flag counts as 0 when there are no pixels, whatever Palletized says, so a bitmap without
    // storage has one description.
    put32(bitmap.Pixels != nullptr && bitmap.Palletized ? 1 : 0);
    std::size_t const count = std::size_t(bitmap.Width) * std::size_t(bitmap.Height);
    if (bitmap.Pixels == nullptr)
        return out;
    // Palette colours are written member by member as R, G, B, A, followed by one index per pixel.
    // Without a palette the pixel memory is copied as it lies, so that comparison also pins the
    // byte order of MColor in memory.
    if (bitmap.Palletized)
    {
        for (MColor c : bitmap.GetPalette().Colors)
            out.insert(out.end(), {c.R, c.G, c.B, c.A});
        out.insert(out.end(), bitmap.IndexPlane(), bitmap.IndexPlane() + count);
    }
    else
        out.insert(out.end(), bitmap.Pixels, bitmap.Pixels + count * 4);
    return out;
}

// One manifest row. The expected text has three forms: "error:" followed by the exact message, the
// word "loads" when the content is not compared, or the name of a file in the layout of Described.
// The flag matters to the tga reader alone.
struct Fixture
{
    std::string file, reader, expected;
    int flag = 0;
};

// A missing manifest gives no rows here; the test that uses them asserts a minimum count, since
// looping over nothing would pass. A flag that is not a number makes std::stoi throw.
std::vector<Fixture> Manifest()
{
    std::vector<Fixture> rows;
    std::istringstream in(std::string(
        []
        {
            Bytes b = ReadFile(FixtureFolder + "fixtures.txt");
            return std::string(b.begin(), b.end());
        }()));
    std::string line;
    while (std::getline(in, line))
    {
        if (line.empty())
            continue;
        Fixture f;
        // For "a.tga|tga|1|x" the bars are at 5, 9 and 11, so the reader is the 3 characters from
        // 6 and the flag the 1 character from 10. All text behind the third bar belongs to the
        // expectation, so a message may contain a bar itself.
        std::size_t a = line.find('|'), b = line.find('|', a + 1), c = line.find('|', b + 1);
        f.file = line.substr(0, a);
        f.reader = line.substr(a + 1, b - a - 1);
        f.flag = std::stoi(line.substr(b + 1, c - b - 1));
        f.expected = line.substr(c + 1);
        rows.push_back(f);
    }
    return rows;
}

// FAIL returns from this function only, and it requires a void return type. After an unknown
// reader the caller therefore carries on with its own checks.
void LoadWith(MBitmap& bitmap, Fixture const& f)
{
    MStringT<60> const path = PathText(FixtureFolder + f.file);
    if (f.reader == "png")
        bitmap.LoadPNG(path);
    else if (f.reader == "mimg")
        bitmap.LoadMIMG(path);
    else if (f.reader == "jpg")
        bitmap.LoadJPG(path);
    else if (f.reader == "tga")
        bitmap.LoadTGA(path, char(f.flag));
    else
        FAIL() << "unknown reader " << f.reader;
}

// A stream that takes writes up to a budget and then fails, as a full disk.
class FailingStream : public MMemoryStream
{
public:
    explicit FailingStream(long long budget) : budget(budget) {}
    // With a budget of 8, a write of 8 bytes passes and the next nonempty write throws. The test
    // comes before the subtraction, so a refused write changes neither the budget nor the stored
    // bytes.
    void Write(void const* p, long long n) override
    {
        if (n > budget)
            throw MException(MStringT<60>("disk full"));
        budget -= n;
        MMemoryStream::Write(p, n);
    }

private:
    long long budget;
};

Bytes Saved(MBitmap const& bitmap)
{
    MMemoryStream stream;
    bitmap.SavePNG(stream);
    return Bytes(stream.GetData(), stream.GetData() + stream.GetSize());
}

// The chunk types of a PNG in file order.
std::vector<std::string> Chunks(Bytes const& png)
{
    std::vector<std::string> kinds;
    // The walk starts behind the 8-byte PNG signature.
    std::size_t at = 8;
    // A step needs the length and the type, 8 bytes together; a shorter rest ends the walk. The
    // length is stored highest byte first, unlike the numbers in the expectation files.
    while (at + 8 <= png.size())
    {
        std::size_t const length = std::size_t(png[at]) << 24 | std::size_t(png[at + 1]) << 16 |
                                   std::size_t(png[at + 2]) << 8 | std::size_t(png[at + 3]);
        kinds.emplace_back(reinterpret_cast<char const*>(&png[at + 4]), 4);
        // Besides its data a chunk has 4 bytes each of length, type and CRC. IHDR has 13 data
        // bytes, so the second chunk starts at 8 + 12 + 13 = 33.
        at += 12 + length;
    }
    return kinds;
}

MBitmap Reloaded(Bytes const& png)
{
    MMemoryStream stream;
    stream.Write(png.data(), static_cast<long long>(png.size()));
    // Loading starts at the current position, which is behind the written bytes until this rewind.
    stream.Seek(0, MStream::FromStart);
    MBitmap bitmap;
    bitmap.LoadPNG(stream);
    return bitmap;
}

MBitmap Palettised(bool translucent)
{
    MPalette palette;
    // Green wraps round at 256, so entry 100 has 300 - 256 = 44. In the translucent variant entry
    // 7 alone has an alpha below 255.
    for (int i = 0; i < 256; ++i)
        palette.Colors[i] =
            MColor(std::uint8_t(i), std::uint8_t(i * 3), std::uint8_t(255 - i), translucent && i == 7 ? 7 : 255);
    MBitmap bitmap;
    bitmap.CreatePalletized(MVector2DT<int>(6, 3), palette);
    // The indices run from 0 to 17 * 13 = 221 without wrapping and never hit 7. The translucent
    // entry is thus used by no pixel, and the tRNS chunk expected for it has to come from the
    // palette itself.
    for (int i = 0; i < 18; ++i)
        bitmap.IndexPlane()[i] = static_cast<unsigned char>(i * 13);
    return bitmap;
}

// Has to be created inside a running test, because the folder name contains the name of the
// current test. The process id keeps test processes that run at the same time apart.
class TempFolder
{
public:
    TempFolder()
    {
        auto const* info = ::testing::UnitTest::GetInstance()->current_test_info();
        root = std::filesystem::temp_directory_path() /
               (std::string("drift-img-") + info->name() + "-" + std::to_string(getpid()));
        // A folder left by an earlier process with the same id would otherwise spoil the results
        // of Count.
        std::filesystem::remove_all(root);
        std::filesystem::create_directories(root);
    }
    ~TempFolder()
    {
        // The overload with an error code does not throw on a failed removal, which matters
        // because an exception leaving a destructor ends the program.
        std::error_code ignored;
        std::filesystem::remove_all(root, ignored);
    }
    std::string Path(std::string const& name) const { return (root / name).string(); }
    // Counts direct entries, folders included, without descending into them.
    int Count() const
    {
        return int(std::distance(std::filesystem::directory_iterator(root), std::filesystem::directory_iterator()));
    }

private:
    std::filesystem::path root;
};
// The tests stay inside the namespace: a using-directive at file scope
// would reach the files that follow this one in a unity batch.

TEST(ImageFiles, EveryFixtureLoadsAsItsGeneratorSays)
{
    std::vector<Fixture> const rows = Manifest();
    ASSERT_GT(rows.size(), 40u);
    for (Fixture const& f : rows)
    {
        SCOPED_TRACE(f.file + " flag " + std::to_string(f.flag));
        MBitmap bitmap;
        bitmap.Create(MVector2DT<int>(3, 3)); // every reader empties the bitmap first
        // Searching backwards from position 0 can match only at the start, so this is a prefix
        // test; substr(6) below skips the same "error:".
        if (f.expected.rfind("error:", 0) == 0)
        {
            try
            {
                LoadWith(bitmap, f);
                ADD_FAILURE() << "no error";
            }
            catch (MException const& e)
            {
                EXPECT_EQ(Text(e.GetMessage()), f.expected.substr(6));
            }
            continue;
        }
        try
        {
            LoadWith(bitmap, f);
        }
        catch (MException const& e)
        {
            ADD_FAILURE() << Text(e.GetMessage());
            continue;
        }
        if (f.expected == "loads")
            continue;
        Bytes const expected = ReadFile(FixtureFolder + f.expected);
        // Int32 reads the first 8 bytes unchecked, so a missing expectation file has to stop the
        // test here.
        ASSERT_GE(expected.size(), 12u);
        EXPECT_EQ(bitmap.Width, Int32(expected, 0));
        EXPECT_EQ(bitmap.Height, Int32(expected, 4));
        Bytes const got = Described(bitmap);
        // JPEG content may differ by 1 per byte. The sizes are asserted first because the loop
        // indexes both lists, and width and height were compared exactly above, since this
        // tolerance would let them be off by one.
        if (f.reader == "jpg")
        {
            ASSERT_EQ(got.size(), expected.size());
            int worst = 0;
            for (std::size_t i = 0; i < got.size(); ++i)
                worst = std::max(worst, std::abs(int(got[i]) - int(expected[i])));
            EXPECT_LE(worst, 1);
        }
        else
            EXPECT_EQ(got, expected);
        if (bitmap.Width > 0)
        {
            EXPECT_EQ(bitmap.ClipRect, MRectT<int>(0, 0, bitmap.Width - 1, bitmap.Height - 1));
        }
    }
}

TEST(ImageFiles, PngSavesOpaquePaletteWithoutTransparencyChunk)
{
    MBitmap const opaque = Palettised(false);
    Bytes const png = Saved(opaque);
    EXPECT_EQ(Chunks(png), (std::vector<std::string>{"IHDR", "PLTE", "IDAT", "IEND"}));
    // The IHDR data begins at byte 16, behind the signature, length and type. Width and height
    // take 8 bytes, which puts the depth at 24, the colour type at 25 and the interlace method at
    // 28.
    EXPECT_EQ(png[24], 8); // bit depth
    EXPECT_EQ(png[25], 3); // colour type: palette
    EXPECT_EQ(Described(Reloaded(png)), Described(opaque));

    MBitmap const translucent = Palettised(true);
    Bytes const png2 = Saved(translucent);
    EXPECT_EQ(Chunks(png2), (std::vector<std::string>{"IHDR", "PLTE", "tRNS", "IDAT", "IEND"}));
    EXPECT_EQ(Described(Reloaded(png2)), Described(translucent));
}

TEST(ImageFiles, PngSavesRgbaAsColourTypeSixAndReadsItBack)
{
    MBitmap bitmap(MVector2DT<int>(7, 5));
    // Each channel follows its own formula, so swapped channels or axes show up. Nothing wraps:
    // the lowest alpha is 255 - 6 * 4 * 5 = 135.
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 7; ++x)
            bitmap.PixelAt(x, y) =
                MColor(std::uint8_t(x * 30), std::uint8_t(y * 50), std::uint8_t(x ^ y), std::uint8_t(255 - x * y * 5));
    Bytes const png = Saved(bitmap);
    EXPECT_EQ(png[25], 6);
    EXPECT_EQ(png[28], 0); // not interlaced
    EXPECT_EQ(Described(Reloaded(png)), Described(bitmap));
}

TEST(ImageFiles, PngSaveOfEmptyImageFailsWithoutTouchingTheFile)
{
    TempFolder folder;
    std::string const path = folder.Path("old.png");
    std::ofstream(path) << "old";
    MBitmap empty;
    // The unary plus turns both lambdas into plain function pointers; without it their types
    // differ and the list cannot be deduced.
    for (auto save : {+[](MBitmap const&b, std::string const&p) { b.SavePNG(PathText(p)); },
                      +[](MBitmap const&b, std::string const&)
                      {
                          MMemoryStream s;
                          b.SavePNG(s);
                      }})
    {
        try
        {
            save(empty, path);
            ADD_FAILURE() << "no error";
        }
        catch (MException const& e)
        {
            EXPECT_EQ(Text(e.GetMessage()), "Empty image cannot be saved to PNG.");
        }
    }
    Bytes const kept = ReadFile(path);
    EXPECT_EQ(std::string(kept.begin(), kept.end()), "old");
}

TEST(ImageFiles, PngSaveReportsFailedWrites)
{
    MBitmap const bitmap = Palettised(true);
    long long const full = static_cast<long long>(Saved(bitmap).size());
    // The last 12 bytes of the file are the IEND chunk. A budget of full - 13 ends one byte before
    // it, full - 1 inside it, so even a loss at the very end has to be reported. The stream's own
    // "disk full" text must not come through.
    for (long long budget : {0ll, 8ll, 40ll, full - 13, full - 1})
    {
        SCOPED_TRACE(budget);
        FailingStream stream(budget);
        try
        {
            bitmap.SavePNG(stream);
            ADD_FAILURE() << "no error";
        }
        catch (MException const& e)
        {
            EXPECT_EQ(Text(e.GetMessage()), "Error saving a PNG file.");
        }
    }
    // A budget of exactly the file size succeeds, which shows that the failures above came from
    // the missing bytes.
    FailingStream enough(full);
    EXPECT_NO_THROW(bitmap.SavePNG(enough));
}

TEST(ImageFiles, PngSaveToFileReplacesTheOldFileAndLeavesNoTemporary)
{
    TempFolder folder;
    std::string const path = folder.Path("shot.png");
    std::ofstream(path) << "old contents";
    MBitmap const bitmap = Palettised(false);
    bitmap.SavePNG(PathText(path));
    // Saving to a path and saving to a stream have to give identical bytes.
    EXPECT_EQ(ReadFile(path), Saved(bitmap));
    EXPECT_EQ(folder.Count(), 1);

    // A target that cannot be replaced (a folder) fails and stays.
    std::filesystem::create_directories(folder.Path("dir.png"));
    try
    {
        bitmap.SavePNG(PathText(folder.Path("dir.png")));
        ADD_FAILURE() << "no error";
    }
    catch (MException const& e)
    {
        EXPECT_EQ(Text(e.GetMessage()), "Error saving a PNG file.");
    }
    EXPECT_TRUE(std::filesystem::is_directory(folder.Path("dir.png")));
    EXPECT_EQ(folder.Count(), 2);
}

TEST(ImageFiles, PngReadOfTruncatedStreamLeavesNoExceptionInLibpng)
{
    // Every prefix of a valid file fails cleanly with the library's message.
    Bytes const png = Saved(Palettised(true));
    // The last n is at most 7 bytes short of the full size, so it cuts inside the 12-byte IEND
    // chunk: the pixel data is complete and loading must fail all the same. The first n covers an
    // empty stream.
    for (std::size_t n = 0; n < png.size(); n += 7)
    {
        MMemoryStream stream;
        stream.Write(png.data(), static_cast<long long>(n));
        stream.Seek(0, MStream::FromStart);
        MBitmap bitmap;
        try
        {
            bitmap.LoadPNG(stream);
            ADD_FAILURE() << "no error at " << n;
        }
        catch (MException const& e)
        {
            EXPECT_EQ(Text(e.GetMessage()), "Error loading a PNG file.") << n;
        }
    }
}

TEST(ImageFiles, MimgSizeReadsOnlyTheHeaderWhateverTheType)
{
    struct Case
    {
        char const* file;
        int width, height;
    };
    // A height of 0 is accepted and the width beside it is kept, while the height of -1 further
    // down is refused. Pixels stays null because no storage is made for the size alone.
    for (Case c : {Case{"type0.mimg", 3, 2}, Case{"type3.mimg", 3, 2}, Case{"width262144_height0.mimg", 262144, 0},
                   Case{"type2_period1.mimg", 2, 3}})
    {
        SCOPED_TRACE(c.file);
        MBitmap bitmap;
        bitmap.LoadMIMGSize(PathText(FixtureFolder + c.file));
        EXPECT_EQ(bitmap.Width, c.width);
        EXPECT_EQ(bitmap.Height, c.height);
        EXPECT_EQ(bitmap.Pixels, nullptr);
    }
    MBitmap bitmap;
    try
    {
        bitmap.LoadMIMGSize(PathText(FixtureFolder + "height_minus1.mimg"));
        ADD_FAILURE() << "no error";
    }
    catch (MException const& e)
    {
        EXPECT_EQ(Text(e.GetMessage()), "MIMG file is corrupt.");
    }
}

TEST(ImageFiles, LoadPicksTheReaderByExtensionAndFallsBackToTga)
{
    TempFolder folder;
    // copy_file reports an existing target as an error, so each target name in this test has to be
    // used once.
    auto copy = [&](std::string const& from, std::string const& to)
    {
        std::filesystem::copy_file(FixtureFolder + from, folder.Path(to));
        return folder.Path(to);
    };
    struct Case
    {
        char const* from;
        char const* to;
        char const* expected; // the fixture whose expectation applies
    };
    for (Case c : {Case{"ycc.jpg", "photo.JPG", "ycc.jpg.expect"}, Case{"ycc.jpg", "photo.jpeg", "ycc.jpg.expect"},
                   Case{"rgba8.png", "a.Png", "rgba8.png.expect"}, Case{"type0.mimg", "b.MIMG", "type0.mimg.expect"},
                   Case{"rgb24.tga", "c.tga", "rgb24.tga.expect"}, Case{"rgb24.tga", "noext", "rgb24.tga.expect"},
                   // A failing reader falls back to TGA (colour-mapped files as palettes).
                   Case{"mapped24.tga", "fake.png", "mapped24.tga.expect"}})
    {
        SCOPED_TRACE(c.to);
        MBitmap bitmap;
        bitmap.Load(PathText(copy(c.from, c.to)));
        Bytes const expected = ReadFile(FixtureFolder + c.expected);
        Bytes const got = Described(bitmap);
        ASSERT_EQ(got.size(), expected.size());
        // The tolerance of 1 is there for the JPEG rows and is applied to all of them.
        for (std::size_t i = 0; i < got.size(); ++i)
            ASSERT_LE(std::abs(int(got[i]) - int(expected[i])), 1) << i;
        EXPECT_TRUE(bitmap.IsModified());
    }
    // A PNG named .jpg: the JPEG and the TGA attempt both fail.
    std::string const path = copy("rgba8.png", "x.jpg");
    MBitmap bitmap;
    try
    {
        bitmap.Load(PathText(path));
        ADD_FAILURE() << "no error";
    }
    catch (MException const& e)
    {
        EXPECT_EQ(Text(e.GetMessage()), "Could not load image \"" + path + "\".");
    }
}

TEST(ImageFiles, SavedPngsPassPngcheck)
{
    // pngcheck (installed by scripts/setup) checks every chunk, CRC and the
    // zlib stream on its own.
    if (std::system("command -v pngcheck >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "pngcheck is not installed";
    TempFolder folder;
    MBitmap rgba(MVector2DT<int>(33, 17));
    for (int y = 0; y < 17; ++y)
        for (int x = 0; x < 33; ++x)
            rgba.PixelAt(x, y) = MColor(std::uint8_t(x * 7), std::uint8_t(y * 15), 99, std::uint8_t(x + y));
    struct Case
    {
        MBitmap const* bitmap;
        char const* name;
    };
    // The cases hold pointers to these bitmaps, which therefore have to outlive the loop.
    MBitmap const opaque = Palettised(false), translucent = Palettised(true);
    for (Case c : {Case{&rgba, "rgba.png"}, Case{&opaque, "opaque.png"}, Case{&translucent, "translucent.png"}})
    {
        std::string const path = folder.Path(c.name);
        c.bitmap->SavePNG(PathText(path));
        EXPECT_EQ(std::system(("pngcheck -v '" + path + "' >/dev/null").c_str()), 0) << c.name;
    }
}
} // namespace MImageFilesTest
