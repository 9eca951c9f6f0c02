// The skinned order editor, XY pad and set area on a real display driven
// by the XTest pointer: dragging the first item over the last writes a new
// order into the value, a drag on the pad moves both of its values, and a
// left press on a set area sets its parameter.
#include "custom/MCustomOrderEditor.h"
#include "custom/MCustomXYPad.h"
#include "custom/MNeedle.h"

#include "gui/custom/MSkinFixtures.h"
#include "parameters/MParameter.h"
#include "support/gui/MStandInValue.h"
#include "support/gui/MX11Test.h"
#include "support/gui/MX11TestDisplay.h"
#include "windowsystem/MWindowSystemX11.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace X11CustomOrderPadSetTest
{
// A parameter that keeps the edited value a press gives it.
class Kept : public MParameter
{
public:
    bool SetParameterEdited(double ratio) override
    {
        edited = ratio;
        return true;
    }
    double GetParameterEdited() override { return edited; }
    bool SetParameterProcessing(double) override { return true; }
    double edited = 0.0;
};

template <class T>
T& Place(T& control, MVector2DT<int> position, MVector2DT<int> size)
{
    control.Set(MControl::ControlFlag::AutoSize, false);
    control.Position = position;
    control.Size = size;
    return control;
}

class X11CustomOrderPadSet : public MX11Test
{
};

TEST_F(X11CustomOrderPadSet, DragsReorderAndMoveAndAPressSets)
{
    MX11TestDisplay display;
    MX11TestGui gui;
    // The values and the set's parameter outlive the controls.
    MStandInValue x(0, false, 0.5), y(0, false, 0.5), orderValue(0, false, 0.0);
    Kept parameter;
    MControl window(gui.root, MStringT<60>("W"));
    window.Set(MControl::ControlFlag::AutoSize, false);
    window.Size = {320, 240};
    MSkinFixtures::Skins skins;
    skins.Add("cross", MSkinFixtures::Frames(10, 10, 1));
    {
        auto& order = *new MCustomOrderEditor(window, MStringT<60>("Order"), &orderValue);
        order.LoadCustomDefinition(skins.Element("<control size='90,20' items='a;b;c'/>"), &skins.repository);
        Place(order, {10, 10}, {90, 20});
        auto& pad = *new MCustomXYPad(window, MStringT<60>("Pad"), &x, &y);
        pad.LoadCustomDefinition(skins.Element("<control image='cross' size='100,100'/>"), &skins.repository);
        Place(pad, {10, 60}, {100, 100});
        auto& set = *new MCustomSet(window, MStringT<60>("Set"));
        set.Parameter = &parameter;
        set.LoadCustomDefinition(skins.Element("<control size='40,40' value='0' ratio='0.75'/>"), &skins.repository);
        Place(set, {200, 60}, {40, 40});
        gui.ShowTopWindow(window, "Skins", window.Size);
        MVector2DT<int> const corner = display.OnRoot(window);
        ASSERT_GE(corner.x, 0);

        // The first item dragged onto the last cell.
        display.WarpPointer(corner.x + 15, corner.y + 20);
        gui.Settle();
        display.FakeButton(1, true);
        gui.Settle();
        for (int dx = 10; dx <= 70; dx += 10)
        {
            display.WarpPointer(corner.x + 15 + dx, corner.y + 20);
            gui.Settle();
        }
        display.FakeButton(1, false);
        gui.Settle();
        EXPECT_GT(orderValue.ratio, 0.0) << "a new order";
        EXPECT_NE(order.GetOrder().Positions[0], 0);

        // A drag right and up on the pad moves both values.
        display.WarpPointer(corner.x + 60, corner.y + 110);
        gui.Settle();
        display.FakeButton(1, true);
        gui.Settle();
        display.WarpPointer(corner.x + 80, corner.y + 90);
        gui.Settle();
        display.FakeButton(1, false);
        gui.Settle();
        EXPECT_NE(x.ratio, 0.5);
        EXPECT_NE(y.ratio, 0.5);

        display.WarpPointer(corner.x + 220, corner.y + 80);
        gui.Settle();
        display.FakeButton(1, true);
        gui.Settle();
        display.FakeButton(1, false);
        gui.Settle();
        EXPECT_EQ(parameter.edited, 0.75);
        window.DestroySystemWindow();
    }
}
} // namespace X11CustomOrderPadSetTest
