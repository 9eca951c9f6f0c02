// The axis renderers: the nice sub-steps, every builder's values, texts and
// levels (the frequency rows against a table typed from the labels a user
// sees), and the layout with labels of fixed sizes: zoom depths, pinned
// ends, thinning within the spacing, ticks, the sorted insert and the
// vertical mirror.
#include "graphs/axes/MAxisRenderer.h"

#include "support/gui/MControlTestRig.h"
#include "support/gui/MTestText.h"
#include "text/MLocale.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace MAxisRendererTest
{
using R = MAxisRenderer;

// Content without data counts as an empty string, so unlabelled items can be compared like the
// others.
std::string Text(R::Item const& item)
{
    return item.content.GetData() != nullptr ? MTestText::Str(item.content.GetText()) : std::string();
}

TEST(AxisRenderer, NiceSubstepsSplitAStepThreeTimes)
{
    struct Case
    {
        int step, a, b, c;
    };
    // In each row a sub-step divides the one before it: 60 goes to 20, 5, 1 and 1000 to 200, 40,
    // 8. A step may also stay whole, as 11 and 13 do, or repeat its last value, as 70 does with
    // 14, 7, 7.
    Case const cases[] = {{7, 1, 1, 1},     {10, 2, 1, 1},      {12, 2, 1, 1},  {16, 2, 1, 1},   {25, 5, 1, 1},
                          {30, 6, 1, 1},    {50, 10, 2, 1},     {60, 20, 5, 1}, {100, 20, 5, 1}, {180, 60, 10, 2},
                          {11, 11, 11, 11}, {1000, 200, 40, 8}, {70, 14, 7, 7}, {13, 13, 13, 13}};
    for (Case const& c : cases)
    {
        int a = 0, b = 0, d = 0;
        GetNiceSubsteps(c.step, a, b, d);
        EXPECT_EQ(a, c.a) << c.step;
        EXPECT_EQ(b, c.b) << c.step;
        EXPECT_EQ(d, c.c) << c.step;
    }
}

TEST(AxisRenderer, IntegerBuildersStepByTheFinestSubstepWithTheLevelRule)
{
    MAxisRendererPercents percents;
    // The finest sub-step is 1, so 0 to 100 gives 101 items and the index is the percentage. The
    // level is the first of 20, 5, 1 that divides the number: 40 has level 0, 5 has level 1 and 7
    // has level 2.
    percents.Initialize(0, 100, 20); // sub-steps 5, 1, 1
    ASSERT_EQ(percents.items.GetCount(), 101);
    struct Case
    {
        int index;
        char const* text;
        int level;
    };
    for (Case const& c :
         {Case{0, "0%", 0}, Case{5, "5%", 1}, Case{7, "7%", 2}, Case{40, "40%", 0}, Case{100, "100%", 0}})
    {
        EXPECT_EQ(Text(*percents.items[c.index]), c.text);
        EXPECT_EQ(percents.items[c.index]->level, c.level) << c.text;
        EXPECT_DOUBLE_EQ(percents.items[c.index]->value, c.index / 100.0);
        EXPECT_EQ(percents.items[c.index]->content.GetData()->TextFlags.GetBits(), 24);
    }
    percents.Initialize(5, 4, 1);
    EXPECT_EQ(percents.items.GetCount(), 0) << "reversed";

    MAxisRendererIntegers integers;
    integers.Initialize(-4, 4, 2);
    ASSERT_EQ(integers.items.GetCount(), 9);
    EXPECT_EQ(Text(*integers.items[0]), "-4");
    EXPECT_EQ(integers.items[1]->level, 1) << "-3 is no multiple of 2";
    // Equal bounds still give one item here, while the dB values and the times below give none.
    integers.Initialize(5, 5, 1);
    ASSERT_EQ(integers.items.GetCount(), 1);

    // The end keeps its item and its value of 1 but loses its text, so the labels read 0, 1, 2 and
    // then nothing.
    MAxisRendererIntegersLastOneEmpty last;
    last.Initialize(0, 3, 1);
    ASSERT_EQ(last.items.GetCount(), 4);
    EXPECT_EQ(Text(*last.items[2]), "2");
    EXPECT_EQ(Text(*last.items[3]), "");
    EXPECT_EQ(last.items[3]->value, 1);
    last.Initialize(3, 3, 1);
    EXPECT_EQ(last.items.GetCount(), 1) << "always the empty end";
}

TEST(AxisRenderer, VolumeBuildersStartWithSilence)
{
    // One item for silence and 121 for -120 to 0 dB make 122, so d dB is found at index d + 121.
    MAxisRendererVolumedB db(0);
    ASSERT_EQ(db.items.GetCount(), 122);
    EXPECT_EQ(Text(*db.items[0]), "silence");
    EXPECT_EQ(db.items[0]->value, 0);
    EXPECT_EQ(Text(*db.items[121]), "0 dB");
    EXPECT_DOUBLE_EQ(db.items[121]->value, 1);
    R::Item const& minus6 = *db.items[121 - 6];
    EXPECT_EQ(Text(minus6), "-6 dB");
    // The value is 10^(d / 40), the square root of the amplitude: -6 dB gives 0.7079, not 0.5012.
    EXPECT_NEAR(minus6.value, 0.70794578, 1e-8);
    // Indexed by the distance below 0 dB modulo 6: multiples of 6 have level 0, the odd multiples
    // of 3 level 1, the rest level 2.
    int const levels[] = {0, 2, 2, 1, 2, 2};
    for (int d = -120; d <= 0; ++d)
        ASSERT_EQ(db.items[d + 121]->level, levels[-d % 6]) << d;
    // A top below -120 dB leaves no step to add, so silence stands alone.
    EXPECT_EQ(MAxisRendererVolumedB(-121).items.GetCount(), 1);

    // One item comes ahead of the 97 steps from -90 to +6 dB. Values are relative to the top, so
    // -90 dB lies 96 below it. The level is that distance divided by 24 in whole numbers: 30 below
    // gives 1, 96 below gives 4.
    MAxisRendererVolumedBLinear linear(6);
    ASSERT_EQ(linear.items.GetCount(), 98);
    EXPECT_NEAR(linear.items[1]->value, std::pow(10.0, -96 / 20.0), 1e-15) << "-90 dB under a top of +6";
    EXPECT_EQ(linear.items[1]->level, 4) << "96 / 24";
    EXPECT_EQ(linear.items[97]->level, 0);
    EXPECT_EQ(linear.items[97 - 30]->level, 1);

    MAxisRendererVolumedBValues values;
    // Items begin at the first multiple of the step within the bounds, -48 for -50 and 6, but
    // values are still measured from the bound itself: (-48 + 50) / 60. That is why the first
    // value is not 0.
    values.Initialize(-50, 10, 6, MStringT<60>("dB"));
    ASSERT_EQ(values.items.GetCount(), 59) << "-48 .. 10";
    EXPECT_EQ(Text(*values.items[0]), "-48 dB");
    EXPECT_DOUBLE_EQ(values.items[0]->value, 2 / 60.0);
    EXPECT_EQ(Text(*values.items[48]), "0 dB");
    EXPECT_EQ(values.items[48]->level, 0);
    EXPECT_EQ(values.items[49]->level, 1);
    values.Initialize(1, 1, 6, MStringT<60>("dB"));
    EXPECT_EQ(values.items.GetCount(), 0) << "equal bounds";
    values.Initialize(0.4, 2.6, 1, MStringT<60>());
    ASSERT_EQ(values.items.GetCount(), 4) << "rounded bounds 0 .. 3";
    EXPECT_EQ(Text(*values.items[2]), "2");
}

// The frequency rows as a user reads them on the axis.
struct Row
{
    double hz;
    int level;
    char const* label;
};

// Builds the expected table from a rule and the typed labels: four decades of 18 rows and five
// rows from 10 kHz up, 77 in all. The label index runs on through both loops, so the labels must
// stay in order of frequency.
std::vector<Row> TypedFrequencyRows()
{
    char const* const labels[] = {"1",    "1.5",  "2",    "2.5",  "3",    "3.5",  "4",    "4.5", "5",    "5.5", "6",
                                  "6.5",  "7",    "7.5",  "8",    "8.5",  "9",    "9.5",  "10",  "15",   "20",  "25",
                                  "30",   "35",   "40",   "45",   "50",   "55",   "60",   "65",  "70",   "75",  "80",
                                  "85",   "90",   "95",   "100",  "150",  "200",  "250",  "300", "350",  "400", "450",
                                  "500",  "550",  "600",  "650",  "700",  "750",  "800",  "850", "900",  "950", "1k",
                                  "1.5k", "2k",   "2.5k", "3k",   "3.5k", "4k",   "4.5k", "5k",  "5.5k", "6k",  "6.5k",
                                  "7k",   "7.5k", "8k",   "8.5k", "9k",   "9.5k", "10k",  "12k", "15k",  "18k", "20k"};
    std::vector<Row> rows;
    int i = 0;
    for (double decade : {1.0, 10.0, 100.0, 1000.0})
        for (int half = 2; half <= 19; ++half)
        {
            // Odd halves are the .5 steps and get level 2; halves 2, 4 and 10 are 1, 2 and 5 times
            // the decade and get level 0. The product below starts with a double, so 1.0 * 3 / 2
            // is 1.5 and nothing is cut off.
            int const level = half % 2 ? 2 : (half == 2 || half == 4 || half == 10) ? 0 : 1;
            rows.push_back({decade * half / 2, level, labels[i++]});
        }
    // The top rows leave the half-step pattern, so they are listed by hand.
    for (double hz : {10000.0, 12000.0, 15000.0, 18000.0, 20000.0})
        rows.push_back({hz, hz == 10000 || hz == 20000 ? 0 : 2, labels[i++]});
    return rows;
}

TEST(AxisRenderer, FrequencyRowsAndTheLogarithmicBuilder)
{
    std::vector<Row> const rows = TypedFrequencyRows();
    ASSERT_EQ(rows.size(), 77u);
    for (int i = 0; i < 77; ++i)
    {
        EXPECT_EQ(MAxisRendererFrequencyLn::Frequencies[i].frequency, rows[i].hz) << i;
        EXPECT_EQ(MAxisRendererFrequencyLn::Frequencies[i].level, rows[i].level) << rows[i].label;
        EXPECT_STREQ(MAxisRendererFrequencyLn::Frequencies[i].label, rows[i].label);
    }
    // The 20 rows below 20 Hz drop out: 18 of the first decade, then 10 and 15. Row 54, which is
    // 1k, therefore becomes item 34, and its value is ln(1000 / 20) / ln(20000 / 20), about 0.566.
    MAxisRendererFrequencyLn axis(20, 20000);
    ASSERT_EQ(axis.items.GetCount(), 77 - 20);
    EXPECT_EQ(Text(*axis.items[0]), "20");
    EXPECT_DOUBLE_EQ(axis.items[0]->value, 0);
    EXPECT_DOUBLE_EQ(axis.items[56]->value, 1);
    R::Item const& k1 = *axis.items[34];
    EXPECT_EQ(Text(k1), "1k");
    EXPECT_NEAR(k1.value, std::log(50.0) / std::log(1000.0), 1e-12);
    // Both bounds are inclusive, so 100 and 150 remain.
    EXPECT_EQ(MAxisRendererFrequencyLn(100, 150).items.GetCount(), 2);
}

TEST(AxisRenderer, TimeMusicalAndTheBoundOnLongTimes)
{
    MAxisRendererTimeMS time;
    time.Initialize(0, 1, 0.1, 1.7e308); // whole milliseconds, step 100 ms: sub-steps 20, 5, 1
    ASSERT_EQ(time.items.GetCount(), 1001);
    EXPECT_EQ(time.items[500]->content.GetText(), Locale.TimeToStringMSInt(500, 1));
    // The index is the time in milliseconds here. 500 is a multiple of 100, 520 only of 20, 505
    // only of 5 and 501 only of 1, which gives levels 0 to 3.
    EXPECT_EQ(time.items[500]->level, 0);
    EXPECT_EQ(time.items[520]->level, 1);
    EXPECT_EQ(time.items[505]->level, 2);
    EXPECT_EQ(time.items[501]->level, 3);
    EXPECT_DOUBLE_EQ(time.items[250]->value, 0.25);
    // A step of 1000 ms splits into 200, 40 and 8, so 20000 / 8 + 1 items result and index 125
    // stands for 1000 ms.
    time.Initialize(0, 20, 1, 1.7e308);
    ASSERT_EQ(time.items.GetCount(), 2501) << "step 1000 ms: by 8 ms";
    EXPECT_EQ(time.items[125]->content.GetText(), Locale.TimeToStringMSInt(1000, 0)) << "above 10 s";
    EXPECT_EQ(time.items[125]->level, 0);
    EXPECT_EQ(time.items[25]->level, 1) << "200 ms";
    EXPECT_EQ(time.items[5]->level, 2) << "40 ms";
    // A step of 0.25 ms is finer than whole milliseconds can show; all five points from 0 to 1 ms
    // must still appear.
    time.Initialize(0, 0.001, 0.00025, 0);
    ASSERT_EQ(time.items.GetCount(), 5) << "in seconds";
    EXPECT_EQ(time.items[4]->value, 1);
    time.Initialize(1, 1, 0.1, 1.7e308);
    EXPECT_EQ(time.items.GetCount(), 0);

    // An hour at 0.1 s keeps every labelled tenth and stays within the bound.
    time.Initialize(0, 3600, 0.1, 1.7e308);
    // Items 1 ms apart would number 3600001. The bound may cost only finer levels: the tenths,
    // 3600 / 0.1 + 1 = 36001 of them, must all survive at level 0.
    EXPECT_LE(time.items.GetCount(), MAxisRendererTimeMS::MaximumItems);
    int zero = 0;
    for (R::Item const* item : time.items)
        zero += item->level == 0;
    EXPECT_EQ(zero, 36001);

    // Four bars of four beats and an unlabelled end at value 1. The first beat of a bar and the
    // end have level 0, the other beats level 1.
    MAxisRendererMusical musical;
    ASSERT_EQ(musical.items.GetCount(), 17);
    char const* const expected[] = {"1",   "1.2", "1.3", "1.4", "2",   "2.2", "2.3", "2.4", "3",
                                    "3.2", "3.3", "3.4", "4",   "4.2", "4.3", "4.4", ""};
    for (int i = 0; i < 17; ++i)
    {
        EXPECT_EQ(Text(*musical.items[i]), expected[i]);
        EXPECT_DOUBLE_EQ(musical.items[i]->value, i < 16 ? i / 16.0 : 1.0);
        EXPECT_EQ(musical.items[i]->level, i % 4 == 0 || i == 16 ? 0 : 1);
    }
}

// A label of fixed size whatever the font.
class FixedPainter : public MContentPainter
{
public:
    explicit FixedPainter(int size) : size(size) {}
    MContentPainter* Duplicate() const override { return new FixedPainter(size); }
    void Paint(MContent const&, MDrawer&, MRectT<int> const&, unsigned char) override {}
    // Width and height are the same, so horizontal and vertical layouts measure the same length.
    void GetSize(MContent const&, MDrawer&, int& width, int& height) override { width = height = size; }
    int GetWidth(MContent const&, MDrawer&, int) override { return size; }
    int GetHeight(MContent const&, MDrawer&, int, int*) override { return size; }
    int GetMinimalWidth(MContent const&, MDrawer&) override { return size; }
    int GetMinimalHeight(MContent const&, MDrawer&) override { return size; }
    int size;
};

// Makes a label that measures exactly the given size. Nothing here deletes the painter; the
// OwnsPainter flag marks it as belonging to the content. The borders are set to 0 explicitly so
// that they add nothing to the size the tests expect.
MContent Fixed(int size, char const* name)
{
    MContent content(name, MSet<char>(24));
    MContentData& data = content.Edit();
    data.Painter = new FixedPainter(size);
    data.ContentFlags |=
        MContentData::HasPainter | MContentData::OwnsPainter | MContentData::BorderXSet | MContentData::BorderYSet;
    data.BorderX = 0;
    data.BorderY = 0;
    return content;
}

struct Layout
{
    // Items of (value, level), each a label of width 10 named by its index.
    explicit Layout(std::vector<std::pair<double, int>> const& values, int size = 10)
    {
        for (std::size_t i = 0; i < values.size(); ++i)
        {
            // There are ten names, so a layout can have at most ten items; the longest test uses
            // all of them.
            static char const* const names[] = {"0", "1", "2", "3", "4", "5", "6", "7", "8", "9"};
            axis.Add(values[i].first, Fixed(size, names[i]));
            axis.items[int(i)]->level = std::int8_t(values[i].second);
            // Process overwrites this for the items it measures, so a 77 found afterwards shows
            // that an item was left alone.
            axis.items[int(i)]->size = 77; // unmeasured
        }
    }
    // Start and end are the visible window in axis values. With the default rectangle, a value
    // lies at (value - start) / (end - start) * 100 pixels, so 0.6 in a window from 0.35 to 0.65
    // is at 83.3.
    bool Run(double start, double end, char showLabels = 1, int spacing = 4,
             MOrientation::Enum orientation = MOrientation::Horizontal, MRectT<int> rect = {0, 0, 100, 10})
    {
        R::Params params;
        params.spacing = spacing;
        params.showLabels = showLabels;
        return axis.Process(rig.Drawer, rect, orientation, result, params, start, end, MStdFont::Small);
    }
    // Lists the names in the order of the result, so a comparison checks the sorting as well as
    // the choice of labels.
    std::string Labels() const
    {
        std::string names;
        for (R::Item const* label : result.labels)
            names += Text(*label) + " ";
        return names;
    }
    MControlTestRig rig;
    MAxisRendererList axis;
    R::Result result;
};

TEST(AxisRendererLayout, UnzoomedMeasuresLevelZeroAndTicksLevelOne)
{
    // With the whole range visible, level 0 gets labels and level 1 ticks; the level 2 item at
    // 0.75 appears in neither list.
    Layout l({{0, 0}, {0.25, 1}, {0.5, 0}, {0.75, 2}, {1, 0}});
    EXPECT_TRUE(l.Run(0, 1));
    EXPECT_EQ(l.Labels(), "0 2 4 ");
    EXPECT_EQ(l.axis.items[1]->size, 77) << "level 1 not measured";
    EXPECT_EQ(l.axis.items[2]->size, 10);
    // Extents are inclusive: a width of 10 centred on pixel 50 covers 45 to 54. The end label is
    // moved left instead, so that it finishes on pixel 100.
    EXPECT_EQ(l.result.labels[1]->extent, MRectT<int>(45, 0, 54, 10));
    EXPECT_EQ(l.result.labels[2]->extent, MRectT<int>(91, 0, 100, 10)) << "the end right-aligned";
    ASSERT_EQ(l.result.ticks.GetCount(), 1);
    EXPECT_DOUBLE_EQ(l.result.ticks[0].pixel, 25);
    EXPECT_DOUBLE_EQ(l.result.ticks[0].value, 0.25);
}

TEST(AxisRendererLayout, ZoomDepthsPinnedEndsAndTheReturnRule)
{
    // Width 0.3: levels 0 and 1 laid out, level 2 ticks, level 3 ignored.
    {
        // Items 1, 3 and 5 lie inside the window, and these three are enough for Process to return
        // true.
        Layout l({{0, 0}, {0.4, 0}, {0.45, 2}, {0.5, 1}, {0.55, 3}, {0.6, 0}, {1, 0}});
        EXPECT_TRUE(l.Run(0.35, 0.65));
        EXPECT_EQ(l.Labels(), "0 1 3 5 6 ") << "the ends stay though outside the window";
        EXPECT_NEAR(l.result.labels[0]->pixel, -0.35 / 0.3 * 100, 1e-9);
        // The start label is aligned by its left edge, so x1 is its own pixel, -116.67, without
        // the fraction; centring would put it 5 pixels further left.
        EXPECT_EQ(l.result.labels[0]->extent.x1, -116);
        EXPECT_NEAR(l.result.labels[4]->pixel, 0.65 / 0.3 * 100, 1e-9);
        EXPECT_EQ(l.axis.items[4]->size, 77);
        ASSERT_EQ(l.result.ticks.GetCount(), 1);
        EXPECT_NEAR(l.result.ticks[0].pixel, 0.1 / 0.3 * 100, 1e-9);
    }

    // Width 0.05: every level down to 3; two visible labels are not enough.
    Layout deep({{0, 0}, {0.46, 3}, {0.48, 2}, {1, 0}});
    // Only 0.46 and 0.48 are inside the window. The pinned ends are in the result but do not count
    // towards the return value.
    EXPECT_FALSE(deep.Run(0.45, 0.5));
    EXPECT_EQ(deep.Labels(), "0 1 2 3 ");
    EXPECT_NEAR(deep.result.labels[1]->pixel, 20, 1e-9);
}

TEST(AxisRendererLayout, ThinsWithinTheSpacingAlsoWithoutLabelSizes)
{
    // The label at 0.5 takes 45..54 (width 10) or the empty 50..49 (no
    // sizes); the next one must start 4 pixels after that.
    struct Case
    {
        char showLabels;
        double second;
        char const* labels;
        int ticks;
    };
    // Pixel 62 less half the width starts at 57, one short of 54 + 4. Without sizes the label has
    // no half width, so pixel 52 itself is compared with 49 + 4.
    Case const cases[] = {
        {1, 0.62, "0 1 3 ", 1},   // starts at 57 < 58
        {1, 0.63, "0 1 2 3 ", 0}, // starts at 58
        {0, 0.52, "0 1 3 ", 1},   // 52 < 49 + 4
        {0, 0.53, "0 1 2 3 ", 0}, // 53
    };
    for (Case const& c : cases)
    {
        Layout l({{0, 0}, {0.5, 0}, {c.second, 0}, {1, 0}});
        EXPECT_TRUE(l.Run(0, 1, c.showLabels));
        EXPECT_EQ(l.Labels(), c.labels) << c.second;
        // A label that is thinned out is not lost but turns into a tick.
        EXPECT_EQ(l.result.ticks.GetCount(), c.ticks) << c.second;
        if (!c.showLabels)
        {
            // Without labels the size is set to 0 rather than left at 77, so an old measurement
            // cannot influence the spacing.
            EXPECT_EQ(l.axis.items[1]->size, 0);
        }
    }
}

TEST(AxisRendererLayout, OneAndTwoItemsEqualPixelsAndTheVerticalMirror)
{
    {
        // With the whole range shown, one or two items already return true; only the empty axis
        // returns false. The single item is placed at pixel 0, not at the 70 its value would give.
        Layout one({{0.7, 0}});
        EXPECT_TRUE(one.Run(0, 1));
        ASSERT_EQ(one.result.labels.GetCount(), 1);
        EXPECT_EQ(one.result.labels[0]->pixel, 0) << "pinned to the start";
    }
    {
        Layout two({{0.2, 0}, {0.3, 0}});
        EXPECT_TRUE(two.Run(0, 1));
        EXPECT_EQ(two.Labels(), "0 1 ");
        EXPECT_EQ(two.result.ticks.GetCount(), 0);
    }
    {
        Layout empty({});
        EXPECT_FALSE(empty.Run(0, 1));
    }
    {
        // Two labels on one pixel: the later goes before the earlier.
        Layout same({{0, 0}, {0.5, 0}, {0.5, 0}, {1, 0}});
        // Empty labels and a spacing of -1 turn off the thinning: the second label at 50 only has
        // to start at 49 - 1 or later. Otherwise the tie would never reach the insert.
        same.Run(0, 1, 0, -1);
        EXPECT_EQ(same.Labels(), "0 2 1 3 ");
    }
    {
        // Beyond seven placed labels the search is binary, and a tie with the
        // last one goes after it.
        Layout many({{0, 0}, {0.1, 0}, {0.2, 0}, {0.3, 0}, {0.4, 0}, {0.5, 0}, {0.6, 0}, {0.7, 0}, {1, 0}, {1, 0}});
        // Item 9 is the pinned end and is already placed when item 8 arrives with the same pixel,
        // so 8 lands behind it.
        many.Run(0, 1, 0, -1);
        EXPECT_EQ(many.Labels(), "0 1 2 3 4 5 6 7 9 8 ");
    }
    {
        // The rectangle is 100 high and ends at 110, so a value v lies at 110 - 100 * v: 0.5 at 60
        // and the tick of 0.25 at 85. Extents are mirrored too, 45 to 54 becoming 56 to 65, while
        // x spans the full rectangle.
        Layout vertical({{0, 0}, {0.25, 1}, {0.5, 0}, {1, 0}});
        EXPECT_TRUE(vertical.Run(0, 1, 1, 4, MOrientation::Vertical, MRectT<int>(3, 10, 30, 110)));
        ASSERT_EQ(vertical.result.labels.GetCount(), 3);
        EXPECT_DOUBLE_EQ(vertical.result.labels[0]->pixel, 110) << "the start at the bottom";
        EXPECT_EQ(vertical.result.labels[0]->extent, MRectT<int>(3, 101, 30, 110));
        EXPECT_DOUBLE_EQ(vertical.result.labels[1]->pixel, 60);
        EXPECT_EQ(vertical.result.labels[1]->extent, MRectT<int>(3, 56, 30, 65));
        ASSERT_EQ(vertical.result.ticks.GetCount(), 1);
        EXPECT_DOUBLE_EQ(vertical.result.ticks[0].pixel, 85);
    }
}
} // namespace MAxisRendererTest
