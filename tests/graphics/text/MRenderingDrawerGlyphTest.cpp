// The text layout walker over one string in DejaVu Sans, as the OpenGL
// drawer paints text through it: lines broken at blanks and line feeds, the single-line form, horizontal and vertical
// placement, and the cases that yield nothing. Widths are measured with
// MFont::GetTextWidth, the font's own sum of character widths.
#include "fonts/MFont.h"
#include "fonts/MFontProcessor.h"
#include "text/MRenderingDrawer.h"
#include "streams/MMemoryStream.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace MRenderingDrawerGlyphTest
{
std::string const DejaVu = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

class RenderingDrawer : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (!std::filesystem::exists(DejaVu))
            GTEST_SKIP() << "fonts-dejavu-core is not installed";
        MFont::Init();
        started = true;
        std::ifstream file(DejaVu, std::ios::binary);
        std::vector<char> const bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
        MMemoryStream stream;
        stream.Write(bytes.data(), (long long)bytes.size());
        stream.Seek(0, MStream::FromStart);
        font.LoadFile(stream, 0, 0, -15.0, 0.0);
        ASSERT_NE(font.Processor, nullptr);
    }
    void TearDown() override
    {
        font.Clear();
        if (started)
            MFont::Close();
    }

    struct Item
    {
        char character;
        MRectT<int> cell;
    };
    // Every yielded element with its character.
    std::vector<Item> Walk(std::string const& text, MRectT<int> rect, char flags)
    {
        MStringT<60> const string(text.c_str());
        MRenderingStringSource source(string, &font);
        MRenderingDrawer walker(rect, source, flags);
        std::vector<Item> items;
        MRenderingNextParams item;
        while (walker.GetNext(item))
            items.push_back({text[std::size_t(source.Position - 1)], item.Cell});
        return items;
    }
    int Width(std::string const& text) { return font.GetTextWidth(MStringT<60>(text.c_str())); }
    std::string Characters(std::vector<Item> const& items)
    {
        std::string s;
        for (Item const& i : items)
            s += i.character;
        return s;
    }

    MFont font;
    bool started = false;
};

TEST_F(RenderingDrawer, LinesBreakAfterBlanksAndAtLineFeedsWhichAreNotYielded)
{
    int const line = font.Processor->LineHeight;
    // "ab cd" in a rectangle wide enough for "ab c" only: the blank is
    // consumed and "cd" starts the second line at the left edge.
    int const narrow = Width("ab c");
    std::vector<Item> const wrapped = Walk("ab cd", MRectT<int>(10, 20, 10 + narrow - 1, 200), 0);
    EXPECT_EQ(Characters(wrapped), "abcd");
    ASSERT_EQ(wrapped.size(), 4u);
    EXPECT_EQ(wrapped[0].cell.x1, 10);
    EXPECT_EQ(wrapped[2].cell.x1, 10);
    EXPECT_EQ(wrapped[0].cell.y1, 20);
    EXPECT_EQ(wrapped[2].cell.y1, 20 + line);
    EXPECT_EQ(wrapped[1].cell.x1, 10 + Width("a"));
    EXPECT_EQ(wrapped[0].cell.y2 - wrapped[0].cell.y1 + 1, line);
    // A line feed ends the line and is not yielded; with SingleLine nothing
    // after it is yielded.
    std::vector<Item> const two = Walk("ab\ncd", MRectT<int>(0, 0, 500, 200), 0);
    EXPECT_EQ(Characters(two), "abcd");
    EXPECT_EQ(two[2].cell.y1, line);
    EXPECT_EQ(Characters(Walk("ab\ncd", MRectT<int>(0, 0, 500, 200), MTextFlags::SingleLine)), "ab");
    // A word longer than the line breaks at the character that no longer
    // fits.
    std::vector<Item> const word = Walk("abcdef", MRectT<int>(0, 0, Width("abc") - 1, 200), 0);
    EXPECT_EQ(Characters(word), "abcdef");
    EXPECT_EQ(word[3].cell.x1, 0);
    EXPECT_EQ(word[3].cell.y1, line);
}

TEST_F(RenderingDrawer, LinesArePlacedByTheAlignmentFlags)
{
    struct Case
    {
        char flags;
        int left, top;
    };
    int const w = Width("Hello"), line = font.Processor->LineHeight;
    MRectT<int> const rect(5, 7, 5 + w + 10 - 1, 7 + 3 * line - 1);
    Case const cases[] = {
        {0, 5, 7},
        {MTextFlags::AlignCenter, 5 + (10 + 1) / 2, 7},
        {MTextFlags::AlignRight, 5 + 10, 7},
        {MTextFlags::AlignVCenter, 5, 7 + line},
        {MTextFlags::AlignBottom, 5, 7 + 2 * line},
        {MTextFlags::AlignCenter | MTextFlags::AlignBottom, 5 + 5, 7 + 2 * line},
    };
    for (Case const& c : cases)
    {
        std::vector<Item> const items = Walk("Hello", rect, c.flags);
        ASSERT_EQ(items.size(), 5u) << int(c.flags);
        EXPECT_EQ(items[0].cell.x1, c.left) << int(c.flags);
        EXPECT_EQ(items[0].cell.y1, c.top) << int(c.flags);
    }
    // A single line ending in a blank does not yield the blank, but its
    // width still shifts a right-aligned line.
    std::vector<Item> const trailing = Walk("Hello ", rect, MTextFlags::SingleLine | MTextFlags::AlignRight);
    EXPECT_EQ(Characters(trailing), "Hello");
    EXPECT_EQ(trailing[0].cell.x1, 5 + 10 - Width(" "));
}

TEST_F(RenderingDrawer, NothingIsYieldedForEmptyTextOrARectangleNarrowerThanTheFirstCharacter)
{
    EXPECT_TRUE(Walk("", MRectT<int>(0, 0, 100, 100), 0).empty());
    EXPECT_TRUE(Walk("Wide", MRectT<int>(0, 0, Width("W") - 2, 100), 0).empty());
    // Lines that would start below the rectangle are not yielded; the last
    // one that starts inside it is yielded whole.
    int const line = font.Processor->LineHeight;
    EXPECT_EQ(Characters(Walk("a\nb\nc", MRectT<int>(0, 0, 100, line), 0)), "ab");
    // Glyphs carry their masks at the pen plus the glyph's offsets.
    MStringT<60> const text("g");
    MRenderingStringSource source(text, &font);
    MRenderingDrawer walker(MRectT<int>(3, 4, 100, 100), source, 0);
    MRenderingNextParams item;
    ASSERT_TRUE(walker.GetNext(item));
    MFontCharacter const& glyph = font.Processor->GetCharacter('g');
    ASSERT_NE(item.Mask, nullptr);
    EXPECT_EQ(item.Mask, glyph.Mask);
    EXPECT_EQ(item.X, 3 + glyph.Left);
    EXPECT_EQ(item.Y, 4 + font.Processor->Ascent - glyph.Top);
}
} // namespace MRenderingDrawerGlyphTest
