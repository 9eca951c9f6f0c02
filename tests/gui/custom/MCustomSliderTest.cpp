// The skinned slider: its construction, the definition's size and
// orientation rules and errors, the thumb rectangle on both tracks and on
// the path, and its painting as the calls a recording drawer sees (the bar
// from the origin to the value, the highlight clipped to the bar, shadow
// and thumb, fractional blits); a press on the track does not jump.
// Expected numbers are worked out by hand from the arithmetic.
#include "custom/MCustomSlider.h"

#include "core/MControlType.h"
#include "gui/custom/MSkinFixtures.h"
#include "runtime/MException.h"
#include "support/gui/MControlTestRig.h"
#include "support/gui/MRecordingDrawer.h"
#include "support/gui/MStandInValue.h"
#include "support/gui/MTestText.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace MCustomSliderTest
{
using CF = MControl::ControlFlag;
using DF = MControlValueVerticalDragging::DragFlag;
using Calls = std::vector<MRecordedCall>;
using R = MRectT<int>;
using MSkinFixtures::Frames;

// Gives a test control over both ends of the bar: the base class takes the ratio and the override
// hands back a fixed origin, so a case can start the bar at 0.5 while the value sits at 0.25.
class OriginValue : public MStandInValue
{
public:
    OriginValue(double ratio, double origin) : MStandInValue(0, false, ratio), origin(origin) {}
    double GetOrigin() const override { return origin; }
    double origin;
};

// Rectangles are compared as text so that a failed expectation prints four readable numbers. Right
// and bottom are inclusive in these tests, so a 200 x 20 control reads "0 0 199 19".
std::string Str(R const& r)
{
    return std::to_string(r.x1) + " " + std::to_string(r.y1) + " " + std::to_string(r.x2) + " " + std::to_string(r.y2);
}

std::string Str(MRectT<double> const& r)
{
    // std::to_string writes six decimals and the cut keeps the first of them. The digits after it
    // are dropped, not rounded, so 39.96 becomes "39.9". Noise beyond the sixth decimal is rounded
    // away beforehand, so 79.99999999 still reads "80.0".
    auto n = [](double v)
    {
        std::string s = std::to_string(v);
        return s.substr(0, s.find('.') + 2);
    };
    return n(r.x1) + " " + n(r.y1) + " " + n(r.x2) + " " + n(r.y2);
}

// Members are destroyed in reverse order of declaration, so the sliders, held by the last member,
// go before the skins, the window and the root they were built with. New members that sliders
// refer to belong above that list.
class Slider : public ::testing::Test
{
protected:
    Slider() : window(root, MStringT<60>("Window"))
    {
        // The picture sizes carry the arithmetic of the tests: a 40 pixel thumb on a 200 pixel
        // track leaves 160 pixels of travel, across with "hthumb" and upwards with "vthumb". The
        // shadow's extra argument 128 comes back as the colour alpha expected in the painting
        // test.
        skins.Add("hthumb", Frames(40, 20, 1));
        skins.Add("vthumb", Frames(20, 40, 1));
        skins.Add("shadow", Frames(40, 20, 1, 128));
        skins.Add("track", Frames(200, 20, 1));
        skins.Add("glow", Frames(200, 20, 1));
        skins.Add("dim", Frames(200, 20, 1));
    }
    MCustomSlider& Make(std::string const& xml, MValue* value)
    {
        // The slider is stored before its definition is loaded, so one whose loading throws stays
        // in the list until the fixture ends. Each sits behind a unique_ptr, which keeps a
        // returned reference valid when a later Make grows the vector.
        sliders.push_back(std::make_unique<MCustomSlider>(window, MStringT<60>("Slider"), value, 1));
        sliders.back()->LoadCustomDefinition(skins.Element(xml), &skins.repository);
        return *sliders.back();
    }
    // Calls with nullptr pick the overload above, since nullptr does not convert to double. A
    // ratio has to be written as a floating number: a literal 0 would fit both overloads equally
    // well and not compile.
    MCustomSlider& Make(std::string const& xml, double ratio = 0.0, double origin = 0.0)
    {
        return Make(xml, new OriginValue(ratio, origin));
    }
    // Returns "" when loading succeeds, so comparing with an expected message also fails if no
    // error was raised. Only MException is turned into text; another exception type leaves the
    // helper and fails the test.
    std::string LoadError(std::string const& xml)
    {
        try
        {
            Make(xml);
        }
        catch (MException const& e)
        {
            return MTestText::Str(e.GetMessage());
        }
        return "";
    }
    Calls Paint(MControl& control)
    {
        // A fresh drawer for each paint makes the indices in the returned list count from this
        // paint alone. It is given Enabled every time; the disabled cases clear the control's own
        // Enabled flag instead.
        MRecordingDrawer drawer(style, &control, MControlState::Enabled);
        drawer.recordShapes = true;
        EXPECT_FALSE(control.PaintBackground(drawer));
        EXPECT_EQ(Str(drawer.clip), Str(R(0, 0, 999, 999))) << "the clip is restored";
        return drawer.calls;
    }

    MControlTestRig::FontSystem fonts;
    MTestTexturedStyle style;
    MControl root;
    MControl window;
    MSkinFixtures::Skins skins;
    std::vector<std::unique_ptr<MCustomSlider>> sliders;
};

TEST_F(Slider, ANewSliderHasItsDefaults)
{
    // Built without Make, so no definition can change a default before it is read. The vertical
    // default matters below: a definition that gives neither "size" nor "vertical" keeps it.
    MCustomSlider slider(window, MStringT<60>("Slider"), nullptr, 0);
    EXPECT_EQ(slider.DisabledAlpha, 30);
    EXPECT_EQ(slider.Vertical, 1);
    EXPECT_EQ(slider.Subpixel, 1);
    EXPECT_EQ(slider.PathMode, 0);
    EXPECT_EQ(slider.ShadowAlpha, 128);
    EXPECT_EQ(slider.HighlightAlpha, 255);
    EXPECT_EQ(slider.BitmapAlpha, 255);
    EXPECT_EQ(slider.BackgroundBitmapAlpha, 255);
    EXPECT_EQ(slider.ScalePair.x, 1.0);
    EXPECT_EQ(slider.ScalePair.y, 1.0);
    EXPECT_EQ(slider.Border, 0);
    EXPECT_EQ(slider.Start, 0);
    EXPECT_EQ(slider.Image.GetCount() + slider.ImageBackground.GetCount() + slider.ImageHighlight.GetCount(), 0);
    EXPECT_EQ(slider.ControlType, MControlType::NoBackground);
    EXPECT_TRUE(slider.Has(CF::HoverHighlight));
    EXPECT_TRUE(slider.HasDragFlag(DF::HalfSpeed));
    EXPECT_FALSE(slider.HasDragFlag(DF::Horizontal));
}

TEST_F(Slider, TheDefinitionGivesSizeAndOrientation)
{
    struct Case
    {
        std::string xml;
        int width, height, vertical;
    };
    std::vector<Case> const cases = {
        {"<control size='100;20'/>", 100, 20, 0},
        {"<control size='20,100'/>", 20, 100, 1},
        {"<control size='30,30'/>", 30, 30, 1},
        {"<control size='100,20' vertical='1'/>", 100, 20, 1},
        // Without "size": the thumb's width and "height" (vertical, the
        // default for a size of 1 x 1), the background's size, or "width"
        // and the thumb's height.
        {"<control image='vthumb' height='150'/>", 20, 150, 1},
        {"<control image='hthumb' imagebg='track'/>", 200, 20, 1},
        {"<control image='hthumb' vertical='0' width='180px'/>", 180, 20, 0},
        {"<control image='hthumb' vertical='0'/>", 0, 20, 0},
    };
    // The table's orientation rule: a size wider than tall gives 0, while a taller or square one
    // gives 1, so 30 x 30 is vertical. An explicit "vertical" wins over the shape, as 100 x 20
    // with vertical='1' shows. Sizes may be split by a comma or a semicolon, and "180px" reads as
    // 180.
    for (Case const& c : cases)
    {
        SCOPED_TRACE(c.xml);
        MCustomSlider& slider = Make(c.xml);
        EXPECT_EQ(slider.Size, MVector2DT<int>(c.width, c.height));
        EXPECT_EQ(slider.Vertical, c.vertical);
    }
    // An image name that is not in the repository counts as no image, hence the same message
    // twice. The third case has a thumb for its width but, being vertical, needs "height" for its
    // length. A horizontal slider without "width" raises no error and gets length 0, as the last
    // row above shows.
    EXPECT_EQ(LoadError("<control/>"), "Slider requires size if there are no images.");
    EXPECT_EQ(LoadError("<control image='missing'/>"), "Slider requires size if there are no images.");
    EXPECT_EQ(LoadError("<control image='vthumb'/>"), "Could not find required attribute (height).");
}

TEST_F(Slider, TrackAttributesNeedABackgroundOrHighlight)
{
    // One attribute string serves three sliders, so what differs between them comes from the image
    // attribute alone. The numbers 1 to 9 are all different, so a value stored in the wrong field
    // would show.
    std::string const track = "bgsmaller='1,2' bgshift='3,4' border='5' bgcorner='6,7' start='8' highlightalpha='9'";
    MCustomSlider& bare = Make("<control size='200,20' " + track + "/>");
    EXPECT_EQ(bare.BackgroundInset, MVector2DT<int>());
    EXPECT_EQ(bare.Border, 0);
    EXPECT_EQ(bare.Start, 0);
    MCustomSlider& backed = Make("<control size='200,20' imagebg='track' " + track + "/>");
    EXPECT_EQ(backed.BackgroundInset, MVector2DT<int>(1, 2));
    EXPECT_EQ(backed.BackgroundShift, MVector2DT<int>(3, 4));
    EXPECT_EQ(backed.Border, 5);
    EXPECT_EQ(backed.BackgroundCorner, MVector2DT<int>(6, 7));
    EXPECT_EQ(backed.Start, 8);
    EXPECT_EQ(backed.HighlightAlpha, 255) << "only with a highlight image";
    MCustomSlider& lit = Make("<control size='200,20' imagehighlight='glow' " + track + "/>");
    EXPECT_EQ(lit.HighlightAlpha, 9);
    // Clears the vertical dragging of the defaults: Horizontal is off on a new slider and is
    // expected on after this attribute.
    MCustomSlider& dragged = Make("<control size='200,20' verticaldragging='0'/>");
    EXPECT_TRUE(dragged.HasDragFlag(DF::Horizontal));
}

TEST_F(Slider, TheThumbRectangleFollowsTheRatio)
{
    struct Case
    {
        std::string xml;
        double ratio, scale;
        std::string rect;
    };
    std::vector<Case> const cases = {
        {"<control size='200,20' image='hthumb'/>", 0.0, 1.0, "0.0 0.0 39.0 19.0"},
        {"<control size='200,20' image='hthumb'/>", 1.0, 1.0, "160.0 0.0 199.0 19.0"},
        {"<control size='200,20' image='hthumb'/>", 0.5, 1.0, "80.0 0.0 119.0 19.0"},
        {"<control size='20,200' image='vthumb'/>", 0.0, 1.0, "0.0 160.0 19.0 199.0"},
        {"<control size='20,200' image='vthumb'/>", 1.0, 1.0, "0.0 0.0 19.0 39.0"},
        // "border" only counts with a background or highlight image.
        {"<control size='20,200' image='vthumb' imagebg='track' border='5'/>", 0.0, 1.0, "0.0 155.0 19.0 194.0"},
        // Path: the thumb's centre on pos0, pos1, pos2 at ratio 0, 0.5, 1,
        // times the scale pair; right and bottom one past the thumb.
        {"<control size='200,200' image='hthumb' pos0='20,10' pos1='100,50' pos2='180;190'/>", 0.0, 1.0,
         "0.0 0.0 40.0 20.0"},
        {"<control size='200,200' image='hthumb' pos0='20,10' pos1='100,50' pos2='180;190'/>", 0.5, 2.0,
         "160.0 80.0 240.0 120.0"},
        {"<control size='200,200' image='hthumb' pos0='20,10' pos1='100,50' pos2='180;190'/>", 1.0, 1.0,
         "160.0 180.0 200.0 200.0"},
        // A quarter of the way: halfway between pos0 and pos1.
        {"<control size='200,200' image='hthumb' pos0='20,10' pos1='100,50' pos2='180;190'/>", 0.25, 1.0,
         "40.0 20.0 80.0 40.0"},
    };
    // Worked example for the tracks: travel is 200 - 40 = 160, so ratio 0.5 puts the left edge at
    // 80 and the inclusive right edge at 80 + 40 - 1 = 119. The vertical track counts from the
    // bottom, so ratio 0 gives top 160. A border of 5 at each end leaves 150 of travel and a
    // lowest top of 5 + 150 = 155.
    for (Case const& c : cases)
    {
        SCOPED_TRACE(c.xml + " at " + std::to_string(c.ratio));
        MCustomSlider& slider = Make(c.xml, c.ratio);
        // Set after loading, straight on the slider. On the path at ratio 0.5 the centre (100, 50)
        // less half the thumb gives (80, 40), the far corner is (120, 60), and scale 2 doubles
        // them to 160 80 240 120.
        slider.ScalePair = {c.scale, c.scale};
        EXPECT_EQ(Str(slider.GetSliderRect()), c.rect);
    }
    // One position is enough to switch to the path. Points that are not given stay at (0, 0), and
    // half of the 40 x 20 thumb is kept for centring it.
    MCustomSlider& path = Make("<control size='200,200' image='hthumb' pos0='20,10'/>");
    EXPECT_EQ(path.PathMode, 1);
    EXPECT_EQ(path.ThumbHalfSize, MVector2DT<double>(20, 10));
    EXPECT_EQ(path.Path[2], MVector2DT<double>(0, 0));
    // Without a thumb image there is no thumb (and no division by its
    // size).
    EXPECT_TRUE(Make("<control size='200,20'/>", 0.5).GetSliderRect().IsEmpty());
    // A slider without a value must still give a rectangle; it is placed as for ratio 0.
    MCustomSlider& unbound = Make("<control size='200,20' image='hthumb'/>", nullptr);
    EXPECT_EQ(Str(unbound.GetSliderRect()), "0.0 0.0 39.0 19.0");
}

TEST_F(Slider, TheBarRunsFromTheOriginToTheValue)
{
    struct Case
    {
        std::string xml;
        double ratio, origin;
        R bar;
    };
    std::vector<Case> const cases = {
        // Horizontal: L = 199, from the left.
        {"<control size='200,20' color='FF0000'/>", 0.25, 0.5, R(50, 0, 100, 19)},
        {"<control size='200,20' color='FF0000'/>", 0.5, 0.5, R(100, 0, 100, 19)},
        // Vertical: from the bottom.
        {"<control size='20,200' color='FF0000'/>", 0.25, 0.0, R(0, 149, 19, 199)},
        // Inset, shift and start with a background image: R = (4, 3, 195,
        // 18) moved by (1, 0); L = 191 - 2 * 10.
        {"<control size='200,20' imagebg='track' bgsmaller='4,1' bgshift='1,2' start='10' color='FF0000'/>", 1.0, 0.0,
         R(15, 3, 186, 20)},
    };
    // The ends are rounded to whole pixels: 0.25 * 199 = 49.75 gives 50 and 0.5 * 199 = 99.5 gives
    // 100. Value and origin at the same place still leave a bar one pixel wide. In the inset case
    // the left end is 4 + 1 + 10 = 15, and 15 + 171 = 186 is the right end.
    for (Case const& c : cases)
    {
        SCOPED_TRACE(c.xml + " at " + std::to_string(c.ratio));
        MCustomSlider& slider = Make(c.xml, c.ratio, c.origin);
        Calls const calls = Paint(slider);
        ASSERT_FALSE(calls.empty());
        // The bar is looked up as the last call because a track picture, where the case has one,
        // is painted before it and there is no thumb to follow.
        EXPECT_EQ(calls.back().kind, "fill");
        EXPECT_EQ(Str(calls.back().dest), Str(c.bar));
        EXPECT_EQ(calls.back().colour, MColor(255, 0, 0, 255)) << "six digits are opaque";
    }
    // No "color": no bar colour at all; a background colour fills the
    // whole control first.
    MCustomSlider& plain = Make("<control size='200,20' colorbg='00FF0080'/>", 0.5);
    Calls const calls = Paint(plain);
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(Str(calls[0].dest), Str(R(0, 0, 199, 19)));
    EXPECT_EQ(calls[0].colour, MColor(0, 255, 0, 128));
    plain.Set(CF::Enabled, false);
    // The alpha 128 from the last two digits is raised by one, multiplied by the default
    // DisabledAlpha of 30 and shifted: 3870 >> 8 = 15.
    EXPECT_EQ(Paint(plain)[0].colour.A, (129 * 30) >> 8);
    // Without a value: bar from 0 to 0.5, thumb at 0.
    MCustomSlider& unbound = Make("<control size='200,20' image='hthumb' color='0000FF'/>", nullptr);
    Calls const free = Paint(unbound);
    ASSERT_EQ(free.size(), 2u);
    EXPECT_EQ(Str(free[0].dest), Str(R(0, 0, 100, 19)));
    EXPECT_EQ(free[1].kind, "stretchf");
    EXPECT_EQ(Str(free[1].destF), "0.0 0.0 39.0 19.0");
}

TEST_F(Slider, TheHighlightShowsOnlyOverTheBar)
{
    MCustomSlider& slider = Make("<control size='200,20' imagehighlight='glow' highlightalpha='128'/>", 0.25, 0.5);
    Calls const calls = Paint(slider);
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].kind, "blit") << "copied 1:1";
    // The picture keeps the full track as its destination and the clip does the cutting, so the
    // highlight is uncovered by a moving value, not squeezed into the bar.
    EXPECT_EQ(Str(calls[0].dest), Str(R(0, 0, 199, 19)));
    EXPECT_EQ(Str(calls[0].clip), Str(R(50, 0, 100, 19)));
    // (256 * ((256 * 128) >> 8)) >> 8 = 128.
    EXPECT_EQ(calls[0].opacity, 128);
    // At the origin there is no bar to show it over.
    EXPECT_TRUE(Paint(Make("<control size='200,20' imagehighlight='glow'/>", 0.5, 0.5)).empty());
    // Disabled with its own image: that image at full alpha.
    MCustomSlider& own = Make("<control size='200,20' imagehighlight='glow' imagehighlightdisabled='dim'/>", 1.0);
    own.Set(CF::Enabled, false);
    Calls const disabled = Paint(own);
    ASSERT_EQ(disabled.size(), 1u);
    // No disabled fading is applied on top of a picture made for the disabled state; with
    // DisabledAlpha 30 it would be far fainter.
    EXPECT_EQ(disabled[0].opacity, 255);
}

TEST_F(Slider, ShadowAndThumbComeLast)
{
    MCustomSlider& slider =
        Make("<control size='200,20' image='hthumb' imageshadow='shadow' imagebg='track' bitmapalpha='200'/>", 1.0);
    Calls const calls = Paint(slider);
    ASSERT_EQ(calls.size(), 3u);
    EXPECT_EQ(calls[0].kind, "blit") << "the background, 1:1";
    EXPECT_EQ(calls[1].kind, "stretchf");
    EXPECT_EQ(calls[1].colour.A, 128) << "the shadow image";
    // ((200 + 1) * ((256 * 128) >> 8)) >> 8 = 100.
    EXPECT_EQ(calls[1].opacity, 100);
    // The shadow lands on the thumb's own rectangle: at ratio 1 the left edge is the full travel
    // of 160.
    EXPECT_EQ(Str(calls[1].destF), "160.0 0.0 199.0 19.0");
    // Enabled, the thumb keeps 255 * 201 >> 8 = 200. Disabled, 30 takes the place of 255 and 6030
    // >> 8 = 23 remains.
    EXPECT_EQ(calls[2].opacity, (255 * 201) >> 8);
    slider.Set(CF::Enabled, false);
    Calls const disabled = Paint(slider);
    EXPECT_EQ(disabled[2].opacity, (30 * 201) >> 8);

    MCustomSlider& whole = Make("<control size='200,20' image='hthumb' subpixel='0'/>", 0.3);
    Calls const rounded = Paint(whole);
    ASSERT_EQ(rounded.size(), 1u);
    EXPECT_EQ(rounded[0].kind, "stretch");
    // left = 0.3 * 160 = 48.
    EXPECT_EQ(Str(rounded[0].dest), Str(R(48, 0, 87, 19)));
    // Nothing at all for an empty or hidden control.
    whole.Set(CF::Visible, false);
    EXPECT_TRUE(Paint(whole).empty());
}

// Runs real input through the rig, where the tests above call the slider directly. No definition
// is loaded, so the slider keeps its vertical default although it is wide.
TEST(CustomSlider, APressOnTheTrackDoesNotJumpAndADragMoves)
{
    MControlTestRig rig({240, 60});
    auto* value = new MStandInValue(0, false, 0.2);
    auto& slider = *new MCustomSlider(*rig.Window, MStringT<60>("Slider"), value, 1);
    slider.Set(MControl::ControlFlag::AutoSize, false);
    slider.Position = {10, 10};
    slider.Size = {200, 20};
    rig.Initialize();
    // The slider starts at (10, 10), so this press is at (190, 10) inside it, close to the right
    // end. A slider that jumped to the pointer would move well away from 0.2.
    rig.Inject(MSystemEventParams::LeftPress, {200, 20});
    EXPECT_DOUBLE_EQ(value->ratio, 0.2);
    EXPECT_TRUE(value->ratios.empty());
    EXPECT_TRUE(value->increases.empty());
    MSystemEventParams move;
    move.type = MSystemEventParams::MouseMove;
    // Ten pixels up with the same x, so the increase can come only from vertical movement. The
    // left button flag marks the move as a drag.
    move.pos = {200, 10};
    move.flags = MSystemEventParams::FlagLeftButton;
    rig.Inject(move);
    EXPECT_GT(value->ratio, 0.2) << "dragged up";
    rig.Inject(MSystemEventParams::LeftRelease, {200, 10});
}
} // namespace MCustomSliderTest
