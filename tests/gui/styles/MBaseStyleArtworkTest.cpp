// The built-in artwork of the base style as the tables hand it out: every
// icon inflates to a mask of its table's size with a drawing in it, every
// cursor to a 64 x 64 picture whose working point lies on its hot spot.
#include "styles/MBaseStyle.h"

#include "runtime/MException.h"
#include "streams/MCompressionStream.h"
#include "streams/MMemoryStream.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>

namespace MBaseStyleArtworkTest
{

// Entry is deduced, so the icon entry type is never named here; anything with Data and Length
// fits. The memory stream is declared before the inflating one because locals are destroyed in
// reverse order, and the inflating stream reads through a pointer to it.
template <class Entry>
void Inflate(Entry const& entry, MAlphaMask& mask)
{
    MMemoryStream memory;
    memory.Attach(const_cast<unsigned char*>(entry.Data), entry.Length);
    MZLibStream inflating;
    inflating.Reset(&memory, 0, 100);
    mask.Load(inflating);
}

// Chosen by the bitmap argument, since the template above takes only an alpha mask. The unpacked
// bytes are read as a TGA picture.
void Inflate(MBaseStyle::CursorEntry const& entry, MBitmap& bitmap)
{
    MMemoryStream memory;
    memory.Attach(const_cast<unsigned char*>(entry.Data), entry.Length);
    MZLibStream inflating;
    inflating.Reset(&memory, 0, 100);
    bitmap.LoadTGA(inflating, 1);
}

TEST(BaseStyleArtwork, EveryIconOfBothTablesIsADrawingOfItsSize)
{
    struct Table
    {
        MBaseStyle::IconEntry const* entries;
        int size;
    } const tables[] = {{MBaseStyle::Icons26(), 26}, {MBaseStyle::Icons13(), 13}};
    for (Table const& table : tables)
        for (int i = 0; i < MStdIcon::Count; ++i)
        {
            // Fatal, as are the size checks below: the first bad icon ends the whole test, while
            // the ink limits only record a failure and go on.
            ASSERT_GT(table.entries[i].Length, 0) << MStdIcon::Names[i];
            MAlphaMask mask;
            ASSERT_NO_THROW(Inflate(table.entries[i], mask)) << MStdIcon::Names[i];
            ASSERT_EQ(table.size, mask.Width) << MStdIcon::Names[i];
            ASSERT_EQ(table.size, mask.Height) << MStdIcon::Names[i];
            // Some ink and some paper: neither empty nor a filled square.
            long long ink = 0;
            for (int y = 0; y < mask.Height; ++y)
                for (int x = 0; x < mask.Width; ++x)
                    ink += mask.At(x, y);
            // The sum if every pixel were 255. For size 26 that is 172380, so ink must lie above
            // 4309 and below 155142.
            long long const full = 255ll * table.size * table.size;
            EXPECT_GT(ink, full / 40) << MStdIcon::Names[i] << " at " << table.size;
            EXPECT_LT(ink, full * 9 / 10) << MStdIcon::Names[i] << " at " << table.size;
        }
}

TEST(BaseStyleArtwork, CursorsHaveTheirHotSpotsAndInkAtThem)
{
    // One x, y pair per cursor, in index order. A cursor added at the end without a row here would
    // be expected at 0, 0, as missing initialisers become zero.
    int const spots[MStdCursor::Count][2] = {{1, 1},  {14, 22}, {25, 22}, {13, 19}, {19, 1},  {25, 18}, {8, 0}, {14, 5},
                                             {10, 0}, {35, 33}, {30, 18}, {30, 23}, {36, 16}, {10, 0},  {1, 1}, {1, 1}};
    MBaseStyle::CursorEntry const* const cursors = MBaseStyle::CursorBuffers();
    for (int i = 0; i < MStdCursor::Count; ++i)
    {
        // A name may be null, and building a std::string from null is undefined.
        std::string const name = MStdCursor::Names[i] != nullptr ? MStdCursor::Names[i] : "";
        EXPECT_EQ(spots[i][0], cursors[i].HotSpotX) << i;
        EXPECT_EQ(spots[i][1], cursors[i].HotSpotY) << i;
        MBitmap picture;
        ASSERT_NO_THROW(Inflate(cursors[i], picture)) << i;
        ASSERT_EQ(64, picture.Width);
        ASSERT_EQ(64, picture.Height);
        int opaqueNear = 0;
        int opaque = 0;
        for (int y = 0; y < 64; ++y)
            for (int x = 0; x < 64; ++x)
                if (picture.PixelAt(x, y).A > 128)
                {
                    ++opaque;
                    // A 7 x 7 square around the hot spot, cut off by the picture's edge: for 1, 1
                    // it covers 0 to 4 both ways.
                    if (std::abs(x - spots[i][0]) <= 3 && std::abs(y - spots[i][1]) <= 3)
                        ++opaqueNear;
                }
        // This cursor must have no pixel with alpha above 128, so the hot spot check is skipped.
        if (i == MStdCursor::Hollow)
        {
            EXPECT_EQ(0, opaque) << name;
            continue;
        }
        EXPECT_GT(opaqueNear, 0) << name << " has nothing at its hot spot";
    }
    // The two drag-and-drop cursors are one picture.
    ASSERT_EQ(cursors[14].Length, cursors[15].Length);
    // The lengths must match first, or memcmp could read past the shorter table.
    EXPECT_EQ(0, std::memcmp(cursors[14].Data, cursors[15].Data, static_cast<std::size_t>(cursors[14].Length)));
}

} // namespace MBaseStyleArtworkTest
