// STML layout and painting with the fixed-advance fake font (letters 8
// pixels, line height 12) and the test style of STMLTestSupport.h: the
// numbers of lines, indicators, widths and tables, and the drawing calls
// of inverted runs and blocks, as the drawer's log records them.
#include "stml/MSTML.h"

#include "stml/STMLTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace MSTMLLayoutTest
{
using STMLTestSupport::StyleDrawer;
using Log = std::vector<std::string>;

struct Fixture
{
    Fixture() { drawer.log = &log; }
    MSTMLState State() { return MSTMLState{document, drawer, MStdFont::Normal, drawer.colors[MStdColor::Text]}; }
    // A fresh tree each time (Load appends).
    Log Paint(char const* text, MRectT<int> rect)
    {
        document.items.Clear();
        document.Load(MStringT<60>(text));
        log.clear();
        document.Paint(drawer, rect, 0, MStdFont::ControlFont, MColor(0, 0, 0, 0));
        return log;
    }
    MSTMLTableRow& Row(int i = 0) { return *dynamic_cast<MSTMLTableRow*>(document.items[i]); }

    MSTML document;
    StyleDrawer drawer;
    Log log;
};

TEST(MSTMLLayout, HorizontalLineSpansItsContainerInsideItsMargins)
{
    Fixture f;
    // Shape (90, 90, 90) at alpha ((255 + 1) * 200) >> 8 = 200.
    EXPECT_EQ(f.Paint("<hline>", MRectT<int>(0, 0, 199, 99)), Log{"fill 6,6,193,6 5A5A5AC8"});
    EXPECT_EQ(f.document.items[0]->preparedHeight, 13);
    EXPECT_EQ(f.Paint("<hline size=2 color=red alpha=255 hspace=0 vspace=1>", MRectT<int>(10, 20, 49, 99)),
              Log{"fill 10,21,49,22 C80000FF"});
    EXPECT_EQ(f.Paint("<hline alpha=0>", MRectT<int>(0, 0, 199, 99)), Log{});
}

TEST(MSTMLLayout, IndicatorBarsFromMiddleToValueWithItsMiddleMark)
{
    Fixture f;
    MSTMLState state = f.State();
    MSTMLIndicator indicator;
    indicator.value = 0.5;
    indicator.PaintObject(state, MRectT<int>(0, 0, 100, 20), 0);
    EXPECT_EQ(f.log, (Log{"gradient 0,1,50,10 FF0000FF EF0000FF", "gradient 0,11,50,19 EF0000FF FF0000FF",
                          "frame 1,1,99,19 000000FF", "fill -1,2,1,18 000000FF"}));
    // Below the range the bar runs from min to the middle.
    f.log.clear();
    indicator.value = -3;
    indicator.middle = 0.5;
    indicator.bordercolor = MColor(0, 0, 0, 0);
    indicator.PaintObject(state, MRectT<int>(0, 0, 100, 20), 0);
    EXPECT_EQ(f.log, (Log{"gradient 0,1,50,10 FF0000FF EF0000FF", "gradient 0,11,50,19 EF0000FF FF0000FF"}));
    // An empty range or a value that is no number draws nothing.
    f.log.clear();
    indicator.min = indicator.max = 1.0;
    indicator.PaintObject(state, MRectT<int>(0, 0, 100, 20), 0);
    indicator.min = 0.0;
    indicator.value = std::nan("");
    indicator.PaintObject(state, MRectT<int>(0, 0, 100, 20), 0);
    EXPECT_EQ(f.log, Log{});
}

TEST(MSTMLLayout, WidthIsTheNarrowestThatFitsTheHeight)
{
    Fixture f;
    f.document.Load(MStringT<60>("aaaa"));
    EXPECT_EQ(f.document.GetWidth(f.drawer, 100, MStdFont::ControlFont), 32);
    MSTML words;
    words.Load(MStringT<60>("aa aa aa"));
    // Fits even at the longest word (16): the totally minimal width + 1.
    EXPECT_EQ(words.GetWidth(f.drawer, 100, MStdFont::ControlFont), 17);
    // One line high: the natural width.
    EXPECT_EQ(words.GetWidth(f.drawer, 12, MStdFont::ControlFont), 54);
    MSTML empty;
    EXPECT_EQ(empty.GetWidth(f.drawer, 100, MStdFont::ControlFont), 0);
    EXPECT_TRUE(words.IsPlastic());
    MSTML single;
    single.Load(MStringT<60>("<p singleline=1>x"));
    EXPECT_FALSE(single.IsPlastic());
}

TEST(MSTMLLayout, EmptyParagraphTakesOneLine)
{
    Fixture f;
    f.document.Load(MStringT<60>("<p></p><p>a"));
    MSTMLState state = f.State();
    EXPECT_EQ(f.document.Prepare(state, MVector2DT<int>(100, 100)), 24);
}

TEST(MSTMLTable, PercentSharesFixedAndAutosizedCells)
{
    Fixture f;
    MSTMLState state = f.State();
    f.document.Load(MStringT<60>("<tr><td padding=0>a</td><td padding=0>b</td><td padding=0>c</td></tr>"
                                 "<tr><td width=30% padding=0>a</td><td padding=0>b</td><td padding=0>c</td></tr>"
                                 "<tr><td autosize=1><img icon=add></td><td width=40>x</td><td>y</td></tr>"));
    f.Row(0).Prepare(state, MVector2DT<int>(303, 100));
    EXPECT_EQ(f.Row(0).cells[0]->computedWidth, 99);
    EXPECT_EQ(f.Row(0).cells[1]->computedWidth, 99);
    EXPECT_EQ(f.Row(0).cells[2]->computedWidth, 103);
    EXPECT_EQ(f.Row(0).cells[2]->width.value, 34);
    f.Row(1).Prepare(state, MVector2DT<int>(300, 100));
    EXPECT_EQ(f.Row(1).cells[1]->width.value, 35);
    EXPECT_EQ(f.Row(1).cells[2]->width.value, 35);
    EXPECT_EQ(f.Row(1).cells[0]->computedWidth, 90);
    EXPECT_EQ(f.Row(1).cells[2]->computedWidth, 105);
    // The autosized cell: the 16-pixel icon, its inset 2 twice in the used
    // width and twice again: 24. The fixed cell: 40 + 4.
    f.Row(2).Prepare(state, MVector2DT<int>(200, 100));
    EXPECT_EQ(f.Row(2).cells[0]->computedWidth, 24);
    EXPECT_EQ(f.Row(2).cells[1]->computedWidth, 44);
    EXPECT_EQ(f.Row(2).cells[2]->computedWidth, 200 - 24 - 44);
    EXPECT_EQ(f.Row(2).GetConstantWidthCellSum(state), 68);
}

TEST(MSTMLTable, CellSpacesLeaveTheLastCellAtTheInnerRightEdge)
{
    Fixture f;
    f.Paint("<tr cellspaces=4 padding=1><td width=25% padding=0 fillalpha=ff>a</td><td width=25% padding=0>b</td>"
            "<td width=50% padding=0 fillalpha=ff>c</td></tr>",
            MRectT<int>(0, 0, 209, 29));
    MSTMLTableRow& row = f.Row();
    EXPECT_EQ(row.cells[0]->computedWidth, 50);
    EXPECT_EQ(row.cells[2]->computedWidth, 100);
    // The two filled cells' gradients: 1..50 and 109..208, rows 1..12.
    EXPECT_EQ(f.log[0], "gradient 1,1,50,6 282828FF 383838FF");
    auto const last = std::find_if(f.log.begin() + 1, f.log.end(),
                                   [](std::string const& s) { return s.rfind("gradient 109,", 0) == 0; });
    ASSERT_NE(last, f.log.end());
    EXPECT_EQ(*last, "gradient 109,1,208,6 282828FF 383838FF");
}

TEST(MSTMLTable, FullHeightRowCentresItsCellContent)
{
    Fixture f;
    Log const log = f.Paint("<tr height=100% padding=0><td valign=center fillalpha=80 padding=0>a</td></tr>",
                            MRectT<int>(0, 0, 99, 39));
    EXPECT_EQ(f.Row().preparedHeight, 40);
    // The cell is filled over the full height; its 12-pixel content starts
    // at (0 + 39 + (1 - 12) + 1) / 2 = 14.
    EXPECT_EQ(log, (Log{"gradient 0,0,99,19 28282880 38383880", "gradient 0,20,99,39 38383880 28282880",
                        "mask 1,14,2,16 282828FF"}));
}

TEST(MSTMLTable, FixedHeightRowReportsItsHeightAndTallContentStartsAtTheTop)
{
    Fixture f;
    MSTMLState state = f.State();
    f.document.Load(MStringT<60>("<tr height=20><td>a<p>b<p>c</td></tr><tr height=MaxStdIconSizeX><td>a</td></tr>"));
    int used = 0;
    EXPECT_EQ(f.Row(0).ComputeMinimalHeight(state, 100, used), 20);
    EXPECT_EQ(f.Row(0).ComputeTotallyMinimalHeight(state), 20);
    EXPECT_EQ(f.Row(1).ComputeMinimalHeight(state, 100, used), 118);
    MSTMLTableCell& cell = *f.Row(0).cells[0];
    cell.valign = MVerticalObjectLayout::Bottom;
    EXPECT_EQ(cell.Prepare(state, MVector2DT<int>(100, 100)), 40);
    f.log.clear();
    cell.Paint(state, MRectT<int>(0, 0, 99, 19), 0);
    ASSERT_FALSE(f.log.empty());
    EXPECT_EQ(f.log[0], "mask 3,2,4,4 282828FF");
}

TEST(MSTMLTable, MinimalSizesOfRows)
{
    Fixture f;
    MSTMLState state = f.State();
    f.document.Load(MStringT<60>("<tr padding=1 cellspaces=2><td width=50% padding=0>aa aa</td>"
                                 "<td width=40 padding=0>b</td></tr>"));
    MSTMLTableRow& row = f.Row();
    // F = 40; the Percent cell's longest word 16 asks for 32; 2 inset
    // twice; one gap.
    EXPECT_EQ(row.ComputeTotallyMinimalWidth(state), 40 + 32 + 2 + 2);
    int used = 0;
    // At 1000: the Percent cell gets (1000 - 40 - 4) * 50 / 100 = 478 and
    // holds "aa aa" (35) on one line, asking for 70.
    EXPECT_EQ(row.ComputeMinimalHeight(state, 1000, used), 14);
    EXPECT_EQ(used, 2 + 2 + 40 + 70);
    EXPECT_EQ(row.ComputeTotallyMinimalHeight(state), 14);
}

TEST(MSTMLPainting, InvertedRunsAndBlocks)
{
    Fixture f;
    // "ci": text-coloured boxes, glyphs in the value inverse of the run
    // colour (white for dark text).
    EXPECT_EQ(
        f.Paint("<ci>ab</ci>", MRectT<int>(0, 0, 99, 19)),
        (Log{"fill 0,0,7,11 282828FF", "mask 1,0,2,2 FFFFFFFF", "fill 8,0,15,11 282828FF", "mask 9,0,10,2 FFFFFFFF"}));
    // An inverted paragraph: embossed text colour, its text in value
    // inverse, a "ci" run inside boxes in the text colour with glyphs in
    // their own colour.
    MSTML inverted;
    inverted.Load(MStringT<60>("<p invert=1>a<ci>b"));
    f.log.clear();
    inverted.Paint(f.drawer, MRectT<int>(0, 0, 99, 19), 0, MStdFont::ControlFont, MColor(0, 0, 0, 0));
    EXPECT_EQ(f.log, (Log{"gradient 0,0,99,5 282828FF 383838FF", "gradient 0,6,99,11 383838FF 282828FF",
                          "mask 1,0,2,2 FFFFFFFF", "fill 8,0,15,11 282828FF", "mask 9,0,10,2 282828FF"}));
    // A fill inside an inverted block is value-inverted and its content
    // drawn normally.
    MSTML filled;
    filled.Load(MStringT<60>("<p fill=FFFFFF>a"));
    f.log.clear();
    filled.Paint(f.drawer, MRectT<int>(0, 0, 99, 19), 1, MStdFont::ControlFont, MColor(0, 0, 0, 0));
    EXPECT_EQ(f.log, (Log{"gradient 0,0,99,5 000000FF 101010FF", "gradient 0,6,99,11 101010FF 000000FF",
                          "mask 1,0,2,2 282828FF"}));
}

TEST(MSTMLPainting, ExplicitColourTakesTheBrightnessOfTheStandardColour)
{
    Fixture f;
    f.drawer.colors[MStdColor::Text] = MColor(160, 100, 50, 255);
    EXPECT_EQ(f.Paint("<c color=FF0000>x", MRectT<int>(0, 0, 99, 19)), Log{"mask 1,0,2,2 A00000FF"});
}

TEST(MSTMLPainting, InlineImageTakesItsNaturalWidthAndTheLineHeight)
{
    Fixture f;
    // The line box is the icon's 16; the icon is drawn unscaled into its
    // cell 8..23 in the default colour.
    EXPECT_EQ(f.Paint("a<img icon=add width=100 align=right>b", MRectT<int>(0, 0, 99, 19)),
              (Log{"mask 1,0,2,2 282828FF", "mask 8,0,23,15 282828FF", "mask 25,0,26,2 282828FF"}));
    // A block bullet icon honours its cell: centred in a 30-high row.
    MSTML bullet;
    bullet.Load(MStringT<60>("<tr height=30 padding=0><td autosize=1 padding=0 valign=center><img icon=add>"
                             "</td></tr>"));
    f.log.clear();
    bullet.Paint(f.drawer, MRectT<int>(0, 0, 99, 39), 0, MStdFont::ControlFont, MColor(0, 0, 0, 0));
    EXPECT_EQ(f.log, Log{"mask 0,7,15,22 282828FF"});
}

TEST(MSTMLPainting, EmptyDocumentPaintsOnlyItsBackground)
{
    Fixture f;
    f.document.fillalpha = 0xff;
    EXPECT_EQ(f.Paint("", MRectT<int>(0, 0, 9, 9)),
              (Log{"gradient 0,0,9,4 282828FF 383838FF", "gradient 0,5,9,9 383838FF 282828FF"}));
}
} // namespace MSTMLLayoutTest
