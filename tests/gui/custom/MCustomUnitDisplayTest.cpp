// The skinned unit display: its definition (the highlight colour rules,
// the corner defaults, the size) and its painting as the calls a recording
// drawer sees (the bar from the origin to the value, the rounded bar by
// clipping, the text in the font colour, the disabled fading). Expected
// numbers are worked out by hand.
#include "custom/MCustomUnitDisplay.h"

#include "core/MControlType.h"
#include "gui/custom/MSkinFixtures.h"
#include "parameters/MParameter.h"
#include "support/gui/MControlTestRig.h"
#include "support/gui/MRecordingDrawer.h"
#include "support/gui/MStandInValue.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace MCustomUnitDisplayTest
{
using CF = MControl::ControlFlag;
using R = MRectT<int>;

// The inclusive right and bottom matter for reading the cases: a 101 pixel wide display spans 0 to
// 100, which makes a ratio of 0.25 land on pixel 25.
std::string Str(R const& r)
{
    return std::to_string(r.x1) + " " + std::to_string(r.y1) + " " + std::to_string(r.x2) + " " + std::to_string(r.y2);
}

// Lets a test hold the bar's start at a fixed place while it moves the ratio.
class OriginValue : public MStandInValue
{
public:
    OriginValue(double ratio, double origin) : MStandInValue(0, false, ratio), origin(origin) {}
    double GetOrigin() const override { return origin; }
    double origin;
};

// A parameter showing a fixed text over a value.
class TextParameter : public MParameter
{
public:
    // Hands out a pointer to its own member, so the display must not delete the value; the first
    // test checks OwnsValue for that reason.
    MValue* GetValue() override { return &value; }
    MStringT<60> GetParameterValueText() override { return MStringT<60>(text.c_str()); }
    // Starting values for each test: origin 0.5 and value 0.25, so the bar runs to the left of the
    // middle until a test sets another ratio.
    OriginValue value{0.25, 0.5};
    std::string text = "2.5 s";
};

// Every display made here shares the one parameter, so a ratio or text set on it affects earlier
// displays too. It is declared before the list of displays and therefore outlives them.
class UnitDisplay : public ::testing::Test
{
protected:
    UnitDisplay() : window(root, MStringT<60>("Window")) { skins.Add("plate", MSkinFixtures::Frames(60, 30, 1)); }
    MCustomUnitDisplay& Make(std::string const& xml)
    {
        displays.push_back(std::make_unique<MCustomUnitDisplay>(window, MStringT<60>("Units"), parameter));
        displays.back()->LoadCustomDefinition(skins.Element(xml), &skins.repository);
        return *displays.back();
    }
    std::vector<MRecordedCall> Paint(MControl& control)
    {
        MRecordingDrawer drawer(style, &control, MControlState::Enabled);
        drawer.recordShapes = true;
        // PaintBackground is expected to return false on each paint, and the clip check after it
        // catches a rounded bar that leaves its narrower clip behind.
        EXPECT_FALSE(control.PaintBackground(drawer));
        EXPECT_EQ(Str(drawer.clip), Str(R(0, 0, 999, 999))) << "the clip is restored";
        return drawer.calls;
    }

    MControlTestRig::FontSystem fonts;
    MTestTexturedStyle style;
    MControl root;
    MControl window;
    MSkinFixtures::Skins skins;
    TextParameter parameter;
    std::vector<std::unique_ptr<MCustomUnitDisplay>> displays;
};

TEST_F(UnitDisplay, TheProductsDisplayIsCentredOpaqueTextWithoutABar)
{
    // A complete definition with many attributes at once. The six digit colour is painted with
    // alpha 255, and hl='0' is expected to leave the text as the one call.
    MCustomUnitDisplay& units = Make("<control type='units' target='13' pos='128,288' size='160,64' color='5C99D6' "
                                     "font='roboto' fontheight='-22' fontwidth='0' fontitalic='0' fontbold='0' "
                                     "hl='0'/>");
    EXPECT_EQ(units.ControlType, MControlType::NoBackground);
    EXPECT_EQ(units.Value, &parameter.value);
    EXPECT_EQ(units.OwnsValue, 0);
    EXPECT_EQ(units.Size, MVector2DT<int>(160, 64));
    std::vector<MRecordedCall> const calls = Paint(units);
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].kind, "text");
    EXPECT_EQ(calls[0].text, "2.5 s");
    EXPECT_EQ(calls[0].colour, MColor(0x5C, 0x99, 0xD6, 255));
    EXPECT_EQ(calls[0].flags, 9);
    EXPECT_EQ(Str(calls[0].dest), Str(R(0, 0, 159, 63)));
    // An empty text draws nothing at all.
    parameter.text = "";
    EXPECT_TRUE(Paint(units).empty());
}

TEST_F(UnitDisplay, TheHighlightColourFollowsItsAttributes)
{
    struct Case
    {
        std::string xml;
        MColor colour;
        int round;
    };
    std::vector<Case> const cases = {
        {"<control size='10,10' hlcolor='FF0000' hlround='3'/>", MColor(0, 0, 0, 0), 0},
        {"<control size='10,10' hl='1' color='102030'/>", MColor(0x10, 0x20, 0x30, 52), 0},
        {"<control size='10,10' hl='1' color='10203080' hlalpha='300'/>", MColor(0x10, 0x20, 0x30, (44 * 129) >> 8), 0},
        {"<control size='10,10' hl='1' hlcolor='00FF0040' hlround='3'/>", MColor(0, 255, 0, 0x40), 3},
    };
    // The first case gives a colour and a rounding but no hl='1', so neither is taken. Without
    // "hlcolor" the text colour is used with a reduced alpha: "hlalpha" 300 wraps to 44, and 44 *
    // 129 >> 8 = 22. An explicit "hlcolor" keeps its own alpha 0x40.
    for (Case const& c : cases)
    {
        SCOPED_TRACE(c.xml);
        MCustomUnitDisplay& units = Make(c.xml);
        EXPECT_EQ(units.HighlightColor.A, c.colour.A);
        // With alpha 0 nothing of the highlight can be seen, so its red, green and blue are left
        // unchecked.
        if (c.colour.A != 0)
        {
            EXPECT_EQ(units.HighlightColor, c.colour);
        }
        EXPECT_EQ(units.HighlightRound, c.round);
    }
    EXPECT_EQ(Make("<control/>").Size, MVector2DT<int>());
    EXPECT_EQ(Make("<control image='plate'/>").Size, MVector2DT<int>(60, 30));
    // "corner" also sets the highlight's corner unless "hlcorner" is given, as the next check
    // shows.
    MCustomUnitDisplay& corners = Make("<control corner='4,3'/>");
    EXPECT_EQ(corners.HighlightCorner, MVector2DT<int>(4, 3));
    EXPECT_EQ(Make("<control corner='4,3' hlcorner='1;2'/>").HighlightCorner, MVector2DT<int>(1, 2));
}

TEST_F(UnitDisplay, TheBarRunsFromTheOriginToTheValue)
{
    struct Case
    {
        std::string xml;
        double ratio;
        R bar;
    };
    std::vector<Case> const cases = {
        // Span 0..100: origin 50, value 25.
        {"<control size='101,20' hl='1' hlcolor='FF0000'/>", 0.25, R(25, 0, 50, 19)},
        {"<control size='101,20' hl='1' hlcolor='FF0000'/>", 0.5, R(50, 0, 50, 19)},
        {"<control size='101,20' hl='1' hlcolor='FF0000'/>", 1.5, R(50, 0, 100, 19)},
        // Without "hlcorner" the bar is inset by the corner: span 4..96.
        {"<control size='101,20' hl='1' hlcolor='FF0000' corner='4,3'/>", 0.25, R(27, 3, 50, 16)},
        // Offset and border: span (2 + 1)..(100 + 2 - 1).
        {"<control size='101,20' hl='1' hlcolor='FF0000' hloffset='2,1' hlborder='1,2'/>", 1.0, R(52, 3, 101, 18)},
    };
    // Ratio 1.5 stops at the end of the span, pixel 100. With the corner the span 4 to 96 is 92
    // long, so 0.25 gives 4 + 23 = 27 and the middle stays 50. With offset and border the span is
    // 3 to 101 and its middle 52.
    for (Case const& c : cases)
    {
        SCOPED_TRACE(c.xml + " at " + std::to_string(c.ratio));
        parameter.value.ratio = c.ratio;
        std::vector<MRecordedCall> const calls = Paint(Make(c.xml));
        // Two calls even where value and origin meet: the bar is then one pixel wide and is still
        // painted before the text.
        ASSERT_EQ(calls.size(), 2u);
        EXPECT_EQ(calls[0].kind, "fill");
        EXPECT_EQ(Str(calls[0].dest), Str(c.bar));
        EXPECT_EQ(calls[0].colour, MColor(255, 0, 0, 255));
        EXPECT_EQ(calls[1].kind, "text");
    }
    // Rounded: the whole span rounded, clipped to the bar.
    parameter.value.ratio = 0.25;
    std::vector<MRecordedCall> const round =
        Paint(Make("<control size='101,20' hl='1' hlcolor='FF0000' hlround='4'/>"));
    ASSERT_EQ(round.size(), 2u);
    EXPECT_EQ(round[0].kind, "fillround");
    EXPECT_EQ(Str(round[0].dest), Str(R(0, 0, 100, 19)));
    EXPECT_EQ(Str(round[0].clip), Str(R(25, 0, 50, 19)));
    EXPECT_EQ(round[0].radius, 4);
}

TEST_F(UnitDisplay, DisabledDisplaysFade)
{
    parameter.value.ratio = 1.0;
    // The picture's "bitmapalpha" and the bar's alpha 0x80 are both 128, so both fade to 3870 >> 8
    // = 15. No size is given, so the text rectangle is that of the 60 x 30 picture.
    MCustomUnitDisplay& units =
        Make("<control image='plate' hl='1' hlcolor='FF000080' color='FFFFFF' bitmapalpha='128'/>");
    units.Set(CF::Enabled, false);
    std::vector<MRecordedCall> const calls = Paint(units);
    ASSERT_EQ(calls.size(), 3u);
    EXPECT_EQ(calls[0].kind, "blit") << "copied 1:1";
    // ((128 + 1) * 30) >> 8 for the picture and the bar, (256 * 30) >> 8
    // for the text.
    EXPECT_EQ(calls[0].opacity, 15);
    EXPECT_EQ(calls[1].colour.A, 15);
    EXPECT_EQ(calls[2].colour.A, 30);
    EXPECT_EQ(Str(calls[2].dest), Str(R(0, 0, 59, 29)));
}
} // namespace MCustomUnitDisplayTest
