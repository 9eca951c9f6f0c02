// The textured style's item painting: the check mark of an item by its
// check state and the drawer's state, list and menu items (selected,
// current, neither) with the inversion they leave, tree lines and expand
// marks in the contrast of "shape", tab-set and menu-bar items by state
// (an inactive bar's items disabled), and splitters by orientation.
#include "styles/MTexturedStyle.h"

#include "MTexturedStyleTestSupport.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace MTexturedStyleItemsTest
{
using namespace MTexturedStyleTestSupport;
using CF = MControl::ControlFlag;

MColor const Red(255, 0, 0, 255), Green(0, 255, 0, 255), Blue(0, 0, 255, 255), Grey(90, 90, 90, 255);

class Items : public StyledWindow
{
protected:
    Items() : control(window, MStringT<60>("List")) {}

    // A control painter of plain fills: normal in the given colour, the
    // other states named in children.
    void Load(MTexturedStyle::ControlPainter& painter, std::string const& attributes, std::string const& children = "")
    {
        painter.Load(Element("<x cornertype='Normal' gradient='0' " + attributes + ">" + children + "</x>"), style, 0);
    }
    std::vector<Call> Fills(RecordingDrawer const& drawer) const { return drawer.Of("fill"); }

    MControl control;
};

std::string Hex(MColor c)
{
    char text[16];
    std::snprintf(text, sizeof text, "%02X%02X%02X", c.R, c.G, c.B);
    return text;
}

// Check state 2 draws the grayed mark, 0 the off mark, 1 and 3 the on mark,
// centred in the rectangle, in "shape" at the descriptor's alpha times the
// drawer state's factor.
TEST_F(Items, CheckMarkByCheckState)
{
    style.ControlCheckBox.on.Create(MVector2DT<int>(5, 5));
    style.ControlCheckBox.off.Create(MVector2DT<int>(6, 6));
    style.ControlCheckBox.grayed.Create(MVector2DT<int>(7, 7));
    struct Case
    {
        MListItemState::Set state;
        int width;
        char const* dest;
    } const cases[] = {{0, 6, "(7 7 12 12)"}, {1, 5, "(8 8 12 12)"},         {2, 7, "(7 7 13 13)"},
                       {3, 5, "(8 8 12 12)"}, {3 | 4 | 8, 5, "(8 8 12 12)"}, {2 | 4, 7, "(7 7 13 13)"}};
    for (Case const& c : cases)
    {
        RecordingDrawer drawer(style, &control, MControlState::Enabled);
        style.PaintControlCheck(control, drawer, c.state, MRectT<int>(0, 0, 19, 19));
        std::vector<Call> const masks = drawer.Of("mask");
        ASSERT_EQ(1u, masks.size()) << "state " << int(c.state);
        EXPECT_EQ(c.width, masks[0].flags) << "state " << int(c.state);
        EXPECT_EQ(c.dest, Str(masks[0].dest)) << "state " << int(c.state);
        EXPECT_EQ(MColor(200, 180, 160, 255), masks[0].colour);
    }

    // Alpha 100 focused (0.8): a = 80; "shape" itself at 255 x 0.8 = 204;
    // (80 x 205) >> 8 = 64.
    style.ControlCheckBox.alpha = 100;
    style.StateAlphas[1] = 0.8f;
    RecordingDrawer drawer(style, &control, MControlState::Enabled | MControlState::Focused);
    style.PaintControlCheck(control, drawer, 1, MRectT<int>(0, 0, 19, 19));
    ASSERT_EQ(1u, drawer.Of("mask").size());
    EXPECT_EQ(64, drawer.Of("mask")[0].colour.A);
}

// A list item: "selecteditem" under a selected one, "selector" over the
// current one (both for a selected current item), nothing for an item that
// is neither; a menu uses the menu's pair; an item that is not enabled is
// drawn in the disabled state.
TEST_F(Items, ListAndMenuItemsBySelectionAndCursor)
{
    Load(style.ListControlSelectedItem, "color='" + Hex(Red) + "'", "<disabled color='" + Hex(Grey) + "'/>");
    Load(style.ListControlSelector, "color='" + Hex(Green) + "'");
    Load(style.MenuSelectedItem, "color='" + Hex(Blue) + "'");
    Load(style.MenuSelector, "color='" + Hex(MColor(1, 2, 3, 255)) + "'");
    struct Case
    {
        int type;
        MListItemState::Set state;
        char current;
        std::vector<MColor> fills;
    } const cases[] = {
        {MControlType::Control, 4 | 8, 0, {Red}}, {MControlType::Control, 4 | 8, 1, {Red, Green}},
        {MControlType::Control, 4, 1, {Green}},   {MControlType::Control, 4, 0, {}},
        {MControlType::Control, 8, 0, {Grey}},    {MControlType::Menu, 4 | 8, 1, {Blue, MColor(1, 2, 3, 255)}},
    };
    for (Case const& c : cases)
    {
        control.ControlType = c.type;
        RecordingDrawer drawer(style, &control, MControlState::Enabled);
        style.PaintControlItem(control, drawer, MRectT<int>(0, 0, 49, 13), c.state, c.current);
        std::vector<Call> const fills = Fills(drawer);
        ASSERT_EQ(c.fills.size(), fills.size()) << "type " << c.type << " state " << int(c.state);
        for (std::size_t i = 0; i < fills.size(); ++i)
        {
            EXPECT_EQ(c.fills[i], fills[i].colour) << "type " << c.type << " state " << int(c.state);
            EXPECT_EQ("(0 0 49 13)", Str(fills[i].dest));
        }
    }
}

// After an item the control's inversion is the selected-item painter's
// (for the control's own state); "By the parent" and an item that is not
// painted give the control its own setting back.
TEST_F(Items, ItemsLeaveTheInversionOfTheirPainter)
{
    struct Case
    {
        char const* inversion;
        MListItemState::Set state;
        bool own, inverted;
    } const cases[] = {
        {"Inverted", 4 | 8, false, true},
        {"Not inverted", 4 | 8, true, false},
        {"By the parent", 4 | 8, false, false},
        {"By the parent", 4 | 8, true, true},
        {"Inverted", 4, true, true},
        {"Inverted", 4, false, false},
    };
    for (Case const& c : cases)
    {
        Load(style.ListControlSelectedItem, std::string("color='FF0000' inversion='") + c.inversion + "'");
        window.Set(CF::Inverted, !c.own);
        control.Set(CF::SavedInverted, c.own);
        control.Set(CF::Inverted, !c.own);
        RecordingDrawer drawer(style, &control, MControlState::Enabled);
        style.PaintControlItem(control, drawer, MRectT<int>(0, 0, 9, 9), c.state, 0);
        EXPECT_EQ(c.inverted, control.Has(CF::Inverted)) << c.inversion << " state " << int(c.state);
    }
}

// Tree lines in "shape" (its contrast with "invertlinecolor"); the expand
// mark a disc about the rectangle's centre of radius width / 2 - 2: open,
// a disc in the contrast ringed in the line colour; closed, a disc in the
// line colour with a cross through (x, y) in the contrast, inset by
// "parentcrossoffset".
TEST_F(Items, TreeLinesAndExpandMarks)
{
    MColor const shape(200, 180, 160, 255), black(0, 0, 0, 255), white(255, 255, 255, 255);
    {
        RecordingDrawer drawer(style, &control, MControlState::Enabled);
        style.PaintTreeControlLine(control, drawer, 1, 2, 30, 2);
        ASSERT_EQ(1u, drawer.Of("line").size());
        EXPECT_EQ("(1 2 30 2)", Str(drawer.Of("line")[0].dest));
        EXPECT_EQ(shape, drawer.Of("line")[0].colour);
        EXPECT_EQ(1, drawer.Of("line")[0].flags) << "one pixel wide";
    }
    {
        RecordingDrawer drawer(style, &control, MControlState::Enabled);
        style.PaintTreeControlParentCross(control, drawer, MRectT<int>(10, 10, 20, 20), 15, 16, 1);
        ASSERT_EQ(2u, drawer.calls.size());
        EXPECT_EQ("disc", drawer.calls[0].kind);
        EXPECT_EQ("(15 15 3 3)", Str(drawer.calls[0].dest)) << "centre (15, 15), radius 3";
        EXPECT_EQ(black, drawer.calls[0].colour) << "the contrast of a light shape";
        EXPECT_EQ("circle", drawer.calls[1].kind);
        EXPECT_EQ(shape, drawer.calls[1].colour);
    }
    style.TreeParentCrossOffset = 2;
    {
        RecordingDrawer drawer(style, &control, MControlState::Enabled);
        style.PaintTreeControlParentCross(control, drawer, MRectT<int>(10, 10, 20, 20), 15, 16, 0);
        ASSERT_EQ(4u, drawer.calls.size());
        EXPECT_EQ(shape, drawer.calls[0].colour);
        EXPECT_EQ(shape, drawer.calls[1].colour);
        EXPECT_EQ("(12 16 18 16)", Str(drawer.calls[2].dest));
        EXPECT_EQ("(15 12 15 18)", Str(drawer.calls[3].dest));
        EXPECT_EQ(black, drawer.calls[2].colour);
    }
    style.TreeInvertLineColor = 1;
    {
        RecordingDrawer drawer(style, &control, MControlState::Enabled);
        style.PaintTreeControlLine(control, drawer, 1, 2, 3, 4);
        style.PaintTreeControlParentCross(control, drawer, MRectT<int>(10, 10, 20, 20), 15, 16, 1);
        EXPECT_EQ(black, drawer.calls[0].colour) << "a light shape's line turns black";
        EXPECT_EQ(white, drawer.calls[1].colour) << "and its contrast white";
        EXPECT_EQ(black, drawer.calls[2].colour);
    }
}

// Tab-set items: "selecteditem" or "item" by selection, the state painter
// and opacity of the drawer's state; menu-bar items of an inactive bar in
// the disabled painter at "Disabledalpha", even when enabled.
TEST_F(Items, TabAndMenuBarItemsByState)
{
    std::string const alphas = "HLalpha='200' Disabledalpha='100' ";
    Load(style.TabSet.item, alphas + "color='" + Hex(Red) + "'", "<hl color='" + Hex(Green) + "'/>");
    Load(style.TabSet.selectedItem, alphas + "color='" + Hex(Blue) + "'");
    Load(style.MenuBar.item, alphas + "color='" + Hex(Red) + "' inversion='Inverted'",
         "<disabled color='" + Hex(Grey) + "' inversion='Not inverted'/>");
    Load(style.MenuBar.selectedItem, alphas + "color='" + Hex(Blue) + "'");
    struct Case
    {
        bool menuBar;
        char selected, active;
        MControlState::Set state;
        MColor fill;
    } const cases[] = {
        {false, 0, 1, MControlState::Enabled, Red},
        {false, 1, 1, MControlState::Enabled, Blue},
        {false, 0, 1, MControlState::Enabled | MControlState::Highlighted, MColor(0, 255, 0, 200)},
        {false, 1, 1, MControlState::Enabled | MControlState::Highlighted, MColor(0, 0, 255, 200)},
        {false, 0, 1, 0, MColor(255, 0, 0, 100)},
        {true, 0, 1, MControlState::Enabled, Red},
        {true, 0, 0, MControlState::Enabled, MColor(90, 90, 90, 100)},
        {true, 1, 0, MControlState::Enabled, MColor(0, 0, 255, 100)},
    };
    for (Case const& c : cases)
    {
        RecordingDrawer drawer(style, &control, c.state);
        if (c.menuBar)
            style.PaintMenuBarItem(control, drawer, MRectT<int>(2, 0, 40, 15), c.selected, c.active);
        else
            style.PaintTabSetButton(control, drawer, MRectT<int>(2, 0, 40, 15), c.selected);
        std::vector<Call> const fills = Fills(drawer);
        ASSERT_EQ(1u, fills.size());
        EXPECT_EQ(c.fill, fills[0].colour) << (c.menuBar ? "menu bar" : "tab set") << " selected " << int(c.selected)
                                           << " active " << int(c.active) << " state " << int(c.state);
    }
    control.Set(CF::Inverted, false);
    RecordingDrawer drawer(style, &control, MControlState::Enabled);
    style.PaintMenuBarItem(control, drawer, MRectT<int>(2, 0, 40, 15), 0, 1);
    EXPECT_TRUE(control.Has(CF::Inverted)) << "the item painter's inversion";
    style.PaintMenuBarItem(control, drawer, MRectT<int>(2, 0, 40, 15), 0, 0);
    EXPECT_FALSE(control.Has(CF::Inverted)) << "the disabled painter's";
}

// A splitter of orientation 2 (vertical) paints "vimage", any other
// "himage"; it is drawn clicked exactly while it is active.
TEST_F(Items, SplittersByOrientationAndActivity)
{
    Load(style.SplitterVImage, "color='" + Hex(Red) + "'", "<clicked color='" + Hex(Green) + "'/>");
    Load(style.SplitterHImage, "color='" + Hex(Blue) + "'", "<clicked color='" + Hex(Grey) + "'/>");
    struct Case
    {
        MOrientation::Enum orientation;
        char active;
        MControlState::Set state;
        MColor fill;
    } const cases[] = {
        {MOrientation::Vertical, 0, MControlState::Enabled, Red},
        {MOrientation::Vertical, 1, MControlState::Enabled, Green},
        {MOrientation::Horizontal, 0, MControlState::Enabled | MControlState::Pressed, Blue},
        {MOrientation::Horizontal, 1, MControlState::Enabled, Grey},
        {static_cast<MOrientation::Enum>(0), 0, MControlState::Enabled, Blue},
    };
    for (Case const& c : cases)
    {
        RecordingDrawer drawer(style, &control, c.state);
        style.PaintSplitter(control, drawer, MRectT<int>(0, 0, 5, 40), c.orientation, c.active);
        std::vector<Call> const fills = Fills(drawer);
        ASSERT_EQ(1u, fills.size());
        EXPECT_EQ(c.fill, fills[0].colour) << "orientation " << int(c.orientation) << " active " << int(c.active);
    }
}
} // namespace MTexturedStyleItemsTest
