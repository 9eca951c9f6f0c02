// Control content: its shared data with copy on write, its definition, and
// how it measures and paints through a drawer whose style is a recording
// one with the fake font (letters 8 pixels, blank 3, line height 12) and
// the style's default spacings (XSpace 4, YSpace 2, XBorder 2, YBorder 0).
#include "content/MContent.h"

#include "bitmap/MBitmap.h"
#include "drawer/RecordingDrawer.h"
#include "graphics/text/FakeFont.h"
#include "kernel/text/MStringTestSupport.h"
#include "mask/MAlphaMask.h"
#include "runtime/MException.h"
#include "stml/MSTML.h"
#include "text/MStringFormatter.h"
#include "xml/MXmlItem.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace MContentTest
{
using RecordingDrawerSupport::Recorder;
using RecordingDrawerSupport::Str;
using Calls = std::vector<std::string>;

MColor const TextColour(10, 20, 30, 255);
// An alpha below 255 lets a test tell an image painted at the shape colour's opacity from one
// painted at full opacity.
MColor const ShapeColour(0, 0, 0, 200);

// The recording drawer with a style: the fake font for every standard
// font, the text and shape colours, the default content metrics, standard
// units 1:1, a 10 x 8 icon and a wide clip rectangle.
class StyleRecorder : public Recorder
{
public:
    StyleRecorder()
    {
        // The style hands out the address of this object's own font, and recorded calls print that
        // address, so expected lines must be built from the same recorder that did the painting.
        Font = &font;
        Colors = {{MStdColor::Text, TextColour}, {MStdColor::Shape, ShapeColour}};
        Metrics = {{MStyleMetrics::XSpaceInMContent, 4},
                   {MStyleMetrics::YSpaceInMContent, 2},
                   {MStyleMetrics::XBorderInMContent, 2},
                   {MStyleMetrics::YBorderInMContent, 0}};
        StandardX = 1;
        StandardY = 1;
        clip = MRectT<int>(0, 0, 999, 999);
        icon_.Create(MVector2DT<int>(10, 8));
        icon_.Fill(255);
    }
    // Only the drawing calls, without the style's answers and the clip.
    Calls Drawn() const
    {
        // rfind with position 0 matches only at the start of the line, so a call is dropped for
        // its name and not for a word in its arguments.
        Calls out;
        for (std::string const& c : calls)
            if (c.rfind("Get", 0) != 0 && c.rfind("ConvertStandard", 0) != 0 && c.rfind("SetClipRect", 0) != 0)
                out.push_back(c);
        return out;
    }
    std::string Mask() const { return Str(static_cast<void const*>(&icon_)); }
    std::string FontAt() const { return Str(static_cast<void const*>(&font)); }

    TextTestSupport::FakeFont font;
};

std::string TextCall(StyleRecorder const& d, char const* rect, int flags, MColor color, char const* text)
{
    // Has to match the recorder's line character for character, since the tests compare whole
    // strings. The rectangle is passed as text in the form (left top right bottom), with right and
    // bottom inclusive.
    return "AlignedTextOutCore " + d.FontAt() + " " + rect + " " + std::to_string(flags) + " " + Str(color) + " 1 " +
           text;
}

// ---- Sharing --------------------------------------------------------------

TEST(Content, CopiesShareOneDataBlockThatOutlivesTheOriginal)
{
    // Held by pointer so that the first handle can be destroyed while the two copies live on; the
    // block must then survive on their references alone.
    MContent* original = new MContent(MStringT<60>("Hall"), MContent::SingleLineCentred);
    MContent copy(*original);
    MContent assigned;
    assigned = copy;
    EXPECT_TRUE(copy.SharesDataWith(*original));
    EXPECT_TRUE(assigned.SharesDataWith(*original));
    delete original;
    EXPECT_EQ(Text(copy.GetText()), "Hall");
    EXPECT_EQ(assigned.GetTextFlags(), 0x18);

    // A move hands the block over and leaves the source an empty handle that may still be asked.
    MContent moved(std::move(copy));
    EXPECT_TRUE(copy.IsEmpty());
    EXPECT_TRUE(moved.SharesDataWith(assigned));
    MContent const& same = assigned;
    // In a self-assignment the reference given up and the one taken belong to the same block, so
    // the text must still be there afterwards.
    assigned = same;
    EXPECT_EQ(Text(assigned.GetText()), "Hall");
}

TEST(Content, EmptyContentShowsNothing)
{
    MContent empty;
    EXPECT_TRUE(empty.IsEmpty());
    EXPECT_EQ(empty.GetText().GetLength(), 0);
    // A handle without a block answers 0 for the text flags, although a fresh block starts with 8.
    EXPECT_EQ(empty.GetTextFlags(), 0);
    MContent text("Plate", 16);
    text = empty;
    EXPECT_TRUE(text.IsEmpty());
}

TEST(Content, HandlesOnOtherThreadsReleaseTheSharedDataOnce)
{
    // The threads capture this handle by reference, so they must be joined before it goes out of
    // scope. Each round takes two more references and drops both; a lost update of the count would
    // free the block too early or never.
    MContent const shared("Room", 8);
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back(
            [&shared]
            {
                for (int i = 0; i < 1000; ++i)
                {
                    MContent copy(shared);
                    MContent other;
                    other = copy;
                    EXPECT_EQ(other.GetTextFlags(), 8);
                }
            });
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(Text(shared.GetText()), "Room");
}

TEST(Content, ChangingACopyCopiesItsDataAndLeavesTheFirstAlone)
{
    MContent first("Hall", 16);
    MContent second = first;
    EXPECT_EQ(first.GetReferenceCount(), 2);
    // The block has two holders here, so the change goes to a new block. That copy keeps the flags
    // 16 and changes only the text, and each block is left with one holder.
    second.SetTextValue("Plate");
    EXPECT_EQ(Text(first.GetText()), "Hall");
    EXPECT_EQ(Text(second.GetText()), "Plate");
    EXPECT_FALSE(second.SharesDataWith(first));
    EXPECT_EQ(first.GetReferenceCount(), 1);
    EXPECT_EQ(second.GetReferenceCount(), 1);
    EXPECT_EQ(second.GetTextFlags(), 16);

    // A private block changes in place; a handle without data gets one.
    MContentData const* before = second.GetData();
    second.SetTextValue("Room");
    EXPECT_EQ(second.GetData(), before);
    // The block made for an empty handle starts from the defaults, which is where the flags 8 come
    // from.
    MContent none;
    none.SetTextValue("Spring");
    EXPECT_EQ(Text(none.GetText()), "Spring");
    EXPECT_EQ(none.GetTextFlags(), 8);

    // A definition read through a shared handle makes it private too.
    MContent third = first;
    MXmlItem item(MStringT<60>("content"));
    item.SetAttribute(MStringT<60>("text"), MVariant(MStringT<60>("Chamber")));
    third.LoadDefinition(item);
    EXPECT_EQ(Text(first.GetText()), "Hall");
    EXPECT_EQ(Text(third.GetText()), "Chamber");
}

// The bitmap a content owns is shared with the copies of its data, so the
// copy shows it after the original is gone.
TEST(Content, AnOwnedBitmapOutlivesTheDataItWasCopiedFrom)
{
    auto* original = new MContent();
    // Edit gives the empty handle a block of its own, and the bitmap passes into the ownership of
    // that block.
    original->Edit().SetOwnedBitmap(std::make_unique<MBitmap>(MVector2DT<int>(6, 4)));
    MContent copy = *original;
    copy.Edit().Text = MStringT<60>("changed");
    ASSERT_FALSE(copy.SharesDataWith(*original));
    // Two separate data blocks now hold the same bitmap, one reference each; deleting the original
    // brings the count down to 1.
    EXPECT_EQ(copy.GetData()->OwnedBitmap.use_count(), 2);
    delete original;
    MContentData const& data = *copy.GetData();
    EXPECT_EQ(data.OwnedBitmap.use_count(), 1);
    // Image.Bitmap is the plain pointer used for showing the image and must go on pointing at the
    // bitmap that the block owns.
    ASSERT_EQ(data.Image.Bitmap, data.OwnedBitmap.get());
    EXPECT_EQ(data.Image.Bitmap->Width, 6);
    copy.Edit().SetDefaults();
    EXPECT_EQ(copy.GetData()->OwnedBitmap, nullptr);
}

TEST(Content, ConstructorsFillTheirKindAndTheirLastArgument)
{
    MBitmap bitmap(MVector2DT<int>(4, 4));
    MAlphaMask mask;
    MStringFormatter formatter(MStringT<60>("{0} dB"));
    formatter.arg(3);
    // In flags, 1 stands for text, 2 for an image and 8 for a document, so text with an image is
    // 3. Kinds run bitmap 0, mask 1, icon 2, standard bitmap 3; kind 0 also stands in rows without
    // an image, so it means a bitmap only together with flag 2. Sides run Left 0, Right 1, Top 2,
    // Bottom 3. Constructors that take no text flags leave 8.
    struct Case
    {
        char const* what;
        MContent content;
        int flags, kind, side, textFlags, imageFlags;
        char const* text;
    } const cases[] = {
        {"text", MContent(MStringT<60>("a"), 17), 1, 0, 1, 17, 0, "a"},
        {"8-bit text", MContent("b", 2), 1, 0, 1, 2, 0, "b"},
        {"formatter", MContent(formatter, 1), 1, 0, 1, 1, 0, "3 dB"},
        {"variant", MContent(MVariant(42), 4), 1, 0, 1, 4, 0, "42"},
        {"bitmap", MContent(bitmap, MSet<unsigned char>(9)), 2, 0, 1, 8, 9, ""},
        {"mask", MContent(mask, MStdColor::Red, MSet<unsigned char>(3)), 2, 1, 1, 8, 3, ""},
        {"icon", MContent(MStdIcon::Close, MSet<unsigned char>(1)), 2, 2, 1, 8, 1, ""},
        {"standard bitmap", MContent(MStdBitmap::Question, MSet<unsigned char>(2)), 2, 3, 1, 8, 2, ""},
        {"text and icon", MContent(MStringT<60>("c"), MStdIcon::Close, MSide::Top), 3, 2, 2, 8, 0, "c"},
        {"8-bit text and icon", MContent("d", MStdIcon::Left, MSide::Left), 3, 2, 0, 8, 0, "d"},
        {"text and bitmap", MContent("e", bitmap, MSide::Bottom), 3, 0, 3, 8, 0, "e"},
        {"text and mask", MContent("f", mask, MStdColor::Blue, MSide::Right), 3, 1, 1, 8, 0, "f"},
        {"document", MContent(new MSTML()), 8, 0, 1, 8, 0, ""},
    };
    for (Case const& c : cases)
    {
        MContentData const& d = *c.content.GetData();
        EXPECT_EQ(d.ContentFlags, c.flags) << c.what;
        EXPECT_EQ(int(d.ImageKind), c.kind) << c.what;
        EXPECT_EQ(int(d.Side), c.side) << c.what;
        EXPECT_EQ(int(d.TextFlags.GetBits()), c.textFlags) << c.what;
        EXPECT_EQ(int(d.ImageFlags.GetBits()), c.imageFlags) << c.what;
        EXPECT_EQ(Text(d.Text), c.text) << c.what;
        EXPECT_EQ(c.content.GetReferenceCount(), 1) << c.what;
    }
    // These two look up rows by position, the mask and the icon; a row added above them shifts the
    // indexes.
    EXPECT_EQ(cases[5].content.GetData()->ImageColor, MStdColor::Red);
    EXPECT_EQ(cases[6].content.GetData()->Image.Number, MStdIcon::Close);
}

TEST(Content, DefaultsKeepColourAlignmentAndBorderValues)
{
    MContentData data;
    EXPECT_EQ(data.Color, MColor(255, 255, 255, 255));
    EXPECT_EQ(data.Alignment, 5);
    EXPECT_EQ(data.TextFlags.GetBits(), 8);
    EXPECT_EQ(data.TextAlpha, 255);
    EXPECT_EQ(data.ImageAlpha, 255);
    EXPECT_EQ(data.TextColor, MStdColor::Text);
    EXPECT_EQ(data.ImageColor, MStdColor::Shape);
    EXPECT_EQ(data.Font, MStdFont::ControlFont);
    EXPECT_EQ(data.Side, MSide::Right);
    // SetDefaults resets only part of the block. The flags, the text and its alpha go back, while
    // colour, alignment and both border values keep what was set here, so a reused block carries
    // them on.
    data.Color = MColor(1, 2, 3, 4);
    data.Alignment = 0;
    data.SetBorderSize(MVector2DT<int>(7, 9));
    data.Set(MStringT<60>("x"));
    data.TextAlpha = 3;
    data.SetDefaults();
    EXPECT_EQ(data.ContentFlags, 0);
    EXPECT_EQ(data.TextAlpha, 255);
    EXPECT_EQ(data.Text.GetLength(), 0);
    EXPECT_EQ(data.Color, MColor(1, 2, 3, 4));
    EXPECT_EQ(data.Alignment, 0);
    EXPECT_EQ(data.BorderX, 7);
    EXPECT_EQ(data.BorderY, 9);
}

TEST(Content, ProcessTextTurnsEveryBlankHashBlankIntoABlank)
{
    // The three characters blank, hash, blank become one blank, so "Pre # Delay" shrinks from 11
    // characters to 9. A hash that lacks a blank on either side stays, as in "a #b" and " ## ".
    struct Case
    {
        char const* in;
        char const* out;
    } const cases[] = {
        {"Pre # Delay", "Pre Delay"}, {"a # b # c", "a b c"}, {"#", "#"}, {" ## ", " ## "}, {"a #b", "a #b"}, {"", ""},
    };
    for (Case const& c : cases)
    {
        MStringT<60> text(c.in);
        MContent::ProcessText(text);
        EXPECT_EQ(Text(text), c.out) << c.in;
    }
}

// ---- Definitions ------------------------------------------------------------

MXmlItem Definition(std::vector<std::pair<char const*, char const*>> const& attributes)
{
    // Values go in as text, numbers too, so the loader has to convert "5" or "-3" itself.
    MXmlItem item(MStringT<60>("content"));
    for (auto const& [name, value] : attributes)
        item.SetAttribute(MStringT<60>(name), MVariant(MStringT<60>(value)));
    return item;
}

TEST(Content, DefinitionsReadTheirAttributesAndCountUnknownKeywordsAsZero)
{
    // An absent keyword and an unknown one differ: without a font attribute the font stays -1 and
    // without an alignment it stays 5, while an unknown font and an empty alignment both give 0.
    // An unknown icon name still counts as an image, with flag 2 and number 0. Alignments are
    // sums: left 1, right 2, top 4, bottom 8, so "right,bottom" is 10.
    struct Case
    {
        char const* what;
        std::vector<std::pair<char const*, char const*>> attributes;
        int flags, kind, number, font, alignment, borderX, borderY, space;
        char const* text;
    } const cases[] = {
        {"text and icon", {{"text", "Mix"}, {"icon", "close"}}, 3, 2, 26, -1, 5, 0, 0, 0, "Mix"},
        {"an icon wins over a bitmap", {{"icon", "OK"}, {"bitmap", "question"}}, 2, 2, 45, -1, 5, 0, 0, 0, ""},
        {"a bitmap alone", {{"bitmap", "question"}}, 2, 3, 3, -1, 5, 0, 0, 0, ""},
        {"unknown names count as 0",
         {{"icon", "nosuch"}, {"font", "fancy"}, {"alignment", ""}},
         2,
         2,
         0,
         0,
         0,
         0,
         0,
         0,
         ""},
        {"font and alignment", {{"font", "large2"}, {"alignment", "right,bottom"}}, 0, 0, 0, 5, 10, 0, 0, 0, ""},
        {"borders and gap",
         {{"borderx", "5"}, {"bordery", "-3"}, {"spacebetweentextandbitmap", "12"}},
         32 | 64,
         0,
         0,
         -1,
         5,
         5,
         -3,
         12,
         ""},
        {"nothing", {}, 0, 0, 0, -1, 5, 0, 0, 0, ""},
    };
    for (Case const& c : cases)
    {
        MXmlItem item = Definition(c.attributes);
        MContent content;
        // Loading gives the empty handle a block even when the item has no attributes, so the data
        // can be dereferenced in the "nothing" row too.
        content.LoadDefinition(item);
        MContentData const& d = *content.GetData();
        EXPECT_EQ(d.ContentFlags, c.flags) << c.what;
        EXPECT_EQ(int(d.ImageKind), c.kind) << c.what;
        // Kind 0 shows its image through Image.Bitmap, or has none, so a number is compared only
        // for the other kinds.
        if (c.kind != 0)
        {
            EXPECT_EQ(d.Image.Number, c.number) << c.what;
        }
        EXPECT_EQ(int(d.Font), c.font) << c.what;
        EXPECT_EQ(int(d.Alignment), c.alignment) << c.what;
        EXPECT_EQ(d.BorderX, c.borderX) << c.what;
        EXPECT_EQ(d.BorderY, c.borderY) << c.what;
        EXPECT_EQ(d.SpaceBetweenTextAndBitmap, c.space) << c.what;
        EXPECT_EQ(Text(d.Text), c.text) << c.what;
    }
}

TEST(Content, BorderXFromADefinitionOverridesTheStyle)
{
    StyleRecorder drawer;
    drawer.Metrics[MStyleMetrics::XBorderInMContent] = 9;
    MXmlItem item = Definition({{"borderx", "5"}});
    MContent content;
    content.LoadDefinition(item);
    EXPECT_EQ(content.GetData()->GetBorderSizeX(drawer), 5);
    EXPECT_EQ(MContentData().GetBorderSizeX(drawer), 9);
}

TEST(Content, RichTextWinsOverPlainText)
{
    StyleRecorder drawer;
    // With all three attributes present only the document is kept: its flag stands alone, the
    // plain text stays empty and the icon is not taken up.
    MXmlItem item = Definition({{"stml", "Rich"}, {"text", "Plain"}, {"icon", "close"}});
    MContent content;
    content.LoadDefinition(item);
    MContentData const& d = *content.GetData();
    EXPECT_EQ(d.ContentFlags, MContentData::HasSTML);
    ASSERT_NE(d.STML, nullptr);
    EXPECT_EQ(d.Text.GetLength(), 0);
    content.Paint(drawer, MRectT<int>(0, 0, 199, 39));
    // The document paints its glyphs one by one: the four of "Rich".
    Calls glyphs;
    // Keeps the rectangle and the mask of each call and cuts off the rest. A call without " (0 0)"
    // is kept whole, since find then returns npos, and so breaks the comparison.
    for (std::string const& call : drawer.Drawn())
        glyphs.push_back(call.substr(0, call.find(" (0 0)")));
    Calls expected;
    int x = 3;
    for (char c : std::string("Rich"))
    {
        // The letters start 8 pixels apart, at 3, 11, 19 and 27. Each mask covers 2 columns and 3
        // rows, as the right and bottom edges are inclusive.
        expected.push_back("AlphaMask (" + std::to_string(x) + " 0 " + std::to_string(x + 1) + " 2) " +
                           Str(static_cast<void const*>(drawer.font.Processor->Characters[int(c)].Mask)));
        x += 8;
    }
    EXPECT_EQ(glyphs, expected);
    // A copy of the data deep-copies the document.
    MContent copy = content;
    // Changing a field that has nothing to do with the document is enough to split the block.
    // Unlike an owned bitmap, the document is then duplicated, so the two pointers differ.
    copy.Edit().TextAlpha = 7;
    ASSERT_NE(copy.GetData()->STML, nullptr);
    EXPECT_NE(copy.GetData()->STML, d.STML);
}

// ---- Measures ----------------------------------------------------------------

TEST(Content, DefaultContentPaintsNothingAndMeasuresItsBorders)
{
    StyleRecorder drawer;
    drawer.Metrics[MStyleMetrics::XBorderInMContent] = 3;
    drawer.Metrics[MStyleMetrics::YBorderInMContent] = 5;
    MContent none;
    MContent defaults;
    defaults.Edit();
    // A handle without a block and one with an untouched block must behave alike. GetSize reports
    // width 0 without the side borders, but height 10 for the two borders of 5; the other measures
    // count the borders both ways, 2 * 3 = 6 and 2 * 5 = 10.
    for (MContent const* content : {&none, &defaults})
    {
        int w = -1, h = -1;
        content->GetSize(drawer, w, h);
        EXPECT_EQ(w, 0);
        EXPECT_EQ(h, 10);
        EXPECT_EQ(content->GetWidth(drawer, 50), 6);
        EXPECT_EQ(content->GetHeight(drawer, 50), 10);
        EXPECT_EQ(content->GetMinimalWidth(drawer), 6);
        EXPECT_EQ(content->GetMinimalHeight(drawer), 10);
        drawer.calls.clear();
        content->Paint(drawer, MRectT<int>(0, 0, 99, 99));
        EXPECT_TRUE(drawer.Drawn().empty());
    }
}

TEST(Content, TextMeasuresAndPaintsWithTheHashShownAsABlank)
{
    StyleRecorder drawer;
    MContent content("Pre # Dly", 16);
    int w = 0, h = 0;
    content.GetSize(drawer, w, h);
    // "Pre Dly": six letters and one blank, plus the borders of 2.
    EXPECT_EQ(w, 6 * 8 + 3 + 4);
    EXPECT_EQ(h, 12);
    EXPECT_EQ(content.GetMinimalWidth(drawer), 6 * 8 + 3 + 4);
    content.Paint(drawer, MRectT<int>(0, 0, 99, 19));
    // The rectangle 0 to 99 loses the border of 2 on each side, giving 2 to 97; the vertical
    // border is 0, so the rows stay 0 to 19.
    EXPECT_EQ(drawer.Drawn(), Calls{TextCall(drawer, "(2 0 97 19)", 16, TextColour, "Pre Dly")});
}

TEST(Content, AnEmptyTextHasALineInItsSizeButNoHeightForAWidth)
{
    StyleRecorder drawer;
    drawer.Metrics[MStyleMetrics::YBorderInMContent] = 1;
    MContent content("", 8);
    // The outputs start at -1 so that one left unwritten cannot pass for a 0.
    int w = -1, h = -1;
    content.GetSize(drawer, w, h);
    EXPECT_EQ(w, 0);
    EXPECT_EQ(h, 12 + 2);
    int used = -1;
    // GetHeight counts no line for an empty text, so only the two borders of 1 remain, and the
    // width used is the two side borders of 2. GetSize above has a line of 12 but no width.
    EXPECT_EQ(content.GetHeight(drawer, 100, &used), 2);
    EXPECT_EQ(used, 4);
}

TEST(Content, MinimalWidthIsTheFirstLineOrTheLongestWord)
{
    StyleRecorder drawer;
    // Flags 16 keep the text on one line, which needs 40 + 3 + 24 + 3 + 40 + 4 = 114 pixels. With
    // flags 0 it may wrap, so the longest word with its borders, 44, is enough.
    MContent single("Hello big world", 16);
    MContent wrapping("Hello big world", 0);
    EXPECT_EQ(single.GetMinimalWidth(drawer), 5 * 8 + 3 + 3 * 8 + 3 + 5 * 8 + 4);
    EXPECT_EQ(wrapping.GetMinimalWidth(drawer), 5 * 8 + 4);
    // Lines break only at line feeds for the minimal height.
    MContent lines("ab\ncd\nef", 0);
    // Three lines of 12 make 36.
    EXPECT_EQ(lines.GetMinimalHeight(drawer), 36);
}

// ---- Text beside an image -------------------------------------------------------

// With Side Right the icon sits at the box's left edge; the gap is the
// larger of SpaceBetweenTextAndBitmap and "XSpaceInMContent".
TEST(Content, AnIconLeftOfTheTextIsSeparatedByTheLargerGap)
{
    // The text starts after the border of 2, the icon's 10 columns and the gap: 2 + 10 + 4 = 16,
    // or 21 with a gap of 9. The gaps are not added up, so a space of 0 still leaves the style's
    // 4.
    struct Case
    {
        int space;
        char const* textRect;
    } const cases[] = {{0, "(16 0 97 19)"}, {9, "(21 0 97 19)"}};
    for (Case const& c : cases)
    {
        StyleRecorder drawer;
        MContent content("Hi", MStdIcon::Close, MSide::Right);
        content.Edit().SpaceBetweenTextAndBitmap = c.space;
        content.Paint(drawer, MRectT<int>(0, 0, 99, 19));
        // The text is recorded before the icon, and the comparison depends on that order. The icon
        // is 8 high in 20 rows, so it starts at row 6.
        EXPECT_EQ(drawer.Drawn(),
                  (Calls{TextCall(drawer, c.textRect, 8, TextColour, "Hi"),
                         "AlphaMask (2 6 11 13) " + drawer.Mask() + " (0 0) " + Str(ShapeColour) + " 1"}))
            << c.space;
        int w = 0, h = 0;
        content.GetSize(drawer, w, h);
        EXPECT_EQ(w, 10 + 16 + std::max(c.space, 4) + 4);
        EXPECT_EQ(h, 12);
        EXPECT_EQ(content.GetMinimalWidth(drawer), 10 + 16 + std::max(c.space, 4) + 4);
    }
}

// With Side Bottom the image is above the text: every measure and the
// painting count its height and the gap of "YSpaceInMContent".
TEST(Content, AnImageAboveTheTextCountsItsHeightAndTheGap)
{
    StyleRecorder drawer;
    MContent content("Hi", MStdIcon::Close, MSide::Bottom);
    int w = 0, h = 0;
    content.GetSize(drawer, w, h);
    EXPECT_EQ(w, 16 + 4);
    EXPECT_EQ(h, 12 + 8 + 2);
    int used = 0;
    EXPECT_EQ(content.GetHeight(drawer, 100, &used), 12 + 8 + 2);
    EXPECT_EQ(used, 16 + 4);
    EXPECT_EQ(content.GetMinimalHeight(drawer), 12 + 8 + 2);
    // 22 is just the height that the icon, the gap and one line take, and the width that goes with
    // it is the text's 16 plus the borders.
    EXPECT_EQ(content.GetWidth(drawer, 22), 16 + 4);
    content.Paint(drawer, MRectT<int>(0, 0, 99, 39));
    // The text starts below the 8 rows of the icon and the gap of 2. Sideways the icon is centred
    // in the 96 columns from 2 to 97: 2 + (96 - 10) / 2 = 45.
    EXPECT_EQ(drawer.Drawn(), (Calls{TextCall(drawer, "(2 10 97 39)", 8, TextColour, "Hi"),
                                     "AlphaMask (45 0 54 7) " + drawer.Mask() + " (0 0) " + Str(ShapeColour) + " 1"}));
}

// A bitmap in standard units shows at the drawer's conversion divided by
// its ScaleDivisor, at the opacity of the shape colour times its own.
TEST(Content, ABitmapIsSizedThroughTheStyleAndDrawnAtTheShapeOpacity)
{
    StyleRecorder drawer;
    // One standard unit becomes 3 pixels and the divisor halves that, so 20 x 10 shows as 30 x 15.
    drawer.StandardX = 3;
    drawer.StandardY = 3;
    MBitmap bitmap(MVector2DT<int>(20, 10));
    bitmap.ScaleDivisor = 2;
    // The content refers to this very bitmap, as the address in the recorded call shows, so the
    // bitmap has to outlive the content.
    MContent content(bitmap, MSet<unsigned char>());
    content.Edit().ImageAlpha = 128;
    int w = 0, h = 0;
    content.GetSize(drawer, w, h);
    EXPECT_EQ(w, 30 + 4);
    EXPECT_EQ(h, 15);
    content.Paint(drawer, MRectT<int>(0, 0, 99, 99));
    // (200 + 1) * 128 >> 8 = 100; 30 x 15 centred in the box (2 0 97 99).
    EXPECT_EQ(drawer.Drawn(),
              Calls{"StretchBlt (35 43 64 57) " + Str(static_cast<void const*>(&bitmap)) + " (0 0 19 9) 100 1"});
}

// ---- The box and the colour -------------------------------------------------------

TEST(Content, CentredAlignmentPaintsInABoxOfTheTextsOwnSize)
{
    // Centred or right and bottom alignment shrinks the box to the content, here 16 + 4 by 12. In
    // the middle of 200 columns it starts at 90 and the text at 92, after the border. Left and top
    // leave that direction at its full extent, which is why the third and fourth rows differ in
    // width.
    struct Case
    {
        MAlignment::Set alignment;
        char const* rect;
    } const cases[] = {
        {0, "(92 14 107 25)"},   // "center,center": 20 x 12 in the middle
        {5, "(2 0 197 39)"},     // "left,top": the whole rectangle
        {10, "(182 28 197 39)"}, // "right,bottom"
        {1, "(2 14 197 25)"},    // "left,center": full width, centred rows
    };
    for (Case const& c : cases)
    {
        StyleRecorder drawer;
        MContent content("Hi", 16);
        // An alignment passed by pointer replaces the content's own; without one the content
        // paints with its own, 5 by default.
        content.Paint(drawer, MRectT<int>(0, 0, 199, 39), &c.alignment);
        EXPECT_EQ(drawer.Drawn(), Calls{TextCall(drawer, c.rect, 16, TextColour, "Hi")}) << int(c.alignment);
    }
}

TEST(Content, AnExplicitColourIsPaintedAtTheOpacityAsked)
{
    StyleRecorder drawer;
    MContent content("Hi", 16);
    // With -1 in place of a standard colour the text takes the colour stored in the block. Its
    // alpha 255 at the opacity 128 asked for gives 128.
    content.Edit().TextColor = static_cast<MStdColor::Enum>(-1);
    content.Edit().Color = MColor(1, 2, 3, 255);
    content.Paint(drawer, MRectT<int>(0, 0, 99, 19), nullptr, 128);
    EXPECT_EQ(drawer.Drawn(), Calls{TextCall(drawer, "(2 0 97 19)", 16, MColor(1, 2, 3, 128), "Hi")});
}

// The clip rectangle is cut to the paint rectangle for the painting and
// put back afterwards, also when the style fails half way.
TEST(Content, TheClipRectangleIsRestoredOnEveryWayOut)
{
    class FailingIcons : public StyleRecorder
    {
    public:
        // The icon is needed in the middle of Paint, when the clip rectangle has been narrowed, so
        // the exception leaves through the code that has to put it back.
        MAlphaMask& GetIcon(MStdIcon::Enum) override { throw MException(MStringT<60>("no icons")); }
    };
    FailingIcons drawer;
    drawer.clip = MRectT<int>(5, 5, 50, 50);
    MContent content("Hi", MStdIcon::Close, MSide::Right);
    EXPECT_THROW(content.Paint(drawer, MRectT<int>(0, 0, 99, 19)), MException);
    EXPECT_EQ(drawer.clip, MRectT<int>(5, 5, 50, 50));
    Calls clips;
    for (std::string const& c : drawer.calls)
        if (c.rfind("SetClipRect", 0) == 0)
            clips.push_back(c);
    // First the overlap of (5 5 50 50) with the paint rectangle (0 0 99 19), then the old
    // rectangle again: one change and one return.
    EXPECT_EQ(clips, (Calls{"SetClipRect (5 5 50 19)", "SetClipRect (5 5 50 50)"}));

    // Outside the clip rectangle nothing is painted and the clip stays.
    StyleRecorder outside;
    outside.clip = MRectT<int>(200, 200, 300, 300);
    MContent("Hi", 16).Paint(outside, MRectT<int>(0, 0, 99, 19));
    EXPECT_TRUE(outside.Drawn().empty());
    // Without an overlap Paint must not touch the clip at all; setting it and putting it back
    // would leave the same state but fail here.
    for (std::string const& c : outside.calls)
        EXPECT_NE(c.rfind("SetClipRect", 0), 0u) << c;
}

// A rich text measures and paints through its document.
TEST(Content, ARichTextMeasuresThroughItsDocument)
{
    StyleRecorder drawer;
    MContent content;
    content.Edit().SetSTML(MStringT<60>("Hello world"));
    // The measures include the side borders: one word of five letters needs 40 + 4. Unwrapped,
    // both words and the blank take 87 pixels in one line.
    EXPECT_EQ(content.GetMinimalWidth(drawer), 5 * 8 + 4);
    EXPECT_EQ(content.GetMinimalHeight(drawer), 12);
    int w = 0, h = 0;
    content.GetSize(drawer, w, h);
    EXPECT_EQ(h, 12);
    EXPECT_EQ(w, 5 * 8 + 3 + 5 * 8 + 4);
    // The width passed in counts the borders too, so 44 leaves room for one word per line, and two
    // lines of 12 give 24.
    EXPECT_EQ(content.GetHeight(drawer, 5 * 8 + 4), 24);
}
} // namespace MContentTest
