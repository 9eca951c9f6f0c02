// The skinned XY pad: its definition (handle size, border forms, circle
// flag, the required image and size), the field inset it stores while it
// paints and the field it hands the base, and the calls a recording drawer
// sees (background colour, corner lines only on a circular pad that asks
// for them, the handle centred on the point, the disabled alpha). Expected
// numbers are worked out by hand.
#include "custom/MCustomXYPad.h"

#include "core/MControlType.h"
#include "gui/custom/MSkinFixtures.h"
#include "runtime/MException.h"
#include "support/gui/MControlTestRig.h"
#include "support/gui/MRecordingDrawer.h"
#include "support/gui/MStandInValue.h"
#include "support/gui/MTestText.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace MCustomXYPadTest
{
using R = MRectT<int>;
using V = MVector2DT<int>;

class Pads : public ::testing::Test
{
protected:
    Pads() : window(root, MStringT<60>("Window"))
    {
        skins.Add("cross", MSkinFixtures::Frames(24, 24, 1));
        skins.Add("field", MSkinFixtures::Frames(100, 100, 1));
    }
    // Each call adds a new pad, and the reference stays valid when the vector grows because the
    // vector holds pointers. The pad is stored before its definition is loaded, so a definition
    // that throws still leaves a pad behind in the vector.
    MCustomXYPad& Make(std::string const& xml)
    {
        pads.push_back(std::make_unique<MCustomXYPad>(window, MStringT<60>("Pad"), &x, &y));
        pads.back()->LoadCustomDefinition(skins.Element(xml), &skins.repository);
        return *pads.back();
    }
    // Gives the message of the MException that loading throws, or an empty string when loading
    // succeeds, which then fails the comparison with the expected message. Exceptions of other
    // types pass through to the test.
    std::string Error(std::string const& xml)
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
    std::vector<MRecordedCall> Paint(MCustomXYPad& pad)
    {
        // The drawer is given the enabled state even for a disabled pad, so a fade seen in the
        // calls does not come from this argument.
        MRecordingDrawer drawer(style, &pad, MControlState::Enabled);
        drawer.recordShapes = true;
        // Both passes go to one drawer, background first, so a background fill is recorded ahead
        // of the handle.
        EXPECT_TRUE(pad.PaintBackground(drawer));
        pad.Paint(drawer);
        return drawer.calls;
    }

    MControlTestRig::FontSystem fonts;
    MTestTexturedStyle style;
    MControl root;
    MControl window;
    MSkinFixtures::Skins skins;
    MStandInValue x{0, false, 0.5};
    MStandInValue y{0, false, 0.5};
    // Declared last so that the pads are destroyed first, while the window and the values they
    // were given still exist.
    std::vector<std::unique_ptr<MCustomXYPad>> pads;
};

TEST_F(Pads, TheDefinitionReadsItsDefaultsAndBothBorderForms)
{
    MCustomXYPad& pad = Make("<control image='cross' size='200,100'/>");
    EXPECT_EQ(pad.ControlType, MControlType::NoBackground);
    EXPECT_TRUE(pad.Has(MControl::ControlFlag::HoverHighlight));
    EXPECT_EQ(pad.GetCornerCount(), 4);
    EXPECT_TRUE(pad.HasPadFlag(MXYPad::PadFlag::YUpwards));
    EXPECT_EQ(pad.Size, V(200, 100));
    // Without a handlesize the handle takes the size of the image, here 24 by 24.
    EXPECT_EQ(pad.HandleSize, V(24, 24));
    EXPECT_EQ(pad.Border, V(0, 0));
    EXPECT_EQ(pad.BackgroundColor.A, 0);
    EXPECT_EQ(pad.LineColor, MColor(0, 0, 0, 255));
    EXPECT_EQ(pad.ColoredLines, 1);
    EXPECT_EQ(pad.PaintLines, 0);
    EXPECT_FALSE(pad.HasPadFlag(MXYPad::PadFlag::Circle));
    EXPECT_EQ(Make("<control image='cross' size='1,1' border='4;6'/>").Border, V(4, 6));
    // A single border number sets x only and leaves y at 0, unlike a single handlesize below,
    // which sets both axes.
    EXPECT_EQ(Make("<control image='cross' size='1,1' border='5'/>").Border, V(5, 0));
    MCustomXYPad& other = Make("<control image='cross' size='384;384' handlesize='2' circle='3' colorlines='FF0000' "
                               "colorbg='00FF0080' resize='1.5' bitmapalpha='300'/>");
    EXPECT_EQ(other.Size, V(384, 384));
    EXPECT_EQ(other.HandleSize, V(2, 2));
    EXPECT_TRUE(other.HasPadFlag(MXYPad::PadFlag::Circle));
    EXPECT_EQ(other.LineColor, MColor(255, 0, 0, 255));
    // The last two of eight hex digits are the alpha, 80 being 128; the six-digit line colour
    // above comes out opaque.
    EXPECT_EQ(other.BackgroundColor, MColor(0, 255, 0, 128));
    EXPECT_EQ(other.Resize, 1.5);
    // The alpha keeps only the low byte instead of stopping at 255: 300 becomes 44.
    EXPECT_EQ(other.BitmapAlpha, 300 & 0xff);
    EXPECT_EQ(Error("<control size='1,1'/>"), "No images are available for an XY pad.");
    // An image name that the repository does not hold gives the same message as no image at all.
    EXPECT_EQ(Error("<control image='nothing' size='1,1'/>"), "No images are available for an XY pad.");
    EXPECT_EQ(Error("<control image='cross'/>"), "Could not find required attribute (size).");
}

TEST_F(Pads, TheFieldIsInsetByHalfTheHandleAndTheBorder)
{
    struct Case
    {
        char const* xml;
        double scale;
        V inset;
    };
    // The inset per axis is half the resized handle plus the border, times the scale. With border
    // 4;6 at scale 2 that is (12 + 4) * 2 = 32 and (12 + 6) * 2 = 36. In the last case the handle
    // of 3 is doubled to 6 before it is halved, giving 3.
    for (Case const& c : {Case{"<control image='cross' size='200,100'/>", 1.0, V(12, 12)},
                          Case{"<control image='cross' size='200,100'/>", 2.0, V(24, 24)},
                          Case{"<control image='cross' size='200,100' border='4;6'/>", 1.0, V(16, 18)},
                          Case{"<control image='cross' size='200,100' border='4;6'/>", 2.0, V(32, 36)},
                          Case{"<control image='cross' size='200,100' handlesize='2'/>", 1.0, V(1, 1)},
                          Case{"<control image='cross' size='200,100' handlesize='3' resize='2'/>", 1.0, V(3, 3)}})
    {
        SCOPED_TRACE(std::string(c.xml) + " at " + std::to_string(c.scale));
        MCustomXYPad& pad = Make(c.xml);
        pad.ScalePair = MVector2DT<double>(c.scale, c.scale);
        // The size and the client rectangle are the same at every scale, so only the inset differs
        // between the cases.
        pad.Size = V(200, 100);
        pad.ClientRect = R(0, 0, 199, 99);
        Paint(pad);
        EXPECT_EQ(pad.FieldInset, c.inset);
        // Rectangles include their right and bottom edges, so 200 by 100 ends at 199, 99 and an
        // inset of 12 leaves a field of 12, 12 to 187, 87.
        EXPECT_EQ(pad.GetFieldRect(), R(c.inset.x, c.inset.y, 199 - c.inset.x, 99 - c.inset.y));
    }
    MCustomXYPad& pad = Make("<control image='cross' size='1,1'/>");
    pad.ScalePair = MVector2DT<double>(1.5, 1.0);
    // Halves round to the even number: 7.5 goes up to 8, while 4.5 below goes down to 4.
    EXPECT_EQ(pad.ScaleX(5), 8);
    EXPECT_EQ(pad.ScaleX(3), 4);
}

TEST_F(Pads, TheHandleIsCentredOnThePointAndFadesWhenDisabled)
{
    MCustomXYPad& pad = Make("<control image='cross' size='200,100'/>");
    pad.ClientRect = R(0, 0, 199, 99);
    std::vector<MRecordedCall> calls = Paint(pad);
    // The default background is transparent and lines are off, so the handle is the only call.
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].kind, "stretch");
    MVector2DT<double> const point = pad.GetPointPos();
    // The point comes from the pad itself, so this checks the centring alone: its position is cut
    // to whole pixels and half of the 24 pixel handle is taken off.
    V const at(int(point.x) - 12, int(point.y) - 12);
    EXPECT_EQ(calls[0].dest, R(at.x, at.y, at.x + 23, at.y + 23));
    EXPECT_EQ(calls[0].source, R(0, 0, 23, 23));
    EXPECT_EQ(calls[0].opacity, 255);
    pad.SetEnabled(0);
    calls = Paint(pad);
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].opacity, 30);
}

TEST_F(Pads, LinesOnlyOnACircularPadThatAsksAndNoFillWhenTransparent)
{
    struct Case
    {
        char const* attributes;
        bool lines;
        int fills;
    };
    // Neither circle nor paintlines is enough alone to get lines. The fill depends on the alpha:
    // red with alpha 00 draws nothing, red with alpha 80 fills once.
    for (Case const& c :
         {Case{" circle='1' paintlines='1'", true, 0}, Case{" paintlines='1'", false, 0}, Case{" circle='1'", false, 0},
          Case{" colorbg='FF000000'", false, 0}, Case{" colorbg='FF000080'", false, 1}})
    {
        SCOPED_TRACE(c.attributes);
        MCustomXYPad& pad = Make(std::string("<control image='cross' size='200,200'") + c.attributes + "/>");
        pad.ClientRect = R(0, 0, 199, 199);
        std::vector<MRecordedCall> const calls = Paint(pad);
        int lines = 0, fills = 0, stretches = 0;
        for (MRecordedCall const& call : calls)
        {
            // The conditional binds more loosely than the or, so either kind of line adds one.
            lines += call.kind == "line" || call.kind == "linef" ? 1 : 0;
            fills += call.kind == "fill" ? 1 : 0;
            stretches += call.kind == "stretch" ? 1 : 0;
        }
        EXPECT_EQ(lines > 0, c.lines);
        EXPECT_EQ(fills, c.fills);
        EXPECT_EQ(stretches, 1);
        if (c.fills == 1)
        {
            // The fill is the first call, beneath the handle, and covers the whole client
            // rectangle and not just the inset field.
            EXPECT_EQ(calls[0].dest, R(0, 0, 199, 199));
            EXPECT_EQ(calls[0].colour, MColor(255, 0, 0, 128));
        }
    }
}
} // namespace MCustomXYPadTest
