// Fonts on FreeType and the system font list, run against a data home of
// their own: HOME, the XDG data folders and FONTCONFIG_FILE point into a
// fresh temporary folder whose global "Fonts" folder holds a copy of
// DejaVu Sans (or the fontTools fixtures written by make_font_fixtures.py),
// so that nothing depends on the fonts of the machine.
#include "fonts/MFont.h"
#if __has_include("DriftBuildPaths.h")
#include "DriftBuildPaths.h"
#endif
#include "fonts/MFontProcessor.h"

#include "files/MFile.h"
#include "files/MPathFormat.h"
#include "kernel/text/MStringTestSupport.h"
#include "mask/MAlphaMask.h"
#include "runtime/MException.h"
#include "runtime/MLayerServices.h"
#include "streams/MMemoryStream.h"
#include "xml/MXmlItem.h"
#include "xml/MXmlStore.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace MFontTest
{
namespace fs = std::filesystem;

std::string const DejaVuFolder = "/usr/share/fonts/truetype/dejavu";
std::string const DejaVuSans = DejaVuFolder + "/DejaVuSans.ttf";

std::string Fixtures()
{
#ifdef DRIFT_FONT_FIXTURES
    return DRIFT_FONT_FIXTURES;
#else
    return std::string();
#endif
}

std::vector<unsigned char> Bytes(std::string const& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<unsigned char>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// A text of its own (a literal would keep pointing at the std::string).
MStringT<60> Str(std::string const& text)
{
    return MPathText::Decode(text);
}

std::string Message(MException const& e)
{
    return Text(e.GetMessage());
}

class FontSystemTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (!fs::exists(DejaVuSans))
            GTEST_SKIP() << "fonts-dejavu-core is not installed";
        for (char const* name : {"HOME", "XDG_DATA_HOME", "XDG_DATA_DIRS", "XDG_CONFIG_HOME", "XDG_CACHE_HOME",
                                 "FONTCONFIG_FILE", "FONTCONFIG_PATH"})
        {
            char const* value = std::getenv(name);
            saved.push_back({name, value != nullptr, value != nullptr ? value : ""});
        }
        char pattern[] = "/tmp/drift-fonts-XXXXXX";
        ASSERT_NE(nullptr, mkdtemp(pattern));
        root = pattern;
        fs::create_directories(root + "/home");
        fs::create_directories(root + "/global");
        fs::create_directories(root + "/fontconfig");
        setenv("HOME", (root + "/home").c_str(), 1);
        setenv("XDG_DATA_HOME", (root + "/data").c_str(), 1);
        setenv("XDG_DATA_DIRS", (root + "/global").c_str(), 1);
        setenv("XDG_CONFIG_HOME", (root + "/home/.config").c_str(), 1);
        setenv("XDG_CACHE_HOME", (root + "/home/.cache").c_str(), 1);
        // A fontconfig set-up of our own: one folder, its cache in the data
        // home, no system configuration.
        std::ofstream(root + "/fonts.conf")
            << "<?xml version=\"1.0\"?>\n<fontconfig>\n  <dir>" << root << "/fontconfig</dir>\n  <cachedir>" << root
            << "/fccache</cachedir>\n</fontconfig>\n";
        setenv("FONTCONFIG_FILE", (root + "/fonts.conf").c_str(), 1);
        unsetenv("FONTCONFIG_PATH");
        MFile::SystemPath::Reset();
        fonts = Text(MFile::GetDataPath_Global(MStringT<60>("Fonts")));
        fs::create_directories(fonts);
        MFont::Init();
        initialized = true;
    }
    void TearDown() override
    {
        MFontTestHooks::RefuseHeightsAbove = 0.0;
        if (initialized)
            MFont::Close();
        for (Saved const& s : saved)
            if (s.set)
                setenv(s.name, s.value.c_str(), 1);
            else
                unsetenv(s.name);
        MFile::SystemPath::Reset();
        std::error_code ignored;
        if (!root.empty())
            fs::remove_all(root, ignored);
    }

    void AddFont(std::string const& from, std::string const& name) { fs::copy_file(from, fonts + "/" + name); }
    void AddDejaVu() { AddFont(DejaVuSans, "DejaVuSans.ttf"); }
    bool AddFixtures()
    {
        if (Fixtures().empty() || !fs::exists(Fixtures() + "/Fixture-Regular.ttf"))
            return false;
        for (char const* name : {"Fixture-Regular.ttf", "Fixture-Bold.ttf", "Fixture-Italic.ttf",
                                 "Fixture-BoldItalic.ttf", "Fixture-Condensed.ttf", "Nameless.ttf"})
            AddFont(Fixtures() + "/" + name, name);
        return true;
    }
    // Ends the font system and starts it again: the next lookup scans anew.
    void Restart()
    {
        MFont::Close();
        MFont::Init();
    }
    std::vector<std::string> CachedPaths()
    {
        MXmlItem document;
        document.Load(MStringT<60>(MFile::GetDataPath_File_User_RootLevel(MStringT<60>("SystemFonts11all.cache"))));
        std::vector<std::string> paths;
        for (MXmlItem* item = document.GetFirstSubItem(); item != nullptr; item = item->GetNext())
            paths.push_back(Text(item->GetAttribute(MStringAndHashT<24>("Path"), MStringT<60>())));
        return paths;
    }
    static MFontStyle Request(char const* name, double height, char bold = 0, char italic = 0, char anyStyle = 0)
    {
        MFontStyle style;
        style.Name = MStringT<60>(name);
        style.Height = height;
        style.Bold = bold;
        style.Italic = italic;
        style.AnyStyle = anyStyle;
        return style;
    }

    struct Saved
    {
        char const* name;
        bool set;
        std::string value;
    };
    std::vector<Saved> saved;
    std::string root;
    std::string fonts;
    bool initialized = false;
};

// ---- faces, descriptors and sizes -----------------------------------------

TEST_F(FontSystemTest, SetFaceAppendsOnlyUnplainStyleNames)
{
    if (!AddFixtures())
        GTEST_SKIP() << "python3-fonttools is not installed";
    struct Case
    {
        char const* file;
        char const* face;
        char italic, bold;
    } const cases[] = {
        {"Fixture-Regular.ttf", "Fixture", 0, 0},
        {"Fixture-Bold.ttf", "Fixture", 0, 1},
        {"Fixture-Italic.ttf", "Fixture", 1, 0},
        {"Fixture-BoldItalic.ttf", "Fixture Bold Italic", 1, 1},
        {"Fixture-Condensed.ttf", "Fixture Condensed", 0, 0},
    };
    for (Case const& c : cases)
    {
        MFontProcessor processor;
        processor.Load(Str(fonts + "/" + c.file));
        EXPECT_EQ(c.face, Text(processor.Face)) << c.file;
        EXPECT_EQ(c.italic, processor.Italic) << c.file;
        EXPECT_EQ(c.bold, processor.Bold) << c.file;
        EXPECT_EQ(fonts + "/" + c.file, Text(processor.Path));
    }
    MFontProcessor nameless;
    try
    {
        nameless.Load(Str(fonts + "/Nameless.ttf"));
        FAIL() << "a face without family name was accepted";
    }
    catch (MException const& e)
    {
        EXPECT_EQ("Invalid font family name.", Message(e));
    }
    EXPECT_EQ(nullptr, nameless.FTFace);
    EXPECT_EQ(0, nameless.FileData.GetSize());
}

TEST_F(FontSystemTest, LoadNamesTheWayFontDataIsWrong)
{
    std::vector<unsigned char> const dejavu = Bytes(DejaVuSans);
    std::vector<unsigned char> garbage(500, 0x5A);
    // A TrueType file without its horizontal header: FreeType knows the
    // format but cannot use the face.
    std::vector<unsigned char> headless = dejavu;
    int const tables = headless[4] * 256 + headless[5];
    for (int i = 0; i < tables; ++i)
        if (std::memcmp(&headless[12 + 16 * i], "hhea", 4) == 0)
            std::memcpy(&headless[12 + 16 * i], "zzzz", 4);
    struct Case
    {
        std::vector<unsigned char> const* bytes;
        char const* message;
    } const cases[] = {
        {&garbage, "Invalid file contents. Unknown font file format."},
        {&headless, "Invalid file contents. Invalid font file format."},
    };
    for (Case const& c : cases)
    {
        MMemoryStream stream;
        stream.Write(c.bytes->data(), static_cast<long long>(c.bytes->size()));
        stream.Seek(0, MStream::FromStart);
        MFontProcessor processor;
        try
        {
            processor.Load(stream);
            ADD_FAILURE() << c.message;
        }
        catch (MException const& e)
        {
            EXPECT_EQ(c.message, Message(e));
        }
        EXPECT_EQ(nullptr, processor.FTFace);
        EXPECT_EQ(0, processor.FileData.GetSize());
    }
    MMemoryStream empty;
    MFontProcessor processor;
    EXPECT_THROW(processor.Load(empty), MException);
}

TEST_F(FontSystemTest, StoreWritesStyleFlagsOnlyWhenSetAndReadsAbsentOnesAsZero)
{
    MFontDescriptor regular;
    regular.Path = "/fonts/a.ttf";
    regular.Face = "A Face";
    MXmlItem saved("Font");
    MXmlStore saving(saved, true);
    regular.Store(saving);
    EXPECT_TRUE(saved.HasAttribute(MStringAndHashT<24>("Path")));
    EXPECT_TRUE(saved.HasAttribute(MStringAndHashT<24>("Face")));
    EXPECT_FALSE(saved.HasAttribute(MStringAndHashT<24>("I")));
    EXPECT_FALSE(saved.HasAttribute(MStringAndHashT<24>("B")));

    MFontDescriptor bold = regular;
    bold.Bold = 1;
    bold.Italic = 1;
    MXmlItem boldItem("Font");
    MXmlStore boldSaving(boldItem, true);
    bold.Store(boldSaving);
    EXPECT_EQ(1, boldItem.GetExistingAttribute(MStringAndHashT<24>("B")).GetInt8());

    // Loading a regular element into a bold descriptor clears the flags;
    // absent strings stay.
    MXmlItem bare("Font");
    MXmlStore loading(bare, false);
    bold.Store(loading);
    EXPECT_EQ(0, bold.Bold);
    EXPECT_EQ(0, bold.Italic);
    EXPECT_EQ("A Face", Text(bold.Face));
    MXmlStore boldLoading(boldItem, false);
    MFontDescriptor back;
    back.Store(boldLoading);
    EXPECT_EQ(1, back.Bold);
    EXPECT_EQ(1, back.Italic);
    EXPECT_EQ("/fonts/a.ttf", Text(back.Path));
}

TEST_F(FontSystemTest, SizeMetricsFollowTheFontUnits)
{
    if (!AddFixtures())
        GTEST_SKIP() << "python3-fonttools is not installed";
    // 1000 units per em, ascender 800, descender -200, "A" 600 wide: at 10
    // pixels 8 up, 2 down, 6 pixels of advance.
    MFontProcessor processor;
    processor.Load(Str(fonts + "/Fixture-Regular.ttf"));
    processor.SetSize(-10.0, 0.0);
    EXPECT_EQ(8, processor.Ascent);
    EXPECT_EQ(2, processor.Descent);
    EXPECT_EQ(10, processor.LineHeight);
    EXPECT_EQ(6 * 64, processor.GetCharacter('A').AdvanceX);
    // Points at 72 dpi are pixels.
    processor.SetSize(20.0, 0.0);
    EXPECT_EQ(16, processor.Ascent);
    EXPECT_EQ(4, processor.Descent);
}

TEST_F(FontSystemTest, RefusedSizesAreRetriedAtNineTenthsUntilOne)
{
    MFontProcessor processor;
    processor.Load(Str(DejaVuSans));
    double const step = 0.8999999761581421;
    // 12 and 12 x 0.9 are refused, 12 x 0.9 x 0.9 is taken.
    MFontTestHooks::RefuseHeightsAbove = 10.0;
    processor.SetSize(12.0, 0.0);
    EXPECT_EQ(12.0 * step * step, processor.Height);
    EXPECT_GT(processor.LineHeight, 0);
    // Nothing accepted above 0.5: the retries stop once the height would
    // reach 1.0.
    MFontTestHooks::RefuseHeightsAbove = 0.5;
    for (double height : {12.0, -12.0})
    {
        try
        {
            processor.SetSize(height, 0.0);
            ADD_FAILURE() << height;
        }
        catch (MException const& e)
        {
            EXPECT_EQ("Unable to accept required font size.", Message(e));
        }
    }
}

// ---- glyphs ------------------------------------------------------------------

TEST_F(FontSystemTest, CodesBelow256UseTheTableAndOthersTheMapEachFetchedOnce)
{
    MFontProcessor processor;
    processor.Load(Str(DejaVuSans));
    processor.SetSize(-16.0, 0.0);
    MFontCharacter const& y255 = processor.GetCharacter(255); // y with diaeresis
    EXPECT_EQ(0, processor.GetExtraCharacterCount());
    MFontCharacter const& a256 = processor.GetCharacter(256); // A with macron
    EXPECT_EQ(1, processor.GetExtraCharacterCount());
    EXPECT_EQ(&processor.Characters[255], &y255);
    EXPECT_NE(y255.GlyphIndex, a256.GlyphIndex);
    EXPECT_EQ(FT_Get_Char_Index(processor.FTFace, 255), y255.GlyphIndex);
    EXPECT_EQ(FT_Get_Char_Index(processor.FTFace, 256), a256.GlyphIndex);
    ASSERT_NE(nullptr, a256.Mask);
    EXPECT_GT(a256.AdvanceX, 0);
    // Codes of one bucket (code & 31) keep apart.
    MFontCharacter const& c288 = processor.GetCharacter(256 + 32);
    EXPECT_EQ(FT_Get_Char_Index(processor.FTFace, 288), c288.GlyphIndex);
    EXPECT_EQ(&a256, &processor.GetCharacter(256));
    int const grabs = processor.GetGrabCount();
    // A private-use code without glyph: cached, no mask, no advance, asked
    // from FreeType once.
    MFontCharacter const& missing = processor.GetCharacter(0xE123);
    EXPECT_EQ(0u, missing.GlyphIndex);
    EXPECT_EQ(nullptr, missing.Mask);
    EXPECT_EQ(0, missing.AdvanceX);
    processor.GetCharacter(0xE123);
    processor.GetCharacter(256);
    processor.GetCharacter(255);
    EXPECT_EQ(grabs + 1, processor.GetGrabCount());
    EXPECT_EQ(3, processor.GetExtraCharacterCount());
}

TEST_F(FontSystemTest, GlyphMaskMatchesFreeTypesRendering)
{
    MFontProcessor processor;
    processor.Load(Str(DejaVuSans));
    processor.SetSize(-24.0, 0.0);
    MFontCharacter const& g = processor.GetCharacter('g');
    ASSERT_NE(nullptr, g.Mask);
    // Render the same glyph again through FreeType and compare byte by byte
    // by FreeType's own pitch.
    ASSERT_EQ(0, FT_Load_Glyph(processor.FTFace, g.GlyphIndex, FT_LOAD_RENDER | FT_LOAD_FORCE_AUTOHINT));
    FT_Bitmap const& b = processor.FTFace->glyph->bitmap;
    ASSERT_EQ(static_cast<int>(b.width), g.Mask->Width);
    ASSERT_EQ(static_cast<int>(b.rows), g.Mask->Height);
    for (unsigned y = 0; y < b.rows; ++y)
        for (unsigned x = 0; x < b.width; ++x)
            ASSERT_EQ(b.buffer[y * b.pitch + x], g.Mask->Coverage[y * b.width + x]) << x << "," << y;
    EXPECT_EQ(processor.FTFace->glyph->bitmap_left, g.Left);
    EXPECT_EQ(processor.FTFace->glyph->bitmap_top, g.Top);
    EXPECT_EQ(processor.FTFace->glyph->advance.x, g.AdvanceX);
}

TEST_F(FontSystemTest, GlyphCopyConvertsMonoAndHonoursThePitch)
{
    // A mono bitmap 10 wide, 3 rows, rows padded to 4 bytes; the padding
    // bytes are 0xFF so that a copy that ignores the pitch shows.
    unsigned char mono[12] = {0xA0, 0x40, 0xFF, 0xFF, //
                              0xFF, 0xC0, 0xFF, 0xFF, //
                              0x00, 0x00, 0xFF, 0xFF};
    FT_Bitmap bitmap{};
    bitmap.width = 10;
    bitmap.rows = 3;
    bitmap.pitch = 4;
    bitmap.buffer = mono;
    bitmap.num_grays = 2;
    bitmap.pixel_mode = FT_PIXEL_MODE_MONO;
    MAlphaMask mask;
    ASSERT_TRUE(MFontProcessor::CopyBitmap(bitmap, mask));
    ASSERT_EQ(10, mask.Width);
    ASSERT_EQ(3, mask.Height);
    std::string const expected = "X.X......X"
                                 "XXXXXXXXXX"
                                 "..........";
    for (int i = 0; i < 30; ++i)
        EXPECT_EQ(expected[i] == 'X' ? 255 : 0, mask.Coverage[i]) << i;

    // Grey rows 3 wide in a 5-byte pitch, stored bottom-up (negative pitch).
    unsigned char grey[10] = {7, 8, 9, 0xEE, 0xEE, 1, 2, 3, 0xEE, 0xEE};
    FT_Bitmap up{};
    up.width = 3;
    up.rows = 2;
    up.pitch = -5;
    up.buffer = grey;
    up.num_grays = 256;
    up.pixel_mode = FT_PIXEL_MODE_GRAY;
    ASSERT_TRUE(MFontProcessor::CopyBitmap(up, mask));
    unsigned char const rows[6] = {1, 2, 3, 7, 8, 9};
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(rows[i], mask.Coverage[i]) << i;
}

// ---- sharing, emulation and loading ---------------------------------------------

TEST_F(FontSystemTest, EqualRequestsShareOneProcessorUntilTheLastRelease)
{
    AddDejaVu();
    MFont a, b, c, d;
    a.Load(Request("DejaVu Sans Book", 12.0));
    b.Load(Request("dejavu sans book", 12.00009));
    ASSERT_NE(nullptr, a.Processor);
    EXPECT_EQ(a.Processor, b.Processor);
    EXPECT_EQ(2, a.Processor->ReferenceCount.load());
    c.Load(Request("DejaVu Sans Book", 12.00011));
    EXPECT_NE(a.Processor, c.Processor);
    EXPECT_EQ(2u, MFont::FontProcessors.size());
    MFontProcessor* const shared = a.Processor;
    b.Clear();
    EXPECT_EQ(nullptr, b.Processor);
    EXPECT_EQ(1, shared->ReferenceCount.load());
    EXPECT_EQ(2u, MFont::FontProcessors.size());
    a.Clear();
    c.Clear();
    EXPECT_TRUE(MFont::FontProcessors.empty());
    // Loading the same request twice does nothing the second time; the
    // spacing is read when measuring.
    d.Load(Request("DejaVu Sans Book", 12.0));
    MFontProcessor* const first = d.Processor;
    int const before = d.GetTextWidth(MStringT<60>("AV"));
    d.SpaceBetweenChars = 64;
    d.Load(Request("DejaVu Sans Book", 12.0));
    EXPECT_EQ(first, d.Processor);
    EXPECT_EQ(1, first->ReferenceCount.load());
    EXPECT_EQ(before + 2, d.GetTextWidth(MStringT<60>("AV")));
}

TEST_F(FontSystemTest, MissingStylesAreEmulatedThroughTheTransform)
{
    AddDejaVu();
    struct Case
    {
        char bold, italic;
        FT_Fixed xx, xy;
    } const cases[] = {{1, 1, 0x14000, 0x4000}, {0, 1, 0x10000, 0x4000}, {1, 0, 0x14000, 0}};
    for (Case const& c : cases)
    {
        MFont font;
        font.Load(Request("DejaVu Sans Book", 12.0, c.bold, c.italic, 1));
        ASSERT_NE(nullptr, font.Processor);
        EXPECT_EQ(c.bold, font.Processor->Bold);
        EXPECT_EQ(c.italic, font.Processor->Italic);
        FT_Matrix matrix{};
        FT_Vector delta{};
        FT_Get_Transform(font.Processor->FTFace, &matrix, &delta);
        EXPECT_EQ(c.xx, matrix.xx);
        EXPECT_EQ(c.xy, matrix.xy);
        EXPECT_EQ(0, matrix.yx);
        EXPECT_EQ(0x10000, matrix.yy);
    }
}

TEST_F(FontSystemTest, FailedLoadLeavesTheFontAsItWas)
{
    AddDejaVu();
    MFont font;
    font.Load(Request("DejaVu Sans Book", 12.0));
    MFontProcessor* const old = font.Processor;
    for (int attempt = 0; attempt < 2; ++attempt)
    {
        // An identical retry is tried again, not taken as loaded.
        try
        {
            font.Load(Request("No Such Face", 12.0));
            ADD_FAILURE() << "attempt " << attempt;
        }
        catch (MException const& e)
        {
            EXPECT_EQ("Font No Such Face was not found in the system.", Message(e));
        }
        EXPECT_EQ(old, font.Processor);
        EXPECT_EQ("DejaVu Sans Book", Text(font.Style.Name));
    }
    MFontTestHooks::RefuseHeightsAbove = 0.5;
    EXPECT_THROW(font.Load(Request("DejaVu Sans Book", 30.0)), MException);
    EXPECT_EQ(old, font.Processor);
    EXPECT_EQ(12.0, font.Style.Height);
    EXPECT_EQ(1u, MFont::FontProcessors.size());
    MFontTestHooks::RefuseHeightsAbove = 0.0;

    // LoadFile of a stream that holds no font keeps the old processor too.
    MMemoryStream noFont;
    noFont.Write("not a font file", 15);
    noFont.Seek(0, MStream::FromStart);
    EXPECT_THROW(font.LoadFile(noFont, 0, 0, 12.0, 0.0), MException);
    EXPECT_EQ(old, font.Processor);

    std::vector<unsigned char> const bytes = Bytes(DejaVuSans);
    MMemoryStream file;
    file.Write(bytes.data(), static_cast<long long>(bytes.size()));
    file.Seek(0, MStream::FromStart);
    font.LoadFile(file, 1, 0, 12.0, 0.0);
    ASSERT_NE(nullptr, font.Processor);
    EXPECT_EQ(0, font.Processor->Shared);
    EXPECT_EQ(1, font.Processor->Bold);
    EXPECT_EQ("DejaVu Sans Book", Text(font.Style.Name));
    EXPECT_TRUE(MFont::FontProcessors.empty());
}

// ---- measuring ---------------------------------------------------------------------

TEST_F(FontSystemTest, MeasuresTruncateEachCharacterAndBreakWhereTheyShould)
{
    if (!AddFixtures())
        GTEST_SKIP() << "python3-fonttools is not installed";
    MFont font;
    font.Load(Request("Fixture", -10.0));
    ASSERT_EQ(6 * 64, font.Processor->GetCharacter('A').AdvanceX);
    int const space = font.Processor->GetCharacter(' ').AdvanceX / 64;
    // Half a pixel of spacing: 6.5 per "A" counts 6, so three make 18 (the
    // rounded sum of the advances would be 19).
    font.SpaceBetweenChars = 32;
    EXPECT_EQ(18, font.GetTextWidth(MStringT<60>("AAA")));
    font.SpaceBetweenChars = 0;

    int used = -1;
    // Room for "AA", the blank and one more "A": the break after the blank.
    EXPECT_EQ(3, font.GetTextLengthToFit(MStringT<60>("AA AA"), 12 + space + 6, &used));
    EXPECT_EQ(12, used);
    // A word wider than the room: as many characters as fit.
    EXPECT_EQ(2, font.GetTextLengthToFit(MStringT<60>("AAAA"), 13, &used));
    EXPECT_EQ(12, used);
    // A line feed ends the line and is consumed.
    EXPECT_EQ(3, font.GetTextLengthToFit(MStringT<60>("AA\nAA"), 1000, &used));
    EXPECT_EQ(12, used);
    EXPECT_EQ(5, font.GetTextLengthToFit(MStringT<60>("AA AA"), 1000, nullptr));
    // Any character may break; the line feed stops the walk.
    EXPECT_EQ(2, font.GetTextLengthToFitNWA(MStringT<60>("AA\nAA"), 1000, &used));
    EXPECT_EQ(12, used);
    EXPECT_EQ(1, font.GetTextLengthToFitNWA(MStringT<60>("AAAA"), 11, &used));
    EXPECT_EQ(6, used);
    // From a start inside the text: the same answers as for the rest of it
    // copied out; a part is measured without copying.
    MStringT<60> const text("xxAA AA");
    EXPECT_EQ(3, font.GetTextLengthToFit(text, 2, 12 + space + 6, &used));
    EXPECT_EQ(12, used);
    EXPECT_EQ(1, font.GetTextLengthToFitNWA(text, 2, 11, &used));
    EXPECT_EQ(0, font.GetTextLengthToFit(text, 7, 100, nullptr));
    EXPECT_EQ(12 + space, font.GetTextWidth(text, 2, 3));
    EXPECT_EQ(6, font.GetTextWidth(text, 6, 5)) << "cut to the text";
    EXPECT_EQ(0, font.GetTextWidth(text, 3, -1));
}

TEST_F(FontSystemTest, UpperCaseMeasuresLettersAsCapitals)
{
    AddDejaVu();
    MFont font;
    font.Load(Request("DejaVu Sans Book", 13.0));
    MStringT<60> const lower("abcdefghijklmnopqrstuvwxyz");
    MStringT<60> const upper("ABCDEFGHIJKLMNOPQRSTUVWXYZ");
    ASSERT_NE(font.GetTextWidth(lower), font.GetTextWidth(upper));
    font.UpperCase = 1;
    EXPECT_EQ(font.GetTextWidth(upper), font.GetTextWidth(lower));
    int a = 0, b = 0;
    EXPECT_EQ(font.GetTextLengthToFit(upper, 100, &a), font.GetTextLengthToFit(lower, 100, &b));
    EXPECT_EQ(a, b);
}

TEST_F(FontSystemTest, InitAndCloseAreCounted)
{
    // The module's creation and destruction reach them through the
    // installed font layer.
    MFontLayer* const fonts = MFontLayer::Installed.Get();
    ASSERT_NE(nullptr, fonts);
    ASSERT_NE(nullptr, MFont::Library);
    int const initialized = MFont::Initialized;
    fonts->Init();
    EXPECT_EQ(initialized + 1, MFont::Initialized);
    fonts->Close();
    EXPECT_EQ(initialized, MFont::Initialized);
    MFont::Init();
    MFont::Close();
    EXPECT_NE(nullptr, MFont::Library);
    EXPECT_EQ(1, MFont::Initialized);
    MFont::Close();
    EXPECT_EQ(nullptr, MFont::Library);
    EXPECT_EQ(0, MFont::Initialized);
    MFont::Init();
    EXPECT_NE(nullptr, MFont::Library);
}

// ---- the system font list and its cache ------------------------------------------

TEST_F(FontSystemTest, ColdScanWritesTheCacheAndWarmScanOpensNoFile)
{
    AddDejaVu();
    AddFont(DejaVuFolder + "/DejaVuSans-Bold.ttf", "DejaVuSans-Bold.ttf");
    // Not font files, or not readable ones: skipped and never cached.
    std::ofstream(fonts + "/Empty.ttf");
    std::ofstream(fonts + "/Broken.otf") << "no font in here";
    std::ofstream(fonts + "/Notes.txt") << "no font";
    AddFont(DejaVuSans, "Collection.ttc");

    int opened = MFontTestHooks::FilesOpened.load();
    MFont::ScanSystemFonts();
    // The two fonts and Broken.otf; the empty file is not opened.
    EXPECT_EQ(3, MFontTestHooks::FilesOpened.load() - opened);
    opened = MFontTestHooks::FilesOpened.load();
    // DejaVu's regular face is styled "Book": "DejaVu Sans" is the bold one.
    ASSERT_EQ(2u, MFont::SystemFonts.size());
    EXPECT_EQ("DejaVu Sans", Text(MFont::SystemFonts[0]->Face));
    EXPECT_EQ(1, MFont::SystemFonts[0]->Bold);
    EXPECT_EQ("DejaVu Sans Book", Text(MFont::SystemFonts[1]->Face));
    EXPECT_EQ(0, MFont::SystemFonts[1]->Bold);
    std::vector<std::string> const cold = CachedPaths();
    ASSERT_EQ(2u, cold.size());
    EXPECT_EQ(fonts + "/DejaVuSans-Bold.ttf", cold[0]);
    EXPECT_EQ(fonts + "/DejaVuSans.ttf", cold[1]);

    Restart();
    MFont::ScanSystemFonts();
    EXPECT_EQ(1, MFontTestHooks::FilesOpened.load() - opened); // only Broken.otf again
    ASSERT_EQ(2u, MFont::SystemFonts.size());
    EXPECT_EQ("DejaVu Sans Book", Text(MFont::SystemFonts[1]->Face));

    // An added file is opened once and appended; a removed one leaves the
    // list but stays in the cache until the next save.
    AddFont(DejaVuFolder + "/DejaVuSans-Oblique.ttf", "DejaVuSans-Oblique.ttf");
    Restart();
    opened = MFontTestHooks::FilesOpened.load();
    MFont::ScanSystemFonts();
    EXPECT_EQ(2, MFontTestHooks::FilesOpened.load() - opened);
    ASSERT_EQ(3u, MFont::SystemFonts.size());
    EXPECT_EQ(1, MFont::SystemFonts[2]->Italic);
    std::vector<std::string> const added = CachedPaths();
    ASSERT_EQ(3u, added.size());
    EXPECT_EQ(fonts + "/DejaVuSans-Oblique.ttf", added[2]);

    fs::remove(fonts + "/DejaVuSans-Bold.ttf");
    Restart();
    MFont::ScanSystemFonts();
    ASSERT_EQ(2u, MFont::SystemFonts.size());
    EXPECT_EQ(3u, CachedPaths().size());
}

TEST_F(FontSystemTest, FamilyOfFourFilesAnswersEachStyle)
{
    if (!AddFixtures())
        GTEST_SKIP() << "python3-fonttools is not installed";
    AddDejaVu();
    struct Case
    {
        MStringT<60> name;
        char bold, italic, anyStyle;
        char const* file; // null: throws message
        char const* message;
    } const cases[] = {
        {"Fixture", 0, 0, 0, "Fixture-Regular.ttf", nullptr},
        {"Fixture", 1, 0, 0, "Fixture-Bold.ttf", nullptr},
        {"Fixture", 0, 1, 0, "Fixture-Italic.ttf", nullptr},
        {"FIXTURE", 0, 1, 0, "Fixture-Italic.ttf", nullptr},
        {Wide(u"F\u00EDxture"), 1, 0, 0, "Fixture-Bold.ttf", nullptr},
        {"Fixture", 1, 1, 0, nullptr, "Font Fixture was not found in the system with correct styles."},
        {"Fixture", 1, 1, 1, "Fixture-Regular.ttf", nullptr},
        {"Fixture Bold Italic", 1, 1, 0, "Fixture-BoldItalic.ttf", nullptr},
        {"Fixture Condensed", 0, 0, 0, "Fixture-Condensed.ttf", nullptr},
        {"DejaVu Sans Book", 1, 0, 0, nullptr,
         "Font DejaVu Sans Book was not found in the system with correct styles."},
        {"DejaVu Sans Book", 1, 0, 1, "DejaVuSans.ttf", nullptr},
        {"Nowhere", 0, 0, 1, nullptr, "Font Nowhere was not found in the system."},
        // fontconfig matches "Arial" to a file outside the scanned list.
        {"Arial", 0, 0, 0, nullptr, "Font Arial was not found in the system."},
    };
    fs::copy_file(DejaVuSans, root + "/fontconfig/DejaVuSans.ttf");
    for (Case const& c : cases)
    {
        MFontDescriptor found;
        try
        {
            MFont::GetSystemFontDescriptor(c.name, c.bold, c.italic, c.anyStyle, found);
            if (c.file == nullptr)
                ADD_FAILURE() << Text(c.name) << " found " << Text(found.Path);
            else
                EXPECT_EQ(fonts + "/" + c.file, Text(found.Path)) << Text(c.name);
        }
        catch (MException const& e)
        {
            if (c.file != nullptr)
                ADD_FAILURE() << Text(c.name) << ": " << Message(e);
            else
                EXPECT_EQ(c.message, Message(e));
        }
    }
    // The list is sorted by face, regular, bold, italic, bold italic.
    std::vector<std::string> order;
    for (MFontDescriptor const* d : MFont::SystemFonts)
        order.push_back(Text(d->Face) + "/" + char('0' + d->Italic) + char('0' + d->Bold));
    EXPECT_EQ((std::vector<std::string>{"DejaVu Sans Book/00", "Fixture/00", "Fixture/01", "Fixture/10",
                                        "Fixture Bold Italic/11", "Fixture Condensed/00"}),
              order);
}

TEST_F(FontSystemTest, EmptyFontsFolderListsFontConfigsFilesAndMatchesOtherFaceNames)
{
    fs::copy_file(DejaVuSans, root + "/fontconfig/DejaVuSans.ttf");
    fs::copy_file(DejaVuFolder + "/DejaVuSans-Bold.ttf", root + "/fontconfig/DejaVuSans-Bold.ttf");
    MFont::ScanSystemFonts();
    ASSERT_EQ(2u, MFont::SystemFonts.size());
    EXPECT_EQ(root + "/fontconfig/DejaVuSans-Bold.ttf", Text(MFont::SystemFonts[0]->Path));
    EXPECT_EQ(root + "/fontconfig/DejaVuSans.ttf", Text(MFont::SystemFonts[1]->Path));
    // A face name of another platform comes to the file fontconfig matches
    // for it, in the requested style.
    MFontDescriptor found;
    MFont::GetSystemFontDescriptor(MStringT<60>("Arial"), 0, 0, 0, found);
    EXPECT_EQ("DejaVu Sans Book", Text(found.Face));
    EXPECT_EQ(0, found.Bold);
    MFont::GetSystemFontDescriptor(MStringT<60>("Arial"), 1, 0, 0, found);
    EXPECT_EQ(root + "/fontconfig/DejaVuSans-Bold.ttf", Text(found.Path));
    MFont font;
    font.Load(Request("Helvetica", 12.0));
    ASSERT_NE(nullptr, font.Processor);
    EXPECT_EQ("DejaVu Sans Book", Text(font.Processor->Face));
}

// Files in the product's fonts folder that are no usable font: an empty
// one, a truncated one, garbage, a dangling link, a link loop, a named pipe
// without a writer (whose blocking open would hang the scan) and a folder
// with a font's name.
void AddBrokenFonts(std::string const& fonts)
{
    std::ofstream(fonts + "/Empty.ttf");
    std::ofstream(fonts + "/Garbage.otf") << "no font in here";
    {
        std::ifstream in(DejaVuSans, std::ios::binary);
        std::string bytes(1000, '\0');
        in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        std::ofstream(fonts + "/Truncated.ttf", std::ios::binary) << bytes;
    }
    fs::create_symlink(fonts + "/Nowhere.ttf", fonts + "/Dangling.ttf");
    fs::create_symlink(fonts + "/Loop.ttf", fonts + "/Loop.ttf");
    ASSERT_EQ(0, ::mkfifo((fonts + "/Pipe.ttf").c_str(), 0600));
    fs::create_directories(fonts + "/Folder.ttf");
}

// The folder's good font replaces the system's and the broken files are
// skipped; with no good one beside them the system's fonts are used, so
// text can be drawn. Something other than a file in the cache's place is no
// cache (a named pipe there once hung the scan).
TEST_F(FontSystemTest, BrokenFilesInTheFontsFolderNeverLeaveTheListEmpty)
{
    struct Case
    {
        bool good;
        char const* request;
        std::string listed;
    } const cases[] = {
        {true, "DejaVu Sans Book", fonts + "/DejaVuSans.ttf"},
        {false, "Helvetica", root + "/fontconfig/DejaVuSans.ttf"},
    };
    fs::copy_file(DejaVuSans, root + "/fontconfig/DejaVuSans.ttf");
    AddBrokenFonts(fonts);
    std::string const cache = Text(MFile::GetDataPath_File_User_RootLevel(MStringT<60>("SystemFonts11all.cache")));
    fs::create_directories(fs::path(cache).parent_path());
    // In the cache's place: a named pipe, a folder, a dangling link, a loop.
    std::vector<std::function<bool()>> const notCaches = {
        [&] { return ::mkfifo(cache.c_str(), 0600) == 0; },
        [&] { return fs::create_directory(cache); },
        [&] { return ::symlink((cache + ".nowhere").c_str(), cache.c_str()) == 0; },
        [&] { return ::symlink(cache.c_str(), cache.c_str()) == 0; },
    };
    for (Case const& c : cases)
        for (std::size_t kind = 0; kind < notCaches.size(); ++kind)
        {
            SCOPED_TRACE(c.listed + " with cache kind " + std::to_string(kind));
            fs::remove(fonts + "/DejaVuSans.ttf");
            if (c.good)
                AddDejaVu();
            fs::remove_all(cache);
            ASSERT_TRUE(notCaches[kind]());
            Restart();
            MFont::ScanSystemFonts();
            ASSERT_EQ(1u, MFont::SystemFonts.size());
            EXPECT_EQ(c.listed, Text(MFont::SystemFonts[0]->Path));
            MFont font;
            font.Load(Request(c.request, 12.0));
            ASSERT_NE(nullptr, font.Processor);
            EXPECT_EQ("DejaVu Sans Book", Text(font.Processor->Face));
            EXPECT_GT(font.GetTextWidth(MStringT<60>("Text")), 0);
        }
}

} // namespace MFontTest
