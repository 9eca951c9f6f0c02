// The layout walker against hand-worked layouts over a font-free fake
// (text/FakeFont.h: digits 7 px, blank 3, letters 8, line height 12): each
// case is a text, a rectangle and flags, and the elements the walker
// yields as "<char>@<cell x>,<cell y>:<cell width>" with the walker's
// totals.
#include "text/MRenderingDrawer.h"

#include "graphics/text/FakeFont.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace MRenderingDrawerTest
{
using TextTestSupport::FakeFont;

// A source over a text in one font where '#' stands for an object of the
// given size.
class ObjectSource final : public MRenderingSource
{
public:
    ObjectSource(std::string text, MFont* font, MVector2DT<int> objectSize)
        : text(std::move(text)), font(font), objectSize(objectSize)
    {
    }
    // The end must be checked before the other calls: IsCharacter and the two getters index the
    // text at position with no bounds check of their own.
    bool IsFinished() override { return position >= int(text.size()); }
    bool IsCharacter() override { return text[std::size_t(position)] != '#'; }
    // Consumes one character and hands out its code with the borrowed font pointer, which has to
    // stay valid as long as the source is walked.
    MFont* GetNextCharacter(MChar* code) override
    {
        *code = MChar(text[std::size_t(position++)]);
        return font;
    }
    // Consumes the '#' and returns the one size given at construction, so all objects of a text
    // are equally large.
    MVector2DT<int> GetNextObjectSize() override
    {
        ++position;
        return objectSize;
    }
    // Positions count characters and objects alike, one step for either, because both getters
    // advance by one. In "a#b" a seek to 2 therefore lands on the b.
    void SeekToCharacter(int p) override { position = p; }

private:
    std::string text;
    MFont* font;
    MVector2DT<int> objectSize;
    int position = 0;
};

// Lays the source out and renders the yielded elements as one string, so a whole layout is
// compared in a single expectation. Flags are the MTextFlags bits; totals may be null when only
// the elements matter.
std::string Walk(FakeFont& font, MRenderingSource& source, MRectT<int> rect, int flags, std::string* totals = nullptr)
{
    MRenderingDrawer walker(rect, source, MSet<char>(static_cast<char>(flags)));
    // The totals are read before the first GetNext, which means the constructor must already have
    // measured the whole text.
    if (totals != nullptr)
        *totals = "lines=" + std::to_string(walker.LineCount) + " height=" + std::to_string(walker.TotalHeight) +
                  " widest=" + std::to_string(walker.MaxLineWidth);
    std::string out;
    MRenderingNextParams item;
    // Bounds the loop: the thousandth element ends it, so a walker that keeps yielding fails the
    // comparison instead of hanging the test.
    int guard = 0;
    while (walker.GetNext(item) && ++guard < 1000)
    {
        // An object has no glyph to look up, so it gets its code directly; for the rest the fake
        // font turns the glyph back into a character code.
        int const code = item.IsObject ? '#' : font.CodeOf(walker.LastCharacter);
        if (!out.empty())
            out += ' ';
        // Blanks and tabs print as an underscore because a space separates the elements in the
        // output. A glyph the fake font can't name prints as a question mark.
        out += code == ' ' || code == '\t' ? std::string("_")
               : code < 0                  ? std::string("?")
                                           : std::string(1, char(code));
        // Cell edges are inclusive, hence the + 1: an 8 px letter at 0 has x1 = 0, x2 = 7 and
        // prints as 0,0:8.
        out += "@" + std::to_string(item.Cell.x1) + "," + std::to_string(item.Cell.y1) + ":" +
               std::to_string(item.Cell.x2 - item.Cell.x1 + 1);
    }
    return out;
}

struct Case
{
    // Printed with a failed expectation, to tell which row of the table it was.
    char const* what;
    char const* text;
    // Width and height are pixel counts, which the test turns into an inclusive rectangle from
    // 0,0. Spacing goes to the font's SpaceBetweenChars.
    int width, height, flags, spacing;
    char const* expected;
    char const* totals;
};

// Justify has no bit of its own: it is the centre and right bits together, so code that tests
// either bit alone would mistake a justified text for a centred or right-aligned one.
constexpr int C = MTextFlags::AlignCenter, R = MTextFlags::AlignRight, J = C | R, B = MTextFlags::AlignBottom,
              V = MTextFlags::AlignVCenter, S = MTextFlags::SingleLine;

// Free space halves upwards: "ab" is 16 wide, so widths 21 and 22 leave 5 and 6 and both start at
// 3. A blank consumed by wrapping counts neither in the widest line nor in centring. Widest is
// measured before justification, so 35 stays 35 although the stretched line reaches pixel 44. When
// the text is higher than the rectangle, the vertical offset stays 0, and a line is yielded if its
// top lies inside: in 30 px the line at 24 appears though it ends at 35, the line at 36 does not.
Case const Cases[] = {
    {"empty text", "", 100, 100, 0, 0, "", "lines=0 height=0 widest=0"},
    {"empty single line", "", 100, 100, S, 0, "", "lines=1 height=0 widest=0"},
    {"line feed gives two lines, not yielded", "ab\ncd", 100, 100, 0, 0, "a@0,0:8 b@8,0:8 c@0,12:8 d@8,12:8",
     "lines=2 height=24 widest=16"},
    {"single line stops at the line feed", "ab\ncd", 100, 100, S, 0, "a@0,0:8 b@8,0:8", "lines=1 height=12 widest=16"},
    {"trailing blank of a single line is not yielded but centres", "ab ", 40, 20, S | C, 0, "a@11,0:8 b@19,0:8",
     "lines=1 height=12 widest=19"},
    {"trailing blank of a single line shifts a right line", "ab ", 40, 20, S | R, 0, "a@21,0:8 b@29,0:8",
     "lines=1 height=12 widest=19"},
    {"long word broken at the character that no longer fits", "abcdefgh", 30, 100, 0, 0,
     "a@0,0:8 b@8,0:8 c@16,0:8 d@0,12:8 e@8,12:8 f@16,12:8 g@0,24:8 h@8,24:8", "lines=3 height=36 widest=24"},
    {"rectangle narrower than the first character", "ab", 5, 100, 0, 0, "", "lines=0 height=0 widest=0"},
    {"narrower than the first character of a later line", "1 a", 7, 100, 0, 0, "1@0,0:7", "lines=1 height=12 widest=7"},
    {"wrapping at a blank consumes it", "ab cd", 20, 100, C, 0, "a@2,0:8 b@10,0:8 c@2,12:8 d@10,12:8",
     "lines=2 height=24 widest=16"},
    {"centre 5 narrower starts 3 in", "ab", 21, 20, C, 0, "a@3,0:8 b@11,0:8", "lines=1 height=12 widest=16"},
    {"centre 6 narrower starts 3 in", "ab", 22, 20, C, 0, "a@3,0:8 b@11,0:8", "lines=1 height=12 widest=16"},
    {"right aligned", "ab", 22, 20, R, 0, "a@6,0:8 b@14,0:8", "lines=1 height=12 widest=16"},
    // 47 wide: "aa aa" is 35, free 12 over 5 elements (2 each), the
    // remainder 2 to the one blank; the last line is left-aligned.
    {"justify three lines", "aa aa aa aa aa", 47, 100, J, 0,
     "a@0,0:8 a@10,0:8 _@20,0:5 a@27,0:8 a@37,0:8 a@0,12:8 a@10,12:8 _@20,12:5 a@27,12:8 a@37,12:8 a@0,24:8 a@8,24:8",
     "lines=3 height=36 widest=35"},
    {"justified line ending at a line feed is left-aligned", "aa aa\naa aa aa", 47, 100, J, 0,
     "a@0,0:8 a@8,0:8 _@16,0:3 a@19,0:8 a@27,0:8 a@0,12:8 a@10,12:8 _@20,12:5 a@27,12:8 a@37,12:8 a@0,24:8 "
     "a@8,24:8",
     "lines=3 height=36 widest=35"},
    {"vertical centre", "a", 10, 30, V, 0, "a@0,9:8", "lines=1 height=12 widest=8"},
    {"bottom", "a", 10, 30, B, 0, "a@0,18:8", "lines=1 height=12 widest=8"},
    {"vertical overflow starts at the top, lines below not yielded", "a\nb\nc\nd", 10, 30, V, 0,
     "a@0,0:8 b@0,12:8 c@0,24:8", "lines=4 height=48 widest=8"},
    {"spacing -64 narrows every character", "ab", 20, 20, C, -64, "a@3,0:7 b@10,0:7", "lines=1 height=12 widest=14"},
    {"control characters take a position but are not painted", "a\rb", 100, 20, 0, 0, "a@0,0:8 b@8,0:8",
     "lines=1 height=12 widest=16"},
    {"tab is a blank", "a\tb", 100, 20, 0, 0, "a@0,0:8 _@8,0:3 b@11,0:8", "lines=1 height=12 widest=19"},
};

TEST(MRenderingDrawer, LaysOutEveryCaseAsWorkedByHand)
{
    for (Case const& c : Cases)
    {
        // A fresh font for each case, so that one row's spacing can't leak into the next.
        FakeFont font;
        font.SpaceBetweenChars = c.spacing;
        MRenderingStringSource source(MStringT<60>(c.text), &font);
        std::string totals;
        // The rectangle's far edges are inclusive, so a width of 100 becomes x2 = 99. This call
        // also fills totals for the expectation below it.
        EXPECT_EQ(Walk(font, source, MRectT<int>(0, 0, c.width - 1, c.height - 1), c.flags, &totals), c.expected)
            << c.what;
        EXPECT_EQ(totals, c.totals) << c.what;
    }
}

TEST(MRenderingDrawer, PlacesGlyphMasksOnTheBaselineWithTheFontsShift)
{
    FakeFont font;
    font.VerticalShift = 2;
    MRenderingStringSource source(MStringT<60>("a b"), &font);
    // The rectangle starts away from 0,0 so that a forgotten origin would show in the results. The
    // b starts at 10 + 8 + 3 = 21.
    MRenderingDrawer walker(MRectT<int>(10, 20, 109, 119), source, MSet<char>());
    MRenderingNextParams item;
    std::vector<std::string> got;
    // A blank is yielded like other characters but has no mask. Cell.y2 is 20 + 12 - 1 = 31, so
    // the vertical shift moves the glyph and leaves the cell alone.
    while (walker.GetNext(item))
        got.push_back(item.Mask == nullptr
                          ? "none"
                          : std::to_string(item.X) + "," + std::to_string(item.Y) + " " + std::to_string(item.Cell.y2));
    // x = cell + Left 1; y = top 20 + baseline 9 - Top 9 - shift 2.
    EXPECT_EQ(got, (std::vector<std::string>{"11,18 31", "none", "22,18 31"}));
}

TEST(MRenderingDrawer, ObjectsTakeTheirWidthAndRaiseTheLineBox)
{
    FakeFont font;
    ObjectSource wrapped("a#b", &font, MVector2DT<int>(10, 20));
    std::string totals;
    // Wrapped layout: the object raises the line box, not the advance.
    EXPECT_EQ(Walk(font, wrapped, MRectT<int>(0, 0, 99, 99), 0, &totals), "a@0,0:8 #@8,0:10 b@18,0:8");
    EXPECT_EQ(totals, "lines=1 height=20 widest=26");
    // The second line starts at 12, one text advance down, even though the object above is 20
    // high. The total is 24 because the two advances reach further than the object's box.
    ObjectSource twoLines("a#\nb", &font, MVector2DT<int>(10, 20));
    EXPECT_EQ(Walk(font, twoLines, MRectT<int>(0, 0, 99, 99), 0, &totals), "a@0,0:8 #@8,0:10 b@0,12:8");
    EXPECT_EQ(totals, "lines=2 height=24 widest=18");
    // Single line: objects raise the advance too.
    ObjectSource single("a#b", &font, MVector2DT<int>(10, 20));
    EXPECT_EQ(Walk(font, single, MRectT<int>(0, 0, 99, 99), S, &totals), "a@0,0:8 #@8,0:10 b@18,0:8");
    EXPECT_EQ(totals, "lines=1 height=20 widest=26");
    // An object after text that no longer fits starts the next line; one
    // wider than the rectangle on its own counts as the rectangle's width.
    ObjectSource wide("a#", &font, MVector2DT<int>(30, 5));
    // The yielded cell keeps the object's full 30 px although the rectangle is 20 wide; the limit
    // applies to the measured line width. The height is the first line's advance of 12 plus the
    // object's 5.
    EXPECT_EQ(Walk(font, wide, MRectT<int>(0, 0, 19, 99), 0, &totals), "a@0,0:8 #@0,12:30");
    // The second line holds only the object: no advance, its own box.
    EXPECT_EQ(totals, "lines=2 height=17 widest=20");
}

TEST(MRenderingDrawer, SizeQueriesFollowTheWalker)
{
    FakeFont font;
    // Widths by hand: 16 + 3 + 28 + 3 + 8 = 58. The queries below share this source, so each has
    // to begin at the first character wherever the previous one stopped.
    MRenderingStringSource words(MStringT<60>("aa 1111 b"), &font);
    EXPECT_EQ(MRenderingDrawer::ComputeLongestWordWidth(words), 28);
    int used = -1;
    // In 32 px neither "aa 1111" (47) nor "1111 b" (39) fits, which leaves three lines of 12. The
    // fourth line's argument receives the widest of them, 28, and may be null.
    EXPECT_EQ(MRenderingDrawer::ComputeMinimalHeight(words, 32, &used, MSet<char>()), 36);
    EXPECT_EQ(used, 28);
    EXPECT_EQ(MRenderingDrawer::ComputeMinimalHeight(words, 32, nullptr, MSet<char>(C)), 36);
    EXPECT_EQ(MRenderingDrawer::ComputeTotallyMinimalWidth(words, MSet<char>()), 28);
    EXPECT_EQ(MRenderingDrawer::ComputeTotallyMinimalWidth(words, MSet<char>(S)), 58);
    // A height that holds one line: the unwrapped width; a huge one: the
    // longest word.
    EXPECT_EQ(MRenderingDrawer::ComputeMinimalWidth(words, 12, MSet<char>()), 58);
    EXPECT_EQ(MRenderingDrawer::ComputeMinimalWidth(words, 1000000, MSet<char>()), 28);
    // Two lines can break as "aa" and "1111 b", needing 39, or as "aa 1111" and "b", needing 47;
    // the smaller one wins.
    EXPECT_EQ(MRenderingDrawer::ComputeMinimalWidth(words, 24, MSet<char>()), 39);
    MRenderingStringSource lines(MStringT<60>("aa\n1111 b"), &font);
    // With the single-line flag this query stops at the line feed and sees "aa" alone, while
    // ComputeMinimalWidth below takes the widest stretch between line feeds: 28 + 3 + 8 = 39.
    EXPECT_EQ(MRenderingDrawer::ComputeTotallyMinimalWidth(lines, MSet<char>(S)), 16);
    EXPECT_EQ(MRenderingDrawer::ComputeMinimalWidth(lines, 0, MSet<char>(S)), 39);
    MRenderingStringSource empty(MStringT<60>(""), &font);
    EXPECT_EQ(MRenderingDrawer::ComputeMinimalWidth(empty, 10, MSet<char>()), 0);
    EXPECT_EQ(MRenderingDrawer::ComputeMinimalHeight(empty, 10, &used, MSet<char>()), 0);
}

TEST(MRenderingDrawer, FontWithoutProcessorLaysOutEmptyCells)
{
    MFont none;
    MRenderingStringSource source(MStringT<60>("ab"), &none);
    MRenderingDrawer walker(MRectT<int>(0, 0, 99, 99), source, MSet<char>());
    MRenderingNextParams item;
    int count = 0;
    while (walker.GetNext(item))
    {
        EXPECT_EQ(item.Mask, nullptr);
        // An inclusive cell with x2 one less than x1 has width 0. The characters still count as
        // elements, so the walk ends after two of them.
        EXPECT_EQ(item.Cell.x2, item.Cell.x1 - 1);
        ++count;
    }
    EXPECT_EQ(count, 2);
    EXPECT_EQ(none.GetTextSize(MStringT<60>("ab\ncd")), MVector2DT<int>(0, 0));
}

TEST(MRenderingDrawer, TextSizeMeasuresLinesBrokenOnlyAtLineFeeds)
{
    FakeFont font;
    // Twelve words of 16 and eleven blanks of 3 make 192 + 33 = 225, on one line: there is no
    // rectangle whose width could wrap it.
    EXPECT_EQ(font.GetTextSize(MStringT<60>("aa aa aa aa aa aa aa aa aa aa aa aa")), MVector2DT<int>(225, 12));
    EXPECT_EQ(font.GetTextSize(MStringT<60>("a\n123")), MVector2DT<int>(21, 24));
    font.VerticalSpace = 4;
    // The extra space is added between lines, once for two of them: 12 + 4 + 12 = 28.
    EXPECT_EQ(font.GetTextSize(MStringT<60>("a\n123")), MVector2DT<int>(21, 28));
    font.UpperCase = 1;
    // "a" is drawn as "A": the same advance in the fake, but the glyph of
    // the upper-case code.
    MRenderingStringSource source(MStringT<60>("a"), &font);
    MRenderingDrawer walker(MRectT<int>(0, 0, 99, 99), source, MSet<char>());
    MRenderingNextParams item;
    ASSERT_TRUE(walker.GetNext(item));
    EXPECT_EQ(font.CodeOf(walker.LastCharacter), 'A');
}
} // namespace MRenderingDrawerTest
