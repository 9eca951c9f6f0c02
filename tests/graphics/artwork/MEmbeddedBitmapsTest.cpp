// The embedded skin images and file icons as the artwork tool wrote them:
// every record is a complete MIMG image of its listed size and type, and
// the registration makes them known by name without decoding them.
#include "artwork/MEmbeddedBitmaps.h"

#include "artwork/MEmbeddedImageList.h"
#include "artwork/MFileIcons.h"
#include "bitmap/MBitmap.h"
#include "bitmap/MBitmapRepository.h"
#include "kernel/text/MStringTestSupport.h"
#include "streams/MMemoryStream.h"

#include "DriftBuildPaths.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace MEmbeddedBitmapsTest
{
struct Listed
{
    char const* name;
    int width, height;
};
// Turns one entry of the image list into one initializer: #name makes the string and the trailing
// comma separates the elements, so (plugin, w, h) becomes {"plugin", w, h},. Skins therefore keeps
// the order of the list, which the tests rely on when they index it.
#define MEMBEDDED_TEST_LISTED(name, width, height) {#name, width, height},
Listed const Skins[] = {MSKIN_IMAGES(MEMBEDDED_TEST_LISTED)};
#undef MEMBEDDED_TEST_LISTED

// Reads a little-endian 32-bit value byte by byte, so neither the alignment of the record nor the
// byte order of the machine matters. Each byte is widened to unsigned before its shift, which
// keeps a high top byte from overflowing a signed int. The bytes 10 02 00 00 (hex) give 0x210, or
// 528.
std::int32_t Field(unsigned char const* record, int offset)
{
    return std::int32_t(std::uint32_t(record[offset]) | std::uint32_t(record[offset + 1]) << 8 |
                        std::uint32_t(record[offset + 2]) << 16 | std::uint32_t(record[offset + 3]) << 24);
}

// Attach() takes a pointer to non-const bytes, hence the cast; the embedded data is meant only to
// be read through this stream.
void Decode(unsigned char const* data, int size, MBitmap& bitmap)
{
    MMemoryStream stream;
    stream.Attach(const_cast<unsigned char*>(data), size);
    bitmap.LoadMIMG(stream);
}

TEST(EmbeddedBitmaps, EveryRecordDecodesToItsListedSizeAndType)
{
    ASSERT_EQ(MEmbeddedBitmapRecordCount, 30);
    for (int i = 0; i < MEmbeddedBitmapRecordCount; ++i)
    {
        MEmbeddedBitmapRecord const& record = MEmbeddedBitmapRecords[i];
        SCOPED_TRACE(record.name);
        // Records and Skins are paired by index, so a different order stops the test here, before
        // sizes of unrelated images are compared.
        ASSERT_STREQ(record.name, Skins[i].name);
        // Has to come before the reads below: the furthest of them, Field() at offset 16, touches
        // bytes 16 to 19. The assertion ends the test rather than letting a short record be read
        // past its end.
        ASSERT_GT(record.size, 36);
        EXPECT_EQ(std::memcmp(record.data, "MIMG", 4), 0);
        std::string const name = record.name;
        // Two images differ from the rest: "plugin" has type 1 and "SwitchUpgrade" type 2, and
        // only the latter has a nonzero field at offset 12.
        int const type = name == "plugin" ? 1 : name == "SwitchUpgrade" ? 2 : 0;
        EXPECT_EQ(Field(record.data, 16), type);
        EXPECT_EQ(Field(record.data, 12), type == 2 ? 528 : 0);
        MBitmap bitmap;
        Decode(record.data, record.size, bitmap);
        EXPECT_EQ(bitmap.Width, Skins[i].width);
        EXPECT_EQ(bitmap.Height, Skins[i].height);
        EXPECT_EQ(bitmap.Palletized, 0);
        // The background is opaque; every other image has transparent
        // corners around its shapes.
        MColor const corner = bitmap.PixelAt(0, 0);
        if (type == 1)
            EXPECT_EQ(corner.A, 255);
        else
            EXPECT_EQ(corner.A, 0);
    }
}

TEST(EmbeddedBitmaps, TheSwitchWithAnAlphaPlaneKeepsItsShape)
{
    // Stays null when no record has the name, which the assertion below catches before the pointer
    // is used.
    MEmbeddedBitmapRecord const* upgrade = nullptr;
    for (int i = 0; i < MEmbeddedBitmapRecordCount; ++i)
        if (std::strcmp(MEmbeddedBitmapRecords[i].name, "SwitchUpgrade") == 0)
            upgrade = &MEmbeddedBitmapRecords[i];
    ASSERT_NE(upgrade, nullptr);
    MBitmap bitmap;
    Decode(upgrade->data, upgrade->size, bitmap);
    // A pill across the image: opaque in its middle, clear beyond its ends.
    EXPECT_EQ(bitmap.PixelAt(264, 24).A, 255);
    EXPECT_EQ(bitmap.PixelAt(1, 2).A, 0);
    // The last column of an image 528 pixels wide, so this probe and the one at (1, 2) cover both
    // ends of the pill.
    EXPECT_EQ(bitmap.PixelAt(527, 47).A, 0);
}

TEST(EmbeddedBitmaps, RegisteringMakesEveryImageKnownByNameWithoutDecodingIt)
{
    MRegisterEmbeddedBitmaps();
    // The repository is global to the process and may already hold other bitmaps, so no fixed
    // number is expected. The count is taken after the first registration, and the second one must
    // leave it as it was.
    int const count = MGlobalBitmapRepository().GetCount();
    MRegisterEmbeddedBitmaps();
    EXPECT_EQ(MGlobalBitmapRepository().GetCount(), count);
    for (Listed const& skin : Skins)
    {
        SCOPED_TRACE(skin.name);
        MBitmapOnDemand* item = MGlobalBitmapRepository().Get(MStringT<60>(skin.name));
        ASSERT_NE(item, nullptr);
        // Reads the bitmap member directly instead of calling GetBitmap(), so the size must be
        // there before this test has asked for any decoded image.
        EXPECT_EQ(item->bitmap.Width, skin.width);
        EXPECT_EQ(item->bitmap.Height, skin.height);
    }
    // Names are found without regard to case; the first request decodes.
    MBitmapOnDemand* knob = MGlobalBitmapRepository().Get(MStringT<60>("knobbluearcm"));
    ASSERT_NE(knob, nullptr);
    MBitmap* decoded = knob->GetBitmap();
    ASSERT_NE(decoded, nullptr);
    EXPECT_NE(decoded->Pixels, nullptr);
    EXPECT_EQ(decoded->Width, 224);
}

TEST(EmbeddedBitmaps, EveryFileIconIsAThirtyTwoPixelSquare)
{
    struct Icon
    {
        char const* name;
        unsigned char const* data;
        int size;
    } const icons[] = {
        {"file", MFileIcon_file, MFileIcon_fileSize},
        {"fileaudio", MFileIcon_fileaudio, MFileIcon_fileaudioSize},
        {"fileimage", MFileIcon_fileimage, MFileIcon_fileimageSize},
        {"filetext", MFileIcon_filetext, MFileIcon_filetextSize},
        {"folder", MFileIcon_folder, MFileIcon_folderSize},
        {"home", MFileIcon_home, MFileIcon_homeSize},
        {"documents", MFileIcon_documents, MFileIcon_documentsSize},
        {"downloads", MFileIcon_downloads, MFileIcon_downloadsSize},
        {"desktop", MFileIcon_desktop, MFileIcon_desktopSize},
    };
    for (Icon const& icon : icons)
    {
        SCOPED_TRACE(icon.name);
        EXPECT_EQ(Field(icon.data, 16), 0);
        MBitmap bitmap;
        Decode(icon.data, icon.size, bitmap);
        EXPECT_EQ(bitmap.Width, 32);
        EXPECT_EQ(bitmap.Height, 32);
        // Two probes that suit all nine shapes: the bottom left corner is clear, and a point just
        // below the centre is opaque.
        EXPECT_EQ(bitmap.PixelAt(0, 31).A, 0);
        EXPECT_EQ(bitmap.PixelAt(16, 20).A, 255);
    }
}
// The records are the tool's files byte for byte, and its contact sheet of
// all 39 images (eight cells of 260 pixels across, five rows) lies beside
// them for review.
TEST(EmbeddedBitmaps, TheRecordsAreTheToolsFilesAndItsContactSheetIsThere)
{
    std::string const folder = std::string(DRIFT_EMBEDDED_IMAGES) + "/";
    for (int i = 0; i < MEmbeddedBitmapRecordCount; ++i)
    {
        MEmbeddedBitmapRecord const& record = MEmbeddedBitmapRecords[i];
        // A missing file isn't checked separately: the stream then yields no bytes, and the empty
        // vector differs from the record, so the failure names the image.
        std::ifstream in(folder + record.name + ".mimg", std::ios::binary);
        // The extra parentheses around the first argument keep this from being parsed as a
        // function declaration. The stream buffer iterators also pass whitespace bytes through,
        // which formatted reading would skip.
        std::vector<unsigned char> const file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        EXPECT_EQ(file, std::vector<unsigned char>(record.data, record.data + record.size)) << record.name;
    }
    MBitmap sheet;
    sheet.LoadPNG(MStringT<60>((folder + "EmbeddedImages.png").c_str()));
    // The 30 skin images and 9 file icons make 39 cells. Eight to a row, they need five rows with
    // one cell to spare, so the sheet is 2080 by 1300 pixels; a 41st image would need a sixth row
    // and a new height here.
    EXPECT_EQ(sheet.Width, 8 * 260);
    EXPECT_EQ(sheet.Height, 5 * 260);
}
} // namespace MEmbeddedBitmapsTest
