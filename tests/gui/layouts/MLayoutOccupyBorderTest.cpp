// The occupy-border layout: margins in standard units around the free
// area, never inverting it, and its share of the minimal size.
#include "layouts/MLayoutOccupyBorder.h"

#include "streams/MMemoryStream.h"
#include "support/gui/MLayoutTestRig.h"
#include "xml/MXmlItem.h"

#include <gtest/gtest.h>

#include <string>

namespace MLayoutOccupyBorderTest
{
using namespace MLayoutTestRig;

class Fixture : public ::testing::Test
{
protected:
    Rig rig;
    MControl& window = *rig.window;
};

using OccupyBorder = Fixture;

TEST_F(OccupyBorder, InsetsInStandardUnitsLeaveTheAreaInsideNeverInverted)
{
    struct Case
    {
        int scale;
        int l, t, r, b;
        R area, expected;
    } const cases[] = {
        {2, 3, 4, 5, 6, {0, 0, 99, 99}, {6, 8, 89, 87}},
        // 10 on each side of 15 pixels: one pixel is left.
        {1, 10, 10, 10, 10, {0, 0, 14, 99}, {10, 10, 10, 89}},
        {1, 10, 60, 10, 60, {20, 30, 34, 129}, {30, 90, 30, 90}},
        {2, 0, 16, 0, 0, {0, 0, 99, 99}, {0, 32, 99, 99}},
    };
    for (auto const& c : cases)
    {
        rig.style.StandardScale = c.scale;
        auto& border = *new MLayoutOccupyBorder(window, c.l, c.t, c.r, c.b);
        EXPECT_EQ(border.ExecuteLayout(window, c.area), c.expected);
        window.ClearLayouts();
    }
}

// hx = 2 x (3 + 5) = 16 and hy = 2 x (4 + 6) = 20 are taken from the inner
// minimum and added to the used size, each in its turn.
TEST_F(OccupyBorder, TheMarginsAddToTheUsedSizeAndRaiseTheInnerMinimum)
{
    auto& border = *new MLayoutOccupyBorder(window, 3, 4, 5, 6);
    int v[8] = {10, 20, 5, 7, 1, 1, 1, 1};
    border.GetMinSize(window, v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7]);
    int const expected[8] = {26, 40, 0, 20, 0, 0, 0, 0};
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(v[i], expected[i]) << i;
}

TEST_F(OccupyBorder, ReadsItsFourInsetsAndPlacesNoControl)
{
    auto& border = *new MLayoutOccupyBorder(window);
    std::string xml = "<occupyborder layoutspace=\"2\" x1=\"1\" y1=\"2\" x2=\"3\" y2=\"4\"/>";
    MMemoryStream stream;
    stream.Write(xml.data(), static_cast<long long>(xml.size()));
    stream.Seek(0, MStream::FromStart);
    MXmlItem element;
    element.LoadXML(stream);
    border.LoadDefinition(element);
    EXPECT_EQ(border.layoutSpace, 2);
    EXPECT_EQ(border.left, 1);
    EXPECT_EQ(border.top, 2);
    EXPECT_EQ(border.right, 3);
    EXPECT_EQ(border.bottom, 4);
    MXmlItem none;
    border.LoadDefinition(none);
    EXPECT_EQ(border.bottom, 4);

    MControl& control = rig.Control({10, 10});
    control.Position = {3, 4};
    border.Add(control);
    EXPECT_EQ(border.controls.GetCount(), 0);
    EXPECT_EQ(control.Layout, nullptr);
    border.ExecuteLayout(window, R(0, 0, 99, 99));
    EXPECT_EQ(RectOf(control), R(3, 4, 12, 13));
}
} // namespace MLayoutOccupyBorderTest
