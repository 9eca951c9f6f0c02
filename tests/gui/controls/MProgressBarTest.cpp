// The progress bar: its ratio, its percentage text (ties to even), its
// definition, and its painted text against the drawer's own text output of
// the expected string in the expected colour.
#include "controls/MProgressBar.h"

#include "controls/MContentReference.h"
#include "support/gui/MControlTestRig.h"
#include "support/gui/MTestText.h"
#include "xml/MXmlItem.h"

#include <gtest/gtest.h>

#include <string>

namespace MProgressBarTest
{
using MContentReference::Place;

TEST(ProgressBar, TextRoundsTiesToEvenAndAnEmptyRangeIsComplete)
{
    MControlTestRig rig;
    MProgressBar bar(*rig.Window, MStringT<60>("P"));
    struct Row
    {
        double minimum, maximum, value;
        char const* text;
        double ratio;
    } const rows[] = {
        {0, 0, 5, "100%", 1.0},       {5, 5, 0, "100%", 1.0},     {0, 100, 33.5, "34%", 0.335},
        {0, 100, 12.5, "12%", 0.125}, {0, 100, 0.5, "0%", 0.005}, {0, 1, 0.555, "56%", 0.555},
        {0, 100, 100, "100%", 1.0},   {10, 20, 5, "-50%", -0.5},
    };
    for (Row const& r : rows)
    {
        bar.Minimum = r.minimum;
        bar.Maximum = r.maximum;
        bar.Value = r.value;
        EXPECT_EQ(r.text, MTestText::Str(bar.GetText())) << r.value;
        EXPECT_DOUBLE_EQ(r.ratio, bar.GetRatio(r.value));
    }
}

TEST(ProgressBar, DefinitionReadsPresentNumbersOnly)
{
    MControlTestRig rig;
    MProgressBar bar(*rig.Window, MStringT<60>("P"));
    // Checked before loading, so that the 8 further down is known to come from the definition.
    EXPECT_EQ(100.0, bar.Maximum);
    MXmlItem item(MStringT<60>("progressbar"));
    item.SetAttribute(MStringAndHashT<24>(MStringT<24>("max")), MVariant(8.0));
    item.SetAttribute(MStringAndHashT<24>(MStringT<24>("value")), MVariant(2.0));
    bar.LoadDefinition(item);
    // The definition has no minimum, so the bar must keep the one it had.
    EXPECT_EQ(0.0, bar.Minimum);
    EXPECT_EQ(8.0, bar.Maximum);
    EXPECT_EQ(2.0, bar.Value);
    EXPECT_TRUE(bar.HasHelpInfo());
    MXmlItem page(MStringT<60>("help"));
    bar.GetHelpInfo(page);
    EXPECT_EQ("Progress-bar",
              MTestText::Str(page.GetAttribute(MStringAndHashT<24>(MStringT<24>("controlname")), MStringT<60>())));
}

// The painted percentage equals the drawer's own output of "34%" centred
// in the bar in the shape colour with alpha (A + 1) a / 256.
TEST(ProgressBar, PaintsThePercentageInTheScaledShapeColour)
{
    MControlTestRig rig({80, 30});
    if (!rig.LoadFonts())
        GTEST_SKIP() << "no DejaVu Sans";
    MColor const shape(20, 200, 90, 200);
    // Gives the same colour for any colour the bar asks for. The lambda refers to shape, which
    // therefore has to live until the painting is done.
    rig.gui.style.ColorAnswer = [&](MStdColor::Enum, MControl*, MControlState::Set)
    {
        return shape;
    };
    rig.gui.style.Metrics[MStyleMetrics::UnitAlphaProgressBar] = 128;
    rig.Clear = MColor(10, 10, 10, 255);
    auto& bar = Place(*new MProgressBar(*rig.Window, MStringT<60>("P")), MRectT<int>(4, 3, 67, 22));
    bar.Value = 33.5;
    rig.Initialize();
    int width = 0, height = 0;
    bar.GetMinimalClientAreaSize(width, height);
    // The minimal size is that of the widest usual text, 100%, and not of the 34% shown now.
    MVector2DT<int> const hundred = rig.gui.style.GetFont(MStdFont::Normal, &bar, 0).GetTextSize(MStringT<60>("100%"));
    EXPECT_EQ(hundred.x, width);
    EXPECT_EQ(hundred.y, height);
    EXPECT_GT(width, 0);

    rig.Paint();
    // The result of the pass has to be kept before the bitmap is cleared for the reference.
    // Clearing it to the same colour gives both drawings the same background to blend with.
    MBitmap const painted = rig.Bitmap;
    rig.Bitmap.Fill(rig.Clear);
    MColor expected = shape;
    // 201 x 128 / 256 is 100.5, cut to 100 by the integer division.
    expected.A = static_cast<unsigned char>((200 + 1) * 128 / 256); // 100
    // The pass draws with the style's text shadow for the control; so does
    // the reference.
    rig.Drawer.TextShadowAlpha =
        bar.Has(MControl::ControlFlag::StyleTextShadow) ? rig.gui.style.GetTextShadowAlpha(bar) : 0;
    // The client rectangle is relative to the bar, so the bar's corner (4, 3) is added to get
    // bitmap coordinates.
    MRectT<int> const rect(4 + bar.ClientRect.x1, 3 + bar.ClientRect.y1, 4 + bar.ClientRect.x2, 3 + bar.ClientRect.y2);
    rig.Drawer.AlignedTextOut(rig.gui.style.GetFont(bar.Font, &bar, bar.GetControlState()), rect, MStringT<60>("34%"),
                              MSet<char>(25), expected, MColorOp::AlphaBlend);
    // The whole bitmap is compared, so a pixel painted outside the text counts as a mismatch too.
    // Two blank bitmaps would also agree, which is why the pixels that differ from the background
    // are counted as well.
    int mismatches = 0, inked = 0;
    for (int y = 0; y < painted.Height; ++y)
        for (int x = 0; x < painted.Width; ++x)
        {
            mismatches += painted.PixelAt(x, y).GetWord() != rig.Bitmap.PixelAt(x, y).GetWord();
            inked += painted.PixelAt(x, y).GetWord() != rig.Clear.GetWord();
        }
    EXPECT_EQ(0, mismatches);
    EXPECT_GT(inked, 20) << "some text was drawn";
}
} // namespace MProgressBarTest
