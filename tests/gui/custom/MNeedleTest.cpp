// The needle, the click area that sets a parameter and the static skinned
// text: their definitions, the calls a recording drawer sees and the
// parameter changes of a press. The needle's end points are worked out as
// closed forms (a length along the direction to the "min" point).
#include "custom/MNeedle.h"

#include "core/MControlType.h"
#include "custom/MCustomText.h"
#include "events/MSystemEventParams.h"
#include "gui/custom/MSkinFixtures.h"
#include "parameters/MParameter.h"
#include "runtime/MException.h"
#include "core/MStyleEnums.h"
#include "support/gui/MControlTestRig.h"
#include "support/gui/MRecordingDrawer.h"
#include "support/gui/MStandInValue.h"
#include "support/gui/MTestText.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace MNeedleTest
{
using CF = MControl::ControlFlag;

// A parameter that records what a press does to it; its text reading
// gives the number the text holds divided by 10.
class Recorder : public MParameter
{
public:
    // The overrides that change something append to one log, so a test can compare the calls,
    // their order and their ratios as a single string.
    bool SetParameterEdited(double ratio) override
    {
        log += "edited " + std::to_string(ratio) + ";";
        edited = ratio;
        return true;
    }
    // Reading leaves no entry, so the control may ask for the value without changing the expected
    // log.
    double GetParameterEdited() override { return edited; }
    void InitializeByEdited() override { log += "initialise;"; }
    bool SetParameterProcessing(double ratio) override
    {
        log += "processing " + std::to_string(ratio) + ";";
        return true;
    }
    // The text "7" gives 0.7, a ratio that can be told apart from those written in the
    // definitions.
    double ParseParameterValueText(MStringT<60> const& text) override { return std::stod(MTestText::Str(text)) / 10.0; }
    double edited = 0.0;
    std::string log;
};

// Takes any action, so the same check serves needles, set areas and texts. An empty result means
// that no MException was thrown.
std::string Error(std::function<void()> const& action)
{
    try
    {
        action();
    }
    catch (MException const& e)
    {
        return MTestText::Str(e.GetMessage());
    }
    return "";
}

class Needles : public ::testing::Test
{
protected:
    Needles() : window(root, MStringT<60>("Window")) {}
    MNeedle& Make(std::string const& xml, MVector2DT<int> position = MVector2DT<int>())
    {
        needles.push_back(std::make_unique<MNeedle>(window, MStringT<60>("Needle"), value));
        // The position has to be set before the definition is loaded, because loading turns the
        // window coordinates of the points into coordinates relative to the control.
        needles.back()->Position = position;
        needles.back()->LoadCustomDefinition(skins.Element(xml), &skins.repository);
        return *needles.back();
    }
    std::vector<MRecordedCall> Paint(MControl& control)
    {
        MRecordingDrawer drawer(style, &control, MControlState::Enabled);
        drawer.recordShapes = true;
        // These controls do all their drawing in the background pass and return false from it, so
        // the ordinary paint pass is not run here.
        EXPECT_FALSE(control.PaintBackground(drawer));
        return drawer.calls;
    }

    MControlTestRig::FontSystem fonts;
    MTestTexturedStyle style;
    MControl root;
    MControl window;
    MSkinFixtures::Skins skins;
    MStandInValue value{0, false, 0.5};
    // Declared last so that the needles go before the value and the window they were built with.
    std::vector<std::unique_ptr<MNeedle>> needles;
};

TEST_F(Needles, TheDefinitionIsRelativeToTheControlAndDefaultsToAThickBlackLine)
{
    MNeedle& needle =
        Make("<control size='200,120' center='100,100' min='50,100' max='150,100'/>", MVector2DT<int>(10, 20));
    EXPECT_EQ(needle.ControlType, MControlType::NoBackground);
    EXPECT_TRUE(needle.Has(CF::MouseTransparent));
    EXPECT_EQ(needle.Size, MVector2DT<int>(200, 120));
    // The position 10, 20 is taken off each point: the centre 100, 100 becomes 90, 80, and the two
    // ends below shift alike.
    EXPECT_EQ(needle.Center, MVector2DT<int>(90, 80));
    EXPECT_EQ(needle.MinPoint, MVector2DT<int>(40, 80));
    EXPECT_EQ(needle.MaxPoint, MVector2DT<int>(140, 80));
    EXPECT_EQ(needle.Color, MColor(0, 0, 0, 255));
    EXPECT_EQ(needle.LineWidth, 4);
    EXPECT_EQ(needle.DisabledAlpha, 30);
    MNeedle& other = Make("<control size='2;3' center='1,1' min='0,0' max='2,2' color='FF000080' linewidth='2'/>");
    EXPECT_EQ(other.Size, MVector2DT<int>(2, 3));
    EXPECT_EQ(other.Color, MColor(255, 0, 0, 128));
    EXPECT_EQ(other.LineWidth, 2);
    // Each round leaves out one of the four required attributes and keeps the others, so the
    // message has to name exactly the one that is absent.
    for (char const* missing : {"size", "center", "min", "max"})
    {
        std::string xml = "<control";
        for (char const* name : {"size", "center", "min", "max"})
            if (std::string(name) != missing)
                xml += std::string(" ") + name + "='1,1'";
        EXPECT_EQ(Error([&] { Make(xml + "/>"); }),
                  std::string("Could not find required attribute (") + missing + ").");
    }
}

TEST_F(Needles, TheEndSwingsAlongTheLineFromMinToMaxAtTheLengthToMin)
{
    struct Case
    {
        char const* xml;
        double ratio;
        double x, y;
    };
    // The distance from the centre 100, 100 to the point 60, 60, about 56.57. At the middle ratio
    // the needle points straight up with that length, so its end is near y = 43.43, above the line
    // joining the two points.
    double const up = 40.0 * std::sqrt(2.0);
    // The ratio mixes the directions to the two points, and the result is stretched to the length
    // to "min". At 0.25 with opposite points the mix still points left, so the end is at the full
    // 50 pixels, x = 50, and not part of the way. In the last case "max" is 100 away but the end
    // lies only 10 from the centre.
    std::vector<Case> const cases = {
        // Opposite directions cancel at the middle: the end stays at the centre.
        {"<control size='1,1' center='100,100' min='50,100' max='150,100'/>", 0.5, 100.0, 100.0},
        {"<control size='1,1' center='100,100' min='50,100' max='150,100'/>", 0.25, 50.0, 100.0},
        {"<control size='1,1' center='100,100' min='50,100' max='150,100'/>", 1.0, 150.0, 100.0},
        {"<control size='1,1' center='100,100' min='60,60' max='140,60'/>", 0.5, 100.0, 100.0 - up},
        {"<control size='1,1' center='100,100' min='60,60' max='140,60'/>", 0.0, 60.0, 60.0},
        // The "max" point sets the direction only.
        {"<control size='1,1' center='0,0' min='0,10' max='100,0'/>", 1.0, 10.0, 0.0},
    };
    for (Case const& c : cases)
    {
        SCOPED_TRACE(std::string(c.xml) + " at " + std::to_string(c.ratio));
        MNeedle& needle = Make(c.xml);
        // Set after the needle is built, so the needle has to read the ratio when it paints.
        value.ratio = c.ratio;
        std::vector<MRecordedCall> const calls = Paint(needle);
        ASSERT_EQ(calls.size(), 1u);
        EXPECT_EQ(calls[0].kind, "linef");
        EXPECT_DOUBLE_EQ(calls[0].destF.x1, needle.Center.x);
        // The ends come out of a square root and a division, so they are compared with a small
        // tolerance, while the start is the centre itself.
        EXPECT_NEAR(calls[0].destF.x2, c.x, 1e-9);
        EXPECT_NEAR(calls[0].destF.y2, c.y, 1e-9);
    }
    // Ties the closed form to a plain decimal figure, so a slip in the formula would show.
    EXPECT_NEAR(up, 56.57, 0.005);
}

TEST_F(Needles, TheWidthScalesAndNeverVanishesAndADisabledNeedleFades)
{
    struct Case
    {
        char const* width;
        double scale;
        int pixels;
    };
    // The scaled width is rounded with halves going to the even number, and is at least 1: 3 * 0.5
    // = 1.5 and 5 * 0.5 = 2.5 both give 2, and a width of 0 still draws one pixel.
    for (Case const& c : {Case{"2", 1.5, 3}, Case{"0", 1.0, 1}, Case{"3", 0.5, 2}, Case{"5", 0.5, 2}})
    {
        SCOPED_TRACE(c.width);
        MNeedle& needle = Make(std::string("<control size='1,1' center='10,10' min='0,10' max='20,10' linewidth='") +
                               c.width + "'/>");
        needle.ScalePair = MVector2DT<double>(c.scale, c.scale);
        std::vector<MRecordedCall> const calls = Paint(needle);
        ASSERT_EQ(calls.size(), 1u);
        // For a line the recorded flags hold its width in pixels.
        EXPECT_EQ(calls[0].flags, c.pixels);
        EXPECT_DOUBLE_EQ(calls[0].destF.x1, 10.0 * c.scale);
    }
    MNeedle& faded = Make("<control size='1,1' center='10,10' min='0,10' max='20,10'/>");
    faded.SetEnabled(0);
    std::vector<MRecordedCall> const calls = Paint(faded);
    ASSERT_EQ(calls.size(), 1u);
    // The opaque default colour keeps its red, green and blue, and its alpha drops to the disabled
    // alpha of 30.
    EXPECT_EQ(calls[0].colour, MColor(0, 0, 0, 30));
}

TEST_F(Needles, ASetTakesItsRatioBeforeItsTextAndOnlyALeftPress)
{
    struct Case
    {
        char const* xml;
        double ratio;
    };
    // A ratio of 0 counts as given and wins over the text. A missing or negative ratio falls back
    // to the parameter's reading of the text, here 0.7.
    for (Case const& c :
         {Case{"<control size='10,10' value='7' ratio='0'/>", 0.0}, Case{"<control size='10,10' value='7'/>", 0.7},
          Case{"<control size='10,10' value='7' ratio='-1'/>", 0.7},
          Case{"<control size='10,10' value='7' ratio='0.25'/>", 0.25}})
    {
        SCOPED_TRACE(c.xml);
        // Declared before the set area, so it is still alive when the area that points to it is
        // destroyed.
        Recorder parameter;
        MCustomSet set(window, MStringT<60>("Set"));
        set.Parameter = &parameter;
        set.LoadCustomDefinition(skins.Element(c.xml), &skins.repository);
        EXPECT_EQ(set.Size, MVector2DT<int>(10, 10));
        EXPECT_EQ(MTestText::Str(set.ValueText), "7");
        MSystemEventParams event;
        event.type = MSystemEventParams::RightPress;
        set.Event(event);
        // The right press must leave no trace; the same event is then sent again as a left press.
        EXPECT_EQ(parameter.log, "");
        event.type = MSystemEventParams::LeftPress;
        EXPECT_EQ(set.Event(event), 1);
        std::string const r = std::to_string(c.ratio);
        // The order matters: the edited value is stored first, then the parameter initialises from
        // it, then the same ratio goes to processing. Both sides use std::to_string, so 0.7
        // appears as 0.700000 in each.
        EXPECT_EQ(parameter.log, "edited " + r + ";initialise;processing " + r + ";");
        EXPECT_EQ(set.GetCursor(MVector2DT<int>(), nullptr), MStdCursor::Link);
        std::vector<MRecordedCall> const calls = Paint(set);
        // The area is invisible: it reacts to the pointer but draws nothing.
        EXPECT_TRUE(calls.empty());
    }
    MCustomSet set(window, MStringT<60>("Set"));
    // No repository is passed, since the definition of a set area names no image.
    EXPECT_EQ(Error([&] { set.LoadCustomDefinition(skins.Element("<control size='1,1'/>"), nullptr); }),
              "Could not find required attribute (value).");
    EXPECT_EQ(Error([&] { set.LoadCustomDefinition(skins.Element("<control value='1'/>"), nullptr); }),
              "Could not find required attribute (size).");
}

TEST_F(Needles, ACustomTextDrawsItsPreparedTextShiftedByTheScale)
{
    MCustomText text(window, MStringT<60>("Text"));
    EXPECT_EQ(text.ControlType, MControlType::NoBackground);
    EXPECT_TRUE(text.Has(CF::MouseTransparent));
    text.LoadCustomDefinition(skins.Element("<control size='80,20' text='Early^late' color='10203080' "
                                            "fontshift='3,-2' fontlayout='Left'/>"),
                              nullptr);
    EXPECT_EQ(text.Size, MVector2DT<int>(80, 20));
    text.ScalePair = MVector2DT<double>(1.5, 2.0);
    std::vector<MRecordedCall> calls = Paint(text);
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].kind, "text");
    // The caret in the definition becomes a line break.
    EXPECT_EQ(calls[0].text, "Early\nlate");
    EXPECT_EQ(calls[0].flags, 8);
    EXPECT_EQ(calls[0].colour, MColor(0x10, 0x20, 0x30, 0x80));
    // The shift is scaled per axis and rounded: 3 * 1.5 = 4.5 gives 4, and -2 * 2 gives -4. It
    // moves the rectangle 0, 0 to 79, 19 without changing its size.
    EXPECT_EQ(calls[0].dest, MRectT<int>(4, -4, 83, 15));
    text.SetEnabled(0);
    calls = Paint(text);
    ASSERT_EQ(calls.size(), 1u);
    // The fade multiplies the text's own alpha instead of replacing it: 128 becomes 129 * 30 /
    // 256, cut to 15.
    EXPECT_EQ(calls[0].colour.A, (129 * 30) >> 8);

    MCustomText empty(window, MStringT<60>("Empty"));
    empty.LoadCustomDefinition(skins.Element("<control size='80,20'/>"), nullptr);
    // The text is optional, and without it no call reaches the drawer; the size stays required, as
    // the next check shows.
    EXPECT_TRUE(Paint(empty).empty());
    EXPECT_EQ(Error([&] { empty.LoadCustomDefinition(skins.Element("<control text='a'/>"), nullptr); }),
              "Could not find required attribute (size).");
}
} // namespace MNeedleTest
