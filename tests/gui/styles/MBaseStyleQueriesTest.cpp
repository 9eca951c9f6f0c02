// What the base style answers: the size conversion, colours by state and
// inversion, the fitted and inactive colours, the value, selector and bar
// meter colours, the geometry of frames, captions and client areas, fonts
// with their capitals, and the icons and cursors loaded on first use.
#include "styles/MBaseStyle.h"

#include "controls/MControlValue.h"
#include "controls/MSelector.h"
#include "core/MControl.h"
#include "meters/MBarMeter.h"
#include "support/gui/MTestBaseStyle.h"

#include <gtest/gtest.h>

#include <limits>

namespace MBaseStyleQueriesTest
{
using CF = MControl::ControlFlag;

MColor Grey(std::uint8_t v, std::uint8_t a = 255)
{
    return MColor(v, v, v, a);
}

TEST(BaseStyleQueries, ConvertStandardKeepsValuesNearOneAndRoundsHalvesToEven)
{
    // Factors less than a hundredth away from one leave the value as it is: 100 x 1.0099 = 100.99
    // would round to 101, yet 100 is expected, while 1.01 already converts. Halves go to the even
    // neighbour, so 2.5 gives 2 and 3.5 gives 4. Infinity times 0 is not a number either and ends
    // at 0.
    struct Case
    {
        double factor;
        int value, expected;
    } const cases[] = {
        {1.005, 13, 13},
        {0.995, 13, 13},
        {1.0099, 100, 100},
        {1.01, 100, 101},
        {1.5, 13, 20},  // 19.5
        {2.5, 3, 8},    // 7.5
        {1.5, 3, 4},    // 4.5
        {0.5, 5, 2},    // 2.5
        {0.5, 7, 4},    // 3.5
        {1.5, -3, -4},  // -4.5
        {1.25, 10, 12}, // 12.5
        {0.6, 13, 8},   // 7.8
        {3.0, 0, 0},
        // A factor that is no number gives no integer to cast: 0.
        {std::numeric_limits<double>::quiet_NaN(), 13, 0},
        {std::numeric_limits<double>::infinity(), 0, 0},
    };
    MTestBaseStyle style;
    for (Case const& c : cases)
    {
        style.ResizeFactor = c.factor;
        EXPECT_EQ(c.expected, style.ConvertStandardX(c.value)) << c.factor << " x " << c.value;
        EXPECT_EQ(c.expected, style.ConvertStandardY(c.value)) << c.factor << " x " << c.value;
    }
}

// The table is filled so that a result tells where it came from: a red channel means the normal
// half, a green one the inverted half, and the channel's value gives the index. Text is entry 0
// with red 10, Shape is entry 1 with red 11.
class Colours : public ::testing::Test
{
protected:
    Colours() : control(root, MStringT<60>("Control"))
    {
        for (int i = 0; i < MStdColor::Count; ++i)
        {
            // Two runs of MStdColor::Count entries, the normal colours first and the inverted ones
            // after them. Their alphas of 200 and 100 differ, so the alpha results also show which
            // run was read.
            style.Colors[i] = MColor(std::uint8_t(10 + i), 0, 0, 200);
            style.Colors[MStdColor::Count + i] = MColor(0, std::uint8_t(20 + i), 0, 100);
        }
    }
    MTestBaseStyle style;
    MControl root;
    MControl control;
};

TEST_F(Colours, WithoutAControlTheNormalColourKeepsItsAlphaInEveryState)
{
    style.StateAlphas[0] = 0.5f;
    for (MControlState::Set state : {0, 1, 2, 15})
        EXPECT_EQ(MColor(11, 0, 0, 200), style.GetColor(MStdColor::Shape, nullptr, state));
}

TEST_F(Colours, TheStateScalesTheAlphaAndInversionPicksTheInvertedColour)
{
    style.StateAlphas[0] = 0.5f;  // disabled
    style.StateAlphas[1] = 0.75f; // focused
    // The factors multiply: Focused without Enabled gives 200 x 0.5 x 0.75 = 75. Highlighted and
    // Pressed leave the alpha at 200 with the factors the style starts with. An inverted entry
    // begins at alpha 100, so the disabled one ends at 50. Both inversion flags together cancel
    // out.
    struct Case
    {
        MControlState::Set state;
        bool inverted, painting;
        MColor expected;
    } const cases[] = {
        {0, false, false, MColor(10, 0, 0, 100)},
        {MControlState::Enabled, false, false, MColor(10, 0, 0, 200)},
        {MControlState::Enabled | MControlState::Highlighted | MControlState::Pressed, false, false,
         MColor(10, 0, 0, 200)},
        {MControlState::Enabled | MControlState::Focused, false, false, MColor(10, 0, 0, 150)},
        {MControlState::Focused, false, false, MColor(10, 0, 0, 75)},
        {MControlState::Enabled, true, false, MColor(0, 20, 0, 100)},
        {MControlState::Enabled, false, true, MColor(0, 20, 0, 100)},
        {MControlState::Enabled, true, true, MColor(10, 0, 0, 200)},
        {0, true, false, MColor(0, 20, 0, 50)},
    };
    for (Case const& c : cases)
    {
        control.Set(CF::Inverted, c.inverted);
        control.Set(CF::PaintInverted, c.painting);
        EXPECT_EQ(c.expected, style.GetColor(MStdColor::Text, &control, c.state))
            << int(c.state) << c.inverted << c.painting;
        EXPECT_EQ(c.inverted != c.painting, style.IsInverted(control, c.state));
    }
    // A factor above one is limited to 255.
    style.StateAlphas[2] = 3.0f;
    // The last case leaves Inverted set. With both flags cleared the normal entry is read, and its
    // 200 x 3 = 600 has to be limited before it goes into eight bits.
    control.Set(CF::Inverted, false);
    control.Set(CF::PaintInverted, false);
    EXPECT_EQ(255, style.GetColor(MStdColor::Text, &control, MControlState::Enabled | MControlState::Highlighted).A);
}

TEST_F(Colours, AdjustColorBrightensDarkColoursOnLightDrawingsAndDarkensBrightOnesOnDark)
{
    // A shape of 129 counts as light and one of 128 as dark. On light, a colour whose largest
    // channel is at most 115 goes to value 255; on dark, one of 140 or more goes to 96. Both
    // limits lie 12 away from 128: 116 on light and 139 on dark stay as they are.
    struct Case
    {
        std::uint8_t shape; // the shape colour's largest channel
        bool inverted;
        MColor color;
        std::uint8_t value; // 0: unchanged
    } const cases[] = {
        {200, false, MColor(100, 50, 50, 255), 255},  {200, false, MColor(115, 0, 0, 255), 255},
        {200, false, MColor(116, 0, 0, 255), 0},      {200, false, MColor(150, 150, 150, 255), 0},
        {100, false, MColor(150, 150, 150, 255), 96}, {100, false, MColor(139, 0, 0, 255), 0},
        {100, false, MColor(140, 0, 0, 255), 96},     {128, false, MColor(255, 0, 0, 255), 96},
        {129, false, MColor(0, 0, 40, 255), 255},     {200, true, MColor(150, 150, 150, 255), 96},
        {100, true, MColor(100, 50, 50, 255), 255},
    };
    for (Case const& c : cases)
    {
        style.Colors[MStdColor::Shape] = Grey(c.shape);
        // Inversion swaps light and dark as judged from the normal shape entry. The inverted entry
        // still holds the fixture's green of 21, so deciding by that one would make every inverted
        // row dark and the last row would fail.
        control.Set(CF::Inverted, c.inverted);
        MColor const result = style.AdjustColor(c.color, &control, MControlState::Enabled);
        if (c.value == 0)
        {
            EXPECT_EQ(c.color, result) << int(c.shape) << " " << int(c.color.R);
            continue;
        }
        // The colour of its own hue, its saturation up to 128 and the value.
        std::uint8_t h, s, v;
        c.color.GetHSV(h, s, v);
        MColor expected = c.color;
        expected.SetHSV(h, std::min<std::uint8_t>(s, 128), c.value);
        EXPECT_EQ(expected, result) << int(c.shape) << " " << int(c.color.R);
    }
    // The loop builds its expectation with the colour's own HSV methods, so this case fixes one
    // result as plain numbers: a grey of 150 on a dark shape has saturation 0 and becomes 96 in
    // all three channels.
    EXPECT_EQ(MColor(96, 96, 96, 255),
              [&]
              {
                  style.Colors[MStdColor::Shape] = Grey(100);
                  control.Set(CF::Inverted, false);
                  return style.AdjustColor(Grey(150), &control, MControlState::Enabled);
              }());
    // The state scales the alpha first.
    style.StateAlphas[0] = 0.5f;
    // The shape is still Grey(100) from the call above, and a largest channel of 120 lies below
    // 140, so no new value is applied and the alpha is just 200 x 0.5 = 100.
    EXPECT_EQ(100, style.AdjustColor(MColor(120, 0, 0, 200), &control, 0).A);
}

TEST_F(Colours, TheInactiveColourIsMainColourFourAtHalfItsAlphaRoundedUp)
{
    // The expected values follow (alpha + 1) / 2 in whole numbers: 101 gives 51 and 254 gives 127.
    // An alpha of 1 therefore does not vanish.
    struct Case
    {
        std::uint8_t alpha, expected;
    } const cases[] = {{255, 128}, {0, 0}, {1, 1}, {100, 50}, {101, 51}, {254, 127}};
    for (Case const& c : cases)
    {
        style.MainColors[4] = MColor(1, 2, 3, c.alpha);
        EXPECT_EQ(MColor(1, 2, 3, c.expected), style.GetInactiveColor(&control)) << int(c.alpha);
    }
}

TEST_F(Colours, ValueAndSelectorColoursFollowTheirAmountsAndTheMetrics)
{
    style.Metrics[MStyleMetrics::ValueButtonColorize] = 0;
    style.Metrics[MStyleMetrics::ValueButtonAlpha] = 50;
    MColor const shape(90, 60, 30, 255);
    MColor const none(0, 0, 0, 0);
    // Nothing to do: the shape colour, and the selector's fully transparent.
    EXPECT_EQ(shape, style.ComputeValueButtonColor(shape, 0, 0, none));
    // An alpha amount of 0 means different things to the two functions: the value button keeps the
    // shape's own alpha, whereas the selector takes the 0 as its result.
    EXPECT_EQ(MColor(90, 60, 30, 0), style.ComputeSelectorColor(shape, 0, 0, none));
    // A negative alpha takes the metric: (255 + 1) x 50 / 256 = 50.
    EXPECT_EQ(MColor(90, 60, 30, 50), style.ComputeValueButtonColor(shape, -1, -1, none));
    // Only the low byte of the amount counts, so 306 acts as 50, and it scales the shape's own
    // alpha: (127 + 1) x 50 / 256 = 25.
    EXPECT_EQ(MColor(90, 60, 30, 25), style.ComputeValueButtonColor(MColor(90, 60, 30, 127), 0, 50 + 256, none));
    // An opaque grey colorize colour (saturation 0, so the product with the
    // shape's saturation is 0) turns the shape grey at its own brightness.
    EXPECT_EQ(Grey(90), style.ComputeValueButtonColor(shape, 0, 0, Grey(200)));
    // A tint by main colour 3 at full strength: the tint's hue at the
    // brightened shape's value.
    style.MainColors[3] = MColor(255, 0, 0, 255);
    MColor const tinted = style.ComputeValueButtonColor(Grey(40), 255, 0, none);
    EXPECT_EQ(MColor(64, 0, 0, 255), tinted);
}

TEST_F(Colours, BarMeterColoursAreTintedByMainColourZeroOnlyWithTheMetric)
{
    MColor const shape(120, 90, 60, 255);
    style.Metrics[MStyleMetrics::BarMeterColorize] = 0;
    EXPECT_EQ(shape, style.ComputeBarMeterColor(shape));
    style.Metrics[MStyleMetrics::BarMeterColorize] = 256; // only the low byte counts
    EXPECT_EQ(shape, style.ComputeBarMeterColor(shape));
    style.Metrics[MStyleMetrics::BarMeterColorize] = 255;
    style.Metrics[MStyleMetrics::BarMeterMinLightness] = 80;
    style.MainColors[0] = MColor(255, 0, 0, 255);
    // A dark grey is lifted to value 80 and turned to main colour 0's hue.
    EXPECT_EQ(MColor(80, 0, 0, 255), style.ComputeBarMeterColor(Grey(20)));
    // At strength 0 of main colour 0 nothing is tinted.
    style.MainColors[0].A = 0;
    // The lift to 80 does not depend on the tint strength. Green and blue come out equal but below
    // red, so the result is a reddish shade and not a grey of 80.
    MColor const lifted = style.ComputeBarMeterColor(Grey(20));
    EXPECT_EQ(80, lifted.R);
    EXPECT_LT(lifted.G, 80);
    EXPECT_EQ(lifted.G, lifted.B);
}

// The product's styles derive from the base style: the colours the value
// controls, selectors and bar meters ask for are the rules above on their
// own shape colour and amounts, not the plain style's transparent black.
TEST(BaseStyleQueries, ValueSelectorAndBarMeterControlsGetTheirColoursByTheRules)
{
    // The style is declared before the controls and so destroyed after them, which keeps the
    // pointer given to the window valid for as long as the window exists.
    MTestBaseStyle style;
    style.Colors[MStdColor::Shape] = MColor(90, 60, 30, 255);
    style.Metrics[MStyleMetrics::ValueButtonColorize] = 0;
    style.Metrics[MStyleMetrics::ValueButtonAlpha] = 50;
    style.Metrics[MStyleMetrics::BarMeterColorize] = 0;
    MControl root;
    MControl window(root, MStringT<60>("Window"));
    window.SetStyle(&style);
    MControlValue value(window, MStringT<60>("Value"), nullptr, 0);
    MSelector selector(window, MStringT<60>("Selector"), nullptr, 0, 0);
    MBarMeter meter(window, MStringT<60>("Meter"));
    // (255 + 1) x 50 / 256 = 50 of the metric for both.
    EXPECT_EQ(MColor(90, 60, 30, 50), style.GetValueButtonColor(value));
    EXPECT_EQ(MColor(90, 60, 30, 50), style.GetSelectorColor(selector));
    // The selector's own amounts hold over the metrics, an alpha 0 included.
    selector.SelectionAlpha = 100;
    EXPECT_EQ(MColor(90, 60, 30, 100), style.GetSelectorColor(selector));
    // Zero is an amount of its own, not the sign for taking the metric.
    selector.SelectionAlpha = 0;
    EXPECT_EQ(MColor(90, 60, 30, 0), style.GetSelectorColor(selector));
    // Without the metric a meter's bars are its shape colour; with it they
    // take main colour 0's hue.
    EXPECT_EQ(MColor(90, 60, 30, 255), style.GetBarMeterColor(meter));
    style.Metrics[MStyleMetrics::BarMeterColorize] = 255;
    style.Metrics[MStyleMetrics::BarMeterMinLightness] = 80;
    style.MainColors[0] = MColor(255, 0, 0, 255);
    style.Colors[MStdColor::Shape] = Grey(20);
    EXPECT_EQ(MColor(80, 0, 0, 255), style.GetBarMeterColor(meter));
}

// ---- Geometry -------------------------------------------------------------------

class Geometry : public ::testing::Test
{
protected:
    Geometry() : window(root, MStringT<60>("Window")), panel(window, MStringT<60>("Panel"))
    {
        // For a control that is no window, entry 0 is the frame around the client area and entry 1
        // the one around the inner area. A window uses the two WindowBorderSize metrics for both.
        style.Borders[0] = {2, 3};
        style.Borders[1] = {1, 1};
        style.CaptionHeight = 15;
        style.WindowCaptionHeight = 20;
        style.Metrics[MStyleMetrics::WindowBorderSizeX] = 4;
        style.Metrics[MStyleMetrics::WindowBorderSizeY] = 5;
        // Only the panel is given a type; the window keeps the one it was built with, which the
        // style measures by the window numbers.
        panel.ControlType = MControlType::Panel;
        panel.Size = {100, 50};
        window.Size = {100, 50};
    }
    MTestBaseStyle style;
    MControl root;
    MControl window;
    MControl panel;
};

TEST_F(Geometry, ClientAndInnerAreasComeFromTheFrameTheBorderAndTheCaption)
{
    // Right and bottom are the last pixels inside: 100 - 2 - 1 = 97 and 50 - 3 - 1 = 46. A caption
    // replaces the top border, so the top is 15 and not 15 + 3. Collapsed, the width is the larger
    // of 100 and 120, giving 117, and the bottom is 14 - 3 - 1 = 10. That lies above the top of
    // 15, so the client area is empty.
    struct Case
    {
        MControl* control;
        int caption;
        bool collapsed;
        MRectT<int> client, inner;
    } const cases[] = {
        {&panel, 0, false, {2, 3, 97, 46}, {1, 1, 98, 48}},
        {&panel, 2, false, {2, 15, 97, 46}, {1, 15, 98, 48}},
        // Collapsed: as wide as the wider of the two widths, collapsed high.
        {&panel, 2, true, {2, 15, 117, 10}, {1, 15, 118, 12}},
        {&window, 0, false, {4, 5, 95, 44}, {4, 5, 95, 44}},
        {&window, 1, false, {4, 20, 95, 44}, {4, 20, 95, 44}},
    };
    for (Case const& c : cases)
    {
        c.control->CaptionType = c.caption;
        c.control->CollapsedSize = {120, 14};
        c.control->OwnCollapsed = c.collapsed ? 1 : 0;
        MRectT<int> client, inner;
        style.SetupControlClientArea(*c.control, client, inner);
        EXPECT_EQ(c.client, client) << c.control->ID.GetLength() << c.caption << c.collapsed;
        EXPECT_EQ(c.inner, inner) << c.control->ID.GetLength() << c.caption << c.collapsed;
    }
}

TEST_F(Geometry, OuterAndClientLengthsDifferByTwoFrames)
{
    // The second argument picks the axis, 0 for x and 1 for y. The frame counts on both sides: 10
    // + 2 x 2 = 14 and 10 + 2 x 3 = 16 for the panel, 10 + 2 x 4 = 18 for the window.
    EXPECT_EQ(14, style.GetSizeFromClientSize(panel, 0, 10));
    EXPECT_EQ(16, style.GetSizeFromClientSize(panel, 1, 10));
    EXPECT_EQ(6, style.GetClientSizeFromSize(panel, 0, 10));
    EXPECT_EQ(4, style.GetClientSizeFromSize(panel, 1, 10));
    EXPECT_EQ(18, style.GetSizeFromClientSize(window, 0, 10));
    EXPECT_EQ(0, style.GetClientSizeFromSize(window, 1, 10));
}

TEST_F(Geometry, TheCaptionTestUsesTheNonWindowHeightAlsoForAWindow)
{
    window.CaptionType = MCaptionType::Normal;
    style.CaptionQuestions.clear();
    // The band is CaptionHeight high, rows 0 to 14, although WindowCaptionHeight is 20.
    EXPECT_TRUE(style.IsInsideControlCaption(window, {0, 14}));
    EXPECT_FALSE(style.IsInsideControlCaption(window, {0, 15}));
    EXPECT_EQ((std::vector<int>{0, 0}), style.CaptionQuestions);
    // Without a caption the band is the top border of variant 1.
    panel.CaptionType = MCaptionType::None;
    EXPECT_TRUE(style.IsInsideControlCaption(panel, {50, 0}));
    EXPECT_FALSE(style.IsInsideControlCaption(panel, {50, 1}));
}

TEST_F(Geometry, OnlyOverlappingFramesNeedAMinimalClientSize)
{
    EXPECT_EQ(MVector2DT<int>(0, 0), style.GetMinimalClientSize(panel));
    // An outer width is the client width plus two frames, here minus 4. A client width of at least
    // 4 keeps the outer one from going below zero; the positive border of 3 asks for nothing.
    style.Borders[0] = {-2, 3};
    EXPECT_EQ(MVector2DT<int>(4, 0), style.GetMinimalClientSize(panel));
    panel.ControlType = 25;
    EXPECT_EQ(MVector2DT<int>(0, 0), style.GetMinimalClientSize(panel));
}

TEST_F(Geometry, DefaultLayoutBordersAreTheTypesAndNoneBeyondTheKnownTypes)
{
    style.DefaultLayoutBorders[MControlType::Panel] = {6, 7};
    EXPECT_EQ(MVector2DT<int>(6, 7), style.GetDefaultLayoutBorder(panel));
    panel.ControlType = 40;
    EXPECT_EQ(MVector2DT<int>(0, 0), style.GetDefaultLayoutBorder(panel));
}

TEST_F(Geometry, CollapsedSizeIsTheCaptionOrTwoInnerBordersAndTheHeightGoesToZero)
{
    // Only the height of a collapsed size is filled in, the x is 0 throughout. It is 15 or 20 by
    // the kind of caption height that applies, or without a caption two borders of variant 1, 2 x
    // 1 = 2.
    panel.CaptionType = MCaptionType::Small;
    EXPECT_EQ(MVector2DT<int>(0, 15), style.GetCollapsedControlSize(panel));
    window.CaptionType = MCaptionType::Small;
    EXPECT_EQ(MVector2DT<int>(0, 20), style.GetCollapsedControlSize(window));
    panel.CaptionType = MCaptionType::None;
    EXPECT_EQ(MVector2DT<int>(0, 2), style.GetCollapsedControlSize(panel));

    panel.MinimalSize = {30, 40};
    style.SetMinimalSizeAfterCollapse(panel);
    EXPECT_EQ(MVector2DT<int>(100, 0), panel.Size);
    EXPECT_EQ(MVector2DT<int>(30, 0), panel.MinimalSize);
}

TEST_F(Geometry, ClientAreaSizeToSizeAddsTheFrameOfTheVariantAndTheCaption)
{
    // Without a caption both frames count, 30 + 2 x 1 = 32. A caption takes the place of the top
    // border, 30 + 15 + 1 = 46, which matches SetupControlClientArea. A window ignores the
    // variant: 30 + 20 + 5 = 55.
    struct Case
    {
        MControl* control;
        int caption, variant;
        MVector2DT<int> expected;
    } const cases[] = {
        {&panel, 0, 1, {52, 32}}, {&panel, 2, 1, {52, 46}},  {&panel, 0, 0, {54, 36}},
        {&panel, 3, 0, {54, 48}}, {&window, 0, 1, {58, 40}}, {&window, 2, 0, {58, 55}},
    };
    for (Case const& c : cases)
    {
        c.control->CaptionType = c.caption;
        EXPECT_EQ(c.expected, style.ClientAreaSizeToSize(*c.control, {50, 30}, c.variant))
            << c.caption << " " << c.variant;
    }
}

TEST_F(Geometry, TheHooksDoNothing)
{
    MRectT<int> client(1, 2, 3, 4);
    style.FinishClientRectangle(panel, client);
    EXPECT_EQ(MRectT<int>(1, 2, 3, 4), client);
    EXPECT_EQ(nullptr, style.ShowConfiguration(panel));
    style.InitControl(panel);
    style.DestroyControl(panel);
}

// ---- Fonts, icons and cursors ------------------------------------------------

TEST(BaseStyleQueries, FontsShowCapitalsWhenTheStyleAndTheControlAllowThem)
{
    MTestBaseStyle style;
    MControl root;
    MControl control(root, MStringT<60>("Control"));
    // Capitals need the style's UpperCase, and a control, if one is passed, has to allow them too.
    // Without a control the style decides alone, as in the second row.
    struct Case
    {
        bool style, withControl, allowed;
        char expected;
    } const cases[] = {{false, false, false, 0},
                       {true, false, false, 1},
                       {true, true, true, 1},
                       {true, true, false, 0},
                       {false, true, true, 0}};
    for (Case const& c : cases)
    {
        style.UpperCase = c.style;
        control.Set(CF::AllowUpperCase, c.allowed);
        // GetFont writes the capitals flag into the style's shared font object and returns a
        // reference to it. A later call for the same font with another control can change the
        // flag, so the font has to be used before that.
        MFont& font = style.GetFont(MStdFont::Bold, c.withControl ? &control : nullptr, 0);
        EXPECT_EQ(&style.Fonts[MStdFont::Bold], &font);
        EXPECT_EQ(c.expected, font.UpperCase) << c.style << c.withControl << c.allowed;
    }
    control.SetFont(MStdFont::Small);
    // ControlFont is resolved during the call: to the font set on the control, or to Normal when
    // there is no control.
    EXPECT_EQ(&style.Fonts[MStdFont::Small], &style.GetFont(MStdFont::ControlFont, &control, 0));
    EXPECT_EQ(&style.Fonts[MStdFont::Normal], &style.GetFont(MStdFont::ControlFont, nullptr, 0));
}

TEST(BaseStyleQueries, IconsLoadOnFirstUseAtTheIconSizeAndAnUnreadableOneStaysEmpty)
{
    MTestBaseStyle style;
    // Before Initialize there is no table: the empty mask.
    EXPECT_EQ(0, style.GetIcon(MStdIcon::Add, nullptr, 0).Width);
    style.IconSource = MBaseStyle::Icons26();
    style.IconSize = {18, 18};
    MAlphaMask& add = style.GetIcon(MStdIcon::Add, nullptr, 0);
    EXPECT_EQ(18, add.Width);
    EXPECT_FALSE(add.Flags.Contains(MBaseBitmap::StandardSize));
    EXPECT_EQ(&add, &style.GetIcon(MStdIcon::Add, nullptr, 0));

    unsigned char const garbage[] = {0x78, 0x9c, 1, 2, 3, 4, 5};
    MBaseStyle::IconEntry broken[MStdIcon::Count];
    for (MBaseStyle::IconEntry& entry : broken)
        entry = {static_cast<long long>(sizeof garbage), garbage};
    style.IconSource = broken;
    MAlphaMask& play = style.GetIcon(MStdIcon::Play, nullptr, 0);
    EXPECT_EQ(0, play.Width);
    EXPECT_EQ(nullptr, play.Coverage);
}

TEST(BaseStyleQueries, CursorsLoadOnceAtDoubleResolutionWithTheirHotSpots)
{
    MTestBaseStyle style;
    MCursor& arrow = style.GetCursor(MStdCursor::Arrow, nullptr, 0);
    ASSERT_NE(nullptr, arrow.Image);
    EXPECT_EQ(64, arrow.Image->Width);
    EXPECT_EQ(64, arrow.Image->Height);
    EXPECT_EQ(2, arrow.Image->ScaleDivisor);
    EXPECT_EQ(1, arrow.HotSpotX);
    EXPECT_EQ(1, arrow.HotSpotY);
    EXPECT_EQ(50, arrow.SizeValue);
    MBitmap* const image = arrow.Image;
    EXPECT_EQ(image, style.GetCursor(MStdCursor::Arrow, nullptr, 0).Image);

    MCursor& move = style.GetCursor(MStdCursor::Move, nullptr, 0);
    // Both numbers are beyond 32, so hot spots count pixels of the 64-pixel image and not the
    // units left after dividing by ScaleDivisor.
    EXPECT_EQ(35, move.HotSpotX);
    EXPECT_EQ(33, move.HotSpotY);

    // The two drag-and-drop cursors: two objects, one picture.
    MCursor& first = style.GetCursor(MStdCursor::DropAllowed, nullptr, 0);
    MCursor& second = style.GetCursor(MStdCursor::DropRefused, nullptr, 0);
    EXPECT_NE(&first, &second);
    ASSERT_NE(nullptr, first.Image);
    ASSERT_NE(nullptr, second.Image);
    // Each cursor has an image object of its own, so equal pictures can only be shown pixel by
    // pixel.
    EXPECT_NE(first.Image, second.Image);
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x)
            ASSERT_EQ(first.Image->PixelAt(x, y), second.Image->PixelAt(x, y)) << x << ", " << y;
}

} // namespace MBaseStyleQueriesTest
