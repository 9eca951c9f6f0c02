// The skinned knob, button and image: the frame arithmetic of their
// definitions (counts, heights, sizes, fillers, the two definition errors)
// and their painting as the calls a recording drawer sees (frames by the
// ratio with ties to even, blending, the arc's and the rotation's angles,
// the highlight bar, the filler clips, the alphas of disabled pictures);
// the button's click and text painting, the image's flags and alphas.
// Expected numbers are worked out by hand from the arithmetic.
#include "custom/MCustomButton.h"
#include "custom/MCustomImage.h"
#include "custom/MCustomKnob.h"

#include "core/MControlType.h"
#include "runtime/MException.h"
#include "support/gui/MControlTestRig.h"
#include "support/gui/MRecordingDrawer.h"
#include "support/gui/MStandInValue.h"
#include "support/gui/MTestText.h"
#include "support/gui/MTestTexturedStyle.h"
#include "xml/MXmlItem.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>
#include <vector>

namespace MCustomKnobTest
{
using MTestText::Str;
using CF = MControl::ControlFlag;
using Calls = std::vector<MRecordedCall>;
using R = MRectT<int>;
constexpr double Pi = std::numbers::pi;

// A strip of frames of width x height, frame k filled with (k, 255 - k,
// 7k): a blit's source colour names its frame.
MBitmap Frames(int width, int height, int frames)
{
    // The frames are stacked downwards without gaps, so row y of frame k lies at k * height + y.
    MBitmap bitmap(MVector2DT<int>(width, height * frames));
    for (int k = 0; k < frames; ++k)
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                bitmap.PixelAt(x, k * height + y) =
                    MColor(static_cast<std::uint8_t>(k), static_cast<std::uint8_t>(255 - k),
                           static_cast<std::uint8_t>(7 * k), 255);
    return bitmap;
}

// Frames stores the frame number in the red channel, so the recorded source colour tells which
// frame was drawn. This works for up to 256 frames.
int FrameOf(MRecordedCall const& call)
{
    return call.colour.R;
}

// A value with an origin.
class OriginValue : public MStandInValue
{
public:
    OriginValue(double ratio, double origin) : MStandInValue(0, false, ratio), origin(origin) {}
    double GetOrigin() const override { return origin; }
    double origin;
};

// A window with a repository of test images, a knob or button or image
// under it, loaded from an element and painted into a recording drawer.
class Skinned : public ::testing::Test
{
protected:
    // The sizes are chosen for the frame arithmetic: "strip" has 960 rows that divide by a count
    // of 10, "square2" is exactly two squares high, and "tall" gives quarters of 50 rows. Many
    // expected numbers below depend on them.
    Skinned() : window(root, MStringT<60>("Window"))
    {
        Add("strip", Frames(96, 96, 10));  // 96 x 960
        Add("square2", Frames(64, 64, 2)); // 64 x 128
        Add("s120", Frames(60, 60, 2));    // 60 x 120
        Add("tall", Frames(50, 50, 4));    // 50 x 200
        Add("five", Frames(20, 20, 5));    // 20 x 100
        Add("face", Frames(64, 64, 1));    // 64 x 64
        Add("hbar", Frames(100, 10, 1));   // 100 x 10
        Add("vbar", Frames(10, 100, 1));   // 10 x 100
        Add("btn", Frames(100, 40, 2));    // 100 x 80
        Add("grey", Frames(30, 20, 1));    // 30 x 20
        Add("dark", Frames(40, 10, 1));    // 40 x 10
    }
    void Add(char const* name, MBitmap bitmap)
    {
        auto* item = new MBitmapOnDemand;
        // The item is marked as loaded and gets its bitmap directly, so no image data has to be
        // decoded for it.
        item->loaded = 1;
        item->bitmap = bitmap;
        repository.Add(MStringT<60>(name), item);
    }
    // The parsed tree is stored in the fixture, which keeps the returned reference valid for the
    // rest of the test. Later calls may grow the vector, but that moves only the pointers and not
    // the trees.
    MXmlItem& Element(std::string const& xml)
    {
        elements.push_back(MTestTexturedStyle::ParseXml("<gui>" + xml + "</gui>"));
        return *elements.back()->GetFirstSubItem();
    }
    // Makes a knob with a value of the given ratio and origin and loads it from the XML. The
    // reference stays valid for the whole test, so a test can hold several knobs at once.
    MCustomKnob& Knob(std::string const& xml, double ratio = 0.0, double origin = 0.0, char squareFrames = 1)
    {
        // The member points to the value of the latest knob only. Nothing in the fixture deletes
        // it, as it is handed to the knob together with the flag 1.
        value = new OriginValue(ratio, origin);
        knobs.push_back(std::make_unique<MCustomKnob>(window, MStringT<60>("Knob"), value, 1));
        // Loading reads this flag when it works out the frame count, so setting it afterwards
        // would be too late.
        knobs.back()->SquareFrames = squareFrames;
        knobs.back()->LoadCustomDefinition(Element(xml), &repository);
        return *knobs.back();
    }
    // Returns the text of the definition error, or an empty text when the definition loads. A case
    // can therefore expect success by giving an empty error.
    std::string LoadError(std::string const& xml, char squareFrames = 1)
    {
        try
        {
            Knob(xml, 0.0, 0.0, squareFrames);
        }
        catch (MException const& e)
        {
            return Str(e.GetMessage());
        }
        return "";
    }
    // Paints the control once and returns the recorded drawer calls. The optional result receives
    // what PaintBackground returned: true when the standard painting should still run.
    Calls Paint(MControl& control, bool* result = nullptr)
    {
        // The drawer always gets the Enabled state. The disabled looks in these tests come from
        // the control's own Enabled flag.
        MRecordingDrawer drawer(style, &control, MControlState::Enabled);
        bool const painted = control.PaintBackground(drawer);
        if (result != nullptr)
            *result = painted;
        // Fillers narrow the clip while painting. Checking here makes each painted case prove that
        // the full area is back afterwards, or the next control would be cut off.
        EXPECT_EQ(Str(drawer.clip), Str(R(0, 0, 999, 999))) << "the clip is restored";
        return drawer.calls;
    }
    // Turns a rectangle into text so that a failed comparison shows its numbers. The right and
    // bottom edges are inclusive: 64 columns are 0 to 63.
    static std::string Str(R const& r)
    {
        return std::to_string(r.x1) + " " + std::to_string(r.y1) + " " + std::to_string(r.x2) + " " +
               std::to_string(r.y2);
    }
    // The rectangle version above hides the Str of the namespace inside this class, so the text
    // version is brought back here.
    static std::string Str(MStringT<60> const& text) { return MTestText::Str(text); }

    // Members are destroyed from last to first. The knobs therefore go before the repository, the
    // window and the root, and the font system declared here goes last of all.
    MControlTestRig::FontSystem fonts;
    MTestTexturedStyle style;
    MControl root;
    MControl window;
    MBitmapRepository repository;
    OriginValue* value = nullptr;
    std::vector<std::unique_ptr<MCustomKnob>> knobs;
    std::vector<std::unique_ptr<MXmlItem>> elements;
};

TEST_F(Skinned, ANewKnobHasItsDefaults)
{
    MCustomKnob knob(window, MStringT<60>("Knob"), nullptr, 0);
    EXPECT_EQ(knob.BitmapAlpha, 255);
    EXPECT_EQ(knob.BaseAngle, 0.0);
    EXPECT_EQ(knob.FrameHeight, 0);
    // A knob without a definition already counts two frames. Loading replaces this with the
    // attribute or the shape of the image.
    EXPECT_EQ(knob.FrameCount, 2);
    EXPECT_EQ(knob.SquareFrames, 1);
    EXPECT_EQ(knob.Corner, MVector2DT<int>());
    EXPECT_EQ(knob.ScalePair.x, 1.0);
    EXPECT_EQ(knob.ScalePair.y, 1.0);
    EXPECT_EQ(knob.UnitsInside, 0);
    EXPECT_EQ(knob.UnitsInsideDepth, 255);
    EXPECT_EQ(knob.UnitsInsideColor, MColor(255, 255, 255, 255));
    EXPECT_EQ(knob.UnitsInsideBgColor, MColor(255, 255, 255, 255));
    EXPECT_EQ(knob.ControlType, MControlType::NoBackground);
    EXPECT_TRUE(knob.Has(CF::HoverHighlight));
    EXPECT_EQ(Str(knob.Face), "Roboto");
    EXPECT_EQ(knob.DisabledAlpha, 30);
}

TEST_F(Skinned, TheDefinitionGivesSizeFramesAndFillers)
{
    struct Case
    {
        std::string xml;
        char squareFrames;
        // Size.y is compared with frameHeight as well, so there is no column for it. fromShape is
        // 1 when the count was found by dividing the strip into squares, as 128 / 64 = 2 for
        // "square2".
        int width, frameHeight, frameCount, fromShape;
        std::vector<int> fillerX, fillerY;
    };
    // The size attribute sets the width, but the height comes from the frames: '70;50' on "strip"
    // gives 70 by 960 / 10 = 96. Automatic fillers cut the full extent into count steps and drop
    // fractions: 50 * 3 / 4 = 37.5 gives 37. A list written out wins over the automatic one for
    // the same axis, and an entry that is no number, such as 'x', becomes 0.
    std::vector<Case> const cases = {
        {"<control image='strip' count='10'/>", 1, 96, 96, 10, 0, {}, {}},
        {"<control image='square2'/>", 1, 64, 64, 2, 1, {}, {}},
        // Square frames cleared (buttons, switches): two frames all the same.
        {"<control image='square2'/>", 0, 64, 64, 2, 0, {}, {}},
        {"<control image='s120' height='60'/>", 1, 60, 60, 2, 0, {}, {}},
        {"<control size='128,64'/>", 1, 128, 64, 2, 0, {}, {}},
        {"<control image='strip' count='10' size='70;50'/>", 1, 70, 96, 10, 0, {}, {}},
        // An arc image alone gives one frame and is the measuring image.
        {"<control imagearc='face' count='0'/>", 1, 64, 64, 1, 0, {}, {}},
        {"<control image='tall' count='4' autofillery='1'/>", 1, 50, 200, 1, 0, {}, {200, 150, 100, 50, 0}},
        {"<control image='tall' count='4' autofillerx='1'/>", 1, 50, 200, 1, 0, {0, 12, 25, 37, 50}, {}},
        // After a filler list the strip is one frame: the automatic list
        // then has two entries.
        {"<control image='tall' count='4' fillerx='3,-4,x,9' autofillery='1'/>",
         1,
         50,
         200,
         1,
         0,
         {3, -4, 0, 9},
         {200, 0}},
        {"<control image='tall' count='4' fillery='7' autofillery='1'/>", 1, 50, 200, 1, 0, {}, {7}},
    };
    for (Case const& c : cases)
    {
        SCOPED_TRACE(c.xml);
        MCustomKnob& knob = Knob(c.xml, 0.0, 0.0, c.squareFrames);
        EXPECT_EQ(knob.Size.x, c.width);
        EXPECT_EQ(knob.FrameHeight, c.frameHeight);
        // The control is as high as one frame, in every row. With fillers the single frame is the
        // whole strip, 200 rows for "tall".
        EXPECT_EQ(knob.Size.y, c.frameHeight);
        EXPECT_EQ(knob.FrameCount, c.frameCount);
        EXPECT_EQ(knob.FramesFromImageShape, c.fromShape);
        EXPECT_EQ(knob.FillerX, c.fillerX);
        EXPECT_EQ(knob.FillerY, c.fillerY);
    }
}

TEST_F(Skinned, ImpossibleFrameHeightsAreDefinitionErrors)
{
    struct Case
    {
        std::string xml, error;
    };
    // 120 rows do not divide by 50, as 20 are left over. The last row has the same height but also
    // a count, and then the division is not checked. Without an image, or with one that is not
    // found, there is no height to work with unless the size attribute gives one.
    std::vector<Case> const cases = {
        {"<control image='s120' height='50'/>",
         "Incorrect image size 60,120 not vertically divisible by ImageHeight 50."},
        // A height of 0 or less divides nothing.
        {"<control image='s120' height='0'/>",
         "Incorrect image size 60,120 not vertically divisible by ImageHeight 0."},
        {"<control image='s120' height='-60'/>",
         "Incorrect image size 60,120 not vertically divisible by ImageHeight -60."},
        {"<control/>", "Height not available."},
        {"<control image='missing'/>", "Height not available."},
        {"<control size='128,0'/>", "Height not available."},
        {"<control image='s120' height='50' count='3'/>", ""},
    };
    for (Case const& c : cases)
        EXPECT_EQ(LoadError(c.xml), c.error) << c.xml;
}

TEST_F(Skinned, AnglesAlphasAndDraggingComeFromTheElement)
{
    MCustomKnob& plain = Knob("<control image='face' verticaldragging='1'/>");
    // The attribute is in degrees and the field in radians. Without the attribute the angle is 40
    // degrees.
    EXPECT_DOUBLE_EQ(plain.BaseAngle, 40.0 * Pi / 180.0);
    // The attribute and the flag are opposites: verticaldragging='1' leaves the horizontal flag
    // clear, and '0' sets it.
    EXPECT_FALSE(plain.HasDragFlag(MControlValueVerticalDragging::DragFlag::Horizontal));
    EXPECT_EQ(plain.BitmapAlpha, 255);
    MCustomKnob& set = Knob("<control image='face' baseangle='90' bitmapalpha='300' disabledalpha='77' "
                            "verticaldragging='0' blend='1' alwaysshowarc='1' fillerinverted='1' corner='3;4'/>");
    EXPECT_DOUBLE_EQ(set.BaseAngle, Pi / 2);
    // The alpha is kept in a byte, so 300 wraps to 300 - 256 = 44 and is not limited to 255.
    EXPECT_EQ(set.BitmapAlpha, 44);
    EXPECT_EQ(set.DisabledAlpha, 77);
    EXPECT_TRUE(set.HasDragFlag(MControlValueVerticalDragging::DragFlag::Horizontal));
    EXPECT_EQ(set.Blend, 1);
    EXPECT_EQ(set.AlwaysShowArc, 1);
    EXPECT_EQ(set.FillerInverted, 1);
    EXPECT_EQ(set.Corner, MVector2DT<int>(3, 4));
}

TEST_F(Skinned, TheFrameFollowsTheRatio)
{
    struct Case
    {
        std::string xml;
        double ratio, scale;
        int frame, frameTop, frameHeight;
    };
    // The frame is the ratio times (count - 1), rounded to the nearest. With 10 frames a ratio of
    // 0.62 gives 0.62 * 9 = 5.58, so frame 6, and with 2 frames 0.7 gives frame 1.
    std::vector<Case> const cases = {
        {"<control image='strip' count='10'/>", 0.5, 1.0, 4, 4 * 96, 96}, // nearest(4.5) = 4
        {"<control image='strip' count='10'/>", 1.0, 1.0, 9, 9 * 96, 96},
        {"<control image='strip' count='10'/>", 0.0, 1.0, 0, 0, 96},
        {"<control image='strip' count='10'/>", 0.5, 0.5, 4, 4 * 48, 48},  // the half-size copy
        {"<control image='strip' count='10'/>", 0.62, 1.0, 6, 6 * 96, 96}, // nearest(5.58)
        {"<control image='square2'/>", 0.7, 1.0, 1, 64, 64},
    };
    for (Case const& c : cases)
    {
        SCOPED_TRACE(c.xml + " at " + std::to_string(c.ratio));
        MCustomKnob& knob = Knob(c.xml, c.ratio);
        knob.ScalePair = {c.scale, c.scale};
        // The scale picks the copy of the image, and the size is the area to fill. Both have to
        // shrink together, or the dest would not match the half-size frame.
        knob.Size = {static_cast<int>(knob.Size.x * c.scale), static_cast<int>(knob.Size.y * c.scale)};
        Calls const calls = Paint(knob);
        ASSERT_EQ(calls.size(), 1u);
        EXPECT_EQ(FrameOf(calls[0]), c.frame);
        // The source is measured in the copy that was drawn. At scale 0.5 frame 4 begins at row 4
        // * 48 = 192 and not at 384.
        EXPECT_EQ(calls[0].source.y1, c.frameTop);
        EXPECT_EQ(calls[0].source.y2 - calls[0].source.y1 + 1, c.frameHeight);
        EXPECT_EQ(Str(calls[0].dest), Str(R(0, 0, knob.Size.x - 1, knob.Size.y - 1)));
        EXPECT_EQ(calls[0].opacity, 255);
    }
}

TEST_F(Skinned, BlendingDrawsTheNextFrameOverAtTheFraction)
{
    struct Case
    {
        std::string xml;
        double ratio;
        std::vector<int> frames, alphas;
    };
    // The position is p = ratio * (count - 1). The frame at its whole part is drawn first and the
    // next one over it, with the fraction of p as alpha. At the ratio 1.0, p = 4 has no next
    // frame, so the pair moves back to 3 and 4.
    std::vector<Case> const cases = {
        // p = 1.0: frame 1 at the picture alpha, frame 2 at 0.
        {"<control image='five' count='5' blend='1'/>", 0.25, {1, 2}, {255, 0}},
        // p = 2.4: f = nearest(0.4 * 255) = 102.
        {"<control image='five' count='5' blend='1'/>", 0.6, {2, 3}, {255, 102}},
        // The last frame blends from the one before it at full alpha.
        {"<control image='five' count='5' blend='1'/>", 1.0, {3, 4}, {255, 255}},
        // Bitmap alpha 128: picture alpha (129 * 255) >> 8 = 128, the
        // second (129 * ((102 * 256) >> 8)) >> 8 = 51.
        {"<control image='five' count='5' blend='1' bitmapalpha='128'/>", 0.6, {2, 3}, {128, 51}},
        // One frame has nothing to blend with: it is drawn alone.
        {"<control image='five' count='1' blend='1'/>", 0.6, {0}, {255}},
    };
    for (Case const& c : cases)
    {
        SCOPED_TRACE(c.xml + " at " + std::to_string(c.ratio));
        MCustomKnob& knob = Knob(c.xml, c.ratio);
        Calls const calls = Paint(knob);
        // The number of calls is asserted first, because the loop indexes the expected lists by
        // call.
        ASSERT_EQ(calls.size(), c.frames.size());
        for (std::size_t i = 0; i < calls.size(); ++i)
        {
            EXPECT_EQ(FrameOf(calls[i]), c.frames[i]);
            EXPECT_EQ(calls[i].opacity, c.alphas[i]);
        }
    }
}

TEST_F(Skinned, ArcAndRotationFollowTheRatioFromTheBaseAngle)
{
    struct Case
    {
        std::string xml;
        double ratio, origin;
        std::string kind;
        double angle1, angle2;
    };
    // Half the width of the always-shown wedge for the 64 pixels of "face". It is added on both
    // sides of the range, so the arc stays visible even when value and origin are equal.
    double const d = (Pi / 2) / 64;
    double const base = 40.0 * Pi / 180.0;
    // A ratio r stands for the angle base + r * (2 pi - 2 base). The plain arc runs from the
    // origin to the value even when that goes backwards, as from 1.5 pi to 0.5 pi, while the
    // always-shown arc has its ends sorted. The rotation is -r * (2 pi - 2 base): at 0.5 and 40
    // degrees that is -140 degrees.
    std::vector<Case> const cases = {
        {"<control imagearc='face' baseangle='0'/>", 0.5, 0.0, "arc", 0.0, Pi},
        {"<control imagearc='face'/>", 1.0, 0.0, "arc", base, 2 * Pi - base},
        {"<control imagearc='face' baseangle='0'/>", 0.25, 0.75, "arc", 1.5 * Pi, 0.5 * Pi},
        // Always shown: a wedge of pi / W around the position.
        {"<control imagearc='face' baseangle='0' alwaysshowarc='1'/>", 0.5, 0.5, "arc", Pi - d, Pi + d},
        {"<control imagearc='face' baseangle='0' alwaysshowarc='1'/>", 0.25, 0.75, "arc", 0.5 * Pi - d, 1.5 * Pi + d},
        {"<control imagerotated='face' baseangle='0'/>", 0.25, 0.0, "rotated", -0.5 * Pi, 0.0},
        {"<control imagerotated='face'/>", 0.5, 0.0, "rotated", (2 * base - 2 * Pi) * 0.5, 0.0},
    };
    for (Case const& c : cases)
    {
        SCOPED_TRACE(c.xml + " at " + std::to_string(c.ratio));
        MCustomKnob& knob = Knob(c.xml, c.ratio, c.origin);
        Calls const calls = Paint(knob);
        ASSERT_EQ(calls.size(), 1u);
        EXPECT_EQ(calls[0].kind, c.kind);
        EXPECT_EQ(Str(calls[0].dest), Str(R(0, 0, 63, 63)));
        EXPECT_EQ(Str(calls[0].source), Str(R(0, 0, 63, 63)));
        // Rotation angles are allowed a wider error than arc angles.
        EXPECT_NEAR(calls[0].angle1, c.angle1, c.kind == "rotated" ? 1e-6 : 1e-12);
        EXPECT_NEAR(calls[0].angle2, c.angle2, 1e-12);
    }
}

TEST_F(Skinned, TheHighlightRunsBetweenOriginAndValue)
{
    struct Case
    {
        std::string xml;
        double ratio, origin;
        bool drawn;
        R source, dest;
    };
    // The smaller of ratio and origin gives the first column and the larger the last: 0.25 * 99 =
    // 24.75 gives 25 and 0.75 * 99 = 74.25 gives 74. For "vbar" the 50 steps count upwards from
    // row 99, so it starts at row 49. A difference of 0.0005 draws nothing, while 0.001 still
    // draws one column.
    std::vector<Case> const cases = {
        // Wider than high: columns nearest(0.5 * 99) = 50 (ties to even).
        {"<control imagehighlight='hbar'/>", 0.5, 0.0, true, R(0, 0, 50, 9), R(0, 0, 50, 9)},
        {"<control imagehighlight='hbar'/>", 0.25, 0.75, true, R(25, 0, 74, 9), R(25, 0, 74, 9)},
        // Higher than wide: rows from the bottom.
        {"<control imagehighlight='vbar' count='1'/>", 0.5, 0.0, true, R(0, 49, 9, 99), R(0, 49, 9, 99)},
        {"<control imagehighlight='hbar'/>", 0.5, 0.5005, false, R(), R()},
        {"<control imagehighlight='hbar'/>", 0.5, 0.501, true, R(50, 0, 50, 9), R(50, 0, 50, 9)},
    };
    for (Case const& c : cases)
    {
        SCOPED_TRACE(c.xml + " at " + std::to_string(c.ratio));
        MCustomKnob& knob = Knob(c.xml, c.ratio, c.origin);
        Calls const calls = Paint(knob);
        ASSERT_EQ(calls.size(), c.drawn ? 1u : 0u);
        // Without a call there is nothing to compare, and calls[0] would be out of range.
        if (!c.drawn)
            continue;
        EXPECT_EQ(Str(calls[0].source), Str(c.source));
        EXPECT_EQ(Str(calls[0].dest), Str(c.dest));
    }
}

TEST_F(Skinned, FillersClipThePictures)
{
    struct Case
    {
        std::string xml;
        double ratio;
        bool drawn;
        R clip;
    };
    // With a vertical list the picture shows from the chosen entry down to the bottom. The list of
    // "tall" is 200, 150, 100, 50, 0: the ratio 0.5 picks entry 2, so rows 100 to 199 show, and
    // the ratio 0 picks 200, which lies below the last row, so nothing is drawn. Inverting keeps
    // the part above the entry instead.
    std::vector<Case> const cases = {
        {"<control image='tall' count='4' autofillery='1'/>", 0.0, false, R()},
        {"<control image='tall' count='4' autofillery='1'/>", 0.5, true, R(0, 100, 49, 199)},
        {"<control image='tall' count='4' autofillery='1'/>", 1.0, true, R(0, 0, 49, 199)},
        {"<control image='tall' count='4' autofillery='1' fillerinverted='1'/>", 0.5, true, R(0, 0, 49, 100)},
        // One vertical entry: y = nearest(199 * (1 - r)).
        {"<control image='tall' count='4' fillery='9'/>", 0.25, true, R(0, 149, 49, 199)},
        // Horizontal lists: the entry at nearest((m - 1) r).
        {"<control image='tall' count='4' autofillerx='1'/>", 0.5, true, R(0, 0, 25, 199)},
        {"<control image='tall' count='4' autofillerx='1' fillerinverted='1'/>", 0.5, true, R(25, 0, 49, 199)},
        // One horizontal entry: x = nearest(49 r) from the left, or as
        // many columns from the right when inverted.
        {"<control image='tall' count='4' fillerx='30'/>", 0.5, true, R(0, 0, 24, 199)},
        {"<control image='tall' count='4' fillerx='30' fillerinverted='1'/>", 0.5, true, R(25, 0, 49, 199)},
    };
    for (Case const& c : cases)
    {
        SCOPED_TRACE(c.xml + " at " + std::to_string(c.ratio));
        MCustomKnob& knob = Knob(c.xml, c.ratio);
        Calls const calls = Paint(knob);
        ASSERT_EQ(calls.size(), c.drawn ? 1u : 0u);
        if (c.drawn)
        {
            // Fillers act through the clip and not through the source rectangle, so the clip
            // recorded with the call is what has to match. The entries 9 and 30 of the one-entry
            // lists do not appear in it, because there the ratio alone sets the edge.
            EXPECT_EQ(Str(calls[0].clip), Str(c.clip));
        }
    }
}

TEST_F(Skinned, DisabledPicturesFadeUnlessTheyHaveTheirOwnImage)
{
    struct Case
    {
        std::string xml;
        bool enabled;
        int alpha, frameColourG;
    };
    // Fading multiplies as ((a + 1) * b) >> 8. An alpha of 128 with the default disabled alpha of
    // 30 gives (129 * 30) >> 8 = 15. With an image of its own for the disabled state the factor is
    // left out, and 128 stays 128.
    std::vector<Case> const cases = {
        {"<control image='face'/>", true, 255, 255},
        {"<control image='face'/>", false, 30, 255},
        {"<control image='face' bitmapalpha='128'/>", false, 15, 255},
        {"<control image='face' disabledalpha='100'/>", false, 100, 255},
        {"<control image='face' imagedisabled='square2' bitmapalpha='128'/>", false, 128, 255},
    };
    for (Case const& c : cases)
    {
        SCOPED_TRACE(c.xml);
        MCustomKnob& knob = Knob(c.xml, 0.0);
        // The flag is changed after loading, so the choice between the normal and the disabled
        // picture is made at painting time.
        knob.Set(CF::Enabled, c.enabled);
        Calls const calls = Paint(knob);
        ASSERT_EQ(calls.size(), 1u);
        EXPECT_EQ(calls[0].opacity, c.alpha);
    }
}

TEST_F(Skinned, TheValueInsideShowsWhileThisOrTheFollowedKnobIsDragged)
{
    MCustomKnob& knob = Knob("<control image='face' unitsinside='1' unitsinsidewhendragging='1' "
                             "unitsinsidedepthwhennotdragging='100' unitsinsidecolor='FF000080' "
                             "unitsinsideborder='2,3' fontshift='1;1' fontlayout='left'/>");
    EXPECT_EQ(knob.UnitsInsideColor, MColor(255, 0, 0, 128));
    // A loaded definition without a background colour gets a fully transparent one, unlike the
    // white of a new knob. That is why no fill is expected among the calls below.
    EXPECT_EQ(knob.UnitsInsideBgColor, MColor(0, 0, 0, 0));
    EXPECT_EQ(knob.UnitsInsideBorder, MVector2DT<int>(2, 3));
    EXPECT_EQ(knob.UnitsInsideDepth, 100);
    EXPECT_EQ(knob.TextLayout, 8);
    // Nothing is being dragged yet, so only the picture is drawn.
    EXPECT_EQ(Paint(knob).size(), 1u);

    MCustomKnob leader(window, MStringT<60>("Leader"), nullptr, 0);
    knob.Followed = &leader;
    // The flag is set on the followed knob only. The painted knob itself is not dragged and still
    // shows its value.
    leader.SetDragFlag(MControlValueVerticalDragging::DragFlag::Dragging, true);
    Calls const calls = Paint(knob);
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[1].kind, "text");
    EXPECT_EQ(calls[1].text, "v");
    // While dragging the depth is 255: ((128 + 1) * 255) >> 8 = 128.
    EXPECT_EQ(calls[1].colour, MColor(255, 0, 0, 128));
    // The border shrinks the area on both sides and the shift then moves it: x runs from 0 + 2 + 1
    // = 3 to 63 - 2 + 1 = 62, and y from 0 + 3 + 1 = 4 to 63 - 3 + 1 = 61.
    EXPECT_EQ(Str(calls[1].dest), Str(R(3, 4, 62, 61)));
    EXPECT_EQ(calls[1].flags, 8);

    // Shown always: the depth when not dragging fades text and background.
    MCustomKnob& always = Knob("<control image='face' unitsinside='1' unitsinsidedepthwhennotdragging='100' "
                               "unitsinsidebgcolor='0000FF80'/>");
    Calls const faded = Paint(always);
    // The order matters: the picture first, the background over it and the text on top.
    ASSERT_EQ(faded.size(), 3u);
    EXPECT_EQ(faded[1].kind, "fill");
    // The depth fades the alpha of the background: ((128 + 1) * 100) >> 8 = 50. The white text
    // gets (256 * 100) >> 8 = 100.
    EXPECT_EQ(faded[1].colour, MColor(0, 0, 255, 50));
    EXPECT_EQ(faded[2].colour, MColor(255, 255, 255, 100));
    always.Set(CF::Enabled, false);
    Calls const disabled = Paint(always);
    ASSERT_EQ(disabled.size(), 3u);
    // The disabled alpha is applied on top of the depth, so the 50 and 100 from above go through
    // the same formula again, which gives 5 for the background and 11 for the text.
    EXPECT_EQ(disabled[1].colour.A, (51 * 30) >> 8);
    EXPECT_EQ(disabled[2].colour.A, (101 * 30) >> 8);
}

TEST_F(Skinned, WithoutPicturesTheStandardPaintingRuns)
{
    bool result = false;
    MCustomKnob& bare = Knob("<control size='40,40'/>");
    EXPECT_TRUE(Paint(bare, &result).empty());
    // True asks the caller to go on with the standard painting, since this definition has a size
    // but no image.
    EXPECT_TRUE(result);
    MCustomKnob& pictured = Knob("<control image='face'/>");
    Paint(pictured, &result);
    EXPECT_FALSE(result);
    pictured.Set(CF::Visible, false);
    EXPECT_TRUE(Paint(pictured, &result).empty());
    // A hidden knob that has pictures draws nothing and still returns false, so no standard
    // background appears in its place.
    EXPECT_FALSE(result);
}

TEST_F(Skinned, AButtonStripIsHalvedAndItsTextPaintsItsState)
{
    struct Case
    {
        std::string xml;
        int frameHeight;
    };
    // "btn" has 80 rows. Without a height they are halved into two frames of 40, and with
    // height='20' that value is used as it stands.
    for (Case const& c : std::vector<Case>{{"<control image='btn'/>", 40}, {"<control image='btn' height='20'/>", 20}})
    {
        MCustomButton button(window, MStringT<60>("Button"));
        button.SquareFrames = 0;
        button.LoadCustomDefinition(Element(c.xml), &repository);
        EXPECT_EQ(button.FrameHeight, c.frameHeight) << c.xml;
        EXPECT_EQ(button.Size.y, c.frameHeight) << c.xml;
        EXPECT_EQ(button.Size.x, 100) << c.xml;
        MCursor* cursor = nullptr;
        // The button answers with the link cursor of the system and leaves the cursor pointer out
        // of it.
        EXPECT_EQ(button.GetCursor({3, 4}, &cursor), MStdCursor::Link);
    }

    MCustomButton button(window, MStringT<60>("Button"));
    button.SquareFrames = 0;
    button.LoadCustomDefinition(Element("<control image='btn'/>"), &repository);
    // Without a value, the pressed state chooses the frame.
    Calls up = Paint(button);
    ASSERT_EQ(up.size(), 1u);
    EXPECT_EQ(FrameOf(up[0]), 0);
    // The pressed frame is shown with both flags set. ShowPressed stays set for the rest of the
    // test, so the cases below switch between the texts with LeftPressed alone.
    button.Set(CF::ShowPressed, true);
    button.Set(CF::LeftPressed, true);
    Calls down = Paint(button);
    ASSERT_EQ(down.size(), 1u);
    EXPECT_EQ(FrameOf(down[0]), 1);

    button.Text = MStringT<60>("Off");
    button.TextOn = MStringT<60>("On");
    button.Color = MColor(1, 2, 3, 200);
    button.ColorOn = MColor(9, 8, 7, 255);
    button.Shift = {2, -2};
    // Only the scale is halved here, and the size stays 100 by 40. The shift (2, -2) becomes (1,
    // -1) on screen, which moves the text area from (0, 0, 99, 39) to (1, -1, 100, 38).
    button.ScalePair = {0.5, 0.5};
    button.OffImages.LoadGlobal(MStringT<60>("grey"), &repository, MColorizationSettings(), MStringT<60>());
    button.OnImages.LoadGlobal(MStringT<60>("dark"), &repository, MColorizationSettings(), MStringT<60>());
    struct TextCase
    {
        bool pressed, enabled;
        std::string text;
        MColor colour;
        int imageG, imageAlpha;
    };
    std::vector<TextCase> const texts = {
        {false, true, "Off", MColor(1, 2, 3, 200), 255, 255},
        {true, true, "On", MColor(9, 8, 7, 255), 255, 255},
        // Disabled: ((200 + 1) * 30) >> 8 = 23, the images at the disabled alpha.
        {false, false, "Off", MColor(1, 2, 3, 23), 255, 30},
    };
    for (TextCase const& t : texts)
    {
        button.Set(CF::LeftPressed, t.pressed);
        button.Set(CF::Enabled, t.enabled);
        // Starting with true makes sure that the false checked below was written by the painting.
        bool result = true;
        Calls const calls = Paint(button, &result);
        EXPECT_FALSE(result);
        ASSERT_EQ(calls.size(), 2u) << t.text;
        // Disabling fades the image and the text by the same rule. The image starts from 255: (256
        // * 30) >> 8 = 30.
        EXPECT_EQ(calls[0].opacity, t.imageAlpha) << t.text;
        EXPECT_EQ(calls[1].kind, "text");
        EXPECT_EQ(calls[1].text, t.text);
        EXPECT_EQ(calls[1].colour, t.colour) << t.text;
        // (dx, dy, W - 1 + dx, H - 1 + dy) with the shift scaled: (1, -1).
        EXPECT_EQ(Str(calls[1].dest), Str(R(1, -1, 100, 38))) << t.text;
        EXPECT_EQ(calls[1].flags, 9);
    }
    if (button.TextOn.GetLength() > 0)
    {
        button.TextOn = MStringT<60>();
        button.Set(CF::LeftPressed, true);
        button.Set(CF::Enabled, true);
        // An empty pressed text falls back on the normal one. The text is the last call because it
        // is painted over the image.
        EXPECT_EQ(Paint(button).back().text, "Off");
    }
}

TEST_F(Skinned, AnImageIsStaticTransparentAndFadesByItsAlphas)
{
    // These flags come from the constructor, before any definition is loaded. The image takes no
    // focus and lets the mouse through to what lies behind it.
    MCustomImage flags(window, MStringT<60>("Image"));
    EXPECT_EQ(flags.ControlType, MControlType::Static);
    EXPECT_FALSE(flags.Has(CF::TabStop));
    EXPECT_FALSE(flags.Has(CF::HoverHighlight));
    EXPECT_TRUE(flags.Has(CF::MouseTransparent));

    struct Case
    {
        std::string xml;
        bool enabled;
        MVector2DT<int> size;
        int alpha; // -1: nothing drawn
        int sourceWidth;
    };
    // The size comes from the normal image, or from the disabled one when that is alone. In the
    // fourth row the 40 by 10 picture is therefore stretched to 30 by 20. A disabled alpha of 0
    // still makes a call, with opacity 0, while an enabled control without a normal image makes
    // none.
    std::vector<Case> const cases = {
        {"<control image='grey' alpha='128'/>", true, {30, 20}, 128, 30},
        {"<control image='grey' alpha='128'/>", false, {30, 20}, 15, 30},
        {"<control image='grey' alpha='128' disabledalpha='0'/>", false, {30, 20}, 0, 30},
        {"<control image='grey' imagedisabled='dark' alpha='128'/>", false, {30, 20}, 128, 40},
        {"<control imagedisabled='dark'/>", true, {40, 10}, -1, 0},
        {"<control imagedisabled='dark'/>", false, {40, 10}, 255, 40},
        {"<control alpha='300'/>", true, {0, 0}, -1, 0},
    };
    for (Case const& c : cases)
    {
        SCOPED_TRACE(c.xml);
        MCustomImage image(window, MStringT<60>("Image"));
        image.LoadCustomDefinition(Element(c.xml), &repository);
        image.Set(CF::Enabled, c.enabled);
        EXPECT_EQ(image.Size, c.size);
        bool result = true;
        Calls const calls = Paint(image, &result);
        // An image returns false even when it has drawn nothing, whereas a knob without pictures
        // returns true.
        EXPECT_FALSE(result);
        ASSERT_EQ(calls.size(), c.alpha < 0 ? 0u : 1u);
        if (c.alpha < 0)
            continue;
        EXPECT_EQ(calls[0].opacity, c.alpha);
        // x2 is the last column and not one past it, so the width is x2 + 1. It tells which of the
        // two images was used: 30 for "grey" and 40 for "dark".
        EXPECT_EQ(calls[0].source.x2 + 1, c.sourceWidth);
        EXPECT_EQ(Str(calls[0].dest), Str(R(0, 0, c.size.x - 1, c.size.y - 1)));
    }
}

// Records the clicks of a button.
class ClickLog : public MEventTarget
{
public:
    void OnClick(MOnClickParams& params)
    {
        positions.push_back(params.Pos);
        senders.push_back(params.Control);
    }
    std::vector<MVector2DT<int>> positions;
    std::vector<MControl*> senders;
};

TEST(CustomButton, APressAndReleaseClickOnceAtTheReleasePosition)
{
    MControlTestRig rig({200, 120});
    // The button is made with new under the rig's window and is not deleted here.
    auto& button = *new MCustomButton(*rig.Window, MStringT<60>("Button"));
    // AutoSize is cleared before the position and size are set, because the positions below are
    // worked out from exactly these numbers.
    button.Set(MControl::ControlFlag::AutoSize, false);
    button.Position = {10, 20};
    button.Size = {60, 40};
    ClickLog log;
    rig.Initialize();
    // Without handlers a click does nothing.
    rig.Inject(MSystemEventParams::LeftPress, {30, 30});
    // The release is taken by the button although no handler is attached, and the pump then finds
    // nothing to deliver.
    EXPECT_EQ(rig.Inject(MSystemEventParams::LeftRelease, {31, 32}), 1);
    EXPECT_EQ(rig.Pump(), 0);

    button.ClickEvent.Add(&log, &ClickLog::OnClick);
    EXPECT_EQ(rig.Inject(MSystemEventParams::LeftPress, {30, 30}), 1);
    rig.Pump();
    // The press alone must not click, even after the pump has run.
    EXPECT_TRUE(log.positions.empty());
    EXPECT_EQ(rig.Inject(MSystemEventParams::LeftRelease, {35, 47}), 1);
    rig.Pump();
    ASSERT_EQ(log.positions.size(), 1u);
    // The position is that of the release, relative to the button: (35 - 10, 47 - 20) = (25, 27).
    // The press at (30, 30) would have given (20, 10).
    EXPECT_EQ(log.positions[0], MVector2DT<int>(25, 27));
    EXPECT_EQ(log.senders[0], &button);
    // The wheel and other buttons neither click nor drag.
    MSystemEventParams wheel;
    wheel.type = MSystemEventParams::Wheel;
    wheel.pos = {30, 30};
    wheel.wheel = 120;
    rig.Inject(wheel);
    rig.Inject(MSystemEventParams::RightPress, {30, 30});
    rig.Inject(MSystemEventParams::RightRelease, {30, 30});
    rig.Pump();
    // The count is still the one from the left click above, so the wheel and the right button
    // added nothing.
    EXPECT_EQ(log.positions.size(), 1u);
    EXPECT_FALSE(button.HasDragFlag(MControlValueVerticalDragging::DragFlag::Dragging));
}
} // namespace MCustomKnobTest
