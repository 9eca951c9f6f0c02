// The corner layout: corner cells and bands framing the free area, the
// targets of its controls' definitions, displaced and destroyed corner
// controls. Spacing 2 unless a case says otherwise (the rig's style).
#include "layouts/MLayoutCorner.h"

#include "definitions/MControlXmlLoader.h"
#include "runtime/MException.h"
#include "streams/MMemoryStream.h"
#include "support/gui/MLayoutTestRig.h"
#include "support/gui/MTestDefinitions.h"
#include "xml/MXmlItem.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>

namespace MLayoutCornerTest
{
using namespace MLayoutTestRig;

std::unique_ptr<MXmlItem> Target(char const* target)
{
    std::string xml = std::string("<testcontrol target=\"") + target + "\"/>";
    MMemoryStream stream;
    stream.Write(xml.data(), static_cast<long long>(xml.size()));
    stream.Seek(0, MStream::FromStart);
    auto item = std::make_unique<MXmlItem>();
    item->LoadXML(stream);
    return item;
}

class Fixture : public ::testing::Test
{
protected:
    // A control of minimal size (w, h) that fills what it gets, joined to
    // the corner layout under target.
    MControl& Join(MLayoutCorner& corner, char const* target, V minimal)
    {
        MControl& c = rig.Control({0, 0}, {100, 100});
        c.MinimalSize = minimal;
        corner.LoadControlDefinition(c, *Target(target));
        return c;
    }

    Rig rig;
    MControl& window = *rig.window;
};

using CornerLayout = Fixture;

// The one corner control of 20 x 10 with spacing 1: its cell in the
// corner, the free area one spacing beyond it on both sides it takes.
TEST_F(CornerLayout, ATopLeftControlTakesItsCellAndTheAreaStartsOneSpacingBeyond)
{
    auto& corner = *new MLayoutCorner(window);
    corner.layoutSpace = -1;
    MControl& c = Join(corner, "corner0", {20, 10});
    EXPECT_EQ(c.LayoutPlacement, 0);
    EXPECT_EQ(corner.ExecuteLayout(window, R(10, 20, 209, 119)), R(31, 31, 209, 119));
    EXPECT_EQ(RectOf(c), R(10, 20, 29, 29));
}

// Four corners and four bands of one control each. The bands need (with
// their own spacing): left 16 + 2 wide and 40 high, right 12 + 2 and 30,
// top 6 + 2 high and 50 wide, bottom 14 + 2 and 40; the corners raise the
// frame to left 24, top 12, right 30, bottom 16.
TEST_F(CornerLayout, CornersAndBandsFrameTheAreaAndReturnWhatIsInside)
{
    auto& corner = *new MLayoutCorner(window);
    MControl* corners[4] = {&Join(corner, "corner0", {20, 10}), &Join(corner, "corner1", {30, 12}),
                            &Join(corner, "corner2", {24, 8}), &Join(corner, "corner3", {10, 16})};
    MControl& left = Join(corner, "left", {16, 40});
    MControl& top = Join(corner, "top", {50, 6});
    MControl& right = Join(corner, "right", {12, 30});
    MControl& bottom = Join(corner, "bottom", {40, 14});
    EXPECT_EQ(corner.controls.GetCount(), 4);
    EXPECT_EQ(left.Layout, &corner.leftBand);
    EXPECT_EQ(bottom.Layout, &corner.bottomBand);

    int l, t, r, b, bandMinWidth, bandMinHeight;
    corner.GetBorderSizes(window, l, t, r, b, bandMinWidth, bandMinHeight);
    EXPECT_EQ(l, 24);
    EXPECT_EQ(t, 12);
    EXPECT_EQ(r, 30);
    EXPECT_EQ(b, 16);
    EXPECT_EQ(bandMinWidth, 50);
    EXPECT_EQ(bandMinHeight, 40);

    EXPECT_EQ(corner.ExecuteLayout(window, R(0, 0, 199, 99)), R(26, 14, 167, 81));
    R const cells[4] = {{0, 0, 23, 11}, {170, 0, 199, 11}, {0, 84, 23, 99}, {170, 84, 199, 99}};
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(RectOf(*corners[i]), cells[i]) << i;
    EXPECT_EQ(RectOf(left), R(0, 14, 23, 81));
    EXPECT_EQ(RectOf(top), R(26, 0, 167, 11));
    EXPECT_EQ(RectOf(right), R(170, 14, 199, 81));
    EXPECT_EQ(RectOf(bottom), R(26, 84, 167, 99));

    // Two corners per side and per edge: two spacings each way.
    int v[8] = {0, 0, 0, 0, 9, 9, 9, 9};
    corner.GetMinSize(window, v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7]);
    int const expected[8] = {2 * 2 + 24 + 30, 2 * 2 + 12 + 16, 50, 40, 0, 0, 0, 0};
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(v[i], expected[i]) << i;

    // A hidden corner: its band beside it is not moved away from it.
    corners[0]->Set(CF::Visible, false);
    EXPECT_EQ(corner.ExecuteLayout(window, R(0, 0, 199, 99)), R(26, 14, 167, 81));
    EXPECT_EQ(RectOf(left), R(0, 12, 23, 81));
    EXPECT_EQ(RectOf(top), R(24, 0, 167, 11));
}

TEST_F(CornerLayout, TargetsAreReadInAnyCaseAndAMissingOrUnknownOneThrows)
{
    auto& corner = *new MLayoutCorner(window);
    MControl& a = Join(corner, "Corner2", {5, 5});
    MControl& b = Join(corner, "TOP", {5, 5});
    EXPECT_EQ(corner.corners[MLayoutCorner::BottomLeft], &a);
    EXPECT_EQ(b.Layout, &corner.topBand);

    struct Case
    {
        char const* xml;
        char const* message;
    } const cases[] = {
        {"<testcontrol target=\"center\"/>", "Invalid target for corner layout."},
        {"<testcontrol/>", "Could not find required attribute (target)."},
    };
    for (auto const& c : cases)
    {
        MControl& control = rig.Control({0, 0});
        MMemoryStream stream;
        stream.Write(c.xml, static_cast<long long>(std::string(c.xml).size()));
        stream.Seek(0, MStream::FromStart);
        MXmlItem element;
        element.LoadXML(stream);
        try
        {
            corner.LoadControlDefinition(control, element);
            ADD_FAILURE() << c.xml;
        }
        catch (MException const& e)
        {
            EXPECT_EQ(e.GetMessage(), MStringT<60>(c.message));
        }
        EXPECT_EQ(control.Layout, nullptr);
        EXPECT_FALSE(control.Has(CF::IsClientControl));
    }
    EXPECT_EQ(corner.controls.GetCount(), 1);
}

TEST_F(CornerLayout, ASecondControlInACornerDisplacesTheFirstAndAddPlacesNothing)
{
    auto& corner = *new MLayoutCorner(window);
    MControl& first = Join(corner, "corner1", {20, 10});
    first.Position = {1, 2};
    first.Size = {3, 4};
    MControl& second = Join(corner, "corner1", {30, 12});
    EXPECT_EQ(corner.corners[MLayoutCorner::TopRight], &second);
    EXPECT_EQ(first.Layout, nullptr);
    EXPECT_FALSE(first.Has(CF::IsClientControl));
    MControl& added = rig.Control({7, 8});
    added.Position = {5, 6};
    corner.Add(added);
    EXPECT_EQ(added.Layout, nullptr);

    corner.ExecuteLayout(window, R(0, 0, 99, 99));
    EXPECT_EQ(RectOf(second), R(70, 0, 99, 11));
    EXPECT_EQ(RectOf(first), R(1, 2, 3, 5));
    EXPECT_EQ(RectOf(added), R(5, 6, 11, 13));
}

// A corner slot used to keep its control after the control was destroyed
// or had left the layout; the next pass then used it (the sanitizer tree
// reports it).
TEST_F(CornerLayout, ADestroyedOrMovedControlLeavesItsCornerEmpty)
{
    auto& corner = *new MLayoutCorner(window);
    MControl& doomed = Join(corner, "corner0", {20, 10});
    MControl& band = Join(corner, "left", {10, 10});
    delete &doomed;
    delete &band;
    EXPECT_EQ(corner.corners[MLayoutCorner::TopLeft], nullptr);
    EXPECT_EQ(corner.controls.GetCount(), 0);
    EXPECT_EQ(corner.leftBand.controls.GetCount(), 0);
    EXPECT_EQ(corner.ExecuteLayout(window, R(0, 0, 99, 99)), R(0, 0, 99, 99));

    // Moved to another corner, to a band, to another layout: no corner and
    // no list keeps it twice, and destroying it leaves nothing behind.
    MControl& moving = Join(corner, "corner0", {20, 10});
    corner.LoadControlDefinition(moving, *MLayoutCornerTest::Target("corner3"));
    EXPECT_EQ(corner.corners[MLayoutCorner::TopLeft], nullptr);
    EXPECT_EQ(corner.corners[MLayoutCorner::BottomRight], &moving);
    EXPECT_EQ(corner.controls.GetCount(), 1);
    corner.LoadControlDefinition(moving, *MLayoutCornerTest::Target("right"));
    EXPECT_EQ(corner.corners[MLayoutCorner::BottomRight], nullptr);
    EXPECT_EQ(corner.controls.GetCount(), 0);
    corner.LoadControlDefinition(moving, *MLayoutCornerTest::Target("corner2"));
    EXPECT_EQ(corner.rightBand.controls.GetCount(), 0);
    auto& other = *new MLayout(window);
    other.Add(moving);
    EXPECT_EQ(corner.corners[MLayoutCorner::BottomLeft], nullptr);
    delete &moving;
    EXPECT_EQ(other.controls.GetCount(), 0);
    int v[8] = {};
    corner.GetMinSize(window, v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7]);
    EXPECT_EQ(corner.ExecuteLayout(window, R(0, 0, 99, 99)), R(0, 0, 99, 99));
}

TEST_F(CornerLayout, ResizabilityIsTheBandsAlone)
{
    auto& corner = *new MLayoutCorner(window);
    auto& resizing = Rig::Setup(*new Resizing(window, 3), {0, 0}, {100, 100}, {0, 0});
    corner.LoadControlDefinition(resizing, *MLayoutCornerTest::Target("corner0"));
    EXPECT_EQ(corner.DetectResizability(), 0);
    auto& wide = Rig::Setup(*new Resizing(window, 3), {0, 0}, {100, 0}, {0, 0});
    corner.LoadControlDefinition(wide, *MLayoutCornerTest::Target("bottom"));
    EXPECT_EQ(corner.DetectResizability(), 1);
}

TEST_F(CornerLayout, TheCornerElementTakesItsControlsByTargetAndTheirSpace)
{
    MTestDefinitions::Register();
    std::string xml = "<window><corner layoutspace='1'>"
                      "<testcontrol id='a' target='corner3'/>"
                      "<testcontrol id='b' target='left' space='4'/>"
                      "</corner></window>";
    std::replace(xml.begin(), xml.end(), '\'', '"');
    MMemoryStream stream;
    stream.Write(xml.data(), static_cast<long long>(xml.size()));
    stream.Seek(0, MStream::FromStart);
    MXmlItem definition;
    definition.LoadXML(stream);
    window.LoadDefinition(definition);
    ASSERT_EQ(window.Layouts.GetCount(), 1);
    auto* corner = dynamic_cast<MLayoutCorner*>(window.Layouts[0]);
    ASSERT_NE(corner, nullptr);
    EXPECT_EQ(corner->layoutSpace, 1);
    ASSERT_NE(corner->corners[MLayoutCorner::BottomRight], nullptr);
    EXPECT_EQ(corner->corners[MLayoutCorner::BottomRight]->ID, MStringT<60>("a"));
    ASSERT_EQ(corner->leftBand.controls.GetCount(), 1);
    EXPECT_EQ(corner->leftBand.controls[0]->ExtraSpace, 4);
}
} // namespace MLayoutCornerTest
