// The level axis: the settings of its ten scales, the renderers it makes
// on first use and keeps, what it gives the editor's axes, and the unit
// callbacks, whose texts do not follow the C locale.
#include "graphs/MAxisRendererLevelGeneralized.h"

#include "support/gui/MControlTestRig.h"
#include "support/gui/MTestText.h"
#include "text/MLocale.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <string>

namespace MAxisRendererLevelGeneralizedTest
{
using MTestText::Str;
using G = MGraphEditor;

TEST(LevelAxis, EachScaleHasItsRangeCallbackAndRenderer)
{
    struct Case
    {
        int type;
        G::UnitCallback callback;
        double min, max;
        // Where a scale runs in whole units, the count is the span plus one because both ends get
        // a label: 9 - (-18) + 1 = 28. The -1..1 percent scale steps by 1%, which gives 201.
        int count;
        char const* first;
        char const* last;
    };
    Case const cases[] = {
        {1, &G::PercentsUnitNameCallback, 0, 1, 101, "0%", "100%"},
        {2, &G::PercentsUnitNameCallback, -1, 1, 201, "-100%", "100%"},
        {3, &G::VolumeUnitNameCallback, 0, 1, 122, "silence", "0 dB"},
        {4, &G::GainUnitNameCallback, -48, 48, 97, "-48 dB", "48 dB"},
        {5, &G::GainUnitNameCallback, -80, 0, 81, "-80 dB", "0 dB"},
        {6, &G::GainUnitNameCallback, -40, 0, 41, "-40 dB", "0 dB"},
        {7, &G::VolumeLUUnitNameCallback, -18, 9, 28, "-18 LU", "9 LU"},
        {8, &G::VolumeLUUnitNameCallback, -36, 18, 55, "-36 LU", "18 LU"},
        {9, &G::VolumeLUUnitNameCallback, -54, 27, 82, "-54 LU", "27 LU"},
    };
    EXPECT_EQ(MAxisRendererLevelGeneralized::Settings[0].callback, nullptr);
    MAxisRendererLevelGeneralized level;
    // Types 1 to 9 have a renderer; 0 and 10 are the nearest values on either side and yield null.
    EXPECT_EQ(level.Renderer(0), nullptr);
    EXPECT_EQ(level.Renderer(10), nullptr);
    for (Case const& c : cases)
    {
        MAxisRendererLevelGeneralized::Setting const& row = MAxisRendererLevelGeneralized::Settings[c.type];
        EXPECT_EQ(row.callback, c.callback) << c.type;
        EXPECT_EQ(row.min, c.min) << c.type;
        EXPECT_EQ(row.max, c.max) << c.type;
        MAxisRendererList* const renderer = level.Renderer(c.type);
        ASSERT_NE(renderer, nullptr);
        // Asking twice must give the same object, since callers hold on to the pointer, as the
        // references to scales 7 and 5 below do.
        EXPECT_EQ(level.Renderer(c.type), renderer) << "kept";
        // Stops the test on a wrong count, because the last label is read at index count - 1.
        ASSERT_EQ(renderer->items.GetCount(), c.count) << c.type;
        EXPECT_EQ(Str(renderer->items[0]->content.GetText()), c.first);
        EXPECT_EQ(Str(renderer->items[c.count - 1]->content.GetText()), c.last);
    }
    // Every LU of -18..9, multiples of 3 at level 0; scale 5's even values
    // at level 1, the rest at 2.
    MAxisRendererList& lu = *level.Renderer(7);
    // Item i stands for i - 18 LU. The remainder of a negative value is negative or zero in C++,
    // so comparing with 0 works on both sides: -18 gives level 0, -17 leaves -2 and gives level 1.
    for (int i = 0; i < 28; ++i)
        EXPECT_EQ(lu.items[i]->level, (i - 18) % 3 == 0 ? 0 : 1) << i - 18;
    MAxisRendererList& db = *level.Renderer(5);
    // Item i of scale 5 stands for i - 80 dB, so items 1, 2 and 10 are -79, -78 and -70.
    EXPECT_EQ(db.items[1]->level, 2) << "-79";
    EXPECT_EQ(db.items[2]->level, 1) << "-78";
    EXPECT_EQ(db.items[10]->level, 0) << "-70";
}

TEST(LevelAxis, ProcessDeclinesUnknownTypesAndUpdateEditorSetsTheAxes)
{
    MControlTestRig rig;
    MAxisRendererLevelGeneralized level;
    MAxisRenderer::Result result;
    MAxisRenderer::Params params;
    // The three calls share one result, so the zero label count afterwards shows that none of them
    // added anything.
    for (int type : {0, 10, -1})
    {
        level.type = type;
        EXPECT_FALSE(
            level.Process(rig.Drawer, {0, 0, 20, 200}, MOrientation::Vertical, result, params, 0, 1, MStdFont::Small));
    }
    EXPECT_EQ(result.labels.GetCount(), 0);
    level.type = 7;
    EXPECT_TRUE(
        level.Process(rig.Drawer, {0, 0, 20, 200}, MOrientation::Vertical, result, params, 0, 1, MStdFont::Small));
    EXPECT_GE(result.labels.GetCount(), 2);

    // The editor keeps a pointer to the level axis. Since level is declared earlier, it is
    // destroyed after the editor.
    MGraphEditor editor(*rig.Window, MStringT<60>("E"));
    // The flag is cleared first, so that finding it set afterwards can only come from
    // UpdateEditor.
    editor.flags &= ~std::uint32_t(G::AxisY);
    level.type = 4;
    // The second argument picks the axis: 0 sets the Y axis, 1 the second Y axis with its own
    // range, callback and flag.
    level.UpdateEditor(editor, 0);
    EXPECT_TRUE(editor.HasFlag(G::AxisY));
    EXPECT_EQ(editor.yAxis, &level);
    EXPECT_EQ(editor.rangeMinY, -48);
    EXPECT_EQ(editor.rangeMaxY, 48);
    EXPECT_EQ(Str(editor.GetYUnitText(3)), "+3.00 dB");
    level.type = 0;
    // Type 0 only hides the axis. The renderer, the range and the callback of scale 4 stay in the
    // editor.
    level.UpdateEditor(editor, 0);
    EXPECT_FALSE(editor.HasFlag(G::AxisY));
    EXPECT_EQ(editor.yAxis, &level) << "kept";
    EXPECT_EQ(editor.rangeMaxY, 48);
    EXPECT_EQ(editor.yUnitCallback, &G::GainUnitNameCallback);

    level.type = 8;
    level.UpdateEditor(editor, 1);
    EXPECT_TRUE(editor.HasFlag(G::AxisY2));
    EXPECT_EQ(editor.y2Axis, &level);
    EXPECT_EQ(editor.range2MinY, -36);
    EXPECT_EQ(editor.y2UnitCallback, &G::VolumeLUUnitNameCallback);
    // A null callback is replaced by the percent callback rather than stored, so the unit text can
    // still be made.
    editor.SetYUnitCallback(nullptr);
    editor.SetY2UnitCallback(nullptr);
    EXPECT_EQ(Str(editor.GetYUnitText(0.5)), Str(Locale.PercentsToString(0.5)));
    EXPECT_EQ(editor.y2UnitCallback, &G::PercentsUnitNameCallback);
}

// The callbacks' texts, twice: under the C locale and under a German
// numeric locale where one is installed.
TEST(UnitCallbacks, TextsAreTheSameUnderAnyCLocale)
{
    struct Case
    {
        G::UnitCallback callback;
        double value;
        std::string expected;
    };
    // Two rows convert before formatting: a log frequency of 3 reads as 10^3 = 1000, and a volume
    // position of sqrt(0.5) reads as its square, 0.5.
    Case const cases[] = {
        {&G::GainUnitNameCallback, 3, "+3.00 dB"},
        {&G::GainUnitNameCallback, -2.5, "-2.50 dB"},
        {&G::GainUnitNameCallback, 0, "0.00 dB"},
        {&G::VolumeLUUnitNameCallback, -1.25, "-1.25 LU"},
        {&G::NumberUnitNameCallback, 2.5, "2.50"},
        {&G::LogFrequencyUnitNameCallback, 3, Str(MFREQUENCYTOSTRING(1000))},
        {&G::VolumeUnitNameCallback, std::sqrt(0.5), Str(MVOLUMETOSTRING(0.5))},
        {&G::PercentsUnitNameCallback, 0.5, "50.0%"},
        {&G::TimeMSUnitNameCallback, 0.25, "250 ms"},
    };
    // The name is copied at once, because a later setlocale call may overwrite the string it
    // returned.
    std::string const saved = std::setlocale(LC_NUMERIC, nullptr);
    for (char const* locale : {"C", "de_DE.UTF-8"})
    {
        // Null means the locale is not installed. The current one then stays in force, and running
        // the cases again would prove nothing.
        if (std::setlocale(LC_NUMERIC, locale) == nullptr)
            continue;
        // The callbacks are called without an editor, so none of those listed may depend on one. A
        // German locale would turn "3.00" into "3,00" if the text came from the C formatting
        // functions.
        for (Case const& c : cases)
            EXPECT_EQ(Str(c.callback(nullptr, c.value)), c.expected) << locale << " " << c.value;
    }
    // The numeric locale belongs to the whole process and would otherwise carry over into later
    // tests.
    std::setlocale(LC_NUMERIC, saved.c_str());
    // The frequency row takes its expected text from the same formatter, so an empty string would
    // match itself; the digit 1 rules that out.
    EXPECT_NE(Str(MFREQUENCYTOSTRING(1000)).find('1'), std::string::npos);
}
} // namespace MAxisRendererLevelGeneralizedTest
