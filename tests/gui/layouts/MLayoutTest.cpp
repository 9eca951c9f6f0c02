// The layout framework: the base's fields and definition attributes, the
// link between a control and the layout that holds it, the two size
// computers, the size protocol of the plain layout and the layout element
// creators of GUI definitions.
#include "layouts/MLayout.h"

#include "definitions/MControlXmlLoader.h"
#include "layouts/MLayoutClient.h"
#include "layouts/MLayoutOccupyBorder.h"
#include "layouts/MLayoutSide.h"
#include "layouts/MLayoutSwitch.h"
#include "streams/MMemoryStream.h"
#include "support/gui/MLayoutTestRig.h"
#include "support/gui/MTestDefinitions.h"
#include "xml/MXmlItem.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace MLayoutTest
{
using namespace MLayoutTestRig;

std::unique_ptr<MXmlItem> Parse(std::string xml)
{
    std::replace(xml.begin(), xml.end(), '\'', '"');
    MMemoryStream stream;
    stream.Write(xml.data(), static_cast<long long>(xml.size()));
    stream.Seek(0, MStream::FromStart);
    auto item = std::make_unique<MXmlItem>();
    item->LoadXML(stream);
    return item;
}

std::vector<MControl*> ControlsOf(MLayout const& layout)
{
    std::vector<MControl*> out;
    for (int i = 0; i < layout.controls.GetCount(); ++i)
        out.push_back(layout.controls[i]);
    return out;
}

MControl* FindControl(MControl& parent, char const* id)
{
    for (int i = 0; i < parent.SubControls.GetCount(); ++i)
        if (parent.SubControls[i]->ID == MStringT<60>(id))
            return parent.SubControls[i];
    return nullptr;
}

class Fixture : public ::testing::Test
{
protected:
    Rig rig;
    MControl& window = *rig.window;
};

using LayoutFramework = Fixture;

TEST_F(LayoutFramework, StartsEmptyAttachedToItsOwnerAndReadsItsThreeAttributes)
{
    auto* first = new MLayout(window);
    auto* second = new MLayout(window);
    ASSERT_EQ(window.Layouts.GetCount(), 2);
    EXPECT_EQ(window.Layouts[0], first);
    EXPECT_EQ(window.Layouts[1], second);
    EXPECT_EQ(first->controls.GetCount(), 0);
    EXPECT_EQ(first->layoutSpace, 0);
    EXPECT_EQ(first->defaultBorderX, -1);
    EXPECT_EQ(first->defaultBorderY, -1);

    first->LoadDefinition(*Parse("<top layoutspace='-3' deflayoutborderx='4' deflayoutbordery='0'/>"));
    EXPECT_EQ(first->layoutSpace, -3);
    EXPECT_EQ(first->defaultBorderX, 4);
    EXPECT_EQ(first->defaultBorderY, 0);
    // Missing attributes leave what is there.
    first->LoadDefinition(*Parse("<top deflayoutbordery='7'/>"));
    EXPECT_EQ(first->layoutSpace, -3);
    EXPECT_EQ(first->defaultBorderX, 4);
    EXPECT_EQ(first->defaultBorderY, 7);

    MLayout detached;
    EXPECT_EQ(window.Layouts.GetCount(), 2);
}

TEST_F(LayoutFramework, DefaultBordersApplyToControlsAddedAfterwardsOnlyAndMinusOneChangesNothing)
{
    MLayout& layout = *new MLayout(window);
    MControl& before = rig.Control({10, 10});
    before.LayoutBorder = {7, 8};
    layout.Add(before);
    layout.LoadDefinition(*Parse("<top deflayoutborderx='0'/>"));
    MControl& after = rig.Control({10, 10});
    after.LayoutBorder = {7, 8};
    layout.Add(after);
    EXPECT_EQ(before.LayoutBorder, V(7, 8));
    EXPECT_EQ(after.LayoutBorder, V(0, 8));

    layout.defaultBorderX = -1;
    layout.defaultBorderY = 3;
    MControl& third = rig.Control({10, 10});
    third.LayoutBorder = {7, 8};
    layout.Add(third);
    EXPECT_EQ(third.LayoutBorder, V(7, 3));
}

TEST_F(LayoutFramework, AddRegistersAndResetsTheExtraSpaceUnregisterKeepsTheOthersInOrder)
{
    MLayout& layout = *new MLayout(window);
    MControl& a = rig.Control({10, 10});
    MControl& b = rig.Control({10, 10});
    MControl& c = rig.Control({10, 10});
    a.ExtraSpace = 9;
    for (MControl* control : {&a, &b, &c})
        layout.Add(*control);
    EXPECT_EQ(ControlsOf(layout), (std::vector<MControl*>{&a, &b, &c}));
    EXPECT_EQ(a.ExtraSpace, 0);
    EXPECT_EQ(a.Layout, &layout);
    EXPECT_TRUE(a.Has(CF::IsClientControl));

    layout.Delete(b);
    EXPECT_EQ(ControlsOf(layout), (std::vector<MControl*>{&a, &c}));
    EXPECT_EQ(b.Layout, nullptr);
    EXPECT_FALSE(b.Has(CF::IsClientControl));

    // A control that the list does not hold: the list stays, the control's
    // mark and layout are cleared all the same.
    b.Layout = &layout;
    b.Set(CF::IsClientControl, true);
    layout.UnregisterControl(b);
    EXPECT_EQ(ControlsOf(layout), (std::vector<MControl*>{&a, &c}));
    EXPECT_EQ(b.Layout, nullptr);
    EXPECT_FALSE(b.Has(CF::IsClientControl));
}

// A control added to a second layout used to stay in the first one's list
// and dangle there once destroyed; the sanitizer tree shows a read of it.
TEST_F(LayoutFramework, AddingToASecondLayoutTakesTheControlOutOfTheFirst)
{
    auto& first = *new MLayoutTop(window);
    auto& second = *new MLayoutVertical(window);
    MControl& a = rig.Control({10, 10});
    MControl& b = rig.Control({10, 10});
    first.Add(a);
    first.Add(b);
    second.Add(a);
    EXPECT_EQ(ControlsOf(first), std::vector<MControl*>{&b});
    EXPECT_EQ(ControlsOf(second), std::vector<MControl*>{&a});
    EXPECT_EQ(a.Layout, &second);
    EXPECT_TRUE(a.Has(CF::IsClientControl));

    // Added again to the layout that holds it: once, at the end.
    second.Add(b);
    second.Add(a);
    EXPECT_EQ(ControlsOf(second), (std::vector<MControl*>{&b, &a}));
    EXPECT_EQ(first.controls.GetCount(), 0);

    delete &a;
    EXPECT_EQ(ControlsOf(second), std::vector<MControl*>{&b});
    R const area(0, 0, 99, 99);
    EXPECT_EQ(first.ExecuteLayout(window, area), area);
    second.ExecuteLayout(window, area);
    EXPECT_EQ(RectOf(b), area);
}

TEST_F(LayoutFramework, DestroyingALayoutUnregistersItsControls)
{
    MControl& a = rig.Control({10, 10});
    MControl& b = rig.Control({10, 10});
    auto& layout = *new MLayoutHorizontal(window);
    layout.Add(a);
    layout.Add(b);
    window.ClearLayouts();
    for (MControl* control : {&a, &b})
    {
        EXPECT_EQ(control->Layout, nullptr);
        EXPECT_FALSE(control->Has(CF::IsClientControl));
    }
    // And destroying the owner destroys its layouts before its controls.
    auto& again = *new MLayoutHorizontal(window);
    again.Add(a);
    rig.window.reset();
}

TEST_F(LayoutFramework, SizeComputersMeasureCurrentAndMinimalExtentsWithBorders)
{
    struct Case
    {
        char const* name;
        V size, minimal, collapsedSize, ratio;
        bool collapsed, plastic;
        int currentW, currentH, minimalW, minimalH;
    } const cases[] = {
        {"plain", {30, 10}, {20, 15}, {40, 6}, {100, 100}, false, false, 32, 19, 22, 19},
        {"ratio 0 keeps the size", {30, 10}, {20, 15}, {40, 6}, {0, 0}, false, false, 32, 19, 32, 19},
        {"plastic counts its minimal size", {30, 10}, {20, 15}, {40, 6}, {0, 0}, false, true, 22, 19, 22, 19},
        {"collapsed ignores the minimal height", {30, 10}, {20, 15}, {40, 6}, {100, 100}, true, false, 42, 10, 42, 10},
        {"collapsed and plastic", {30, 10}, {20, 15}, {40, 6}, {0, 0}, true, true, 22, 4, 42, 10},
    };
    MLayout::CurrentSizeComputer current;
    MLayout::MinimalSizeComputer minimal;
    for (auto const& c : cases)
    {
        MControl& control = rig.Control(c.size, c.ratio, {1, 2});
        control.MinimalSize = c.minimal;
        control.CollapsedSize = c.collapsedSize;
        control.OwnCollapsed = c.collapsed ? 1 : 0;
        control.Set(CF::Plastic, c.plastic);
        EXPECT_EQ(current.GetW(control), c.currentW) << c.name;
        EXPECT_EQ(current.GetH(control), c.currentH) << c.name;
        EXPECT_EQ(minimal.GetW(control), c.minimalW) << c.name;
        EXPECT_EQ(minimal.GetH(control), c.minimalH) << c.name;
    }
}

TEST_F(LayoutFramework, ThePlainLayoutLeavesTheSizesAndTheAreaAlone)
{
    MLayout& layout = *new MLayout(window);
    layout.Add(rig.Control({30, 10}, {100, 100}));
    int v[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    layout.GetMinSize(window, v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7]);
    layout.GetSize(window, v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7]);
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(v[i], i + 1);
    R const area(5, 6, 70, 80);
    EXPECT_EQ(layout.ExecuteLayout(window, area), area);
    EXPECT_EQ(layout.DetectResizability(), 0);
}

TEST_F(LayoutFramework, SpacingIsTheStyleMetricPlusTheLayoutSpaceNeverBelowZero)
{
    MLayout& layout = *new MLayout(window);
    layout.layoutSpace = 3;
    EXPECT_EQ(layout.GetSpacing(), 3); // no control, no style asked
    layout.Add(rig.Control({10, 10}));
    EXPECT_EQ(layout.GetSpacing(), Rig::Spacing + 3);
    EXPECT_EQ(layout.GetSpacing(MStyleMetrics::DefGridLayoutSpace), Rig::GridSpacing + 3);
    layout.layoutSpace = -5;
    EXPECT_EQ(layout.GetSpacing(), 0);
}

// The creators build one layout of the parent per element; a layout element
// inside another makes a further layout of the same parent, which takes
// the controls that follow it; each control is added, then reads "space".
TEST_F(LayoutFramework, LayoutElementsMakeLayoutsOfTheParentInDocumentOrder)
{
    MTestDefinitions::Register();
    window.LoadDefinition(*Parse("<window>"
                                 "<top layoutspace='3' deflayoutborderx='0'>"
                                 "<testcontrol id='a' space='4' layoutborderx='5'/>"
                                 "<vertical><testcontrol id='b'/></vertical>"
                                 "<testcontrol id='c' space='6'/>"
                                 "</top>"
                                 "<left/><right/><bottom/><horizontal/>"
                                 "</window>"));
    ASSERT_EQ(window.Layouts.GetCount(), 6);
    auto* top = dynamic_cast<MLayoutTop*>(window.Layouts[0]);
    auto* vertical = dynamic_cast<MLayoutVertical*>(window.Layouts[1]);
    ASSERT_NE(top, nullptr);
    ASSERT_NE(vertical, nullptr);
    EXPECT_EQ(top->direction, MSide::Top);
    EXPECT_EQ(vertical->direction, 1);
    EXPECT_EQ(top->reversed, 0);
    EXPECT_EQ(top->layoutSpace, 3);
    EXPECT_NE(dynamic_cast<MLayoutLeft*>(window.Layouts[2]), nullptr);
    EXPECT_NE(dynamic_cast<MLayoutRight*>(window.Layouts[3]), nullptr);
    EXPECT_NE(dynamic_cast<MLayoutBottom*>(window.Layouts[4]), nullptr);
    auto* horizontal = dynamic_cast<MLayoutHorizontal*>(window.Layouts[5]);
    ASSERT_NE(horizontal, nullptr);
    EXPECT_EQ(horizontal->direction, 0);

    MControl* a = FindControl(window, "a");
    MControl* b = FindControl(window, "b");
    MControl* c = FindControl(window, "c");
    ASSERT_TRUE(a && b && c);
    EXPECT_EQ(ControlsOf(*top), std::vector<MControl*>{a});
    EXPECT_EQ(ControlsOf(*vertical), (std::vector<MControl*>{b, c}));
    // "space" survives the Add; the layout's default border overrides the
    // control's own.
    EXPECT_EQ(a->ExtraSpace, 4);
    EXPECT_EQ(c->ExtraSpace, 6);
    EXPECT_EQ(a->LayoutBorder.x, 0);
}

// An "overlay" inside a "top" is a further layout of the same parent: the
// controls after it are its pages. The switch counts its hidden pages; the
// occupy-border layout starts without margins.
TEST_F(LayoutFramework, AnOverlayInsideAStripTakesTheControlsAfterIt)
{
    MTestDefinitions::Register();
    window.LoadDefinition(*Parse("<window><top><testcontrol id='a'/>"
                                 "<overlay/><testcontrol id='b'/><testcontrol id='c'/>"
                                 "</top><occupyborder y1='3'/></window>"));
    ASSERT_EQ(window.Layouts.GetCount(), 3);
    auto* top = dynamic_cast<MLayoutTop*>(window.Layouts[0]);
    auto* overlay = dynamic_cast<MLayoutSwitch*>(window.Layouts[1]);
    auto* border = dynamic_cast<MLayoutOccupyBorder*>(window.Layouts[2]);
    ASSERT_TRUE(top && overlay && border);
    EXPECT_EQ(ControlsOf(*top), std::vector<MControl*>{FindControl(window, "a")});
    EXPECT_EQ(ControlsOf(*overlay), (std::vector<MControl*>{FindControl(window, "b"), FindControl(window, "c")}));
    EXPECT_EQ(overlay->countHidden, 1);
    EXPECT_EQ(border->left, 0);
    EXPECT_EQ(border->top, 3);
    EXPECT_EQ(border->right, 0);
    EXPECT_EQ(border->bottom, 0);
}

// Lengths of a definition are held within 2^20 of 0 where they are read,
// so that a window of absurd sizes is measured and laid out without
// leaving the int range.
TEST_F(LayoutFramework, LengthsOfADefinitionAreHeldWithinTheirBound)
{
    MTestDefinitions::Register();
    window.LoadDefinition(*Parse("<window minclientsizey='-2000000000'>"
                                 "<top layoutspace='2000000000' deflayoutbordery='-2000000000'>"
                                 "<testcontrol id='a' sizex='2000000000' posy='-2000000000' "
                                 "minclientsizex='2000000000' layoutborderx='2000000000' space='2000000000'/>"
                                 "</top><occupyborder x1='2000000000' y2='-2000000000'/></window>"));
    int const bound = 1 << 20;
    auto& top = *dynamic_cast<MLayoutTop*>(window.Layouts[0]);
    auto& border = *dynamic_cast<MLayoutOccupyBorder*>(window.Layouts[1]);
    MControl& a = *FindControl(window, "a");
    EXPECT_EQ(top.layoutSpace, bound);
    EXPECT_EQ(top.defaultBorderY, -bound);
    EXPECT_EQ(a.Size.x, bound);
    EXPECT_EQ(a.Position.y, -bound);
    EXPECT_EQ(a.MinimalClientSize.x, bound);
    EXPECT_EQ(a.LayoutBorder, V(bound, 0)); // a negative default border changes nothing
    EXPECT_EQ(a.ExtraSpace, bound);
    EXPECT_EQ(window.MinimalClientSize.y, -bound);
    EXPECT_EQ(border.left, bound);
    EXPECT_EQ(border.bottom, -bound);
    window.FirstInitialize();
    EXPECT_LE(window.MinimalSize.x, 1 << 26);
}
} // namespace MLayoutTest
